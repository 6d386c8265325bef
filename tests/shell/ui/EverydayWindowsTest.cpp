// Everyday windows of a new database, worked from the main window as a user does: buttons and
// list items clicked where they are shown, the real menus, and what the windows show read back.
#include "categories/ui/FrmKochbuchEigenschaften.h"
#include "categories/ui/FrmKochbuchManag.h"
#include "common/ui/RecipeWindows.h"
#include "editor/ui/FrmMenuData.h"
#include "editor/ui/UserInput.h"
#include "literature/ui/FrmLiteratur.h"
#include "literature/ui/FrmLiteraturInhaltsverzeichnis.h"
#include "menus/ui/FrmMenuDetail.h"
#include "menus/ui/FrmMenuManagement.h"
#include "search/ui/FrmSearchandDisplay.h"
#include "shell/ui/ShellFixture.h"
#include "shopping/ui/FrmEinkaufsliste.h"

#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "recipes/clsRecipeUnit.h"
#include "recipes/ui/FrmUnitManagement.h"
#include "ui_FrmKochbuchEigenschaften.h"
#include "ui_FrmSearchandDisplay.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <functional>

using testing_support::clickAt;
using testing_support::clickMouse;
using testing_support::ModalSteps;

namespace {

class EverydayWindows : public testing_support::MainWindowFixture {
protected:
    template<class T> static T *child(QWidget *w, const char *name)
    {
        auto *found = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void clickListItem(QListWidget *list, QListWidgetItem *item)
    {
        list->scrollToItem(item);
        clickAt(list->viewport(), list->visualItemRect(item).center());
        QApplication::processEvents();
    }
    // A whole recipe of a standard category, in no cookbook.
    qint32 storedRecipe(const QString &title)
    {
        ClRecipe r;
        r.setTitle(title);
        r.setYield(4);
        r.setYieldUnitIndex(GlobalRecipeUnits()->id(1));
        r.setZubereitung(QStringLiteral("Alles mischen und backen."));
        r.CatAddID(qint32(count(QStringLiteral(
            "SELECT MIN(ID) FROM T_CAT WHERE LaenderCode=0 AND ErfassungsFlag<>0 AND CatType=1"))));
        ClIngredient flour;
        flour.setEinheitID(1);
        flour.setMenge(Currency(250));
        flour.setIngredient(QStringLiteral("Mehl"));
        r.IngredAdd(flour, 0);
        EXPECT_TRUE(r.Save()) << r.LastErrorText().toStdString();
        return r.id();
    }
    void click(QWidget &w, const char *name)
    {
        auto *button = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name;
        clickMouse(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    void clickItem(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        tree->scrollToItem(item);
        clickAt(tree->viewport(), tree->visualItemRect(item).center());
        QApplication::processEvents();
    }
    // The titles the "Fenster" menu lists, as it shows them when it opens.
    QStringList windowMenu()
    {
        auto *menu = main->findChild<QMenu *>(QStringLiteral("MnuFenster"));
        emit menu->aboutToShow();
        QStringList titles;
        bool listed = false;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                listed = true;
            else if (listed)
                titles << a->text();
        }
        return titles;
    }
    // A toolbar button clicked where it is shown.
    void clickToolbar(const char *key)
    {
        QWidget *button = main->toolbar()->widgetForAction(main->entry(QString::fromLatin1(key)));
        ASSERT_TRUE(button) << key;
        clickMouse(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    QString recipeCountPanel() const
    {
        return main->panel(QStringLiteral("RezepteAnzahl"))->text();
    }
    QStringList listedTitles(search::ui::FrmSearchandDisplay *list) const
    {
        QStringList titles;
        const QAbstractItemModel *model = list->ui->lbrez->model();
        for (int row = 0; row < model->rowCount(); ++row)
            titles << model->index(row, 0).data().toString();
        return titles;
    }
    template<class T> QList<T *> framed() const
    {
        QList<T *> found;
        for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
            if (auto *w = qobject_cast<T *>(sub->widget()))
                found << w;
        return found;
    }
    // "Neuer Eintrag" under "Menüs" clicked in the menu manager: the one menu editor it opens.
    menus::ui::FrmMenuDetail *newMenuIn(menus::ui::FrmMenuManagement &manager)
    {
        auto *tree = manager.findChild<QTreeWidget *>(QStringLiteral("lbMenu"));
        const QList<QTreeWidgetItem *> menus
            = tree->findItems(QStringLiteral("Menüs"), Qt::MatchExactly);
        EXPECT_EQ(menus.size(), 1);
        if (menus.size() != 1)
            return nullptr;
        clickItem(tree, menus.first());
        click(manager, "cmdNeuMenu_0");
        const QList<menus::ui::FrmMenuDetail *> editors = framed<menus::ui::FrmMenuDetail>();
        EXPECT_EQ(editors.size(), 1);
        return editors.size() == 1 ? editors.front() : nullptr;
    }
};

// "OK" and "Abbruch" close the menu editor's frame with it: neither the main window nor its
// "Fenster" menu keeps an empty "Menü-Details" frame.
TEST_F(EverydayWindows, MenuEditorOkAndCancelLeaveNoEmptyFrame)
{
    main->entry(QStringLiteral("Mnu02Menue"))->trigger();
    QPointer<menus::ui::FrmMenuManagement> manager = menus::ui::OpenMenuManagement();
    ASSERT_TRUE(manager);
    for (const char *button : {"cmdOK", "cmdCancel"}) {
        SCOPED_TRACE(button);
        menus::ui::FrmMenuDetail *editor = newMenuIn(*manager);
        ASSERT_TRUE(editor);
        EXPECT_EQ(main->mdiArea()->subWindowList().size(), 2);
        click(*editor, button);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
        const QStringList listed = windowMenu();
        ASSERT_EQ(listed.size(), 1) << listed.join(u'|').toStdString();
        EXPECT_TRUE(listed.first().contains(QStringLiteral("Menü-Management")))
            << listed.first().toStdString();
    }
}

// Recipes imported from the shipped sample files: "Alle zeigen" lists every one the status bar
// counts, the ones whose file marks them as templates included.
TEST_F(EverydayWindows, ShowAllListsEveryRecipeOutsideTheRecycleBin)
{
    // The CookML file breaks off: its complete recipes are stored, and the import says it failed.
    for (const char *file : {"mm-dashes.mmf", "mm-latin1.mmf", "cookml-no-end.cml"})
        EXPECT_EQ(shell::shellHooks().importRecipeFile(
                      QStringLiteral(TELLARON_FIXTURES "/import/") + QString::fromLatin1(file)),
            qstrcmp(file, "cookml-no-end.cml") != 0)
            << file;
    QApplication::processEvents();
    const qint64 stored
        = count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE FlagDeleted=0"));
    ASSERT_GT(count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE Template<>0")), 0);
    EXPECT_EQ(recipeCountPanel(), QStringLiteral("Rezepte: %1").arg(stored));

    // Each import listed what it brought; "Alle zeigen" opens a list of its own.
    clickToolbar("All3");
    auto *list = qobject_cast<search::ui::FrmSearchandDisplay *>(
        main->mdiArea()->activeSubWindow()->widget());
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->windowTitle().startsWith(QStringLiteral("Alle Rezepte")));
    const QStringList titles = listedTitles(list);
    EXPECT_EQ(titles.size(), stored) << titles.join(u'|').toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("Quick Bread"))) << titles.join(u'|').toStdString();
    EXPECT_EQ(list->ui->lblAnzahl->text().toStdString(),
        QStringLiteral(" (%1)").arg(stored).toStdString());
}

// The lines of a shopping list edited in the recipe window: after OK the list is the window in
// front again, not the search window opened before it.
TEST_F(EverydayWindows, AfterEditingItsLinesTheShoppingListIsInFrontAgain)
{
    storedRecipe(QStringLiteral("Apfelkuchen"));
    clickToolbar("All3");
    QMdiSubWindow *search = main->mdiArea()->activeSubWindow();
    ASSERT_TRUE(search && qobject_cast<search::ui::FrmSearchandDisplay *>(search->widget()));
    // Bearbeiten → Einkaufsliste.
    main->entry(QStringLiteral("Mnu02EinkaufenListe"))->trigger();
    QApplication::processEvents();
    auto *list = qobject_cast<shopping::ui::FrmEinkaufsliste *>(
        main->mdiArea()->activeSubWindow()->widget());
    ASSERT_TRUE(list);
    click(*list, "cmdZutEdit");
    const QList<editor::ui::FrmMenuData *> editors = framed<editor::ui::FrmMenuData>();
    ASSERT_EQ(editors.size(), 1);
    ASSERT_EQ(main->mdiArea()->activeSubWindow()->widget(), editors.front());
    EXPECT_FALSE(list->isEnabled());
    click(*editors.front(), "cmdOK");
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(framed<editor::ui::FrmMenuData>().isEmpty());
    EXPECT_TRUE(list->isEnabled());
    ASSERT_TRUE(main->mdiArea()->activeSubWindow());
    EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), list);
}

// In a window too narrow for the toolbar (200 % on a small screen) its last buttons show below
// the row after "››". A button chosen there opens its window and the row folds up again: left
// open, it would cover the new recipe window's title row until the mouse leaves it.
TEST_F(EverydayWindows, AButtonChosenBehindTheToolbarsOverflowFoldsItUp)
{
    main->show();
    main->resize(520, 700);
    QApplication::processEvents();
    QToolBar *bar = main->toolbar();
    const int rowHeight = bar->height();
    auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_TRUE(more && more->isVisible()) << "the toolbar should overflow";
    QWidget *newRecipe = bar->widgetForAction(main->entry(QStringLiteral("RezepteNeu")));
    ASSERT_TRUE(newRecipe);
    ASSERT_FALSE(newRecipe->isVisible()) << "behind the overflow";

    // The main window animates the toolbar's unfolding and folding.
    const auto settled = [](const std::function<bool()> &done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 3000) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
        return done();
    };
    clickMouse(more, Qt::LeftButton);
    ASSERT_TRUE(settled([&] { return newRecipe->isVisible() && bar->height() > rowHeight; }));

    clickMouse(newRecipe, Qt::LeftButton);
    QApplication::processEvents();
    const QList<editor::ui::FrmMenuData *> editors = framed<editor::ui::FrmMenuData>();
    ASSERT_EQ(editors.size(), 1);
    EXPECT_TRUE(settled([&] { return bar->height() == rowHeight; })) << bar->height();
    EXPECT_FALSE(newRecipe->isVisible());
    // Nothing of the toolbar lies over the recipe window's title field.
    auto *title = child<QLineEdit>(editors.front(), "tbTitle");
    ASSERT_TRUE(title);
    const QRect field(title->mapTo(main, QPoint(0, 0)), title->size());
    EXPECT_FALSE(field.intersects(bar->geometry()));
}

// A recipe opened from a result list and saved there: the recipe window stays in front to be
// edited further, while the list behind it already shows the saved title.
TEST_F(EverydayWindows, SavingARecipeOpenedFromAListKeepsItsWindowInFront)
{
    storedRecipe(QStringLiteral("Apfelkuchen"));
    clickToolbar("All3");
    QList<search::ui::FrmSearchandDisplay *> lists = framed<search::ui::FrmSearchandDisplay>();
    ASSERT_EQ(lists.size(), 1);
    QAbstractItemView *rows = lists.first()->ui->lbrez;
    const QModelIndex first = rows->model()->index(0, 0);
    ASSERT_EQ(first.data().toString(), QStringLiteral("Apfelkuchen"));
    clickAt(rows->viewport(), rows->visualRect(first).center());
    QApplication::processEvents();
    click(*lists.first(), "cmdNewFullEdit_0");
    const QList<editor::ui::FrmMenuData *> editors = framed<editor::ui::FrmMenuData>();
    ASSERT_EQ(editors.size(), 1);
    editor::ui::FrmMenuData *recipe = editors.first();
    ASSERT_EQ(main->mdiArea()->activeSubWindow()->widget(), recipe);

    auto *title = child<QLineEdit>(recipe, "tbTitle");
    title->setFocus();
    title->selectAll();
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("Apfelkuchen vom Blech"));
    QApplication::sendEvent(title, &typed);
    // In no cookbook of its own and without origin: both correct.
    user.answer(interaction::vbYes).answer(interaction::vbYes);
    click(*recipe, "cmdApply_0");
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Apfelkuchen vom Blech'")),
        1);
    ASSERT_TRUE(main->mdiArea()->activeSubWindow());
    EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), recipe);
    EXPECT_TRUE(recipe->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(listedTitles(lists.first()), QStringList {QStringLiteral("Apfelkuchen vom Blech")});
}

// A window closed brings back the one worked in just before it: after the menu editor the menu
// manager it was opened from, not the search window opened first.
TEST_F(EverydayWindows, AClosedWindowGivesTheFrontBackToTheOneBeforeIt)
{
    storedRecipe(QStringLiteral("Apfelkuchen"));
    clickToolbar("All3");
    ASSERT_TRUE(qobject_cast<search::ui::FrmSearchandDisplay *>(
        main->mdiArea()->activeSubWindow()->widget()));
    clickToolbar("Menu");
    auto *manager = qobject_cast<menus::ui::FrmMenuManagement *>(
        main->mdiArea()->activeSubWindow()->widget());
    ASSERT_TRUE(manager);
    for (const char *button : {"cmdCancel", "cmdOK"}) {
        SCOPED_TRACE(button);
        menus::ui::FrmMenuDetail *editor = newMenuIn(*manager);
        ASSERT_TRUE(editor);
        ASSERT_EQ(main->mdiArea()->activeSubWindow()->widget(), editor);
        click(*editor, button);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        ASSERT_TRUE(framed<menus::ui::FrmMenuDetail>().isEmpty());
        ASSERT_TRUE(main->mdiArea()->activeSubWindow());
        EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), manager);
    }
}

// A cookbook made in the cookbook manager while a search and a recipe window are open is
// offered in both at once, and the recipe saves into it without further questions.
TEST_F(EverydayWindows, ACookbookMadeElsewhereIsOfferedInTheOpenWindows)
{
    const qint32 id = storedRecipe(QStringLiteral("Zwetschgenkuchen"));
    main->entry(QStringLiteral("Mnu01Suchen"))->trigger();
    QList<search::ui::FrmSearchandDisplay *> searches = framed<search::ui::FrmSearchandDisplay>();
    ASSERT_EQ(searches.size(), 1);
    QComboBox *searchBooks = searches.first()->ui->lbCookbook;
    OpenRecipeEditor(id, 0, 0);
    QList<editor::ui::FrmMenuData *> recipes = framed<editor::ui::FrmMenuData>();
    ASSERT_EQ(recipes.size(), 1);
    editor::ui::FrmMenuData *recipe = recipes.first();
    auto *offered = child<QListWidget>(recipe, "lbBuch1");
    ASSERT_TRUE(offered);

    ModalSteps steps({[&](QWidget *w) {
                          auto *manager = qobject_cast<categories::ui::FrmKochbuchManag *>(w);
                          if (!manager)
                              return false;
                          // "Neu" opens the next modal window: clicked once this step is done.
                          QTimer::singleShot(
                              0, manager, [this, manager] { click(*manager, "cmdNeu"); });
                          return true;
                      },
        [&](QWidget *w) {
            auto *properties = qobject_cast<categories::ui::FrmKochbuchEigenschaften *>(w);
            if (!properties)
                return false;
            properties->ui->tbBuchname->setText(QStringLiteral("Kuchen"));
            properties->ui->tbBuchDesc->setPlainText(QStringLiteral("Backwerk"));
            click(*properties, "cmdSave");
            return true;
        },
        [&](QWidget *w) {
            if (!qobject_cast<categories::ui::FrmKochbuchManag *>(w))
                return false;
            w->close();
            return true;
        }});
    clickToolbar("Kochbuch");
    ASSERT_TRUE(steps.done());
    QApplication::processEvents();

    EXPECT_GE(searchBooks->findText(QStringLiteral("Kuchen")), 0);
    const QList<QListWidgetItem *> made
        = offered->findItems(QStringLiteral("Kuchen"), Qt::MatchExactly);
    ASSERT_EQ(made.size(), 1);
    QTabBar *tabs = child<QTabWidget>(recipe, "TabRez")->tabBar();
    clickAt(tabs, tabs->tabRect(8).center());
    ASSERT_EQ(tabs->tabText(tabs->currentIndex()).left(8), QStringLiteral("Kochbuch"));
    clickListItem(offered, made.first());
    click(*recipe, "cmdAddBuch");
    EXPECT_EQ(child<QListWidget>(recipe, "lbBuch2")->count(), 1);
    // The recipe names no origin: confirmed; nothing asks whether it belongs to no cookbook.
    const qsizetype asked = user.asked().size();
    user.answer(interaction::vbYes);
    click(*recipe, "cmdApply_0");
    ASSERT_EQ(user.asked().size(), asked + 1) << user.asked().last().text.toStdString();
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("keine Herkunftsangabe")))
        << user.last().text.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH INNER JOIN T_BUCH ON "
                                   "T_BUCH.ID=T_REZ_KOCHBUCH.BuchID WHERE RezID=%1 AND "
                                   "BuchTitel='Kuchen'")
                        .arg(id)),
        1);
}

// Another user's changes, or an import that stopped, tell the main window nothing: its counts
// are read again when the user comes back to it, and after the next command.
TEST_F(EverydayWindows, StatusBarCountsFollowChangesMadeElsewhere)
{
    const qint32 other = storedRecipe(QStringLiteral("Birnenkuchen"));
    QApplication::processEvents();
    const auto counted = [this] {
        return QStringLiteral("Rezepte: %1")
            .arg(count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE FlagDeleted=0")));
    };
    ASSERT_EQ(recipeCountPanel(), counted());
    const struct {
        const char *how;
        std::function<void()> comeBack;
    } cases[] = {
        {"the main window gets the focus again",
            [this] {
                QWidget elsewhere;
                elsewhere.show();
                QApplication::setActiveWindow(&elsewhere);
                QApplication::processEvents();
                QApplication::setActiveWindow(main);
                QApplication::processEvents();
            }},
        {"a command", [this] { main->entry(QStringLiteral("Mnu02Menue"))->trigger(); }},
    };
    qint32 flag = -1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // Another program moves a recipe to the recycle bin, or takes it back.
        database::WorkDatabase()->Execute(
            QStringLiteral("UPDATE T_REZ_KOPF SET FlagDeleted=%1 WHERE ID=%2")
                .arg(flag)
                .arg(other));
        flag = 0;
        const QString expected = counted();
        ASSERT_NE(recipeCountPanel(), expected);
        c.comeBack();
        EXPECT_EQ(recipeCountPanel(), expected);
    }
}

// A recipe captured in a source's table of contents counts in the status bar at once.
TEST_F(EverydayWindows, TheStatusBarCountsARecipeCapturedInTheTableOfContents)
{
    main->entry(QStringLiteral("Mnu02Literatur"))->trigger();
    QPointer<literature::ui::FrmLiteratur> books = literature::ui::LiteratureWindow();
    ASSERT_TRUE(books);
    click(*books, "cmdNew");
    child<QLineEdit>(books, "tbTitle")->setText(QStringLiteral("Omas Küche"));
    click(*books, "cmdSave");
    const qint32 book = qint32(
        count(QStringLiteral("SELECT QuelleID FROM T_LITERATUR WHERE Title='Omas Küche'")));
    ASSERT_GT(book, 0);
    const qint64 before
        = count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE FlagDeleted=0"));
    ASSERT_EQ(recipeCountPanel(), QStringLiteral("Rezepte: %1").arg(before));

    QString shown;
    ModalSteps steps({[&](QWidget *w) {
        auto *contents = qobject_cast<literature::ui::FrmLiteraturInhaltsverzeichnis *>(w);
        if (!contents)
            return false;
        QTreeWidgetItem *source = contents->SourceNode(book);
        if (!source) {
            ADD_FAILURE() << "the book is not in the contents";
            contents->reject();
            return true;
        }
        clickItem(child<QTreeWidget>(contents, "lbLiteratur"), source);
        click(*contents, "cmdNeu");
        child<QLineEdit>(contents, "tbTitle")->setText(QStringLiteral("Apfelkuchen"));
        child<QLineEdit>(contents, "tbQuelleSeite")->setText(QStringLiteral("12"));
        auto *category = child<QComboBox>(contents, "lbCategory_0");
        category->setCurrentIndex(category->count() > 1 ? 1 : 0);
        click(*contents, "cmdOK");
        QApplication::processEvents();
        shown = recipeCountPanel();
        contents->reject();
        return true;
    }});
    click(*books, "cmdVerzeichnis");
    ASSERT_TRUE(steps.done());
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE FlagDeleted=0")), before + 1);
    EXPECT_EQ(shown.toStdString(), QStringLiteral("Rezepte: %1").arg(before + 1).toStdString());
}

// A list of given recipes (here the unit window's recipes of a yield unit) opens titled, so
// "Fenster" names it, and tall enough for its whole button column where the frame has room.
TEST_F(EverydayWindows, AGivenRecipeListOpensTitledWithItsButtonsInView)
{
    main->setGeometry(main->screen()->availableGeometry());
    QApplication::processEvents();
    const qint32 id = storedRecipe(QStringLiteral("Zwetschgenkuchen"));
    const QString unit = GlobalRecipeUnits()->UnitNameD(1);
    user.answer(interaction::vbOK); // the warning about changing units
    main->entry(QStringLiteral("Mnu02Unit"))->trigger();
    QList<recipes::ui::FrmUnitManagement *> units = framed<recipes::ui::FrmUnitManagement>();
    ASSERT_EQ(units.size(), 1);
    QTabBar *tabs = child<QTabWidget>(units.first(), "TabStrip")->tabBar();
    clickAt(tabs, tabs->tabRect(1).center());
    auto *yieldUnits = child<QListWidget>(units.first(), "lbRezEinheit");
    QList<QListWidgetItem *> found = yieldUnits->findItems(unit, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << unit.toStdString();
    clickListItem(yieldUnits, found.first());
    click(*units.first(), "cmdRezUnitSearch");

    auto *list = qobject_cast<search::ui::FrmSearchandDisplay *>(
        main->mdiArea()->activeSubWindow()->widget());
    ASSERT_TRUE(list);
    EXPECT_EQ(listedTitles(list), QStringList {QStringLiteral("Zwetschgenkuchen")});
    EXPECT_FALSE(list->windowTitle().isEmpty());
    const QStringList listed = windowMenu();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed.last(), QStringLiteral("&2 ") + list->windowTitle());

    auto *buttons = list->findChild<QScrollArea *>(QStringLiteral("resultButtonsScroll"));
    ASSERT_TRUE(buttons);
    EXPECT_FALSE(buttons->verticalScrollBar()->isVisible());
    auto *again = child<QAbstractButton>(list, "cmdRefresh");
    EXPECT_TRUE(list->rect().contains(QRect(again->mapTo(list, QPoint()), again->size())));
    EXPECT_TRUE(main->mdiArea()->viewport()->rect().contains(list->parentWidget()->geometry()));
    Q_UNUSED(id);
}

// The lexicon opens wide enough for its buttons' texts and the names of its tree, where the
// main window's area has room.
TEST_F(EverydayWindows, TheLexiconOpensWithNamesAndButtonsWhole)
{
    db->Execute(QStringLiteral("INSERT INTO T_INFO_TREE ([KEY],KEYTYPE,KEYDESC) VALUES "
                               "('R',0,'Fachbegriffe der süddeutschen Mehlspeisenküche')"),
        dao::dbFailOnError);
    main->setGeometry(0, 0, 1400, 900);
    QApplication::processEvents();
    main->entry(QStringLiteral("LexikonView"))->trigger();
    QApplication::processEvents();
    QWidget *lexicon = main->mdiArea()->activeSubWindow()->widget();
    ASSERT_TRUE(lexicon && lexicon->inherits("lexicon::ui::FrmLexikonEdit"));
    auto *tree = child<QTreeWidget>(lexicon, "TrClass");
    ASSERT_GT(tree->topLevelItemCount(), 0);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QModelIndex name = tree->model()->index(i, 0);
        EXPECT_GE(
            tree->viewport()->width(), tree->indentation() + tree->sizeHintForIndex(name).width())
            << name.data().toString().toStdString();
    }
    for (QPushButton *button : lexicon->findChildren<QPushButton *>()) {
        if (button->isVisibleTo(lexicon)) {
            EXPECT_GE(button->width(), button->sizeHint().width())
                << button->objectName().toStdString();
        }
    }
}

} // namespace
