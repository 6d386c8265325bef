#pragma once

// What the source files of ClRecipe share; no other class includes this.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <vector>

namespace dao {
class Recordset;
}
namespace recipes {
struct StoredColumn;
}

namespace recipes::internal {

inline const QDate kDayZero(1899, 12, 30);

// Stored times count from Access's day zero; it stands for "no time".
const QDateTime &dayZero();
bool isDayZero(const QDateTime &value);

// A column read as "number": the leading number of its text, halves to the even integer.
qint32 numberOf(const QVariant &v);

// The header row the record set stands on, as the next save's check compares it.
std::vector<recipes::StoredColumn> storedHeaderRow(dao::Recordset &rs);

inline const QString kMessageTitle = QStringLiteral("Tellaron");

} // namespace recipes::internal
