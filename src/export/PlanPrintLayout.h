// The cell layout of the printed weekly plan, apart from any printer: the words of a cell
// (FindBreak) and where its lines go (PrintCell). Lengths are in the printer's units (twips).
#pragma once

#include "export/ExportHooks.h"

#include <QList>
#include <QString>
#include <functional>

namespace exporting {

// The next word of text, which loses it: leading blanks are skipped; a blank, a double quote,
// "&" or "(" starts a new word, and a word ends after any of ",;.:!@-)/%".
QString FindBreak(QString &text);

struct CellLine {
    QString text;
    bool bold = false;
    double y = 0;
};

struct CellMetrics {
    // The printed width of a text in the regular or the bold face.
    std::function<double(const QString &text, bool bold)> width;
    double lineHeight = 0; // the text height of "A"
    double bottom = 0; // a line must end above this y (the page's height less 256)
};

struct CellLayout {
    QList<CellLine> lines;
    qint32 deepest = 0; // the lowest y at which a further line started (the input when none)
    bool cut = false; // text was left over at the bottom and dropped
};

// Lays out one cell from y top in usableWidth: "@" separates course titles (the first in bold
// when bold is set, each later one 0.3 lines lower); singleLine cuts the text to one line.
CellLayout PrintCell(const QString &text, double usableWidth, double top, qint32 deepest,
    bool singleLine, bool bold, const CellMetrics &metrics);

// The level columns of the printed plan page: the levels (1-based numbers, in order) that have
// a name, a price of 0 or more and at least one course, and the width of one column. Worked
// out in a list of its own, so the plan is never touched; no used level gives no columns (and
// no division). Column c starts at x = (c - 1) * width + 1256.
struct PlanPageColumns {
    QList<qint32> levels;
    qint32 width = 0;
};
PlanPageColumns PlanColumns(const ExportMenu &plan, double pageWidth);

} // namespace exporting
