// Small helpers the recipe classes share: column values as texts, texts cut to their column,
// and the last-error record of the recipe and its ingredient lines.
#pragma once

#include "common/Currency.h"
#include "platform/dao/Field.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace recipes {

// A Null becomes the empty text.
inline QString TextOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// A Null becomes 0.
inline qint32 IntOf(const QVariant &value)
{
    return value.isNull() ? 0 : value.toInt();
}

// A Null becomes no amount; a money or amount column keeps its four decimals.
inline Currency CurrencyOf(const QVariant &value)
{
    return value.isNull() ? Currency() : Currency::fromDouble(value.toDouble());
}

// Positions of the named columns in a record set, looked up once per set instead of by name on
// every row: -1 for a column the set lacks. Names are matched as Fields does (exact first, then
// without regard to case); names listed in the table's column order are found fastest.
void FindColumns(const dao::Fields &fields, const QString names[], int count, int positions[]);

// Writes a text cut to the column's defined size, so an over-long text never fails a save.
inline void SetTextCut(dao::Field &field, const QString &text)
{
    const int size = field.Size();
    field.setValue(
        field.Type() == dao::dbText && size > 0 && text.size() > size ? text.left(size) : text);
}

// The last error: a number (negative for the class's own checks) and its text.
struct LastErrorRecord {
    qint32 number = 0;
    QString text;

    void clear()
    {
        number = 0;
        text.clear();
    }
    void set(qint32 n, const QString &t)
    {
        number = n;
        text = t;
    }
    // "" without an error, "[n] text" for an error number, the text alone for an own check.
    QString formatted() const
    {
        if (number == 0)
            return QString();
        return number > 0 ? QStringLiteral("[%1] ").arg(number) + text : text;
    }
};

} // namespace recipes
