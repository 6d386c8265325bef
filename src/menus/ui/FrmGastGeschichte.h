// The guest history: the occasions (menus) one address attended as a guest, the recipes served
// there and the guest's note; a served recipe opens in a recipe window.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QTreeWidgetItem;
namespace Ui {
class FrmGastGeschichte;
}

namespace menus::ui {

class FrmGastGeschichte : public QDialog {
    Q_OBJECT
public:
    explicit FrmGastGeschichte(QWidget *parent = nullptr);
    ~FrmGastGeschichte() override;

    // Fills the list for the address and restores the window's placement.
    void SetAdressID(qint32 addressId);
    void lbAnlass_ItemClick(QTreeWidgetItem *item);
    void cmdOpenRezept_Click();

    // The window told about a save of an opened recipe (the address window).
    QWidget *Opener = nullptr;
    std::unique_ptr<::Ui::FrmGastGeschichte> ui;

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void savePlacement();
    bool m_placementSaved = false;
};

// Shows the history of the address modally over parent; a chosen recipe opens afterwards.
void ShowGuestHistory(QWidget *parent, qint32 addressId);
// Shows the window modally; exec() unless a test installs another.
using GuestHistoryRunner = std::function<int(FrmGastGeschichte &window)>;
GuestHistoryRunner &guestHistoryRunner();

} // namespace menus::ui
