#include "menus/MenuTreeNodeKey.h"

#include <QStringList>

namespace menus {

QString FolderNodeKey(qint32 folder)
{
    return u'T' + QString::number(folder);
}

QString MenuNodeKey(qint32 menuId)
{
    return u'M' + QString::number(menuId);
}

QString PlanNodeKey(qint32 planId)
{
    return u'P' + QString::number(planId);
}

QString YearNodeKey(int year)
{
    return kPlanRootKey + u',' + QString::number(year);
}

QString MonthNodeKey(int year, int month)
{
    return YearNodeKey(year) + u',' + QString::number(month);
}

MenuNodeKind NodeKind(const QString &key)
{
    if (key.isEmpty())
        return MenuNodeKind::None;
    switch (key.at(0).unicode()) {
    case u'T':
        return MenuNodeKind::Folder;
    case u'M':
        return MenuNodeKind::Menu;
    case u'W':
        return MenuNodeKind::PlanPeriod;
    case u'P':
        return MenuNodeKind::Plan;
    default:
        return MenuNodeKind::None;
    }
}

qint32 NodeRecordId(const QString &key)
{
    const MenuNodeKind kind = NodeKind(key);
    if (kind == MenuNodeKind::None || kind == MenuNodeKind::PlanPeriod)
        return 0;
    bool ok = false;
    const qint32 id = key.mid(1).toInt(&ok);
    return ok ? id : 0;
}

std::optional<PlanPeriod> ParsePlanPeriod(const QString &key)
{
    if (NodeKind(key) != MenuNodeKind::PlanPeriod)
        return std::nullopt;
    const QStringList parts = key.mid(1).split(u',');
    if (parts.value(0) != u"0" || parts.size() > 3)
        return std::nullopt;
    PlanPeriod period;
    if (parts.size() == 1)
        return period;
    bool ok = false;
    period.year = parts.at(1).toInt(&ok);
    if (!ok || period.year < 1 || period.year > 9999)
        return std::nullopt;
    if (parts.size() == 3) {
        period.month = parts.at(2).toInt(&ok);
        if (!ok || period.month < 1 || period.month > 12)
            return std::nullopt;
        period.first = QDate(period.year, period.month, 1);
        period.last = period.first.addMonths(1).addDays(-1);
    } else {
        period.first = QDate(period.year, 1, 1);
        period.last = QDate(period.year, 12, 31);
    }
    return period;
}

} // namespace menus
