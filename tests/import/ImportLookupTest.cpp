// The look-up over the tables of the import database: file text reaches SQL only as values,
// so hostile names change nothing and match only themselves.
#include "import/ImportLookup.h"
#include "common/AppContext.h"
#include "database/SchemaBuilder.h"
#include "import/ImportTestSupport.h"
#include "platform/dao/Database.h"
#include "platform/dao/Transaction.h"
#include "recipes/RecipeDbFixture.h"

#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace {

class DatabaseLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = dao::CreateDatabase(dir.filePath(QStringLiteral("Import.db")));
        database::CreateWorkSchema(*db);
        exec(
            "INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD,UnitShortUK) VALUES (1,'GR','Gramm','g')");
        exec("INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD,UnitShortUK) VALUES "
             "(8,'EL','Esslöffel','tbsp')");
        exec(
            "INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD,UnitShortUK) VALUES (9,'g','Gramm2','x')");
        exec("INSERT INTO T_REZ_KOPFEINHEIT (ID,NameD,NameE) VALUES (1,'Portionen','servings')");
        exec("INSERT INTO T_REZ_KOPFEINHEIT (ID,NameD,NameE) VALUES (2,'Personen','persons')");
        exec("INSERT INTO T_BLS_KEY (ID,SBLS) VALUES (501,'B100100')");
        exec("INSERT INTO T_BLS_KEY (ID,SBLS) VALUES (502,'007')");
        exec("INSERT INTO T_CAT (ID,CatNameD,LaenderCode,CatType) VALUES (1,'Suppe',0,1)");
        exec("INSERT INTO T_CAT (ID,CatNameD,LaenderCode,CatType) VALUES (3,'Italien',1,0)");
        exec("INSERT INTO T_REZ_KOPF (ID,Fingerprint1,Fingerprint2) VALUES (7,111,222)");
    }
    void exec(const char *sql) { db->Execute(QString::fromUtf8(sql)); }
    qint64 count(const QString &table)
    {
        auto rs = db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        return rs->Fields(0).Value().toLongLong();
    }

    QTemporaryDir dir;
    std::unique_ptr<dao::Database> db;
};

TEST_F(DatabaseLookup, UnitsFoodsAndRecipes)
{
    DatabaseImportLookup lookup(*db);
    EXPECT_EQ(lookup.FindUnit(QStringLiteral("gr")), 1);
    EXPECT_EQ(lookup.FindUnit(QStringLiteral("GRAMM")), 1); // any name in any case
    // A German short name in any case comes before the other names of earlier units: German
    // files write "Ds" for a tin where Meal-Master writes "ds" for a dash.
    EXPECT_EQ(lookup.FindUnit(QStringLiteral("G")), 9);
    EXPECT_EQ(lookup.FindUnit(QStringLiteral("g")), 1); // Meal-Master's code as written
    EXPECT_EQ(lookup.FindUnit(QStringLiteral("TBSP")), 8);
    EXPECT_EQ(lookup.FindUnit(QStringLiteral(" g")), 0);
    EXPECT_EQ(lookup.FindUnit(QString()), 0);
    EXPECT_EQ(lookup.FindFood(QStringLiteral("B100100")), 501);
    EXPECT_EQ(lookup.FindFood(QStringLiteral("007")), 502);
    EXPECT_EQ(lookup.FindFood(QStringLiteral("7")), 0);
    EXPECT_EQ(lookup.FindRecipeByFingerprint(111, 222), 7);
    EXPECT_EQ(lookup.FindRecipeByFingerprint(111, 0), 0);
}

TEST_F(DatabaseLookup, HostileTextChangesNothing)
{
    DatabaseImportLookup lookup(*db);
    const QString hostile[]
        = {QStringLiteral("B1\"00' OR '1'='1"), QStringLiteral("x'); DELETE FROM T_CAT; --"),
            QStringLiteral("[a-z]*"), QStringLiteral("#"), QStringLiteral("%_")};
    for (const QString &text : hostile) {
        EXPECT_EQ(lookup.FindFood(text), 0) << text.toStdString();
        EXPECT_EQ(lookup.FindUnit(text), 0) << text.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("T_CAT")), 2);
    EXPECT_EQ(count(QStringLiteral("T_BLS_KEY")), 2);

    // A yield unit name with wildcards matches only itself: each is added once, then found.
    const qint32 star = lookup.FindOrAddYieldUnit(QStringLiteral("P*"));
    const qint32 bracket = lookup.FindOrAddYieldUnit(QStringLiteral("[P]ortionen"));
    const qint32 hash = lookup.FindOrAddYieldUnit(QStringLiteral("#"));
    const qint32 quote = lookup.FindOrAddYieldUnit(QStringLiteral("Omas \"Teller\" '1'"));
    EXPECT_EQ(star, 3);
    EXPECT_EQ(bracket, 4);
    EXPECT_EQ(hash, 5);
    EXPECT_EQ(quote, 6);
    DatabaseImportLookup fresh(*db);
    EXPECT_EQ(fresh.FindOrAddYieldUnit(QStringLiteral("[P]ortionen")), 4);
    EXPECT_EQ(fresh.FindOrAddYieldUnit(QStringLiteral("#")), 5);
    EXPECT_EQ(fresh.FindOrAddYieldUnit(QStringLiteral("pers")), 2);
    EXPECT_EQ(fresh.FindOrAddYieldUnit(QStringLiteral("Servings")), 1);
    EXPECT_EQ(count(QStringLiteral("T_REZ_KOPFEINHEIT")), 6);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT NameD FROM T_REZ_KOPFEINHEIT WHERE ID=6"));
    EXPECT_EQ(rs->Fields(0).Value().toString(), QStringLiteral("Omas \"Teller\" '1'"));
}

TEST_F(DatabaseLookup, CategoriesCountriesLastAndNewOnesOfTheImportLevel)
{
    DatabaseImportLookup lookup(*db);
    const std::vector<CatCacheEntry> cats = lookup.LoadCategories();
    ASSERT_EQ(cats.size(), 2u);
    EXPECT_EQ(cats[0].Name, QStringLiteral("SUPPE"));
    EXPECT_FALSE(cats[0].IsCountry);
    EXPECT_EQ(cats[1].Name, QStringLiteral("ITALIEN"));
    EXPECT_TRUE(cats[1].IsCountry);

    const CatCacheEntry added
        = lookup.AddCategory(QStringLiteral("Tom's \"Beste\" [Suppe]*"), true);
    EXPECT_EQ(added.ID, 2); // the lowest free ID
    EXPECT_EQ(added.Name, QStringLiteral("TOM'S 'BESTE' SUPPE"));
    EXPECT_TRUE(added.IsCountry);
    EXPECT_EQ(lookup.AddCategory(QStringLiteral("[]*?"), false).ID, 0);
    auto rs = db->OpenRecordset(
        QStringLiteral("SELECT CatNameD, CatType, LaenderCode FROM T_CAT WHERE ID=2"));
    ASSERT_FALSE(rs->EOF());
    EXPECT_EQ(rs->Fields(0).Value().toString(), QStringLiteral("Tom's 'Beste' Suppe"));
    EXPECT_EQ(rs->Fields(1).Value().toInt(), 2);
    EXPECT_NE(rs->Fields(2).Value().toInt(), 0);
    EXPECT_EQ(count(QStringLiteral("T_CAT")), 3);
}

// Two imports at once: the one that adds a category second, while the first holds the write
// lock, takes the first one's row instead of adding it again under the same ID.
TEST_F(DatabaseLookup, ACategoryAddedMeanwhileByAnotherImportIsTaken)
{
    auto other = dao::OpenDatabase(db->Name());
    DatabaseImportLookup mine(*db);
    DatabaseImportLookup theirs(*other);
    mine.LoadCategories();
    theirs.LoadCategories();
    auto batch = std::make_unique<dao::Transaction>(*other);
    const CatCacheEntry first = theirs.AddCategory(QStringLiteral("Eintopf"), false);
    ASSERT_NE(first.ID, 0);
    std::thread commit([&] {
        QThread::msleep(300);
        batch->Commit();
    });
    CatCacheEntry second;
    QString error;
    try {
        second = mine.AddCategory(QStringLiteral("EINTOPF"), false);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    commit.join();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(second.ID, first.ID);
    EXPECT_EQ(second.Name, QStringLiteral("EINTOPF"));
    auto rs
        = db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE CatNameD='Eintopf'"));
    EXPECT_EQ(rs->Fields(0).Value().toInt(), 1);
    // A new name is still added.
    EXPECT_NE(mine.AddCategory(QStringLiteral("Auflauf"), false).ID, 0);
}

// A whole file read against a real database: categories go into that database.
TEST_F(DatabaseLookup, SessionCreatesCategoriesInItsOwnDatabase)
{
    DatabaseImportLookup lookup(*db);
    ImportSession session(lookup);
    session.BeginRun();
    std::vector<ImportedRecipe> recs;
    session.ReadStream(
        "MMMMM----- Meal-Master\r\n      Title: Suppe\r\n Categories: Suppe, Eintopf\r\n"
        "      Yield: 2 Teller\r\n\r\n      1 GR Salz\r\n\r\n  Kochen.\r\nMMMMM\r\n",
        QStringLiteral("x.mmf"), [&](ImportedRecipe &r, const QString &) { recs.push_back(r); });
    ASSERT_EQ(recs.size(), 1u);
    ASSERT_EQ(recs[0].Cats.size(), 2);
    EXPECT_EQ(recs[0].Cats[0].ID, 1);
    EXPECT_EQ(recs[0].Cats[1].ID, 2);
    EXPECT_EQ(recs[0].Ingredients.value(0).EinheitPtr, 1);
    EXPECT_EQ(recs[0].YieldUnit, 3);
    EXPECT_EQ(count(QStringLiteral("T_CAT")), 3);
    EXPECT_EQ(session.CatNewAnzahl, 1);
    EXPECT_EQ(session.CatKnownAnzahl, 1);
}

} // namespace

namespace {

// The work database fixture points the program's temporary folder into its own folder: the
// context is put back, so later tests unpack into a folder that exists.
class WorkDatabaseLookup : public testing_support::RecipeDbFixture {
protected:
    void SetUp() override
    {
        saved = appContext();
        RecipeDbFixture::SetUp();
    }
    void TearDown() override
    {
        RecipeDbFixture::TearDown();
        appContext() = saved;
    }
    AppContext saved;
};

// Each run of the wizard makes its own look-up. A yield unit the first run added must be found
// by the second, and the program-wide list (the unit window, the recipe window) shows it.
TEST_F(WorkDatabaseLookup, AYieldUnitAddedInOneRunIsKnownToTheNextAndToTheProgram)
{
    openWork(work);
    ASSERT_TRUE(GlobalRecipeUnits());
    qint32 first = 0;
    {
        DatabaseImportLookup run(db());
        first = run.FindOrAddYieldUnit(QStringLiteral("Stücke"));
        ASSERT_GT(first, 0);
    }
    EXPECT_EQ(GlobalRecipeUnits()->SearchName(QStringLiteral("Stücke")) > 0, true);
    DatabaseImportLookup again(db());
    EXPECT_EQ(again.FindOrAddYieldUnit(QStringLiteral("Stücke")), first);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPFEINHEIT WHERE NameD='Stücke'"))
                  .toInt(),
        1);
}

} // namespace
