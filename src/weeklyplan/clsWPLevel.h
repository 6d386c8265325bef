// One set of weekly-plan levels ("Ebenen"): the program-wide defaults kept in T_WPLevel, or the
// own set of one plan kept as a level-definition text in its header.
#pragma once

#include "common/Currency.h"

#include <QString>
#include <array>

namespace dao {
class Database;
}

class clsWPLevel {
public:
    static constexpr qint32 kMaxAllowedWPLevel = 10;

    clsWPLevel();

    // The database the set reads and writes; the work database unless set.
    void SetDB(dao::Database *db) { m_db = db; }
    dao::Database *GetDB() const { return m_db; }

    bool IsChanged() const { return m_changed; }
    static qint32 MaxAllowedWPLevel() { return kMaxAllowedWPLevel; }
    void setROMode(bool on) { m_readOnly = on; }

    // Fills the set from a level-definition text; an empty text (or one without a usable item)
    // takes the rows of T_WPLevel, and with an empty table the setting "WPLevel". Database errors
    // reach the caller.
    void InitDefaultWP(const QString &text);
    // The set as level-definition text; the held names stay as they are.
    QString WPData() const;
    // Replaces the rows of T_WPLevel by the set in one transaction (program-wide set only).
    // False, with LastError, when that failed: the old rows stay and the set keeps its changes.
    bool Save();
    const QString &LastError() const { return m_lastError; }

    QString Name(qint32 i) const;
    void setName(qint32 i, const QString &name);
    Currency Cost(qint32 i) const;
    void setCost(qint32 i, Currency cost);
    bool Repeat(qint32 i) const;
    void setRepeat(qint32 i, bool on);
    bool NoPrint(qint32 i) const;
    void setNoPrint(qint32 i, bool on);
    qint32 Max() const { return m_max; }
    void SetMax(qint16 n);
    qint32 id(qint32 i) const;
    void setId(qint32 i, qint32 id);
    qint32 Order(qint32 i) const;
    void setOrder(qint32 i, qint32 order);
    bool WPMode() const { return m_wpMode; }
    void setWPMode(bool on) { m_wpMode = on; }
    void Transfer(const clsWPLevel &source);
    qint32 NewLevel();
    void ShiftUp(qint32 i);
    void shiftDown(qint32 i);
    void CancelChange() { m_changed = false; }

    // The name as the level-definition text writes it: quotes become apostrophes, ";" a ",".
    static QString CleanName(const QString &name);

private:
    struct Level {
        qint32 id = 0;
        qint32 order = 0;
        QString name;
        Currency cost;
        bool repeat = false;
        bool noPrint = false;
    };
    bool inRange(qint32 i) const { return i >= 1 && i <= m_max; }
    bool readable(qint32 i) const { return inRange(i) && m_levels[size_t(i)].id != 0; }
    bool writable(qint32 i) const { return inRange(i) && !m_readOnly; }
    bool fillFromItem(qint32 slot, const QString &item);
    dao::Database &db() const;

    std::array<Level, kMaxAllowedWPLevel + 1> m_levels {};
    qint32 m_max = kMaxAllowedWPLevel;
    bool m_changed = false;
    bool m_loaded = false;
    bool m_readOnly = false;
    bool m_wpMode = true;
    dao::Database *m_db = nullptr;
    QString m_lastError;
};

// The program-wide default levels, made on first use and kept for the run.
clsWPLevel &DefaultWPLevels();
// Start-up and a newly opened database: the defaults are read again from T_WPLevel (or the
// settings) and, when they came from the settings, stored there. Failures are logged.
void InitProgramWPLevels();
// The named default levels by level number (index 0 = level 1), for the category and recipe
// windows.
QStringList DefaultWPLevelNames();
