// The result page's actions as a user works them: recipes marked in a search window get a
// category and a cookbook, some go into the recycle bin (with the link checks and their
// dialog), one comes back, and a recipe window assigns and dissolves a parent. Every step is
// read back from the database and from what the windows show.
#include "categories/clBook.h"
#include "common/AppContext.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/ScriptedAnswerer.h"
#include "common/ui/RecipeWindows.h"
#include "editor/ui/FrmMenuData.h"
#include "platform/dao/Recordset.h"
#include "recipes/ClRecipe.h"
#include "recipes/RecipePictureExport.h"
#include "search/SearchTestDb.h"
#include "search/ui/FrmDeleteRecipe.h"
#include "search/ui/FrmRecipeDel.h"
#include "search/ui/FrmSearchandDisplay.h"
#include "search/ui/ResultActions.h"
#include "search/ui/ResultModels.h"
#include "shell/MenuCommands.h"
#include "shell/ui/PickOneAnswer.h"
#include "shell/ui/RecipeActionMenu.h"

#include "ui_FrmDeleteRecipe.h"
#include "ui_FrmRecipeDel.h"
#include "ui_FrmSearchandDisplay.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QTreeView>

using namespace interaction;
using search::ui::FrmDeleteRecipe;
using search::ui::FrmRecipeDel;
using search::ui::FrmSearchandDisplay;
using testing_support::ScriptedAnswerer;

namespace {

// Works the next modal dialog of type T as soon as it is shown.
template<typename T> void onNextDialog(std::function<void(T &)> work, int triesLeft = 400)
{
    QTimer::singleShot(5, [work, triesLeft] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<T *>(w); d && d->isVisible()) {
                work(*d);
                return;
            }
        if (triesLeft > 0)
            onNextDialog<T>(work, triesLeft - 1);
        else
            ADD_FAILURE() << "no dialog shown";
    });
}

// A plain picture file as a camera or a scanner leaves it.
QByteArray greenPng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

class RecipeActionWindows : public SearchDb {
protected:
    void SetUp() override
    {
        SearchDb::SetUp();
        factories = recipeWindowFactories();
        hooks = search::ui::resultActionHooks();
        picker = shell::ui::pickOneRunner();
        search::ui::InstallSearchWindow({});
        editor::ui::InstallRecipeWindow();
        recipeWindowFactories().showWindow = [this](QWidget *w) {
            shown.append(w);
            w->show();
        };
        shell::ui::InstallRecipeActions();
        ActiveCookbook().Void();
        appContext().SaveToRecycleBin = true;
        programGlobals().LastDataChange = QDateTime();
    }
    void TearDown() override
    {
        for (const QPointer<QWidget> &w : std::as_const(shown))
            delete w.data();
        QList<QPointer<editor::ui::FrmMenuData>> editors;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *e = qobject_cast<editor::ui::FrmMenuData *>(w))
                editors << e;
        for (const auto &e : editors)
            delete e.data();
        search::ui::resultActionHooks() = hooks;
        shell::ui::pickOneRunner() = picker;
        recipeWindowFactories() = factories;
        SearchDb::TearDown();
    }

    std::unique_ptr<FrmSearchandDisplay> openBook(qint32 book)
    {
        auto w = std::make_unique<FrmSearchandDisplay>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1000, 700);
        w->show();
        qint32 count = 0;
        w->SetCookbook(book, count);
        w->showResultPage();
        return w;
    }
    // The recipes of an import as the program lists them after the run: a window of its own.
    FrmSearchandDisplay *showImport(const QStringList &ids)
    {
        bool newWindow = true;
        QWidget *window = nullptr;
        ShowRecipeList(
            ids.join(u','), 0, QStringLiteral("Importierte Rezepte"), QString(), newWindow, window);
        return shown.isEmpty() ? nullptr : qobject_cast<FrmSearchandDisplay *>(shown.last().data());
    }
    // Clicks the first recipe and adds the others to the selection, as a user does.
    static void mark(FrmSearchandDisplay &w, const QList<qint32> &ids)
    {
        QItemSelectionModel *selection = w.ui->lbrez->selectionModel();
        selection->clearSelection();
        for (qint32 id : ids) {
            const int row = w.resultModel().rowOfKey(QStringLiteral("R%1").arg(id));
            ASSERT_GE(row, 0) << id;
            const QModelIndex index = w.resultModel().index(row, 0);
            if (id == ids.first()) {
                selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
                w.lbrez_ItemClick(row);
            }
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    static bool listed(const FrmSearchandDisplay &w, qint32 id)
    {
        return w.resultModel().rowOfKey(QStringLiteral("R%1").arg(id)) >= 0;
    }
    qint64 scalar(const QString &select)
    {
        auto rs = db->OpenRecordset(select, dao::dbOpenForwardOnly, dao::dbReadOnly);
        return rs->EOF() ? -1 : rs->Fields(0).Value().toLongLong();
    }
    qint64 deleted(qint32 id)
    {
        return scalar(QStringLiteral("SELECT FlagDeleted FROM T_REZ_KOPF WHERE ID=%1").arg(id));
    }
    static void pick(const QString &text) { testing_support::AnswerPickOneWith(text); }
    QList<qint32> categoriesOf(qint32 id)
    {
        ClRecipe r;
        EXPECT_TRUE(r.LoadByID(id, 1, true));
        QList<qint32> ids;
        for (qint32 i = 1; i <= r.CatCount(); ++i)
            ids << r.CatID(i);
        return ids;
    }
    editor::ui::FrmMenuData *openRecipe(qint32 id)
    {
        OpenRecipeEditor(id, 0, 0);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *e = qobject_cast<editor::ui::FrmMenuData *>(w);
                e && !e->isUnloaded() && e->Recipe().id() == id)
                return e;
        return nullptr;
    }

    RecipeWindowFactories factories;
    search::ui::ResultActionHooks hooks;
    shell::ui::PickOne picker;
    QList<QPointer<QWidget>> shown;
    ScriptedAnswerer user;
};

// The done criteria's path: mark, add a category and a cookbook, delete two into the recycle
// bin, restore one from it.
TEST_F(RecipeActionWindows, MarkedRecipesGetACategoryAndACookbookAndGoIntoTheRecycleBin)
{
    sql(QStringLiteral("INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,"
                       "CatParent,CatWPLevel,CatWPRepeat) VALUES (9001,'Festtag',-1,0,1,0,0,0)"));
    auto w = openBook(0);
    ASSERT_TRUE(listed(*w, 1) && listed(*w, 10));
    w->lbrez_ItemClick(0);
    EXPECT_TRUE(w->ui->cmdMarkedManagement->isEnabled());
    EXPECT_TRUE(w->ui->cmdRezDelete->isEnabled());
    // "Menü >>" is live exactly when the menu editor is wired (a shell test before may have).
    const bool menuWired = bool(shell::ui::recipeActionHooks().addRecipesToMenu);
    EXPECT_EQ(w->ui->cmdPushMenu->isEnabled(), menuWired);

    mark(*w, {1, 10});
    EXPECT_EQ(w->GetMarkedRecipeIDs(), QStringLiteral("1,10"));
    pick(QStringLiteral("Festtag"));
    user.answer(vbOK).answer(vbOK);
    ASSERT_TRUE(shell::RunMenuCommand(QStringLiteral("HideRecipeActionCatAdd")));
    EXPECT_EQ(user.asked().at(0).text, LoadResText(299));
    EXPECT_EQ(user.last().text, QStringLiteral("Die Kategorie wurde in 2 Rezepten hinzugefügt"));
    EXPECT_TRUE(categoriesOf(1).contains(9001));
    EXPECT_EQ(categoriesOf(10), QList<qint32> {9001});

    pick(QStringLiteral("Suppen"));
    user.answer(vbOK).answer(vbOK);
    ASSERT_TRUE(shell::RunMenuCommand(QStringLiteral("HideRecipeActionBookAdd")));
    EXPECT_EQ(user.last().text, QStringLiteral("Das Kochbuch wurde 2 Rezepten zugewiesen"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH WHERE BuchID=3")), 3);
    // Open result windows search again when they are next activated.
    EXPECT_GT(programGlobals().LastDataChange, w->LastRefresh);

    // "Löschen" on two marked recipes, into the recycle bin.
    mark(*w, {9, 10});
    onNextDialog<FrmRecipeDel>([](FrmRecipeDel &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Es werden jetzt 2 Rezepte gelöscht"));
        EXPECT_TRUE(d.ui->chkTray->isChecked());
        EXPECT_TRUE(d.ui->chkZutat->isChecked() && !d.ui->chkZutat->isEnabled());
        EXPECT_TRUE(d.ui->chkMenu->isChecked() && !d.ui->chkMenu->isEnabled());
        d.ui->cmdOK->click();
    });
    const qint64 before = recipeCount();
    w->ui->cmdRezDelete->click();
    EXPECT_EQ(deleted(9), -1);
    EXPECT_EQ(deleted(10), -1);
    EXPECT_EQ(recipeCount(), before);
    EXPECT_FALSE(listed(*w, 9));
    EXPECT_FALSE(listed(*w, 10));
    EXPECT_TRUE(listed(*w, 1));

    // The recycle bin lists them; "Un-Löschen" restores the marked one after asking.
    auto bin = openBook(clBook::kRecycleBin);
    ASSERT_TRUE(listed(*bin, 9) && listed(*bin, 10));
    mark(*bin, {9});
    EXPECT_FALSE(bin->ui->cmdMarkedManagement->isEnabled());
    EXPECT_TRUE(bin->ui->cmdRezDelete->isEnabled());
    user.answer(vbNo);
    bin->cmdNewFullEdit_Click(0);
    EXPECT_EQ(deleted(9), -1);
    user.answer(vbYes);
    bin->cmdNewFullEdit_Click(0);
    EXPECT_EQ(user.last().text,
        QStringLiteral("Soll das Rezept wirklich aus dem Papierkorb geholt werden ?"));
    EXPECT_EQ(deleted(9), 0);
    EXPECT_EQ(deleted(10), -1);
    EXPECT_FALSE(listed(*bin, 9));
    EXPECT_TRUE(listed(*bin, 10));
}

// A list handed to the window (a book's recipes, from the literature window) has no search to
// run again: deleting one of its recipes takes that one off the list and keeps the others.
TEST_F(RecipeActionWindows, DeletingFromAGivenListKeepsTheOtherRecipes)
{
    bool newWindow = true;
    QWidget *window = nullptr;
    ShowRecipeList(QStringLiteral("1,9,10"), 0, QStringLiteral("Rezepte aus \"Backen mit Dinkel\""),
        QString(), newWindow, window);
    auto *w = qobject_cast<FrmSearchandDisplay *>(shown.isEmpty() ? nullptr : shown.last().data());
    ASSERT_TRUE(w);
    ASSERT_EQ(w->resultModel().rowCount(), 3);
    mark(*w, {9});
    onNextDialog<FrmRecipeDel>([](FrmRecipeDel &d) { d.ui->cmdOK->click(); });
    w->ui->cmdRezDelete->click();
    EXPECT_EQ(deleted(9), -1);
    EXPECT_FALSE(listed(*w, 9));
    EXPECT_TRUE(listed(*w, 1));
    EXPECT_TRUE(listed(*w, 10));
    EXPECT_EQ(w->ui->lblAnzahl->text(), QStringLiteral(" (2)"));
}

// The only recipe of a given list, with its picture shown, is deleted: the emptied list shows
// nothing of it any more, neither its details nor its picture.
TEST_F(RecipeActionWindows, DeletingTheLastListedRecipeLeavesNothingOfItShown)
{
    const QByteArray png = greenPng(60, 40);
    ClRecipe r;
    ASSERT_TRUE(r.LoadByID(9, 1));
    r.setPicture(1, png);
    ASSERT_TRUE(r.Save());
    for (const bool toRecycleBin : {true, false}) {
        SCOPED_TRACE(toRecycleBin);
        sql(QStringLiteral("UPDATE T_REZ_KOPF SET FlagDeleted=0 WHERE ID=9"));
        bool newWindow = true;
        QWidget *window = nullptr;
        ShowRecipeList(QStringLiteral("9"), 0, QStringLiteral("Rezepte aus \"Backen mit Dinkel\""),
            QString(), newWindow, window);
        auto *w = qobject_cast<FrmSearchandDisplay *>(shown.last().data());
        ASSERT_TRUE(w);
        mark(*w, {9});
        ASSERT_TRUE(w->ui->PictContainer->isVisibleTo(w));
        ASSERT_TRUE(w->ui->lbtooltip->isVisibleTo(w));
        onNextDialog<FrmRecipeDel>([toRecycleBin](FrmRecipeDel &d) {
            d.ui->chkTray->setChecked(toRecycleBin);
            d.ui->cmdOK->click();
        });
        w->ui->cmdRezDelete->click();
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE ID=9")),
            toRecycleBin ? 1 : 0);
        // The recycle bin keeps the picture for a restore; purging takes it along.
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT COUNT(*) FROM T_BLOB WHERE IDType=5 AND IDReference=9")),
            toRecycleBin ? 1 : 0);
        EXPECT_EQ(w->resultModel().rowCount(), 0);
        EXPECT_FALSE(w->ui->PictContainer->isVisibleTo(w));
        EXPECT_TRUE(w->ui->Pict1->pixmap().isNull());
        EXPECT_FALSE(w->ui->lbtooltip->isVisibleTo(w));
        EXPECT_EQ(w->ui->lbtooltip->toPlainText(), QString());
        EXPECT_EQ(w->ui->lblZutaten->text(), QStringLiteral("Zutaten:"));
    }
}

// "Löschen" in the recycle bin deletes for good: moving its recipes into the recycle bin again
// would leave everything as it was after the user confirmed.
TEST_F(RecipeActionWindows, DeletingInTheRecycleBinDeletesForGood)
{
    auto bin = openBook(clBook::kRecycleBin);
    ASSERT_TRUE(listed(*bin, 7));
    mark(*bin, {7});
    onNextDialog<FrmRecipeDel>([](FrmRecipeDel &d) {
        EXPECT_FALSE(d.ui->chkTray->isChecked());
        EXPECT_FALSE(d.ui->chkTray->isEnabled());
        d.ui->cmdOK->click();
    });
    bin->ui->cmdRezDelete->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE ID=7")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_REZ_CAT_NDX WHERE ID=7")), 0);
    EXPECT_FALSE(listed(*bin, 7));
}

// A parent recipe deleted: in the recycle bin it stays its child's parent, so a restore brings
// the pair back; deleted for good, the child becomes a main recipe of its own instead of
// pointing at nothing (and vanishing from lists of main recipes).
TEST_F(RecipeActionWindows, DeletingAParentForGoodLeavesItsChildAMainRecipe)
{
    for (const bool toRecycleBin : {true, false}) {
        SCOPED_TRACE(toRecycleBin);
        // The pair as it was: the first case leaves the parent in the recycle bin.
        sql(QStringLiteral("UPDATE T_REZ_KOPF SET FlagDeleted=0 WHERE ID=3"));
        auto w = openBook(0);
        const auto childMark = [&w] {
            const int row = w->resultModel().rowOfKey(QStringLiteral("R4"));
            return row < 0 ? QStringLiteral("?") : w->resultModel().index(row, 1).data().toString();
        };
        ASSERT_EQ(childMark(), QStringLiteral(">"));
        mark(*w, {3});
        onNextDialog<FrmRecipeDel>([toRecycleBin](FrmRecipeDel &d) {
            d.ui->chkTray->setChecked(toRecycleBin);
            d.ui->cmdOK->click();
        });
        w->ui->cmdRezDelete->click();
        EXPECT_FALSE(listed(*w, 3));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE ID=3")),
            toRecycleBin ? 1 : 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT RezParent FROM T_REZ_KOPF WHERE ID=4")),
            toRecycleBin ? 3 : 0);
        EXPECT_EQ(childMark(), toRecycleBin ? QStringLiteral(">") : QString());
        EXPECT_EQ(deleted(4), 0);
    }
}

// An imported collection listed by id, many of its recipes marked and deleted: exactly those
// leave the list (a linked one stays, still marked), each unbroken run of rows in one go, and
// the detail pane shows a recipe that is still listed.
TEST_F(RecipeActionWindows, DeletingManyFromAGivenListTakesThemOffRunByRun)
{
    QStringList all;
    for (qint32 id = 101; id <= 140; ++id) {
        recipe(id, QStringLiteral("Eintopf %1").arg(id));
        all << QString::number(id);
    }
    // 121 is an ingredient of 140, which stays: 121 is left out.
    sql(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,No,ZutText,ZutRezept,ZutBLSID) VALUES "
                       "(140,1,'Eintopf 121',-1,121)"));
    QList<qint32> some;
    for (qint32 id : {103, 104, 105, 106, 107, 108, 109, 110, 120, 121, 122, 123, 124, 125, 131})
        some << id;
    QList<qint32> every, everySecond;
    for (qint32 id = 101; id <= 139; ++id) {
        every << id;
        if (id % 2 == 1)
            everySecond << id;
    }
    const struct {
        const char *what;
        QList<qint32> marked;
        int runs;
    } cases[] = {
        {"all but the user", every, 2},
        {"three runs, one linked", some, 4},
        {"every second one, one linked", everySecond, 19},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FrmSearchandDisplay *w = showImport(all);
        ASSERT_TRUE(w);
        ASSERT_EQ(w->resultModel().rowCount(), 40);
        mark(*w, c.marked);
        int notices = 0;
        QObject::connect(
            &w->resultModel(), &QAbstractItemModel::rowsRemoved, w, [&notices] { ++notices; });
        onNextDialog<FrmRecipeDel>([](FrmRecipeDel &d) { d.ui->cmdOK->click(); });
        onNextDialog<FrmDeleteRecipe>([](FrmDeleteRecipe &d) {
            d.ui->optMode_1->click();
            d.ui->cmdOK->click();
        });
        w->ui->cmdRezDelete->click();
        QStringList expected;
        for (qint32 id = 101; id <= 140; ++id) {
            const bool gone = c.marked.contains(id) && id != 121;
            EXPECT_EQ(deleted(id), gone ? -1 : 0) << id;
            if (!gone)
                expected << QStringLiteral("Eintopf %1").arg(id);
        }
        QStringList titles;
        for (const search::ResultListItem &item : w->resultModel().items())
            titles << item.text;
        EXPECT_EQ(titles, expected);
        EXPECT_EQ(notices, c.runs);
        // What stays marked: the marked recipe that was kept back.
        QStringList stillMarked;
        for (const QModelIndex &row : w->ui->lbrez->selectionModel()->selectedRows())
            stillMarked << row.data().toString();
        EXPECT_EQ(stillMarked,
            c.marked.contains(121) ? QStringList {QStringLiteral("Eintopf 121")} : QStringList {});
        EXPECT_EQ(w->ui->lblAnzahl->text(), QStringLiteral(" (%1)").arg(expected.size()));
        const QModelIndex current = w->ui->lbrez->currentIndex();
        ASSERT_TRUE(current.isValid());
        EXPECT_EQ(w->ui->lblZutaten->text(), QStringLiteral("Zutaten: ") + titles[current.row()]);
        // The next case starts from the whole collection again.
        sql(QStringLiteral("UPDATE T_REZ_KOPF SET FlagDeleted=0 WHERE ID>100"));
    }
}

// A marked recipe used as an ingredient by an unmarked one is never deleted: the user goes on
// without it, cancels, or lists the linked recipes.
TEST_F(RecipeActionWindows, LinkedRecipesAreLeftOutOrListed)
{
    sql(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,No,ZutText,ZutRezept,ZutBLSID) VALUES "
                       "(2,3,'Apfelkuchen',-1,1)"));
    enum class Choice { Continue, Cancel, Show };
    const struct {
        Choice choice;
        qint64 nineDeleted;
        bool listShown;
    } cases[]
        = {{Choice::Cancel, 0, false}, {Choice::Show, 0, true}, {Choice::Continue, -1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.choice));
        auto w = openBook(0);
        mark(*w, {1, 9});
        const qsizetype windowsBefore = shown.size();
        onNextDialog<FrmRecipeDel>([](FrmRecipeDel &d) { d.ui->cmdOK->click(); });
        onNextDialog<FrmDeleteRecipe>([&c](FrmDeleteRecipe &d) {
            EXPECT_EQ(d.ui->lblStatus->text(),
                QStringLiteral("1 von 2 Rezepten konnten aufgrund von Verknüpfungen (Rezept als "
                               "Zutat/Bestandteil eines Menüs) nicht gelöscht werden."));
            EXPECT_EQ(d.LinkedList, QStringLiteral("2"));
            EXPECT_FALSE(d.ui->OptDel_0->isVisibleTo(&d));
            EXPECT_FALSE(d.ui->OptDel_1->isEnabled());
            switch (c.choice) {
            case Choice::Continue:
                d.ui->optMode_1->click();
                EXPECT_TRUE(d.ui->OptDel_1->isEnabled() && d.ui->OptDel_1->isChecked());
                d.ui->cmdOK->click();
                break;
            case Choice::Cancel:
                d.ui->cmdOK->click();
                break;
            case Choice::Show:
                d.ui->cmdShow->click();
                break;
            }
        });
        w->ui->cmdRezDelete->click();
        EXPECT_EQ(deleted(1), 0);
        EXPECT_EQ(deleted(9), c.nineDeleted);
        EXPECT_EQ(shown.size() > windowsBefore, c.listShown);
        if (c.listShown) {
            auto *list = qobject_cast<FrmSearchandDisplay *>(shown.last().data());
            ASSERT_TRUE(list);
            EXPECT_EQ(list->resultModel().rowCount(), 1);
            EXPECT_TRUE(listed(*list, 2));
        }
    }
    EXPECT_EQ(appContext().MarkedRecipes, QStringLiteral("9"));
}

// An import going again, with links of every kind: the dialog names the recipes outside that
// use a marked one (in the order found), then the kept-back chains inside the selection, then
// the marked menu courses; everything else marked goes, and nothing linked does.
TEST_F(RecipeActionWindows, DeletingAnImportKeepsBackWhatIsStillLinked)
{
    QStringList all;
    for (qint32 id = 201; id <= 222; ++id) {
        recipe(id, QStringLiteral("Importrezept %1").arg(id));
        all << QString::number(id);
    }
    qint32 no = 10;
    const auto uses = [&](qint32 by, qint32 used) {
        sql(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,No,ZutText,ZutRezept,ZutBLSID) VALUES "
                           "(%1,%2,'Grundrezept',-1,%3)")
                .arg(by)
                .arg(no++)
                .arg(used));
    };
    // Outside (unmarked 220..222): 203 is used by 221 and 220, 207 by 220 again.
    uses(221, 203);
    uses(220, 203);
    uses(220, 207);
    // Inside: 202 <- 204 <- 210, and 210 is a menu course; 205 <- 203, 206 <- 205; 208 <- 209
    // (both free); 212 uses itself; 211 stands in two menus.
    uses(204, 202);
    uses(210, 204);
    uses(203, 205);
    uses(205, 206);
    uses(209, 208);
    uses(212, 212);
    for (const auto &[menu, course] :
        std::initializer_list<std::pair<int, int>> {{1, 211}, {2, 210}, {3, 211}})
        sql(QStringLiteral(
            "INSERT INTO T_MENU_GANG (MenuID,GangNr,RezID,WeinID) VALUES (%1,1,%2,0)")
                .arg(menu)
                .arg(course));
    FrmSearchandDisplay *w = showImport(all);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->resultModel().rowCount(), 22);
    // The user clicks the first recipe and Ctrl-clicks the others of the import.
    QTreeView *list = w->ui->lbrez;
    for (qint32 id = 201; id <= 212; ++id) {
        const QModelIndex index
            = w->resultModel().index(w->resultModel().rowOfKey(QStringLiteral("R%1").arg(id)), 0);
        ASSERT_TRUE(index.isValid()) << id;
        list->scrollTo(index);
        const QPointF at = list->visualRect(index).center();
        const Qt::KeyboardModifiers mods = id == 201 ? Qt::NoModifier : Qt::ControlModifier;
        QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at),
            Qt::LeftButton, Qt::LeftButton, mods);
        QApplication::sendEvent(list->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at),
            Qt::LeftButton, Qt::NoButton, mods);
        QApplication::sendEvent(list->viewport(), &release);
    }
    ASSERT_EQ(list->selectionModel()->selectedRows().size(), 12);
    QString named;
    QString status;
    onNextDialog<FrmRecipeDel>([](FrmRecipeDel &d) { d.ui->cmdOK->click(); });
    onNextDialog<FrmDeleteRecipe>([&](FrmDeleteRecipe &d) {
        named = d.LinkedList;
        status = d.ui->lblStatus->text();
        d.ui->optMode_1->click();
        d.ui->cmdOK->click();
    });
    w->ui->cmdRezDelete->click();
    // Kept back: 203, 207 (outside users), 210, 211 (menus), 204, 202 (chain from 210), 205,
    // 206 (chain from 203); each chain link names the kept-back recipe that uses it.
    EXPECT_EQ(named.toStdString(), "220,221,210,204,203,205,211,210");
    EXPECT_EQ(status,
        QStringLiteral("8 von 12 Rezepten konnten aufgrund von Verknüpfungen (Rezept als "
                       "Zutat/Bestandteil eines Menüs) nicht gelöscht werden."));
    QList<qint32> gone;
    for (qint32 id = 201; id <= 222; ++id)
        if (deleted(id) == -1)
            gone << id;
    EXPECT_EQ(gone, QList<qint32>({201, 208, 209, 212}));
    QStringList titles;
    for (const search::ResultListItem &item : w->resultModel().items())
        titles << item.text;
    EXPECT_EQ(titles.size(), 18);
    for (qint32 id : gone)
        EXPECT_FALSE(listed(*w, id)) << id;
}

// The parent menu on a recipe window: a parent is assigned by id (refusing the recipe's own
// descendants), saved, read back, and dissolved again; the children are listed.
TEST_F(RecipeActionWindows, AssignsAndDissolvesAParent)
{
    editor::ui::FrmMenuData *soup = openRecipe(3);
    ASSERT_TRUE(soup);
    // Recipe 4 is a child of 3: it cannot become its parent.
    user.answerText(QStringLiteral("4")).answer(vbOK);
    shell::ui::HideParentRecipeCreateRelationship_Click(*soup);
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("Kind-Rezept")));
    EXPECT_EQ(soup->Recipe().rezparent(), 0);

    user.answerText(QStringLiteral("5 (Suppe)")).answer(vbNo);
    shell::ui::HideParentRecipeCreateRelationship_Click(*soup);
    EXPECT_EQ(soup->Recipe().rezparent(), 0);
    user.answerText(QStringLiteral("5 (Suppe)")).answer(vbYes);
    shell::ui::HideParentRecipeCreateRelationship_Click(*soup);
    EXPECT_EQ(user.last().text,
        QStringLiteral("Soll die Beziehung zum Elternrezept \"Kartoffelsuppe\" wirklich "
                       "hergestellt werden?"));
    EXPECT_EQ(soup->Recipe().rezparent(), 5);
    EXPECT_TRUE(soup->Recipe().Save()) << soup->Recipe().LastErrorText().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT RezParent FROM T_REZ_KOPF WHERE ID=3")), 5);

    // Its children in a new result window, titled after the recipe.
    shell::ui::HideParentRecipeShowChild_Click(*soup);
    ASSERT_FALSE(shown.isEmpty());
    auto *children = qobject_cast<FrmSearchandDisplay *>(shown.last().data());
    ASSERT_TRUE(children);
    EXPECT_EQ(children->resultModel().rowCount(), 1);
    EXPECT_TRUE(listed(*children, 4));

    user.answer(vbYes);
    shell::ui::HideParentRecipeDeleteRelationship_Click(*soup);
    EXPECT_EQ(soup->Recipe().rezparent(), 0);
    EXPECT_TRUE(soup->Recipe().Save());
    ClRecipe reloaded;
    ASSERT_TRUE(reloaded.LoadByID(3, 1, true));
    EXPECT_EQ(reloaded.rezparent(), 0);

    // A typed id without a recipe is named.
    user.answerText(QStringLiteral("777")).answer(vbOK);
    shell::ui::HideParentRecipeCreateRelationship_Click(*soup);
    EXPECT_EQ(
        user.last().text, QStringLiteral("Ein Rezept mit der ID 777 konnte nicht gefunden werden"));
}

} // namespace

// Pictures leave through the save dialog, one per recipe with a picture, and the message names
// the folder the user really chose; files named "[id]." come back as the first picture.
TEST_F(RecipeActionWindows, ExportsAndImportsPictures)
{
    recipes::InstallRecipePictureExport();
    const QByteArray png = greenPng(6, 4);
    for (qint32 id : {1, 5}) {
        ClRecipe r;
        ASSERT_TRUE(r.LoadByID(id, 1));
        r.setPicture(1, png);
        ASSERT_TRUE(r.Save());
    }
    const QString chosen = path(QStringLiteral("chosen"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    appContext().MarkedRecipes = QStringLiteral("1,2,5");
    user.answerText(chosen + QStringLiteral("/kuchen.png")).answer(vbOK).cancel().answer(vbOK);
    ASSERT_TRUE(shell::RunMenuCommand(QStringLiteral("HideRecipeActionExpPicture")));
    EXPECT_EQ(user.last().text,
        QStringLiteral("1 Bilder im Verzeichnis %1 erstellt")
            .arg(QDir::toNativeSeparators(chosen)));
    QFile written(chosen + QStringLiteral("/kuchen.png"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), png);

    // Back in as recipe 9's picture: only listed recipes and readable pictures count.
    ASSERT_TRUE(QFile::copy(
        chosen + QStringLiteral("/kuchen.png"), chosen + QStringLiteral("/Crème brûlée [9].png")));
    appContext().MarkedRecipes = QStringLiteral("9,10");
    user.answerText(chosen + QStringLiteral("/kuchen.png")).answer(vbOK);
    ASSERT_TRUE(shell::RunMenuCommand(QStringLiteral("HideRecipeActionImpPicture")));
    EXPECT_TRUE(user.last().text.startsWith(QStringLiteral("1 Bilder importiert.")))
        << user.last().text.toStdString();
    ClRecipe dessert;
    ASSERT_TRUE(dessert.LoadByID(9, 1, true));
    ASSERT_EQ(dessert.PictureCount(), 1);
    EXPECT_EQ(dessert.Picture(1), png);
}

// The picture import takes the same files as the recipe window's picture button: a JPEG, PNG,
// GIF or BMP of at most 20 MBytes. A larger photo or a file of another kind among the chosen
// ones is named in the closing message and leaves its recipe's picture as it was.
TEST_F(RecipeActionWindows, PictureImportRefusesWhatASinglePictureMayNotBe)
{
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::darkYellow);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(photo.save(&buffer, "JPEG"));
    }
    // The same JPEG without its JFIF block, as tools that strip a picture's extras save it.
    const int jfifLength = (uchar(jpeg[4]) << 8) | uchar(jpeg[5]);
    const QByteArray bareJpeg = jpeg.left(2) + jpeg.mid(4 + jfifLength);
    QByteArray xpm;
    {
        QBuffer buffer(&xpm);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(photo.save(&buffer, "XPM"));
    }
    const qint64 limit = 20 * 1024 * 1024;
    const struct {
        qint32 id;
        const char *name;
        QByteArray bytes;
        qint64 size; // the file is filled up to this size (0: as it is)
        bool stored;
    } files[] = {
        {1, "Apfelkuchen [1].png", greenPng(6, 4), 0, true},
        {2, "Gerade noch [2].jpg", jpeg, limit, true},
        {3, "Riesig [3].jpg", jpeg, limit + 1, false},
        {4, "Rezept [4].pdf", QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n"), 0, false},
        {5, "Skizze [5].xpm", xpm, 0, false},
        {6, "Ohne Kopf [6].jpg", bareJpeg, 0, true},
    };
    const QString folder = path(QStringLiteral("Fotos"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto &f : files) {
        QFile file(folder + u'/' + QString::fromUtf8(f.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(f.bytes), f.bytes.size());
        if (f.size > 0) {
            ASSERT_TRUE(file.resize(f.size));
        }
    }
    QHash<qint32, QByteArray> before;
    for (const auto &f : files) {
        ClRecipe r;
        ASSERT_TRUE(r.LoadByID(f.id, 1, true));
        before[f.id] = r.PictureCount() > 0 ? r.Picture(1) : QByteArray();
    }
    appContext().MarkedRecipes = QStringLiteral("1,2,3,4,5,6");
    user.answerText(folder + QStringLiteral("/Apfelkuchen [1].png")).answer(vbOK);
    ASSERT_TRUE(shell::RunMenuCommand(QStringLiteral("HideRecipeActionImpPicture")));
    const QStringList lines = user.last().text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3) << user.last().text.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("3 Bilder importiert.")))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1],
        QStringLiteral("Nicht übernommen (kein Bild im Format JPEG, PNG, GIF oder BMP): Rezept "
                       "[4].pdf, Skizze [5].xpm"));
    EXPECT_EQ(lines[2], QStringLiteral("Nicht übernommen (größer als 20 MBytes): Riesig [3].jpg"));
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        ClRecipe r;
        ASSERT_TRUE(r.LoadByID(f.id, 1, true));
        const QByteArray now = r.PictureCount() > 0 ? r.Picture(1) : QByteArray();
        if (f.stored) {
            EXPECT_EQ(now.size(), f.size > 0 ? f.size : f.bytes.size());
            EXPECT_EQ(now.left(f.bytes.size()), f.bytes);
        } else {
            EXPECT_EQ(now, before[f.id]);
        }
    }
}

namespace {

void snap(QWidget &w, const QString &name)
{
    w.show();
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    w.grab().save(QDir(qEnvironmentVariable("TELLARON_SCREENSHOTS")).filePath(name + ".png"));
}

} // namespace

// Pictures for a look by eye: skipped unless TELLARON_SCREENSHOTS names a folder. Run under a
// real display with "-platform xcb" (and QT_SCALE_FACTOR=2 for 200 %).
TEST_F(RecipeActionWindows, Screenshots)
{
    if (qEnvironmentVariableIsEmpty("TELLARON_SCREENSHOTS"))
        GTEST_SKIP() << "set TELLARON_SCREENSHOTS to a folder to take the pictures";
    auto w = openBook(0);
    mark(*w, {1, 2});
    snap(*w, QStringLiteral("ResultActions"));
    auto bin = openBook(clBook::kRecycleBin);
    snap(*bin, QStringLiteral("RecycleBin"));
    FrmRecipeDel options;
    options.setWindowTitle(QStringLiteral("Es werden jetzt 2 Rezepte gelöscht"));
    snap(options, QStringLiteral("FrmRecipeDel"));
    FrmDeleteRecipe blocked;
    blocked.ui->lblStatus->setText(
        QStringLiteral("1 von 2 Rezepten konnten aufgrund von Verknüpfungen (Rezept als "
                       "Zutat/Bestandteil eines Menüs) nicht gelöscht werden."));
    blocked.ui->optMode_1->click();
    snap(blocked, QStringLiteral("FrmDeleteRecipe"));
}
