// Databases as older program versions left them, their tables written out from the schema
// documentation of each version (not taken from the current schema), filled with rows of every
// kind the steps touch.
#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <memory>
#include <ostream>
#include <vector>

namespace dao {
class Database;
}

// Readable failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << "0x" << b.toHex().toStdString();
}

namespace testing_support {

struct OldDatabaseOptions {
    // Between 001.10.090 and 001.10.095: the wine tip column still has its misspelt name.
    bool wineTipMisspelt = false;
    // Below 001.10.089: the recipe-era guest table is there as well.
    bool oldGuestTable = false;
};

// Creates the file at path with the tables of that version and one version row for it (none
// for "000.50.036", the version of a database without rows). The database stays open.
std::unique_ptr<dao::Database> CreateDatabaseAtVersion(
    const QString &path, const QString &version, const OldDatabaseOptions &options = {});
// The same in an empty database of any kind (a server database, say).
std::unique_ptr<dao::Database> FillDatabaseAtVersion(std::unique_ptr<dao::Database> db,
    const QString &version, const OldDatabaseOptions &options = {});

// Puts a few rows into every table: numbers, texts, dates, flags and pictures that differ per
// row, weekly plans with level sets in the old form, units that scale without fractions.
void FillSampleRows(dao::Database &db);

using Row = QMap<QString, QVariant>; // column name (upper case) -> value
using TableRows = std::vector<Row>;
using Snapshot = QMap<QString, TableRows>; // table name (upper case) -> rows

// Every row of every table (T_VERSION left out).
Snapshot TakeSnapshot(dao::Database &db);
// The rows as canonical sorted texts, only the given columns (all when empty).
QStringList Canonical(const TableRows &rows, const QStringList &columns = {});

// Every table's full definition as sorted lines, one per column (type, size, Required,
// AllowZeroLength, default) and one per index (fields, Primary, Unique, IgnoreNulls).
QStringList DescribeSchema(dao::Database &db);

// The upgrade steps' versions, oldest first, and the versions a database can be built at.
QStringList StepVersions();
QStringList BuildableVersions();

} // namespace testing_support
