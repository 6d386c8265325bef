// Schema version texts of the work database: "MMM.mm.bbb" (major, minor and build with three,
// two and three digits). Versions are always compared as these texts, never as numbers.
#pragma once

#include <QString>

namespace database {

// The version a database without readable version rows is taken to have.
inline constexpr char kUnknownDatabaseVersion[] = "000.50.036";
// The oldest version the first upgrade step starts from.
inline constexpr char kOldestUpgradableVersion[] = "000.50.073";

struct VersionParts {
    qint32 major = 0;
    qint32 minor = 0;
    qint32 build = 0;
};

// 2, 10, 134 -> "002.10.134"; a number with more digits keeps all of them.
QString FormatVersionText(qint32 major, qint32 minor, qint32 build);
// The numbers of characters 1-3, 5-6 and the last three of a version text.
VersionParts SplitVersionText(const QString &version);
// The running program's version text (from the build's version number).
QString ProgramVersionText();
// Tests pretend another program version; an empty text restores the build's.
void SetProgramVersionText(const QString &version);
// Display form: "002.10.134" -> "2.10 Build 134".
QString ViewVersion(const QString &version);

} // namespace database
