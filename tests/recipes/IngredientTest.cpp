/*
 * Checks a recipe's ingredient line: splitting a text into name and processing, turning a line
 * into a heading or a recipe link, converting amounts between unit systems, and reading and saving
 * stored lines. The fixture adds a unit with ID 90 and opens the work database again, so that the
 * line objects find it. The amount kept in the database and the amount shown are separate values,
 * joined by the unit's factors, the display flags, the language letter and the program-wide
 * EditMasse setting.
 */
#include "RecipeDbFixture.h"

#include "common/AppContext.h"
#include "common/ProgramGlobals.h"
#include "recipes/ClIngredient.h"

using namespace testing_support;

namespace {

class Ingredient : public RecipeDbFixture {
protected:
    void SetUp() override
    {
        // The base class goes first, and the database is opened before the insert that works on
        // it.
        RecipeDbFixture::SetUp();
        openWork(work);
        ASSERT_NE(database::WorkDatabase(), nullptr);
        // A unit with both factors, so every display path shows.
        exec(QStringLiteral(
            "INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD,UnitShortUK,UnitNameUK,"
            "UnitShortUS,UnitNameUS,ConvMetrisch,ConvMetrischUS,Unscaled,NoFractionOnScale) "
            "VALUES (90,'UZ','Unze','oz','ounce','fl oz','fluid ounce',28.35,2,0,0)"));
        // The units are loaded when a database is opened, so the new row is seen only after a
        // second opening.
        openWork(work);
    }
    void TearDown() override
    {
        // Both settings are global to the process. Reset here, they do not leak into later cases
        // even when an assertion ends a test early.
        appContext().LanguageLetter = QStringLiteral("D");
        programGlobals().Settings.EditMasse = 0;
        RecipeDbFixture::TearDown();
    }
};

} // namespace

TEST_F(Ingredient, NameProcessingAndHeadings)
{
    ClIngredient l;
    // With no processing set yet, the text is split at the first semicolon only; later ones stay
    // in the processing.
    l.setIngredient(QStringLiteral("Zwiebel; fein; gehackt"));
    EXPECT_EQ(l.Ingredient(), "Zwiebel");
    EXPECT_EQ(l.Verarbeitung(), "fein; gehackt");
    EXPECT_EQ(l.ZutatVerarbeitung(), "Zwiebel; fein; gehackt");
    l.setIngredient(QStringLiteral("Lauch; roh"));
    EXPECT_EQ(l.Ingredient(), "Lauch; roh"); // processing already set: the whole text is the name
    // Clearing the name moves the processing up in its place, whole and without splitting it
    // again.
    l.setIngredient(QString());
    EXPECT_EQ(l.Ingredient(), "fein; gehackt");
    EXPECT_EQ(l.Verarbeitung(), "");

    // Gives the line a unit, an amount, a food link and a processing, so that the clearing done by
    // setTrennzeile can be seen.
    l.setEinheitID(4);
    l.setMenge(Currency(3));
    l.setBLSid(QStringLiteral("17"));
    l.setVerarbeitung(QStringLiteral("gewürfelt"));
    l.setTrennzeile(QStringLiteral("Für die Soße"));
    EXPECT_TRUE(l.IsTrenner());
    EXPECT_EQ(l.EinheitID(), 0);
    EXPECT_EQ(l.Menge(), Currency(0));
    EXPECT_EQ(l.BLSid(), "");
    EXPECT_EQ(l.Verarbeitung(), "");
    // An empty heading turns the line back into an ingredient, with the old heading text as its
    // name.
    l.setTrennzeile(QString());
    EXPECT_FALSE(l.IsTrenner());
    EXPECT_EQ(l.Ingredient(), "Für die Soße");

    l.setIsRecipeID(12);
    EXPECT_TRUE(l.IsRecipe());
    EXPECT_EQ(l.BLSid(), "12");
    // Zero ends the recipe link but leaves the number in BLSid.
    l.setIsRecipeID(0);
    EXPECT_EQ(l.IsRecipeID(), 0);
    EXPECT_EQ(l.BLSid(), "12");

    l.setZubereitung(QStringLiteral("kalt stellen"));
    EXPECT_TRUE(l.IsGegliedert());
    // Taking the flag away also deletes the preparation text that had set it.
    l.setIsGegliedert(false);
    EXPECT_EQ(l.Zubereitung(), "");
}

TEST_F(Ingredient, AmountsFollowTheUnitSystem)
{
    // stored amount, display flags, language letter, shown amount, unit text
    const struct {
        const char *stored;
        // 2 shows metric, 4 US and 8 UK; 16 added to one of them picks the short unit name, and 1
        // follows the program-wide setting. Stored 2 gives 2 * 28.35 = 56.7 metric and 2 * 2 = 4
        // US, while UK leaves it at 2. Letter E shows the UK unit even with flag 2.
        qint32 flags;
        const char *letter;
        const char *shown;
        const char *unit;
    } cases[] = {
        {"2", 2, "D", "56.7", "Unze"},
        {"2", 2 | 16, "D", "56.7", "UZ"},
        {"2", 8, "D", "2", "ounce"},
        {"2", 4, "D", "4", "fluid ounce"},
        {"2", 1, "D", "56.7", "Unze"}, // the program-wide default: metric
        {"2", 2, "E", "2", "ounce"},
        {"1.2345", 8, "D", "1.235", "ounce"},
        {"1.2344", 8, "D", "1.234", "ounce"},
        {"1.9995", 8, "D", "2", "ounce"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " " + std::to_string(c.flags) + c.letter);
        appContext().LanguageLetter = QString::fromLatin1(c.letter);
        ClIngredient l;
        l.setEinheitID(90);
        Currency stored;
        ASSERT_TRUE(Currency::parse(QString::fromLatin1(c.stored), &stored));
        l.setOrgMeasurement(stored);
        l.setConvtype(c.flags);
        // Shown amounts are rounded to three decimals with halves going up: 1.2345 becomes 1.235,
        // 1.2344 becomes 1.234, and 1.9995 carries over to a plain 2.
        EXPECT_EQ(l.Menge().toString(), QString::fromLatin1(c.shown));
        EXPECT_EQ(l.EinheitTxt(), QString::fromUtf8(c.unit));
    }
    appContext().LanguageLetter = QStringLiteral("D");
    programGlobals().Settings.EditMasse = 2; // US
    ClIngredient us;
    us.setEinheitID(90);
    // An amount entered under the US setting is divided by the US factor before it is kept: 3 / 2
    // = 1.5. Reading it with flag 1 multiplies again and gives 3.
    us.setMenge(Currency(3));
    EXPECT_EQ(us.OrgMeasurement().toString(), "1.5");
    us.setConvtype(1);
    EXPECT_EQ(us.Menge(), Currency(3));
    us.setEinheitPtr(0);
    // Position 0 means no unit, and the ID then becomes -1, not the 0 that a heading leaves.
    EXPECT_EQ(us.EinheitID(), -1);
    EXPECT_EQ(us.EinheitPtr(), 0);
    EXPECT_EQ(us.EinheitTxt(), "");
}

TEST_F(Ingredient, LinesOfARecipeAreReadInPositionOrderAndWrittenBack)
{
    exec(QStringLiteral(
        "INSERT INTO T_BLS_KEY (ID,SBLS,ST,STE) VALUES (55,'B123456','Roggenbrot','rye bread')"));
    const char *rows[] = {
        "(3,3,0,2.5,90,'Mehl',0,55,'gesiebt',NULL)",
        "(3,1,-1,0,0,'  Teig  ',0,0,'',NULL)",
        "(3,2,0,1,NULL,'Hefe',0,NULL,'','in Milch lösen')",
        "(3,4,-1,0,0,'',0,0,'',NULL)",
        "(3,5,0,1,0,'Grundteig',-1,17,'',NULL)",
    };
    for (const char *row : rows)
        exec(QStringLiteral(
                 "INSERT INTO T_REZ_ZUTAT (ID,No,ZutTrenner,ZutAnz,ZutEinh,ZutText,ZutRezept,"
                 "ZutBLSID,ZutVerarbeitung,ZutZubereitung) VALUES ")
            + QString::fromUtf8(row));
    ClIngredient reader;
    EXPECT_EQ(reader.FindRecipeIngredientCount(3), 5);
    EXPECT_EQ(reader.FindMaxRecipeIngredient(3), 5);
    EXPECT_FALSE(reader.FindFirstRecipeIngredient(4));
    // One reader serves every line: nothing of a line stays with the next.
    QStringList seen;
    // FindFirstRecipeIngredient loads the first line and each further call the next one into the
    // same object, until false ends the loop.
    for (bool more = reader.FindFirstRecipeIngredient(3); more;
         more = reader.FindNextRecipeIngredient())
        seen << QStringLiteral("%1:%2:%3:%4")
                    .arg(reader.IngredNo())
                    .arg(reader.IsTrenner() ? reader.Trennzeile() : reader.Ingredient(),
                        reader.EinheitTxt(), reader.ZutatVerarbeitung());
    EXPECT_EQ(seen,
        (QStringList {"1:Teig::Teig", "2:Hefe::Hefe", "3:Mehl:Unze:Mehl; gesiebt",
            "4:::", "5:Grundteig::Grundteig"}));
    EXPECT_FALSE(reader.FindNextRecipeIngredient());
    EXPECT_TRUE(reader.IsRecipe());
    EXPECT_EQ(reader.IsRecipeID(), 17);

    ClIngredient flour;
    ASSERT_TRUE(flour.LoadByID(3, 3));
    EXPECT_EQ(flour.EinheitID(), 90);
    EXPECT_EQ(flour.OrgMeasurement().toString(), "2.5");
    // The line stores only the number 55; code and text come from the matching row in T_BLS_KEY.
    EXPECT_EQ(flour.BLSCode(), "B123456");
    EXPECT_EQ(flour.BLSText(), "Roggenbrot");
    EXPECT_FALSE(flour.IsChanged());
    ClIngredient yeast;
    ASSERT_TRUE(yeast.LoadByID(3, 2));
    // A NULL unit reads as 0 and a NULL food link as an empty text.
    EXPECT_EQ(yeast.EinheitID(), 0);
    EXPECT_EQ(yeast.BLSid(), "");
    EXPECT_TRUE(yeast.IsGegliedert());

    // Written back unchanged, the stored amount stays exact; a food code becomes its link.
    flour.setVerarbeitung(QString(80, u'v')); // longer than its column: cut, not refused
    flour.Save();
    EXPECT_EQ(
        value(QStringLiteral("SELECT ZutAnz FROM T_REZ_ZUTAT WHERE ID=3 AND No=3")).toDouble(),
        2.5);
    EXPECT_EQ(value(QStringLiteral("SELECT ZutVerarbeitung FROM T_REZ_ZUTAT WHERE ID=3 AND No=3"))
                  .toString()
                  .size(),
        64);
    ClIngredient byCode;
    byCode.setBLSid(QStringLiteral("B123456"));
    // A food code is looked up and replaced by the ID of its row.
    EXPECT_EQ(byCode.BLSid(), "55");
    // The quotes count as part of the code searched for, so no food matches and the code stays
    // empty.
    byCode.setBLSid(QStringLiteral("x' OR '1'='1"));
    EXPECT_EQ(byCode.BLSCode(), "");
}
