// The checklist of first steps after an installation (second tab of the start page): which
// rows are still open, and its printout through the print canvas.
#pragma once

#include <QString>
#include <array>
#include <functional>

namespace dao {
class Database;
}
namespace printing {
class PrintCanvas;
}

namespace shell {

enum class ChecklistAction {
    OpenAddress, // the row's address in the browser
    SoftwareUpdate, // the software update window
    VersionCheck, // the help menu's version check
    Newsletter, // the help menu's newsletter command
    InfoFile, // the help menu's information file
};

struct ChecklistRow {
    QString text; // current text (row 7 gets its file date)
    QString caption; // button caption
    QString tooltip; // web address or remark
    ChecklistAction action = ChecklistAction::OpenAddress;
    // Rows that lead to a web page of ours without a known address, or to a file Tellaron
    // does not ship, are not offered: they are neither shown, counted nor printed.
    bool offered = true;
    bool open = false; // rows 0 to 2: the step is still to do
    bool enabled = true; // text (and for row 7 mark and button) usable
};

// What the evaluation looks at; GatherChecklistInputs reads it from the running program.
struct ChecklistInputs {
    qint32 recipeCount = 0; // neither deleted nor templates
    bool recentDatabaseExists = false;
    bool helpAvailable = false;
    bool manualMissing = true;
    qint32 languageNo = 0;
    QString infoFilePath; // "README.DOC" in the program folder; empty when missing
};

class Checklist {
public:
    static constexpr int kRows = 8;
    Checklist();

    // Evaluates rows 0, 1, 2 and 7 and returns the number of open offered rows; rows 1 and 2
    // count only for language 0.
    int Update(const ChecklistInputs &inputs);

    std::array<ChecklistRow, kRows> rows;

private:
    QString m_infoBaseText;
};

// Recipes of the work database (none without one), the recent databases that still exist,
// the help pages (refreshing HelpAvailable), the manual, the language and the info file.
ChecklistInputs GatherChecklistInputs(dao::Database *db);

// Prints the checklist on one page: header, introduction, the open rows 0 to 2 with their
// addresses (or the line that all is done), the further offers of rows 3 to 6 and the page
// foot. update evaluates the rows first, as the printout shows the current state. False
// when the page head could not be printed.
bool PrintChecklist(
    printing::PrintCanvas &printer, Checklist &checklist, const std::function<int()> &update);

} // namespace shell
