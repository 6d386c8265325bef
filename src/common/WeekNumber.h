// The week number the menus and weekly plans show: weeks begin on Sunday and week 1 is the
// week that holds 1 January.
#pragma once

#include <QDate>

inline int SundayWeekNumber(const QDate &date)
{
    const QDate first(date.year(), 1, 1);
    const int offset = first.dayOfWeek() % 7; // Sunday 0
    return (date.dayOfYear() - 1 + offset) / 7 + 1;
}
