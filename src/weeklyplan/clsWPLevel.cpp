#include "weeklyplan/clsWPLevel.h"

#include "common/ErrorHandler.h"
#include "common/IdLists.h"
#include "common/Settings.h"
#include "common/TextHelpers.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Dao.h"

#include <QLocale>
#include <QStringList>

namespace {

const QString kLevelQuery
    = QStringLiteral("SELECT ID,WPOrder,WPName,WPCost,WPPrint,WPRepeat FROM T_WPLevel");

QString localeNumber(Currency value)
{
    QString text = value.toString();
    return text.replace(u'.', QLocale().decimalPoint());
}

// The next field of an item up to ";" (the rest when there is none).
QString takeField(QString &item)
{
    const qsizetype at = item.indexOf(u';');
    if (at < 0) {
        QString field = item;
        item.clear();
        return field;
    }
    QString field = item.left(at);
    item.remove(0, at + 1);
    return field;
}

} // namespace

clsWPLevel::clsWPLevel() = default;

dao::Database &clsWPLevel::db() const
{
    dao::Database *db = m_db ? m_db : database::WorkDatabase();
    if (!db)
        throw dao::Error(dao::errInvalidArgument, QStringLiteral("Keine Datenbank geöffnet."));
    return *db;
}

QString clsWPLevel::CleanName(const QString &name)
{
    QString clean = name;
    clean.replace(u'"', u'\'');
    clean.replace(u';', u',');
    return clean;
}

bool clsWPLevel::fillFromItem(qint32 slot, const QString &rawItem)
{
    if (rawItem.size() < 4)
        return false;
    QString item = rawItem;
    Level &l = m_levels[size_t(slot)];
    l.name = takeField(item);
    Currency cost;
    const QString price = takeField(item).trimmed();
    if (price.isEmpty() || !Currency::parse(price, &cost))
        cost = Currency();
    l.noPrint = false;
    if (cost < Currency()) {
        l.noPrint = true;
        cost = -cost;
    }
    l.cost = cost;
    l.repeat = Val(takeField(item)) > 0;
    const qint32 id = qint32(Val(takeField(item)));
    l.id = id > 0 ? id : slot;
    const QString noPrint = item.trimmed();
    if (!noPrint.isEmpty() && Val(noPrint) != 0)
        l.noPrint = true;
    l.order = slot;
    return true;
}

void clsWPLevel::InitDefaultWP(const QString &textIn)
{
    auto rs = db().OpenRecordset(
        kLevelQuery + QStringLiteral(" ORDER BY WPOrder"), dao::dbOpenSnapshot, dao::dbReadOnly);
    QString text = textIn;
    if (text.isEmpty() && rs->EOF())
        text = GetSetting(QString(), QStringLiteral("WPLevel"),
            QStringLiteral("\"Tagesdessert\",\"Tagessuppe\",\"Tagesteller 1\",\"Tagesteller 2\","
                           "\"Vegetarisch\",\"Wochenteller;;1\""),
            true);
    qint32 filled = 0;
    while (!text.isEmpty()) {
        m_changed = true;
        const QString item = GetToken(text, QStringLiteral(","), true).toString();
        if (filled < m_max && fillFromItem(filled + 1, item))
            ++filled;
    }
    for (qint32 i = filled + 1; i <= m_max; ++i) {
        m_levels[size_t(i)].name.clear();
        m_levels[size_t(i)].cost = Currency();
        m_levels[size_t(i)].repeat = false;
    }
    if (filled == 0) {
        for (qint32 i = 1; i <= m_max && !rs->EOF(); ++i, rs->MoveNext()) {
            Level &l = m_levels[size_t(i)];
            l.id = rs->Fields(0).Value().toInt();
            l.order = rs->Fields(1).Value().toInt();
            l.name = rs->Fields(2).Value().toString();
            l.cost = Currency::fromDouble(rs->Fields(3).Value().toDouble());
            if (l.cost < Currency())
                l.cost = Currency();
            l.noPrint = rs->Fields(4).Value().toInt() != 0;
            l.repeat = rs->Fields(5).Value().toInt() != 0;
        }
        m_changed = false;
    }
    rs->Close();
    m_loaded = true;
}

QString clsWPLevel::WPData() const
{
    QStringList items;
    for (qint32 i = 1; i <= kMaxAllowedWPLevel; ++i) {
        const Level &l = m_levels[size_t(i)];
        if (l.name.isEmpty())
            continue;
        items << QStringLiteral("\"%1;%2;%3;%4;%5\"")
                     .arg(CleanName(l.name), localeNumber(l.cost),
                         l.repeat ? QStringLiteral("1") : QStringLiteral("0"),
                         QString::number(l.id),
                         l.noPrint ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return items.join(u',');
}

bool clsWPLevel::Save()
{
    m_lastError.clear();
    if (m_readOnly || m_wpMode || !m_changed) {
        if (m_wpMode)
            m_changed = false;
        return true;
    }
    try {
        dao::Database &d = db();
        dao::Transaction t(d);
        d.Execute(QStringLiteral("DELETE * FROM T_WPLevel"), dao::dbFailOnError);
        auto rs = d.OpenRecordset(kLevelQuery, dao::dbOpenDynaset, dao::dbAppendOnly);
        // Order numbers in use by the kept levels, so a new level does not take one of them.
        QList<qint32> orders;
        for (qint32 i = 1; i <= m_max; ++i)
            if (!m_levels[size_t(i)].name.isEmpty() && m_levels[size_t(i)].id >= 1)
                orders << m_levels[size_t(i)].order;
        std::array<Level, kMaxAllowedWPLevel + 1> next = m_levels;
        for (qint32 i = 1; i <= m_max; ++i) {
            Level &l = next[size_t(i)];
            if (l.name.isEmpty())
                continue;
            if (l.id < 1) {
                // The largest id of the set plus one: after moves the ids no longer rise
                // slot by slot, so one pass in slot order could hand out a kept id again.
                qint32 id = 0;
                for (qint32 j = 1; j <= kMaxAllowedWPLevel; ++j)
                    id = std::max(id, next[size_t(j)].id);
                l.id = id + 1;
                l.order = i;
                while (orders.contains(l.order))
                    l.order = *std::max_element(orders.begin(), orders.end()) + 1;
                orders << l.order;
            }
            rs->AddNew();
            rs->Fields(QStringLiteral("ID")).setValue(l.id);
            rs->Fields(QStringLiteral("WPOrder")).setValue(l.order);
            rs->Fields(QStringLiteral("WPName")).setValue(l.name);
            rs->Fields(QStringLiteral("WPCost")).setValue(l.cost.toDouble());
            rs->Fields(QStringLiteral("WPPrint")).setValue(l.noPrint);
            rs->Fields(QStringLiteral("WPRepeat")).setValue(l.repeat);
            rs->Update();
        }
        rs->Close();
        t.Commit();
        m_levels = next;
        m_changed = false;
        return true;
    } catch (const std::exception &e) {
        m_lastError = QString::fromUtf8(e.what());
        return false;
    }
}

QString clsWPLevel::Name(qint32 i) const
{
    return readable(i) ? m_levels[size_t(i)].name : QString();
}

void clsWPLevel::setName(qint32 i, const QString &name)
{
    if (!writable(i))
        return;
    const QString trimmed = name.trimmed();
    if (m_levels[size_t(i)].name != trimmed) {
        m_levels[size_t(i)].name = trimmed;
        m_changed = true;
    }
}

Currency clsWPLevel::Cost(qint32 i) const
{
    return readable(i) ? m_levels[size_t(i)].cost : Currency();
}

void clsWPLevel::setCost(qint32 i, Currency cost)
{
    if (!writable(i) || m_levels[size_t(i)].cost == cost)
        return;
    m_levels[size_t(i)].cost = cost;
    m_changed = true;
}

bool clsWPLevel::Repeat(qint32 i) const
{
    return readable(i) && m_levels[size_t(i)].repeat;
}

void clsWPLevel::setRepeat(qint32 i, bool on)
{
    if (!writable(i))
        return;
    m_levels[size_t(i)].repeat = on;
    m_changed = true;
}

bool clsWPLevel::NoPrint(qint32 i) const
{
    return readable(i) && m_levels[size_t(i)].noPrint;
}

void clsWPLevel::setNoPrint(qint32 i, bool on)
{
    if (!writable(i))
        return;
    m_levels[size_t(i)].noPrint = on;
    m_changed = true;
}

void clsWPLevel::SetMax(qint16 n)
{
    if (n >= 1 && n <= kMaxAllowedWPLevel)
        m_max = n;
}

qint32 clsWPLevel::id(qint32 i) const
{
    return inRange(i) ? m_levels[size_t(i)].id : 0;
}

void clsWPLevel::setId(qint32 i, qint32 id)
{
    if (!writable(i))
        return;
    m_levels[size_t(i)].id = id;
    m_changed = true;
}

qint32 clsWPLevel::Order(qint32 i) const
{
    return readable(i) ? m_levels[size_t(i)].order : 0;
}

void clsWPLevel::setOrder(qint32 i, qint32 order)
{
    if (!writable(i))
        return;
    m_levels[size_t(i)].order = order;
    m_changed = true;
}

void clsWPLevel::Transfer(const clsWPLevel &source)
{
    SetMax(qint16(source.Max()));
    for (qint32 i = 1; i <= m_max; ++i) {
        Level &l = m_levels[size_t(i)];
        if (!source.Name(i).isEmpty()) {
            l.name = source.Name(i);
            l.id = source.id(i);
            l.order = source.Order(i);
            l.cost = source.Cost(i);
            l.repeat = source.Repeat(i);
            l.noPrint = source.NoPrint(i);
        } else {
            l.id = 0;
            l.name.clear();
        }
    }
    m_wpMode = source.WPMode();
    m_loaded = true;
    m_changed = m_wpMode;
}

qint32 clsWPLevel::NewLevel()
{
    for (qint32 i = 1; i <= m_max; ++i)
        if (m_levels[size_t(i)].name.isEmpty()) {
            m_levels[size_t(i)].id = -1;
            return i;
        }
    return 0;
}

void clsWPLevel::ShiftUp(qint32 i)
{
    if (i > 1 && i <= m_max && !m_levels[size_t(i)].name.isEmpty()) {
        std::swap(m_levels[size_t(i - 1)], m_levels[size_t(i)]);
        m_changed = true;
    }
}

void clsWPLevel::shiftDown(qint32 i)
{
    if (i >= 1 && i < m_max && !m_levels[size_t(i)].name.isEmpty()
        && !m_levels[size_t(i + 1)].name.isEmpty()) {
        std::swap(m_levels[size_t(i)], m_levels[size_t(i + 1)]);
        m_changed = true;
    }
}

clsWPLevel &DefaultWPLevels()
{
    static clsWPLevel levels;
    return levels;
}

void InitProgramWPLevels()
{
    clsWPLevel &levels = DefaultWPLevels();
    try {
        levels.setWPMode(false);
        levels.InitDefaultWP(QString());
        if (!levels.Save())
            WriteErrorLog({dao::errInvalidArgument, levels.LastError(),
                QStringLiteral("InitProgramWPLevels")});
    } catch (const dao::Error &e) {
        WriteErrorLog({e.number(), e.description(), QStringLiteral("InitProgramWPLevels")});
    } catch (const std::exception &e) {
        WriteErrorLog({0, QString::fromUtf8(e.what()), QStringLiteral("InitProgramWPLevels")});
    }
}

QStringList DefaultWPLevelNames()
{
    const clsWPLevel &levels = DefaultWPLevels();
    QStringList names;
    for (qint32 i = 1; i <= levels.Max(); ++i)
        names << levels.Name(i);
    return names;
}
