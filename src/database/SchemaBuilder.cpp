#include "database/SchemaBuilder.h"

#include "database/WorkSchema.h"
#include "platform/dao/Dao.h"

namespace database {

namespace {

// The default as the Jet literal the layer keeps.
QString jetDefault(const ColumnDef &c)
{
    if (c.defaultValue.isNull())
        return QString();
    if (c.type == jetText || c.type == jetMemo) {
        QString quoted = c.defaultValue;
        quoted.replace(u'"', QStringLiteral("\"\""));
        return u'"' + quoted + u'"';
    }
    return c.defaultValue;
}

} // namespace

dao::TableDef BuildTableDef(dao::Database &db, const TableSchema &table)
{
    dao::TableDef def = db.CreateTableDef(table.name);
    for (const ColumnDef &c : table.columns) {
        dao::Field f = def.CreateField(c.name, c.type, c.type == jetText ? c.size : 0);
        f.setRequired(c.required);
        f.setAllowZeroLength(c.allowZeroLength);
        f.setDefaultValue(jetDefault(c));
        f.setAttributes(dao::dbUpdatableField
            | (c.type == jetText || c.type == jetMemo || c.type == jetLongBinary
                    ? dao::dbVariableField
                    : dao::dbFixedField));
        def.Fields().Append(f);
    }
    for (const IndexDef &ix : table.indexes) {
        dao::Index index = def.CreateIndex(ix.name);
        for (const QString &name : ix.fields)
            index.Fields().Append(index.CreateField(name));
        index.setPrimary(ix.primary);
        index.setUnique(ix.unique || ix.primary);
        index.setIgnoreNulls(ix.ignoreNulls);
        def.Indexes().Append(index);
    }
    return def;
}

void CreateWorkSchema(dao::Database &db)
{
    dao::TableDefs tables = db.TableDefs();
    for (const TableSchema &t : WorkSchema())
        tables.Append(BuildTableDef(db, t));
}

} // namespace database
