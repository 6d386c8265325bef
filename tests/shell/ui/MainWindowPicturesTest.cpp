// Pictures of every main window for a look by eye, taken in the started program on a small
// filled database: skipped unless TELLARON_SCREENSHOTS names a folder. Run under a real X
// display without a window manager ("-platform xcb"), at QT_SCALE_FACTOR=1 and 2. Each window is
// grabbed from the screen twice: cut out beside a main window of normal size ("<name>-100.png")
// and on the whole screen inside the maximized main window ("<name>-100-max.png"). index-*.txt
// lists each picture with its window and flags a window larger than the screen.
#include "common/CalcMenuTestDb.h"
#include "common/ui/RecipeWindows.h"
#include "exchange/BackupArchive.h"
#include "exchange/ui/FrmBackup.h"
#include "menus/MenuTreeNodeKey.h"
#include "menus/ui/FrmMenuDetail.h"
#include "menus/ui/FrmMenuManagement.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Database.h"
#include "platform/dao/JetSql.h"
#include "platform/printing/ui/Printers.h"
#include "search/ui/FrmSearchandDisplay.h"
#include "search/ui/ResultModels.h"
#include "shell/ui/MainWindowWalk.h"
#include "users/PasswordHash.h"
#include "weeklyplan/ui/FrmWPEdit.h"

#include "ui_FrmSearchandDisplay.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QTabWidget>
#include <QTextStream>
#include <QThread>
#include <sodium.h>

using namespace interaction;
using search::ui::FrmSearchandDisplay;

namespace {

// Answers every question without a script: the queued answers first, then "No" (or "OK").
class LenientAnswerer final : public Answerer {
public:
    // Installs itself as the program's answerer and keeps the one it replaces, which the
    // destructor puts back. Copying is ruled out because a copy's destructor would put the old
    // answerer back too early.
    LenientAnswerer()
        : m_previous(setAnswerer(this))
    {
    }
    ~LenientAnswerer() override { setAnswerer(m_previous); }
    LenientAnswerer(const LenientAnswerer &) = delete;
    LenientAnswerer &operator=(const LenientAnswerer &) = delete;

    // Taken from the front, one per message box. Callers clear the list after each step, since an
    // answer that was not asked for would otherwise go to some later question.
    QList<int> answers;
    // Paths handed out one per file dialog, first in, first out. With none left, the dialog
    // returns no file.
    QStringList files;

    MsgBoxResult msgBox(const Question &q) override
    {
        std::fprintf(stderr, "  message: %s\n", qPrintable(q.text.left(300)));
        if (!answers.isEmpty())
            return MsgBoxResult(answers.takeFirst());
        return q.buttons() == vbOKOnly ? vbOK : vbNo;
    }
    std::optional<QString> inputBox(const Question &q) override
    {
        std::fprintf(stderr, "  input: %s\n", qPrintable(q.text.left(300)));
        return std::nullopt;
    }
    std::optional<QString> fileDialog(const Question &q) override
    {
        std::fprintf(stderr, "  file: %s\n", qPrintable(q.title));
        if (files.isEmpty())
            return std::nullopt;
        return files.takeFirst();
    }
    std::optional<QFont> fontDialog(const Question &, const QFont &) override
    {
        return std::nullopt;
    }
    std::optional<QColor> colorDialog(const Question &, const QColor &) override
    {
        return std::nullopt;
    }

private:
    Answerer *m_previous;
};

class MainWindowPictures : public testing_support::MainWindowWalk {
protected:
    void SetUp() override
    {
        MainWindowWalk::SetUp();
        // With an empty printer list and no default name, the pictures do not depend on the
        // printers of the machine they are taken on.
        printing::printerSource().systemPrinters = [] { return QList<printing::PrinterEntry> {}; };
        printing::printerSource().defaultName = [] { return QString(); };
        printing::ResetCurrentPrinter();
        m_folder = qEnvironmentVariable("TELLARON_SCREENSHOTS");
        QScreen *screen = QGuiApplication::primaryScreen();
        // The ratio as a whole percentage, so 1 gives "100" and 2 gives "200". It goes into the
        // picture and index names, which lets runs at several scales share one folder.
        m_scale = QString::number(qRound(screen->devicePixelRatio() * 100));
        // A modal dialog blocks the command that opened it, but its own event loop still fires
        // this timer. That is how onModal() gets control in the middle of a command; open() starts
        // and stops the timer.
        m_modalWatch.setInterval(20);
        QObject::connect(&m_modalWatch, &QTimer::timeout, [this] { onModal(); });
    }
    void TearDown() override
    {
        // Stopped first, so that no tick can reach onModal() while the base class takes the
        // windows down.
        m_modalWatch.stop();
        printing::printerSource() = printing::PrinterSource {};
        printing::ResetCurrentPrinter();
        MainWindowWalk::TearDown();
    }

    void exec(const QString &sql) { db->Execute(sql, dao::dbFailOnError); }
    // Writes one recipe straight into the tables: its head, one row per ingredient and a single
    // instruction text. In each statement the quoted text is the last arg(), so a "%1" inside it
    // would not be taken for a place marker.
    void recipe(qint32 id, const QString &title, const QStringList &lines, const QString &text)
    {
        exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYield,Template,FlagDeleted) "
                            "VALUES (%1,%2,4,0,0)")
                 .arg(id)
                 .arg(dao::SqlQuote(title)));
        int no = 0;
        for (const QString &line : lines) {
            // Rows count from 1 and the amount follows the number, so three ingredients get 100,
            // 200 and 300.
            ++no;
            exec(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,[No],ZutTrenner,ZutAnz,ZutEinh,"
                                "ZutText,ZutRezept,ZutBLSID) VALUES (%1,%2,0,%3,1,%4,0,0)")
                     .arg(id)
                     .arg(no)
                     .arg(100 * no)
                     .arg(dao::SqlQuote(line)));
        }
        exec(QStringLiteral("INSERT INTO T_REZ_ANWEIS (ID,[No],AnwText) VALUES (%1,1,%2)")
                 .arg(id)
                 .arg(dao::SqlQuote(text)));
    }

    static void settle()
    {
        // Fifteen rounds with 20 ms of sleep each, at least 300 ms in all, give the X server time
        // to answer and late repaints and timers time to arrive. Timers fire in here, the modal
        // watch included.
        for (int i = 0; i < 15; ++i) {
            QApplication::processEvents();
            QThread::msleep(20);
        }
    }

    // The whole screen, or the window cut out of it beside a main window of normal size.
    void shoot(QWidget *w, const QString &name)
    {
        settle();
        QScreen *screen = QGuiApplication::primaryScreen();
        // Window 0 means the whole screen, so the picture holds what is really displayed, frames
        // and overlapping windows included, and not a fresh rendering of the widget.
        const QPixmap all = screen->grabWindow(0);
        // Screen geometry is in logical units, the grabbed picture in device pixels. A picture
        // 2560 wide of a screen 1280 wide gives 2, and a window at 100,50 is then cut out from
        // pixel 200,100.
        const qreal ratio = qreal(all.width()) / screen->geometry().width();
        // A window inside the MDI area sits in a QMdiSubWindow that carries its title bar, so that
        // parent is measured in its place. For others the top-level window is taken.
        QWidget *frame
            = qobject_cast<QMdiSubWindow *>(w->parentWidget()) ? w->parentWidget() : w->window();
        const QRect rect(frame->mapToGlobal(QPoint(0, 0)), frame->size());
        // For example "recipe-tab2" at scale 200 becomes "recipe-tab2-200.png", or
        // "recipe-tab2-200-max.png" in the maximized pass.
        const QString file = QStringLiteral("%1-%2%3.png")
                                 .arg(name, m_scale, m_maximized ? QStringLiteral("-max") : "");
        if (m_maximized)
            all.save(QDir(m_folder).filePath(file));
        else
            all.copy(QRect(rect.topLeft() * ratio, rect.size() * ratio))
                .save(QDir(m_folder).filePath(file));
        QFile index(QDir(m_folder).filePath(QStringLiteral("index-%1.txt").arg(m_scale)));
        // Each picture appends one line, so the test removes the old index before the first
        // picture.
        if (index.open(QIODevice::Append | QIODevice::Text)) {
            QTextStream out(&index);
            // Size and position are in logical units, not in pixels of the picture. The mark is
            // set as soon as any part of the window lies outside the screen, so a small window
            // placed over the edge gets it too.
            out << file << '\t' << w->metaObject()->className() << '\t' << w->windowTitle() << '\t'
                << rect.width() << 'x' << rect.height() << " at " << rect.x() << ',' << rect.y()
                << (screen->geometry().contains(rect) ? QString() : QStringLiteral("\tOFF SCREEN"))
                << '\n';
        }
    }

    // Lists the contents of the visible MDI windows first, then the other visible top-level
    // windows without the main window, menus and tooltips. It returns the inner widget, not the
    // MDI frame; shoot() and close() find the frame again through the parent.
    QList<QWidget *> openWindows() const
    {
        QList<QWidget *> out;
        for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
            if (sub->isVisible() && sub->widget())
                out << sub->widget();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != main && !qobject_cast<QMenu *>(w)
                && !w->inherits("QTipLabel"))
                out << w;
        return out;
    }

    // A modal window that came up while a command runs: its step, or shot and closed.
    void onModal()
    {
        QWidget *w = QApplication::activeModalWidget();
        // shoot() processes events, so the timer ticks again while a window is still being
        // handled. m_busy makes those nested ticks return at once.
        if (m_busy || !w || !w->isVisible())
            return;
        // A window shot before is normally on its way out, so its ticks are only counted. At 20 ms
        // each, the 51st comes after about a second; then the dialog is ended with done() and
        // hidden, which lets the blocked command go on.
        if (std::any_of(m_shotModals.cbegin(), m_shotModals.cend(),
                [w](const QPointer<QWidget> &p) { return p.data() == w; })) {
            // A window that refused to close would hold the tour up.
            if (++m_stuckTicks > 50) {
                std::fprintf(stderr, "  hidden: %s\n", w->metaObject()->className());
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->done(QDialog::Rejected);
                w->hide();
                m_stuckTicks = 0;
            }
            return;
        }
        m_stuckTicks = 0;
        m_busy = true;
        m_shotModals << w;
        // The first modal window of a command gets the plain name and later ones a number:
        // "backup", then "backup-2", "backup-3".
        const QString name
            = m_current + (m_modalCount++ ? QStringLiteral("-%1").arg(m_modalCount) : QString());
        // A step that returns true has dealt with the window completely, closing included. On
        // false, or without a step, the window is shot and dismissed below.
        if (m_modalStep && m_modalStep(w, name)) {
        } else {
            shoot(w, name);
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            else
                w->close();
        }
        m_busy = false;
    }

    // Runs the command; shoots the modal windows it brings up and the windows it opens, and
    // closes them unless kept. Returns the windows it opened.
    QList<QWidget *> open(
        const QString &name, const std::function<void()> &command, bool keep = false)
    {
        std::fprintf(stderr, "%s\n", qPrintable(name));
        m_current = name;
        m_modalCount = 0;
        // What the command opened is found by comparing the open windows before and after it, so
        // windows kept from earlier steps are neither shot nor closed again.
        const QList<QWidget *> before = openWindows();
        // Has to run before the command starts, because the command may not return until onModal()
        // has closed its dialog.
        m_modalWatch.start();
        command();
        settle();
        m_modalWatch.stop();
        // A step serves one command only. It must therefore be set right before the open() or
        // entry() it is meant for.
        m_modalStep = nullptr;
        QList<QWidget *> opened;
        for (QWidget *w : openWindows())
            if (!before.contains(w))
                opened << w;
        // Numbering goes on after the modal windows: if one was shot, the first window left open
        // is named "-2". If none was, it gets the plain name.
        int n = m_modalCount;
        for (QWidget *w : opened)
            shoot(w, name + (n++ ? QStringLiteral("-%1").arg(n) : QString()));
        if (!keep) {
            for (QWidget *w : opened)
                close(w);
            // The closed windows may be deleted by now, so their pointers are not handed out. A
            // caller that needs the windows passes keep and closes them itself.
            opened.clear();
        }
        return opened;
    }
    void close(QWidget *w)
    {
        // Closing may delete the widget, so it is looked at afterwards only through this guarded
        // pointer, which turns null by itself.
        QPointer<QWidget> p = w;
        QPointer<QWidget> frame
            = qobject_cast<QMdiSubWindow *>(w->parentWidget()) ? w->parentWidget() : w;
        frame->close();
        settle();
        // With nothing queued, a question on closing was answered "No" and may have kept the
        // window open. The second try has a "Yes" ready, which is dropped again if nobody asks.
        if (p && p->isVisible()) {
            // It asked whether to give up the changes: yes.
            m_user->answers << vbYes;
            frame->close();
            settle();
            m_user->answers.clear();
        }
        if (p && p->isVisible()) {
            std::fprintf(stderr, "  still open, hidden: %s\n", p->metaObject()->className());
            frame->hide();
        }
        // Carries out pending deleteLater() calls now, so that closed windows are gone before the
        // next command lists the open ones.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Runs a menu entry through open() under the given picture name. A missing or disabled entry
    // is only reported, so one unusable command costs its own picture and not the rest of the
    // tour.
    void entry(const char *command, const char *name)
    {
        QAction *action = main->entry(QString::fromLatin1(command));
        if (!action || !action->isEnabled()) {
            std::fprintf(stderr, "%s: entry %s not usable\n", name, command);
            return;
        }
        open(QString::fromLatin1(name), [action] { action->trigger(); });
    }
    template<class T> static T *child(QWidget *w, const char *name)
    {
        return w->findChild<T *>(QString::fromLatin1(name));
    }
    // Clicks a button found by its object name. The click runs the button's handler directly, so a
    // modal dialog it opens blocks here; such presses belong inside open(), where the watch is
    // running.
    static void press(QWidget *w, const char *name)
    {
        if (auto *b = child<QAbstractButton>(w, name); b && b->isEnabled())
            b->click();
        else
            std::fprintf(stderr, "  button %s not usable\n", name);
    }

    void tour();

    QString m_folder;
    QString m_scale;
    // Decides both what shoot() saves, whole screen or cut-out, and whether the name ends in
    // "-max".
    bool m_maximized = false;
    QTimer m_modalWatch;
    QString m_current;
    // Modal windows shot during the current command; open() sets it back to 0 and continues its
    // own numbering from it.
    int m_modalCount = 0;
    int m_stuckTicks = 0;
    bool m_busy = false;
    QList<QPointer<QWidget>> m_shotModals; // a later window may reuse a closed one's address
    std::function<bool(QWidget *, const QString &)> m_modalStep;
    // Points to an answerer on the stack of the test body, so it is valid only while that body
    // runs.
    LenientAnswerer *m_user = nullptr;
    QString m_backup;
    QString m_calcMenu;
};

// Runs twice over the same database, first with the normal and then with the maximized main
// window. Each part therefore closes its windows and clears what it queued, or the second pass
// would start from a different state.
void MainWindowPictures::tour()
{
    // The menu bar's windows, in menu order.
    for (const auto &[command, name] :
        std::initializer_list<std::pair<const char *, const char *>> {
            {"Mnu01NeuBlanko", "recipe-new"},
            {"Mnu01NeuTemplate", "recipe-template"},
            {"Mnu01Suchen", "search"},
            {"Mnu01DBOpen", "database-open"},
            {"Mnu01DBProperties", "database-properties"},
            {"Mnu01Druckereinrichtung", "printer-setup"},
            {"Mnu01Einstellungen", "options"},
            {"Mnu02Kochbuch", "cookbooks"},
            {"Mnu02Kategorie", "categories"},
            {"Mnu02Zutaten", "food-table"},
            {"Mnu02Menue", "menu-manager"},
            {"Mnu02Unit", "units"},
            {"LexikonAnsehen", "lexicon-editor"},
            {"LexikonView", "lexicon"},
            {"Mnu02EinkaufenShops", "addresses"},
            {"Mnu02EinkaufenListe", "shopping-list"},
            {"Mnu02Literatur", "literature"},
            {"Mnu02FloskelInfo", "phrases"},
            {"MnuExtraImportGeneric", "import-generic"},
            {"Mnu02TrashView", "recycle-bin"},
            {"MenuExtraFP", "fingerprint"},
            {"MnuExtraTeamDBInitExport", "exchange-export"},

            {"MenuExtraShowQuickbar", "start-page"},
            {"MenuExtraUser", "users"},
            {"MnuHilfeAboutbox", "about"},
            {"MnuHilfeOnlineTest", "update"},
        })
        entry(command, name);
    m_user->files << QStringLiteral(TELLARON_FIXTURES "/import/mm-cp1252.mmf");
    entry("MnuExtraImportMealMaster", "import-mealmaster");
    // The windows that ask for a file first get the backup made at the start (the CalcMenu
    // import a database of CalcMenu's shape).
    m_user->files.clear(); // the Meal-Master wizard asks later
    m_user->files << m_backup;
    entry("MnuExtraImportKochbuch", "import-exchange");
    m_user->files << m_calcMenu;
    entry("MnuExtraImportCalcMenu", "import-database");
    m_user->files << m_backup;
    entry("MenuExtraZIP", "archive");
    m_user->files.clear();
    // The backup window, each of its tabs (the restore tab lists that backup).
    m_modalStep = [this](QWidget *w, const QString &name) {
        // The step is called for each modal window of the command. One without this tab control
        // returns false and gets the usual treatment.
        auto *tabs = child<QTabWidget>(w, "TabStrip");
        if (!tabs)
            return false;
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            // The first tab keeps the plain name and the others count from 2: "backup",
            // "backup-tab2" and so on.
            shoot(w, i ? name + QStringLiteral("-tab%1").arg(i + 1) : name);
        }
        static_cast<QDialog *>(w)->reject();
        return true;
    };
    entry("MenuExtraBackup", "backup");

    // The recipe window, each of its tabs, and the windows its buttons open.
    QList<QWidget *> opened = open(
        QStringLiteral("recipe"), [] { OpenRecipeEditor(9001, 0, 0); }, true);
    if (!opened.isEmpty()) {
        QWidget *recipe = opened.first();
        if (auto *tabs = child<QTabWidget>(recipe, "TabRez"))
            for (int i = 1; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                shoot(recipe, QStringLiteral("recipe-tab%1").arg(i + 1));
            }
        if (auto *tabs = child<QTabWidget>(recipe, "TabRez"))
            tabs->setCurrentIndex(0);
        for (const auto &[button, name] :
            std::initializer_list<std::pair<const char *, const char *>> {
                {"cmdZubereitungEditor", "fulltext-editor"},
                {"cmdDrucken", "print"},
                {"cmdExportRecipe", "export"},
                {"cmdCalc", "nutrients"},
            }) {
            // Queued anew for each button and cleared after it, since not every button need ask.
            m_user->answers << vbYes; // "save first?"
            // The name is copied explicitly with "button = button" because a structured binding
            // cannot be captured directly before C++20.
            open(QString::fromLatin1(name), [recipe, button = button] { press(recipe, button); });
            m_user->answers.clear();
        }
        for (QWidget *w : opened)
            close(w);
    }

    // The result window: food matching for a marked recipe, a new menu of three recipes.
    opened = open(
        QStringLiteral("results"), [this] { main->DoToolbarAction(QStringLiteral("All3")); }, true);
    // Null if no window opened or the first is of another type; the whole part is then skipped.
    auto *list = opened.isEmpty() ? nullptr : qobject_cast<FrmSearchandDisplay *>(opened.first());
    if (list) {
        QItemSelectionModel *selection = list->ui->lbrez->selectionModel();
        for (qint32 id : {9001, 9002, 9003}) {
            // Rows are looked up by key, "R9001" for the first recipe, so the sort order of the
            // results does not matter. A recipe that is not listed gives a negative row and is
            // passed over.
            const int row = list->resultModel().rowOfKey(QStringLiteral("R%1").arg(id));
            if (row < 0)
                continue;
            const QModelIndex index = list->resultModel().index(row, 0);
            if (id == 9001) {
                // NoUpdate moves the current row without touching the selection. The click handler
                // is called by hand, as setting the index in code is no mouse click. The select()
                // below then adds row after row until all three are marked.
                selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
                list->lbrez_ItemClick(row);
            }
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        shoot(list, QStringLiteral("results-marked"));
        open(QStringLiteral("food-matching"), [this, list] {
            // Set up before the click and alive until it returns, because the click brings up the
            // popup menu from which this entry is to be chosen.
            testing_support::PopupChoice choose(main->menu(QStringLiteral("HideRecipeAction")),
                main->entry(QStringLiteral("HideRecipeActionBLS")));
            list->ui->cmdMarkedManagement->click();
        });
        m_user->answers << vbYes;
        QList<QWidget *> menu = open(
            QStringLiteral("menu-editor"), [list] { list->ui->cmdPushMenu->click(); }, true);
        m_user->answers.clear();
        for (QWidget *w : menu) {
            if (qobject_cast<menus::ui::FrmMenuDetail *>(w)) {
                auto *title = child<QLineEdit>(w, "tbMenuTitel");
                title->setText(QStringLiteral("Herbstessen"));
                // setText() does not emit editingFinished, so it is sent by hand to let the window
                // take in the title before the card is printed.
                emit title->editingFinished();
                open(QStringLiteral("menu-card"), [w] { press(w, "cmdPrint"); });
            }
            close(w);
        }
        close(list);
    }

    // The weekly plans: the wizard, the plan editor and its approval.
    opened = open(
        QStringLiteral("menu-manager-plans"),
        [this] {
            // The plan node is chosen within the command because open() takes its picture only
            // after the command has returned.
            main->entry(QStringLiteral("Mnu02Menue"))->trigger();
            if (auto *m = menus::ui::OpenMenuManagement())
                m->lbMenu_NodeClick(menus::kPlanRootKey);
        },
        true);
    if (auto *manager = menus::ui::OpenMenuManagement()) {
        // Here the modal window is confirmed with OK after its picture, not rejected, since the
        // plan editor shot next comes out of it. The queued "Yes" covers a question asked on the
        // way.
        m_modalStep = [this](QWidget *w, const QString &name) {
            shoot(w, name);
            m_user->answers << vbYes;
            press(w, "cmdOK");
            return true;
        };
        QList<QWidget *> plan = open(
            QStringLiteral("weekly-plan-wizard"), [manager] { press(manager, "cmdNeuMenu_1"); },
            true);
        m_user->answers.clear();
        for (QWidget *w : plan) {
            if (qobject_cast<weeklyplan::ui::FrmWPEdit *>(w))
                open(QStringLiteral("weekly-plan-approval"), [w] { press(w, "cmdApprove"); });
            close(w);
        }
    }
    for (QWidget *w : opened)
        close(w);
}

} // namespace

TEST_F(MainWindowPictures, EveryMainWindowAtThisScale)
{
    if (m_folder.isEmpty())
        GTEST_SKIP() << "set TELLARON_SCREENSHOTS to a folder to take the pictures";
    recipe(9001, QStringLiteral("Zwiebelkuchen mit Speck und Kümmel"),
        {QStringLiteral("Zwiebeln"), QStringLiteral("Butter"), QStringLiteral("Speck")},
        QStringLiteral("Die Zwiebeln in Ringe schneiden und in der Butter glasig dünsten."));
    recipe(9002, QStringLiteral("Kürbissuppe"), {QStringLiteral("Kürbis")},
        QStringLiteral("Den Kürbis würfeln und weich kochen."));
    recipe(9003, QStringLiteral("Apfelstrudel"), {QStringLiteral("Äpfel")},
        QStringLiteral("Den Teig ausziehen und füllen."));
    // The recipes went in by SQL, past the main window, so its status has to be brought up to date
    // before the first picture.
    main->RefreshMainStatus();
    // Local to the test body, so the previous answerer is back before TearDown() runs.
    LenientAnswerer lenient;
    m_user = &lenient;
    QDir().mkpath(m_folder);
    QFile::remove(QDir(m_folder).filePath(QStringLiteral("index-%1.txt").arg(m_scale)));
    // Made after the recipes are in, so the backup used by the import, archive and restore windows
    // has contents to show.
    const exchange::BackupOutcome backup
        = exchange::MakeBackup(db->Name(), FrmBackup::StandardFolder(), Clock::Now());
    ASSERT_TRUE(backup.ok) << backup.error.toStdString();
    m_backup = backup.file;
    m_calcMenu = QDir(FrmBackup::StandardFolder()).filePath(QStringLiteral("calcmenu.db"));
    ASSERT_TRUE(testing_support::MakeCalcMenuTables(m_calcMenu));
    // One recipe row gives the import window something to list.
    dao::OpenDatabase(m_calcMenu)
        ->Execute(QStringLiteral(
                      "INSERT INTO LISTE VALUES (1,2300,'Linsensuppe_Soupe',4,1,NULL,'Kochen.')"),
            dao::dbFailOnError);
    QScreen *screen = QGuiApplication::primaryScreen();
    for (bool maximized : {false, true}) {
        m_maximized = maximized;
        if (maximized) {
            // Without a window manager the state alone does not resize the window.
            main->showMaximized();
            main->setGeometry(screen->availableGeometry());
        } else {
            main->showNormal();
        }
        settle();
        shoot(main, QStringLiteral("main"));
        tour();
    }

    // The login at the next start, once there is a user.
    users::SetHashLimits({crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN});
    const auto limits = qScopeGuard([] { users::SetHashLimits({}); });
    main->showNormal();
    m_maximized = false;
    // This comes after both tours because the user created here makes the next start ask for a
    // login. The window is kept open to be filled in.
    QList<QWidget *> manager = open(
        QStringLiteral("users-first"),
        [this] { main->entry(QStringLiteral("MenuExtraUser"))->trigger(); }, true);
    ASSERT_FALSE(manager.isEmpty());
    m_user->answers << vbYes; // accounts on
    // Pressed outside open(), so no modal watch is running; the questions asked here are met by
    // the queued answers alone.
    press(manager.first(), "cmdNeu");
    child<QLineEdit>(manager.first(), "tbUsername")->setText(QStringLiteral("Chef"));
    child<QLineEdit>(manager.first(), "tbPwd1")->setText(QStringLiteral("Topf"));
    child<QLineEdit>(manager.first(), "tbPwd2")->setText(QStringLiteral("Topf"));
    m_user->answers << vbOK; // the first user is a supervisor
    press(manager.first(), "cmdSave");
    m_user->answers.clear();
    close(manager.first());
    // Only a window with a password field is treated as the login; other modal windows are shot
    // and dismissed as usual. Name and password must match those saved above for the login to go
    // through.
    m_modalStep = [this](QWidget *w, const QString &name) {
        if (!child<QLineEdit>(w, "txtPassword"))
            return false;
        shoot(w, name);
        child<QLineEdit>(w, "txtUserName")->setText(QStringLiteral("Chef"));
        child<QLineEdit>(w, "txtPassword")->setText(QStringLiteral("Topf"));
        press(w, "cmdOK");
        return true;
    };
    // The login comes up as a modal window while restart() is still running, so the step above has
    // to fill it in before the restart can finish.
    open(QStringLiteral("login"), [this] { restart(); });
    // The answerer ends with this body, so the fixture must not keep pointing to it.
    m_user = nullptr;
}
