#include "weeklyplan/LevelEditSession.h"

#include "database/WorkDatabase.h"
#include "menus/ClMenu.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Transaction.h"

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
        // The program-wide levels carry no database of their own: they live in the work one.
        dao::Database *db = m_copy.GetDB() ? m_copy.GetDB() : database::WorkDatabase();
        if (!db) {
            m_lastError = QStringLiteral("Keine Datenbank geöffnet.");
            return false;
        }
        try {
            dao::Transaction transaction(*db);
            moveCategoryLevels(*db);
            if (!m_copy.Save()) {
                m_lastError = m_copy.LastError();
                return false;
            }
            transaction.Commit();
        } catch (const dao::Error &e) {
            m_lastError = e.description();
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

void LevelEditSession::moveCategoryLevels(dao::Database &db)
{
    // A category names the default levels it feeds by their slot bits, so the bits follow
    // their level when levels move or go; otherwise soups would be offered as dessert.
    std::array<qint32, clsWPLevel::kMaxAllowedWPLevel + 1> slotOf {};
    bool moved = !m_removed.isEmpty();
    for (qint32 i = 1; i <= m_copy.Max(); ++i) {
        const qint32 from = m_origin[size_t(i)];
        if (from > 0) {
            slotOf[size_t(from)] = i;
            moved = moved || from != i;
        }
    }
    if (!moved)
        return;
    qint32 levelBits = 0;
    for (qint32 i = 1; i <= m_copy.Max(); ++i)
        levelBits |= qint32(1u << (i - 1));
    QList<std::pair<qint32, qint32>> changes;
    auto rs
        = db.OpenRecordset(QStringLiteral("SELECT ID, CatWPLevel FROM T_CAT WHERE CatWPLevel<>0"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
        const qint32 old = rs->Fields(1).Value().toInt();
        qint32 mask = old & ~levelBits;
        for (qint32 from = 1; from <= m_copy.Max(); ++from)
            if ((old & qint32(1u << (from - 1))) != 0 && slotOf[size_t(from)] > 0)
                mask |= qint32(1u << (slotOf[size_t(from)] - 1));
        if (mask != old)
            changes.append({rs->Fields(0).Value().toInt(), mask});
    }
    rs->Close();
    for (const auto &[id, mask] : changes)
        db.Execute(QStringLiteral("UPDATE T_CAT SET CatWPLevel=%1 WHERE ID=%2").arg(mask).arg(id),
            dao::dbFailOnError);
}
