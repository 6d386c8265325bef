// The time-lock rule of the plan approval: whether a planned course comes back too soon after
// its recipe's latest use in an approved plan. No windows here.
#pragma once

#include <QList>
#include <QString>

namespace weeklyplan {

// One category of the course's recipe, as the rule reads it.
struct LockCategory {
    QString name;
    qint32 levelMask = 0; // bit 2^(n-1) for plan level n
    qint32 repeatWeeks = 0; // 0: only a use after the planned day counts
};

struct LockViolation {
    qint32 overshoot = 0; // days; 0 when the course keeps the time lock
    qint32 category = -1; // index of the category whose limit is overshot most
    qint32 earliestDay = 0; // the first day that category allows the recipe again
    QString text; // "<category>: Frühestens am <date>"
};

// Day numbers are whole days since 30.12.1899 (WholeDayNumber). A category counts when it
// serves the course's level and the recipe has a recorded use; its limit is the planned day
// less 7 * its repeat rule, and a use after the limit (strictly) violates it. The largest
// overshoot wins, the first category among equals.
LockViolation TimeLockViolation(
    qint32 courseLevel, qint32 plannedDay, qint32 latestUse, const QList<LockCategory> &categories);

} // namespace weeklyplan
