// The database tools of the options dialog's general page: optimising and re-creating the
// work database.
#pragma once

#include <QString>
#include <functional>

namespace options {

// Optimising and re-creating work on a database file; on the server they are not offered.
bool DatabaseToolsAvailable();
// The note a disabled tool button carries on the server.
QString ServerToolNote();

// Asks (No is the default), then compacts the work database; closeOtherWindows runs before the
// database is closed.
void CompactWithQuestion(const std::function<void()> &closeOtherWindows);

struct RecreateSteps {
    // Offers a backup before anything is closed; false when the user cancelled. Empty: no
    // backup window in this build.
    std::function<bool()> offerBackup;
    // Closes the options dialog (and what else must not outlive the old database).
    std::function<void()> closeWindows;
    // Starts the program again on the new database; empty: the work database is just opened.
    std::function<void()> restartProgram;
};

// Re-creates the work database from the template after the user agreed that all its data is
// lost. The old file stays as "<database>.BAK"; when the new database cannot be made or
// opened, the old one is put back and opened again, and the user is told. True when the new
// database is in use.
bool RecreateWorkDatabase(const RecreateSteps &steps);

} // namespace options
