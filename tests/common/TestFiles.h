// Small file and image helpers the tests share.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <sys/resource.h>

namespace testing_support {

// Writes bytes to path, creating missing folders; fails the test when that is not possible.
void writeFile(const QString &path, const QByteArray &bytes);
// Another program's SQLite database (rollback journal, one table "notes" with the row 'a').
void writeForeignSqliteFile(const QString &path);
// Runs plain SQLite statements on the file through a connection of its own (for what the
// database layer does not offer, such as a trigger that makes a later statement fail).
void execSqlite(const QString &path, const char *sql);
// "ok", or what SQLite's integrity check of the file finds wrong.
QString integrityCheck(const QString &path);
// The file's bytes, or nothing when it cannot be read.
QByteArray readFile(const QString &path);
// A lock file (QLockFile's form) left by a process of this machine that has ended, as a killed
// program leaves its owner marks.
void writeEndedLockFile(const QString &path);
// A w x h image filled with color, encoded in the given format ("PNG", "JPG", "BMP"...).
QByteArray encodedImage(const QColor &color, int w, int h, const char *format);

// Files may grow only so far while it lives (RLIMIT_FSIZE): the stand-in for a disk that fills
// up. A write beyond it fails with EFBIG, as on a full disk with ENOSPC, instead of killing the
// process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old {};
    void (*m_oldSignal)(int) = nullptr;
};

} // namespace testing_support
