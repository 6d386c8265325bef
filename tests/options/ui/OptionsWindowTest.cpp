// The options dialog as a user meets it: walking the pages with Ctrl+Tab and F1, the rights
// rule, the print dialog's single page, the tools editor with Cancel and Apply, the snippets
// and the import keywords, read back from the settings and from a dialog opened again.
#include "options/ui/frmOptions1.h"

#include "common/AppContext.h"
#include "common/ModalWindow.h"
#include "common/ProgramGlobals.h"
#include "common/ScaledScreen.h"
#include "common/ScriptedAnswerer.h"
#include "common/Settings.h"
#include "common/SettingsSandbox.h"
#include "database/DataFolder.h"
#include "database/DatabaseGlobals.h"
#include "database/WorkDatabase.h"
#include "editor/ui/FrmEditor.h"
#include "editor/ui/UserInput.h"
#include "export/ui/FrmPrint.h"
#include "options/OptionPages.h"
#include "options/SettingsTable.h"
#include "options/UmlautList.h"
#include "options/ui/OptionsHooks.h"
#include "platform/shellexec/ShellExec.h"
#include "shell/ExternalTools.h"
#include "shell/MenuCommands.h"
#include "shell/ShellGlobals.h"
#include "shell/ui/OptionsWiring.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

using namespace interaction;
using options::ui::frmOptions1;

namespace {

// Fixture for the options dialog. Settings go to a sandbox, message boxes and file choosers get
// scripted answers, and links meant for the desktop are collected in a list. The hooks and globals
// it fills belong to the process, not to the test, so SetUp has to run before a dialog is built.
class OptionsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both globals are replaced by freshly constructed values, since tests in one process
        // share them. Without this a user or an option set by one test would still be in force in
        // the next.
        programGlobals() = ProgramGlobals {};
        database::dbGlobals() = database::DatabaseGlobals {};
        options::ui::optionsDialogHooks() = {};
        // The counter goes up before the table is written, so a test can tell "Apply did not store
        // the tools" from "Apply stored an empty table".
        options::ui::optionsDialogHooks().storeToolTable = [this] {
            ++toolTableStores;
            shell::WriteToolTable();
        };
        options::ui::optionsDialogHooks().actionFileOutsideCommand
            = &shell::ActionFileOutsideCommand;
        appContext().TempFolder = sandbox.filePath("");
        // The keyword test counts on exactly these two words in this order; a third one here would
        // shift its row numbers.
        appContext().ImportSourceWords = {"SOURCE", "QUELLE"};
        // Takes the place of the desktop: the link is noted and reported as opened, so no browser
        // starts and a test can look at the link afterwards.
        shellexec::setDesktopOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        // The opener and the store hook both capture this fixture. They must be gone before it is
        // destroyed, or a later call would reach into a dead object.
        shellexec::setDesktopOpener({});
        options::ui::optionsDialogHooks() = {};
    }

    // Finds a control by its object name. EXPECT is used because ASSERT needs a function returning
    // void. A wrong name therefore comes back as null, and the printed name is the clue when the
    // caller then stumbles over it.
    template<typename T> T *child(QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    static QString stored(const QString &section, const char *key)
    {
        return GetSetting(section, QString::fromLatin1(key), QStringLiteral("<none>"), true);
    }
    // sendEvent delivers at once, so the effect can be checked on the next line without running
    // the event loop. An ignored key event travels on to the parent widgets, as it does for a real
    // key.
    static void key(QWidget *target, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, code, modifiers);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, code, modifiers);
        QApplication::sendEvent(target, &release);
    }
    // Ctrl+Tab as the focused control gets it: the dialog sees it first.
    void ctrlTab(QWidget &w)
    {
        // focusWidget() is null as long as no control in the dialog has been given the focus; the
        // key then goes to the dialog itself.
        QWidget *focus = w.focusWidget();
        key(focus ? focus : &w, Qt::Key_Tab, Qt::ControlModifier);
    }
    // Selects the activities with these codes (and only those).
    void chooseActivities(QWidget &w, const QList<qint32> &codes)
    {
        // setSelected() alone does not emit itemClicked, so the signal is sent by hand for
        // whatever handler listens to clicks. The selection is read afresh for each entry, which
        // matters if a click on one entry changes others.
        auto *list = child<QListWidget>(w, "lbToolAction");
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *entry = list->item(i);
            // True when the entry's state differs from the wanted one, in either direction. An
            // entry that is already right gets no click.
            if (entry->isSelected() != codes.contains(entry->data(Qt::UserRole).toInt())) {
                entry->setSelected(!entry->isSelected());
                emit list->itemClicked(entry);
            }
        }
    }
    QList<qint32> chosenActivities(QWidget &w)
    {
        // The codes come out in list order, not in the order of selection, so expected values have
        // to be written in list order too.
        QList<qint32> codes;
        auto *list = child<QListWidget>(w, "lbToolAction");
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected())
                codes << list->item(i)->data(Qt::UserRole).toInt();
        return codes;
    }
    // Fills the editor as a new tool and takes it over.
    void addTool(frmOptions1 &w, const QString &name, const QString &command, int place,
        const QList<qint32> &activities, const QString &actionFile = QString())
    {
        // Entry 0 is "<Neuer Eintrag>". It has to be chosen first: changing the entry loads the
        // editor, which would overwrite text typed before.
        child<QComboBox>(w, "lbTool")->setCurrentIndex(0);
        child<QLineEdit>(w, "tbToolName")->setText(name);
        child<QLineEdit>(w, "tbToolCmd")->setText(command);
        child<QLineEdit>(w, "tbToolActionFilename")->setText(actionFile);
        auto *menu = child<QComboBox>(w, "lbToolMenu");
        // The place is a menu code held as item data, not a row. An unknown code gives -1 from
        // findData(), which leaves the box without a choice.
        menu->setCurrentIndex(menu->findData(place));
        chooseActivities(w, activities);
        // Takes the tool into the dialog's own copy of the list, not yet into the settings. A
        // message may come up during this click, so the caller queues its answer before calling
        // addTool.
        child<QPushButton>(w, "cmdToolSave")->click();
    }

    // Declared first, so it is built before the other members and destroyed after them.
    testing_support::SettingsSandbox sandbox {QString()};
    testing_support::ScriptedAnswerer user;
    QList<QUrl> opened;
    int toolTableStores = 0;
};

} // namespace

// Each round notes the page, presses F1 and only then moves on, so the topic at one position
// belongs to the page at the same position. The eighth Ctrl+Tab leaves the last page and has to
// end on the first.
TEST_F(OptionsWindow, CtrlTabWalksAllPagesAndF1OpensEachPagesHelp)
{
    appContext().HelpFilePresent = true;
    appContext().HelpFilePath = "/opt/tellaron/help/Tellaron.html";
    frmOptions1 w;
    w.show();
    auto *tabs = child<QTabWidget>(w, "tbsOptions");
    EXPECT_EQ(tabs->tabText(0), "Allgemein");
    // Tab indexes start at 0 and currentPage() at 1: index 4 here is page 5, the tools page.
    EXPECT_EQ(tabs->tabToolTip(4), "Einbinden von externen Werkzeugen");
    EXPECT_EQ(w.windowTitle(), "Einstellungen");
    QList<int> pages;
    QStringList topics;
    for (int i = 0; i < 8; ++i) {
        pages << w.currentPage();
        key(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_F1);
        // The help page is addressed by the part after "#", which fragment() returns without the
        // sign.
        topics << opened.last().fragment();
        ctrlTab(w);
    }
    EXPECT_EQ(pages, (QList<int> {1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(w.currentPage(), 1) << "from the last page to the first";
    // The topic numbers do not run along with the pages: page 2 has topic2025 and page 6 has
    // topic537. They cannot be worked out from the page number.
    EXPECT_EQ(topics,
        QStringList({"topic538", "topic2025", "topic540", "topic541", "topic542", "topic537",
            "topic543", "topic544"}));
    // Opened from the main window, the printer choice is not there.
    EXPECT_TRUE(child<QComboBox>(w, "lbPrinter")->isHidden());
    EXPECT_TRUE(child<QLabel>(w, "lblPrinter")->isHidden());
}

TEST_F(OptionsWindow, UserWithoutSupervisorBitCanNeitherShowNorStoreGeneralAndTools)
{
    // 64 leaves the lowest bit clear (64 & 1 is 0), while the supervisor further down has 1. The
    // user must be set before the dialog is built, because the first page is refused from the
    // start. The one tool gives Apply something it could store if the rule failed.
    programGlobals().User = {"bert", 64};
    appContext().ToolDefinitions = {{"Alt", "alt", 3, 0, QString(), QString()}};
    frmOptions1 w;
    w.show();
    EXPECT_EQ(w.currentPage(), 2) << "the first page is refused from the start";
    auto *tabs = child<QTabWidget>(w, "tbsOptions");
    EXPECT_FALSE(tabs->widget(0)->isEnabled());
    EXPECT_FALSE(tabs->widget(4)->isEnabled());
    // Selecting a refused tab from code must leave the dialog on page 2 just as a click would.
    for (int refused : {0, 4}) {
        tabs->setCurrentIndex(refused);
        EXPECT_EQ(w.currentPage(), 2);
    }
    // Index 3 is page 4, whose successor is the refused page 5. The expected landing place is page
    // 2, not page 6. The same holds from page 8, whose successor is the refused page 1.
    tabs->setCurrentIndex(3);
    ctrlTab(w);
    EXPECT_EQ(w.currentPage(), 2) << "Ctrl+Tab from page 4 skips the tools page";
    tabs->setCurrentIndex(7);
    ctrlTab(w);
    EXPECT_EQ(w.currentPage(), 2);

    child<QPushButton>(w, "cmdApply")->click();
    EXPECT_EQ(toolTableStores, 0);
    EXPECT_EQ(stored(QString(), "ToolCount"), "<none>");
    EXPECT_EQ(GetSetting(QString(), "Floskel0", "<none>", false), "<unbenutzt>")
        << "the snippet page is open to this user";

    // A supervisor may.
    programGlobals().User = {"anna", 1};
    frmOptions1 boss;
    boss.show();
    EXPECT_EQ(boss.currentPage(), 1);
    child<QPushButton>(boss, "cmdApply")->click();
    // One tool is defined, so the count stored for the supervisor is 1. For the user before, the
    // same click left the key absent.
    EXPECT_EQ(stored(QString(), "ToolCount"), "1");
}

TEST_F(OptionsWindow, PrintDialogGetsOnlyThePrintPage)
{
    frmOptions1 w;
    // Called before show(), so the dialog comes up on the print page straight away.
    w.OnlyAllowedTab(options::kPrintPage);
    w.show();
    EXPECT_EQ(w.currentPage(), 2);
    auto *tabs = child<QTabWidget>(w, "tbsOptions");
    EXPECT_FALSE(tabs->tabBar()->isEnabled());
    // The lock has to hold on every way tried here: the tab bar is disabled, Ctrl+Tab stays put,
    // and a change of index from code is turned back.
    ctrlTab(w);
    EXPECT_EQ(w.currentPage(), 2);
    tabs->setCurrentIndex(6);
    EXPECT_EQ(w.currentPage(), 2);
    EXPECT_TRUE(child<QComboBox>(w, "lbPrinter")->isVisible());
    EXPECT_GT(child<QComboBox>(w, "lbPrinter")->count(), 0) << "the PDF printer at least";
    // Apply stores no other page.
    child<QPushButton>(w, "cmdApply")->click();
    EXPECT_EQ(GetSetting(QString(), "Floskel0", "<none>", false), "<none>");
    EXPECT_EQ(stored(QString(), "ImportSource"), "<none>");
}

TEST_F(OptionsWindow, MenuEntryAndPrintButtonReachTheDialog)
{
    // Fills the print and opening hooks and registers the menu entry. These live for the whole
    // process and TearDown does not clear them, so the test undoes them at its end.
    shell::ui::InstallOptionsWiring();
    EXPECT_TRUE(bool(exporting::ui::printDialogHooks().showPrintOptions));
    EXPECT_TRUE(bool(database::openingHooks().showOptions));
    ASSERT_TRUE(shell::RunMenuCommand("Mnu01Einstellungen"));
    // The menu command hands back no pointer, so the dialog is looked up among the top-level
    // windows. The visibility check passes over one that is closed but not yet deleted.
    frmOptions1 *shown = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<frmOptions1 *>(top); dialog && dialog->isVisible())
            shown = dialog;
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->isModal());
    // A second choice of the entry brings the same dialog forward.
    ASSERT_TRUE(shell::RunMenuCommand("Mnu01Einstellungen"));
    // Counts visible option dialogs: 2 would mean that the second choice of the entry had opened
    // another one.
    int count = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        count += qobject_cast<frmOptions1 *>(top) && top->isVisible() ? 1 : 0;
    EXPECT_EQ(count, 1);
    shown->close();
    // An empty command and empty hooks take the wiring back, so a later test does not start with
    // it. The event loop then runs once to deliver what closing the window has posted.
    shell::RegisterMenuCommand("Mnu01Einstellungen", {});
    exporting::ui::printDialogHooks().showPrintOptions = {};
    database::openingHooks().showOptions = {};
    QApplication::processEvents();
}

// At 200 % a 1280x1024 screen offers 640x512, less the title bar, where the desktop's fonts
// made the pages need about 690x525: the pages pushed "OK" and their right part past the
// screen's edge. The test fonts are narrower, so the screen here is smaller by that share. The
// dialog opened from the main menu fits into it with its buttons in view, and every control of
// every page can be scrolled to.
TEST_F(OptionsWindow, FitsAScreenSmallerThanItsPages)
{
    shell::ui::InstallOptionsWiring();
    ASSERT_TRUE(shell::RunMenuCommand("Mnu01Einstellungen"));
    frmOptions1 *w = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<frmOptions1 *>(top); dialog && dialog->isVisible())
            w = dialog;
    ASSERT_TRUE(w);
    const QSize screen(560, 420);
    // Qt does not resize a window below its minimum size. The size check that follows therefore
    // fails if a page's content still forces the dialog to be larger than the screen.
    w->resize(screen);
    QApplication::processEvents();
    EXPECT_EQ(w->size(), screen);
    for (const char *name : {"cmdApply", "cmdCancel", "cmdOK"}) {
        auto *button = child<QPushButton>(*w, name);
        // The button's corner is mapped into the dialog's coordinates, and contains() wants the
        // whole rectangle inside, so a button cut off at the edge counts as a failure.
        EXPECT_TRUE(QRect(QPoint(0, 0), screen)
                        .contains(QRect(button->mapTo(w, QPoint(0, 0)), button->size())))
            << name;
    }
    auto *tabs = child<QTabWidget>(*w, "tbsOptions");
    for (int page = 0; page < tabs->count(); ++page) {
        SCOPED_TRACE(page + 1);
        // A click at the middle of the tab, not a change of index, so the tab itself has to be
        // within reach on the narrow dialog. The ASSERT on the index stops the test if the click
        // went elsewhere.
        testing_support::clickAt(tabs->tabBar(), tabs->tabBar()->tabRect(page).center());
        QApplication::processEvents();
        ASSERT_EQ(tabs->currentIndex(), page);
        for (QWidget *control : tabs->currentWidget()->findChildren<QWidget *>()) {
            if (!qobject_cast<QAbstractButton *>(control) && !qobject_cast<QLineEdit *>(control)
                && !qobject_cast<QComboBox *>(control))
                continue;
            // Controls hidden by the dialog's own logic are left out, and so is the line edit
            // inside an editable combo box, since the box around it is checked itself.
            if (!control->isVisibleTo(w) || qobject_cast<QComboBox *>(control->parentWidget()))
                continue;
            // Filled by ScrollIntoView for the failure message, which is put together only after
            // the call has returned.
            QRect at;
            EXPECT_TRUE(testing_support::ScrollIntoView(control, w, &at))
                << control->objectName().toStdString() << " at " << at.x() << ',' << at.y() << ' '
                << at.width() << 'x' << at.height();
        }
    }
    w->close();
    shell::RegisterMenuCommand("Mnu01Einstellungen", {});
    exporting::ui::printDialogHooks().showPrintOptions = {};
    database::openingHooks().showOptions = {};
    QApplication::processEvents();
}

// Run by the test below in a process of its own on a scaled screen: each page clicked in turn,
// and whether its content is then seen whole across.
TEST_F(OptionsWindow, DISABLED_PagesAcrossAScaledScreen)
{
    frmOptions1 w;
    w.show();
    QApplication::processEvents();
    // availableGeometry() leaves out space taken by panels, so the dialog is measured against the
    // room it can really use.
    const QSize room = w.screen()->availableGeometry().size();
    const bool inside = w.width() <= room.width() && w.height() <= room.height();
    // The calling test searches the output for this wording, so the text here and the strings
    // there have to be changed together.
    std::printf("dialog inside %s (%dx%d)\n", inside ? "yes" : "no", w.width(), w.height());
    auto *tabs = child<QTabWidget>(w, "tbsOptions");
    for (int page = 0; page < tabs->count(); ++page) {
        testing_support::clickAt(tabs->tabBar(), tabs->tabBar()->tabRect(page).center());
        QApplication::processEvents();
        auto *scroll
            = tabs->currentWidget()->findChild<QScrollArea *>(QStringLiteral("contentScroll"));
        // No wider than the viewport means there is nothing to scroll sideways. A page without a
        // scroll area counts as seen whole.
        const bool across = !scroll || scroll->widget()->width() <= scroll->viewport()->width();
        // The "&" of the keyboard shortcut is removed from the title; otherwise a search for
        // "Drucken across yes" could miss the print page.
        std::printf("%s across %s\n", qPrintable(tabs->tabText(page).remove(QLatin1Char('&'))),
            across ? "yes" : "no");
    }
}

// At 200 % on a 1280x1024 screen the print page's two option frames, side by side, were wider
// than the screen: "Gegliederter Druck wenn möglich ..." was cut off until scrolled sideways.
// The frames go one below the other there, the dialog fits the screen (stacking them first
// left it as wide as its whole pages, "OK" past the edge), and no page scrolls sideways
// but the first, whose width follows the data folder's path (a long one here). The test fonts
// are narrower, so the screen here is smaller by that share.
TEST_F(OptionsWindow, PagesAreSeenWholeAcrossAScaledScreen)
{
    // Names the disabled test in full, so the child process runs it in spite of the prefix.
    // 1120x840 divided by the factor 2 is 560x420, the size the dialog is given in the test for
    // the small screen.
    const QString out = testing_support::runScaled(
        QStringLiteral("OptionsWindow.DISABLED_PagesAcrossAScaledScreen"), 2, {1120, 840});
    EXPECT_TRUE(out.contains(QStringLiteral("dialog inside yes"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Drucken across yes"))) << out.toStdString();
    // There are eight pages and the first may be too wide, so seven hits are enough. The print
    // page has its own check above, so it cannot be the one that is missing.
    EXPECT_GE(out.count(QStringLiteral(" across yes")), 7) << out.toStdString();
}

TEST_F(OptionsWindow, ToolAddedThenCancelledIsGoneAndAppliedReachesSettingsAndMenus)
{
    {
        // The dialog lives in a block of its own, so it is destroyed before the settings are
        // looked at, and the next one has to build its list anew.
        frmOptions1 w;
        w.show();
        auto *tools = child<QComboBox>(w, "lbTool");
        EXPECT_EQ(tools->count(), 1);
        EXPECT_EQ(tools->itemText(0), "<Neuer Eintrag>");
        // Queued before the tool is saved, because the warning is asked and answered within the
        // click.
        user.answer(vbOK);
        addTool(w, "Konverter", "konv --in &fil", 3, {1, 128}, "&~fil.tmp");
        // The action file is not on the command line: a warning, the tool is kept.
        EXPECT_EQ(user.asked().size(), 1);
        EXPECT_TRUE(user.last().text.startsWith("Warnhinweis:"));
        EXPECT_EQ(user.last().icon(), vbInformation);
        EXPECT_EQ(tools->count(), 2);
        EXPECT_EQ(tools->currentText(), "Konverter");
        EXPECT_EQ(w.editedTools().size(), 1);
        child<QPushButton>(w, "cmdCancel")->click();
    }
    // Neither the list in memory nor the settings may know the tool: until OK or Apply it existed
    // in the dialog's copy alone.
    EXPECT_TRUE(appContext().ToolDefinitions.isEmpty());
    EXPECT_EQ(stored(QString(), "ToolCount"), "<none>");

    {
        frmOptions1 w;
        w.show();
        EXPECT_EQ(child<QComboBox>(w, "lbTool")->count(), 1) << "the cancelled tool is gone";
        user.answer(vbOK);
        addTool(w, "Konverter", "konv --in &fil", 3, {1, 128}, "&~fil.tmp");
        child<QPushButton>(w, "cmdOK")->click();
    }
    // Exactly one store for the OK click; the cancelled dialog before it added none.
    EXPECT_EQ(toolTableStores, 1);
    ASSERT_EQ(appContext().ToolDefinitions.size(), 1);
    EXPECT_EQ(stored(QString(), "ToolCount"), "1");
    EXPECT_EQ(stored("TOOLS1", "Name"), "Konverter");
    EXPECT_EQ(stored("TOOLS1", "Command"), "konv --in &fil");
    EXPECT_EQ(stored("TOOLS1", "Action"), "3");
    // The activities are bits added up in one number: 1 + 128 = 129. Reading it back has to give
    // the same two entries.
    EXPECT_EQ(stored("TOOLS1", "ActionType"), "129");
    EXPECT_EQ(stored("TOOLS1", "ActionFilename"), "&~fil.tmp");

    // What the start of the next run reads is shown again.
    appContext().ToolDefinitions.clear();
    // The list was emptied just before, so what the next dialog shows can only come from the
    // settings.
    shell::ReadToolTable();
    frmOptions1 again;
    again.show();
    // With a tool present the dialog opens on the first one, not on "<Neuer Eintrag>". Nothing has
    // been edited yet, so saving is off while deleting is possible.
    EXPECT_EQ(child<QComboBox>(again, "lbTool")->currentText(), "Konverter");
    EXPECT_EQ(child<QLineEdit>(again, "tbToolCmd")->text(), "konv --in &fil");
    EXPECT_EQ(child<QComboBox>(again, "lbToolMenu")->currentData().toInt(), 3);
    EXPECT_EQ(chosenActivities(again), (QList<qint32> {1, 128}));
    EXPECT_FALSE(child<QPushButton>(again, "cmdToolSave")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(again, "cmdToolDel")->isEnabled());
}

TEST_F(OptionsWindow, QuotedCommandsAndSnippetsComeBackAsTypedAfterARestart)
{
    // A tool in a folder with blanks and umlauts that notes the arguments it was given.
    QDir().mkpath(sandbox.filePath("mein Wérkzeug"));
    const QString script = sandbox.filePath("mein Wérkzeug/lauf mal.sh");
    const QString argsFile = sandbox.filePath("args.txt");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes each argument followed by "|". An argument kept whole gives "zwei Wörter|"; split
        // at the blank it would give "zwei|Wörter|". Without arguments printf still uses its
        // format once, which leaves a single "|".
        f.write(("#!/bin/sh\nprintf '%s|' \"$@\" > '" + argsFile + "'\n").toUtf8());
        f.close();
        // A new file has no execute permission, and without it the system would not start the
        // script.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    const QString quoted = u'"' + script + u'"';
    // This string begins and ends with a quote although the two belong to different parts. A store
    // that strips an outer pair of quotes would hand it back broken, which the comparison after
    // the restart would show.
    const QString withArgument = quoted + " \"zwei Wörter\"";
    {
        frmOptions1 w;
        w.show();
        addTool(w, "Mit Argument", withArgument, 3, {});
        child<QComboBox>(w, "lbTool")->setCurrentIndex(0);
        // Answers the file chooser that the browse button opens. The path is given bare; the
        // dialog has to add the quotes.
        user.answerText(script);
        child<QPushButton>(w, "cmdToolBrowse")->click(); // the browsed path comes quoted
        child<QLineEdit>(w, "tbToolName")->setText("Nur Programm");
        child<QPushButton>(w, "cmdToolSave")->click();
        auto *list = child<QListWidget>(w, "lbFList");
        list->setCurrentRow(2);
        auto *box = child<QLineEdit>(w, "tbFInhalt");
        box->setFocus();
        box->setText("\"Guten Appetit!\"");
        // Return takes the typed snippet over into the list; it must not close the dialog, as OK
        // is still to be clicked.
        key(box, Qt::Key_Return);
        child<QPushButton>(w, "cmdOK")->click();
    }
    // The next start reads what was typed, and the tools run with their arguments.
    appContext().ToolDefinitions.clear();
    shell::ReadToolTable();
    shell::LoadTextSnippets();
    ASSERT_EQ(appContext().ToolDefinitions.size(), 2);
    EXPECT_EQ(appContext().ToolDefinitions[0].Command, withArgument);
    EXPECT_EQ(appContext().ToolDefinitions[1].Command, quoted);
    EXPECT_EQ(appContext().FloskelText[2], "\"Guten Appetit!\"");
    const auto ranWith = [&](qint32 tool) {
        // Removed before each run, so the output of an earlier tool cannot pass for this one. If
        // the script does not start, the file is missing and the text says so.
        QFile::remove(argsFile);
        // Tools are numbered from 1 here: tool 1 is ToolDefinitions[0]. The file is read right
        // after the call, so the script must have finished by the time it returns.
        shell::RunExternalTool(tool, false);
        QFile f(argsFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll())
                                           : QString("<nicht gelaufen>");
    };
    EXPECT_EQ(ranWith(1), "zwei Wörter|");
    EXPECT_EQ(ranWith(2), "|");
}

TEST_F(OptionsWindow, ToolEditorRefusesNamelessToolsAndRenumbersOnDelete)
{
    appContext().ToolDefinitions = {{"Eins", "a", 1, 0, QString(), QString()},
        {"Zwei", "b", 1, 0, QString(), QString()}, {"Drei", "c", 3, 0, QString(), QString()}};
    frmOptions1 w;
    w.show();
    auto *tools = child<QComboBox>(w, "lbTool");
    // Entry 0 with just a command filled in: the name stays empty, so saving is refused and the
    // list keeps its three tools.
    tools->setCurrentIndex(0);
    child<QLineEdit>(w, "tbToolCmd")->setText("ohne-name");
    user.answer(vbOK);
    child<QPushButton>(w, "cmdToolSave")->click();
    EXPECT_EQ(user.last().text, "Es muss ein Name für das Werkzeug vergeben sein !");
    EXPECT_EQ(w.editedTools().size(), 3);

    // Entry 0 is the new one, so index 2 is the second tool, "Zwei". Answering No keeps it and Yes
    // removes it, which moves "Drei" from position 3 to 2.
    tools->setCurrentIndex(2);
    user.answer(vbNo);
    child<QPushButton>(w, "cmdToolDel")->click();
    EXPECT_EQ(w.editedTools().size(), 3);
    user.answer(vbYes);
    child<QPushButton>(w, "cmdToolDel")->click();
    EXPECT_EQ(user.last().text, "Soll der Eintrag jetzt wirklich entfernt werden ?");
    ASSERT_EQ(w.editedTools().size(), 2);
    EXPECT_EQ(w.editedTools()[1].Name, "Drei");
    // After deleting, the editor is locked, so nothing can be typed for a tool that is gone until
    // another entry is chosen.
    EXPECT_FALSE(child<QWidget>(w, "FrameTool")->isEnabled());
    // Two tools and the entry for a new one. The number held by "Drei" has to drop from 3 to 2; a
    // stale 3 would point past the end of the list.
    ASSERT_EQ(tools->count(), 3);
    EXPECT_EQ(tools->itemText(2), "Drei");
    EXPECT_EQ(tools->itemData(2).toInt(), 2);
    // The renumbered entry still shows its own tool.
    tools->setCurrentIndex(2);
    EXPECT_EQ(child<QLineEdit>(w, "tbToolCmd")->text(), "c");

    // The covering activity stays what it is after a round trip.
    chooseActivities(w, {65536, 196608});
    child<QPushButton>(w, "cmdToolSave")->click();
    // 65536 + 131072 = 196608, so the last activity covers the first two. Joining 65536 with
    // 196608 adds no new bit and the value stays 196608.
    EXPECT_EQ(w.editedTools()[1].ActionType, 196608);
    // Going to another entry and back makes the list show the stored number instead of the clicks.
    // All three codes have their bits in 196608, so 131072 appears selected too, though it was not
    // chosen.
    tools->setCurrentIndex(1);
    tools->setCurrentIndex(2);
    EXPECT_EQ(chosenActivities(w), (QList<qint32> {65536, 131072, 196608}));
    // Test runs the tool as edited, before Apply.
    ToolDefinition tested;
    // Catches the definition instead of starting a program. It is set after the dialog was built,
    // so the hook has to be looked up at the moment of the click.
    options::ui::optionsDialogHooks().testTool = [&](const ToolDefinition &t) { tested = t; };
    child<QLineEdit>(w, "tbToolCmd")->setText("c --probe");
    child<QPushButton>(w, "cmdToolTest")->click();
    EXPECT_EQ(tested.Command, "c --probe");
    // The dialog holds two tools by now, while the list in force still has the three from the
    // start.
    EXPECT_EQ(appContext().ToolDefinitions.size(), 3) << "nothing in force before Apply";
}

TEST_F(OptionsWindow, BrowseOffersExecutablesAndQuotesPathsWithBlanks)
{
    frmOptions1 w;
    w.show();
    // The answer contains a blank but no quotes. Without added quotes the command line would break
    // apart at "/opt/mein".
    user.answerText("/opt/mein tool/run");
    child<QPushButton>(w, "cmdToolBrowse")->click();
    EXPECT_EQ(user.last().kind, QuestionKind::OpenFile);
    EXPECT_TRUE(user.last().filter.startsWith("executable-only:"));
    EXPECT_FALSE(user.last().filter.contains("*.exe"));
    EXPECT_EQ(child<QLineEdit>(w, "tbToolCmd")->text(), "\"/opt/mein tool/run\"");
}

TEST_F(OptionsWindow, SnippetsAreKeptOnlyByApply)
{
    // Gives one snippet a text, so that deleting it can be told from a snippet that was empty all
    // along.
    appContext().FloskelText[5] = "alt";
    {
        frmOptions1 w;
        w.show();
        auto *list = child<QListWidget>(w, "lbFList");
        auto *box = child<QLineEdit>(w, "tbFInhalt");
        // "&Inhalt/Ergebnis des Kurztexts": Alt+I leads to the box, no "&" is shown.
        EXPECT_EQ(child<QLabel>(w, "lblFInhalt")->buddy(), box);
        ASSERT_EQ(list->count(), 10);
        // No snippet is chosen yet, so there is nothing the text could belong to; choosing a row
        // unlocks the box.
        EXPECT_FALSE(box->isEnabled());
        list->setCurrentRow(3);
        ASSERT_TRUE(box->isEnabled());
        box->setFocus();
        box->setText("Prise Salz");
        key(box, Qt::Key_Return);
        EXPECT_EQ(list->item(3)->text(), "ALT-3 - Prise Salz");
        EXPECT_TRUE(w.isVisible()) << "Enter does not close the dialog";
        child<QPushButton>(w, "cmdCancel")->click();
    }
    EXPECT_EQ(appContext().FloskelText[3], "") << "Cancel drops the edit";
    {
        frmOptions1 w;
        w.show();
        // Qt sends focus events only within the active window. This part presses no Return and
        // relies on the box losing the focus, so the window has to be active.
        QApplication::setActiveWindow(&w);
        auto *list = child<QListWidget>(w, "lbFList");
        auto *box = child<QLineEdit>(w, "tbFInhalt");
        list->setCurrentRow(3);
        box->setText("Prise Salz");
        box->setFocus();
        // Leaving the box takes its text over for row 3. It has to happen before the row changes,
        // because the new row loads its own text into the box.
        list->setFocus();
        list->setCurrentRow(5);
        EXPECT_EQ(box->text(), "alt");
        child<QPushButton>(w, "cmdFDel")->click();
        // A snippet deleted in this dialog shows as "<leer>". Once applied it is stored as
        // "<unbenutzt>", which loading turns back into an empty text and a new dialog shows as
        // "<unbenutzt>".
        EXPECT_EQ(list->item(5)->text(), "ALT-5 - <leer>");
        child<QPushButton>(w, "cmdApply")->click();
    }
    EXPECT_EQ(GetSetting(QString(), "Floskel3", "<none>", false), "Prise Salz");
    EXPECT_EQ(GetSetting(QString(), "Floskel5", "<none>", false), "<unbenutzt>");
    shell::LoadTextSnippets();
    EXPECT_EQ(appContext().FloskelText[3], "Prise Salz");
    EXPECT_EQ(appContext().FloskelText[5], "");
    frmOptions1 again;
    // This dialog is not shown at all: its lists are filled when it is built.
    EXPECT_EQ(child<QListWidget>(again, "lbFList")->item(5)->text(), "ALT-5 - <unbenutzt>");
}

TEST_F(OptionsWindow, ImportKeywordsAreAddedRemovedAndStored)
{
    frmOptions1 w;
    w.show();
    auto *list = child<QListWidget>(w, "lbMMQuelle");
    auto *remove = child<QPushButton>(w, "cmdMMSourceDel");
    ASSERT_EQ(list->count(), 2);
    EXPECT_FALSE(remove->isEnabled());
    // Two answers for the two clicks that follow. The first is trimmed and put in capitals, the
    // second is empty and adds nothing, so two words become three.
    user.answerText("  erfasst von ").answerText("");
    child<QPushButton>(w, "cmdMMSourceAdd")->click();
    child<QPushButton>(w, "cmdMMSourceAdd")->click();
    EXPECT_EQ(user.last().title, "Quellen-Erkennung");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(2)->text(), "ERFASST VON");
    list->setCurrentRow(0);
    ASSERT_TRUE(remove->isEnabled());
    remove->click();
    // Removing a word also switches the button off again, so a second click cannot take away a
    // neighbour that was not chosen.
    EXPECT_FALSE(remove->isEnabled());
    child<QPushButton>(w, "cmdApply")->click();
    // The rest keeps its order and the new word stands at the end.
    EXPECT_EQ(appContext().ImportSourceWords, QStringList({"QUELLE", "ERFASST VON"}));
    frmOptions1 again;
    EXPECT_EQ(child<QListWidget>(again, "lbMMQuelle")->count(), 2);
}

TEST_F(OptionsWindow, DependentControlsFollowTheirBoxes)
{
    // The value the ANSI box must return to later. It is set before the dialog is built, as that
    // is when the boxes are filled.
    programGlobals().Settings.ExportUmlautAnsi = 1;
    frmOptions1 w;
    w.show();
    auto *warning = child<QLabel>(w, "lblMMWarning");
    EXPECT_TRUE(warning->isHidden());
    child<QCheckBox>(w, "chkMMHerkunft")->click();
    EXPECT_FALSE(warning->isHidden());
    child<QCheckBox>(w, "chkMMHerkunft")->click();
    EXPECT_TRUE(warning->isHidden());

    auto *ansi = child<QCheckBox>(w, "chkMMEAnsi");
    // Unticked by hand first. If the box is ticked again after the umlaut box goes on and off,
    // that comes from the setting and not from its last state.
    ansi->setChecked(false);
    child<QCheckBox>(w, "ChkMMEUmlaute")->click();
    EXPECT_FALSE(ansi->isEnabled());
    EXPECT_FALSE(ansi->isChecked());
    child<QCheckBox>(w, "ChkMMEUmlaute")->click();
    EXPECT_TRUE(ansi->isEnabled());
    EXPECT_TRUE(ansi->isChecked()) << "back to the value of the program start";

    // "Gegliederte Erfassung" is on by default.
    EXPECT_TRUE(child<QCheckBox>(w, "chkEditOpt_4")->isEnabled());
    child<QCheckBox>(w, "chkEditOpt_3")->click();
    EXPECT_FALSE(child<QCheckBox>(w, "chkEditOpt_4")->isEnabled());
    child<QCheckBox>(w, "chkImportUmlaute")->click();
    EXPECT_FALSE(child<QCheckBox>(w, "ChkImportNoUmlaute")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(w, "chkImportUmlauteSS")->isEnabled());
    child<QCheckBox>(w, "chkEditKochbuch")->click();
    EXPECT_TRUE(child<QComboBox>(w, "lbEditKochbuch")->isEnabled());
    // Without a database the recycle bin cannot be emptied.
    child<QCheckBox>(w, "chkTray")->click();
    EXPECT_FALSE(child<QPushButton>(w, "cmdEmptyTRash")->isEnabled());

    // No user name known: personal settings cannot be switched on.
    EXPECT_TRUE(child<QCheckBox>(w, "chkAlgSaveRelevant")->isChecked()) << "as at start-up";
    // Switched off first, so the next click is an attempt to switch it on. That brings up the
    // message, and the box has to fall back to unticked.
    child<QCheckBox>(w, "chkAlgSaveRelevant")->setChecked(false);
    user.answer(vbOK);
    child<QCheckBox>(w, "chkAlgSaveRelevant")->click();
    EXPECT_EQ(user.last().title, "Netzwerk-Information");
    EXPECT_FALSE(child<QCheckBox>(w, "chkAlgSaveRelevant")->isChecked());

    // Without its hook the button is off.
    EXPECT_FALSE(child<QPushButton>(w, "cmdEditWP")->isEnabled());
}

TEST_F(OptionsWindow, EveryPagesSettingsComeBackAfterARestart)
{
    // Points the program folder into the sandbox, so a path option that depends on it stays clear
    // of the real installation. It is process-wide and is reset at the end of the test.
    database::SetProgramFolder(sandbox.filePath("prog"));
    QDir().mkpath(sandbox.filePath("prog"));
    appContext().WindowsUserName = "anna"; // personal keys go to the personal store
    {
        frmOptions1 w;
        w.show();
        // Each click changes a box or picks another button, so a setting that is not stored shows
        // up as its default after the restart.
        child<QRadioButton>(w, "optPath_1")->click();
        child<QCheckBox>(w, "chkPrintSimple_7")->click();
        child<QRadioButton>(w, "optPrintMode_0")->click();
        child<QCheckBox>(w, "chkToolbar")->click();
        child<QRadioButton>(w, "OptEditMass_2")->click();
        child<QCheckBox>(w, "chkEditBLS")->click();
        child<QRadioButton>(w, "chkImpDupe_1")->click();
        child<QCheckBox>(w, "chkSingleInteraktiv")->click();
        child<QCheckBox>(w, "chkCookbookExportNoPictures")->click();
        child<QLineEdit>(w, "tbMMEBreak")->setText("99");
        child<QPushButton>(w, "cmdApply")->click();
        EXPECT_FALSE(options::ToolbarShown()) << "in force at once";
    }
    // The next start reads them back.
    programGlobals() = ProgramGlobals {};
    database::dbGlobals() = database::DatabaseGlobals {};
    shell::ReadUserSettings();
    // The test copies the folder mode from the settings itself, as the globals were just replaced
    // by defaults.
    database::dbGlobals().BaseFolderMode = stored(QString(), "BaseDirType").toInt();
    // Each box stands for the bit of its number: 144 = 128 + 16, that is boxes 7 and 4. Box 7 was
    // clicked; box 4 was not touched and is on by default.
    EXPECT_EQ(GetSetting(QString(), "PrintSimple", "<none>", false), "144");
    frmOptions1 again;
    for (const char *on :
        {"optPath_1", "chkPrintSimple_4", "chkPrintSimple_7", "optPrintMode_0", "OptEditMass_2",
            "chkEditBLS", "chkImpDupe_1", "chkSingleInteraktiv", "chkCookbookExportNoPictures"})
        EXPECT_TRUE(child<QAbstractButton>(again, on)->isChecked()) << on;
    for (const char *off : {"chkToolbar", "chkPrintSimple_0", "chkImpDupe_0"})
        EXPECT_FALSE(child<QAbstractButton>(again, off)->isChecked()) << off;
    EXPECT_EQ(child<QLineEdit>(again, "tbMMEBreak")->text(), "99");
    database::SetProgramFolder(QString());
}

TEST_F(OptionsWindow, WordProcessorBoxFollowsTheEditorsHandOff)
{
    {
        frmOptions1 w;
        EXPECT_FALSE(child<QCheckBox>(w, "chkEditorWord")->isEnabled());
        EXPECT_EQ(child<QCheckBox>(w, "chkEditorWord")->text(),
            "Das Schreibprogramm des Systems als Textverarbeitung nutzen");
        EXPECT_TRUE(
            child<QRadioButton>(w, "optPath_0")->text().startsWith("Gemeinsamer Datenordner ("));
    }
    // Set before the second dialog is built. The first one, built without this hook, had the box
    // disabled.
    options::ui::optionsDialogHooks().wordProcessorAvailable = [] { return true; };
    frmOptions1 w;
    EXPECT_TRUE(child<QCheckBox>(w, "chkEditorWord")->isEnabled());
    child<QCheckBox>(w, "chkEditorWord")->click();
    child<QPushButton>(w, "cmdApply")->click();
    EXPECT_TRUE(programGlobals().Settings.EditWord);
}

TEST_F(OptionsWindow, UmlautListButtonEditsTheListInTheFullTextEditor)
{
    shell::ui::InstallOptionsWiring();
    appContext().UmlautExclusionList = "QUELLE,AKTUELL";
    frmOptions1 w;
    w.show();
    auto *button = child<QPushButton>(w, "cmdUmlListe");
    ASSERT_TRUE(button->isEnabled());
    QString shown;
    QString caption;
    // Opens the editor by the button and leaves it with or without saving. The handler is
    // registered before the click, because the click does not return while the modal editor is
    // open.
    auto edit = [&](bool save) {
        testing_support::WhenShownModally<FrmEditor>([save, &shown, &caption](FrmEditor &editor) {
            shown = editor.txt()->toPlainText();
            caption = editor.windowTitle();
            if (!save) {
                // Each branch has to close the editor, or the click would wait for ever.
                editor.Mnu1Abort_Click();
                return;
            }
            // Mixes line breaks, a comma, an empty line and both cases, so that splitting,
            // dropping of blanks and capitals are tested in one go.
            editor.txt()->setPlainText("Steuer\nabenteuer, ruesten\n\nQuelle");
            editor.Mnu1SaveExit_Click();
        });
        button->click();
    };
    edit(false);
    // The editor shows one word to a line in sorted order, while the list in memory keeps its own
    // order until something is saved.
    EXPECT_EQ(shown, "AKTUELL\nQUELLE");
    EXPECT_EQ(caption, "Ausschlussliste der Wörter zur Umlaut-Regenerierung");
    EXPECT_EQ(appContext().UmlautExclusionList, "QUELLE,AKTUELL") << "left without saving";
    EXPECT_FALSE(QFile::exists(options::UmlautListPath()));
    edit(true);
    // The saved text replaces the old list, so AKTUELL is gone. The order is that of the words as
    // typed, where capitals sort before small letters: Quelle, Steuer, abenteuer, ruesten. In
    // memory they are then all in capitals.
    EXPECT_EQ(appContext().UmlautExclusionList, "QUELLE,STEUER,ABENTEUER,RUESTEN");
    QFile file(options::UmlautListPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file keeps the words as typed, unlike the list in memory, and ends each line with CR LF
    // on any platform.
    EXPECT_EQ(file.readAll(), "Quelle\r\nSteuer\r\nabenteuer\r\nruesten\r\n");

    shell::RegisterMenuCommand("Mnu01Einstellungen", {});
    exporting::ui::printDialogHooks().showPrintOptions = {};
    database::openingHooks().showOptions = {};
}
