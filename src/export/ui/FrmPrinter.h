// The printer choice: lists the printers, shows where printing goes now, makes another printer
// current for the program run or the standard for later runs. Shown without modality, owned
// by the main window.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class FrmPrinter;
}

namespace exporting::ui {

class FrmPrinter : public QDialog {
    Q_OBJECT
public:
    explicit FrmPrinter(QWidget *parent = nullptr);
    ~FrmPrinter() override;

    Ui::FrmPrinter &controls() { return *ui; }

    // Fills the window (also after "&Auswählen" and "&Einstellen").
    void Form_Load();

public slots:
    void cmdAuswahl_Click();
    void cmdStandard_Click();
    void cmdNoStd_Click();
    void cmdSetup_Click();
    void cmdOK_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Ui::FrmPrinter> ui;
};

// Shows the one printer choice window, owned by the main window.
void ShowPrinterChoice(QWidget *owner);

} // namespace exporting::ui
