/*
 * Pure arithmetic and fixed case lists over the export mode number; the functions share no state
 * and may be called in any order.
 */
#include "export/ExportModes.h"

namespace exporting {

qint32 FormatOf(qint32 mode)
{
    // Tested before dividing: -5 / 10 truncates to 0 and would pass as Meal-Master.
    if (mode < 0 || mode > 99)
        return -1;
    return mode / 10;
}

bool IsFileBasedMode(qint32 mode)
{
    // Compared with 0 rather than 1, since a negative odd mode leaves -1.
    return mode % 2 != 0 || mode == 2 || mode == 22;
}

QString ModeTypeName(qint32 mode)
{
    // Integer division truncates toward zero, so -5 is format 0 as in the original table.
    switch (mode / 10) {
    case 0:
        return QStringLiteral("Meal Master");
    case 2:
        return QStringLiteral("Tellaron Datenbank");
    case 3:
        return QStringLiteral("HTML");
    case 4:
        return QStringLiteral("RTF (Richtext)");
    case 5:
        return QStringLiteral("Rezkonv");
    case 6:
        return QStringLiteral("CookML");
    case 8:
        return QStringLiteral("Rezeptstruktur");
    case 9:
        return QStringLiteral("CSV");
    default:
        return QString();
    }
}

bool IsAppendPossibleMode(qint32 mode)
{
    switch (mode) {
    case 0:
    case 1:
    case 2:
    case 11:
    case 20:
    case 21:
    case 22:
    case 50:
    case 51:
        return true;
    default:
        return false;
    }
}

qint32 UnitDisplayCode(qint32 mode)
{
    // The tests run upwards, so their order matters: 22 fails the first and gets 18, while 62
    // passes them all and ends at 2.
    if (mode < 10)
        return 20; // American short names
    if (mode < 30)
        return 18; // metric short names
    if (mode == 60 || mode == 61)
        return 24; // British short names
    if (mode == 80)
        return 0;
    return 2; // metric long names
}

bool IsUtf8Mode(qint32 mode)
{
    return mode >= 60 && mode <= 71;
}

} // namespace exporting
