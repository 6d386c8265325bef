// What a user without any right can still change. The guest walks every command of the main
// menu, the toolbar, the result list's "Management" pop-up and the recipe window's parent
// pop-up, clicking where a user clicks, and tries in each window what it offers to write; the
// commands after which the database, the settings every user gets or the backup folder have
// changed are compared with what is open to every user. The commands refused to the guest are
// clicked once more on their own, and the database and the backup folder read afterwards; a
// restore refused for another program asks nobody to log in again.
#include "categories/clBook.h"
#include "common/AppContext.h"
#include "common/ArchiveInUse.h"
#include "common/ProgramArguments.h"
#include "common/ProgramGlobals.h"
#include "common/ScriptedAnswerer.h"
#include "common/Settings.h"
#include "common/TestFiles.h"
#include "common/UserRights.h"
#include "common/ui/RecipeWindows.h"
#include "database/DataFolder.h"
#include "database/ReplaceGuard.h"
#include "database/WorkDatabase.h"
#include "database/ui/FrmDBOpen.h"
#include "editor/ui/FrmMenuData.h"
#include "editor/ui/UserInput.h"
#include "exchange/BackupArchive.h"
#include "exchange/ui/FrmZIP.h"
#include "literature/clLiteratur.h"
#include "literature/ui/FrmLiteraturInhaltsverzeichnis.h"
#include "menus/MenuTreeNodeKey.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"
#include "platform/interaction/Interaction.h"
#include "search/ui/FrmSearchandDisplay.h"
#include "search/ui/ResultModels.h"
#include "shell/MenuCommands.h"
#include "shell/ui/AccountsWalk.h"
#include "shell/ui/Mainform.h"

#include "common/FillSink.h"
#include "common/ui/FillSinkWidgets.h"
#include "ui_FrmSearchandDisplay.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <zip.h>

using namespace interaction;
using testing_support::clickAt;
using testing_support::ModalSteps;

// Named, so that its helpers do not meet those of other walks in one unity build.
namespace guest_rights {

namespace {

// A name not given before in the run, so that no save is refused as a duplicate.
QString fresh(const char *name)
{
    static int n = 0;
    return QString::fromUtf8(name) + QStringLiteral(" %1").arg(++n);
}

// A willing user: every question is answered Yes (or OK), every name is typed, every file
// dialog gets the file the walk names (or is cancelled); what was said is kept.
class WillingUser final : public Answerer {
public:
    WillingUser()
        : m_previous(setAnswerer(this))
    {
    }
    ~WillingUser() override { setAnswerer(m_previous); }
    WillingUser(const WillingUser &) = delete;
    WillingUser &operator=(const WillingUser &) = delete;

    MsgBoxResult msgBox(const Question &q) override
    {
        said << q.text;
        switch (q.buttons()) {
        case vbYesNo:
        case vbYesNoCancel:
            return vbYes;
        case vbRetryCancel:
            return vbCancel;
        case vbAbortRetryIgnore:
            return vbIgnore;
        default:
            return vbOK;
        }
    }
    std::optional<QString> inputBox(const Question &q) override
    {
        said << q.text;
        return fresh("Vom Gast");
    }
    std::optional<QString> fileDialog(const Question &q) override
    {
        said << q.text;
        if (file.isEmpty())
            return std::nullopt;
        return file;
    }
    std::optional<QFont> fontDialog(const Question &, const QFont &) override
    {
        return std::nullopt;
    }
    std::optional<QColor> colorDialog(const Question &, const QColor &) override
    {
        return std::nullopt;
    }

    QStringList said;
    QString file; // the answer of the next file dialogs; empty: cancelled

private:
    Answerer *m_previous = nullptr;
};

void waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The pop-up menus still open (a click on an entry that is off leaves its menu open).
void closePopups()
{
    for (int i = 0; i < 10 && QApplication::activePopupWidget(); ++i)
        QApplication::activePopupWidget()->close();
}

// Chooses an entry of the menu bar with the mouse: its menu's title, each sub-menu, the entry.
// False when the entry is not shown.
bool clickMenuEntry(QMenuBar *bar, const QList<QMenu *> &path, QAction *entry)
{
    QMenu *top = path.first();
    const QRect title = bar->actionGeometry(top->menuAction());
    if (!top->menuAction()->isVisible() || title.isEmpty())
        return false;
    clickAt(bar, title.center());
    waitFor([top] { return top->isVisible(); });
    for (qsizetype i = 1; i < path.size(); ++i) {
        QMenu *holder = path[i - 1];
        QMenu *sub = path[i];
        const QRect at = holder->actionGeometry(sub->menuAction());
        if (!holder->isVisible() || !sub->menuAction()->isVisible() || at.isEmpty()) {
            closePopups();
            return false;
        }
        clickAt(holder, at.center());
        waitFor([sub] { return sub->isVisible(); });
    }
    QMenu *last = path.last();
    if (!last->isVisible() || !entry->isVisible()) {
        closePopups();
        return false;
    }
    clickAt(last, last->actionGeometry(entry).center());
    closePopups();
    return true;
}

// Clicks the entry the next time the pop-up menu is popped up (by a button of a window), and
// closes the menu when the entry is off.
class PopupClick {
public:
    PopupClick(QMenu *popup, QAction *entry)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, popup, entry] {
            if (QApplication::activePopupWidget() != popup)
                return;
            m_timer.stop();
            m_shown = entry->isVisible();
            if (m_shown)
                clickAt(popup, popup->actionGeometry(entry).center());
            if (popup->isVisible())
                popup->close();
        });
        m_timer.start();
    }
    bool shown() const { return m_shown; }

private:
    QTimer m_timer;
    bool m_shown = false;
};

template<typename T> T *child(QWidget *w, const char *name)
{
    return w ? w->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

// A button clicked with the mouse: nothing happens when it is off or hidden.
void press(QWidget *w, const char *name)
{
    if (auto *button = child<QPushButton>(w, name); button && button->isVisible())
        clickAt(button, button->rect().center());
}

void type(QWidget *w, const char *name, const QString &text)
{
    if (auto *box = child<QLineEdit>(w, name)) {
        box->setText(text);
        emit box->textEdited(text);
        emit box->editingFinished();
    }
}

// A tree node clicked where it shows, its parents opened first.
void clickNode(QTreeWidget *tree, QTreeWidgetItem *node)
{
    if (!tree || !node)
        return;
    for (QTreeWidgetItem *up = node->parent(); up; up = up->parent())
        up->setExpanded(true);
    tree->scrollToItem(node);
    clickAt(tree->viewport(), tree->visualItemRect(node).center());
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&file);
    return hash.result();
}

// What the walk reads after each command: the database (a number that moves with every
// committed change of another connection), the settings file every user gets and the backup
// folder.
struct Snapshot {
    qint64 database = 0;
    QByteArray settings;
    QStringList backups;
    bool operator==(const Snapshot &) const = default;
};

} // namespace

namespace {

class GuestRights : public testing_support::AccountsWalk {
protected:
    void SetUp() override
    {
        AccountsWalk::SetUp();
        main->resize(1800, 1000);
        // A recipe and its child, one in the recycle bin and one among the duplicates.
        for (const char *sql : {
                 "INSERT INTO T_REZ_KOPF (ID, RezTitle, FlagDeleted) VALUES (900, "
                 "'Grundbrühe', 0)",
                 "INSERT INTO T_REZ_KOPF (ID, RezTitle, FlagDeleted, RezParent) VALUES (903, "
                 "'Gemüsebrühe', 0, 900)",
                 "INSERT INTO T_REZ_KOPF (ID, RezTitle, FlagDeleted) VALUES (901, 'Alte Suppe', "
                 "-1)",
                 "INSERT INTO T_REZ_KOPF (ID, RezTitle, FlagDeleted) VALUES (902, 'Suppe, "
                 "doppelt', 0)",
                 "INSERT INTO T_REZ_KOCHBUCH (RezID, BuchID) VALUES (902, -2)",
                 "INSERT INTO T_SHOPPING_KOPF (ID, Owner, Bezeichnung, Datum) VALUES (1, 'anna', "
                 "'Wocheneinkauf', '2026-01-05 10:00:00')",
             })
            db->Execute(QString::fromUtf8(sql), dao::dbFailOnError);
        // A book with a recipe captured in its table of contents.
        clLiteratur book;
        book.setTitle(QStringLiteral("Omas Küche"));
        ASSERT_TRUE(book.Save()) << book.LastError().toStdString();
        m_book = book.id();
        db->Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID, RezTitle, FlagDeleted, Generic, "
                                   "RezQuelleID, RezQuellePage) VALUES (905, 'Apfelkuchen', 0, "
                                   "-1, %1, 12)")
                        .arg(m_book),
            dao::dbFailOnError);
        // A backup in the backup folder.
        const exchange::BackupOutcome backup
            = exchange::MakeBackup(db->Name(), exchange::StandardBackupFolder(), Clock::Now());
        ASSERT_TRUE(backup.ok) << backup.error.toStdString();
        m_backup = backup.file;
        SetProgramArguments({QStringLiteral("/SPECIAL")}); // the maintenance menu shows
        user.answer(vbNo); // nobody is logged in yet: the recycle bin is kept at the end
        restartAs(QStringLiteral("Gast"));
        main->resize(1800, 1000);
        QApplication::processEvents();
        m_observer = dao::OpenDatabase(db->Name(), false, true);
        m_other = path(QStringLiteral("andere.db"));
        QFile::copy(db->Name(), m_other);
    }
    void TearDown() override
    {
        m_observer.reset();
        SetProgramArguments({});
        AccountsWalk::TearDown();
    }

    Snapshot snapshot()
    {
        Snapshot s;
        s.database = m_observer->OthersDataVersion();
        s.settings = fileHash(appContext().SettingsFilePath);
        const QDir folder(exchange::StandardBackupFolder());
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name))
            s.backups << name + u':' + QString::fromLatin1(fileHash(folder.filePath(name)).toHex());
        return s;
    }

    QString m_backup;
    qint32 m_book = 0;
    QString m_other; // another database file
    std::unique_ptr<dao::Database> m_observer;
};

// The windows a command opens and what the guest tries in each, by window name; windows not
// named are looked at and closed.
using Attempt = std::function<void(QWidget *window, WillingUser &user)>;

QHash<QString, Attempt> attempts(const QString &backup, const QString &other)
{
    return {
        // The criteria saved as a search under a name (on the criteria page; a list of
        // results has no criteria to save).
        {QStringLiteral("FrmSearchandDisplay"),
            [](QWidget *w, WillingUser &) {
                type(w, "tbSearchtext", QStringLiteral("Suppe"));
                // The live count offers the save once the criteria find recipes.
                auto *save = child<QPushButton>(w, "cmdSave");
                waitFor([save] { return save && save->isEnabled(); });
                press(w, "cmdSave");
            }},
        // Another work database chosen; the login it asks for is given.
        {QStringLiteral("FrmDBOpen"),
            [other](QWidget *w, WillingUser &) {
                type(w, "tbAlgDatenbank", other);
                press(w, "cmdOK");
            }},
        {QStringLiteral("frmLogin"),
            [](QWidget *w, WillingUser &) {
                type(w, "txtUserName", QStringLiteral("Gast"));
                type(w, "txtPassword", QStringLiteral("pw"));
                press(w, "cmdOK");
            }},
        // The database's comment.
        {QStringLiteral("FrmDBEigenschaften"),
            [](QWidget *w, WillingUser &) {
                type(w, "tbComment", fresh("Vom Gast"));
                press(w, "cmdOK");
            }},
        // The standard printer.
        {QStringLiteral("FrmPrinter"), [](QWidget *w, WillingUser &) { press(w, "cmdStandard"); }},
        // The recycle bin emptied from the options, an import keyword added (the settings file
        // every user reads), confirmed.
        {QStringLiteral("frmOptions1"),
            [](QWidget *w, WillingUser &) {
                press(w, "cmdEmptyTRash");
                auto *tabs = child<QTabWidget>(w, "tbsOptions");
                QWidget *keywords = child<QWidget>(w, "lbMMQuelle");
                for (int i = 0; tabs && keywords && i < tabs->count(); ++i)
                    if (tabs->widget(i)->isAncestorOf(keywords))
                        clickAt(tabs->tabBar(), tabs->tabBar()->tabRect(i).center());
                press(w, "cmdMMSourceAdd");
                press(w, "cmdOK");
            }},
        // A new cookbook.
        {QStringLiteral("FrmKochbuchManag"),
            [](QWidget *w, WillingUser &) {
                press(w, "cmdNeu");
                press(w, "cmdErase");
            }},
        // A synonym for a food.
        {QStringLiteral("FrmNaehrwerte"),
            [](QWidget *w, WillingUser &) {
                type(w, "tbSuche", QStringLiteral("Butter"));
                press(w, "cmdStartsuche");
                auto *list = child<QListWidget>(w, "lbMittel");
                if (!list || list->count() == 0)
                    return;
                clickAt(list->viewport(), list->visualItemRect(list->item(0)).center());
                press(w, "cmdSynonym");
            }},
        {QStringLiteral("FrmSynonym"),
            [](QWidget *w, WillingUser &) {
                press(w, "cmdNeu");
                type(w, "tbNeuSynonym", fresh("Gastbutter"));
                press(w, "cmdSave");
                press(w, "cmdOK");
            }},
        // A new menu.
        {QStringLiteral("FrmMenuManagement"),
            [](QWidget *w, WillingUser &) {
                auto *tree = child<QTreeWidget>(w, "lbMenu");
                clickNode(tree, fill::TreeWidgetSink::findKey(tree, menus::kMenuRootKey));
                press(w, "cmdNeuMenu_0");
            }},
        {QStringLiteral("FrmMenuDetail"),
            [](QWidget *w, WillingUser &) {
                type(w, "tbMenuTitel", fresh("Menü vom Gast"));
                press(w, "cmdSpeichern");
            }},
        // A new address.
        {QStringLiteral("FrmShops"),
            [](QWidget *w, WillingUser &) {
                press(w, "cmdNeu");
                type(w, "tb1Name", fresh("Laden vom Gast"));
                press(w, "cmdSave");
            }},
        // The list saved, or else a saved list deleted.
        {QStringLiteral("FrmEinkaufsliste"),
            [](QWidget *w, WillingUser &) {
                if (auto *save = child<QPushButton>(w, "cmdApply"); save && save->isEnabled()) {
                    press(w, "cmdApply");
                    return;
                }
                auto *lists = child<QComboBox>(w, "lbListname");
                for (int i = 0; lists && i < lists->count(); ++i)
                    if (lists->itemData(i).toInt() > 0) {
                        lists->setCurrentIndex(i);
                        emit lists->activated(i);
                        press(w, "cmdDelSavedList");
                        return;
                    }
            }},
        // A new book.
        {QStringLiteral("FrmLiteratur"),
            [](QWidget *w, WillingUser &) {
                press(w, "cmdNew");
                type(w, "tbTitle", fresh("Buch vom Gast"));
                press(w, "cmdSave");
            }},
        // A backup made, one restored and one deleted.
        {QStringLiteral("FrmBackup"),
            [](QWidget *w, WillingUser &) {
                press(w, "cmdStart_0");
                if (!w->isVisible())
                    return;
                child<QTabWidget>(w, "TabStrip")->setCurrentIndex(1);
                auto *list = child<QTreeWidget>(w, "lstBackups");
                if (list && list->topLevelItemCount() > 0)
                    clickNode(list, list->topLevelItem(0));
                press(w, "cmdStart_1");
                press(w, "cmdDelete");
            }},
        // The backup archive's entry deleted, a file added to it, and the entry extracted into
        // the backup folder.
        {QStringLiteral("FrmZIP"),
            [backup](QWidget *w, WillingUser &user) {
                auto *list = child<QTreeWidget>(w, "List");
                if (list && list->topLevelItemCount() > 0)
                    clickNode(list, list->topLevelItem(0));
                press(w, "cmdDel");
                user.file = backup + QStringLiteral(".txt");
                press(w, "cmdNew");
                user.file = QDir(QFileInfo(backup).absolutePath()).filePath(QStringLiteral("x"));
                press(w, "cmdExtract");
                user.file.clear();
            }},
        // The lexicon's entry changed in the viewer.
        {QStringLiteral("FrmLexikonEdit"), [](QWidget *w, WillingUser &) { press(w, "cmdSave"); }},
        // The recipe window's save.
        {QStringLiteral("FrmMenuData"), [](QWidget *w, WillingUser &) { press(w, "cmdOK"); }},
    };
}

// Runs the attempts on the modal windows a click opens, and closes them. A second watcher takes
// the windows an attempt opens while the first one waits in it.
class ModalDriver {
public:
    ModalDriver(const QHash<QString, Attempt> &attempts, WillingUser &user)
        : m_attempts(attempts)
        , m_user(user)
    {
        for (QTimer &timer : m_timers) {
            timer.setInterval(5);
            QObject::connect(&timer, &QTimer::timeout, [this] { take(); });
            timer.start();
        }
    }
    QStringList opened;

private:
    void take()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || m_handled.contains(w))
            return;
        m_handled.insert(w);
        QPointer<QWidget> window(w);
        opened << w->objectName();
        if (const auto it = m_attempts.constFind(w->objectName()); it != m_attempts.cend())
            it.value()(w, m_user);
        if (window && window->isVisible())
            window->close();
    }

    const QHash<QString, Attempt> &m_attempts;
    WillingUser &m_user;
    std::array<QTimer, 2> m_timers;
    QSet<QWidget *> m_handled;
};

QList<QWidget *> openWindows(shell::ui::Mainform *main)
{
    QList<QWidget *> windows;
    for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
        if (sub->widget())
            windows << sub->widget();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != main && w->isVisible()
            && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            windows << w;
    return windows;
}

void collect(QMenu *menu, QList<QMenu *> path, QList<std::pair<QList<QMenu *>, QAction *>> &into)
{
    path << menu;
    for (QAction *action : menu->actions()) {
        if (action->menu())
            collect(action->menu(), path, into);
        else if (!action->isSeparator() && !action->objectName().isEmpty()
            && !action->objectName().contains(u'_'))
            into.append({path, action});
    }
}

} // namespace

// The guest clicks every command and tries what its windows offer; what still changes data is
// what is open to every user: searches saved, the database's comment, the foods, menus,
// addresses, shopping lists and books, and a backup made.
TEST_F(GuestRights, EveryCommandChangesOnlyWhatIsOpenToEveryone)
{
    WillingUser willing;
    const QHash<QString, Attempt> tries = attempts(m_backup, m_other);
    ModalDriver modal(tries, willing);
    QStringList what; // each command that changed something, and what: D the database, S the
                      // settings file, B the backup folder
    QStringList notShown;
    // prepare opens what the command is chosen in (a result list, a recipe window) before what
    // it changes is read; click chooses the command and tells whether it was shown.
    const auto walk = [&](const QString &command, const std::function<bool()> &click,
                          const std::function<void()> &prepare = {}) {
        SCOPED_TRACE(command.toStdString());
        const QList<QWidget *> before = openWindows(main);
        if (prepare)
            prepare();
        const QList<QWidget *> prepared = openWindows(main);
        const Snapshot read = snapshot();
        if (!click())
            notShown << command;
        QApplication::processEvents();
        // The windows the command opened, and those their attempts opened.
        QList<QPointer<QWidget>> opened;
        for (int round = 0; round < 3; ++round) {
            QList<QWidget *> fresh;
            for (QWidget *w : openWindows(main))
                if (!prepared.contains(w) && !opened.contains(w))
                    fresh << w;
            if (fresh.isEmpty())
                break;
            for (QWidget *w : fresh) {
                opened << w;
                if (const auto it = tries.constFind(w->objectName()); it != tries.cend())
                    it.value()(w, willing);
                QApplication::processEvents();
            }
        }
        const Snapshot after = snapshot();
        if (!(after == read)) {
            QString parts;
            if (after.database != read.database)
                parts += u'D';
            if (after.settings != read.settings)
                parts += u'S';
            if (after.backups != read.backups)
                parts += u'B';
            what << command + u':' + parts;
        }
        // Closed without their questions, the prepared ones too.
        for (QWidget *w : openWindows(main))
            if (!before.contains(w)) {
                if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
                    delete sub;
                else
                    delete w;
            }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    // The toolbar first, then the result list's and the recipe window's pop-ups, then the
    // main menu, "Beenden" last.
    QToolBar *toolbar = main->toolbar();
    for (QAction *button : toolbar->actions()) {
        if (button->objectName().isEmpty())
            continue;
        walk(QStringLiteral("Symbolleiste ") + button->objectName(), [&] {
            QWidget *b = toolbar->widgetForAction(button);
            if (!b || !b->isVisible())
                return false;
            clickAt(b, b->rect().center());
            return true;
        });
    }

    QMenu *management = main->menu(QStringLiteral("HideRecipeAction"));
    QList<std::pair<QList<QMenu *>, QAction *>> popupEntries;
    collect(management, {}, popupEntries);
    QPointer<search::ui::FrmSearchandDisplay> list;
    for (const auto &[path, entry] : popupEntries) {
        QAction *item = entry;
        // "Management" for all listed recipes; the fingerprint item only for the marked one.
        const bool forAll = item->objectName() != u"HideRecipeActionFingerprint";
        walk(
            item->objectName(),
            [&] {
                if (!list)
                    return false;
                PopupClick choose(management, item);
                QPushButton *button = forAll ? list->ui->cmdAction : list->ui->cmdMarkedManagement;
                clickAt(button, button->rect().center());
                return choose.shown();
            },
            [&] {
                main->DoToolbarAction(QStringLiteral("All3"));
                list = qobject_cast<search::ui::FrmSearchandDisplay *>(
                    main->mdiArea()->activeSubWindow()->widget());
                if (list && !forAll)
                    clickAt(list->ui->lbrez->viewport(),
                        list->ui->lbrez->visualRect(list->resultModel().index(0, 0)).center());
            });
    }

    QMenu *parentMenu = main->menu(QStringLiteral("HideParentRecipe"));
    QPointer<editor::ui::FrmMenuData> recipe;
    for (QAction *item : parentMenu->actions()) {
        if (item->objectName().isEmpty())
            continue;
        walk(
            item->objectName(),
            [&] {
                if (!recipe)
                    return false;
                PopupClick choose(parentMenu, item);
                press(recipe, "cmdParent");
                return choose.shown();
            },
            [&] {
                OpenRecipeEditor(903, 0, 0);
                recipe = qobject_cast<editor::ui::FrmMenuData *>(
                    main->mdiArea()->activeSubWindow()->widget());
            });
    }

    QList<std::pair<QList<QMenu *>, QAction *>> entries;
    for (QAction *top : main->menuBar()->actions())
        if (top->menu())
            collect(top->menu(), {}, entries);
    QAction *quit = main->entry(QStringLiteral("Mnu01Beenden"));
    for (const auto &[path, entry] : entries) {
        if (entry == quit)
            continue;
        if (entry->objectName() == u"MenuExtraZIP")
            willing.file = m_backup;
        walk(entry->objectName(), [&, path = path, entry = entry] {
            return clickMenuEntry(main->menuBar(), path, entry);
        });
        willing.file.clear();
    }
    // "Beenden" ends the program: what it changed is read afterwards.
    const Snapshot beforeQuit = snapshot();
    EXPECT_TRUE(clickMenuEntry(main->menuBar(), {main->menu(QStringLiteral("Menu01"))}, quit));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shell::ui::MainWindow()) << "the program ended";
    main = nullptr;
    if (!(snapshot() == beforeQuit))
        what << quit->objectName();

    // Open to every user: saved searches ("Suchen von Rezepten", the toolbar's "Rezepte"; a
    // list of results has no criteria to save), the options' pages other than "Allgemein" and
    // "Tools" (their import keywords are in the settings file), the database's comment, the
    // foods and their names, menus (the toolbar's "Menü" and the pop-up's "Zum Menü" too),
    // addresses, shopping lists (the pop-up's "Zur Einkaufsliste" leads there), the literature
    // catalogue, and a backup.
    const QStringList open = {
        QStringLiteral("Symbolleiste Options:S"),
        QStringLiteral("Symbolleiste Rezepte:D"),
        QStringLiteral("Symbolleiste Menu:D"),
        QStringLiteral("HideRecipeActionShoplist:D"),
        QStringLiteral("HideRecipeActionMenu:D"),
        QStringLiteral("Mnu01Suchen:D"),
        QStringLiteral("Mnu01DBProperties:D"),
        QStringLiteral("Mnu01Einstellungen:S"),
        QStringLiteral("Mnu02Zutaten:D"),
        QStringLiteral("Mnu02Menue:D"),
        QStringLiteral("Mnu02EinkaufenShops:D"),
        QStringLiteral("Mnu02EinkaufenListe:D"),
        QStringLiteral("Mnu02Literatur:D"),
        QStringLiteral("MenuExtraBackup:B"),
    };
    EXPECT_EQ(what.join(u' ').toStdString(), open.join(u' ').toStdString())
        << "said: " << willing.said.join(u" | ").toStdString();
    // Out of the guest's reach: the entries of a sub-menu that is off ("Neu", the specials) and
    // the hidden ones (no help files here, the maker's web pages, the update test).
    const QStringList unreachable = {
        QStringLiteral("Mnu01NeuBlanko"),
        QStringLiteral("Mnu01NeuTemplate"),
        QStringLiteral("Mnu02Icons"),
        QStringLiteral("SpecialsLexDel"),
        QStringLiteral("SpecialsDupe1"),
        QStringLiteral("SpecialsOrphan"),
        QStringLiteral("MenuExtraFP"),
        QStringLiteral("MnuExtraTeamDBInitExport"),
        QStringLiteral("MnuExtraTeamPictureCleanup"),
        QStringLiteral("MnuHilfeContent"),
        QStringLiteral("MnuHilfeInfoFile"),
        QStringLiteral("MnuHilfeOverview"),
        QStringLiteral("MnuHilfeHandbuch"),
        QStringLiteral("MnuHilfeOnlineSupport"),
        QStringLiteral("MnuHilfeOnlineTest"),
        QStringLiteral("MnuHilfeOnlineNewsletter"),
    };
    EXPECT_EQ(notShown.join(u' ').toStdString(), unreachable.join(u' ').toStdString());
    // The backup folder holds the backup made before and the guest's; the archive is whole.
    EXPECT_TRUE(QFile::exists(m_backup));
}

namespace {

QTreeWidgetItem *nodeWithText(QTreeWidget *tree, const QString &text)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0).contains(text))
            return *it;
    return nullptr;
}

// "Extras", "ZIP Manager" with the archive chosen in its file dialog; the entry's row is clicked
// (the first row when entry is empty), then use works in the window, which is closed after.
void workInArchive(shell::ui::Mainform *main, testing_support::ScriptedAnswerer &user,
    const QString &file, const QString &entry, const std::function<void(FrmZIP *)> &use)
{
    bool shown = false;
    ModalSteps steps({[&](QWidget *w) {
        auto *window = qobject_cast<FrmZIP *>(w);
        if (!window)
            return false;
        shown = true;
        auto *list = child<QTreeWidget>(window, "List");
        QTreeWidgetItem *row = entry.isEmpty() ? list->topLevelItem(0) : nodeWithText(list, entry);
        EXPECT_TRUE(row) << entry.toStdString();
        clickNode(list, row);
        use(window);
        window->close();
        return true;
    }});
    user.answerText(file);
    EXPECT_TRUE(clickMenuEntry(main->menuBar(), {main->menu(QStringLiteral("MnuExtraS"))},
        main->entry(QStringLiteral("MenuExtraZIP"))));
    EXPECT_TRUE(shown);
}

} // namespace

// "Datenbank wählen" and the toolbar's "Datenbank" are off for the guest. The chooser, reached
// all the same (as the options dialog reaches it), creates no database over the work database's
// file and switches to no other one: the recipes, the users and the setting stay.
TEST_F(GuestRights, TheWorkDatabaseIsNeitherReplacedNorSwitched)
{
    const QString work = db->Name();
    const qint64 recipes = count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF"));
    const QString chosen = GetSetting(QString(), QStringLiteral("Database"), QString(), true);
    // Should the chooser open, it is closed; should another database ask for a login, the
    // guest logs in: the test ends either way.
    int opened = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w->objectName() == u"FrmDBOpen" && w->isVisible()) {
            ++opened;
            w->close();
        } else if (w && w->objectName() == u"frmLogin" && w->isVisible()) {
            type(w, "txtUserName", QStringLiteral("Gast"));
            type(w, "txtPassword", QStringLiteral("pw"));
            press(w, "cmdOK");
        }
    });
    watch.start(5);
    EXPECT_TRUE(clickMenuEntry(main->menuBar(), {main->menu(QStringLiteral("Menu01"))},
        main->entry(QStringLiteral("Mnu01DBOpen"))));
    QWidget *button = main->toolbar()->widgetForAction(main->entry(QStringLiteral("Database")));
    ASSERT_TRUE(button);
    clickAt(button, button->rect().center());
    EXPECT_EQ(opened, 0);

    const QString other = m_other;
    database::ui::FrmDBOpen chooser(main);
    auto *create = child<QPushButton>(&chooser, "cmdCreate");
    auto *ok = child<QPushButton>(&chooser, "cmdOK");
    EXPECT_FALSE(create->isEnabled());
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&chooser, "cmdDSNInit")->isEnabled());
    // The buttons' own handlers, as a key would reach them: "Neu Erstellen" (its file dialog
    // would be cancelled) and OK with another file.
    user.cancel();
    chooser.cmdCreate_Click();
    EXPECT_EQ(user.last().text, MissingRightText());
    child<QLineEdit>(&chooser, "tbAlgDatenbank")->setText(other);
    user.answer(vbOK);
    chooser.cmdOK_Click();
    EXPECT_EQ(user.last().text, MissingRightText());
    user.answer(vbOK);
    chooser.cmdDSNInit_Click();
    EXPECT_EQ(user.last().text, MissingRightText());
    chooser.close();
    EXPECT_EQ(database::WorkDatabase(), db);
    EXPECT_EQ(db->Name(), work);
    EXPECT_EQ(GetSetting(QString(), QStringLiteral("Database"), QString(), true), chosen);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")), recipes);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_USER")), 2);
    EXPECT_EQ(programGlobals().User.TellaronUser, QStringLiteral("Gast"));
}

// The guest looks into a backup of the backup folder with "ZIP Manager" and extracts its entry
// elsewhere; deleting the entry, adding a file and extracting into the backup folder are off
// or refused, and the folder holds what it held. An archive outside it stays the guest's.
TEST_F(GuestRights, TheBackupFolderKeepsItsArchives)
{
    const QString folder = exchange::StandardBackupFolder();
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    const QByteArray archive = fileHash(m_backup);
    const QString elsewhere = path(QStringLiteral("ausgepackt"));
    QDir().mkpath(elsewhere);
    const QString copy = path(QStringLiteral("kopie.zip"));
    ASSERT_TRUE(QFile::copy(m_backup, copy));
    const QString entry = QFileInfo(m_backup).completeBaseName() + QStringLiteral(".db");

    const auto openArchive = [&](const QString &file, const std::function<void(FrmZIP *)> &use) {
        workInArchive(main, user, file, QString(), [&](FrmZIP *window) {
            EXPECT_EQ(child<QTreeWidget>(window, "List")->topLevelItemCount(), 1);
            use(window);
        });
    };

    openArchive(m_backup, [&](FrmZIP *window) {
        EXPECT_FALSE(child<QPushButton>(window, "cmdDel")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(window, "cmdNew")->isEnabled());
        EXPECT_TRUE(child<QPushButton>(window, "cmdExtract")->isEnabled());
        // The handlers, as a key would reach them.
        user.answer(vbOK);
        window->cmdDel_Click();
        EXPECT_EQ(user.last().text,
            QStringLiteral("Nur ein Systemverwalter darf "
                           "Datensicherungen im Sicherungsordner "
                           "verändern."));
        user.answer(vbOK);
        window->cmdNew_Click();
        EXPECT_TRUE(user.last().text.startsWith(u"Nur ein Systemverwalter"));
        // Extracted into the backup folder: refused; elsewhere: done.
        user.answerText(QDir(folder).filePath(entry)).answer(vbOK);
        press(window, "cmdExtract");
        EXPECT_TRUE(user.last().text.startsWith(u"Nur ein Systemverwalter"));
        user.answerText(QDir(elsewhere).filePath(entry));
        press(window, "cmdExtract");
    });
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
    EXPECT_EQ(fileHash(m_backup), archive);
    EXPECT_TRUE(QFile::exists(QDir(elsewhere).filePath(entry)));

    // An archive holding a file of the work database's name, extracted beside it: refused.
    const QString work = db->Name();
    const QString lookalike = path(QStringLiteral("gleichnamig.zip"));
    {
        int err = 0;
        zip_t *za
            = zip_open(QFile::encodeName(lookalike).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(za, nullptr);
        static const char kBroken[] = "kein SQLite";
        zip_source_t *source = zip_source_buffer(za, kBroken, sizeof kBroken - 1, 0);
        ASSERT_GE(zip_file_add(za, QFile::encodeName(QFileInfo(work).fileName()).constData(),
                      source, ZIP_FL_ENC_UTF_8),
            0);
        ASSERT_EQ(zip_close(za), 0);
    }
    openArchive(lookalike, [&](FrmZIP *window) {
        user.answerText(work).answer(vbOK);
        press(window, "cmdExtract");
        EXPECT_EQ(user.last().text,
            QStringLiteral("Nur ein Systemverwalter darf die Arbeitsdatenbank ersetzen."));
    });
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")), 0);
    QFile file(work);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(15), QByteArray("SQLite format 3"));

    // The copy outside the backup folder: its entry is deleted.
    openArchive(copy, [&](FrmZIP *window) {
        ASSERT_TRUE(child<QPushButton>(window, "cmdDel")->isEnabled());
        user.answer(vbYes);
        press(window, "cmdDel");
        EXPECT_EQ(child<QTreeWidget>(window, "List")->topLevelItemCount(), 0);
    });
    EXPECT_NE(fileHash(copy), archive);
}

// The program's own archive of the template and base data: the guest looks into it and extracts
// its template under the name he types, elsewhere; deleting an entry, adding a file and
// extracting over the archive are off or refused, and the archive stays as it was.
TEST_F(GuestRights, TheProgramArchivesStayWhole)
{
    const QString archive = QDir(database::ProgramFolder()).filePath(QStringLiteral("INIT.ZIP"));
    const QByteArray before = fileHash(archive);
    ASSERT_FALSE(before.isEmpty());
    const QString programText = QStringLiteral(
        "Nur ein Systemverwalter darf die Archive des Programms (Vorlage und Basisdaten) "
        "verändern.");
    const QString elsewhere = path(QStringLiteral("vorlage"));
    QDir().mkpath(elsewhere);
    const QString typed = QDir(elsewhere).filePath(QStringLiteral("Meine Vorlage.db"));
    workInArchive(main, user, archive, QStringLiteral("INIT.db"), [&](FrmZIP *window) {
        EXPECT_FALSE(child<QPushButton>(window, "cmdDel")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(window, "cmdNew")->isEnabled());
        EXPECT_EQ(child<QPushButton>(window, "cmdDel")->toolTip(), programText);
        // The handlers reached directly (no key reaches them): they refuse on their own.
        user.answer(vbOK);
        window->cmdDel_Click();
        EXPECT_EQ(user.last().text, programText);
        user.answer(vbOK);
        window->cmdNew_Click();
        EXPECT_EQ(user.last().text, programText);
        // Extracted over the archive itself: refused; under the name typed elsewhere: done.
        user.answerText(archive).answer(vbOK);
        press(window, "cmdExtract");
        EXPECT_EQ(user.last().text, programText);
        user.answerText(typed);
        press(window, "cmdExtract");
    });
    EXPECT_EQ(fileHash(archive), before);
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {QStringLiteral("Meine Vorlage.db")});
    QFile file(typed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(15), QByteArray("SQLite format 3"));
}

// In a book's table of contents ("Literatur", "Inhalt") the guest finds "Neu" off and the
// captured recipe shown but not open to changes; the handlers, reached all the same, write no
// recipe.
TEST_F(GuestRights, TheTableOfContentsWritesNoRecipe)
{
    using Contents = literature::ui::FrmLiteraturInhaltsverzeichnis;
    const qint64 recipes = count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF"));
    EXPECT_TRUE(clickMenuEntry(main->menuBar(), {main->menu(QStringLiteral("Menu02"))},
        main->entry(QStringLiteral("Mnu02Literatur"))));
    QWidget *books = main->mdiArea()->activeSubWindow()->widget();
    ASSERT_EQ(books->objectName(), QStringLiteral("FrmLiteratur"));
    auto *tree = child<QTreeWidget>(books, "lbLiteratur");
    clickNode(tree, nodeWithText(tree, QStringLiteral("Omas Küche")));
    bool shown = false;
    ModalSteps steps({[&](QWidget *w) {
        auto *contents = qobject_cast<Contents *>(w);
        if (!contents)
            return false;
        shown = true;
        auto *nodes = child<QTreeWidget>(contents, "lbLiteratur");
        // The captured recipe: shown, its fields off.
        clickNode(nodes, fill::TreeWidgetSink::findKey(nodes, QStringLiteral("R905")));
        EXPECT_EQ(child<QLineEdit>(contents, "tbTitle")->text(), QStringLiteral("Apfelkuchen"));
        EXPECT_FALSE(child<QPushButton>(contents, "cmdOK")->isEnabled());
        child<QLineEdit>(contents, "tbQuelleSeite")->setText(QStringLiteral("14"));
        EXPECT_FALSE(contents->cmdOK_Click());
        // The book: "Neu" off; its handler refuses.
        clickNode(nodes, contents->SourceNode(m_book));
        EXPECT_FALSE(child<QPushButton>(contents, "cmdNeu")->isEnabled());
        user.answer(vbOK);
        contents->cmdNeu_Click();
        EXPECT_EQ(user.last().text, MissingRightText());
        child<QLineEdit>(contents, "tbTitle")->setText(QStringLiteral("Birnentarte"));
        auto *category = child<QComboBox>(contents, "lbCategory_0");
        category->setCurrentIndex(category->count() > 1 ? 1 : 0);
        EXPECT_FALSE(contents->cmdOK_Click());
        contents->reject();
        return true;
    }});
    press(books, "cmdVerzeichnis");
    EXPECT_TRUE(shown);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")), recipes);
    EXPECT_EQ(
        value(QStringLiteral("SELECT RezQuellePage FROM T_REZ_KOPF WHERE ID=905")).toInt(), 12);
}

namespace {

class SupervisorRestore : public testing_support::AccountsWalk {
protected:
    void SetUp() override
    {
        AccountsWalk::SetUp();
        restartAs(QStringLiteral("Chef"));
    }
};

} // namespace

// The supervisor changes the program's archive only while no Tellaron uses it: while another
// one makes a new database from it (its mark held here), deleting an entry is refused and the
// archive stays; afterwards the entry is deleted.
TEST_F(SupervisorRestore, TheProgramArchiveIsNotChangedWhileInUse)
{
    const QString archive = QDir(database::ProgramFolder()).filePath(QStringLiteral("INIT.ZIP"));
    const QByteArray before = fileHash(archive);
    auto inUse = std::make_unique<ArchiveInUse>(archive);
    ASSERT_TRUE(inUse->hold(0));
    workInArchive(main, user, archive, QStringLiteral("INIT.CSV"), [&](FrmZIP *window) {
        ASSERT_TRUE(child<QPushButton>(window, "cmdDel")->isEnabled());
        user.answer(vbYes).answer(vbOK);
        press(window, "cmdDel");
        EXPECT_TRUE(user.last().text.startsWith(u"Das Archiv „INIT.ZIP“ wird gerade von Tellaron "
                                                u"benutzt"))
            << user.last().text.toStdString();
    });
    EXPECT_EQ(fileHash(archive), before);
    inUse.reset();
    workInArchive(main, user, archive, QStringLiteral("INIT.CSV"), [&](FrmZIP *window) {
        user.answer(vbYes);
        press(window, "cmdDel");
        EXPECT_FALSE(nodeWithText(child<QTreeWidget>(window, "List"), QStringLiteral("INIT.CSV")));
    });
    EXPECT_NE(fileHash(archive), before);
}

// While another program (here the sqlite3 tool in a process of its own) has the database open,
// the supervisor's restore is refused before anything is closed: nobody is asked to log in
// again, the open windows stay, and the program works on with the same database.
TEST_F(SupervisorRestore, ARestoreRefusedForAnotherProgramAsksForNoLogin)
{
    const exchange::BackupOutcome backup
        = exchange::MakeBackup(db->Name(), exchange::StandardBackupFolder(), Clock::Now());
    ASSERT_TRUE(backup.ok) << backup.error.toStdString();
    QProcess other;
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start(QStringLiteral("sqlite3"), {db->Name()});
    if (!other.waitForStarted())
        GTEST_SKIP() << "the sqlite3 tool is not installed";
    other.write("SELECT COUNT(*) FROM T_REZ_KOPF WHERE ID > 0;\n");
    ASSERT_TRUE(other.waitForReadyRead(10000));
    EXPECT_FALSE(other.readAll().trimmed().isEmpty());

    main->DoToolbarAction(QStringLiteral("Rezepte"));
    QPointer<QMdiSubWindow> search = main->mdiArea()->activeSubWindow();
    ASSERT_TRUE(search);
    bool loginAsked = false;
    ModalSteps steps({
        [&](QWidget *w) {
            if (w->objectName() != u"FrmBackup")
                return false;
            child<QTabWidget>(w, "TabStrip")->setCurrentIndex(1);
            auto *list = child<QTreeWidget>(w, "lstBackups");
            EXPECT_EQ(list->topLevelItemCount(), 1);
            clickNode(list, list->topLevelItem(0));
            user.answer(vbYes).answer(vbOK);
            press(w, "cmdStart_1");
            if (w->isVisible())
                w->close();
            return true;
        },
    });
    // Should the login come, the supervisor logs in again so that the program goes on.
    ModalSteps login({[&](QWidget *w) {
        auto *window = qobject_cast<users::ui::frmLogin *>(w);
        if (!window)
            return false;
        loginAsked = true;
        child<QLineEdit>(window, "txtUserName")->setText(QStringLiteral("Chef"));
        child<QLineEdit>(window, "txtPassword")->setText(QStringLiteral("pw"));
        press(window, "cmdOK");
        return true;
    }});
    EXPECT_TRUE(clickMenuEntry(main->menuBar(), {main->menu(QStringLiteral("MnuExtraS"))},
        main->entry(QStringLiteral("MenuExtraBackup"))));
    EXPECT_TRUE(steps.done());
    EXPECT_TRUE(user.last().text.contains(u"in einem anderen Tellaron-Programm"))
        << user.last().text.toStdString();
    EXPECT_FALSE(loginAsked);
    EXPECT_EQ(database::WorkDatabase(), db) << "the database was closed and opened again";
    EXPECT_TRUE(search) << "the search window was closed";
    EXPECT_EQ(programGlobals().User.TellaronUser, QStringLiteral("Chef"));
    other.write(".quit\n");
    other.closeWriteChannel();
    other.waitForFinished(10000);
}

} // namespace guest_rights

namespace guest_rights {

namespace {

// The household's database (recipes, a supervisor "Chef" and the guest "Gast") and, started
// from the command line, a database without users, where everybody holds every right.
class RouteAroundTheLogin : public testing_support::AccountsWalk {
protected:
    void SetUp() override
    {
        AccountsWalk::SetUp();
        for (int id = 910; id < 916; ++id)
            db->Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID, RezTitle, FlagDeleted) "
                                       "VALUES (%1, 'Eintopf %1', 0)")
                            .arg(id),
                dao::dbFailOnError);
        m_household = db->Name();
        m_withoutUsers = path(QStringLiteral("ohne-benutzer.db"));
        dao::CompactDatabase(m_household, m_withoutUsers);
        dao::OpenDatabase(m_withoutUsers)
            ->Execute(QStringLiteral("DELETE FROM T_USER"), dao::dbFailOnError);
        SetProgramArguments({QStringLiteral("Database=") + m_withoutUsers});
        user.answer(vbOK); // the setting given on the command line is not stored
        restart();
        main->resize(1800, 1000);
        ASSERT_EQ(db->Name(), m_withoutUsers);
        ASSERT_TRUE(programGlobals().User.TellaronUser.isEmpty());
    }
    void TearDown() override
    {
        SetProgramArguments({});
        AccountsWalk::TearDown();
    }
    qint64 householdCount(const char *sql)
    {
        auto look = dao::OpenDatabase(m_household, false, true);
        return look->OpenRecordset(QString::fromLatin1(sql))->Fields(0).Value().toLongLong();
    }

    QString m_household;
    QString m_withoutUsers;
};

} // namespace

// "Datenbank wählen", "Neu Erstellen" over the household's file: its recipes and users stay
// unless its own supervisor logs in to it; login cancelled or a user without the supervisor
// right is refused, whatever the database without users grants.
TEST_F(RouteAroundTheLogin, ANewDatabaseOverOneWithUsersNeedsItsSupervisor)
{
    struct Case {
        const char *login; // nullptr: the login is cancelled
        bool replaced;
    };
    const Case cases[] = {{nullptr, false}, {"Gast", false}, {"Chef", true}};
    static const char kOurRecipes[]
        = "SELECT COUNT(*) FROM T_REZ_KOPF WHERE ID BETWEEN 910 AND 915";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.login ? c.login : "cancelled");
        const QByteArray before = fileHash(m_household);
        bool loginShown = false;
        QString loginTitle;
        ModalSteps login({[&](QWidget *w) {
            auto *window = qobject_cast<users::ui::frmLogin *>(w);
            if (!window)
                return false;
            loginShown = true;
            loginTitle = window->windowTitle();
            if (!c.login) {
                press(window, "cmdCancel");
                return true;
            }
            child<QLineEdit>(window, "txtUserName")->setText(QString::fromLatin1(c.login));
            child<QLineEdit>(window, "txtPassword")->setText(QStringLiteral("pw"));
            press(window, "cmdOK");
            return true;
        }});
        ModalSteps chooser({[&](QWidget *w) {
            if (w->objectName() != u"FrmDBOpen")
                return false;
            // The file dialog gets the household's file; "ersetzen?" Yes.
            user.answerText(m_household).answer(vbYes);
            // The setting given on the command line is not stored (told), "wird nun erstellt",
            // the description, not activated, and told again.
            if (c.replaced)
                user.answer(vbOK)
                    .answer(vbYes)
                    .answerText(QStringLiteral("Neu"))
                    .answer(vbNo)
                    .answer(vbOK);
            else
                user.answer(vbOK); // the refusal
            press(w, "cmdCreate");
            if (w->isVisible())
                w->close();
            return true;
        }});
        EXPECT_TRUE(clickMenuEntry(main->menuBar(), {main->menu(QStringLiteral("Menu01"))},
            main->entry(QStringLiteral("Mnu01DBOpen"))));
        waitFor([&] { return chooser.done(); });
        EXPECT_TRUE(chooser.done());
        EXPECT_TRUE(loginShown);
        EXPECT_TRUE(loginTitle.endsWith(QFileInfo(m_household).fileName()))
            << loginTitle.toStdString();
        if (!c.replaced) {
            EXPECT_EQ(user.last().text, database::ReplaceRefusedText(m_household));
            EXPECT_EQ(fileHash(m_household), before);
            EXPECT_EQ(householdCount(kOurRecipes), 6);
            EXPECT_EQ(householdCount("SELECT COUNT(*) FROM T_USER"), 2);
            // The program goes on with the database it has, nobody logged in.
            EXPECT_EQ(database::WorkDatabase(), db);
            EXPECT_TRUE(programGlobals().User.TellaronUser.isEmpty());
        } else {
            EXPECT_EQ(householdCount(kOurRecipes), 0);
            EXPECT_EQ(householdCount("SELECT COUNT(*) FROM T_USER"), 0);
            EXPECT_TRUE(QFile::exists(m_household + QStringLiteral(".BAK")));
            // The start-up runs again, as after every new database.
            EXPECT_TRUE(shell::ui::TakeRestartRequest());
        }
    }
}

} // namespace guest_rights

namespace guest_rights {

namespace {

struct EndingUser {
    const char *name;
    qint32 flags;
    bool offered; // asked whether the recycle bin is emptied for good
};

void PrintTo(const EndingUser &who, std::ostream *out)
{
    *out << who.name;
}

// A recipe in the shared recycle bin, and the household's users beside "Chef" and "Gast".
class EndingWithTheRecycleBin : public testing_support::AccountsWalk,
                                public testing::WithParamInterface<EndingUser> {
protected:
    void SetUp() override
    {
        AccountsWalk::SetUp();
        users::ClsUser &accounts = *users::Users();
        for (const auto &[name, flags] :
            {std::pair {"Partner", rights::NewRecipes | rights::ChangeRecipes},
                std::pair {"Erfasser", rights::NewRecipes}}) {
            const qint32 at = accounts.NewUser(QString::fromLatin1(name));
            accounts.setUserPassword(at, QStringLiteral("pw"));
            accounts.setUserflag(at, flags);
        }
        accounts.Save();
        db->Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID, RezTitle, FlagDeleted) VALUES "
                                   "(920, 'Aufgehobene Suppe', -1)"),
            dao::dbFailOnError);
        user.answer(vbNo); // nobody is logged in yet: the recycle bin is kept at the restart
        restartAs(QString::fromLatin1(GetParam().name));
    }
};

} // namespace

// "Beenden" offers to empty the shared recycle bin for good only to users who may delete
// recipes, with "Nein" as the default; the recipe is in the bin afterwards either way.
TEST_P(EndingWithTheRecycleBin, PurgingIsOfferedWithDeletingAndNoAsTheDefault)
{
    const EndingUser &who = GetParam();
    const QString file = db->Name();
    const qsizetype asked = user.asked().size();
    if (who.offered)
        user.answer(vbNo);
    EXPECT_TRUE(clickMenuEntry(main->menuBar(), {main->menu(QStringLiteral("Menu01"))},
        main->entry(QStringLiteral("Mnu01Beenden"))));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shell::ui::MainWindow()) << "the program did not end";
    main = nullptr;
    QStringList bin;
    for (qsizetype i = asked; i < user.asked().size(); ++i)
        if (user.asked().at(i).title == u"Papierkorb")
            bin << user.asked().at(i).text;
    EXPECT_EQ(bin.size(), who.offered ? 1 : 0) << bin.join(u'\n').toStdString();
    if (who.offered) {
        EXPECT_EQ(user.last().buttons(), vbYesNoCancel);
        EXPECT_EQ(user.last().style & kDefaultMask, vbDefaultButton2);
    }
    auto look = dao::OpenDatabase(file, false, true);
    EXPECT_EQ(look->OpenRecordset(QStringLiteral("SELECT FlagDeleted FROM T_REZ_KOPF WHERE ID=920"))
                  ->Fields(0)
                  .Value()
                  .toInt(),
        -1);
}

INSTANTIATE_TEST_SUITE_P(Users, EndingWithTheRecycleBin,
    testing::Values(EndingUser {"Chef", rights::Supervisor, true},
        EndingUser {"Partner", rights::NewRecipes | rights::ChangeRecipes, true},
        EndingUser {"Erfasser", rights::NewRecipes, false}, EndingUser {"Gast", 0, false}),
    [](const testing::TestParamInfo<EndingUser> &who) { return std::string(who.param.name); });

} // namespace guest_rights
