// Main-menu commands in the started program: every enabled entry has something to open, the
// clipboard import recognises and hands over the text, the template search and the window
// arrangement.
#include "shell/ui/MainMenuCommands.h"
#include "common/AppContext.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/ScriptedAnswerer.h"
#include "common/Settings.h"
#include "database/WorkDatabase.h"
#include "database/ui/FrmInitSystem.h"
#include "editor/ui/FrmEditor.h"
#include "import/ui/FrmMMImport.h"
#include "menus/ui/FrmMenuDetail.h"
#include "menus/ui/FrmMenuManagement.h"
#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"
#include "search/ui/FrmSearchandDisplay.h"
#include "search/ui/ResultModels.h"
#include "shell/MenuCommands.h"
#include "shell/ShellHooks.h"
#include "shell/ui/Mainform.h"
#include "shell/ui/ShellFixture.h"
#include "shell/ui/Startup.h"
#include "shell/ui/frmSplash.h"

#include "ui_FrmSearchandDisplay.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace shell;
using namespace shell::ui;
using namespace interaction;

namespace {

QString mealMaster(const QString &title)
{
    return QStringLiteral(
        "MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n      Title: %1\r\n"
        " Categories: Suppe\r\n      Yield: 2 Portionen\r\n\r\n    100 g  Linsen\r\n\r\n"
        "  Kochen.\r\n\r\nMMMMM\r\n")
        .arg(title);
}

// Runs each action on the next modal window of its kind while the command runs.
class ModalSteps {
public:
    using Step = std::function<bool(QWidget *)>; // false: not the window it waits for yet
    explicit ModalSteps(std::deque<Step> steps)
        : m_steps(std::move(steps))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || m_steps.empty() || m_busy)
                return;
            m_busy = true;
            if (m_steps.front()(w))
                m_steps.pop_front();
            m_busy = false;
        });
        m_timer.start();
    }
    bool done() const { return m_steps.empty(); }

private:
    std::deque<Step> m_steps;
    QTimer m_timer;
    bool m_busy = false;
};

class MainMenu : public testing_support::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        main = startFresh();
        ASSERT_TRUE(main);
        db = database::WorkDatabase();
        ASSERT_TRUE(db);
    }
    qint64 count(const QString &sql)
    {
        auto rs = db->OpenRecordset(sql, dao::dbOpenSnapshot);
        return rs->Fields(0).Value().toLongLong();
    }
    QStringList tempFiles()
    {
        return QDir(appContext().TempFolder).entryList({QStringLiteral("*.TMP")}, QDir::Files);
    }

    Mainform *main = nullptr;
    dao::Database *db = nullptr;
};

// "Menüs" and the toolbar's "Menü" open the one menu manager.
TEST_F(MainMenu, MenusOpensTheOneMenuManager)
{
    ASSERT_TRUE(main->entry(QStringLiteral("Mnu02Menue"))->isEnabled());
    main->entry(QStringLiteral("Mnu02Menue"))->trigger();
    QPointer<menus::ui::FrmMenuManagement> window = menus::ui::OpenMenuManagement();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    main->DoToolbarAction(QStringLiteral("Menu"));
    EXPECT_EQ(menus::ui::OpenMenuManagement(), window.data());
    // "Neu" of the manager opens the menu editor inside the main window.
    ASSERT_TRUE(menus::ui::menuManagerHooks().newMenu);
    menus::ui::menuManagerHooks().newMenu(window, 0);
    QPointer<menus::ui::FrmMenuDetail> editor = menus::ui::ActiveMenuEditor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    editor->cmdCancel_Click();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
}

// Every entry a user can click has a command behind it; the others say they are not there yet.
TEST_F(MainMenu, EveryEnabledEntryHasACommand)
{
    int enabled = 0;
    for (QAction *action : main->findChildren<QAction *>()) {
        const QString name = action->objectName();
        if (name.isEmpty() || action->menu() || action->isSeparator() || name.startsWith(u"Hide")
            || name.contains(u'_') || main->toolbar()->actions().contains(action))
            continue;
        if (action->isEnabled()) {
            ++enabled;
            EXPECT_TRUE(HasMenuCommand(name)) << name.toStdString();
        } else if (!HasMenuCommand(name)) {
            EXPECT_EQ(action->toolTip(), QStringLiteral("In dieser Version noch nicht verfügbar"))
                << name.toStdString();
        }
    }
    EXPECT_GT(enabled, 10);
    for (const char *name : {"Mnu01NeuTemplate", "Mnu02TrashEmpty", "MnuExtraDupeKill",
             "MnuHilfeInfoFile", "MnuExtraImportMealMasterClipbrd", "SpecialsDupe1",
             "SpecialsOrphan", "MnuExtraTeamPictureCleanup"})
        EXPECT_TRUE(HasMenuCommand(QString::fromLatin1(name))) << name;
    // Pages of the maker that this product has no address for are not offered.
    EXPECT_FALSE(main->entry("MnuHilfeOnlineSupport")->isVisible());
    EXPECT_FALSE(main->entry("MnuHilfeOnlineNewsletter")->isVisible());
}

// The user's main path: a Meal-Master recipe copied from a mail, its digraphs turned into
// umlauts by the user's option, corrected in the editor and imported; the temporary file is
// gone afterwards and the word-processor setting is what it was.
TEST_F(MainMenu, ClipboardRecipeIsCorrectedAndImported)
{
    programGlobals().Settings.ImportUmlaute = 1;
    programGlobals().Settings.EditWord = true;
    QGuiApplication::clipboard()->setText(mealMaster(QStringLiteral("Gruene Linsensuppe")));
    bool editorSeen = false;
    bool wizardSeen = false;
    ModalSteps steps({
        [&](QWidget *w) {
            auto *editor = qobject_cast<FrmEditor *>(w);
            if (!editor)
                return false;
            editorSeen = true;
            EXPECT_EQ(editor->windowTitle(), LoadResText(363));
            EXPECT_EQ(editor->txt()->font().family(), QStringLiteral("Courier New"));
            EXPECT_TRUE(programGlobals().Settings.EditWord) << "the setting stays the user's";
            const QString text = editor->txt()->toPlainText();
            EXPECT_TRUE(text.contains(QStringLiteral("Grüne Linsensuppe"))) << text.toStdString();
            editor->txt()->setPlainText(QString(text).replace(QStringLiteral("Grüne Linsensuppe"),
                QStringLiteral("Grüne Linsensuppe mit Speck")));
            editor->Mnu1SaveExit_Click();
            return true;
        },
        [&](QWidget *w) {
            auto *wizard = qobject_cast<import::ui::FrmMMImport *>(w);
            if (!wizard)
                return false;
            wizardSeen = true;
            EXPECT_TRUE(wizard->findChild<QGroupBox *>("FrameMM")->isEnabled());
            EXPECT_FALSE(wizard->findChild<QCheckBox *>("chkUmlaute")->isChecked());
            EXPECT_TRUE(wizard->findChild<QCheckBox *>("chkBLS")->isChecked());
            auto *start = wizard->findChild<QPushButton *>("cmdStart");
            EXPECT_EQ(start->text(), LoadResText(365));
            start->click();
            wizard->findChild<QPushButton *>("cmdWeiter")->click();
            return true;
        },
    });
    main->entry("MnuExtraImportMealMasterClipbrd")->trigger();
    EXPECT_TRUE(editorSeen);
    EXPECT_TRUE(wizardSeen);
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Grüne Linsensuppe mit Speck'")),
        1);
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(u',').toStdString();
    EXPECT_TRUE(programGlobals().Settings.EditWord);
}

// How the text is recognised before and after the editor, as a table: what the clipboard
// holds, what the user does in the editor, and whether the import window opens (and with the
// Meal-Master options or without).
TEST_F(MainMenu, ClipboardRecognitionDecidesWhatIsImported)
{
    const QString cookml = QStringLiteral("<?xml version=\"1.0\"?>\n<?XML-STYLESHEET "
                                          "HREF=\"COOKML.XSL\"?>\n<cookml version=\"1.0\"/>");
    enum class Editor { Cancel, Save, Replace };
    struct Case {
        QString clipboard;
        bool messageFirst;
        Editor action;
        QString replacement;
        bool wizard;
        bool mealMasterOptions;
        bool messageAfter;
    };
    const Case cases[] = {
        {QStringLiteral("Nur eine Notiz"), true, Editor::Cancel, {}, false, false, false},
        {QString(), true, Editor::Replace, mealMaster(QStringLiteral("Nachgetragen")), true, true,
            false},
        {cookml, false, Editor::Save, {}, true, false, false},
        {cookml + QStringLiteral("\n----- meal-master"), false, Editor::Save, {}, true, true,
            false},
        {mealMaster(QStringLiteral("Suppe")), false, Editor::Replace, QStringLiteral("kaputt"),
            false, false, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n++);
        QGuiApplication::clipboard()->setText(c.clipboard);
        if (c.messageFirst)
            user.answer(vbOK);
        if (c.messageAfter)
            user.answer(vbOK);
        const int askedBefore = int(user.asked().size());
        bool wizardSeen = false;
        bool optionsEnabled = false;
        ModalSteps steps({
            [&](QWidget *w) {
                auto *editor = qobject_cast<FrmEditor *>(w);
                if (!editor)
                    return false;
                if (c.action == Editor::Cancel) {
                    editor->Mnu1Abort_Click();
                    return true;
                }
                if (c.action == Editor::Replace)
                    editor->txt()->setPlainText(c.replacement);
                editor->Mnu1SaveExit_Click();
                return true;
            },
            [&](QWidget *w) {
                auto *wizard = qobject_cast<import::ui::FrmMMImport *>(w);
                if (!wizard)
                    return false;
                wizardSeen = true;
                optionsEnabled = wizard->findChild<QGroupBox *>("FrameMM")->isEnabled();
                wizard->done(QDialog::Rejected);
                return true;
            },
        });
        main->entry("MnuExtraImportMealMasterClipbrd")->trigger();
        EXPECT_EQ(wizardSeen, c.wizard);
        if (c.wizard) {
            EXPECT_EQ(optionsEnabled, c.mealMasterOptions);
        }
        const int messages = int(user.asked().size()) - askedBefore;
        EXPECT_EQ(messages, (c.messageFirst ? 1 : 0) + (c.messageAfter ? 1 : 0));
        if (messages > 0) {
            EXPECT_EQ(user.last().text, LoadResText(361));
        }
        EXPECT_TRUE(tempFiles().isEmpty());
    }
}

// "Basierend auf Vorlage" lists every template, whatever value its flag was stored with; without
// templates it says so and closes the search window; with the live count off it stays open.
TEST_F(MainMenu, TemplateSearchFindsEveryTemplate)
{
    db->Execute(QStringLiteral("UPDATE T_REZ_KOPF SET Template=0"));
    db->Execute(QStringLiteral(
        "INSERT INTO T_REZ_KOPF (ID,RezTitle,Template) VALUES (9001,'Vorlage Eins',1)"));
    db->Execute(QStringLiteral(
        "INSERT INTO T_REZ_KOPF (ID,RezTitle,Template) VALUES (9002,'Vorlage Zwei',-1)"));
    db->Execute(QStringLiteral(
        "INSERT INTO T_REZ_KOPF (ID,RezTitle,Template) VALUES (9003,'Kein Muster',0)"));
    search::ui::FrmSearchandDisplay *window = Mnu01NeuTemplate_Click();
    ASSERT_TRUE(window);
    QStringList titles;
    for (int r = 0; r < window->resultModel().rowCount(); ++r)
        titles << window->resultModel().index(r, 0).data().toString();
    EXPECT_EQ(
        titles, QStringList({QStringLiteral("Vorlage Eins"), QStringLiteral("Vorlage Zwei")}));
    EXPECT_EQ(Mnu01NeuTemplate_Click(), window) << "one window for the template search";

    db->Execute(QStringLiteral("UPDATE T_REZ_KOPF SET Template=0"));
    window->ui->chkSearchCheck->setChecked(true);
    user.answer(vbOK);
    EXPECT_EQ(Mnu01NeuTemplate_Click(), nullptr);
    EXPECT_EQ(user.last().text, QStringLiteral("Es wurden keine Vorlagen gefunden!"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    SaveSetting(QString(), QStringLiteral("SearchCheck"), QStringLiteral("0"), false);
    search::ui::FrmSearchandDisplay *open = Mnu01NeuTemplate_Click();
    ASSERT_TRUE(open) << "without the live count the empty window stays";
    EXPECT_EQ(open->resultModel().rowCount(), 0);
}

// "Vertikal" puts the windows side by side, "Horizontal" one above the other.
TEST_F(MainMenu, WindowsAreArrangedSideBySideOrStacked)
{
    main->resize(900, 700);
    for (int i = 0; i < 2; ++i) {
        auto *w = new QWidget;
        w->setWindowTitle(QStringLiteral("Fenster %1").arg(i));
        main->showChild(w);
    }
    const QList<QMdiSubWindow *> subs = main->mdiArea()->subWindowList();
    ASSERT_EQ(subs.size(), 2);
    main->entry("MnuFVertikal")->trigger();
    EXPECT_EQ(subs[0]->y(), subs[1]->y());
    EXPECT_EQ(subs[0]->height(), subs[1]->height());
    EXPECT_NE(subs[0]->x(), subs[1]->x());
    main->entry("MnuFHorizontal")->trigger();
    EXPECT_EQ(subs[0]->x(), subs[1]->x());
    EXPECT_EQ(subs[0]->width(), subs[1]->width());
    EXPECT_NE(subs[0]->y(), subs[1]->y());
}

// A window its opener sized (the cooking view has no layout to size it) keeps that size in
// its frame; a window opened while another is maximized is maximized too, title bar and all,
// and not shrunk to its own size inside the maximized state.
TEST_F(MainMenu, InnerWindowsKeepTheirSizeOrFollowAMaximizedOne)
{
    main->resize(1000, 800);
    auto *sized = new QWidget;
    sized->setWindowTitle(QStringLiteral("Groß"));
    sized->resize(600, 400);
    main->showChild(sized);
    EXPECT_EQ(sized->size(), QSize(600, 400));
    auto *first = qobject_cast<QMdiSubWindow *>(sized->parentWidget());
    ASSERT_TRUE(first);
    first->showMaximized();

    auto *small = new QWidget;
    small->setWindowTitle(QStringLiteral("Klein"));
    auto *layout = new QVBoxLayout(small);
    layout->addWidget(new QPushButton(QStringLiteral("OK")));
    main->showChild(small);
    auto *sub = qobject_cast<QMdiSubWindow *>(small->parentWidget());
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(sub->geometry(), main->mdiArea()->viewport()->rect());
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), sub);

    // Ctrl+F4 closes the active inner window, the focus on one of its controls. (The offscreen
    // platform delivers no keys to shortcuts: the main window's Ctrl+F4 shortcut is fired.)
    small->findChild<QPushButton *>()->setFocus();
    QShortcut *closeKey = nullptr;
    for (QShortcut *shortcut : main->findChildren<QShortcut *>())
        if (shortcut->key() == QKeySequence(Qt::CTRL | Qt::Key_F4))
            closeKey = shortcut;
    ASSERT_TRUE(closeKey);
    EXPECT_EQ(closeKey->context(), Qt::WindowShortcut);
    emit closeKey->activated();
    EXPECT_FALSE(sub->isVisible());
    EXPECT_TRUE(first->isVisible());
}

// Windows built elsewhere come through hooks: the database import starts in the remembered
// folder, or once in the previous one when that folder is gone, and the CalcMenu import
// remembers where the user went; the archive command opens nothing when the dialog is
// cancelled.
TEST_F(MainMenu, HookedWindowsGetTheirStartFolderAndFile)
{
    QTemporaryDir folder;
    QStringList calls;
    mainMenuHooks().databaseImport = [&](qint32 kind, const QString &start) {
        calls << QStringLiteral("%1:%2").arg(kind).arg(start);
        return std::optional<QString>(folder.path());
    };
    mainMenuHooks().foreignDatabaseImport = true;
    mainMenuHooks().openArchive = [&](QWidget *, const QString &file) {
        calls << QStringLiteral("zip:") + file;
        return true;
    };
    InstallMainMenuCommands();
    const auto restore = qScopeGuard([] {
        mainMenuHooks() = MainMenuHooks {};
        for (const char *name :
            {"MnuExtraImportCalcMenu", "MnuExtraImportKochbuch", "MenuExtraZIP"})
            RegisterMenuCommand(QString::fromLatin1(name), {});
    });
    SaveSetting(QString(), QStringLiteral("MMImportPath"), QStringLiteral("/entfernt/xyz"), false);
    EXPECT_TRUE(RunMenuCommand(QStringLiteral("MnuExtraImportCalcMenu")));
    EXPECT_EQ(
        GetSetting(QString(), QStringLiteral("MMImportPath"), QString(), false), folder.path());
    EXPECT_TRUE(RunMenuCommand(QStringLiteral("MnuExtraImportCalcMenu")));
    SaveSetting(QString(), QStringLiteral("MDBImportPath"), QStringLiteral("/entfernt"), false);
    EXPECT_TRUE(RunMenuCommand(QStringLiteral("MnuExtraImportKochbuch")));
    EXPECT_EQ(GetSetting(QString(), QStringLiteral("MDBImportPath"), QString(), false),
        QStringLiteral("/entfernt"))
        << "the own-format import stores its folder itself";

    user.cancel();
    EXPECT_TRUE(RunMenuCommand(QStringLiteral("MenuExtraZIP")));
    user.answerText(QStringLiteral("/daten/rezepte.zip"));
    EXPECT_TRUE(RunMenuCommand(QStringLiteral("MenuExtraZIP")));
    EXPECT_EQ(user.last().filter, QStringLiteral("ZIP-Dateien (*.ZIP *.zip)"));
    EXPECT_EQ(calls.mid(1),
        QStringList({QStringLiteral("1:") + folder.path(), QStringLiteral("0:") + folder.path(),
            QStringLiteral("zip:/daten/rezepte.zip")}));
    EXPECT_TRUE(calls.first().startsWith(QStringLiteral("1:")));
    EXPECT_FALSE(calls.first().contains(QStringLiteral("entfernt")));
}

} // namespace
