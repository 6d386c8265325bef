// The read-only grid of one weekly plan that the menu manager shows: a column per named level
// of the plan's own level set, and per plan day a bold weekday line followed by as many lines
// as its busiest level needs.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class ClMenu;

namespace menus {

struct PlanPreviewRow {
    QString key; // "D" + day, "D" + day + "+" (separator), "D" + day + "," + line
    QStringList cells; // date column first, then one per level
    bool bold = false;
};

struct PlanPreview {
    QStringList headers; // "Datum", then the level names (with their price when above 0)
    QList<PlanPreviewRow> rows;
    int levelCount() const { return int(headers.size()) - 1; }
};

// weekdayName: the name of weekday 1 (Monday) to 7 (Sunday).
PlanPreview BuildPlanPreview(ClMenu &plan, const std::function<QString(int)> &weekdayName);

// The weekday names of the first menu-card language: the setting "Language1" of section
// "WPLanguage" (name, title, Monday .. Sunday), a missing name from the locale.
QString PlanWeekdayName(int weekday);

} // namespace menus
