// The start page and the about box, driven as a user would: lists, buttons, the start-up box,
// the term of the day on an empty and a filled lexicon, and the checklist printout.
#include "search/SearchTestDb.h"

#include "categories/clBook.h"
#include "common/ModalWindow.h"
#include "common/OnlyPdfPrinter.h"
#include "common/PdfText.h"
#include "common/ResText.h"
#include "common/ScriptedAnswerer.h"
#include "common/Settings.h"
#include "common/TestFiles.h"
#include "common/TextHelpers.h"
#include "common/ui/RecipeWindows.h"
#include "editor/ui/FrmEditor.h"
#include "editor/ui/FrmMenuData.h"
#include "editor/ui/UserInput.h"
#include "shell/MenuCommands.h"
#include "shell/ShellGlobals.h"
#include "shell/ShellHooks.h"
#include "shell/TipOfTheDay.h"
#include "shell/ui/EditorWiring.h"
#include "shell/ui/frmAbout.h"
#include "shell/ui/frmTip.h"

#include "ui_frmAbout.h"
#include "ui_frmTip.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

using namespace shell;
using namespace shell::ui;
using namespace interaction;
using testing_support::FileSizeLimit;
using testing_support::PdfText;
using testing_support::readFile;
using testing_support::ScriptedAnswerer;

namespace {

// Takes the place of the recipe editor. It keeps the recipe number and whether a copy was asked
// for, and ignores the other calls. It is a real widget, so the factory can hand it out as a
// window, and a test reads its two fields afterwards.
class FakeRecipeWindow : public QWidget, public RecipeEditorWindow {
public:
    void setRezNummer(qint32 id) override { shown = id; }
    void setOpener(QWidget *) override { }
    void makeCopy() override { copied = true; }
    void markAsTemplate() override { }
    // Stays 0 until the page hands over a recipe number.
    qint32 shown = 0;
    bool copied = false;
};

// Takes the place of the result window. Calls that choose what is listed go into one log in the
// order they arrive; the empty overrides leave no trace, so a test need not allow for them.
class FakeResultWindow : public QWidget, public RecipeListWindow {
public:
    void setFixedListMode(bool) override { }
    void clearMultiSelection() override { }
    void SetRezListe(const QString &ids) override { log << "list " + ids; }
    void setSearchParam(const QString &definition) override { log << "search " + definition; }
    void setHelpTopic(qint32) override { }
    // The id becomes part of the entry: cookbook 1 is logged as "book 1".
    void SetCookbook(qint32 id) override { log << QStringLiteral("book %1").arg(id); }
    void SetSearch_All() override { log << "all"; }
    void showResultPage() override { }
    QStringList log;
};

// Swaps the window factories and page hooks, which are global, for recording ones and puts things
// back afterwards. A test first arranges data, files and globals, then creates the page, because
// the page fills its lists and picks its tab while it is being constructed.
class StartPageWindow : public SearchDb {
protected:
    void SetUp() override
    {
        SearchDb::SetUp();
        // A copy, taken before the factories below are overwritten; TearDown assigns it back.
        saved = recipeWindowFactories();
        // These globals outlive a test: the start-up box test, for one, ends with ShowTips off.
        // They are therefore set here and not taken as found.
        programGlobals().Settings.ShowTips = true;
        programGlobals().LanguageNo = 0;
        // With nothing in the ring the menu list holds only its placeholder row, which the first
        // test relies on.
        programGlobals().MenuRing = {0, 0, 0};
        ActiveCookbook().UseWorkDatabase();
        // The active cookbook is global too, and the cookbook test leaves it on book 1. Clearing
        // and reloading gives each test the base book to start from.
        ActiveCookbook().Void();
        ActiveCookbook().LoadByID(clBook::kBaseBook);
        startPageHooks() = StartPageHooks {};
        // The new window is noted in the fixture's list before it is handed out, so a test can
        // count and inspect what was opened. The lambda holds the fixture's address and must not
        // stay installed longer than the fixture lives.
        recipeWindowFactories().createRecipeWindow = [this] {
            auto *w = new FakeRecipeWindow;
            recipeWindows << w;
            return w;
        };
        recipeWindowFactories().createSearchWindow = [this] {
            auto *w = new FakeResultWindow;
            resultWindows << w;
            return w;
        };
        // Does nothing, so the fake windows are created and filled but never appear on screen.
        recipeWindowFactories().showWindow = [](QWidget *) {};
        // Help pages and manual in place: the checklist has nothing open and the page opens
        // on the quick start.
        touch("prog/help/Tellaron.html");
        touch("prog/Tellaron.pdf");
    }
    void TearDown() override
    {
        // The fakes have no parent, so the fixture owns them and deletes them here. A window
        // already deleted elsewhere would be deleted twice.
        qDeleteAll(recipeWindows);
        qDeleteAll(resultWindows);
        // Removes the lambdas that point to this fixture before it is destroyed.
        recipeWindowFactories() = saved;
        startPageHooks() = StartPageHooks {};
        SearchDb::TearDown();
    }
    // First-column texts of the top-level rows, in the order shown; child rows are not visited.
    static QStringList texts(QTreeWidget *list)
    {
        QStringList t;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            t << list->topLevelItem(i)->text(0);
        return t;
    }
    // Looks for the whole text, with the first hit winning among equal rows. A missing row gives
    // nullptr, which the callers pass straight on to the page's handlers.
    static QTreeWidgetItem *itemOf(QTreeWidget *list, const QString &text)
    {
        const auto found = list->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    // One term alone, "Zesteln", instead of the shipped lexicon.
    void onlyTerm()
    {
        // The keys go together with the text tables, so the term inserted below is the only one
        // that can be drawn and the tests can expect it by name.
        for (const char *table : {"DELETE FROM T_INFO_KEY", "DELETE FROM T_LEXIKON",
                 "DELETE FROM T_GIFT", "DELETE FROM T_GERAET"})
            sql(table);
        // ID 21 and type 5 recur in the T_LEXIKON row below, which ties the key to its text.
        // Together with the tree value "AB" they also make up the key that the jump test expects.
        sql("INSERT INTO T_INFO_KEY (ID,KEYTYPE,KEY,SprachCode,TREE) VALUES "
            "(21,5,'Zesteln',1,'AB')");
        sql("INSERT INTO T_LEXIKON (ID,Type,Language,LexikonD) VALUES (21,5,1,'Die Schale in "
            "feinen Streifen abziehen.')");
    }

    RecipeWindowFactories saved;
    // In order of creation, so the size tells how many editors the page has opened.
    QList<FakeRecipeWindow *> recipeWindows;
    QList<FakeResultWindow *> resultWindows;
};

} // namespace

TEST_F(StartPageWindow, RecentRecipesOpenTheRecipeWindowAndCloseThePage)
{
    // Five slots give only two rows: entries without a row leave no gap, and the others keep their
    // ring order. Apfelstrudel is number 2, as its key R2 shows further down.
    programGlobals().RecipeRing = {7, 5, 99, 2, 0};
    frmTip page;
    Ui::frmTip *c = page.controls();
    EXPECT_EQ(page.windowTitle(), "Willkommen bei Tellaron !");
    EXPECT_EQ(c->Label3->text(), LoadResText(937));
    EXPECT_EQ(texts(c->lbrez), QStringList({"Kartoffelsuppe", "Apfelstrudel"}));
    EXPECT_EQ(page.selectedTab(), 0);
    EXPECT_EQ(texts(c->lbMenu), QStringList({"keine Einträge"}));
    // The break has to be CR and LF together; a lone LF would not match.
    EXPECT_TRUE(c->lbldb->text().contains(u"\r\n")) << c->lbldb->text().toStdString();
    EXPECT_TRUE(c->lbldb->text().startsWith(u"Datenbankdatei, ")) << c->lbldb->text().toStdString();
    EXPECT_FALSE(c->cmdRezeptJump->isEnabled());

    // The placeholder opens nothing.
    page.lbList_ItemClick(c->lbMenu->topLevelItem(0));
    // A key is a letter for the list followed by a number: M0 for the placeholder, R2 for recipe
    // 2. A selected key alone does not enable the jump button, as the placeholder shows.
    EXPECT_EQ(page.SelectedListKey, "M0");
    EXPECT_FALSE(c->cmdRezeptJump->isEnabled());
    page.lbList_DblClick(c->lbMenu->topLevelItem(0));
    EXPECT_FALSE(page.unloaded());

    page.lbList_ItemClick(itemOf(c->lbrez, "Apfelstrudel"));
    EXPECT_EQ(page.SelectedListKey, "R2");
    EXPECT_TRUE(c->cmdRezeptJump->isEnabled());
    page.lbList_DblClick(itemOf(c->lbrez, "Apfelstrudel"));
    // Stops the test here if no window was made, since first() must not be called on an empty
    // list.
    ASSERT_EQ(recipeWindows.size(), 1);
    EXPECT_EQ(recipeWindows.first()->shown, 2);
    EXPECT_FALSE(recipeWindows.first()->copied);
    EXPECT_TRUE(page.unloaded());
    EXPECT_FALSE(page.isVisible());
}

TEST_F(StartPageWindow, CookbookIsActivatedAndListed)
{
    // Gives the book a creation date before the page reads it. The check further down ends at
    // "erstellt am ", so it does not depend on how the date is written.
    sql(QStringLiteral("UPDATE T_BUCH SET BuchDatum=#03/05/2024 00:00:00# WHERE ID=1"));
    frmTip page;
    Ui::frmTip *c = page.controls();
    QStringList books;
    for (int i = 0; i < c->lbKochbuch->count(); ++i)
        books << c->lbKochbuch->item(i)->text();
    EXPECT_TRUE(books.contains("Kuchenbuch")) << books.join(u',').toStdString();
    EXPECT_TRUE(books.contains("Desserts"));
    EXPECT_FALSE(c->cmdKochbuch->isEnabled());
    const auto found = c->lbKochbuch->findItems("Kuchenbuch", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    // The row's rectangle is only useful once the page is laid out and the row scrolled into view.
    // It is in viewport coordinates, so the click goes to the viewport and not to the list itself.
    page.show();
    c->lbKochbuch->scrollToItem(found.first());
    testing_support::clickAt(
        c->lbKochbuch->viewport(), c->lbKochbuch->visualItemRect(found.first()).center());
    // Two recipes and a template, as its listing shows them.
    EXPECT_TRUE(c->lblKochbuchInfo->text().startsWith("3 Rezepte, erstellt am "))
        << c->lblKochbuchInfo->text().toStdString();
    // Click() on a disabled button does nothing, so going on would only produce misleading
    // failures.
    ASSERT_TRUE(c->cmdKochbuch->isEnabled());
    c->cmdKochbuch->click();
    EXPECT_EQ(ActiveCookbook().id(), 1);
    ASSERT_EQ(resultWindows.size(), 1);
    // Only the last entry counts: other calls may come before it, but the listing of all recipes
    // must be the final one.
    EXPECT_EQ(resultWindows.first()->log.last(), "all")
        << resultWindows.first()->log.join(u',').toStdString();
    EXPECT_TRUE(page.unloaded());
}

TEST_F(StartPageWindow, StartUpBoxIsStoredPerUser)
{
    frmTip page;
    Ui::frmTip *c = page.controls();
    EXPECT_TRUE(c->chkLoadTipsAtStartup->isChecked());
    // Click() toggles the box and runs the page's handler, so the global and the stored setting
    // both have to follow at once.
    c->chkLoadTipsAtStartup->click();
    EXPECT_FALSE(programGlobals().Settings.ShowTips);
    EXPECT_EQ(GetSetting(QString(), "ShowTips", "<none>", false), "0");
    // Reading the settings again must not bring the old state back.
    ReadUserSettings();
    EXPECT_FALSE(programGlobals().Settings.ShowTips);
    c->chkLoadTipsAtStartup->click();
    EXPECT_EQ(GetSetting(QString(), "ShowTips", "<none>", false), "1");
    c->cmdExit->click();
    EXPECT_TRUE(page.unloaded());

    // The stored value was last seen as "1", so an unchecked box on the next page shows that it
    // follows the global and not the store.
    programGlobals().Settings.ShowTips = false;
    frmTip again;
    EXPECT_FALSE(again.controls()->chkLoadTipsAtStartup->isChecked());
}

TEST_F(StartPageWindow, OpenChecklistItemsSelectTheChecklistTab)
{
    // No help pages and no manual beside the program: two open rows.
    QFile::remove(path("prog/help/Tellaron.html"));
    QFile::remove(path("prog/Tellaron.pdf"));
    frmTip page;
    Ui::frmTip *c = page.controls();
    EXPECT_EQ(page.selectedTab(), 1);
    EXPECT_EQ(c->TabOptions->tabText(0), "Schnellstart");
    EXPECT_EQ(c->TabOptions->tabText(1), "Infos zum Start");
    // Only the container of the chosen tab is enabled; the other one is locked.
    EXPECT_TRUE(c->optcontainer_1->isEnabled());
    EXPECT_FALSE(c->optcontainer_0->isEnabled());
    EXPECT_EQ(c->TipText_1->text(), LoadResText(930));
    EXPECT_EQ(c->cmdTip_1->text(), "Hilfe via F1 Texte");
    EXPECT_TRUE(c->TipText_1->isEnabled());
    EXPECT_FALSE(c->TipText_0->isVisibleTo(&page)); // no address for the sample data
    EXPECT_TRUE(c->TipText_4->isVisibleTo(&page));
    EXPECT_EQ(c->cmdTip_4->toolTip(), LoadResText(915));

    // Other languages count no help or manual rows: the quick start stays.
    programGlobals().LanguageNo = 1;
    frmTip other;
    EXPECT_EQ(other.selectedTab(), 0);
    // Setting the index in code is not a click, so the click handler is called by hand to switch
    // the containers.
    other.controls()->TabOptions->setCurrentIndex(1);
    other.TabOptions_Click();
    EXPECT_TRUE(other.controls()->optcontainer_1->isEnabled());
    // Both files are still missing here, so the count of 0 comes from the language alone.
    EXPECT_EQ(other.ChecklistUpdate(), 0);

    // With help pages and the manual in place nothing is open.
    programGlobals().LanguageNo = 0;
    touch("prog/help/Tellaron.html");
    touch("prog/Tellaron.pdf");
    frmTip done;
    EXPECT_EQ(done.selectedTab(), 0);
    // A settled row is greyed out, the reverse of the same row on the first page above.
    EXPECT_FALSE(done.controls()->TipText_1->isEnabled());
}

TEST_F(StartPageWindow, EmptyLexiconShowsNoTermAndKeepsThePage)
{
    // Only the keys are removed and the texts stay, so this also shows that a term is looked up by
    // its key.
    sql("DELETE FROM T_INFO_KEY");
    frmTip page;
    Ui::frmTip *c = page.controls();
    EXPECT_FALSE(page.unloaded());
    EXPECT_TRUE(c->lblKey->text().isEmpty());
    EXPECT_TRUE(c->RTTip->toPlainText().isEmpty());
    EXPECT_TRUE(page.TipTreeKey.isEmpty());
    EXPECT_FALSE(c->cmdFullView->isEnabled());
    EXPECT_FALSE(c->cmdLexJump->isEnabled());
    // Asking for another term on an empty lexicon must also leave the page open.
    c->cmdNextTip->click();
    EXPECT_FALSE(page.unloaded());
}

TEST_F(StartPageWindow, TermOfTheDayJumpsIntoTheLexicon)
{
    onlyTerm();
    QStringList jumps;
    bool levelFound = false;
    // The hook's result decides what follows: false brings a message and keeps the page, true
    // closes it. The flag is captured by reference, so the test can change the outcome between two
    // clicks.
    startPageHooks().openLexiconEntry = [&](const QString &key) {
        jumps << key;
        return levelFound;
    };
    QString fullCaption;
    startPageHooks().showFullText
        = [&](QWidget *, const QString &, const QString &caption) { fullCaption = caption; };
    frmTip page;
    Ui::frmTip *c = page.controls();
    EXPECT_EQ(c->lblKey->text(), "Zesteln:");
    EXPECT_EQ(c->RTTip->toPlainText(), "Die Schale in feinen Streifen abziehen.");
    // Built from the type, tree, ID and term that onlyTerm inserted.
    EXPECT_EQ(page.TipTreeKey, shell::TipTreeKey(5, "AB", 21, "Zesteln"));
    c->cmdFullView->click();
    // The label text is taken over as it is, including its colon.
    EXPECT_EQ(fullCaption, "Begriff des Tages: Zesteln:");

    testing_support::ScriptedAnswerer user;
    // The answer has to be queued before the click, because the message is asked for during it.
    user.answer(vbOK);
    c->cmdLexJump->click();
    EXPECT_EQ(user.last().text, LoadResText(943));
    EXPECT_FALSE(page.unloaded());
    levelFound = true;
    c->cmdLexJump->click();
    // Two equal entries: the failed jump and the successful one both passed the same key.
    EXPECT_EQ(jumps, QStringList({page.TipTreeKey, page.TipTreeKey}));
    EXPECT_TRUE(page.unloaded());
}

// The full view of the term of the day is the full-text editor; printed from there onto the
// PDF file printer, the page is headed with the term above its explanation.
TEST_F(StartPageWindow, TermOfTheDayPrintsUnderItsTerm)
{
    onlyTerm();
    // A copy of the global editor hooks, since InstallEditorWindows puts the program's own in
    // place. They are restored right after the click, so later tests do not open real editors.
    const editor::ui::RecipeWindowHooks editorHooks = editor::ui::recipeWindowHooks();
    InstallEditorWindows(); // the program's full view
    const testing_support::OnlyPdfPrinter noPrintSystem;
    const QString pdf = path("begriff.pdf");
    ScriptedAnswerer user;
    user.answerText(pdf);
    frmTip page;
    // Registered before the click, because the editor runs modally inside it. The action prints,
    // and close() then ends the modal run so that click() can return.
    testing_support::WhenShownModally<FrmEditor>([](FrmEditor &e) {
        e.findChild<QAction *>(QStringLiteral("Mnu1Print_0"))->trigger();
        e.close();
    });
    page.controls()->cmdFullView->click();
    editor::ui::recipeWindowHooks() = editorHooks;
    EXPECT_EQ(user.last().kind, QuestionKind::SaveFile);
    // Empty lines are skipped, so the first two entries are heading and text. The heading is the
    // bare term, without the colon that the page's label adds.
    EXPECT_EQ(PdfText(pdf).split(u'\n', Qt::SkipEmptyParts).mid(0, 2),
        (QStringList {"Zesteln", "Die Schale in feinen Streifen abziehen."}));
}

// "Checkliste drucken" on a machine without a print system: the PDF file printer asks for its
// file. A disk that fills up while the next one is written keeps the older file, and the
// message names the cause, not a printer.
TEST_F(StartPageWindow, ChecklistPrintsToAPdfFile)
{
    const testing_support::OnlyPdfPrinter noPrintSystem;
    const QString pdf = path("checkliste.pdf");
    // Leaves the manual as the one open row. That selects the checklist tab and makes text 929
    // appear in print, while text 930 for the help pages must not.
    QFile::remove(path("prog/Tellaron.pdf"));
    frmTip page;
    ASSERT_EQ(page.selectedTab(), 1);
    {
        // Each print has its own answerer, so the count of questions starts at zero again.
        ScriptedAnswerer user;
        user.answerText(pdf);
        page.controls()->cmdPrintChecklist->click();
        ASSERT_EQ(user.asked().size(), 1);
        EXPECT_EQ(user.last().kind, QuestionKind::SaveFile);
    }
    // Line breaks in the PDF depend on the page width. Collapsing white space here and in the
    // longer texts lets a wrapped sentence still match.
    const QString words = PdfText(pdf).simplified();
    EXPECT_TRUE(words.contains(LoadResText(944))) << words.toStdString();
    EXPECT_TRUE(words.contains(LoadResText(947)));
    EXPECT_TRUE(words.contains(LoadResText(929).simplified()));
    EXPECT_FALSE(words.contains(LoadResText(930).simplified())); // help is there
    EXPECT_TRUE(words.contains("Download-Adresse für diese Aktivität: VIa automatischem "
                               "Programm-Update"));

    // The bytes of the good print, compared below with what is left after the failed one.
    const QByteArray printed = readFile(pdf);
    {
        ScriptedAnswerer user;
        // Two questions are expected: the file name, then the failure message that is confirmed
        // with OK.
        user.answerText(pdf).answer(vbOK);
        {
            // The inner block keeps the limit to the print itself, so it is lifted before the
            // results are read.
            FileSizeLimit fullDisk(4096);
            page.controls()->cmdPrintChecklist->click();
        }
        ASSERT_EQ(user.asked().size(), 2);
        const QString message = user.last().text;
        EXPECT_TRUE(
            message.startsWith(QStringLiteral("Die Checkliste konnte nicht gedruckt werden.")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("Der Datenträger ist voll")))
            << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("Drucker")));
    }
    EXPECT_EQ(readFile(pdf), printed);
    // The trailing star and the hidden files catch a half-written file left beside the target
    // under a longer name.
    EXPECT_EQ(
        QDir(path("")).entryList({QStringLiteral("checkliste.pdf*")}, QDir::Files | QDir::Hidden),
        QStringList {"checkliste.pdf"});
}

// At 200 % a 1280x1024 screen offers 640x512: the page fits into it, the start-up box and
// "Schliessen" stay in view, and every button of both tabs can be scrolled to. The quick start
// scrolls only down there: its cookbook column, beside the term of the day, left "Aktivieren"
// cut off at the edge (the test fonts are narrower, hence the narrower page); with room
// again the columns stand side by side.
TEST_F(StartPageWindow, FitsAScreenOf1280x1024At200Percent)
{
    // A first start: help and manual missing, so the checklist shows every row.
    QFile::remove(path("prog/help/Tellaron.html"));
    QFile::remove(path("prog/Tellaron.pdf"));
    frmTip page;
    const QSize screen(580, 470);
    page.resize(screen);
    page.show();
    QScrollBar *sideways = page.controls()->pagesScroll->horizontalScrollBar();
    for (int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        QTabBar *tabs = page.controls()->TabOptions;
        // A mouse click on the tab, so the page switches by the same route as for a user.
        testing_support::clickAt(tabs, tabs->tabRect(tab).center());
        // Lets the layout and scroll ranges settle before anything is measured.
        QApplication::processEvents();
        ASSERT_EQ(tabs->currentIndex(), tab);
        // Contents with a larger minimum size would push the window beyond the screen, so the size
        // must stay as set.
        EXPECT_EQ(page.size(), screen);
        // Sideways scrolling is ruled out for the quick start only; the checklist may need it.
        if (tab == 0) {
            EXPECT_FALSE(sideways->isVisible());
        }
        int checked = 0;
        for (QAbstractButton *button : page.findChildren<QAbstractButton *>()) {
            // Skips what the other tab hides, and the tab bar's own small buttons, which are not
            // part of the page's contents.
            if (!button->isVisibleTo(&page) || qobject_cast<QTabBar *>(button->parent()))
                continue;
            QRect at;
            // The rectangle is filled in for the failure message, which then says where the button
            // ended up.
            EXPECT_TRUE(testing_support::ScrollIntoView(button, &page, &at))
                << button->objectName().toStdString() << " at " << at.x() << "," << at.y() << " "
                << at.width() << "x" << at.height();
            ++checked;
        }
        // Keeps the loop from passing because it found hardly any buttons.
        EXPECT_GE(checked, 4);
    }
    testing_support::clickAt(
        page.controls()->TabOptions, page.controls()->TabOptions->tabRect(0).center());
    page.resize(1200, 800);
    QApplication::processEvents();
    // The compared widgets may sit in different parents, so their positions are mapped to the page
    // first.
    const auto left = [&page](QWidget *w) { return w->mapTo(&page, QPoint()).x(); };
    // The cookbook list has to start beyond the right edge of the term's text, which rules out
    // both overlap and stacking.
    EXPECT_GT(left(page.controls()->lbKochbuch),
        left(page.controls()->RTTip) + page.controls()->RTTip->width());
    EXPECT_FALSE(sideways->isVisible());
}

TEST_F(StartPageWindow, StartPageHookAndQuickbarCommandShowThePage)
{
    InstallStartPage();
    int shown = 0;
    // Takes the place of the modal run, which would otherwise wait for a user. It only counts the
    // call and looks at the page.
    startPageHooks().runModal = [&](frmTip &page) {
        ++shown;
        EXPECT_TRUE(page.controls()->chkLoadTipsAtStartup->isChecked());
    };
    ASSERT_TRUE(shellHooks().showStartPage);
    shellHooks().showStartPage();
    EXPECT_TRUE(RunMenuCommand("MenuExtraShowQuickbar"));
    // One showing from the hook and one from the menu command.
    EXPECT_EQ(shown, 2);
    // TearDown resets the page hooks but not this shell hook, so it is cleared here.
    shellHooks().showStartPage = {};
}

TEST_F(StartPageWindow, AboutBoxShowsVersionBuildDateAndStatisticsButNoPersons)
{
    // Set before the box is created, because the label is read straight after construction.
    appContext().VersionText = "v2.10.134";
    frmAbout box;
    Ui::frmAbout *c = box.controls();
    EXPECT_EQ(box.windowTitle(), "über Tellaron");
    EXPECT_TRUE(c->lblVersion->text().startsWith("v2.10.134 Build "));
    EXPECT_TRUE(c->lblVersion->text().endsWith(IsoDateToShort(ProgramBuildDate())))
        << c->lblVersion->text().toStdString();
    EXPECT_FALSE(ProgramBuildDate().isEmpty());
    EXPECT_EQ(c->Label3->text(), "Das Tellaron-Team");
    EXPECT_FALSE(c->lblLexData->text().isEmpty());
    EXPECT_FALSE(c->SplashLogo->pixmap().isNull());
    EXPECT_EQ(c->cmdSysInfo->text(), "&System Info...");
    // No person cards or names, and the credits lead to https addresses.
    EXPECT_EQ(box.findChild<QLabel *>("Label4"), nullptr);
    EXPECT_EQ(box.findChild<QLabel *>("Label5"), nullptr);
    EXPECT_TRUE(LoadResText(1545).startsWith("https://"));
    EXPECT_TRUE(LoadResText(1546).startsWith("https://"));

    // The build number is the last part of the second argument: "2.10.134" gives "Build 134".
    // Fixed arguments make the whole label predictable, unlike the one above with the real build
    // date.
    EXPECT_EQ(frmAbout::VersionLabel("v2.10.134", "2.10.134", "2018-12-28"),
        "v2.10.134 Build 134, " + IsoDateToShort("2018-12-28"));
    box.cmdOK_Click();
    EXPECT_FALSE(box.isVisible());
}

// The base data of a new database carries data under licences that ask for their notice: the
// thanks window of the about box names them.
TEST_F(StartPageWindow, ThanksNameTheLicencesOfTheBaseData)
{
    frmAbout box;
    QString shown;
    // The click below blocks while the thanks window is open. The timer fires inside that modal
    // loop, collects the label texts and closes the window; without the close, click() would not
    // return.
    QTimer::singleShot(0, &box, [&] {
        QWidget *thanks = QApplication::activeModalWidget();
        // Leaves only the lambda when it fails; the checks after the click still run, then on an
        // empty text.
        ASSERT_NE(thanks, nullptr);
        for (const QLabel *label : thanks->findChildren<QLabel *>())
            shown += label->text() + u'\n';
        thanks->close();
    });
    box.controls()->cmdDanke->click();
    for (const char *notice : {"Max Rubner-Institut (2025): Bundeslebensmittelschlüssel (BLS), "
                               "Version 4.0",
             "CC BY 4.0", "Unicode CLDR 41", "Copyright © 1991-2022 Unicode, Inc.",
             "Unicode-DFS-2016"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(notice))) << notice;
}
