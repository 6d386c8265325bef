// The time-lock rule of the plan approval.
#include "weeklyplan/PlanApproval.h"

#include <QLocale>
#include <gtest/gtest.h>

using weeklyplan::LockCategory;
using weeklyplan::TimeLockViolation;

namespace {

// Runs the time-lock rule over a table without a database. A category counts only if its mask has
// the level's bit, and the expected overshoot is latest use plus seven days per repeat week minus
// the planned day.
TEST(PlanApproval, TimeLockViolationTable)
{
    // A default-constructed QLocale copies the current default, which is process-wide and has to
    // be put back for later tests.
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Day 46146 is Monday 4 May 2026.
    const qint32 day = 46146;
    // Mask 1 | 4 serves levels 1 and 3. Repeat 2 means 14 days, so a use at day - 13 overshoots by
    // 1 and gives 05.05.2026.
    const LockCategory suppen {QStringLiteral("Suppen"), 1 | 4, 2};
    const LockCategory fleisch {QStringLiteral("Fleisch"), 1, 4};
    const LockCategory dessert {QStringLiteral("Dessert"), 2, 4};
    const LockCategory never {QStringLiteral("Immer"), 1, 0};
    const struct {
        const char *what;
        qint32 level;
        // Same day count as the planned day; 0 stands for no recorded use.
        qint32 latestUse;
        QList<LockCategory> categories;
        qint32 overshoot;
        // Index into the row's categories, or -1 without a violation.
        qint32 category;
        QString text;
    } cases[] = {
        {"no recorded use", 1, 0, {suppen}, 0, -1, QString()},
        {"exactly 7r before is allowed", 1, day - 14, {suppen}, 0, -1, QString()},
        {"one day later violates", 1, day - 13, {suppen}, 1, 0,
            QStringLiteral("Suppen: Frühestens am 05.05.2026")},
        {"level outside the mask", 2, day - 1, {suppen, fleisch}, 0, -1, QString()},
        {"level 3 is bit 4", 3, day - 1, {suppen}, 13, 0,
            QStringLiteral("Suppen: Frühestens am 17.05.2026")},
        {"largest overshoot wins", 1, day - 10, {suppen, fleisch}, 18, 1,
            QStringLiteral("Fleisch: Frühestens am 22.05.2026")},
        {"the first of equals wins", 2, day - 10, {dessert, dessert}, 18, 0,
            QStringLiteral("Dessert: Frühestens am 22.05.2026")},
        {"repeat 0: a use on the day is allowed", 1, day, {never}, 0, -1, QString()},
        {"repeat 0: a later use violates", 1, day + 3, {never}, 3, 0,
            QStringLiteral("Immer: Frühestens am 07.05.2026")},
        {"no level", 0, day - 1, {suppen}, 0, -1, QString()},
        {"level beyond the mask", 32, day - 1, {{QStringLiteral("Alle"), -1, 1}}, 0, -1, QString()},
    };
    for (const auto &c : cases) {
        const auto v = TimeLockViolation(c.level, day, c.latestUse, c.categories);
        EXPECT_EQ(v.overshoot, c.overshoot) << c.what;
        EXPECT_EQ(v.category, c.category) << c.what;
        EXPECT_EQ(v.text, c.text) << c.what;
    }
    // Reached even after a mismatch, because EXPECT_EQ does not leave the test as ASSERT_EQ would.
    QLocale::setDefault(old);
}

} // namespace
