// The product dialog of a supplier's particular products: the lexicon entry the product is
// (usually a food), the supplier's name for it, pack size and unit, price and currency, and a
// remark. OK closes only when an entry is chosen and the amounts and the unit are good.
#pragma once

#include "common/Currency.h"

#include <QDialog>
#include <functional>
#include <memory>

struct SpezRecord;
namespace Ui {
class FrmNaehrSpezialShop;
}

namespace addresses::ui {

class FrmNaehrSpezialShop : public QDialog {
    Q_OBJECT
public:
    explicit FrmNaehrSpezialShop(QWidget *parent = nullptr);
    ~FrmNaehrSpezialShop() override;

    qint32 ValueType() const { return m_valueType; }
    void setValueType(qint32 area);
    qint32 ValueID() const { return m_valueID; }
    void setValueID(qint32 id);

    // Fills the boxes from a product (the food code for a food entry).
    void ShowProduct(const SpezRecord &product);
    // The product the boxes describe (entry, names, amounts, unit, currency, remark); false,
    // after telling the user why, when a box cannot be read.
    bool ReadProduct(SpezRecord &product);

    void cmdProdukt_Click();
    void tbBLS_Change();
    void cmdOK_Click();
    void cmdCancel_Click();

    std::unique_ptr<::Ui::FrmNaehrSpezialShop> ui;

private:
    void Form_Load();
    qint32 m_valueType = 0;
    qint32 m_valueID = 0;
    bool m_filling = false;
};

// Shows the dialog modally; exec() unless a test installs another.
using ProductDialogRunner = std::function<int(FrmNaehrSpezialShop &dialog)>;
ProductDialogRunner &productDialogRunner();

// Reads an amount box: empty is 0; the user's decimal comma and a decimal point are both
// understood. False when the text is no number.
bool ReadAmountBox(const QString &text, Currency &amount);

} // namespace addresses::ui
