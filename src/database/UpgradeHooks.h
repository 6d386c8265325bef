// What the schema upgrade needs from the windows and the shell. The UI library installs the
// confirmation window and the splash status; the shell installs the program end. Without
// them the upgrade runs unattended: the question takes its designed defaults.
#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace database {

struct UpgradeQuestion {
    QString databaseVersion;
    QString programVersion;
    bool optimiseFlag = false;
    bool isDatabaseFile = true; // false for an ODBC data source
};

struct UpgradeAnswer {
    enum : qint32 { Cancel = -1, Ignore = 0, Update = 1 };
    qint32 answer = Update;
    bool backup = false;
    bool optimise = false;
};

struct UpgradeHooks {
    std::function<UpgradeAnswer(const UpgradeQuestion &)> updateQuestion;
    // Ends the program at once. When it returns (tests), the upgrade stops without changes.
    std::function<void()> endProgram;
};
UpgradeHooks &upgradeHooks();

// The answer the window gives when the user just presses Enter: Update, with the backup
// ticked when the major versions differ and the optimise box as the flag says (both off for
// an ODBC data source).
UpgradeAnswer DefaultUpgradeAnswer(const UpgradeQuestion &question);

// Calls the installed program end (it normally does not return).
void RequestProgramEnd();
// Shows a text on the splash window's status line while the splash window is loaded, and lets
// pending events run.
void ShowSplashStatus(const QString &text);
// A failed upgrade step goes to the central error handler.
void ReportUpgradeError(const std::exception &error);

} // namespace database
