// The search window: a criteria page that describes the search and counts its hits while the
// user sets it up, and a result page with the result list and a detail pane of the chosen
// recipe. Several can be open at once; every one carries the tag "REZDISPL". Other windows
// feed it through SetCookbook, SetSearch_All, SetRezListe, SetImportDate and SearchParam.
#pragma once

#include "common/DataChanges.h"
#include "common/ui/RecipeWindows.h"
#include "search/ui/SearchWindowHooks.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

namespace Ui {
class FrmSearchandDisplay;
}

class ClRecipe;
class QAbstractItemView;
class QListWidget;
class QListWidgetItem;
class QRadioButton;
class QTimer;

namespace search {
struct SearchPageState;
struct DefinitionToken;
} // namespace search

namespace recipes {
class IngredientGridModel;
}

namespace search::ui {

class ResultListModel;

// The result list the last GetAllRecipeIDs handed over (RecipeActionList); null when the
// hand-over holds marked recipes.
QPointer<QAbstractItemView> &RecipeActionList();

class FrmSearchandDisplay : public QWidget, public RecipeListWindow {
    Q_OBJECT
    // A recipe window opened from here sets it after a save (its opener protocol).
    Q_PROPERTY(QDateTime LastRefresh MEMBER LastRefresh)
public:
    explicit FrmSearchandDisplay(QWidget *parent = nullptr);
    ~FrmSearchandDisplay() override;

    // ---- life cycle and search run ----
    void Start();
    void cmdSearch_Click() { Start(); }
    void cmdRefresh_Click();
    // Append one recipe to the list (public members of the window that nothing calls).
    void FillRezItem(ClRecipe &recipe);
    void FillRezDetail(qint32 recipeID);
    void Form_Activate();
    // A recipe window opened from here saved its recipe: the list and the detail pane show
    // the data as stored now (a window that has not searched yet only counts as current).
    Q_INVOKABLE void RefreshAsCurrent();
    void chkSearchCheck_Click();
    void chkSort_Click(int index);
    void chkDispGross_Click();

    // ---- criteria page ----
    void TabMode_Click();
    void OptSuche_Click(int index);
    void ClearSearch();
    void cmdClear_Click();
    void tbSearchtext_LostFocus();
    void chkNummern_Click();
    void chkImportDate_Click();
    void chkImportTyp_Click();
    void RefreshSearchCat();
    void lbCategory_Click(QListWidgetItem *item);
    void cmdCatNo_Click();
    void cmdLandunsel_Click();
    void cmdToolUnsel_Click();
    void chkCatOwn_Click();
    void chkCatActivated_Click();
    void chkCatMain_Click();
    void cmdZutAdd_Click();
    void cmdZutDel_Click();
    void chkBLSOnly_Click();
    void chkZutAlle_Click();
    void chkZutNicht_Click();
    void FillLanguageList();

    // ---- description and live count ----
    QString SaveSearchData();
    void SearchCriteriaChanged();
    void UpdateSearchInfo();
    // Runs a live count that waits for its short pause at once (tests and the bench).
    void FlushLiveCount();
    bool LiveCountPending() const;

    // ---- saved searches ----
    // Refills lbTemplate (once the criteria lists are filled); with loadDefault the default
    // search is applied too.
    void RefreshTemplateList(bool loadDefault);
    // Puts saved search id back into the criteria controls.
    void LoadSearchTemplate(qint32 id);
    void lbTemplate_Click();
    void lbTemplate_dblClick();
    void lbTemplate_KeyUp(int keyCode, Qt::KeyboardModifiers shift);
    void cmdSave_Click();
    void cmdSearchTemplateOK_Click();
    void cmdSearchTemplateDefault_Click();
    void cmdSearchNoDefault_Click();

    // ---- result list and detail pane ----
    // Shows the recipe of a row (-1: nothing) in the detail pane.
    void lbrez_ItemClick(int row);
    // The picture gallery over the result list; the picture chosen becomes the shown recipe.
    void cmdGalerie_Click();
    void lbrez_dblClick();
    // Type-ahead: a printable key opens the small search box; true when the key was taken.
    bool lbrez_KeyPress(QChar key);
    void cmdNewFullEdit_Click(int index);
    // The result actions on the marked recipes ("Löschen", "Management") and on all listed
    // recipes ("Management" of "Alle").
    void cmdRezDelete_Click();
    void cmdMarkedManagement_Click();
    void cmdAction_Click();
    // After a deletion: search again and select the item before the deleted one, or, without a
    // search to repeat, take the deleted recipes off the list.
    void AfterRecipesDeleted(const QString &deletedIds);
    // After pictures came in for these recipes: their rows show the "Bild" mark, and the
    // recipe shown below the list shows its new picture. The marks stay.
    void AfterPicturesImported(const QList<qint32> &recipeIds);
    // The current ingredient line: its recipe in a recipe window, else what is known of it.
    void GdZutat_ButtonClick();
    void ArrangeDisplayPane();
    QString GetMarkedRecipeIDs();
    QString GetAllRecipeIDs();
    // "Drucken" for the marked recipes and for all listed recipes.
    void cmdPrint_Click();
    void cmdAllPrint_Click();

    // ---- feeds ----
    void SetCookbook(qint32 bookID, qint32 &count);
    void SetRezListe(const QString &idList) override;
    void SetImportDate(const QDateTime &importTime);
    void SetSearch_All() override;
    void StartViaModalWindow(QWidget *caller);
    QString SearchParam() const { return m_searchParam; }
    void setSearchParam(const QString &searchDefinition) override;

    // RecipeListWindow
    void setFixedListMode(bool fixed) override { FixedListMode = fixed; }
    void clearMultiSelection() override;
    void setHelpTopic(qint32 topic) override { m_helpTopic = topic; }
    void SetCookbook(qint32 bookID) override;
    void showResultPage() override;
    void setListCaption(const QString &caption) override;

    // The focus into the search text (the menu command opens the window so).
    void focusSearchText();

    // The rows of the result list.
    ResultListModel &resultModel() const { return *m_results; }
    recipes::IngredientGridModel &ingredientModel() const { return *m_ingredients; }
    // False once a feed found nothing and closed the window.
    bool isUnloaded() const { return m_unloaded; }
    qint32 scopeBookID() const { return ScopeBookID; }
    bool showResultBeside() const { return ShowResultBeside; }
    QString searchInfoLine() const { return SearchInfoLine; }

    // Public window state.
    QDateTime LastRefresh; // invalid (Empty) until the first search
    bool FixedListMode = false;
    std::unique_ptr<ClRecipe> DetailRecipe;

    std::unique_ptr<::Ui::FrmSearchandDisplay> ui;

protected:
    bool event(QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void connectControls();
    void fillImportTypes();
    void fillLiterature();
    // The window's caption on the result page: the result's, else a general one.
    QString shownResultCaption() const;
    void refillLists(ListedData what);
    // Lists the cookbooks; see the definition for when the counted ones come.
    void fillCookbooks(bool complete = false);
    void runLiveCount();
    void showCount(qint32 count, const QString &error);
    void clearResultDisplay();
    void enableSpecialPickers();
    void applyRecycleBinRestrictions();
    void unloadWindow();
    qint32 sortMode() const;
    QString describeCriteria();
    QString categoryNames(qint32 &count);
    void collectPage(SearchPageState &page) const;
    void uncheckAll(QListWidget *list);
    static QList<qint32> checkedIds(const QListWidget *list);
    void makeCheckable(QListWidget *list);
    QRadioButton *chosenSpecial() const;
    void chooseTab(int index);
    void connectTemplateControls();
    void fillTemplateList();
    void applySpecial(qint32 kind, const std::function<bool(DefinitionToken &)> &next);

    std::unique_ptr<ResultListModel> m_results;
    std::unique_ptr<recipes::IngredientGridModel> m_ingredients;
    QTimer *m_countTimer = nullptr;
    std::array<QRadioButton *, 3> OptSuche {};
    std::array<QRadioButton *, 2> chkSort {};
    std::array<QRadioButton *, 2> optTextSearch {};

    QString m_searchParam;
    qint32 ScopeBookID = 0;
    QString SearchInfoLine;
    QString ResultCaption;
    QString FixedIdList;
    QString DefaultTemplateMark;
    QPointer<QWidget> ModalCaller;
    bool ModalStart = false;
    bool BusyLoading = false;
    bool CancelLoading = false;
    bool ShowResultBeside = false;
    bool UseAlternativDisplay = false;
    bool SuppressSearchInfo = false;
    bool SuppressLiveCount = false;
    qint32 SuppressedCounts = 0;
    bool m_refreshCatBusy = false;
    bool m_categoryClickBusy = false;
    bool m_tabBusy = false;
    bool m_displayBusy = false;
    bool m_starting = false;
    bool m_counting = false;
    bool m_countAgain = false;
    bool m_retryOnActivate = false;
    bool m_unloaded = false;
    bool m_grownForResults = false;
    bool m_loaded = false;
    // The cookbook list was filled in this turn of the event loop (Form_Load): a reset right
    // after need not count the recycle bin and the duplicates again.
    bool m_cookbooksJustFilled = false;
    // The cookbook list leaves out the duplicates and the recycle bin until the criteria page
    // shows (or one of them is asked for).
    bool m_cookbookCountsPending = false;
    bool m_recycleRestricted = false;
    qint32 m_helpTopic = 2028;
    qint32 m_searchMode = 0;
    QString m_searchTextTag;
    QList<QDateTime> m_importTimes;
    QString m_placementKey = QStringLiteral("RezSearch");
};

// Registers the window with the recipe-window factories; prepare gets every new window (the
// shell gives it its icon).
void InstallSearchWindow(const std::function<void(QWidget *)> &prepare);

} // namespace search::ui
