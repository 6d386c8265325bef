// Typed reads: a Jet SELECT prepared once per connection and run again with other values, its
// columns read by position in their native types (no record set, no QVariant per value).
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

namespace dao {

class Database;
namespace detail {
class QueryImpl;
class InserterImpl;
} // namespace detail

// Made by Prepare from a Jet SELECT. Its integer and text literals, counted from 0 in
// the order they are written, are the values each run replaces: prepare
//   SELECT ID FROM T_REZ_KOPF WHERE RezTitle='' AND Fingerprint2=0
// once, then SetText(0, title), SetNumber(1, fp) and Next() for each look-up. A number literal
// must not follow a minus sign (a negative value is set as it is). Column reads take the
// stored value as the record sets present it (Null reads as 0, empty text or an invalid date).
class Query {
public:
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    // Number of literals that can be set.
    int Values() const;
    void SetText(int literal, const QString &value);
    void SetNumber(int literal, qint64 value);
    // The first call after a value changed (or after the last row) runs the statement; each call
    // moves to the next row. False at the end: the statement is done and holds no read lock.
    bool Next();
    // Ends the current run early (frees the read lock); the next Next runs again.
    void Reset();
    // Whether the last run used the statement prepared once; false when it opened a record set
    // of the text with the values written in (a server, or values that cannot be bound).
    bool Prepared() const;

    bool IsNull(int column) const;
    qint64 Number(int column) const;
    double Double(int column) const;
    bool Bool(int column) const;
    QString Text(int column) const;
    // Sets `into` to Text(column). A text of ASCII and Latin-1 letters is written into `into`'s
    // own storage when that is not shared, so a string read row after row is not allocated
    // again.
    void ReadText(int column, QString &into) const;
    // Appends the column's text as UTF-8 to `to` (Null appends nothing): many rows' texts in
    // one buffer, without a string allocated or decoded per row. QString::fromUtf8 of the
    // appended bytes is what Text gives.
    void AppendUtf8(int column, QByteArray &to) const;
    QDateTime Date(int column) const;

private:
    friend std::unique_ptr<Query> Prepare(Database &db, const QString &jetSql);
    explicit Query(std::unique_ptr<detail::QueryImpl> d);
    std::unique_ptr<detail::QueryImpl> d;
};

// A SELECT prepared for many runs with other values, read by column position. Rows come in
// the statement's own ORDER BY only.
std::unique_ptr<Query> Prepare(Database &db, const QString &jetSql);

// Whether a stored table of that name exists (case-blind). Cheap: answers are kept until the
// schema changes, where Database::TableDefs copies every definition.
bool HasTable(Database &db, const QString &name);

// Typed writes: rows added to one table through one insert statement prepared once per
// connection, values set by column position in their native types (no record set buffer, no
// QVariant per value). Each value is checked and stored exactly as a record set's field would
// store it (text sizes, number ranges, Currency rounding, Yes/No as -1/0, dates as their text,
// the same error numbers naming the column); a column left unset takes its default. On a
// server every row goes through an append-only record set (same values, old speed).
class Inserter {
public:
    ~Inserter();
    Inserter(const Inserter &) = delete;
    Inserter &operator=(const Inserter &) = delete;

    // The table's columns in their stored order.
    int Columns() const;
    // Position of a column (case-blind); raises 3265 naming it when the table has none.
    int Column(const QString &name) const;
    const QString &Name(int column) const;
    int Type(int column) const;
    int Size(int column) const;

    // Each as Field::setValue with a value of that type.
    void SetNull(int column);
    void SetNumber(int column, qint64 value);
    void SetDouble(int column, double value);
    void SetBool(int column, bool value);
    void SetText(int column, const QString &value);
    void SetDate(int column, const QDateTime &value);
    // Adds the row set so far; afterwards every column is unset again, also when it failed.
    void Insert();
    // As Insert, but the row waits for Flush (or the next Insert) and goes in together with the
    // rows queued with it, in as few statements as the connection allows. Errors keep the order
    // of rows written one by one: a row's own error (a Set or Queue) writes the rows waiting
    // before it first, and a failing statement's rows are written again one by one, so the
    // rows before the failing one are stored and that row's error is raised. No row waits
    // after any of these raised. On a server each row goes in at once.
    void Queue();
    void Flush();
    // How many rows of the current block went in: the rows queued since none waited, so after
    // an error it is the failing row's place in its block.
    int Written() const;

private:
    friend std::unique_ptr<Inserter> PrepareInsert(Database &db, const QString &table);
    explicit Inserter(std::unique_ptr<detail::InserterImpl> d);
    std::unique_ptr<detail::InserterImpl> d;
};

// Rows added to a table as an append-only record set of it adds them (the same checks and
// errors, raised as early: an unknown table or a database that cannot be written raise here).
std::unique_ptr<Inserter> PrepareInsert(Database &db, const QString &table);

} // namespace dao
