// Table definitions (DAO TableDefs): tables with their fields and indexes.
#pragma once

#include "platform/dao/Field.h"

#include <memory>
#include <vector>

namespace dao {

class Database;

namespace detail {
class DatabaseImpl;
class RecordsetImpl;
struct TableDefData;
struct IndexData;
} // namespace detail

class Index {
public:
    Index();
    explicit Index(const QString &name);
    const QString &Name() const;
    void setName(const QString &name);
    bool Primary() const;
    void setPrimary(bool primary);
    bool Unique() const;
    void setUnique(bool unique);
    bool IgnoreNulls() const;
    void setIgnoreNulls(bool ignore);
    bool Required() const;
    void setRequired(bool required);
    dao::Fields &Fields();
    const dao::Fields &Fields() const;
    Field CreateField(const QString &name) const { return Field(name, dbText); }

private:
    friend class TableDef;
    friend class Indexes;
    friend class detail::DatabaseImpl;
    std::shared_ptr<detail::IndexData> d;
};

class Indexes {
public:
    int Count() const { return int(m_items.size()); }
    Index &operator()(int index);
    Index &operator()(const QString &name);
    Index *find(const QString &name);
    // On a stored table the index is created (or dropped) at once.
    void Append(const Index &index);
    void Delete(const QString &name);
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }

private:
    friend class TableDef;
    friend class detail::DatabaseImpl;
    friend class detail::RecordsetImpl;
    friend struct detail::TableDefData;
    std::vector<Index> m_items;
    detail::TableDefData *m_table = nullptr;
};

// A table definition. Copies share one definition (as DAO object references do).
class TableDef {
public:
    TableDef();
    explicit TableDef(const QString &name);
    const QString &Name() const;
    // Renames the table when it is stored in a database.
    void setName(const QString &name);
    int Attributes() const; // 0 for user tables, dbSystemObject for internal ones
    dao::Fields &Fields();
    dao::Indexes &Indexes();
    Field CreateField(const QString &name, int type, int size = 0) const;
    Index CreateIndex(const QString &name) const { return Index(name); }
    // Number of rows of a stored table.
    qint64 RecordCount() const;

private:
    friend class TableDefs;
    friend class Database;
    friend class detail::DatabaseImpl;
    friend class detail::RecordsetImpl;
    std::shared_ptr<detail::TableDefData> d;
};

enum TableDefAttribute : int { dbSystemObject = int(0x80000002u) };

// The tables of a database, read when Database::TableDefs() is called.
class TableDefs {
public:
    int Count() const { return int(m_items.size()); }
    TableDef &operator()(int index);
    TableDef &operator()(const QString &name);
    TableDef *find(const QString &name);
    // Creates the table with its fields and indexes.
    void Append(const TableDef &table);
    void Delete(const QString &name);
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }

private:
    friend class Database;
    std::vector<TableDef> m_items;
    detail::DatabaseImpl *m_db = nullptr;
};

} // namespace dao
