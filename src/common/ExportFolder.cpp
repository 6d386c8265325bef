#include "common/ExportFolder.h"

#include "common/Settings.h"
#include "platform/interaction/SaveProposal.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString DesktopFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return !desktop.isEmpty() && QFileInfo(desktop).isDir() ? desktop : QString();
}

QString ExportFolder(const QString &desktop)
{
    const QString last
        = GetSetting(QString(), QStringLiteral("LASTEXPORTPATH"), QString(), false).trimmed();
    if (QDir::isAbsolutePath(last) && QFileInfo(last).isDir())
        return last;
    return desktop.isEmpty() ? interaction::UserFilesFolder() : desktop;
}
