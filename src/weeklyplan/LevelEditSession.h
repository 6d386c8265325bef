// The level editor's working copy of a level set, with the slot each level came from. On
// applying, the levels close up without holes (a plan's level text is read back without them)
// and a plan's courses move with their level, so each course stays under the level name it
// had on screen.
#pragma once

#include "weeklyplan/clsWPLevel.h"

#include <QList>
#include <array>

class ClMenu;
namespace dao {
class Database;
}

class LevelEditSession {
public:
    // Starts from the target's current contents; plan null edits the program-wide defaults.
    void Begin(const clsWPLevel &target, ClMenu *plan);

    clsWPLevel &Copy() { return m_copy; }
    const clsWPLevel &Copy() const { return m_copy; }
    ClMenu *Plan() const { return m_plan; }

    // The first free slot for a new level (0 when every slot is named).
    qint32 NewLevel();
    // Frees the slot (its name becomes ""); the plan's courses of that level go on Apply.
    void Remove(qint32 slot);
    void ShiftUp(qint32 slot);
    void shiftDown(qint32 slot);
    // How many of the plan's courses sit on the level now shown in slot (0 without a plan).
    qint32 CoursesOfSlot(qint32 slot) const;

    // Closes the holes, moves or removes the plan's courses and hands the levels to the
    // target: for the defaults T_WPLevel is written first. False, with LastError, when that
    // failed; the target is then unchanged.
    bool Apply(clsWPLevel &target);
    const QString &LastError() const { return m_lastError; }

private:
    bool named(qint32 slot) const;
    void compact();
    void moveCategoryLevels(dao::Database &db);

    clsWPLevel m_copy;
    ClMenu *m_plan = nullptr;
    // The slot of the target each copy slot came from; 0 for a new or emptied slot.
    std::array<qint32, clsWPLevel::kMaxAllowedWPLevel + 1> m_origin {};
    QList<qint32> m_removed; // target slots whose level was removed
    QString m_lastError;
};
