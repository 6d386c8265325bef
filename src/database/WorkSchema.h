// The schema of the work database, defined once: every table with its columns (Jet type, text
// size, required, default, zero-length rule) and its indexes. The template database is made
// from it, and the base-data text reads column types and the set of base-data tables from it.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace database {

// Column types by their DAO type numbers.
enum JetType : int {
    jetBoolean = 1,
    jetByte = 2,
    jetInteger = 3,
    jetLong = 4,
    jetCurrency = 5,
    jetSingle = 6,
    jetDouble = 7,
    jetDate = 8,
    jetText = 10,
    jetLongBinary = 11,
    jetMemo = 12,
};

struct ColumnDef {
    QString name;
    int type = jetLong;
    int size = 0; // characters for Text, bytes otherwise (0 for Memo and Long Binary)
    bool required = false;
    // Default as a value text: "0", "True", "" (the empty text); a null QString means none.
    QString defaultValue;
    bool allowZeroLength = false;
};

struct IndexDef {
    QString name;
    QStringList fields;
    bool primary = false;
    bool unique = false;
    bool ignoreNulls = false;
};

struct TableSchema {
    QString name;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;

    const ColumnDef *column(const QString &columnName) const; // case-insensitive, or null
};

// Every table of the work database in creation order.
const std::vector<TableSchema> &WorkSchema();
// The table of that name (case-insensitive), or null.
const TableSchema *FindSchemaTable(const QString &name);

} // namespace database
