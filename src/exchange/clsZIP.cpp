/*
 * Lists, unpacks, tests, fills and trims ZIP archives through libzip, with German error texts for
 * the user. Loading an archive fills a one-based table of its entries; the getters, the selection
 * and the calls that extract, check or delete work on that table, so a load has to come first.
 * Packing works from a separate list of pending files and needs only an archive path, set by a
 * load or by naming a new archive. No libzip handle outlives a call: each operation opens the
 * archive again by its stored path. An archive that cannot be opened leaves its reason in
 * m_lastResult.
 */
#include "exchange/clsZIP.h"

#include "common/AppContext.h"
#include "common/FileErrors.h"
#include "common/TextHelpers.h"
#include "platform/interaction/Interaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <cerrno>
#include <zip.h>

namespace {

constexpr int kListingWidth = 80;
const QLatin1String kCrLf("\r\n");

QString fullName(const ZipEntry &e)
{
    return e.folder.isEmpty() ? e.name : e.folder + QLatin1Char('/') + e.name;
}

// What libzip reports, in the user's words: the archive's fault, the disk's or the system's.
QString libzipText(zip_error_t *error)
{
    // Cases that return give a complete sentence. Cases that break leave the loop of cases with a
    // general text, to which the end of the function adds the system's own reason, such as a
    // missing permission, when libzip recorded one.
    const int code = zip_error_code_zip(error);
    const int system = zip_error_code_system(error);
    QString text;
    switch (code) {
    case ZIP_ER_OK:
        return QString();
    case ZIP_ER_MULTIDISK:
        return QStringLiteral("Über mehrere Datenträger verteilte ZIP-Archive werden nicht "
                              "unterstützt.");
    case ZIP_ER_RENAME:
        text = QStringLiteral("Die temporäre Datei konnte nicht umbenannt werden.");
        break;
    case ZIP_ER_CLOSE:
        text = QStringLiteral("Das Archiv konnte nicht fertig geschrieben werden.");
        break;
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
    case ZIP_ER_READ:
        text = QStringLiteral("Die Datei konnte nicht gelesen werden.");
        break;
    case ZIP_ER_WRITE:
        text = QStringLiteral("Die Datei konnte nicht geschrieben werden.");
        break;
    case ZIP_ER_CRC:
        return QStringLiteral("Die Prüfsumme stimmt nicht: der Inhalt des Archivs ist beschädigt.");
    case ZIP_ER_NOENT:
        return QStringLiteral("Die Datei oder der Eintrag ist nicht vorhanden.");
    case ZIP_ER_EXISTS:
        return QStringLiteral("Die Datei ist schon vorhanden.");
    case ZIP_ER_OPEN:
        text = QStringLiteral("Die Datei kann nicht geöffnet werden.");
        break;
    case ZIP_ER_TMPOPEN:
        text = QStringLiteral("Die temporäre Datei kann nicht angelegt werden.");
        break;
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        // zlib's own numbers: -4 memory, -5 data that end too early.
        if (system == -4)
            return QStringLiteral("Der Arbeitsspeicher reicht zum Entpacken nicht aus.");
        return system == -5
            ? QStringLiteral(
                "Die gepackten Daten sind unvollständig: das Archiv ist abgeschnitten.")
            : QStringLiteral("Die gepackten Daten sind beschädigt: das Archiv ist defekt.");
    case ZIP_ER_MEMORY:
        return QStringLiteral("Der Arbeitsspeicher reicht nicht aus.");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("Das Packverfahren dieses Eintrags wird nicht unterstützt.");
    case ZIP_ER_EOF:
        return QStringLiteral("Die Datei endet zu früh: das Archiv ist unvollständig.");
    case ZIP_ER_NOZIP:
        return QStringLiteral("Die Datei ist kein vollständiges ZIP-Archiv (beschädigt, "
                              "abgeschnitten oder eine andere Art von Datei).");
    case ZIP_ER_INCONS:
        return QStringLiteral("Das ZIP-Archiv ist beschädigt oder unvollständig.");
    case ZIP_ER_REMOVE:
        text = QStringLiteral("Die Datei kann nicht gelöscht werden.");
        break;
    case ZIP_ER_ENCRNOTSUPP:
        return QStringLiteral("Die Verschlüsselung dieses Eintrags wird nicht unterstützt.");
    case ZIP_ER_RDONLY:
        return QStringLiteral("Das Archiv ist schreibgeschützt.");
    case ZIP_ER_NOPASSWD:
        return QStringLiteral("Der Eintrag ist verschlüsselt; es wurde kein Passwort angegeben.");
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("Das Passwort ist falsch.");
    case ZIP_ER_CANCELLED:
        return QStringLiteral("Der Vorgang wurde abgebrochen.");
    default:
        return QStringLiteral("Fehler im ZIP-Archiv (Nummer %1).").arg(code);
    }
    // Only codes of the system type carry an errno here; for zlib codes the second number means
    // something else and was handled in the switch.
    if (zip_error_system_type(error) == ZIP_ET_SYS && system != 0)
        text += u' ' + SystemErrorText(system);
    return text;
}

// For failures that leave only a number, as zip_open does when it returns no handle. libzip fills
// in the system part from the current errno, so call this before anything else can change errno.
QString libzipText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = libzipText(&error);
    zip_error_fini(&error);
    return text;
}

QString methodName(zip_uint16_t method)
{
    switch (method) {
    case ZIP_CM_STORE:
        return QStringLiteral("none (stored)");
    case ZIP_CM_DEFLATE:
        return QStringLiteral("deflated");
    case ZIP_CM_DEFLATE64:
        return QStringLiteral("deflated (64k)");
    case ZIP_CM_BZIP2:
        return QStringLiteral("bzipped");
    case ZIP_CM_LZMA:
        return QStringLiteral("LZMA");
    case ZIP_CM_XZ:
        return QStringLiteral("xz");
    default:
        return QStringLiteral("unknown (%1)").arg(method);
    }
}

// Overwrites part of a line that is already padded with blanks. Columns count from 1, so column 1
// is string index 0; the line keeps its length as long as the text ends within it.
void put(QString &line, int column, const QString &text)
{
    line.replace(column - 1, text.size(), text);
}

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// An archive entry's path below the target folder, or empty when the name would leave it
// (absolute paths, drive letters, "..") or names nothing.
QString safeRelativePath(const QString &archiveName, bool keepFolders)
{
    QString n = archiveName;
    // Both kinds of separator become one before the tests, so that "..\x" is recognised just like
    // "../x".
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.startsWith(QLatin1Char('/')) || (n.size() >= 2 && n[1] == QLatin1Char(':'))
        || n.contains(QChar(0)))
        return {};
    QStringList parts = n.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Empty parts and "." are dropped, so "a//./b" becomes "a/b". A ".." anywhere refuses the
    // whole name, even where it would stay inside, as in "a/../b".
    parts.removeAll(QStringLiteral("."));
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")))
        return {};
    // Without folders only the last part counts, so "x/a.txt" and "y/a.txt" get the same
    // destination; Expand then writes only the first of them.
    return keepFolders ? parts.join(QLatin1Char('/')) : parts.last();
}

QString defaultTargetFolder()
{
    return appContext().TempFolder;
}

// Limits against archives built to fill the disk: no extraction writes more than this in all,
// and no compressed entry above a megabyte may expand more than this many times (recipe
// databases and pictures stay far below; deflate's limit of about 1000 is reached only by
// crafted data).
constexpr zip_uint64_t kMaxTotalSize = zip_uint64_t(4) << 30;
// Small entries are exempt, since short repetitive data can reach high ratios quite normally.
constexpr zip_uint64_t kRatioCheckedFrom = zip_uint64_t(1) << 20;
constexpr zip_uint64_t kMaxRatio = 200;

// True when a folder or file on the way from target to rel is a symbolic link, which the
// extraction would follow out of the target.
bool passesSymLink(const QString &target, const QString &rel)
{
    // Tests each step of the path in turn: for "a/b.txt" first target/a, then target/a/b.txt.
    // Steps that do not exist yet are no links and pass. The target folder itself is not tested.
    QString at = target;
    for (const QString &part : rel.split(QLatin1Char('/'))) {
        at += QLatin1Char('/') + part;
        if (QFileInfo(at).isSymLink())
            return true;
    }
    return false;
}

// The first failure's code is the result; every failure is listed.
struct ExtractionProblems {
    // 0 means that nothing has failed; Expand returns this value as it stands.
    int result = 0;
    QStringList texts;
    void add(int code, const QString &text)
    {
        if (result == 0)
            result = code;
        texts << text;
    }
};

// Reads the declared sizes of the wanted entries into stats. An archive whose entries claim
// more than the archive holds (entries that share their packed data, to multiply it) or
// expand absurdly in all (many small entries of crafted data) is refused as a whole: the
// returned text says why.
QString checkDeclaredSizes(zip_t *za, const std::vector<qint64> &wanted, const QString &archivePath,
    std::vector<zip_stat_t> &stats)
{
    // stats runs parallel to wanted: position i in both describes the same entry, and Expand
    // relies on that.
    stats.resize(wanted.size());
    zip_uint64_t total = 0;
    zip_uint64_t packed = 0;
    for (size_t i = 0; i < wanted.size(); ++i) {
        // Initialised first, so that an entry whose data cannot be read has no valid flags;
        // entryDestination then refuses it as having an unknown size.
        zip_stat_init(&stats[i]);
        zip_stat_index(za, zip_uint64_t(wanted[i]), 0, &stats[i]);
        if (stats[i].valid & ZIP_STAT_SIZE)
            total += stats[i].size;
        if (stats[i].valid & ZIP_STAT_COMP_SIZE)
            packed += stats[i].comp_size;
    }
    // The packed data of distinct entries lie side by side in the archive, so their sum cannot
    // exceed the file's size unless entries share data.
    const zip_uint64_t archiveSize = zip_uint64_t(QFileInfo(archivePath).size());
    // The overall ratio is measured against the archive file itself. With an archive of 10,000
    // bytes a declared total of 2,000,000 passes (2,000,000 / 200 = 10,000), while 2,100,000 gives
    // 10,500 and is refused.
    if (total <= kMaxTotalSize && packed <= archiveSize
        && !(total > kRatioCheckedFrom && total / kMaxRatio > archiveSize))
        return {};
    return QStringLiteral("%1: Die Einträge würden zusammen %2 Bytes belegen (gepackt %3); "
                          "das Archiv wird nicht entpackt.")
        .arg(QDir::toNativeSeparators(archivePath))
        .arg(total)
        .arg(packed);
}

// Where an entry is written, or empty for a folder entry (made when folders are kept) and for
// an entry that is refused: a name leaving the target, a symbolic link on the way, an unknown
// or implausible size. Refusals are added to the problems.
QString entryDestination(const QString &archiveName, const QString &target, bool keepFolders,
    const zip_stat_t &declared, ExtractionProblems &problems)
{
    // ZIP has folder entries that are marked only by a trailing separator; the backslash covers
    // archives written with Windows separators.
    const bool isFolder
        = archiveName.endsWith(QLatin1Char('/')) || archiveName.endsWith(QLatin1Char('\\'));
    const QString rel = safeRelativePath(archiveName, keepFolders);
    if (rel.isEmpty()) {
        // A folder entry that names nothing, such as "./", is skipped silently, as there is
        // nothing to unpack. File entries and names with ".." are reported.
        if (!isFolder || archiveName.contains(QStringLiteral("..")))
            problems.add(ZIP_ER_INVAL,
                QStringLiteral("%1: Name zeigt aus dem Zielordner heraus, nicht entpackt")
                    .arg(archiveName));
        return {};
    }
    // Tested before any folder is made, because mkpath would follow the link as well.
    if (passesSymLink(target, rel)) {
        problems.add(ZIP_ER_INVAL,
            QStringLiteral("%1: Im Zielordner steht an dieser Stelle eine symbolische "
                           "Verknüpfung, nicht entpackt")
                .arg(archiveName));
        return {};
    }
    const QString dest = QDir(target).filePath(rel);
    if (isFolder) {
        if (keepFolders)
            QDir().mkpath(dest);
        return {};
    }
    // writeEntry uses the declared size as its upper bound, so without one the entry cannot be
    // written.
    if (!(declared.valid & ZIP_STAT_SIZE)) {
        problems.add(
            ZIP_ER_INCONS, QStringLiteral("%1: Größe unbekannt, nicht entpackt").arg(archiveName));
        return {};
    }
    // Stored entries do not expand and are left out. For others above a megabyte, 3,000,000 bytes
    // from 10,000 packed are refused (3,000,000 / 200 = 15,000, more than 10,000), but from 15,000
    // they pass. A missing packed size counts as implausible too.
    if (declared.comp_method != ZIP_CM_STORE && declared.size > kRatioCheckedFrom
        && (!(declared.valid & ZIP_STAT_COMP_SIZE)
            || declared.size / kMaxRatio > declared.comp_size)) {
        problems.add(ZIP_ER_INCONS,
            QStringLiteral("%1: %2 Bytes aus %3 gepackten Bytes sind unglaubwürdig, nicht "
                           "entpackt")
                .arg(archiveName)
                .arg(declared.size)
                .arg(declared.comp_size));
        return {};
    }
    return dest;
}

// Copies an opened entry to dest (closing the entry) through a temporary file. Reads stop at
// the declared size: an entry never writes more than it announced.
void writeEntry(zip_file_t *zf, const QString &archiveName, const QString &dest,
    const zip_stat_t &declared, ExtractionProblems &problems)
{
    // QSaveFile replaces dest only on commit, so a file already there survives unchanged when the
    // entry turns out to be damaged or the disk is full.
    QSaveFile out(dest);
    bool ok = out.open(QIODevice::WriteOnly);
    char buffer[65536];
    // Starts at 0 so that a failed open, which skips the loop, is not mistaken for a read error
    // below.
    zip_int64_t got = 0;
    zip_uint64_t left = declared.size;
    bool tooLong = false;
    int writeErrno = 0; // the file device often knows no more than "unknown error"
    while (ok && (got = zip_fread(zf, buffer, sizeof buffer)) > 0) {
        // Compared before writing, so the block that would exceed the declared size is not written
        // at all.
        if (zip_uint64_t(got) > left) {
            tooLong = true;
            break;
        }
        left -= zip_uint64_t(got);
        // Cleared before the write, so that a value found afterwards comes from this write and not
        // from an earlier call.
        errno = 0;
        ok = out.write(buffer, got) == got;
        if (!ok)
            writeErrno = errno;
    }
    const bool readFailed = got < 0;
    // The error belongs to the opened entry and goes away with it, so text and code are taken
    // before zip_fclose.
    zip_error_t *fileError = zip_file_get_error(zf);
    const QString readText = readFailed ? libzipText(fileError) : QString();
    const int readCode = readFailed ? zip_error_code_zip(fileError) : 0;
    zip_fclose(zf);
    if (tooLong) {
        out.cancelWriting();
        problems.add(ZIP_ER_INCONS,
            QStringLiteral(
                "%1: beschädigt, mehr Daten als die angegebenen %2 Bytes, nicht entpackt")
                .arg(archiveName)
                .arg(declared.size));
        return;
    }
    if (readFailed) {
        out.cancelWriting();
        problems.add(readCode, QStringLiteral("%1: %2").arg(archiveName, readText));
        return;
    }
    // A small entry still waits in the buffer: written before the file takes its place, or a
    // full disk would leave it cut off.
    errno = 0;
    if (ok && !out.flush()) {
        ok = false;
        writeErrno = errno;
    }
    errno = 0;
    if (!ok || !out.commit()) {
        // The cause is looked for in order: the errno of a failed write or flush, then that of the
        // commit. If the file could not even be opened both are 0, and the file object's own text
        // is used.
        const int cause = writeErrno != 0 ? writeErrno : errno;
        problems.add(ZIP_ER_WRITE,
            QStringLiteral("%1: %2").arg(
                dest, cause != 0 ? SystemErrorText(cause) : FileErrorText(out)));
        return;
    }
    // The time is set after the commit, on the final file, since writing would change it again. Qt
    // needs the file open for this; if that fails, the entry still counts as unpacked.
    if (declared.valid & ZIP_STAT_MTIME) {
        QFile f(dest);
        if (f.open(QIODevice::ReadWrite))
            f.setFileTime(QDateTime::fromSecsSinceEpoch(qint64(declared.mtime)),
                QFileDevice::FileModificationTime);
    }
}

} // namespace

// Stands for "no date": given for entries without a modification time and for an index outside the
// table.
QDateTime clsZIP::zeroDate()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

// The one range check for the getters. Index 0, negative values and values above m_count give
// null, which each getter turns into its own neutral value. The pointer shows a table slot that
// the next load fills anew.
const ZipEntry *clsZIP::entry(qint32 index) const
{
    return index >= 1 && index <= m_count ? &m_entries[size_t(index)] : nullptr;
}

// Returns -1 if the path names no file, otherwise the number of table entries. 0 can mean an
// archive without files or one that could not be opened; m_loadError is nonzero only in the second
// case.
qint32 clsZIP::LoadZIPFile(const QString &path)
{
    m_fileInfo.clear();
    m_lastResult.clear();
    m_count = 0;
    m_total = 0;
    m_loadError = 0;
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return -1;
    // Set only once the file is known to exist. After a result of -1 the former path stays, but
    // the emptied table makes Expand and Del decline.
    m_archivePath = path;
    // An archive that was loaded is extended by Add, not replaced.
    m_replaceOnAdd = false;
    m_shortListing.clear();

    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!za) {
        m_loadError = err;
        m_lastResult = QStringLiteral("%1: %2").arg(path, libzipText(err));
        return 0;
    }
    const zip_int64_t n = zip_get_num_entries(za, 0);
    QString listing;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        // An entry without readable data or name is left out of both listing and table.
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            continue;
        const QString full = QString::fromUtf8(st.name);
        const QDateTime date = (st.valid & ZIP_STAT_MTIME)
            ? QDateTime::fromSecsSinceEpoch(qint64(st.mtime))
            : zeroDate();
        // Short listing line: name, size, date and time in fixed columns.
        if (listing.isEmpty()) {
            QString header(kListingWidth, QLatin1Char(' '));
            put(header, 1, QStringLiteral("Filename:"));
            put(header, 53, QStringLiteral("Size"));
            put(header, 62, QStringLiteral("Date"));
            put(header, 71, QStringLiteral("Time"));
            listing = header + kCrLf;
        }
        QString line(kListingWidth, QLatin1Char(' '));
        // The size ends in column 57; one longer than seven digits takes room from the name,
        // never loses digits.
        const QString size = QString::number(st.size);
        // A size of 5 digits starts in column 53, one of 7 digits in 51. One of 10 digits starts
        // in 48, so the name is cut to 46 characters and column 47 stays blank.
        const int sizeAt = 58 - int(size.size());
        put(line, 1, full.left(size.size() <= 7 ? 50 : sizeAt - 2));
        put(line, sizeAt, size);
        put(line, 60, twoDigits(date.date().month()) + QLatin1Char('/'));
        put(line, 63, twoDigits(date.date().day()) + QLatin1Char('/'));
        put(line, 66, twoDigits(date.date().year() % 100));
        // The hour is padded with a blank, not a zero: 9:05 appears as " 9:05".
        put(line, 70,
            (QLatin1Char(' ') + QString::number(date.time().hour())).right(2) + QLatin1Char(':'));
        put(line, 73, twoDigits(date.time().minute()));
        listing += line + kCrLf;

        QString folder, name;
        SplitPath(full, name, folder);
        // Folder entries have their line in the listing by now but get no table slot and do not
        // count in m_total.
        if (name.isEmpty())
            continue; // folder entries
        ++m_total;
        // The loop goes on after the table is full, so that listing and m_total still cover the
        // whole archive.
        if (m_count >= MaxEntries)
            continue;
        // Incremented before use: the first file goes into slot 1, matching the one-based index of
        // the public methods.
        ZipEntry &e = m_entries[size_t(++m_count)];
        // Slots are reused from one load to the next, so what the former archive left there, its
        // selection included, has to go.
        e = ZipEntry();
        e.name = name;
        e.folder = folder;
        // Byte counts are held as fixed-point Currency values, so the raw number is the size times
        // the scale; CheckEntry relies on this when it compares.
        e.size = Currency::fromRaw(qint64(st.size) * Currency::Scale);
        e.compressedSize = Currency::fromRaw(qint64(st.comp_size) * Currency::Scale);
        e.date = date;
        e.CRC = QStringLiteral("%1").arg(st.crc, 8, 16, QLatin1Char('0'));
        e.method = methodName(st.comp_method);
        // libzip's zero-based position, which differs from the table index because folder entries
        // are skipped. With "x.txt", "a/", "a/y.txt" the second table slot holds index 2.
        // Extracting, checking and deleting use this number.
        e.index = i;
    }
    // The archive was only read, so the handle is dropped without writing.
    zip_discard(za);
    // Kept apart from m_lastResult, because Expand reports this listing again after a success.
    m_shortListing = listing;
    m_lastResult = listing;
    m_fileInfo
        = QStringLiteral("Zip Info: libzip %1").arg(QString::fromLatin1(zip_libzip_version()))
        + kCrLf + kCrLf
        + QStringLiteral("Archive:  %1   %2 bytes   %3 files")
              .arg(QDir::toNativeSeparators(path))
              .arg(QFileInfo(path).size())
              .arg(n)
        + kCrLf;
    return m_count;
}

QString clsZIP::ZIPFilename(qint32 index) const
{
    const ZipEntry *e = entry(index);
    return e ? e->name : QString();
}

QString clsZIP::ZIPFileFolder(qint32 index) const
{
    const ZipEntry *e = entry(index);
    return e ? e->folder : QString();
}

QDateTime clsZIP::ZIPFiledate(qint32 index) const
{
    const ZipEntry *e = entry(index);
    return e ? e->date : zeroDate();
}

Currency clsZIP::ZIPFilesize(qint32 index) const
{
    const ZipEntry *e = entry(index);
    return e ? e->size : Currency();
}

Currency clsZIP::ZIPFilesizeCompressed(qint32 index) const
{
    const ZipEntry *e = entry(index);
    return e ? e->compressedSize : Currency();
}

// The packed size as a whole percentage of the full size, rounded down: 300 of 1,000 bytes give
// 30, 1 of 3 gives 33. The scale cancels out in the division and is applied again to the result.
// An empty file gives 0 instead of a division by zero.
Currency clsZIP::ZIPFileRatio(qint32 index) const
{
    const ZipEntry *e = entry(index);
    if (!e || e->size.raw() == 0)
        return {};
    return Currency::fromRaw(e->compressedSize.raw() * 100 / e->size.raw() * Currency::Scale);
}

QString clsZIP::ZIPFileCRC(qint32 index) const
{
    const ZipEntry *e = entry(index);
    return e ? e->CRC : QString();
}

// Unlike the other text getters, this one answers "0" and not an empty string for an index outside
// the table.
QString clsZIP::ZIPFilecompressionType(qint32 index) const
{
    const ZipEntry *e = entry(index);
    return e ? e->method : QStringLiteral("0");
}

// Any value other than 0 selects the entry; an index outside the table is ignored.
void clsZIP::ZIPSelect(qint32 index, qint16 value)
{
    if (index >= 1 && index <= m_count)
        m_entries[size_t(index)].selected = value;
}

qint16 clsZIP::ZIPSelect(qint32 index) const
{
    const ZipEntry *e = entry(index);
    return e ? e->selected : 0;
}

// Selects at most one entry, the first in table order whose full path or bare name matches,
// ignoring case. For "a.txt" an earlier "docs/a.txt" therefore wins over a later "a.txt" at the
// top level. Without a match nothing changes and nothing is reported.
void clsZIP::ZipSelectName(const QString &name)
{
    for (qint32 i = 1; i <= m_count; ++i) {
        ZipEntry &e = m_entries[size_t(i)];
        if (fullName(e).compare(name, Qt::CaseInsensitive) == 0
            || e.name.compare(name, Qt::CaseInsensitive) == 0) {
            e.selected = -1;
            return;
        }
    }
}

qint32 clsZIP::ZIPSelectCount() const
{
    qint32 n = 0;
    for (qint32 i = 1; i <= m_count; ++i)
        n += m_entries[size_t(i)].selected != 0 ? 1 : 0;
    return n;
}

// Unpacks the selected entries, or the whole archive if none is selected; flag keeps the archive's
// folders. Returns 0, -1 when there is no loaded archive or no target, or the code of the first
// failure. One bad entry does not stop the others.
qint32 clsZIP::Expand(const QString &targetIn, bool flag)
{
    if (m_archivePath.isEmpty() || m_count == 0)
        return -1;
    const QString target = targetIn.isEmpty() ? defaultTargetFolder() : targetIn;
    if (target.isEmpty())
        return -1;
    // Unpacking writes no text of its own here: the archive's information stays what it was.
    m_lastResult.clear();

    std::vector<qint64> wanted;
    for (qint32 i = 1; i <= m_count; ++i) {
        ZipEntry &e = m_entries[size_t(i)];
        if (e.selected != 0) {
            wanted.push_back(e.index);
            // The selection is used up here, even if the archive then fails to open; a second call
            // without a new selection unpacks everything.
            e.selected = 0;
        }
    }
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(m_archivePath).constData(), ZIP_RDONLY, &err);
    if (!za) {
        m_lastResult = QStringLiteral("%1: %2").arg(m_archivePath, libzipText(err));
        return err;
    }
    // Taken from the archive and not from the table, so folder entries and files beyond MaxEntries
    // are included.
    if (wanted.empty()) // nothing selected: the whole archive
        for (zip_int64_t i = 0, n = zip_get_num_entries(za, 0); i < n; ++i)
            wanted.push_back(i);

    // Sizes are checked before anything is written.
    std::vector<zip_stat_t> stats;
    if (const QString refused = checkDeclaredSizes(za, wanted, m_archivePath, stats);
        !refused.isEmpty()) {
        m_lastResult = refused;
        zip_discard(za);
        return ZIP_ER_INCONS;
    }

    ExtractionProblems problems;
    // A password typed once serves the further entries; an empty answer ends the asking for
    // this extraction.
    QByteArray password;
    // Reset for each extraction, so that an empty answer given last time does not suppress the
    // question now.
    m_passwordDeclined = false;
    const QDir targetDir(target);
    if (!targetDir.exists() && !QDir().mkpath(target))
        problems.add(ZIP_ER_OPEN, QStringLiteral("%1: %2").arg(target, libzipText(ZIP_ER_OPEN)));
    QSet<QString> written;
    for (size_t at = 0; at < wanted.size(); ++at) {
        // If the target folder could not be made, every entry would fail for the same reason; the
        // one message already listed is enough. Other problems let the loop go on.
        if (problems.result != 0 && !targetDir.exists())
            break;
        const char *raw = zip_get_name(za, zip_uint64_t(wanted[at]), 0);
        if (!raw)
            continue;
        const QString archiveName = QString::fromUtf8(raw);
        const QString dest = entryDestination(archiveName, target, flag, stats[at], problems);
        if (dest.isEmpty())
            continue;
        // Compares destinations, not archive names, so it also catches files from different
        // folders that fall together when folders are dropped.
        if (written.contains(dest)) {
            problems.add(ZIP_ER_EXISTS,
                QStringLiteral("%1: Eintrag doppelt im Archiv, nur der erste wurde entpackt")
                    .arg(archiveName));
            continue;
        }
        written.insert(dest);
        // Archives need not contain entries for their folders, so the parent folder is made for
        // each file.
        QDir().mkpath(QFileInfo(dest).absolutePath());
        zip_file_t *zf = openEntry(za, wanted[at], password);
        if (!zf) {
            zip_error_t *ze = zip_get_error(za);
            problems.add(
                zip_error_code_zip(ze), QStringLiteral("%1: %2").arg(archiveName, libzipText(ze)));
            continue;
        }
        writeEntry(zf, archiveName, dest, stats[at], problems);
    }
    zip_discard(za);
    // After a success the caller finds the listing of the load again, otherwise one line for each
    // problem.
    m_lastResult = problems.result == 0 ? m_shortListing : problems.texts.join(kCrLf);
    return problems.result;
}

// Reads an entry to its end without storing it, which makes libzip unpack the data and compare the
// checksum. Returns 0 if that works and the length fits the table, -1 for a bad index, otherwise a
// libzip code. A success leaves m_lastResult untouched.
qint32 clsZIP::CheckEntry(qint32 index)
{
    const ZipEntry *e = entry(index);
    if (!e || m_archivePath.isEmpty())
        return -1;
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(m_archivePath).constData(), ZIP_RDONLY, &err);
    if (!za) {
        m_lastResult = QStringLiteral("%1: %2").arg(m_archivePath, libzipText(err));
        return err;
    }
    const QString name = e->folder.isEmpty() ? e->name : e->folder + u'/' + e->name;
    qint32 result = 0;
    QByteArray password;
    zip_file_t *zf = openEntry(za, e->index, password);
    if (!zf) {
        zip_error_t *ze = zip_get_error(za);
        result = zip_error_code_zip(ze);
        m_lastResult = QStringLiteral("%1: %2").arg(name, libzipText(ze));
    } else {
        char buffer[65536];
        zip_int64_t got = 0;
        zip_uint64_t total = 0;
        while ((got = zip_fread(zf, buffer, sizeof buffer)) > 0)
            total += zip_uint64_t(got);
        if (got < 0) {
            zip_error_t *fe = zip_file_get_error(zf);
            result = zip_error_code_zip(fe);
            m_lastResult = QStringLiteral("%1: %2").arg(name, libzipText(fe));
        } else if (qint64(total) * Currency::Scale != e->size.raw()) {
            result = ZIP_ER_INCONS;
            m_lastResult = QStringLiteral("%1: %2 statt %3 Bytes gelesen")
                               .arg(name)
                               .arg(total)
                               .arg(e->size.raw() / Currency::Scale);
        }
        zip_fclose(zf);
    }
    zip_discard(za);
    return result;
}

// Tries without a password, then with the one from an earlier entry, and only then asks the user.
// A new answer is passed back through password for the entries that follow. On null the reason
// remains in the archive handle, where the caller must read it before discarding.
zip_file *clsZIP::openEntry(zip *za, qint64 index, QByteArray &password)
{
    zip_file_t *zf = zip_fopen_index(za, zip_uint64_t(index), 0);
    if (!zf && !password.isEmpty())
        zf = zip_fopen_index_encrypted(za, zip_uint64_t(index), 0, password.constData());
    if (zf)
        return zf;
    const int code = zip_error_code_zip(zip_get_error(za));
    // Asks only when a password is what is lacking, not for damaged data. Each entry asks at most
    // once: a wrong answer fails this entry, and the next one that rejects it asks again.
    if ((code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD) && !m_passwordDeclined) {
        const QString answer = interaction::InputBox(QStringLiteral("Please Enter The Password!"));
        if (answer.isEmpty()) {
            m_passwordDeclined = true;
        } else {
            password = answer.toUtf8();
            zf = zip_fopen_index_encrypted(za, zip_uint64_t(index), 0, password.constData());
        }
    }
    return zf;
}

// Puts a file or a pattern with ? or * on the pending list; nothing is packed until Add. False
// means that the list is full or the file does not exist. Patterns are accepted unchecked, since
// Add resolves them.
bool clsZIP::AddFile(const QString &pathIn)
{
    QString path = pathIn;
    const bool hasFolder = path.contains(QLatin1Char('/')) || path.contains(QLatin1Char('\\'));
    // A bare name that is no file in the current folder is looked for beside the first pending
    // file: after "/data/a.txt", "b.txt" means "/data/b.txt".
    if (!QFileInfo(path).isFile() && !hasFolder && !m_pending.isEmpty())
        path = QDir(m_rootFolder).filePath(path);
    if (m_pending.size() >= MaxPending)
        return false;
    const bool pattern = path.contains(QLatin1Char('?')) || path.contains(QLatin1Char('*'));
    if (!pattern && !QFileInfo(path).isFile())
        return false;
    m_pending << path;
    // The first pending file fixes the folder to which Add relates the names inside the archive.
    if (m_pending.size() == 1)
        m_rootFolder = QFileInfo(path).absolutePath();
    return true;
}

// Packs the pending files and reloads the archive. The list is emptied at once, so after a failure
// the files have to be named again. With flag set the source files are deleted after packing.
qint32 clsZIP::Add(bool flag)
{
    const QStringList names = m_pending;
    m_pending.clear();
    if (m_archivePath.isEmpty()) {
        m_lastResult = QStringLiteral("Kein Archiv angelegt, %1 nicht gepackt")
                           .arg(names.isEmpty() ? QStringLiteral("nichts") : names.join(u", "));
        return -1;
    }
    // Patterns name the matching files of their folder.
    QStringList files;
    for (const QString &n : names) {
        if (n.contains(QLatin1Char('?')) || n.contains(QLatin1Char('*'))) {
            const QFileInfo fi(n);
            // Matches files of that one folder only, sorted by name; subfolders are not searched.
            const QFileInfoList hits
                = QDir(fi.absolutePath()).entryInfoList({fi.fileName()}, QDir::Files, QDir::Name);
            for (const QFileInfo &h : hits)
                files << h.absoluteFilePath();
        } else {
            files << QFileInfo(n).absoluteFilePath();
        }
    }
    // Reached when nothing was pending or no pattern matched; the archive is not touched.
    if (files.isEmpty()) {
        m_lastResult = QStringLiteral("%1: keine Datei zum Packen").arg(m_archivePath);
        return ZIP_ER_INVAL;
    }
    // libzip opens the files only while it writes the archive and then cannot say which one
    // it could not read; they are tried first.
    for (const QString &file : files) {
        QFile probe(file);
        if (!probe.open(QIODevice::ReadOnly)) {
            m_lastResult = QStringLiteral("%1: %2").arg(file, FileErrorText(probe));
            return ZIP_ER_OPEN;
        }
    }
    int err = 0;
    // After NewZIPFile an existing file's content is discarded; otherwise the entries are added to
    // what the archive holds.
    const int mode = ZIP_CREATE | (m_replaceOnAdd ? ZIP_TRUNCATE : 0);
    zip_t *za = zip_open(QFile::encodeName(m_archivePath).constData(), mode, &err);
    if (!za) {
        m_lastResult = QStringLiteral("%1: %2").arg(m_archivePath, libzipText(err));
        return err;
    }
    const QDir root(m_rootFolder);
    for (const QString &file : files) {
        // With the root "/data", "/data/sub/b.txt" is stored as "sub/b.txt". A file outside the
        // root would get "../" or, from another Windows drive, an absolute path; it is stored
        // under its bare name.
        QString entryName = root.relativeFilePath(file);
        if (entryName.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(entryName))
            entryName = QFileInfo(file).fileName();
        zip_source_t *src = zip_source_file(za, QFile::encodeName(file).constData(), 0, -1);
        // An entry of the same name is replaced instead of making the call fail.
        const zip_int64_t idx = src ? zip_file_add(za, entryName.toUtf8().constData(), src,
                                    ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8)
                                    : -1;
        // libzip takes over the source only when adding succeeds; after a failure it still belongs
        // to this code and has to be freed.
        if (idx < 0) {
            if (src)
                zip_source_free(src);
            zip_error_t *ze = zip_get_error(za);
            const int code = zip_error_code_zip(ze);
            m_lastResult = QStringLiteral("%1: %2").arg(file, libzipText(ze));
            zip_discard(za);
            return code;
        }
        zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_DEFLATE, zip_uint32_t(m_level));
    }
    // The files are read, packed and written only here. After a failure the handle is still open,
    // so the error can be read from it before it is discarded.
    if (zip_close(za) != 0) {
        zip_error_t *ze = zip_get_error(za);
        const int code = zip_error_code_zip(ze);
        m_lastResult = QStringLiteral("%1: %2").arg(m_archivePath, libzipText(ze));
        zip_discard(za);
        return code;
    }
    // Cleared only after the archive was written, so that a new attempt after a failure still
    // replaces the old content.
    m_replaceOnAdd = false;
    // Deleting the sources has to wait until the archive is complete on disk, or a failed write
    // would lose them.
    if (flag)
        for (const QString &file : files)
            QFile::remove(file);
    // Fills the table again, because new entries change the indices; earlier selections are gone.
    LoadZIPFile(m_archivePath);
    return 0;
}

// Deletes the selected entries from the archive and drops the pending files. No selection means
// that nothing is deleted and 0 is returned, whereas Expand would then take the whole archive.
qint32 clsZIP::Del()
{
    m_pending.clear();
    if (m_archivePath.isEmpty() || m_count == 0)
        return -1;
    std::vector<qint64> doomed;
    for (qint32 i = 1; i <= m_count; ++i) {
        ZipEntry &e = m_entries[size_t(i)];
        if (e.selected != 0) {
            doomed.push_back(e.index);
            e.selected = 0;
        }
    }
    if (doomed.empty())
        return 0;
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(m_archivePath).constData(), 0, &err);
    if (!za) {
        m_lastResult = QStringLiteral("%1: %2").arg(m_archivePath, libzipText(err));
        return err;
    }
    // Entries are only marked here and the indices stay valid until zip_close, so the order of
    // deletion does not matter.
    for (const qint64 idx : doomed)
        zip_delete(za, zip_uint64_t(idx));
    if (zip_close(za) != 0) {
        zip_error_t *ze = zip_get_error(za);
        const int code = zip_error_code_zip(ze);
        m_lastResult = QStringLiteral("%1: %2").arg(m_archivePath, libzipText(ze));
        zip_discard(za);
        return code;
    }
    // libzip removes an archive left without entries; an empty table shows that.
    if (!QFileInfo::exists(m_archivePath)) {
        m_count = 0;
        m_lastResult.clear();
        return 0;
    }
    LoadZIPFile(m_archivePath);
    return 0;
}

// Only notes the path; the file is created, or an existing one replaced, by the next successful
// Add. The folder must exist already. A name without a dot gets an extension: "backup" becomes
// "backup.ZIP".
bool clsZIP::NewZIPFile(const QString &pathIn)
{
    QString path = pathIn;
    if (path.isEmpty())
        return false;
    if (!QFileInfo(path).fileName().contains(QLatin1Char('.')))
        path += QStringLiteral(".ZIP");
    const QFileInfo fi(path);
    if (fi.isDir() || !fi.absoluteDir().exists())
        return false;
    m_archivePath = path;
    // The table still describes the former archive, so it is emptied; Expand and Del then return
    // -1 until Add has filled the new one.
    m_count = 0;
    m_replaceOnAdd = true;
    m_lastResult.clear();
    return true;
}

// Has to run before the factory is used. Each call of the factory makes a new object with its own
// table, selection and pending list.
void exchange::registerZipArchive()
{
    SetZipArchiveFactory([] { return std::make_unique<clsZIP>(); });
}
