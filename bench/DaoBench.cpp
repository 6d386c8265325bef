// Compares the data-access layer with raw sqlite3 prepared statements on the same work, in one
// process and one run, and prints "ratio <workload> <x>" (layer throughput / raw throughput).
// With a PostgreSQL server in the libpq variables (PGHOST, PGPORT, PGUSER, PGDATABASE) it does
// the same against the server and raw libpq and prints "ratio pg-<workload> <x>".
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// The SQLite side inserts and reads all of these; the server side takes a fifth, 20,000.
constexpr int insertRows = 100000;
// Size of the small tables for the find workload. The lookup keys are taken modulo this number, so
// those tables must hold the IDs 1 to findRows without a gap.
constexpr int findRows = 1000;
constexpr int lookups = 10000;

struct Row {
    int id;
    QString title;
    QString menuCard;
    bool deleted;
    int fingerprint1;
    int fingerprint2;
    double yield;
    QDateTime imported;
    int source;
    QString text;
};

// Computes each row from its number, so both sides store the same data. Row 14 gets Karte 14,
// deleted (14 % 7 is 0), fingerprints 434 and 238, yield 14 / 4.0 = 3.5, import time 12:00:14 and
// source 2. Yields are quarters, which a double holds exactly.
std::vector<Row> makeRows(int n)
{
    std::vector<Row> rows;
    rows.reserve(n);
    const QDateTime base(QDate(2024, 1, 1), QTime(12, 0));
    for (int i = 1; i <= n; ++i) {
        rows.push_back({i, QStringLiteral("Rezept Nummer %1 mit Äpfeln").arg(i),
            QStringLiteral("Karte %1").arg(i % 97), i % 7 == 0, i * 31, i * 17, (i % 50) / 4.0,
            base.addSecs(i), i % 3, QStringLiteral("Zubereitung für Rezept %1.").arg(i)});
    }
    return rows;
}

// Ends the process on an unexpected code, so callers go on without error paths of their own. A
// step that inserts has to pass SQLITE_DONE, since success there is not SQLITE_OK.
void check(int rc, sqlite3 *db, int expected = SQLITE_OK)
{
    if (rc != expected) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Creates the table through the layer and returns its CREATE text for the raw side.
QString createTable(dao::Database &db)
{
    dao::TableDef td = db.CreateTableDef(QStringLiteral("T_REZ_KOPF"));
    td.Fields().Append(td.CreateField(QStringLiteral("ID"), dao::dbLong));
    td.Fields().Append(td.CreateField(QStringLiteral("RezTitle"), dao::dbText, 128));
    td.Fields().Append(td.CreateField(QStringLiteral("RezMenuCard"), dao::dbText, 128));
    td.Fields().Append(td.CreateField(QStringLiteral("FlagDeleted"), dao::dbBoolean));
    td.Fields().Append(td.CreateField(QStringLiteral("Fingerprint1"), dao::dbLong));
    td.Fields().Append(td.CreateField(QStringLiteral("Fingerprint2"), dao::dbLong));
    td.Fields().Append(td.CreateField(QStringLiteral("RezYield"), dao::dbCurrency));
    td.Fields().Append(td.CreateField(QStringLiteral("RezImportDate"), dao::dbDate));
    td.Fields().Append(td.CreateField(QStringLiteral("RezImportSource"), dao::dbInteger));
    td.Fields().Append(td.CreateField(QStringLiteral("AnwText"), dao::dbMemo));
    dao::Index pk = td.CreateIndex(QStringLiteral("PrimaryKey"));
    pk.setPrimary(true);
    pk.Fields().Append(pk.CreateField(QStringLiteral("ID")));
    td.Indexes().Append(pk);
    // The definition goes to the database last, with its fields and primary key complete; the
    // query below then finds the table.
    db.TableDefs().Append(td);
    // A server has no sqlite_schema to ask. The raw table there is copied with CREATE TABLE LIKE
    // in serverBench, so the empty text is not used.
    if (db.IsServer())
        return QString();
    auto rs
        = db.OpenRecordset(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name='T_REZ_KOPF'"),
            dao::dbOpenForwardOnly);
    return rs->Fields(0).Value().toString();
}

// Expects a path without this table, since the CREATE text would fail on a second run. The caller
// owns the connection and closes it.
sqlite3 *openRaw(const QString &path, const QString &createSql)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db);
    dao::RegisterJetFunctions(db);
    // In WAL mode with synchronous NORMAL SQLite syncs at checkpoints and not at each commit. The
    // journal mode stays with the file, but synchronous holds for this connection only.
    check(sqlite3_exec(
              db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr),
        db);
    check(sqlite3_exec(db, createSql.toUtf8().constData(), nullptr, nullptr, nullptr), db);
    return db;
}

void bindText(sqlite3_stmt *s, int i, const QString &t)
{
    const QByteArray u = t.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, as u is gone when this function returns. The
    // length is in UTF-8 bytes, not characters: Äpfeln has 6 characters and 7 bytes.
    sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// The raw counterpart of layerInsert: one statement, prepared once and run for each row in one
// transaction. Preparing and committing are part of the measured time.
void rawInsert(sqlite3 *db, const std::vector<Row> &rows)
{
    sqlite3_stmt *s = nullptr;
    check(
        sqlite3_prepare_v2(db,
            "INSERT INTO T_REZ_KOPF (ID,RezTitle,RezMenuCard,FlagDeleted,Fingerprint1,Fingerprint2,"
            "RezYield,RezImportDate,RezImportSource,AnwText) VALUES (?,?,?,?,?,?,?,?,?,?)",
            -1, &s, nullptr),
        db);
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    for (const Row &r : rows) {
        sqlite3_bind_int(s, 1, r.id);
        bindText(s, 2, r.title);
        bindText(s, 3, r.menuCard);
        sqlite3_bind_int(s, 4, r.deleted ? -1 : 0);
        // True is stored as -1. rawRead adds this column as it stands while layerRead adds -1 for
        // true, so a stored 1 would make the two sums differ.
        sqlite3_bind_int(s, 5, r.fingerprint1);
        sqlite3_bind_int(s, 6, r.fingerprint2);
        sqlite3_bind_double(s, 7, r.yield);
        // The text takes 19 characters and the terminating null, and rawRead takes it apart again
        // with the same pattern.
        char date[32];
        const QDate d = r.imported.date();
        const QTime t = r.imported.time();
        std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(),
            d.day(), t.hour(), t.minute(), t.second());
        sqlite3_bind_text(s, 8, date, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 9, r.source);
        bindText(s, 10, r.text);
        check(sqlite3_step(s), db, SQLITE_DONE);
        // SQLite refuses new bindings on a statement that has been stepped and not reset. The old
        // bindings survive the reset, but all ten are replaced for the next row.
        sqlite3_reset(s);
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_finalize(s);
}

// Stores the same rows as rawInsert through an append-only recordset, each between AddNew and
// Update. The single transaction around the loop matches the raw side, so both pay for one commit.
void layerInsert(dao::Database &db, const std::vector<Row> &rows)
{
    auto rs = db.OpenRecordset(QStringLiteral("T_REZ_KOPF"), dao::dbOpenDynaset, dao::dbAppendOnly);
    // Looked up once and used for every row, which relies on the recordset keeping the same Field
    // object across AddNew and Update. The other nine fields are looked up by name for each row,
    // and that cost is part of the measurement.
    dao::Field &id = rs->Fields(QStringLiteral("ID"));
    db.BeginTrans();
    for (const Row &r : rows) {
        rs->AddNew();
        id.setValue(r.id);
        rs->Fields(QStringLiteral("RezTitle")).setValue(r.title);
        rs->Fields(QStringLiteral("RezMenuCard")).setValue(r.menuCard);
        rs->Fields(QStringLiteral("FlagDeleted")).setValue(r.deleted);
        rs->Fields(QStringLiteral("Fingerprint1")).setValue(r.fingerprint1);
        rs->Fields(QStringLiteral("Fingerprint2")).setValue(r.fingerprint2);
        rs->Fields(QStringLiteral("RezYield")).setValue(r.yield);
        rs->Fields(QStringLiteral("RezImportDate")).setValue(r.imported);
        rs->Fields(QStringLiteral("RezImportSource")).setValue(r.source);
        rs->Fields(QStringLiteral("AnwText")).setValue(r.text);
        rs->Update();
    }
    db.CommitTrans();
}

// Decodes every column of every row and adds it to a checksum that must equal layerRead's; main
// compares the two. A change to what one of them adds has to be made in the other as well.
qint64 rawRead(sqlite3 *db)
{
    sqlite3_stmt *s = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT * FROM T_REZ_KOPF", -1, &s, nullptr), db);
    qint64 sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        // Columns are read by position, so SELECT * must return them in the order in which
        // createTable appended the fields: 0 is ID, 7 the import date, 9 AnwText.
        sum += sqlite3_column_int(s, 0);
        auto text = [&](int c) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)),
                sqlite3_column_bytes(s, c));
        };
        // QString counts UTF-16 units, as the layer's strings do; the byte counts from SQLite
        // would be higher wherever there is an umlaut.
        sum += text(1).size() + text(2).size();
        sum += sqlite3_column_int(s, 3) + sqlite3_column_int(s, 4) + sqlite3_column_int(s, 5);
        // The fraction is cut off row by row, 3.75 to 3, exactly as in layerRead. Cutting only the
        // total would give another sum.
        sum += qint64(sqlite3_column_double(s, 6));
        int y, mo, d, h, mi, se;
        // All six parts must parse before the date is built. Only its second enters the sum, so
        // row 14 adds 14.
        if (std::sscanf(reinterpret_cast<const char *>(sqlite3_column_text(s, 7)),
                "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &se)
            == 6)
            sum += QDateTime(QDate(y, mo, d), QTime(h, mi, se)).time().second();
        sum += sqlite3_column_int(s, 8) + text(9).size();
    }
    sqlite3_finalize(s);
    return sum;
}

// The layer's counterpart of rawRead, with each field looked up by name in each row. EOF is tested
// before the first read, so an empty table gives 0.
qint64 layerRead(dao::Database &db)
{
    auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM T_REZ_KOPF"), dao::dbOpenForwardOnly);
    qint64 sum = 0;
    for (; !rs->EOF(); rs->MoveNext()) {
        sum += rs->Fields(QStringLiteral("ID")).Value().toInt();
        sum += rs->Fields(QStringLiteral("RezTitle")).Value().toString().size();
        sum += rs->Fields(QStringLiteral("RezMenuCard")).Value().toString().size();
        sum += rs->Fields(QStringLiteral("FlagDeleted")).Value().toBool() ? -1 : 0;
        sum += rs->Fields(QStringLiteral("Fingerprint1")).Value().toInt();
        sum += rs->Fields(QStringLiteral("Fingerprint2")).Value().toInt();
        sum += qint64(rs->Fields(QStringLiteral("RezYield")).Value().toDouble());
        sum += rs->Fields(QStringLiteral("RezImportDate")).Value().toDateTime().time().second();
        sum += rs->Fields(QStringLiteral("RezImportSource")).Value().toInt();
        sum += rs->Fields(QStringLiteral("AnwText")).Value().toString().size();
    }
    return sum;
}

// Looks up single rows by primary key with one prepared statement and adds the lengths of their
// titles, for comparison with layerFind.
qint64 rawFind(sqlite3 *db)
{
    sqlite3_stmt *s = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT * FROM T_REZ_KOPF WHERE ID=?", -1, &s, nullptr), db);
    qint64 sum = 0;
    for (int i = 0; i < lookups; ++i) {
        // Scatters the lookups over 1 to 1000: i = 0, 1, 2 give 1, 920, 839. 7919 shares no factor
        // with 1000, so each ID comes up once in 1,000 lookups, ten times in all. The largest
        // product, about 79 million, still fits an int.
        sqlite3_bind_int(s, 1, (i * 7919) % findRows + 1);
        if (sqlite3_step(s) == SQLITE_ROW)
            sum += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)))
                       .size();
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    return sum;
}

// Opens one dynaset over the whole table and searches it again and again, with the criterion as
// text where rawFind binds a number. The keys must follow the same formula as in rawFind and
// pgRawFind, or the sums no longer compare.
qint64 layerFind(dao::Database &db)
{
    auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM T_REZ_KOPF"), dao::dbOpenDynaset);
    qint64 sum = 0;
    for (int i = 0; i < lookups; ++i) {
        rs->FindFirst(QStringLiteral("ID=") + QString::number((i * 7919) % findRows + 1));
        // After a search without a hit there is no found record to read, so NoMatch is asked
        // first.
        if (!rs->NoMatch())
            sum += rs->Fields(QStringLiteral("RezTitle")).Value().toString().size();
    }
    return sum;
}

// Runs f at once and returns its wall-clock time in seconds. Results leave f through what the
// lambda captures, as its return value is dropped.
template<typename F> double seconds(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e9;
}

void report(const char *workload, double layer, double raw)
{
    // Both sides do the same work, so throughput layer / raw turns into time raw / layer: 2 s in
    // the layer against 1 s raw prints 0.50. Ratios go to stdout and the times behind them to
    // stderr.
    std::printf("ratio %s %.2f\n", workload, raw / layer);
    std::fprintf(stderr, "  %s: layer %.3f s, raw %.3f s\n", workload, layer, raw);
}

// ---------------------------------------------------------------------------------------------
// The same work on a PostgreSQL server: the layer against raw libpq.

PGresult *pgCheck(PGconn *c, PGresult *r)
{
    // Hands the result back so that the call can wrap PQexec directly; the caller still owns it
    // and has to PQclear it. Statements without rows report COMMAND_OK, queries TUPLES_OK. libpq
    // gives a null result the status of a fatal error, so that ends the run too.
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "libpq: %s\n", PQresultErrorMessage(r));
        std::exit(1);
    }
    (void)c;
    return r;
}

void pgRun(PGconn *c, const QByteArray &sql)
{
    PQclear(pgCheck(c, PQexec(c, sql.constData())));
}

void pgRawInsert(PGconn *c, const std::vector<Row> &rows)
{
    static int generation = 0;
    // A prepared statement's name stays taken for the whole session, so each call needs a new one.
    const QByteArray name = "ins" + QByteArray::number(++generation);
    PQclear(pgCheck(c,
        PQprepare(c, name.constData(),
            "INSERT INTO \"T_REZ_KOPF\" (\"ID\",\"RezTitle\",\"RezMenuCard\",\"FlagDeleted\","
            "\"Fingerprint1\",\"Fingerprint2\",\"RezYield\",\"RezImportDate\","
            "\"RezImportSource\",\"AnwText\") VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10)",
            10, nullptr)));
    pgRun(c, "BEGIN");
    for (const Row &r : rows) {
        // All parameters travel as text. The array must outlive the PQexecPrepared call below,
        // since values only points into it. 17 significant digits bring a double back unchanged.
        const QByteArray v[10] = {QByteArray::number(r.id), r.title.toUtf8(), r.menuCard.toUtf8(),
            r.deleted ? "-1" : "0", QByteArray::number(r.fingerprint1),
            QByteArray::number(r.fingerprint2), QByteArray::number(r.yield, 'g', 17),
            r.imported.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8(),
            QByteArray::number(r.source), r.text.toUtf8()};
        const char *values[10];
        for (int i = 0; i < 10; ++i)
            values[i] = v[i].constData();
        PQclear(pgCheck(c, PQexecPrepared(c, name.constData(), 10, values, nullptr, nullptr, 0)));
    }
    pgRun(c, "COMMIT");
}

// PQexec fetches the complete result into memory before the loop starts. The checksum follows
// layerRead, and since it is a sum, the row order does not affect it.
qint64 pgRawRead(PGconn *c)
{
    PGresult *r = pgCheck(c, PQexec(c, "SELECT * FROM \"T_REZ_KOPF\" ORDER BY \"ID\""));
    qint64 sum = 0;
    const auto text = [&](int row, int col) {
        return QString::fromUtf8(PQgetvalue(r, row, col), PQgetlength(r, row, col));
    };
    for (int i = 0; i < PQntuples(r); ++i) {
        sum += text(i, 0).toInt() + text(i, 1).size() + text(i, 2).size();
        sum += (text(i, 3).toInt() != 0 ? -1 : 0) + text(i, 4).toInt() + text(i, 5).toInt();
        sum += qint64(text(i, 6).toDouble());
        // Text that does not fit the pattern gives an invalid time, whose second is -1; the sums
        // then differ and serverBench reports it.
        sum += QDateTime::fromString(text(i, 7), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                   .time()
                   .second();
        sum += text(i, 8).toInt() + text(i, 9).size();
    }
    PQclear(r);
    return sum;
}

qint64 pgRawFind(PGconn *c)
{
    static int generation = 0;
    // serverBench calls this three times on one connection, where a fixed name would fail at the
    // second PQprepare.
    const QByteArray name = "find" + QByteArray::number(++generation);
    PQclear(pgCheck(c,
        PQprepare(
            c, name.constData(), "SELECT * FROM \"T_REZ_KOPF\" WHERE \"ID\"=$1", 1, nullptr)));
    qint64 sum = 0;
    for (int i = 0; i < lookups; ++i) {
        const QByteArray id = QByteArray::number((i * 7919) % findRows + 1);
        const char *values[1] = {id.constData()};
        PGresult *r
            = pgCheck(c, PQexecPrepared(c, name.constData(), 1, values, nullptr, nullptr, 0));
        if (PQntuples(r) > 0)
            sum += QString::fromUtf8(PQgetvalue(r, 0, 1)).size();
        PQclear(r);
    }
    return sum;
}

void serverBench(const std::vector<Row> &rows, const std::vector<Row> &few)
{
    // Either variable is enough to run; the server part is skipped only when both are empty.
    if (qEnvironmentVariableIsEmpty("PGHOST") && qEnvironmentVariableIsEmpty("PGDATABASE")) {
        std::printf("pg: skipped (no PostgreSQL server in PGHOST, PGPORT, PGUSER, PGDATABASE)\n");
        return;
    }
    // With an empty connection string libpq takes its settings from the PG variables. This
    // connection creates and drops the schemas and stays open to the end.
    PGconn *admin = PQconnectdb("");
    pgRun(admin, "SET client_min_messages = warning");
    // The process id keeps two runs on the same server out of each other's schemas.
    const QByteArray base
        = "tellaron_bench_" + QByteArray::number(QCoreApplication::applicationPid());
    const auto schemaName = [&](const char *what) { return base + "_" + what; };
    const auto fresh = [&](const char *what) {
        pgRun(admin, "DROP SCHEMA IF EXISTS " + schemaName(what) + " CASCADE");
        pgRun(admin, "CREATE SCHEMA " + schemaName(what));
    };
    const auto layerDb = [&](const char *what) {
        fresh(what);
        dao::ServerLogin login = dao::ServerLoginFromEnvironment();
        login.schema = QString::fromLatin1(schemaName(what));
        auto db = dao::OpenServerDatabase(login);
        createTable(*db);
        return db;
    };
    // The raw side's table is the layer's, made in a schema of its own.
    const auto rawDb = [&](const char *what, const char *like) {
        // The schema named by like must already hold the layer's table, so layerDb has to run
        // before rawDb.
        fresh(what);
        pgRun(admin,
            "CREATE TABLE " + schemaName(what) + ".\"T_REZ_KOPF\" (LIKE " + schemaName(like)
                + ".\"T_REZ_KOPF\" INCLUDING ALL)");
        PGconn *c = PQconnectdb("");
        // Both schemas contain a T_REZ_KOPF and the first in the path wins. In the other order the
        // raw side would write into the layer's table.
        pgRun(c, "SET search_path = " + schemaName(what) + ", " + schemaName(like));
        return c;
    };
    constexpr int rounds = 3;
    const std::vector<Row> part(rows.begin(), rows.begin() + insertRows / 5);
    std::unique_ptr<dao::Database> db;
    PGconn *raw = nullptr;
    double insertLayer = 1e9, insertRaw = 1e9;
    for (int round = 0; round < rounds; ++round) {
        if (raw)
            PQfinish(raw);
        // db still holds the last round's connection while layerDb drops the schema. It must have
        // no transaction open then, or the DROP would wait for its locks.
        db = layerDb("layer");
        raw = rawDb("raw", "layer");
        insertLayer = std::min(insertLayer, seconds([&] { layerInsert(*db, part); }));
        insertRaw = std::min(insertRaw, seconds([&] { pgRawInsert(raw, part); }));
    }
    report("pg-insert", insertLayer, insertRaw);
    qint64 a = 0, b = 0;
    double readLayer = 1e9, readRaw = 1e9;
    for (int round = 0; round < rounds; ++round) {
        // Reads the tables the last insert round left behind.
        readLayer = std::min(readLayer, seconds([&] { a = layerRead(*db); }));
        readRaw = std::min(readRaw, seconds([&] { b = pgRawRead(raw); }));
    }
    if (a != b)
        std::fprintf(stderr, "pg read sums differ: %lld %lld\n", a, b);
    report("pg-read", readLayer, readRaw);
    auto small = layerDb("small");
    layerInsert(*small, few);
    PGconn *rawSmall = rawDb("rawsmall", "small");
    pgRawInsert(rawSmall, few);
    double findLayer = 1e9, findRaw = 1e9;
    for (int round = 0; round < rounds; ++round) {
        findLayer = std::min(findLayer, seconds([&] { a = layerFind(*small); }));
        findRaw = std::min(findRaw, seconds([&] { b = pgRawFind(rawSmall); }));
    }
    if (a != b)
        std::fprintf(stderr, "pg find sums differ: %lld %lld\n", a, b);
    report("pg-findfirst", findLayer, findRaw);
    // The connections to the schemas are closed before the schemas are dropped; admin goes last
    // because it does the dropping.
    db.reset();
    small.reset();
    PQfinish(raw);
    PQfinish(rawSmall);
    for (const char *what : {"layer", "raw", "small", "rawsmall"})
        pgRun(admin, "DROP SCHEMA IF EXISTS " + schemaName(what) + " CASCADE");
    PQfinish(admin);
}

} // namespace

int main(int argc, char **argv)
{
    Clock::SettleTimeZone();
    QCoreApplication app(argc, argv);
    // Declared before the databases and so destroyed after them: the layer's files are closed
    // before the folder is removed.
    QTemporaryDir dir;
    const std::vector<Row> rows = makeRows(insertRows);
    // The first 1,000 rows have the IDs 1 to 1000, exactly the range the lookups draw from.
    const std::vector<Row> few(rows.begin(), rows.begin() + findRows);

    // Each side runs every workload three times, alternating; the best time counts, so a
    // cold cache or a busy moment does not decide the ratio.
    constexpr int rounds = 3;
    std::unique_ptr<dao::Database> db;
    sqlite3 *raw = nullptr;
    QString createSql;
    double insertLayer = 1e9, insertRaw = 1e9;
    for (int round = 0; round < rounds; ++round) {
        if (raw)
            sqlite3_close(raw);
        // A new pair of files per round, so each insert starts with an empty table. The pair of
        // the last round stays open for the read workload.
        db = dao::CreateDatabase(dir.filePath(QStringLiteral("layer%1.db").arg(round)));
        createSql = createTable(*db);
        raw = openRaw(dir.filePath(QStringLiteral("raw%1.db").arg(round)), createSql);
        insertLayer = std::min(insertLayer, seconds([&] { layerInsert(*db, rows); }));
        insertRaw = std::min(insertRaw, seconds([&] { rawInsert(raw, rows); }));
    }
    report("insert", insertLayer, insertRaw);

    qint64 a = 0, b = 0;
    double readLayer = 1e9, readRaw = 1e9;
    for (int round = 0; round < rounds; ++round) {
        readLayer = std::min(readLayer, seconds([&] { a = layerRead(*db); }));
        readRaw = std::min(readRaw, seconds([&] { b = rawRead(raw); }));
    }
    // Only the sums of the last round are compared. A difference goes to stderr and does not stop
    // the run.
    if (a != b)
        std::fprintf(stderr, "read sums differ: %lld %lld\n", a, b);
    report("read", readLayer, readRaw);

    auto small = dao::CreateDatabase(dir.filePath(QStringLiteral("layer-small.db")));
    createTable(*small);
    layerInsert(*small, few);
    // Reuses the CREATE text of the last round, which fits because createTable defines the same
    // table each time.
    sqlite3 *rawSmall = openRaw(dir.filePath(QStringLiteral("raw-small.db")), createSql);
    rawInsert(rawSmall, few);
    double findLayer = 1e9, findRaw = 1e9;
    for (int round = 0; round < rounds; ++round) {
        findLayer = std::min(findLayer, seconds([&] { a = layerFind(*small); }));
        findRaw = std::min(findRaw, seconds([&] { b = rawFind(rawSmall); }));
    }
    if (a != b)
        std::fprintf(stderr, "find sums differ: %lld %lld\n", a, b);
    report("findfirst", findLayer, findRaw);

    sqlite3_close(raw);
    sqlite3_close(rawSmall);
    serverBench(rows, few);
    return 0;
}
