// Small query helpers shared by the category and cookbook classes.
#pragma once

#include <QList>
#include <QString>

namespace dao {
class Database;
}

namespace categories {

// The first column of the first row as a number; 0 without a row or for Null.
qint64 QueryInt(dao::Database &db, const QString &sql);
// The first column of every row, in the order read.
QList<qint32> QueryIds(dao::Database &db, const QString &sql);
// The given database, or the work database for null (raises when none is open).
dao::Database &DatabaseOrWork(dao::Database *db);
// Raises the layer's read-only error.
[[noreturn]] void RaiseReadOnly();
// A text as a Jet literal that LIKE matches only by itself (letter case aside).
QString LikeLiteral(const QString &text);

} // namespace categories
