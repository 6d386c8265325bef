// Databases on a PostgreSQL server through libpq: connection, statements, errors, schema and
// record sets, behind the same Database/Recordset/TableDef objects as the database files.
#include "platform/dao/DaoInternal.h"

#include "platform/dao/ConflictBackoff.h"
#include "platform/dao/JetFunctions.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <libpq-fe.h>
#include <thread>

namespace dao {
namespace detail {

struct ServerConnection {
    PGconn *conn = nullptr;
    QString label; // database@host, for messages (never the password)
    int schemaVersion = 0; // counts this connection's schema changes
    QHash<QString, QString> storedNames; // lower-case name -> name as stored
    QHash<unsigned, QString> tableOfOid;
    QHash<QString, QHash<int, QString>> columnOfNumber; // table -> attnum -> column
    // The connection broke inside a transaction: its changes are gone on the server, so every
    // statement but the rollback is refused until the caller has rolled back.
    bool transactionLost = false;
    // The transaction level the program holds on this connection (the database's own count).
    const int *level = nullptr;
    // Changes of rows refused in a row because another program changed them first.
    int refusedInARow = 0;
    // A COMMIT whose answer was lost while the server could not be asked afterwards: the
    // transaction's number and the server process that held it. The next write settles it.
    QByteArray doubtfulXid;
    int doubtfulPid = 0;
    quint64 doubtNumber = 0; // the caller's name for it (Database::DoubtfulCommit)
    quint64 doubtsSoFar = 0;
    QHash<quint64, CommitOutcome> settled; // what the doubts settled so far turned out to be
    ~ServerConnection() { PQfinish(conn); }
};

namespace {

struct Result {
    PGresult *r = nullptr;
    explicit Result(PGresult *p)
        : r(p)
    {
    }
    ~Result() { PQclear(r); }
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;
    Result(Result &&o) noexcept
        : r(o.r)
    {
        o.r = nullptr;
    }
    int rows() const { return PQntuples(r); }
    bool isNull(int row, int col) const { return PQgetisnull(r, row, col); }
    QString text(int row, int col) const { return QString::fromUtf8(PQgetvalue(r, row, col)); }
};

QString field(const PGresult *r, int code)
{
    const char *v = r ? PQresultErrorField(r, code) : nullptr;
    return v ? QString::fromUtf8(v) : QString();
}

// The server's error as a layer error with Jet's number; the server's own text is kept as the
// engine's detail.
Error serverError(PGconn *conn, const PGresult *r)
{
    const QString state = field(r, PG_DIAG_SQLSTATE);
    QString text = r ? QString::fromUtf8(PQresultErrorMessage(r)) : QString();
    if (text.isEmpty())
        text = QString::fromUtf8(PQerrorMessage(conn));
    text = text.trimmed();
    const QString constraint = field(r, PG_DIAG_CONSTRAINT_NAME);
    int number = 3000;
    QString arg = text;
    if (state == QLatin1String("23505")) {
        number = errDuplicateKey;
    } else if (state == QLatin1String("23502")) {
        number = errFieldRequired;
        arg = field(r, PG_DIAG_COLUMN_NAME);
    } else if (state == QLatin1String("23514")) {
        if (constraint.endsWith(QLatin1String(": size"))) {
            number = errFieldTooSmall;
            arg = constraint.chopped(6);
        } else if (constraint.endsWith(QLatin1String(": not empty"))) {
            number = errZeroLengthNotAllowed;
            arg = constraint.chopped(11);
        } else {
            number = errIntegrity;
            arg = constraint;
        }
    } else if (state == QLatin1String("22001")) {
        number = errFieldTooSmall;
        arg.clear();
    } else if (state == QLatin1String("22003")) {
        number = errValueOutOfRange;
    } else if (state.startsWith(QLatin1String("22"))) {
        number = errConversion;
    } else if (state == QLatin1String("42703")) {
        number = errTooFewParameters;
    } else if (state == QLatin1String("42P01")) {
        number = errTableNotFound;
    } else if (state == QLatin1String("42P07")) {
        number = errTableExists;
    } else if (state == QLatin1String("42883")) {
        number = errUndefinedFunction;
    } else if (state == QLatin1String("42601")) {
        number = errSyntax;
    } else if (state == QLatin1String("25006")) {
        number = errNotUpdatable;
    } else if (state == QLatin1String("40001") || state == QLatin1String("40P01")
        || state == QLatin1String("55P03")) {
        number = errDatabaseLocked;
    } else if (state == QLatin1String("2201B")) {
        number = errInvalidPattern;
    } else if (state.isEmpty() || state.startsWith(QLatin1String("08"))) {
        number = errOdbcFailed;
    }
    const QString description = message(number, arg);
    return Error(number, description, QStringLiteral("DAO"),
        description.contains(text) ? QStringList() : QStringList {text});
}

// Values travel as text, binary data as bytes.
struct Params {
    std::vector<QByteArray> data;
    std::vector<int> isBinary;
    void add(const QVariant &stored, int type)
    {
        if (stored.isNull() || !stored.isValid()) {
            data.emplace_back();
            isBinary.push_back(-1);
            return;
        }
        if (type == dbBinary || type == dbLongBinary || stored.typeId() == QMetaType::QByteArray) {
            data.push_back(stored.toByteArray());
            isBinary.push_back(1);
            return;
        }
        QByteArray text;
        switch (stored.typeId()) {
        case QMetaType::Bool:
            text = stored.toBool() ? "-1" : "0";
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            text = QByteArray::number(stored.toDouble(), 'g', 17);
            break;
        case QMetaType::QDateTime:
        case QMetaType::QDate:
            text = dateToText(stored.toDateTime()).toUtf8();
            break;
        default:
            text = stored.toString().toUtf8();
        }
        if (type == dbBoolean && stored.typeId() != QMetaType::Bool)
            text = stored.toDouble() != 0 ? "-1" : "0";
        data.push_back(text);
        isBinary.push_back(0);
    }
};

bool startsWithWord(const QString &sql, QLatin1String word)
{
    const QString t = sql.trimmed();
    return t.startsWith(word, Qt::CaseInsensitive)
        && (t.size() == word.size() || !t.at(word.size()).isLetterOrNumber());
}

bool insideTransaction(PGconn *conn)
{
    const PGTransactionStatusType st = PQtransactionStatus(conn);
    return st == PQTRANS_INTRANS || st == PQTRANS_INERROR || st == PQTRANS_ACTIVE;
}

Error transactionLostError(const ServerConnection &s)
{
    return Error(errOdbcFailed,
        QStringLiteral("Die Verbindung zum Datenbank-Server '%1' war unterbrochen. Die Änderungen "
                       "des laufenden Vorgangs wurden nicht gespeichert; bitte wiederholen Sie "
                       "ihn.")
            .arg(s.label),
        QStringLiteral("DAO"));
}

// The server cannot be reached; inTransaction: the running transaction went with the
// connection. libpq's own text (the socket, "server closed the connection") says no more and
// would stand in front of the message where the error handler lists the engine's texts.
Error unreachableError(const ServerConnection &s, bool inTransaction)
{
    return Error(errOdbcFailed,
        QStringLiteral("Der Datenbank-Server '%1' ist nicht erreichbar.%2 Bitte prüfen Sie, ob der "
                       "Server läuft und das Netzwerk verbunden ist, und wiederholen Sie dann den "
                       "letzten Schritt: Tellaron verbindet sich dabei neu.")
            .arg(s.label,
                inTransaction ? QStringLiteral(" Die Änderungen des laufenden Vorgangs wurden "
                                               "nicht gespeichert.")
                              : QString()),
        QStringLiteral("DAO"));
}

// Connects once more after the connection broke. A transaction it took along is marked lost.
// Throws when the server cannot be reached; otherwise returns, and the caller decides whether
// the statement may run again (a read outside a transaction) or must be reported.
void reconnect(ServerConnection &s, bool inTransaction)
{
    if (inTransaction)
        s.transactionLost = true;
    PQreset(s.conn);
    if (PQstatus(s.conn) != CONNECTION_OK)
        throw unreachableError(s, inTransaction);
}

// Connects again, waiting for a server that restarts (kServerRetryMs); false when it stays
// away.
bool reconnectPatiently(ServerConnection &s)
{
    PQreset(s.conn);
    for (const int wait : kServerRetryMs) {
        if (PQstatus(s.conn) == CONNECTION_OK)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        PQreset(s.conn);
    }
    return PQstatus(s.conn) == CONNECTION_OK;
}

// Whether the transaction of that number committed, asked on the connection made again after
// its COMMIT went unanswered. Throws when the connection breaks once more.
CommitOutcome askCommitOutcome(ServerConnection &s, const QByteArray &xid, int oldPid)
{
    const QByteArray pid = QByteArray::number(oldPid);
    const char *values[] = {xid.constData(), pid.constData()};
    for (int asked = 0; asked < 250; ++asked) {
        Result r(PQexecParams(
            s.conn, "SELECT txid_status($1::bigint)", 1, nullptr, values, nullptr, nullptr, 0));
        if (PQresultStatus(r.r) != PGRES_TUPLES_OK) {
            if (PQstatus(s.conn) == CONNECTION_BAD)
                throw unreachableError(s, false);
            return CommitOutcome::Unknown; // a number the server does not know (another server)
        }
        if (r.isNull(0, 0))
            return CommitOutcome::Unknown; // too old to be told
        const QByteArray status = PQgetvalue(r.r, 0, 0);
        if (status == "committed")
            return CommitOutcome::Stored;
        if (status == "aborted")
            return CommitOutcome::NotStored;
        // Still in progress: the old server process has not noticed that its connection is
        // gone (a broken network), or it is writing the commit. Ending it decides: what it
        // committed stays, anything else is rolled back. Only that process, and only while it
        // still holds this transaction, so no other program's work is touched.
        if (asked == 0)
            PQclear(PQexecParams(s.conn,
                "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid = $2::integer "
                "AND backend_xid::text = ($1::bigint % 4294967296)::text",
                2, nullptr, values, nullptr, nullptr, 0));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return CommitOutcome::Unknown;
}

// Asks how the COMMIT in doubt went; the doubt ends, and its outcome is kept for later askers.
CommitOutcome settle(ServerConnection &s)
{
    const CommitOutcome outcome = askCommitOutcome(s, s.doubtfulXid, s.doubtfulPid);
    s.doubtfulXid.clear();
    s.settled.insert(s.doubtNumber, outcome);
    return outcome;
}

// The first write after a COMMIT whose outcome could not be asked learns it, and is refused:
// the user is told how it went before anything is saved again, so a save the user repeats is
// never stored twice.
[[noreturn]] void settleDoubt(ServerConnection &s)
{
    const CommitOutcome outcome = settle(s);
    QString text;
    switch (outcome) {
    case CommitOutcome::Stored:
        text = QStringLiteral("Die Verbindung zum Datenbank-Server '%1' ist wieder hergestellt. "
                              "Das Speichern, bei dem sie abgebrochen war, ist gespeichert "
                              "worden. Damit nichts doppelt gespeichert wird, wurde dieser "
                              "Schritt nicht ausgeführt; wiederholen Sie ihn nur, wenn er "
                              "etwas anderes speichert.");
        break;
    case CommitOutcome::NotStored:
        text = QStringLiteral("Die Verbindung zum Datenbank-Server '%1' ist wieder hergestellt. "
                              "Das Speichern, bei dem sie abgebrochen war, wurde nicht "
                              "gespeichert. Dieser Schritt wurde noch nicht ausgeführt; bitte "
                              "wiederholen Sie ihn.");
        break;
    case CommitOutcome::Unknown:
        text = QStringLiteral("Die Verbindung zum Datenbank-Server '%1' ist wieder hergestellt. "
                              "Ob das Speichern, bei dem sie abgebrochen war, gespeichert wurde, "
                              "kann der Server nicht mehr sagen; bitte prüfen Sie es. Dieser "
                              "Schritt wurde noch nicht ausgeführt; bitte wiederholen Sie ihn.");
        break;
    }
    throw Error(errOdbcFailed, text.arg(s.label), QStringLiteral("DAO"));
}

// What changes nothing stored: a read or a setting.
bool isRead(const QString &sql)
{
    return startsWithWord(sql, QLatin1String("SELECT"))
        || startsWithWord(sql, QLatin1String("SET"));
}

// Before a statement: a connection that broke earlier is made again; while a lost
// transaction waits for its rollback, savepoint statements do nothing, the rollback ends the
// wait, and everything else is refused. True when the statement is to be skipped.
bool beforeStatement(ServerConnection &s, const QString &sql)
{
    // A connection that broke inside a transaction took the transaction with it.
    if (PQstatus(s.conn) == CONNECTION_BAD)
        reconnect(s, s.level && *s.level > 0);
    if (!s.doubtfulXid.isEmpty() && !isRead(sql) && !startsWithWord(sql, QLatin1String("ROLLBACK")))
        settleDoubt(s);
    if (!s.transactionLost)
        return false;
    if (startsWithWord(sql, QLatin1String("ROLLBACK"))) {
        if (sql.trimmed().compare(QLatin1String("ROLLBACK"), Qt::CaseInsensitive) == 0)
            s.transactionLost = false;
        return true;
    }
    if (startsWithWord(sql, QLatin1String("RELEASE")))
        return true;
    throw transactionLostError(s);
}

Result run(ServerConnection &s, const QString &sql, const Params *params = nullptr)
{
    if (beforeStatement(s, sql))
        return Result(nullptr);
    const bool inTransaction = insideTransaction(s.conn);
    const QByteArray utf8 = sql.toUtf8();
    std::vector<const char *> values;
    std::vector<int> lengths, formats;
    const int n = params ? int(params->data.size()) : 0;
    for (int i = 0; i < n; ++i) {
        values.push_back(params->isBinary[i] < 0 ? nullptr : params->data[i].constData());
        lengths.push_back(int(params->data[i].size()));
        formats.push_back(params->isBinary[i] > 0 ? 1 : 0);
    }
    Result r(PQexecParams(
        s.conn, utf8.constData(), n, nullptr, values.data(), lengths.data(), formats.data(), 0));
    const ExecStatusType st = PQresultStatus(r.r);
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
        return r;
    if (PQstatus(s.conn) != CONNECTION_BAD)
        throw serverError(s.conn, r.r);
    // The connection is gone (the server restarted, the network broke). A read outside a
    // transaction is asked again; a write may or may not have happened, so it is never
    // repeated: the user is told to look and repeat it. (A COMMIT is asked after by
    // commitServer.)
    reconnect(s, inTransaction);
    if (inTransaction)
        throw transactionLostError(s);
    // What changes nothing stored may run again on the new connection: a read, a setting, and
    // the start of a transaction (a broken connection had none open).
    if (isRead(sql) || sql.trimmed().compare(QLatin1String("BEGIN"), Qt::CaseInsensitive) == 0)
        return run(s, sql, params);
    throw Error(errOdbcFailed,
        QStringLiteral("Die Verbindung zum Datenbank-Server '%1' war unterbrochen und ist wieder "
                       "hergestellt. Der letzte Schritt wurde vielleicht nicht ausgeführt; bitte "
                       "prüfen Sie das Ergebnis und wiederholen Sie ihn.")
            .arg(s.label),
        QStringLiteral("DAO"));
}

// The first column of a query's rows as texts.
QStringList firstColumn(ServerConnection &s, const QString &sql)
{
    Result r = run(s, sql);
    QStringList values;
    for (int i = 0; i < r.rows(); ++i)
        values << r.text(i, 0);
    return values;
}

// A write inside a transaction: a refused row must not end the server's transaction (a file's
// transaction goes on after a refused row, and callers rely on it). Savepoint, statement and
// release travel together in one round trip.
Result runGuarded(ServerConnection &s, bool inTransaction, const QString &sql, const Params &params)
{
    if (!inTransaction)
        return run(s, sql, &params);
    const QByteArray utf8 = sql.toUtf8();
    std::vector<const char *> values;
    std::vector<int> lengths, formats;
    const int n = int(params.data.size());
    for (int i = 0; i < n; ++i) {
        values.push_back(params.isBinary[i] < 0 ? nullptr : params.data[i].constData());
        lengths.push_back(int(params.data[i].size()));
        formats.push_back(params.isBinary[i] > 0 ? 1 : 0);
    }
    if (s.transactionLost || PQstatus(s.conn) == CONNECTION_BAD)
        return run(s, sql, &params);
    PGconn *c = s.conn;
    if (!PQenterPipelineMode(c))
        return run(s, sql, &params);
    PQsendQueryParams(c, "SAVEPOINT dao_write", 0, nullptr, nullptr, nullptr, nullptr, 0);
    PQsendQueryParams(
        c, utf8.constData(), n, nullptr, values.data(), lengths.data(), formats.data(), 0);
    PQsendQueryParams(c, "RELEASE SAVEPOINT dao_write", 0, nullptr, nullptr, nullptr, nullptr, 0);
    PQpipelineSync(c);
    Result statement(nullptr);
    bool failed = false;
    for (int query = 0; query < 3; ++query) {
        while (PGresult *r = PQgetResult(c)) {
            const ExecStatusType st = PQresultStatus(r);
            if (st == PGRES_FATAL_ERROR)
                failed = true;
            if (query == 1 || (st == PGRES_FATAL_ERROR && !statement.r)) {
                PQclear(statement.r);
                statement.r = r;
            } else {
                PQclear(r);
            }
        }
    }
    while (PGresult *r = PQgetResult(c)) { // the sync
        const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sync)
            break;
    }
    PQexitPipelineMode(c);
    if (PQstatus(c) == CONNECTION_BAD) {
        PQclear(statement.r);
        statement.r = nullptr;
        reconnect(s, true);
        throw transactionLostError(s);
    }
    if (failed) {
        const Error e = serverError(c, statement.r);
        PQclear(PQexec(c, "ROLLBACK TO SAVEPOINT dao_write; RELEASE SAVEPOINT dao_write"));
        throw e;
    }
    return statement;
}

int typeOfOid(unsigned oid)
{
    switch (oid) {
    case 16: // bool
        return dbBoolean;
    case 20: // int8
        return dbBigInt;
    case 21: // int2
        return dbInteger;
    case 23: // int4
        return dbLong;
    case 700:
        return dbSingle;
    case 701:
        return dbDouble;
    case 1700:
        return dbDouble; // numeric expressions
    case 17:
        return dbLongBinary;
    case 1114:
    case 1184:
    case 1082:
        return dbDate;
    default:
        return dbMemo;
    }
}

// A value in the server's text form as the layer stores it in a record set.
QVariant valueOf(const Result &r, int row, int col, int type)
{
    if (r.isNull(row, col))
        return QVariant();
    const char *v = PQgetvalue(r.r, row, col);
    switch (type) {
    case dbBoolean:
        return v[0] == 't' || (v[0] != 'f' && QByteArray(v).toDouble() != 0);
    case dbByte:
    case dbInteger:
    case dbLong: {
        const qint64 x = QByteArray(v).toLongLong();
        return x >= std::numeric_limits<int>::min() && x <= std::numeric_limits<int>::max()
            ? QVariant(int(x))
            : QVariant(x);
    }
    case dbBigInt:
        return QVariant(QByteArray(v).toLongLong());
    case dbCurrency:
    case dbSingle:
    case dbDouble:
    case dbDecimal:
        return QByteArray(v).toDouble();
    case dbDate:
        return QString::fromLatin1(v).left(19);
    case dbBinary:
    case dbLongBinary: {
        const QByteArray hex(v);
        return hex.startsWith("\\x") ? QByteArray::fromHex(hex.mid(2)) : hex;
    }
    default:
        return QString::fromUtf8(v, PQgetlength(r.r, row, col));
    }
}

// The server's helpers for Jet semantics: case-insensitive, accent-sensitive comparison and
// order; Yes/No and Byte columns told apart from Integer ones; Jet's & and LIKE.
// Programs starting together take turns (one lock per database).
const char *const kSetup = R"sql(
BEGIN;
SELECT pg_advisory_xact_lock(hashtext('tellaron layer setup'));
DO $$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'jetnocase'
                 AND collnamespace = current_schema()::regnamespace) THEN
    CREATE COLLATION jetnocase (provider = icu, locale = 'und-u-ks-level2', deterministic = false);
  END IF;
  IF to_regtype('jet_yesno') IS NULL THEN
    CREATE DOMAIN jet_yesno AS smallint;
  END IF;
  IF to_regtype('jet_byte') IS NULL THEN
    CREATE DOMAIN jet_byte AS smallint CHECK (VALUE BETWEEN 0 AND 255);
  END IF;
END $$;
CREATE OR REPLACE FUNCTION jet_concat(VARIADIC p text[]) RETURNS text LANGUAGE sql IMMUTABLE AS
  $f$ SELECT CASE WHEN array_length(array_remove(p, NULL), 1) IS NULL THEN NULL
                  ELSE array_to_string(p, '') END $f$;
CREATE OR REPLACE FUNCTION jet_bool(double precision) RETURNS smallint LANGUAGE sql IMMUTABLE
  STRICT AS $f$ SELECT CASE WHEN $1 <> 0 THEN -1 ELSE 0 END $f$;
CREATE OR REPLACE FUNCTION jet_currency(numeric) RETURNS numeric LANGUAGE sql IMMUTABLE STRICT
  AS $f$ SELECT round($1, 4) $f$;
CREATE OR REPLACE FUNCTION jet_len(text) RETURNS integer LANGUAGE sql IMMUTABLE STRICT AS
  $f$ SELECT char_length($1) + char_length(regexp_replace($1 COLLATE "C", '[^\U00010000-\U0010FFFF]', '', 'g')) $f$;
CREATE OR REPLACE FUNCTION jet_like(t text, p text) RETURNS boolean LANGUAGE plpgsql IMMUTABLE AS
$f$
DECLARE re text := '^'; i int := 1; c text; close int;
BEGIN
  IF t IS NULL OR p IS NULL THEN RETURN NULL; END IF;
  WHILE i <= length(p) LOOP
    c := substr(p, i, 1);
    IF c = '*' THEN re := re || '.*';
    ELSIF c = '?' THEN re := re || '.';
    ELSIF c = '#' THEN re := re || '[0-9]';
    ELSIF c = '[' THEN
      close := strpos(substr(p, i + 1), ']');
      IF close = 0 THEN RAISE EXCEPTION 'invalid pattern' USING ERRCODE = '2201B'; END IF;
      c := substr(p, i + 1, close - 1);
      IF left(c, 1) = '!' THEN c := '^' || substr(c, 2); END IF;
      re := re || '[' || replace(c, '\', '\\') || ']';
      i := i + close;
    ELSIF strpos('.^$|()[]{}+\', c) > 0 THEN re := re || '\' || c;
    ELSE re := re || c;
    END IF;
    i := i + 1;
  END LOOP;
  RETURN t COLLATE "und-x-icu" ~* (re || '$');
END
$f$;
COMMIT;
)sql";

// Whether a failed connection's text is the server's refusal of the password (SQL state 28P01,
// which libpq does not hand out for a connection), in the server's English or German words.
bool passwordRefused(const QString &why)
{
    return why.contains(QLatin1String("password authentication failed"), Qt::CaseInsensitive)
        || why.contains(QLatin1String("Passwort-Authentifizierung"), Qt::CaseInsensitive);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Connection

void DatabaseImpl::openServer(const ServerLogin &login, bool ro)
{
    const QByteArray host = login.host.toUtf8(), port = login.port.toUtf8(),
                     user = login.user.toUtf8(), dbname = login.database.toUtf8(),
                     password = login.password.toUtf8();
    // A lock held elsewhere is waited for as long as a busy database file is (then 3050).
    QByteArray options = "-c DateStyle=ISO -c extra_float_digits=3 -c client_min_messages=warning "
                         "-c lock_timeout=5000";
    if (!login.schema.isEmpty())
        options += " -c search_path=" + login.schema.toUtf8();
    // Settings of the connection itself: a reconnect after a lost connection keeps them.
    if (ro)
        options += " -c default_transaction_read_only=on";
    // Settings go as separate parameters: the password never becomes part of a connection
    // text that a message or log could show.
    std::vector<const char *> keys, values;
    const auto add = [&](const char *k, const QByteArray &v) {
        if (!v.isEmpty()) {
            keys.push_back(k);
            values.push_back(v.constData());
        }
    };
    add("host", host);
    add("port", port);
    add("user", user);
    add("dbname", dbname);
    add("password", password);
    add("options", options);
    add("application_name", QByteArrayLiteral("Tellaron"));
    add("client_encoding", QByteArrayLiteral("UTF8"));
    keys.push_back(nullptr);
    values.push_back(nullptr);
    auto s = std::make_unique<ServerConnection>();
    s->label = (login.database.isEmpty() ? login.user : login.database) + QLatin1Char('@')
        + (login.host.isEmpty() ? QStringLiteral("localhost") : login.host);
    s->conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (PQstatus(s->conn) != CONNECTION_OK) {
        const QString why = QString::fromUtf8(PQerrorMessage(s->conn)).trimmed();
        const QString who = login.user.isEmpty() ? QString::fromUtf8(PQuser(s->conn)) : login.user;
        // Told apart, so the user learns to type a password or to correct the one given.
        if (PQconnectionNeedsPassword(s->conn))
            throw Error(errLoginRefused,
                QStringLiteral("Der Datenbank-Server '%1' verlangt für den Benutzer '%2' ein "
                               "Passwort, es wurde aber keines angegeben.")
                    .arg(s->label, who),
                QStringLiteral("DAO"), {why});
        if (!password.isEmpty() && PQconnectionUsedPassword(s->conn) && passwordRefused(why))
            throw Error(errLoginRefused,
                QStringLiteral("Der Datenbank-Server '%1' hat das Passwort für den Benutzer "
                               "'%2' abgelehnt.")
                    .arg(s->label, who),
                QStringLiteral("DAO"), {why});
        throw Error(errOdbcFailed,
            QStringLiteral("Die Verbindung zum Datenbank-Server '%1' ist fehlgeschlagen.")
                .arg(s->label),
            QStringLiteral("DAO"), {why});
    }
    if (!ro) {
        Result setup(PQexec(s->conn, kSetup));
        if (PQresultStatus(setup.r) != PGRES_COMMAND_OK)
            throw serverError(s->conn, setup.r);
    }
    s->level = &transLevel;
    server = s.release();
    path = server->label;
    readOnly = ro;
    registerOpen();
}

void DatabaseImpl::closeServer()
{
    if (!server)
        return;
    if (transLevel > 0)
        PQclear(PQexec(server->conn, "ROLLBACK"));
    delete server;
    server = nullptr;
}

void DatabaseImpl::execServer(const QString &sql)
{
    run(*server, sql);
}

void DatabaseImpl::commitServer()
{
    if (transLevel > 1) {
        run(*server, QStringLiteral("RELEASE t%1").arg(transLevel - 1));
        --transLevel;
        return;
    }
    // A COMMIT that fails ends the server's transaction all the same (the server refused it, or
    // the transaction went with its connection): the level ends here too, so the connection
    // takes the next transaction instead of refusing everything as part of a lost one.
    const auto ended = [this] {
        transLevel = 0;
        server->transactionLost = false;
        tableCache.clear();
        shapes.clear();
        ownSchemaChange = true;
    };
    ServerConnection &s = *server;
    try {
        beforeStatement(s, QStringLiteral("COMMIT")); // refuses a transaction that was lost
        // The transaction's number, asked before its COMMIT: when the COMMIT's answer is lost
        // with the connection, the server tells by this number whether it committed. None
        // when the transaction wrote nothing (nor when it failed: its COMMIT rolls back).
        QByteArray xid;
        const bool usable = PQtransactionStatus(s.conn) == PQTRANS_INTRANS;
        if (usable) {
            Result r = run(s, QStringLiteral("SELECT txid_current_if_assigned()"));
            if (r.rows() == 1 && !r.isNull(0, 0))
                xid = PQgetvalue(r.r, 0, 0);
        }
        const int pid = PQbackendPID(s.conn);
        Result r(PQexec(s.conn, "COMMIT"));
        const ExecStatusType st = PQresultStatus(r.r);
        if (st != PGRES_COMMAND_OK && PQstatus(s.conn) != CONNECTION_BAD)
            throw serverError(s.conn, r.r);
        if (st != PGRES_COMMAND_OK) {
            // The connection broke while the server committed, or before: connect again and
            // ask the server; wait a few seconds for one that restarts.
            if (!usable)
                throw transactionLostError(s); // a failed transaction commits nothing
            if (xid.isEmpty()) {
                ended();
                return; // nothing was written, so nothing is missing
            }
            if (!reconnectPatiently(s)) {
                s.doubtfulXid = xid;
                s.doubtfulPid = pid;
                s.doubtNumber = ++s.doubtsSoFar;
                throw Error(errOdbcFailed,
                    QStringLiteral("Die Verbindung zum Datenbank-Server '%1' ist beim Speichern "
                                   "abgebrochen, und der Server ist seither nicht erreichbar. Ob "
                                   "die Änderungen gespeichert wurden, ist nicht bekannt. Sobald "
                                   "der Server wieder erreichbar ist, sagt Tellaron es Ihnen beim "
                                   "nächsten Speichern, das dann noch nicht ausgeführt wird: so "
                                   "wird nichts doppelt gespeichert.")
                        .arg(s.label),
                    QStringLiteral("DAO"));
            }
            switch (askCommitOutcome(s, xid, pid)) {
            case CommitOutcome::Stored:
                ended();
                return;
            case CommitOutcome::NotStored:
                throw transactionLostError(s);
            case CommitOutcome::Unknown:
                throw Error(errOdbcFailed,
                    QStringLiteral("Die Verbindung zum Datenbank-Server '%1' ist beim Speichern "
                                   "abgebrochen. Ob die Änderungen gespeichert wurden, kann der "
                                   "Server nicht sagen; bitte prüfen Sie das Ergebnis, bevor Sie "
                                   "den Vorgang wiederholen.")
                        .arg(s.label),
                    QStringLiteral("DAO"));
            }
        }
        // A transaction the server had given up on answers its COMMIT with ROLLBACK.
        if (qstrcmp(PQcmdStatus(r.r), "ROLLBACK") == 0)
            throw Error(errOdbcFailed,
                QStringLiteral("Der Datenbank-Server '%1' hat die Änderungen nach einem Fehler "
                               "verworfen; sie wurden nicht gespeichert. Bitte wiederholen Sie "
                               "den Vorgang.")
                    .arg(s.label),
                QStringLiteral("DAO"));
    } catch (...) {
        ended();
        throw;
    }
    transLevel = 0;
}

void DatabaseImpl::rollbackServer()
{
    ServerConnection &s = *server;
    const int level = transLevel;
    // The level ends whatever the server answers: a connection that broke took its transaction
    // with it, so a rollback that cannot reach the server has nothing left to undo there.
    --transLevel;
    tableCache.clear();
    shapes.clear();
    ownSchemaChange = true;
    const auto broken = [&s] { return s.transactionLost || PQstatus(s.conn) == CONNECTION_BAD; };
    if (!broken()) {
        try {
            if (level == 1) {
                run(s, QStringLiteral("ROLLBACK"));
            } else {
                run(s, QStringLiteral("ROLLBACK TO t%1").arg(level - 1));
                run(s, QStringLiteral("RELEASE t%1").arg(level - 1));
            }
        } catch (const Error &) {
            if (!broken())
                throw;
        }
    }
    // The outer levels were lost with the connection and stay refused until they are rolled
    // back too; once none is left, the next operation starts afresh (and reconnects).
    if (broken())
        s.transactionLost = transLevel > 0;
}

bool DatabaseImpl::reconnectServer()
{
    ServerConnection &s = *server;
    if (PQstatus(s.conn) == CONNECTION_OK)
        return true;
    if (transLevel > 0)
        s.transactionLost = true;
    PQreset(s.conn);
    return PQstatus(s.conn) == CONNECTION_OK;
}

bool DatabaseImpl::serverCommitInDoubt() const
{
    return !server->doubtfulXid.isEmpty();
}

quint64 DatabaseImpl::serverDoubtfulCommit() const
{
    return server->doubtfulXid.isEmpty() ? 0 : server->doubtNumber;
}

CommitOutcome DatabaseImpl::settleServerCommit(quint64 commit)
{
    ServerConnection &s = *server;
    if (const auto known = s.settled.constFind(commit); known != s.settled.cend())
        return *known;
    if (commit == 0 || s.doubtfulXid.isEmpty() || commit != s.doubtNumber)
        return CommitOutcome::Unknown;
    if (PQstatus(s.conn) == CONNECTION_BAD)
        reconnect(s, transLevel > 0);
    return settle(s);
}

QString DatabaseImpl::storedName(const QString &name)
{
    return server->storedNames.value(name.toLower(), name);
}

QString DatabaseImpl::serverVersion() const
{
    const int v = PQserverVersion(server->conn);
    return QStringLiteral("PostgreSQL %1.%2").arg(v / 10000).arg(v % 10000);
}

QStringList DatabaseImpl::serverOtherSessions()
{
    return firstColumn(*server,
        QStringLiteral("SELECT usename FROM pg_stat_activity WHERE datname = current_database() "
                       "AND pid <> pg_backend_pid() AND backend_type = 'client backend'"));
}

int DatabaseImpl::serverSchemaVersion()
{
    return server->schemaVersion;
}

void DatabaseImpl::serverSchemaChanged()
{
    ++server->schemaVersion;
}

void DatabaseImpl::loadServerNames()
{
    server->storedNames.clear();
    Result r = run(*server,
        QStringLiteral("SELECT c.relname, a.attname FROM pg_class c JOIN pg_attribute a ON "
                       "a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped WHERE "
                       "c.relnamespace = current_schema()::regnamespace AND c.relkind = 'r'"));
    for (int i = 0; i < r.rows(); ++i) {
        for (int c = 0; c < 2; ++c) {
            const QString n = r.text(i, c);
            if (!server->storedNames.contains(n.toLower()))
                server->storedNames.insert(n.toLower(), n);
        }
    }
}

qint64 DatabaseImpl::executeServer(const QString &sql, int options)
{
    Result r = [&] {
        // Without dbFailOnError a refused statement changes nothing and counts 0 rows. Inside a
        // transaction a savepoint keeps the server's transaction usable after the refusal.
        if (options & dbFailOnError)
            return run(*server, sql);
        const bool guarded = transLevel > 0;
        if (guarded)
            run(*server, QStringLiteral("SAVEPOINT dao_execute"));
        try {
            Result done = run(*server, sql);
            if (guarded)
                run(*server, QStringLiteral("RELEASE SAVEPOINT dao_execute"));
            return done;
        } catch (const Error &e) {
            if (guarded) {
                run(*server, QStringLiteral("ROLLBACK TO SAVEPOINT dao_execute"));
                run(*server, QStringLiteral("RELEASE SAVEPOINT dao_execute"));
            }
            if (e.number() == errDuplicateKey || e.number() == errFieldRequired
                || e.number() == errIntegrity || e.number() == errFieldTooSmall
                || e.number() == errZeroLengthNotAllowed)
                return Result(nullptr);
            throw;
        }
    }();
    if (!r.r)
        return 0;
    if (PQresultStatus(r.r) == PGRES_TUPLES_OK && PQnfields(r.r) > 0)
        raise(errSelectExecuted);
    return QByteArray(PQcmdTuples(r.r)).toLongLong();
}

// ---------------------------------------------------------------------------------------------
// Schema

QStringList DatabaseImpl::serverTableNames()
{
    return firstColumn(*server,
        QStringLiteral("SELECT relname FROM pg_class WHERE relnamespace = "
                       "current_schema()::regnamespace AND relkind = 'r' ORDER BY relname"));
}

QString DatabaseImpl::serverRealTableName(const QString &name)
{
    for (const QString &n : serverTableNames()) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    }
    return QString();
}

TableDef DatabaseImpl::loadServerTable(const QString &realName)
{
    TableDef def(realName);
    TableDefData &t = *def.d;
    t.db = this;
    Params p;
    p.add(realName, dbText);
    Result cols = run(*server,
        QStringLiteral(
            "SELECT a.attname, t.typname, a.atttypmod, a.attnotnull, "
            "pg_get_expr(d.adbin, d.adrelid), a.attnum FROM pg_attribute a JOIN pg_class c ON "
            "c.oid = a.attrelid JOIN pg_type t ON t.oid = a.atttypid LEFT JOIN pg_attrdef d ON "
            "d.adrelid = a.attrelid AND d.adnum = a.attnum WHERE c.relname = $1 AND "
            "c.relnamespace = current_schema()::regnamespace AND a.attnum > 0 AND NOT "
            "a.attisdropped ORDER BY a.attnum"),
        &p);
    Result checks = run(*server,
        QStringLiteral("SELECT conname FROM pg_constraint WHERE contype = 'c' AND conrelid = "
                       "(SELECT oid FROM pg_class WHERE relname = $1 AND relnamespace = "
                       "current_schema()::regnamespace)"),
        &p);
    QSet<QString> notEmpty;
    for (int i = 0; i < checks.rows(); ++i) {
        const QString n = checks.text(i, 0);
        if (n.endsWith(QLatin1String(": not empty")))
            notEmpty.insert(n.chopped(11));
    }
    QHash<int, QString> byNumber;
    for (int i = 0; i < cols.rows(); ++i) {
        Field f;
        f.m_name = cols.text(i, 0);
        const QString type = cols.text(i, 1);
        const int mod = cols.text(i, 2).toInt();
        if (type == QLatin1String("jet_yesno"))
            f.m_type = dbBoolean;
        else if (type == QLatin1String("jet_byte"))
            f.m_type = dbByte;
        else if (type == QLatin1String("int2"))
            f.m_type = dbInteger;
        else if (type == QLatin1String("int4"))
            f.m_type = dbLong;
        else if (type == QLatin1String("int8"))
            f.m_type = dbBigInt;
        else if (type == QLatin1String("numeric"))
            f.m_type = dbCurrency;
        else if (type == QLatin1String("float8"))
            f.m_type = dbDouble;
        else if (type == QLatin1String("float4"))
            f.m_type = dbSingle;
        else if (type == QLatin1String("timestamp"))
            f.m_type = dbDate;
        else if (type == QLatin1String("varchar"))
            f.m_type = dbText;
        else if (type == QLatin1String("bytea"))
            f.m_type = dbLongBinary;
        else
            f.m_type = dbMemo;
        f.m_size = defaultSize(f.m_type, f.m_type == dbText && mod > 4 ? mod - 4 : 0);
        f.m_required = cols.text(i, 3) == QLatin1String("t");
        QString dflt = cols.isNull(i, 4) ? QString() : cols.text(i, 4);
        static const QRegularExpression castRx(QStringLiteral("::[a-z_ ]+(\\(\\d+\\))?$"));
        dflt.remove(castRx);
        if (dflt.startsWith(QLatin1String("LOCALTIMESTAMP")))
            dflt = QStringLiteral("Now()");
        if (dflt.startsWith(QLatin1Char('(')) && dflt.endsWith(QLatin1Char(')')))
            dflt = dflt.mid(1, dflt.size() - 2);
        // Numbers and dates read back as Jet wrote them: unquoted, a date as its day number.
        if (f.m_type != dbText && f.m_type != dbMemo && dflt.size() >= 2
            && dflt.startsWith(QLatin1Char('\'')) && dflt.endsWith(QLatin1Char('\''))) {
            dflt = dflt.mid(1, dflt.size() - 2);
            if (f.m_type == dbDate) {
                const QDateTime dt
                    = QDateTime::fromString(dflt, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                if (dt.isValid()) {
                    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
                    dflt = QString::number(double(epoch.secsTo(dt)) / 86400.0, 'g', 15);
                }
            }
        }
        f.m_defaultValue = defaultFromSql(dflt);
        const bool text = f.m_type == dbText || f.m_type == dbMemo;
        f.m_allowZeroLength = !(text && notEmpty.contains(f.m_name));
        f.m_attributes = dbUpdatableField
            | ((text || f.m_type == dbLongBinary) ? dbVariableField : dbFixedField);
        f.m_ordinal = t.fields.Count();
        f.m_sourceTable = realName;
        f.m_sourceField = f.m_name;
        f.m_table = &t;
        byNumber.insert(cols.text(i, 5).toInt(), f.m_name);
        t.fields.m_items.push_back(f);
    }
    Result idx = run(*server,
        QStringLiteral(
            "SELECT i.relname, x.indisprimary, x.indisunique, x.indpred IS NOT NULL, "
            "array_to_string(x.indkey, ' '), array_to_string(x.indoption, ' ') FROM pg_index x "
            "JOIN pg_class i ON i.oid = x.indexrelid JOIN pg_class c ON c.oid = x.indrelid "
            "WHERE c.relname = $1 AND c.relnamespace = current_schema()::regnamespace ORDER BY "
            "x.indisprimary DESC, i.relname"),
        &p);
    for (int i = 0; i < idx.rows(); ++i) {
        QString name = idx.text(i, 0);
        const QString prefix = realName + QLatin1Char('.');
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            name = name.mid(prefix.size());
        Index index(name);
        index.d->primary = idx.text(i, 1) == QLatin1String("t");
        index.d->unique = idx.text(i, 2) == QLatin1String("t");
        index.d->required = index.d->primary;
        index.d->ignoreNulls = idx.text(i, 3) == QLatin1String("t");
        const QStringList numbers = idx.text(i, 4).split(QLatin1Char(' '));
        const QStringList flags = idx.text(i, 5).split(QLatin1Char(' '));
        for (int k = 0; k < numbers.size(); ++k) {
            Field f(byNumber.value(numbers[k].toInt()), dbText);
            f.m_descending = k < flags.size() && (flags[k].toInt() & 1);
            index.d->fields.m_items.push_back(f);
        }
        t.indexes.m_items.push_back(index);
    }
    return def;
}

QString serverDeclFor(int type, int size)
{
    switch (type) {
    case dbBoolean:
        return QStringLiteral("jet_yesno");
    case dbByte:
        return QStringLiteral("jet_byte");
    case dbInteger:
        return QStringLiteral("smallint");
    case dbLong:
        return QStringLiteral("integer");
    case dbBigInt:
        return QStringLiteral("bigint");
    case dbCurrency:
        return QStringLiteral("numeric(19,4)");
    case dbSingle:
        return QStringLiteral("real");
    case dbDouble:
    case dbDecimal:
        return QStringLiteral("double precision");
    case dbDate:
        return QStringLiteral("timestamp(0)");
    case dbText:
        return QStringLiteral("varchar(%1)").arg(size > 0 ? size : 255);
    case dbMemo:
        return QStringLiteral("text");
    case dbBinary:
    case dbLongBinary:
        return QStringLiteral("bytea");
    default:
        raise(errInvalidArgument, QStringLiteral("Typ %1").arg(type));
    }
}

QString serverDefault(const QString &sqliteDefault, int type)
{
    bool number = false;
    const double days = sqliteDefault.toDouble(&number);
    if (type == dbDate && number)
        return SqlQuote(IsoFromDayNumber(days)); // a day number, as Jet keeps dates
    if (sqliteDefault.contains(QLatin1String("datetime(")))
        return QStringLiteral("LOCALTIMESTAMP(0)");
    if (sqliteDefault.contains(QLatin1String("date(")))
        return QStringLiteral("CAST(CURRENT_DATE AS timestamp(0))");
    return sqliteDefault;
}

// ---------------------------------------------------------------------------------------------
// Record sets

std::unique_ptr<Recordset> DatabaseImpl::openServerRecordset(const QString &sql,
    const QString &table, bool wantUpdates, int type, int options, const QString &source)
{
    auto impl = std::make_unique<RecordsetImpl>(this, source, type, options);
    impl->scrollable = true;
    impl->serverOpen(sql, wantUpdates ? table : QString());
    recordsets.insert(impl.get());
    return std::unique_ptr<Recordset>(new Recordset(std::move(impl)));
}

void RecordsetImpl::serverOpen(const QString &sql, const QString &updTable)
{
    ServerConnection &s = *db->server;
    table = updTable;
    QStringList keyNames;
    QString query = sql;
    if (!table.isEmpty()) {
        const TableDef *def = db->cachedTable(table);
        for (const Index &idx : def->d->indexes.m_items) {
            if (!idx.Primary())
                continue;
            for (const Field &f : idx.Fields())
                keyNames << f.Name();
        }
        // Without a primary key a row is found again by its physical place, which the server
        // hands back after every write.
        if (keyNames.isEmpty())
            keyNames << QStringLiteral("ctid");
        {
            static const QRegularExpression selectRx(
                QStringLiteral(R"x(^\s*SELECT\s+(DISTINCTROW\s+|ALL\s+)?)x"),
                QRegularExpression::CaseInsensitiveOption);
            auto m = selectRx.match(query);
            QStringList keys;
            for (const QString &k : keyNames)
                keys << quoteIdent(k);
            query = QStringLiteral("SELECT ") + keys.join(QLatin1Char(',')) + QStringLiteral(", ")
                + query.mid(m.capturedEnd());
        }
    }
    Result r = run(s, query);
    offset = table.isEmpty() ? 0 : int(keyNames.size());
    const int n = PQnfields(r.r);
    for (int i = offset; i < n; ++i) {
        Field f;
        f.m_name = QString::fromUtf8(PQfname(r.r, i));
        f.m_type = typeOfOid(PQftype(r.r, i));
        f.m_attributes = dbFixedField;
        const unsigned tableOid = PQftable(r.r, i);
        const int columnNumber = PQftablecol(r.r, i);
        if (tableOid != 0 && columnNumber > 0) {
            if (!s.tableOfOid.contains(tableOid)) {
                Result t = run(s,
                    QStringLiteral("SELECT c.relname, a.attnum, a.attname FROM pg_class c JOIN "
                                   "pg_attribute a ON a.attrelid = c.oid WHERE c.oid = %1 AND "
                                   "a.attnum > 0")
                        .arg(tableOid));
                for (int k = 0; k < t.rows(); ++k) {
                    s.tableOfOid.insert(tableOid, t.text(k, 0));
                    s.columnOfNumber[t.text(k, 0)].insert(t.text(k, 1).toInt(), t.text(k, 2));
                }
            }
            f.m_sourceTable = s.tableOfOid.value(tableOid);
            f.m_sourceField = s.columnOfNumber.value(f.m_sourceTable).value(columnNumber);
        }
        ColumnInfo info;
        if (describeColumn(f, info) && keyNames.contains(f.m_sourceField, Qt::CaseInsensitive))
            keyColumns.push_back(i - offset);
        appendColumn(f, info, i - offset);
    }
    nameColumns();
    serverKeyNames = keyNames;
    updatable = !table.isEmpty() && !writeColumns.isEmpty();
    if (updatable) {
        defaults.resize(columns.size());
        for (size_t c = 0; c < columns.size(); ++c) {
            const Field &f = fields.m_items[c];
            const QString expr = serverDefault(defaultToSql(f.m_defaultValue, f.m_type), f.m_type);
            if (columns[c].tableColumn < 0 || expr.isEmpty())
                continue;
            Result d = run(s, QStringLiteral("SELECT ") + expr);
            defaults[c] = valueOf(d, 0, 0, f.m_type);
        }
    }
    selectDone = true;
    if (updatable && (options & dbAppendOnly)) {
        bof = eof = true;
        return;
    }
    const int count = r.rows();
    rows.reserve(size_t(count));
    for (int row = 0; row < count; ++row) {
        std::vector<QVariant> values;
        values.reserve(columns.size());
        for (size_t c = 0; c < columns.size(); ++c)
            values.push_back(valueOf(r, row, int(c) + offset, columns[c].type));
        rows.push_back(std::move(values));
        std::vector<QVariant> key;
        for (int k = 0; k < offset; ++k)
            key.push_back(r.isNull(row, k) ? QVariant() : QVariant(r.text(row, k)));
        serverKeys.push_back(std::move(key));
        rowids.push_back(row);
        deleted.push_back(0);
    }
    if (count > 0) {
        pos = 0;
        bof = eof = false;
    }
}

QString RecordsetImpl::serverKeyCondition(int firstParam) const
{
    QStringList parts;
    for (int k = 0; k < int(serverKeyNames.size()); ++k)
        parts << quoteIdent(serverKeyNames[k]) + QStringLiteral(" = $")
                + QString::number(firstParam + k);
    return parts.join(QStringLiteral(" AND "));
}

void RecordsetImpl::serverReread()
{
    ServerConnection &s = *db->server;
    QStringList cols;
    for (const QString &c : writeColumns)
        cols << quoteIdent(c);
    Params p;
    for (const QVariant &k : serverKeys[size_t(pos)])
        p.add(k, dbText);
    Result r = run(s,
        QStringLiteral("SELECT %1 FROM %2 WHERE %3")
            .arg(cols.join(QLatin1Char(',')), quoteIdent(table), serverKeyCondition(1)),
        &p);
    serverOriginal.clear();
    if (r.rows() == 0)
        return; // deleted meanwhile: Update tells so
    for (size_t c = 0; c < columns.size(); ++c) {
        const int t = columns[c].tableColumn;
        if (t < 0)
            continue;
        rows[size_t(pos)][c] = valueOf(r, 0, t, columns[c].type);
    }
    serverOriginal.resize(writeColumns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        const int t = columns[c].tableColumn;
        if (t >= 0)
            serverOriginal[size_t(t)] = rows[size_t(pos)][c];
    }
}

void RecordsetImpl::serverUpdate(bool adding)
{
    ServerConnection &s = *db->server;
    std::vector<int> typeOfWrite(writeColumns.size(), 0);
    std::vector<QVariant> values(writeColumns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        const int t = columns[c].tableColumn;
        if (t >= 0) {
            typeOfWrite[size_t(t)] = columns[c].type;
            values[size_t(t)] = buffer[c];
        }
    }
    Params p;
    QStringList cols, marks, sets, same;
    for (int t = 0; t < int(writeColumns.size()); ++t) {
        p.add(values[size_t(t)], typeOfWrite[size_t(t)]);
        cols << quoteIdent(writeColumns[t]);
        marks << QStringLiteral("$") + QString::number(t + 1);
        sets << cols.last() + QStringLiteral(" = $") + QString::number(t + 1);
    }
    QStringList keyList;
    for (const QString &k : serverKeyNames)
        keyList << quoteIdent(k);
    const bool inTransaction = db->transLevel > 0;
    if (adding) {
        Result r = runGuarded(s, inTransaction,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                .arg(quoteIdent(table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')),
                    keyList.join(QLatin1Char(','))),
            p);
        std::vector<QVariant> key;
        for (int k = 0; k < PQnfields(r.r); ++k)
            key.push_back(r.isNull(0, k) ? QVariant() : QVariant(r.text(0, k)));
        if (options & dbAppendOnly && rows.empty()) {
            lastModified = lastModified.isValid() ? lastModified.toLongLong() + 1 : 0;
        } else {
            rows.push_back(buffer);
            serverKeys.push_back(std::move(key));
            rowids.push_back(qint64(rows.size()) - 1);
            deleted.push_back(0);
            lastModified = qint64(rows.size() - 1);
        }
        return;
    }
    int next = int(writeColumns.size()) + 1;
    const QString keyCondition = serverKeyCondition(next);
    for (const QVariant &k : serverKeys[size_t(pos)])
        p.add(k, dbText);
    next += int(serverKeyNames.size());
    for (int t = 0; t < int(writeColumns.size()); ++t) {
        const QVariant read
            = t < int(serverOriginal.size()) ? serverOriginal[size_t(t)] : QVariant();
        p.add(read, typeOfWrite[size_t(t)]);
        // Exact comparison, letter case included.
        const bool text = typeOfWrite[size_t(t)] == dbText || typeOfWrite[size_t(t)] == dbMemo;
        same << (text ? cols[t] + QStringLiteral(" COLLATE \"C\"") : cols[t])
                + QStringLiteral(" IS NOT DISTINCT FROM $") + QString::number(next++);
    }
    if (serverOriginal.empty())
        same = QStringList {QStringLiteral("false")};
    Result r = runGuarded(s, inTransaction,
        QStringLiteral("UPDATE %1 SET %2 WHERE %3 AND %4 RETURNING %5")
            .arg(quoteIdent(table), sets.join(QLatin1Char(',')), keyCondition,
                same.join(QStringLiteral(" AND ")), keyList.join(QLatin1Char(','))),
        p);
    if (r.rows() == 0) {
        Params key;
        for (const QVariant &k : serverKeys[size_t(pos)])
            key.add(k, dbText);
        Result found = run(s,
            QStringLiteral("SELECT 1 FROM %1 WHERE %2")
                .arg(quoteIdent(table), serverKeyCondition(1)),
            &key);
        if (found.rows() > 0) {
            // The caller reads the row again and repeats its change: it waits a little
            // longer each time, so the program that keeps winning lets it through.
            ++s.refusedInARow;
            std::this_thread::sleep_for(
                ConflictBackoff(s.refusedInARow, QRandomGenerator::global()->generateDouble()));
            raise(errDataChanged);
        }
        raise(errRecordDeleted);
    }
    s.refusedInARow = 0;
    // The key may have changed with the row.
    std::vector<QVariant> key;
    for (int k = 0; k < PQnfields(r.r); ++k)
        key.push_back(r.isNull(0, k) ? QVariant() : QVariant(r.text(0, k)));
    serverKeys[size_t(pos)] = std::move(key);
    rows[size_t(pos)] = buffer;
    serverOriginal.clear();
    lastModified = pos;
}

bool RecordsetImpl::serverRemove()
{
    Params p;
    for (const QVariant &k : serverKeys[size_t(pos)])
        p.add(k, dbText);
    Result r = runGuarded(*db->server, db->transLevel > 0,
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoteIdent(table), serverKeyCondition(1)), p);
    return QByteArray(PQcmdTuples(r.r)).toLongLong() > 0;
}

} // namespace detail

std::unique_ptr<Database> OpenServerDatabase(const ServerLogin &login, bool readOnly)
{
    std::unique_ptr<Database> db(new Database());
    db->d->openServer(login, readOnly);
    return db;
}

ServerLogin ServerLoginFromEnvironment()
{
    ServerLogin login;
    login.host = qEnvironmentVariable("PGHOST");
    login.port = qEnvironmentVariable("PGPORT");
    login.user = qEnvironmentVariable("PGUSER");
    login.database = qEnvironmentVariable("PGDATABASE");
    return login;
}

} // namespace dao
