// Fields of record sets, table definitions and indexes, with the DAO type codes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <deque>

namespace dao {

namespace detail {
class RecordsetImpl;
class DatabaseImpl;
struct TableDefData;
struct IndexData;
} // namespace detail

// DAO field type codes.
enum DataType : int {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbBinary = 9,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12,
    dbGUID = 15,
    dbBigInt = 16,
    dbDecimal = 20,
};

// DAO field attributes.
enum FieldAttribute : int {
    dbFixedField = 1,
    dbVariableField = 2,
    dbAutoIncrField = 16,
    dbUpdatableField = 32,
    dbSystemField = 8192,
};

// A field: a column of a record set (with its current value), of a table definition or of an
// index. Definition fields are plain values until appended to a table definition that lives in
// a database; from then on setName() renames the column.
class Field {
public:
    Field() = default;
    Field(const QString &name, int type, int size = 0);

    const QString &Name() const { return m_name; }
    void setName(const QString &name);
    int Type() const { return m_type; }
    void setType(int type) { m_type = type; }
    // Defined size: characters for Text, bytes for the fixed-size types, 0 for Memo/Long Binary.
    int Size() const { return m_size; }
    void setSize(int size) { m_size = size; }
    bool Required() const { return m_required; }
    void setRequired(bool required) { m_required = required; }
    // New Text and Memo fields refuse "" unless this is set, as with DAO's CreateField.
    bool AllowZeroLength() const { return m_allowZeroLength; }
    void setAllowZeroLength(bool allow) { m_allowZeroLength = allow; }
    // Jet/SQL literal text, as DAO keeps it ("0", "\"abc\"", empty = none).
    const QString &DefaultValue() const { return m_defaultValue; }
    void setDefaultValue(const QString &value) { m_defaultValue = value; }
    int Attributes() const { return m_attributes; }
    void setAttributes(int attributes) { m_attributes = attributes; }
    int OrdinalPosition() const { return m_ordinal; }
    // Table and column the record set field comes from (empty for expressions).
    const QString &SourceTable() const { return m_sourceTable; }
    const QString &SourceField() const { return m_sourceField; }
    // Index fields only: descending order.
    bool Descending() const { return m_descending; }
    void setDescending(bool descending) { m_descending = descending; }

    // Record set fields: value of the current row (Null = invalid QVariant). Yes/No reads as
    // bool, Integer/Long/Byte as int, Currency/Single/Double as double, Date as QDateTime,
    // Text/Memo as QString, Binary as QByteArray.
    QVariant Value() const;
    void setValue(const QVariant &value);
    bool IsNull() const { return Value().isNull(); }
    // Memo / Long Binary in pieces.
    qint64 FieldSize() const;
    QVariant GetChunk(qint64 offset, qint64 bytes) const;
    void AppendChunk(const QVariant &piece);

private:
    friend class detail::RecordsetImpl;
    friend class detail::DatabaseImpl;
    friend class Fields;
    friend class TableDef;
    friend class TableDefs;
    friend class Database;
    QString m_name;
    int m_type = dbText;
    int m_size = 0;
    bool m_required = false;
    bool m_allowZeroLength = true; // DAO's CreateField makes it False (see the constructor)
    bool m_descending = false;
    QString m_defaultValue;
    int m_attributes = dbVariableField | dbUpdatableField;
    int m_ordinal = 0;
    QString m_sourceTable;
    QString m_sourceField;
    detail::RecordsetImpl *m_rs = nullptr;
    int m_column = -1;
    detail::TableDefData *m_table = nullptr;
};

// A collection of fields. Names are looked up without regard to case; a record set field of a
// join can also be found as "table.column".
class Fields {
public:
    int Count() const { return int(m_items.size()); }
    Field &operator()(int index);
    Field &operator()(const QString &name);
    const Field &operator()(int index) const;
    const Field &operator()(const QString &name) const;
    // nullptr when there is no such field (operator() raises 3265).
    Field *find(const QString &name);
    const Field *find(const QString &name) const;
    int indexOf(const QString &name) const;
    // Table definitions and indexes: add or remove a field (on a stored table the column is
    // added or dropped at once).
    void Append(const Field &field);
    void Delete(const QString &name);

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    friend class detail::RecordsetImpl;
    friend class detail::DatabaseImpl;
    friend class TableDef;
    friend class TableDefs;
    friend class Database;
    friend class Recordset;
    friend struct detail::TableDefData;
    int scanIndexOf(const QString &name) const;
    std::deque<Field> m_items;
    detail::TableDefData *m_table = nullptr; // owning table definition (definition fields)
    bool m_readOnly = false; // record set fields
};

} // namespace dao
