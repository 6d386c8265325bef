// The general pick-one dialog: a sorted list of named records with type-ahead, OK and Cancel.
// The caller adds entries (text and record id), may set PresetText, shows it modally and reads
// SelectedID (-1 when nothing was chosen).
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class FrmCatSelect;
}

namespace categories::ui {

class FrmCatSelect : public QDialog {
    Q_OBJECT
public:
    explicit FrmCatSelect(QWidget *parent = nullptr);
    ~FrmCatSelect() override;

    qint32 SelectedID = -1;
    QString PresetText;

    void AddEntry(const QString &text, qint32 id);
    // Widens the dialog to its longest entry (at most 10000 twips of list).
    void ScaleForm();
    void cmdOK_Click();
    void cmdCancel_Click();

    std::unique_ptr<::Ui::FrmCatSelect> ui;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lbKategorie_Click();
    void Form_Activate();
    QString m_buffer;
};

} // namespace categories::ui
