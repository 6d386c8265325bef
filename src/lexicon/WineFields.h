// The rules of the wine page's fields: what a box shows when it is left (alcohol, price,
// currency, vintage, drinking maturity) and the entry name made from the label name and the
// vintage. Numbers are read as typed, with a decimal comma like a point (ParseLexNumber).
#pragma once

#include <QString>

namespace lexicon {

// Rounded to tenths (half to even), at least two digits before the comma: "5" -> "05,0",
// "12.5" -> "12,5".
QString NormalizeAlcohol(const QString &text);
// Two decimals: "7" -> "7,00".
QString NormalizePrice(const QString &text);
// A two-digit vintage up to the current year's last two digits is 20xx, any other 19xx;
// "12.7" -> "2012". An empty box stays empty.
QString NormalizeVintage(const QString &text, int currentYear);

// A maturity box when it is left. element: 0 "von", 1 "bis", 2 "Ideal". Two-digit years are
// completed from the vintage, the other boxes or the current year; a year outside the
// other years is replaced by the other year and message names the text to show (1746..1748,
// 0 for none).
struct MaturityResult {
    QString text;
    int message = 0;
};
MaturityResult NormalizeMaturity(int element, const QString &text, const QString &vintage,
    const QString &from, const QString &until, int currentYear);

// The entry name after a change of the vintage: the label name without its bracket groups
// that begin with a year, then " [vintage]". Without a vintage the label name alone.
QString WineNameForVintage(const QString &label, const QString &vintage);
// The entry name after the label name was left: the label name, " [vintage]" when there is
// one.
QString WineNameForLabel(const QString &label, const QString &vintage);

} // namespace lexicon
