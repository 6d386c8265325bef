// The same data-access cases on a database file and on a PostgreSQL server. The server cases
// find their server through PGHOST/PGPORT/PGUSER/PGDATABASE and are skipped, visibly, without.
#include "DaoTestSupport.h"
#include "platform/dao/Query.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sqlite3.h>

using namespace dao;

namespace {

// Decodes the literal as UTF-8, so umlauts and the emoji arrive as characters. Reading ends at the
// first zero byte, which is why texts with a zero inside are put together with QChar(0) instead.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Each test gets a fresh fixture, and with it an empty directory or a schema of its own, so no
// test sees the rows of another. The parameter only selects the backend; the cases themselves are
// shared.
class DaoBackends : public ::testing::TestWithParam<const char *> {
protected:
    // The skip returns from here with db still null, and googletest then leaves out the test body,
    // so no case has to check db itself. Otherwise the table is described completely before it is
    // appended to the database in the last step.
    void SetUp() override
    {
        server = QByteArray(GetParam()) == "Server";
        if (server && !testing_support::serverConfigured())
            GTEST_SKIP() << testing_support::kNoServerMessage;
        db = open();
        TableDef td = db->CreateTableDef(S("T_REZ_KOPF"));
        Field id = td.CreateField(S("ID"), dbLong);
        id.setRequired(true);
        td.Fields().Append(id);
        // The limit of 20 characters and the ban on empty texts are what the error cases run into:
        // they write 21 characters or "" and expect a refusal.
        Field title = td.CreateField(S("RezTitle"), dbText, 20);
        title.setAllowZeroLength(false);
        title.setRequired(true);
        td.Fields().Append(title);
        // Rows written by add() leave this column unset. The default makes them count as not
        // deleted, which the conditions on FlagDeleted rely on.
        Field flag = td.CreateField(S("FlagDeleted"), dbBoolean);
        flag.setDefaultValue(S("False"));
        td.Fields().Append(flag);
        td.Fields().Append(td.CreateField(S("Portions"), dbInteger));
        td.Fields().Append(td.CreateField(S("ZutAnz"), dbCurrency));
        td.Fields().Append(td.CreateField(S("RezImportDate"), dbDate));
        td.Fields().Append(td.CreateField(S("AnwText"), dbMemo));
        td.Fields().Append(td.CreateField(S("RezBild"), dbLongBinary));
        Index pk = td.CreateIndex(S("PrimaryKey"));
        pk.setPrimary(true);
        pk.Fields().Append(pk.CreateField(S("ID")));
        td.Indexes().Append(pk);
        Index byTitle = td.CreateIndex(S("ITitle"));
        byTitle.Fields().Append(byTitle.CreateField(S("RezTitle")));
        td.Indexes().Append(byTitle);
        db->TableDefs().Append(td);
    }

    // The first call creates the store and every later one opens the same store again. Tests use
    // this to get a second connection to the same data, or to come back after Close().
    std::unique_ptr<Database> open()
    {
        if (!server) {
            const QString path = dir.filePath(S("Tellaron.db"));
            return QFileInfo::exists(path) ? OpenDatabase(path) : CreateDatabase(path);
        }
        // The schema is made once and its name reused; a new one on each call would give a second
        // connection an empty database.
        if (!schema)
            schema = std::make_unique<testing_support::ServerScratch>(
                testing_support::ServerScratch::Schema, QStringLiteral("dao"));
        ServerLogin login = ServerLoginFromEnvironment();
        login.schema = schema->name();
        return OpenServerDatabase(login);
    }

    // Sets only the two required columns, so the others take their default or stay null. A refused
    // row leaves through Update() or setValue() as an Error, which the callers check with
    // daoErrorOf.
    void add(int id, const QString &title)
    {
        auto rs = db->OpenRecordset(S("T_REZ_KOPF"), dbOpenDynaset, dbAppendOnly);
        rs->AddNew();
        rs->Fields(S("ID")).setValue(id);
        rs->Fields(S("RezTitle")).setValue(title);
        rs->Update();
    }

    // The condition is pasted into the statement as it stands, so its quotes, date literals and
    // wildcards go through the same Jet syntax handling as any other SQL.
    int count(const QString &where)
    {
        auto rs = db->OpenRecordset(S("SELECT COUNT(*) FROM T_REZ_KOPF WHERE ") + where);
        return rs->Fields(0).Value().toInt();
    }

    // Collects the first column in the order of the rows. A null becomes an empty string here, so
    // tests that care about null read the field themselves.
    QStringList titles(const QString &sql)
    {
        QStringList out;
        auto rs = db->OpenRecordset(sql, dbOpenSnapshot);
        for (; !rs->EOF(); rs->MoveNext())
            out << rs->Fields(0).Value().toString();
        return out;
    }

    bool server = false;
    // Members are destroyed in reverse order: db goes first, then the schema object, then the
    // directory. Declaring db earlier would take the directory away while the database file is
    // still open.
    QTemporaryDir dir;
    std::unique_ptr<testing_support::ServerScratch> schema;
    std::unique_ptr<Database> db;
};

// The error a write raised as "number description", empty when it raised none.
template<class Write> QString writeError(const Write &write)
{
    // The number stands first so that callers can take it back with section(' ', 0, 0). No error
    // gives an empty string, whose toInt() is 0, and that matches the 0 in the case tables. An
    // exception of another type passes through and fails the test.
    try {
        write();
    } catch (const Error &e) {
        return QStringLiteral("%1 %2").arg(e.number()).arg(e.description());
    }
    return QString();
}

} // namespace

TEST_P(DaoBackends, ValuesRoundTripAsJetTypes)
{
    auto rs = db->OpenRecordset(S("T_REZ_KOPF"));
    rs->AddNew();
    rs->Fields(S("ID")).setValue(1);
    rs->Fields(S("RezTitle")).setValue(S("Äpfel \U0001F34E"));
    rs->Fields(S("FlagDeleted")).setValue(true);
    rs->Fields(S("Portions")).setValue(4);
    // Currency keeps four decimals, so 12.34567 has to come back as 12.3457.
    rs->Fields(S("ZutAnz")).setValue(12.34567);
    rs->Fields(S("RezImportDate")).setValue(QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    rs->Fields(S("AnwText")).setValue(S("Zeile 1\nZeile 2 'x' \"y\""));
    // The length is given because the data starts with a zero byte; without it the array would be
    // empty.
    rs->Fields(S("RezBild")).setValue(QByteArray("\x00\x01\xff", 3));
    rs->Update();
    // A second row with only defaults shows that the conditions below pick out one row: it alone
    // matches FlagDeleted = False, and it brings RecordCount to 2.
    add(2, S("Birne"));

    auto read = db->OpenRecordset(S("SELECT * FROM T_REZ_KOPF WHERE ID = 1"), dbOpenSnapshot);
    EXPECT_EQ(read->Fields(S("RezTitle")).Value().toString(), S("Äpfel \U0001F34E"));
    EXPECT_EQ(read->Fields(S("FlagDeleted")).Value(), QVariant(true));
    EXPECT_EQ(read->Fields(S("Portions")).Value().toInt(), 4);
    EXPECT_EQ(read->Fields(S("ZutAnz")).Value().toDouble(), 12.3457);
    EXPECT_EQ(read->Fields(S("RezImportDate")).Value().toDateTime(),
        QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    EXPECT_EQ(read->Fields(S("AnwText")).Value().toString(), S("Zeile 1\nZeile 2 'x' \"y\""));
    EXPECT_EQ(read->Fields(S("RezBild")).Value().toByteArray(), QByteArray("\x00\x01\xff", 3));
    // Type and size are asked of the query's result here, and of the stored table definition
    // further down; both have to name the Jet types and not those of the backend.
    EXPECT_EQ(read->Fields(S("RezTitle")).Type(), dbText);
    EXPECT_EQ(read->Fields(S("RezTitle")).Size(), 20);
    EXPECT_EQ(read->Fields(S("FlagDeleted")).Type(), dbBoolean);
    EXPECT_EQ(count(S("FlagDeleted = False")), 1);
    // Jet reads a date between # signs as month/day/year, so this is the 5th of March, the date
    // written above, and not the 3rd of May.
    EXPECT_EQ(count(S("RezImportDate = #03/05/2024 10:20:30#")), 1);
    EXPECT_EQ(count(S("ZutAnz > 12.3 AND Portions = 4")), 1);

    TableDef def = db->TableDefs()(S("T_REZ_KOPF"));
    EXPECT_EQ(def.Fields().Count(), 8);
    EXPECT_TRUE(def.Fields()(S("ID")).Required());
    EXPECT_FALSE(def.Fields()(S("RezTitle")).AllowZeroLength());
    EXPECT_EQ(def.Fields()(S("ZutAnz")).Type(), dbCurrency);
    EXPECT_EQ(def.Fields()(S("RezImportDate")).Type(), dbDate);
    EXPECT_EQ(def.Fields()(S("AnwText")).Type(), dbMemo);
    EXPECT_EQ(def.Fields()(S("RezBild")).Type(), dbLongBinary);
    ASSERT_TRUE(def.Indexes().find(S("PrimaryKey")));
    EXPECT_TRUE(def.Indexes()(S("PrimaryKey")).Primary());
    EXPECT_TRUE(def.Indexes().find(S("ITitle")));
    EXPECT_EQ(def.RecordCount(), 2);
    EXPECT_EQ(db->IsServer(), server);
    EXPECT_TRUE(db->Version().startsWith(server ? S("PostgreSQL ") : S("SQLite ")));
}

// Text comparison, order and LIKE follow Jet: letter case ignored for every letter, accents
// count, Jet's wildcards.
TEST_P(DaoBackends, TextFollowsJetRules)
{
    int id = 0;
    for (const char *t : {"Apfelkuchen", "äpfelstrudel", "Birne", "ÄPFEL", "Apfel 2", "a*b"})
        add(++id, S(t));
    // The counts follow from the six titles. "?pfel*" finds Apfelkuchen, äpfelstrudel, ÄPFEL and
    // Apfel 2. "[a-b]*" finds Apfelkuchen, Birne, Apfel 2 and a*b but neither title with ä, which
    // lies outside the range; "[!a]*" finds those two and Birne. In "a[*]b" the brackets make the
    // star an ordinary character.
    const struct {
        const char *where;
        int rows;
    } cases[] = {
        {"RezTitle = \"apfelkuchen\"", 1},
        {"RezTitle = \"ÄPFELSTRUDEL\"", 1},
        {"RezTitle = \"apfel\"", 0}, // accents count
        {"RezTitle LIKE \"äpfel*\"", 2},
        {"RezTitle LIKE \"?pfel*\"", 4},
        {"RezTitle LIKE \"apfel #\"", 1},
        {"RezTitle LIKE \"[a-b]*\"", 4},
        {"RezTitle LIKE \"[!a]*\"", 3},
        {"RezTitle LIKE \"a[*]b\"", 1},
        {"RezTitle NOT LIKE \"*e*\"", 1},
        {"RezTitle IN (\"birne\", \"APFEL 2\")", 2},
        {"NOT FlagDeleted AND (RezTitle LIKE \"a*\" OR FlagDeleted)", 3},
        {"FlagDeleted", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(count(S(c.where)), c.rows) << c.where;
    // The ä sorts beside the a and ahead of B. By byte values it would come after Birne.
    EXPECT_EQ(titles(S("SELECT RezTitle FROM T_REZ_KOPF WHERE ID < 4 ORDER BY RezTitle")),
        (QStringList {S("Apfelkuchen"), S("äpfelstrudel"), S("Birne")}));
    // DISTINCT must not merge äpfelstrudel and ÄPFEL; both match the pattern because case is
    // ignored.
    EXPECT_EQ(
        titles(S("SELECT DISTINCT RezTitle FROM T_REZ_KOPF WHERE RezTitle LIKE \"ä*\"")).size(), 2);
    // A bracket that is never closed is reported as an error instead of quietly matching nothing.
    EXPECT_EQ(daoErrorOf([&] { count(S("RezTitle LIKE \"[ab\"")); }), errInvalidPattern);
}

TEST_P(DaoBackends, ErrorsCarryJetNumbers)
{
    add(1, S("Apfelkuchen"));
    // All statements run against the one row with ID 1. An unknown column is reported as a missing
    // parameter, because Jet takes a name it cannot resolve for a parameter; an unknown table has
    // an error of its own.
    const struct {
        const char *sql;
        int error;
    } cases[] = {
        {"INSERT INTO T_REZ_KOPF (ID, RezTitle) VALUES (1, \"Doppelt\")", errDuplicateKey},
        {"INSERT INTO T_REZ_KOPF (ID) VALUES (5)", errFieldRequired},
        {"UPDATE T_REZ_KOPF SET RezTitle = \"123456789012345678901\"", errFieldTooSmall},
        {"UPDATE T_REZ_KOPF SET RezTitle = \"\"", errZeroLengthNotAllowed},
        {"UPDATE T_REZ_KOPF SET Fehlt = 1", errTooFewParameters},
        {"DELETE FROM T_FEHLT", errTableNotFound},
        {"SELECT * FROM T_REZ_KOPF", errSelectExecuted},
    };
    for (const auto &c : cases)
        EXPECT_EQ(daoErrorOf([&] { db->Execute(S(c.sql), dbFailOnError); }), c.error) << c.sql;
    // Without dbFailOnError a refused statement changes nothing and counts no rows.
    EXPECT_EQ(db->Execute(S("INSERT INTO T_REZ_KOPF (ID, RezTitle) VALUES (1, \"x\")")), 0);
    auto rs = db->OpenRecordset(S("T_REZ_KOPF"));
    rs->Edit();
    // The text of 21 characters is refused when the value is set, not at Update(). The edit stays
    // open afterwards, so the new ID can still be set and saved.
    EXPECT_EQ(daoErrorOf([&] { rs->Fields(S("RezTitle")).setValue(S("x").repeated(21)); }),
        errFieldTooSmall);
    rs->Fields(S("ID")).setValue(2);
    rs->Update();
    EXPECT_EQ(count(S("ID = 2")), 1);
}

TEST_P(DaoBackends, SqlWritesAndConcatenationFollowJet)
{
    add(1, S("Apfelkuchen"));
    // Any number other than zero counts as true in a Yes/No column: the 5 written here is found by
    // FlagDeleted = True below.
    EXPECT_EQ(
        db->Execute(S("UPDATE T_REZ_KOPF SET FlagDeleted = 5, ZutAnz = 0.1"), dbFailOnError), 1);
    // In binary floating point 0.1 + 0.2 gives 0.30000000000000004, which is not equal to 0.3. The
    // next count finds the row only if the sum is held as currency with four decimals.
    db->Execute(S("UPDATE T_REZ_KOPF SET ZutAnz = ZutAnz + 0.2"), dbFailOnError);
    EXPECT_EQ(count(S("FlagDeleted = True AND ZutAnz = 0.3")), 1);
    // The & operator takes the null in AnwText as an empty text, so the title and "!" remain;
    // plain SQL concatenation would turn the whole result into null.
    EXPECT_EQ(titles(S("SELECT RezTitle & AnwText & \"!\" FROM T_REZ_KOPF")),
        QStringList {S("Apfelkuchen!")});
    // When both sides are null the result is null and not an empty text.
    auto rs = db->OpenRecordset(S("SELECT AnwText & AnwText AS X FROM T_REZ_KOPF"));
    EXPECT_TRUE(rs->Fields(0).Value().isNull());
}

TEST_P(DaoBackends, TransactionsCommitAndRollBack)
{
    // The inner transaction takes back row 2 only, and the outer commit keeps row 1.
    db->BeginTrans();
    add(1, S("Apfelkuchen"));
    db->BeginTrans();
    add(2, S("Birne"));
    db->Rollback();
    db->CommitTrans();
    db->BeginTrans();
    add(3, S("Kirsche"));
    // A statement refused without dbFailOnError leaves the transaction usable.
    EXPECT_EQ(db->Execute(S("INSERT INTO T_REZ_KOPF (ID, RezTitle) VALUES (3, \"Doppelt\")")), 0);
    // PostgreSQL refuses every further statement in a transaction after an error unless it goes
    // back to a savepoint. This row can therefore be added only if the refused insert was
    // contained.
    add(4, S("Pflaume"));
    EXPECT_EQ(count(S("ID IN (3, 4)")), 2);
    // So does a refused record-set write.
    EXPECT_EQ(daoErrorOf([&] { add(4, S("Doppelt")); }), errDuplicateKey);
    add(5, S("Quitte"));
    EXPECT_EQ(count(S("ID IN (3, 4, 5)")), 3);
    db->Rollback();
    // Rows 3, 4 and 5 went with the rollback and row 2 with the inner one earlier. The two counts
    // together show that the single row left is row 1.
    EXPECT_EQ(count(S("ID > 0")), 1);
    EXPECT_EQ(count(S("ID = 1")), 1);
}

// Two programs editing one row: the later Update is refused with 3197, never lost.
TEST_P(DaoBackends, ConcurrentEditIsRefusedNotLost)
{
    add(1, S("Apfelkuchen"));
    auto other = open();
    auto mine = db->OpenRecordset(S("T_REZ_KOPF"));
    mine->Edit();
    mine->Fields(S("Portions")).setValue(2);
    // The other connection changes a column this edit does not touch, and changes only its letter
    // case. The check for a changed row therefore has to cover the whole row and compare exactly;
    // under Jet's text comparison both titles would be equal.
    other->Execute(S("UPDATE T_REZ_KOPF SET RezTitle = \"APFELKUCHEN\""), dbFailOnError);
    EXPECT_EQ(daoErrorOf([&] { mine->Update(); }), errDataChanged);
    // A new Edit() takes up the row as it is now, including the other program's title, so the
    // second Update() goes through and both changes survive.
    mine->Edit();
    EXPECT_EQ(mine->Fields(S("RezTitle")).Value().toString(), S("APFELKUCHEN"));
    mine->Fields(S("Portions")).setValue(2);
    mine->Update();
    EXPECT_EQ(count(S("Portions = 2 AND RezTitle = \"Apfelkuchen\"")), 1);
    mine->Edit();
    // A row that has vanished since Edit() has an error number of its own, distinct from that of a
    // changed row.
    other->Execute(S("DELETE FROM T_REZ_KOPF"), dbFailOnError);
    EXPECT_EQ(daoErrorOf([&] { mine->Update(); }), errRecordDeleted);
}

TEST_P(DaoBackends, IdSetsCarryListsIntoQueries)
{
    for (int id : {1, 2, 3})
        add(id, QStringLiteral("Kuchen %1").arg(id));
    // The list holds 3 twice and a -5 that no row has. Neither may make the fill fail, and rows 1
    // and 3 are what the query finds.
    db->FillIdSet(S("Wanted"), QList<qint32> {3, 1, -5, 3});
    EXPECT_EQ(count(S("ID IN (SELECT ID FROM Wanted)")), 2);
    // Filling a set again replaces its content. The set now holds 2 and 3; had the ids been added
    // to the earlier 1 and 3, the next count would be 3.
    EXPECT_EQ(db->FillIdSet(S("Wanted"), S("SELECT ID FROM T_REZ_KOPF WHERE ID > 1")), 2);
    EXPECT_EQ(count(S("ID IN (SELECT ID FROM Wanted)")), 2);
}

// A prepared query runs again with other values and reads the types the record sets show, also
// after the schema changed under it; a closed database ends it.
TEST_P(DaoBackends, PreparedQueriesRunWithNewValues)
{
    add(1, S("Äpfel 'rot'"));
    add(2, S("Birne"));
    add(3, S("birne"));
    db->Execute(S("UPDATE T_REZ_KOPF SET FlagDeleted=True, ZutAnz=1.5, "
                  "RezImportDate=#03/05/2024 10:20:30#, Portions=-7 WHERE ID=3"),
        dbFailOnError);
    // The literals are the query's values, numbered from 0 in the order of the text: the two empty
    // strings are 0 and 1, the number after ID > is 2. Their type is fixed by the literal, so
    // setting a number for value 0 is refused further down.
    auto q = Prepare(*db,
        S("SELECT ID, RezTitle, FlagDeleted, ZutAnz, RezImportDate, Portions "
          "FROM T_REZ_KOPF WHERE RezTitle IN ('', '') AND ID > 0 ORDER BY ID"));
    ASSERT_EQ(q->Values(), 3);
    // Reads until Next() returns false. The call to Next() after that starts the query again with
    // the values set by then, so the lambda can be used repeatedly without Reset().
    auto ids = [&] {
        QList<qint64> out;
        while (q->Next())
            out << q->Number(0);
        return out;
    };
    q->SetText(0, S("BIRNE"));
    q->SetText(1, S("äpfel 'ROT'"));
    EXPECT_EQ(ids(), (QList<qint64> {1, 2, 3}));
    // Only the number changes and the two texts stay set: ID > 1 drops row 1 from the previous
    // answer.
    q->SetNumber(2, 1);
    EXPECT_EQ(ids(), (QList<qint64> {2, 3}));
    // With a lower bound of -1 and "x" as second text only the two birne rows are left. Row 2 has
    // the defaults, so its flag is false and its currency null; row 3 has the values of the
    // UPDATE.
    q->SetNumber(2, -1);
    q->SetText(1, S("x"));
    ASSERT_TRUE(q->Next());
    EXPECT_EQ(q->Text(1), S("Birne"));
    EXPECT_FALSE(q->Bool(2));
    EXPECT_TRUE(q->IsNull(3));
    ASSERT_TRUE(q->Next());
    EXPECT_TRUE(q->Bool(2));
    EXPECT_EQ(q->Double(3), 1.5);
    EXPECT_EQ(q->Date(4), QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    EXPECT_EQ(q->Number(5), -7);
    EXPECT_FALSE(q->Next());
    // Once Next() has returned false there is no row to read, and a read raises an error instead
    // of giving the last row again.
    EXPECT_EQ(daoErrorOf([&] { q->Number(0); }), errNoCurrentRecord);
    EXPECT_EQ(daoErrorOf([&] { q->SetNumber(0, 1); }), errInvalidArgument);

    // Left early, the query still sees a column added since, and the new rows.
    ASSERT_TRUE(q->Next());
    // Reset() gives up the row reached but keeps the values, so the next run still looks for birne
    // and x, and finds the added row 4 as well.
    q->Reset();
    TableDef def = db->TableDefs()(S("T_REZ_KOPF"));
    def.Fields().Append(def.CreateField(S("Extra"), dbLong));
    add(4, S("Birne"));
    EXPECT_EQ(ids(), (QList<qint64> {2, 3, 4}));

    db->Close();
    EXPECT_EQ(daoErrorOf([&] { q->Next(); }), errObjectClosed);
}

// Typed text reads give what QString::fromUtf8 gives for the stored bytes: ASCII, umlauts on
// either side of a sixteen-byte step, longer sequences, and bytes that are no UTF-8 (a file
// another program wrote). A string read into keeps what was read before when it is shared.
TEST_P(DaoBackends, PreparedQueriesReadStoredTextsAsUtf8)
{
    // PostgreSQL checks the encoding of texts, and there is no file to write raw bytes into.
    if (server)
        GTEST_SKIP() << "the stored bytes are written into the database file";
    const QByteArray umlauts = "Die Zwiebeln w\xC3\xBCrfeln und in Butter glasig d\xC3\xBCnsten. ";
    // Fifteen a's put the two bytes of ä on both sides of the sixteen-byte step, sixteen a's put
    // them just behind it, and sixteen d's end exactly on it. The malformed ones are a lead byte
    // with nothing or an ASCII character after it, an overlong zero, a stray 0xFF and an encoded
    // surrogate. "\xFF" and "def" are separate literals because d, e and f would be read as
    // further hex digits.
    const QList<QByteArray> texts {"Birne", "\xC3\x84pfel", umlauts + umlauts + umlauts,
        QByteArray(15, 'a') + "\xC3\xA4" + QByteArray(20, 'b'),
        QByteArray(16, 'a') + "\xC3\xA4" + QByteArray(15, 'b') + "\xC3\x9F",
        "5 \xE2\x82\xAC und mehr als sechzehn Zeichen", "Smiley \xF0\x9F\x98\x80 am Ende", "\xC3",
        QByteArray(20, 'a') + "\xC3", "\xC3(abc", "\xC0\x80 zu lang geschrieben",
        QByteArray(17, 'x') + "\xFF" + "def", "\xED\xA0\x80 Ersatzzeichen", QByteArray(16, 'd'),
        QByteArray(23, 'e'), QByteArray(18, 'c') + "\xC3\xA4" + "de",
        "\xC3\xA4" + QByteArray(30, 'f')};
    // The rows are made by the program itself, with the id one above the index in texts; the raw
    // connection then only fills in AnwText.
    for (int i = 0; i < texts.size(); ++i)
        add(i + 1, S("Rezept"));
    // The database is closed before the raw connection writes to the file, and opened again only
    // after that connection has gone.
    db->Close();
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(dir.filePath(S("Tellaron.db")).toUtf8().constData(), &raw), SQLITE_OK);
    // The text columns name the program's own collation; byte order will do for writing.
    sqlite3_create_collation(raw, "JETNOCASE", SQLITE_UTF8, nullptr,
        [](void *, int n1, const void *a, int n2, const void *b) {
            const int c = std::memcmp(a, b, size_t(std::min(n1, n2)));
            return c != 0 ? c : n1 - n2;
        });
    sqlite3_stmt *stmt = nullptr;
    // Binding a blob and casting it to TEXT stores the bytes unchanged as text. SQLite does not
    // check them, so malformed UTF-8 gets into the column too.
    ASSERT_EQ(
        sqlite3_prepare_v2(raw, "UPDATE T_REZ_KOPF SET AnwText = CAST(?1 AS TEXT) WHERE ID = ?2",
            -1, &stmt, nullptr),
        SQLITE_OK)
        << sqlite3_errmsg(raw);
    for (int i = 0; i < texts.size(); ++i) {
        sqlite3_bind_blob(stmt, 1, texts[i].constData(), int(texts[i].size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 2, i + 1);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(raw) << " row " << i;
        // A statement that has been stepped must be reset before new values can be bound to it for
        // the next row.
        sqlite3_reset(stmt);
    }
    // Finalized before closing, since sqlite3_close refuses to close a connection that still has
    // statements.
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    db = open();

    auto q = Prepare(*db, S("SELECT ID, AnwText FROM T_REZ_KOPF WHERE ID > 0 ORDER BY ID"));
    QString into = S("vorher gelesen");
    int row = 0;
    while (q->Next()) {
        ASSERT_LT(row, texts.size());
        const QString expected = QString::fromUtf8(texts[row]);
        // The copy shares its buffer with into. ReadText may reuse the buffer of a string only
        // while nobody else holds it; if it wrote into a shared one, kept would change as well and
        // the check below would find the new row's text.
        const QString kept = into;
        EXPECT_EQ(q->Text(1), expected) << "row " << row;
        // QString compares a null and an empty string as equal, so whether the text is null has to
        // be checked separately.
        EXPECT_EQ(q->Text(1).isNull(), expected.isNull()) << "row " << row;
        q->ReadText(1, into);
        EXPECT_EQ(into, expected) << "row " << row;
        EXPECT_EQ(kept, row == 0 ? S("vorher gelesen") : QString::fromUtf8(texts[row - 1]))
            << "row " << row;
        ++row;
    }
    EXPECT_EQ(row, texts.size());
}

// A literal of the select list (here in a sub-select) stays in the statement's text: the other
// values are still bound, and another value there is still answered.
TEST_P(DaoBackends, PreparedQueriesKeepSelectListLiterals)
{
    add(1, S("Apfel"));
    add(2, S("Birne"));
    add(3, S("Kirsche"));
    // Value 0 is 'Birne' inside the select list and value 1 the 0 after ID>. Only the second one
    // can be bound as a parameter.
    auto q = Prepare(*db,
        S("SELECT ID, (ID IN (SELECT ID FROM T_REZ_KOPF WHERE RezTitle='Birne')) AS Pear, "
          "RezTitle FROM T_REZ_KOPF WHERE ID>0 ORDER BY ID"));
    ASSERT_EQ(q->Values(), 2);
    // Writes each row as its id, with a plus sign where the sub-select matched: "2+" is row 2 with
    // Pear true.
    auto rows = [&] {
        QStringList out;
        while (q->Next())
            out << S("%1%2").arg(q->Number(0)).arg(q->Bool(1) ? S("+") : QString());
        return out;
    };
    for (int round = 0; round < 2; ++round) {
        q->SetNumber(1, round);
        EXPECT_EQ(rows(),
            round == 0 ? (QStringList {S("1"), S("2+"), S("3")}) : (QStringList {S("2+"), S("3")}));
        // Changing the bound number leaves the statement prepared on the file backend. On the
        // server this query is not prepared in any round.
        EXPECT_EQ(q->Prepared(), !server);
    }
    // The statement's text still says Birne, so the prepared form cannot answer this. The query
    // runs unprepared with the right result, and the lower bound of 1 from the last round stays in
    // force.
    q->SetText(0, S("Kirsche"));
    EXPECT_EQ(rows(), (QStringList {S("2"), S("3+")}));
    EXPECT_FALSE(q->Prepared());
    // With the original literal back in place the prepared statement fits again and is used again.
    q->SetText(0, S("Birne"));
    q->SetNumber(1, 2);
    EXPECT_EQ(rows(), (QStringList {S("3")}));
    EXPECT_EQ(q->Prepared(), !server);
}

// The kept answers follow creations, drops and rollbacks of this and of another connection.
TEST_P(DaoBackends, HasTableFollowsSchemaChanges)
{
    auto make = [](Database &d, const QString &name) {
        TableDef td = d.CreateTableDef(name);
        td.Fields().Append(td.CreateField(S("ID"), dbLong));
        d.TableDefs().Append(td);
    };
    EXPECT_TRUE(HasTable(*db, S("t_rez_kopf")));
    EXPECT_FALSE(HasTable(*db, S("T_ID_MARK")));
    // An id set can be selected from like a table but is none of the database's tables, so
    // HasTable must not report it.
    db->FillIdSet(S("Wanted"), QList<qint32> {1});
    EXPECT_FALSE(HasTable(*db, S("Wanted")));

    // Asking inside the transaction lets the answer "exists" be kept, and the rollback has to undo
    // that. The second round rolls back without having asked in between.
    db->BeginTrans();
    make(*db, S("T_ID_MARK"));
    EXPECT_TRUE(HasTable(*db, S("T_ID_MARK")));
    db->Rollback();
    EXPECT_FALSE(HasTable(*db, S("T_ID_MARK")));
    db->BeginTrans();
    make(*db, S("T_ID_MARK"));
    db->Rollback();
    EXPECT_FALSE(HasTable(*db, S("T_ID_MARK")));

    auto other = open();
    // The other connection is asked first so that it holds a "no" of its own. The creation by db
    // must overturn that answer, and the deletion by other must in turn overturn the one db holds.
    EXPECT_FALSE(HasTable(*other, S("T_ID_MARK")));
    make(*db, S("T_ID_MARK"));
    EXPECT_TRUE(HasTable(*other, S("t_id_mark")));
    other->TableDefs().Delete(S("T_ID_MARK"));
    EXPECT_FALSE(HasTable(*db, S("T_ID_MARK")));
    EXPECT_FALSE(HasTable(*other, S("T_ID_MARK")));
}

// Texts are handed to SQLite as ending at their terminator where they can be (a column check
// then reads them without a copy); a zero inside a text must still not cut it there.
TEST_P(DaoBackends, TextsWithAZeroInsideAreStoredWhole)
{
    if (server)
        GTEST_SKIP() << "PostgreSQL text holds no zero character";
    // One text takes the way through a record set, the other through a typed insert. The second
    // also ends in a zero, which must not be mistaken for the terminator and dropped.
    const QString viaSet = S("ab") + QChar(0) + S("cd");
    const QString viaInsert = S("Äf") + QChar(0) + S("gh") + QChar(0);
    add(1, viaSet);
    auto insert = PrepareInsert(*db, S("T_REZ_KOPF"));
    insert->SetNumber(insert->Column(S("ID")), 2);
    insert->SetText(insert->Column(S("RezTitle")), viaInsert);
    insert->Insert();
    add(3, S("plain"));
    EXPECT_EQ(titles(S("SELECT RezTitle FROM T_REZ_KOPF ORDER BY ID")),
        (QStringList {viaSet, viaInsert, S("plain")}));
}

// A typed insert stores every value exactly as a record set's field stores it, and refuses what
// the field refuses with the same error; columns left unset take their defaults.
TEST_P(DaoBackends, TypedInsertsStoreWhatRecordSetsStore)
{
    TableDef td = db->CreateTableDef(S("T_WRITE"));
    Field key = td.CreateField(S("ID"), dbLong);
    key.setRequired(true);
    td.Fields().Append(key);
    Field flag = td.CreateField(S("Flag"), dbBoolean);
    flag.setDefaultValue(S("False"));
    td.Fields().Append(flag);
    Field small = td.CreateField(S("Small"), dbInteger);
    small.setDefaultValue(S("7"));
    td.Fields().Append(small);
    td.Fields().Append(td.CreateField(S("Tiny"), dbByte));
    td.Fields().Append(td.CreateField(S("Number"), dbLong));
    td.Fields().Append(td.CreateField(S("Big"), dbBigInt));
    td.Fields().Append(td.CreateField(S("Money"), dbCurrency));
    td.Fields().Append(td.CreateField(S("Ratio"), dbDouble));
    td.Fields().Append(td.CreateField(S("Single"), dbSingle));
    td.Fields().Append(td.CreateField(S("Day"), dbDate));
    Field name = td.CreateField(S("Name"), dbText, 10);
    name.setAllowZeroLength(false);
    td.Fields().Append(name);
    Field memo = td.CreateField(S("Memo"), dbMemo);
    memo.setAllowZeroLength(true);
    td.Fields().Append(memo);
    td.Fields().Append(td.CreateField(S("Blob"), dbLongBinary));
    Index pk = td.CreateIndex(S("PrimaryKey"));
    pk.setPrimary(true);
    pk.Fields().Append(pk.CreateField(S("ID")));
    td.Indexes().Append(pk);
    db->TableDefs().Append(td);

    const QString longText = S("x").repeated(20000) + S("ü\U0001F34E");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Many values sit on or just past a limit: 2147483648 is one above a 32-bit integer, 1e39 is
    // beyond a single, and the name of eleven characters is one over its size. True counts as -1,
    // so Tiny refuses it as it refuses -1. Money tries 0.00005 and -0.00015, halfway between two
    // storable amounts, where both ways of writing have to round alike.
    const struct {
        const char *column; // "" = only the key is set
        QVariant value; // its type picks the typed setter; invalid = SetNull
        int error;
    } cases[] = {
        {"", {}, 0},
        {"Flag", true, 0},
        {"Flag", false, 0},
        {"Flag", qint64(5), 0},
        {"Flag", 0.5, 0},
        {"Flag", S("ja"), 0},
        {"Flag", {}, 0},
        {"Small", qint64(-32768), 0},
        {"Small", qint64(40000), errValueOutOfRange},
        {"Small", true, 0},
        {"Small", 2.5, 0},
        {"Small", S(" 17 "), 0},
        {"Tiny", qint64(255), 0},
        {"Tiny", qint64(-1), errValueOutOfRange},
        {"Tiny", true, errValueOutOfRange},
        {"Number", qint64(-2147483648LL), 0},
        {"Number", qint64(2147483648LL), errValueOutOfRange},
        {"Number", 1e10, errValueOutOfRange},
        {"Big", qint64(1) << 40, 0},
        {"Money", 12.34567, 0},
        {"Money", 0.00005, 0},
        {"Money", -0.00015, 0},
        {"Money", qint64(7), 0},
        {"Money", 1e15, errValueOutOfRange},
        {"Money", nan, errConversion},
        {"Ratio", 1.0 / 3, 0},
        {"Ratio", qint64(3), 0},
        {"Ratio", true, 0},
        {"Single", 0.1, 0},
        {"Single", 1e39, errValueOutOfRange},
        {"Day", QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30, 456)), 0},
        {"Day", QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0},
        {"Day", QDateTime(), errConversion},
        {"Day", qint64(45000), 0},
        {"Day", S("05.03.2024"), 0},
        {"Name", S("Äpfel \U0001F34E"), 0},
        {"Name", S("12345678901"), errFieldTooSmall},
        {"Name", S(""), errZeroLengthNotAllowed},
        {"Name", QString(), errZeroLengthNotAllowed},
        {"Name", qint64(42), 0},
        {"Name", {}, 0},
        {"Memo", longText, 0},
        {"Memo", S(""), 0},
        {"Blob", S("Bytes"), 0},
        {"ID", {}, errPrimaryKeyNull},
    };

    // One insert object serves all the cases. A row refused halfway must leave no value behind in
    // it, as that would show up as a difference in the next pair of rows.
    auto insert = PrepareInsert(*db, S("t_write"));
    const int keyColumn = insert->Column(S("id"));
    qint64 id = 0;
    for (const auto &c : cases) {
        const QString column = S(c.column);
        // Every case takes two ids, the odd one for the record set and the even one for the typed
        // insert. The comparison of the stored forms at the end walks through the same pairs.
        const qint64 viaSet = ++id;
        const qint64 viaInsert = ++id;
        const QString setError = writeError([&] {
            auto rs = db->OpenRecordset(S("T_WRITE"), dbOpenDynaset, dbAppendOnly);
            rs->AddNew();
            rs->Fields(S("ID")).setValue(viaSet);
            if (!column.isEmpty())
                rs->Fields(column).setValue(c.value);
            rs->Update();
        });
        const QString insertError = writeError([&] {
            // The key is set first, so the case for the column ID itself replaces it with null and
            // both ways must report the missing key.
            insert->SetNumber(keyColumn, viaInsert);
            if (!column.isEmpty()) {
                const int at = insert->Column(column);
                // The case's own C++ type decides the setter, which is why the integers in the
                // table are written as qint64: a plain int would end in the default branch and be
                // stored as null.
                switch (c.value.typeId()) {
                case QMetaType::Bool:
                    insert->SetBool(at, c.value.toBool());
                    break;
                case QMetaType::LongLong:
                    insert->SetNumber(at, c.value.toLongLong());
                    break;
                case QMetaType::Double:
                    insert->SetDouble(at, c.value.toDouble());
                    break;
                case QMetaType::QString:
                    insert->SetText(at, c.value.toString());
                    break;
                case QMetaType::QDateTime:
                    insert->SetDate(at, c.value.toDateTime());
                    break;
                default:
                    insert->SetNull(at);
                }
            }
            insert->Insert();
        });
        const QString what = column + u' ' + c.value.toString();
        EXPECT_EQ(setError.section(u' ', 0, 0).toInt(), c.error) << qPrintable(what);
        // Number and description both have to agree, not only the number checked above.
        EXPECT_EQ(insertError, setError) << qPrintable(what);

        // What a reader sees of both rows.
        auto read = db->OpenRecordset(
            QStringLiteral("SELECT * FROM T_WRITE WHERE ID IN (%1, %2) ORDER BY ID")
                .arg(viaSet)
                .arg(viaInsert),
            dbOpenSnapshot);
        std::vector<std::vector<QVariant>> rows;
        for (; !read->EOF(); read->MoveNext()) {
            rows.emplace_back();
            // Starts at 1 to leave out the ID, the one column in which the two rows must differ.
            for (int f = 1; f < read->Fields().Count(); ++f)
                rows.back().push_back(read->Fields(f).Value());
        }
        // A refused value must leave no row behind in either way, and an accepted one exactly two.
        ASSERT_EQ(rows.size(), c.error ? 0u : 2u) << qPrintable(what);
        if (!rows.empty()) {
            EXPECT_EQ(rows[0], rows[1]) << qPrintable(what);
        }
    }

    if (!server) {
        // The stored forms themselves: storage class and value of every column.
        db->Close();
        sqlite3 *raw = nullptr;
        ASSERT_EQ(
            sqlite3_open(dir.filePath(S("Tellaron.db")).toUtf8().constData(), &raw), SQLITE_OK);
        sqlite3_stmt *stmt = nullptr;
        // quote() shows the storage class along with the value: an integer reads 3 but a real 3.0,
        // and a text stands in quotes. Two forms that a record set would convert to the same value
        // are told apart here.
        ASSERT_EQ(sqlite3_prepare_v2(raw,
                      "SELECT quote(Flag), quote(Small), quote(Tiny), quote(Number), quote(Big), "
                      "quote(Money), quote(Ratio), quote(Single), quote(Day), quote(Name), "
                      "quote(Memo), quote(Blob) FROM T_WRITE WHERE ID = ?",
                      -1, &stmt, nullptr),
            SQLITE_OK);
        // Gives an empty string for a row that does not exist, so the pairs of refused cases
        // compare as equal.
        auto stored = [&](qint64 row) {
            QStringList out;
            sqlite3_bind_int64(stmt, 1, row);
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                    out << QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)));
            }
            sqlite3_reset(stmt);
            return out.join(u'|').toStdString();
        };
        for (qint64 row = 1; row < id; row += 2)
            EXPECT_EQ(stored(row), stored(row + 1)) << "row " << row;
        // Rows 1 and 2 belong to the case that sets only the key: Flag has its default False as 0
        // and Small its 7.
        EXPECT_EQ(stored(1).substr(0, 4), "0|7|"); // the defaults of unset columns
        EXPECT_EQ(stored(3).substr(0, 3), "-1|"); // Yes/No as -1
        sqlite3_finalize(stmt);
        sqlite3_close(raw);
    } else {
        db->Close();
    }
    // On both backends the database is closed by now, and the insert object must notice that
    // rather than use the connection it was made with.
    EXPECT_EQ(daoErrorOf([&] { insert->SetNumber(keyColumn, 1000); }), errObjectClosed);
    EXPECT_EQ(daoErrorOf([&] { insert->Insert(); }), errObjectClosed);
}

// Rows queued and written together store and fail as rows inserted one by one: the first
// failing row's error (at its Set, its Queue or its statement), the rows before it stored and
// none after, also across the blocks a long queue is cut into, in and outside a transaction.
TEST_P(DaoBackends, QueuedInsertsFailAsRowByRow)
{
    struct Row {
        int id; // 0 = left unset
        const char *title;
        qint64 portions;
    };
    std::vector<Row> many;
    // Seventy rows, of which the one with i = 69 reuses id 1. It stands at index 68, so 68 rows
    // have to be stored and the last one not.
    for (int i = 1; i <= 70; ++i)
        many.push_back({i == 69 ? 1 : i, "Viele", i});
    // The refusals come at different moments: an empty title or 40000 portions when the value is
    // set, a missing id when the row is complete, a duplicate when the statement runs. In the
    // third case a bad number follows later in the list, but the earlier empty title has to be the
    // one reported.
    const struct {
        std::vector<Row> rows;
        int failing; // the first failing row, -1 none
        int error;
    } cases[] = {
        {{{1, "Apfel", 2}, {2, "Birne", 3}, {3, "Kirsche", 4}}, -1, 0},
        {{{1, "Apfel", 2}, {2, "Birne", 3}, {1, "Doppelt", 4}, {4, "Pflaume", 5}}, 2,
            errDuplicateKey},
        {{{1, "Apfel", 2}, {2, "", 3}, {3, "Kirsche", 4}, {4, "Pflaume", 40000}}, 1,
            errZeroLengthNotAllowed},
        {{{1, "Apfel", 2}, {2, "Birne", 3}, {3, "Kirsche", 40000}}, 2, errValueOutOfRange},
        {{{1, "Apfel", 2}, {0, "Ohne", 3}, {3, "Kirsche", 4}}, 1, errPrimaryKeyNull},
        {many, 68, errDuplicateKey},
    };
    auto insert = PrepareInsert(*db, S("T_REZ_KOPF"));
    const int id = insert->Column(S("ID"));
    const int title = insert->Column(S("RezTitle"));
    const int portions = insert->Column(S("Portions"));
    // Empties the table, writes the rows one by one or queued, and returns the error with what is
    // stored afterwards. An error leaves the loop before Flush(), so queued rows ahead of a
    // refused one have to be stored without that call.
    auto run = [&](const std::vector<Row> &rows, bool queued, bool inTransaction) {
        db->Execute(S("DELETE FROM T_REZ_KOPF"), dbFailOnError);
        if (inTransaction)
            db->BeginTrans();
        const QString error = writeError([&] {
            for (const Row &row : rows) {
                if (row.id != 0)
                    insert->SetNumber(id, row.id);
                insert->SetText(title, S(row.title));
                insert->SetNumber(portions, row.portions);
                if (queued)
                    insert->Queue();
                else
                    insert->Insert();
            }
            insert->Flush();
        });
        // Commits after an error as well, so that the rows before the failing one stay. This also
        // shows that the failure did not spoil the transaction.
        if (inTransaction)
            db->CommitTrans();
        return std::make_pair(error,
            titles(S("SELECT ID & ' ' & RezTitle & ' ' & Portions FROM T_REZ_KOPF ORDER BY ID")));
    };
    for (const bool inTransaction : {false, true}) {
        for (const auto &c : cases) {
            const auto one = run(c.rows, false, inTransaction);
            const auto together = run(c.rows, true, inTransaction);
            EXPECT_EQ(together.first, one.first) << c.failing;
            EXPECT_EQ(together.second, one.second) << c.failing;
            EXPECT_EQ(together.first.section(u' ', 0, 0).toInt(), c.error) << c.failing;
            // The index of the failing row equals the number of rows before it: with the duplicate
            // at index 2, Apfel and Birne are stored and Pflaume, which follows, is not.
            const int stored = c.failing < 0 ? int(c.rows.size()) : c.failing;
            EXPECT_EQ(together.second.size(), stored) << c.failing;
            // Written() has to count the rows of the last run alone, although the same object has
            // written those of all the runs before.
            EXPECT_EQ(insert->Written(), stored) << c.failing;
        }
    }
}

// The strings are both the parameter and the test's name suffix, so they may hold only letters,
// digits and underscores. SetUp compares with "Server" literally; renaming it here alone would run
// the file backend twice.
INSTANTIATE_TEST_SUITE_P(Dao, DaoBackends, ::testing::Values("Datei", "Server"),
    [](const auto &p) { return std::string(p.param); });
