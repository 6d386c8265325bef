#include "database/UpgradeHooks.h"

#include "common/AppContext.h"
#include "database/SchemaVersion.h"
#include "platform/dao/DaoError.h"
#include "platform/interaction/Interaction.h"

#include <cstdlib>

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

void RequestProgramEnd()
{
    if (upgradeHooks().endProgram) {
        upgradeHooks().endProgram();
        return;
    }
    std::exit(0);
}

QString ShowSplashStatus(const QString &text)
{
    const UpgradeHooks &hooks = upgradeHooks();
    if (!appContext().SplashLoaded)
        return QString();
    const QString previous = hooks.splashText ? hooks.splashText() : QString();
    if (hooks.setSplashText)
        hooks.setSplashText(text);
    interaction::DoEvents();
    return previous;
}

void ReportProgress(qint32 total, qint32 current, const QString &text)
{
    Q_UNUSED(total);
    Q_UNUSED(current);
    if (!appContext().MainWindowLoaded)
        ShowSplashStatus(text);
}

} // namespace database

namespace database {

void ReportUpgradeError(const std::exception &error)
{
    const auto *dao = dynamic_cast<const dao::Error *>(&error);
    const QString text = dao ? QStringLiteral("(#%1) %2").arg(dao->number()).arg(dao->description())
                             : QString::fromLocal8Bit(error.what());
    interaction::MsgBox(text, interaction::vbCritical);
}

} // namespace database
