#include "common/FileErrors.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <cerrno>

bool DiskIsFull(const QString &path)
{
    QFileInfo info(path);
    QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    while (!folder.isEmpty() && !QFileInfo::exists(folder))
        folder = QFileInfo(folder).absolutePath();
    const QStorageInfo storage(folder);
    return storage.isValid() && storage.isReady() && storage.bytesAvailable() == 0;
}

QString FileErrorText(const QString &systemText, const QString &path)
{
    const QString t = systemText;
    // A file size limit (EFBIG) leaves no room for the file either.
    if (t.contains(QLatin1String("No space left"), Qt::CaseInsensitive)
        || t.contains(QLatin1String("quota"), Qt::CaseInsensitive)
        || t.contains(QLatin1String("File too large"), Qt::CaseInsensitive) || DiskIsFull(path))
        return QStringLiteral("Der Datenträger ist voll.");
    if (t.contains(QLatin1String("Read-only file system"), Qt::CaseInsensitive))
        return QStringLiteral("Der Datenträger ist schreibgeschützt.");
    if (t.contains(QLatin1String("Permission denied"), Qt::CaseInsensitive)
        || t.contains(QLatin1String("Access denied"), Qt::CaseInsensitive)) {
        const QFileInfo info(path);
        if (info.exists() && !info.isWritable())
            return QStringLiteral("Die Datei ist schreibgeschützt.");
        return QStringLiteral("Zugriff verweigert: es fehlt die Berechtigung.");
    }
    if (t.contains(QLatin1String("No such file"), Qt::CaseInsensitive))
        return QStringLiteral("Die Datei oder der Ordner existiert nicht.");
    if (t.isEmpty() || t.compare(QLatin1String("Unknown error"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Unbekannter Fehler des Dateisystems.");
    return QStringLiteral("Fehler des Dateisystems (%1).").arg(t);
}

QString FileErrorText(const QFileDevice &file)
{
    return FileErrorText(file.errorString(), file.fileName());
}

bool IsNoRoomError(int errorNumber)
{
    // A file size limit: no more room for this file either.
    return errorNumber == ENOSPC || errorNumber == EDQUOT || errorNumber == EFBIG;
}

QString SystemErrorText(int errorNumber)
{
    if (IsNoRoomError(errorNumber))
        return QStringLiteral("Der Datenträger ist voll.");
    switch (errorNumber) {
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Zugriff verweigert: es fehlt die Berechtigung.");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Die Datei oder der Ordner existiert nicht.");
    case EIO:
        return QStringLiteral("Der Datenträger meldet einen Lese- oder Schreibfehler.");
    case ENOMEM:
        return QStringLiteral("Der Arbeitsspeicher reicht nicht aus.");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Es sind zu viele Dateien geöffnet.");
    default:
        return QStringLiteral("Fehler des Dateisystems (Nummer %1).").arg(errorNumber);
    }
}

bool FlushFile(QFileDevice &file, QString &cause)
{
    // The file layer loses the system's reason here ("Unknown error"): the error number names it.
    errno = 0;
    if (file.flush() && file.error() == QFileDevice::NoError)
        return true;
    const int errorNumber = errno;
    cause = errorNumber != 0 ? SystemErrorText(errorNumber) : FileErrorText(file);
    return false;
}

bool SaveWhole(QSaveFile &file, const QByteArray &data, QString &cause)
{
    // The file layer often loses the system's reason ("Unknown error"), and a commit after a
    // failed flush of buffered bytes reports success with a cut-off file: flush first and keep
    // the error number of the call that failed.
    errno = 0;
    bool written = file.isOpen() || file.open(QIODevice::WriteOnly);
    if (written) {
        errno = 0;
        written = file.write(data) == data.size();
    }
    if (written) {
        errno = 0;
        written = file.flush() && file.error() == QFileDevice::NoError;
    }
    if (written) {
        errno = 0;
        written = file.commit();
    }
    if (written)
        return true;
    const int errorNumber = errno;
    cause = errorNumber != 0 ? SystemErrorText(errorNumber) : FileErrorText(file);
    file.cancelWriting();
    return false;
}
