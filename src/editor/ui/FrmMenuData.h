// The recipe window: one recipe on ten tabs, entered, changed and saved.
#pragma once

#include "common/DataChanges.h"
#include "common/ui/RecipeWindows.h"
#include "editor/ui/IngredientLineEditor.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>

class ClCategory;
class ClRecipe;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QStandardItemModel;
class QTreeWidgetItem;
class QTextEdit;
namespace Ui {
class FrmMenuData;
}

namespace editor::ui {

// What the recipe window hands to other parts of the program. Empty hooks leave their buttons
// disabled with a note that the function is not available yet.
struct RecipeWindowHooks {
    // The full-text editor for a rich-text box; true when it wrote the text back.
    std::function<bool(QTextEdit *box, const QString &title, bool editable, qint32 rightMargin)>
        editFullText;
    // Print and export windows for a comma list of recipe ids.
    std::function<void(const QString &recipeIds)> printRecipes;
    std::function<void(const QString &recipeIds)> exportRecipes;
    // The nutrient calculation for one stored recipe and its servings.
    std::function<void(qint32 recipeID, qint32 servings)> calculateNutrients;
    // The lexicon window on one kitchen utensil; the recipe window is told (UnloadMel) when
    // the lexicon closes.
    std::function<void(qint32 utensilID, FrmMenuData *opener)> showUtensilInfo;
    // The literature picker on the current source (-1: none); the chosen source id, -1 when
    // cancelled.
    std::function<qint32(QWidget *parent, qint32 quelleId)> selectSource;
};
RecipeWindowHooks &recipeWindowHooks();

// Fills the recipe-window factory behind OpenRecipeEditor.
void InstallRecipeWindow();
class FrmMenuData;
// A recipe window on a new, empty recipe ("Blanko Rezept-Vorlage"), shown at once.
FrmMenuData *OpenBlankRecipe();

class FrmMenuData : public QWidget, public RecipeEditorWindow {
    Q_OBJECT
public:
    // What the window is opened for decides the right it needs: a stored recipe the right to
    // change recipes, a new one also the right to enter recipes, a shopping list's lines none.
    enum class Use { StoredRecipe, NewRecipe, ShoppingLines };
    explicit FrmMenuData(QWidget *parent = nullptr, Use use = Use::StoredRecipe);
    ~FrmMenuData() override;

    // ---- public interface ----
    ClRecipe &Recipe();
    QWidget *Opener() const { return m_opener; }
    void setOpener(QWidget *opener) override { m_opener = opener; }
    qint32 RezNummer() const { return m_rezNummer; }
    void setRezNummer(qint32 recipeID) override;
    void makeCopy() override;
    void markAsTemplate() override;
    void ShowRecipe();
    void UnloadMel() { m_lexikonEditOpen = false; }
    void MeTranslate();
    void SaveEnabled();
    void RefreshWochenplan();
    // The tab "Zutaten": grid, line editor and ingredient search.
    IngredientLineEditor &ingredients() { return *m_ingredients; }
    IngredientLineData GetZutLine(qint32 n) { return m_ingredients->GetZutLine(n); }
    void ScaleColProduct() { m_ingredients->ScaleColProduct(); }
    void GenGliedertext() { m_ingredients->GenGliedertext(); }
    // Edits the lines of one recipe part of a shopping list instead of a recipe; the
    // shopping-list window stays disabled while this window is open.
    void SetShoppingMode(QWidget *shoppingWindow, ShoppingLinesHandOver handOver);
    bool ShoppingMode() const { return m_shoppingMode; }

    // State the tests and the main window read.
    bool SaveOk() const { return m_saveOk; }
    bool isReadOnly() const { return m_readOnly; }
    bool isLoading() const { return m_loading; }
    qint32 helpTopic() const { return m_helpTopic; }
    // Unloaded by its own buttons or because the recipe could not be loaded.
    bool isUnloaded() const { return m_unloaded; }

    // ---- handlers (public so the tests click them) ----
    void cmdApply_Click(int index);
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdDrucken_Click();
    void cmdExportRecipe_Click();
    void cmdCalc_Click();
    void chkGeneric_Click();
    void TabRez_Click();
    void optQuellenMode_Click(int index);
    void cmdQuelleSelect_Click();
    // Pictures (tab "Bild").
    void cmdLoadPicture_Click();
    void cmdSavePicture_Click();
    void chkImgScale_Click();
    void ImgBild_Resize();
    void HScroll1_Change();
    void VScroll1_Change();
    // Yield (tab "Rezept").
    void tbMenge_Lostfocus();
    void lbEinheit_Click();
    // Categories.
    void TreeCat_NodeClick(QTreeWidgetItem *node);
    void TreeCat_DblClick();
    void cmdCatAdd_Click();
    void lbCat2_Click();
    void cmdCatRemove_Click();
    void lbCatPrimary_Click();
    void tbCatSearch_Change();
    void tbCatSearch_Enter();
    void tbCatSearch_Down();
    // Cookbooks and utensils.
    void lbBuch1_Click();
    void cmdAddBuch_Click();
    void lbBuch2_Click();
    void cmdRemoveBuch_Click();
    void lbGeraet1_Click();
    void cmdGeraetAdd_Click();
    void lbGeraet2_Click();
    void cmdGeraetRemove_Click();
    void cmdUtensilInfo_Click();
    // Copies, parents and relations.
    void SetForceCopyMode();
    bool ForceCopyMode() const { return m_forceCopyMode; }
    void UpdateRelations();
    void cmdKopie_Click();
    void cmdParent_Click();
    // The parent menu's commands (the menu itself is shown by cmdParent_Click).
    QMenu *parentMenu() const { return m_parentMenu; }
    void ShowParentRecipe();
    void ShowChildRecipes();
    void DeleteRelationship();
    void CreateRelationship();
    void TreeRelationship_NodeClick(QTreeWidgetItem *node);
    void TreeRelationship_DblClick();
    void cmdReference_Click();
    // Whether the window may close; asks when there are unsaved changes.
    bool queryClose();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class IngredientLineEditor;
    void Form_Load();
    void Form_Unload();
    void unload();
    void FillLists();
    // The choice lists of these stocks filled again; what was chosen in them stays chosen.
    void refillLists(std::initializer_list<ListedData> stocks);
    void fillCategoryChoice();
    void fillCookbookChoice();
    void fillSourceChoice();
    void fillPlanLevels();
    void fillLanguages();
    void fillYieldUnits();
    // The weekly-plan levels selected in lbWochenplan as a level set (bit number - 1).
    qint32 selectedWPLevels() const;
    static qint32 levelBit(const QListWidgetItem *item);
    void fillCategoryLists();
    void fillIngredientRows();
    void fillGuests();
    void UpdateSummaries();
    void Form_Resize();
    // The page of the tab (the current one by default), inside the area it scrolls in.
    QWidget *page(int index = -1) const;
    // The button row along the bottom edge: its buttons and the widths the form gave them.
    std::array<QPushButton *, 9> buttonRow() const;
    void placeButtons(int top, int width);
    // Scrolled across (a large scale factor), the window scrolls down to a page's end too.
    void fitPagesWhenScrolledAcross();
    int buttonRowMinimumWidth() const;
    void applyRights();
    // Whether this window may store its recipe for the logged-in user.
    bool maySave() const;
    bool EnsureSaved();
    bool runHook(const std::function<void(const QString &)> &hook);
    void notifyOpener(bool wasNew);
    void showSaveFailure(bool templateSave);
    void selectOriginByText();
    void connectHeaderFields();
    void tbTitle_Change();
    void titlesLostFocus();
    void tbMenucard_GotFocus();
    void timeLostFocus(bool preparation);
    void richTextChanged(QTextEdit *box);
    void tbHerkunft_Edited(const QString &text);
    void tbHerkunft_Click();
    void lbSprache_Click();
    void lbQuelle_Click();
    void recogniseMagazine();
    void editText(QTextEdit *box, qint32 titleText);
    // Tabs "Bild", "Kategorien", "Kochbuch", "Geräte" and the relations.
    void connectAssignments();
    void enableAssignments();
    void showPictureOfRecipe();
    void fillUtensils();
    void addCategoryNode(const ClCategory &category);
    void endAfterCopy();

    std::unique_ptr<Ui::FrmMenuData> ui;
    std::unique_ptr<ClRecipe> m_recipe;
    IngredientLineEditor *m_ingredients = nullptr;
    QObject *m_ctrlTab = nullptr; // catches Ctrl+Tab for the tabs
    QPointer<QWidget> m_opener;
    qint32 m_rezNummer = 0;
    bool m_loading = false;
    bool m_listsFilled = false;
    QString m_loadedTitle;
    // A save was refused because the recipe changed elsewhere meanwhile: the copy is offered
    // under the same title, as the message recommends.
    bool m_changedElsewhere = false;
    bool m_ingredientsChanged = false;
    bool m_saveOk = false;
    bool m_forceCopyMode = false;
    bool m_shoppingMode = false;
    bool m_lexikonEditOpen = false;
    bool m_readOnly = false;
    Use m_use = Use::StoredRecipe;
    bool m_unloaded = false;
    bool m_closing = false; // our own unload: no question
    bool m_tabBusy = false;
    int m_contentLeastHeight = 0; // the scrolled content's own least height
    std::array<int, 9> m_buttonWidths {};
    std::array<bool, 2> m_timeBusy {};
    bool m_originBusy = false;
    bool m_saving = false;
    qint32 m_helpTopic = 588;
    QStringList m_tabTags;
    std::unique_ptr<ClCategory> m_selectedCategory;
    std::unique_ptr<ClCategory> m_searchCategory;
    QMenu *m_parentMenu = nullptr;
    qint32 m_relationTag = 0;
};

} // namespace editor::ui
