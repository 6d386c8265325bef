/*
 * Shields event delivery from handler exceptions: a program-end request stops the event loop, and
 * another standard exception is reported with the receiver's name.
 */
#include "shell/ui/TellaronApplication.h"

#include "common/ErrorHandler.h"
#include "database/WorkDatabase.h"

namespace shell::ui {

TellaronApplication::TellaronApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool TellaronApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const database::ProgramEnd &) {
        m_endRequested = true;
        // exit(0) only makes exec() return; endRequested() tells this from an ordinary quit.
        exit(0);
    } catch (const std::exception &e) {
        HandleError(e, false, receiver ? receiver->objectName() : QString());
    }
    return false;
}

} // namespace shell::ui
