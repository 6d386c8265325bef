// An unattended run of the program (/IMPORT): nobody is there to answer, from its first step
// to its last. Every message box gets the answer that changes nothing, and the windows the
// opening of the work database would wait on (first start, database chooser, connection
// options, upgrade question, login) are not shown: the reason goes to the error log and standard
// error, and the program ends.
#pragma once

#include "database/UpgradeHooks.h"
#include "database/WorkDatabase.h"
#include "platform/interaction/UnattendedAnswerer.h"

#include <QString>

namespace shell {

class UnattendedRun {
public:
    // switchName ("/IMPORT") names the run in the error log.
    explicit UnattendedRun(const QString &switchName);
    ~UnattendedRun();
    UnattendedRun(const UnattendedRun &) = delete;
    UnattendedRun &operator=(const UnattendedRun &) = delete;

    // One line to the error log and standard error.
    void log(const QString &line) const;

private:
    [[noreturn]] void endWithoutWindow(const QString &reason) const;

    QString m_switch;
    interaction::UnattendedScope m_answers;
    database::OpeningHooks m_openingBefore;
    database::UpgradeHooks m_upgradeBefore;
};

} // namespace shell
