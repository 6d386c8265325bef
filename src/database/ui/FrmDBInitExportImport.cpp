#include "database/ui/FrmDBInitExportImport.h"

#include "database/NewDatabase.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmDBInitExportImport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QWindow>

FrmDBInitExportImport::FrmDBInitExportImport(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmDBInitExportImport>())
{
    ui->setupUi(this);
    ProgressTimer.setInterval(100);
    connect(&ProgressTimer, &QTimer::timeout, this, &FrmDBInitExportImport::ProgressTimer_Timer);
    Percent = 0;
    Counter = 0;
}

FrmDBInitExportImport::~FrmDBInitExportImport() = default;

QProgressBar *FrmDBInitExportImport::Progress() const
{
    return ui->Progress;
}
QLabel *FrmDBInitExportImport::lblInfo() const
{
    return ui->lblInfo;
}
QLabel *FrmDBInitExportImport::lblCounter() const
{
    return ui->lblCounter;
}

void FrmDBInitExportImport::setInfo(const QString &text)
{
    ui->lblInfo->setText(text);
    if (text.startsWith(QLatin1String("Bitte Geduld")))
        ui->lblCounter->clear();
}

void FrmDBInitExportImport::finish(const QString &text)
{
    ProgressTimer.stop();
    Percent = 100;
    ui->Progress->setValue(Percent);
    ui->lblInfo->setText(text);
    ui->lblCounter->clear();
}

void FrmDBInitExportImport::ProgressTimer_Timer()
{
    if (Percent >= 1 && Percent <= 100 && Percent != ui->Progress->value()) {
        ui->Progress->setValue(Percent);
        interaction::DoEvents();
    }
    if (Counter >= 1 && QString::number(Counter) != ui->lblCounter->text())
        ui->lblCounter->setText(QString::number(Counter));
}

void FrmDBInitExportImport::Export(dao::Database &db, const QString &Filename, qint32 FlagType,
    qint32 FlagBLS, const QDate &FPStart, const QDate &FPEnd)
{
    show();
    interaction::DoEvents();
    QString error;
    if (!database::basedata::ExportInitData(
            db, Filename, this, FlagType, FlagBLS, FPStart, FPEnd, &error)) {
        ProgressTimer.stop();
        interaction::MsgBox(
            QStringLiteral("Der Export der Basis-Daten ist fehlgeschlagen:\r\n") + error,
            interaction::vbCritical);
        FlagOK = false;
        return;
    }
    ProgressTimer.stop();
    ProgressTimer_Timer();
    const QString nl2 = QStringLiteral("\r\n\r\n");
    interaction::MsgBox(QStringLiteral("Diese neu erstellte Datei") + nl2 + Filename + nl2
            + QStringLiteral("mit ") + QString::number(QFileInfo(Filename).size())
            + QStringLiteral(
                " Bytes könnte nun als \"INIT.CSV\" in die Datei \"INIT.ZIP\" eingebunden "
                "werden, damit diese Daten bei der nächsten Datenbankerstellung als "
                "Standard-Datenset zur Verfügung stehen. Wenn sie nicht als neue INIT.ZIP "
                "geplant ist, sollte sie trotzdem in eine ZIP-Datei verpackt werden, weil dies "
                "das Standard-Format für den Import ist."),
        interaction::vbInformation);
    FlagOK = true;
}

void FrmDBInitExportImport::INITImport(dao::Database &db, const QString &Filename)
{
    RunShown([&](database::basedata::Progress *progress) {
        return database::basedata::ImportInitData(db, Filename, progress);
    });
}

void FrmDBInitExportImport::RunShown(const database::NewDatabaseWork &work)
{
    if (QWidget *active = QApplication::activeWindow(); active && active != this)
        setParent(active, windowFlags());
    show();
    // The first step may hold the event loop for a while (a server's tables): the window is
    // painted before it starts, not left an empty frame.
    QElapsedTimer waited;
    waited.start();
    while (!(windowHandle() && windowHandle()->isExposed()) && waited.elapsed() < 500)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    repaint();
    interaction::DoEvents();
    FlagOK = work(this);
    ProgressTimer.stop();
}

void RegisterBaseDataImportWindow()
{
    database::SetNewDatabaseWindow([](const database::NewDatabaseWork &work) {
        FrmDBInitExportImport window;
        window.RunShown(work);
        return window.FlagOK;
    });
}
