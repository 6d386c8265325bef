// The nutrient calculation without windows: ingredient lines turned into grams, unit sizes
// learned into the food table, and the nutrient table's sums, modes, pruning and printout.
#include "NutritionTestDb.h"

#include "common/AppContext.h"
#include "common/GoldenFile.h"
#include "common/PdfText.h"
#include "common/ResText.h"
#include "database/NutrientColumns.h"
#include "nutrition/IngredientGrams.h"
#include "nutrition/IngredientWords.h"
#include "nutrition/NutrientTable.h"
#include "platform/printing/PrintCanvas.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClUnit.h"

using namespace testing_support;
using nutrition::GramState;

namespace {

constexpr qint32 kSpoon = 5; // EL, no nutrient scale
constexpr qint32 kKilo = 7; // kg: 1000 g
constexpr qint32 kPinch = 77; // Prise: no nutrient scale
constexpr qint32 kMl = 25;
constexpr qint32 kGram = 31;

class NutrientCalc : public FoodDbFixture {
protected:
    void SetUp() override
    {
        FoodDbFixture::SetUp();
        if (!db)
            return;
        unit(kSpoon, "EL", "Esslöffel", 0, 0);
        unit(kKilo, "kg", "Kilogramm", kGram, 1000);
        unit(kMl, "ml", "Milliliter", kMl, 1);
        unit(kGram, "g", "Gramm", kGram, 1);
        unit(kPinch, "Prise", "Prise", 0, 0);
        auto units = std::make_unique<ClUnit>();
        units->SetDB(*db);
        SetGlobalUnits(std::move(units));
        database::AddNutrientColumns(*db,
            {QStringLiteral("ZW"), QStringLiteral("ZE"), QStringLiteral("ENERCC"),
                QStringLiteral("MNA"), QStringLiteral("VITC")});
        // Zucker: 1 EL = 12.5 g; Ei: 60 g per piece; Wachtelei: no grams per piece.
        food(1, "S100000", QStringLiteral("Zucker"));
        values("S100000", "0", "0.1", "0", "405", "1", "0");
        pairs(1, kSpoon, 12.5, 0, 0);
        food(2, "E111000", QStringLiteral("Hühnerei"));
        values("E111000", "60", "74.5", "12.9", "154", "144", "0");
        food(3, "E211000", QStringLiteral("Wachtelei"));
        values("E211000", "", "74", "13", "158", "141", "");
        food(4, "G100000", QStringLiteral("Zitrone"));
        values("G100000", "100", "90", "0.7", "35", "2", "53000");
    }
    void TearDown() override
    {
        SetGlobalUnits(nullptr);
        FoodDbFixture::TearDown();
    }
    // A unit with its nutrient scale; the German view shows its amount times shownFactor (a cup
    // shown as millilitres).
    void unit(qint32 id, const char *shortName, const char *name, qint32 scaleTo, double factor,
        double shownFactor = 1)
    {
        db->Execute(QStringLiteral("INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD,UnitShortUK,"
                                   "UnitNameUK,NaehrScaleIndex,NaehrScaleValue,ConvMetrisch,"
                                   "ConvMetrischUS) VALUES (%1,%2,%3,%2,%3,%4,%5,%6,1)")
                        .arg(id)
                        .arg(dao::SqlQuote(QString::fromUtf8(shortName)),
                            dao::SqlQuote(QString::fromUtf8(name)))
                        .arg(scaleTo)
                        .arg(factor)
                        .arg(shownFactor),
            dao::dbFailOnError);
    }
    // Grams per piece, water, protein (g), energy (kcal), sodium (mg), vitamin C (µg).
    void values(const char *code, const char *gp, const char *zw, const char *ze, const char *kcal,
        const char *mna, const char *vitc)
    {
        auto v = [](const char *s) { return *s ? QString::fromLatin1(s) : QStringLiteral("Null"); };
        db->Execute(QStringLiteral("INSERT INTO T_BLS_DAT (SBLS,GP,ZW,ZE,ENERCC,MNA,VITC) VALUES "
                                   "(%1,%2,%3,%4,%5,%6,%7)")
                        .arg(dao::SqlQuote(QString::fromLatin1(code)), v(gp), v(zw), v(ze), v(kcal),
                            v(mna), v(vitc)),
            dao::dbFailOnError);
    }
    void pairs(qint32 id, qint32 u1, double g1, qint32 u2, double g2)
    {
        db->Execute(QStringLiteral("UPDATE T_BLS_KEY SET ProduktStandardEinheit=%1, "
                                   "ProduktStandardMenge=%2, ProduktAlternativEinheit=%3, "
                                   "ProduktAlternativMenge=%4 WHERE ID=%5")
                        .arg(u1)
                        .arg(g1)
                        .arg(u2)
                        .arg(g2)
                        .arg(id),
            dao::dbFailOnError);
    }
    nutrition::GramLine convert(
        const char *amount, qint32 unitId, qint32 foodId, bool heading = false)
    {
        ClIngredient line;
        line.SetDB(*db);
        if (heading) {
            line.setTrennzeile(QStringLiteral("Teig"));
        } else {
            Currency c;
            if (*amount)
                Currency::parse(QString::fromLatin1(amount), &c);
            line.setMenge(c);
            line.setEinheitID(unitId);
            line.setIngredient(QStringLiteral("Zutat"));
            if (foodId)
                line.setBLSid(QString::number(foodId));
        }
        return nutrition::ConvertIngredientLine(
            *db, line, *GlobalUnits(), nutrition::BaseUnitsOf(*GlobalUnits()));
    }
    nutrition::BaseUnits base() { return nutrition::BaseUnitsOf(*GlobalUnits()); }
    QList<nutrition::NutrientColumn> columns() const
    {
        return {{QStringLiteral("Energie (Kilokalorien)"), QStringLiteral("ENERCC"),
                    QStringLiteral("kcal")},
            {QStringLiteral("Wasser"), QStringLiteral("ZW"), QStringLiteral("g")},
            {QStringLiteral("Protein"), QStringLiteral("ZE"), QStringLiteral("g")},
            {QStringLiteral("Natrium"), QStringLiteral("MNA"), QStringLiteral("mg")},
            {QStringLiteral("Vitamin C"), QStringLiteral("VITC"), QStringLiteral("µg")}};
    }
    QStringList shown(const nutrition::NutrientTable &t) const
    {
        QStringList out;
        for (const auto &row : t.Rows())
            out << row.Group + u'/' + row.Key + u'=' + t.ValueText(row);
        return out;
    }
};

TEST_P(NutrientCalc, LinesBecomeGramsOnlyWhereAWeightIsKnown)
{
    struct Case {
        const char *what;
        const char *amount;
        qint32 unit;
        qint32 food;
        const char *grams;
        qint32 unitAfter;
        GramState state;
    };
    const Case cases[] = {
        {"standard pair", "2", kSpoon, 1, "25", kGram, GramState::Grams},
        {"empty amount counts one", "", kSpoon, 1, "12.5", kGram, GramState::Grams},
        {"grams per piece", "3", 0, 2, "180", kGram, GramState::Grams},
        // Grams without a food are not summed: they are marked and said so.
        {"millilitres stay", "500", kMl, 0, "500", kMl, GramState::NoFood},
        {"nutrient scale", "1", kKilo, 0, "1000", kGram, GramState::NoFood},
        {"nutrient scale with food", "1", kKilo, 3, "1000", kGram, GramState::Grams},
        // Without grams per piece, 3 eggs are not 3 g: the line keeps its pieces.
        {"no grams per piece", "3", 0, 3, "3", 0, GramState::NoGrams},
        // A unit without a scale no longer becomes 0 without a word.
        {"unit without scale", "2", kPinch, 0, "2", kPinch, GramState::NoGrams},
        {"spoon of a food without pair", "2", kSpoon, 4, "2", kSpoon, GramState::NoGrams},
        {"nothing at all", "", 0, 0, "0", 0, GramState::Empty},
    };
    for (const Case &c : cases) {
        const nutrition::GramLine g = convert(c.amount, c.unit, c.food);
        Currency expected;
        Currency::parse(QString::fromLatin1(c.grams), &expected);
        EXPECT_EQ(g.Amount, expected) << c.what;
        EXPECT_EQ(g.UnitID, c.unitAfter) << c.what;
        EXPECT_EQ(nutrition::StateOf(g, base()), c.state) << c.what;
    }
    EXPECT_EQ(nutrition::StateOf(convert("", 0, 0, true), base()), GramState::Empty);
    // A unit that is gone from the unit table keeps the line as it is, marked.
    {
        ClIngredient line;
        line.SetDB(*db);
        line.setMenge(Currency(2));
        line.setEinheitID(kPinch);
        db->Execute(QStringLiteral("DELETE FROM T_UNIT WHERE ID=%1").arg(kPinch));
        ClUnit fewer;
        fewer.SetDB(*db);
        const nutrition::GramLine g
            = nutrition::ConvertIngredientLine(*db, line, fewer, nutrition::BaseUnitsOf(fewer));
        EXPECT_EQ(g.Amount, Currency(2));
        EXPECT_EQ(g.UnitID, kPinch);
        EXPECT_EQ(nutrition::StateOf(g, base()), GramState::NoGrams);
    }
    // The second pair is compared with the unit the first one left: (g, 1) changes nothing.
    pairs(1, kSpoon, 12.5, kGram, 1);
    EXPECT_EQ(convert("2", kSpoon, 1).Amount, Currency(25));
}

// Cups shown as millilitres and ounces shown as grams (the German view of an English recipe)
// count from their own amount: their scale and the food's unit sizes are per cup and per ounce.
TEST_P(NutrientCalc, LinesShownInAnotherUnitCountTheirOwnAmount)
{
    constexpr qint32 kCup = 38, kOunce = 35;
    unit(kCup, "ml", "Milliliter", kMl, 250, 250);
    unit(kOunce, "g", "Gramm", kGram, 28.3495, 28.3495);
    GlobalUnits()->SetDB(*db);
    pairs(4, kOunce, 28.35, 0, 0); // Zitrone: 1 oz = 28.35 g
    struct Case {
        const char *what;
        const char *stored;
        qint32 unit;
        qint32 food;
        const char *shown;
        const char *counted;
        qint32 unitAfter;
        double gramsPerUnit; // learned from 100 g corrected
    } cases[] = {
        {"cup by its scale", "1", kCup, 0, "250", "250", kMl, 100},
        {"ounces by the food's size", "8", kOunce, 4, "226.796", "226.8", kGram, 12.5},
        {"ounces by their scale", "2", kOunce, 0, "56.699", "56.699", kGram, 50},
    };
    for (const Case &c : cases) {
        ClIngredient line;
        line.SetDB(*db);
        line.setEinheitID(c.unit);
        line.setIngredient(QStringLiteral("Zutat"));
        if (c.food)
            line.setBLSid(QString::number(c.food));
        Currency stored, shown, counted;
        Currency::parse(QString::fromLatin1(c.stored), &stored);
        Currency::parse(QString::fromLatin1(c.shown), &shown);
        Currency::parse(QString::fromLatin1(c.counted), &counted);
        line.setOrgMeasurement(stored);
        line.setConvtype(line.Convtype());
        ASSERT_EQ(line.Menge(), shown) << c.what; // what the recipe shows
        const nutrition::GramLine g
            = nutrition::ConvertIngredientLine(*db, line, *GlobalUnits(), base());
        EXPECT_EQ(g.Amount, counted) << c.what;
        EXPECT_EQ(g.UnitID, c.unitAfter) << c.what;
        EXPECT_DOUBLE_EQ(100 / nutrition::AmountInOwnUnit(line).toDouble(), c.gramsPerUnit)
            << c.what;
    }
}

TEST_P(NutrientCalc, LearnedUnitSizeConvertsTheNextCalculation)
{
    EXPECT_EQ(nutrition::StateOf(convert("2", kSpoon, 4), base()), GramState::NoGrams);
    ASSERT_TRUE(nutrition::LearnUnitPair(*db, 4, nutrition::UnitPair::Alternative, kSpoon, 15));
    const nutrition::FoodUnitPairs p = nutrition::ReadFoodUnitPairs(*db, 4);
    EXPECT_EQ(p.AlternativeUnit, kSpoon);
    EXPECT_DOUBLE_EQ(p.AlternativeGrams, 15);
    EXPECT_EQ(p.StandardUnit, 0);
    EXPECT_EQ(convert("2", kSpoon, 4).Amount, Currency(30));
    // Nothing is written for a missing food or a size that is not above 0.
    EXPECT_FALSE(nutrition::LearnUnitPair(*db, 99, nutrition::UnitPair::Standard, kSpoon, 15));
    EXPECT_FALSE(nutrition::LearnUnitPair(*db, 4, nutrition::UnitPair::Standard, kSpoon, 0));
    EXPECT_EQ(nutrition::ReadFoodUnitPairs(*db, 4).StandardUnit, 0);
    // A line without an amount of its own cannot teach a size.
    ClIngredient line;
    line.SetDB(*db);
    line.setEinheitID(kSpoon);
    const auto corrected = [](qint32 unit) {
        nutrition::GramLine g;
        g.Amount = Currency(30);
        g.UnitID = unit;
        g.FoodKey = QStringLiteral("4");
        return g;
    };
    EXPECT_FALSE(nutrition::CanLearnFrom(corrected(kGram), line, base()));
    line.setMenge(Currency(2));
    EXPECT_TRUE(nutrition::CanLearnFrom(corrected(kGram), line, base()));
    EXPECT_TRUE(nutrition::CanLearnFrom(corrected(kMl), line, base()));
    EXPECT_FALSE(nutrition::CanLearnFrom(corrected(kSpoon), line, base()));
}

// A heaped spoon weighs the food's level spoon, a learned one too, times the food's shipped
// heaped over level figure (flour: 15 g over 7.8 g); a food without a heaped figure takes
// half as much again.
TEST_P(NutrientCalc, AHeapedSpoonScalesTheLevelSpoonTheFoodHas)
{
    food(7, "C214100", QStringLiteral("Weizen Mehl, Type 405"));
    values("C214100", "", "13.6", "10.5", "348", "2", "0");
    pairs(7, kSpoon, 7.8, 0, 0);
    const auto heaped = [this](qint32 foodId) {
        ClIngredient line;
        line.SetDB(*db);
        line.setMenge(Currency(2));
        line.setIngredient(QStringLiteral("gehäufte EL Zutat"));
        line.setBLSid(QString::number(foodId));
        return nutrition::ConvertIngredientLine(*db, line, *GlobalUnits(), base())
            .Amount.toDouble();
    };
    EXPECT_DOUBLE_EQ(heaped(7), 30);
    ASSERT_TRUE(nutrition::LearnUnitPair(*db, 7, nutrition::UnitPair::Standard, kSpoon, 10.4));
    EXPECT_DOUBLE_EQ(heaped(7), 40);
    EXPECT_DOUBLE_EQ(heaped(1), 37.5); // Zucker of the fixture: 12.5 g level
}

// What the words of a line say: the weight it writes and whose it is, the size of its pieces,
// how full its spoons are and where its unit word stands.
TEST(IngredientWords, WeightSizeAndSpoonOfTheText)
{
    using nutrition::PieceSize;
    using nutrition::SpoonFill;
    const struct {
        const char *text;
        double amount;
        bool volume;
        bool perPiece;
        PieceSize size;
        SpoonFill fill;
        const char *unitWord; // what the text holds from the unit word on; "" none said
    } cases[] = {
        {"Dose Mais (285 g)", 285, false, false, PieceSize::Unsaid, SpoonFill::Unsaid, ""},
        {"Tomaten (ca. 500 g)", 500, false, false, PieceSize::Unsaid, SpoonFill::Unsaid, ""},
        {"Hähnchenbrustfilets à 150 g", 150, false, true, PieceSize::Unsaid, SpoonFill::Unsaid, ""},
        {"Putenschnitzel von je 120 g", 120, false, true, PieceSize::Unsaid, SpoonFill::Unsaid, ""},
        {"Zucchini (zu 300 g)", 300, false, true, PieceSize::Unsaid, SpoonFill::Unsaid, ""},
        {"Filets, 150g pro Stück", 150, false, true, PieceSize::Unsaid, SpoonFill::Unsaid, ""},
        {"Hähnchen (ca. 1,2 kg)", 1200, false, false, PieceSize::Unsaid, SpoonFill::Unsaid, ""},
        {"Glas (370 ml) Rotkohl", 370, true, false, PieceSize::Unsaid, SpoonFill::Unsaid, ""},
        {"Kartoffeln (300-400 g)", 350, false, false, PieceSize::Unsaid, SpoonFill::Unsaid, ""},
        {"Milch (1/2 l)", 500, true, false, PieceSize::Unsaid, SpoonFill::Unsaid, ""},
        {"Mehl Type 405", 0, false, false, PieceSize::Unsaid, SpoonFill::Unsaid, ""},
        {"Ingwer (ca. 2 cm)", 0, false, false, PieceSize::Unsaid, SpoonFill::Unsaid, ""},
        {"Eier (Größe M)", 0, false, false, PieceSize::Medium, SpoonFill::Unsaid, ""},
        {"Eier Gr. L", 0, false, false, PieceSize::Large, SpoonFill::Unsaid, ""},
        {"Zwiebeln, mittelgroß", 0, false, false, PieceSize::Medium, SpoonFill::Unsaid, ""},
        {"kl. Zwiebeln", 0, false, false, PieceSize::Small, SpoonFill::Unsaid, "Zwiebeln"},
        {"kleine Dose Mais", 0, false, false, PieceSize::Small, SpoonFill::Unsaid, "Dose Mais"},
        {"gehäufter EL Mehl", 0, false, false, PieceSize::Unsaid, SpoonFill::Heaped, "EL Mehl"},
        {"gestr. TL Salz", 0, false, false, PieceSize::Unsaid, SpoonFill::Level, "TL Salz"},
        // "geh." before anything but a spoon is "gehackt".
        {"geh. Mandeln", 0, false, false, PieceSize::Unsaid, SpoonFill::Unsaid, ""},
        // A weight of something else.
        {"Hefe (für 500 g Mehl)", 0, false, false, PieceSize::Unsaid, SpoonFill::Unsaid, ""},
        // "gr." after a number is the gram.
        {"Mehl, 250 gr. gesiebt", 250, false, false, PieceSize::Unsaid, SpoonFill::Unsaid, ""},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const nutrition::IngredientWords w = nutrition::ReadIngredientWords(text);
        EXPECT_DOUBLE_EQ(w.weight.amount, c.amount) << c.text;
        EXPECT_EQ(w.weight.volume, c.volume) << c.text;
        EXPECT_EQ(w.weight.perPiece, c.perPiece) << c.text;
        EXPECT_EQ(w.size, c.size) << c.text;
        EXPECT_EQ(w.fill, c.fill) << c.text;
        EXPECT_EQ(
            w.unitWordAt > 0 ? text.mid(w.unitWordAt) : QString(), QString::fromUtf8(c.unitWord))
            << c.text;
    }
    EXPECT_TRUE(nutrition::ReadIngredientWords(u"Tüte Mandeln").bag);
    EXPECT_TRUE(nutrition::ReadIngredientWords(u"gr. Zwiebeln").startsWithGr);
}

// The shipped weight of a pack or piece is the last resort: a size the user stored for the
// food, and a grams per piece the food has, come first.
TEST_P(NutrientCalc, StoredSizesComeBeforeTheShippedWeights)
{
    constexpr qint32 kHead = 28;
    unit(kHead, "KO", "Kopf", 0, 0);
    food(5, "G312100", QStringLiteral("Broccoli roh"));
    values("G312100", "", "90", "3.6", "35", "20", "90000");
    EXPECT_EQ(convert("1", kHead, 5).Amount, Currency(500));
    ASSERT_TRUE(nutrition::LearnUnitPair(*db, 5, nutrition::UnitPair::Standard, kHead, 420));
    EXPECT_EQ(convert("1", kHead, 5).Amount, Currency(420));
    food(6, "R211200", QStringLiteral("Ingwer roh"));
    values("R211200", "", "80", "1.8", "80", "13", "5000");
    EXPECT_EQ(convert("2", 0, 6).Amount, Currency(30));
    db->Execute(QStringLiteral("UPDATE T_BLS_DAT SET GP=12 WHERE SBLS='R211200'"));
    EXPECT_EQ(convert("2", 0, 6).Amount, Currency(24));
}

TEST_P(NutrientCalc, PerServingSumsDivideTheScaledTotals)
{
    nutrition::NutrientTable t(*db, columns());
    t.SetServings(4);
    t.AddItems(QStringLiteral("2"), Currency(1200)); // eggs
    t.AddItems(QStringLiteral("G100000"), Currency(200)); // lemon by its code
    // Lines without a food add nothing, not even to the portion weight: 1 kg of beef left
    // unlinked, a deleted food, and grams without any food.
    EXPECT_FALSE(t.AddItems(QStringLiteral("99"), Currency(1000)));
    EXPECT_FALSE(t.AddItems(QString(), Currency(0)));
    t.AddMissingFood(Currency(250));
    t.AddLeftOutLines(2);
    ASSERT_TRUE(t.ShowItems());
    EXPECT_TRUE(t.PerServing());
    EXPECT_EQ(t.ValueCaption(), QStringLiteral("pro Portion"));
    EXPECT_EQ(t.WeightText(), QStringLiteral("Portionsgewicht ca. 350 Gramm"));
    EXPECT_EQ(t.LeftOutText(),
        QStringLiteral("3 Zutaten ohne Lebensmittel (1.250 g) und 2 Zutaten ohne Grammangabe "
                       "nicht berechnet"));
    nutrition::NutrientTable one(*db, columns());
    one.AddItems(QStringLiteral("2"), Currency(100));
    one.AddMissingFood(Currency(1000));
    EXPECT_EQ(
        one.LeftOutText(), QStringLiteral("1 Zutat ohne Lebensmittel (1.000 g) nicht berechnet"));
    // Energy: (154 x 12 + 35 x 2) / 4, in whole kcal; grams to a tenth; vitamin C only from
    // the lemon. The rows of a group of
    // the food key's components stand together, in the groups' order; a key the components do
    // not know (MNA) is one of the other components.
    EXPECT_EQ(shown(t),
        QStringList({QStringLiteral("Energie/ENERCC=480"),
            QStringLiteral("Makronährstoffe/ZW=268,5"), QStringLiteral("Makronährstoffe/ZE=39,1"),
            QStringLiteral("Wasserlösliche Vitamine/VITC=26.500,000"),
            QStringLiteral("Sonstige Nährstoffe/MNA=433,000")}));
}

TEST_P(NutrientCalc, ModeFollowsTheWeightAndEmptyRowsGo)
{
    struct Case {
        const char *grams;
        bool perServing;
        const char *caption;
        const char *weight;
        const char *energy;
    };
    // 0 g: per 100 g, the weight of the main constituents (water and protein in g) shown.
    const Case cases[] = {
        {"0", false, "pro 100g/ml", "ca. 87 Gramm", "154"},
        {"0.5", false, "pro Portion", "ca. 0 Gramm", "154"},
        {"1", true, "pro Portion", "Gewicht ca. 1 Gramm", "2"},
        {"100", true, "pro Portion", "Gewicht ca. 100 Gramm", "154"},
    };
    for (const Case &c : cases) {
        nutrition::NutrientTable t(*db, columns());
        Currency grams;
        Currency::parse(QString::fromLatin1(c.grams), &grams);
        t.AddItems(QStringLiteral("2"), grams);
        ASSERT_TRUE(t.ShowItems()) << c.grams;
        EXPECT_EQ(t.PerServing(), c.perServing) << c.grams;
        EXPECT_EQ(t.ValueCaption(), QString::fromUtf8(c.caption)) << c.grams;
        EXPECT_EQ(t.WeightText(), QString::fromUtf8(c.weight)) << c.grams;
        EXPECT_EQ(t.ValueText(t.Rows().first()), QString::fromLatin1(c.energy)) << c.grams;
        // Vitamin C is 0 for the egg: its row is gone.
        EXPECT_FALSE(shown(t).join(u' ').contains(QStringLiteral("VITC"))) << c.grams;
        EXPECT_TRUE(t.LeftOutText().isEmpty());
    }
    // Two foods at 0 g each: their values per 100 g add up.
    nutrition::NutrientTable two(*db, columns());
    two.AddItems(QStringLiteral("2"), Currency());
    two.AddItems(QStringLiteral("4"), Currency());
    ASSERT_TRUE(two.ShowItems());
    EXPECT_EQ(two.ValueText(two.Rows().first()), QStringLiteral("189"));
    // Nothing but unknown foods: nothing to show.
    nutrition::NutrientTable none(*db, columns());
    none.AddItems(QStringLiteral("99"), Currency(100));
    none.AddItems(QStringLiteral("X' OR 'a'='a"), Currency(100));
    EXPECT_FALSE(none.ShowItems());
}

TEST_P(NutrientCalc, ADescriptorWithoutColumnIsSkippedNotFatal)
{
    QList<nutrition::NutrientColumn> cols = columns();
    cols.insert(1, {QStringLiteral("Gibt es nicht"), QStringLiteral("NOCOL"), QStringLiteral("g")});
    cols.insert(
        2, {QStringLiteral("Böse"), QStringLiteral("ZW FROM T_BLS_KEY;--"), QStringLiteral("g")});
    nutrition::NutrientTable t(*db, cols);
    EXPECT_EQ(t.SkippedKeys(),
        QStringList({QStringLiteral("NOCOL"), QStringLiteral("ZW FROM T_BLS_KEY;--")}));
    t.AddItems(QStringLiteral("2"), Currency(100));
    ASSERT_TRUE(t.ShowItems());
    EXPECT_EQ(t.Rows().size(), 4);
}

TEST_P(NutrientCalc, PrintoutMatchesTheGridAndRepeatsItsHeadOnEveryPage)
{
    if (QByteArray(GetParam()) == "Server")
        GTEST_SKIP() << "the printout does not depend on the backend";
    appContext().VersionText = QStringLiteral("v2.10.145");
    const auto reset = qScopeGuard([] { appContext() = AppContext {}; });
    nutrition::NutrientTable t(*db, columns());
    t.SetServings(2);
    t.AddItems(QStringLiteral("2"), Currency(120));
    t.AddItems(QStringLiteral("4"), Currency(50));
    ASSERT_TRUE(t.ShowItems());
    const QString pdf = dir.filePath(QStringLiteral("table.pdf"));
    QString error;
    ASSERT_TRUE(printing::PrintToPdf(pdf, [&](printing::PrintCanvas &canvas) {
        EXPECT_TRUE(t.PrintJob(canvas, QStringLiteral("Nährwertangaben - Eierspeise"), &error));
    })) << error.toStdString();
    EXPECT_TRUE(matchesGolden(PdfText(pdf, true).toUtf8(), QStringLiteral("nutrition/table.txt")));

    // 150 nutrients: the table breaks, and every page starts with title and column heading.
    QList<nutrition::NutrientColumn> many;
    for (int i = 0; i < 150; ++i)
        many.append({QStringLiteral("Wert %1").arg(i), QStringLiteral("ZE"), QStringLiteral("g")});
    nutrition::NutrientTable longTable(*db, many);
    longTable.AddItems(QStringLiteral("2"), Currency(100));
    ASSERT_TRUE(longTable.ShowItems());
    const QString longPdf = dir.filePath(QStringLiteral("long.pdf"));
    ASSERT_TRUE(printing::PrintToPdf(longPdf, [&](printing::PrintCanvas &canvas) {
        EXPECT_TRUE(longTable.PrintJob(canvas, QStringLiteral("Lang"), &error));
    }));
    const QStringList pages = PdfText(longPdf).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    int printed = 0;
    for (const QString &page : pages) {
        if (page.trimmed().isEmpty())
            continue;
        EXPECT_TRUE(page.trimmed().startsWith(QStringLiteral("Lang"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Inhaltsstoff")));
        EXPECT_TRUE(page.contains(QStringLiteral("pro Portion")));
        printed += int(page.count(QStringLiteral("[PROT625]")));
    }
    EXPECT_EQ(printed, 150);
}

INSTANTIATE_TEST_SUITE_P(, NutrientCalc, ::testing::Values("File", "Server"),
    [](const auto &p) { return std::string(p.param); });

} // namespace
