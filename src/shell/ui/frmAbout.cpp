/*
 * Builds the about box and its helpers: the thank-you window, the start of a system information
 * program and the menu command. ShowAboutBox creates the box under a wait cursor, notes it as the
 * open instance and runs it modally; the constructor fills all texts through Form_Load. The box
 * borrows logo and greeting from a temporary splash window and can show the real one, so each way
 * of closing it ends in Form_Unload.
 */
#include "shell/ui/frmAbout.h"

#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/OutsidePrograms.h"
#include "common/ResText.h"
#include "common/TextHelpers.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/DatabaseOwnerInfo.h"
#include "database/WorkDatabase.h"
#include "platform/interaction/Interaction.h"
#include "platform/shellexec/ShellExec.h"
#include "shell/MenuCommands.h"
#include "shell/ShellGlobals.h"
#include "shell/ui/Mainform.h"
#include "shell/ui/frmSplash.h"

#include "ui_FrmAboutDanke.h"
#include "ui_frmAbout.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QStandardPaths>
#include <QStyle>

using namespace interaction;

namespace shell::ui {

namespace {

constexpr int kHelpContext = 0; // the help start page

// The QPointer turns null by itself when the box is destroyed, so no code has to reset it after
// the modal run.
QPointer<frmAbout> &aboutWindow()
{
    static QPointer<frmAbout> window;
    return window;
}

// Programs that show the computer's system information, in the order tried.
const char *const kSysInfoPrograms[]
    = {"hardinfo2", "hardinfo", "kinfocenter", "gnome-system-monitor", "mate-system-monitor"};

} // namespace

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::frmAbout>())
{
    ui->setupUi(this);
    connect(ui->cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(ui->cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
    connect(ui->cmdDanke, &QPushButton::clicked, this, &frmAbout::cmdDanke_Click);
    connect(ui->Command1, &QPushButton::clicked, this, &frmAbout::Command1_Click);
    // QLabel has no clicked signal, so the two link labels report their mouse events to
    // eventFilter.
    for (QLabel *link : {ui->Label13, ui->Label2})
        link->installEventFilter(this);
    Form_Load();
}

frmAbout::~frmAbout()
{
    // Covers endings that pass neither the OK button nor a close event. Form_Unload can therefore
    // run more than once for one box and must stay harmless when repeated.
    Form_Unload();
}

QString frmAbout::VersionLabel(
    const QString &versionText, const QString &programVersion, const QString &buildDateIso)
{
    // The build number is the third part of the program version, passed through a number to drop
    // leading zeros: "7.2.045" with the text "Version 7.2" gives "Version 7.2 Build 45, " and the
    // date. With fewer than three parts, as in "7.2", or a third part that is no number, it is 0.
    const QStringList parts = programVersion.split(u'.');
    const QString revision
        = parts.size() > 2 ? QString::number(parts[2].toInt()) : QStringLiteral("0");
    return versionText + QStringLiteral(" Build ") + revision + QStringLiteral(", ")
        + IsoDateToShort(buildDateIso);
}

void frmAbout::Form_Load()
{
    TranslateForm(this);
    {
        // The splash window lends its logo and greeting; it is never shown for this.
        frmSplash splash;
        // The label keeps its own pixmap, so the logo outlives the temporary splash window, which
        // is destroyed at the end of this block.
        if (const QLabel *logo = splash.findChild<QLabel *>(QStringLiteral("imgLogo")))
            ui->SplashLogo->setPixmap(logo->pixmap());
        ui->lblWarning->setText(splash.greeting());
    }
    ui->lblWarning->setVisible(!ui->lblWarning->text().isEmpty());
    setWindowTitle(LoadResText(1521) + QStringLiteral("Tellaron"));
    if (QWidget *main = MainForm())
        setWindowIcon(main->windowIcon());
    ui->lblTitle->setText(applicationTitle());
    ui->lblVersion->setText(VersionLabel(
        appContext().VersionText, QStringLiteral(TELLARON_VERSION), ProgramBuildDate()));
    ui->Label3->setText(LoadResText(1523) + QStringLiteral("Tellaron") + LoadResText(1524));
    // Stays empty when no database is open or reading fails; an error is reported, but the box
    // still opens.
    QString statistics;
    if (dao::Database *db = database::WorkDatabase()) {
        try {
            statistics = database::ReadDatabaseProperties(*db).statistics;
        } catch (const std::exception &e) {
            HandleError(e, false, QStringLiteral("frmAbout.Form_Load"));
        }
    }
    ui->lblLexData->setText(statistics);
    // Only the look of a link is set here; the click itself is handled in eventFilter.
    for (QLabel *link : {ui->Label13, ui->Label2}) {
        QFont font = link->font();
        font.setUnderline(true);
        link->setFont(font);
        link->setStyleSheet(QStringLiteral("color: palette(link);"));
    }
}

void frmAbout::Form_Unload()
{
    UnloadSplash();
}

void frmAbout::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    QDialog::closeEvent(event);
}

void frmAbout::cmdOK_Click()
{
    accept();
    Form_Unload();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

void frmAbout::cmdDanke_Click()
{
    FrmAboutDanke thanks(this);
    thanks.exec();
}

void frmAbout::Command1_Click()
{
    try {
        frmSplash *splash = ShowSplash();
        // Shown beside a modal box it must be modal itself to take the click that closes it.
        if (splash && QApplication::activeModalWidget() && !splash->isModal()) {
            // Qt applies a changed modality only when a window is shown anew, so a visible splash
            // has to be hidden first.
            splash->hide();
            splash->setWindowModality(Qt::ApplicationModal);
            splash->show();
        }
    } catch (const std::exception &) {
        // Showing the splash is a courtesy; a failure changes nothing.
    }
}

void frmAbout::keyPressEvent(QKeyEvent *event)
{
    if (HelpKey(event, kHelpContext))
        return;
    QDialog::keyPressEvent(event);
}

bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == ui->Label13) {
            // The address comes from the text resources. Returning true consumes the release, so
            // the label does not see it.
            OpenURL(LoadResText(1545));
            return true;
        }
        if (watched == ui->Label2) {
            OpenURL(LoadResText(1546));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

FrmAboutDanke::FrmAboutDanke(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmAboutDanke>())
{
    ui->setupUi(this);
    TranslateForm(this);
    if (QWidget *main = MainForm())
        setWindowIcon(main->windowIcon());
    // Sized by the font, so the picture follows the text: a line height of 16 gives 48 pixels.
    const int side = fontMetrics().height() * 3;
    ui->imgThanks->setPixmap(style()->standardIcon(QStyle::SP_DialogYesButton).pixmap(side, side));
    ApplyIcon(ui->cmdOK, QStringLiteral("OK"), true);
    connect(ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

FrmAboutDanke::~FrmAboutDanke() = default;

void StartSysInfo()
{
    for (const char *name : kSysInfoPrograms) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        // A program that is installed but fails to start does not end the search; the next name is
        // tried, and the message appears only after the last.
        if (!program.isEmpty() && shellexec::StartProgram(program, {}))
            return;
    }
    MsgBox(LoadResText(1543), vbOKOnly);
}

frmAbout *AboutBox()
{
    return aboutWindow();
}

void ShowAboutBox()
{
    // Reached when the command comes again while an earlier call is still in exec(); that call
    // keeps ownership of the box.
    if (frmAbout *open = aboutWindow()) {
        open->raise();
        open->activateWindow();
        return;
    }
    // Declared outside the block so that the box survives it, while the wait cursor covers only
    // the construction and is gone before the modal run.
    std::unique_ptr<frmAbout> box;
    {
        WaitCursor wait(true);
        box = std::make_unique<frmAbout>(MainWindow());
    }
    // Set before exec(), which returns only when the box closes; otherwise AboutBox() would find
    // nothing during the run.
    aboutWindow() = box.get();
    box->exec();
}

void InstallAboutBox()
{
    RegisterMenuCommand(QStringLiteral("MnuHilfeAboutbox"), [] { ShowAboutBox(); });
}

} // namespace shell::ui
