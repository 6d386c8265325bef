// Several programs on one database file, and a database still open when the program ends. The
// other programs are this test executable run again on one of the child cases below (disabled
// in a normal run), told what to do through the environment.
#include "DaoTestSupport.h"
#include "common/RecordHelpers.h"
#include "platform/dao/ConflictBackoff.h"

#include <QCoreApplication>
#include <QProcess>

using namespace dao;

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

const char *const kFileVar = "TELLARON_DAO_CHILD_FILE";
const char *const kSchemaVar = "TELLARON_DAO_CHILD_SCHEMA"; // set: the database is on the server
const char *const kCountVar = "TELLARON_DAO_CHILD_COUNT";
// Refusals in a row one of two programs incrementing the same row may see.
constexpr int kLongestRefusedRun = 50;

// Constructed before any database opens, destroyed by the exit handlers after every static
// the layer made on the way.
std::unique_ptr<Database> g_openAtExit;

QProcess *startChild(
    const char *testName, const QString &file, int count = 0, const QString &schema = QString())
{
    auto *p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kFileVar), file);
    env.insert(QString::fromLatin1(kSchemaVar), schema);
    env.insert(QString::fromLatin1(kCountVar), QString::number(count));
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(),
        {S("--gtest_also_run_disabled_tests"), S("--gtest_filter=DaoChild.") + S(testName)});
    return p;
}

std::unique_ptr<Database> openServer(const QString &schema)
{
    ServerLogin login = ServerLoginFromEnvironment();
    login.schema = schema;
    return OpenServerDatabase(login);
}

// The database a child works on.
std::unique_ptr<Database> openChildDatabase()
{
    const QString schema = qEnvironmentVariable(kSchemaVar);
    return schema.isEmpty() ? OpenDatabase(qEnvironmentVariable(kFileVar)) : openServer(schema);
}

void createCounter(Database &db)
{
    TableDef td = db.CreateTableDef(S("T_COUNTER"));
    Field id = td.CreateField(S("ID"), dbLong);
    id.setRequired(true);
    td.Fields().Append(id);
    td.Fields().Append(td.CreateField(S("N"), dbLong));
    td.Fields().Append(td.CreateField(S("Note"), dbText, 50));
    Index pk = td.CreateIndex(S("PrimaryKey"));
    pk.setPrimary(true);
    pk.Fields().Append(pk.CreateField(S("ID")));
    td.Indexes().Append(pk);
    db.TableDefs().Append(td);
    db.Execute(S("INSERT INTO T_COUNTER (ID, N, Note) VALUES (1, 0, \"apfel\")"), dbFailOnError);
}

void createCounter(const QString &path)
{
    createCounter(*CreateDatabase(path));
}

int counterValue(Database &db)
{
    auto rs = db.OpenRecordset(S("SELECT N FROM T_COUNTER WHERE ID=1"), dbOpenForwardOnly);
    return rs->Fields(0).Value().toInt();
}

} // namespace

TEST(DaoChild, DISABLED_EndWithOpenDatabase)
{
    g_openAtExit = OpenDatabase(qEnvironmentVariable(kFileVar));
    ASSERT_TRUE(g_openAtExit->IsOpen());
}

// Increments the counter row the given number of times through a dynaset opened once, retrying
// every refused Update; prints the number of retries and the longest run of refusals in a row.
TEST(DaoChild, DISABLED_Increment)
{
    auto db = openChildDatabase();
    const int count = qEnvironmentVariableIntValue(kCountVar);
    auto rs = db->OpenRecordset(S("SELECT * FROM T_COUNTER WHERE ID=1"));
    int retries = 0;
    int longest = 0;
    for (int i = 0; i < count; ++i) {
        for (int inARow = 0;; ++inARow) {
            longest = std::max(longest, inARow);
            rs->Edit();
            rs->Fields(S("N")).setValue(rs->Fields(S("N")).Value().toInt() + 1);
            try {
                rs->Update();
                break;
            } catch (const Error &e) {
                ASSERT_TRUE(e.number() == errDataChanged || e.number() == errDatabaseLocked)
                    << e.number() << ' ' << e.description().toStdString();
                ++retries;
            }
        }
    }
    std::printf("retries %d\nlongest %d\n", retries, longest);
}

// Appends the given number of rows, each with the id GetNextID gives inside the transaction.
TEST(DaoChild, DISABLED_AppendNextId)
{
    auto db = openChildDatabase();
    const int count = qEnvironmentVariableIntValue(kCountVar);
    for (int i = 0; i < count; ++i) {
        db->BeginTrans();
        const qint32 next = GetNextID(*db, S("T_COUNTER"), S("ID"));
        db->Execute(QStringLiteral("INSERT INTO T_COUNTER (ID, N) VALUES (%1, 0)").arg(next),
            dbFailOnError);
        db->CommitTrans();
    }
}

TEST(DaoExit, DatabaseOpenWhenTheProgramEnds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(S("Tellaron.db"));
    createCounter(path);
    std::unique_ptr<QProcess> child(startChild("DISABLED_EndWithOpenDatabase", path));
    ASSERT_TRUE(child->waitForFinished(60000));
    const QByteArray err = child->readAllStandardError();
    EXPECT_EQ(child->exitStatus(), QProcess::NormalExit) << err.constData();
    EXPECT_EQ(child->exitCode(), 0) << err.constData();
    EXPECT_TRUE(child->readAllStandardOutput().contains("[  PASSED  ] 1 test"));
    auto db = OpenDatabase(path);
    EXPECT_EQ(counterValue(*db), 0);
}

TEST(DaoConcurrency, UpdateRefusesARowChangedSinceEdit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(S("Tellaron.db"));
    createCounter(path);
    auto mine = OpenDatabase(path);
    auto theirs = OpenDatabase(path);

    // A set read before the other program wrote: Edit starts from the stored row.
    auto rs = mine->OpenRecordset(S("T_COUNTER"));
    theirs->Execute(S("UPDATE T_COUNTER SET N = 5 WHERE ID = 1"), dbFailOnError);
    rs->Edit();
    EXPECT_EQ(rs->Fields(S("N")).Value().toInt(), 5);

    // Changed between Edit and Update (a change of letter case only counts too).
    const struct {
        const char *change;
    } cases[] = {
        {"UPDATE T_COUNTER SET N = N + 1 WHERE ID = 1"},
        {"UPDATE T_COUNTER SET Note = \"Apfel\" WHERE ID = 1"},
        {"UPDATE T_COUNTER SET Note = Null WHERE ID = 1"},
    };
    for (const auto &c : cases) {
        rs->Edit();
        rs->Fields(S("N")).setValue(100);
        theirs->Execute(S(c.change), dbFailOnError);
        try {
            rs->Update();
            ADD_FAILURE() << "no conflict after " << c.change;
        } catch (const Error &e) {
            EXPECT_EQ(e.number(), errDataChanged) << c.change;
            EXPECT_TRUE(e.description().contains(S("gleichzeitig"))) << c.change;
        }
        // Their change stands; reading again and repeating the edit succeeds.
        EXPECT_NE(counterValue(*theirs), 100) << c.change;
        rs->Edit();
        rs->Fields(S("N")).setValue(rs->Fields(S("N")).Value().toInt() + 1);
        rs->Update();
    }
    EXPECT_EQ(counterValue(*theirs), 9);
    auto check = theirs->OpenRecordset(S("T_COUNTER"), dbOpenSnapshot);
    EXPECT_TRUE(check->Fields(S("Note")).Value().isNull());

    // Deleted meanwhile: still "deleted", not "changed".
    rs->Edit();
    theirs->Execute(S("DELETE FROM T_COUNTER"), dbFailOnError);
    EXPECT_EQ(daoErrorOf([&] { rs->Update(); }), errRecordDeleted);
}

// Two programs on one database, on a file and on a server.
class DaoTwoPrograms : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        if (QByteArray(GetParam()) == "Server") {
            if (!testing_support::serverConfigured())
                GTEST_SKIP() << testing_support::kNoServerMessage;
            schema = std::make_unique<testing_support::ServerScratch>(
                testing_support::ServerScratch::Schema, QStringLiteral("dao"));
            createCounter(*openServer(schema->name()));
        } else {
            path = dir.filePath(S("Tellaron.db"));
            createCounter(path);
        }
    }
    std::unique_ptr<Database> open()
    {
        return schema ? openServer(schema->name()) : OpenDatabase(path);
    }
    // The standard output of both children.
    QList<QByteArray> runTwo(const char *child, int each)
    {
        const QString name = schema ? schema->name() : QString();
        std::unique_ptr<QProcess> a(startChild(child, path, each, name));
        std::unique_ptr<QProcess> b(startChild(child, path, each, name));
        QList<QByteArray> outputs;
        for (QProcess *p : {a.get(), b.get()}) {
            EXPECT_TRUE(p->waitForFinished(300000));
            const QByteArray out = p->readAllStandardOutput();
            EXPECT_EQ(p->exitCode(), 0) << out.constData() << p->readAllStandardError().constData();
            EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
            outputs << out;
        }
        return outputs;
    }
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<testing_support::ServerScratch> schema;
};

TEST_P(DaoTwoPrograms, IncrementingOneRowLosesNothing)
{
    const int each = 1000;
    const QList<QByteArray> outputs = runTwo("DISABLED_Increment", each);
    EXPECT_EQ(counterValue(*open()), 2 * each);
    // Neither program is refused on and on while the other keeps winning.
    for (const QByteArray &out : outputs) {
        const qsizetype at = out.indexOf("longest ");
        ASSERT_GE(at, 0) << out.constData();
        EXPECT_LE(out.mid(at + 8).split('\n').front().toInt(), kLongestRefusedRun)
            << out.constData();
    }
}

// The wait after a refused change grows with the refusals in a row, up to a cap, and is spread
// by the jitter; a change that went through starts again from nothing.
TEST(ConflictBackoff, GrowsWithRefusalsInARowUpToACap)
{
    using std::chrono::microseconds;
    struct Case {
        int refused;
        double jitter;
        long long micros;
    };
    const Case cases[] = {
        {0, 0.7, 0}, {-1, 0.7, 0}, {1, 0.5, 1000}, {1, 0.0, 500}, {1, 0.75, 1250}, {2, 0.5, 2000},
        {4, 0.5, 8000}, {7, 0.5, 64000}, {50, 0.5, 64000}, {50, 1.0, 96000},
        {3, 7.0, 6000}, // a jitter outside [0, 1) stays inside the spread
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConflictBackoff(c.refused, c.jitter), microseconds(c.micros))
            << c.refused << ' ' << c.jitter;
}

TEST_P(DaoTwoPrograms, NextIdInsideALockedTransactionIsNeverTwice)
{
    const int each = 200;
    runTwo("DISABLED_AppendNextId", each);
    auto db = open();
    auto rs = db->OpenRecordset(S("SELECT COUNT(*), MAX(ID) FROM T_COUNTER"), dbOpenSnapshot);
    EXPECT_EQ(rs->Fields(0).Value().toInt(), 1 + 2 * each);
    EXPECT_EQ(rs->Fields(1).Value().toInt(), 1 + 2 * each);
    EXPECT_EQ(daoErrorOf([&] { db->LockTableForWriting(S("T_COUNTER")); }), errNoTransaction);
}

INSTANTIATE_TEST_SUITE_P(Dao, DaoTwoPrograms, ::testing::Values("Datei", "Server"),
    [](const auto &p) { return std::string(p.param); });
