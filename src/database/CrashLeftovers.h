// Files a crash can leave behind, removed on the next run. None of them is ever the only copy
// of anything: the compaction and the creation of a database replace the file only by a final
// rename, and the unpacked init files are copies of INIT.ZIP.
#pragma once

#include <QString>

namespace database {

// Beside a database file: the compaction's "<path>.$$$", a creation's "<path>.new" and a
// repair's "<path>.rep", each with its SQLite side files, and an unfinished safety copy
// "<path>.BAK.part". The opening of the work database calls it.
void RemoveDatabaseLeftovers(const QString &databasePath);

// The unpacked init files (INIT.*) in the program's temporary folder (TempFolder), and the
// temporary folders of earlier runs that ended without removing them, with everything in
// them (a killed export or import leaves a database copy there). The folder of this run
// is marked as in use for as long as the program runs, so another running instance keeps its
// files. The shell calls it once at start-up, after TempFolder is set.
void RemoveTemporaryLeftovers();
// Gives up this run's mark before its temporary folder is removed at the end.
void ReleaseTemporaryFolderMark();

} // namespace database
