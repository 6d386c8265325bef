// The rules behind the plan editor's candidate lists and placing: the time-lock threshold and
// its mark, the search definitions, the repeat texts, the walks through a recipe family and
// the yield a recipe idea gets. No windows here.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace dao {
class Database;
}

namespace weeklyplan {

// Days of the plan's start less 7 * the repeat rule (the product as a 16-bit integer).
qint32 TimeLockThreshold(const QDateTime &planStart, qint16 repeatWeeks);
// A recipe last used after the threshold is locked, marked "Ø" (strict comparison). The one
// rule of the time lock: the candidate list and the approval both judge by it.
inline bool TimeLockMarked(qint64 latestUse, qint64 threshold)
{
    return latestUse > threshold;
}
// The latest use the time lock reads for each recipe: the latest day its family is served in
// an approved plan of this database other than planId (0 none, -1 no such recipe). The stored
// day of an imported or transferred recipe may name plans this database does not hold, so it
// is not taken on trust; the candidate list and the approval read this same answer.
QHash<qint32, qint32> TimeLockUses(dao::Database &db, const QList<qint32> &ids, qint32 planId);

// "Jede Woche wiederholbar" / "Nach n Wochen wiederholbar" / empty.
QString RepeatCaption(qint16 repeatWeeks);
// The sentence shown behind a category's name when nothing is chosen.
QString RepeatSentence(qint16 repeatWeeks);

// Candidates of a category: the cookbooks ("5,0" for none or the base cookbook alone), the
// category and, with a repeat rule and the time lock on, the threshold.
QString CandidateDefinition(const QList<qint32> &cookbooks, qint32 categoryId, qint16 repeatWeeks,
    bool timeLockOn, qint32 threshold);
// Every recipe whose text begins with text; the text travels as one quoted token.
QString BeginningSearchDefinition(const QString &text);

// A yield typed with the German decimal comma (or a point), to the nearest whole number with
// halves to the even one, at least 1. Text without a number at its start gives 1.
qint32 ReadIdeaYield(const QString &text);

struct CandidateHeader {
    QString title;
    qint32 parent = 0;
    qint32 latestUse = 0; // WPExclude
};
// Title, parent and latest plan use of each existing recipe of ids.
QHash<qint32, CandidateHeader> CandidateHeaders(dao::Database &db, const QList<qint32> &ids);

struct FamilyMember {
    qint32 id = 0;
    QString title;
    int depth = 0; // 0 the recipe itself
};
struct FamilyResult {
    QList<FamilyMember> members;
    bool cycle = false; // a parent link leads back into the family
    bool truncated = false; // the member limit was reached
};
// The recipe and, depth first, every recipe derived from it (children by title), each once.
FamilyResult ListRecipeFamily(dao::Database &db, qint32 recipeId, int limit = 5000);

struct BaseResult {
    qint32 id = 0; // the oldest ancestor that exists; 0 when the recipe itself does not
    bool cycle = false;
};
// Climbs the parent links to the base recipe; a loop stops the walk and is reported.
BaseResult BaseRecipeOf(dao::Database &db, qint32 recipeId);

} // namespace weeklyplan
