// The keyword search: the pattern cleaning and the shortening and widening rounds, and the
// searches on a small lexicon over both backends (names, synonyms, texts by their plain text,
// foods, the area filter, hidden composite foods, folder counts).
#include "lexicon/LexSearch.h"
#include "LexiconTestDb.h"
#include "common/FillSink.h"
#include "common/ProgramGlobals.h"
#include "common/ScriptedAnswerer.h"
#include "lexicon/LexNodeKey.h"

using namespace lexicon;
using testing_support::LexiconDbFixture;

namespace {

TEST(LexSearchPattern, Table)
{
    struct Row {
        const char *work;
        const char *pattern;
    };
    const Row rows[] = {
        {"xkw", "xkw*"},
        {"  xkw  ", "xkw*"},
        {"x|%[]?w", "xw*"},
        {"*xw*k", "*xwk*"},
        {"x*", "x*"},
        {"x'w", "x\"w*"},
        {"", "*"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(LexSearchPattern(QString::fromUtf8(row.work)), QString::fromUtf8(row.pattern))
            << row.work;
    // Letters with accented variants become classes: "m?ller" is searched as "mller".
    const QString muller = LexSearchPattern(QStringLiteral("m?ller"));
    EXPECT_TRUE(muller.startsWith(u'm')) << muller.toStdString();
    EXPECT_FALSE(muller.contains(u'?'));
    EXPECT_TRUE(muller.contains(QStringLiteral("ll["))) << muller.toStdString();
}

class LexSearchRun : public LexiconDbFixture {
protected:
    void SetUp() override
    {
        LexiconDbFixture::SetUp();
        if (IsSkipped())
            return;
        programGlobals().Settings.EditNoBLSXY = true;
        level(0, QStringLiteral("A"), QStringLiteral("Allgemein"));
        level(1, QStringLiteral("3"), QStringLiteral("Antioxidationsmittel"));
        level(6, QStringLiteral("B"), QStringLiteral("Rotwein"));
        name(1, 0, QStringLiteral("Blanchieren"), QStringLiteral("A"));
        name(2, 0, QStringLiteral("Legieren"), QStringLiteral("A"));
        name(3, 0, QStringLiteral("Ohne Stufe"), QString());
        explanation(2, 0,
            QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 "
                           "Binden mit Eigelb und Sahne.\\par}"));
        name(7, 1, QStringLiteral("Ascorbinsäure"), QStringLiteral("3"));
        name(7, 1, QStringLiteral("E300"), QStringLiteral("3"), 0);
        additive(7, QStringLiteral("E300"), QStringLiteral("3"));
        name(4, 6, QStringLiteral("Blaufränkisch"), QStringLiteral("B"));
        explanation(4, 6, QStringLiteral("Binden ist beim Wein kein Thema."));
        food(1, "F110000", QStringLiteral("Apfel roh"), 1, QStringLiteral("Apple raw"));
        food(2, "F120000", QStringLiteral("Birne roh"), 1);
        food(3, "X110000", QStringLiteral("Apfelkuchen"), 0);
        synonym(1, QStringLiteral("Apfel"));
        productInfo(QStringLiteral("F110000"), QStringLiteral("Kernobst"));
    }

    // The tree as "folder text: hit keys" lines, in tree order.
    QStringList search(
        const QString &term, qint32 filter = kAllAreas, QStringList *patterns = nullptr)
    {
        fill::MemoryTreeSink tree;
        LexSearchHooks hooks;
        if (patterns)
            hooks.roundStarted = [patterns](const QString &p) { *patterns << p; };
        EXPECT_TRUE(LexSearch(*db, tree, term, filter, hooks));
        QStringList lines;
        for (const QString &folder : tree.children(QString()))
            lines << tree.text(folder) + u':' + tree.children(folder).join(u'|');
        last = tree;
        return lines;
    }
    fill::MemoryTreeSink last;
};

TEST_P(LexSearchRun, FindsAnAdditiveByNameAndByENumber)
{
    const QString byNumber = LexNodeKey::Entry(QStringLiteral("T13"), 7, QStringLiteral("E300"));
    EXPECT_EQ(search(QStringLiteral("e300")), QStringList {"Zusatzstoffe (1):" + byNumber});
    EXPECT_EQ(last.text(byNumber), QStringLiteral("E300"));
    EXPECT_EQ(last.node(byNumber)->image, QStringLiteral("Notiz"));
    EXPECT_EQ(last.selectedKey, QStringLiteral("T1"));
    EXPECT_EQ(search(QStringLiteral("ASCORBIN")),
        QStringList {"Zusatzstoffe (1):"
            + LexNodeKey::Entry(QStringLiteral("T13"), 7, QStringLiteral("Ascorbinsäure"))});
}

TEST_P(LexSearchRun, AFoodFoundAsSynonymAndByNameIsShownOnce)
{
    const QString apple = LexNodeKey::FoodHit(QStringLiteral("F110000"));
    // The synonym and the name "Apfel roh" lead to one node; the composite "Apfelkuchen" is
    // hidden; the product information gives the picture.
    EXPECT_EQ(search(QStringLiteral("apfel")), QStringList {"Nahrungsmittel (1):" + apple});
    EXPECT_EQ(last.text(apple), QStringLiteral("Apfel"));
    EXPECT_EQ(last.node(apple)->image, QStringLiteral("Info"));
    programGlobals().Settings.EditNoBLSXY = false;
    EXPECT_EQ(search(QStringLiteral("apfel")).join(u'\n'),
        "Nahrungsmittel (2):" + apple + u'|' + LexNodeKey::FoodHit(QStringLiteral("X110000")));
    // The German name is found also where the English one is shown.
    EXPECT_EQ(search(QStringLiteral("birne")).size(), 1);
}

TEST_P(LexSearchRun, FoodNamesAreFoundInBothUmlautSpellings)
{
    // Names typed without umlauts and names stored that way, beyond what shortening finds.
    food(4, "F130000", QStringLiteral("Gemüsepaprika roh"), 1);
    food(5, "F140000", QStringLiteral("Gruenkohl roh"), 1);
    // Found in the first rounds: no answer is scripted for the widening question.
    testing_support::ScriptedAnswerer user;
    EXPECT_EQ(search(QStringLiteral("gemuesepaprika")),
        QStringList {"Nahrungsmittel (1):" + LexNodeKey::FoodHit(QStringLiteral("F130000"))});
    EXPECT_EQ(search(QStringLiteral("grünkohl")),
        QStringList {"Nahrungsmittel (1):" + LexNodeKey::FoodHit(QStringLiteral("F140000"))});
}

TEST_P(LexSearchRun, TextsAreMatchedByTheirPlainText)
{
    // "Binden" begins the plain text of "Legieren" (RTF) and of the wine.
    const QStringList found = search(QStringLiteral("binden"));
    EXPECT_EQ(found,
        (QStringList {"Fachbegriffe (1):"
                + LexNodeKey::Entry(QStringLiteral("T0A"), 2, QStringLiteral("Legieren")),
            "Wein (1):"
                + LexNodeKey::Entry(QStringLiteral("T6B"), 4, QStringLiteral("Blaufränkisch"))}));
    // RTF control words and font names are no text: "Arial" and "ansi" find nothing, also
    // widened.
    testing_support::ScriptedAnswerer user;
    user.answer(interaction::vbYes);
    EXPECT_TRUE(search(QStringLiteral("arial")).isEmpty());
    user.answer(interaction::vbYes);
    EXPECT_TRUE(search(QStringLiteral("fonttbl")).isEmpty());
    // Widened, a word inside the text is found.
    user.answer(interaction::vbYes);
    EXPECT_EQ(search(QStringLiteral("eigelb")),
        QStringList {"Fachbegriffe (1):"
            + LexNodeKey::Entry(QStringLiteral("T0A"), 2, QStringLiteral("Legieren"))});
}

TEST_P(LexSearchRun, AreaFilterAndNamesWithoutLevel)
{
    // Only wine names and texts; no foods.
    EXPECT_EQ(search(QStringLiteral("bla"), 6),
        QStringList {"Wein (1):"
            + LexNodeKey::Entry(QStringLiteral("T6B"), 4, QStringLiteral("Blaufränkisch"))});
    EXPECT_EQ(search(QStringLiteral("bla")).size(), 2);
    // A name row without level is not shown.
    testing_support::ScriptedAnswerer user;
    user.answer(interaction::vbNo);
    EXPECT_TRUE(search(QStringLiteral("ohne stufe")).isEmpty());
}

TEST_P(LexSearchRun, ShorteningAndWideningRounds)
{
    testing_support::ScriptedAnswerer user;
    QStringList rounds;
    // No hit: apfel is no wine; four letters of a 15-letter term; then widened after asking.
    user.answer(interaction::vbYes);
    EXPECT_TRUE(search(QStringLiteral("qqqqq"), 6, &rounds).isEmpty());
    EXPECT_EQ(rounds, (QStringList {"qqqqq*", "qqqq*", "qqq*", "*qqqqq*", "*qqqq*", "*qqq*"}));
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("\"sonderliche\"")));
    EXPECT_EQ(user.last().title, QStringLiteral("Lexikonsuche nach \"qqqqq\""));

    rounds.clear();
    user.answer(interaction::vbYes);
    search(QStringLiteral("qqqqqqqqqqqqqqq"), 6, &rounds);
    ASSERT_EQ(rounds.size(), 4 + 13);
    EXPECT_EQ(rounds[3], QStringLiteral("qqqqqqqqqqqq*"));
    EXPECT_EQ(rounds.last(), QStringLiteral("*qqq*"));

    // A one-letter pattern is too short for a normal round; widened, one round anywhere.
    rounds.clear();
    user.answer(interaction::vbYes);
    search(QStringLiteral("q"), 6, &rounds);
    EXPECT_EQ(rounds, QStringList {"*q*"});

    // A hit in a shorter round ends the rounds: "legierx" finds "Legieren" as "legier".
    rounds.clear();
    EXPECT_EQ(search(QStringLiteral("legierx"), kAllAreas, &rounds).size(), 1);
    EXPECT_EQ(rounds.size(), 2);
}

TEST_P(LexSearchRun, CancelStopsBeforeTheQuestion)
{
    fill::MemoryTreeSink tree;
    LexSearchHooks hooks;
    hooks.cancelled = [] { return true; };
    // No answer is scripted: a question would fail the test.
    testing_support::ScriptedAnswerer user;
    EXPECT_FALSE(LexSearch(*db, tree, QStringLiteral("qqqqq"), kAllAreas, hooks));
    EXPECT_EQ(tree.childCount(QString()), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, LexSearchRun, ::testing::Values("File", "Server"));

} // namespace
