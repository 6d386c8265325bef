/*
 * Keeps the eight rows of the first-steps checklist and turns facts about the installation into
 * their state. The constructor sets texts, captions, remarks and actions; ChecklistInputs then
 * carries what GatherChecklistInputs found into Update, which changes rows 0 to 2 and row 7 and
 * leaves rows 3 to 6 as built. PrintChecklist reads the same rows, so its update callback has to
 * bring them up to date before the first row is printed.
 */
#include "shell/Checklist.h"

#include "common/PrintHelpers.h"
#include "common/ProgramGlobals.h"
#include "common/RecordHelpers.h"
#include "common/ResText.h"
#include "common/TextHelpers.h"
#include "database/DataFolder.h"
#include "database/RecentDatabases.h"
#include "shell/ShellGlobals.h"

#include <QDir>
#include <QFileInfo>

namespace shell {

namespace {

// Tellaron has no web pages of its own yet: the rows that would open one stay unoffered
// until an address is known (https only).
const QString kSampleDataAddress;
const QString kRecipeClubAddress;
const QString kNewsletterAddress;
const QString kBlogAddress;

const QString kUpdateRemark = QStringLiteral("VIa automatischem Programm-Update");
const QString kInfoFileText = QStringLiteral("Aktuelle Info-Datei anschauen (readme.doc)");

} // namespace

Checklist::Checklist()
{
    // The values follow the member order of ChecklistRow: text, caption, tooltip, action, offered.
    // Where a list stops after the action, offered keeps its default of true; the rows with an
    // address derive it from whether that address is empty.
    rows[0] = {LoadResText(931), LoadResText(922), kSampleDataAddress, ChecklistAction::OpenAddress,
        !kSampleDataAddress.isEmpty()};
    rows[1] = {LoadResText(930), LoadResText(920), kUpdateRemark, ChecklistAction::SoftwareUpdate};
    rows[2] = {LoadResText(929), LoadResText(918), kUpdateRemark, ChecklistAction::SoftwareUpdate};
    rows[3] = {LoadResText(928), LoadResText(916), kRecipeClubAddress, ChecklistAction::OpenAddress,
        !kRecipeClubAddress.isEmpty()};
    rows[4] = {LoadResText(926), LoadResText(914), LoadResText(915), ChecklistAction::VersionCheck};
    rows[5] = {LoadResText(925), LoadResText(912), kNewsletterAddress, ChecklistAction::Newsletter,
        !kNewsletterAddress.isEmpty()};
    rows[6] = {LoadResText(924), LoadResText(910), kBlogAddress, ChecklistAction::OpenAddress,
        !kBlogAddress.isEmpty()};
    // Tellaron ships no "README.DOC"; the row appears only when one is there.
    rows[7] = {kInfoFileText, QStringLiteral("Readme.doc"), kBlogAddress, ChecklistAction::InfoFile,
        false};
    m_infoBaseText = kInfoFileText;
}

// A row that is not offered still gets its open and enabled flags but is left out of the count, so
// the result can be lower than the number of rows marked open.
int Checklist::Update(const ChecklistInputs &inputs)
{
    int open = 0;
    rows[0].open = inputs.recipeCount == 0 && !inputs.recentDatabaseExists;
    rows[1].open = !inputs.helpAvailable;
    rows[2].open = inputs.manualMissing;
    for (int i = 0; i <= 2; ++i) {
        ChecklistRow &row = rows[i];
        row.enabled = row.open;
        if (!row.open || !row.offered)
            continue;
        // Row 0 counts in every language. With languageNo 1, missing help and a missing manual
        // still leave rows 1 and 2 open and enabled, but add nothing to the result.
        if (i == 0 || inputs.languageNo == 0)
            ++open;
    }
    ChecklistRow &info = rows[7];
    const QFileInfo file(inputs.infoFilePath);
    info.offered = !inputs.infoFilePath.isEmpty() && file.exists();
    info.enabled = info.offered;
    // Starting again from the undated text keeps a repeated call from appending a second date.
    info.text = m_infoBaseText;
    if (info.offered)
        info.text += QStringLiteral(" vom ") + ShortDateText(file.lastModified().date());
    return open;
}

ChecklistInputs GatherChecklistInputs(dao::Database *db)
{
    ChecklistInputs in;
    in.recipeCount = db ? CountRecipes(*db, 0) : 0;
    // One existing file among the recent databases is enough to close row 0, even when no recipes
    // were counted.
    for (const QString &path : database::RecentDatabases())
        if (QFileInfo::exists(path))
            in.recentDatabaseExists = true;
    // Has to run before HelpAvailable is read, as it refreshes that flag.
    SetupHelpFile();
    in.helpAvailable = programGlobals().HelpAvailable;
    in.manualMissing = ManualPath().isEmpty();
    in.languageNo = programGlobals().LanguageNo;
    const QString readme = QDir(database::ProgramFolder()).filePath(QStringLiteral("README.DOC"));
    if (QFileInfo::exists(readme))
        in.infoFilePath = readme;
    return in;
}

bool PrintChecklist(
    printing::PrintCanvas &printer, Checklist &checklist, const std::function<int()> &update)
{
    PrintPageHeader(printer, LoadResText(940), printing::vbPRORPortrait, LoadResText(944));
    if (!printer.ok())
        return false;
    const qint32 right = qint32(printer.ScaleWidth()) - 1024;
    // Takes its text by value because the loop lets PrinterPrintWrapped use the string up piece by
    // piece; the row's own text stays whole. The loop ends once nothing is left to print.
    const auto wrapped = [&](QString text) {
        printer.SetCurrentX(512);
        while (!text.isEmpty())
            PrinterPrintWrapped(printer, text, 512, right);
    };
    const auto separator = [&] {
        const double y = printer.CurrentY();
        printer.Line(512, y, right, y);
        printer.Print(QString());
    };

    printer.SetFontName(QStringLiteral("Arial"));
    printer.SetFontSize(12);
    wrapped(LoadResText(932) + QStringLiteral("\r\n\r\n") + LoadResText(945));
    printer.Print(QString());
    printer.Print(QString());

    printer.SetFontSize(14);
    printer.SetFontBold(true);
    printer.SetCurrentX(512);
    // The rows are read only after this call, which is expected to run Update on the same
    // checklist. Its count alone chooses between the line that all is done and the list of rows.
    const int open = update();
    if (open == 0) {
        printer.Print(LoadResText(946));
    } else {
        printer.Print(LoadResText(947));
        printer.SetFontBold(false);
        PrinterHalfLine(printer);
        for (int i = 0; i <= 2; ++i) {
            const ChecklistRow &row = checklist.rows[i];
            // Update sets enabled equal to open for these rows, so this picks the open ones,
            // including rows 1 and 2 when the language keeps them out of the count.
            if (!row.offered || !row.enabled)
                continue;
            printer.SetFontSize(12);
            wrapped(row.text);
            printer.Print(QString());
            PrinterHalfLine(printer);
            printer.SetFontSize(10);
            wrapped(LoadResText(948) + row.tooltip);
            printer.Print(QString());
            separator();
        }
    }

    printer.SetFontName(QStringLiteral("Arial"));
    printer.SetFontSize(14);
    printer.SetFontBold(true);
    printer.SetCurrentX(512);
    PrinterHalfLine(printer);
    printer.Print(LoadResText(949));
    printer.SetFontBold(false);
    PrinterHalfLine(printer);
    for (int i = 3; i <= 6; ++i) {
        const ChecklistRow &row = checklist.rows[i];
        if (!row.offered)
            continue;
        printer.SetFontSize(12);
        wrapped(row.text);
        printer.Print(QString());
        PrinterHalfLine(printer);
        printer.SetFontSize(10);
        QString address = row.tooltip;
        // Only a tooltip that starts with "http" in any case gets the lead-in; a plain remark such
        // as the one of row 4 is printed as it stands.
        if (address.left(4).toUpper() == u"HTTP")
            address = QStringLiteral("Web-Adresse für diese Aktivität: ") + address;
        wrapped(address);
        printer.Print(QString());
        separator();
    }
    printer.SetFontSize(12);
    PrintPageFrame(printer, -4, false);
    return true;
}

} // namespace shell
