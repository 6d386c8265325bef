// The spreadsheet wrapper: turns a tab-separated text into a worksheet with a page setup,
// column widths and an autofilter, and shows it to the user. There is no spreadsheet program
// to drive, so the wrapper keeps its workbooks itself and writes them as real .xlsx files
// (libxlsxwriter); showing one opens the written file with the desktop's program.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

// The error of a member whose errors reach the caller (a cell call without a workbook).
class SpreadsheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class clExcel {
public:
    clExcel();
    ~clExcel();
    clExcel(const clExcel &) = delete;
    clExcel &operator=(const clExcel &) = delete;

    bool IsExcelPresent() const { return m_present; }
    // Reading workbooks needs a spreadsheet program; these answer false (nothing opened).
    bool OpenExcelSheet(const QString &path);
    bool OpenExcelTemplateSheet(const QString &templatePath);
    // The sheet by number (1 = the first) when the text is a number, else by name.
    bool OpenWorksheet(const QString &sheet);
    void CloseExcelsheet();
    QString Cell(qint32 row, qint32 column) const;
    void setCell(qint32 row, qint32 column, const QString &text);
    // A text that is never read as a formula or number, whatever it starts with.
    void setCellText(qint32 row, qint32 column, const QString &text);
    QString CellFormula(qint32 row, qint32 column) const;
    void setCellFormula(qint32 row, qint32 column, const QString &text);
    // Writes the active workbook to the file it was saved as last.
    void SaveExcelSheet();
    // Writes the active workbook as path + ".xlsx"; a former path + ".xls" is deleted first.
    void SaveAsExcelSheet(const QString &pathWithoutExtension);
    // Writes the active workbook to a temporary file and opens it with the desktop's program.
    // Without such a program the user is asked where to keep it; LastError then says where it
    // is (or that it was not kept).
    void Show();
    void NewSheetFromClipboard(const QString &sheetName, bool portrait, bool useCurrentWorkbook,
        const QString &headerText, const QString &text);
    void NewSheet(const QString &sheetName, bool portrait, bool useCurrentWorkbook,
        const QString &headerText);
    void RowDelete(qint32 row);
    void RowInsert(qint32 row);
    // Closes the active workbook without saving.
    void Cancel();
    void ColumnAutofix(const QString &columns);
    void ColumnAutofilter(const QString &range);

    // ---- what the stand-in adds ----
    // The sheet name with ":\/?*[]" removed, cut to 31 characters.
    static QString CleanSheetName(const QString &name);
    // The last file written (SaveAs, Save or Show); the reason when writing failed.
    QString LastFile() const { return m_lastFile; }
    QString LastError() const { return m_lastError; }
    // The page texts of the active sheet, as set by NewSheet ("&L", "&C", "&R" parts).
    QString HeaderText() const;
    QString FooterText() const;
    QString ActiveSheetName() const;

    struct Sheet;
    struct Workbook;

private:
    Workbook &workbook() const;
    Sheet &sheet() const;
    bool write(const Workbook &book, const QString &path);
    void paste(const QString &text);

    bool m_present = true;
    QList<std::shared_ptr<Workbook>> m_books;
    QString m_lastFile;
    QString m_lastError;
};
