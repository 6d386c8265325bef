/*
 * Checks what the program holds in memory once a work database is open: nutrient descriptors, food
 * groups, units and yield units. The fixture cases prepare a database file with plain SQL, set the
 * hooks they need and only then call openWork, because opening is what fills the global lists. The
 * results are read back through the recipes functions and the objects behind GlobalUnits and
 * GlobalRecipeUnits. In the two failure cases the showDBOpen hook opens a good database from
 * inside the opening that failed.
 */
#include "RecipeDbFixture.h"

#include "common/AppContext.h"

using namespace testing_support;
using interaction::vbOK;

namespace {

class GlobalData : public RecipeDbFixture {
protected:
    // Runs one statement over a connection of its own, so a file can be prepared whether or not it
    // is the work database. With dbFailOnError a failing statement raises an error instead of
    // letting the case go on without its rows.
    static void exec0(const QString &file, const QString &sql)
    {
        auto db = dao::OpenDatabase(file);
        db->Execute(sql, dao::dbFailOnError);
    }
};

} // namespace

TEST(NutrientUnit, TextAfterTheSlashIsCutOnlyBeforeAPositiveNumber)
{
    // The number after the slash decides: "mg/100 g" is cut to "mg", while "mg/0 g" and "kcal/kJ"
    // stay whole. Blanks around the remaining unit go too, so " g  /100g " gives "g".
    const struct {
        const char *stored, *shown;
    } cases[] = {
        {"mg/100 g", "mg"},
        {" g  /100g ", "g"},
        {"kcal/kJ", "kcal/kJ"},
        {"mg/0 g", "mg/0 g"},
        {"µg", "µg"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            recipes::NutrientUnitText(QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown))
            << c.stored;
}

TEST_F(GlobalData, OpeningFillsEveryGlobalInTheInterfaceLanguage)
{
    exec0(work,
        QStringLiteral("INSERT INTO T_BLS_FDESC (DINDEX,DKEY,DDESC,DDESCE,DDESCF,DDIM) "
                       "VALUES (8,' ZF ','Fett','','graisse','g')"));
    exec0(work,
        QStringLiteral(
            "INSERT INTO T_BLS_FDESC (DINDEX,DKEY,DDESC,DDIM) VALUES (3,'GCAL','kcal','')"));
    // Many descriptors are no reason to refuse the database.
    for (int i = 0; i < 210; ++i)
        exec0(work,
            QStringLiteral("INSERT INTO T_BLS_FDESC (DINDEX,DKEY,DDESC) VALUES (%1,'N%1','x')")
                .arg(100 + i));
    dao::Database *attachedTo = nullptr;
    recipes::globalDataHooks().attachActiveBook = [&](dao::Database &d) { attachedTo = &d; };

    const struct {
        const char *letter, *protein, *fat, *bread;
    } languages[] = {
        {"D", "Eiweiß", "Fett", "Brot"},
        {"E", "Protein", "Fett", "Bread"}, // an empty English text falls back to German
        {"F", "Eiweiß", "graisse", "Brot"},
        {"S", "Eiweiß", "Fett", "Brot"}, // no Spanish descriptor column
        {"Q", "Eiweiß", "Fett", "Brot"}, // a letter nobody knows
    };
    for (const auto &l : languages) {
        // The letter must be in place before openWork, which loads the texts for it. The same file
        // is opened again for each row, so a list left over from the previous language would show.
        appContext().LanguageLetter = QString::fromLatin1(l.letter);
        openWork(work);
        ASSERT_NE(database::WorkDatabase(), nullptr) << l.letter;
        const auto &nutrients = recipes::NutrientDescriptors();
        // 212 is the 210 rows of the loop, the fat row and the protein descriptor already in the
        // fixture's file. The GCAL row is not among them.
        ASSERT_EQ(nutrients.size(), 212) << l.letter;
        EXPECT_EQ(nutrients[0].DDesc.trimmed(), QString::fromUtf8(l.protein)) << l.letter;
        EXPECT_EQ(nutrients[1].DDesc, QString::fromUtf8(l.fat)) << l.letter;
        // Each entry is the key padded with blanks to ten characters, followed by the description:
        // "B" and nine blanks, then "Brot".
        EXPECT_EQ(recipes::FoodTreeList(),
            QStringList {QStringLiteral("B         ") + QString::fromUtf8(l.bread)})
            << l.letter;
    }
    const auto &fat = recipes::NutrientDescriptors()[1];
    EXPECT_EQ(fat.DIndex, 8);
    // Stored as ' ZF ' with blanks on both sides, and read trimmed.
    EXPECT_EQ(fat.DKey, "ZF");
    EXPECT_EQ(recipes::NutrientDescriptors()[0].DDim, "g");
    EXPECT_EQ(attachedTo, database::WorkDatabase());
    ASSERT_NE(GlobalUnits(), nullptr);
    EXPECT_GT(GlobalUnits()->Count(), 0);
    EXPECT_TRUE(GlobalUnits()->Writable());
    ASSERT_NE(GlobalRecipeUnits(), nullptr);
    EXPECT_GT(GlobalRecipeUnits()->Count(), 0);
}

TEST_F(GlobalData, SwitchingDatabasesRenewsUnitsAndYieldUnits)
{
    const QString second = makeWorkDatabase(QStringLiteral("second.db"));
    exec0(work,
        QStringLiteral(
            "INSERT INTO T_BLS_FDESC (DINDEX,DKEY,DDESC) VALUES (40,'NUR1','Nur in eins')"));
    exec0(work,
        QStringLiteral("INSERT INTO T_BLS_TREE (BLSKEY,BLSDesc) VALUES ('X1','Nur in eins')"));
    exec0(second,
        QStringLiteral(
            "INSERT INTO T_BLS_FDESC (DINDEX,DKEY,DDESC) VALUES (41,'NUR2','Nur in zwei')"));
    exec0(second,
        QStringLiteral("INSERT INTO T_BLS_TREE (BLSKEY,BLSDesc) VALUES ('X2','Nur in zwei')"));
    QStringList attachedTo;
    recipes::globalDataHooks().attachActiveBook = [&](dao::Database &d) { attachedTo << d.Name(); };
    // Reads the descriptors anew at each call, so the same helper serves before and after the
    // switch.
    const auto nutrientKeys = [] {
        QStringList keys;
        for (const auto &n : recipes::NutrientDescriptors())
            keys << n.DKey;
        return keys;
    };
    // Leaves the second database with three units and, after the next two statements, one yield
    // unit, so that its counts differ from those of the first.
    exec0(second, QStringLiteral("DELETE FROM T_UNIT WHERE ID>3"));
    exec0(second, QStringLiteral("DELETE FROM T_REZ_KOPFEINHEIT"));
    exec0(second,
        QStringLiteral("INSERT INTO T_REZ_KOPFEINHEIT (ID,NameD,NameE,NameF) VALUES "
                       "(1,'Gramm','gram','gramme')"));

    openWork(work);
    EXPECT_TRUE(nutrientKeys().contains(QStringLiteral("NUR1")));
    EXPECT_TRUE(recipes::FoodTreeList().contains(QStringLiteral("X1        Nur in eins")));
    const qint32 firstUnits = GlobalUnits()->Count();
    // Without more than three units and more than one yield unit here, the counts checked after
    // the switch could also come from tables that were never renewed.
    ASSERT_GT(firstUnits, 3);
    ASSERT_GT(GlobalRecipeUnits()->Count(), 1);
    // A change the first table never saved must not land in the second database.
    GlobalUnits()->setUnitLongD(1, QStringLiteral("Gramm (alt)"));

    openWork(second);
    EXPECT_EQ(database::WorkDatabase()->Name(), second);
    // Nutrients, food groups and the active cookbook belong to the second database now.
    EXPECT_FALSE(nutrientKeys().contains(QStringLiteral("NUR1")));
    EXPECT_TRUE(nutrientKeys().contains(QStringLiteral("NUR2")));
    EXPECT_FALSE(recipes::FoodTreeList().contains(QStringLiteral("X1        Nur in eins")));
    EXPECT_TRUE(recipes::FoodTreeList().contains(QStringLiteral("X2        Nur in zwei")));
    // Exactly one attachment per opening, in the order of the openings.
    EXPECT_EQ(attachedTo, (QStringList {work, second}));
    EXPECT_EQ(GlobalUnits()->Count(), 3);
    EXPECT_EQ(GlobalUnits()->UnitLongD(1), "Gramm");
    ASSERT_EQ(GlobalRecipeUnits()->Count(), 1);
    // The inserted row names no compatible unit, yet 1 is expected for it.
    EXPECT_EQ(GlobalRecipeUnits()->UnitCompatible(1), 1);
    // Looks into the file through a separate read-only connection, since GlobalUnits shows only
    // the table in memory and not what was written.
    auto check = dao::OpenDatabase(second, false, true);
    auto rs = check->OpenRecordset(QStringLiteral("SELECT UnitNameD FROM T_UNIT WHERE ID=1"));
    EXPECT_EQ(rs->Fields(0).Value().toString(), "Gramm");
}

TEST_F(GlobalData, EmptyUnitTableIsReportedAndTheChooserOffered)
{
    const QString empty = makeWorkDatabase(QStringLiteral("empty.db"));
    exec0(empty, QStringLiteral("DELETE FROM T_UNIT"));
    int chooserShown = 0;
    // Called while openWork(empty) is still running, so the good database is opened inside the
    // failed opening. The outer call must not undo that result when it returns.
    database::openingHooks().showDBOpen = [&](bool startup) {
        ++chooserShown;
        EXPECT_TRUE(startup);
        openWork(work); // the user picks a good database
    };
    ScriptedAnswerer user;
    user.answer(vbOK);
    openWork(empty);
    // One question in all: the nested opening of the good database must ask nothing. The assertion
    // also guards the access to the first entry below.
    ASSERT_EQ(user.asked().size(), 1);
    const QString message = user.asked()[0].text;
    // Only the beginning, a middle sentence and the end are compared; the name of the area, which
    // follows the opening quote, is left open here.
    EXPECT_TRUE(
        message.startsWith(QStringLiteral("Beim Verarbeiten der globalen Daten, Bereich \"")));
    EXPECT_TRUE(message.contains(QStringLiteral("Daten fehlen oder sind uninitialisiert.")));
    EXPECT_TRUE(message.endsWith(QStringLiteral("nicht als Arbeitsdatenbank verwendet werden !")));
    EXPECT_EQ(user.asked()[0].icon(), interaction::vbCritical);
    EXPECT_EQ(chooserShown, 1);
    ASSERT_NE(database::WorkDatabase(), nullptr);
    EXPECT_EQ(database::WorkDatabase()->Name(), work);
    EXPECT_GT(GlobalUnits()->Count(), 0);
}

TEST_F(GlobalData, MissingFoodTreeNamesItsArea)
{
    const QString noTree = makeWorkDatabase(QStringLiteral("notree.db"));
    // The units stay in place, so the food tree is the part that fails and its name must appear,
    // in quotes, in the message.
    exec0(noTree, QStringLiteral("DELETE FROM T_BLS_TREE"));
    database::openingHooks().showDBOpen = [&](bool) { openWork(work); };
    ScriptedAnswerer user;
    user.answer(vbOK);
    openWork(noTree);
    ASSERT_EQ(user.asked().size(), 1);
    EXPECT_TRUE(user.asked()[0].text.contains(QStringLiteral("\"BLS Tree\"")));
}
