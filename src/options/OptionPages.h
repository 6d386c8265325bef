// The rules of the options dialog that do not need a window: which pages a user may see and
// store, the stored forms of the text snippets and the import keywords, the tool menu places
// and activities with their codes, and the small checks of single fields.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

struct CurrentUser;
namespace dao {
class Database;
}

namespace options {

inline constexpr int kPageCount = 8;
inline constexpr int kGeneralPage = 1;
inline constexpr int kPrintPage = 2;
inline constexpr int kEditPage = 4;
inline constexpr int kToolsPage = 5;
inline constexpr int kImportPage = 6;
inline constexpr int kSnippetPage = 8;

// The general and tools pages are for supervisors (and everybody while nobody is logged in).
bool PageAllowed(int page, const CurrentUser &user);
// Whether Apply stores the page: open to the user and, in single-page mode, the allowed page.
bool PageStored(int page, int allowedPage, const CurrentUser &user);
// Help topic of a page (1 to 8); 0 outside.
qint32 PageHelpTopic(int page);

// Text snippets: "ALT-" n " - " and the text, or the marker for an empty snippet.
QString SnippetListEntry(int n, const QString &text);
// The list entry after a snippet was deleted.
QString DeletedSnippetListEntry(int n);
// Floskel0..9, an empty snippet as the marker text.
void SaveTextSnippets(const std::array<QString, 10> &snippets);

// Import keywords in their stored form: each in double quotes (a quote inside becomes '),
// joined by commas.
QString ImportSourceText(const QStringList &words);
// Stores ImportSource and reads the keywords back into appContext().ImportSourceWords.
void SaveImportSources(const QStringList &words);
// A typed keyword as the list takes it: trimmed, upper case.
QString ImportSourceWord(const QString &typed);

// The export line width as the box keeps it: outside 50 to 255 (or no number) "76".
QString BoundedExportBreak(const QString &text);

// A menu place or an activity of the tool editor: its code and the text number of its entry.
struct ToolChoice {
    qint32 code;
    qint32 textNumber;
};
const std::array<ToolChoice, 6> &ToolMenuChoices();
const std::array<ToolChoice, 18> &ToolActivityChoices();
// The stored activity value of the chosen entries: their bits combined, so an entry that covers
// two others adds nothing twice.
qint32 CombineActivities(const QList<qint32> &codes);
// An entry is shown chosen when every bit of its code is in the stored value.
bool ActivityChosen(qint32 stored, qint32 code);

// The help text of the tool editor's "Hilfe" button (macros of the command line).
QString ToolMacroHelpText();

// Recipes in the recycle bin; 0 when they cannot be counted.
qint32 RecycleBinCount(dao::Database &db);

} // namespace options
