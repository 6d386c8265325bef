#include "platform/clock/Clock.h"

#include <limits>

namespace {
std::function<QDateTime()> &source()
{
    static std::function<QDateTime()> s;
    return s;
}
} // namespace

QDateTime Clock::Now()
{
    const auto &s = source();
    if (s)
        return s();
    // Turning the system time into local time reads the time zone every time; callers that
    // stamp many rows ask within the same millisecond, which has the same answer.
    thread_local qint64 lastMSecs = std::numeric_limits<qint64>::min();
    thread_local QDateTime last;
    const qint64 msecs = QDateTime::currentMSecsSinceEpoch();
    if (msecs != lastMSecs) {
        last = QDateTime::fromMSecsSinceEpoch(msecs);
        lastMSecs = msecs;
    }
    return last;
}

void Clock::SetSource(std::function<QDateTime()> s)
{
    source() = std::move(s);
}

FixedClock::FixedClock(const QDateTime &at)
    : m_at(at)
{
    Clock::SetSource([this] { return m_at; });
}

FixedClock::~FixedClock()
{
    Clock::SetSource({});
}

void Clock::SettleTimeZone()
{
    // The same zone as without TZ; a TZ the user set is kept.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
}
