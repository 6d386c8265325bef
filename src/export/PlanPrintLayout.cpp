/*
 * Breaks the text of a printed plan cell into positioned lines and works out the level columns of
 * the page. PrintCell draws nothing: it pulls words off the text with FindBreak, measures them
 * through metrics.width and returns the lines with their y. PlanColumns is independent of both and
 * only reads the plan.
 */
#include "export/PlanPrintLayout.h"

#include <cmath>

namespace exporting {

QString FindBreak(QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == u' ')
        ++start;
    static const QString startsWord = QStringLiteral(" \"&(");
    static const QString endsWord = QStringLiteral(",;.:!@-)/%");
    qsizetype end = start;
    while (end < text.size()) {
        const QChar c = text.at(end);
        // A word may begin with one of these characters, hence end > start; without it the word
        // would be empty and text would stop shrinking. The text a "b" gives a, then "b, then ".
        if (end > start && startsWord.contains(c))
            break;
        ++end;
        if (endsWord.contains(c))
            break;
    }
    const QString word = text.mid(start, end - start);
    text.remove(0, end);
    return word;
}

CellLayout PrintCell(const QString &input, double usableWidth, double top, qint32 deepest,
    bool singleLine, bool bold, const CellMetrics &metrics)
{
    CellLayout out;
    out.deepest = deepest;
    QString text = input.trimmed();
    const auto width = [&](const QString &s) { return metrics.width(s, bold); };
    // This shortcut skips the check against metrics.bottom and leaves deepest at its input value.
    if (width(text) < usableWidth && !text.contains(u'@')) {
        out.lines.append({text, bold, top});
        return out;
    }
    if (singleLine) {
        do
            text.chop(1);
        while (!text.isEmpty() && width(text) >= usableWidth);
        out.lines.append({text, bold, top});
        return out;
    }
    double y = top;
    QString carried;
    while (!carried.isEmpty() || !text.isEmpty()) {
        if (y + metrics.lineHeight > metrics.bottom) {
            out.cut = true;
            break;
        }
        // carried holds the tail of a split word or the word that did not fit; it goes before the
        // rest of text to keep the order.
        QString line = carried.isEmpty() ? FindBreak(text) : carried;
        carried.clear();
        if (width(line) > usableWidth) {
            // At least one character stays, or a cell narrower than a letter never ends.
            while (line.size() > 1 && width(line) > usableWidth) {
                carried.prepend(line.back());
                line.chop(1);
            }
        } else {
            for (;;) {
                // The word has already left text, so a refused one must go into carried or it
                // would be lost.
                const QString word = FindBreak(text);
                if (line.endsWith(u'@') || word.isEmpty()
                    || width(line + u' ' + word) > usableWidth) {
                    carried = word;
                    break;
                }
                if (!line.isEmpty())
                    line += u' ';
                line += word;
                if (text.isEmpty())
                    break;
            }
        }
        if (line.endsWith(u'@')) {
            // The mark is not printed. Bold ends here for measuring too, since width captures bold
            // by reference. With lineHeight 200 the next title starts 60 + 200 = 260 lower.
            line.chop(1);
            out.lines.append({line, bold, y});
            bold = false;
            y += 0.3 * metrics.lineHeight;
        } else {
            out.lines.append({line, bold, y});
        }
        if (!carried.isEmpty() || !text.isEmpty()) {
            y += metrics.lineHeight;
            if (y > out.deepest)
                out.deepest = qint32(std::lround(y));
        }
    }
    return out;
}

PlanPageColumns PlanColumns(const ExportMenu &plan, double pageWidth)
{
    // A plan has at most ten levels.
    constexpr qint32 kMaxLevels = 10;
    PlanPageColumns out;
    const qint32 count = qint32(qMin<qsizetype>(plan.Levels.size(), kMaxLevels));
    for (qint32 n = 1; n <= count; ++n) {
        const ExportPlanLevel &level = plan.Levels.at(n - 1);
        if (level.Name.isEmpty() || level.Cost < 0)
            continue;
        for (const ExportMenuCourse &c : plan.Courses) {
            if (c.Level == n) {
                out.levels << n;
                break;
            }
        }
    }
    // For pageWidth 11912, four levels get 10400 / 4 = 2600 each; two would get 5200 and are held
    // to 4000.
    if (!out.levels.isEmpty())
        out.width = qint32(
            qMin<long>(4000, std::lround((pageWidth - 1000 - 512) / double(out.levels.size()))));
    return out;
}

} // namespace exporting
