// One ZIP archive per object, on libzip: lists the archive into an entry table, selects
// entries by index or name, extracts the selected entries, packs listed files into the
// archive, deletes selected entries and starts new archives.
//
// Result codes: 0 success; -1 when there is no archive or entry to work on; otherwise the
// libzip error number (ZIP_ER_*), with LastResult saying what failed.
#pragma once

#include "common/Currency.h"
#include "common/ZipPacking.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>

struct zip;
struct zip_file;

struct ZipEntry {
    QString name; // part after the last "/" or "\"
    QString folder; // folder part without trailing separator; "" at the top
    Currency size;
    QDateTime date;
    qint16 selected = 0;
    QString CRC; // 8 hex digits
    Currency compressedSize;
    QString method;
    qint64 index = -1; // position in the archive
};

class clsZIP : public ZipArchiveAccess {
public:
    static constexpr int MaxEntries = 99;
    static constexpr int MaxPending = 99;

    QString LastResult() const override { return m_lastResult; }
    QString FileInfo() const { return m_fileInfo; }

    // Lists the archive; the number of entries (at most 99), -1 when the file is missing.
    qint32 LoadZIPFile(const QString &path) override;
    // Why the last LoadZIPFile could not read the archive (a libzip error, LastResult says it
    // in words); 0 when it could.
    qint32 LoadError() const { return m_loadError; }
    QString ZIPFilename(qint32 index) const;
    QString ZIPFileFolder(qint32 index) const;
    QDateTime ZIPFiledate(qint32 index) const;
    Currency ZIPFilesize(qint32 index) const;
    Currency ZIPFilesizeCompressed(qint32 index) const;
    Currency ZIPFileRatio(qint32 index) const;
    QString ZIPFileCRC(qint32 index) const;
    QString ZIPFilecompressionType(qint32 index) const;
    qint32 ZIPFilecount() const { return m_count; }
    // Files in the archive, also those beyond the 99 listed.
    qint32 ZIPFileTotal() const { return m_total; }
    // Reads the entry to its end, so libzip checks its CRC, and compares its length with the
    // declared size: 0 when both agree, else the libzip error with LastResult saying why.
    qint32 CheckEntry(qint32 index);

    // Extracts the selected entries (every entry when none is selected) into target (the
    // program's temporary folder when empty), keeping their folders when flag is set,
    // overwriting existing files. Refused, each with a line in LastResult: entries whose
    // names would leave target or pass a symbolic link there, a second entry for the same
    // file, entries expanding absurdly, data beyond an entry's declared size; an archive
    // whose entries declare an absurd total is not unpacked at all.
    qint32 Expand(const QString &target, bool flag) override;
    void ZIPSelect(qint32 index, qint16 value);
    qint16 ZIPSelect(qint32 index) const;
    void ZipSelectName(const QString &name) override;
    qint32 ZIPSelectCount() const override;

    // Puts a file (or a "*"/"?" pattern) on the list for the next Add; false when it is
    // missing or 99 names are pending.
    bool AddFile(const QString &path) override;
    // Packs the pending files at maximum compression; with flag the files are deleted once
    // the archive is written.
    qint32 Add(bool flag) override;
    // Deflate level of the next Add (1 fastest .. 9 smallest, the default).
    void SetCompressionLevel(int level) { m_level = level; }
    qint32 Del();
    // Starts a new archive at path (".ZIP" appended to a name without extension). An
    // existing file of that name is replaced when the next Add writes the archive.
    bool NewZIPFile(const QString &path) override;

    QString ArchivePath() const { return m_archivePath; }
    // The zero date of entries without a date (30 December 1899).
    static QDateTime zeroDate();

private:
    const ZipEntry *entry(qint32 index) const;
    // Opens an entry for reading, asking once for a password when the entry needs one.
    zip_file *openEntry(zip *za, qint64 index, QByteArray &password);

    std::array<ZipEntry, MaxEntries + 1> m_entries {};
    qint32 m_count = 0;
    qint32 m_total = 0;
    qint32 m_loadError = 0;
    int m_level = 9;
    QStringList m_pending;
    QString m_rootFolder;
    QString m_archivePath;
    bool m_replaceOnAdd = false;
    bool m_passwordDeclined = false;
    QString m_lastResult;
    QString m_fileInfo;
    QString m_shortListing;
};

namespace exchange {
// Lets the common library's packing routines use clsZIP; the shell calls it at start-up.
void registerZipArchive();
} // namespace exchange
