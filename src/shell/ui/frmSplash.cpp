#include "shell/ui/frmSplash.h"

#include "common/AppContext.h"
#include "common/ResText.h"
#include "common/Settings.h"
#include "common/ui/TranslateForm.h"
#include "shell/ShellGlobals.h"

#include "ui_frmSplash.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>

namespace shell::ui {

namespace {

QPointer<frmSplash> &splashWindow()
{
    static QPointer<frmSplash> window;
    return window;
}

} // namespace

frmSplash::frmSplash(QWidget *parent)
    : QDialog(parent, Qt::SplashScreen | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint)
    , ui(std::make_unique<::Ui::frmSplash>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    TranslateForm(this);
    // Sharp on scaled screens: scaled to the device pixels, then marked with their ratio.
    const qreal ratio = devicePixelRatioF();
    QPixmap logo = QPixmap(QStringLiteral(":/images/tellaron.png"))
                       .scaled(qRound(128 * ratio), qRound(128 * ratio), Qt::KeepAspectRatio,
                           Qt::SmoothTransformation);
    logo.setDevicePixelRatio(ratio);
    ui->imgLogo->setPixmap(logo);
    if (appContext().LanguageLetter == u"E")
        ui->ImgLogoE->setVisible(true);
    QFont title = ui->lblProduct->font();
    title.setPointSizeF(title.pointSizeF() * 2.2);
    title.setBold(true);
    ui->lblProduct->setFont(title);
    ui->Frame1->setStyleSheet(QStringLiteral("#Frame1 { background: #fff8f0; border: 1px solid "
                                             "#c2571a; } #lblProduct { color: #c2571a; }"));
    appContext().SplashLoaded = true;
    ui->lblVersion->setText(VersionLine(appContext().VersionText, ProgramBuildComment()));
    const QString greetings = GetSetting(QString(), QStringLiteral("Greetings"), QString(), true);
    if (!greetings.isEmpty()) {
        QFont bold = ui->lblWarning->font();
        bold.setBold(true);
        ui->lblWarning->setFont(bold);
        ui->lblWarning->setText(greetings);
    }
}

frmSplash::~frmSplash()
{
    Form_Unload();
}

QString frmSplash::VersionLine(const QString &versionText, const QString &comment)
{
    QString line = LoadResText(857) + versionText;
    if (comment.contains(QStringLiteral("Candidate")) || comment.contains(QStringLiteral("Beta")))
        line += u' ' + comment;
    return line;
}

QString frmSplash::versionLine() const
{
    return ui->lblVersion->text();
}

QString frmSplash::greeting() const
{
    return ui->lblWarning->text();
}

void frmSplash::setInfo(const QString &text)
{
    ui->lblInfo->setText(text);
}

void frmSplash::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Shift || (event->modifiers() & Qt::ShiftModifier))
        programGlobals().ShiftHeld = true;
    if (!event->text().isEmpty() && event->text().at(0).isPrint())
        close();
}

void frmSplash::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Shift || !(event->modifiers() & Qt::ShiftModifier))
        programGlobals().ShiftHeld = false;
}

void frmSplash::mousePressEvent(QMouseEvent *)
{
    close();
}

void frmSplash::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    QDialog::closeEvent(event);
}

void frmSplash::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

void frmSplash::Form_Unload()
{
    if (splashWindow() == this || !splashWindow())
        appContext().SplashLoaded = false;
}

frmSplash *Splash()
{
    return splashWindow();
}

frmSplash *ShowSplash()
{
    if (!splashWindow())
        splashWindow() = new frmSplash;
    splashWindow()->show();
    splashWindow()->raise();
    return splashWindow();
}

void UnloadSplash()
{
    if (frmSplash *splash = splashWindow()) {
        splashWindow() = nullptr;
        appContext().SplashLoaded = false;
        splash->close();
    }
}

} // namespace shell::ui
