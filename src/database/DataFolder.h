// Where the program's data live: the data folder, the folder of database files inside it and
// the standard work database. The common application-data folder is the user's XDG data
// folder, and a program folder that cannot be written is replaced by that folder as well.
#pragma once

#include <QString>

namespace database {

// File name of the standard work database and the suffix of every database file.
inline constexpr char16_t kStandardDatabaseFile[] = u"Tellaron.db";
inline constexpr char16_t kDatabaseSuffix[] = u"db";

// Folder of the executable. Tests point it elsewhere; an empty text restores the default.
QString ProgramFolder();
void SetProgramFolder(const QString &folder);

// "$XDG_DATA_HOME/Tellaron" (by default ~/.local/share/Tellaron), without a closing separator:
// the common application-data folder.
QString CommonDataFolder();

// Sets DataFolder from BaseFolderMode: 0 the common data folder, 1 the program folder (with a
// closing separator; the common data folder when the program folder cannot be written), 2 the
// setting BASEDIR as stored; other modes leave it as it is. A data folder other than the
// program folder is created when it does not exist yet.
void InitDataFolder();

// DataFolder + "DB": the folder of the standard database.
QString DatabaseFolder();
// DatabaseFolder() + "Tellaron.db".
QString DefaultDatabaseFile();
// DataFolder with a closing separator, or the program folder when DataFolder is empty.
QString DataFolderOrProgramFolder();
// The path with its links resolved; a path that does not exist (yet) as written, cleaned: one
// spelling per file, for telling whether two paths name the same file.
QString ResolvedPath(const QString &path);

} // namespace database
