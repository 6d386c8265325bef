#include "weeklyplan/PlanCandidates.h"

#include "menus/ClMenu.h"
#include "menus/PlanDays.h"
#include "platform/dao/Dao.h"
#include "search/SearchDefinition.h"

#include <QSet>
#include <cmath>

namespace weeklyplan {

QHash<qint32, qint32> TimeLockUses(dao::Database &db, const QList<qint32> &ids, qint32 planId)
{
    return LatestPlanUses(db, ids, planId);
}

qint32 TimeLockThreshold(const QDateTime &planStart, qint16 repeatWeeks)
{
    const auto weeks = qint16(7 * repeatWeeks);
    return WholeDayNumber(planStart) - weeks;
}

QString RepeatCaption(qint16 repeatWeeks)
{
    if (repeatWeeks <= 0)
        return QString();
    if (repeatWeeks == 1)
        return QStringLiteral("Jede Woche wiederholbar");
    return QStringLiteral("Nach %1 Wochen wiederholbar").arg(repeatWeeks);
}

QString RepeatSentence(qint16 repeatWeeks)
{
    if (repeatWeeks <= 0)
        return QString();
    if (repeatWeeks == 1)
        return QStringLiteral("Dürfen sich jede Woche wiederholen");
    return QStringLiteral("dürfen sich alle %1 Wochen wiederholen").arg(repeatWeeks);
}

QString CandidateDefinition(const QList<qint32> &cookbooks, qint32 categoryId, qint16 repeatWeeks,
    bool timeLockOn, qint32 threshold)
{
    search::SearchDefinition def;
    using search::DefinitionCode;
    bool anyBook = false;
    for (qint32 book : cookbooks) {
        if (book == 0)
            continue;
        def.appendCode(DefinitionCode::Cookbook).appendNumber(book);
        anyBook = true;
    }
    if (!anyBook)
        def.appendCode(DefinitionCode::Cookbook).appendNumber(0);
    def.appendCode(DefinitionCode::Category).appendNumber(categoryId);
    if (repeatWeeks >= 1 && timeLockOn)
        def.appendCode(DefinitionCode::WeekPlanExclude).appendNumber(threshold);
    return def.toText();
}

QString BeginningSearchDefinition(const QString &text)
{
    search::SearchDefinition def;
    using search::DefinitionCode;
    def.appendCode(DefinitionCode::Cookbook)
        .appendNumber(0)
        .appendCode(DefinitionCode::TextBeginningOnly)
        .appendCode(DefinitionCode::TitleWords)
        .appendText(text);
    return def.toText();
}

qint32 ReadIdeaYield(const QString &text)
{
    QString s = text;
    s.remove(u' ');
    qsizetype i = 0;
    QString number;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        number += s[i++];
    bool digits = false;
    while (i < s.size() && s[i].isDigit()) {
        number += s[i++];
        digits = true;
    }
    if (i < s.size() && (s[i] == u',' || s[i] == u'.')) {
        ++i;
        QString fraction;
        while (i < s.size() && s[i].isDigit())
            fraction += s[i++];
        if (!fraction.isEmpty()) {
            number += u'.' + fraction;
            digits = true;
        }
    }
    if (!digits)
        return 1;
    const double value = number.toDouble();
    if (!std::isfinite(value) || value >= 2147483647.0)
        return 2147483647;
    const double rounded = std::nearbyint(value); // the default mode: halves to even
    return rounded < 1 ? 1 : qint32(rounded);
}

QHash<qint32, CandidateHeader> CandidateHeaders(dao::Database &db, const QList<qint32> &ids)
{
    QHash<qint32, CandidateHeader> out;
    if (ids.isEmpty())
        return out;
    QStringList list;
    list.reserve(ids.size());
    for (qint32 id : ids)
        list << QString::number(id);
    auto rs = db.OpenRecordset(QStringLiteral("SELECT ID, RezTitle, RezParent, WPExclude FROM "
                                              "T_REZ_KOPF WHERE ID IN (%1)")
                                   .arg(list.join(u',')),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext())
        out.insert(rs->Fields(0).Value().toInt(),
            {rs->Fields(1).Value().toString(), rs->Fields(2).Value().toInt(),
                rs->Fields(3).Value().toInt()});
    rs->Close();
    return out;
}

namespace {

struct Child {
    qint32 id;
    QString title;
};

QList<Child> childrenOf(dao::Database &db, qint32 id)
{
    QList<Child> out;
    auto rs = db.OpenRecordset(QStringLiteral("SELECT ID, RezTitle FROM T_REZ_KOPF WHERE "
                                              "RezParent=%1 AND ID<>%1 AND FlagDeleted=0 ORDER "
                                              "BY RezTitle, ID")
                                   .arg(id),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext())
        out.append({rs->Fields(0).Value().toInt(), rs->Fields(1).Value().toString()});
    rs->Close();
    return out;
}

bool headerOf(dao::Database &db, qint32 id, QString *title, qint32 *parent)
{
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT RezTitle, RezParent FROM T_REZ_KOPF WHERE ID=%1").arg(id),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    const bool found = !rs->EOF();
    if (found) {
        if (title)
            *title = rs->Fields(0).Value().toString();
        if (parent)
            *parent = rs->Fields(1).Value().toInt();
    }
    rs->Close();
    return found;
}

void descend(
    dao::Database &db, qint32 id, int depth, int limit, QSet<qint32> &seen, FamilyResult &result)
{
    for (const Child &child : childrenOf(db, id)) {
        if (seen.contains(child.id)) {
            result.cycle = true;
            continue;
        }
        if (result.members.size() >= limit) {
            result.truncated = true;
            return;
        }
        seen.insert(child.id);
        result.members.append({child.id, child.title, depth});
        descend(db, child.id, depth + 1, limit, seen, result);
    }
}

} // namespace

FamilyResult ListRecipeFamily(dao::Database &db, qint32 recipeId, int limit)
{
    FamilyResult result;
    QString title;
    if (recipeId < 1 || !headerOf(db, recipeId, &title, nullptr))
        return result;
    QSet<qint32> seen {recipeId};
    result.members.append({recipeId, title, 0});
    // A link loop is a cycle among the recipe's own descendants: each is listed once, and the
    // depth stays bounded by the number of recipes listed.
    descend(db, recipeId, 1, limit, seen, result);
    return result;
}

BaseResult BaseRecipeOf(dao::Database &db, qint32 recipeId)
{
    BaseResult result;
    QSet<qint32> seen;
    qint32 id = recipeId;
    while (id > 0) {
        qint32 parent = 0;
        if (!headerOf(db, id, nullptr, &parent))
            break;
        result.id = id;
        seen.insert(id);
        if (parent <= 0)
            break;
        if (seen.contains(parent)) {
            result.cycle = true;
            break;
        }
        id = parent;
    }
    return result;
}

} // namespace weeklyplan
