#include "weeklyplan/LevelEditSession.h"

#include "menus/ClMenu.h"

#include <QMap>

void LevelEditSession::Begin(const clsWPLevel &target, ClMenu *plan)
{
    m_plan = plan;
    m_copy.SetDB(target.GetDB());
    m_copy.Transfer(target);
    m_copy.setROMode(false);
    m_removed.clear();
    m_origin.fill(0);
    for (qint32 i = 1; i <= m_copy.Max(); ++i)
        if (named(i))
            m_origin[size_t(i)] = i;
}

bool LevelEditSession::named(qint32 slot) const
{
    return !m_copy.Name(slot).isEmpty();
}

qint32 LevelEditSession::NewLevel()
{
    const qint32 slot = m_copy.NewLevel();
    if (slot > 0)
        m_origin[size_t(slot)] = 0;
    return slot;
}

void LevelEditSession::Remove(qint32 slot)
{
    if (slot < 1 || slot > m_copy.Max())
        return;
    if (m_origin[size_t(slot)] > 0)
        m_removed << m_origin[size_t(slot)];
    m_origin[size_t(slot)] = 0;
    m_copy.setName(slot, QString());
}

void LevelEditSession::ShiftUp(qint32 slot)
{
    if (slot > 1 && slot <= m_copy.Max() && named(slot)) {
        m_copy.ShiftUp(slot);
        std::swap(m_origin[size_t(slot - 1)], m_origin[size_t(slot)]);
    }
}

void LevelEditSession::shiftDown(qint32 slot)
{
    if (slot >= 1 && slot < m_copy.Max() && named(slot) && named(slot + 1)) {
        m_copy.shiftDown(slot);
        std::swap(m_origin[size_t(slot)], m_origin[size_t(slot + 1)]);
    }
}

qint32 LevelEditSession::CoursesOfSlot(qint32 slot) const
{
    if (!m_plan || slot < 1 || slot > m_copy.Max() || m_origin[size_t(slot)] == 0)
        return 0;
    qint32 count = 0;
    for (qint32 c = 1; c <= m_plan->CoursesCount(); ++c)
        if (m_plan->wplevel(c) == m_origin[size_t(slot)])
            ++count;
    return count;
}

void LevelEditSession::compact()
{
    // A named slot below a free one moves up until the levels stand without holes.
    for (qint32 i = 2; i <= m_copy.Max(); ++i)
        for (qint32 j = i; j > 1 && named(j) && !named(j - 1); --j)
            ShiftUp(j);
}

bool LevelEditSession::Apply(clsWPLevel &target)
{
    m_lastError.clear();
    compact();
    if (!m_plan) {
        // The table is read back in WPOrder: the numbers follow the order on screen, or a
        // moved level would return to its old place at the next start.
        for (qint32 i = 1; i <= m_copy.Max(); ++i)
            if (named(i) && m_copy.id(i) >= 1 && m_copy.Order(i) != i)
                m_copy.setOrder(i, i);
        if (!m_copy.Save()) {
            m_lastError = m_copy.LastError();
            return false;
        }
        target.Transfer(m_copy);
        return true;
    }
    QMap<qint32, qint32> moved; // target slot -> new slot
    for (qint32 i = 1; i <= m_copy.Max(); ++i)
        if (m_origin[size_t(i)] > 0)
            moved.insert(m_origin[size_t(i)], i);
    QList<qint32> levels;
    const qint32 count = m_plan->CoursesCount();
    for (qint32 c = 1; c <= count; ++c)
        levels << m_plan->wplevel(c);
    for (qint32 c = count; c >= 1; --c) {
        const qint32 old = levels[c - 1];
        if (moved.contains(old))
            m_plan->setWPLevel(c, moved.value(old));
        else if (m_removed.contains(old))
            m_plan->CourseDelete(c);
    }
    target.Transfer(m_copy);
    return true;
}
