/*
 * Reads and writes the names kept in T_INFO_KEY, addressed by area and entry id and, where one row
 * is meant, by the name itself. Two small builders supply the SELECTs for reading, adding and
 * editing; deletion is a single SQL statement. Each write that takes place ends in changed(), so a
 * new writer must call it too or food lookups may go on using old names. The last functions join
 * these rows with the foods' main names in T_BLS_KEY for the synonym overview.
 */
#include "nutrition/FoodSynonyms.h"

#include "common/ResText.h"
#include "nutrition/FoodLookup.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"

#include <QStringList>

namespace nutrition {

namespace {

QString textOf(dao::Recordset &rs, const QString &column)
{
    const QVariant v = rs.Fields(column).Value();
    return v.isNull() ? QString() : v.toString();
}

// Both values are integers, so they need no quoting.
QString entryRows(qint32 area, qint32 id)
{
    return QStringLiteral("SELECT * FROM T_INFO_KEY WHERE KEYTYPE=%1 AND ID=%2").arg(area).arg(id);
}

// The quoted name is appended, not passed through arg(), so a "%1" inside a name stays as it is.
// KEY stands in brackets because it is a reserved word in Jet SQL.
QString namedRow(qint32 area, qint32 id, const QString &name)
{
    return entryRows(area, id) + QStringLiteral(" AND [KEY]=") + dao::SqlQuote(name);
}

// The order must follow the members of EntryName. A Null language reads as 0.
EntryName rowOf(dao::Recordset &rs)
{
    return {textOf(rs, QStringLiteral("KEY")),
        rs.Fields(QStringLiteral("SprachCode")).Value().toInt(),
        textOf(rs, QStringLiteral("TREE"))};
}

// The limit comes from the open recordset's own field: with size 50, a name of 60 characters keeps
// its first 50. A size of 0 or less counts as no limit.
QString cut(dao::Recordset &rs, const QString &name)
{
    const int size = rs.Fields(QStringLiteral("KEY")).Size();
    return size > 0 ? name.left(size) : name;
}

// Area 3 holds the foods; names in other areas leave the food lookup cache alone.
void changed(qint32 area)
{
    if (area == 3)
        ResetBLSLookupCache();
}

} // namespace

std::vector<EntryName> LoadEntryNames(
    dao::Database &db, qint32 area, qint32 id, const std::optional<QString> &mainName)
{
    std::vector<EntryName> names;
    auto rs = db.OpenRecordset(entryRows(area, id), dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
        EntryName row = rowOf(*rs);
        // The main name is compared exactly, so a row that differs from it only in letter case is
        // kept.
        if (row.name.isEmpty() || (mainName && row.name == *mainName))
            continue;
        names.push_back(std::move(row));
    }
    return names;
}

std::optional<EntryName> FindEntryName(
    dao::Database &db, qint32 area, qint32 id, const QString &name)
{
    auto rs = db.OpenRecordset(namedRow(area, id, name), dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (rs->EOF())
        return std::nullopt;
    return rowOf(*rs);
}

// Opens the entry's rows only to append one. It does not look for an existing row, so callers who
// want a name once must ask FindEntryName first.
void AddEntryName(dao::Database &db, qint32 area, qint32 id, const QString &name, qint32 language,
    const QString &tree)
{
    auto rs = db.OpenRecordset(entryRows(area, id), dao::dbOpenDynaset);
    rs->AddNew();
    rs->Fields(QStringLiteral("ID")).setValue(id);
    rs->Fields(QStringLiteral("KEYTYPE")).setValue(area);
    rs->Fields(QStringLiteral("TREE")).setValue(tree);
    rs->Fields(QStringLiteral("KEY")).setValue(cut(*rs, name));
    rs->Fields(QStringLiteral("SprachCode")).setValue(language);
    rs->Update();
    rs->Close();
    // Reached only after the row is written; if Update() throws, the cache stays as it was.
    changed(area);
}

void UpdateEntryName(dao::Database &db, qint32 area, qint32 id, const QString &oldName,
    const QString &newName, qint32 language)
{
    auto rs = db.OpenRecordset(namedRow(area, id, oldName), dao::dbOpenDynaset);
    // No row of that name: nothing is written and the cache is not reset.
    if (rs->EOF())
        return;
    // DAO takes field changes only between Edit and Update, and drops them if Update is not
    // called.
    rs->Edit();
    rs->Fields(QStringLiteral("KEY")).setValue(cut(*rs, newName));
    rs->Fields(QStringLiteral("SprachCode")).setValue(language);
    rs->Update();
    rs->Close();
    changed(area);
}

void DeleteEntryName(dao::Database &db, qint32 area, qint32 id, const QString &name)
{
    // The name is the last arg(), since a later one would replace a "%1" inside it. dbFailOnError
    // makes a failed delete an error instead of letting it pass unnoticed.
    db.Execute(QStringLiteral("DELETE FROM T_INFO_KEY WHERE KEYTYPE=%1 AND ID=%2 AND [KEY]=%3")
                   .arg(area)
                   .arg(id)
                   .arg(dao::SqlQuote(name)),
        dao::dbFailOnError);
    changed(area);
}

void SetEntryNameLevel(
    dao::Database &db, qint32 area, qint32 id, const QString &name, const QString &tree)
{
    auto rs = db.OpenRecordset(namedRow(area, id, name), dao::dbOpenDynaset);
    if (rs->EOF())
        return;
    rs->Edit();
    rs->Fields(QStringLiteral("TREE")).setValue(tree);
    rs->Update();
    rs->Close();
    changed(area);
}

// No value means that there is no such food; an empty text means that the food exists but its name
// is Null.
std::optional<QString> FoodNameOfId(dao::Database &db, qint32 id, bool english)
{
    auto rs = db.OpenRecordset(QStringLiteral("SELECT %1 FROM T_BLS_KEY WHERE ID=%2")
                                   .arg(english ? QStringLiteral("STE") : QStringLiteral("ST"))
                                   .arg(id),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (rs->EOF())
        return std::nullopt;
    const QVariant v = rs->Fields(0).Value();
    return v.isNull() ? QString() : v.toString();
}

std::vector<FoodWithNames> FoodsWithSynonyms(dao::Database &db, bool english)
{
    // One arg() call fills both places of %1, so the sort column is always the one shown. The
    // condition on KEY also drops Null names, as a comparison with Null is not true.
    const QString name = english ? QStringLiteral("STE") : QStringLiteral("ST");
    std::vector<FoodWithNames> foods;
    // One row per food however many names it has.
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT DISTINCT T_BLS_KEY.ID, T_BLS_KEY.%1 FROM T_INFO_KEY INNER JOIN "
                       "T_BLS_KEY ON T_INFO_KEY.ID = T_BLS_KEY.ID WHERE T_INFO_KEY.KEYTYPE = 3 "
                       "AND T_INFO_KEY.[KEY]<>'' ORDER BY T_BLS_KEY.%1")
            .arg(name),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
        const QVariant v = rs->Fields(1).Value();
        foods.push_back({rs->Fields(0).Value().toInt(), v.isNull() ? QString() : v.toString()});
    }
    return foods;
}

QStringList FoodSynonymLines(dao::Database &db, qint32 foodId)
{
    QStringList lines;
    // No main name is passed, so a synonym equal to it appears as well.
    for (const EntryName &row : LoadEntryNames(db, 3, foodId)) {
        QString line = row.name;
        if (row.language != 0)
            line += u' ' + GetLanguageDesc(qint16(row.language), -1);
        lines << line;
    }
    // Sorted after the language word is added, so equal names are ordered by it.
    lines.sort(Qt::CaseInsensitive);
    return lines;
}

} // namespace nutrition
