// The food picker's search over both backends: names, synonyms and every further name of the
// foods found, folders per group in code order (a group the food tree lacks still gets one),
// the term bound as a LIKE pattern; the details a food shows (own or borrowed from its
// family); and the rules for a new food code.
#include "nutrition/FoodSearch.h"
#include "NutritionTestDb.h"

#include "common/FillSink.h"
#include "common/ResText.h"

using namespace nutrition;
using testing_support::FoodDbFixture;

namespace {

const QStringList kGroups {QStringLiteral("B         Brot und Kleingebäck"),
    QStringLiteral("F         Obst"), QStringLiteral("F1        Kernobst"),
    QStringLiteral("G         Gemüse")};

class FoodSearch : public FoodDbFixture {
protected:
    void SetUp() override
    {
        FoodDbFixture::SetUp();
        if (IsSkipped())
            return;
        food(1, "F110100", QStringLiteral("Apfel frisch"), 1, QStringLiteral("Apple raw"));
        food(2, "F110200", QStringLiteral("Apfel getrocknet"), 0);
        food(3, "G480100", QStringLiteral("Speisezwiebel roh"), 1);
        food(4, "B110000", QStringLiteral("Apfelbrot"), 1);
        food(5, "F120100", QStringLiteral("Birne \"Gute Luise\""), 1);
        food(6, "ZZ00000", QStringLiteral("Apfelessig"), 0);
        synonym(3, QStringLiteral("Apfelzwiebel"));
        synonym(1, QStringLiteral("Apfel"));
        synonym(1, QStringLiteral("Boskop"));
        synonym(5, QStringLiteral("Luise"));
    }

    // The tree as lines: "folder text" and "  hit text" in tree order.
    QStringList search(const QString &term, FoodSearchOptions options = {})
    {
        added.clear();
        RunFoodSearch(
            *db, term, options, kGroups, tree, hits, [this](const QString &key) { added << key; });
        QStringList lines;
        for (const QString &folder : tree.children(QString())) {
            lines << tree.text(folder);
            for (const QString &hit : tree.children(folder))
                lines << QStringLiteral("  ") + tree.text(hit);
        }
        return lines;
    }

    fill::MemoryTreeSink tree;
    std::vector<FoodHit> hits;
    QStringList added;
};

TEST_P(FoodSearch, NamesSynonymsAndFurtherNamesUnderTheirGroupFolders)
{
    const QString syn = LoadResText(4204);
    EXPECT_EQ(search(QStringLiteral("Apf")),
        (QStringList {QStringLiteral("Brot und Kleingebäck [B1]"), QStringLiteral("  Apfelbrot"),
            QStringLiteral("Kernobst [F1]"), QStringLiteral("  Apfel frisch"),
            QStringLiteral("  Apfel getrocknet"),
            QStringLiteral("  Apfel") + syn + QStringLiteral("Apfel frisch]"),
            QStringLiteral("  Boskop") + syn + QStringLiteral("Apfel frisch]"),
            QStringLiteral("Gemüse [G4]"),
            QStringLiteral("  Apfelzwiebel") + syn + QStringLiteral("Speisezwiebel roh]"),
            QStringLiteral("[ZZ]"), QStringLiteral("  Apfelessig")}));
    // Hits are numbered in the order found; the first hit node is the first one added.
    ASSERT_EQ(hits.size(), 7u);
    EXPECT_EQ(hits[0].SBLS, "B110000");
    EXPECT_EQ(hits[0].KeyType, 3);
    EXPECT_EQ(added.value(0), "B1");
    EXPECT_EQ(tree.node(QStringLiteral("TF1"))->expanded, true);

    // Main foods only: neither by name nor by synonym, but the further names still show.
    FoodSearchOptions main;
    main.mainOnly = true;
    EXPECT_EQ(search(QStringLiteral("Apf"), main),
        (QStringList {QStringLiteral("Brot und Kleingebäck [B1]"), QStringLiteral("  Apfelbrot"),
            QStringLiteral("Kernobst [F1]"), QStringLiteral("  Apfel frisch"),
            QStringLiteral("  Apfel") + syn + QStringLiteral("Apfel frisch]"),
            QStringLiteral("  Boskop") + syn + QStringLiteral("Apfel frisch]"),
            QStringLiteral("Gemüse [G4]"),
            QStringLiteral("  Apfelzwiebel") + syn + QStringLiteral("Speisezwiebel roh]")}));

    // English names, no synonyms, no further names.
    FoodSearchOptions english;
    english.english = true;
    english.synonyms = false;
    english.allNames = false;
    EXPECT_EQ(search(QStringLiteral("app"), english),
        (QStringList {QStringLiteral("Kernobst [F1]"), QStringLiteral("  Apple raw")}));
}

TEST_P(FoodSearch, TheTermIsAPatternNotSql)
{
    FoodSearchOptions plain;
    plain.synonyms = false;
    plain.allNames = false;
    // "?" and "*" stay wildcards.
    EXPECT_EQ(search(QStringLiteral("Ap?el g"), plain),
        (QStringList {QStringLiteral("Kernobst [F1]"), QStringLiteral("  Apfel getrocknet")}));
    EXPECT_EQ(search(QStringLiteral("Speise*roh"), plain).size(), 2);
    // A double quote is just a character; "[" and "#" match themselves.
    FoodSearchOptions detail = plain;
    detail.detail = true;
    EXPECT_EQ(search(QStringLiteral("\"Gute"), detail),
        (QStringList {QStringLiteral("Kernobst [F1]"), QStringLiteral("  Birne \"Gute Luise\"")}));
    EXPECT_NO_THROW(search(QStringLiteral("Apfel [x"), plain));
    EXPECT_TRUE(search(QStringLiteral("a#'b"), detail).isEmpty());
    EXPECT_TRUE(hits.empty());
}

TEST_P(FoodSearch, AccentsAndUmlautSpellingsFold)
{
    food(10, "M176800", QStringLiteral("Sauerrahm/Creme fraiche, 30 % Fett"), 1);
    food(11, "S210000", QStringLiteral("Cremeeis/Kremeis"), 1);
    food(12, "G620100", QStringLiteral("Karotte/Möhre, roh"), 1);
    synonym(10, QStringLiteral("Crème fraîche"));
    FoodSearchOptions plain;
    plain.allNames = false;
    // "Crème" finds what "Creme" finds, names and synonyms alike.
    const QStringList creme = search(QStringLiteral("Creme"), plain);
    EXPECT_EQ(creme.size(), 4) << creme.join(u'\n').toStdString(); // two folders, two hits
    EXPECT_EQ(search(QStringLiteral("Crème"), plain), creme);
    EXPECT_EQ(
        search(QStringLiteral("CRÈME FRA"), plain), search(QStringLiteral("creme fra"), plain));
    // Umlaut spellings: "Moehre" finds "Möhre", "?" still stands for one letter of the name.
    plain.detail = true;
    EXPECT_EQ(search(QStringLiteral("Moehre"), plain), search(QStringLiteral("Möhre"), plain));
    EXPECT_EQ(search(QStringLiteral("M?hre"), plain).size(), 2);
}

TEST_P(FoodSearch, DetailsAreOwnOrBorrowedFromTheFamily)
{
    auto set = [&](const char *code, const QVariant &info, const QVariant &season,
                   const QByteArray &picture) {
        auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM T_BLS_KEY WHERE SBLS='%1'")
                                        .arg(QString::fromLatin1(code)));
        ASSERT_FALSE(rs->EOF());
        rs->Edit();
        rs->Fields(QStringLiteral("ProduktInfo")).setValue(info);
        rs->Fields(QStringLiteral("ProduktSaison")).setValue(season);
        rs->Fields(QStringLiteral("ProduktBild"))
            .setValue(picture.isEmpty() ? QVariant() : QVariant(picture));
        rs->Update();
    };
    food(7, "F110300", QStringLiteral("Apfel gekocht"), 0);
    set("F110100", QVariant(), 4095, QByteArrayLiteral("own"));
    set("F110200", QStringLiteral("Getrocknet haltbar"), 5, QByteArrayLiteral("dried"));
    set("F110300", QStringLiteral("Weich"), QVariant(), QByteArray());
    set("F120100", QVariant(), 5, QByteArray());

    struct Case {
        const char *code;
        bool found;
        const char *info;
        const char *infoCode;
        qint32 season;
        const char *picture;
    };
    const Case cases[] = {
        // No own text: the first of the family with one, its season; the own picture stays.
        {"F110100", true, "Getrocknet haltbar", "F110200", 5, "own"},
        {"F110200", true, "Getrocknet haltbar", "F110200", 5, "dried"},
        // Own text with a Null season: no months, and the family's picture is not borrowed.
        {"F110300", true, "Weich", "F110300", 0, ""},
        // No text in the whole family: no months whatever the own season.
        {"F120100", true, "", "", 0, ""},
        // A code without a row borrows from its family.
        {"F110999", false, "Getrocknet haltbar", "F110200", 5, "dried"},
    };
    for (const Case &c : cases) {
        const FoodDetails d = ResolveFoodDetails(*db, QString::fromLatin1(c.code));
        EXPECT_EQ(d.found, c.found) << c.code;
        EXPECT_EQ(d.info, QString::fromUtf8(c.info)) << c.code;
        EXPECT_EQ(d.infoCode, QString::fromLatin1(c.infoCode)) << c.code;
        EXPECT_EQ(d.season, c.season) << c.code;
        EXPECT_EQ(d.picture, QByteArray(c.picture)) << c.code;
    }
}

TEST_P(FoodSearch, NewFoodCodesFollowTheRulesOfTheTemplate)
{
    food(8, "B120000", QStringLiteral("Mischbrot"), 1);
    struct Case {
        const char *typed;
        int rule;
        const char *problem;
        const char *corrected;
        int start;
        bool hard;
    };
    const QString same = QStringLiteral(" muss mit der Vorlage übereinstimmen");
    const Case cases[] = {
        {"B1000001", 1, "BLS-Codes sind immer 7 stellig", "B1000001", -1, true},
        {"C100000", 2, "Die ersten beiden Stellen müssen mit der Vorlage übereinstimmen", "B100000",
            0, false},
        {"B120001", 3, "Stelle 7 ", "B120000", 6, false},
        {"B100010", 0, "", "B100010", -1, false},
        {"B100020", 4, "Stelle 6 ", "B100020", 5, false},
        {"B100200", 5, "Stelle 5 ", "B100200", 4, false},
        {"B120000", 6,
            "Dieser BLS-Code ist bereits durch folgendes Nahrungsmittel belegt:\nMischbrot",
            "B120000", -1, true},
        {"B199000", 0, "", "B199000", -1, false},
    };
    for (const Case &c : cases) {
        const FoodCodeCheck check
            = CheckNewFoodCode(*db, QStringLiteral("B100000"), QString::fromLatin1(c.typed));
        EXPECT_EQ(check.rule, c.rule) << c.typed;
        EXPECT_EQ(check.problem.left(int(qstrlen(c.problem))), QString::fromUtf8(c.problem))
            << c.typed;
        if (c.rule >= 3 && c.rule <= 5) {
            EXPECT_TRUE(check.problem.contains(QStringLiteral("  muss mit"))) << c.typed;
        }
        if (c.rule >= 4 && c.rule <= 5) {
            EXPECT_TRUE(check.problem.endsWith(QStringLiteral(" (0/1 = identisch)"))) << c.typed;
        }
        EXPECT_EQ(check.code, QString::fromLatin1(c.corrected)) << c.typed;
        EXPECT_EQ(check.selectionStart, c.start) << c.typed;
        EXPECT_EQ(check.hard(), c.hard) << c.typed;
    }
}

INSTANTIATE_TEST_SUITE_P(, FoodSearch, ::testing::Values("File", "Server"),
    [](const auto &p) { return std::string(p.param); });

TEST(FoodSearchText, PatternsFoldersAndSeasons)
{
    EXPECT_EQ(FoodSearchPattern(QStringLiteral("Ap?el"), false), "Ap?el*");
    EXPECT_EQ(FoodSearchPattern(QStringLiteral("a[b#"), true), "*a[[]b[#]*");
    EXPECT_EQ(FoodGroupFolderText(QStringLiteral("F1"), kGroups), "Kernobst [F1]");
    EXPECT_EQ(FoodGroupFolderText(QStringLiteral("F2"), kGroups), "Obst [F2]");
    EXPECT_EQ(FoodGroupFolderText(QStringLiteral("Q6"), kGroups), "[Q6]");
    EXPECT_EQ(FoodGroupFolderText(QString(), kGroups), "[]");
    const std::pair<QVariant, qint32> seasons[]
        = {{QVariant(), 0}, {QVariant(5), 5}, {QVariant(4095), 4095},
            {QVariant(QStringLiteral("abc")), 0}, {QVariant(QStringLiteral(" 3 ")), 3},
            {QVariant(-1), 0}, {QVariant(4096 + 2), 2}, {QVariant(QStringLiteral("2.5")), 0}};
    for (const auto &[value, months] : seasons)
        EXPECT_EQ(SeasonMonths(value), months) << value.toString().toStdString();
}

} // namespace
