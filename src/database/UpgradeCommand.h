// The command-line switch "/UPGRADEVERSION <path>": upgrade the named database and end.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace database {

// The database path after the switch (found ignoring case): the rest of the command line,
// without enclosing double quotes. With the arguments one by one (ProgramArguments()) the
// arguments after the switch are the path, each whole. No value when the switch is absent.
std::optional<QString> UpgradeVersionArgument(
    const QString &commandLine, const QStringList &arguments = {});

// Opens the database, runs the interactive version check on it and closes it. A database that
// cannot be opened is reported. True when the check ran.
bool RunUpgradeVersion(const QString &path);

} // namespace database
