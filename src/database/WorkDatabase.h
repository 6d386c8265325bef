// Finding and opening the work database: the connection settings, the opening loop with its
// questions (create a missing database, repair a damaged one, refuse a transfer database) and
// the hooks through which it reaches windows and the rest of the program.
#pragma once

#include "database/DatabaseGlobals.h"
#include "database/ProgramEnd.h"

#include <QString>
#include <functional>
#include <memory>

namespace dao {
class Database;
}

namespace database {

// What the initialisation window hands back.
struct InitChoice {
    qint32 mode = -1; // 0 new standard database, 1 a listed file, 2 the chooser, 3 the
                      // existing standard database; -1 nothing chosen
    QString entryText; // option 1: the selected list entry
    qint32 entryData = 0; // 1: a file name inside the data folder, 0: a full path
};

// Windows and services the opening calls. The window library installs the windows, the shell
// the splash hooks (the program end is EndProgram, ProgramEnd.h); the version check, the global
// data and the login are filled by the subsystems that own them. A hook left empty does nothing
// (the window hooks end the program).
struct OpeningHooks {
    // FrmInitSystem, modal. Returns the choice; cmdExit ends the program inside the hook.
    std::function<InitChoice()> showInitSystem;
    // FrmDBOpen, modal; startupMode tells it that the opening waits for it.
    std::function<void(bool startupMode)> showDBOpen;
    // frmOptions1, modal (ODBC without a data source name).
    std::function<void()> showOptions;
    // The splash window's topmost state and its unloading.
    std::function<void()> splashNotTopmost;
    std::function<void()> unloadSplash;
    // Global data of the open work database, and the login when users are enabled. A loader
    // that finds the database unusable clears WorkDatabasePath; the opening then offers
    // the database chooser.
    std::function<void()> loadGlobalData;
    std::function<void()> login;
    // The database chooser's neighbours: the recycle-bin question before a database is left
    // (returns false on Cancel), the main window's rights and status refresh after another
    // database was opened, the program-wide weekly-plan levels of the new database, the
    // active cookbook reset to the base cookbook (returns its title), and the restart of the
    // whole start-up after a database was created.
    std::function<bool()> emptyTrash;
    std::function<void()> refreshMainWindow;
    std::function<void()> reloadWeeklyPlanLevels;
    std::function<QString()> activateBaseCookbook;
    std::function<void()> restartProgram;
};

OpeningHooks &openingHooks();

// The open work database, or null.
dao::Database *WorkDatabase();
// Closes the work database (when one is open).
void CloseWorkDatabase();
// Compacts the work database file (CompactDatabase in DatabaseMaintenance.h); closeOtherWindows
// runs first, before the database is closed.
void CompactWorkDatabase(const std::function<void()> &closeOtherWindows = {});

// Fills the connection globals from the settings; asks through the initialisation window when
// no database file is configured. 0: WorkDatabasePath names a database to open; 1: read the
// settings again.
qint32 GetDatabaseConnection();
// WorkDatabasePath becomes empty and the setting Database is stored empty.
void ClearDatabasePath();
// Stores Database = WorkDatabasePath and the type text under DBType.
void SaveDatabaseType();
// Opens the work database named by the settings, asking until one is open and accepted, then
// loads the global data. Returns with WorkDatabase() open, or ends the program.
void OpenWorkDatabase();

// Creates the database the connection settings name (WorkDatabasePath) from the init files
// beside the program. Database servers are not reached yet: false after a message.
bool CreateNewWorkDatabase();

// Opening error text as the messages show it: "(#number) description".
QString OpeningErrorText(int number, const QString &description);

// Whether an opening error may come from a damaged file, so a repair is worth offering. A
// full or write-protected disk, a locked or unreadable file are told as what they are: a
// repair would only fail on them, or rewrite a sound database.
bool RepairMayHelp(int errorNumber);

} // namespace database
