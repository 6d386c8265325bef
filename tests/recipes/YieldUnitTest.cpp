#include "RecipeDbFixture.h"
#include "common/TestFiles.h"

using namespace testing_support;

namespace {

class YieldUnits : public RecipeDbFixture {
protected:
    void SetUp() override
    {
        RecipeDbFixture::SetUp();
        exec0(work, QStringLiteral("DELETE FROM T_REZ_KOPFEINHEIT"));
        for (const char *row :
            {"(1,'Portionen','servings','portions')", "(2,'Stück',NULL,'pièces')",
                "(3,'Liter','litre','litre')", "(4,'Kuchen','cake','gâteau')"})
            exec0(work,
                QStringLiteral("INSERT INTO T_REZ_KOPFEINHEIT (ID,NameD,NameE,NameF) VALUES ")
                    + QString::fromUtf8(row));
        openWork(work);
        ASSERT_NE(database::WorkDatabase(), nullptr);
        // recipe id, yield unit, template, deleted
        for (const auto &[id, unit, templ, deleted] :
            std::initializer_list<std::tuple<int, int, int, int>> {
                {1, 1, 0, 0}, {2, 1, 0, 0}, {3, 1, 1, 0}, {4, 1, 0, -1}, {5, 2, 0, 0}})
            exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYieldEinh,Template,"
                                "FlagDeleted) VALUES (%1,'R%1',%2,%3,%4)")
                     .arg(id)
                     .arg(unit)
                     .arg(templ)
                     .arg(deleted));
    }
    static void exec0(const QString &file, const QString &sql)
    {
        auto db = dao::OpenDatabase(file);
        db->Execute(sql, dao::dbFailOnError);
    }
    QList<qint32> yieldOf() // yield unit of recipes 1..5
    {
        QList<qint32> units;
        for (int id = 1; id <= 5; ++id)
            units << value(
                QStringLiteral("SELECT RezYieldEinh FROM T_REZ_KOPF WHERE ID=%1").arg(id))
                         .toInt();
        return units;
    }
    static qint32 indexOf(clsRecipeUnit &u, const char *nameD)
    {
        return u.SearchName(QString::fromUtf8(nameD));
    }
};

} // namespace

TEST_F(YieldUnits, LoadOrderedByGermanNameAndCopiedByEveryOtherInstance)
{
    clsRecipeUnit &global = *GlobalRecipeUnits();
    ASSERT_EQ(global.Count(), 4);
    QStringList names;
    for (qint32 i = 1; i <= global.Count(); ++i)
        names << global.UnitNameD(i);
    EXPECT_EQ(names, (QStringList {"Kuchen", "Liter", "Portionen", "Stück"}));
    EXPECT_EQ(global.UnitNameE(4), "");
    EXPECT_EQ(global.id(0), 0);
    EXPECT_EQ(global.UnitNameD(5), "");

    exec(QStringLiteral("DELETE FROM T_REZ_KOPFEINHEIT WHERE ID=4"));
    clsRecipeUnit copy; // from the global list, not from the table
    ASSERT_EQ(copy.Count(), 4);
    for (qint32 i = 1; i <= 4; ++i) {
        EXPECT_EQ(copy.id(i), global.id(i));
        EXPECT_EQ(copy.UnitCompatible(i), global.UnitCompatible(i));
    }
    EXPECT_TRUE(copy.ReadOnly());
}

TEST_F(YieldUnits, CompatibleIngredientUnitByGermanOrEnglishNamesNotFrench)
{
    clsRecipeUnit &units = *GlobalRecipeUnits();
    ClUnit &ingredients = *GlobalUnits();
    EXPECT_EQ(units.UnitCompatible(indexOf(units, "Liter")), ingredients.GetIndexforID(7));
    EXPECT_EQ(units.UnitCompatible(indexOf(units, "Kuchen")), -1);
    units.setReadOnly(false);
    const qint32 byShortUs = units.NewEntry(QStringLiteral("Becher"), QStringLiteral("TBSP"), {});
    EXPECT_EQ(units.UnitCompatible(byShortUs), ingredients.GetIndexforID(8));
    const qint32 byFrench
        = units.NewEntry(QStringLiteral("Pot"), QStringLiteral("pot"), QStringLiteral("Gramm"));
    EXPECT_EQ(units.UnitCompatible(byFrench), -1);
}

TEST_F(YieldUnits, NewEntriesAndRenamesReachTheTableWithNamesFilledIn)
{
    clsRecipeUnit &units = *GlobalRecipeUnits();
    EXPECT_FALSE(units.ReadOnly()); // the work database is writable
    units.setReadOnly(true);
    EXPECT_EQ(units.NewEntry(QStringLiteral("Glas"), {}, {}), 0);
    units.setReadOnly(false);
    const qint32 glass = units.NewEntry(QStringLiteral("Glas"), {}, {});
    ASSERT_EQ(glass, 5);
    EXPECT_EQ(units.UnitNameE(glass), "Glas");
    EXPECT_EQ(units.UnitNameF(glass), "Glas");
    EXPECT_EQ(units.id(glass), 0);
    EXPECT_EQ(units.UnitUsenum(glass), 0);
    // empty and duplicate names are refused
    EXPECT_EQ(units.NewEntry(QStringLiteral("  "), {}, {}), 0);
    EXPECT_EQ(units.NewEntry(QStringLiteral("liter"), {}, {}), 0);
    EXPECT_FALSE(units.setUnitNameD(glass, QStringLiteral("PORTIONEN")));
    EXPECT_FALSE(units.setUnitNameD(glass, QString()));
    const qint32 piece = indexOf(units, "Stück");
    EXPECT_TRUE(units.setUnitNameD(piece, QStringLiteral("Stücke")));

    units.RefreshDB();
    EXPECT_EQ(units.id(glass), 5);
    EXPECT_EQ(value(QStringLiteral("SELECT NameF FROM T_REZ_KOPFEINHEIT WHERE ID=5")), "Glas");
    // the Null English name is filled from the German one, in the table and in the list
    EXPECT_EQ(value(QStringLiteral("SELECT NameE FROM T_REZ_KOPFEINHEIT WHERE ID=2")), "Stücke");
    EXPECT_EQ(units.UnitNameE(piece), "Stücke");
}

TEST_F(YieldUnits, UsageCountLeavesOutTemplatesAndTheRecycleBin)
{
    clsRecipeUnit &units = *GlobalRecipeUnits();
    const qint32 portions = indexOf(units, "Portionen");
    EXPECT_EQ(units.UnitUsenum(portions), 2);
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET RezYieldEinh=1"));
    EXPECT_EQ(units.UnitUsenum(portions), 2); // counted once
    EXPECT_EQ(units.UnitUsenum(99), 0);
}

TEST_F(YieldUnits, DeletingMovesEveryRecipeToTheReplacementInOneStep)
{
    clsRecipeUnit &units = *GlobalRecipeUnits();
    units.setReadOnly(false);
    units.Deleteentry(indexOf(units, "Portionen"), 3);
    EXPECT_EQ(yieldOf(), (QList<qint32> {3, 3, 3, 3, 2}));
    EXPECT_EQ(units.Count(), 3);
    EXPECT_EQ(indexOf(units, "Portionen"), -1);
    EXPECT_TRUE(value(QStringLiteral("SELECT ID FROM T_REZ_KOPFEINHEIT WHERE ID=1")).isNull());

    units.Deleteentry(indexOf(units, "Stück"), -1);
    EXPECT_EQ(yieldOf(), (QList<qint32> {3, 3, 3, 3, 0}));
}

TEST_F(YieldUnits, FailedDeletionKeepsTheEntryAndTheRecipes)
{
    auto readOnly = dao::OpenDatabase(work, false, true);
    ASSERT_FALSE(readOnly->Updatable());
    clsRecipeUnit units;
    units.Init(*readOnly, false);
    units.setReadOnly(false);
    const qint32 count = units.Count();
    EXPECT_THROW(units.Deleteentry(1, 2), dao::Error);
    EXPECT_EQ(units.Count(), count);
    units.setReadOnly(true);
}

TEST_F(YieldUnits, DeletionRefusedHalfWayMovesNoRecipe)
{
    // The recipes move first; the table refuses the deletion after that.
    testing_support::execSqlite(work,
        "CREATE TRIGGER keep_units BEFORE DELETE ON T_REZ_KOPFEINHEIT "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    clsRecipeUnit &units = *GlobalRecipeUnits();
    units.setReadOnly(false);
    const qint32 portions = indexOf(units, "Portionen");
    EXPECT_THROW(units.Deleteentry(portions, 3), dao::Error);
    EXPECT_EQ(yieldOf(), (QList<qint32> {1, 1, 1, 1, 2}));
    EXPECT_EQ(units.Count(), 4);
    EXPECT_EQ(indexOf(units, "Portionen"), portions);
    testing_support::execSqlite(work, "DROP TRIGGER keep_units");
}

TEST_F(YieldUnits, DuplicateNamesAreRefusedInAnyLetterCase)
{
    clsRecipeUnit &units = *GlobalRecipeUnits();
    units.setReadOnly(false);
    const qint32 liter = indexOf(units, "Liter");
    for (const char *taken : {"stück", "STÜCK", " Kuchen ", "portionen"}) {
        EXPECT_EQ(units.NewEntry(QString::fromUtf8(taken), {}, {}), 0) << taken;
        EXPECT_FALSE(units.setUnitNameD(liter, QString::fromUtf8(taken))) << taken;
    }
    EXPECT_EQ(units.Count(), 4);
    EXPECT_EQ(units.UnitNameD(liter), "Liter");
}

TEST_F(YieldUnits, EntriesNeverSavedAreDroppedOnlyWithAMark)
{
    clsRecipeUnit &units = *GlobalRecipeUnits();
    units.setReadOnly(false);
    const qint32 a = units.NewEntry(QStringLiteral("Dose"), {}, {});
    const qint32 b = units.NewEntry(QStringLiteral("Flasche"), {}, {});
    const qint32 kept = units.NewEntry(QStringLiteral("Schale"), {}, {});
    units.Deleteentry(a, -1);
    units.Deleteentry(b, -1);
    units.Deleteentry(kept, 0);
    EXPECT_EQ(units.Count(), 7);
    units.RefreshDB();
    EXPECT_EQ(units.Count(), 5);
    EXPECT_EQ(units.UnitNameD(5), "Schale");
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPFEINHEIT")).toInt(), 5);
}

TEST_F(YieldUnits, SearchByNameOrId)
{
    clsRecipeUnit &units = *GlobalRecipeUnits();
    // a yield unit whose name is a number is found by name only
    ASSERT_TRUE(units.setUnitNameD(indexOf(units, "Kuchen"), QStringLiteral("3")));
    const struct {
        const char *text;
        bool byId;
        const char *expectedName; // nullptr: not found
    } cases[] = {
        {"SERVINGS", false, "Portionen"},
        {"servings ", false, nullptr},
        {"Pièces", false, "Stück"},
        {" 3 ", true, "Liter"},
        {"2.5", true, "Stück"}, // halves go to the even id
        {"3.5", true, "3"},
        {"9", true, nullptr},
        {"cake", true, "3"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const qint32 found = c.byId ? units.SearchID(text) : units.SearchName(text);
        if (!c.expectedName)
            EXPECT_EQ(found, -1) << c.text;
        else
            EXPECT_EQ(units.UnitNameD(found), QString::fromUtf8(c.expectedName)) << c.text;
    }
}

TEST_F(YieldUnits, ImportUpdateMapsByNameAndCreatesWhatIsMissing)
{
    const QString otherFile = makeWorkDatabase(QStringLiteral("other.db"));
    exec0(otherFile, QStringLiteral("DELETE FROM T_REZ_KOPFEINHEIT"));
    exec0(otherFile,
        QStringLiteral("INSERT INTO T_REZ_KOPFEINHEIT (ID,NameD,NameE,NameF) VALUES "
                       "(10,' PORTIONEN ','x','y')"));
    exec0(otherFile,
        QStringLiteral("INSERT INTO T_REZ_KOPFEINHEIT (ID,NameD,NameE,NameF) VALUES "
                       "(11,'Blech','tray','plaque')"));
    exec0(otherFile,
        QStringLiteral("INSERT INTO T_REZ_KOPFEINHEIT (ID,NameD,NameE,NameF) VALUES "
                       "(12,'','tin','boîte')"));
    auto other = dao::OpenDatabase(otherFile);
    clsRecipeUnit mapper;
    EXPECT_EQ(mapper.ImportUpdate(*other, db(), 10), 1);
    EXPECT_EQ(mapper.ImportUpdate(*other, db(), 12), 0);
    EXPECT_EQ(mapper.ImportUpdate(*other, db(), 99), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPFEINHEIT")).toInt(), 4);
    const qint32 created = mapper.ImportUpdate(*other, db(), 11);
    EXPECT_EQ(created, 5);
    EXPECT_EQ(value(QStringLiteral("SELECT NameF FROM T_REZ_KOPFEINHEIT WHERE ID=5")), "plaque");
}

TEST_F(YieldUnits, MissingTableIsAnError)
{
    auto bare = dao::CreateDatabase(path("bare.db"));
    clsRecipeUnit units;
    EXPECT_THROW(units.Init(*bare, true), dao::Error);
}
