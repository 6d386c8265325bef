// The reference import: a delimited text file (made in a spreadsheet or by hand) in which each
// line names a recipe of a paper cookbook, with its categories, the Tellaron cookbooks it goes
// into and the printed source (title, page, issue, publisher, ISBN, author, storage place).
// The recipes it creates hold no ingredients and no text: they point to a page on the shelf.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

namespace dao {
class Database;
}

namespace import {

// The most cookbooks one file (and one row) may name.
inline constexpr int kGenericMaxBooks = 10;
// The import source stamped on the recipes of a reference import.
inline constexpr qint32 kGenericImportSource = 7;

struct GenericImportRow {
    QString RestOfLine; // columns 12 to 16, unread, when LiteratureTitle is not empty
    QString Title;
    qint32 RecipeID = 0;
    QString MenuCardTitle;
    QString ParentTitle;
    QString SourceText;
    std::array<qint32, kGenericMaxBooks + 1> BookRefs {}; // 1..10: indexes into the book list
    qint32 MainCategoryID = 0;
    qint32 SubCategoryID = 0;
    QString MainCategory;
    QString SubCategory;
    QString LiteratureTitle;
    qint32 Page = 0;
    QString Issue;
    qint32 LineNumber = 0; // in the file, for the messages
    bool BooksCut = false; // named more cookbooks than could be kept
    bool QuoteOpen = false; // a quote that never closes: the rest of the line is one field
    QString UnreadPage; // a page field in which no page number was found
};

struct GenericImportBook {
    QString Name;
    qint32 BookID = 0; // 0: the run creates it
    qint32 RefCount = 0;
};

// A file taken apart: rows 1..n (element 0 holds no row) and the cookbook list (entry 0 stands
// for the rows without a cookbook).
struct GenericImportFile {
    QString Separator;
    std::vector<GenericImportRow> Rows;
    std::vector<GenericImportBook> Books;
    // Rows that named more cookbooks than could be kept: "line N: title".
    QStringList CutRows;

    GenericImportFile();
    void Clear();
    qint32 RowCount() const { return qint32(Rows.size()) - 1; }
};

enum class GenericReadResult { Ok, Unreadable, WrongFormat };

// UTF-8 when the bytes carry its byte-order mark or are valid UTF-8, else Windows-1252.
QString DecodeGenericImportText(const QByteArray &bytes);
// The separator the header line chooses: ",", ";" or TAB.
QString GenericSeparator(const QString &header);
// The most fields an accepted header line has.
inline constexpr qint32 kGenericMaxHeaderFields = 16;
// The fields of the header line, counted up to one more than an accepted header has; a
// trailing separator adds none.
qint32 CountGenericFields(const QString &header, const QString &separator);
// Whether a header of that many fields is of the expected format (7, or 9 to 16).
bool GenericFieldCountAccepted(qint32 count);

// Takes the decoded text apart into file. defaultSource fills an empty source column.
GenericReadResult ReadGenericImport(
    const QString &text, const QString &defaultSource, GenericImportFile &file);
// Reads the named file; Unreadable when it cannot be read (error receives why).
GenericReadResult ReadGenericImportFile(const QString &path, const QString &defaultSource,
    GenericImportFile &file, QString *error = nullptr);
// Gives the cookbook entries the IDs of existing cookbooks of the same name (letter case
// ignored), and entry 0 the base cookbook's name.
void ResolveGenericBooks(dao::Database &db, GenericImportFile &file);

struct GenericImportReport {
    QDateTime ImportTime;
    qint32 Imported = 0;
    qint32 NewBooks = 0;
    QStringList Failed; // "line N: title: reason"
    QStringList Cut; // rows imported with only the first ten cookbooks
    QStringList QuoteOpen; // rows read with a quote that never closes
    QStringList UnreadPages; // page fields without a page number, with their text
    QStringList ParentFailed; // parent links that could not be saved
    QStringList IsbnKeptAsRemark; // numbers the literature entry refused
    // Texts stored shorter than the file gave them, each with its line, its field and the whole
    // text as given.
    QStringList Shortened;
    // The lines of the end report.
    QString Summary() const;
};

// The search definition that lists the recipes of an import time.
QString GenericImportSearchDefinition(const QDateTime &importTime);

// Imports the given rows (indexes 1..n, in that order). Each row with its categories,
// cookbooks, literature entry and addresses is one transaction (a savepoint inside a batch
// of rows): a row that fails leaves
// nothing behind and is named in the report. progress(done, total) may be null.
GenericImportReport RunGenericImport(dao::Database &db, GenericImportFile &file,
    const QList<qint32> &rows, const std::function<void(qint32, qint32)> &progress = {});

} // namespace import
