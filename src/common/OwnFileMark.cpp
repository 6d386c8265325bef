#include "common/OwnFileMark.h"

QString OwnFileCodePageMark(bool oem, codepage::OemCodePage cp)
{
    if (!oem)
        return QStringLiteral(" (Windows-1252)");
    return cp == codepage::OemCodePage::Cp437 ? QStringLiteral(" (CP437)")
                                              : QStringLiteral(" (CP850)");
}

OwnFileCodePage OwnHeaderCodePage(QStringView headerLine)
{
    // Our writer spells its header one way; every recipe header of a file passes here.
    if (!headerLine.contains(QLatin1String(" via Tellaron "))
        || !(headerLine.contains(QLatin1String("Meal-Master via"))
            || headerLine.contains(QLatin1String("Meal-Master/Pro via"))))
        return OwnFileCodePage::NotOurs;
    QStringView t = headerLine.trimmed();
    if (t.endsWith(QLatin1String("(Windows-1252)"), Qt::CaseInsensitive))
        return OwnFileCodePage::Ansi;
    if (t.endsWith(QLatin1String("(CP850)"), Qt::CaseInsensitive))
        return OwnFileCodePage::Oem850;
    if (t.endsWith(QLatin1String("(CP437)"), Qt::CaseInsensitive))
        return OwnFileCodePage::Oem437;
    return OwnFileCodePage::Unnamed;
}
