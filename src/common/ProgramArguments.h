// The program's arguments one by one, each whole. The switches that name a file or path take
// it from here: joined into one text, a quoted name is cut at a comma or quote.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Keeps the arguments (without the program name) and sets appContext().CommandLine to them
// joined by blanks, from which the switches without a file and the setting overrides are read.
void SetProgramArguments(const QStringList &arguments);
// Empty when only a command-line text is known (tests that set CommandLine).
const QStringList &ProgramArguments();

// The arguments after the first one that is the switch (letter case ignored, blanks around it
// allowed); nothing when no argument is the switch.
std::optional<QStringList> ArgumentsAfterSwitch(
    const QStringList &arguments, const QString &switchName);
