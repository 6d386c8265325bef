#include "common/ContentFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString UpdatedContentFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("Tellaron/updates"));
}

QString ContentFilePath(const QString &programFolder, const QString &relativeName)
{
    const QString updated = QDir(UpdatedContentFolder()).filePath(relativeName);
    if (QFileInfo::exists(updated))
        return QDir::toNativeSeparators(updated);
    return QDir::toNativeSeparators(QDir(programFolder).filePath(relativeName));
}
