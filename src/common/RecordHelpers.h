// Recurring record work on any database the caller hands in: new record ids, copying rows
// between record sets by field name, and recipe counts of a cookbook.
#pragma once

#include <QString>
#include <QVariant>
#include <vector>

namespace dao {
class Database;
class Recordset;
} // namespace dao

// The id for a new row: the largest id of the table plus one, at least 1. Call it inside the
// transaction that writes the row, so no other writer can take the same id in between. Table
// and field must be plain names (anything else raises 3001); an unknown table or field raises
// the database's error.
qint32 GetNextID(dao::Database &db, const QString &table, const QString &field);

// A row CopyRecords could not store.
struct CopyFailure {
    qint64 row = 0; // 1 = the first row copied by this call
    qint32 number = 0;
    QString description;
};

// Copies the source's current row (or, with allRows, every row from the current one on) into
// new rows of the target, matching fields by name. field1/field2 name target fields that get
// value1/value2 instead of the source value; skipList is a comma list of whole field names
// left out (case ignored). A source Null leaves the target field at its default; fields the
// target lacks are skipped. A row that cannot be stored whole is not stored and is reported.
std::vector<CopyFailure> CopyRecords(dao::Recordset &source, dao::Recordset &target, bool allRows,
    const QString &field1 = QString(), const QVariant &value1 = QVariant(),
    const QString &field2 = QString(), const QVariant &value2 = QVariant(),
    const QString &skipList = QString());

// Recipes of a cookbook: -3 the recycle bin (templates included), 0 every recipe that is
// neither deleted nor a template, any other id the recipes linked to that cookbook. 0 when
// the count cannot be read.
qint32 CountRecipes(dao::Database &db, qint32 bookId);
