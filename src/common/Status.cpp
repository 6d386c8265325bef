/*
 * Passes progress and status texts to whichever display is registered, and supplies a guard
 * against reentry. ShowStatus serves the splash screen while that is loaded, otherwise the main
 * window, and lets pending events run so that the display can follow. The display may be null; the
 * percentage in AppContext is kept up to date all the same.
 */
#include "common/Status.h"

#include "common/AppContext.h"
#include "platform/interaction/Interaction.h"

#include <cmath>

namespace {
StatusDisplay *g_display = nullptr;
bool g_inShowStatus = false;

} // namespace

// Returns the display that was set before, so a caller can put it back later.
StatusDisplay *setStatusDisplay(StatusDisplay *display)
{
    StatusDisplay *previous = g_display;
    g_display = display;
    return previous;
}

StatusDisplay *statusDisplay()
{
    return g_display;
}

// 2 of 3 gives 66.67, rounded to 67; 5 of 4 is held at 100. A total of 0 counts as 1 to avoid
// dividing by zero.
qint32 StatusPercentOf(qint32 total, qint32 current)
{
    if (total == 0)
        total = 1;
    // 64-bit product: a current above 21 million must not overflow.
    const double percent = std::nearbyint(static_cast<double>(qint64(current) * 100) / total);
    return static_cast<qint32>(qMin(percent, 100.0));
}

void ShowStatus(qint32 total, qint32 current, const QString &text)
{
    AppContext &app = appContext();
    const bool outer = !g_inShowStatus;
    g_inShowStatus = true;
    // Clears the flag on every way out, exceptions included, but only for the call that set it.
    struct Reset {
        bool outer;
        ~Reset()
        {
            if (outer)
                g_inShowStatus = false;
        }
    } reset {outer};
    // A call made from an event that an outer call let run updates the display but lets no
    // further events run.
    auto events = [outer] {
        if (outer)
            interaction::DoEvents();
    };

    if (app.SplashLoaded) {
        if (g_display)
            g_display->setSplashText(text);
        events();
        return;
    }
    if (!app.MainWindowLoaded)
        return;
    if (total >= 0 && current >= 0) {
        // Set before events run, so that code they trigger sees the new value.
        app.StatusPercent = StatusPercentOf(total, current);
        events();
        if (g_display)
            g_display->beginProgress();
        if (text.isEmpty())
            return;
        if (g_display)
            g_display->setStatusText(u' ' + text);
        events();
        return;
    }
    // A negative total or current ends the progress display, and -1 marks that none is running.
    if (g_display)
        g_display->endProgress();
    app.StatusPercent = -1;
    events();
}

ReentryGuard::ReentryGuard(bool &busy)
    : m_busy(busy)
    , m_entered(!busy)
{
    if (m_entered)
        m_busy = true;
}

// A guard that found the flag already set leaves it alone; it belongs to the outer guard.
ReentryGuard::~ReentryGuard()
{
    if (m_entered)
        m_busy = false;
}
