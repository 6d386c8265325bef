// Internals of the data-access layer, shared by its .cpp files only.
#pragma once

#include "platform/dao/Database.h"
#include "platform/dao/JetSql.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <optional>
#include <set>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace dao::detail {

// German text of a layer error; %1 is filled with arg.
QString message(int number, const QString &arg = QString());
[[noreturn]] void raise(int number, const QString &arg = QString());
// Turns the connection's last SQLite error into a dao::Error.
Error sqliteError(sqlite3 *db, int rc);
// What keeps a database file from being written, as a sentence for the user: the file, its
// folder or one of its side files ("-wal", "-shm") without write permission; empty when none.
// Without fileItself only the folder and the side files count (what opening needs).
QString writeProtectionCause(const QString &file, bool fileItself = true);
[[noreturn]] void raiseSqlite(sqlite3 *db, int rc);
// The error for a commit the connection refused (the hook below): the write error that broke
// the connection, or the transaction SQLite rolled back by itself.
Error refusedCommitError(sqlite3 *db);
// Marks the write connection of db broken after the write error e (see DatabaseImpl::broken).
void noteWriteFailure(sqlite3 *db, const Error &e);

QString quoteIdent(const QString &name);

struct ColumnType {
    int type = 0; // 0 = not known (expression): values keep their storage class
    int size = 0;
};
ColumnType typeFromDecl(const char *decl);
QString declFor(int type, int size);
int defaultSize(int type, int size);

// Record sets hold values in their stored form: as the field type presents them, except
// Date/Time, which stays the stored ISO text until a caller reads it (local-time conversions
// are costly and most dates are only passed on).
// Checks and converts a value assigned to a field of the given type (raises 3163, 3349, 3421).
QVariant toFieldValue(const QVariant &value, int type, int size);
// Whether value is already what toFieldValue would make of it (a text that fits a text field,
// an int for a whole-number field in range, a bool, a double): then it is stored as it is.
bool inFieldForm(const QVariant &value, int type, int size);
// Binds a value produced by toFieldValue.
// Text values are converted into keep, which must stay unchanged until the statement has run.
void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value, int type, QByteArray &keep);
void bindText(sqlite3_stmt *stmt, int index, const QString &text);
// Binds text as UTF-8 kept in keep (unchanged until the statement has run); "" for empty.
void bindKeptText(sqlite3_stmt *stmt, int index, const QString &text, QByteArray &keep);
// Reads a column in its stored form.
QVariant columnValue(sqlite3_stmt *stmt, int column, int type);
// The stored form as callers see it: only dates change, so every other value passes inline.
QVariant presentDate(QVariant stored);
inline QVariant present(QVariant stored, int type)
{
    return type == dbDate ? presentDate(std::move(stored)) : stored;
}
QString dateToText(const QDateTime &dt);
// Jet default text <-> SQL default expression.
QString defaultToSql(const QString &jetDefault, int type);
QString defaultFromSql(const QString &sqlDefault);

class DatabaseImpl;

// A statement that finalizes itself, or goes back to its connection's pool of idle statements.
class Stmt {
public:
    Stmt() = default;
    explicit Stmt(sqlite3_stmt *s)
        : m_s(s)
    {
    }
    Stmt(sqlite3_stmt *s, DatabaseImpl *pool, const QByteArray &text, int generation)
        : m_s(s)
        , m_pool(pool)
        , m_text(text)
        , m_generation(generation)
    {
    }
    ~Stmt();
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
    Stmt(Stmt &&o) noexcept
        : m_s(o.m_s)
        , m_pool(o.m_pool)
        , m_text(std::move(o.m_text))
        , m_generation(o.m_generation)
    {
        o.m_s = nullptr;
        o.m_pool = nullptr;
    }
    Stmt &operator=(Stmt &&o) noexcept
    {
        std::swap(m_s, o.m_s);
        std::swap(m_pool, o.m_pool);
        std::swap(m_text, o.m_text);
        std::swap(m_generation, o.m_generation);
        return *this;
    }
    sqlite3_stmt *get() const { return m_s; }
    operator sqlite3_stmt *() const { return m_s; }
    sqlite3_stmt *release()
    {
        m_pool = nullptr;
        return std::exchange(m_s, nullptr);
    }

private:
    sqlite3_stmt *m_s = nullptr;
    DatabaseImpl *m_pool = nullptr;
    QByteArray m_text; // the pool's key
    int m_generation = 0; // the pool's generation when the statement was prepared
};

// An integer or text literal lifted out of a statement and bound instead.
struct Literal {
    bool isText = false;
    qint64 number = 0;
    QString text;
    bool operator==(const Literal &o) const
    {
        return isText == o.isText && (isText ? text == o.text : number == o.number);
    }
};
void bindLiterals(sqlite3_stmt *stmt, const std::vector<Literal> &values);

struct ColumnInfo {
    int type = 0;
    int size = 0;
    int tableColumn = -1; // position in the insert/update column list, -1 = not writable
};

// What a record set learns about its columns from a statement (kept for reused statements).
struct ColumnTemplate {
    int offset = 0;
    std::deque<Field> fields;
    std::vector<ColumnInfo> columns;
    QStringList writeColumns;
    std::vector<int> keyColumns;
    int rowidAlias = -1;
    QHash<QString, int> exactNames;
    std::vector<QByteArray> defaultSql; // per column: the statement reading its default
    std::vector<std::deque<Field>> spare; // field lists of closed sets, to be used again
    QByteArray insertSql; // built by the first set of this shape that adds a row
};

// What a Jet statement of one shape (the text with its literals taken out) becomes: the SQLite
// text with a ? for every integer and text literal, so one prepared statement serves every
// statement of that shape. Select analysis is filled by openRecordset.
struct ShapePlan {
    bool reusable = false;
    bool isTable = false; // the source is a table name (record sets only)
    QString sql;
    QByteArray utf8;
    int literalCount = 0;
    std::vector<int> source; // per ?: index of the Jet literal, -1 = the constant below
    std::vector<Literal> constants;
    std::vector<std::pair<int, QString>> fixed; // Jet literals left in the text, as written
    bool analysed = false;
    QString selectSql; // with the primary-key order added
    QString table;
    bool distinct = false;
    bool grouped = false;
    // What record sets open, without and with the row id of an updatable set, and their columns.
    QString openSql[2];
    QByteArray openUtf8[2];
    std::shared_ptr<ColumnTemplate> columns[2];
};

struct IndexData {
    QString name;
    bool primary = false;
    bool unique = false;
    bool ignoreNulls = false;
    bool required = false;
    Fields fields;
};

struct TableDefData {
    QString name;
    DatabaseImpl *db = nullptr; // set while the table is stored in a database
    int attributes = 0;
    Fields fields;
    Indexes indexes;
    TableDefData()
    {
        fields.m_table = this;
        indexes.m_table = this;
    }
};

class RecordsetImpl;
class QueryImpl;
struct ServerConnection;

// The server's column type for a Jet type; its default expression for the layer's SQLite one.
QString serverDeclFor(int type, int size);
QString serverDefault(const QString &sqliteDefault, int type);

class DatabaseImpl {
public:
    ~DatabaseImpl();
    bool isOpen() const { return db || server; }
    void registerOpen();
    void open(const QString &path, bool create, bool readOnly, bool exclusive = false);
    void close();
    void exec(const char *sql);
    void execKept(const char *sql); // one statement, prepared once per connection
    Stmt prepare(const QString &sql);
    QString translate(const QString &jetSql);

    qint64 execute(const QString &sql, int options);
    std::unique_ptr<Recordset> openRecordset(const QString &source, int type, int options);
    std::unique_ptr<Recordset> openRecordsetOnce(const QString &source, int type, int options);
    void analyseSource(const QString &source, const QString *translatedSql, ShapePlan &plan);
    std::unique_ptr<Recordset> openRecordsetWith(const QString &source, int type, int options,
        ShapePlan &plan, const std::vector<Literal> &values, bool pooled);
    void beginTrans();
    void commitTrans();
    void rollback();
    // Reads the rest of every scrollable set that is still reading, so that a write through
    // this connection does not show up in sets opened before it.
    void settleReaders(const RecordsetImpl *except = nullptr);

    // Schema
    QString realTableName(const QString &name); // case-insensitive; empty when unknown
    QStringList tableNames();
    TableDef loadTable(const QString &realName);
    // Drops cached definitions and translations when the schema has changed. With exact false
    // the schema is read again only when a commit or a schema change of this connection came
    // in since the last look (callers then check again after their statement started).
    void syncSchema(bool exact = true);
    // True when a commit became visible since the schema was last read.
    bool dataVersionMoved();
    // Cached definition (valid until the next syncSchema that sees a change).
    const TableDef *cachedTable(const QString &realName);
    void createTable(const TableDef &def, const QString &name);
    void createIndex(const QString &table, const Index &index);
    // Recreates a table from a new definition; sources maps new column -> old column.
    void rebuildTable(
        const QString &oldName, const TableDef &def, const QHash<QString, QString> &sources);
    void alterTextColumn(const QString &table, const QString &column, int size);
    void appendField(TableDefData &table, const Field &field);
    void deleteField(TableDefData &table, const QString &name);
    void renameField(TableDefData &table, const QString &oldName, const QString &newName);
    void renameTable(TableDefData &table, const QString &newName);
    void appendIndex(TableDefData &table, const Index &index);
    void deleteIndex(TableDefData &table, const QString &name);
    void dropTable(const QString &name);
    static TableDef copyOf(const TableDef &def);
    static QHash<QString, QString> identity(const TableDef &def);
    void createTableOnly(const TableDef &def, const QString &name);

    // A database on a server (ServerBackend.cpp); db is null then.
    void openServer(const ServerLogin &login, bool readOnly);
    void closeServer();
    void execServer(const QString &sql);
    // The server's transaction levels: both end the level even when the server cannot be
    // reached, so a lost connection never leaves one open.
    void commitServer();
    void rollbackServer();
    bool reconnectServer();
    bool serverCommitInDoubt() const;
    quint64 serverDoubtfulCommit() const;
    CommitOutcome settleServerCommit(quint64 commit);
    qint64 executeServer(const QString &sql, int options);
    QString storedName(const QString &name);
    int serverSchemaVersion();
    QString serverVersion() const;
    QStringList serverOtherSessions();
    void serverSchemaChanged();
    void loadServerNames();
    QStringList serverTableNames();
    QString serverRealTableName(const QString &name);
    TableDef loadServerTable(const QString &realName);
    std::unique_ptr<Recordset> openServerRecordset(const QString &sql, const QString &table,
        bool wantUpdates, int type, int options, const QString &source);

    sqlite3 *db = nullptr;
    ServerConnection *server = nullptr;
    QString path;
    bool readOnly = false;
    int transLevel = 0;
    // After an I/O or full-disk error the file's state is in doubt: from then on the
    // connection commits nothing (its commit hook refuses) until the database is opened
    // again. Holds the error that broke it, 0 while it is sound.
    int brokenNumber = 0;
    QString brokenText;
    // True while this layer's own COMMIT runs: any other commit while transLevel > 0 means
    // SQLite ended the transaction itself and a later statement would commit on its own.
    bool committing = false;
    [[noreturn]] void raiseBroken() const;
    // The refusal of a write on a database opened read-only, naming its write protection.
    [[noreturn]] void raiseReadOnly() const;
    // SQLite rolls a transaction back by itself after some errors (full disk, I/O, busy).
    bool transactionLost() const { return db && transLevel > 0 && sqlite3_get_autocommit(db); }
    qint64 affected = 0;
    std::set<RecordsetImpl *> recordsets;
    std::set<QueryImpl *> queries; // their statements end before the connection closes
    QHash<QString, QString> translated;
    int cachedSchemaVersion = -1;
    unsigned int checkedDataVersion = 0;
    // Set by the authorizer when this connection prepares a statement that changes the schema.
    bool ownSchemaChange = true;
    QHash<QString, TableDef> tableCache;
    // Lower-case table name -> whether it exists, valid for cachedSchemaVersion.
    QHash<QString, bool> tableExists;
    // Lower-case "column" and "table.column" names of all Date/Time columns.
    QSet<QString> dateColumns;
    // Lower-case "table.column" -> type of the Yes/No and Currency columns, whose values SQL
    // assignments store as fields do.
    QHash<QString, int> convertedColumns;

    int schemaVersion();
    // The layer's own look-ups run on every open: prepared once per connection.
    Stmt schemaVersionStmt;
    Stmt tableNameStmt;

    // Plans by statement shape (dropped with the schema) and idle prepared statements by text.
    QHash<QString, ShapePlan> shapes;
    QHash<QByteArray, std::vector<sqlite3_stmt *>> idleStmts;
    int idleCount = 0;
    // Raised when the schema changes: a statement prepared before describes old columns until
    // it runs again, so it does not go back to the pool.
    int stmtGeneration = 0;
    // The plan of a Jet statement's shape, values = the literals to bind; nullptr when the
    // statement has none that can be reused (it then runs translated and prepared on its own).
    ShapePlan *shapeOf(const QString &jetSql, std::vector<Literal> *values);
    // A prepared statement of this text from the pool, or a new one that returns to it.
    Stmt take(const QByteArray &utf8);
    void giveBack(sqlite3_stmt *stmt, const QByteArray &text, int generation);
    void dropIdleStatements();

private:
    void savepoint(const char *name);
    void release(const char *name);
    void rollbackTo(const char *name);
};

// The state behind a Database (for the layer's functions outside the class).
DatabaseImpl *implOf(const Database &db);

// A typed query loses its statement and its connection when the connection closes.
void detachQuery(QueryImpl *query);

class RecordsetImpl {
public:
    RecordsetImpl(DatabaseImpl *db, const QString &name, int type, int options);
    ~RecordsetImpl();
    // With a template slot, the columns are taken from it or described into it.
    void open(const QString &sql, const QByteArray &utf8, const QString &table, bool pooled,
        const std::vector<Literal> &values, std::shared_ptr<ColumnTemplate> *known);
    // The field of that name (as Fields::indexOf finds it); names once found are kept for every
    // set of the same statement shape.
    int fieldIndex(const QString &fieldName);
    // Completes a result column's field from its table's definition; true when the column is
    // written by this set (its place in writeColumns goes into info).
    bool describeColumn(Field &f, ColumnInfo &info);
    void appendColumn(Field f, ColumnInfo info, int column);
    // Gives the fields their DAO names once every column is in.
    void nameColumns();
    void detach();
    void describe();
    // The set behind one of its fields (typed inserts write through a set's statement).
    static RecordsetImpl *of(const Field &field) { return field.m_rs; }

    bool fetchOne();
    void fetchAll();
    bool ensureRow(qint64 index);
    void requireCurrent() const;
    void requireScrollable() const;
    void requireUpdatable() const;
    qint64 liveCount();
    void moveTo(qint64 index, int direction);
    void find(const QString &criteria, int start, int direction);

    QVariant value(int column) const;
    void setValue(int column, const QVariant &value);
    void appendChunk(int column, const QVariant &piece);

    void addNew();
    void edit();
    void update();
    void remove();
    void close();

    DatabaseImpl *db;
    QString name;
    int type;
    int options;
    bool scrollable;
    bool updatable = false;
    QString table;
    Stmt select;
    bool selectDone = true;
    int offset = 0; // 1 when the first result column is the rowid
    Fields fields;
    std::vector<ColumnInfo> columns;
    QHash<QString, int> exactNames;
    std::shared_ptr<ColumnTemplate> shape; // shared by the sets of one statement shape

    std::vector<std::vector<QVariant>> rows;
    std::vector<qint64> rowids;
    std::vector<char> deleted;
    qint64 deletedCount = 0;
    qint64 pos = -1;
    bool bof = true;
    bool eof = true;
    qint64 forwardCount = 0;

    int editMode = dbEditNone;
    // The row being edited. After AddNew only the columns assigned since hold its values; the
    // others read their defaults from there (copying every default for each new row was a
    // good part of an import's work). After Edit every column is assigned.
    std::vector<QVariant> buffer;
    std::vector<char> assigned;
    const QVariant &edited(size_t column) const
    {
        return assigned[column] ? buffer[column] : defaults[column];
    }
    void fillDefaults(); // the unassigned columns take their defaults
    std::vector<char> chunkStarted;
    std::vector<QVariant> defaults;
    std::vector<QByteArray> defaultSql;
    QStringList writeColumns;
    int rowidAlias = -1; // result column that is the table's rowid alias
    std::vector<int> keyColumns; // result columns of the primary key (Jet refuses Null there)
    std::vector<QByteArray> bound; // the texts bound to the write statement, per column
    Stmt insertStmt, updateStmt, deleteStmt, rereadStmt;
    // Typed inserts of several rows in one statement, by their row count.
    std::vector<Stmt> blockInsertStmts;
    // The stored values of the written columns as Edit read them: Update writes only when the
    // row still holds them.
    std::vector<sqlite3_value *> original;
    void dropOriginal();
    // Reads the current row's written columns afresh (no change when it is gone).
    void reread();
    QVariant lastModified;

    // Server sets: every row is read at open; rows are found again by their primary key.
    void serverOpen(const QString &sql, const QString &table);
    QString serverKeyCondition(int firstParam) const;
    void serverReread();
    void serverUpdate(bool adding);
    bool serverRemove();
    QStringList serverKeyNames;
    std::vector<std::vector<QVariant>> serverKeys;
    std::vector<QVariant> serverOriginal;

    bool noMatch = false;
    QString criteriaText;
    std::optional<JetCriteria> criteria;
    int keyColumn = -1;
    QHash<QString, std::vector<qint64>> keyIndex;
    bool keyIndexValid = false;
};

} // namespace dao::detail
