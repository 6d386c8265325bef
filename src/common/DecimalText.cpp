#include "common/DecimalText.h"

#include <QLocale>
#include <algorithm>

QString DecimalCommaText(double value, int decimals)
{
    QString text = QString::number(
        value, 'f', decimals < 0 ? int(QLocale::FloatingPointShortest) : decimals);
    // A tiny negative number rounded to zero keeps its sign in the digits.
    if (text.startsWith(u'-') && std::all_of(text.cbegin() + 1, text.cend(), [](QChar c) {
            return c == u'0' || c == u'.';
        }))
        text.remove(0, 1);
    return text.replace(u'.', u',');
}
