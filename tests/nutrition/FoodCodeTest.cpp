// Food codes: the description of positions 5 to 7 by group (codes read as texts, letters in
// any position), and the food information with ids, codes and texts that are neither.
#include "nutrition/FoodCode.h"
#include "NutritionTestDb.h"
#include "common/ScriptedAnswerer.h"

using namespace nutrition;
using testing_support::FoodDbFixture;
using testing_support::ScriptedAnswerer;

namespace {

TEST(FoodCode, DescriptionByGroup)
{
    const QString ohne = QStringLiteral("Verzehrsgewicht ohne Küchenabfall");
    const QString nicht = QStringLiteral("handelsüblich, nicht zubereitet");
    const struct {
        const char *code;
        QStringList lines;
    } cases[] = {
        {"F110100", {"frisch, unverarbeitet", nicht, ohne}},
        {"M110100", {"<1% Fett (für mager, entrahmt = 0.3% Fett)", nicht, ohne}},
        {"M110000", {nicht, ohne}}, // position 5 = 0: no fat line
        {"M811360",
            {"Halbfettstufe (20%) F.i.Tr.", "gebacken, gebraten (in Luft), Auflauf, gratiniert",
                ohne}},
        {"M5B1600", {"Vollfettstufe (45%) F.i.Tr.", nicht, ohne}}, // a letter in position 3
        {"N450550",
            {"Getränk mit Kondensmilch/Sahne/Rahm und Zucker",
                "gedünstet, druckgedünstet, geschmort, druckgeschmort", ohne}},
        {"X548223", {"Hauptkomponente, Grossküche", ohne}}, // composites: no processing table
        {"Y548993", {ohne}},
        {"U120245",
            {"tiefgefroren, tiefgefr.Filet, gehärtet(Fett), blanchiert, industriell gegart",
                "gedämpft, druckgedämpft", "Verzehrsgewicht mit Küchenabfall"}},
        {"U220000", {nicht, ohne}}, // U2 has no processing table
        {"B100097", {}}, // group B, 9 at position 6, 7 at position 7
        {"F1", {}}, {"", {}}, {"G480A00", {nicht, ohne}}, // a letter at position 5 matches nothing
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            DescribeBLSCode(QString::fromLatin1(c.code)), c.lines.join(QStringLiteral("\r\n")))
            << c.code;
}

class FoodInfo : public FoodDbFixture {
protected:
    void SetUp() override
    {
        FoodDbFixture::SetUp();
        if (IsSkipped())
            return;
        food(12, "G480100", QStringLiteral("Speisezwiebel roh"), 1);
        food(13, "M5B1600", QStringLiteral("Gorgonzola"), 0);
        foodInfoHooks() = FoodInfoHooks {};
    }
    void TearDown() override
    {
        foodInfoHooks() = FoodInfoHooks {};
        FoodDbFixture::TearDown();
    }
};

TEST_P(FoodInfo, ReferencesAreIdsOrCodesAndNeverSql)
{
    const struct {
        QVariant reference;
        const char *code;
    } cases[] = {
        {12, "G480100"},
        {QStringLiteral("13"), "M5B1600"},
        // The number at the start counts; the rest never reaches the query.
        {QStringLiteral("12abc"), "G480100"},
        {QStringLiteral("12 OR 1=1"), "G480100"},
        {QStringLiteral("M5B1600"), "M5B1600"},
        {QStringLiteral("99"), ""},
        {QStringLiteral("12.5"), ""},
        {QStringLiteral("0"), "0"},
        {QString(), ""},
        {QVariant(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FoodCodeOfReference(*db, c.reference), QString::fromLatin1(c.code))
            << c.reference.toString().toStdString();
}

TEST_P(FoodInfo, OpensTheRecordWindowOrSaysThereIsNothing)
{
    // Until the food record window exists every food says so.
    {
        ScriptedAnswerer user;
        user.answer(interaction::vbOK);
        ShowBLSInfo(*db, 12);
        EXPECT_EQ(user.last().text, "Zu dieser Position gibt es keine weiteren Informationen !");
        EXPECT_EQ(user.last().title, QString::fromUtf8("Nährwert-Informationen"));
    }
    QStringList shown;
    foodInfoHooks().showFoodRecord = [&](const QString &code) { shown << code; };
    ShowBLSInfo(*db, 12);
    ShowBLSInfo(*db, QStringLiteral("M5B1600"));
    EXPECT_EQ(shown, (QStringList {"G480100", "M5B1600"}));
    for (const QVariant &nothing :
        {QVariant(0), QVariant(QStringLiteral("")), QVariant(99), QVariant(QStringLiteral("M5"))}) {
        ScriptedAnswerer user;
        user.answer(interaction::vbOK);
        ShowBLSInfo(*db, nothing);
        EXPECT_EQ(user.last().text, "Zu dieser Position gibt es keine weiteren Informationen !");
    }
    EXPECT_EQ(shown.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(, FoodInfo, ::testing::Values("File", "Server"),
    [](const auto &p) { return std::string(p.param); });

} // namespace
