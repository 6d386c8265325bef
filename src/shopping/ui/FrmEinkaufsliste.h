// The shopping-list window: puts a list together from recipes (added from other windows or
// dropped on it), shows its lines in one of four orders, rescales, edits or removes a part, and
// saves, reloads and deletes lists. One window, one open list.
#pragma once

#include "common/Currency.h"
#include "shopping/ShoppingOrder.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

class ClShoppingList;
class FrmSkalierungAnzahl;

namespace dao {
class Database;
}
namespace Ui {
class FrmEinkaufsliste;
}

namespace shopping::ui {

class ShoppingGridModel;

class FrmEinkaufsliste : public QWidget {
    Q_OBJECT
public:
    explicit FrmEinkaufsliste(QWidget *parent = nullptr);
    ~FrmEinkaufsliste() override;

    // Runs the amount dialog; true when the user confirmed (tests replace it).
    static std::function<bool(FrmSkalierungAnzahl &)> &amountDialogRunner();

    // Adds a recipe as a new part unless it is in the list already; without noDialog the
    // amount dialog asks for the yield first. True when a part was added.
    bool AddRecipe(qint32 recipeId, const QString &title, Currency yield, bool noDialog);
    // One recipe for AddRecipes: yield below 0 asks for (or takes) the recipe's own.
    struct RecipeRequest {
        qint32 id = 0;
        QString title;
        Currency yield = Currency(-1);
    };
    // Adds the recipes one after the other as AddRecipe does. Once the list is full the rest
    // are left out without asking for their amounts, and one message names all that did not
    // fit. The number of parts added.
    qint32 AddRecipes(const QList<RecipeRequest> &recipes, bool noDialog);
    void MeTranslate();
    // Rebuilds the row index and lets the grid read its rows again.
    void BuildGridIndex(bool keepAll = false);
    ClShoppingList &List() { return *m_list; }
    // Line numbers of the list in grid order.
    const QList<qint32> &RowIndex() const { return m_rows; }
    QString ShopOrder() const { return m_shopOrder; }
    bool CategoryDetail() const;

public slots:
    // Saves; true when the list has no unsaved changes afterwards.
    bool cmdApply_Click();
    void cmdExit_Click();
    void cmdCancel_Click();
    void cmdDelSavedList_Click();
    void lbListname_Click();
    void lbRezept_Click();
    void cmdRezDel_Click();
    void cmdRezScale_Click();
    void cmdZutEdit_Click();
    void chkBLS_Click();
    void lbShops_Click();
    void GdZutat_ButtonClick(int row);
    // The outputs: exchange text to and from the clipboard, the spreadsheet, the printout.
    void cmdExport_Click();
    void cmdImport_Click();
    void cmdExportExcel_Click();
    void cmdPrint_Click();
    // The state after the user returns to the window (lines edited elsewhere appear).
    void Form_Activate();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitNarrowRoom();
    // The shop choice, filled from the addresses; the chosen shop stays chosen.
    void fillShops();
    // The product order of the shop chosen in lbShops; false when none is chosen or readable.
    bool readShopOrder(QString &order) const;
    void ReloadLists();
    void unload();
    void fillParts(qint32 preselect, qint32 select);
    void showPartAmount(qint32 index);
    // What the list could not take while recipes were added.
    struct Leftover {
        QStringList partial; // recipes added without some of their lines or sub-recipes
        QStringList recipes; // recipes and sub-recipes not added
        qint32 lines = 0;
        QStringList otherYield; // recipes on the list already, at another yield than wanted
        bool empty() const { return partial.isEmpty() && recipes.isEmpty() && lines == 0; }
    };
    bool addOne(
        qint32 recipeId, const QString &title, Currency yield, bool noDialog, Leftover &leftover);
    bool listFull() const;
    void reportLeftover(const Leftover &leftover);
    void selectListEntry(qint32 listId);
    bool saveList();
    QString listEntryText() const;
    SortOrder sortOrder() const;

    std::unique_ptr<Ui::FrmEinkaufsliste> ui;
    std::unique_ptr<ClShoppingList> m_list;
    ShoppingGridModel *m_model = nullptr;
    QList<qint32> m_rows;
    QString m_shopOrder;
    bool m_closing = false;
};

// The one shopping-list window, made (and shown) on first use.
FrmEinkaufsliste *ShowShoppingList();

} // namespace shopping::ui
