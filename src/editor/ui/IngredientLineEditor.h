// The tab "Zutaten" of the recipe window: the ingredient grid over the recipe's lines, the line
// editor above it, the food and recipe look-up of the ingredient box, and the shopping-list
// mode in which the window edits the lines of a shopping list.
#pragma once

#include "common/Currency.h"
#include "editor/IngredientLines.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class ClIngredient;
class ClRecipe;
class FrmSkalierungAnzahl;
namespace Ui {
class FrmMenuData;
}

namespace recipes {
class IngredientGridModel;
}

namespace editor::ui {

class FrmMenuData;

// The food the food picker returned.
struct PickedFood {
    QString code;
    QString name;
    qint32 id = 0;
};

// What the ingredient editor hands to windows of the food database. Empty hooks leave
// "Produkt-Suche" disabled and answer the food information with a note.
struct IngredientEditorHooks {
    // The modal food picker; nothing when the user chose no food.
    std::function<std::optional<PickedFood>(QWidget *owner)> pickFood;
    // The information window of one food (its id, and its code of three or more characters).
    std::function<void(qint32 foodId, const QString &code)> showFoodInfo;
};
IngredientEditorHooks &ingredientEditorHooks();

// How the lines of one recipe part of a shopping list come into the window and go back.
struct ShoppingLinesHandOver {
    // A read-only recipe holding copies of the part's lines, in list order.
    std::function<std::unique_ptr<ClRecipe>()> takeLines;
    // Writes the edited lines back into the list (not into the database); false on failure.
    std::function<bool(ClRecipe &lines)> writeBack;
};

class IngredientLineEditor : public QObject {
    Q_OBJECT
public:
    IngredientLineEditor(FrmMenuData &window, ::Ui::FrmMenuData &ui);
    ~IngredientLineEditor() override;

    // Runs the scaling dialog (tests replace it).
    static std::function<void(FrmSkalierungAnzahl &)> &scaleDialogRunner();

    recipes::IngredientGridModel &model() { return *m_model; }

    // ---- window life ----
    // The state after the window was loaded: options, units, empty editor, buttons.
    void initialState();
    // The recipe was (re)loaded: the grid reads its lines again.
    void showLines();
    // Re-reads the rows and keeps the current row where possible.
    void rebind();
    // The unit list read again (units changed elsewhere); the chosen or typed unit stays.
    void refillUnits();
    void setShoppingMode(QWidget *shoppingWindow, ShoppingLinesHandOver handOver);
    bool shoppingMode() const { return m_shoppingWindowSet; }
    // Writes the lines back to the shopping list; false when it failed.
    bool writeBackShoppingLines();
    // Enables the shopping-list window again (the recipe window closes).
    void releaseShoppingWindow();

    // ---- grid ----
    // The current row's line number, 0 when there is none.
    qint32 currentLine() const;
    void setCurrentLine(qint32 n);
    void RowColChange();
    void GridMenu_Click();
    void GridMenu_DblClick();
    void cmdAuf_Click();
    void cmdAb_Click();
    void cmdDel_Click();
    void ButtonClick();
    bool cellButtonShown() const { return m_cellButton; }
    void ScaleColProduct();
    // A recipe dropped on the grid (by its id) becomes a recipe line in the editor.
    void takeDroppedRecipe(qint32 recipeId);
    IngredientLineData GetZutLine(qint32 n);

    // ---- line editor ----
    void tbEMenge_GotFocus();
    void tbEMenge_LostFocus();
    // The amount the editor holds (the box shows it as quantity text).
    Currency amount() const { return m_amount; }
    // Matches the typed unit text to an entry; complete selects the rest of the entry's text.
    void tbEEinheit_Match(bool complete);
    void tbEEinheit_Click();
    // Selects the unit entry with that item data (unit id); false when there is none.
    bool selectUnit(qint32 data);
    void StoreIngredientEdit(bool insert);
    void ClearIngredientEdit();
    void chkBLSaktiv_Click();
    void chkEditGegliedert_Click();
    void chkMetrisch_Click();
    void cmdEScale_Click();
    void GenGliedertext();
    qint32 EditLineNo() const { return m_editLineNo; }
    bool BLSActive() const { return m_blsActive; }

    // ---- ingredient search ----
    void tbEZutat_Change(const QString &text);
    void tbEZutat_Enter();
    void tbEZutat_LostFocus();
    void tbEZutat_Click();
    void tbEProdukt_GotFocus();
    void tbEProdukt_Enter();
    void cmdProdukt_Click();
    void FillIngredientCombo();
    void FillSearchCombo(const QString &text, bool mainOnly, bool recipes, bool cookbookOnly);
    bool IngredientSearchPending() const { return m_searchPending; }
    QString zutatTag() const { return m_zutatTag; }

    // ---- loading a line into the editor ----
    void cmdMenge_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Moves the current line step places up (negative) or down.
    void moveCurrentLine(qint32 step);
    void followScaledLine();
    ClRecipe &recipe();
    void connectControls();
    void fillUnitBox(qint32 keepData);
    void unitChosen(qint32 data, bool typedOrClicked);
    qint32 unitData() const;
    // What the store says about unit letters that begin no entry of the list.
    QString unknownUnitText(const QString &typed) const;
    void setStoreDefault(bool on);
    void enableProductSearch(bool on);
    void changed(); // IngredientsChanged, SaveEnabled
    void placeIngredientFields();
    void openRecipeWindow(qint32 recipeId);
    void selectZutatEntry(int index);
    void splitIntoProduct(const QString &text, bool keepProcessing);
    bool english() const;

    FrmMenuData &m_window;
    ::Ui::FrmMenuData &ui;
    recipes::IngredientGridModel *m_model = nullptr;
    std::unique_ptr<ClIngredient> m_editIngredient;
    qint32 m_editLineNo = 0;
    bool m_blsActive = true;
    bool m_searchPending = false;
    bool m_cellButton = false;
    bool m_storeDefault = false;
    bool m_insertDefault = false;
    bool m_matching = false;
    bool m_amountReadable = true;
    bool m_amountRange = false;
    Currency m_amount;
    // The line taken into the editor: its amount as shown, in its own unit, and its unit. An
    // amount left as shown goes back exactly, without the rounding of the display.
    Currency m_loadedShown;
    Currency m_loadedOwn;
    qint32 m_loadedUnit = 0;
    QString m_zutatTag;
    QString m_typedUnit;
    // Shopping-list mode.
    bool m_shoppingWindowSet = false;
    QPointer<QWidget> m_shoppingWindow;
    ShoppingLinesHandOver m_handOver;
    // Design places of the fields that move when food-key entry is switched.
    int m_zutatTop = 0;
    int m_produktTop = 0;
    int m_verarbeitungTop = 0;
    int m_zubereitungTop = 0;
};

} // namespace editor::ui
