#pragma once

// What the source files of ClRecipe share; no other class includes this.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace recipes::internal {

inline const QDate kDayZero(1899, 12, 30);

// Stored times count from Access's day zero; it stands for "no time".
const QDateTime &dayZero();
bool isDayZero(const QDateTime &value);

inline const QString kMessageTitle = QStringLiteral("Tellaron");

} // namespace recipes::internal
