// How the menu editor reads and shows its entries: quantities, dates, preparation times, the
// note proposed for a guest and the keys of the guest list. No window is needed for them.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

class ClAddress;

namespace menus {

// The whole number at the start of a quantity or persons entry: leading blanks skipped, a
// comma or a point as the decimal separator (so "12,5" is twelve and a half), rounded half to
// even; 0 when the text starts with no number. Held within 32 bits.
qint32 LeadingWholeNumber(const QString &text);

// A time counted in days as the editor shows it: rounded to whole days (half to even); below
// one day the time of day "hh:mm", else the whole days. Empty for 0 or less.
QString TimeDisplayText(double days);
// A typed time "h:mm" or "h:mm:ss" (a day number of days); empty when the text is no time.
// A plain number is no time.
std::optional<double> ParseTimeEntry(const QString &text);

// The date box: the short date, empty for a date of 0 or before (never "00:00:00").
QString MenuDateText(const QDateTime &date);
// A typed date ("21.6.2018", "21.06.18", "2018-06-21", each with an optional "hh:mm");
// empty when the text is no date.
std::optional<QDateTime> ParseMenuDate(const QString &text);

// The note proposed for the first guest: the title, and " vom " and the date when the menu
// has one.
QString OccasionText(const QString &title, const QDateTime &date);

// The key of a guest's row: "I" and the address id ("I517").
QString GuestKey(qint32 addressId);
// The name shown for a guest: family name, comma and given name; a guest whose address is
// gone says so with its address id.
QString GuestName(const ClAddress *address, qint32 addressId);

} // namespace menus
