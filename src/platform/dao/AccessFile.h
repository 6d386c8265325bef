// Reading Access (Jet/ACE) database files without a Jet engine: the tables wanted are copied
// through libmdb into a new SQLite database, which the program then opens like any other
// database. The Access file is only read.
#pragma once

#include <QString>
#include <QStringList>

namespace dao {

// Copies the named tables (matched without regard to case; all user tables when the list is
// empty) of accessFile into a new SQLite file sqliteFile. Numbers stay numbers, texts are
// Unicode, dates are stored as "yyyy-MM-dd hh:mm:ss", a true Yes/No column is -1, OLE columns
// are blobs. Returns "" on success, else the reason (the half-written file is removed).
// A wanted table the file lacks is a failure.
QString CopyAccessTables(
    const QString &accessFile, const QString &sqliteFile, const QStringList &tables = {});

} // namespace dao
