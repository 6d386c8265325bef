// Packing one file into a ZIP archive beside it, and unpacking the initialisation files that
// ship in "INIT.ZIP" beside the program.
#pragma once

#include <QString>
#include <functional>
#include <memory>

// The archive operations these routines need. The ZIP archive class of the exchange
// subsystem implements them; the shell registers its factory at start-up (the common library
// may not include the exchange subsystem's headers).
class ZipArchiveAccess {
public:
    virtual ~ZipArchiveAccess() = default;
    virtual bool NewZIPFile(const QString &path) = 0;
    virtual bool AddFile(const QString &path) = 0;
    virtual qint32 Add(bool flag) = 0;
    virtual QString LastResult() const = 0;
    virtual qint32 LoadZIPFile(const QString &path) = 0;
    virtual void ZipSelectName(const QString &name) = 0;
    virtual qint32 ZIPSelectCount() const = 0;
    virtual qint32 Expand(const QString &target, bool flag) = 0;
};
using ZipArchiveFactory = std::function<std::unique_ptr<ZipArchiveAccess>()>;
void SetZipArchiveFactory(ZipArchiveFactory factory);

// Names of the initialisation archive and its files.
inline constexpr char kInitArchive[] = "INIT.ZIP";
inline constexpr char kInitTemplate[] = "INIT.db";
inline constexpr char kInitCsv[] = "INIT.CSV";
inline constexpr char kInitAlx[] = "INIT.ALX";

// The archive ZipFiles makes for a file: its extension replaced by "zip" ("a.db" ->
// "a.zip", "backup" -> "backup.zip").
QString ZipArchiveNameFor(const QString &file);

// Packs the file into the archive ZipArchiveNameFor(file), replacing an older archive of that
// name only once the new one is complete. A failure is shown to the user. Always returns the
// empty text.
QString ZipFiles(const QString &file, qint32 addOption);

// Unpacks the template (and, unless templateOnly, the base-data file) from INIT.ZIP beside the
// program into the program's temporary folder. True when files are missing and the
// initialisation cannot go on (the user has been told which).
bool PrepareInitFiles(bool &templateOnly);
// The same with INIT.ZIP looked for in programFolder.
bool PrepareInitFiles(bool &templateOnly, const QString &programFolder);
