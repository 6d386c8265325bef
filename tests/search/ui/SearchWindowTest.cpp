// The search window used as a user would: criteria typed and clicked, the result list and the
// detail pane read back, the feeds other windows use, and the hand-over of marked recipes.
#include "categories/clBook.h"
#include "common/AppContext.h"
#include "common/ProgramGlobals.h"
#include "common/ScriptedAnswerer.h"
#include "common/ui/RecipeWindows.h"
#include "common/ui/WindowHelpers.h"
#include "editor/ui/UserInput.h"
#include "import/ui/FrmMMImport.h"
#include "literature/clLiteratur.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Transaction.h"
#include "recipes/ClRecipe.h"
#include "recipes/GlobalData.h"
#include "recipes/IngredientGridModel.h"
#include "recipes/RecipeHelpers.h"
#include "search/RecipeSearch.h"
#include "search/SearchTestDb.h"
#include "search/ui/FrmSearchandDisplay.h"
#include "search/ui/ResultModels.h"
#include "search/ui/SearchWindowHooks.h"

#include "ui_FrmSearchandDisplay.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTextEdit>
#include <QTreeView>

using namespace interaction;
using search::ui::FrmSearchandDisplay;
using testing_support::ScriptedAnswerer;

namespace {

class SearchWindow : public SearchDb {
protected:
    void SetUp() override
    {
        SearchDb::SetUp();
        factories = recipeWindowFactories();
        settings = programGlobals().Settings;
        programGlobals().Settings.RezSearchType = 2;
        programGlobals().Settings.EditSortModus = 0;
        search::ui::InstallSearchWindow({});
        recipeWindowFactories().showWindow = [this](QWidget *w) {
            shown.append(w);
            w->show();
        };
        ActiveCookbook().Void();
    }
    void TearDown() override
    {
        for (const QPointer<QWidget> &w : std::as_const(shown))
            delete w.data();
        recipeWindowFactories() = factories;
        programGlobals().Settings = settings;
        SearchDb::TearDown();
    }

    // A window as the menu opens it: shown, on the criteria page.
    std::unique_ptr<FrmSearchandDisplay> open()
    {
        auto w = std::make_unique<FrmSearchandDisplay>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1000, 700);
        w->show();
        return w;
    }
    static void type(FrmSearchandDisplay &w, const QString &text)
    {
        w.ui->tbSearchtext->setText(text);
        emit w.ui->tbSearchtext->textEdited(text);
        w.FlushLiveCount();
    }
    static QListWidgetItem *itemOf(QListWidget *list, qint32 id)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toInt() == id)
                return list->item(i);
        return nullptr;
    }
    // Checks a category in the list, showing the categories not activated for entry first
    // when it is one of those.
    static bool checkCategory(FrmSearchandDisplay &w, qint32 id)
    {
        QListWidgetItem *item = itemOf(w.ui->lbCategory, id);
        if (!item) {
            w.ui->chkCatActivated->click();
            item = itemOf(w.ui->lbCategory, id);
        }
        if (!item)
            return false;
        item->setCheckState(Qt::Checked);
        w.FlushLiveCount();
        return true;
    }
    static QStringList keys(const FrmSearchandDisplay &w)
    {
        QStringList out;
        for (const auto &item : w.resultModel().items())
            out << item.key;
        return out;
    }
    // The listed recipe ids in id order, for checks that do not test the sorting.
    static QList<qint32> listed(const FrmSearchandDisplay &w)
    {
        QList<qint32> ids;
        for (int r = 0; r < w.resultModel().rowCount(); ++r)
            ids << w.resultModel().recipeId(r);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    static QStringList titles(const FrmSearchandDisplay &w)
    {
        QStringList out;
        for (int r = 0; r < w.resultModel().rowCount(); ++r)
            out << w.resultModel().index(r, 0).data().toString();
        return out;
    }
    static QString gridCell(const FrmSearchandDisplay &w, int row, int column)
    {
        return w.ingredientModel().index(row, column).data().toString();
    }

    RecipeWindowFactories factories;
    UserSettings settings;
    QList<QPointer<QWidget>> shown;
};

// The user's main path: a title word with an umlaut typed in another case, an ingredient and
// a category, each found and read in the detail pane.
TEST_F(SearchWindow, FindsByTitleIngredientAndCategoryAndShowsTheRecipe)
{
    ScriptedAnswerer user;
    auto w = open();
    EXPECT_EQ(w->property("tag").toString(), QStringLiteral("REZDISPL"));
    EXPECT_FALSE(w->LastRefresh.isValid());
    EXPECT_EQ(w->ui->TabMode->currentIndex(), 0);

    type(*w, QStringLiteral("äPFEL"));
    EXPECT_EQ(w->ui->lblSearchCount->text(), QStringLiteral("2 Rezepte"));
    EXPECT_TRUE(w->ui->tbSearchDefinition->toPlainText().contains(
        QStringLiteral("Suche nach \"äPFEL\" nur im Titel und Menükartentitel")));
    w->ui->cmdSearch->click();
    EXPECT_EQ(w->ui->TabMode->currentIndex(), 1);
    EXPECT_EQ(listed(*w), (QList<qint32> {8, 10}));
    EXPECT_EQ(w->ui->lblAnzahl->text(), QStringLiteral(" (2)"));
    EXPECT_TRUE(w->LastRefresh.isValid());
    // The first entry is shown in the detail pane.
    ASSERT_TRUE(w->DetailRecipe);
    EXPECT_EQ(w->DetailRecipe->id(), w->resultModel().recipeId(0));
    EXPECT_EQ(w->ingredientModel().rowCount(), 1);

    // An ingredient typed in.
    w->ui->TabMode->setCurrentIndex(0);
    w->ClearSearch();
    user.answerText(QStringLiteral("\"Kirschen\" "));
    w->ui->cmdZutAdd->click();
    ASSERT_EQ(w->ui->lbZut->count(), 1);
    EXPECT_EQ(w->ui->lbZut->item(0)->text(), QStringLiteral("Kirschen"));
    w->FlushLiveCount();
    EXPECT_EQ(w->ui->lblSearchCount->text(), QStringLiteral("1 Rezepte"));
    w->ui->cmdSearch->click();
    EXPECT_EQ(keys(*w), QStringList {QStringLiteral("R3")});
    EXPECT_EQ(w->ui->lblZutaten->text(), QStringLiteral("Zutaten: Rote Grütze"));
    // A title is shown as written, never read as markup ("<script>x</script>" would vanish).
    EXPECT_EQ(w->ui->lblZutaten->textFormat(), Qt::PlainText);

    // A category: its check goes to the search.
    w->ui->TabMode->setCurrentIndex(0);
    w->ClearSearch();
    ASSERT_TRUE(checkCategory(*w, 30));
    EXPECT_TRUE(w->ui->tbSearchDefinition->toPlainText().contains(QStringLiteral("Kategorie")));
    w->ui->cmdSearch->click();
    EXPECT_EQ(listed(*w), (QList<qint32> {3, 4, 8}));

    // The detail pane of the second recipe: its lines and its preparation text.
    w->ui->TabMode->setCurrentIndex(0);
    w->ClearSearch();
    type(*w, QStringLiteral("strudel"));
    w->ui->cmdSearch->click();
    ASSERT_EQ(keys(*w), QStringList {QStringLiteral("R2")});
    EXPECT_EQ(w->ingredientModel().rowCount(), 2);
    EXPECT_EQ(gridCell(*w, 0, 2), QStringLiteral("Aepfel, säuerlich"));
    EXPECT_TRUE(w->ui->tbAnweisung->toPlainText().contains(QStringLiteral("Teig dünn ausrollen")));
    EXPECT_TRUE(user.asked().size() == 1);
}

// With "nur Nahrungsmittel" the ingredient comes from the food picker: its name and id, once
// only, and the search finds the lines matched to that food, whatever their text.
TEST_F(SearchWindow, FoodChosenInThePickerFindsTheLinesMatchedToIt)
{
    search::ui::searchWindowHooks() = {};
    QList<std::pair<qint32, QString>> answers = {{500, QStringLiteral("Weizenmehl Type 405")},
        {0, QString()}, {500, QStringLiteral("Mehl")}};
    int asked = 0;
    search::ui::searchWindowHooks().pickFood = [&](QWidget *owner) {
        EXPECT_NE(owner, nullptr);
        return answers.value(asked++);
    };
    auto w = open();
    w->ui->chkBLSOnly->click();
    ASSERT_TRUE(w->ui->chkBLSOnly->isChecked());
    for (int i = 0; i < 3; ++i)
        w->ui->cmdZutAdd->click();
    EXPECT_EQ(asked, 3);
    ASSERT_EQ(w->ui->lbZut->count(), 1);
    EXPECT_EQ(w->ui->lbZut->item(0)->text(), QStringLiteral("Weizenmehl Type 405"));
    EXPECT_EQ(w->ui->lbZut->item(0)->data(Qt::UserRole).toInt(), 500);
    w->FlushLiveCount();
    EXPECT_TRUE(w->ui->tbSearchDefinition->toPlainText().contains(QStringLiteral("[BLS]")));
    w->ui->cmdSearch->click();
    EXPECT_EQ(listed(*w), (QList<qint32> {1, 5}));
    search::ui::searchWindowHooks() = {};
}

// The detail pane shows a line as the recipe window does, with one model: a unit the unit
// table no longer has keeps the name the line carries instead of an empty cell.
TEST_F(SearchWindow, DetailPaneShowsLinesAsTheRecipeWindowDoes)
{
    auto unitRow = db->OpenRecordset(
        QStringLiteral("SELECT ID FROM T_UNIT WHERE ID>0 ORDER BY ID"), dao::dbOpenForwardOnly);
    ASSERT_FALSE(unitRow->EOF());
    const qint32 unit = unitRow->Fields(0).Value().toInt();
    unitRow.reset();
    sql(QStringLiteral("UPDATE T_REZ_ZUTAT SET ZutEinh=%1, ZutAnz=2, ZutVerarbeitung='geschält' "
                       "WHERE ID=2 AND No=1")
            .arg(unit));
    auto w = open();
    type(*w, QStringLiteral("strudel"));
    w->ui->cmdSearch->click();
    ASSERT_TRUE(w->DetailRecipe);
    recipes::IngredientGridModel recipeWindow;
    recipeWindow.setRecipe(w->DetailRecipe.get());
    const QString unitName = gridCell(*w, 0, 1);
    ASSERT_FALSE(unitName.isEmpty());
    const auto sameAsRecipeWindow = [&] {
        ASSERT_EQ(w->ingredientModel().rowCount(), recipeWindow.rowCount());
        for (int r = 0; r < recipeWindow.rowCount(); ++r) {
            SCOPED_TRACE(r);
            for (const int c :
                {recipes::IngredientGridModel::Amount, recipes::IngredientGridModel::Unit})
                EXPECT_EQ(gridCell(*w, r, c), recipeWindow.index(r, c).data().toString());
        }
    };
    sameAsRecipeWindow();
    EXPECT_EQ(gridCell(*w, 0, 2), QStringLiteral("Aepfel, säuerlich; geschält"));

    // The unit leaves the table while the recipe is shown.
    sql(QStringLiteral("DELETE FROM T_UNIT WHERE ID=%1").arg(unit));
    ASSERT_TRUE(recipes::LoadGlobalData());
    EXPECT_EQ(gridCell(*w, 0, 1), unitName);
    sameAsRecipeWindow();
}

// Several words are separated by blanks, as the text box's tooltip says; "Rezepte mit
// Bildern" describes itself and lists the recipes with a picture.
TEST_F(SearchWindow, WordsByBlanksAndRecipesWithPictures)
{
    auto w = open();
    EXPECT_TRUE(w->ui->tbSearchtext->toolTip().contains(QStringLiteral("Leerzeichen")));
    type(*w, QStringLiteral("kartoffel suppe"));
    w->ui->cmdSearch->click();
    EXPECT_EQ(keys(*w), QStringList {QStringLiteral("R5")});

    w->ui->TabMode->setCurrentIndex(0);
    w->ui->chkSpecialPictures->click();
    EXPECT_EQ(w->searchInfoLine(), QStringLiteral("Rezepte mit Bildern"));
    EXPECT_EQ(w->ui->tbSearchDefinition->toPlainText(),
        QStringLiteral("Rezepte in allen Kochbüchern\nSuche nach : Rezepte mit Bildern"));
    EXPECT_FALSE(w->ui->FrameSearchtext->isEnabled());
    EXPECT_EQ(w->SaveSearchData(), QStringLiteral("5,0,6,5"));
    w->ui->cmdSearch->click();
    EXPECT_EQ(keys(*w), (QStringList {QStringLiteral("R1"), QStringLiteral("R3")}));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Rezepte mit Bildern"));
}

// A database fault during the live count shows in the count field and the log, never as a
// question; the real search still reports it.
TEST_F(SearchWindow, LiveCountFaultStaysInTheCountField)
{
    ScriptedAnswerer user;
    auto w = open();
    type(*w, QStringLiteral("Apfel"));
    EXPECT_EQ(w->ui->lblSearchCount->text(), QStringLiteral("4 Rezepte"));
    db->TableDefs().Delete(QStringLiteral("T_REZ_ANWEIS"));
    w->ui->chkSearchFreesearch->click();
    w->FlushLiveCount();
    EXPECT_TRUE(
        w->ui->lblSearchCount->text().startsWith(QStringLiteral("Anzahl nicht ermittelbar")))
        << qPrintable(w->ui->lblSearchCount->text());
    EXPECT_TRUE(w->ui->cmdSearch->isEnabled());
    EXPECT_TRUE(user.asked().isEmpty());

    // Keystrokes in a row wait for one count.
    w->ui->chkSearchFreesearch->click();
    for (const QString &t : {QStringLiteral("A"), QStringLiteral("Ap"), QStringLiteral("Apf")}) {
        w->ui->tbSearchtext->setText(t);
        emit w->ui->tbSearchtext->textEdited(t);
    }
    EXPECT_TRUE(w->LiveCountPending());
    w->FlushLiveCount();
    EXPECT_FALSE(w->LiveCountPending());
    EXPECT_EQ(w->ui->lblSearchCount->text(), QStringLiteral("4 Rezepte"));

    type(*w, QStringLiteral("Zuckerwatte"));
    EXPECT_EQ(
        w->ui->lblSearchCount->text(), QStringLiteral("keine Rezepte mit diesem Suchbegriff !"));
    EXPECT_FALSE(w->ui->cmdSearch->isEnabled());
}

// A search started while the count still waits for the typing pause (Enter right after the
// last key, or a click) is that count too: the same search must not run a second time inside
// the first one's event breaks or right after it (on 100,000 recipes that doubled the wait).
TEST_F(SearchWindow, ASearchStartedBeforeTheCountRunsOnce)
{
    ScriptedAnswerer user;
    const search::SearchHooks kept = search::searchHooks();
    const auto restore = qScopeGuard([&kept] { search::searchHooks() = kept; });
    int runs = 0;
    search::searchHooks().busyPointer = [&runs](bool busy) {
        if (!busy)
            ++runs;
    };
    auto w = open();
    for (const bool byEnter : {true, false}) {
        w->ui->TabMode->setCurrentIndex(0);
        w->ClearSearch();
        testing_support::typeText(w->ui->tbSearchtext, QStringLiteral("äPFEL"));
        ASSERT_TRUE(w->LiveCountPending());
        runs = 0;
        if (byEnter)
            testing_support::pressKey(w->ui->tbSearchtext, Qt::Key_Return);
        else
            w->ui->cmdSearch->click();
        EXPECT_EQ(listed(*w), (QList<qint32> {8, 10})) << byEnter;
        EXPECT_FALSE(w->LiveCountPending()) << byEnter;
        w->FlushLiveCount();
        EXPECT_EQ(runs, 1) << byEnter;
        EXPECT_EQ(w->ui->lblSearchCount->text(), QStringLiteral("2 Rezepte")) << byEnter;
    }
    EXPECT_TRUE(user.asked().isEmpty());

    // A search that fails says so; the count it stood for still words the fault beside the
    // criteria.
    w->ui->TabMode->setCurrentIndex(0);
    db->TableDefs().Delete(QStringLiteral("T_REZ_ANWEIS"));
    w->ui->chkSearchFreesearch->click();
    ASSERT_TRUE(w->LiveCountPending());
    user.answer(vbOK);
    w->ui->cmdSearch->click();
    EXPECT_EQ(user.asked().size(), 1);
    EXPECT_TRUE(w->LiveCountPending());
    w->FlushLiveCount();
    EXPECT_TRUE(
        w->ui->lblSearchCount->text().startsWith(QStringLiteral("Anzahl nicht ermittelbar")))
        << qPrintable(w->ui->lblSearchCount->text());
    EXPECT_EQ(user.asked().size(), 1);
}

// LastRefresh moves only after a search that ran; a failed one is tried again when the window
// becomes active, a successful one only after a data change.
TEST_F(SearchWindow, LastRefreshAndTheRetryOnActivation)
{
    ScriptedAnswerer user;
    auto w = open();
    type(*w, QStringLiteral("Apfel"));
    w->Start();
    ASSERT_TRUE(w->LastRefresh.isValid());
    const QDateTime first = w->LastRefresh;

    // A definition that cannot be read fails with a message.
    w->FixedListMode = true;
    w->setSearchParam(QStringLiteral("5,0,1,kein Text"));
    user.answer(vbOK);
    w->Start();
    EXPECT_EQ(w->LastRefresh, first);
    EXPECT_EQ(user.asked().size(), 1);
    user.answer(vbOK);
    w->Form_Activate(); // tried again
    EXPECT_EQ(user.asked().size(), 2);

    // A good definition: searched once, then not again until the data change.
    w->setSearchParam(QStringLiteral("5,0,1,\"Grütze\""));
    w->Start();
    EXPECT_EQ(keys(*w), (QStringList {QStringLiteral("R4"), QStringLiteral("R3")}));
    const QDateTime searched = w->LastRefresh;
    w->Form_Activate();
    EXPECT_EQ(w->LastRefresh, searched);
    programGlobals().LastDataChange = searched.addSecs(5);
    sql(QStringLiteral("UPDATE T_REZ_KOPF SET RezTitle='Grütze neu' WHERE ID=4"));
    w->Form_Activate();
    EXPECT_TRUE(titles(*w).contains(QStringLiteral("Grütze neu")));
    EXPECT_EQ(user.asked().size(), 2);
}

// Recipes changed or purged after the list was made (by another window, or by emptying the
// recycle bin): the window searches again when it is activated, keeping the recipe it showed;
// a click on a purged recipe makes the list again, and a list that lost every recipe shows
// none and offers no action.
TEST_F(SearchWindow, AListOlderThanTheLastDataChangeIsMadeAgainBeforeItIsShown)
{
    ScriptedAnswerer user;
    const QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    auto w = open();
    auto bin = open();
    {
        FixedClock clock(start);
        type(*w, QStringLiteral("Grütze"));
        w->Start();
        qint32 count = -1;
        bin->SetCookbook(clBook::kRecycleBin, count);
        ASSERT_EQ(count, 1);
    }
    ASSERT_EQ(keys(*w), (QStringList {QStringLiteral("R4"), QStringLiteral("R3")}));
    w->lbrez_ItemClick(1);
    {
        FixedClock clock(start.addSecs(10));
        sql(QStringLiteral("UPDATE T_REZ_KOPF SET RezTitle='Grütze neu' WHERE ID=3"));
        programGlobals().LastDataChange = Clock::Now();
        user.answer(vbYes);
        recipes::EmptyTrash(clBook::kRecycleBin, vbYesNo);
    }
    EXPECT_EQ(programGlobals().LastDataChange, start.addSecs(10));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE ID=7")).toInt(), 0);

    FixedClock later(start.addSecs(20));
    w->Form_Activate();
    EXPECT_TRUE(titles(*w).contains(QStringLiteral("Grütze neu")));
    EXPECT_EQ(w->LastRefresh, start.addSecs(20));
    EXPECT_EQ(w->DetailRecipe->id(), 3); // the recipe shown before the list was made again

    bin->lbrez_ItemClick(0);
    EXPECT_EQ(bin->resultModel().rowCount(), 0);
    EXPECT_FALSE(bin->ui->cmdNewFullEdit_0->isEnabled());
    EXPECT_EQ(bin->DetailRecipe->id(), 0);
}

// The count of the criteria and the list beside it agree after a recipe was deleted and
// the list was made again.
TEST_F(SearchWindow, CountFollowsTheListMadeAgain)
{
    const QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    auto w = open();
    {
        FixedClock clock(start);
        type(*w, QStringLiteral("grütze"));
        EXPECT_EQ(w->ui->lblSearchCount->text(), QStringLiteral("2 Rezepte"));
        w->ui->cmdSearch->click();
    }
    ASSERT_EQ(listed(*w), (QList<qint32> {3, 4}));
    {
        FixedClock clock(start.addSecs(10));
        sql(QStringLiteral("UPDATE T_REZ_KOPF SET FlagDeleted=-1 WHERE ID=4"));
        programGlobals().LastDataChange = Clock::Now();
    }
    FixedClock later(start.addSecs(20));
    w->Form_Activate();
    EXPECT_EQ(listed(*w), QList<qint32> {3});
    EXPECT_EQ(w->ui->lblSearchCount->text(), QStringLiteral("1 Rezepte"));
}

// The hand-over lists: nothing marked and nothing shown gives nothing (never id 0); marked
// entries come in list order; all entries have no length limit.
TEST_F(SearchWindow, MarkedAndAllRecipeIds)
{
    auto w = open();
    w->SetRezListe(QStringLiteral("2,5,1"));
    EXPECT_EQ(w->GetMarkedRecipeIDs(), QString());
    EXPECT_EQ(appContext().MarkedRecipes, QString());

    w->lbrez_ItemClick(1);
    EXPECT_EQ(w->GetMarkedRecipeIDs(), QStringLiteral("2"));
    auto *selection = w->ui->lbrez->selectionModel();
    selection->clearSelection();
    selection->select(
        w->resultModel().index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(
        w->resultModel().index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(w->GetMarkedRecipeIDs(), QStringLiteral("1,5"));
    EXPECT_TRUE(search::ui::RecipeActionList().isNull());

    // 6,000 recipes with five-digit ids: more than 32,500 characters, every one handed over.
    {
        dao::Transaction tx(*db);
        for (int id = 10000; id < 16000; ++id)
            recipe(id, QStringLiteral("Menge %1").arg(id));
        tx.Commit();
    }
    QStringList ids;
    for (int id = 10000; id < 16000; ++id)
        ids << QString::number(id);
    w->SetRezListe(ids.join(u','));
    ASSERT_EQ(w->resultModel().rowCount(), 6000);
    const QString all = w->GetAllRecipeIDs();
    EXPECT_GT(all.size(), 32500);
    EXPECT_EQ(all.split(u',').size(), 6000);
    EXPECT_EQ(appContext().MarkedRecipes, all);
    EXPECT_EQ(search::ui::RecipeActionList().data(), w->ui->lbrez);
}

// "Export" hands the marked recipes with the scaling text, "Export" of all the whole list; the
// buttons are off while nothing opens the export dialog.
TEST_F(SearchWindow, ExportButtonsHandOverMarkedAndAllRecipes)
{
    search::ui::searchWindowHooks() = {};
    {
        auto w = open();
        w->SetRezListe(QStringLiteral("2,5,1"));
        w->showResultPage();
        w->lbrez_ItemClick(0);
        EXPECT_FALSE(w->ui->cmdRezExport->isEnabled());
    }
    QString handedIds, handedScale;
    QStringList handedKeys;
    search::ui::searchWindowHooks().exportRecipes
        = [&](QWidget *, const QString &ids, const QString &scale) {
              handedIds = ids;
              handedScale = scale;
          };
    search::ui::searchWindowHooks().exportResultList
        = [&](QWidget *, const QStringList &keys) { handedKeys = keys; };
    programGlobals().ExportScaleText = QStringLiteral("5,8");
    auto w = open();
    w->SetRezListe(QStringLiteral("2,5,1"));
    w->showResultPage();
    w->lbrez_ItemClick(0);
    auto *selection = w->ui->lbrez->selectionModel();
    selection->clearSelection();
    for (int row : {0, 2})
        selection->select(w->resultModel().index(row, 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(w->ui->cmdRezExport->isEnabled());
    w->ui->cmdRezExport->click();
    EXPECT_EQ(handedIds, QStringLiteral("1,5"));
    EXPECT_EQ(handedScale, QStringLiteral("5,8"));
    w->ui->cmdAllExport->click();
    EXPECT_EQ(handedKeys, keys(*w));
    EXPECT_EQ(handedKeys.size(), 3);
    search::ui::searchWindowHooks() = {};
    programGlobals().ExportScaleText.clear();
}

TEST_F(SearchWindow, GalleryStartsAtTheShownRecipeAndShowsTheOneChosen)
{
    search::ui::searchWindowHooks() = {};
    {
        auto w = open();
        w->SetRezListe(QStringLiteral("2,5,1"));
        w->showResultPage();
        EXPECT_FALSE(w->ui->cmdGalerie->isEnabled());
    }
    QStringList handedKeys, handedTexts;
    QString handedStart;
    QString answer;
    search::ui::searchWindowHooks().showGallery
        = [&](QWidget *, const QStringList &k, const QStringList &t, const QString &start) {
              handedKeys = k;
              handedTexts = t;
              handedStart = start;
              return answer;
          };
    auto w = open();
    w->SetRezListe(QStringLiteral("2,5,1"));
    w->showResultPage();
    w->lbrez_ItemClick(1);
    const qint32 shownId = w->DetailRecipe->id();
    ASSERT_TRUE(w->ui->cmdGalerie->isEnabled());
    answer = keys(*w).at(2);
    w->ui->cmdGalerie->click();
    EXPECT_EQ(handedKeys, keys(*w));
    EXPECT_EQ(handedTexts.size(), 3);
    EXPECT_EQ(handedStart, u'R' + QString::number(shownId));
    EXPECT_EQ(u'R' + QString::number(w->DetailRecipe->id()), answer);
    EXPECT_EQ(w->ui->lbrez->currentIndex().row(), 2);
    // Closed without a choice: the shown recipe stays.
    answer.clear();
    w->ui->cmdGalerie->click();
    EXPECT_EQ(w->ui->lbrez->currentIndex().row(), 2);
    search::ui::searchWindowHooks() = {};
}

// The order is the title and then the id; the list is a model, so a given list refills it.
TEST_F(SearchWindow, GivenListSortedByTitleThenId)
{
    recipe(21, QStringLiteral("Apfelkuchen"));
    recipe(20, QStringLiteral("Apfelkuchen"));
    auto w = open();
    w->SetRezListe(QStringLiteral("21,7,1,20"));
    w->showResultPage();
    EXPECT_TRUE(w->FixedListMode);
    EXPECT_EQ(w->scopeBookID(), -99);
    EXPECT_EQ(keys(*w),
        (QStringList {QStringLiteral("R1"), QStringLiteral("R20"), QStringLiteral("R21"),
            QStringLiteral("R7")}));
    // The criteria page cannot be opened for a given list; F5 and the refresh repeat the list.
    w->ui->TabMode->setCurrentIndex(0);
    EXPECT_EQ(w->ui->TabMode->currentIndex(), 1);
    sql(QStringLiteral("DELETE FROM T_REZ_KOPF WHERE ID=20"));
    w->ui->cmdRefresh->click();
    EXPECT_EQ(w->resultModel().rowCount(), 3);

    // A list without an existing recipe closes the window without a message.
    ScriptedAnswerer user;
    auto other = open();
    QPointer<FrmSearchandDisplay> watch(other.get());
    other->SetRezListe(QStringLiteral("999"));
    EXPECT_TRUE(other->isUnloaded());
    EXPECT_TRUE(user.asked().isEmpty());
}

// The source list names each source by the title line the export and the cell tips use.
TEST_F(SearchWindow, SourceListShowsTitleLines)
{
    sql(QStringLiteral("INSERT INTO T_ADRESSE (ID,AliasID,ParentID,Name,AdrType) VALUES "
                       "(800,0,0,'Backverlag',64)"));
    sql(QStringLiteral("UPDATE T_LITERATUR SET AusgabeNr='5' WHERE QuelleID=9"));
    auto w = open();
    QStringList texts;
    for (int i = 0; i < w->ui->lbLiteratur->count(); ++i) {
        const qint32 id = w->ui->lbLiteratur->itemData(i).toInt();
        texts << w->ui->lbLiteratur->itemText(i);
        EXPECT_EQ(w->ui->lbLiteratur->itemText(i), literature::SourceTitleText(*db, id, 0));
    }
    EXPECT_EQ(texts,
        (QStringList {QStringLiteral("Backbuch (Backverlag), 2000"),
            QStringLiteral("Desserts, 2000/5"), QStringLiteral("Suppen (Backverlag), 2000"),
            QStringLiteral("Ungenutzt, 2000")}));
    EXPECT_EQ(w->ui->lbLiteratur->currentIndex(), -1);
}

// The recycle bin keeps its restrictions when another entry is shown; an empty cookbook says
// so and closes the window.
TEST_F(SearchWindow, RecycleBinAndEmptyCookbook)
{
    auto w = open();
    qint32 count = -1;
    w->SetCookbook(clBook::kRecycleBin, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(keys(*w), QStringList {QStringLiteral("R7")});
    EXPECT_EQ(w->ui->cmdNewFullEdit_0->text(), QStringLiteral("&Un-Löschen"));
    w->lbrez_ItemClick(0);
    EXPECT_EQ(w->ui->cmdNewFullEdit_0->text(), QStringLiteral("&Un-Löschen"));
    EXPECT_FALSE(w->ui->cmdNewFullEdit_1->isEnabled());
    EXPECT_FALSE(w->ui->cmdAllExport->isEnabled());

    ScriptedAnswerer user;
    user.answer(vbOK);
    sql(QStringLiteral("INSERT INTO T_BUCH (ID,BuchTitel) VALUES (4,'Leer')"));
    auto empty = open();
    empty->SetCookbook(4, count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(empty->isUnloaded());
    EXPECT_EQ(user.last().text,
        QStringLiteral("Es gibt in diesem Kochbuch keine darzustellenden Rezepte"));
}

// A reset later on lists the cookbooks as they are then: here the recycle bin has emptied.
TEST_F(SearchWindow, ResetAfterTheOpeningListsCurrentCookbooks)
{
    auto hasRecycleBin = [](const FrmSearchandDisplay &w) {
        return w.ui->lbCookbook->findData(clBook::kRecycleBin) >= 0;
    };
    auto w = open();
    ASSERT_TRUE(hasRecycleBin(*w));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    sql(QStringLiteral("UPDATE T_REZ_KOPF SET FlagDeleted=0 WHERE FlagDeleted<>0"));
    qint32 count = -1;
    w->SetCookbook(clBook::kBaseBook, count);
    EXPECT_GT(count, 0);
    EXPECT_FALSE(hasRecycleBin(*w));
}

// A window opened on all recipes counts the recycle bin only once its criteria page shows; its
// cookbook list is then the one of a window opened on the criteria page. A window not shown
// yet finds the recycle bin when it is asked for.
TEST_F(SearchWindow, CookbookListCompleteOnceTheCriteriaPageShows)
{
    auto entries = [](const FrmSearchandDisplay &w) {
        QStringList out;
        for (int i = 0; i < w.ui->lbCookbook->count(); ++i)
            out << w.ui->lbCookbook->itemText(i) + u'=' + w.ui->lbCookbook->itemData(i).toString();
        return out;
    };
    auto unshown = [] {
        auto w = std::make_unique<FrmSearchandDisplay>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1000, 700);
        return w;
    };
    auto menu = open();
    ASSERT_GE(menu->ui->lbCookbook->findData(clBook::kRecycleBin), 0);
    auto all = unshown();
    all->SetSearch_All();
    all->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(all->ui->TabMode->currentIndex(), 1);
    all->ui->TabMode->setCurrentIndex(0);
    EXPECT_EQ(entries(*all), entries(*menu));
    EXPECT_EQ(all->ui->lbCookbook->currentData().toInt(), clBook::kBaseBook);

    auto bin = unshown();
    qint32 count = -1;
    bin->SetCookbook(clBook::kRecycleBin, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(bin->ui->lbCookbook->currentData().toInt(), clBook::kRecycleBin);
    EXPECT_EQ(entries(*bin), entries(*menu));
}

// The import run's own time finds its entry, whatever the list's text looks like.
TEST_F(SearchWindow, ImportDateComparesTimes)
{
    auto w = open();
    w->SetImportDate(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    EXPECT_EQ(keys(*w), (QStringList {QStringLiteral("R2"), QStringLiteral("R3")}));
    EXPECT_TRUE(w->ui->chkImportDate->isChecked());
    EXPECT_FALSE(w->FixedListMode);
}

// A stored text the reader cannot make sense of shows what can be read, and the next entry
// still shows.
TEST_F(SearchWindow, BrokenPreparationTextShowsWhatCanBeRead)
{
    sql(QStringLiteral(
        "UPDATE T_REZ_ANWEIS SET AnwText='{\\rtf1\\ansi{\\b Teig' WHERE ID=2 AND No=1"));
    sql(QStringLiteral(
        "UPDATE T_REZ_ANWEIS SET AnwText='{\\rtf1 \\bin999999 xx' WHERE ID=2 AND No=2"));
    auto w = open();
    w->SetRezListe(QStringLiteral("2,5"));
    w->lbrez_ItemClick(0);
    EXPECT_EQ(w->DetailRecipe->id(), 2);
    EXPECT_TRUE(w->ui->tbAnweisung->toPlainText().contains(QStringLiteral("Teig")))
        << qPrintable(w->ui->tbAnweisung->toPlainText());
    w->lbrez_ItemClick(1);
    EXPECT_TRUE(w->ui->tbAnweisung->toPlainText().contains(QStringLiteral("Kartoffeln schälen")));
}

// The page layout: simple search on a wide window puts the result beside the criteria;
// detailed search never does.
TEST_F(SearchWindow, ResultBesideTheCriteriaOnWideWindows)
{
    auto w = open();
    w->ui->OptSuche_0->click();
    w->resize(TwipsToPixels(14000), TwipsToPixels(11000));
    QApplication::processEvents();
    w->TabMode_Click();
    EXPECT_TRUE(w->showResultBeside());
    EXPECT_TRUE(w->ui->picOptions_1->isVisible());
    EXPECT_TRUE(w->ui->picOptions_0->isVisible());
    w->ui->OptSuche_2->click();
    EXPECT_FALSE(w->showResultBeside());
    EXPECT_FALSE(w->ui->picOptions_1->isVisible());
    EXPECT_EQ(programGlobals().Settings.RezSearchType, 2);
}

// After a search the cook goes back to the criteria by the tab "Suchen": the tab strip has
// its height and a click on the tab shows the criteria page again.
TEST_F(SearchWindow, TabStripLeadsBackToTheCriteria)
{
    auto w = open();
    w->ui->OptSuche_2->click();
    type(*w, QStringLiteral("apfel"));
    w->ui->cmdSearch->click();
    QApplication::processEvents();
    ASSERT_EQ(w->ui->TabMode->currentIndex(), 1);
    ASSERT_FALSE(w->ui->picOptions_0->isVisible());

    // The click goes to whatever lies where the tab is drawn.
    QTabBar *tabs = w->ui->TabMode;
    const QPoint where = tabs->mapTo(w.get(), tabs->tabRect(0).center());
    QWidget *target = w->childAt(where);
    ASSERT_NE(target, nullptr);
    testing_support::clickAt(target, target->mapFrom(w.get(), where));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(w->ui->picOptions_0->isVisible());
    EXPECT_EQ(w->ui->tbSearchtext->text(), QStringLiteral("apfel"));
}

// "Nur Haupt-Kategorien (Suche)" can be clicked once the criteria are described, and a
// click narrows the category to the recipes whose main category it is.
TEST_F(SearchWindow, MainCategoryOnlyCanBeChosen)
{
    auto w = open();
    w->ui->OptSuche_1->click();
    ASSERT_TRUE(checkCategory(*w, 30));
    EXPECT_EQ(w->ui->lblSearchCount->text(), QStringLiteral("3 Rezepte"));

    QCheckBox *mainOnly = w->ui->chkCatMain;
    testing_support::clickAt(mainOnly, mainOnly->rect().center());
    w->FlushLiveCount();
    EXPECT_TRUE(mainOnly->isChecked());
    EXPECT_TRUE(w->SaveSearchData().endsWith(QStringLiteral(",2002,1")));
    EXPECT_EQ(w->ui->lblSearchCount->text(), QStringLiteral("2 Rezepte"));
    w->ui->cmdSearch->click();
    EXPECT_EQ(listed(*w), (QList<qint32> {3, 4}));

    // A special search greys the category frame; going back makes the box usable again.
    w->ui->TabMode->setCurrentIndex(0);
    w->ui->OptSuche_2->click();
    w->ui->chkSpecialGeneric->click();
    EXPECT_FALSE(mainOnly->isEnabled());
    w->ui->optNoSpecial->click();
    EXPECT_TRUE(mainOnly->isEnabled());
}

// Extended search beside the result: the two criteria columns keep their full width, so no
// caption of the category options is cut off under the result page.
TEST_F(SearchWindow, ExtendedCriteriaBesideTheResultAreNotCut)
{
    auto w = open();
    w->ui->OptSuche_1->click();
    w->resize(1600, 1100);
    QApplication::processEvents();
    ASSERT_TRUE(w->showResultBeside());
    const QWidget *viewport = w->ui->criteriaScroll->viewport();
    for (const QWidget *box :
        {static_cast<QWidget *>(w->ui->chkCatAlle), static_cast<QWidget *>(w->ui->chkCatActivated),
            static_cast<QWidget *>(w->ui->chkBLSOnly), static_cast<QWidget *>(w->ui->cmdZutDel)}) {
        const QRect place(box->mapTo(viewport, QPoint()), box->size());
        EXPECT_GE(box->width(), box->sizeHint().width()) << box->objectName().toStdString();
        EXPECT_TRUE(viewport->rect().contains(place)) << box->objectName().toStdString();
    }
}

// Opened at an old narrow width the window widens until its criteria columns fit, as far as
// the screen allows; the live count stays in sight below the scrolling criteria; and a window
// made smaller than 12150 x 10020 twips snaps back to that size, as far as the screen has room
// (its content scrolls where the screen has less), its buttons reachable.
TEST_F(SearchWindow, CriteriaFitTheWindowAndTheCountStaysInSight)
{
    auto w = std::make_unique<FrmSearchandDisplay>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(648, 510);
    w->show();
    QApplication::processEvents();
    const int screenWidth = w->screen()->availableGeometry().width();
    const auto fits = [&] {
        return w->ui->criteriaScroll->viewport()->width()
            >= w->ui->criteriaContents->sizeHint().width()
            || w->frameGeometry().width() >= screenWidth;
    };
    EXPECT_TRUE(fits()) << w->width();
    w->ui->OptSuche_0->click();
    w->resize(400, 510);
    w->ui->OptSuche_1->click();
    QApplication::processEvents();
    EXPECT_TRUE(fits()) << w->width();

    EXPECT_FALSE(w->ui->criteriaScroll->isAncestorOf(w->ui->lblSearchCount));
    EXPECT_TRUE(w->ui->bottomEdge->isAncestorOf(w->ui->lblSearchCount));
    type(*w, QStringLiteral("kuchen"));
    EXPECT_TRUE(w->ui->lblSearchCount->isVisible());
    EXPECT_TRUE(w->ui->lblSearchCount->text().endsWith(QStringLiteral(" Rezepte")))
        << w->ui->lblSearchCount->text().toStdString();
    // The longest usual count shows on one line: it was wrapped into three lines of a row one
    // line high, its first and last line cut.
    type(*w, QStringLiteral("Zuckerwatte"));
    QApplication::processEvents();
    const QLabel *count = w->ui->lblSearchCount;
    EXPECT_LE(count->fontMetrics().horizontalAdvance(count->text()), count->contentsRect().width())
        << count->text().toStdString();

    w->resize(400, 300);
    QApplication::processEvents();
    EXPECT_EQ(w->size(),
        QSize(TwipsToPixels(12150), TwipsToPixels(10020))
            .boundedTo(w->screen()->availableGeometry().size()));
    auto *scroll = w->findChild<QScrollArea *>(QStringLiteral("contentScroll"));
    ASSERT_NE(scroll, nullptr);
    scroll->ensureWidgetVisible(w->ui->cmdSearch);
    const QRect button(
        w->ui->cmdSearch->mapTo(scroll->viewport(), QPoint()), w->ui->cmdSearch->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(button));
}

// The ways in: ShowRecipeList with a list (category manager, unit window, import result),
// the whole active cookbook, and a Meal-Master import found again by the window.
TEST_F(SearchWindow, OpenedThroughShowRecipeListAndAfterAnImport)
{
    ScriptedAnswerer user;
    bool newWindow = true;
    QWidget *window = nullptr;
    QWidget *list = ShowRecipeList(QStringLiteral("3,4"), 0, QStringLiteral("Kategorie"),
        QStringLiteral("5,0,2,30"), newWindow, window);
    auto *w = qobject_cast<FrmSearchandDisplay *>(list);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ui->TabMode->currentIndex(), 1);
    EXPECT_EQ(keys(*w), (QStringList {QStringLiteral("R4"), QStringLiteral("R3")}));

    newWindow = true;
    window = nullptr;
    auto *all = qobject_cast<FrmSearchandDisplay *>(
        ShowRecipeList(QString(), 0, QString(), QString(), newWindow, window));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->resultModel().rowCount(), 9); // not deleted, templates included

    // A Meal-Master file imported, then found by a title word, an ingredient and a category.
    const qint32 before = shown.size();
    ASSERT_TRUE(import::ui::ImportFileUnattended(
        nullptr, QStringLiteral(TELLARON_FIXTURES "/import/mm-cp850.mmf"), 0));
    EXPECT_EQ(shown.size(), before + 1); // the import result's list
    auto s = open();
    type(*s, QStringLiteral("RÄUCHERLACHS"));
    s->ui->cmdSearch->click();
    ASSERT_EQ(titles(*s), QStringList {QStringLiteral("Smørrebrød mit Räucherlachs")});
    EXPECT_TRUE(s->ui->tbAnweisung->toPlainText().contains(QStringLiteral("Aquavit")));
    s->ui->TabMode->setCurrentIndex(0);
    s->ClearSearch();
    user.answerText(QStringLiteral("meerrettich"));
    s->ui->cmdZutAdd->click();
    s->ui->cmdSearch->click();
    EXPECT_EQ(titles(*s), QStringList {QStringLiteral("Smørrebrød mit Räucherlachs")});
}

} // namespace

// The window's list takes a search's rows as they are: every row reads as the item the result
// list makes of it (texts, marks, keys, ids), and the list asked for its items or changed holds
// the same items.
TEST_F(SearchWindow, TakenRowsReadAsTheResultListItems)
{
    recipe(20, QStringLiteral("Süßes \U0001D11E Gebäck"), QStringLiteral("RezParent=9"));
    recipe(21, QStringLiteral("\uFEFFMit Markierung"));
    struct Case {
        const char *definition;
        bool byTitle;
        int skip; // rows taken off with FindNext first
    };
    const Case cases[] = {{"5,0", true, 0}, {"5,0", false, 0}, {"5,0", true, 2},
        {"5,0,1,\"grütze\"", true, 0}, {"5,0,1,\"apfel\"", false, 1}, {"5,0,1005", true, 0}};
    auto fill = [&](const Case &c, search::ui::ResultListModel &items,
                    search::ui::ResultListModel &taken) {
        search::RecipeSearch a(*db), b(*db);
        for (search::RecipeSearch *s : {&a, &b}) {
            bool noCriteria = false;
            ASSERT_GT(
                s->FindFirst(QString::fromUtf8(c.definition), 0, c.byTitle ? 0 : 1, noCriteria), 0);
            search::ResultRow row;
            for (int i = 0; i < c.skip; ++i)
                s->FindNext(row);
        }
        search::ResultList list;
        ASSERT_TRUE(a.FindFillList(list, c.byTitle, false));
        search::ResultRows rows;
        ASSERT_TRUE(b.FindFillRows(rows, c.byTitle));
        items.setItems(list.takeItems());
        taken.setRows(std::move(rows));
    };
    auto itemKeys = [](const search::ui::ResultListModel &model) {
        QStringList out;
        for (const auto &item : model.items())
            out << item.key.toString() + u'|' + item.text + u'|' + item.subItems.join(u'|');
        return out;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.definition);
        SCOPED_TRACE(c.skip);
        search::ui::ResultListModel items, taken;
        fill(c, items, taken);
        ASSERT_GT(items.rowCount(), 0);
        ASSERT_EQ(taken.rowCount(), items.rowCount());
        for (int r = 0; r < items.rowCount(); ++r) {
            for (int col = 0; col < 3; ++col)
                for (int role :
                    {int(Qt::DisplayRole), int(Qt::UserRole), int(Qt::TextAlignmentRole)})
                    EXPECT_EQ(taken.index(r, col).data(role), items.index(r, col).data(role))
                        << r << ' ' << col << ' ' << role;
            EXPECT_EQ(taken.recipeId(r), items.recipeId(r));
            EXPECT_EQ(taken.rowOfKey(items.index(r, 0).data(Qt::UserRole).toString()), r);
        }
        EXPECT_EQ(taken.rowOfKey(QStringLiteral("R999")), -1);
        EXPECT_EQ(itemKeys(taken), itemKeys(items));
        EXPECT_EQ(taken.rowCount(), items.rowCount());

        // Changed before its items were asked for.
        search::ui::ResultListModel items2, taken2;
        fill(c, items2, taken2);
        const QString first = items2.index(0, 0).data(Qt::UserRole).toString();
        EXPECT_EQ(taken2.removeKeys({first, QStringLiteral("R999")}),
            items2.removeKeys({first, QStringLiteral("R999")}));
        const search::ResultListItem added {
            QStringLiteral("R30"), QStringLiteral("Neu"), {QString(), QString()}};
        EXPECT_TRUE(taken2.append(added));
        EXPECT_TRUE(items2.append(added));
        EXPECT_FALSE(taken2.append(added));
        EXPECT_EQ(itemKeys(taken2), itemKeys(items2));
        EXPECT_EQ(taken2.rowOfKey(QStringLiteral("R30")), taken2.rowCount() - 1);
    }
    // A title with umlauts and a character beyond the first plane reads back whole.
    search::ui::ResultListModel items, taken;
    fill(cases[0], items, taken);
    const int row = taken.rowOfKey(QStringLiteral("R20"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(taken.index(row, 0).data().toString(), QStringLiteral("Süßes \U0001D11E Gebäck"));
    EXPECT_EQ(taken.index(row, 1).data().toString(), QStringLiteral(">"));
    // A byte order mark at the start of a title is part of it, as a single read gives it.
    EXPECT_EQ(taken.index(taken.rowOfKey(QStringLiteral("R21")), 0).data().toString(),
        QStringLiteral("\uFEFFMit Markierung"));
}
