// The main window's commands by their menu names, and the one rule that decides whether a
// command may be used: a command needs a handler (its window exists), the logged-in user's
// right for it, and a writable database where it changes data. Windows register their
// commands at start-up; the main window asks the rule for every entry.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace shell {

// Registers (or replaces) the handler of a command; an empty function removes it.
void RegisterMenuCommand(const QString &name, std::function<void()> handler);
bool HasMenuCommand(const QString &name);
// Runs the handler when the logged-in user has the command's right; a refused command says
// so (MissingRightText) and runs nothing. False when there is no handler or it was refused.
bool RunMenuCommand(const QString &name);

struct UserRights {
    bool loggedIn = false;
    qint32 flags = 0; // bit n = 2^n; bit 0 administrator
    bool isAdministrator() const { return !loggedIn || (flags & 1) != 0; }
};

// What RequiredRights gives a command that every user may run.
inline constexpr qint32 kNoRight = 0;
// The rights a command needs from a logged-in user: any one of the bits passes (a supervisor
// passes every test); rights::Supervisor alone means the supervisor only; kNoRight needs none.
// The one table of command rights: menus, toolbar, shortcuts and pop-ups all ask it. Every
// command is named there; one that is not is the supervisor's.
qint32 RequiredRights(const QString &name);
// True when the command changes data and needs a writable database.
bool NeedsWritableDatabase(const QString &name);
// The rights part of the rule.
bool RightsAllow(const QString &name, const UserRights &rights);
// Whether the entry is shown at all (the password entry only while a user is logged in; the
// update test not for logged-in non-administrators).
bool CommandVisible(const QString &name, const UserRights &rights);

struct CommandContext {
    UserRights rights;
    bool writable = true;
    bool trashHasRecipes = false;
    bool duplicatesHaveRecipes = false;
};

// The whole rule: handler present (or a sub-menu whose items decide), rights, writability and
// the recycle-bin and duplicates contents.
bool CommandEnabled(const QString &name, const CommandContext &context);

// The rights of the user logged in now (programGlobals().User).
UserRights CurrentRights();

} // namespace shell
