// The menu manager driven as a user drives it: opening on the last folder, node clicks on both
// sides, filing menus into folders and into the weekly plans, deleting menus and plans, the
// plan preview, the commands that hand menus to other windows, and the level picker in menu
// mode. What the window stored is read back from T_MENU_*.
#include "menus/MenuTestDb.h"

#include "categories/CategoryAdmin.h"
#include "common/ProgramGlobals.h"
#include "common/ScriptedAnswerer.h"
#include "common/Settings.h"
#include "common/SettingsSandbox.h"
#include "common/UserRights.h"
#include "common/ui/FillSinkWidgets.h"
#include "editor/ui/UserInput.h"
#include "lexicon/ui/FrmLexiHierarchie.h"
#include "menus/ClMenu.h"
#include "menus/MenuTreeNodeKey.h"
#include "menus/ui/FrmMenuManagement.h"
#include "platform/dao/JetSql.h"
#include "shell/ui/ShellIcons.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include "ui_FrmLexiHierarchie.h"
#include "ui_FrmMenuManagement.h"

using namespace testing_support;
using namespace menus;
using menus::ui::FrmMenuManagement;
using menus::ui::MenuManagerHooks;
using menus::ui::menuManagerHooks;

namespace {

// Fixture for the menu manager tests: the base class supplies the database, and the window's hooks
// are replaced by recorders, so a test presses a command and then reads what would have gone to
// another window. Each test stores its records, saves LastMenuNode, calls open() and drives the
// window through its own slots.
class MenuManagerWindow : public MenuDb {
protected:
    void SetUp() override
    {
        MenuDb::SetUp();
        // A skip in the base SetUp only leaves the base function, so it has to be asked for here;
        // otherwise the inserts below would run without a usable database.
        if (IsSkipped())
            return;
        // Day names and dates are compared as German text ("Montag", "07.01.2019"), which must not
        // depend on the locale of the machine.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        programGlobals().Settings.WPDisplayMode = 0;
        // The default user may delete plans; DeletingMenusAndPlans relies on this before it
        // switches to users with set rights.
        programGlobals().User = CurrentUser {};
        categories::adminHooks().fillMenuLevel = FillMenuTree;
        // With an empty key the window opens without a current node. A test that wants a folder
        // saves its own key before it calls open().
        SaveSetting(QString(), QStringLiteral("LastMenuNode"), QString(), false);
        MenuManagerHooks &hooks = menuManagerHooks();
        // Starting from an empty set leaves every hook not assigned below unset, newMenu among
        // them; the "new menu" button is expected to be disabled for that reason.
        hooks = MenuManagerHooks {};
        // The recorders capture this fixture, so they must not outlive it; TearDown removes them.
        hooks.printMenu = [this](QWidget *, qint32 id) { printed << id; };
        // An export replaces the list of the one before, while printed and shopped keep growing
        // over the whole test.
        hooks.exportMenus = [this](QWidget *, const QList<qint32> &ids) { exported = ids; };
        // A course is recorded as recipe:title:yield, for example "7:Kürbissuppe:4".
        hooks.addToShoppingList = [this](const QList<menus::ui::ShoppingCourse> &courses) {
            for (const auto &c : courses)
                shopped << QStringLiteral("%1:%2:%3").arg(c.recipeId).arg(c.title).arg(c.yield);
        };
        // Stands in for the folder dialog: it notes the key it was opened with and returns
        // pickerAnswer as it is at the moment of the call, so a test sets the answer before it
        // clicks.
        hooks.pickFolder = [this](QWidget *, const QString &key) {
            pickerGot = key;
            return pickerAnswer;
        };
        addRecipe(7, QStringLiteral("Kürbissuppe"));
        addRecipe(9, QStringLiteral("Rehrücken"));
        // The folder tree is Feste (T1) with Ostern (T3) below it, and Alltag (T2) beside Feste.
        // The tests rely on these numbers and on Alltag being empty at the start.
        folder(1, 0, QStringLiteral("Feste"));
        folder(2, 0, QStringLiteral("Alltag"));
        folder(3, 1, QStringLiteral("Ostern"));
    }
    void TearDown() override
    {
        // The hooks are global and hold a pointer to this fixture, so they are emptied before it
        // is destroyed; the user is global too and goes back to the default.
        menuManagerHooks() = MenuManagerHooks {};
        programGlobals().User = CurrentUser {};
        MenuDb::TearDown();
    }
    // Writes the row directly. Parent 0 puts the folder at the top level, and the tree shows the
    // folder under the key "T" plus its ID.
    void folder(qint32 id, qint32 parent, const QString &name)
    {
        exec(QStringLiteral("INSERT INTO T_MENU_TREE (ID,Parent,Beschreibung) VALUES (%1,%2,%3)")
                 .arg(id)
                 .arg(parent)
                 .arg(dao::SqlQuote(name)));
    }
    // A stored menu of the folder with the recipes as courses (0: a separator line).
    qint32 menu(
        const QString &title, qint32 folderId, const QDate &date, const QList<qint32> &courses)
    {
        ClMenu m;
        m.SetDB(*db);
        m.setTitle(title);
        m.setTree(folderId);
        m.setMenuDate(QDateTime(date, QTime(0, 0)));
        // A 0 in the list becomes a separator with blank text: {7, 0, 9} stores recipe 7, a
        // separator and recipe 9, and the window lists the middle one as "***".
        for (const qint32 r : courses)
            m.CourseAdd(r, r == 0, QStringLiteral("  "));
        // An EXPECT, because the ASSERT macros can only be used in functions that return nothing.
        // After a failed save the ID is still returned and the test goes on.
        EXPECT_TRUE(m.Save()) << m.LastErrorText().toStdString();
        return m.id();
    }
    // Stores a plan of seven days from start. The courses get no day of their own and so appear on
    // the first day; approval comes after they are added and before the save, and it is what locks
    // their recipes.
    qint32 plan(const QDate &start, bool approved, const QList<qint32> &courses)
    {
        ClMenu p;
        p.SetDB(*db);
        p.CreateNewWP(QDateTime(start, QTime(0, 0)));
        p.setWPDayCount(7);
        for (const qint32 r : courses)
            p.CourseAdd(r, false, QString());
        if (approved)
            p.WPApprove(true, QStringLiteral("koch"));
        EXPECT_TRUE(p.Save()) << p.LastErrorText().toStdString();
        return p.id();
    }
    // Opens the window on the fixture's database, or on another one that must then outlive the
    // window. The width of 1000 is what the test of the tree's share of the window counts on.
    std::unique_ptr<FrmMenuManagement> open(dao::Database *on = nullptr)
    {
        auto w = std::make_unique<FrmMenuManagement>(nullptr, on ? on : db.get());
        // The unique_ptr owns the window; if closing it deleted it as well, it would be destroyed
        // twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1000, 600);
        w->Form_Load();
        w->show();
        return w;
    }
    // Keys of the direct children in the order shown. A key that is not in the tree gives an empty
    // list, just as a node without children does.
    QStringList children(FrmMenuManagement &w, const QString &key)
    {
        QStringList out;
        QTreeWidgetItem *node = fill::TreeWidgetSink::findKey(w.ui->lbMenu, key);
        for (int i = 0; node && i < node->childCount(); ++i)
            out << fill::TreeWidgetSink::keyOf(node->child(i));
        return out;
    }
    // Each line of the course list as text=recipe ID, so one comparison covers the order, the
    // caption and the stored ID; a separator has the ID 0.
    QStringList courses(FrmMenuManagement &w)
    {
        QStringList out;
        for (int i = 0; i < w.ui->lbRez->count(); ++i)
            out << w.ui->lbRez->item(i)->text() + u'='
                    + w.ui->lbRez->item(i)->data(Qt::UserRole).toString();
        return out;
    }
    // Key of the item highlighted in the tree. AktNode() is the window's own idea of the current
    // node, and the tests compare both because the two have to agree.
    QString current(FrmMenuManagement &w)
    {
        return fill::TreeWidgetSink::keyOf(w.ui->lbMenu->currentItem());
    }

    SettingsSandbox settings;
    QList<qint32> printed;
    QList<qint32> exported;
    QStringList shopped;
    QString pickerGot;
    QString pickerAnswer;
};

TEST_P(MenuManagerWindow, OpensOnTheLastFolderAndShowsMenus)
{
    // No current node: the commands have nothing to act on.
    {
        auto w = open();
        EXPECT_TRUE(w->AktNode().isEmpty());
        EXPECT_FALSE(w->ui->cmdExport_0->isEnabled());
        EXPECT_FALSE(w->ui->cmdNeuMenu_1->isEnabled());
    }
    const qint32 easter = menu(QStringLiteral("Ostermenü"), 1, QDate(2019, 4, 21), {7, 0, 9});
    const qint32 older = menu(QStringLiteral("Pfingsten"), 1, QDate(2018, 5, 20), {9});
    SaveSetting(QString(), QStringLiteral("LastMenuNode"), QStringLiteral("T1"), false);
    auto w = open();
    EXPECT_EQ(w->AktNode(), QStringLiteral("T1"));
    EXPECT_EQ(current(*w), QStringLiteral("T1"));
    // The subfolder comes before the menus, and the menu of 2019 before that of 2018.
    EXPECT_EQ(children(*w, "T1"), (QStringList {"T3", MenuNodeKey(easter), MenuNodeKey(older)}));
    // With only a folder selected there is no record to edit, yet the folder as a whole can still
    // be exported.
    EXPECT_FALSE(w->ui->FrameEdit->isEnabled());
    EXPECT_TRUE(w->ui->cmdExport_0->isEnabled());
    EXPECT_FALSE(w->ui->cmdPrintList_0->isEnabled()); // no action of its own
    // New menus wait for the menu editor.
    EXPECT_FALSE(w->ui->cmdNeuMenu_0->isEnabled());

    // A menu: its courses (a blank separator as "***"), the record commands.
    w->ui->lbMenu->setCurrentItem(
        fill::TreeWidgetSink::findKey(w->ui->lbMenu, MenuNodeKey(easter)));
    // The selection was moved in the tree widget itself and not through lbMenu_NodeClick, so this
    // also shows that the window follows its tree.
    EXPECT_EQ(w->AktNode(), MenuNodeKey(easter));
    // FolderNode() stays on the enclosing folder while AktNode() moves on to the menu; filing
    // later starts from that folder.
    EXPECT_EQ(w->FolderNode(), QStringLiteral("T1"));
    EXPECT_EQ(courses(*w), (QStringList {"Kürbissuppe=7", "***=0", "Rehrücken=9"}));
    EXPECT_TRUE(w->ui->FrameEdit->isEnabled());
    EXPECT_TRUE(w->ui->cmdDel_0->isEnabled());
    EXPECT_FALSE(w->ui->cmdImport_0->isEnabled());
    // For delete, shopping and filing too, index 0 is the menu side; index 1 deletes and shops on
    // the plan side.
    w->cmdPrint_Click(0);
    EXPECT_EQ(printed, QList<qint32> {easter});
    w->cmdShopping_Click(0);
    // The separator between the two courses has no recipe and is not handed over.
    EXPECT_EQ(shopped, (QStringList {"7:Kürbissuppe:4", "9:Rehrücken:4"}));

    // The plan side: its own pane and help, the tree a fifth of the window.
    w->lbMenu_NodeClick(kPlanRootKey);
    EXPECT_TRUE(w->PlanView());
    EXPECT_EQ(w->helpId(), 2030);
    // isVisibleTo asks whether the pane would show inside this window, whatever the state of the
    // window on the screen.
    EXPECT_FALSE(w->ui->PicMenu->isVisibleTo(w.get()));
    EXPECT_TRUE(w->ui->PicWP->isVisibleTo(w.get()));
    EXPECT_FALSE(w->ui->cmdLevel_1->isEnabled());
    // A fifth of 1000 is 200 pixels; the limit of 250 leaves room for the splitter and margins.
    EXPECT_LT(w->ui->lbMenu->width(), 1000 / 4);
    w->lbMenu_NodeClick(QStringLiteral("T2"));
    EXPECT_FALSE(w->PlanView());
    // The folder is remembered at the click, while the window is still open, and not only when it
    // closes.
    EXPECT_EQ(GetSetting(QString(), QStringLiteral("LastMenuNode"), QString(), false),
        QStringLiteral("T2"));

    // A folder that is gone opens the top root.
    SaveSetting(QString(), QStringLiteral("LastMenuNode"), QStringLiteral("T99"), false);
    auto again = open();
    EXPECT_EQ(again->AktNode(), QStringLiteral("T0"));
}

TEST_P(MenuManagerWindow, RebuildFindsTheSelectionAgainByKey)
{
    // The menu lies in a nested folder, so the rebuild has to open T1 and T3 again before it can
    // find the key.
    const qint32 id = menu(QStringLiteral("Ostermenü"), 3, QDate(2019, 4, 21), {7});
    SaveSetting(QString(), QStringLiteral("LastMenuNode"), QStringLiteral("T3"), false);
    auto w = open();
    w->lbMenu_NodeClick(MenuNodeKey(id));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    // sendEvent delivers the key at once and does not take over the event, which may therefore
    // live on the stack.
    QApplication::sendEvent(w->ui->lbMenu, &press);
    // Compared by key, since a tree item fetched before the rebuild may no longer exist after it.
    EXPECT_EQ(w->AktNode(), MenuNodeKey(id));
    EXPECT_EQ(current(*w), MenuNodeKey(id));
    // The commands still act on the record after the rebuild.
    w->cmdPrint_Click(0);
    EXPECT_EQ(printed, QList<qint32> {id});
    ScriptedAnswerer user;
    // The answer is set before the click, because the question is asked and answered inside
    // cmdDel_Click.
    user.answer(interaction::vbYes);
    w->cmdDel_Click(0);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_MENU_KOPF")), 0);
    // The folder has no other menu left, so the folder itself becomes current. With a neighbour
    // left, that menu would be shown instead, as in DeletingMenusAndPlans.
    EXPECT_EQ(w->AktNode(), QStringLiteral("T3"));
}

TEST_P(MenuManagerWindow, FilingIntoFoldersAndPlans)
{
    const qint32 id = menu(QStringLiteral("Ostermenü"), 3, QDate(2019, 4, 21), {7, 9});
    SaveSetting(QString(), QStringLiteral("LastMenuNode"), QStringLiteral("T3"), false);
    auto w = open();
    w->lbMenu_NodeClick(MenuNodeKey(id));

    // Into another folder: only the folder changes; the menu is listed there, selected.
    pickerAnswer = QStringLiteral("T2");
    w->cmdLevel_Click(0);
    // The picker is opened on the menu's folder, not on the key of the menu.
    EXPECT_EQ(pickerGot, QStringLiteral("T3"));
    // MenuTree holds the bare folder number, so the key T2 is stored as 2.
    EXPECT_EQ(intOf(QStringLiteral("SELECT MenuTree FROM T_MENU_KOPF WHERE MenuID=%1").arg(id)), 2);
    EXPECT_EQ(children(*w, "T3"), QStringList {});
    EXPECT_EQ(children(*w, "T2"), QStringList {MenuNodeKey(id)});
    EXPECT_EQ(w->AktNode(), MenuNodeKey(id));
    EXPECT_EQ(current(*w), MenuNodeKey(id));

    // Into the same folder: nothing is stored, the menu is shown again.
    w->cmdLevel_Click(0);
    EXPECT_EQ(w->AktNode(), MenuNodeKey(id));

    // Into a year of the plans, answered No: nothing changes; Yes: a plan with every course.
    pickerAnswer = YearNodeKey(2019);
    // Crossing between menus and plans asks first, whereas the moves between folders above went
    // through without a question.
    ScriptedAnswerer user;
    user.answer(interaction::vbNo);
    w->cmdLevel_Click(0);
    EXPECT_EQ(intOf(QStringLiteral("SELECT MenuTree FROM T_MENU_KOPF WHERE MenuID=%1").arg(id)), 2);
    user.answer(interaction::vbYes);
    w->cmdLevel_Click(0);
    EXPECT_TRUE(user.last().text.startsWith(QStringLiteral("Damit wird ein reguläres Menü")));
    // A plan carries -3 in MenuTree where a menu has its folder number, so filing into a year
    // gives up the old folder.
    EXPECT_EQ(
        intOf(QStringLiteral("SELECT MenuTree FROM T_MENU_KOPF WHERE MenuID=%1").arg(id)), -3);
    // One value per course: both recipes are kept and land on the first day of the plan.
    EXPECT_EQ(listOf(QStringLiteral("SELECT WPDay FROM T_MENU_GANG WHERE MenuID=%1").arg(id)),
        QStringLiteral("1,1"));
    EXPECT_TRUE(w->PlanView());
    // After the change of side the window stands on the plan root and not on the new plan, unlike
    // the move between folders, which keeps the menu selected.
    EXPECT_EQ(w->AktNode(), kPlanRootKey);
    // The menu is dated 21.04.2019, so it is listed under 2019.
    EXPECT_EQ(children(*w, YearNodeKey(2019)), QStringList {PlanNodeKey(id)});

    // A record titled "WP" in a menu folder asks before it is filed as a menu.
    exec(QStringLiteral("INSERT INTO T_MENU_KOPF (MenuID,MenuTitle,MenuTree,MenuHerkunft) VALUES "
                        "(90,'WP',2,0)"));
    // Record 90 was inserted after the window opened; clicking its folder first gives the tree a
    // node for it.
    w->lbMenu_NodeClick(QStringLiteral("T2"));
    w->lbMenu_NodeClick(MenuNodeKey(90));
    pickerAnswer = QStringLiteral("T1");
    user.answer(interaction::vbYes);
    w->cmdLevel_Click(0);
    EXPECT_TRUE(
        user.last().text.startsWith(QStringLiteral("Damit wird ein Wochenplan in ein Menü")));
    // The folder number of T1 is stored once the question is answered with Yes.
    EXPECT_EQ(intOf(QStringLiteral("SELECT MenuTree FROM T_MENU_KOPF WHERE MenuID=90")), 1);
}

TEST_P(MenuManagerWindow, DeletingMenusAndPlans)
{
    // The newer menu stands above the older one in the tree, so deleting the older one has to lead
    // to this one.
    const qint32 first = menu(QStringLiteral("Neu"), 1, QDate(2019, 4, 21), {7});
    const qint32 second = menu(QStringLiteral("Alt"), 1, QDate(2018, 4, 1), {9});
    // A guest row for the menu to be deleted, so that the empty guest table below proves
    // something.
    exec(QStringLiteral("INSERT INTO T_MENU_GAST (MenuID,No,AdressID,Notiz) VALUES (%1,1,5,'x')")
             .arg(second));
    SaveSetting(QString(), QStringLiteral("LastMenuNode"), QStringLiteral("T1"), false);
    auto w = open();
    w->lbMenu_NodeClick(MenuNodeKey(second));
    ScriptedAnswerer user;
    user.answer(interaction::vbNo);
    w->cmdDel_Click(0);
    // The question names the menu by its date and title, in the form 01.04.2018 - Alt.
    EXPECT_EQ(user.last().text,
        QStringLiteral("Soll das Menü \"01.04.2018 - Alt\" wirklich gelöscht werden ?"));
    // The style is a set of flags, so the one for the second button is masked out. With it,
    // pressing Enter at once does not delete.
    EXPECT_EQ(user.last().style & interaction::vbDefaultButton2, interaction::vbDefaultButton2);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_MENU_KOPF")), 2);
    user.answer(interaction::vbYes);
    w->cmdDel_Click(0);
    EXPECT_EQ(listOf(QStringLiteral("SELECT MenuID FROM T_MENU_KOPF")), QString::number(first));
    // Courses and guests sit in tables of their own and have to go together with the head record.
    EXPECT_EQ(
        intOf(QStringLiteral("SELECT COUNT(*) FROM T_MENU_GANG WHERE MenuID=%1").arg(second)), 0);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_MENU_GAST")), 0);
    // The node above it is shown next.
    EXPECT_EQ(w->AktNode(), MenuNodeKey(first));
    EXPECT_EQ(courses(*w), QStringList {"Kürbissuppe=7"});

    // An approved plan: its recipes' time lock is freed; a user without the plan right may not.
    const qint32 p = plan(QDate(2019, 1, 7), true, {9});
    // The lock has to exist before the deletion, or the check for 0 afterwards would hold without
    // any work done.
    ASSERT_GT(exclusion(9), 0);
    w->lbMenu_NodeClick(kPlanRootKey); // a plan made meanwhile: its year comes with the root
    w->lbMenu_NodeClick(YearNodeKey(2019));
    w->lbMenu_NodeClick(PlanNodeKey(p));
    EXPECT_TRUE(w->ui->cmdDel_1->isEnabled());
    // Rights are read when a node is shown, so the same plan is clicked again after each change of
    // user.
    programGlobals().User = CurrentUser {QStringLiteral("anna"), rights::ChangeRecipes};
    w->lbMenu_NodeClick(PlanNodeKey(p));
    EXPECT_FALSE(w->ui->cmdDel_1->isEnabled());
    programGlobals().User = CurrentUser {QStringLiteral("anna"), rights::EditWeeklyPlans};
    w->lbMenu_NodeClick(PlanNodeKey(p));
    ASSERT_TRUE(w->ui->cmdDel_1->isEnabled());
    user.answer(interaction::vbYes);
    w->cmdDel_Click(1);
    // In the ISO calendar week 1 of 2019 runs from 31.12.2018 to 06.01.2019, so the plan of 07.01.
    // is in week 02.
    EXPECT_EQ(user.last().text,
        QStringLiteral(
            "Soll der Wochenplan \"Woche 02 - 07.01.2019 (#%1)\" wirklich gelöscht werden?")
            .arg(p));
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_MENU_KOPF WHERE MenuID=%1").arg(p)), 0);
    EXPECT_EQ(exclusion(9), 0);
    // The only plan of 2019 is gone, yet its year remains the current node, and the preview is
    // emptied.
    EXPECT_EQ(w->AktNode(), YearNodeKey(2019));
    EXPECT_EQ(w->ui->lbWPPreview->topLevelItemCount(), 0);
}

TEST_P(MenuManagerWindow, GuestsAreListedByNameAlsoWhenTheirAddressIsGone)
{
    // Only address 517 gets a row; the second guest refers to number 900, which has none.
    exec(QStringLiteral("INSERT INTO T_ADRESSE (ID,Name,AdrType,ParentID,AliasID) VALUES "
                        "(517,'Müller-Lüdenscheid, Hans',4,0,0)"));
    const qint32 id = menu(QStringLiteral("Silvester"), 1, QDate(2026, 12, 31), {7});
    // The second guest's address was deleted after the menu was stored.
    exec(QStringLiteral("INSERT INTO T_MENU_GAST (MenuID,No,AdressID,Notiz) VALUES (%1,1,517,"
                        "'Nussallergie'),(%1,2,900,'Platz am Fenster')")
             .arg(id));
    SaveSetting(QString(), QStringLiteral("LastMenuNode"), QStringLiteral("T1"), false);
    auto w = open();
    QTreeWidget *tree = w->ui->lbMenu;
    QTreeWidgetItem *node = fill::TreeWidgetSink::findKey(tree, MenuNodeKey(id));
    ASSERT_TRUE(node);
    // A real mouse click, sent to the viewport because visualItemRect gives its coordinates
    // relative to that and not to the tree's frame.
    clickAt(tree->viewport(), tree->visualItemRect(node).center());
    // An ASSERT, as the guest list read below means nothing unless this menu is the one shown.
    ASSERT_EQ(w->AktNode(), MenuNodeKey(id));
    QStringList shown;
    for (int i = 0; i < w->ui->lbGast->topLevelItemCount(); ++i)
        shown << w->ui->lbGast->topLevelItem(i)->text(0) + u'|'
                + w->ui->lbGast->topLevelItem(i)->text(1);
    // A guest without an address row keeps his line and his note; the missing name is replaced by
    // a text with the address number.
    EXPECT_EQ(shown,
        (QStringList {QStringLiteral("Müller-Lüdenscheid, Hans|Nussallergie"),
            QStringLiteral("(Adresse 900 nicht mehr vorhanden)|Platz am Fenster")}));
}

TEST_P(MenuManagerWindow, ReadOnlyDatabaseOffersNoChanges)
{
    const qint32 id = menu(QStringLiteral("Ostermenü"), 1, QDate(2019, 4, 21), {7});
    // The path is copied first because it comes from the connection that the next line closes.
    const QString path = db->Name();
    db.reset();
    auto readOnly = dao::OpenDatabase(path, false, true);
    ASSERT_FALSE(readOnly->Updatable());
    // With this hook set, only the read-only database is left as a reason for the disabled button;
    // without it the button would be off anyway.
    menuManagerHooks().newMenu = [](QWidget *, qint32) {};
    SaveSetting(QString(), QStringLiteral("LastMenuNode"), QStringLiteral("T1"), false);
    auto w = open(readOnly.get());
    EXPECT_FALSE(w->ui->cmdNeuMenu_0->isEnabled());
    w->lbMenu_NodeClick(MenuNodeKey(id));
    // Printing changes nothing in the database and stays available, unlike deleting and filing.
    EXPECT_TRUE(w->ui->cmdPrint_0->isEnabled());
    EXPECT_FALSE(w->ui->cmdDel_0->isEnabled());
    EXPECT_FALSE(w->ui->cmdLevel_0->isEnabled());
    // The window works on the read-only connection and goes first, then the connection; after that
    // the file is opened again so that TearDown finds the fixture's database as usual.
    w.reset();
    readOnly.reset();
    db = dao::OpenDatabase(path);
}

TEST_P(MenuManagerWindow, PlanPeriodsPreviewAndExport)
{
    const qint32 january = plan(QDate(2019, 1, 7), true, {7, 9});
    const qint32 march = plan(QDate(2019, 3, 4), false, {9});
    // This Monday belongs to ISO week 1 of 2019, but plans are filed by the calendar year of their
    // start, so it counts as 2018.
    const qint32 older = plan(QDate(2018, 12, 31), false, {});
    auto w = open();
    w->lbMenu_NodeClick(YearNodeKey(2019));
    EXPECT_EQ(
        children(*w, YearNodeKey(2019)), (QStringList {PlanNodeKey(january), PlanNodeKey(march)}));
    // A year exports the plans that start in it.
    w->cmdExport_Click(3);
    EXPECT_EQ(exported, (QList<qint32> {january, march}));
    w->lbMenu_NodeClick(kPlanRootKey);
    w->cmdExport_Click(3);
    // The root exports the plans of every year in order of their start: the one of 2018 comes
    // first although it was stored last.
    EXPECT_EQ(exported, (QList<qint32> {older, january, march}));

    w->lbMenu_NodeClick(PlanNodeKey(january));
    EXPECT_TRUE(w->ui->FrameWP->isEnabled());
    QTreeWidget *grid = w->ui->lbWPPreview;
    QStringList headers;
    for (int c = 0; c < grid->columnCount(); ++c)
        headers << grid->headerItem()->text(c);
    EXPECT_EQ(headers.first(), QStringLiteral("Datum"));
    // The levels share the width beside the date column evenly.
    QCoreApplication::processEvents();
    // Column 0 holds the date, so this is also the number of level columns. At least two are
    // needed for the comparison of the first with the last.
    const int last = grid->columnCount() - 1;
    ASSERT_GT(last, 1);
    // One pixel of difference is allowed, since the width may not divide evenly.
    EXPECT_NEAR(grid->columnWidth(1), grid->columnWidth(last), 1);
    EXPECT_GT(grid->columnWidth(1) * last, grid->viewport()->width() / 2);
    // A day begins with a bold line for the weekday. The date stands beside the first course, and
    // the second course follows on a line of its own.
    EXPECT_EQ(grid->topLevelItem(0)->text(0), QStringLiteral("Montag"));
    EXPECT_TRUE(grid->topLevelItem(0)->font(0).bold());
    EXPECT_EQ(grid->topLevelItem(1)->text(0), QStringLiteral("07.01.2019"));
    EXPECT_EQ(grid->topLevelItem(1)->text(1), QStringLiteral("Kürbissuppe"));
    EXPECT_EQ(grid->topLevelItem(2)->text(1), QStringLiteral("Rehrücken"));
    w->cmdShopping_Click(1);
    EXPECT_EQ(shopped.size(), 2);

    // An empty folder has nothing to export.
    ScriptedAnswerer user;
    // The message is answered like a question, so its OK has to be set before the export is
    // clicked.
    user.answer(interaction::vbOK);
    w->lbMenu_NodeClick(QStringLiteral("T2"));
    w->cmdExport_Click(0);
    EXPECT_EQ(
        user.last().text, QStringLiteral("An der angewählten Position gibt es keine Menudaten."));
}

// The weekday lines of the preview show their whole names, "Donnerstag" in bold included.
TEST_P(MenuManagerWindow, PreviewShowsWholeWeekdayNames)
{
    ClMenu p;
    p.SetDB(*db);
    p.CreateNewWP(QDateTime(QDate(2019, 1, 7), QTime(0, 0)));
    p.setWPDayCount(7);
    // One course on each day from 1 to 7, with recipe 7 on odd and 9 on even days, so that all
    // seven weekday lines appear.
    for (qint32 day = 1; day <= 7; ++day)
        p.setWPDay(p.CourseAdd(day % 2 ? 7 : 9, false, QString()), day);
    ASSERT_TRUE(p.Save()) << p.LastErrorText().toStdString();
    auto w = open();
    QTreeWidget *grid = w->ui->lbWPPreview;
    // A desktop with a larger font than the test's own.
    QFont font = grid->font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    // Set before the plan is clicked, so that the grid is filled and its columns are sized with
    // the larger font.
    grid->setFont(font);
    w->lbMenu_NodeClick(YearNodeKey(2019));
    w->lbMenu_NodeClick(PlanNodeKey(p.id()));
    QCoreApplication::processEvents();
    QStringList weekdays;
    for (int i = 0; i < grid->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = grid->topLevelItem(i);
        // Bold marks the weekday lines; the course lines between them are passed over.
        if (!item->font(0).bold())
            continue;
        weekdays << item->text(0);
        // The width of the cell itself is measured and not that of the column, because the tree's
        // indentation takes its part of the first column.
        const int cell = grid->visualRect(grid->indexFromItem(item, 0)).width();
        // The style keeps a margin of a few pixels on either side of a cell's text.
        EXPECT_LE(QFontMetrics(item->font(0)).horizontalAdvance(item->text(0)) + 6, cell)
            << item->text(0).toStdString();
    }
    // Also makes sure that the loop measured all seven days and did not pass by finding no bold
    // line.
    EXPECT_EQ(weekdays,
        (QStringList {
            "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"}));
}

// In a narrow window (200 % on a small screen) the seven level columns were squeezed to a
// few letters each ("C…"), so the cook could not read what was planned. Every level header
// and course title is shown whole now, and the grid scrolls sideways instead.
TEST_P(MenuManagerWindow, NarrowPreviewShowsWholeTitlesAndScrolls)
{
    addRecipe(11, QStringLiteral("Rinderroulade mit Rotkohl und Klößen"));
    ClMenu p;
    p.SetDB(*db);
    // The seven days run into January 2027, but the plan is looked up under 2026, the year of its
    // start.
    p.CreateNewWP(QDateTime(QDate(2026, 12, 28), QTime(0, 0)));
    p.setWPDayCount(7);
    const QStringList levels {QStringLiteral("Tagesdessert"), QStringLiteral("Tagessuppe"),
        QStringLiteral("Tagesteller 1"), QStringLiteral("Tagesteller 2"),
        QStringLiteral("Vegetarisch"), QStringLiteral("Wochenteller")};
    // Levels and days count from 1, the list from 0. Course n goes to day n and level n, so each
    // column has exactly one title, the long one in columns 1, 3 and 5.
    for (qint32 n = 1; n <= levels.size(); ++n) {
        p.setWPLevelText(n, levels[n - 1]);
        const qint32 course = p.CourseAdd(n % 2 ? 11 : 7, false, QString());
        p.setWPDay(course, n);
        p.setWPLevel(course, n);
    }
    ASSERT_TRUE(p.Save()) << p.LastErrorText().toStdString();
    auto w = open();
    w->resize(640, 480);
    w->lbMenu_NodeClick(YearNodeKey(2026));
    w->lbMenu_NodeClick(PlanNodeKey(p.id()));
    QCoreApplication::processEvents();
    QTreeWidget *grid = w->ui->lbWPPreview;
    // Six levels and the date column make seven; a wrong count would leave columns unmeasured
    // below.
    ASSERT_EQ(grid->columnCount(), levels.size() + 1);
    const QFontMetrics metrics(grid->font());
    for (int c = 1; c < grid->columnCount(); ++c) {
        // Adds the level's header to each failure message inside the loop.
        SCOPED_TRACE(grid->headerItem()->text(c).toStdString());
        EXPECT_LE(metrics.horizontalAdvance(grid->headerItem()->text(c)) + 6, grid->columnWidth(c));
        for (int i = 0; i < grid->topLevelItemCount(); ++i) {
            const QString text = grid->topLevelItem(i)->text(c);
            if (!text.isEmpty()) {
                EXPECT_LE(metrics.horizontalAdvance(text) + 6, grid->columnWidth(c))
                    << text.toStdString();
            }
        }
    }
    // A maximum above 0 means that the columns together are wider than the visible part, so there
    // is something to scroll.
    EXPECT_GT(grid->horizontalScrollBar()->maximum(), 0);
}

// On the plan side the tree is narrow; a plan's caption is never cut (its date and the "!" of
// a plan not yet approved come last): the tree scrolls sideways to show it whole.
TEST_P(MenuManagerWindow, PlanCaptionsAreShownWhole)
{
    // Not approved, which is what puts the "!" at the end of the caption.
    const qint32 id = plan(QDate(2019, 1, 7), false, {7});
    auto w = open();
    w->lbMenu_NodeClick(YearNodeKey(2019));
    w->lbMenu_NodeClick(PlanNodeKey(id));
    QCoreApplication::processEvents();
    QTreeWidget *tree = w->ui->lbMenu;
    QTreeWidgetItem *node = fill::TreeWidgetSink::findKey(tree, PlanNodeKey(id));
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->text(0).endsWith(QStringLiteral(" !"))) << node->text(0).toStdString();
    // The cell may reach beyond the visible part of the tree; it has to hold the icon as well as
    // the text.
    const QRect cell = tree->visualRect(tree->indexFromItem(node, 0));
    EXPECT_GE(cell.width(),
        QFontMetrics(node->font(0)).horizontalAdvance(node->text(0)) + tree->iconSize().width())
        << node->text(0).toStdString();
}

// A window as narrow as it may be (the main window at 200 % on a small screen): the tree gives
// up room before a command button is squeezed below the width of its caption.
TEST_P(MenuManagerWindow, NarrowWindowKeepsButtonCaptionsWhole)
{
    menu(QStringLiteral("Ostern"), 1, QDate(2019, 4, 21), {7});
    auto w = open();
    // Each side shows its own buttons, so the narrowest width is tried once on a folder and once
    // on the plan root.
    for (const QString &key : {QStringLiteral("T1"), kPlanRootKey}) {
        w->lbMenu_NodeClick(key);
        // Taken after the click, in case the smallest width differs between the two sides.
        w->resize(w->minimumSize().width(), 600);
        QCoreApplication::processEvents();
        for (QPushButton *button : w->findChildren<QPushButton *>()) {
            // Buttons of the hidden side are not laid out, so their width says nothing.
            if (!button->isVisibleTo(w.get()))
                continue;
            EXPECT_GE(button->width(), button->minimumSizeHint().width())
                << key.toStdString() << " " << button->objectName().toStdString() << " "
                << button->text().toStdString();
        }
    }
}

TEST_P(MenuManagerWindow, Screenshots)
{
    const QString folder = qEnvironmentVariable("TELLARON_SCREENSHOT_DIR");
    // Produces pictures only on request; an ordinary run skips it here.
    if (folder.isEmpty())
        GTEST_SKIP() << "TELLARON_SCREENSHOT_DIR not set";
    shell::ui::InstallShellIcons();
    // The scale goes into the file names, so runs with different factors can share one folder.
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    addRecipe(11, QStringLiteral("Lammkeule mit Bohnen"));
    addRecipe(12, QStringLiteral("Mousse au Chocolat"));
    const qint32 easter = menu(QStringLiteral("Ostermenü"), 3, QDate(2019, 4, 21), {7, 11, 0, 12});
    exec(QStringLiteral("INSERT INTO T_ADRESSE (ID,Name,AdrType,ParentID,AliasID) VALUES "
                        "(5,'Berger, Anna',4,0,0)"));
    exec(QStringLiteral("INSERT INTO T_MENU_GAST (MenuID,No,AdressID,Notiz) VALUES (%1,1,5,"
                        "'keine Nüsse')")
             .arg(easter));
    menu(QStringLiteral("Pfingsten"), 3, QDate(2018, 5, 20), {9});
    const qint32 p = plan(QDate(2019, 1, 7), true, {7, 9, 11, 12});
    // Adds the weeks of 21.01. (approved) and 28.01. (not approved), so the picture shows both
    // kinds of caption in the tree.
    for (int d = 2; d <= 3; ++d)
        plan(QDate(2019, 1, 7).addDays(7 * d), d == 2, {9});
    // Spreads the courses over the grid: recipes 9 and 11 move to the second level, and 12 moves
    // to the second day. The rows are changed directly, before the window reads them.
    exec(QStringLiteral("UPDATE T_MENU_GANG SET WPLevel=2 WHERE MenuID=%1 AND RezID IN (9,11)")
             .arg(p));
    exec(QStringLiteral("UPDATE T_MENU_GANG SET WPDay=2 WHERE MenuID=%1 AND RezID=12").arg(p));
    SaveSetting(QString(), QStringLiteral("LastMenuNode"), QStringLiteral("T3"), false);
    auto w = open();
    w->resize(1100, 560);
    w->lbMenu_NodeClick(MenuNodeKey(easter));
    // Lets pending layout and paint events run, so that the picture shows the finished window.
    QCoreApplication::processEvents();
    w->grab().save(
        QDir(folder).filePath(QStringLiteral("63-menu-manager-menu-x%1.png").arg(scale)));
    w->lbMenu_NodeClick(kPlanRootKey);
    // The tree is opened step by step, from the root to the year and then to the plan.
    w->lbMenu_NodeClick(YearNodeKey(2019));
    w->lbMenu_NodeClick(PlanNodeKey(p));
    QCoreApplication::processEvents();
    w->grab().save(
        QDir(folder).filePath(QStringLiteral("63-menu-manager-plan-x%1.png").arg(scale)));
}

TEST_P(MenuManagerWindow, LevelPickerInMenuMode)
{
    // The picker is used without being run as a dialog; the test calls its slots itself.
    lexicon::ui::FrmLexiHierarchie picker(nullptr, db.get());
    picker.SetMenuLevel(QStringLiteral("T3"));
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Einordnung des Menüs"));
    QTreeWidget *tree = picker.ui->TrClass;
    EXPECT_EQ(fill::TreeWidgetSink::keyOf(tree->currentItem()), QStringLiteral("T3"));
    QTreeWidgetItem *easter = fill::TreeWidgetSink::findKey(tree, QStringLiteral("T3"));
    ASSERT_TRUE(easter);
    // The parent folder must be open, or the preselected entry would be hidden from the user.
    EXPECT_TRUE(easter->parent()->isExpanded());
    // The plans are offered next to the folders, which is how a menu can be filed into a year.
    EXPECT_TRUE(fill::TreeWidgetSink::findKey(tree, kPlanRootKey));
    tree->setCurrentItem(fill::TreeWidgetSink::findKey(tree, QStringLiteral("T2")));
    ASSERT_TRUE(picker.ui->cmdOK->isEnabled());
    picker.cmdOK_Click();
    EXPECT_EQ(picker.GetKey(), QStringLiteral("T2"));
    // The same picker is opened again after an accepted choice: leaving it has to give an empty
    // key, neither the earlier T2 nor the preselected T1.
    picker.SetMenuLevel(QStringLiteral("T1"));
    picker.cmdExit_Click();
    EXPECT_EQ(picker.GetKey(), QString());
}

} // namespace

// Without this line the TEST_P bodies above would have no parameter to run with. "File" is the
// only one given, and backendName supplies the suffix of the test names.
INSTANTIATE_TEST_SUITE_P(File, MenuManagerWindow, ::testing::Values("File"), backendName);
