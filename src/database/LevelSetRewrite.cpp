/*
 * Turns "A",10,2,"B",5,1 into "A;10;2","B;5;1" by moving each level's closing quote to its end.
 */
#include "database/LevelSetRewrite.h"

namespace database {

QString RewriteLevelSet(const QString &levelSet)
{
    if (levelSet.isEmpty() || levelSet.contains(QLatin1Char(';')))
        return levelSet;
    QString t = levelSet;
    qsizetype start = 0;
    qsizetype end = 0;
    do {
        end = t.indexOf(QLatin1String(",\""), start);
        if (end < 0)
            end = t.size();
        // The closing quote of the level's name must lie inside the level.
        const qsizetype q = t.indexOf(QLatin1Char('"'), start + 1);
        if (q < 0 || q >= end)
            return levelSet;
        // One quote is taken out and one put in, so the length stays and end remains valid.
        t = t.left(q) + t.mid(q + 1, end - q - 1) + QLatin1Char('"') + t.mid(end);
        // Stops before the new quote at end - 1; the comma between levels lies at end and is kept.
        for (qsizetype i = q; i < end - 1; ++i) {
            if (t[i] == QLatin1Char(','))
                t[i] = QLatin1Char(';');
        }
        start = end + 1;
    } while (end < t.size() - 1);
    return t;
}

} // namespace database
