// The one way core code ends the program. Core never calls std::exit: static objects of the
// data-access layer may already be gone when exit handlers run, and an open database closed
// after them corrupts the heap. Instead EndProgram closes the databases, tells the shell and
// unwinds to the shell's top level with ProgramEnd.
//
// What the shell does with it:
//   SetProgramEndHandler([] { QCoreApplication::exit(0); });   // at start-up
//   try { ...start-up and app.exec()... } catch (const database::ProgramEnd &) { }
//   database::CloseOpenDatabases();                           // before main returns
#pragma once

#include <functional>

namespace database {

// Thrown by EndProgram once the databases are closed. Deliberately not a std::exception, so
// handlers that catch std::exception let it pass to the shell.
struct ProgramEnd { };

// Closes every database the program keeps open beyond one call (the work database). Safe to
// call more than once.
void CloseOpenDatabases();

// The shell's way to leave its event loop; EndProgram calls it after closing the databases.
// An empty handler (tests, command-line runs) only lets ProgramEnd unwind.
void SetProgramEndHandler(std::function<void()> handler);

// Closes the open databases, calls the shell's handler, then throws ProgramEnd so every caller
// unwinds (closing what it holds). Never returns.
[[noreturn]] void EndProgram();

} // namespace database
