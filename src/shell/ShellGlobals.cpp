/*
 * Turns stored settings, command-line text and files beside the program into start-up state. The
 * readers go through one pair of setting helpers, personal or shared, and a common number rule,
 * then put their results into programGlobals() or appContext(), where the writers pick them up
 * again. The tool table and the two rings are therefore read before they are saved, otherwise the
 * stored values are overwritten with whatever the globals hold. The remaining functions work out
 * version texts, command-line switches and status texts from their arguments or from build
 * constants.
 */
#include "shell/ShellGlobals.h"

#include "common/AppContext.h"
#include "common/ContentFiles.h"
#include "common/IdLists.h"
#include "common/ProgramArguments.h"
#include "common/ResText.h"
#include "common/Settings.h"
#include "common/TextHelpers.h"
#include "database/DataFolder.h"
#include "options/SettingsTable.h"
#include "options/UmlautList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace shell {

namespace {

// Its length also sets how much of a title CheckNewProgramVersion compares, and its text names the
// manual's file.
const QString kProduct = QStringLiteral("Tellaron");

QString userSetting(const QString &key, const QString &def)
{
    return GetSetting(QString(), key, def, false);
}

QString globalSetting(const QString &section, const QString &key, const QString &def)
{
    return GetSetting(section, key, def, true);
}

// Whole numbers by the leading-number rule, kept inside the range of their global.
qint32 wholeNumber(const QString &text)
{
    // Text after the leading number is ignored, so "12abc" gives 12.
    const double v = Val(text);
    // The check must come before the cast. A value out of range becomes 0 instead of being clamped
    // to the nearest limit; a fraction is rounded, halves away from zero, so 2.5 gives 3.
    if (!std::isfinite(v) || v > 2147483647.0 || v < -2147483648.0)
        return 0;
    return static_cast<qint32>(std::llround(v));
}

qint32 userNumber(const char *key, const char *def)
{
    return wholeNumber(userSetting(QString::fromLatin1(key), QString::fromLatin1(def)));
}

bool userFlag(const char *key, const char *def)
{
    return userNumber(key, def) != 0;
}

// Fills from the front and leaves unused slots at the 0 they were created with; the ring's size
// never changes here. The text is a copy because GetToken uses it up. Example: "5,0,5,7" gives 5,
// 7, and ids beyond the last slot are ignored.
void fillRing(QList<qint32> &ring, QString text)
{
    int slot = 0;
    while (!text.isEmpty() && slot < ring.size()) {
        // Empty and repeated entries of a hand-edited setting are dropped.
        const qint32 id = wholeNumber(GetToken(text, QStringLiteral(","), true).toString());
        if (id != 0 && !ring.mid(0, slot).contains(id))
            ring[slot++] = id;
    }
}

// Leaves out the 0 of unused slots, so the text holds just real ids in ring order, and an unused
// ring gives an empty text.
QString joinRing(const QList<qint32> &ring)
{
    QStringList ids;
    for (qint32 id : ring)
        if (id != 0)
            ids << QString::number(id);
    return ids.join(u',');
}

} // namespace

QString MakeVersionText(int major, int minor, int revision)
{
    // Example: 5, 1, 7 gives "v5.01.007".
    return QStringLiteral("v%1.%2.%3")
        .arg(major)
        .arg(minor, 2, 10, QLatin1Char('0'))
        .arg(revision, 3, 10, QLatin1Char('0'));
}

QString ProgramVersionTextShort()
{
    const QStringList parts = QStringLiteral(TELLARON_VERSION).split(u'.');
    // A missing part counts as 0, so "5.1" is shown as "v5.01.000".
    auto part = [&](int i) { return i < parts.size() ? parts[i].toInt() : 0; };
    return MakeVersionText(part(0), part(1), part(2));
}

QString ProgramBuildDate()
{
    // __DATE__ pads a one-digit day with a second blank, which simplified() removes so that the
    // "d" pattern fits. The C locale is needed because the month names are English on every
    // system.
    const QDate date = QLocale::c().toDate(
        QString::fromLatin1(__DATE__).simplified(), QStringLiteral("MMM d yyyy"));
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

QString ProgramBuildComment()
{
#ifdef TELLARON_BUILD_COMMENT
    return QStringLiteral(TELLARON_BUILD_COMMENT);
#else
    return QString();
#endif
}

QString GetLanguageName(qint32)
{
    return QStringLiteral("DE,Deutsch");
}

QString LanguageLetterOf(const QString &languageCode)
{
    const QString code = languageCode.toUpper();
    if (code == u"EN")
        return QStringLiteral("E");
    if (code == u"FR")
        return QStringLiteral("F");
    if (code == u"IT")
        return QStringLiteral("I");
    if (code == u"ES")
        return QStringLiteral("S");
    return QStringLiteral("D");
}

void ReadToolTable()
{
    QList<ToolDefinition> tools;
    const qint32 count = std::max(
        0, wholeNumber(globalSetting(QString(), QStringLiteral("ToolCount"), QStringLiteral("0"))));
    // Sections count from 1, list entries from 0: section n becomes entry n - 1, as in
    // WriteToolTable.
    for (qint32 n = 1; n <= count; ++n) {
        const QString section = QStringLiteral("TOOLS%1").arg(n);
        ToolDefinition tool;
        tool.Name = globalSetting(section, QStringLiteral("Name"), QString());
        if (!tool.Name.isEmpty()) {
            tool.Command = globalSetting(section, QStringLiteral("Command"), QString());
            tool.Action = wholeNumber(
                globalSetting(section, QStringLiteral("Action"), QStringLiteral("0")));
            tool.ActionType = wholeNumber(
                globalSetting(section, QStringLiteral("ActionType"), QStringLiteral("0")));
            tool.ActionFilename
                = globalSetting(section, QStringLiteral("ActionFilename"), QString());
            tool.Workingdir = globalSetting(section, QStringLiteral("Workingdir"), QString());
        } else {
            // A section without a name still takes its place in the list, marked by Action -1.
            // Dropping it would shift the tools after it to other numbers at the next write.
            tool.Action = -1;
        }
        tools << tool;
    }
    // Assigned once complete, so a repeated read replaces the old table instead of adding to it.
    appContext().ToolDefinitions = tools;
}

void WriteToolTable()
{
    const QList<ToolDefinition> &tools = appContext().ToolDefinitions;
    SaveSetting(QString(), QStringLiteral("ToolCount"), QString::number(tools.size()), true);
    for (qsizetype n = 1; n <= tools.size(); ++n) {
        const ToolDefinition &tool = tools.at(n - 1);
        const QString section = QStringLiteral("TOOLS%1").arg(n);
        SaveTextSetting(section, QStringLiteral("Name"), tool.Name, true);
        SaveTextSetting(section, QStringLiteral("Command"), tool.Command, true);
        SaveSetting(section, QStringLiteral("Action"), QString::number(tool.Action), true);
        SaveSetting(section, QStringLiteral("ActionType"), QString::number(tool.ActionType), true);
        SaveTextSetting(section, QStringLiteral("ActionFilename"), tool.ActionFilename, true);
        SaveTextSetting(section, QStringLiteral("WorkingDir"), tool.Workingdir, true);
    }
}

void ReadUserSettings()
{
    // The options dialog's keys are read through its table (their one reader).
    options::ProgramSettingsStore store;
    options::ReadCurrentSettings(store);
    UserSettings &s = programGlobals().Settings;
    s.RezSearchType = userNumber("RezSearchType", "0");
    // Not read from the settings: each call puts it back to 1.
    programGlobals().PrintCopies = 1;
    s.EditSortModus = userNumber("EditSortModus", "0");
    // Just 0 and 1 are accepted; a stored 2 falls back to 0.
    if (s.EditSortModus < 0 || s.EditSortModus > 1)
        s.EditSortModus = 0;
    s.EditLastFPCounter = userNumber("EditLastFPCounter", "0");
    s.BackupReminder = userFlag("BackupReminder", "1");
}

void LoadRecentRings()
{
    ProgramGlobals &g = programGlobals();
    QString ring = userSetting(QStringLiteral("EditRing"), QStringLiteral("25"));
    // The first number of EditRing is the ring size, at least 20; GetToken removes it, so the ids
    // remain in the text. Example: "25,17,4" gives 25 slots starting with 17 and 4, while "10,17"
    // gives 20 slots. Both rings take this size, so it must be known before either is created.
    g.RingSize = std::max(20, wholeNumber(GetToken(ring, QStringLiteral(","), true).toString()));
    g.RecipeRing = QList<qint32>(g.RingSize, 0);
    g.MenuRing = QList<qint32>(g.RingSize, 0);
    fillRing(g.RecipeRing, ring);
    fillRing(g.MenuRing, userSetting(QStringLiteral("EditMenuRing"), QString()));
}

QString RecipeRingSettingText()
{
    const ProgramGlobals &g = programGlobals();
    const QString ids = joinRing(g.RecipeRing);
    // The size goes first, as LoadRecentRings expects; without ids there is no trailing comma.
    return QString::number(g.RingSize) + (ids.isEmpty() ? QString() : u',' + ids);
}

QString MenuRingSettingText()
{
    return joinRing(programGlobals().MenuRing);
}

void SaveRecentRings()
{
    SaveSetting(QString(), QStringLiteral("EditRing"), RecipeRingSettingText(), false);
    SaveSetting(QString(), QStringLiteral("EditMenuRing"), MenuRingSettingText(), false);
}

void LoadTextSnippets()
{
    const QString marker = LoadResText(1815);
    for (int n = 0; n < 10; ++n) {
        const QString value = userSetting(QStringLiteral("Floskel%1").arg(n), QString());
        // An unset snippet and one holding the marker, in upper or lower case, both end up empty.
        appContext().FloskelText[n]
            = value.compare(marker, Qt::CaseInsensitive) == 0 ? QString() : value;
    }
}

bool LoadUmlautExclusionList(const QString &programListPath)
{
    return options::LoadUmlautList(programListPath).newerDefaultKept;
}

bool CheckNewProgramVersion()
{
    const QString title = programGlobals().ProgramTitle;
    const QString key = QStringLiteral("ProgVersion");
    bool changed = false;
    const QString shared = GetSetting(QString(), key, QString(), true);
    // The shared value moves only forward, and an absent one is not created here.
    if (!shared.isEmpty() && CompareProgramVersions(shared, title) < 0) {
        SaveSetting(QString(), key, title, true);
        // The product name's 8 characters plus 4 more, so 12 in all. A shared update that differs
        // only after them does not count as a change by itself.
        const qsizetype head = kProduct.size() + 4;
        if (shared.left(head) != title.left(head))
            changed = true;
    }
    const QString personal = GetSetting(QString(), key, QString(), false);
    // Unlike the shared value, the personal one follows each difference, also to a lower version,
    // so the same user gets true once per title.
    if (personal != title) {
        changed = true;
        SaveSetting(QString(), key, title, false);
    }
    return changed;
}

std::optional<QString> OldBackupToOffer(const QString &databasePath, const QDate &today)
{
    const QString backup = databasePath + QStringLiteral(".BAK");
    const QFileInfo info(backup);
    if (databasePath.isEmpty() || !info.exists())
        return std::nullopt;
    // Midnight at the start of the day 61 days back; a backup written at that moment or later is
    // not offered.
    const QDateTime limit(today.addDays(-61), QTime(0, 0));
    if (info.lastModified() < limit)
        return backup;
    return std::nullopt;
}

std::optional<QString> ImportArgument(const QString &commandLine, const QStringList &arguments)
{
    // With the arguments one by one, the one after the switch is the file, whole.
    if (const auto after = ArgumentsAfterSwitch(arguments, QStringLiteral("/IMPORT"))) {
        // Once the switch is found here, the command line is no longer consulted, even if the file
        // is missing.
        if (after->isEmpty() || after->front().trimmed().isEmpty())
            return std::nullopt;
        return after->front();
    }
    // The blank belongs to the switch, so a longer word such as "/IMPORTS" does not match.
    static const QString kSwitch = QStringLiteral("/IMPORT ");
    // Search and cut in the same (trimmed) text, so leading blanks cannot shift the name.
    const QString text = commandLine.trimmed();
    const qsizetype at = text.indexOf(kSwitch, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    QString rest = text.mid(at + kSwitch.size()).trimmed();
    // An unquoted name ends at the first comma but may hold blanks: "/import a b.txt,c" gives "a
    // b.txt".
    const QString file = GetToken(rest, QStringLiteral(","), true).toString().trimmed();
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

bool HasSpecialSwitch(const QString &commandLine)
{
    // The added blanks let the switch match at either end of the line, while "/SPECIALS" does not.
    return (u' ' + commandLine.toUpper() + u' ').contains(QStringLiteral(" /SPECIAL "));
}

QString UserPanelText(const QString &windowsUser, const QString &loggedInUser)
{
    QString s = windowsUser.isEmpty() ? QStringLiteral("Kein Netzwerk")
                                      : QStringLiteral("Benutzer ") + windowsUser;
    if (!loggedInUser.isEmpty()) {
        // A login replaces "Kein Netzwerk" but follows a Windows user: A and B give " Benutzer A
        // [B] ", B alone gives " [B] ".
        if (windowsUser.isEmpty())
            s.clear();
        s = (s + QStringLiteral(" [") + loggedInUser + u']').trimmed();
    }
    return u' ' + s + u' ';
}

QString CookbookPanelTooltip(const QString &dataFolder)
{
    // Shows the last 34 characters, or the whole path if shorter.
    return QStringLiteral("Kochbuch in ...") + dataFolder.right(34);
}

QString SetupHelpFile()
{
    ProgramGlobals &g = programGlobals();
    // Cleared first, so a repeated call that finds no page leaves no old path behind.
    g.HelpAvailable = false;
    appContext().HelpFilePresent = false;
    appContext().HelpFilePath.clear();
    const QString path
        = ContentFilePath(database::ProgramFolder(), QStringLiteral("help/Tellaron.html"));
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    g.HelpAvailable = true;
    appContext().HelpFilePresent = true;
    appContext().HelpFilePath = path;
    return info.lastModified().date().toString(Qt::ISODate);
}

QString ManualPath()
{
    const QString path
        = ContentFilePath(database::ProgramFolder(), kProduct + QStringLiteral(".pdf"));
    return QFileInfo::exists(path) ? path : QString();
}

} // namespace shell
