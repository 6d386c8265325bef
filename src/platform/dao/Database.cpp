// Databases: connections, Execute, transactions, compaction and repair.
#include "platform/dao/DaoInternal.h"
#include "platform/dao/DatabaseFile.h"
#include "platform/dao/JetFunctions.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace dao {
namespace detail {

namespace {
// These registries are never destroyed: a database held by a static object closes during the
// exit handlers, possibly after any static set would have been destroyed.
std::set<DatabaseImpl *> &openDatabases()
{
    static auto *all = new std::set<DatabaseImpl *>;
    return *all;
}
// Databases in each open workspace transaction, outermost first.
std::vector<std::vector<DatabaseImpl *>> &workspaceLevels()
{
    static auto *levels = new std::vector<std::vector<DatabaseImpl *>>;
    return *levels;
}
// The open file connections by SQLite handle, for errors raised where only the handle is known.
// Connections live on several threads (import runs), hence the lock.
std::mutex connectionsLock;
std::map<sqlite3 *, DatabaseImpl *> &connections()
{
    static auto *all = new std::map<sqlite3 *, DatabaseImpl *>;
    return *all;
}

DatabaseImpl *connectionOf(sqlite3 *db)
{
    const std::lock_guard<std::mutex> lock(connectionsLock);
    const auto it = connections().find(db);
    return it == connections().end() ? nullptr : it->second;
}

// Commits only what this layer commits on a sound connection: a commit to the file after a
// write error, or one of a statement that runs on its own after SQLite dropped the layer's
// transaction, is turned into a rollback (and the statement fails with
// SQLITE_CONSTRAINT_COMMITHOOK). Connection-private temporary tables (id sets) are no part of
// the file and stay writable, so searching goes on.
int refuseUnsoundCommit(void *connection)
{
    const auto *d = static_cast<const DatabaseImpl *>(connection);
    if (sqlite3_txn_state(d->db, "main") != SQLITE_TXN_WRITE)
        return 0;
    return d->brokenNumber != 0 || (d->transLevel > 0 && !d->committing) ? 1 : 0;
}
} // namespace

Error refusedCommitError(sqlite3 *db)
{
    const DatabaseImpl *d = connectionOf(db);
    if (d && d->brokenNumber != 0)
        return Error(d->brokenNumber, d->brokenText, QStringLiteral("DAO"));
    return Error(errNoTransaction,
        QStringLiteral("Die Datenbank hat die Transaktion nach einem Fehler zurückgesetzt; "
                       "nichts davon ist gespeichert."),
        QStringLiteral("DAO"));
}

void noteWriteFailure(sqlite3 *db, const Error &e)
{
    DatabaseImpl *d = connectionOf(db);
    if (!d || d->readOnly || d->brokenNumber != 0)
        return;
    d->brokenNumber = e.number();
    d->brokenText = e.description()
        + QStringLiteral(" Die Datenbank \"%1\" nimmt deshalb keine Änderungen mehr an, damit "
                         "nichts verloren geht: Platz auf dem Datenträger schaffen und die "
                         "Datenbank neu öffnen (oder das Programm neu starten).")
              .arg(QDir::toNativeSeparators(d->path));
}

void DatabaseImpl::raiseBroken() const
{
    throw Error(brokenNumber, brokenText, QStringLiteral("DAO"));
}

void DatabaseImpl::raiseReadOnly() const
{
    const QString cause = server ? QString() : writeProtectionCause(path);
    if (cause.isEmpty())
        raise(errNotUpdatable);
    throw Error(errNotUpdatable, message(errNotUpdatable) + u' ' + cause, QStringLiteral("DAO"));
}

DatabaseImpl::~DatabaseImpl()
{
    close();
}

void DatabaseImpl::registerOpen()
{
    openDatabases().insert(this);
}

void DatabaseImpl::exec(const char *sql)
{
    if (server) {
        execServer(QString::fromUtf8(sql));
        return;
    }
    char *err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK)
        raiseSqlite(db, rc);
}

void DatabaseImpl::execKept(const char *sql)
{
    if (server) {
        execServer(QString::fromUtf8(sql));
        return;
    }
    // Transaction statements run for every save: kept prepared like any other.
    if (!db)
        raise(errObjectClosed);
    Stmt s = take(QByteArray(sql));
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        raiseSqlite(db, rc);
}

Stmt DatabaseImpl::prepare(const QString &sql)
{
    if (!db)
        raise(errObjectClosed);
    sqlite3_stmt *s = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &s, nullptr);
    if (rc != SQLITE_OK)
        raiseSqlite(db, rc);
    return Stmt(s);
}

bool DatabaseImpl::dataVersionMoved()
{
    unsigned int version = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version != checkedDataVersion;
}

void DatabaseImpl::syncSchema(bool exact)
{
    // Cached definitions and translations (which depend on the date columns) last as long as
    // the schema; another connection may have changed it. Reading the schema version costs a
    // read transaction, so it is skipped while nothing was committed since the last look.
    if (!server && !exact && !ownSchemaChange && cachedSchemaVersion != -1 && !dataVersionMoved())
        return;
    const int version = server ? serverSchemaVersion() : schemaVersion();
    if (!server) {
        ownSchemaChange = false;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &checkedDataVersion);
    }
    if (version == cachedSchemaVersion)
        return;
    if (server)
        loadServerNames();
    tableCache.clear();
    tableExists.clear();
    translated.clear();
    shapes.clear();
    dropIdleStatements();
    dateColumns.clear();
    convertedColumns.clear();
    cachedSchemaVersion = version;
    auto note = [this](const QString &table, const QString &column, int type) {
        if (type == dbDate) {
            dateColumns.insert(column.toLower());
            dateColumns.insert((table + QLatin1Char('.') + column).toLower());
        } else if (type == dbBoolean || type == dbCurrency) {
            convertedColumns.insert((table + QLatin1Char('.') + column).toLower(), type);
            if (type == dbBoolean)
                convertedColumns.insert(QLatin1Char('.') + column.toLower(), type);
        }
    };
    if (server) {
        for (const QString &table : tableNames()) {
            for (const Field &f : cachedTable(table)->d->fields)
                note(table, f.Name(), f.Type());
        }
        return;
    }
    // Only the column types are needed here: one statement over every table instead of the
    // full definitions (indexes included), which made the first statement after opening slow.
    Stmt s = prepare(QStringLiteral(
        "SELECT m.name, p.name, p.type FROM sqlite_schema m JOIN pragma_table_xinfo(m.name) p "
        "WHERE m.type='table' AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND p.hidden=0"));
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const char *decl = reinterpret_cast<const char *>(sqlite3_column_text(s, 2));
        const int type = typeFromDecl(decl ? decl : "").type;
        if (type != dbDate && type != dbBoolean && type != dbCurrency)
            continue;
        auto text = [&s](int col) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, col)),
                sqlite3_column_bytes(s, col));
        };
        note(text(0), text(1), type);
    }
    if (rc != SQLITE_DONE)
        raiseSqlite(db, rc);
}

QString DatabaseImpl::translate(const QString &jetSql)
{
    auto it = translated.constFind(jetSql);
    if (it != translated.constEnd())
        return it.value();
    QString sql = TranslateJetSql(
        jetSql,
        [this](const QString &name) {
            const QString lower = name.toLower();
            // Table aliases are not known here: the column name alone decides then.
            return dateColumns.contains(lower)
                || dateColumns.contains(lower.section(QLatin1Char('.'), -1));
        },
        [this](const QString &table, const QString &column) {
            return convertedColumns.value((table + QLatin1Char('.') + column).toLower());
        },
        server ? SqlDialect::PostgreSQL : SqlDialect::SQLite,
        server ? StoredName([this](const QString &name) { return storedName(name); })
               : StoredName());
    if (translated.size() > 2000)
        translated.clear();
    translated.insert(jetSql, sql);
    return sql;
}

// Marks the cached schema as stale whenever this connection prepares a schema change, whichever
// way the statement comes in.
static int watchSchemaChanges(
    void *impl, int action, const char *, const char *, const char *, const char *)
{
    switch (action) {
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        static_cast<DatabaseImpl *>(impl)->ownSchemaChange = true;
        break;
    default:
        break;
    }
    return SQLITE_OK;
}

// The library's own settings, made once before its first connection. A savepoint keeps the
// pages it changes in a sub-journal that SQLite writes to a temporary file beyond 64 KiB, one
// write per page; a save of a recipe with its lines and indexes passes that, so every savepoint
// inside a larger transaction (the import's batches) wrote its pages twice. Sub-journals stay in
// memory: SQLite 3.40 fails with "disk full" when it moves a sub-journal of 256 KiB or more to
// its file (a picture of a few megabytes could be stored once and then never changed or purged),
// and a threshold of 128 KiB makes the import a third slower. A sub-journal holds the pages one
// statement or savepoint changes; the program changes many rows at once only in portions.
// Memory statistics, which nothing reads, would take a global lock on every allocation. A
// program that started SQLite before us keeps the defaults.
static void configureLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, -1);
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    });
}

static void configure(sqlite3 *db, bool create)
{
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    // A misspelt "column" must be an error, not a text value.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    RegisterJetFunctions(db);
    char *err = nullptr;
    sqlite3_exec(db, "PRAGMA foreign_keys=OFF", nullptr, nullptr, &err);
    sqlite3_free(err);
    // A list in title order reads the recipe rows through the title index in random order; with
    // the default 2 MB page cache every look-up of 100,000 recipes goes back to the file. The
    // cache grows only as pages are read. 32 MB, not more: an import fills the cache it is given,
    // and its peak memory must stay under 100 MB for any file.
    sqlite3_exec(db, "PRAGMA cache_size=-32768", nullptr, nullptr, &err);
    sqlite3_free(err);
    // New files get the write-ahead log for good; an existing file keeps its journal mode, so
    // opening a file that the program then refuses changes nothing in it.
    sqlite3_exec(db,
        create ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=NORMAL",
        nullptr, nullptr, &err);
    sqlite3_free(err);
}

// SQLite creates the log and shared-memory files with the database file's permissions. After a
// session on a file the user may not write, they would stay unwritable and make every later
// session on the file (once writable again) read-only: give the owner write access to them.
static void keepSideFilesWritable(const QString &file)
{
    for (const char *suffix : {"-wal", "-shm"}) {
        const QByteArray side = QFile::encodeName(file + QLatin1String(suffix));
        struct stat st;
        if (::stat(side.constData(), &st) == 0 && st.st_uid == ::geteuid()
            && !(st.st_mode & S_IWUSR))
            ::chmod(side.constData(), (st.st_mode & 07777) | S_IWUSR);
    }
}

void DatabaseImpl::open(const QString &file, bool create, bool ro, bool exclusive)
{
    const QFileInfo info(file);
    if (create && info.exists())
        raise(errDatabaseExists, file);
    if (!create && !info.exists())
        raise(errFileNotFound, file);
    // A file that grants nobody writing is the read-only attribute a user set on purpose: it
    // opens read-only also for a user who may write any file (root).
    constexpr auto anyWrite
        = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (!create && (!info.isWritable() || !(info.permissions() & anyWrite)))
        ro = true;
    // An empty file is no database; SQLite would take it for one and write a header into it.
    if (!create && info.isFile() && info.size() == 0)
        raise(errNotADatabase, file);
    if (!create)
        keepSideFilesWritable(file);
    int flags = ro ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    flags |= SQLITE_OPEN_NOMUTEX;
    configureLibrary();
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        Error e = sqliteError(db, rc);
        sqlite3_close_v2(db);
        db = nullptr;
        if (e.number() == errCannotOpen || e.number() == 3000 || e.number() == errDiskError)
            raise(errCannotOpen, file);
        throw e;
    }
    sqlite3_busy_timeout(db, 5000);
    // Reading the schema tells a database from any other file.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Error e = sqliteError(db, rc);
        sqlite3_close_v2(db);
        db = nullptr;
        if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT)
            raise(errNotADatabase, file);
        // Even reading needs the side files: a write-protected folder (or side file) keeps the
        // database shut, which the user must be told in those words.
        if ((rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_CANTOPEN) {
            const QString cause = writeProtectionCause(file, false);
            if (!cause.isEmpty())
                throw Error(errCannotOpen,
                    QStringLiteral("Die Datenbank \"%1\" kann nicht geöffnet werden: %2 Bitte "
                                   "den Schreibschutz aufheben oder die Datei in einen Ordner "
                                   "kopieren, in dem Sie schreiben dürfen.")
                        .arg(QDir::toNativeSeparators(info.absoluteFilePath()), cause),
                    QStringLiteral("DAO"), e.details() + QStringList {e.description()});
        }
        throw e;
    }
    configure(db, create);
    ownSchemaChange = true;
    sqlite3_set_authorizer(db, watchSchemaChanges, this);
    sqlite3_commit_hook(db, refuseUnsoundCommit, this);
    keepSideFilesWritable(file);
    if (exclusive && !ro) {
        // Keep the lock from now on: no other program may open the file meanwhile.
        rc = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT", nullptr,
            nullptr, nullptr);
        if (rc != SQLITE_OK) {
            Error e = sqliteError(db, rc);
            sqlite3_close_v2(db);
            db = nullptr;
            throw e;
        }
    }
    path = info.absoluteFilePath();
    readOnly = ro;
    {
        const std::lock_guard<std::mutex> lock(connectionsLock);
        connections()[db] = this;
    }
    registerOpen();
}

void DatabaseImpl::close()
{
    for (RecordsetImpl *rs : std::set<RecordsetImpl *>(recordsets))
        rs->detach();
    recordsets.clear();
    for (QueryImpl *q : std::set<QueryImpl *>(queries))
        detachQuery(q);
    queries.clear();
    tableCache.clear();
    tableExists.clear();
    schemaVersionStmt = Stmt();
    tableNameStmt = Stmt();
    shapes.clear();
    dropIdleStatements();
    openDatabases().erase(this);
    for (auto &level : workspaceLevels())
        level.erase(std::remove(level.begin(), level.end(), this), level.end());
    if (db) {
        {
            const std::lock_guard<std::mutex> lock(connectionsLock);
            connections().erase(db);
        }
        if (transLevel > 0)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
    }
    closeServer();
    db = nullptr;
    transLevel = 0;
    brokenNumber = 0;
    brokenText.clear();
    path.clear();
}

int DatabaseImpl::schemaVersion()
{
    if (!schemaVersionStmt.get())
        schemaVersionStmt = prepare(QStringLiteral("PRAGMA schema_version"));
    sqlite3_stmt *s = schemaVersionStmt;
    sqlite3_step(s);
    const int version = sqlite3_column_int(s, 0);
    sqlite3_reset(s);
    return version;
}

qint64 DatabaseImpl::execute(const QString &jetSql, int options)
{
    affected = 0;
    // Jet's way to widen a Text column; SQLite has no ALTER COLUMN.
    QString alterTable, alterColumn;
    int alterSize = 0;
    if (ParseAlterColumn(jetSql, &alterTable, &alterColumn, &alterSize)) {
        if (readOnly)
            raiseReadOnly();
        alterTextColumn(alterTable, alterColumn, alterSize);
        return 0;
    }
    // Inside a transaction the write lock was taken at its start, so the data version is
    // current; outside one the statement's own read could meet a newer schema.
    syncSchema(transLevel == 0);
    std::vector<Literal> values;
    const ShapePlan *plan = shapeOf(jetSql, &values);
    const QString sql = plan ? plan->sql : translate(jetSql);
    settleReaders();
    if (server) {
        if (readOnly)
            raiseReadOnly();
        affected = executeServer(sql, options);
        return affected;
    }
    const QByteArray utf8 = plan ? plan->utf8 : sql.toUtf8();
    auto it = plan ? idleStmts.find(utf8) : idleStmts.end();
    Stmt s;
    int rc = SQLITE_OK;
    if (it != idleStmts.end() && !it->empty()) {
        s = take(utf8);
    } else {
        const char *tail = nullptr;
        sqlite3_stmt *raw = nullptr;
        rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &raw, &tail);
        if (rc != SQLITE_OK)
            raiseSqlite(db, rc);
        Stmt checked(raw);
        if (!checked)
            raise(errSyntax, jetSql);
        for (const char *p = tail; p && *p; ++p) {
            if (!std::isspace(static_cast<unsigned char>(*p)) && *p != ';')
                raise(errTextAfterEnd);
        }
        s = plan ? Stmt(checked.release(), this, utf8, stmtGeneration) : std::move(checked);
    }
    bindLiterals(s, values);
    if (sqlite3_stmt_readonly(s) && sqlite3_column_count(s) > 0)
        raise(errSelectExecuted);
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) { }
    if (rc != SQLITE_DONE) {
        Error e = sqliteError(db, rc);
        // Without dbFailOnError Jet skips refused rows silently; SQLite refuses the whole
        // statement, so nothing changed.
        if ((rc & 0xff) == SQLITE_CONSTRAINT && rc != SQLITE_CONSTRAINT_COMMITHOOK
            && !(options & dbFailOnError))
            return 0;
        throw e;
    }
    affected = sqlite3_changes64(db);
    return affected;
}

void DatabaseImpl::settleReaders(const RecordsetImpl *except)
{
    for (RecordsetImpl *rs : recordsets) {
        if (rs != except && rs->scrollable && !rs->selectDone)
            rs->fetchAll();
    }
}

void DatabaseImpl::savepoint(const char *name)
{
    execKept(QByteArray("SAVEPOINT ").append(name).constData());
}

void DatabaseImpl::release(const char *name)
{
    execKept(QByteArray("RELEASE ").append(name).constData());
}

void DatabaseImpl::rollbackTo(const char *name)
{
    execKept(QByteArray("ROLLBACK TO ").append(name).constData());
    release(name);
}

void DatabaseImpl::beginTrans()
{
    if (!isOpen())
        raise(errObjectClosed);
    if (brokenNumber != 0)
        raiseBroken();
    // A savepoint would open a new transaction of its own in place of the one SQLite dropped.
    if (transactionLost())
        throw refusedCommitError(db);
    settleReaders();
    // Take the write lock at once: a transaction that first reads and then writes could
    // otherwise fail without waiting when another program wrote in between.
    if (transLevel == 0)
        execKept(readOnly || server ? "BEGIN" : "BEGIN IMMEDIATE");
    else
        savepoint(QByteArray("t").append(QByteArray::number(transLevel)).constData());
    ++transLevel;
}

void DatabaseImpl::commitTrans()
{
    if (transLevel == 0)
        raise(errNoTransaction);
    if (server) {
        commitServer();
        return;
    }
    // A level that cannot be committed ends all the same: what it wrote is undone, and the
    // caller hears why.
    if (brokenNumber != 0 || transactionLost()) {
        const Error refused = refusedCommitError(db);
        if (--transLevel == 0) {
            if (!sqlite3_get_autocommit(db))
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            tableCache.clear();
            shapes.clear();
            ownSchemaChange = true;
        }
        throw refused;
    }
    if (transLevel > 1) {
        release(QByteArray("t").append(QByteArray::number(transLevel - 1)).constData());
        --transLevel;
        return;
    }
    // A failed COMMIT stores nothing. SQLite may keep the transaction open after it (a write
    // error), and a transaction left open would take in every later save as a savepoint and
    // never commit: roll it back and end the level.
    committing = true;
    try {
        execKept("COMMIT");
    } catch (...) {
        committing = false;
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        transLevel = 0;
        tableCache.clear();
        shapes.clear();
        ownSchemaChange = true;
        throw;
    }
    committing = false;
    transLevel = 0;
}

void DatabaseImpl::rollback()
{
    if (transLevel == 0)
        raise(errNoTransaction);
    if (server) {
        rollbackServer();
        return;
    }
    // Open record sets keep their rows: read what is still pending before it is undone.
    settleReaders();
    // When SQLite undid the whole transaction already, there is nothing left to undo.
    if (!transactionLost()) {
        if (transLevel == 1)
            execKept("ROLLBACK");
        else
            rollbackTo(QByteArray("t").append(QByteArray::number(transLevel - 1)).constData());
    }
    --transLevel;
    tableCache.clear();
    shapes.clear();
    // A schema change made in the undone part is gone again.
    ownSchemaChange = true;
}

} // namespace detail

// ---------------------------------------------------------------------------------------------

void Workspace::BeginTrans()
{
    std::vector<detail::DatabaseImpl *> members;
    try {
        for (detail::DatabaseImpl *db : detail::openDatabases()) {
            db->beginTrans();
            members.push_back(db);
        }
    } catch (...) {
        for (detail::DatabaseImpl *db : members)
            db->rollback();
        throw;
    }
    detail::workspaceLevels().push_back(std::move(members));
}

// Ends the innermost workspace transaction level and hands back its databases.
static std::vector<detail::DatabaseImpl *> takeWorkspaceLevel()
{
    auto &levels = detail::workspaceLevels();
    if (levels.empty())
        detail::raise(errNoTransaction);
    std::vector<detail::DatabaseImpl *> members = std::move(levels.back());
    levels.pop_back();
    return members;
}

void Workspace::CommitTrans()
{
    const std::vector<detail::DatabaseImpl *> members = takeWorkspaceLevel();
    for (detail::DatabaseImpl *db : members)
        db->commitTrans();
}

void Workspace::Rollback()
{
    const std::vector<detail::DatabaseImpl *> members = takeWorkspaceLevel();
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        (*it)->rollback();
}

int Workspace::TransactionLevel()
{
    return int(detail::workspaceLevels().size());
}

namespace {
// Each Database's state, for the layer's functions outside the class (Query.h).
std::mutex ownersLock;
QHash<const Database *, detail::DatabaseImpl *> &owners()
{
    static auto *all = new QHash<const Database *, detail::DatabaseImpl *>;
    return *all;
}
} // namespace

detail::DatabaseImpl *detail::implOf(const Database &db)
{
    const std::lock_guard<std::mutex> lock(ownersLock);
    return owners().value(&db);
}

Database::Database()
    : d(std::make_unique<detail::DatabaseImpl>())
{
    const std::lock_guard<std::mutex> lock(ownersLock);
    owners().insert(this, d.get());
}

Database::~Database()
{
    {
        const std::lock_guard<std::mutex> lock(ownersLock);
        owners().remove(this);
    }
    d.reset();
}

const QString &Database::Name() const
{
    return d->path;
}

bool Database::Updatable() const
{
    return d->isOpen() && !d->readOnly;
}

QString Database::Version() const
{
    if (d->server)
        return d->serverVersion();
    return QStringLiteral("SQLite ") + QString::fromLatin1(sqlite3_libversion());
}

bool Database::IsOpen() const
{
    return d->isOpen();
}

bool Database::IsServer() const
{
    return d->server != nullptr;
}

QStringList Database::OtherSessions()
{
    if (!d->isOpen())
        detail::raise(errObjectClosed);
    return d->server ? d->serverOtherSessions() : QStringList();
}

bool Database::Reconnect()
{
    return !d->server || d->reconnectServer();
}

bool Database::CommitInDoubt() const
{
    return d->server && d->serverCommitInDoubt();
}

quint64 Database::DoubtfulCommit() const
{
    return d->server ? d->serverDoubtfulCommit() : 0;
}

CommitOutcome Database::SettleCommit(quint64 commit)
{
    return d->server ? d->settleServerCommit(commit) : CommitOutcome::Unknown;
}

void Database::Close()
{
    d->close();
}

qint64 Database::Execute(const QString &sql, int options)
{
    if (!d->isOpen())
        detail::raise(errObjectClosed);
    return d->execute(sql, options);
}

qint64 Database::RecordsAffected() const
{
    return d->affected;
}

std::unique_ptr<Recordset> Database::OpenRecordset(const QString &source, int type, int options)
{
    return d->openRecordset(source, type, options);
}

void Database::BeginTrans()
{
    d->beginTrans();
}

void Database::CommitTrans()
{
    d->commitTrans();
}

void Database::Rollback()
{
    d->rollback();
}

int Database::TransactionLevel() const
{
    return d->transLevel;
}

qint64 Database::OthersDataVersion()
{
    if (d->server)
        return -1;
    const detail::Stmt s = d->prepare(QStringLiteral("PRAGMA data_version"));
    return sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
}

void Database::LockTableForWriting(const QString &table)
{
    if (!d->isOpen())
        detail::raise(errObjectClosed);
    if (d->transLevel == 0)
        detail::raise(errNoTransaction);
    const QString real = d->realTableName(table);
    if (real.isEmpty())
        detail::raise(errTableNotFound, table);
    if (d->server)
        d->execServer(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE")
                          .arg(detail::quoteIdent(real)));
}

void Database::SetBulkWriting(bool on)
{
    if (!d->db)
        return;
    // Pages of 4 KiB: 16,384 is 64 MB, 1,000 SQLite's default. The log file keeps its largest
    // size until the last connection closes.
    sqlite3_wal_autocheckpoint(d->db, on ? 16384 : 1000);
    // With synchronous=NORMAL the log reaches the disk only when it is copied back: copy it
    // at the end, so a power failure after the run cannot take what the run reported stored.
    // A passive copy never waits for other programs' readers.
    if (!on)
        sqlite3_wal_checkpoint_v2(d->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

std::unique_ptr<Database> OpenDatabase(const QString &path, bool exclusive, bool readOnly)
{
    std::unique_ptr<Database> db(new Database());
    db->d->open(path, false, readOnly, exclusive);
    return db;
}

std::unique_ptr<Database> CreateDatabase(const QString &path)
{
    std::unique_ptr<Database> db(new Database());
    db->d->open(path, true, false);
    return db;
}

// ---------------------------------------------------------------------------------------------
// Compaction and repair

namespace {

struct Connection {
    sqlite3 *db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
    void open(const QString &path, int flags)
    {
        detail::configureLibrary();
        int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
        if (rc != SQLITE_OK) {
            // A connection that failed to open knows no file name: name it here.
            const Error e = detail::sqliteError(db, rc);
            if (e.number() == errCannotOpen || e.number() == errNotADatabase)
                detail::raise(e.number(), path);
            throw e;
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 5000);
        RegisterJetFunctions(db);
    }
    void exec(const QString &sql)
    {
        int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            detail::raiseSqlite(db, rc);
    }
    QString integrity()
    {
        QStringList out;
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) != SQLITE_OK)
            return QString::fromUtf8(sqlite3_errmsg(db));
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        if (rc != SQLITE_DONE)
            out << QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(s);
        return out.join(QLatin1Char('\n'));
    }
};

void syncFile(const QString &path)
{
    int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void syncFolder(const QString &path)
{
    syncFile(QFileInfo(path).absolutePath());
}

} // namespace

void RemoveSideFiles(const QString &path)
{
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

void CompactDatabase(const QString &source, const QString &destination)
{
    if (!QFileInfo::exists(source))
        detail::raise(errFileNotFound, source);
    if (QFileInfo::exists(destination))
        detail::raise(errDatabaseExists, destination);
    Connection src;
    src.open(source, SQLITE_OPEN_READONLY);
    sqlite3_stmt *s = nullptr;
    int rc = sqlite3_prepare_v2(src.db, "VACUUM INTO ?", -1, &s, nullptr);
    if (rc != SQLITE_OK)
        detail::raiseSqlite(src.db, rc);
    detail::Stmt guard(s);
    const QByteArray dst = QFile::encodeName(destination);
    sqlite3_bind_text(s, 1, dst.constData(), int(dst.size()), SQLITE_TRANSIENT);
    rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) {
        Error e = detail::sqliteError(src.db, rc);
        QFile::remove(destination);
        throw e;
    }
    syncFile(destination);
}

void CompactDatabase(const QString &path)
{
    if (!QFileInfo::exists(path))
        detail::raise(errFileNotFound, path);
    const QString temp = path + QStringLiteral(".$$$");
    QFile::remove(temp);
    RemoveSideFiles(temp);
    {
        // Bring everything from the write-ahead log into the file first; the log belongs to
        // the old file and must not survive next to its replacement.
        Connection src;
        src.open(path, SQLITE_OPEN_READWRITE);
        src.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    if (QFileInfo::exists(path + QStringLiteral("-wal")))
        detail::raise(errDatabaseLocked);
    try {
        CompactDatabase(path, temp);
        Connection check;
        check.open(temp, SQLITE_OPEN_READWRITE);
        const QString result = check.integrity();
        if (result != QLatin1String("ok"))
            detail::raise(errNotADatabase, temp);
        check.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    } catch (...) {
        QFile::remove(temp);
        RemoveSideFiles(temp);
        throw;
    }
    RemoveSideFiles(temp);
    syncFile(temp);
    // rename() replaces the old file in one step: either the old or the new file is there.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData())
        != 0) {
        QFile::remove(temp);
        detail::raise(errCannotOpen, path);
    }
    syncFolder(path);
}

bool RepairDatabase(const QString &path)
{
    if (!QFileInfo::exists(path))
        detail::raise(errFileNotFound, path);
    const QString fresh = path + QStringLiteral(".rep");
    {
        Connection src;
        src.open(path, SQLITE_OPEN_READWRITE);
        if (src.integrity() == QLatin1String("ok"))
            return false;
        QFile::remove(fresh);
        RemoveSideFiles(fresh);
        Connection dst;
        dst.open(fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        struct Cleanup {
            QString file;
            bool done = false;
            ~Cleanup()
            {
                if (!done) {
                    QFile::remove(file);
                    RemoveSideFiles(file);
                }
            }
        } cleanup {fresh};
        // Tables first, rows, then indexes (an index that the rows no longer satisfy is left out).
        QList<QPair<QString, QString>> tables; // name, sql
        QStringList indexes;
        {
            sqlite3_stmt *s = nullptr;
            if (sqlite3_prepare_v2(src.db,
                    "SELECT type, name, sql FROM sqlite_schema WHERE sql IS NOT NULL AND name NOT "
                    "LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid",
                    -1, &s, nullptr)
                != SQLITE_OK)
                detail::raise(errNotADatabase, path);
            detail::Stmt guard(s);
            while (sqlite3_step(s) == SQLITE_ROW) {
                const QString type
                    = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
                const QString name
                    = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)));
                const QString sql
                    = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 2)));
                if (type == QLatin1String("table"))
                    tables.append({name, sql});
                else
                    indexes << sql;
            }
        }
        dst.exec(QStringLiteral("BEGIN"));
        for (const auto &[name, sql] : tables) {
            dst.exec(sql);
            sqlite3_stmt *probe = nullptr;
            const QString select
                = QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid > ? ORDER BY rowid")
                      .arg(detail::quoteIdent(name));
            if (sqlite3_prepare_v2(src.db, select.toUtf8().constData(), -1, &probe, nullptr)
                != SQLITE_OK)
                continue;
            detail::Stmt read(probe);
            const int n = sqlite3_column_count(read) - 1;
            QStringList marks;
            for (int i = 0; i < n + 1; ++i)
                marks << QStringLiteral("?");
            sqlite3_stmt *ins = nullptr;
            QStringList colNames {QStringLiteral("rowid")};
            for (int i = 1; i <= n; ++i)
                colNames << detail::quoteIdent(QString::fromUtf8(sqlite3_column_name(read, i)));
            const QString insert
                = QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                      .arg(detail::quoteIdent(name), colNames.join(QLatin1Char(',')),
                          marks.join(QLatin1Char(',')));
            if (sqlite3_prepare_v2(dst.db, insert.toUtf8().constData(), -1, &ins, nullptr)
                != SQLITE_OK)
                detail::raiseSqlite(dst.db, SQLITE_ERROR);
            detail::Stmt write(ins);
            sqlite3_int64 last = std::numeric_limits<sqlite3_int64>::min();
            sqlite3_int64 skip = 1;
            for (int attempt = 0; attempt < 64; ++attempt) {
                sqlite3_reset(read);
                sqlite3_bind_int64(read, 1, last);
                int rc;
                while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
                    for (int i = 0; i <= n; ++i)
                        sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
                    sqlite3_step(write);
                    sqlite3_reset(write);
                    last = sqlite3_column_int64(read, 0);
                }
                if (rc == SQLITE_DONE)
                    break;
                // A damaged page: go on behind it.
                last = (last == std::numeric_limits<sqlite3_int64>::min() ? 0 : last) + skip;
                skip *= 4;
            }
        }
        for (const QString &sql : indexes)
            sqlite3_exec(dst.db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        dst.exec(QStringLiteral("COMMIT"));
        dst.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        cleanup.done = true;
    }
    RemoveSideFiles(fresh);
    syncFile(fresh);
    const QString backup = path + QStringLiteral(".bak");
    QFile::remove(backup);
    // Keep the damaged file as the backup, then replace it in one step.
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(backup).constData()) != 0
        && !QFile::copy(path, backup))
        detail::raise(errCannotOpen, backup);
    RemoveSideFiles(path);
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0)
        detail::raise(errCannotOpen, path);
    syncFolder(path);
    return true;
}

QString IntegrityCheck(const QString &path)
{
    if (!QFileInfo::exists(path))
        detail::raise(errFileNotFound, path);
    Connection check;
    check.open(path, SQLITE_OPEN_READONLY);
    // A file that is no database at all is told apart from a damaged one.
    check.exec(QStringLiteral("SELECT 1 FROM sqlite_schema LIMIT 1"));
    return check.integrity();
}

void UseWriteAheadLog(const QString &path)
{
    Connection db;
    db.open(path, SQLITE_OPEN_READWRITE);
    db.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
}

bool DatabaseFileInUse(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    Connection probe;
    probe.open(path, SQLITE_OPEN_READWRITE);
    sqlite3_busy_timeout(probe.db, 0);
    // Every connection to a database in the write-ahead log holds a shared lock on the file
    // while it is open, idle or not; the exclusive locking mode needs it alone.
    if (sqlite3_exec(probe.db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr)
        != SQLITE_OK)
        return true;
    const int rc = sqlite3_exec(probe.db, "BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr, nullptr);
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return true;
    if (rc != SQLITE_OK)
        detail::raiseSqlite(probe.db, rc);
    return false;
}

bool DatabaseFileOpenElsewhere(const QString &path)
{
    struct stat file { };
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return false;
    // A lock test on a descriptor this program holds already: opening and closing one of our
    // own would drop every lock the program's connections hold on the file. Locks of this
    // program never conflict with the test, so only other programs' locks are found.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &entry : fds.entryList(QDir::Files | QDir::System)) {
        struct stat held { };
        const QByteArray link = QFile::encodeName(fds.filePath(entry));
        if (::stat(link.constData(), &held) != 0 || held.st_dev != file.st_dev
            || held.st_ino != file.st_ino)
            continue;
        // SQLite's lock bytes (pending, reserved and the shared range) lie at 1 GiB; every
        // connection to a database in the write-ahead log holds a shared lock there while it
        // is open.
        struct flock test { };
        test.l_type = F_WRLCK;
        test.l_whence = SEEK_SET;
        test.l_start = 0x40000000;
        test.l_len = 2 + 510;
        if (::fcntl(entry.toInt(), F_GETLK, &test) == 0)
            return test.l_type != F_UNLCK;
    }
    // Nothing of this program has the file open: any lock is another program's.
    return DatabaseFileInUse(path);
}

} // namespace dao
