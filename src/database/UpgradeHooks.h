// What the schema upgrade needs from the windows and the shell. The UI library installs the
// confirmation window and the splash status. Without them the upgrade runs unattended: the
// question takes its designed defaults. Ending the program goes through EndProgram.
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
};
UpgradeHooks &upgradeHooks();

// The answer the window gives when the user just presses Enter: Update, with the backup
// ticked when the major versions differ and the optimise box as the flag says (both off for
// an ODBC data source).
UpgradeAnswer DefaultUpgradeAnswer(const UpgradeQuestion &question);

// Shows a text on the splash window's status line while the splash window is loaded, and lets
// pending events run.
void ShowSplashStatus(const QString &text);
// A failed upgrade step goes to the central error handler.
void ReportUpgradeError(const std::exception &error);

} // namespace database
