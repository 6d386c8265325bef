/*
 * Fills a list with the known printers and turns button clicks into changes of the current printer
 * or of the stored StdPrinter setting. Form_Load rebuilds the whole window from the printing
 * module and the settings, so the handlers that may change a printer call it again instead of
 * patching single controls. List rows carry only an index into printing::Printers(), which the
 * handlers use to get back to the printer. ShowPrinterChoice is the way in and keeps at most one
 * window alive.
 */
#include "export/ui/FrmPrinter.h"

#include "common/MainStatus.h"
#include "common/ResText.h"
#include "common/Settings.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "platform/interaction/Interaction.h"
#include "platform/printing/ui/Printers.h"
#include "ui_FrmPrinter.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>

using namespace interaction;

namespace exporting::ui {

namespace {

constexpr qint32 kHelpContext = 0;
const QString kProduct = QStringLiteral("Tellaron");

// The default is an empty text, so an empty result means that no standard is stored;
// cmdNoStd_Click returns to that state by saving an empty text.
QString standardPrinterSetting()
{
    return GetSetting(QString(), QStringLiteral("StdPrinter"), QString(), false);
}

} // namespace

FrmPrinter::FrmPrinter(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmPrinter>())
{
    ui->setupUi(this);
    setModal(false);
    connect(ui->cmdAuswahl, &QPushButton::clicked, this, &FrmPrinter::cmdAuswahl_Click);
    connect(ui->cmdStandard, &QPushButton::clicked, this, &FrmPrinter::cmdStandard_Click);
    connect(ui->cmdNoStd, &QPushButton::clicked, this, &FrmPrinter::cmdNoStd_Click);
    connect(ui->cmdSetup, &QPushButton::clicked, this, &FrmPrinter::cmdSetup_Click);
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmPrinter::cmdOK_Click);
    connect(ui->lbPrinter, &QListWidget::itemDoubleClicked, this, &FrmPrinter::cmdAuswahl_Click);
    Form_Load();
}

FrmPrinter::~FrmPrinter() = default;

void FrmPrinter::Form_Load()
{
    TranslateForm(this);
    ui->lbPrinter->clear();
    const QList<printing::PrinterEntry> printers = printing::Printers();
    const printing::PrinterEntry current = printing::CurrentPrinter();
    for (int i = 0; i < printers.size(); ++i) {
        const printing::PrinterEntry &p = printers[i];
        // Passing the list as parent appends the item and gives the list ownership, so the next
        // clear() deletes it.
        auto *item = new QListWidgetItem(
            p.DeviceName + LoadResText(2887) + p.Port + u'/' + p.DriverName, ui->lbPrinter);
        item->setData(Qt::UserRole, i);
        // Port and device name must both match, so of two entries with the same name on different
        // ports only the current one is selected. Without a match no row is selected here.
        if (p.Port == current.Port && p.DeviceName == current.DeviceName)
            ui->lbPrinter->setCurrentItem(item);
    }
    ui->lblLucPrinter->setText(current.DeviceName + LoadResText(2888) + current.Port);
    // The PDF file printer is always there, so a machine without printers can still print;
    // the window then says where the printouts go instead of refusing.
    if (!printing::HasSystemPrinter())
        ui->lblLucPrinter->setText(ui->lblLucPrinter->text()
            + QStringLiteral("\n(kein Drucker eingerichtet: Ausdrucke werden als PDF-Datei "
                             "gespeichert)"));
    ui->cmdNoStd->setVisible(!standardPrinterSetting().isEmpty());
}

void FrmPrinter::cmdAuswahl_Click()
{
    QListWidgetItem *item = ui->lbPrinter->currentItem();
    // Without a selected entry the current printer stays.
    if (item)
        printing::SetCurrentPrinter(item->data(Qt::UserRole).toInt());
    // The reload deletes the list items, so item must not be used after this call.
    Form_Load();
    RefreshMainStatus();
}

void FrmPrinter::cmdStandard_Click()
{
    const auto answer = MsgBox(LoadResText(2885) + kProduct + LoadResText(2886), vbYesNo);
    if (answer != vbYes)
        return;
    // The selection has to become current first, because the name saved next is read from
    // CurrentPrinter(). With no row selected, the printer already current is saved.
    cmdAuswahl_Click();
    SaveSetting(
        QString(), QStringLiteral("StdPrinter"), printing::CurrentPrinter().DeviceName, false);
    ui->cmdNoStd->setVisible(true);
}

void FrmPrinter::cmdNoStd_Click()
{
    SaveSetting(QString(), QStringLiteral("StdPrinter"), QString(), false);
    ui->cmdNoStd->setVisible(false);
}

void FrmPrinter::cmdSetup_Click()
{
    QListWidgetItem *item = ui->lbPrinter->currentItem();
    // value() gives a default-constructed entry when the index is out of range, where operator[]
    // would not be allowed.
    const printing::PrinterEntry entry = item
        ? printing::Printers().value(item->data(Qt::UserRole).toInt())
        : printing::CurrentPrinter();
    printing::ShowPrinterDialog(printing::PrinterObject(entry), this);
    Form_Load();
}

void FrmPrinter::cmdOK_Click()
{
    close();
}

void FrmPrinter::keyPressEvent(QKeyEvent *event)
{
    if (HelpKey(event, kHelpContext))
        return;
    QDialog::keyPressEvent(event);
}

void FrmPrinter::closeEvent(QCloseEvent *event)
{
    // The main window gets the focus back.
    if (QWidget *main = MainForm())
        main->activateWindow();
    QDialog::closeEvent(event);
}

void ShowPrinterChoice(QWidget *owner)
{
    // The QPointer turns null when the closed window is deleted, so the next call builds a new
    // one. While a window exists, owner is ignored.
    static QPointer<FrmPrinter> window;
    if (!window) {
        window = new FrmPrinter(owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        window->Form_Load();
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace exporting::ui
