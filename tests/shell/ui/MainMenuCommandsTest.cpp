// Main-menu commands in the started program: every enabled entry has something to open, the
// clipboard import recognises and hands over the text, the template search and the window
// arrangement.
#include "shell/ui/MainMenuCommands.h"
#include "categories/clBook.h"
#include "common/AppContext.h"
#include "common/ProgramArguments.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/ScriptedAnswerer.h"
#include "common/Settings.h"
#include "common/TestFiles.h"
#include "common/UserRights.h"
#include "common/ui/RecipeWindows.h"
#include "database/WorkDatabase.h"
#include "database/ui/FrmInitSystem.h"
#include "editor/ui/FrmEditor.h"
#include "editor/ui/FrmMenuData.h"
#include "editor/ui/UserInput.h"
#include "exchange/ui/FrmBackup.h"
#include "export/clsRecipeExport.h"
#include "export/ui/FrmExport.h"
#include "import/ui/FrmMMImport.h"
#include "lexicon/LexNodeKey.h"
#include "lexicon/ui/FrmLexSelect.h"
#include "lexicon/ui/FrmLexikonEdit.h"
#include "menus/ui/FrmMenuDetail.h"
#include "menus/ui/FrmMenuManagement.h"
#include "platform/codepage/CodePageScan.h"
#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"
#include "recipes/ClRecipe.h"
#include "recipes/RecipeHelpers.h"
#include "search/ui/FrmSearchandDisplay.h"
#include "search/ui/ResultModels.h"
#include "search/ui/SearchWindowHooks.h"
#include "shell/MenuCommands.h"
#include "shell/ShellHooks.h"
#include "shell/ui/AccountsWalk.h"
#include "shell/ui/Mainform.h"
#include "shell/ui/RecipeActionMenu.h"
#include "shell/ui/ShellFixture.h"
#include "shell/ui/Startup.h"
#include "shell/ui/frmSplash.h"
#include "shopping/ui/FrmEinkaufsliste.h"
#include "weeklyplan/ui/FrmWPEdit.h"

#include "ui_FrmLexSelect.h"
#include "ui_FrmLexikonEdit.h"
#include "ui_FrmSearchandDisplay.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <arpa/inet.h>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace shell;
using namespace shell::ui;
using namespace interaction;
using testing_support::ModalSteps;

namespace {

QString mealMaster(const QString &title)
{
    return QStringLiteral(
        "MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n      Title: %1\r\n"
        " Categories: Suppe\r\n      Yield: 2 Portionen\r\n\r\n    100 g  Linsen\r\n\r\n"
        "  Kochen.\r\n\r\nMMMMM\r\n")
        .arg(title);
}

class MainMenu : public testing_support::MainWindowFixture {
protected:
    QStringList tempFiles()
    {
        return QDir(appContext().TempFolder).entryList({QStringLiteral("*.TMP")}, QDir::Files);
    }

    // The clipboard import as the user runs it: the text saved unchanged in the editor, the
    // wizard started. Loads the recipe stored under title into imported.
    void importClipboard(const QString &title, ClRecipe &imported)
    {
        ModalSteps steps({
            [&](QWidget *w) {
                auto *editor = qobject_cast<FrmEditor *>(w);
                if (!editor)
                    return false;
                editor->findChild<QAction *>("Mnu1SaveExit")->trigger();
                return true;
            },
            [&](QWidget *w) {
                auto *wizard = qobject_cast<import::ui::FrmMMImport *>(w);
                if (!wizard)
                    return false;
                wizard->findChild<QPushButton *>("cmdStart")->click();
                wizard->findChild<QPushButton *>("cmdWeiter")->click();
                return true;
            },
        });
        main->entry("MnuExtraImportMealMasterClipbrd")->trigger();
        auto rows = db->OpenRecordset(
            QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE RezTitle='%1'").arg(title),
            dao::dbOpenSnapshot);
        ASSERT_FALSE(rows->EOF()) << "no recipe titled " << title.toStdString();
        ASSERT_TRUE(imported.LoadByID(rows->Fields(0).Value().toInt()));
    }

    static QStringList ingredientNames(ClRecipe &recipe)
    {
        QStringList names;
        for (qint32 i = 1; i <= recipe.IngredCount(); ++i)
            names << recipe.Ingredient(i)->Ingredient();
        return names;
    }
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

// Asked for again while another inner window is in front, the menu manager comes to the front.
TEST_F(MainMenu, MenusBringsTheOpenMenuManagerToTheFront)
{
    main->entry(QStringLiteral("Mnu02Menue"))->trigger();
    QPointer<menus::ui::FrmMenuManagement> window = menus::ui::OpenMenuManagement();
    ASSERT_TRUE(window);
    QMdiArea *area = main->mdiArea();
    main->entry(QStringLiteral("Mnu02EinkaufenShops"))->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(area->activeSubWindow());
    ASSERT_NE(area->activeSubWindow(), window->parentWidget());
    main->DoToolbarAction(QStringLiteral("Menu"));
    QApplication::processEvents();
    EXPECT_EQ(area->activeSubWindow(), window->parentWidget());
    main->entry(QStringLiteral("Mnu02EinkaufenShops"))->trigger();
    main->entry(QStringLiteral("Mnu02Menue"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(area->activeSubWindow(), window->parentWidget());
    for (QMdiSubWindow *sub : area->subWindowList())
        delete sub;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// "Einkaufsliste" asked for again while another inner window is in front brings the open list
// to the front, as the menu manager comes.
TEST_F(MainMenu, ShoppingListBringsTheOpenListToTheFront)
{
    QMdiArea *area = main->mdiArea();
    main->entry(QStringLiteral("Mnu02EinkaufenListe"))->trigger();
    QApplication::processEvents();
    QPointer<QMdiSubWindow> list = area->activeSubWindow();
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->findChild<shopping::ui::FrmEinkaufsliste *>());
    main->entry(QStringLiteral("Mnu02EinkaufenShops"))->trigger();
    QApplication::processEvents();
    ASSERT_NE(area->activeSubWindow(), list.data());
    main->entry(QStringLiteral("Mnu02EinkaufenListe"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(area->activeSubWindow(), list.data());
    EXPECT_EQ(area->subWindowList().size(), 2);
    for (QMdiSubWindow *sub : area->subWindowList())
        delete sub;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What an entry of the main window's menus and pop-ups does when chosen.
enum class Does {
    Command, // runs its registered command
    SubMenu, // opens its sub-menu
    Hidden, // never shown: the maker's web pages this product has no address for
    Holder, // in a pop-up that is never popped up; it only holds a value (the looked-up word)
};
namespace R = rights;

struct MenuEntry {
    const char *name;
    Does does;
    bool enabled; // after the start on a new writable database, nobody logged in (a hidden
                  // entry is disabled too)
    bool shown;
    qint32 rights; // what a logged-in user needs (RequiredRights): any one of the bits, 0 none
    bool writable; // needs a writable database
};

constexpr Does C = Does::Command;
constexpr Does S = Does::SubMenu;
constexpr Does H = Does::Hidden;
constexpr Does V = Does::Holder;

// Every entry of every menu of the main window and of its pop-ups (the hidden "HideTools"),
// in menu order.
const MenuEntry kMenuEntries[] = {
    // "Datei"
    {"Menu01", S, true, true, 0, false},
    {"Mnu01Neu", S, true, true, R::NewRecipes, true},
    {"Mnu01NeuBlanko", C, true, true, R::NewRecipes, true},
    {"Mnu01NeuTemplate", C, true, true, R::NewRecipes, false},
    {"Mnu01Suchen", C, true, true, 0, false},
    {"Mnu01DBOpen", C, true, true, R::Supervisor, false},
    {"Mnu01DBProperties", C, true, true, 0, false},
    {"Mnu01Druckereinrichtung", C, true, true, 0, false},
    {"Mnu01Einstellungen", C, true, true, 0, false},
    {"Mnu01Beenden", C, true, true, 0, false},
    // "Stammdaten"
    {"Menu02", S, true, true, 0, false},
    {"Mnu02Kochbuch", C, true, true, 0, false},
    {"Mnu02Kategorie", C, true, true, R::Categories, false},
    {"Mnu02Zutaten", C, true, true, 0, false},
    {"Mnu02Menue", C, true, true, 0, false},
    {"Mnu02Unit", C, true, true, R::Units, true},
    {"LexikonAnsehen", C, true, true, R::Lexicon, true},
    {"Mnu02EinkaufenShops", C, true, true, 0, false},
    {"Mnu02EinkaufenListe", C, true, true, 0, false},
    {"Mnu02Literatur", C, true, true, 0, false},
    {"Mnu02FloskelInfo", C, true, true, 0, false},
    {"Mnu02Icons", C, false, false, 0, false},
    // "Import"
    {"MenuImport", S, true, true, 0, false},
    {"MnuExtraImportMealMaster", C, true, true, R::NewRecipes, true},
    {"MnuExtraImportMealMasterClipbrd", C, true, true, R::NewRecipes, true},
    {"MnuExtraImportCalcMenu", C, true, true, R::NewRecipes, true},
    {"MnuExtraImportKochbuch", C, true, true, R::NewRecipes, true},
    {"MnuExtraImportGeneric", C, true, true, R::NewRecipes, true},
    // "Extras": the recycle bin and the duplicates are empty in a new database.
    {"MnuExtraS", S, true, true, 0, false},
    {"Mnu02Trash", S, false, true, 0, false},
    {"Mnu02TrashEmpty", C, true, true, R::ChangeRecipes, true},
    {"Mnu02TrashView", C, true, true, 0, false},
    {"MnuExtraDupe", S, false, true, 0, false},
    {"MnUExtraDupeView", C, true, true, 0, false},
    {"MnuExtraDupeKill", C, true, true, R::ChangeRecipes, true},
    {"TeamSpecials", S, false, false, R::Supervisor, false},
    {"SpecialsLexDel", C, true, true, R::Supervisor, true},
    {"SpecialsDupe1", C, true, true, R::Supervisor, false},
    {"SpecialsOrphan", C, true, true, R::Supervisor, true},
    {"MenuExtraFP", C, true, true, R::Supervisor, false},
    {"MnuExtraTeamDBInitExport", C, true, true, R::Supervisor, false},
    {"MnuExtraTeamPictureCleanup", C, true, true, R::Supervisor, true},
    {"MenuExtraBackup", C, true, true, 0, false},
    {"LexikonView", C, true, true, 0, false},
    {"MenuExtraShowQuickbar", C, true, true, 0, false},
    {"MenuExtraChangePwd", C, false, false, R::ChangePassword, true},
    {"MenuExtraUser", C, true, true, R::Supervisor, true},
    {"MenuExtraZIP", C, true, true, 0, false},
    // "Fenster"
    {"MnuFenster", S, true, true, 0, false},
    {"MnuFCascaded", C, true, true, 0, false},
    {"MnuFVertikal", C, true, true, 0, false},
    {"MnuFHorizontal", C, true, true, 0, false},
    // "Hilfe"
    {"MnuHilfe", S, true, true, 0, false},
    {"MnuHilfeContent", C, false, false, 0, false},
    {"MnuHilfeAboutbox", C, true, true, 0, false},
    {"MnuHilfeInfoFile", C, false, false, 0, false}, // no info file ships
    {"MnuHilfeOverview", C, false, false, 0, false},
    {"MnuHilfeHandbuch", C, false, false, 0, false},
    {"MnuHilfeOnlineSupport", H, false, false, 0, false},
    {"MnuHilfeOnlineTest", C, true, true, 0, false},
    {"MnuHilfeOnlineNewsletter", H, false, false, 0, false},
    // The pop-ups other windows open.
    {"HideTools", S, false, false, 0, false},
    {"HideRTF", S, true, true, 0, false},
    {"HideRTFFont", V, true, true, 0, false},
    {"HideRTFColor", V, true, true, 0, false},
    {"HideRTFBold", V, true, true, 0, false},
    {"HideRTFKursiv", V, true, true, 0, false},
    {"HideRTFUnderline", V, true, true, 0, false},
    {"HideRTFStrikeThru", V, true, true, 0, false},
    {"HideRTFBullet", V, true, true, 0, false},
    {"HideRTFCopy", V, true, true, 0, false},
    {"HideRTFPaste", V, true, true, 0, false},
    {"HideRTFLexikon", V, true, true, 0, false},
    {"Hidelbrez", S, true, true, 0, false},
    {"HideRezOpen", V, true, true, 0, false},
    {"HideRezMark", V, true, true, 0, false},
    {"HideRezUnmark", V, true, true, 0, false},
    {"HideRezMarkAll", V, true, true, 0, false},
    {"HideRezMarkdel", V, true, true, 0, false},
    {"HideRecipeAction", S, true, true, 0, false},
    {"HideRecipeActionBookDel", C, true, true, R::ChangeRecipes, false},
    {"HideRecipeActionBookAdd", C, true, true, R::ChangeRecipes, false},
    {"HideRecipeActionCatDel", C, true, true, R::ChangeRecipes, false},
    {"HideRecipeActionCatAdd", C, true, true, R::ChangeRecipes, false},
    {"HideRecipeActionToolDel", C, true, true, R::ChangeRecipes, false},
    {"HideRecipeActionToolAdd", C, true, true, R::ChangeRecipes, false},
    {"HideRecipeActionLanguage", C, true, true, R::ChangeRecipes, false},
    {"HideRecipeActionSource", C, true, true, R::ChangeRecipes, false},
    {"HideRecipeActionCountry", C, true, true, R::ChangeRecipes, false},
    {"HideRecipeActionReformat", C, true, true, R::ChangeRecipes, false},
    {"HideRecipeActionTest", C, true, true, R::ChangeRecipes, false},
    {"HideRecipeActionNaehrwert", C, true, true, 0, false},
    {"HideRecipeActionBLS", C, true, true, R::ChangeRecipes, false},
    {"HideRecipeActionDel", C, true, true, R::ChangeRecipes, false},
    {"HideRecipeActionExpPicture", C, true, true, R::ExportRecipes, false},
    {"HideRecipeActionImpPicture", C, false, false, R::ChangeRecipes, false},
    {"HideRecipeActionShoplist", C, true, true, 0, false},
    {"HideRecipeActionMenu", C, true, true, 0, false},
    {"HideRecipeActionFingerprint", C, true, true, R::ChangeRecipes, false},
    {"HideLexikonPrint", S, true, true, 0, false},
    {"HideLexikonPrintEinzeln", C, true, true, 0, false},
    {"HideLexikonExportEinzeln", C, true, true, 0, false},
    {"HideLexikonPrintFollowing", C, true, true, 0, false},
    {"HideLexikonPrintEnd", C, false, false, 0, false},
    {"HideLexikonPrintClipboard", C, false, false, 0, false},
    {"HideParentRecipe", S, true, true, 0, false},
    {"HideParentRecipeShowParent", C, true, true, 0, false},
    {"HideParentRecipeShowChild", C, true, true, 0, false},
    {"HideParentRecipeDeleteRelationship", C, true, true, R::ChangeRecipes, false},
    {"HideParentRecipeCreateRelationship", C, true, true, R::ChangeRecipes, false},
};

void collectEntries(QMenu *menu, QList<QAction *> &into)
{
    into << menu->menuAction();
    for (QAction *action : menu->actions()) {
        if (action->menu())
            collectEntries(action->menu(), into);
        else if (!action->isSeparator() && !action->objectName().isEmpty()
            && !action->objectName().contains(u'_'))
            into << action; // not the open-window list and the external-tool slots
    }
}

// The table's spelling of a rights mask.
QString rightsName(qint32 mask)
{
    static const std::pair<qint32, const char *> names[]
        = {{R::Supervisor, "R::Supervisor"}, {R::Categories, "R::Categories"},
            {R::Cookbooks, "R::Cookbooks"}, {R::Units, "R::Units"}, {R::Lexicon, "R::Lexicon"},
            {R::NewRecipes, "R::NewRecipes"}, {R::ChangeRecipes, "R::ChangeRecipes"},
            {R::PrintRecipes, "R::PrintRecipes"}, {R::ExportRecipes, "R::ExportRecipes"},
            {R::ChangePassword, "R::ChangePassword"}, {R::EditWeeklyPlans, "R::EditWeeklyPlans"},
            {R::ApproveWeeklyPlans, "R::ApproveWeeklyPlans"}};
    QStringList parts;
    for (const auto &[bit, name] : names)
        if (mask & bit)
            parts << QString::fromLatin1(name);
    return parts.isEmpty() ? QStringLiteral("0") : parts.join(QStringLiteral(" | "));
}

QString entryName(const QAction *action)
{
    return action->menu() ? action->menu()->objectName() : action->objectName();
}

// The table of every entry: what it does, whether it is usable and shown at the start, and the
// rule (right and writability) it is enabled by; an entry that does nothing fails.
TEST_F(MainMenu, EveryEntryOfEveryMenuAndPopupDoesSomething)
{
    QList<QAction *> actions;
    for (QAction *top : main->menuBar()->actions())
        if (top->menu())
            collectEntries(top->menu(), actions);
    collectEntries(main->menu(QStringLiteral("HideTools")), actions);

    QHash<QString, const MenuEntry *> table;
    for (const MenuEntry &e : kMenuEntries)
        table.insert(QString::fromLatin1(e.name), &e);

    const auto kindText = [](Does d) {
        return d == Does::Command ? "C" : d == Does::SubMenu ? "S" : d == Does::Hidden ? "H" : "V";
    };
    // Pop-up entries whose command hands over to another subsystem's window.
    const RecipeActionHooks &handOver = recipeActionHooks();
    const QHash<QString, bool> hooked = {
        {QStringLiteral("HideRecipeActionMenu"), bool(handOver.addRecipesToMenu)},
        {QStringLiteral("HideRecipeActionShoplist"), bool(handOver.addRecipesToShoppingList)},
        {QStringLiteral("HideRecipeActionBLS"), bool(handOver.matchFoods)},
        {QStringLiteral("HideRecipeActionNaehrwert"), bool(handOver.calculateNutrients)},
    };
    for (QAction *button : main->toolbar()->actions())
        EXPECT_FALSE(button->toolTip().contains(QStringLiteral("nicht verfügbar")))
            << button->objectName().toStdString();
    QSet<QString> seen;
    for (QAction *action : actions) {
        const QString name = entryName(action);
        if (seen.contains(name))
            continue;
        seen.insert(name);
        const bool command = HasMenuCommand(name);
        const qint32 needed = RequiredRights(name);
        const auto does = action->menu() ? Does::SubMenu
            : command                    ? Does::Command
            : !action->isVisible()       ? Does::Hidden
                                         : Does::Holder;
        // The row as it is, to copy into the table when an entry is added.
        const auto yes
            = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
        const QString rightText = rightsName(needed);
        const std::string row
            = QStringLiteral("{\"%1\", %2, %3, %4, %5, %6}")
                  .arg(name, QString::fromLatin1(kindText(does)), yes(action->isEnabled()),
                      yes(action->isVisible()), rightText, yes(NeedsWritableDatabase(name)))
                  .toStdString();
        SCOPED_TRACE(row);
        // Every entry is built: none says it comes later, shown or hidden.
        EXPECT_FALSE(action->toolTip().contains(QStringLiteral("nicht verfügbar")));
        const MenuEntry *e = table.value(name);
        if (!e) {
            ADD_FAILURE() << "not in the table";
            continue;
        }
        EXPECT_EQ(kindText(does), std::string(kindText(e->does))) << "what the entry does";
        if (e->does == Does::Command || e->does == Does::SubMenu) {
            EXPECT_TRUE(command || action->menu()) << "an entry that does nothing";
        }
        if (hooked.contains(name)) {
            EXPECT_TRUE(hooked.value(name)) << "its command finds no window to hand over to";
        }
        EXPECT_EQ(action->isEnabled(), e->enabled);
        EXPECT_EQ(action->isVisible(), e->shown);
        EXPECT_EQ(rightsName(needed), rightsName(e->rights));
        EXPECT_EQ(NeedsWritableDatabase(name), e->writable);
        if (e->does != Does::Command)
            continue;
        // The rule in effect: without the right, and on a read-only database.
        CommandContext full;
        EXPECT_TRUE(RightsAllow(name, full.rights));
        if (e->rights != 0) {
            EXPECT_FALSE(RightsAllow(name, UserRights {true, ~e->rights & ~R::Supervisor}));
        }
        CommandContext readOnly;
        readOnly.writable = false;
        if (!name.startsWith(u"Hide")) {
            EXPECT_EQ(CommandEnabled(name, readOnly), !e->writable);
        }
    }
    for (const MenuEntry &e : kMenuEntries)
        EXPECT_TRUE(seen.contains(QString::fromLatin1(e.name))) << e.name << " is gone";
    // A command added without naming its right is the supervisor's until it is named.
    EXPECT_EQ(rightsName(RequiredRights(QStringLiteral("MnuExtraNochOhneRecht"))),
        rightsName(R::Supervisor));
}

namespace {

// The program with a supervisor and a guest without any right, logged in as the guest, with
// the maintenance menu shown and recipes in the recycle bin and among the duplicates.
class GuestMenu : public testing_support::AccountsWalk {
protected:
    void SetUp() override
    {
        AccountsWalk::SetUp();
        db->Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID, RezTitle, FlagDeleted) VALUES "
                                   "(901, 'Alte Suppe', -1)"),
            dao::dbFailOnError);
        db->Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID, RezTitle, FlagDeleted) VALUES "
                                   "(902, 'Suppe, doppelt', 0)"),
            dao::dbFailOnError);
        db->Execute(QStringLiteral("INSERT INTO T_REZ_KOCHBUCH (RezID, BuchID) VALUES (902, -2)"),
            dao::dbFailOnError);
        SetProgramArguments({QStringLiteral("/SPECIAL")});
        user.answer(vbNo); // nobody is logged in yet: the recycle bin is kept at the end
        restartAs(QStringLiteral("Gast"));
    }
    void TearDown() override
    {
        SetProgramArguments({});
        AccountsWalk::TearDown();
    }
};

} // namespace

// Every menu entry, toolbar button, shortcut and pop-up command that needs a right is off for a
// user without rights; run by name all the same (as a pop-up or another window does), it is
// refused with the usual text and does nothing. Nothing that replaces data stays in reach.
TEST_F(GuestMenu, EveryCommandNeedingARightIsOffOrRefused)
{
    QList<QAction *> actions;
    for (QAction *top : main->menuBar()->actions())
        if (top->menu())
            collectEntries(top->menu(), actions);
    collectEntries(main->menu(QStringLiteral("HideTools")), actions);
    ASSERT_TRUE(main->entry(QStringLiteral("TeamSpecials"))->isVisible());
    ASSERT_TRUE(main->menu(QStringLiteral("Mnu02Trash"))->menuAction()->isEnabled());

    QSet<QString> seen;
    int guarded = 0;
    for (QAction *action : actions) {
        const QString name = entryName(action);
        if (seen.contains(name) || RequiredRights(name) == 0)
            continue;
        seen.insert(name);
        ++guarded;
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(action->isEnabled());
        if (action->menu() || !HasMenuCommand(name))
            continue;
        user.answer(vbOK);
        EXPECT_FALSE(RunMenuCommand(name));
        ASSERT_FALSE(user.asked().isEmpty());
        EXPECT_EQ(user.last().text, MissingRightText());
    }
    // The table names every entry that replaces or deletes data, imports or exports.
    for (const char *name : {"Mnu01DBOpen", "MnuExtraImportKochbuch", "MnuExtraImportCalcMenu",
             "MnuExtraImportGeneric", "MnuExtraImportMealMaster", "Mnu02TrashEmpty",
             "MnuExtraDupeKill", "SpecialsOrphan", "MnuExtraTeamPictureCleanup", "SpecialsLexDel",
             "HideRecipeActionDel", "HideRecipeActionExpPicture"})
        EXPECT_TRUE(seen.contains(QString::fromLatin1(name))) << name;
    int inTable = 0;
    for (const MenuEntry &e : kMenuEntries)
        inTable += e.rights != 0 ? 1 : 0;
    EXPECT_EQ(guarded, inTable);

    // The toolbar: "Neu" and "Datenbank" are off, the others need no right.
    for (QAction *button : main->toolbar()->actions()) {
        if (button->objectName().isEmpty())
            continue;
        EXPECT_EQ(button->isEnabled(),
            button->objectName() != u"RezepteNeu" && button->objectName() != u"Database")
            << button->objectName().toStdString();
    }
    // Nothing opens, nothing is asked.
    main->DoToolbarAction(QStringLiteral("RezepteNeu"));
    main->DoToolbarAction(QStringLiteral("Database"));
    // The main window's own shortcuts serve no command that needs a right.
    for (QShortcut *shortcut : main->findChildren<QShortcut *>())
        EXPECT_EQ(shortcut->key(), QKeySequence(Qt::CTRL | Qt::Key_F4));

    // The recycle bin is not offered for emptying (at the shut-down, say): it stays.
    EXPECT_TRUE(recipes::EmptyTrash(clBook::kRecycleBin, vbYesNoCancel));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE ID IN (901, 902)")), 2);
}

// The backup window serves the guest's backup, but its restore and delete buttons are off and
// refuse when pressed; the search window's export buttons are off and the export dialog
// refuses, whichever way it is reached.
TEST_F(GuestMenu, AGuestBacksUpButNeitherRestoresNorExports)
{
    const QString folder = FrmBackup::StandardFolder();
    QDir().mkpath(folder);
    testing_support::writeFile(
        QDir(folder).filePath(QStringLiteral("BACKUP_181228-1405.zip")), "x");
    bool checked = false;
    ModalSteps steps({[&](QWidget *w) {
        auto *window = qobject_cast<FrmBackup *>(w);
        if (!window)
            return false;
        window->findChild<QTabWidget *>(QStringLiteral("TabStrip"))->setCurrentIndex(1);
        auto *list = window->findChild<QTreeWidget *>(QStringLiteral("lstBackups"));
        auto *start = window->findChild<QPushButton *>(QStringLiteral("cmdStart_1"));
        auto *remove = window->findChild<QPushButton *>(QStringLiteral("cmdDelete"));
        EXPECT_EQ(list->topLevelItemCount(), 1);
        if (list->topLevelItemCount() == 1)
            window->lstBackups_ItemClick(list->topLevelItem(0));
        EXPECT_FALSE(start->isEnabled());
        EXPECT_FALSE(remove->isEnabled());
        const qsizetype before = user.asked().size();
        user.answer(vbOK).answer(vbOK);
        window->cmdStart1_Click();
        window->cmdDelete_Click();
        EXPECT_EQ(user.asked().size(), before + 2);
        for (qsizetype i = before; i < user.asked().size(); ++i)
            EXPECT_EQ(user.asked()[i].text, MissingRightText());
        checked = true;
        window->close();
        return true;
    }});
    main->entry(QStringLiteral("MenuExtraBackup"))->trigger();
    ASSERT_TRUE(checked);
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("BACKUP_181228-1405.zip"))));
    EXPECT_EQ(database::WorkDatabase(), db) << "the database was not replaced";

    // "Alle" > "Export" of the search window.
    search::ui::FrmSearchandDisplay *search = qobject_cast<search::ui::FrmSearchandDisplay *>(
        recipeWindowFactories().createSearchWindow());
    ASSERT_TRUE(search);
    recipeWindowFactories().showWindow(search);
    search->Start();
    EXPECT_FALSE(search->ui->cmdAllExport->isEnabled());
    EXPECT_FALSE(search->ui->cmdRezExport->isEnabled());
    const QString exportFile = path(QStringLiteral("alle.mmf"));
    // Should the dialog open after all, it is closed again and counted.
    ModalSteps dialog({[](QWidget *w) {
        if (!qobject_cast<FrmExport *>(w))
            return false;
        w->close();
        return true;
    }});
    user.answer(vbOK);
    search::ui::searchWindowHooks().exportResultList(search, {QStringLiteral("R902")});
    EXPECT_EQ(user.last().text, MissingRightText());
    EXPECT_FALSE(dialog.done()) << "the export dialog opened";
    // The external tools' export runs the dialog unseen: refused too, nothing written.
    user.answer(vbOK);
    shellHooks().exportForTool(QStringLiteral("902"), exportFile);
    EXPECT_EQ(user.last().text, MissingRightText());
    EXPECT_FALSE(QFile::exists(exportFile));
}

// Taking a recipe back out of the recycle bin undoes a deletion: the guest sees the bin, but
// neither its "Un-Löschen" button nor a double click on the recipe brings the recipe back.
TEST_F(GuestMenu, AGuestCannotTakeARecipeOutOfTheRecycleBin)
{
    const auto flag = [this] {
        return count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE ID=901 AND "
                                    "FlagDeleted<>0"));
    };
    main->entry(QStringLiteral("Mnu02TrashView"))->trigger();
    search::ui::FrmSearchandDisplay *bin = nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *s = qobject_cast<search::ui::FrmSearchandDisplay *>(w); s && s->isVisible())
            bin = s;
    ASSERT_TRUE(bin);
    ASSERT_EQ(bin->resultModel().rowCount(), 1);
    QAbstractItemView *list = bin->ui->lbrez;
    const QModelIndex first = bin->resultModel().index(0, 0);
    testing_support::clickAt(list->viewport(), list->visualRect(first).center());
    EXPECT_EQ(bin->ui->cmdNewFullEdit_0->text(), QStringLiteral("&Un-Löschen"));
    EXPECT_FALSE(bin->ui->cmdNewFullEdit_0->isEnabled());

    // Yes would take the recipe out, were the question asked.
    user.answer(vbYes);
    const QPoint row = list->viewport()->mapTo(bin, list->visualRect(first).center());
    testing_support::doubleClickAt(bin, row);
    EXPECT_EQ(user.last().text, MissingRightText());
    EXPECT_EQ(flag(), 1);
    user.answer(vbYes);
    bin->cmdNewFullEdit_Click(0); // the button's own handler, as a shortcut would reach it
    EXPECT_EQ(user.last().text, MissingRightText());
    EXPECT_EQ(flag(), 1);
    bin->close();
}

// The lexicon's print pop-up runs the entry the user chooses in it.
TEST_F(MainMenu, LexiconPrintPopupRunsTheChosenEntry)
{
    QStringList ran;
    for (const char *name : {"HideLexikonPrintEinzeln", "HideLexikonPrintFollowing"})
        RegisterMenuCommand(QString::fromLatin1(name), [&ran, name] { ran << name; });
    testing_support::PopupChoice choose(main->menu(QStringLiteral("HideLexikonPrint")),
        main->entry(QStringLiteral("HideLexikonPrintFollowing")));
    QPushButton button;
    ASSERT_TRUE(lexicon::ui::lexiconWindowHooks().popupPrintMenu);
    lexicon::ui::lexiconWindowHooks().popupPrintMenu(&button);
    EXPECT_EQ(ran, QStringList {QStringLiteral("HideLexikonPrintFollowing")});
}

// The lexicon on its everyday road in the main window: a word of a recipe's preparation text
// looked up from the full-text editor, the next entry browsed to, its explanation edited and
// saved, and what the database holds and the reopened window shows afterwards.
TEST_F(MainMenu, LexiconFromARecipeTextToAnEditedEntry)
{
    for (const char *sql : {
             "INSERT INTO T_INFO_TREE ([KEY],KEYTYPE,KEYDESC) VALUES ('Q',0,'Testebene')",
             "INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
             "(90001,0,'Blanchieren',1,'Q')",
             "INSERT INTO T_LEXIKON (ID,Type,Language,LexikonD) VALUES "
             "(90001,0,1,'Kurz in kochendes Wasser geben.')",
             "INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
             "(90003,0,'Dünsten',1,'Q')",
             "INSERT INTO T_LEXIKON (ID,Type,Language,LexikonD) VALUES "
             "(90003,0,1,'In wenig Flüssigkeit garen.')",
             "INSERT INTO T_REZ_KOPF (ID,RezTitle,Template,FlagDeleted) VALUES "
             "(9101,'Grüne Bohnen',0,0)",
             "INSERT INTO T_REZ_ANWEIS (ID,[No],AnwText) VALUES (9101,1,'Die Bohnen blanchieren.')",
         })
        db->Execute(QString::fromUtf8(sql), dao::dbFailOnError);
    using lexicon::ui::FrmLexikonEdit;

    OpenRecipeEditor(9101, 0, 0);
    editor::ui::FrmMenuData *recipe = nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *e = qobject_cast<editor::ui::FrmMenuData *>(w); e && !e->isUnloaded())
            recipe = e;
    ASSERT_TRUE(recipe);

    // The term picker shows the hits for the right-clicked word; the user takes the first.
    QTimer pick;
    QObject::connect(&pick, &QTimer::timeout, [&pick] {
        auto *picker = qobject_cast<lexicon::ui::FrmLexSelect *>(QApplication::activeModalWidget());
        if (!picker)
            return;
        pick.stop();
        QTreeWidget *hits = picker->ui->lbErg;
        QTreeWidgetItem *hit
            = hits->topLevelItemCount() > 0 ? hits->topLevelItem(0)->child(0) : nullptr;
        if (!hit) {
            picker->close();
            ADD_FAILURE() << "no hit";
            return;
        }
        hits->setCurrentItem(hit);
        emit hits->itemClicked(hit, 0);
        picker->ui->cmdshow->click();
    });
    pick.start(10);
    bool editorSeen = false;
    ModalSteps steps({[&](QWidget *w) {
        auto *editor = qobject_cast<FrmEditor *>(w);
        if (!editor)
            return false;
        editorSeen = true;
        QTextEdit *text = editor->txt();
        EXPECT_EQ(text->toPlainText().trimmed(), QStringLiteral("Die Bohnen blanchieren."));
        QTextCursor caret = text->textCursor();
        caret.setPosition(int(text->toPlainText().indexOf(u"blanch")) + 3);
        text->setTextCursor(caret);
        const QPointF at = text->cursorRect().center();
        QMouseEvent release(QEvent::MouseButtonRelease, at, text->viewport()->mapToGlobal(at),
            Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(text->viewport(), &release);
        editor->Mnu1Abort_Click();
        return true;
    }});
    recipe->findChild<QPushButton *>(QStringLiteral("cmdZubereitungEditor"))->click();
    EXPECT_TRUE(editorSeen);
    EXPECT_TRUE(steps.done());
    EXPECT_EQ(main->LexiconWord, QStringLiteral("BLANCHIEREN"));
    EXPECT_TRUE(main->entry(QStringLiteral("HideRTFLexikon"))->text().contains(u"BLANCHIEREN"));
    QPointer<FrmLexikonEdit> lexicon = FrmLexikonEdit::Instance(false);
    ASSERT_TRUE(lexicon);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow *>(lexicon->parentWidget())) << "inside the frame";
    // The first hit is the cooking technique every new database ships.
    EXPECT_EQ(lexicon->ui->tbFachbegriff->text(), QStringLiteral("blanchieren"));
    EXPECT_TRUE(lexicon->ui->tbErklaerung->toPlainText().contains(QStringLiteral("Eiswasser")));

    // "Lexikon bearbeiten" brings the same window up for editing; the next term is browsed to.
    main->entry(QStringLiteral("LexikonAnsehen"))->trigger();
    ASSERT_EQ(FrmLexikonEdit::Instance(false), lexicon.data());
    EXPECT_FALSE(lexicon->logic().ROMode);
    const QString steamKey
        = lexicon::LexNodeKey::Entry(QStringLiteral("T0Q"), 90003, QStringLiteral("Dünsten"));
    ASSERT_TRUE(lexicon->LexActivateKey(steamKey, false));
    EXPECT_EQ(lexicon->ui->tbFachbegriff->text(), QStringLiteral("Dünsten"));
    lexicon->ui->tbErklaerung->setPlainText(QStringLiteral("In wenig Flüssigkeit langsam garen."));
    ASSERT_TRUE(lexicon->ui->cmdSave->isEnabled());
    lexicon->ui->cmdSave->click();
    EXPECT_FALSE(lexicon->logic().Changed);

    auto text = db->OpenRecordset(
        QStringLiteral("SELECT LexikonD FROM T_LEXIKON WHERE ID=90003 AND Type=0 AND Language=1"),
        dao::dbOpenSnapshot);
    ASSERT_FALSE(text->EOF());
    EXPECT_TRUE(text->Fields(0).Value().toString().contains(u"langsam garen"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_INFO_KEY WHERE ID=90003 AND KEYTYPE=0 "
                                   "AND [KEY]='Dünsten' AND TREE='Q'")),
        1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_LEXIKON WHERE ID=90001 AND "
                                   "LexikonD='Kurz in kochendes Wasser geben.'")),
        1)
        << "the looked-up entry is untouched";

    // Closed and opened again from the menu, the viewer shows the saved text.
    lexicon->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main->entry(QStringLiteral("LexikonView"))->trigger();
    lexicon = FrmLexikonEdit::Instance(false);
    ASSERT_TRUE(lexicon);
    ASSERT_TRUE(lexicon->LexActivateKey(steamKey, false));
    EXPECT_EQ(lexicon->ui->tbErklaerung->toPlainText(),
        QStringLiteral("In wenig Flüssigkeit langsam garen."));
    EXPECT_TRUE(lexicon->logic().ROMode);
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

// Pasted recipes come in as they were. Our own Meal-Master export marks a text line that looks
// like structure and a word cut at the line end with a no-break space, and the marks must live
// through the correction editor; a web page's "&nbsp;" runs in the columns are blanks.
TEST_F(MainMenu, PastedRecipesComeInWhole)
{
    const QString preparation = QStringLiteral(
        "Die Rouladen mit Senf bestreichen und aufrollen.\r\n-----\r\n"
        "MMMMM heißt hier nur: gut verschließen.\r\n"
        "Rinderrouladenfüllungsvariantenbeschreibungstextbausteinsammlungszusatzinformationsblatt "
        "beilegen.");
    QString ownCopy;
    {
        ClRecipe r;
        r.setTitle(QStringLiteral("Rinderrouladen"));
        r.setYield(4);
        r.setZubereitung(preparation);
        ASSERT_TRUE(r.Save()) << r.LastErrorText().toStdString();
        clsRecipeExport e;
        ASSERT_TRUE(e.CompleteInit(0, nullptr, QString(), false)) << e.LastError().toStdString();
        bool ok = false;
        e.ExportRecipe(r.id(), 4, ok);
        ASSERT_TRUE(ok);
        e.ExportMenuListEnd();
        ASSERT_TRUE(e.MediaClose(QString()));
        ownCopy = QGuiApplication::clipboard()->text();
        ASSERT_TRUE(ownCopy.contains(QChar(0xA0))) << "the export marks its lines";
        // The copy must not meet its original as a duplicate.
        ASSERT_TRUE(r.Delete(false, QString::number(r.id()))) << r.LastErrorText().toStdString();
    }
    const QString nb(QChar(0xA0));
    const QString webCopy = QStringLiteral("MMMMM----- Recipe via Meal-Master (tm) v8.05\n\n"
                                           "      Title: Apfelkuchen\n      Yield: 12 Stück\n\n")
        + nb + u' ' + nb + QStringLiteral(" 250 g ") + nb + QStringLiteral("Mehl\n") + nb + nb + nb
        + nb + QStringLiteral("125 g") + nb + nb + QStringLiteral("Zucker\n\n  Mehl und") + nb
        + QStringLiteral("Zucker mischen.\n\nMMMMM\n");
    struct Case {
        QString clipboard;
        QString title;
        QStringList ingredients;
        QString preparation;
    };
    const Case cases[] = {
        {ownCopy, QStringLiteral("Rinderrouladen"), {}, preparation},
        {webCopy, QStringLiteral("Apfelkuchen"), {QStringLiteral("Mehl"), QStringLiteral("Zucker")},
            QStringLiteral("Mehl und Zucker mischen.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        QGuiApplication::clipboard()->setText(c.clipboard);
        ClRecipe imported;
        importClipboard(c.title, imported);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(ingredientNames(imported), c.ingredients);
        EXPECT_EQ(imported.Zubereitung().toStdString(), c.preparation.toStdString());
        EXPECT_TRUE(tempFiles().isEmpty());
    }
}

// A recipe copied as bare bytes of no stated character set (a DOS viewer, a Windows program
// under Wine) comes in with its umlauts, read in the code page the bytes read as, as the same
// bytes in a file would be: CP437 and CP850 archives, Windows-1252 with Word's quotes.
TEST_F(MainMenu, PastedDosAndWindowsBytesKeepTheirUmlauts)
{
    using codepage::OemCodePage;
    using codepage::TextEncoding;
    const OemCodePage runOem = codepage::oemCodePage();
    const auto restoreOem = qScopeGuard([runOem] { codepage::setOemCodePage(runOem); });
    struct Case {
        const char *name;
        QString title;
        QString extra; // a line only that code page holds
        TextEncoding page;
        OemCodePage installation;
    };
    const Case cases[] = {
        {"CP437", QStringLiteral("Möhrensuppe aus Großmutters Küche"),
            QStringLiteral("Nur bei ≥ 85 °C ziehen lassen."), TextEncoding::Oem437,
            OemCodePage::Cp437},
        // The installation's DOS page is CP437, but the bytes read clearly as CP850.
        {"CP850", QStringLiteral("Käsekuchen für Jürgen"),
            QStringLiteral("In einer Springform (Ø 26 cm) backen."), TextEncoding::Oem850,
            OemCodePage::Cp437},
        {"Windows-1252", QStringLiteral("Süße Grießklößchen"),
            QStringLiteral("„Omas“ Rezept – mit ½ TL Zucker."), TextEncoding::Ansi,
            OemCodePage::Cp850},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        codepage::setOemCodePage(c.installation);
        const QString preparation
            = QStringLiteral("Die Möhren schälen, würfeln und in der Brühe garen. ") + c.extra;
        const QString text = QStringLiteral("MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n"
                                            "      Title: %1\r\n Categories: Suppe\r\n"
                                            "      Yield: 4 Portionen\r\n\r\n"
                                            "    500 g  Möhren\r\n    250 g  Süßkartoffeln\r\n"
                                            "      1 l  Gemüsebrühe\r\n\r\n  %2\r\n\r\nMMMMM\r\n")
                                 .arg(c.title, preparation);
        const QByteArray bytes = c.page == TextEncoding::Ansi
            ? codepage::toAnsi(text)
            : codepage::toOem(
                text, c.page == TextEncoding::Oem437 ? OemCodePage::Cp437 : OemCodePage::Cp850);
        ASSERT_EQ(codepage::decode(bytes, c.page), text) << "the code page holds every character";
        auto *data = new QMimeData;
        data->setData(QStringLiteral("text/plain"), bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        ClRecipe imported;
        importClipboard(c.title, imported);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(ingredientNames(imported),
            (QStringList {QStringLiteral("Möhren"), QStringLiteral("Süßkartoffeln"),
                QStringLiteral("Gemüsebrühe")}));
        EXPECT_EQ(imported.Zubereitung().toStdString(), preparation.toStdString());
    }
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

// A window whose form is larger than the frame (a large scale factor on a small screen) opens
// no larger than the frame where its content allows, so its buttons and title bar are in view.
TEST_F(MainMenu, AnInnerWindowLargerThanTheFrameShrinksToItsContent)
{
    main->resize(700, 500);
    QApplication::processEvents();
    auto *large = new QWidget;
    large->setWindowTitle(QStringLiteral("Groß"));
    auto *layout = new QVBoxLayout(large);
    layout->addWidget(new QPushButton(QStringLiteral("OK")));
    large->resize(1400, 1000);
    main->showChild(large);
    auto *sub = qobject_cast<QMdiSubWindow *>(large->parentWidget());
    ASSERT_TRUE(sub);
    const QSize room = main->mdiArea()->viewport()->size();
    EXPECT_LE(sub->width(), room.width());
    EXPECT_LE(sub->height(), room.height());
    EXPECT_GE(large->width(), large->minimumSizeHint().width());
}

// On a main window as short as one at 200 % on a 1920x1080 screen, the menu manager, the
// weekly plan, the lexicon and the addresses open within its area, so the area does not scroll
// and their lower buttons stay in view.
TEST_F(MainMenu, LargeWindowsFitAShortMainWindow)
{
    main->resize(864, 486);
    QApplication::processEvents();
    const auto openPlan = [] {
        auto *plan = new weeklyplan::ui::FrmWPEdit(nullptr, database::WorkDatabase());
        plan->SetNewMenu(QDate(2026, 12, 21), 7);
        recipeWindowFactories().showWindow(plan);
    };
    const auto command = [this](const char *name) {
        return [this, name] { main->entry(QString::fromLatin1(name))->trigger(); };
    };
    const std::pair<const char *, std::function<void()>> windows[] = {
        {"menu manager", command("Mnu02Menue")},
        {"weekly plan", openPlan},
        {"lexicon", command("LexikonView")},
        {"addresses", command("Mnu02EinkaufenShops")},
    };
    QMdiArea *area = main->mdiArea();
    for (const auto &[name, open] : windows) {
        open();
        QApplication::processEvents();
        QMdiSubWindow *sub = area->activeSubWindow();
        ASSERT_TRUE(sub) << name;
        EXPECT_TRUE(area->viewport()->rect().contains(sub->geometry()))
            << name << ": " << sub->width() << "x" << sub->height();
        EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << name;
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << name;
        // Nothing squeezed below what its layout needs.
        EXPECT_GE(sub->widget()->height(), sub->widget()->minimumSizeHint().height()) << name;
        delete sub; // without the plan's question whether to give up the new plan
        QApplication::processEvents();
    }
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
    // A folder that is there (the home folder when none was taken yet), never the folder the
    // program was started from.
    const auto startsWell = [](const QString &start) {
        return !start.isEmpty() && QFileInfo(start).isDir()
            && QFileInfo(start) != QFileInfo(QDir::currentPath());
    };
    EXPECT_TRUE(startsWell(user.last().defaultValue)) << user.last().defaultValue.toStdString();
    // Then where the last archive came from, in this run and the next.
    user.answerText(folder.filePath(QStringLiteral("buch.zip")));
    EXPECT_TRUE(RunMenuCommand(QStringLiteral("MenuExtraZIP")));
    user.cancel();
    EXPECT_TRUE(RunMenuCommand(QStringLiteral("MenuExtraZIP")));
    EXPECT_EQ(user.last().defaultValue, folder.path());
    EXPECT_EQ(
        GetSetting(QString(), QStringLiteral("ZIPManagerPath"), QString(), false), folder.path());
    EXPECT_EQ(calls.mid(1),
        QStringList({QStringLiteral("1:") + folder.path(), QStringLiteral("0:") + folder.path(),
            QStringLiteral("zip:/daten/rezepte.zip"),
            QStringLiteral("zip:") + folder.filePath(QStringLiteral("buch.zip"))}));
    EXPECT_TRUE(calls.first().startsWith(QStringLiteral("1:")));
    EXPECT_FALSE(calls.first().contains(QStringLiteral("entfernt")));
    EXPECT_TRUE(startsWell(calls.first().mid(2))) << calls.first().toStdString();
}

} // namespace

namespace {

// A server that takes connections and never answers, until it is closed.
class SilentServer {
public:
    SilentServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), size) != 0
            || ::listen(m_fd, 4) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() { close(); }
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;
    // Waiting connections are reset.
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

void pressEscape(QWidget *window)
{
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window, &escape);
}

} // namespace

// The cook closes the update window while its check waits for a slow server and opens it again
// from the help menu: the same window comes back and stays open after the check.
TEST_F(MainMenu, UpdateWindowClosedDuringItsCheckOpensAgain)
{
    SilentServer server;
    ASSERT_NE(server.port(), 0);
    QAction *check = main->entry("MnuHilfeOnlineTest");
    {
        // The window loaded at start-up knows no server; the next one reads the new setting.
        ModalSteps close({[](QWidget *w) {
            if (w->objectName() != u"FrmSoftwareUpdate")
                return false;
            pressEscape(w);
            return true;
        }});
        check->trigger();
        ASSERT_TRUE(close.done());
    }
    SaveSetting(QString(), QStringLiteral("UpdateServer"),
        QStringLiteral("https://127.0.0.1:%1/").arg(server.port()), true);
    QPointer<QWidget> window;
    bool sameWindowAgain = false;
    bool openAfterCheck = false;
    user.answer(vbOK); // the failed check
    ModalSteps steps({
        [&](QWidget *w) {
            if (w->objectName() != u"FrmSoftwareUpdate")
                return false;
            window = w;
            QTimer::singleShot(0, w->findChild<QPushButton *>("cmdTest"), &QPushButton::click);
            return true;
        },
        [&](QWidget *w) {
            if (w->findChild<QPushButton *>("cmdTest")->isEnabled())
                return false; // the check has not started yet
            pressEscape(w);
            check->trigger();
            if (window.isNull())
                server.close(); // gone under its own check: let the check end at once
            return true;
        },
        [&](QWidget *w) {
            sameWindowAgain = w == window && w->isVisible();
            server.close();
            return true;
        },
        [&](QWidget *w) {
            if (!w->findChild<QPushButton *>("cmdTest")->isEnabled())
                return false; // still checking
            openAfterCheck = w == window && w->isVisible();
            pressEscape(w);
            return true;
        },
    });
    check->trigger();
    EXPECT_TRUE(steps.done());
    EXPECT_TRUE(sameWindowAgain);
    EXPECT_TRUE(openAfterCheck);
    EXPECT_EQ(user.last().title, "Tellaron - Probleme mit dem automatischen Softwareupdate");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}
