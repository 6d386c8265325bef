// The review of a transfer's decisions: every analysed recipe with its action, which the
// user may change per recipe or for all shown ones, filter and sort, with the source and
// target recipe of the current row beside. "OK - Start" lets the transfer write as the
// actions say; "Abbruch" or closing the window writes nothing.
#pragma once

#include "exchange/TransferReviewModel.h"

#include <QDialog>
#include <memory>
#include <vector>

namespace Ui {
class FrmDBTransferInteraktiv;
}
namespace dao {
class Database;
}

class FrmDBTransferInteraktiv : public QDialog {
    Q_OBJECT
public:
    FrmDBTransferInteraktiv(std::vector<exchange::TransferItem> &items, QWidget *parent = nullptr);
    ~FrmDBTransferInteraktiv() override;

    dao::Database *TargetDB = nullptr;
    dao::Database *SourceDB = nullptr;
    bool Confirmed = false;

    // Retitles the info frames of the work database.
    void AdjustInfo();
    void lbFilter_Click();
    void lbListe_HeadClick(int column);
    // The recipe information of the current row.
    void lbListe_Click();
    void cmdSet_Click(int index);
    void cmdGo_Click();
    void cmdCancel_Click();

    exchange::TransferReviewModel &model() { return *m_model; }
    Ui::FrmDBTransferInteraktiv &controls() { return *ui; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fitNarrowScreen();
    QString infoText(dao::Database *db, exchange::TransferItem &item, bool source, QString &title);

    std::unique_ptr<Ui::FrmDBTransferInteraktiv> ui;
    exchange::TransferReviewModel *m_model = nullptr;
};

namespace exchange::ui {
// The review as the transfer window calls it: true when the user chose "OK - Start".
bool ReviewTransfer(QWidget *parent, dao::Database &source, dao::Database &target,
    std::vector<TransferItem> &items);
} // namespace exchange::ui
