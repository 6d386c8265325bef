#include "weeklyplan/PlanApproval.h"

#include "common/TextHelpers.h"

#include <QDate>

namespace weeklyplan {

LockViolation TimeLockViolation(
    qint32 courseLevel, qint32 plannedDay, qint32 latestUse, const QList<LockCategory> &categories)
{
    LockViolation best;
    // Levels beyond the mask's 31 bits serve no category.
    if (latestUse <= 0 || courseLevel < 1 || courseLevel > 31)
        return best;
    const qint32 mask = qint32(1u << (courseLevel - 1));
    for (qsizetype i = 0; i < categories.size(); ++i) {
        const LockCategory &c = categories.at(i);
        if ((c.levelMask & mask) == 0)
            continue;
        const qint64 days = 7 * qint64(c.repeatWeeks);
        const qint64 overshoot = qint64(latestUse) - (qint64(plannedDay) - days);
        if (overshoot > 0 && overshoot > best.overshoot) {
            best.overshoot = qint32(overshoot);
            best.category = qint32(i);
            best.earliestDay = qint32(latestUse + days);
            best.text = c.name + QStringLiteral(": Frühestens am ")
                + ShortDateText(QDate(1899, 12, 30).addDays(best.earliestDay));
        }
    }
    return best;
}

} // namespace weeklyplan
