#include "export/clExcel.h"

#include "common/AppContext.h"
#include "common/FileErrors.h"
#include "common/TextHelpers.h"
#include "export/ExportHooks.h"
#include "platform/clock/Clock.h"
#include "platform/interaction/Interaction.h"
#include "platform/shellexec/ShellExec.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <QUrl>
#include <xlsxwriter.h>

struct clExcel::Sheet {
    QString Name;
    bool Portrait = true;
    QString LeftHeader, CenterHeader, RightHeader, RightFooter;
    QMap<qint32, QMap<qint32, QString>> Rows; // row -> column -> value or "=formula"
    QMap<qint32, QSet<qint32>> Literal; // row -> columns whose value is plain text
    QString AutofitColumns; // "A:G"
    QString Autofilter; // "A:G" or "A1:G20"
};

struct clExcel::Workbook {
    QList<Sheet> Sheets;
    qsizetype Active = 0;
    QString Path; // where it was saved last
};

namespace {

// "A" -> 0, "AB" -> 27; -1 when there are no letters.
int columnIndex(const QString &letters)
{
    int n = 0;
    bool any = false;
    for (QChar c : letters) {
        if (!c.isLetter())
            break;
        n = n * 26 + (c.toUpper().unicode() - u'A' + 1);
        any = true;
    }
    return any ? n - 1 : -1;
}

// "A1:G20" or "A:G" -> first/last row and column (rows -1 when not given).
bool parseRange(const QString &range, int &r1, int &c1, int &r2, int &c2)
{
    static const QRegularExpression re(QStringLiteral("^([A-Za-z]+)(\\d*):([A-Za-z]+)(\\d*)$"));
    const auto m = re.match(range.trimmed());
    if (!m.hasMatch())
        return false;
    c1 = columnIndex(m.captured(1));
    c2 = columnIndex(m.captured(3));
    r1 = m.captured(2).isEmpty() ? -1 : m.captured(2).toInt() - 1;
    r2 = m.captured(4).isEmpty() ? -1 : m.captured(4).toInt() - 1;
    return c1 >= 0 && c2 >= c1;
}

// Header and footer texts take "&" as a code: a literal one is doubled.
QByteArray pageText(const QString &text)
{
    return QString(text).replace(u'&', QStringLiteral("&&")).toUtf8();
}

// "v1.02.003" -> "v1.2 Build 3".
QString versionFooter()
{
    QString v = appContext().VersionText;
    if (v.startsWith(u'v') || v.startsWith(u'V'))
        v.remove(0, 1);
    const QStringList parts = v.split(u'.');
    const auto number = [&](int i) { return i < parts.size() ? parts.at(i).toInt() : 0; };
    return QStringLiteral("v%1.%2 Build %3").arg(number(0)).arg(number(1)).arg(number(2));
}

// A pasted cell that is a plain number (German or C notation) becomes a number.
bool asNumber(const QString &text, double &value)
{
    static const QRegularExpression plain(QStringLiteral("^-?\\d{1,15}([.,]\\d+)?$"));
    if (!plain.match(text).hasMatch())
        return false;
    bool ok = false;
    value = QString(text).replace(u',', u'.').toDouble(&ok);
    return ok;
}

// A formula that only shows a text (="text", no quote inside): its result is that text.
bool textFormula(const QString &formula, QString &text)
{
    if (formula.size() < 3 || !formula.startsWith(QStringLiteral("=\"")) || !formula.endsWith(u'"'))
        return false;
    text = formula.mid(2, formula.size() - 3);
    return !text.contains(u'"');
}

} // namespace

clExcel::clExcel() = default;
clExcel::~clExcel() = default;

clExcel::Workbook &clExcel::workbook() const
{
    if (m_books.isEmpty())
        throw SpreadsheetError("Es ist keine Arbeitsmappe geöffnet.");
    return *m_books.last();
}

clExcel::Sheet &clExcel::sheet() const
{
    Workbook &book = workbook();
    if (book.Sheets.isEmpty())
        throw SpreadsheetError("Die Arbeitsmappe hat kein Tabellenblatt.");
    return book.Sheets[book.Active];
}

bool clExcel::OpenExcelSheet(const QString &path)
{
    Q_UNUSED(path);
    return false;
}

bool clExcel::OpenExcelTemplateSheet(const QString &templatePath)
{
    Q_UNUSED(templatePath);
    return false;
}

bool clExcel::OpenWorksheet(const QString &name)
{
    if (m_books.isEmpty())
        return false;
    Workbook &book = *m_books.last();
    bool numeric = false;
    const int index = name.trimmed().toInt(&numeric);
    if (numeric) {
        if (index < 1 || index > book.Sheets.size())
            return false;
        book.Active = index - 1;
        return true;
    }
    for (qsizetype i = 0; i < book.Sheets.size(); ++i) {
        if (book.Sheets.at(i).Name.compare(name, Qt::CaseInsensitive) == 0) {
            book.Active = i;
            return true;
        }
    }
    return false;
}

void clExcel::CloseExcelsheet()
{
    if (!m_books.isEmpty())
        m_books.removeLast();
}

QString clExcel::Cell(qint32 row, qint32 column) const
{
    const Sheet &s = sheet();
    const QString v = s.Rows.value(row).value(column);
    return v.startsWith(u'=') && !s.Literal.value(row).contains(column) ? QString() : v;
}

void clExcel::setCell(qint32 row, qint32 column, const QString &text)
{
    if (row < 1 || column < 1)
        throw SpreadsheetError("Ungültige Zelle.");
    Sheet &s = sheet();
    s.Rows[row][column] = text;
    if (s.Literal.contains(row))
        s.Literal[row].remove(column);
}

void clExcel::setCellText(qint32 row, qint32 column, const QString &text)
{
    setCell(row, column, text);
    sheet().Literal[row].insert(column);
}

QString clExcel::CellFormula(qint32 row, qint32 column) const
{
    return sheet().Rows.value(row).value(column);
}

void clExcel::setCellFormula(qint32 row, qint32 column, const QString &text)
{
    setCell(row, column, text);
}

// The library's English error texts, in the user's words.
static QString workbookErrorText(lxw_error error, const QString &path)
{
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("Es ist nicht genug Arbeitsspeicher frei.");
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        if (DiskIsFull(path))
            return QStringLiteral("Der Datenträger ist voll.");
        return error == LXW_ERROR_CREATING_XLSX_FILE
            ? QStringLiteral("Die Datei kann nicht angelegt werden (Berechtigung oder Pfad "
                             "prüfen).")
            : QStringLiteral("Beim Schreiben der Datei ist ein Fehler aufgetreten (Datenträger "
                             "voll oder nicht beschreibbar?).");
    case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED:
    case LXW_ERROR_INVALID_SHEETNAME_CHARACTER:
    case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE:
    case LXW_ERROR_SHEETNAME_ALREADY_USED:
        return QStringLiteral("Ein Tabellenblatt hat einen ungültigen Namen.");
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
    case LXW_ERROR_32_STRING_LENGTH_EXCEEDED:
    case LXW_ERROR_128_STRING_LENGTH_EXCEEDED:
    case LXW_ERROR_255_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("Ein Text ist für eine Tabellenzelle zu lang.");
    default:
        return QStringLiteral("Interner Fehler %1 beim Erstellen der Arbeitsmappe.")
            .arg(int(error));
    }
}

bool clExcel::write(const Workbook &book, const QString &path)
{
    m_lastError.clear();
    // Written beside the target first, so a failed write leaves the old file.
    const QString temp = path + QStringLiteral(".part");
    lxw_workbook *wb = workbook_new(QFile::encodeName(temp).constData());
    if (!wb) {
        m_lastError = QStringLiteral("Die Datei %1 kann nicht angelegt werden.")
                          .arg(QDir::toNativeSeparators(path));
        return false;
    }
    QStringList used;
    for (const Sheet &s : book.Sheets) {
        // A name the format refuses (empty, twice) gets a numbered one; the sheet still shows.
        QString name = s.Name;
        if (name.isEmpty() || used.contains(name, Qt::CaseInsensitive))
            name = QStringLiteral("Tabelle%1").arg(used.size() + 1);
        used << name;
        lxw_worksheet *ws = workbook_add_worksheet(wb, name.toUtf8().constData());
        if (!ws)
            ws = workbook_add_worksheet(wb, nullptr);
        if (s.Portrait)
            worksheet_set_portrait(ws);
        else
            worksheet_set_landscape(ws);
        const QByteArray header = "&L" + pageText(s.LeftHeader) + "&C" + pageText(s.CenterHeader)
            + "&R" + pageText(s.RightHeader);
        worksheet_set_header(ws, header.constData());
        const QByteArray footer = "&R" + pageText(s.RightFooter);
        worksheet_set_footer(ws, footer.constData());
        QMap<int, qsizetype> widths;
        qint32 lastRow = 0;
        for (auto r = s.Rows.cbegin(); r != s.Rows.cend(); ++r) {
            lastRow = qMax(lastRow, r.key());
            for (auto c = r->cbegin(); c != r->cend(); ++c) {
                const lxw_row_t row = lxw_row_t(r.key() - 1);
                const lxw_col_t col = lxw_col_t(c.key() - 1);
                const QString &v = c.value();
                double number = 0;
                QString shown;
                if (s.Literal.value(r.key()).contains(c.key()))
                    worksheet_write_string(ws, row, col, v.toUtf8().constData(), nullptr);
                else if (textFormula(v, shown))
                    // Programs that do not calculate on opening show the stored result.
                    worksheet_write_formula_str(
                        ws, row, col, v.toUtf8().constData(), nullptr, shown.toUtf8().constData());
                else if (v.startsWith(u'='))
                    worksheet_write_formula(ws, row, col, v.toUtf8().constData(), nullptr);
                else if (asNumber(v, number))
                    worksheet_write_number(ws, row, col, number, nullptr);
                else
                    worksheet_write_string(ws, row, col, v.toUtf8().constData(), nullptr);
                widths[c.key() - 1] = qMax(widths.value(c.key() - 1), v.size());
            }
        }
        int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
        if (!s.AutofitColumns.isEmpty() && parseRange(s.AutofitColumns, r1, c1, r2, c2))
            for (int c = c1; c <= c2; ++c)
                worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c),
                    qBound<double>(4, double(widths.value(c)) + 2, 80), nullptr);
        if (!s.Autofilter.isEmpty() && parseRange(s.Autofilter, r1, c1, r2, c2))
            worksheet_autofilter(ws, lxw_row_t(qMax(r1, 0)), lxw_col_t(c1),
                lxw_row_t(r2 < 0 ? qMax(lastRow - 1, 0) : r2), lxw_col_t(c2));
    }
    const lxw_error result = workbook_close(wb);
    if (result != LXW_NO_ERROR) {
        QFile::remove(temp);
        m_lastError = QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2")
                          .arg(QDir::toNativeSeparators(path), workbookErrorText(result, temp));
        return false;
    }
    QFile::remove(path);
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        m_lastError = QStringLiteral("Die Datei %1 kann nicht ersetzt werden.")
                          .arg(QDir::toNativeSeparators(path));
        return false;
    }
    m_lastFile = path;
    return true;
}

void clExcel::SaveExcelSheet()
{
    Workbook &book = workbook();
    if (book.Path.isEmpty())
        throw SpreadsheetError("Die Arbeitsmappe wurde noch nicht gespeichert.");
    if (!write(book, book.Path))
        throw SpreadsheetError(m_lastError.toStdString());
}

void clExcel::SaveAsExcelSheet(const QString &pathWithoutExtension)
{
    if (m_books.isEmpty() || pathWithoutExtension.isEmpty())
        return;
    QFile::remove(pathWithoutExtension + QStringLiteral(".xls"));
    Workbook &book = workbook();
    const QString path = pathWithoutExtension + QStringLiteral(".xlsx");
    if (write(book, path))
        book.Path = path;
}

void clExcel::Show()
{
    if (m_books.isEmpty())
        return;
    QString folder = appContext().TempFolder;
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    // Named after the sheet, else after the page heading (" Einkaufsliste").
    QString name = CleanSheetName(sheet().Name).trimmed();
    if (name.isEmpty())
        name = sheet().CenterHeader.trimmed();
    // Letters of every language stay ("Grüße"); only what a file name cannot hold goes.
    static const QRegularExpression unsafe(
        QStringLiteral("[^\\w\\- ]"), QRegularExpression::UseUnicodePropertiesOption);
    name.remove(unsafe);
    name = name.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Tabelle");
    const QString path = QDir(folder).filePath(
        name + Clock::Now().toString(QStringLiteral("-yyyyMMdd-HHmmss")) + QStringLiteral(".xlsx"));
    if (!write(workbook(), path))
        return;
    const auto &open = exporting::exportHooks().OpenDocument;
    if (open ? open(path) : shellexec::OpenWithDesktop(QUrl::fromLocalFile(path)))
        return;
    // Nothing shows the workbook, and the temporary folder goes with the program: the user
    // keeps it where he chooses.
    QFile::remove(path);
    const QString noProgram = QStringLiteral("Für Tabellen ist kein Programm eingerichtet");
    const auto chosen = interaction::AskSaveFile(QStringLiteral("Tabelle speichern"),
        name + QStringLiteral(".xlsx"), QStringLiteral("Excel-Arbeitsmappe (*.xlsx)"));
    if (!chosen || chosen->trimmed().isEmpty()) {
        m_lastFile.clear();
        m_lastError = noProgram + QStringLiteral("; die Tabelle wurde nicht gespeichert.");
        return;
    }
    QString target = *chosen;
    if (!target.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        target += QStringLiteral(".xlsx");
    if (!write(workbook(), target))
        return;
    m_lastError = noProgram
        + QStringLiteral("; die Tabelle wurde als „%1“ gespeichert.")
              .arg(QDir::toNativeSeparators(target));
}

QString clExcel::CleanSheetName(const QString &name)
{
    QString s = name;
    for (qsizetype i = s.size() - 1; i >= 0; --i)
        if (QStringLiteral(":\\/?*[]").contains(s.at(i)))
            s.remove(i, 1);
    return s.left(31);
}

void clExcel::NewSheet(
    const QString &sheetName, bool portrait, bool useCurrentWorkbook, const QString &headerText)
{
    if (!useCurrentWorkbook || m_books.isEmpty()) {
        m_books << std::make_shared<Workbook>();
        m_books.last()->Sheets << Sheet {};
    }
    Workbook &book = workbook();
    if (book.Sheets.isEmpty())
        book.Sheets << Sheet {};
    Sheet &s = sheet();
    s.Portrait = portrait;
    s.LeftHeader = sheetName;
    s.CenterHeader = headerText;
    s.RightHeader = QLocale().toString(Clock::Today(), QLocale::ShortFormat);
    s.RightFooter = versionFooter();
    s.Name = CleanSheetName(sheetName);
}

void clExcel::paste(const QString &text)
{
    Sheet &s = sheet();
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    if (t.endsWith(u'\n'))
        t.chop(1);
    if (t.isEmpty())
        return;
    const QStringList lines = t.split(u'\n');
    for (qsizetype r = 0; r < lines.size(); ++r) {
        const QStringList cells = lines.at(r).split(u'\t');
        for (qsizetype c = 0; c < cells.size(); ++c)
            if (!cells.at(c).isEmpty())
                s.Rows[qint32(r + 1)][qint32(c + 1)] = cells.at(c);
    }
}

void clExcel::NewSheetFromClipboard(const QString &sheetName, bool portrait,
    bool useCurrentWorkbook, const QString &headerText, const QString &text)
{
    if (!m_present)
        return;
    NewSheet(sheetName, portrait, useCurrentWorkbook, headerText);
    const exporting::ExportHooks &hooks = exporting::exportHooks();
    QString content = text;
    if (!text.isEmpty()) {
        if (hooks.SetClipboardText)
            hooks.SetClipboardText(text);
        else if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            app->clipboard()->setText(text);
    } else if (hooks.ClipboardText) {
        content = hooks.ClipboardText();
    } else if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        content = app->clipboard()->text();
    }
    paste(content);
}

void clExcel::RowDelete(qint32 row)
{
    Sheet &s = sheet();
    QMap<qint32, QMap<qint32, QString>> rows;
    for (auto it = s.Rows.cbegin(); it != s.Rows.cend(); ++it)
        if (it.key() != row)
            rows.insert(it.key() > row ? it.key() - 1 : it.key(), it.value());
    s.Rows = rows;
    QMap<qint32, QSet<qint32>> literal;
    for (auto it = s.Literal.cbegin(); it != s.Literal.cend(); ++it)
        if (it.key() != row)
            literal.insert(it.key() > row ? it.key() - 1 : it.key(), it.value());
    s.Literal = literal;
}

void clExcel::RowInsert(qint32 row)
{
    Sheet &s = sheet();
    QMap<qint32, QMap<qint32, QString>> rows;
    for (auto it = s.Rows.cbegin(); it != s.Rows.cend(); ++it)
        rows.insert(it.key() >= row ? it.key() + 1 : it.key(), it.value());
    s.Rows = rows;
    QMap<qint32, QSet<qint32>> literal;
    for (auto it = s.Literal.cbegin(); it != s.Literal.cend(); ++it)
        literal.insert(it.key() >= row ? it.key() + 1 : it.key(), it.value());
    s.Literal = literal;
}

void clExcel::Cancel()
{
    workbook();
    m_books.removeLast();
}

void clExcel::ColumnAutofix(const QString &columns)
{
    sheet().AutofitColumns = columns;
}

void clExcel::ColumnAutofilter(const QString &range)
{
    sheet().Autofilter = range;
}

QString clExcel::HeaderText() const
{
    const Sheet &s = sheet();
    return QStringLiteral("&L") + s.LeftHeader + QStringLiteral("&C") + s.CenterHeader
        + QStringLiteral("&R") + s.RightHeader;
}

QString clExcel::FooterText() const
{
    return QStringLiteral("&R") + sheet().RightFooter;
}

QString clExcel::ActiveSheetName() const
{
    return sheet().Name;
}
