// The reformatting tool: cleans up the texts of the marked recipes in one run.
#pragma once

#include "editor/TextReformat.h"

#include <QDialog>
#include <memory>

namespace Ui {
class FrmTxtReformat;
}

class FrmTxtReformat : public QDialog {
    Q_OBJECT
public:
    explicit FrmTxtReformat(QWidget *parent = nullptr);
    ~FrmTxtReformat() override;

    // The comma id list of the recipes to process, set before the dialog is shown.
    QString IDList;
    Ui::FrmTxtReformat &controls() { return *ui; }
    editor::ReformatOptions Options() const;
    // The result of the last run.
    const editor::ReformatResult &Result() const { return m_result; }

public slots:
    void chkReformat_Click();
    void chkUmlaute_Click();
    void chkUmlauteZutaten_Click();
    void cmdCancel_Click();
    void cmdOK_Click();

private:
    std::unique_ptr<Ui::FrmTxtReformat> ui;
    editor::ReformatResult m_result;
};
