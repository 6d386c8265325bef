// The lexicon window's logic without widgets: loading and the area switch, the display of a
// term with its synonyms and the language fallback, additives, utensils and foods, names with
// wildcard and quote characters, fingerprints that a look does not create, the look-up of node
// keys (foods, wines without their name, missing levels), pending edits that are asked about,
// the viewer's rules and the opener notification.
#include "lexicon/LexiconController.h"
#include "LexiconTestDb.h"
#include "common/AppContext.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/ScriptedAnswerer.h"
#include "database/ClFingerprint.h"
#include "lexicon/LexNodeKey.h"

#include <QObject>

using namespace lexicon;
using testing_support::ScriptedAnswerer;

namespace {

// Drives a LexiconController over a small seeded database and reads the outcome from its public
// state: Shown, CurrentNode, CurrentArea and Enabled. A test adds its rows, calls Load, then moves
// by area, node click, language tab or key; entry nodes appear once their level has been clicked
// or a key has been looked up. Questions to the user go to a ScriptedAnswerer, whose answer must
// be queued before the call that asks. The user and the language letter are process-wide, so they
// are put back after every test.
class LexiconLogic : public testing_support::LexiconDbFixture {
protected:
    void SetUp() override
    {
        LexiconDbFixture::SetUp();
        // Without a database there is nothing to seed, and logic stays null.
        if (!db)
            return;
        level(0, QStringLiteral("A"), QStringLiteral("Gewürze"));
        name(5, 0, QStringLiteral("Zimt"), QStringLiteral("A"), 1);
        name(5, 0, QStringLiteral("cinnamon"), QStringLiteral("A"), 5);
        // Same entry and same word as the first row, differing in letter case and language, so the
        // synonym list has something to leave out.
        name(5, 0, QStringLiteral("ZIMT"), QStringLiteral("A"), 2);
        explanation(5, 0, QStringLiteral("Die Rinde des Zimtbaums."), 1);
        logic = std::make_unique<LexiconController>(db.get());
    }
    void TearDown() override
    {
        // The controller was given the raw pointer db.get(), so it goes before the base fixture
        // tears the database down.
        logic.reset();
        // These globals outlive the test; a user or language letter left behind would change the
        // start state of the next one.
        programGlobals().User = CurrentUser {};
        appContext().LanguageLetter = QStringLiteral("D");
        LexiconDbFixture::TearDown();
    }
    // An entry key is built from its level's key (T, area 0, code A), the id and the name, so the
    // same id under another name gives another key.
    QString termKey() const
    {
        return LexNodeKey::Entry(QStringLiteral("T0A"), 5, QStringLiteral("Zimt"));
    }
    // The level comes first because its click loads the entry nodes; before that termKey() names
    // no node. A failed ASSERT leaves this helper only, and the calling test runs on.
    void showTerm()
    {
        ASSERT_TRUE(logic->TrClass_NodeClick(QStringLiteral("T0A")));
        ASSERT_TRUE(logic->TrClass_NodeClick(termKey()));
    }
    std::unique_ptr<LexiconController> logic;
};

TEST_P(LexiconLogic, LoadingSelectsTheFirstAreaAndTheInterfaceLanguagesTab)
{
    // Letter S still opens the German tab: TextLanguage 1 with the key D.
    appContext().LanguageLetter = QStringLiteral("S");
    logic->Load();
    // The numbers 7 to 9 are no areas. From 10 on the node key carries a letter, as in TAC for
    // area 10.
    EXPECT_EQ(LexiconController::Areas(), (QList<qint32> {0, 1, 2, 3, 4, 5, 6, 10, 11}));
    EXPECT_EQ(logic->CurrentArea, 0);
    EXPECT_EQ(logic->TextLanguage, 1);
    EXPECT_EQ(logic->TextLanguageKey, QStringLiteral("D"));
    EXPECT_EQ(logic->Tree.children(QString()), QStringList {"T0A"});
    // The default user of the fixture may edit, so the window starts as the editor: a new entry is
    // possible, but there is nothing to save yet.
    EXPECT_FALSE(logic->ROMode);
    EXPECT_TRUE(logic->Enabled(LexButton::cmdNeu));
    EXPECT_FALSE(logic->Enabled(LexButton::cmdSave));

    // A second Load on the same controller works out the tab again: F gives 3.
    appContext().LanguageLetter = QStringLiteral("F");
    logic->Load();
    EXPECT_EQ(logic->TextLanguage, 3);

    // Foods and recipes: their own pages, no new entries even in the editor.
    for (const qint32 area : {3, 4}) {
        ASSERT_TRUE(logic->SelectArea(area));
        EXPECT_EQ(int(logic->Page), area == 3 ? 1 : 2);
        EXPECT_FALSE(logic->Enabled(LexButton::cmdNeu));
    }
    // The fields for additives belong to area 1 and the picture to area 2; switching must hide the
    // one as well as show the other.
    ASSERT_TRUE(logic->SelectArea(1));
    EXPECT_TRUE(logic->GiftAngabenVisible);
    EXPECT_FALSE(logic->ImgBildVisible);
    ASSERT_TRUE(logic->SelectArea(2));
    EXPECT_TRUE(logic->ImgBildVisible);
}

TEST_P(LexiconLogic, TermWithSynonymsAndTheLanguageFallback)
{
    logic->Load();
    showTerm();
    EXPECT_EQ(logic->CurrentEntryID, 5);
    EXPECT_EQ(logic->Shown.term, QStringLiteral("Zimt"));
    // The name that differs in letter case only is no synonym.
    EXPECT_EQ(logic->Shown.synonyms, QStringList {"cinnamon [EN(US)]"});
    // Entry 5 has names in languages 1, 5 and 2. The clicked node carries "Zimt", so the language
    // is that of this row.
    EXPECT_EQ(logic->Shown.nameLanguage, 1);
    EXPECT_EQ(logic->Shown.explanation, QStringLiteral("Die Rinde des Zimtbaums."));
    EXPECT_FALSE(logic->Shown.explanationIsFallback);
    // The caption ends with the level's text and the term, joined by a backslash; what stands
    // before them is not pinned here.
    EXPECT_TRUE(logic->Shown.caption.endsWith(QStringLiteral("Gewürze\\Zimt")))
        << logic->Shown.caption.toStdString();

    {
        ScriptedAnswerer user;
        // No refuses the borrowed text, not the tab: the switch succeeds and tab 4 stays empty,
        // with fingerprint 0 since no stored text is shown.
        user.answer(interaction::vbNo);
        ASSERT_TRUE(logic->SelectLanguageTab(4));
        EXPECT_EQ(user.last().text, LoadResText(1750));
        EXPECT_TRUE(logic->Shown.explanation.isEmpty());
        EXPECT_EQ(logic->ShownFP1, 0);
    }
    {
        ScriptedAnswerer user;
        user.answer(interaction::vbYes);
        ASSERT_TRUE(logic->SelectLanguageTab(2));
        // Shown, and marked as the text of the language shown before.
        EXPECT_EQ(logic->Shown.explanation, QStringLiteral("Die Rinde des Zimtbaums."));
        EXPECT_TRUE(logic->Shown.explanationIsFallback);
        // The borrowed text keeps language 1, where its row is stored, although the empty tab 4
        // was shown in between.
        EXPECT_EQ(logic->Shown.explanationLanguage, 1);
        EXPECT_EQ(logic->TextLanguage, 2);
        // Showing a borrowed text is not an edit, otherwise leaving the node would ask about
        // changes nobody made.
        EXPECT_FALSE(logic->Changed);
    }
    // The viewer never asks; it shows what the tab's language has.
    logic->SetROMode(true);
    {
        ScriptedAnswerer user;
        ASSERT_TRUE(logic->SelectLanguageTab(3));
        EXPECT_TRUE(logic->Shown.explanation.isEmpty());
        // No answer was queued here, and none was needed.
        EXPECT_TRUE(user.asked().isEmpty());
    }
}

TEST_P(LexiconLogic, LevelsAdditivesAndUtensils)
{
    // A level's own explanation hangs on a name row made of a minus sign and the level code, here
    // "-A" under level A. Its text is found through the shared id 30.
    name(30, 0, QStringLiteral("-A"), QStringLiteral("A"), 0);
    explanation(30, 0, QStringLiteral("Alles über Gewürze."), 1);
    level(1, QStringLiteral("3"), QStringLiteral("Antioxidantien"));
    name(7, 1, QStringLiteral("Ascorbinsäure"), QStringLiteral("3"), 1);
    additive(7, QStringLiteral("E300"), QStringLiteral("3"));
    // Yes/no columns hold -1 for true, which the display turns into gefahr.
    exec(QStringLiteral("UPDATE T_GIFT SET Gefahr=-1, Farbe='weiß' WHERE ID=7"));
    level(2, QStringLiteral("B"), QStringLiteral("Messer"));
    name(40, 2, QStringLiteral("Wiegemesser"), QStringLiteral("B"), 1);
    name(41, 2, QStringLiteral("Schäler"), QStringLiteral("B"), 1);
    // The description of a utensil comes from T_GERAET; no T_LEXIKON row is written for 40 or 41.
    exec(QStringLiteral("INSERT INTO T_GERAET (ID,[KEY],GerMerkmalD,Language) VALUES "
                        "(40,'Wiegemesser','Ein Messer mit zwei Griffen.',1)"));
    exec(QStringLiteral("INSERT INTO T_GERAET (ID,[KEY],GerMerkmalD,Language) VALUES "
                        "(41,'Schäler','Schäler',1)"));

    logic->Load();
    ASSERT_TRUE(logic->TrClass_NodeClick(QStringLiteral("T0A")));
    // A level shows its explanation row under its path; nothing to delete or link there.
    EXPECT_EQ(logic->CurrentEntryID, 30);
    EXPECT_EQ(logic->Shown.term, QStringLiteral("Gewürze"));
    EXPECT_EQ(logic->Shown.explanation, QStringLiteral("Alles über Gewürze."));
    EXPECT_FALSE(logic->Enabled(LexButton::cmdDelete));
    EXPECT_FALSE(logic->Enabled(LexButton::cmdVerbinden));
    // Its entries were loaded once.
    EXPECT_EQ(logic->Tree.childCount(QStringLiteral("T0A")), 1);
    ASSERT_TRUE(logic->TrClass_NodeClick(QStringLiteral("T0A")));
    EXPECT_EQ(logic->Tree.childCount(QStringLiteral("T0A")), 1);

    ASSERT_TRUE(logic->SelectArea(1));
    ASSERT_TRUE(logic->TrClass_NodeClick(QStringLiteral("T13")));
    // The key holds the plain name. The E number is shown in the tree text and in its own field,
    // but is not part of the key.
    ASSERT_TRUE(logic->TrClass_NodeClick(
        LexNodeKey::Entry(QStringLiteral("T13"), 7, QStringLiteral("Ascorbinsäure"))));
    EXPECT_EQ(logic->Shown.term, QStringLiteral("Ascorbinsäure"));
    EXPECT_EQ(logic->Shown.giftENummer, QStringLiteral("E300"));
    EXPECT_EQ(logic->Shown.giftADI, QString()); // unknown
    EXPECT_TRUE(logic->Shown.gefahr);
    EXPECT_EQ(logic->Shown.giftFarbe, QStringLiteral("weiß"));

    ASSERT_TRUE(logic->SelectArea(2));
    ASSERT_TRUE(logic->TrClass_NodeClick(QStringLiteral("T2B")));
    ASSERT_TRUE(logic->TrClass_NodeClick(
        LexNodeKey::Entry(QStringLiteral("T2B"), 40, QStringLiteral("Wiegemesser"))));
    EXPECT_EQ(logic->Shown.explanation, QStringLiteral("Ein Messer mit zwei Griffen."));
    EXPECT_TRUE(logic->Enabled(LexButton::cmdPrintLexika));
    EXPECT_TRUE(logic->Enabled(LexButton::cmdLoadPicture));
    // A description equal to the name is not shown.
    ASSERT_TRUE(logic->TrClass_NodeClick(
        LexNodeKey::Entry(QStringLiteral("T2B"), 41, QString::fromUtf8("Schäler"))));
    EXPECT_TRUE(logic->Shown.explanation.isEmpty());
}

TEST_P(LexiconLogic, NamesWithWildcardsAndQuotesAreComparedAsValues)
{
    // Before, the name went into LIKE "...": the quote broke the query and "*" matched the
    // first name of the entry.
    const QString odd = QStringLiteral("Pfeffer \"schwarz\" *#1");
    name(6, 0, QStringLiteral("Pfeffer"), QStringLiteral("A"), 3);
    name(6, 0, odd, QStringLiteral("A"), 2);
    // Set before the level is loaded, because the preferred language decides which name the node
    // of entry 6 carries. With 2 that is the odd name.
    appContext().PreferredLanguage = 2;
    logic->Load();
    ASSERT_TRUE(logic->TrClass_NodeClick(QStringLiteral("T0A")));
    const QString key = LexNodeKey::Entry(QStringLiteral("T0A"), 6, odd);
    ASSERT_TRUE(logic->Tree.hasNode(key));
    ASSERT_TRUE(logic->TrClass_NodeClick(key));
    // Language 2 shows that the row was found by its exact name; the row "Pfeffer" would have
    // given 3.
    EXPECT_EQ(logic->Shown.nameLanguage, 2);
    EXPECT_EQ(logic->Shown.synonyms, QStringList {"Pfeffer [DE(A)]"});
    // TearDown does not restore this setting, so the test puts it back itself.
    appContext().PreferredLanguage = 0;
}

TEST_P(LexiconLogic, ALookCreatesNoFingerprint)
{
    logic->Load();
    // Taken after Load, so that the comparison below covers the look alone.
    const qint32 counter = appContext().LastFPCounter;
    showTerm();
    EXPECT_EQ(logic->ShownFP1, 0);
    EXPECT_EQ(appContext().LastFPCounter, counter);
    // Asking for the fingerprint text must not create one either, hence the second look at the
    // counter.
    EXPECT_TRUE(logic->FingerprintInfo().contains(QStringLiteral("noch keinen Fingerprint")));
    EXPECT_EQ(appContext().LastFPCounter, counter);

    const qint32 fp1 = ClFingerprint::PackFingerprint1(QDate(2020, 5, 1), QTime(12, 0));
    const qint32 fp2 = ClFingerprint::PackFingerprint2(17, 4711);
    // Written behind the controller's back: the second showTerm must read the row again instead of
    // keeping the 0 from before.
    exec(QStringLiteral("UPDATE T_LEXIKON SET Fingerprint1=%1, Fingerprint2=%2 WHERE ID=5")
             .arg(fp1)
             .arg(fp2));
    showTerm();
    EXPECT_EQ(logic->ShownFP1, fp1);
    ClFingerprint stored;
    // The expected text comes from an object filled with the same two numbers, so the test does
    // not depend on its wording.
    stored.SetFPBin(fp1, fp2);
    EXPECT_EQ(logic->FingerprintInfo(), stored.FingerprintInfoText());
}

TEST_P(LexiconLogic, KeysOfOtherWindowsFindTheirEntries)
{
    exec(QStringLiteral("INSERT INTO T_BLS_TREE (BLSKEY,BLSDesc) VALUES ('B','Brot')"));
    food(11, "B123456", QStringLiteral("Roggenbrot"));
    food(12, "B200000", QStringLiteral("Weizenbrot"));
    exec(QStringLiteral("INSERT INTO T_BLS_DAT (SBLS) VALUES ('B123456')"));
    food(13, "B120000", QStringLiteral("Roggenbrote"));
    // The text is stored for B120000 only. The look-up of B123456 below still shows it, while the
    // tag names the shown food 11 and not 13.
    productInfo(QStringLiteral("B120000"), QStringLiteral("Brot aus Roggen."));
    synonym(11, QStringLiteral("Schwarzbrot"));
    level(6, QStringLiteral("R"), QStringLiteral("Rotwein"));
    name(20, 6, QStringLiteral("Spätburgunder"), QStringLiteral("R"), 1);
    level(10, QStringLiteral("C"), QStringLiteral("Vitamin C"));
    logic->Load();
    logic->SetROMode(true);

    // A food as other windows and the search build it: group of two characters.
    EXPECT_TRUE(logic->LexActivateKey(LexNodeKey::FoodHit(QStringLiteral("B123456")), false));
    EXPECT_EQ(logic->CurrentArea, 3);
    EXPECT_EQ(logic->CurrentEntryID, 11);
    EXPECT_EQ(logic->Shown.synonyms, QStringList {"Schwarzbrot"});
    EXPECT_EQ(logic->Shown.productInfo, QStringLiteral("Brot aus Roggen."));
    EXPECT_EQ(logic->Shown.productInfoTag, QStringLiteral("11"));
    // In the viewer the names editor stays off, also for a food.
    EXPECT_FALSE(logic->Enabled(LexButton::cmdVerbinden));

    // A wine key without the name (20 characters) finds the node that carries it.
    const QString wine = QStringLiteral("T6") + LexNodeKey::Pad(QStringLiteral("R"), 8)
        + LexNodeKey::Pad(QStringLiteral("20"), 10);
    EXPECT_TRUE(logic->LexActivateKey(wine, false));
    EXPECT_TRUE(logic->CurrentNode.startsWith(wine));
    EXPECT_EQ(logic->CurrentEntryID, 20);

    // The area is one character in the key, so area 10 is written as A and the level code C
    // follows it.
    EXPECT_TRUE(logic->LexActivateKey(QStringLiteral("TAC"), false));
    EXPECT_EQ(logic->CurrentArea, 10);

    // False as the second argument means a quiet look-up: the misses below return false and ask
    // nothing, which the empty list confirms.
    ScriptedAnswerer user;
    EXPECT_FALSE(logic->LexActivateKey(QStringLiteral("T0"), false));
    // An empty level code: the tree has no area root.
    EXPECT_FALSE(logic->LexActivateKey(QStringLiteral("T0        5"), false));
    // The level exists, the entry does not.
    EXPECT_FALSE(logic->LexActivateKey(
        QStringLiteral("T6") + LexNodeKey::Pad(QStringLiteral("R"), 8) + QStringLiteral("99"),
        false));
    EXPECT_FALSE(logic->LexActivateKey(
        LexNodeKey::Food(QStringLiteral("T3Q"), QStringLiteral("Q100000")), false));
    EXPECT_TRUE(user.asked().isEmpty());
    user.answer(interaction::vbOK);
    // With true the same kind of miss is reported to the user, so an answer has to be queued for
    // the message.
    EXPECT_FALSE(logic->LexActivateKey(QStringLiteral("T0Z"), true));
    EXPECT_EQ(user.last().text, LoadResText(1745));
}

TEST_P(LexiconLogic, TheSearchButtonGoesToARecipeThroughItsCategoryLetter)
{
    exec(QStringLiteral("INSERT INTO T_CAT (ID,CatNameD,LaenderCode,CatType,CatParent) VALUES "
                        "(12345678,'Suppen',0,4,0)"));
    exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,FlagDeleted,Template) VALUES "
                        "(345,'Apfelsuppe',0,0)"));
    exec(
        QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary) VALUES (345,12345678,-1)"));
    logic->Load();
    // The category id runs over eight characters: the walk passes the prefixes that are no
    // nodes and goes on to the letter node.
    const QString key = LexNodeKey::Recipe(LexNodeKey::CategoryLetter(12345678, u'A'), 345);
    // The search is passed in as a function returning the chosen key. The window still stands in
    // area 0, so the button has to switch to area 4 and load down to the recipe.
    logic->cmdSearch_Click([&] { return key; });
    EXPECT_EQ(logic->CurrentArea, 4);
    EXPECT_EQ(logic->CurrentNode, key);
    EXPECT_EQ(logic->CurrentEntryID, 345);
    EXPECT_FALSE(logic->Enabled(LexButton::cmdPrintLexika));

    ScriptedAnswerer user;
    // An empty key means nothing was chosen: the node stays and no message comes, as no answer is
    // queued.
    logic->cmdSearch_Click([] { return QString(); });
    EXPECT_EQ(logic->CurrentNode, key);
    user.answer(interaction::vbOK);
    // Category 999 does not exist. The search reports this with text 1741, not with the 1745 of
    // LexActivateKey.
    logic->cmdSearch_Click(
        [] { return LexNodeKey::Recipe(LexNodeKey::CategoryLetter(999, u'A'), 1); });
    EXPECT_EQ(user.last().text, LoadResText(1741));
}

TEST_P(LexiconLogic, APendingEditIsAskedAboutAndCancelKeepsIt)
{
    logic->Load();
    showTerm();
    logic->MarkEdited();
    EXPECT_TRUE(logic->Changed);
    EXPECT_TRUE(logic->Enabled(LexButton::cmdSave));
    {
        ScriptedAnswerer user;
        // No steps.save is set yet, so the question is only whether to give up the edit. No keeps
        // area, node and flag; each question uses up one answer, so one is queued before every
        // attempt.
        user.answer(interaction::vbNo);
        EXPECT_FALSE(logic->SelectArea(5));
        EXPECT_EQ(logic->CurrentArea, 0);
        EXPECT_TRUE(logic->Changed);
        EXPECT_EQ(logic->CurrentNode, termKey());
        user.answer(interaction::vbNo);
        EXPECT_FALSE(logic->TrClass_NodeClick(QStringLiteral("T0A")));
        EXPECT_EQ(logic->CurrentNode, termKey());
        user.answer(interaction::vbNo);
        EXPECT_FALSE(logic->ConfirmLeave());
        EXPECT_TRUE(logic->Changed);
    }
    // With a save step the question offers saving; Cancel keeps the edit.
    int saves = 0;
    // Returning true tells the controller that the entry was saved.
    logic->steps.save = [&] {
        ++saves;
        return true;
    };
    {
        ScriptedAnswerer user;
        user.answer(interaction::vbCancel);
        EXPECT_FALSE(logic->ConfirmLeave());
        EXPECT_EQ(user.last().buttons(), interaction::vbYesNoCancel);
        user.answer(interaction::vbYes);
        // Yes saves once and then carries out the switch. The step does not touch Changed, so
        // clearing it is the controller's work.
        EXPECT_TRUE(logic->SelectArea(5));
        EXPECT_EQ(saves, 1);
        EXPECT_FALSE(logic->Changed);
    }
    // The viewer marks nothing.
    logic->SetROMode(true);
    logic->MarkEdited();
    EXPECT_FALSE(logic->Changed);
    EXPECT_FALSE(logic->Enabled(LexButton::cmdSave));
}

TEST_P(LexiconLogic, EditorModeNeedsTheLexiconRight)
{
    logic->Load();
    programGlobals().User.TellaronUser = QStringLiteral("Gast");
    programGlobals().User.TellaronUserFlag = 0;
    // A request for the editor that is refused leaves the viewer on instead of failing.
    logic->SetROMode(false);
    EXPECT_TRUE(logic->ROMode);
    EXPECT_FALSE(logic->Enabled(LexButton::cmdNeu));
    // Only the flag changes, from 0 to 16. The right is read at each SetROMode call, so no new
    // Load is needed.
    programGlobals().User.TellaronUserFlag = 16;
    logic->SetROMode(false);
    EXPECT_FALSE(logic->ROMode);
    EXPECT_TRUE(logic->Enabled(LexButton::cmdNeu));
}

TEST_P(LexiconLogic, TheOpenerIsToldOnceAndNeverAfterItClosed)
{
    int told = 0;
    {
        QObject opener;
        logic->UnloadMel(&opener, [&] { ++told; });
        logic->NotifyOpener();
        // The first call uses up the registration, so the second finds nothing to run.
        logic->NotifyOpener();
        EXPECT_EQ(told, 1);
        // Registered again, and the opener is destroyed at the end of this block while the
        // callback is still waiting.
        logic->UnloadMel(&opener, [&] { ++told; });
    }
    // The controller must notice that the opener is gone and drop the callback; told stays at 1.
    logic->NotifyOpener();
    EXPECT_EQ(told, 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, LexiconLogic, ::testing::Values("File", "Server"));

} // namespace
