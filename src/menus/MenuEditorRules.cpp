/*
 * Converts between what is typed or shown in the menu editor and the values behind it: whole
 * quantities, times as fractions of a day, and dates. The parsers return an empty optional for
 * text they cannot read, except LeadingWholeNumber, which returns 0. The functions keep no state
 * between calls, apart from patterns compiled once, and can be called in any order.
 */
#include "menus/MenuEditorRules.h"

#include "addresses/ClAddress.h"
#include "common/TextHelpers.h"
#include "menus/ClMenu.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace menus {

qint32 LeadingWholeNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    QString number;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        number += text[i++];
    bool digits = false;
    bool separator = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            number += c;
            digits = true;
        } else if ((c == u',' || c == u'.') && !separator) {
            // A second separator ends the number, so "1.250,5" is read as 1.25 and gives 1.
            number += u'.';
            separator = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok)
        return 0;
    // "12,5" gives 12 and "13,5" gives 14, because a half goes to the even neighbour.
    const double rounded = std::nearbyint(value); // the default mode rounds half to even
    // The limits are tested while the value is still a double, since converting one outside the
    // 32-bit range is undefined.
    if (rounded >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (rounded <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(rounded);
}

QString TimeDisplayText(double days)
{
    // Written as a negation so that a value that is not a number also gives an empty text.
    if (!(days > 0))
        return QString();
    // Half a day rounds to 0 and goes on to the time of day: 0.5 is 720 minutes and shows as
    // "12:00". One and a half days round to 2 and show as "2".
    const double whole = std::nearbyint(days);
    if (whole >= 1)
        return QString::number(qint64(whole));
    const qint64 minutes = std::llround(days * 24 * 60);
    return QStringLiteral("%1:%2")
        .arg(minutes / 60 % 24, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

std::optional<double> ParseTimeEntry(const QString &text)
{
    static const QRegularExpression time(
        QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*$"));
    const QRegularExpressionMatch m = time.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int hours = m.captured(1).toInt();
    const int minutes = m.captured(2).toInt();
    const int seconds = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    if (hours > 23 || minutes > 59 || seconds > 59)
        return std::nullopt;
    // The result is a fraction of a day: "1:30" is 5400 seconds, which gives 0.0625.
    return (hours * 3600 + minutes * 60 + seconds) / 86400.0;
}

QString MenuDateText(const QDateTime &date)
{
    if (!date.isValid() || ClMenu::DayNumber(date) <= 0)
        return QString();
    return ShortDateText(date.date());
}

std::optional<QDateTime> ParseMenuDate(const QString &text)
{
    static const QRegularExpression german(QStringLiteral(
        "^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})(?:\\s+(\\d{1,2}):(\\d{2}))?\\s*$"));
    static const QRegularExpression iso(
        QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2}))?\\s*$"));
    int year = 0;
    int month = 0;
    int day = 0;
    QString hours;
    QString minutes;
    if (const QRegularExpressionMatch m = german.match(text); m.hasMatch()) {
        day = m.captured(1).toInt();
        month = m.captured(2).toInt();
        year = m.captured(3).toInt();
        // Two-digit years below 30 fall in this century: 29 becomes 2029 and 30 becomes 1930.
        if (m.captured(3).size() == 2)
            year += year < 30 ? 2000 : 1900;
        hours = m.captured(4);
        minutes = m.captured(5);
    } else if (const QRegularExpressionMatch i = iso.match(text); i.hasMatch()) {
        year = i.captured(1).toInt();
        month = i.captured(2).toInt();
        day = i.captured(3).toInt();
        hours = i.captured(4);
        minutes = i.captured(5);
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    const QTime time = hours.isEmpty() ? QTime(0, 0) : QTime(hours.toInt(), minutes.toInt());
    // The patterns check only the number of digits, so "31.2.2018" or an hour of 25 gets this far
    // and is turned away here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

QString OccasionText(const QString &title, const QDateTime &date)
{
    // The day number must be above 1 here, while MenuDateText already shows a date above 0.
    if (date.isValid() && ClMenu::DayNumber(date) > 1)
        return title + QStringLiteral(" vom ") + ShortDateText(date.date());
    return title;
}

QString GuestKey(qint32 addressId)
{
    return QStringLiteral("I%1").arg(addressId);
}

QString GuestName(const ClAddress *address, qint32 addressId)
{
    // The caller's address object may be null or hold another record, so its name is used only
    // when the ids match.
    if (address && address->id() == addressId)
        return address->NameClassic();
    return QStringLiteral("(Adresse %1 nicht mehr vorhanden)").arg(addressId);
}

} // namespace menus
