// Databases (DAO Database and the DBEngine functions): SQLite files opened through the layer.
#pragma once

#include "platform/dao/DaoError.h"
#include "platform/dao/Recordset.h"
#include "platform/dao/TableDef.h"

#include <QList>
#include <memory>

namespace dao {

namespace detail {
class DatabaseImpl;
}

class Database {
public:
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Path of the file; empty after Close.
    const QString &Name() const;
    bool Updatable() const;
    QString Version() const;
    bool IsOpen() const;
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
// Writes a compacted copy of source to destination (which must not exist).
void CompactDatabase(const QString &source, const QString &destination);
// Compacts the file in place: a compacted copy beside it replaces it only when complete.
void CompactDatabase(const QString &path);
// Checks the file; when damaged, recovers what is readable into a new file that replaces it.
// The damaged original is kept as path + ".bak". Returns false when the file was sound.
bool RepairDatabase(const QString &path);

} // namespace dao
