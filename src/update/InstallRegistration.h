// Whether the desktop entry that starts Tellaron starts this very program, and the user's own
// entry that corrects it. Without any desktop entry (a build folder) the registration counts as
// right, so nobody is asked at every start.
#pragma once

#include <QString>
#include <QStringList>

namespace update {

inline constexpr char16_t kDesktopEntryName[] = u"tellaron.desktop";

struct RegistrationState {
    bool Right = true;
    QString EntryFile; // the desktop entry that counts (the first found); empty: none
    QString RegisteredProgram; // what its Exec starts, as a canonical path when it is found
};

// Looks for kDesktopEntryName in the folders in order (the user's folder first, as the desktop
// does) and compares the program its Exec line starts with programFile, canonical paths
// compared exactly.
RegistrationState CheckRegistration(
    const QString &programFile, const QStringList &applicationFolders);
// The desktop's application folders (XDG_DATA_HOME first, then XDG_DATA_DIRS).
QStringList ApplicationFolders();

// The program an Exec line starts: its first word (quotes honoured), found on PATH when it is
// not a path; empty when nothing is found.
QString ExecProgram(const QString &execLine);

// Writes the user's own desktop entry (in userFolder) starting programFile, based on the entry
// that counted (or a plain one). False with a reason.
bool WriteUserDesktopEntry(const QString &programFile, const QString &userFolder,
    const QString &templateEntry, QString &reason);

} // namespace update
