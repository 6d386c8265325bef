// Progress and status reporting of long operations. Logic calls ShowStatus; the UI library
// registers a StatusDisplay that drives the splash label or the main window's status bar,
// progress bar and percent box. Without a display (tests, command-line runs) the calls only
// keep StatusPercent.
#pragma once

#include <QString>

class StatusDisplay {
public:
    virtual ~StatusDisplay() = default;
    // Start-up: the splash window's information label.
    virtual void setSplashText(const QString &text) = 0;
    // Shows the progress bar (value 0) and the percent box (empty) when they are hidden, and
    // switches the 500 ms refresh timer on.
    virtual void beginProgress() = 0;
    // The status bar in its simple-text mode with this text.
    virtual void setStatusText(const QString &text) = 0;
    // Timer off, status bar back to its panels, percent box and progress bar hidden.
    virtual void endProgress() = 0;
    // The text the status bar shows in its simple-text mode; empty in panel mode.
    virtual QString simpleStatusText() const = 0;
};

// Installs the display; returns the previous one. Not owned.
StatusDisplay *setStatusDisplay(StatusDisplay *display);
StatusDisplay *statusDisplay();

// total or current below 0 ends the progress display; an empty text keeps the last one.
void ShowStatus(qint32 total, qint32 current, const QString &text);

// The percent ShowStatus shows: current * 100 / total rounded half to even, at most 100; a
// total of 0 counts as 1.
qint32 StatusPercentOf(qint32 total, qint32 current);

// Keeps an event handler from running again while an earlier run of it is still busy (a
// long operation lets pending events run, so the same button can be clicked twice):
//     static bool busy = false;
//     ReentryGuard guard(busy);
//     if (!guard.entered()) return;
class ReentryGuard {
public:
    explicit ReentryGuard(bool &busy);
    ~ReentryGuard();
    ReentryGuard(const ReentryGuard &) = delete;
    ReentryGuard &operator=(const ReentryGuard &) = delete;
    bool entered() const { return m_entered; }

private:
    bool &m_busy;
    bool m_entered;
};
