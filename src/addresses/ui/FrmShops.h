// The address window: the address book as a tree grouped by kind on the left, the chosen
// address on six tab pages on the right. One instance, shown in the main window's window area.
// The members are split by topic: FrmShops.cpp (loading, tree, keys, closing),
// FrmShopsShow.cpp (showing an address), FrmShopsCommands.cpp (new, save, cancel, delete,
// aliases, parent, picture, search, mail, web), FrmShopsFields.cpp (field handlers, saving,
// type boxes, filters, tabs, order and product lists), FrmShopsOrder.cpp (editing the product
// order and the supplier products) and FrmShopsOutputs.cpp (vCard files, printouts).
#pragma once

#include "common/Currency.h"

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class ClAddress;
class QCheckBox;
class QDialog;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidgetItem;
namespace Ui {
class FrmShops;
}

namespace addresses::ui {

// Entries of windows that come with later work; empty ones leave their buttons disabled with
// the "not available" tool tip.
struct AddressWindowHooks {
    // The guest history of an address (modal).
    std::function<void(QWidget *parent, qint32 addressId)> showGuestHistory;
    // The name of a lexicon area (the products list's "Bereich" for entries other than foods).
    std::function<QString(qint32 area)> lexiconAreaName;
    // The food search over the whole lexicon, for a supplier product (modal); id 0 when the
    // user chose nothing.
    struct LexiconEntry {
        qint32 id = 0;
        qint32 area = 0;
        QString code; // the food code of a food entry
        QString name;
    };
    std::function<LexiconEntry(QWidget *parent)> pickLexiconEntry;
};
AddressWindowHooks &addressWindowHooks();

// Shows the food-group choice of the order's add command modally; exec() unless a test
// installs another.
using OrderDialogRunner = std::function<int(QDialog &dialog)>;
OrderDialogRunner &orderDialogRunner();

class FrmShops : public QWidget {
    Q_OBJECT
public:
    // The type boxes by bit index; indexes 7 to 29 have none.
    static constexpr int kLastBit = 30;
    static bool HasTypeBox(int bit) { return (bit >= 0 && bit <= 6) || bit == kLastBit; }

    explicit FrmShops(QWidget *parent = nullptr);
    ~FrmShops() override;

    // Shows the address with this id (the lexicon's producer fields call this); an unknown id
    // changes nothing.
    void ActivateAddress(qint32 id);
    void RefreshAddressTree();
    // The tree and the parent list read again, keeping what the window shows and is edited.
    void refreshKeepingView();
    void ShowAddress();
    // Writes the shown address and updates the parent list and the tree; false (after telling
    // the user why) when nothing was written.
    bool ShopSave();
    bool CanSave();
    void UpdateSaveButton();
    void lb2OrderInit();
    void RefreshProductList();
    void MeTranslate();
    // Removes every ordinary node of the address (with its children) from the tree.
    void TreeNodeDel(qint32 addressId);
    // The food-group letter of entry index (from 1) of the food-group list.
    static QString SplitOrderEntry(qint32 index);

    ClAddress &CurrentAddress();
    QString CurrentNodeKey() const { return m_currentNodeKey; }
    qint32 CurrentTypeIndex = -1;
    qint32 FilterMask = 0;
    bool Loading = false;
    QString AliasText;

    // Event handlers (public so tests drive them as the user's clicks do).
    void lbShops_NodeClick(QTreeWidgetItem *node);
    void cmdNeu_Click();
    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdDel_Click();
    void AliasTree_NodeClick(QTreeWidgetItem *node);
    void cmdAliasAdd_Click();
    void lbAlias_Click();
    void cmdAliasRemove_Click();
    void lbParentlist_Click();
    void cmd5LoadPic_Click();
    void cmdSearch_Click();
    void cmdSendEMail_Click();
    void cmdstartbrowser_Click();
    void cmdGastGeschichte_Click();
    void chkFilterAdr_Click(int bit);
    void chkFilter_Click(int bit);
    void chkNamensdarstellung_Click();
    void chkInactive_Click();
    void TabStrip_Click();
    void lb2Order_Click();
    // The product order (FrmShopsOrder.cpp): the list written into the address's text, and
    // the commands of its tab.
    void lb2OrderStore();
    void cmd2Auf_Click();
    void cmd2Ab_Click();
    void cmd2Del_Click();
    void cmd2Init_Click();
    void cmd2Add_Click();
    // Supplier products (FrmShopsOrder.cpp).
    void ListProdukte_ItemClick(QTreeWidgetItem *item);
    void cmdProductAdd_Click();
    void cmdProductEdit_Click();
    void cmdProductDel_Click();
    // vCard files and printouts (FrmShopsOutputs.cpp).
    void cmdExport_Click();
    void cmdImport_Click();
    void cmdOrderPrint_Click();
    // index 0: the list, 1: the shown address.
    void cmdPrintShops_Click(qint16 index);
    // The window's key handling (it sees keys before its controls); true when taken.
    bool Form_KeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Why the last ShopSave wrote nothing.
    const QString &SaveProblem() const { return m_saveProblem; }

    // An amount as the minimum-order box shows it ("0.00" in the user's form).
    static QString AmountText(Currency amount);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void connectHandlers();
    void connectFields();
    bool HelpKeyTopic();
    // Sets the type boxes from the address's mask (parent bits checked and disabled).
    void setTypeBoxes(qint32 mask);
    void applyParentLocks();
    void updateKindControls();
    void setAddressFrameEnabled(bool enabled);
    void fillAliasTree();
    void fieldFocus(QObject *watched, bool in);
    void fillParentList(qint32 selectId);
    void fillOrderList();
    void updateTreeAfterSave(bool aliases);
    void selectNodeByKey(const QString &key);
    // Asks whether the unsaved changes may go; true when there are none or the user agrees.
    bool mayDiscardChanges();
    void treeCurrentChanged(QTreeWidgetItem *current);
    bool writableDatabase() const;
    void setMultiLine(QPlainTextEdit *box, const QString &text);
    void moveOrderLine(int delta);
    void enableExtraCommands();
    void connectExtraCommands();

    std::unique_ptr<Ui::FrmShops> ui;
    std::unique_ptr<ClAddress> m_address;
    std::array<QCheckBox *, kLastBit + 1> chkFilter {};
    std::array<QCheckBox *, kLastBit + 1> chkFilterAdr {};
    QString m_currentNodeKey;
    bool m_keyGuard = false;
    bool m_selecting = false; // the tree's selection is set by program
    bool m_placed = false;
    bool m_aliasTreeStale = true;
    qint32 m_parentBits = 0; // kinds the parent gives the shown address
    QString m_saveProblem;
};

// The one address window: made on first use and shown through show (the main window's area).
FrmShops *ShowAddressWindow(const std::function<void(QWidget *)> &show);
// The open address window, or null.
FrmShops *AddressWindow();

} // namespace addresses::ui
