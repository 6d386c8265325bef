// Drives the splash label, or the main window's status bar, progress bar and percent box, for
// ShowStatus. The shell creates one with the main window's widgets and installs it with
// setStatusDisplay; its 500 ms timer copies StatusPercent into the progress bar.
#pragma once

#include "common/Status.h"

#include <QObject>
#include <QPointer>

class QLabel;
class QLineEdit;
class QProgressBar;
class QStatusBar;
class QTimer;

class StatusBarDriver : public QObject, public StatusDisplay {
    Q_OBJECT
public:
    StatusBarDriver(QStatusBar *statusBar, QProgressBar *progress, QLineEdit *percentBox,
        QObject *parent = nullptr);
    void setSplashLabel(QLabel *label) { m_splash = label; }

    void setSplashText(const QString &text) override;
    void beginProgress() override;
    void setStatusText(const QString &text) override;
    void endProgress() override;
    QString simpleStatusText() const override;

    QTimer *timer() const { return m_timer; }
    // One tick of the status timer (TimerStatusbar_Timer).
    void TimerStatusbar_Timer();

private:
    QPointer<QStatusBar> m_statusBar;
    QPointer<QProgressBar> m_progress;
    QPointer<QLineEdit> m_percentBox;
    QPointer<QLabel> m_splash;
    QTimer *m_timer;
};
