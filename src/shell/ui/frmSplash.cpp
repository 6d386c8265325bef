/*
 * Shows one splash window at a time, held in a pointer that Splash, ShowSplash and UnloadSplash
 * share, and mirrors its presence in the SplashLoaded flag of the application context. While it is
 * up, an application-wide event filter lowers it behind other top-level windows and puts it back
 * on top when the last of them hides. ShowSplash comes first, WaitForSplashMinimum can then hold
 * up the start-up, and UnloadSplash removes the filter before closing the window. A key or a click
 * can close the window earlier, so Splash() may return null in between.
 */
#include "shell/ui/frmSplash.h"

#include "common/AppContext.h"
#include "common/ResText.h"
#include "common/Settings.h"
#include "common/ui/TranslateForm.h"
#include "shell/ShellGlobals.h"

#include "ui_frmSplash.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>

namespace shell::ui {

namespace {

// Returns a reference so that ShowSplash and UnloadSplash can assign to it. The QPointer turns
// null by itself once the window is deleted, which WA_DeleteOnClose brings about after a close.
QPointer<frmSplash> &splashWindow()
{
    static QPointer<frmSplash> window;
    return window;
}

// A window of the start-up's own (a question, the welcome window, a progress window) that
// the splash must not cover.
bool coversSplash(const QWidget *w)
{
    if (!w->isWindow() || qobject_cast<const frmSplash *>(w))
        return false;
    // Menus and tooltips come and go without the user leaving the splash, so they must not push it
    // down.
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen
        && type != Qt::Desktop && !w->testAttribute(Qt::WA_DontShowOnScreen);
}

// The splash keeps above other programs' windows, but every window the start-up shows while
// it is up comes in front of it: a window manager keeps a stay-on-top window above any
// dialog, so the splash gives that up while such a window is visible, and takes it back after.
class SplashStacking : public QObject {
public:
    using QObject::QObject;
    // Watches the whole application and returns false on every path, so the watched widgets still
    // get their events.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        frmSplash *splash = splashWindow();
        if (!splash || !coversSplash(w))
            return false;
        if (type == QEvent::Show) {
            // The stay-on-top flag has to go first; with it still set, lower() and raise() could
            // not bring the other window in front.
            setOnTop(splash, false);
            splash->lower();
            w->raise();
            w->activateWindow();
        } else if (!otherWindowShown(w)) {
            setOnTop(splash, true);
            splash->raise();
        }
        return false;
    }

private:
    // The window being hidden is left out, so its own visible state at that moment cannot keep the
    // splash down.
    static bool otherWindowShown(const QWidget *leaving)
    {
        const auto windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(), [leaving](const QWidget *w) {
            return w != leaving && w->isVisible() && coversSplash(w);
        });
    }
    static void setOnTop(frmSplash *splash, bool on)
    {
        // On the native window, so the shown splash is not hidden and created anew.
        if (QWindow *native = splash->windowHandle())
            native->setFlag(Qt::WindowStaysOnTopHint, on);
    }
};

void watchStacking(bool on)
{
    // The pointer makes repeated calls harmless: a second call with true finds the filter, and a
    // call after deletion finds null. Deleting a QObject also takes it out of the application's
    // filter list.
    static QPointer<SplashStacking> filter;
    if (on && !filter && qApp) {
        filter = new SplashStacking(qApp);
        qApp->installEventFilter(filter);
    } else if (!on && filter) {
        delete filter.data();
    }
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
    // At a ratio of 1.5 the pixmap is 192 device pixels wide at most and is drawn 128 units wide.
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
    // Without a stored greeting the label keeps the text and font it has from the form.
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
    // Only a comment containing "Candidate" or "Beta", in this spelling, is added: "Beta 2" gives
    // a line ending in " Beta 2", while "Release" leaves the line as it is.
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
    // The modifier is tested too, so a Shift pressed before the splash had the focus is noticed
    // with the next key.
    if (event->key() == Qt::Key_Shift || (event->modifiers() & Qt::ShiftModifier))
        programGlobals().ShiftHeld = true;
    // Shift alone has no text and so leaves the window open. The base class is not called, so its
    // Escape handling does not apply here.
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
    // A splash that has been replaced must not clear the flag of its successor. The pointer may
    // also be null already, as UnloadSplash resets it before closing. Running this from
    // closeEvent, done and the destructor is harmless, since it only sets the flag to false.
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
    watchStacking(true);
    splashWindow()->show();
    splashWindow()->raise();
    return splashWindow();
}

qint64 SplashTimeLeft(qint64 elapsedMs, qint32 minimumMs, qint32 intoSecondMs)
{
    if (minimumMs <= 0)
        return 0;
    // With a minimum of 3000, 400 ms into the second and 1000 ms elapsed, 1600 ms are left. The
    // result turns negative once the time is over, which the caller treats as no wait.
    return qint64(minimumMs) - std::clamp(intoSecondMs, 0, 999) - elapsedMs;
}

void WaitForSplashMinimum(const QElapsedTimer &start, qint32 minimumMs, qint32 intoSecondMs)
{
    if (!start.isValid())
        return;
    const qint64 left = SplashTimeLeft(start.elapsed(), minimumMs, intoSecondMs);
    if (left <= 0)
        return;
    // Events go on while the time runs, but the thread sleeps between them.
    QEventLoop wait;
    QTimer::singleShot(std::chrono::milliseconds(left), Qt::PreciseTimer, &wait, &QEventLoop::quit);
    wait.exec();
}

void UnloadSplash()
{
    watchStacking(false);
    if (frmSplash *splash = splashWindow()) {
        // Reset before close(), because the window is deleted only later and Splash() should
        // return null from here on.
        splashWindow() = nullptr;
        appContext().SplashLoaded = false;
        splash->close();
    }
}

} // namespace shell::ui
