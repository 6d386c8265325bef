#include "common/ui/StatusBarDriver.h"

#include "common/AppContext.h"
#include "platform/interaction/Interaction.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

StatusBarDriver::StatusBarDriver(
    QStatusBar *statusBar, QProgressBar *progress, QLineEdit *percentBox, QObject *parent)
    : QObject(parent)
    , m_statusBar(statusBar)
    , m_progress(progress)
    , m_percentBox(percentBox)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &StatusBarDriver::TimerStatusbar_Timer);
}

void StatusBarDriver::setSplashText(const QString &text)
{
    if (m_splash)
        m_splash->setText(text);
}

void StatusBarDriver::beginProgress()
{
    if (m_progress && m_progress->isHidden()) {
        m_progress->setValue(0);
        m_progress->show();
        if (m_percentBox) {
            m_percentBox->clear();
            m_percentBox->show();
        }
    }
    // Restarting the timer on every report would keep it from ever firing while a loop
    // reports faster than its interval.
    if (!m_timer->isActive())
        m_timer->start();
}

void StatusBarDriver::setStatusText(const QString &text)
{
    if (m_statusBar)
        m_statusBar->showMessage(text);
}

void StatusBarDriver::endProgress()
{
    m_timer->stop();
    if (m_statusBar) {
        m_statusBar->clearMessage();
        m_statusBar->update();
    }
    if (m_percentBox) {
        m_percentBox->hide();
        m_percentBox->clear();
    }
    if (m_progress) {
        m_progress->hide();
        m_progress->setValue(0);
    }
}

QString StatusBarDriver::simpleStatusText() const
{
    return m_statusBar ? m_statusBar->currentMessage() : QString();
}

void StatusBarDriver::TimerStatusbar_Timer()
{
    const qint32 percent = appContext().StatusPercent;
    if (percent < 0 || !m_progress || percent == m_progress->value())
        return;
    m_progress->setMaximum(100);
    m_progress->setValue(percent);
    if (m_percentBox)
        m_percentBox->setText(QString::number(percent) + u'%');
    interaction::DoEvents();
}
