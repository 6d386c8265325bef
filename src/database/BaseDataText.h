// The base-data text: a tab-separated file of table blocks (a column line, then one line per
// row) that carries the base data of a work database out of it and into a new one. This
// header holds the pure part: escaping, field splitting, value forms by column type and the
// fixed list of base-data tables. Reading and writing databases is in BaseDataTransfer.h.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace database::basedata {

// Area bits of the export selection.
enum AreaMask : int {
    areaCategories = 1,
    areaUnits = 2,
    areaFoods = 4,
    areaLexicon = 504, // any of bits 3 to 8
    areaUtensils = 64,
    areaAll = 511,
};

QString HeaderLine(); // "VERSION\tProgVer\tDATE"
QString VersionLine(const QString &programVersion, const QDate &date);

// The tables written for an area mask, in file order.
QStringList ExportTables(int areaMask);
// True for a table the import may clear and fill (any table of ExportTables(areaAll)).
bool IsBaseDataTable(const QString &table);

// Quoted text with every character below 32, the double quote and the backslash written as a
// backslash and three decimal digits.
QString FormatExportValue(const QString &text);
// The reverse of FormatExportValue without the quotes.
QString UnescapeImportValue(const QString &text);

// The fields of one line, split at TAB; a field starting with a double quote runs to the next
// double quote that is not doubled. An empty unquoted field is a null QString.
QStringList SplitFields(const QString &line);
// The file's lines; CR LF, CR and LF all end a line.
QStringList SplitLines(const QString &content);

// The field text of a value of a column of that Jet type.
QString FormatValue(const QVariant &value, int jetType);

// What the reader stores for a field: nothing (the column keeps its default), or a value
// (a null QVariant stores Null). Texts, memos and binaries are written quoted, so an empty
// unquoted field (a null field of SplitFields) reads back as Null where the column allows it;
// an empty number field stores nothing (the column's default) unless the column is required.
std::optional<QVariant> ParseValue(
    const QString &field, int jetType, bool allowZeroLength, bool required = false);

// Windows-1252, the code page of the file. lossless is cleared when a character had no
// Windows-1252 form (it is written in its best-fit form).
QByteArray ToAnsi(const QString &text, bool *lossless = nullptr);
QString FromAnsi(const QByteArray &bytes);

// Whole days since 30 December 1899, rounded to the nearest day, and back (at midnight).
qint64 DayNumber(const QDateTime &dateTime);
QDateTime FromDayNumber(qint64 days);

} // namespace database::basedata
