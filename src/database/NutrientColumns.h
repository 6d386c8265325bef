// The nutrient columns of T_BLS_DAT: one Double column per key of T_BLS_FDESC.DKEY. Keys come
// from data files, so only plain identifiers become columns.
#pragma once

#include <QString>
#include <QStringList>

namespace dao {
class Database;
}

namespace database {

// A letter, then letters, digits or "_", at most 16 characters (the size of DKEY), and none
// of the fixed columns of T_BLS_DAT.
bool IsNutrientColumnName(const QString &key);

// Adds every missing column of keys to T_BLS_DAT (Double, no default: an unknown value is
// Null); keys that fail the check are passed over. Returns the keys the table now has.
QStringList AddNutrientColumns(dao::Database &db, const QStringList &keys);

// The nutrient keys of T_BLS_FDESC (DINDEX above 6) that pass the check, in DINDEX order.
QStringList NutrientKeys(dao::Database &db);

} // namespace database
