#include "shell/UnattendedRun.h"

#include "common/ErrorHandler.h"
#include "database/ProgramEnd.h"
#include "users/ClsUser.h"

#include <cstdio>

namespace shell {

UnattendedRun::UnattendedRun(const QString &switchName)
    : m_switch(switchName)
    , m_answers([this](const QString &line) { log(line); })
    , m_openingBefore(database::openingHooks())
    , m_upgradeBefore(database::upgradeHooks())
{
    database::OpeningHooks &opening = database::openingHooks();
    opening.showInitSystem = [this]() -> database::InitChoice {
        endWithoutWindow(QStringLiteral("Es ist keine Datenbank eingerichtet, und ohne Benutzer "
                                        "kann keine gewählt oder angelegt werden."));
    };
    opening.showDBOpen = [this](bool) {
        endWithoutWindow(QStringLiteral("Die Datenbank konnte nicht geöffnet werden, und ohne "
                                        "Benutzer kann keine andere gewählt werden."));
    };
    opening.showOptions = [this] {
        endWithoutWindow(QStringLiteral("Die Verbindung zur Datenbank ist nicht vollständig "
                                        "eingerichtet."));
    };
    // Nobody is there to log in, and the rights of nobody are not granted to a run.
    opening.login = [this] {
        if (users::LoadUsers().AreUsersEnabled())
            endWithoutWindow(QStringLiteral("Die Datenbank verlangt eine Benutzeranmeldung, die "
                                            "ohne Benutzer nicht möglich ist."));
    };
    // An upgrade changes the whole database; it waits for a run with a user, who is asked
    // about the safety copy.
    database::upgradeHooks().updateQuestion = [this](const database::UpgradeQuestion &q) {
        log(QStringLiteral("Die Datenbank (Stand %1) muss an die Programmversion %2 angepasst "
                           "werden. Das geschieht nicht unbeaufsichtigt: bitte starten Sie das "
                           "Programm einmal ohne %3.")
                .arg(q.databaseVersion, q.programVersion, m_switch));
        database::UpgradeAnswer answer;
        answer.answer = database::UpgradeAnswer::Cancel;
        return answer;
    };
}

UnattendedRun::~UnattendedRun()
{
    database::OpeningHooks &opening = database::openingHooks();
    opening.showInitSystem = m_openingBefore.showInitSystem;
    opening.showDBOpen = m_openingBefore.showDBOpen;
    opening.showOptions = m_openingBefore.showOptions;
    opening.login = m_openingBefore.login;
    database::upgradeHooks().updateQuestion = m_upgradeBefore.updateQuestion;
}

void UnattendedRun::log(const QString &line) const
{
    WriteErrorLog(ErrorInfo {0, line, m_switch});
    std::fprintf(stderr, "%s\n", qPrintable(line));
}

void UnattendedRun::endWithoutWindow(const QString &reason) const
{
    log(reason + QStringLiteral(" Das Programm wird beendet."));
    database::EndProgram();
}

} // namespace shell
