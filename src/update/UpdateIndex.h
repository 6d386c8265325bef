// The update server's version file ("version.txt") and the channel table it fills: which program
// channels and content files (manual, help, template archive, lexicon data) have something newer
// than what is installed. Pure functions, so the rules are tested without a server or a window.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace update {

// Rows of the channel table; row 0 stays empty.
enum class Row : int {
    Preview = 1,
    Beta = 2,
    Internal = 3,
    Production = 4,
    Manual = 5, // "DOC"
    Help = 6, // "HLP"
    TemplateArchive = 7, // "INIT"
    LexiconData = 8, // "LEX"
};
inline constexpr int kRowCount = 9;

// One row of the channel table.
struct UpdateChannel {
    QString Code;
    QString Name;
    qint32 Index = 0;
    QString Date; // "yyyy-mm-dd" of the last matching record
    QString Version; // or "--" for a content file that is only newer by date
    QString File; // file name on the server or full address
    bool HasEntry = false;
    bool IsNewer = false;
    bool Offered = false;
};
using ChannelTable = std::array<UpdateChannel, kRowCount>;

bool IsProgramRow(int row);
bool IsContentRow(int row);

// The table as a fresh load builds it: rows 1-8, row 3 offered only in an internal build.
ChannelTable MakeChannelTable(bool internalBuild);

// The content file a content row replaces, relative to the program (or updated-content) folder.
QString ContentFileName(int row);

// The version file as the reader holds it: lines (ended by CR, LF or CR LF) joined by ",".
// Read as single-byte text.
QString JoinVersionFile(const QByteArray &bytes);

// What the analysis needs to know about this installation.
struct InstalledState {
    QString TargetWord; // the build's own target word
    QStringList KnownTargets; // every target word the build accepts (its own included)
    QString BuildDate; // "yyyy-mm-dd"
    QString ProgramVersion; // "2.10.144"
    // "yyyy-mm-dd" of a content file (ContentFileName of the row), empty when it is missing.
    std::function<QString(int row)> ContentFileDate;
};

// One record of the version file.
struct UpdateRecord {
    QString Date;
    QString Version;
    QString Target;
    QString Channel;
    QString Type;
    QString File;
};

// The records of the joined version file, six fields each, up to the first record whose date is
// not valid or (for a program update of this build) whose version is not a version number.
QList<UpdateRecord> ReadUpdateRecords(const QString &data, const InstalledState &installed);

// True when the record text starts with a valid date ("yyyy-mm-dd", year after 2016).
bool StartsWithValidDate(const QString &text);

// A version number: digits in fields separated by dots, at least two fields.
bool IsProgramVersion(const QString &version);

// Fills the rows of the table from the data; true when any offered row with an entry is newer.
bool AnalyseUpdateData(const QString &data, const InstalledState &installed, ChannelTable &table);

// Column "Kommentar" of a listed row.
QString StatusComment(const UpdateChannel &row);

} // namespace update
