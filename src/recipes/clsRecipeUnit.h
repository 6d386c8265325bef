// The yield units of recipes (T_REZ_KOPFEINHEIT): a list ordered by German name, with the
// compatible ingredient unit of each, usage counts on demand, and the mapping of a yield unit
// to the matching one of another database.
#pragma once

#include <QList>
#include <QString>
#include <memory>

namespace dao {
class Database;
}

struct RecipeUnitRecord {
    qint32 ID = 0; // 0: added in memory, not saved yet
    QString NameD;
    QString NameF;
    QString NameE;
    qint32 UsageCount = -1; // -1: not counted yet
    qint32 CompatibleUnit = -1; // index in GlobalUnits, -1: none
    bool Changed = false;
    qint32 Replacement = 0; // 0: keep; else remove and move recipes to this id (negative: 0)
};

class clsRecipeUnit {
public:
    // Read-only, bound to the work database and loaded from it (a copy of GlobalRecipeUnits
    // when that is filled). A missing yield-unit table raises.
    clsRecipeUnit();
    // Writes pending changes of a writable list; a failure goes to the error handler.
    ~clsRecipeUnit();
    clsRecipeUnit(const clsRecipeUnit &) = delete;
    clsRecipeUnit &operator=(const clsRecipeUnit &) = delete;

    QString UnitNameD(qint32 index) const;
    // Renames the entry; false (nothing changes) for an empty name or one another entry
    // already has.
    bool setUnitNameD(qint32 index, const QString &name);
    QString UnitNameF(qint32 index) const;
    QString UnitNameE(qint32 index) const;
    qint32 Count() const { return qint32(m_main.size()); }
    qint32 UnitCompatible(qint32 index) const;
    qint32 UnitUsenum(qint32 index);

    // Binds and loads the main list (secondary false) or the secondary list. The database
    // must outlive the object. A table that cannot be read raises.
    void Init(dao::Database &db, bool secondary);
    void LoadDefault(const clsRecipeUnit &source, bool secondary);
    void RefreshDB();
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool ReadOnly() const { return m_readOnly; }

    // Appends an entry; 0 in read-only mode, for an empty German name or for a German name
    // that an entry already has.
    qint32 NewEntry(const QString &nameD, const QString &nameE, const QString &nameF);
    // Removes the yield unit at once; its recipes move to replacementId (negative: to 0).
    void Deleteentry(qint32 index, qint32 replacementId);
    qint32 id(qint32 index) const;
    qint32 SearchName(const QString &text) const;
    qint32 SearchID(const QString &text) const;
    // The index of the unit with that ID, -1 when there is none.
    qint32 IndexOfID(qint32 id) const;
    // The target's yield-unit id matching the source's, created when missing; 0 when the
    // source unit is unknown or has no German name.
    qint32 ImportUpdate(dao::Database &source, dao::Database &target, qint32 sourceId);

private:
    bool valid(qint32 index) const { return index >= 1 && index <= Count(); }
    void SaveEntry(qint32 index);
    void DeleteEntryDB(qint32 index);
    static qint32 FindCompatibleUnit(
        const QString &nameD, const QString &nameE, const QString &nameF);
    dao::Database *mainDatabase() const;
    static QList<RecipeUnitRecord> loadList(dao::Database &db);

    QList<RecipeUnitRecord> m_main;
    QList<RecipeUnitRecord> m_secondary;
    dao::Database *m_mainDb = nullptr;
    QString m_mainName;
    bool m_mainIsWork = false;
    dao::Database *m_secondaryDb = nullptr;
    bool m_mainLoaded = false;
    bool m_secondaryLoaded = false;
    bool m_readOnly = true;
};

// The yield units of the work database, renewed at each opening; null before the first.
clsRecipeUnit *GlobalRecipeUnits();
void SetGlobalRecipeUnits(std::unique_ptr<clsRecipeUnit> units);
