#include "update/InstallRegistration.h"

#include "update/UpdateTransfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace update {

namespace {

QString canonical(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}

// A desktop-entry string value with its escapes (\\s, \\\\ and the like) resolved.
QString unescapeString(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        out += next == u's' ? QChar(u' ') : next == u't' ? QChar(u'\t') : next;
    }
    return out;
}

// The value of "Exec=" in the [Desktop Entry] group.
QString execLineOf(const QString &entryFile)
{
    QFile file(entryFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    bool inMain = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'['))
            inMain = line == u"[Desktop Entry]";
        else if (inMain && line.startsWith(QStringLiteral("Exec=")))
            return unescapeString(line.mid(5).trimmed());
    }
    return QString();
}

QString quoteForExec(const QString &path)
{
    QString escaped = path;
    for (const char *c : {"\\", "\"", "`", "$"})
        escaped.replace(QLatin1String(c), QLatin1String("\\") + QLatin1String(c));
    // The value is unescaped once as a string (backslashes doubled) before the quoting applies.
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return u'"' + escaped + u'"';
}

} // namespace

QStringList ApplicationFolders()
{
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

QString ExecProgram(const QString &execLine)
{
    QString word;
    const QString line = execLine.trimmed();
    if (line.startsWith(u'"')) {
        for (qsizetype i = 1; i < line.size(); ++i) {
            if (line[i] == u'\\' && i + 1 < line.size()) {
                word += line[++i];
            } else if (line[i] == u'"') {
                break;
            } else {
                word += line[i];
            }
        }
    } else {
        word = line.section(u' ', 0, 0);
    }
    if (word.isEmpty())
        return QString();
    if (!word.contains(u'/'))
        word = QStandardPaths::findExecutable(word);
    return word.isEmpty() ? QString() : canonical(word);
}

RegistrationState CheckRegistration(
    const QString &programFile, const QStringList &applicationFolders)
{
    RegistrationState state;
    for (const QString &folder : applicationFolders) {
        const QString entry = QDir(folder).filePath(QString::fromUtf16(kDesktopEntryName));
        if (!QFileInfo::exists(entry))
            continue;
        state.EntryFile = entry;
        state.RegisteredProgram = ExecProgram(execLineOf(entry));
        state.Right = !state.RegisteredProgram.isEmpty()
            && state.RegisteredProgram == canonical(programFile);
        return state;
    }
    return state; // no entry at all: right
}

bool WriteUserDesktopEntry(const QString &programFile, const QString &userFolder,
    const QString &templateEntry, QString &reason)
{
    QStringList lines;
    QFile source(templateEntry);
    if (!templateEntry.isEmpty() && source.open(QIODevice::ReadOnly)) {
        bool inMain = false;
        for (const QByteArray &raw : source.readAll().split('\n')) {
            QString line = QString::fromUtf8(raw);
            const QString trimmed = line.trimmed();
            if (trimmed.startsWith(u'['))
                inMain = trimmed == u"[Desktop Entry]";
            // Actions of the system's entry would start the other program: left out.
            if (trimmed.startsWith(u'[') && !inMain)
                break;
            if (inMain
                && (trimmed.startsWith(QStringLiteral("Exec="))
                    || trimmed.startsWith(QStringLiteral("TryExec="))))
                continue;
            lines << line;
        }
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
            lines.removeLast();
    }
    if (lines.isEmpty())
        lines = QStringList {QStringLiteral("[Desktop Entry]"), QStringLiteral("Type=Application"),
            QStringLiteral("Name=Tellaron"), QStringLiteral("Icon=tellaron"),
            QStringLiteral("Terminal=false"), QStringLiteral("Categories=Office;Database;Qt;")};
    lines << QStringLiteral("Exec=") + quoteForExec(canonical(programFile));
    if (!QDir().mkpath(userFolder)) {
        reason = QStringLiteral("Der Ordner \"%1\" konnte nicht angelegt werden.").arg(userFolder);
        return false;
    }
    const QString path = QDir(userFolder).filePath(QString::fromUtf16(kDesktopEntryName));
    return WriteFileAtomically(path, (lines.join(u'\n') + u'\n').toUtf8(), reason);
}

} // namespace update
