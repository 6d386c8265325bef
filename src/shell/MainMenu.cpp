#include "shell/MainMenu.h"

#include "shell/ShellGlobals.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace shell {

QString InfoFilePath(const QString &programFolder)
{
    if (programFolder.isEmpty())
        return QString();
    const QDir folder(programFolder);
    const QStringList names = folder.entryList(
        {QStringLiteral("README.*")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        // Linux names are case-sensitive; the pattern is not.
        if (name.startsWith(QStringLiteral("README."), Qt::CaseInsensitive))
            return folder.filePath(name);
    }
    return QString();
}

QString ProgramRevision()
{
    static const QRegularExpression numbers(QStringLiteral("(\\d+)\\.(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch m = numbers.match(ProgramVersionTextShort());
    return m.hasMatch() ? QString::number(m.captured(3).toInt()) : QString();
}

qsizetype InfoFileStartPosition(const QString &plainText, const QString &revision)
{
    if (revision.isEmpty())
        return -1;
    return plainText.indexOf(revision, 199);
}

QString UsableStartFolder(const QString &remembered, const QString &previous)
{
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    // Without either, the home folder: a dialog asked to start in no folder, or in one that is
    // gone, opens in the folder the program was started from.
    if (!previous.isEmpty() && QFileInfo(previous).isDir())
        return previous;
    return QDir::homePath();
}

QList<QRect> TileRects(const QRect &area, int count, bool sideBySide)
{
    QList<QRect> rects;
    if (count <= 0 || area.isEmpty())
        return rects;
    const int length = sideBySide ? area.width() : area.height();
    for (int i = 0; i < count; ++i) {
        const int from = length * i / count;
        const int to = length * (i + 1) / count;
        if (sideBySide)
            rects.append(QRect(area.x() + from, area.y(), to - from, area.height()));
        else
            rects.append(QRect(area.x(), area.y() + from, area.width(), to - from));
    }
    return rects;
}

} // namespace shell
