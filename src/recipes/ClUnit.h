// The ingredient unit table (T_UNIT) held in memory: at most 256 units addressed by a 1-based
// index in ascending unit ID. Stored rows always refer to a unit by its ID; the index is only
// the position in memory.
#pragma once

#include "common/Currency.h"

#include <QString>
#include <array>
#include <memory>

namespace dao {
class Database;
}
namespace fill {
class ListSink;
}

// One unit, and the record units are handed out in (GlobalUnitRecord).
struct UnitRecord {
    QString UnitShortD;
    QString UnitShortUK;
    QString UnitShortUS;
    Currency ConvMetrischUS; // UK measure -> US measure
    Currency ConvMetrisch; // UK measure -> metric measure
    QString UnitNameD;
    QString UnitNameUK;
    QString UnitNameUS;
    bool Unscaled = false;
    qint32 ID = 0; // -1: added in memory, no row yet
    qint32 AutoScaleIndex = 0;
    Currency AutoScaleValue;
    qint32 NaehrScaleIndex = 0;
    Currency NaehrScaleValue;
    qint32 CalcMenuIndex = 0; // memory only
    bool NoFractionOnScale = false;
    bool Changed = false;
};

// GetData fills it, StoreData reads it.
UnitRecord &GlobalUnitRecord();

class ClUnit {
public:
    static constexpr qint32 kMaxUnits = 256;

    // Bound to the work database, not loaded, not writable.
    ClUnit();
    // A writable table with unsaved changes saves them; a failure goes to the error handler.
    ~ClUnit();
    ClUnit(const ClUnit &) = delete;
    ClUnit &operator=(const ClUnit &) = delete;

    // Binds another database (by Name); a loaded table is not reloaded. The database must
    // outlive the object.
    void SetDB(dao::Database &db);
    void SetRW(bool writable);
    bool Writable() const { return m_writable; }

    // The first call loads the table (a database error leaves it unloaded and is raised).
    qint32 Count();
    void LoadDefault(ClUnit &source);

    bool NoFractionOnScale(qint32 index);
    void setNoFractionOnScale(qint32 index, bool value);
    // Short names (upper-cased when loaded).
    QString UnitNameD(qint32 index);
    void setUnitNameD(qint32 index, const QString &value);
    QString UnitNameE(qint32 index);
    void setUnitNameE(qint32 index, const QString &value);
    QString UnitNameUS(qint32 index);
    void setUnitNameUS(qint32 index, const QString &value);
    // Long names.
    QString UnitLongD(qint32 index);
    void setUnitLongD(qint32 index, const QString &value);
    QString UnitLongE(qint32 index);
    void setUnitLongE(qint32 index, const QString &value);
    QString UnitLongUS(qint32 index);
    void setUnitLongUS(qint32 index, const QString &value);
    qint32 id(qint32 index);
    // Outside the table: the neutral factor 1.
    Currency US2DFactor(qint32 index);
    void setUS2DFactor(qint32 index, Currency value);
    Currency UK2DFactor(qint32 index);
    void setUK2DFactor(qint32 index, Currency value);
    bool Unscaled(qint32 index);
    void setUnscaled(qint32 index, bool value);
    qint32 AutoScaleIndex(qint32 index);
    void setAutoScaleIndex(qint32 index, qint32 value);
    Currency AutoScaleValue(qint32 index);
    void setAutoScaleValue(qint32 index, Currency value);
    qint32 NaehrScaleIndex(qint32 index);
    void setNaehrScaleIndex(qint32 index, qint32 value);
    Currency NaehrScaleValue(qint32 index);
    void setNaehrScaleValue(qint32 index, Currency value);
    qint32 CalcMenuIndex(qint32 index);
    void setCalcMenuIndex(qint32 index, qint32 value);

    // Writes every changed record in one transaction and clears their change marks. False
    // when the table is not writable, nothing was written, or a write failed (then nothing
    // is written and LastError tells why).
    bool Save();
    const QString &LastError() const { return m_lastError; }
    // A fresh record at the end (ID -1, changed); 0 with a message when 256 units are held.
    qint32 Add();
    // Deletes the unit's row; refused with a message while ingredient lines use the unit.
    bool Del(qint32 index);
    bool IsChanged(qint32 index);
    void GetData(qint32 index);
    // The record at index (1..Count) itself, without filling GlobalUnitRecord.
    const UnitRecord &Record(qint32 index) { return m_units[size_t(index)]; }
    void StoreData(qint32 index);
    qint32 GetIndexforID(qint32 id);
    qint32 SearchforName(const QString &name);
    // Lists the units (each text once), keeping the selected unit selected.
    void FillUnitNameD(fill::ListSink &list, bool metricOnly);

private:
    bool inRange(qint32 index);
    void load();
    void saveRecord(dao::Database &db, UnitRecord &r);
    dao::Database *database() const;

    std::array<UnitRecord, kMaxUnits + 1> m_units {};
    qint32 m_count = -1;
    dao::Database *m_db = nullptr; // null: the work database
    QString m_dbName;
    bool m_writable = false;
    QString m_lastError;
};

// The unit table of the work database, replaced at each opening; null before the first.
ClUnit *GlobalUnits();
void SetGlobalUnits(std::unique_ptr<ClUnit> units);
