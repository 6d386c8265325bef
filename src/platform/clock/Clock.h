// The one source of the current time. Code that stamps records (fingerprints, version rows,
// backups) reads the time here, so tests can set it.
#pragma once

#include <QDateTime>
#include <functional>

class Clock {
public:
    // Local date and time now, or the time a test has set.
    static QDateTime Now();
    static QDate Today() { return Now().date(); }
    // Replaces the source of the time; an empty function restores the system clock.
    static void SetSource(std::function<QDateTime()> source);
    // Run once at start-up, before any thread: the C library then reads the local time zone
    // once instead of looking at /etc/localtime again on every local-time conversion.
    static void SettleTimeZone();
};

// Holds the clock at a set time for the life of the object (tests).
class FixedClock {
public:
    explicit FixedClock(const QDateTime &at);
    ~FixedClock();
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;
    void Set(const QDateTime &at) { m_at = at; }
    void Advance(qint64 seconds) { m_at = m_at.addSecs(seconds); }

private:
    QDateTime m_at;
};
