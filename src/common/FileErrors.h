// Why a file could not be read or written, in the user's words: a full disk, a missing right
// or a write-protected file named as such rather than the system's English text.
#pragma once

#include <QString>

class QByteArray;
class QFileDevice;
class QSaveFile;

// True when the disk holding path (a file or folder) has no room left.
bool DiskIsFull(const QString &path);
// The cause of the last failure of file, in German ("Der Datenträger ist voll.").
QString FileErrorText(const QFileDevice &file);
// The same for a failure known only by the system's text and the file's path.
QString FileErrorText(const QString &systemText, const QString &path);
// The same for a system error number (errno).
QString SystemErrorText(int errorNumber);
// True when the system error number (errno) says there is no room left: a full disk, the
// user's quota or a file size limit.
bool IsNoRoomError(int errorNumber);
// Writes what waits in the file's buffer; false with the cause (as above) when it cannot.
bool FlushFile(QFileDevice &file, QString &cause);
// Opens file, writes data and commits it; false with the cause (as above) when any step fails,
// and then nothing of it replaces the old file.
bool SaveWhole(QSaveFile &file, const QByteArray &data, QString &cause);
