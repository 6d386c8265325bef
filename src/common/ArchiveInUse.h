// An archive marked as in use by a Tellaron program of this computer: while a new database
// unpacks its template from it, or while the ZIP manager changes it. A mark left by a program
// that ended is taken over.
#pragma once

#include <QString>
#include <memory>

class QLockFile;

class ArchiveInUse {
public:
    explicit ArchiveInUse(const QString &archive);
    ~ArchiveInUse();
    ArchiveInUse(const ArchiveInUse &) = delete;
    ArchiveInUse &operator=(const ArchiveInUse &) = delete;

    // Marks the archive, waiting at most waitMs for another program's mark to go; false when
    // it stays.
    bool hold(int waitMs);

private:
    std::unique_ptr<QLockFile> m_lock;
};
