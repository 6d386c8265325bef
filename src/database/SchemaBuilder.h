// Creates the tables of the work schema in a database through its table definitions.
#pragma once

namespace dao {
class Database;
class TableDef;
} // namespace dao

namespace database {

struct TableSchema;

// The table definition of one schema table (not yet appended).
dao::TableDef BuildTableDef(dao::Database &db, const TableSchema &table);
// Creates every table of the work schema; a table that exists already raises.
void CreateWorkSchema(dao::Database &db);

} // namespace database
