#include "recipes/clsRecipeUnit.h"

#include "common/DataChanges.h"
#include "common/ErrorHandler.h"
#include "common/RecordHelpers.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/dao/Transaction.h"
#include "recipes/ClUnit.h"
#include "recipes/RecordValues.h"

#include <cmath>

namespace {

std::unique_ptr<clsRecipeUnit> &globalRecipeUnits()
{
    static std::unique_ptr<clsRecipeUnit> units;
    return units;
}

QString nameKey(const QString &name)
{
    return name.trimmed().toUpper();
}

} // namespace

clsRecipeUnit *GlobalRecipeUnits()
{
    return globalRecipeUnits().get();
}

void SetGlobalRecipeUnits(std::unique_ptr<clsRecipeUnit> units)
{
    globalRecipeUnits() = std::move(units);
}

clsRecipeUnit::clsRecipeUnit()
{
    if (dao::Database *work = database::WorkDatabase())
        Init(*work, false);
}

clsRecipeUnit::~clsRecipeUnit()
{
    if (m_readOnly || !mainDatabase())
        return;
    try {
        RefreshDB();
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("clsRecipeUnit"));
    }
}

dao::Database *clsRecipeUnit::mainDatabase() const
{
    if (!m_mainIsWork)
        return m_mainDb;
    // The work database is looked up each time, so a list of a database closed since never
    // writes into the one opened after it.
    dao::Database *work = database::WorkDatabase();
    return work && work->Name() == m_mainName ? work : nullptr;
}

QList<RecipeUnitRecord> clsRecipeUnit::loadList(dao::Database &db)
{
    QList<RecipeUnitRecord> list;
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT ID,NameD,NameE,NameF FROM T_REZ_KOPFEINHEIT ORDER BY NameD"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    while (!rs->EOF()) {
        RecipeUnitRecord r;
        try {
            r.ID = rs->Fields(QStringLiteral("ID")).Value().toInt();
            r.NameD = recipes::TextOf(rs->Fields(QStringLiteral("NameD")).Value());
            r.NameE = recipes::TextOf(rs->Fields(QStringLiteral("NameE")).Value());
            r.NameF = recipes::TextOf(rs->Fields(QStringLiteral("NameF")).Value());
        } catch (const dao::Error &) {
            // tolerant reading: what could not be read stays empty
        }
        r.CompatibleUnit = FindCompatibleUnit(r.NameD, r.NameE, r.NameF);
        list.append(r);
        rs->MoveNext();
    }
    rs->Close();
    return list;
}

void clsRecipeUnit::Init(dao::Database &db, bool secondary)
{
    if (secondary) {
        m_secondaryDb = &db;
    } else {
        if (!mainDatabase() || mainDatabase()->Name() != db.Name()) {
            m_main.clear();
            m_mainLoaded = false;
        }
        m_mainDb = &db;
        m_mainName = db.Name();
        m_mainIsWork = &db == database::WorkDatabase();
    }
    bool &loaded = secondary ? m_secondaryLoaded : m_mainLoaded;
    dao::Database *work = database::WorkDatabase();
    const clsRecipeUnit *global = GlobalRecipeUnits();
    if (!loaded && work && work->Name() == db.Name() && global && global != this
        && global->Count() > 0)
        LoadDefault(*global, secondary);
    if (!loaded) {
        (secondary ? m_secondary : m_main) = loadList(db);
        loaded = true;
    }
}

void clsRecipeUnit::LoadDefault(const clsRecipeUnit &source, bool secondary)
{
    QList<RecipeUnitRecord> &list = secondary ? m_secondary : m_main;
    list.clear();
    for (qint32 i = 1; i <= source.Count(); ++i) {
        RecipeUnitRecord r;
        r.ID = source.id(i);
        r.NameD = source.UnitNameD(i);
        r.NameE = source.UnitNameE(i);
        r.NameF = source.UnitNameF(i);
        r.CompatibleUnit = source.UnitCompatible(i);
        list.append(r);
    }
    (secondary ? m_secondaryLoaded : m_mainLoaded) = true;
}

QString clsRecipeUnit::UnitNameD(qint32 index) const
{
    return valid(index) ? m_main[index - 1].NameD : QString();
}

bool clsRecipeUnit::setUnitNameD(qint32 index, const QString &name)
{
    if (!valid(index) || nameKey(name).isEmpty())
        return false;
    for (qint32 i = 1; i <= Count(); ++i)
        if (i != index && nameKey(m_main[i - 1].NameD) == nameKey(name))
            return false;
    m_main[index - 1].NameD = name;
    m_main[index - 1].Changed = true;
    return true;
}

QString clsRecipeUnit::UnitNameF(qint32 index) const
{
    return valid(index) ? m_main[index - 1].NameF : QString();
}

QString clsRecipeUnit::UnitNameE(qint32 index) const
{
    return valid(index) ? m_main[index - 1].NameE : QString();
}

qint32 clsRecipeUnit::UnitCompatible(qint32 index) const
{
    return valid(index) ? m_main[index - 1].CompatibleUnit : 0;
}

qint32 clsRecipeUnit::id(qint32 index) const
{
    return valid(index) ? m_main[index - 1].ID : 0;
}

qint32 clsRecipeUnit::UnitUsenum(qint32 index)
{
    if (!valid(index))
        return 0;
    RecipeUnitRecord &r = m_main[index - 1];
    if (r.UsageCount >= 0)
        return r.UsageCount;
    if (r.ID < 1) {
        r.UsageCount = 0;
        return 0;
    }
    dao::Database *db = mainDatabase();
    if (!db)
        return 0;
    auto rs = db->OpenRecordset(QStringLiteral("SELECT COUNT(*) AS X FROM T_REZ_KOPF WHERE "
                                               "RezYieldEinh=%1 AND Template=FALSE AND "
                                               "FlagDeleted=FALSE")
                                    .arg(r.ID),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    r.UsageCount = rs->EOF() ? 0 : rs->Fields(QStringLiteral("X")).Value().toInt();
    rs->Close();
    return r.UsageCount;
}

qint32 clsRecipeUnit::FindCompatibleUnit(
    const QString &nameD, const QString &nameE, const QString &)
{
    ClUnit *units = GlobalUnits();
    if (!units)
        return -1;
    const QString d = nameD.toUpper();
    const QString e = nameE.toUpper();
    const qint32 count = units->Count();
    for (qint32 i = 1; i <= count; ++i) {
        if (units->UnitLongD(i).toUpper() == d || units->UnitNameD(i).toUpper() == d
            || units->UnitLongE(i).toUpper() == e || units->UnitNameE(i).toUpper() == e
            || units->UnitLongUS(i).toUpper() == e || units->UnitNameUS(i).toUpper() == e)
            return i;
    }
    return -1;
}

qint32 clsRecipeUnit::NewEntry(const QString &nameD, const QString &nameE, const QString &nameF)
{
    if (m_readOnly || nameKey(nameD).isEmpty())
        return 0;
    for (const RecipeUnitRecord &r : m_main)
        if (r.Replacement == 0 && nameKey(r.NameD) == nameKey(nameD))
            return 0;
    RecipeUnitRecord r;
    r.NameD = nameD;
    r.NameE = nameE.isEmpty() ? nameD : nameE;
    r.NameF = nameF.isEmpty() ? nameD : nameF;
    r.UsageCount = 0;
    r.Changed = true;
    r.CompatibleUnit = FindCompatibleUnit(r.NameD, r.NameE, r.NameF);
    m_main.append(r);
    return Count();
}

void clsRecipeUnit::SaveEntry(qint32 index)
{
    dao::Database *db = mainDatabase();
    if (!db)
        throw dao::Error(dao::errObjectClosed, QStringLiteral("Keine Datenbank geöffnet."));
    RecipeUnitRecord &r = m_main[index - 1];
    if (r.Replacement >= 1) {
        DeleteEntryDB(index);
        return;
    }
    const qint32 oldId = r.ID;
    try {
        dao::Transaction transaction(*db);
        if (r.ID < 1)
            r.ID = GetNextID(*db, QStringLiteral("T_REZ_KOPFEINHEIT"), QStringLiteral("ID"));
        auto rs = db->OpenRecordset(
            QStringLiteral("SELECT ID,NameD,NameE,NameF FROM T_REZ_KOPFEINHEIT WHERE ID=%1")
                .arg(r.ID),
            dao::dbOpenDynaset);
        if (rs->EOF()) {
            rs->AddNew();
            rs->Fields(QStringLiteral("ID")).setValue(r.ID);
        } else {
            rs->Edit();
        }
        if (r.NameE.isEmpty())
            r.NameE = r.NameD;
        if (r.NameF.isEmpty())
            r.NameF = r.NameD;
        rs->Fields(QStringLiteral("NameD")).setValue(r.NameD);
        rs->Fields(QStringLiteral("NameE")).setValue(r.NameE);
        rs->Fields(QStringLiteral("NameF")).setValue(r.NameF);
        rs->Update();
        rs->Close();
        transaction.Commit();
    } catch (...) {
        r.ID = oldId;
        throw;
    }
    r.Changed = false;
    NoteListedDataChanged(ListedData::Units);
}

void clsRecipeUnit::DeleteEntryDB(qint32 index)
{
    RecipeUnitRecord &r = m_main[index - 1];
    if (r.ID < 1)
        return;
    dao::Database *db = mainDatabase();
    if (!db)
        throw dao::Error(dao::errObjectClosed, QStringLiteral("Keine Datenbank geöffnet."));
    const qint32 replacement = r.Replacement < 0 ? 0 : r.Replacement;
    {
        // Recipes, templates and the recycle bin move together with the deletion, or nothing
        // changes.
        dao::Transaction transaction(*db);
        db->Execute(QStringLiteral("UPDATE T_REZ_KOPF SET RezYieldEinh=%1 WHERE RezYieldEinh=%2")
                        .arg(replacement)
                        .arg(r.ID),
            dao::dbFailOnError);
        db->Execute(QStringLiteral("DELETE FROM T_REZ_KOPFEINHEIT WHERE ID=%1").arg(r.ID),
            dao::dbFailOnError);
        transaction.Commit();
    }
    m_main.removeAt(index - 1);
    NoteListedDataChanged(ListedData::Units);
}

void clsRecipeUnit::Deleteentry(qint32 index, qint32 replacementId)
{
    if (m_readOnly || !valid(index))
        return;
    const qint32 old = m_main[index - 1].Replacement;
    m_main[index - 1].Replacement = replacementId;
    try {
        DeleteEntryDB(index);
    } catch (...) {
        m_main[index - 1].Replacement = old;
        throw;
    }
}

void clsRecipeUnit::RefreshDB()
{
    if (m_readOnly)
        return;
    for (qint32 i = 1; i <= Count();) {
        RecipeUnitRecord &r = m_main[i - 1];
        if (r.Replacement != 0 && r.ID >= 1) {
            DeleteEntryDB(i); // the entry leaves the list
            continue;
        }
        if (r.Replacement == 0 && r.Changed)
            SaveEntry(i);
        ++i;
    }
    m_main.removeIf([](const RecipeUnitRecord &r) { return r.Replacement != 0; });
}

qint32 clsRecipeUnit::SearchName(const QString &text) const
{
    const QString key = text.toUpper();
    for (qint32 i = 1; i <= Count(); ++i) {
        const RecipeUnitRecord &r = m_main[i - 1];
        if (r.NameD.toUpper() == key || r.NameF.toUpper() == key || r.NameE.toUpper() == key)
            return i;
    }
    return -1;
}

qint32 clsRecipeUnit::SearchID(const QString &text) const
{
    bool numeric = false;
    const double value = text.trimmed().toDouble(&numeric);
    if (!numeric)
        return SearchName(text);
    return IndexOfID(qint32(std::nearbyint(value)));
}

qint32 clsRecipeUnit::IndexOfID(qint32 id) const
{
    for (qint32 i = 1; i <= Count(); ++i)
        if (m_main[i - 1].ID == id)
            return i;
    return -1;
}

qint32 clsRecipeUnit::ImportUpdate(dao::Database &source, dao::Database &target, qint32 sourceId)
{
    Init(source, true);
    const RecipeUnitRecord *found = nullptr;
    for (const RecipeUnitRecord &r : m_secondary)
        if (r.ID == sourceId) {
            found = &r;
            break;
        }
    if (!found)
        return 0;
    const RecipeUnitRecord sourceUnit = *found;
    const QString kD = nameKey(sourceUnit.NameD);
    const QString kE = nameKey(sourceUnit.NameE);
    const QString kF = nameKey(sourceUnit.NameF);
    if (kD.isEmpty())
        return 0;
    Init(target, false);
    m_readOnly = false;
    for (const RecipeUnitRecord &r : m_main) {
        if ((!kF.isEmpty() && nameKey(r.NameF) == kF) || nameKey(r.NameD) == kD
            || (!kE.isEmpty() && nameKey(r.NameE) == kE))
            return r.ID;
    }
    const qint32 index = NewEntry(sourceUnit.NameD, sourceUnit.NameE, sourceUnit.NameF);
    if (index == 0)
        return 0;
    SaveEntry(index);
    return m_main[index - 1].ID;
}
