// The key of every node of the menu tree, the one place that writes and reads it:
// "T0" menus, "T-1" product sheets, "T-2" unclassified, "W0" weekly plans (the roots);
// "T" + folder ID, "M" + menu ID, "W0," + year, "W0," + year + "," + month, "P" + plan ID.
#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace menus {

enum class MenuNodeKind {
    None, // empty or unknown key
    Folder, // "T..." (folders and the menu roots)
    Menu, // "M..."
    PlanPeriod, // "W0", "W0,y", "W0,y,m"
    Plan, // "P..."
};

inline const QString kMenuRootKey = QStringLiteral("T0");
inline const QString kProductRootKey = QStringLiteral("T-1");
inline const QString kUnclassifiedRootKey = QStringLiteral("T-2");
inline const QString kPlanRootKey = QStringLiteral("W0");

QString FolderNodeKey(qint32 folder);
QString MenuNodeKey(qint32 menuId);
QString PlanNodeKey(qint32 planId);
QString YearNodeKey(int year);
QString MonthNodeKey(int year, int month);

MenuNodeKind NodeKind(const QString &key);
// The number after the first character ("M12" 12, "T-2" -2); 0 for period keys and for a key
// that carries no number.
qint32 NodeRecordId(const QString &key);

// The start dates a plan-side node stands for: "W0" all plans (year 0), "W0,y" one calendar
// year, "W0,y,m" one month. first and last are the first and the last day of the period.
struct PlanPeriod {
    int year = 0;
    int month = 0;
    QDate first;
    QDate last;
    bool all() const { return year == 0; }
    bool contains(const QDate &day) const { return all() || (day >= first && day <= last); }
};
// Empty for a key that is no plan-side period or names an impossible year or month.
std::optional<PlanPeriod> ParsePlanPeriod(const QString &key);

} // namespace menus
