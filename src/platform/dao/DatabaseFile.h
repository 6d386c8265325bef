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
// Whether another connection (of another program, or still of this one) has the file open:
// an exclusive lock on it is refused. Renaming a file in use succeeds on Linux, so a caller
// that replaces a database file asks first. False for a missing file.
bool DatabaseFileInUse(const QString &path);
// Whether a connection of another program (on this or another computer) has the file open,
// asked while this program keeps its own connections: their locks do not count. False for a
// missing file.
bool DatabaseFileOpenElsewhere(const QString &path);

} // namespace dao
