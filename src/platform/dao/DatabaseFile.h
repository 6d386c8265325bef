// Checks and settings of a closed database file as a whole, beside Database.h so that the
// many users of that header do not rebuild for them.
#pragma once

#include <QString>

namespace dao {

// SQLite's integrity check of the file, read-only: "ok" for a sound file, else the problems
// found (3024 when the file is missing, 3049 when it is no database).
QString IntegrityCheck(const QString &path);
// Switches a closed database file to the write-ahead log the program's databases use.
void UseWriteAheadLog(const QString &path);

} // namespace dao
