#include "menus/PlanPreview.h"

#include "common/IdLists.h"
#include "common/Settings.h"
#include "common/TextHelpers.h"
#include "menus/ClMenu.h"
#include "weeklyplan/clsWPLevel.h"

#include <QDate>
#include <QLocale>
#include <algorithm>

namespace menus {

PlanPreview BuildPlanPreview(ClMenu &plan, const std::function<QString(int)> &weekdayName)
{
    PlanPreview preview;
    preview.headers << QStringLiteral("Datum");
    clsWPLevel &levels = plan.WPLevelClass();
    for (qint32 i = 1; i <= levels.Max(); ++i) {
        const QString name = levels.Name(i);
        if (name.isEmpty())
            break;
        const Currency price = levels.Cost(i);
        preview.headers << (price.raw() > 0
                ? name + QStringLiteral(" (") + QLocale().toString(price.toDouble(), 'f', 2) + u')'
                : name);
    }
    const int levelCount = preview.levelCount();
    const qint32 courses = plan.CoursesCount();
    qint32 lastDay = 0;
    for (qint32 c = 1; c <= courses; ++c)
        lastDay = std::max(lastDay, plan.WPDay(c));
    // Only the plan's own days: a course beyond them is no day of this plan.
    lastDay = std::min(lastDay, plan.WPDayCount());
    const QDate start = plan.MenuDate().date();
    const QStringList empty(levelCount + 1, QString());
    for (qint32 d = 1; d <= lastDay; ++d) {
        const QString dayKey = u'D' + QString::number(d);
        if (d > 1)
            preview.rows.append({dayKey + u'+', empty, false});
        const QDate day = start.addDays(d - 1);
        PlanPreviewRow weekday {dayKey, empty, true};
        weekday.cells[0] = weekdayName(day.dayOfWeek());
        preview.rows.append(weekday);
        const qsizetype firstLine = preview.rows.size();
        QList<int> perLevel(levelCount + 1, 0);
        for (qint32 c = 1; c <= courses; ++c) {
            const qint32 k = plan.wplevel(c);
            if (plan.WPDay(c) != d || k < 1 || k > levelCount)
                continue;
            const int n = ++perLevel[k];
            // Line n + 1 is only needed once line n exists, so lines stay in order.
            if (firstLine + n - 1 >= preview.rows.size()) {
                PlanPreviewRow line {dayKey + u',' + QString::number(n), empty, false};
                if (n == 1)
                    line.cells[0] = ShortDateText(day);
                preview.rows.append(line);
            }
            preview.rows[firstLine + n - 1].cells[k] = plan.CourseTitle(c);
        }
    }
    return preview;
}

QString PlanWeekdayName(int weekday)
{
    if (weekday < 1 || weekday > 7)
        return QString();
    QString line
        = GetSetting(QStringLiteral("WPLanguage"), QStringLiteral("Language1"), QString(), true);
    if (line.isEmpty())
        line = GetSetting(
            QStringLiteral("WPLanguage"), QStringLiteral("Language1"), QString(), false);
    QString name;
    if (!line.isEmpty()) {
        QString rest = line;
        for (int field = 1; field <= weekday + 2 && !rest.isEmpty(); ++field) {
            const QString token = GetToken(rest, QStringLiteral(","), true).toString();
            if (field == weekday + 2)
                name = token.trimmed();
        }
    }
    return name.isEmpty() ? QLocale().dayName(weekday, QLocale::LongFormat) : name;
}

} // namespace menus
