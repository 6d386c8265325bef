#include "platform/clock/Clock.h"

namespace {
std::function<QDateTime()> &source() {
    static std::function<QDateTime()> s;
    return s;
}
} // namespace

QDateTime Clock::Now() {
    const auto &s = source();
    return s ? s() : QDateTime::currentDateTime();
}

void Clock::SetSource(std::function<QDateTime()> s) { source() = std::move(s); }

FixedClock::FixedClock(const QDateTime &at) : m_at(at) {
    Clock::SetSource([this] { return m_at; });
}

FixedClock::~FixedClock() { Clock::SetSource({}); }
