#include "database/UpgradeCommand.h"

#include "common/ProgramArguments.h"
#include "database/CrashLeftovers.h"
#include "database/DatabaseVersion.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"

namespace database {

std::optional<QString> UpgradeVersionArgument(
    const QString &commandLine, const QStringList &arguments)
{
    // With the arguments one by one, the rest after the switch is the path, each part whole.
    if (const auto after = ArgumentsAfterSwitch(arguments, QStringLiteral("/UPGRADEVERSION"))) {
        if (after->isEmpty())
            return std::nullopt;
        return after->join(u' ');
    }
    static const QString kSwitch = QStringLiteral("/UPGRADEVERSION ");
    const qsizetype at = commandLine.indexOf(kSwitch, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    QString path = commandLine.mid(at + kSwitch.size());
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    return path;
}

bool RunUpgradeVersion(const QString &path)
{
    std::unique_ptr<dao::Database> db;
    // A killed earlier run may have left its compaction or safety-copy files.
    RemoveDatabaseLeftovers(path);
    try {
        db = dao::OpenDatabase(path);
    } catch (const dao::Error &e) {
        interaction::MsgBox(
            QStringLiteral("Die Datenbank \"%1\" kann nicht geöffnet werden: (#%2) %3")
                .arg(path)
                .arg(e.number())
                .arg(e.description()),
            interaction::vbCritical);
        return false;
    }
    try {
        CheckDatabaseVersion(db, true);
    } catch (const std::exception &e) {
        interaction::MsgBox(QString::fromLocal8Bit(e.what()), interaction::vbCritical);
    }
    if (db)
        db->Close();
    return true;
}

} // namespace database
