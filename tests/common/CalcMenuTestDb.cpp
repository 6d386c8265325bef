#include "common/CalcMenuTestDb.h"

#include <QFile>
#include <QString>
#include <sqlite3.h>

namespace testing_support {

bool MakeCalcMenuTables(const QString &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    const int rc = sqlite3_exec(db,
        "CREATE TABLE LISTE (Code INTEGER, Type INTEGER, Name TEXT, PortionValeur REAL, "
        "PortionUnit INTEGER, CATEGORY INTEGER, Note TEXT);"
        "CREATE TABLE DETAILS (Firstcode INTEGER, SecondCode INTEGER, Position INTEGER, "
        "Type INTEGER, Quantity REAL, UnitAff INTEGER, Wastage REAL, IsRecipe INTEGER);"
        "CREATE TABLE CATEGORY (Code INTEGER, Name TEXT);"
        "CREATE TABLE UNIT (Code INTEGER, UnitName TEXT, UnitShort TEXT, Type INTEGER);",
        nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

} // namespace testing_support
