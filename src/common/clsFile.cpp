/*
 * Reads and writes files as Windows-1252 text, one byte per character, so lengths and positions
 * mean the same in both. A clsFile holds one QFile, its mode, a remembered file name and counters
 * for position and lines. The Open members end in open(), which sets these, and the read and write
 * members do nothing when the mode does not fit. File numbers and temporary folders are kept in
 * static containers shared by all objects. CloseFile gives the number back, and the destructor
 * deletes a file that is still open as temporary.
 */
#include "common/clsFile.h"

#include "common/AppContext.h"
#include "common/Settings.h"
#include "common/TextHelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <cmath>

namespace {

// Windows-1252 code points of the bytes 0x80 to 0x9F (the rest match Latin-1); 0 = unused.
constexpr char16_t kCp1252High[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

QChar byteToChar(unsigned char b)
{
    // 0x80 becomes U+20AC through the table. 0x81 has the entry 0 and stays U+0081, so bytes
    // without a character survive a read and a write back.
    if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0)
        return QChar(kCp1252High[b - 0x80]);
    return QChar(b);
}

char charToByte(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    if (u >= 0x80 && u <= 0x9F)
        return static_cast<char>(u); // unused positions pass through as they came
    // From here u is above 0xFF, so the zero entries cannot match. U+201C is found at index 19 and
    // gives 0x93; a character outside the code page becomes a question mark.
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == u)
            return static_cast<char>(0x80 + i);
    return '?';
}

// File numbers as VB's FreeFile hands them out: the lowest free one from 1.
QSet<qint16> &usedNumbers()
{
    static QSet<qint16> numbers;
    return numbers;
}

// Numbers run from 1 to 511 and stay taken until CloseFile removes them from the set. With all of
// them in use the result is 0, and open() still succeeds with that number.
qint16 freeFileNumber()
{
    for (qint16 n = 1; n < 512; ++n)
        if (!usedNumbers().contains(n)) {
            usedNumbers().insert(n);
            return n;
        }
    return 0;
}

// Temporary folders of this instance by lower-case name.
QMap<QString, QString> &tempFolders()
{
    static QMap<QString, QString> folders;
    return folders;
}

QString withSeparator(const QString &folder)
{
    return AddBackslash(QDir::toNativeSeparators(folder));
}

// Wildcards are matched in the last part of the path alone. Hidden files count as absent on both
// paths: entryList leaves them out unless QDir::Hidden is given, and the plain check tests for
// them.
bool plainFileExists(const QString &name)
{
    const QFileInfo info(name);
    if (name.contains(u'*') || name.contains(u'?')) {
        QDir dir = info.dir();
        const QStringList found = dir.entryList({info.fileName()}, QDir::Files);
        return !found.isEmpty();
    }
    return info.exists() && info.isFile() && !info.isHidden();
}

// Extends the prefix to the given length, but adds at least one random character even when the
// prefix is already that long. "data" with length 8 gets four more.
QString randomName(int length, const QString &prefix)
{
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-");
    QString candidate = prefix;
    do {
        const double r = QRandomGenerator::global()->generateDouble();
        // The alphabet has 37 characters, and rounding r * 36 gives 0 to 36, so the index stays
        // inside it. For r = 0.5 the index is 18, an "S".
        candidate += alphabet.at(static_cast<int>(std::nearbyint(r * 36)));
    } while (candidate.size() < length);
    return candidate;
}

} // namespace

QString AnsiBytesToText(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = byteToChar(static_cast<unsigned char>(bytes.at(i)));
    return text;
}

QByteArray TextToAnsiBytes(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = charToByte(text.at(i));
    return bytes;
}

QString TempBaseFolder()
{
    // A variable naming a folder that is gone (a removed drive, a stale login script) is passed
    // over: everything that unpacks or writes a temporary file would fail in it.
    for (const char *name : {"TEMP", "TMP"}) {
        const QString value = VbTrim(qEnvironmentVariable(name));
        if (!value.isEmpty() && QFileInfo(value).isDir())
            return withSeparator(value);
    }
    return withSeparator(QDir::tempPath());
}

clsFile::clsFile() = default;

clsFile::~clsFile()
{
    // Flag and name are copied first because CloseFile clears the flag. After an explicit
    // CloseFile or LeaveTempFile the flag is already false and the file stays on disk.
    const bool temporary = m_temporary;
    const QString name = m_fileName;
    CloseFile();
    if (temporary)
        KillFile(name);
}

// Besides testing, a hit makes this the remembered name that other members fall back on; a miss
// leaves the old name. Callers that must keep the name have to restore it, as KillFile does.
bool clsFile::DoesFileExists(const QString &fileName)
{
    if (fileName.isEmpty() || !plainFileExists(fileName))
        return false;
    m_fileName = fileName;
    return true;
}

bool clsFile::DoesFolderExists(const QString &folderName) const
{
    if (folderName.isEmpty())
        return false;
    QString name = folderName;
    // Trailing separators are cut off before the test, but a lone "/" is kept so that the root can
    // still be found.
    while (name.size() > 1 && (name.endsWith(u'/') || name.endsWith(u'\\')))
        name.chop(1);
    return QFileInfo::exists(name);
}

bool clsFile::open(const QString &name, Mode mode)
{
    if (m_file) {
        // Another file is open: never go on writing to it under the new name.
        const bool same
            = QFileInfo(name).absoluteFilePath() == QFileInfo(m_fileName).absoluteFilePath()
            && mode == m_mode;
        return same;
    }
    // The name is remembered before the attempt, so it stays changed even when opening fails.
    // m_file is set only on success, which lets the other members take a non-null m_file to mean
    // an open file.
    m_fileName = name;
    auto file = std::make_unique<QFile>(name);
    QIODevice::OpenMode how;
    switch (mode) {
    case ModeInput:
        how = QIODevice::ReadOnly;
        break;
    case ModeBinary:
        how = QIODevice::ReadWrite;
        break;
    case ModeOutput:
        how = QIODevice::WriteOnly | QIODevice::Truncate;
        break;
    case ModeAppend:
        how = QIODevice::WriteOnly | QIODevice::Append;
        break;
    default:
        return false;
    }
    const bool ok = !name.isEmpty() && file->open(how);
    const bool sequential = mode == ModeOutput || mode == ModeAppend;
    // Writing modes count from -1 and reading modes from 0. After ten characters written,
    // CurrentPosition is therefore 9. In append mode the count starts at opening, not at the old
    // end of the file.
    m_position = sequential ? -1 : 0;
    m_lineCount = sequential ? -1 : 0;
    if (!ok)
        return false;
    m_fileNumber = freeFileNumber();
    m_file = std::move(file);
    m_mode = mode;
    return true;
}

// Picks the given name, else the remembered one, else a new temporary name. A file named this way
// is not marked temporary, so the destructor leaves it.
QString clsFile::resolveForWrite(const QString &fileName)
{
    if (!fileName.isEmpty())
        return fileName;
    if (!m_fileName.isEmpty())
        return m_fileName;
    return TempFilename(QString(), QStringLiteral("TMP"));
}

bool clsFile::OpenForInput(const QString &fileName)
{
    const QString name = fileName.isEmpty() ? m_fileName : fileName;
    // With a file already open the existence test is skipped, since it would replace the
    // remembered name that open() compares against.
    if (m_file)
        return open(name, ModeInput);
    if (!DoesFileExists(name))
        return false;
    return open(name, ModeInput);
}

bool clsFile::OpenForOutput(const QString &fileName)
{
    return open(resolveForWrite(fileName), ModeOutput);
}

bool clsFile::OpenForAppend(const QString &fileName)
{
    const QString name = resolveForWrite(fileName);
    // A file that does not exist yet is opened for output instead, and mode() then reports
    // ModeOutput.
    if (!m_file && !QFileInfo(name).isFile())
        return open(name, ModeOutput);
    return open(name, ModeAppend);
}

bool clsFile::OpenForBinary(const QString &fileName)
{
    return open(resolveForWrite(fileName), ModeBinary);
}

bool clsFile::readByte(char &c)
{
    return m_file && m_file->getChar(&c);
}

// An empty result can be a blank line or the end of the file; in input mode FileEOF tells them
// apart. The position counts every byte consumed, including line ends and skipped bytes.
QString clsFile::GetLine()
{
    if (!m_file)
        return QString();
    QByteArray line;
    char c = 0;
    if (m_mode == ModeInput) {
        if (m_file->atEnd())
            return QString();
        while (readByte(c)) {
            ++m_position;
            if (c == '\n')
                break;
            // A CR ends the line and takes the next byte with it, so CR LF counts as one line end
            // and moves the position by two.
            if (c == '\r') {
                char dropped = 0;
                if (readByte(dropped))
                    ++m_position;
                break;
            }
            line += c;
        }
        ++m_lineCount;
        return AnsiBytesToText(line);
    }
    if (m_mode == ModeBinary) {
        while (readByte(c)) {
            ++m_position;
            const unsigned char b = static_cast<unsigned char>(c);
            if (b == '\n')
                break;
            // In binary mode only LF ends a line. CR and zero bytes are left out, and control
            // characters other than tab turn into spaces, so "A", CR, LF yields "A" and moves the
            // position by three.
            if (b == '\r' || b == 0)
                continue;
            if (b == '\t' || b >= 32)
                line += c;
            else
                line += ' ';
        }
        ++m_lineCount;
        return AnsiBytesToText(line);
    }
    return QString();
}

QString clsFile::GetChar(qint32 count)
{
    if (!m_file || (m_mode != ModeInput && m_mode != ModeBinary) || count <= 0)
        return QString();
    const QByteArray bytes = m_file->read(count);
    // Fewer bytes than asked for may come back near the end, so the counters follow what was
    // really read. Lines are counted here by LF.
    m_position += static_cast<qint32>(bytes.size());
    m_lineCount += static_cast<qint32>(bytes.count('\n'));
    return AnsiBytesToText(bytes);
}

bool clsFile::FileEOF() const
{
    return m_file && m_mode == ModeInput && m_file->atEnd();
}

QString clsFile::GetAllLines()
{
    if (!m_file || m_mode != ModeInput)
        return QString();
    // Collects from the current position onwards, and whatever line ends the file had become CR
    // LF. The last line end is dropped: "a", LF, "b", LF gives "a", CR LF, "b".
    QStringList lines;
    while (!m_file->atEnd())
        lines.append(GetLine());
    return lines.join(QStringLiteral("\r\n"));
}

qint32 clsFile::CurrentPosPercent() const
{
    // Covers the -1 that writing modes start from as well as a position of 0.
    if (m_position < 1)
        return 0;
    const qint64 length = QFileInfo(m_fileName).size();
    if (length <= 0)
        return 0;
    return static_cast<qint32>(std::nearbyint(double(m_position) * 100.0 / double(length)));
}

QDateTime clsFile::DateTime(const QString &fileName) const
{
    const QString name = fileName.isEmpty() ? m_fileName : fileName;
    const QFileInfo info(name);
    // A missing file gives 30 December 1899, the zero date of VB, rather than an invalid
    // QDateTime.
    if (name.isEmpty() || !info.exists())
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    return info.lastModified();
}

qint32 clsFile::Length(const QString &fileName) const
{
    const QString name = fileName.isEmpty() ? m_fileName : fileName;
    if (name.isEmpty())
        return 0;
    const QFileInfo info(name);
    if (!info.isFile())
        return 0;
    // The size is capped at INT_MAX, so a file of 3 GB reports 2147483647 instead of wrapping to a
    // negative number.
    return static_cast<qint32>(qMin<qint64>(info.size(), INT_MAX));
}

void clsFile::WriteText(const QString &text)
{
    if (!m_file || (m_mode != ModeOutput && m_mode != ModeAppend))
        return;
    const QByteArray bytes = TextToAnsiBytes(text);
    // One character is one byte here, so the text length can serve as the byte count. After a
    // short write the position stays as it was.
    if (m_file->write(bytes) == bytes.size())
        m_position += static_cast<qint32>(text.size());
}

void clsFile::WriteLine(const QString &text)
{
    WriteText(text);
    WriteText(QStringLiteral("\r\n"));
}

void clsFile::CloseFile()
{
    if (!m_file)
        return;
    m_file->close();
    m_file.reset();
    // The number must go back before it is zeroed, or it would stay taken for the life of the
    // process. File name, mode and counters are kept, so they can still be queried after closing.
    usedNumbers().remove(m_fileNumber);
    m_fileNumber = 0;
    m_temporary = false;
}

// start counts from 1; below 1 reading goes on at the current place. The result has exactly length
// characters, filled up with zero characters past the end of the file.
QString clsFile::GetBlockatPosition(qint32 start, qint32 length)
{
    if (!m_file || m_mode != ModeBinary || length <= 0)
        return QString();
    constexpr qint32 kChunk = 16384;
    QByteArray all;
    qint32 remaining = length;
    bool first = true;
    while (remaining > 0) {
        const qint32 chunk = qMin(remaining, kChunk);
        // Only the first chunk seeks; later ones follow on. With start 1 and length 20000 the
        // chunks are 16384 and 3616, and the position goes to 16385 and then 20001, the 1-based
        // place of the next byte.
        const bool positioned = first && start >= 1;
        bool ok = true;
        if (positioned)
            ok = m_file->seek(qint64(start) - 1);
        QByteArray bytes;
        if (ok) {
            bytes = m_file->read(chunk);
            ok = bytes.size() >= 0;
        }
        bytes.resize(chunk, '\0'); // past the end: zero bytes
        if (ok)
            m_position = positioned ? start + chunk : m_position + chunk;
        all += bytes;
        remaining -= chunk;
        first = false;
    }
    return AnsiBytesToText(all);
}

QString clsFile::GetBlock(qint32 length)
{
    // A negative length stands for the size of the whole file, yet reading still begins at the
    // current position.
    if (length < 0)
        length = Length();
    return GetBlockatPosition(0, length);
}

void clsFile::WriteBlockatPosition(qint32 start, const QString &data)
{
    if (!m_file || m_mode != ModeBinary)
        return;
    if (start >= 1 && !m_file->seek(qint64(start) - 1))
        return;
    const QByteArray bytes = TextToAnsiBytes(data);
    if (m_file->write(bytes) != bytes.size())
        return;
    // Existing bytes are overwritten, not moved. Three bytes written at start 5 go to offsets 4 to
    // 6 and leave the position at 8.
    m_position = start >= 1 ? start + qint32(bytes.size()) : m_position + qint32(bytes.size());
}

void clsFile::WriteBlock(const QString &data)
{
    WriteBlockatPosition(0, data);
}

void clsFile::KillFile(const QString &fileName)
{
    const QString keep = m_fileName;
    if (!DoesFileExists(fileName))
        return;
    // DoesFileExists has just replaced the remembered name with the file to be deleted, so the
    // previous one is put back.
    m_fileName = keep;
    QFile file(fileName);
    // Windows refuses to delete a read-only file, so write permission is added first.
    file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
    file.remove();
}

QString clsFile::GenTempDir(const QString &folderName)
{
    const QString name = folderName.isEmpty() ? QStringLiteral("Tellaron") : folderName;
    const QString key = name.toLower();
    const auto known = tempFolders().constFind(key);
    // The folder may have been deleted from outside since it was recorded; a new one is then made
    // and replaces the entry.
    if (known != tempFolders().constEnd() && QFileInfo(*known).isDir())
        return *known;
    // A unique folder of this instance, readable by this user only; in the system's temporary
    // folder when the user's cannot be written.
    for (const QString &base : {TempBaseFolder(), withSeparator(QDir::tempPath())}) {
        QTemporaryDir dir(base + name + QStringLiteral("-XXXXXX"));
        if (!dir.isValid())
            continue;
        // Without this QTemporaryDir would delete the folder as soon as dir goes out of scope.
        dir.setAutoRemove(false);
        const QString folder = withSeparator(dir.path());
        tempFolders().insert(key, folder);
        return folder;
    }
    // Reached when no folder could be made. This path is neither created nor recorded, so the next
    // call tries again.
    return TempBaseFolder() + name + QDir::separator();
}

QString clsFile::RemoveTempDir(const QString &folderName)
{
    const QString folder = GenTempDir(folderName);
    QDir dir(folder);
    // Deletes one file per round and lists again. The limit ends the loop when a file cannot be
    // deleted and keeps coming up first.
    for (int round = 0; round < 300; ++round) {
        const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
        if (files.isEmpty())
            break;
        QFile file(dir.filePath(files.first()));
        file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
        file.remove();
    }
    // rmdir succeeds only on an empty folder. If files or subfolders remain, the entry stays and
    // GenTempDir keeps returning this folder.
    if (QDir().rmdir(folder))
        tempFolders().remove(
            (folderName.isEmpty() ? QStringLiteral("Tellaron") : folderName).toLower());
    return QString();
}

// Builds a free name and remembers it, without creating the file. "C:\x\report.old.txt" gives the
// base "report" plus two random characters, and an extension may come with or without its dot.
QString clsFile::TempFilename(const QString &name, const QString &extension)
{
    int target = 8;
    const QString folder = GenTempDir(QString());
    QString base = name.mid(qMax(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/')) + 1);
    if (const qsizetype dot = base.indexOf(u'.'); dot >= 0)
        base.truncate(dot);
    QString ext = extension;
    if (const qsizetype dot = ext.indexOf(u'.'); dot >= 0)
        ext = ext.mid(dot + 1);
    QString full;
    while (true) {
        full = folder + randomName(target, base) + u'.' + ext;
        if (!QFileInfo::exists(full))
            break;
        // Each clash allows four more random characters, so the search soon finds a free name.
        target += 4;
    }
    m_fileName = full;
    return full;
}

bool clsFile::OpenTempForOutput(const QString &name, const QString &extension)
{
    // Tested before TempFilename runs, because that would overwrite the remembered name of the
    // open file.
    if (m_file)
        return false;
    const bool ok = OpenForOutput(TempFilename(name, extension));
    if (ok)
        m_temporary = true;
    return ok;
}

bool clsFile::OpenTempForBinary(const QString &name, const QString &extension)
{
    if (m_file)
        return false;
    // A remembered name takes precedence over both arguments. That file is then marked temporary
    // too, and the destructor deletes it unless CloseFile or LeaveTempFile comes first.
    const QString file = m_fileName.isEmpty() ? TempFilename(name, extension) : m_fileName;
    const bool ok = OpenForBinary(file);
    if (ok)
        m_temporary = true;
    return ok;
}

QString clsFile::PortionFilenameOnly(const QString &path) const
{
    const QString p = path.isEmpty() ? m_fileName : path;
    if (p.isEmpty())
        return QString();
    // A backslash takes precedence: slashes are looked at only when the path has none.
    const qsizetype back = p.lastIndexOf(u'\\');
    if (back >= 0)
        return p.mid(back + 1);
    return p.mid(p.lastIndexOf(u'/') + 1);
}

QString clsFile::PortionFiletypeOnly(const QString &path) const
{
    const QString p = path.isEmpty() ? m_fileName : path;
    const qsizetype dot = p.lastIndexOf(u'.');
    // Without a dot the whole text comes back, so "README" yields "README"; "a.b.txt" yields
    // "txt".
    return dot < 0 ? p : p.mid(dot + 1);
}

QString clsFile::DocumentClassName(const QString &fileName) const
{
    using namespace registry;
    const QString name = fileName.isEmpty() ? m_fileName : fileName;
    if (name.isEmpty())
        return QString();
    const QString classes = QStringLiteral("SOFTWARE\\Classes\\");
    QString value;
    // A name with a dot after its first character may itself be a class name; if it is registered,
    // it is returned unchanged.
    if (name.indexOf(u'.', 1) > 0
        && RegReadValue(HKEY_LOCAL_MACHINE, classes + name, QString(), value, false))
        return name;
    QString ext = PortionFiletypeOnly(name);
    if (ext.startsWith(u'.'))
        ext = ext.mid(1);
    QString className;
    if (!RegReadValue(HKEY_LOCAL_MACHINE, classes + u'.' + ext, QString(), className, false))
        return QString();
    QString display;
    if (!RegReadValue(HKEY_LOCAL_MACHINE, classes + className, QString(), display, false))
        return QString();
    // The display text is returned only for a class with an "Insertable" subkey, in any case. An
    // empty subkey name ends the search with an empty result.
    for (qint32 i = 0;; ++i) {
        const QString sub = RegEnumSubKey(HKEY_LOCAL_MACHINE, classes + className, i);
        if (sub.isEmpty())
            return QString();
        if (sub.toUpper() == u"INSERTABLE")
            return display;
    }
}

QString MakeTempFileName(const QString &extension, const QString &name)
{
    QString folder = appContext().TempFolder;
    folder = folder.isEmpty() ? TempBaseFolder() : AddBackslash(folder);
    QString candidate = name.isEmpty() ? QString() : name + u'.' + extension;
    // An empty name enters the loop as well, so it gets a random one. With r = 0.5 the number is
    // 1073741824, written as "40000000". The name is not reserved, so the caller should create the
    // file promptly.
    while (candidate.isEmpty() || QFileInfo::exists(folder + candidate)) {
        const double r = QRandomGenerator::global()->generateDouble();
        candidate = QString::number(qRound64(r * 2147483647.0), 16).toUpper() + u'.' + extension;
    }
    return folder + candidate;
}
