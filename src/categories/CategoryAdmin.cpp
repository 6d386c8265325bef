#include "categories/CategoryAdmin.h"

#include "categories/CategoryDb.h"
#include "categories/ClCategory.h"
#include "common/DataChanges.h"
#include "common/FillSink.h"
#include "common/ProgramGlobals.h"
#include "common/TextHelpers.h"
#include "common/UserRights.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"

#include <QHash>
#include <QSet>
#include <cmath>

namespace categories {

namespace {

// The label cut to the column's stored size.
QString fitColumn(
    dao::Database &db, const QString &table, const QString &column, const QString &text)
{
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT %1 FROM %2 WHERE 1=0").arg(column, table), dao::dbOpenSnapshot);
    const int size = rs->Fields(0).Size();
    return size > 0 ? text.left(size) : text;
}

qint32 nextId(dao::Database &db, const QString &table, const QString &column, qint32 minimum)
{
    qint64 next = 1;
    try {
        next = QueryInt(db, QStringLiteral("SELECT MAX(%1) FROM %2").arg(column, table)) + 1;
    } catch (const dao::Error &) {
        next = 1;
    }
    return qint32(std::max<qint64>(next, minimum));
}

// Appends one row: the key column takes id, the others their values.
void appendRow(dao::Database &db, const QString &table, const QString &keyColumn, qint32 id,
    std::initializer_list<std::pair<const char *, QVariant>> values)
{
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE %2=%3").arg(table, keyColumn).arg(id));
    rs->AddNew();
    rs->Fields(keyColumn).setValue(id);
    for (const auto &[column, value] : values)
        rs->Fields(QString::fromLatin1(column)).setValue(value);
    rs->Update();
}

// A new label, cut to the column, bound as a literal.
void renameRow(dao::Database &db, const QString &table, const QString &column,
    const QString &keyColumn, qint32 id, const QString &label)
{
    db.Execute(
        QStringLiteral("UPDATE %1 SET %2=%3 WHERE %4=%5")
            .arg(table, column, dao::SqlQuote(fitColumn(db, table, column, label)), keyColumn)
            .arg(id),
        dao::dbFailOnError);
}

} // namespace

AdminHooks &adminHooks()
{
    static AdminHooks hooks;
    return hooks;
}

void NoteDataChange()
{
    programGlobals().LastDataChange = Clock::Now();
}

bool MayManageCookbooks()
{
    return hasRight(rights::Cookbooks);
}

bool MayManageCategories()
{
    return hasRight(rights::Categories);
}

void RequireCookbookRight()
{
    if (!MayManageCookbooks())
        throw RightsError(QStringLiteral("Sie haben nicht das Recht, Kochbücher zu verwalten."));
}

void RequireCategoryRight()
{
    if (!MayManageCategories())
        throw RightsError(QStringLiteral("Sie haben nicht das Recht, Kategorien zu verwalten."));
}

QList<WeeklyPlanLevel> WeeklyPlanLevels(dao::Database &db)
{
    QList<WeeklyPlanLevel> levels;
    if (adminHooks().weeklyPlanLevels) {
        const QStringList names = adminHooks().weeklyPlanLevels();
        for (int i = 0; i < names.size() && i < 10; ++i)
            if (!names[i].isEmpty())
                levels.append({i + 1, names[i]});
        return levels;
    }
    try {
        auto rs
            = db.OpenRecordset(QStringLiteral("SELECT ID, WPName FROM T_WPLevel ORDER BY WPOrder"),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
        while (!rs->EOF()) {
            const qint32 number = rs->Fields(0).Value().toInt();
            const QString name = rs->Fields(1).Value().toString();
            if (number >= 1 && number <= 10 && !name.isEmpty())
                levels.append({number, name});
            rs->MoveNext();
        }
    } catch (const dao::Error &) {
        // A database without weekly-plan levels lists none.
    }
    return levels;
}

int PresetMatch(const QStringList &entries, const QString &preset)
{
    const QString wanted = preset.toUpper();
    for (qsizetype n = wanted.size(); n >= std::max<qsizetype>(3, wanted.size() - 10); --n) {
        const QString prefix = wanted.left(n);
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].left(n).toUpper() == prefix)
                return i;
    }
    return -1;
}

int TypeAheadNext(const QStringList &entries, int selected, const QString &buffer, bool *beep)
{
    if (beep)
        *beep = false;
    if (entries.isEmpty() || buffer.isEmpty())
        return -1;
    if (selected < 0)
        selected = 0;
    const QString wanted = buffer.toUpper();
    for (int i = selected + 1;; ++i) {
        if (i >= entries.size()) {
            if (selected == 0)
                return -1;
            i = 0;
        }
        if (i == selected) {
            if (beep)
                *beep = true;
            return -1;
        }
        if (entries[i].left(wanted.size()).toUpper() == wanted)
            return i;
    }
}

qint16 ParseRepeatWeeks(const QString &text, bool *ok)
{
    const double value = std::nearbyint(Val(text)); // halves to even (default rounding mode)
    const bool inRange = value >= 0 && value <= 32767;
    if (ok)
        *ok = inRange;
    return inRange ? qint16(value) : 0;
}

qint32 AddTypeLevel(dao::Database &db, const QString &label, qint32 parent, bool classified)
{
    const qint32 id = nextId(db, QStringLiteral("T_CAT_TYPE"), QStringLiteral("CatTypeID"), 4);
    appendRow(db, QStringLiteral("T_CAT_TYPE"), QStringLiteral("CatTypeID"), id,
        {{"CatTypeName",
             fitColumn(db, QStringLiteral("T_CAT_TYPE"), QStringLiteral("CatTypeName"), label)},
            {"CatParentID", parent}, {"CatClassified", classified}});
    return id;
}

void RenameTypeLevel(dao::Database &db, qint32 id, const QString &label)
{
    renameRow(db, QStringLiteral("T_CAT_TYPE"), QStringLiteral("CatTypeName"),
        QStringLiteral("CatTypeID"), id, label);
}

qint32 DeleteTypeLevel(dao::Database &db, qint32 id, qint32 parent)
{
    dao::Transaction trans(db);
    const qint32 moved = qint32(db.Execute(
        QStringLiteral("UPDATE T_CAT SET CatType=%1 WHERE CatType=%2").arg(parent).arg(id),
        dao::dbFailOnError));
    db.Execute(
        QStringLiteral("DELETE FROM T_CAT_TYPE WHERE CatTypeID=%1").arg(id), dao::dbFailOnError);
    trans.Commit();
    return moved;
}

qint32 AddMenuFolder(dao::Database &db, const QString &label, qint32 parent)
{
    const qint32 id = nextId(db, QStringLiteral("T_MENU_TREE"), QStringLiteral("ID"), 1);
    appendRow(db, QStringLiteral("T_MENU_TREE"), QStringLiteral("ID"), id,
        {{"Parent", parent},
            {"Beschreibung",
                fitColumn(
                    db, QStringLiteral("T_MENU_TREE"), QStringLiteral("Beschreibung"), label)}});
    return id;
}

void RenameMenuFolder(dao::Database &db, qint32 id, const QString &label)
{
    renameRow(db, QStringLiteral("T_MENU_TREE"), QStringLiteral("Beschreibung"),
        QStringLiteral("ID"), id, label);
}

qint32 MenuFolderUseCount(dao::Database &db, qint32 id)
{
    try {
        return qint32(QueryInt(
            db, QStringLiteral("SELECT COUNT(*) FROM T_MENU_KOPF WHERE MenuTree=%1").arg(id)));
    } catch (const dao::Error &) {
        return 0;
    }
}

qint32 DeleteMenuFolder(dao::Database &db, qint32 id, qint32 parent)
{
    dao::Transaction trans(db);
    db.Execute(
        QStringLiteral("UPDATE T_MENU_KOPF SET MenuTree=%1 WHERE MenuTree=%2").arg(parent).arg(id),
        dao::dbFailOnError);
    // Sub-folders would lose their place: they move up with the menus.
    db.Execute(
        QStringLiteral("UPDATE T_MENU_TREE SET Parent=%1 WHERE Parent=%2").arg(parent).arg(id),
        dao::dbFailOnError);
    const qint32 deleted = qint32(db.Execute(
        QStringLiteral("DELETE FROM T_MENU_TREE WHERE ID=%1").arg(id), dao::dbFailOnError));
    trans.Commit();
    return deleted;
}

void FillMenuLevel(dao::Database &db, fill::TreeSink &tree, bool expand)
{
    if (adminHooks().fillMenuLevel)
        adminHooks().fillMenuLevel(db, tree, expand);
    else
        tree.clear();
}

qint32 SetBranchActivation(dao::Database &db, qint32 id, bool active)
{
    ClCategory cat;
    cat.SetDB(db);
    if (!cat.LoadByID(id) || id == 0)
        return 0;
    const QString ids = cat.GetChilds(true);
    dao::Transaction trans(db);
    const qint32 changed
        = qint32(db.Execute(QStringLiteral("UPDATE T_CAT SET ErfassungsFlag=%1 WHERE ID IN (%2)%3")
                                .arg(active ? -1 : 0)
                                .arg(ids, active ? QStringLiteral(" AND CatType=1") : QString()),
            dao::dbFailOnError));
    trans.Commit();
    // Activation decides which categories data entry offers.
    if (changed > 0)
        NoteListedDataChanged(ListedData::Categories);
    return changed;
}

qint32 KeyId(const QString &key)
{
    return qint32(std::nearbyint(Val(key.mid(1))));
}

} // namespace categories
