// The start-up window: logo, version, greeting and the status line of the start-up steps. It
// stays above other windows, closes on any character key or a click, and notes whether Shift
// is held (which skips the start page and the search window of this start).
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <memory>

namespace Ui {
class frmSplash;
}

namespace shell::ui {

class frmSplash : public QDialog {
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);
    ~frmSplash() override;

    // "Version v2.10.134", with the build comment when it names a beta or candidate build.
    static QString VersionLine(const QString &versionText, const QString &buildComment);
    QString versionLine() const;
    QString greeting() const;
    void setInfo(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void Form_Unload();
    std::unique_ptr<::Ui::frmSplash> ui;
};

// The one splash window while it is loaded, else null.
frmSplash *Splash();
// Loads and shows the splash window above all others.
frmSplash *ShowSplash();
// What is left of the splash's minimum time after elapsedMs: the time counts whole seconds of
// the clock, so a splash that appeared intoSecondMs into a second waits that much less.
qint64 SplashTimeLeft(qint64 elapsedMs, qint32 minimumMs, qint32 intoSecondMs);
// Lets events run while SplashTimeLeft is above 0 (nothing when start is not set), sleeping
// between events.
void WaitForSplashMinimum(const QElapsedTimer &start, qint32 minimumMs, qint32 intoSecondMs);
// Unloads it when loaded.
void UnloadSplash();

} // namespace shell::ui
