// Entry point: the application object, the shell's services, then the start-up, the event loop,
// and the start-up again when a new database asked for it.
#include "common/AppContext.h"
#include "common/ProgramArguments.h"
#include "database/WorkDatabase.h"
#include "platform/clock/Clock.h"
#include "platform/interaction/ui/WidgetAnswerer.h"
#include "shell/ui/Startup.h"
#include "shell/ui/TellaronApplication.h"

#include <QStringList>

int main(int argc, char *argv[])
{
    Clock::SettleTimeZone();
    shell::ui::TellaronApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tellaron"));
    QApplication::setOrganizationName(QStringLiteral("Zemu"));
    QApplication::setDesktopFileName(QStringLiteral("tellaron"));
    SetProgramArguments(QApplication::arguments().mid(1));
    interaction::installWidgetAnswerer();
    shell::ui::InstallShellServices();
    int code = 0;
    do {
        std::optional<int> ended;
        try {
            ended = shell::ui::Main();
        } catch (const database::ProgramEnd &) {
            shell::ui::EndWithoutMainWindow();
            ended = 0;
        }
        if (ended)
            return *ended;
        code = app.exec();
        if (app.endRequested())
            shell::ui::EndWithoutMainWindow();
    } while (shell::ui::TakeRestartRequest());
    return code;
}
