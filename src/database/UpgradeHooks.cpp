#include "database/UpgradeHooks.h"

#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/Status.h"
#include "database/SchemaVersion.h"
#include "platform/interaction/Interaction.h"

namespace database {

UpgradeHooks &upgradeHooks()
{
    static UpgradeHooks hooks;
    return hooks;
}

UpgradeAnswer DefaultUpgradeAnswer(const UpgradeQuestion &question)
{
    UpgradeAnswer a;
    a.answer = UpgradeAnswer::Update;
    if (question.isDatabaseFile) {
        // As the window shows them: "1.19 Build 103" against "2.00 Build 126".
        a.backup = ViewVersion(question.databaseVersion).left(3)
            != ViewVersion(question.programVersion).left(3);
        a.optimise = question.optimiseFlag;
    }
    return a;
}

void ShowSplashStatus(const QString &text)
{
    if (appContext().SplashLoaded)
        ShowStatus(0, 0, text);
}

void ReportUpgradeError(const std::exception &error)
{
    HandleError(error, true, QStringLiteral("CheckDatabaseVersion"));
}

} // namespace database
