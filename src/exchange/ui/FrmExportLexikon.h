// The base-data export dialog: which areas of the base data (categories, units, food table,
// lexicon, utensils) go into a base-data text file, and its name. The export itself is the
// database layer's (FrmDBInitExportImport::Export).
#pragma once

#include <QDialog>
#include <array>
#include <memory>

class QCheckBox;
class QGroupBox;

namespace Ui {
class FrmExportLexikon;
}

class FrmExportLexikon : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog; the file dialog is shown at once (the tests script it).
    explicit FrmExportLexikon(QWidget *parent = nullptr);
    ~FrmExportLexikon() override;

    QCheckBox *chkMain(int index) const { return m_main[index]; }
    QCheckBox *chkType(int index) const { return m_type[index]; }
    QCheckBox *chkBLS(int index) const { return m_bls[index]; }

public slots:
    void chkMain_Click(int index);
    void CheckStartEnabled();
    void cmdFileBrowse_Click();
    void tbFilename_LostFocus();
    void cmdStart_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void chkMain_KeyPress(int index);

    std::unique_ptr<Ui::FrmExportLexikon> ui;
    std::array<QCheckBox *, 3> m_main {};
    std::array<QGroupBox *, 3> m_frame {};
    std::array<QCheckBox *, 9> m_type {};
    std::array<QCheckBox *, 8> m_bls {};
};

namespace exchange::ui {
// Opens the dialog modally over the owner and exports when the user starts.
void ShowBaseDataExport(QWidget *owner);
} // namespace exchange::ui
