// Databases (DAO Database and the DBEngine functions): SQLite files opened through the layer.
#pragma once

#include "platform/dao/DaoError.h"
#include "platform/dao/Recordset.h"
#include "platform/dao/TableDef.h"

#include <QList>
#include <QStringList>
#include <array>
#include <memory>

namespace dao {

namespace detail {
class DatabaseImpl;
}

// Where a database on a PostgreSQL server is: libpq's settings (empty = libpq's default, which
// also reads PGHOST, PGPORT, PGUSER, PGDATABASE). The password goes to the server only.
struct ServerLogin {
    QString host;
    QString port;
    QString user;
    QString database;
    QString schema; // empty: the user's default search path
    QString password;
};

// How long a lost server is waited for where the answer matters (a COMMIT whose answer was
// lost, an import): the waits between the attempts to connect again, in milliseconds.
inline constexpr std::array<int, 5> kServerRetryMs {250, 500, 1000, 2000, 4000};

// How a COMMIT whose answer was lost went, as the server tells it.
enum class CommitOutcome { Stored, NotStored, Unknown };

class Database {
public:
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Path of the file (database@host on a server); empty after Close.
    const QString &Name() const;
    bool Updatable() const;
    QString Version() const;
    bool IsOpen() const;
    // True for a database on a server: compaction and repair are for files only.
    bool IsServer() const;
    // On a server: the login names of the other connections to the same database, one entry
    // per connection; empty on a file.
    QStringList OtherSessions();
    // A database on a server whose connection broke connects again, once; true when the
    // connection works (always on a file). A transaction the break took along stays refused
    // until it is rolled back.
    bool Reconnect();
    // On a server: a COMMIT lost its answer with the connection, and the server could not be
    // asked since whether it stored the changes. The next write that reaches the server learns
    // it and is refused with the answer, so nothing is stored twice.
    bool CommitInDoubt() const;
    // The number of the COMMIT now in doubt (0: none), for asking about it later.
    quint64 DoubtfulCommit() const;
    // How that COMMIT went: asked of the server (connecting again; throws while it cannot be
    // reached), or as the write that settled it learnt it. Asking takes the doubt away, so
    // the next write goes ahead. Unknown for a number this connection never had in doubt.
    CommitOutcome SettleCommit(quint64 commit);
    void Close();

    // Runs a Jet SQL statement and returns the number of rows it changed. Without
    // dbFailOnError a statement that a key or rule refuses changes nothing and returns 0, as
    // Jet skips the refused rows silently.
    qint64 Execute(const QString &sql, int options = 0);
    qint64 RecordsAffected() const;

    // source: a Jet SELECT text or a table name.
    std::unique_ptr<Recordset> OpenRecordset(
        const QString &source, int type = dbOpenDynaset, int options = 0);

    // Nested calls nest (savepoints).
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    int TransactionLevel() const;
    // A number that changes whenever another connection commits a change to the file (SQLite's
    // data_version); what this connection writes leaves it. Lets a caller keep what it read as
    // long as nobody else wrote. -1 on a server, where nothing may be kept so.
    qint64 OthersDataVersion();

    // Keeps other programs from writing the table until the current transaction ends (3034
    // outside a transaction). Inside it, "largest id + 1" and the insert that uses it are safe
    // with several writers: on a file BeginTrans holds the write lock already, on a server the
    // table is locked against other writers (readers go on).
    void LockTableForWriting(const QString &table);

    // For a bulk write such as an import: the write-ahead log grows to 64 MB, not 4 MB, before
    // SQLite copies it back into the file at a commit. Each copy ends with two disk syncs and
    // writes every page changed since the last one; fewer copies write hot pages (index roots,
    // the last leaf of each table) once instead of many times. Switching it off copies the log
    // back at once (so what was committed is on the disk). Nothing changes on a server.
    void SetBulkWriting(bool on);

    // Connection-private id sets for queries that would otherwise carry a long "IN (...)" list:
    // "... ID IN (SELECT ID FROM <name>)". A set is a temporary table with the one column ID
    // (each value once); it lives until the connection closes, can be written when the file is
    // read-only, and each fill replaces its contents. Names: letters, digits and "_" (3001).
    void FillIdSet(const QString &name, const QList<qint32> &ids);
    // Fills the set from the first column of a Jet SELECT; returns the number of distinct ids.
    qint64 FillIdSet(const QString &name, const QString &jetSelect);

    // A fresh view of the stored tables.
    dao::TableDefs TableDefs();
    TableDef CreateTableDef(const QString &name) const { return TableDef(name); }

private:
    friend std::unique_ptr<Database> OpenDatabase(const QString &, bool, bool);
    friend std::unique_ptr<Database> CreateDatabase(const QString &);
    friend std::unique_ptr<Database> OpenServerDatabase(const ServerLogin &, bool);
    Database();
    std::unique_ptr<detail::DatabaseImpl> d;
};

// The default workspace (DAO's Workspaces(0)): its transactions cover every database open at
// BeginTrans. Each database commits or rolls back on its own; nesting works as on a Database.
class Workspace {
public:
    static void BeginTrans();
    static void CommitTrans();
    static void Rollback();
    static int TransactionLevel();
};

// Opens an existing file (3024 when it is missing, 3049 when it is no database). A file the
// user may not write is opened read-only. Exclusive: no other connection may use the file
// until Close.
std::unique_ptr<Database> OpenDatabase(
    const QString &path, bool exclusive = false, bool readOnly = false);
// Creates a new, empty database file (3204 when the file exists).
std::unique_ptr<Database> CreateDatabase(const QString &path);
// Opens a database on a PostgreSQL server (3146 with the server's reason when that fails). The
// layer's collation and helper functions are created in it when missing.
std::unique_ptr<Database> OpenServerDatabase(const ServerLogin &login, bool readOnly = false);
// The settings in the libpq environment variables (tests and benchmarks find their server so).
ServerLogin ServerLoginFromEnvironment();
// Writes a compacted copy of source to destination (which must not exist).
// Removes the side files SQLite keeps beside a database file (-wal, -shm, -journal).
void RemoveSideFiles(const QString &path);
void CompactDatabase(const QString &source, const QString &destination);
// Compacts the file in place: a compacted copy beside it replaces it only when complete.
void CompactDatabase(const QString &path);
// Checks the file; when damaged, recovers what is readable into a new file that replaces it.
// The damaged original is kept as path + ".bak". Returns false when the file was sound.
bool RepairDatabase(const QString &path);

} // namespace dao
