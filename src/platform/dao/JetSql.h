// The Jet SQL dialect on SQLite: statement translation, shared escaping and in-memory criteria.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace dao {

// Tells whether a column reference, as written in the statement ("MenuDatum" or
// "T_MENU_KOPF.MenuDatum", brackets removed), names a Date/Time column.
using DateColumnTest = std::function<bool(const QString &name)>;

// The SQL the translation is for: the embedded SQLite files or a PostgreSQL server (whose
// database holds the layer's collation "jetnocase" and its jet_* functions).
enum class SqlDialect { SQLite, PostgreSQL };

// The DAO type of a table's column (0 when unknown); table and column as written. An empty
// table asks for a column name used without one (a Yes/No condition on the server).
using ColumnTypeOf = std::function<int(const QString &table, const QString &column)>;

// Translates one Jet statement (SELECT, UPDATE, DELETE, INSERT) into SQLite SQL. With a
// DateColumnTest, day numbers compared with or assigned to a date column become ISO dates and
// "number + date" arithmetic runs on the calendar. Throws dao::Error (3075 unreadable text,
// 3129 other statement kinds, 3142 text after the end, 3085 unknown function). With a
// ColumnTypeOf, values that UPDATE and INSERT assign to Yes/No and Currency columns are stored
// as a field stores them (-1/0; four decimals). Jet's & treats Null as empty text.
// The server compares quoted names exactly: storedName gives a table's or column's name as
// stored for a name as written (unknown names come back unchanged).
using StoredName = std::function<QString(const QString &name)>;

QString TranslateJetSql(const QString &jetSql, const DateColumnTest &isDateColumn = {},
    const ColumnTypeOf &columnType = {}, SqlDialect dialect = SqlDialect::SQLite,
    const StoredName &storedName = {});

// Translates a FindFirst/Filter criteria text into a SQLite boolean expression.
QString TranslateJetCriteria(const QString &criteria, const DateColumnTest &isDateColumn = {},
    SqlDialect dialect = SqlDialect::SQLite, const StoredName &storedName = {});

// Text as a SQL literal: '...' with inner apostrophes doubled.
QString SqlQuote(const QString &text);

// Escapes the Jet wildcards (* ? # [) so the text matches itself inside a LIKE pattern.
QString LikeEscape(const QString &text);

// Recognises "ALTER TABLE t ALTER COLUMN [c] TEXT(n)" (optional ";"), the only schema statement
// Jet texts use; SQLite has no such statement, so the caller changes the stored size itself.
bool ParseAlterColumn(const QString &sql, QString *table, QString *column, int *size);

// A criteria text compiled once and evaluated against rows in memory (FindFirst/FindNext).
class JetCriteria {
public:
    JetCriteria();
    ~JetCriteria();
    JetCriteria(const JetCriteria &);
    JetCriteria &operator=(const JetCriteria &);

    static JetCriteria parse(const QString &criteria); // throws dao::Error on bad text

    // field(name) returns the current row's value. The name comes as written, brackets removed,
    // a qualifier kept ("T_UNIT.NameD"); match it without regard to case.
    bool matches(const std::function<QVariant(const QString &name)> &field) const;

    // True when the whole criteria is "field = constant": callers may then use a look-up table
    // keyed by JetFoldText for texts and by the number for numbers.
    bool isFieldEquals(QString *field, QVariant *value) const;

    struct Node;

private:
    std::shared_ptr<const Node> m_root;
};

} // namespace dao
