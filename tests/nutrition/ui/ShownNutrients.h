// What the nutrient table "Nährwertangaben" shows, row by row as the user reads it: a group's
// heading (one cell across the row) as its name, a nutrient as "  name|unit|value".
#pragma once

#include <QDialog>
#include <QStringList>
#include <QTableWidget>

namespace testing_support {

inline QStringList ShownNutrients(const QDialog &table)
{
    QStringList rows;
    const auto *grid = table.findChild<QTableWidget *>(QStringLiteral("GridValue"));
    if (!grid)
        return rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (grid->columnSpan(r, 0) == grid->columnCount()) {
            rows << grid->item(r, 0)->text();
            continue;
        }
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        rows << QStringLiteral("  ") + cells.join(u'|');
    }
    return rows;
}

// The group a nutrient is shown under: the heading above its row ("" when not shown).
inline QString ShownGroupOf(const QStringList &shown, const QString &name)
{
    QString group;
    for (const QString &row : shown) {
        if (!row.startsWith(QStringLiteral("  ")))
            group = row;
        else if (row.mid(2).section(u'|', 0, 0) == name)
            return group;
    }
    return QString();
}

// Whether the table shows row ("name|unit|value") under the heading group.
inline bool ShowsUnder(const QStringList &shown, const QString &group, const QString &row)
{
    return shown.contains(QStringLiteral("  ") + row)
        && ShownGroupOf(shown, row.section(u'|', 0, 0)) == group;
}

} // namespace testing_support
