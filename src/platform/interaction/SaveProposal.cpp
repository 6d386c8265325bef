#include "platform/interaction/SaveProposal.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace interaction {

QString UserFilesFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString FileNameFromTitle(const QString &title, const QString &fallback)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    const QString name = QString(title).replace(unsafe, QStringLiteral("_")).trimmed();
    return name.isEmpty() ? fallback : name;
}

QString ProposedPath(const QString &startPath, const QString &folder)
{
    if (!startPath.isEmpty() && QDir::isAbsolutePath(startPath))
        return startPath;
    const QString base
        = !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : UserFilesFolder();
    return QDir::toNativeSeparators(startPath.isEmpty() ? base : QDir(base).filePath(startPath));
}

} // namespace interaction
