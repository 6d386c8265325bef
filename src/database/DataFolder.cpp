#include "database/DataFolder.h"

#include "common/Settings.h"
#include "common/TextHelpers.h"
#include "database/DatabaseGlobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace database {

namespace {

QString &programFolderOverride()
{
    static QString folder;
    return folder;
}

bool folderWritable(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

} // namespace

DatabaseGlobals &dbGlobals()
{
    static DatabaseGlobals globals;
    return globals;
}

QString ProgramFolder()
{
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

void SetProgramFolder(const QString &folder)
{
    programFolderOverride() = folder;
}

QString CommonDataFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return AddBackslash(QDir::toNativeSeparators(base)) + QStringLiteral("Tellaron");
}

void InitDataFolder()
{
    QString &dataFolder = dbGlobals().DataFolder;
    switch (dbGlobals().BaseFolderMode) {
    case 0:
        dataFolder = CommonDataFolder();
        break;
    case 1:
        dataFolder
            = folderWritable(ProgramFolder()) ? AddBackslash(ProgramFolder()) : CommonDataFolder();
        break;
    case 2:
        dataFolder = GetSetting(QString(), QStringLiteral("BASEDIR"), QString(), false);
        break;
    default:
        break;
    }
    // The program folder is never created; any other data folder is. Rights are those of the
    // user's own folders, so nothing needs to be granted to other users.
    if (!dataFolder.isEmpty() && QDir::cleanPath(dataFolder) != QDir::cleanPath(ProgramFolder())
        && !QFileInfo::exists(dataFolder))
        QDir().mkpath(dataFolder);
}

QString DatabaseFolder()
{
    return AddBackslash(dbGlobals().DataFolder) + QStringLiteral("DB");
}

QString DefaultDatabaseFile()
{
    return AddBackslash(DatabaseFolder()) + QString::fromUtf16(kStandardDatabaseFile);
}

QString DataFolderOrProgramFolder()
{
    const QString &dataFolder = dbGlobals().DataFolder;
    return AddBackslash(dataFolder.isEmpty() ? ProgramFolder() : dataFolder);
}

QString ResolvedPath(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
}

} // namespace database
