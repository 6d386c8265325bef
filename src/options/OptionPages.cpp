/*
 * Holds the rules behind the options pages, apart from the widgets: which pages a user may use and
 * store, how snippets and import words become stored text, and how tool activities pack into one
 * number. Saving goes to the settings, while the recycle bin count is read from the database
 * handed in. Apart from constant tables, no state is kept here.
 */
#include "options/OptionPages.h"

#include "common/AppContext.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/Settings.h"
#include "common/TextHelpers.h"
#include "common/UserRights.h"
#include "platform/dao/Dao.h"

namespace options {

// An empty user name counts as unrestricted; otherwise these two pages need the supervisor flag,
// while the others only need a valid number.
bool PageAllowed(int page, const CurrentUser &user)
{
    if (page == kGeneralPage || page == kToolsPage)
        return user.TellaronUser.isEmpty() || (user.TellaronUserFlag & rights::Supervisor) != 0;
    return page >= 1 && page <= kPageCount;
}

// allowedPage 0 means no restriction; 3 lets only page 3 be stored, and the user's rights still
// apply.
bool PageStored(int page, int allowedPage, const CurrentUser &user)
{
    return (allowedPage == 0 || allowedPage == page) && PageAllowed(page, user);
}

qint32 PageHelpTopic(int page)
{
    // Indexed by page minus one: page 2 gives 2025, while page 0 or one past the end gives 0.
    static const qint32 topics[kPageCount] = {538, 2025, 540, 541, 542, 537, 543, 544};
    return page >= 1 && page <= kPageCount ? topics[page - 1] : 0;
}

QString SnippetListEntry(int n, const QString &text)
{
    return LoadResText(1134) + QString::number(n) + QStringLiteral(" - ")
        + (text.isEmpty() ? LoadResText(1815) : text);
}

QString DeletedSnippetListEntry(int n)
{
    return LoadResText(1105) + QString::number(n) + LoadResText(1106);
}

void SaveTextSnippets(const std::array<QString, 10> &snippets)
{
    // An empty snippet is stored as the marker that SnippetListEntry() shows for it, under the
    // keys Floskel0 to Floskel9.
    const QString marker = LoadResText(1815);
    for (int n = 0; n < 10; ++n)
        SaveTextSetting(QString(), QStringLiteral("Floskel%1").arg(n),
            snippets[n].isEmpty() ? marker : snippets[n], false);
}

QString ImportSourceText(const QStringList &words)
{
    QStringList quoted;
    // The loop takes a copy because replace() changes the word. Inner double quotes become single
    // ones, so they cannot end the quoted item: a and b"c give "a","b'c".
    for (QString word : words)
        quoted << u'"' + word.replace(u'"', u'\'') + u'"';
    return quoted.join(u',');
}

void SaveImportSources(const QStringList &words)
{
    SaveSetting(QString(), QStringLiteral("ImportSource"), ImportSourceText(words), true);
    LoadImportSourceWords();
}

QString ImportSourceWord(const QString &typed)
{
    return typed.trimmed().toUpper();
}

QString BoundedExportBreak(const QString &text)
{
    // 50 and 255 are still accepted and the typed text is returned as it is; 49, 256 or text read
    // as 0 gives 76.
    const double value = Val(text);
    return value < 50 || value > 255 ? QStringLiteral("76") : text;
}

const std::array<ToolChoice, 6> &ToolMenuChoices()
{
    static const std::array<ToolChoice, 6> choices
        = {{{1, 1135}, {2, 1136}, {3, 1137}, {4, 1138}, {5, 1139}, {6, 1140}}};
    return choices;
}

const std::array<ToolChoice, 18> &ToolActivityChoices()
{
    // Each code is a single bit except 196608, which is 65536 + 131072 and so stands for both.
    static const std::array<ToolChoice, 18> choices
        = {{{1, 1141}, {2, 1142}, {4, 1143}, {8, 1144}, {16, 1145}, {32, 1146}, {128, 1147},
            {256, 1148}, {512, 1149}, {1024, 1150}, {2048, 1151}, {4096, 1152}, {8192, 1153},
            {16384, 1154}, {65536, 1156}, {131072, 1157}, {196608, 1158}, {262144, 1159}}};
    return choices;
}

qint32 CombineActivities(const QList<qint32> &codes)
{
    // OR instead of addition keeps duplicates harmless: 1, 4 and 4 give 5. An empty list gives 0.
    qint32 value = 0;
    for (qint32 code : codes)
        value |= code;
    return value;
}

bool ActivityChosen(qint32 stored, qint32 code)
{
    // The whole code must be set: stored 65536 does not choose 196608, but stored 196608 also
    // chooses 65536 and 131072. Without the first test, code 0 would match every stored value.
    return code != 0 && (stored & code) == code;
}

QString ToolMacroHelpText()
{
    // Adjacent literals without a comma form one line; an empty entry becomes a blank line.
    static const char16_t *const lines[] = {
        u"Makros, die bei Kommando und Dateiname eingesetzt werden können:",
        u"&db  - Name der aktuellen Datenbank",
        u"&kb  - Name des aktuellen Kochbuches",
        u"&kbi - Index des aktuellen Kochbuches",
        u"&fil - Dateiname, der vorher ausgewählt werden soll",
        u"&clp - temp.Dateiname mit Inhalt der Zwischenablage/des Editors",
        u"&tmp - temp.Dateiname, der vom externen Programm verwendet werden kann",
        u"~    - Dateiname ohne Erweiterung, z.B. &~clp oder &~fil",
        u"Grundsätzlich können alle \"Environment\"-Variablen eingefügt werden mit:",
        u"%variable%, also z.B. %temp% für das Verzeichnis der temporären Dateien",
        u"",
        u"Wird auf ein Verzeichnis hingewiesen, welches Leerzeichen enthält, so ist das "
        u"Verzeichnis und oder der Dateiname mit doppelten Anführungszeichen einzuschliessen.",
        u"Beispiel: \"/opt/mein externes Programm/tool\"",
        u"",
        u"Der \"Dateiname für Aktivität\" beschreibt die Datei, die normalerweise durch das "
        u"externe Programm verändert oder erstellt wurde und DANACH und/oder DAVOR Aktivitäten "
        u"durch Tellaron unterzogen werden soll.",
        u"Beispiel: Das externe Tool verarbeitet eine auszuwählende Datei (&fil) und erstellt "
        u"danach eine Datei, welche ersatzweise die Dateierweiterung .tmp bekommt. Diese Datei "
        u"soll importiert werden.",
        u"Die Befehlszeile enthält nun u.a. \"&fil\", der Dateiname für Aktivität enthält "
        u"\"&~fil.tmp\".",
        u"Beispiel 2: Das externe Tool erstellt eine Datei xyz.tmp im Temp-Verzeichnis, welche "
        u"importiert werden soll.",
        u"Der Dateiname für Aktivität enthält: \"%temp%/xyz.tmp\".",
    };
    QStringList text;
    for (const char16_t *line : lines)
        text << QString::fromUtf16(line);
    return text.join(u'\n');
}

qint32 RecycleBinCount(dao::Database &db)
{
    try {
        // Forward-only and read-only suffice, as just one row with one number is read.
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE FlagDeleted<>0"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        const qint32 count = rs->EOF() ? 0 : rs->Fields(0).Value().toInt();
        rs->Close();
        return count;
    } catch (const dao::Error &) {
        // The button only offers emptying; a count that cannot be read offers nothing.
        return 0;
    }
}

} // namespace options
