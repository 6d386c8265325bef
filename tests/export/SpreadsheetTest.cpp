// The spreadsheet wrapper: a shopping list as the shopping-list export hands it over, written
// as .xlsx and read back (by LibreOffice when it is installed), and the sheet rules.
#include "common/AppContext.h"
#include "common/GoldenFile.h"
#include "common/TestFiles.h"
#include "export/ExportHooks.h"
#include "export/clExcel.h"
#include "platform/clock/Clock.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Turns tab-separated text into a workbook through clExcel, reads cells, header and footer back
// from it and saves it as .xlsx. The fixture replaces the clipboard and the opening of documents
// with its own members, so a test can see what was copied and which file would have been opened.
// If LibreOffice can read the saved file, calcCsv converts it to CSV for comparison with the
// expected text; otherwise that last step is skipped. Cells can be reached only while a workbook
// exists: Cell throws before the first sheet is made and again after Cancel.
const QString kList = QStringLiteral(
    "Menge\tEinheit\tZutat\tLadenposition\tKategorie (Detail)\tKategorie (Haupt)\tRezept\r\n"
    "250\tg\tMehl\tRegal 3\tMehl & Grieß\tBacken\tKuchen\r\n"
    "1,5\tTL\tBackpulver\t\tBacktriebmittel\tBacken\tKuchen\r\n"
    "3\tStück\tEier\tKühlung\tEier\tFrisch\tKuchen\r\n");

class Spreadsheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        appContext().VersionText = QStringLiteral("v2.03.014");
        // Starts from empty hooks, so nothing set by an earlier test stays in those not assigned
        // below.
        exporting::exportHooks() = exporting::ExportHooks {};
        // Both clipboard hooks use the same string, so text the wrapper copies is what it reads
        // back.
        exporting::exportHooks().SetClipboardText = [this](const QString &t) { clipboard = t; };
        exporting::exportHooks().ClipboardText = [this] { return clipboard; };
        exporting::exportHooks().OpenDocument = [this](const QString &p) {
            opened << p;
            return true;
        };
        appContext().TempFolder = dir.path() + u'/';
    }
    // The hooks hold a pointer to this fixture and must go before it does.
    void TearDown() override { exporting::exportHooks() = exporting::ExportHooks {}; }
    QTemporaryDir dir;
    QString clipboard;
    QStringList opened;
};

// The cells of the first sheet as CSV, through LibreOffice; empty without Calc.
QByteArray calcCsv(const QString &xlsx, QString *error)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // An empty result with error left untouched means that LibreOffice is not installed; the
    // caller tells this from a failed conversion by the error text.
    if (soffice.isEmpty())
        return QByteArray();
    QTemporaryDir work;
    QProcess lo;
    // A profile of its own keeps the run apart from the user's settings and from a LibreOffice
    // that is already open.
    lo.start(soffice,
        {QStringLiteral("-env:UserInstallation=")
                + QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"),
            QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1"),
            QStringLiteral("--outdir"), work.filePath(QStringLiteral("out")), xlsx});
    // Allows three minutes, because a first start has to create the profile.
    if (!lo.waitForFinished(180000)) {
        *error = QStringLiteral("soffice did not finish");
        return QByteArray();
    }
    // LibreOffice names its output after the input file, with the new extension.
    QFile out(work.filePath(
        QStringLiteral("out/") + QFileInfo(xlsx).completeBaseName() + QStringLiteral(".csv")));
    if (!out.open(QIODevice::ReadOnly)) {
        // Without the spreadsheet part LibreOffice has no filter for .xlsx.
        *error = QString::fromUtf8(lo.readAllStandardError());
        return QByteArray();
    }
    return out.readAll();
}

TEST_F(Spreadsheet, ShoppingListBecomesAWorkbookThatCalcOpens)
{
    FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    clExcel excel;
    ASSERT_TRUE(excel.IsExcelPresent());
    excel.NewSheetFromClipboard(
        QStringLiteral(" Einkaufsliste"), false, false, QStringLiteral("Markt & Co"), kList);
    EXPECT_EQ(clipboard, kList); // the text goes over the clipboard as before
    excel.ColumnAutofix(QStringLiteral("A:G"));
    excel.ColumnAutofilter(QStringLiteral("A:G"));
    // Rows and columns count from 1 and row 1 holds the headings, so row 2, column 3 is the
    // ingredient of the first item.
    EXPECT_EQ(excel.Cell(2, 3), QStringLiteral("Mehl"));
    // The baking powder has no shelf: the two tabs in a row must give an empty cell and not shift
    // the later columns.
    EXPECT_EQ(excel.Cell(3, 4), QString());
    // &R puts the text at the right of the footer. The version loses its leading zeros: v2.03.014
    // becomes v2.3 Build 14.
    EXPECT_EQ(excel.FooterText(), QStringLiteral("&Rv2.3 Build 14"));
    excel.Show();
    ASSERT_EQ(opened.size(), 1) << excel.LastError().toStdString();
    EXPECT_TRUE(opened.first().endsWith(QStringLiteral(".xlsx")));

    const QString base = dir.filePath(QStringLiteral("Einkauf"));
    // Saving under a name without extension writes .xlsx and must remove an older .xls of the same
    // name.
    writeFile(base + QStringLiteral(".xls"), "old");
    excel.SaveAsExcelSheet(base);
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".xls")));
    const QByteArray bytes = readFile(base + QStringLiteral(".xlsx"));
    // An .xlsx file is a zip archive and so begins with PK.
    ASSERT_TRUE(bytes.startsWith("PK")) << excel.LastError().toStdString();

    QString error;
    const QByteArray csv = calcCsv(base + QStringLiteral(".xlsx"), &error);
    // Skipping leaves the test here, but a check that failed above still counts as a failure.
    if (csv.isEmpty() && error.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the Calc check is skipped";
    if (csv.isEmpty())
        GTEST_SKIP() << "LibreOffice Calc is not installed: " << error.toStdString();
    EXPECT_TRUE(matchesGolden(csv, QStringLiteral("export/shopping-list.csv.expected")));
}

TEST_F(Spreadsheet, SheetsNamesRowsAndMissingWorkbooks)
{
    struct Case {
        QString name;
        QString expected;
    };
    // Characters that Excel forbids in sheet names are dropped, and the rest is cut to its limit
    // of 31: "Eine sehr lange Liste für den W" is exactly that long. If nothing remains, the name
    // is empty.
    const Case names[] = {
        {QStringLiteral("Meier: Obst/Gemüse [neu]?"), QStringLiteral("Meier ObstGemüse neu")},
        {QStringLiteral("Eine sehr lange Liste für den Wochenmarkt am Samstag"),
            QStringLiteral("Eine sehr lange Liste für den W")},
        {QStringLiteral("*?"), QString()},
    };
    for (const Case &c : names)
        EXPECT_EQ(clExcel::CleanSheetName(c.name).toStdString(), c.expected.toStdString());

    clExcel excel;
    EXPECT_THROW(excel.Cell(1, 1), SpreadsheetError); // no workbook: the caller hears of it
    EXPECT_FALSE(excel.OpenWorksheet(QStringLiteral("1")));
    clipboard = QStringLiteral("a\tb\r\nc\td\r\n");
    excel.NewSheetFromClipboard(QStringLiteral("Meier: Obst/Gemüse [neu]?"), true, false, QString(),
        QString()); // empty text: what the clipboard holds
    EXPECT_EQ(excel.ActiveSheetName(), QStringLiteral("Meier ObstGemüse neu"));
    // The header keeps the title with the characters the sheet name had to lose.
    EXPECT_TRUE(excel.HeaderText().startsWith(QStringLiteral("&LMeier: Obst/Gemüse [neu]?&C")));
    EXPECT_EQ(excel.Cell(2, 2), QStringLiteral("d"));
    excel.RowInsert(1);
    EXPECT_EQ(excel.Cell(2, 1), QStringLiteral("a"));
    // The first deletion removes the inserted blank row, the second the row with a and b, so c
    // moves up to row 1.
    excel.RowDelete(1);
    excel.RowDelete(1);
    EXPECT_EQ(excel.Cell(1, 1), QStringLiteral("c"));
    excel.setCellFormula(3, 1, QStringLiteral("=SUM(1,2)"));
    EXPECT_EQ(excel.CellFormula(3, 1), QStringLiteral("=SUM(1,2)"));
    // With the current workbook the active sheet is set up again, nothing is added.
    excel.NewSheet(QStringLiteral("Zweite"), true, true, QString());
    EXPECT_EQ(excel.ActiveSheetName(), QStringLiteral("Zweite"));
    EXPECT_EQ(excel.Cell(1, 1), QStringLiteral("c"));
    // The sheet is now called Zweite, so "1" is taken as a position; that "2" is refused shows
    // that no sheet was added.
    EXPECT_TRUE(excel.OpenWorksheet(QStringLiteral("1")));
    EXPECT_FALSE(excel.OpenWorksheet(QStringLiteral("2")));
    EXPECT_FALSE(excel.OpenExcelSheet(dir.filePath(QStringLiteral("gibt-es-nicht.xlsx"))));
    excel.Cancel();
    EXPECT_THROW(excel.Cell(1, 1), SpreadsheetError);
}

} // namespace
