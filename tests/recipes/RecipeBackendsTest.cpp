// Saving recipes on a database file and on a PostgreSQL server, by one program and by two at
// once. The server cases find their server through PGHOST/PGPORT/PGUSER/PGDATABASE and are
// skipped, visibly, without. The other programs are this test executable run again on the
// disabled child case below, told what to do through the environment.
#include "RecipeDbFixture.h"

#include "common/ServerTestSupport.h"
#include "recipes/ClRecipe.h"

#include <QCoreApplication>
#include <QProcess>
#include <cstdio>

using namespace testing_support;

namespace {

const char *const kFileVar = "TELLARON_RECIPE_CHILD_FILE";
const char *const kSchemaVar = "TELLARON_RECIPE_CHILD_SCHEMA"; // set: the database is on the server
const char *const kCountVar = "TELLARON_RECIPE_CHILD_COUNT";
const char *const kIdVar = "TELLARON_RECIPE_CHILD_ID";
// Saves each child makes; set it to run more by hand (e.g. 1000).
const char *const kSavesVar = "TELLARON_RECIPE_SAVES";

std::unique_ptr<dao::Database> openServer(const QString &schema)
{
    dao::ServerLogin login = dao::ServerLoginFromEnvironment();
    login.schema = schema;
    return dao::OpenServerDatabase(login);
}

void copyRows(dao::Database &from, dao::Database &to, const QString &table)
{
    auto src = from.OpenRecordset(table, dao::dbOpenSnapshot);
    auto dst = to.OpenRecordset(table, dao::dbOpenDynaset, dao::dbAppendOnly);
    for (; !src->EOF(); src->MoveNext()) {
        dst->AddNew();
        for (dao::Field &f : src->Fields())
            dst->Fields(f.Name()).setValue(f.Value());
        dst->Update();
    }
}

// The recipe database of one case: the work file itself, or a server schema with the work
// file's tables and the rows a recipe refers to.
class RecipeBackends : public RecipeDbFixture, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override
    {
        RecipeDbFixture::SetUp();
        server = QByteArray(GetParam()) == "Server";
        if (server && !serverConfigured())
            GTEST_SKIP() << kNoServerMessage;
        openWork(work);
        ASSERT_NE(database::WorkDatabase(), nullptr);
        exec(QStringLiteral("INSERT INTO T_BUCH (ID,BuchTitel) VALUES (1,'Sonntagsküche')"));
        exec(QStringLiteral("INSERT INTO T_BUCH (ID,BuchTitel) VALUES (2,'Backen')"));
        if (server) {
            scratch
                = std::make_unique<ServerScratch>(ServerScratch::Schema, QStringLiteral("recipe"));
            serverDb = openServer(scratch->name());
            database::CopyTemplateTables(db(), *serverDb);
            for (const char *table : {"T_CAT", "T_BUCH", "T_UNIT", "T_REZ_KOPFEINHEIT"})
                copyRows(db(), *serverDb, QString::fromLatin1(table));
        }
    }
    void TearDown() override
    {
        if (serverDb)
            serverDb->Close();
        serverDb.reset();
        scratch.reset();
        RecipeDbFixture::TearDown();
    }

    // A second connection, as another program has it.
    std::unique_ptr<dao::Database> openAgain()
    {
        return server ? openServer(scratch->name()) : dao::OpenDatabase(work);
    }
    dao::Database &target() { return server ? *serverDb : db(); }

    // A recipe with lines, categories and cookbooks, saved; its id.
    qint32 saveSample(dao::Database &database)
    {
        ClRecipe r;
        r.SetDB(database);
        r.setTitle(QStringLiteral("Apfelkuchen"));
        r.setYield(0);
        r.setYieldUnitIndex(1);
        r.setZubereitung(QStringLiteral("{\\rtf1 Äpfel schälen, Teig kneten.}"));
        for (int cat : {3, 2})
            EXPECT_TRUE(r.CatAddID(cat));
        EXPECT_TRUE(r.BookAdd(2));
        EXPECT_TRUE(r.BookAdd(1));
        const struct {
            const char *name;
            qint64 amount; // ten-thousandths
            qint32 unit;
        } lines[] = {{"Äpfel, säuerlich", 10000 * 6, 0}, {"Mehl", 2500000, 1}, {"Zucker", 1250, 4}};
        for (const auto &l : lines) {
            ClIngredient line;
            line.setEinheitID(l.unit);
            line.setMenge(Currency::fromRaw(l.amount));
            line.setIngredient(QString::fromUtf8(l.name));
            EXPECT_TRUE(r.IngredAdd(line, 0));
        }
        EXPECT_TRUE(r.Save()) << r.LastErrorText().toStdString();
        return r.id();
    }

    qint32 storedYield(dao::Database &database, qint32 id)
    {
        auto rs = database.OpenRecordset(
            QStringLiteral("SELECT RezYield FROM T_REZ_KOPF WHERE ID=%1").arg(id),
            dao::dbOpenSnapshot);
        return rs->EOF() ? -1 : rs->Fields(0).Value().toInt();
    }

    bool server = false;
    std::unique_ptr<ServerScratch> scratch;
    std::unique_ptr<dao::Database> serverDb;
};

} // namespace

TEST_P(RecipeBackends, RecipeSavesAndLoadsBackEqual)
{
    const qint32 id = saveSample(target());
    ASSERT_GT(id, 0);
    auto other = openAgain();
    ClRecipe r;
    r.SetDB(*other);
    ASSERT_TRUE(r.LoadByID(id));
    EXPECT_EQ(r.Title(), "Apfelkuchen");
    EXPECT_EQ(r.Zubereitung(), "{\\rtf1 Äpfel schälen, Teig kneten.}");
    ASSERT_EQ(r.CatCount(), 2);
    EXPECT_EQ((QList<qint32> {r.CatID(1), r.CatID(2)}), (QList<qint32> {3, 2}));
    ASSERT_EQ(r.BookCount(), 2);
    // The cookbook list is read with DISTINCT, whose order differs between the backends.
    QStringList books {r.BookName(1), r.BookName(2)};
    books.sort();
    EXPECT_EQ(books, (QStringList {QStringLiteral("Backen"), QStringLiteral("Sonntagsküche")}));
    ASSERT_EQ(r.IngredCount(), 3);
    EXPECT_EQ(r.Ingredient(1)->Ingredient(), "Äpfel, säuerlich");
    EXPECT_EQ(r.Ingredient(2)->Menge(), Currency::fromRaw(2500000));
    EXPECT_EQ(r.Ingredient(3)->EinheitID(), 4);
    EXPECT_FALSE(r.IsChanged());

    // Saved again with a change, by the same object: its own last save is no conflict.
    r.setYield(3);
    ASSERT_TRUE(r.Save()) << r.LastErrorText().toStdString();
    r.setYield(4);
    ASSERT_TRUE(r.Save()) << r.LastErrorText().toStdString();
    EXPECT_EQ(storedYield(target(), id), 4);
}

// Two programs change one recipe: the later save is refused with 3197 and rolled back, never a
// silent overwrite; loading again and repeating the change saves.
TEST_P(RecipeBackends, SaveRefusesARecipeChangedSinceItWasLoaded)
{
    const qint32 id = saveSample(target());
    auto otherDb = openAgain();
    ClRecipe mine, theirs;
    mine.SetDB(target());
    theirs.SetDB(*otherDb);
    ASSERT_TRUE(mine.LoadByID(id));
    ASSERT_TRUE(theirs.LoadByID(id));
    // Saved within the same second as mine was loaded: the fingerprint alone would not show it.
    theirs.setYield(7);
    ASSERT_TRUE(theirs.Save()) << theirs.LastErrorText().toStdString();

    mine.setYield(1);
    ASSERT_EQ(mine.CatCount(), 2);
    ASSERT_TRUE(mine.CatDel(1));
    EXPECT_FALSE(mine.Save());
    EXPECT_EQ(mine.LastError(), dao::errDataChanged);
    EXPECT_TRUE(mine.LastErrorText().contains(QStringLiteral("gleichzeitig")))
        << mine.LastErrorText().toStdString();
    EXPECT_EQ(storedYield(target(), id), 7);
    {
        ClRecipe check;
        check.SetDB(*otherDb);
        ASSERT_TRUE(check.LoadByID(id));
        EXPECT_EQ(check.CatCount(), 2); // the refused save's list change was rolled back
    }

    ASSERT_TRUE(mine.LoadByID(id));
    EXPECT_EQ(mine.Yield(), 7);
    mine.setYield(mine.Yield() + 1);
    ASSERT_TRUE(mine.Save()) << mine.LastErrorText().toStdString();
    EXPECT_EQ(storedYield(target(), id), 8);
    // And now theirs is the stale one.
    theirs.setYield(100);
    EXPECT_FALSE(theirs.Save());
    EXPECT_EQ(theirs.LastError(), dao::errDataChanged);
    EXPECT_EQ(storedYield(target(), id), 8);
}

// Two programs each add one to the yield many times, loading again after every refusal: no
// increment is lost.
TEST_P(RecipeBackends, TwoProgramsSavingOneRecipeLoseNoUpdate)
{
    const qint32 id = saveSample(target());
    const int saves
        = qEnvironmentVariableIsSet(kSavesVar) ? qEnvironmentVariableIntValue(kSavesVar) : 200;
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kFileVar), work);
        env.insert(QString::fromLatin1(kSchemaVar), server ? scratch->name() : QString());
        env.insert(QString::fromLatin1(kCountVar), QString::number(saves));
        env.insert(QString::fromLatin1(kIdVar), QString::number(id));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"),
                QStringLiteral("--gtest_filter=RecipeChild.DISABLED_IncrementYield")});
        children.push_back(std::move(p));
    }
    for (auto &p : children) {
        ASSERT_TRUE(p->waitForFinished(300000));
        const QByteArray out = p->readAllStandardOutput();
        EXPECT_EQ(p->exitCode(), 0) << out.constData() << p->readAllStandardError().constData();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
        const qsizetype at = out.indexOf("retries ");
        if (at >= 0)
            std::printf("%s child: %s", GetParam(),
                out.mid(at, out.indexOf('\n', at) - at + 1).constData());
    }
    EXPECT_EQ(storedYield(target(), id), 2 * saves);
}

INSTANTIATE_TEST_SUITE_P(, RecipeBackends, ::testing::Values("File", "Server"),
    [](const auto &p) { return std::string(p.param); });

// One of the two programs above.
class RecipeChild : public RecipeDbFixture { };

TEST_F(RecipeChild, DISABLED_IncrementYield)
{
    const QString schema = qEnvironmentVariable(kSchemaVar);
    auto shared
        = schema.isEmpty() ? dao::OpenDatabase(qEnvironmentVariable(kFileVar)) : openServer(schema);
    const int count = qEnvironmentVariableIntValue(kCountVar);
    const qint32 id = qEnvironmentVariableIntValue(kIdVar);
    int retries = 0;
    for (int i = 0; i < count; ++i) {
        ClRecipe r;
        r.SetDB(*shared);
        for (;;) {
            ASSERT_TRUE(r.LoadByID(id));
            r.setYield(r.Yield() + 1);
            if (r.Save())
                break;
            ASSERT_TRUE(
                r.LastError() == dao::errDataChanged || r.LastError() == dao::errDatabaseLocked)
                << r.LastError() << ' ' << r.LastErrorText().toStdString();
            ++retries;
        }
    }
    std::printf("retries %d\n", retries);
}
