// A restore replaces the work database file by two renames (the work file becomes
// "<path>.BAK", the checked copy of the backup takes its name). Its private folder
// ".RESTORE-XXXXXX" beside the database holds the copy, the previous ".BAK" and a journal naming
// the work database, written before the first rename. A restore cut short between the renames
// (a crash, a killed program) leaves no work database; the opening of the work database finds
// the journal and finishes the restore, or puts the files back where it cannot.
#pragma once

#include <QString>
#include <optional>

namespace database {

// The private folders of restores: ".RESTORE-" followed by six characters.
QString RestoreFolderPrefix();

struct RestoreJournal {
    QString workPath; // the work database the restore replaces (absolute)
    QString candidate; // the name of the checked copy inside the folder
    QString source; // the backup file it came from, for the message
};
// The journal's name inside the folder, and the name the previous ".BAK" gets there.
QString RestoreJournalName();
QString PreviousSafetyCopyName();
// Writes the journal durably (flushed to the disk); false with the reason otherwise.
bool WriteRestoreJournal(const QString &folder, const RestoreJournal &journal, QString *error);
std::optional<RestoreJournal> ReadRestoreJournal(const QString &folder);

enum class RestoreRecovery {
    Nothing, // no restore of this database was left behind
    Finished, // the checked copy became the work database
    Undone, // the files are back where they were before the restore
    Busy, // a restore of another running program instance is under way
    Stuck, // files could not be moved; message says where they are
};

struct RestoreRecoveryResult {
    RestoreRecovery what = RestoreRecovery::Nothing;
    QString message; // what happened, for the user (empty for Nothing)
};

// Looks beside workPath for restore folders whose program has ended: finishes or undoes a
// restore of this database that stopped between its renames, and removes the folders of
// restores that had not begun or had ended. The opening of the work database calls it first.
RestoreRecoveryResult RecoverInterruptedRestore(const QString &workPath);

} // namespace database
