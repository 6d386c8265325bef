// The nutrient columns of T_BLS_DAT: one Double column per key of T_BLS_FDESC.DKEY. Keys come
// from data files, so only plain identifiers become columns. Also how the food table text
// (resources/init/foods.csv: SBLS, ST, STE, one column per component code) names and fills them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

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

// The column key of T_BLS_DAT for a component code of the food key: the eight main
// constituents get their short keys (WATER ZW, PROT625 ZE, FAT ZF, CHO ZK, FIBT ZB, ASH ZM,
// OA ZO, ALC ZA), iodide (ID) becomes N_ID, and ":" becomes "_".
QString NutrientKeyOfComponent(const QString &code);

// The value a cell of the food table stands for: nothing for "", "-" (not determined); 0 for
// the traces and detection limits "TR", "<LOD", "<LOQ", "<LOD or <LOQ"; the number otherwise.
// ok is false for any other text.
std::optional<double> FoodValue(const QString &cell, bool *ok = nullptr);

// Gives the foods of a database the values of the food table text (UTF-8 CSV with the header
// SBLS,ST,STE and one column per component code) that they lack: a nutrient of T_BLS_FDESC
// that is Null in T_BLS_DAT takes the table's value for the same food code. Foods the user made
// (Userflag not 0) and values already there are left as they are, so nothing the user entered
// changes; nothing happens to a database that holds none of the table's foods. Returns the
// number of values written; throws dao::Error, or for a text that is no such table.
qint64 FillMissingFoodValues(dao::Database &db, const QByteArray &foodTable);

} // namespace database
