// The shopping-list exchange text: a list as plain text (on the clipboard, in an e-mail) that
// another installation reads back into a new list. One writer and one reader behind a small
// interface, like the other exchange formats.
//
// Form: an empty line, the header line, per part a record "R",id,"title",yield,"unit" followed
// by its item records "Z",unit index,amount,"name",food code, the end line "-----" and an empty
// line. Numbers are written with a decimal point (whole numbers without decimals) in every
// locale; quotes inside a text field are doubled.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class ClShoppingList;

namespace shopping {

// The header text; the program's version text follows it on its line.
QString ExchangeHeader();

class ShoppingListWriter {
public:
    virtual ~ShoppingListWriter() = default;
    // The text of the list's lines in the order of rows (line numbers from 1).
    virtual QString Write(ClShoppingList &list, const QList<qint32> &rows) const = 0;
};

// Where a list stands inside a larger text.
struct ExchangeBody {
    enum class Status { Found, NoHeader, NoEnd };
    Status status = Status::NoHeader;
    QString records; // the records between the header line and the end line
};

// What reading left out; empty when every record was taken.
struct ExchangeReport {
    QStringList refused; // records that could not be read, with the reason
    qint32 linesLeftOut = 0; // item records a full list did not take
    bool empty() const { return refused.isEmpty() && linesLeftOut == 0; }
};

class ShoppingListReader {
public:
    virtual ~ShoppingListReader() = default;
    // Finds the list anywhere inside text (the header compared ignoring case).
    virtual ExchangeBody Locate(const QString &text) const = 0;
    // Empties the list and fills it from the records; the list counts as changed.
    virtual ExchangeReport Read(const QString &records, ClShoppingList &list) const = 0;
};

class ExchangeTextWriter : public ShoppingListWriter {
public:
    explicit ExchangeTextWriter(QString versionText);
    QString Write(ClShoppingList &list, const QList<qint32> &rows) const override;

private:
    QString m_version;
};

class ExchangeTextReader : public ShoppingListReader {
public:
    ExchangeBody Locate(const QString &text) const override;
    ExchangeReport Read(const QString &records, ClShoppingList &list) const override;
};

// The fields of one record: split at commas outside double quotes; inside quotes two quotes
// stand for one (as GetToken reads them). A trailing comma gives a trailing empty field.
QStringList SplitExchangeFields(const QString &record);

} // namespace shopping
