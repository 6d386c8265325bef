// What start-up reads and decides: version texts, language, tool table, user settings and
// recent rings from the settings, and the small rules around them (version comparison,
// command-line switches, status texts).
#pragma once

#include "common/ProgramGlobals.h"
#include "common/ProgramVersions.h"

#include <QDate>
#include <QString>
#include <optional>

namespace shell {

// "v" major "." minor (two digits) "." revision (three digits or more).
QString MakeVersionText(int major, int minor, int revision);
// The version text of this build.
QString ProgramVersionTextShort();
// The build date, yyyy-mm-dd.
QString ProgramBuildDate();
// The build comment ("Beta 2", "Release Candidate"); empty for a release.
QString ProgramBuildComment();
// "DE,Deutsch" for every language number.
QString GetLanguageName(qint32 languageNo);
// "DE" -> "D", "EN" -> "E", "FR" -> "F", "IT" -> "I", "ES" -> "S", anything else "D".
QString LanguageLetterOf(const QString &languageCode);

// Reads the tool sections "TOOLS1".. into appContext().ToolDefinitions.
void ReadToolTable();
// Writes appContext().ToolDefinitions: ToolCount and the sections "TOOLS1".. (sections beyond
// the count stay, unread).
void WriteToolTable();
// Reads the personal settings into programGlobals().Settings and the common library's option
// values.
void ReadUserSettings();
// Reads EditRing and EditMenuRing.
void LoadRecentRings();
// The setting texts EditRing and EditMenuRing for the current rings.
QString RecipeRingSettingText();
QString MenuRingSettingText();
void SaveRecentRings();
// Floskel0..9 into appContext().FloskelText; the marker "<unbenutzt>" counts as empty.
void LoadTextSnippets();
// Copies the program folder's umlaut exclusion list beside the settings file when that copy is
// missing, or older and never edited, then reads it into appContext().UmlautExclusionList.
// True when a newer default was kept out by the user's edits (to be told once).
bool LoadUmlautExclusionList(const QString &programListPath);

using ::CompareProgramVersions;
// The stored ProgVersion values decide whether the information file is shown once; writes
// the current title where it is newer.
bool CheckNewProgramVersion();

// The backup "<database>.BAK" when it is older than 61 whole days before today.
std::optional<QString> OldBackupToOffer(const QString &databasePath, const QDate &today);

// The file after "/IMPORT " (switch found ignoring case, the rest taken from the same text);
// a quoted name may hold blanks and commas. No value without the switch or without a file.
std::optional<QString> ImportArgument(
    const QString &commandLine, const QStringList &arguments = {});
// " /SPECIAL " in the upper-cased command line framed by blanks.
bool HasSpecialSwitch(const QString &commandLine);

// Status bar texts.
QString UserPanelText(const QString &windowsUser, const QString &loggedInUser);
QString CookbookPanelTooltip(const QString &dataFolder);

// Looks for the help start page beside the program; sets HelpAvailable and
// appContext().HelpFilePath; returns its date (yyyy-mm-dd) or an empty text.
QString SetupHelpFile();
// The manual beside the program ("Tellaron.pdf"), empty when missing.
QString ManualPath();

} // namespace shell
