// Table definitions: reading the schema, creating tables and changing their fields and indexes.
#include "platform/dao/DaoInternal.h"
#include "platform/dao/Query.h"

#include <QRegularExpression>

namespace dao {
namespace detail {

// A NULL column comes back as a null QString. The bytes are copied into the QString, so the result
// stays valid after the statement is stepped, reset or finalized.
static QString text(sqlite3_stmt *s, int col)
{
    const unsigned char *p = sqlite3_column_text(s, col);
    return p ? QString::fromUtf8(reinterpret_cast<const char *>(p)) : QString();
}

// The layer stores an index "I" of table "T" as "T.I": SQLite index names are per database.
static QString storedIndexName(const QString &table, const QString &index)
{
    return table + QLatin1Char('.') + index;
}

// These two types share the text rules here: a case-insensitive collation, an optional check
// against empty strings, and the variable-size attribute.
static bool isText(int type)
{
    return type == dbText || type == dbMemo;
}

// Finds a table whatever the case of the name asked for and returns the spelling stored in the
// schema, or an empty string when there is no such table. Callers test for emptiness to tell
// whether the table exists.
QString DatabaseImpl::realTableName(const QString &name)
{
    if (server)
        return serverRealTableName(name);
    // The statement is prepared once and kept, since this look-up runs before nearly every schema
    // change and in HasTable.
    if (!tableNameStmt.get())
        tableNameStmt = prepare(QStringLiteral(
            "SELECT name FROM sqlite_schema WHERE type='table' AND name=?1 COLLATE NOCASE"));
    sqlite3_stmt *s = tableNameStmt;
    bindText(s, 1, name);
    QString real;
    if (sqlite3_step(s) == SQLITE_ROW)
        real = text(s, 0);
    // A kept statement that has returned a row stays active and holds its read open until it is
    // reset, so the reset must come after the name is copied out and before returning.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return real;
}

QStringList DatabaseImpl::tableNames()
{
    if (server)
        return serverTableNames();
    // An underscore is a wildcard in LIKE, hence the escape: sqlite_sequence is left out, while a
    // user table called sqliteData is still listed.
    Stmt s = prepare(QStringLiteral("SELECT name FROM sqlite_schema WHERE type='table' AND name "
                                    "NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    QStringList names;
    while (sqlite3_step(s) == SQLITE_ROW)
        names << text(s, 0);
    return names;
}

TableDef DatabaseImpl::loadTable(const QString &realName)
{
    if (server)
        return loadServerTable(realName);
    TableDef def(realName);
    TableDefData &t = *def.d;
    t.db = this;
    QString createSql;
    {
        Stmt s = prepare(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name=?1"));
        bindText(s, 1, realName);
        if (sqlite3_step(s) == SQLITE_ROW)
            createSql = text(s, 0);
    }
    QSet<QString> notEmpty;
    // Matches the constraint columnSql adds to text fields that refuse empty strings. From
    // CONSTRAINT "City: not empty" it captures City; a quote inside a name is stored doubled and
    // is made single again afterwards.
    static const QRegularExpression notEmptyRx(
        QStringLiteral(R"x(CONSTRAINT\s+"((?:[^"]|"")*): not empty")x"));
    for (auto it = notEmptyRx.globalMatch(createSql); it.hasNext();)
        notEmpty.insert(it.next().captured(1).replace(QLatin1String("\"\""), QLatin1String("\"")));
    // Used when the key carries no constraint name in the SQL, as in a table declared with a bare
    // PRIMARY KEY.
    QString primaryName = QStringLiteral("PrimaryKey");
    static const QRegularExpression pkRx(
        QStringLiteral(R"x(CONSTRAINT\s+"((?:[^"]|"")*)"\s+PRIMARY\s+KEY)x"),
        QRegularExpression::CaseInsensitiveOption);
    auto pk = pkRx.match(createSql);
    if (pk.hasMatch())
        primaryName = pk.captured(1).replace(QLatin1String("\"\""), QLatin1String("\""));

    QMap<int, QString> pkColumns;
    {
        Stmt s = prepare(QStringLiteral("PRAGMA table_xinfo(%1)").arg(quoteIdent(realName)));
        while (sqlite3_step(s) == SQLITE_ROW) {
            if (sqlite3_column_int(s, 6) != 0) // hidden / generated
                continue;
            Field f;
            f.m_name = text(s, 1);
            const QByteArray decl = text(s, 2).toUtf8();
            ColumnType ct = typeFromDecl(decl.constData());
            // A declared type that typeFromDecl does not know, reported as 0, is treated as memo
            // text.
            f.m_type = ct.type ? ct.type : dbMemo;
            f.m_size = ct.size;
            f.m_required = sqlite3_column_int(s, 3) != 0;
            f.m_defaultValue = defaultFromSql(text(s, 4));
            // Only a text field can refuse empty strings, and only if its "not empty" constraint
            // was found in the SQL above; other types report true.
            f.m_allowZeroLength = !(isText(f.m_type) && notEmpty.contains(f.m_name));
            f.m_attributes = dbUpdatableField
                | ((isText(f.m_type) || f.m_type == dbLongBinary || f.m_type == dbBinary)
                        ? dbVariableField
                        : dbFixedField);
            f.m_ordinal = t.fields.Count();
            f.m_sourceTable = realName;
            f.m_sourceField = f.m_name;
            // The pointer outlives this function because the data sits on the heap behind the
            // TableDef's shared pointer; returning def does not move it.
            f.m_table = &t;
            if (int k = sqlite3_column_int(s, 5))
                pkColumns.insert(k, f.m_name);
            t.fields.m_items.push_back(f);
        }
    }
    // The key is built from the column list because a single INTEGER PRIMARY KEY column is the
    // rowid itself and has no entry in index_list.
    if (!pkColumns.isEmpty()) {
        Index primary(primaryName);
        primary.d->primary = true;
        primary.d->unique = true;
        primary.d->required = true;
        for (const QString &c : pkColumns)
            primary.d->fields.m_items.push_back(Field(c, dbText));
        t.indexes.m_items.push_back(primary);
    }
    {
        Stmt s = prepare(QStringLiteral("PRAGMA index_list(%1)").arg(quoteIdent(realName)));
        while (sqlite3_step(s) == SQLITE_ROW) {
            const QString stored = text(s, 1);
            const QString origin = text(s, 3);
            // The index SQLite makes for a primary key was already added above; taking it here
            // would list the key twice.
            if (origin == QLatin1String("pk"))
                continue;
            QString name = stored;
            const QString prefix = realName + QLatin1Char('.');
            // Turns "Orders.ByDate" back into "ByDate". An index made without the table prefix
            // keeps its full name.
            if (name.startsWith(prefix, Qt::CaseInsensitive))
                name = name.mid(prefix.size());
            Index idx(name);
            idx.d->unique = sqlite3_column_int(s, 2) != 0;
            // Column 4 is the partial-index flag. createIndex writes IgnoreNulls as a WHERE
            // clause, so a partial index reads back as one that ignores nulls.
            idx.d->ignoreNulls = sqlite3_column_int(s, 4) != 0;
            Stmt cols = prepare(QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoteIdent(stored)));
            while (sqlite3_step(cols) == SQLITE_ROW) {
                // index_xinfo also lists columns SQLite appends to reach the row, such as the
                // rowid. Their key flag is 0 and they are no part of the definition.
                if (sqlite3_column_int(cols, 5) == 0)
                    continue;
                // Index fields carry a name and a direction; dbText is a fixed filler and says
                // nothing of the column's real type.
                Field f(text(cols, 2), dbText);
                f.m_descending = sqlite3_column_int(cols, 3) != 0;
                idx.d->fields.m_items.push_back(f);
            }
            t.indexes.m_items.push_back(idx);
        }
    }
    return def;
}

// Loads a definition on first use and keeps it. The pointer leads into tableCache, which the
// schema changes in this class clear, so it must not be held across one of them. Pass the stored
// spelling, since that is the key.
const TableDef *DatabaseImpl::cachedTable(const QString &realName)
{
    auto it = tableCache.find(realName);
    if (it == tableCache.end())
        it = tableCache.insert(realName, loadTable(realName));
    return &it.value();
}

// Builds one column of a CREATE TABLE statement. Rules with no place in the declared type become
// named constraints; loadTable later recognises the "not empty" one by its name, so that suffix
// must stay the same in both places.
static QString columnSql(const Field &f, bool server)
{
    QString sql = quoteIdent(f.Name()) + QLatin1Char(' ')
        + (server ? serverDeclFor(f.Type(), f.Size()) : declFor(f.Type(), f.Size()));
    if (f.Required())
        sql += QStringLiteral(" NOT NULL");
    QString dflt = defaultToSql(f.DefaultValue(), f.Type());
    if (server)
        dflt = serverDefault(dflt, f.Type());
    if (!dflt.isEmpty())
        sql += QStringLiteral(" DEFAULT ") + dflt;
    // JETNOCASE is not built into SQLite: a connection has to register it before it can compare or
    // index these columns.
    if (isText(f.Type()))
        sql += QStringLiteral(" COLLATE JETNOCASE");
    // SQLite does not enforce a declared length, so a check does. A text field City of size 40
    // gets CONSTRAINT "City: size" CHECK (length("City") <= 40); a size of 0 or less becomes 255.
    // The two-argument arg() fills %1 and %2 together, then the later calls fill %3 and %4 in that
    // order.
    if (f.Type() == dbText)
        sql += QStringLiteral(" CONSTRAINT %1 CHECK (%4(%2) <= %3)")
                   .arg(quoteIdent(f.Name() + QStringLiteral(": size")), quoteIdent(f.Name()))
                   .arg(f.Size() > 0 ? f.Size() : 255)
                   .arg(server ? QStringLiteral("jet_len") : QStringLiteral("length"));
    if (isText(f.Type()) && !f.AllowZeroLength())
        sql += QStringLiteral(" CONSTRAINT %1 CHECK (%2 <> '')")
                   .arg(quoteIdent(f.Name() + QStringLiteral(": not empty")), quoteIdent(f.Name()));
    return sql;
}

// Refuses blank names and names with a NUL character. SQL is handed to exec() as a C string, so an
// embedded NUL would end the statement in the middle.
static void checkName(const QString &name)
{
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char('\0')))
        raise(errInvalidArgument, name);
}

// Creates the table with its columns and primary key only. Other indexes are left to the caller,
// because rebuildTable must first move the table to its final name.
void DatabaseImpl::createTableOnly(const TableDef &def, const QString &name)
{
    const TableDefData &t = *def.d;
    if (t.fields.Count() == 0)
        raise(errInvalidArgument, name);
    QStringList parts;
    QSet<QString> seen;
    for (const Field &f : t.fields) {
        checkName(f.Name());
        // Column names are compared without case, so "City" and "city" in one definition raise
        // errFieldExists before any SQL runs.
        if (seen.contains(f.Name().toLower()))
            raise(errFieldExists, f.Name());
        seen.insert(f.Name().toLower());
        parts << columnSql(f, server != nullptr);
    }
    // The primary key has to go into CREATE TABLE itself, as SQLite cannot add one to an existing
    // table. Its constraint name is what loadTable reads back as the index name.
    for (const Index &idx : t.indexes.m_items) {
        if (!idx.Primary())
            continue;
        QStringList cols;
        for (const Field &f : idx.d->fields)
            cols << quoteIdent(f.Name());
        // Index names are unique per schema on the server.
        parts << QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)")
                     .arg(quoteIdent(server ? storedIndexName(name, idx.Name()) : idx.Name()),
                         cols.join(QLatin1Char(',')));
    }
    const QString sql = QStringLiteral("CREATE TABLE %1 (%2)")
                            .arg(quoteIdent(name), parts.join(QStringLiteral(", ")));
    exec(sql.toUtf8().constData());
}

// Creates one secondary index under the name "table.index". The table must already bear its final
// name, since that name becomes part of the stored index name. An index without fields raises
// errInvalidArgument.
void DatabaseImpl::createIndex(const QString &table, const Index &idx)
{
    checkName(idx.Name());
    QStringList cols, notNull;
    for (const Field &f : idx.d->fields) {
        cols << quoteIdent(f.Name()) + (f.Descending() ? QStringLiteral(" DESC") : QString());
        notNull << quoteIdent(f.Name()) + QStringLiteral(" IS NOT NULL");
    }
    if (cols.isEmpty())
        raise(errInvalidArgument, idx.Name());
    QString sql = QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                      .arg(idx.Unique() ? QStringLiteral("UNIQUE ") : QString(),
                          quoteIdent(storedIndexName(table, idx.Name())), quoteIdent(table),
                          cols.join(QLatin1Char(',')));
    // A row is left out of the index as soon as one key column is null. With keys A and B the
    // clause is WHERE "A" IS NOT NULL AND "B" IS NOT NULL, so a unique index does not compare such
    // rows.
    if (idx.IgnoreNulls())
        sql += QStringLiteral(" WHERE ") + notNull.join(QStringLiteral(" AND "));
    settleReaders();
    exec(sql.toUtf8().constData());
}

// Creates the table and its indexes as one unit: if an index fails, the table goes too and the
// error is passed on. The caller's transaction, if there is one, stays open, since only the inner
// savepoint is undone.
void DatabaseImpl::createTable(const TableDef &def, const QString &name)
{
    checkName(name);
    if (readOnly)
        raiseReadOnly();
    if (!realTableName(name).isEmpty())
        raise(errTableExists, name);
    // A server knows savepoints only inside a transaction.
    const bool own = server && transLevel == 0;
    own ? exec("BEGIN") : savepoint("dao_create");
    try {
        createTableOnly(def, name);
        for (const Index &idx : def.d->indexes.m_items) {
            if (!idx.Primary())
                createIndex(name, idx);
        }
    } catch (...) {
        own ? exec("ROLLBACK") : rollbackTo("dao_create");
        if (server)
            serverSchemaChanged();
        throw;
    }
    own ? exec("COMMIT") : release("dao_create");
    if (server)
        serverSchemaChanged();
}

// Changes a table by making a new one from def, copying the rows and putting it in the old one's
// place. It serves changes SQLite's ALTER TABLE does not offer. The sources map leads from each
// new field name to the old column that fills it; a field missing from the map starts with its
// default or null. Any failure rolls back to the old table.
void DatabaseImpl::rebuildTable(
    const QString &oldName, const TableDef &def, const QHash<QString, QString> &sources)
{
    if (readOnly)
        raiseReadOnly();
    const QString temp = QStringLiteral("__dao_rebuild");
    // SQLite refuses to drop a table while a statement on the same connection is still reading, so
    // open readers are dealt with before the work starts.
    settleReaders();
    const bool own = server && transLevel == 0;
    own ? exec("BEGIN") : savepoint("dao_rebuild");
    try {
        // Clears a table of this name that may already be there; without this the CREATE that
        // follows would fail.
        exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteIdent(temp)).toUtf8().constData());
        createTableOnly(def, temp);
        QStringList target, source;
        for (const Field &f : def.d->fields) {
            auto it = sources.constFind(f.Name());
            if (it == sources.constEnd())
                continue;
            target << quoteIdent(f.Name());
            source << quoteIdent(it.value());
        }
        // When no field has a source, there is no column list to copy, and an INSERT with empty
        // lists is not valid SQL.
        if (!target.isEmpty()) {
            // Locally the rows are copied in rowid order, so the new table keeps their sequence.
            // The new table's constraints apply to each row, and one that breaks them ends the
            // rebuild.
            exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4%5")
                     .arg(quoteIdent(temp), target.join(QLatin1Char(',')),
                         source.join(QLatin1Char(',')), quoteIdent(oldName),
                         server ? QString() : QStringLiteral(" ORDER BY rowid"))
                     .toUtf8()
                     .constData());
        }
        // The drop must follow the copy and precede the rename. It also removes the old table's
        // indexes, which frees their names for the loop below.
        exec(QStringLiteral("DROP TABLE %1").arg(quoteIdent(oldName)).toUtf8().constData());
        exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                 .arg(quoteIdent(temp), quoteIdent(def.Name()))
                 .toUtf8()
                 .constData());
        // Runs after the rename so that indexes are named for the final table. On a server the key
        // was created as "__dao_rebuild.PrimaryKey" and is renamed to match, for example
        // "Orders.PrimaryKey"; locally the key's name holds no table name.
        for (const Index &idx : def.d->indexes.m_items) {
            if (!idx.Primary())
                createIndex(def.Name(), idx);
            else if (server)
                exec(QStringLiteral("ALTER INDEX %1 RENAME TO %2")
                         .arg(quoteIdent(storedIndexName(temp, idx.Name())),
                             quoteIdent(storedIndexName(def.Name(), idx.Name())))
                         .toUtf8()
                         .constData());
        }
    } catch (...) {
        own ? exec("ROLLBACK") : rollbackTo("dao_rebuild");
        // Definitions loaded during the attempt may describe a state that was just rolled back, so
        // the cache is dropped on failure as well.
        tableCache.clear();
        if (server)
            serverSchemaChanged();
        throw;
    }
    own ? exec("COMMIT") : release("dao_rebuild");
    tableCache.clear();
    if (server)
        serverSchemaChanged();
}

// The plain map for rebuildTable, in which each field is filled from the column of the same name.
// Whether it is taken before or after def is edited matters: a field in def at that moment is
// copied, others are not.
QHash<QString, QString> DatabaseImpl::identity(const TableDef &def)
{
    QHash<QString, QString> map;
    for (const Field &f : def.d->fields)
        map.insert(f.Name(), f.Name());
    return map;
}

// Makes a definition that can be edited without touching the original. Copying a TableDef or Index
// object only shares its data, so new ones are made and the contents assigned. The database link
// is not carried over; Database::TableDefs sets it itself.
TableDef DatabaseImpl::copyOf(const TableDef &def)
{
    TableDef copy(def.Name());
    for (const Field &f : def.d->fields) {
        Field c = f;
        // Each field must point at the copy's own data; left alone it would still lead to the
        // original definition.
        c.m_table = copy.d.get();
        copy.d->fields.m_items.push_back(c);
    }
    for (const Index &idx : def.d->indexes.m_items) {
        Index c(idx.Name());
        *c.d = *idx.d;
        copy.d->indexes.m_items.push_back(c);
    }
    return copy;
}

// Resolves a name to its stored spelling or raises errTableNotFound, so callers can use the result
// without checking it.
static QString requireTable(DatabaseImpl &db, const QString &name)
{
    const QString real = db.realTableName(name);
    if (real.isEmpty())
        raise(errTableNotFound, name);
    return real;
}

// Makes a column dbText with the given size, from 1 to 255, also when it had another type before.
// Locally the table is rebuilt, and every row passes the new length check: with size 10, a
// 12-character value makes the copy fail and the old table stays.
void DatabaseImpl::alterTextColumn(const QString &table, const QString &column, int size)
{
    if (size < 1 || size > 255)
        raise(errInvalidArgument, QString::number(size));
    const QString real = requireTable(*this, table);
    TableDef def = copyOf(loadTable(real));
    Field *f = def.d->fields.find(column);
    if (!f)
        raise(errItemNotFound, column);
    f->m_type = dbText;
    f->m_size = size;
    if (server) {
        // The server changes a column's type in place.
        const QString t = quoteIdent(real), c = quoteIdent(f->Name());
        const QString check = quoteIdent(f->Name() + QStringLiteral(": size"));
        // The old size check is dropped with IF EXISTS because a column that was not dbText has
        // none. All three changes are in one statement, so they take effect together.
        exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE varchar(%3), DROP CONSTRAINT IF "
                            "EXISTS %4, ADD CONSTRAINT %4 CHECK (jet_len(%2) <= %3)")
                 .arg(t, c)
                 .arg(size)
                 .arg(check)
                 .toUtf8()
                 .constData());
        tableCache.clear();
        serverSchemaChanged();
        return;
    }
    rebuildTable(real, def, identity(def));
}

// Adds a column by rebuilding the table, then records it in the caller's definition. The caller's
// list is touched last, so a failed rebuild leaves it as it was.
void DatabaseImpl::appendField(TableDefData &table, const Field &field)
{
    checkName(field.Name());
    const QString real = requireTable(*this, table.name);
    TableDef def = copyOf(loadTable(real));
    if (def.d->fields.find(field.Name()))
        raise(errFieldExists, field.Name());
    // Taken before the new field joins def, so the new field has no source and the rebuild does
    // not look for it in the old table.
    const QHash<QString, QString> sources = identity(def);
    Field f = field;
    f.m_size = defaultSize(f.m_type, f.m_size);
    def.d->fields.m_items.push_back(f);
    rebuildTable(real, def, sources);
    f.m_table = &table;
    f.m_ordinal = table.fields.Count();
    f.m_sourceTable = real;
    f.m_sourceField = f.m_name;
    table.fields.m_items.push_back(f);
}

// Removes a column by rebuilding without it. A column used by an index, the primary key included,
// raises errFieldInIndex; the index has to be deleted first.
void DatabaseImpl::deleteField(TableDefData &table, const QString &name)
{
    const QString real = requireTable(*this, table.name);
    TableDef def = copyOf(loadTable(real));
    const int at = def.d->fields.indexOf(name);
    if (at < 0)
        raise(errItemNotFound, name);
    for (const Index &idx : def.d->indexes.m_items) {
        if (idx.d->fields.indexOf(name) >= 0)
            raise(errFieldInIndex, name);
    }
    def.d->fields.m_items.erase(def.d->fields.m_items.begin() + at);
    // The map is made after the erase, so the deleted column is neither created nor copied.
    rebuildTable(real, def, identity(def));
    const int mine = table.fields.indexOf(name);
    if (mine >= 0)
        table.fields.m_items.erase(table.fields.m_items.begin() + mine);
}

// Renames a column and its uses in indexes by a rebuild. The caller's own field object is not
// changed here; Field::setName does that once this returns.
void DatabaseImpl::renameField(TableDefData &table, const QString &oldName, const QString &newName)
{
    checkName(newName);
    const QString real = requireTable(*this, table.name);
    TableDef def = copyOf(loadTable(real));
    Field *f = def.d->fields.find(oldName);
    if (!f)
        raise(errItemNotFound, oldName);
    const Field *other = def.d->fields.find(newName);
    // A match on the field itself is allowed, so that "city" can become "City".
    if (other && other != f)
        raise(errFieldExists, newName);
    QHash<QString, QString> sources = identity(def);
    // The new name takes its data from the old column: renaming Town to City replaces Town→Town
    // with City→Town. This and the index loop need the old f->m_name, so the field itself is
    // renamed last.
    sources.remove(f->m_name);
    sources.insert(newName, f->m_name);
    for (Index &idx : def.d->indexes.m_items) {
        for (Field &k : idx.d->fields) {
            if (k.m_name.compare(f->m_name, Qt::CaseInsensitive) == 0)
                k.m_name = newName;
        }
    }
    f->m_name = newName;
    rebuildTable(real, def, sources);
}

// A rebuild whose definition bears the new name: rows come from the old table and the result is
// renamed to def.Name(). A change of case alone is accepted, as the name found is then the table
// itself.
void DatabaseImpl::renameTable(TableDefData &table, const QString &newName)
{
    checkName(newName);
    const QString real = requireTable(*this, table.name);
    const QString existing = realTableName(newName);
    if (!existing.isEmpty() && existing.compare(real, Qt::CaseInsensitive) != 0)
        raise(errTableExists, newName);
    TableDef def = copyOf(loadTable(real));
    def.d->name = newName;
    rebuildTable(real, def, identity(def));
}

// A secondary index is created in place, while a primary key needs a rebuild. The caller's index
// list is not touched; Indexes::Append adds to it after this succeeds.
void DatabaseImpl::appendIndex(TableDefData &table, const Index &index)
{
    const QString real = requireTable(*this, table.name);
    TableDef def = copyOf(loadTable(real));
    for (const Index &idx : def.d->indexes.m_items) {
        if (idx.Name().compare(index.Name(), Qt::CaseInsensitive) == 0)
            raise(errFieldExists, index.Name());
        if (idx.Primary() && index.Primary())
            raise(errInvalidArgument, index.Name());
    }
    for (const Field &f : index.d->fields) {
        if (!def.d->fields.find(f.Name()))
            raise(errItemNotFound, f.Name());
    }
    if (index.Primary()) {
        // Assigning through d gives the rebuild its own index data; a plain copy of the Index
        // would share the caller's.
        Index copy(index.Name());
        *copy.d = *index.d;
        def.d->indexes.m_items.push_back(copy);
        rebuildTable(real, def, identity(def));
    } else {
        createIndex(real, index);
        tableCache.clear();
    }
}

// The counterpart of appendIndex: a primary key goes by rebuilding without it, another index by
// DROP INDEX under its "table.index" name.
void DatabaseImpl::deleteIndex(TableDefData &table, const QString &name)
{
    const QString real = requireTable(*this, table.name);
    TableDef def = copyOf(loadTable(real));
    auto &items = def.d->indexes.m_items;
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (it->Name().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (it->Primary()) {
            items.erase(it);
            rebuildTable(real, def, identity(def));
        } else {
            exec(QStringLiteral("DROP INDEX %1")
                     .arg(quoteIdent(storedIndexName(real, it->Name())))
                     .toUtf8()
                     .constData());
            tableCache.clear();
        }
        // The loop must end here, since erasing has made the iterator invalid.
        return;
    }
    raise(errItemNotFound, name);
}

void DatabaseImpl::dropTable(const QString &name)
{
    if (readOnly)
        raiseReadOnly();
    const QString real = requireTable(*this, name);
    settleReaders();
    exec(QStringLiteral("DROP TABLE %1").arg(quoteIdent(real)).toUtf8().constData());
    tableCache.clear();
    if (server)
        serverSchemaChanged();
}

} // namespace detail

// ---------------------------------------------------------------------------------------------

Field::Field(const QString &name, int type, int size)
    : m_name(name)
    , m_type(type)
    , m_size(detail::defaultSize(type, size))
{
    // Text fields refuse empty strings unless told otherwise, so columnSql gives a new one the
    // "not empty" check by default.
    if (type == dbText || type == dbMemo)
        m_allowZeroLength = false;
    if (type == dbText || type == dbMemo || type == dbBinary || type == dbLongBinary)
        m_attributes = dbVariableField | dbUpdatableField;
    else
        m_attributes = dbFixedField | dbUpdatableField;
}

// A field of a stored table is renamed in the database first; if that raises, the object keeps its
// old name. A field of a record set cannot be renamed.
void Field::setName(const QString &name)
{
    if (m_rs)
        detail::raise(errNotUpdatable);
    if (m_table && m_table->db) {
        m_table->db->renameField(*m_table, m_name, name);
        m_sourceField = name;
    }
    m_name = name;
}

int Fields::indexOf(const QString &name) const
{
    // A record set keeps the names it was asked for.
    if (m_readOnly && !m_items.empty() && m_items.front().m_rs)
        return m_items.front().m_rs->fieldIndex(name);
    return scanIndexOf(name);
}

// Tries the plain name first, then the name without its brackets, then "table.column" against each
// field's source, ignoring case throughout. Returns -1 when nothing fits.
int Fields::scanIndexOf(const QString &name) const
{
    const int n = int(m_items.size());
    for (int i = 0; i < n; ++i) {
        if (m_items[i].m_name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    // "table.column" or "[column]"
    QString n2 = name;
    if (n2.startsWith(QLatin1Char('[')) && n2.endsWith(QLatin1Char(']')))
        return scanIndexOf(n2.mid(1, n2.size() - 2));
    // The last dot divides the two parts, so "T.[Order Date]" gives table T and column Order Date.
    // A dot in first place is not a qualifier.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        auto strip = [](QString s) {
            if (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']')))
                s = s.mid(1, s.size() - 2);
            return s;
        };
        const QString table = strip(name.left(dot));
        const QString column = strip(name.mid(dot + 1));
        for (int i = 0; i < n; ++i) {
            const Field &f = m_items[i];
            if (f.m_sourceTable.compare(table, Qt::CaseInsensitive) == 0
                && f.m_sourceField.compare(column, Qt::CaseInsensitive) == 0)
                return i;
        }
        // An alias or a table the column does not come from: the column name alone, when unique.
        int found = -1;
        for (int i = 0; i < n; ++i) {
            const Field &f = m_items[i];
            const QString base = f.m_sourceField.isEmpty() ? f.m_name : f.m_sourceField;
            if (base.compare(column, Qt::CaseInsensitive) == 0) {
                // A second match makes the name ambiguous. If two joined tables both supply ID,
                // "x.ID" with an unknown x returns -1 and does not pick the first.
                if (found >= 0)
                    return -1;
                found = i;
            }
        }
        return found;
    }
    return -1;
}

// The pointer leads into the list itself and is valid only until a field is added or removed.
Field *Fields::find(const QString &name)
{
    int i = indexOf(name);
    return i < 0 ? nullptr : &m_items[i];
}

const Field *Fields::find(const QString &name) const
{
    int i = indexOf(name);
    return i < 0 ? nullptr : &m_items[i];
}

Field &Fields::operator()(int index)
{
    if (index < 0 || index >= Count())
        detail::raise(errItemNotFound, QString::number(index));
    return m_items[index];
}

const Field &Fields::operator()(int index) const
{
    if (index < 0 || index >= Count())
        detail::raise(errItemNotFound, QString::number(index));
    return m_items[index];
}

// Unlike find, which returns null, this raises errItemNotFound for an unknown name.
Field &Fields::operator()(const QString &name)
{
    Field *f = find(name);
    if (!f)
        detail::raise(errItemNotFound, name);
    return *f;
}

const Field &Fields::operator()(const QString &name) const
{
    const Field *f = find(name);
    if (!f)
        detail::raise(errItemNotFound, name);
    return *f;
}

void Fields::Append(const Field &field)
{
    if (m_readOnly)
        detail::raise(errNotUpdatable);
    if (m_table && m_table->db) {
        // appendField also adds the field to this list, so returning here keeps it from being
        // added twice.
        m_table->db->appendField(*m_table, field);
        return;
    }
    if (find(field.Name()))
        detail::raise(errFieldExists, field.Name());
    Field f = field;
    f.m_table = m_table;
    f.m_ordinal = Count();
    m_items.push_back(f);
}

void Fields::Delete(const QString &name)
{
    if (m_readOnly)
        detail::raise(errNotUpdatable);
    if (m_table && m_table->db) {
        m_table->db->deleteField(*m_table, name);
        return;
    }
    const int i = indexOf(name);
    if (i < 0)
        detail::raise(errItemNotFound, name);
    m_items.erase(m_items.begin() + i);
}

// ---------------------------------------------------------------------------------------------

Index::Index()
    : d(std::make_shared<detail::IndexData>())
{
}

// Copies of an Index share one data object through d, so a setter called on one copy shows in the
// others.
Index::Index(const QString &name)
    : Index()
{
    d->name = name;
}

const QString &Index::Name() const
{
    return d->name;
}
// Like the other setters of this class, this changes the definition in memory and sends nothing to
// the database.
void Index::setName(const QString &name)
{
    d->name = name;
}
bool Index::Primary() const
{
    return d->primary;
}
// Making an index primary also makes it unique and required. Clearing the flag leaves those two as
// they are.
void Index::setPrimary(bool primary)
{
    d->primary = primary;
    if (primary) {
        d->unique = true;
        d->required = true;
    }
}
bool Index::Unique() const
{
    return d->unique;
}
void Index::setUnique(bool unique)
{
    d->unique = unique;
}
bool Index::IgnoreNulls() const
{
    return d->ignoreNulls;
}
void Index::setIgnoreNulls(bool ignore)
{
    d->ignoreNulls = ignore;
}
bool Index::Required() const
{
    return d->required;
}
void Index::setRequired(bool required)
{
    d->required = required;
}
dao::Fields &Index::Fields()
{
    return d->fields;
}
const dao::Fields &Index::Fields() const
{
    return d->fields;
}

Index &Indexes::operator()(int index)
{
    if (index < 0 || index >= Count())
        detail::raise(errItemNotFound, QString::number(index));
    return m_items[index];
}

Index *Indexes::find(const QString &name)
{
    for (Index &idx : m_items) {
        if (idx.Name().compare(name, Qt::CaseInsensitive) == 0)
            return &idx;
    }
    return nullptr;
}

Index &Indexes::operator()(const QString &name)
{
    Index *idx = find(name);
    if (!idx)
        detail::raise(errItemNotFound, name);
    return *idx;
}

// The database is changed first, so an index it rejects never enters the list. The entry added
// shares its data with the caller's object.
void Indexes::Append(const Index &index)
{
    if (m_table && m_table->db)
        m_table->db->appendIndex(*m_table, index);
    else if (find(index.Name()))
        detail::raise(errFieldExists, index.Name());
    m_items.push_back(index);
}

// For a stored table the database comes first; an error there leaves the list whole.
void Indexes::Delete(const QString &name)
{
    if (m_table && m_table->db)
        m_table->db->deleteIndex(*m_table, name);
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->Name().compare(name, Qt::CaseInsensitive) == 0) {
            m_items.erase(it);
            return;
        }
    }
    detail::raise(errItemNotFound, name);
}

// ---------------------------------------------------------------------------------------------

TableDef::TableDef()
    : d(std::make_shared<detail::TableDefData>())
{
}

// As with Index, copies share their data, so a change through one TableDef is seen through its
// copies.
TableDef::TableDef(const QString &name)
    : TableDef()
{
    d->name = name;
}

const QString &TableDef::Name() const
{
    return d->name;
}

// The rename in the database needs the old name from d->name, so the name is replaced only after
// it succeeds.
void TableDef::setName(const QString &name)
{
    if (d->db)
        d->db->renameTable(*d, name);
    d->name = name;
    for (Field &f : d->fields)
        f.m_sourceTable = name;
}

int TableDef::Attributes() const
{
    return d->attributes;
}

dao::Fields &TableDef::Fields()
{
    return d->fields;
}

dao::Indexes &TableDef::Indexes()
{
    return d->indexes;
}

Field TableDef::CreateField(const QString &name, int type, int size) const
{
    return Field(name, type, size);
}

// Counts the stored rows on each call. A definition not tied to a database gives 0.
qint64 TableDef::RecordCount() const
{
    if (!d->db)
        return 0;
    if (d->db->server) {
        auto rs = d->db->openRecordset(
            QStringLiteral("SELECT count(*) FROM [%1]").arg(d->name), dbOpenSnapshot, 0);
        return rs->Fields(0).Value().toLongLong();
    }
    detail::Stmt s = d->db->prepare(
        QStringLiteral("SELECT count(*) FROM %1").arg(detail::quoteIdent(d->name)));
    // A busy or damaged file must not read as an empty table.
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW)
        detail::raiseSqlite(d->db->db, rc);
    return sqlite3_column_int64(s, 0);
}

TableDef &TableDefs::operator()(int index)
{
    if (index < 0 || index >= Count())
        detail::raise(errItemNotFound, QString::number(index));
    return m_items[index];
}

TableDef *TableDefs::find(const QString &name)
{
    for (TableDef &t : m_items) {
        if (t.Name().compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

TableDef &TableDefs::operator()(const QString &name)
{
    TableDef *t = find(name);
    if (!t)
        detail::raise(errItemNotFound, name);
    return *t;
}

// Creates the table, then ties the given definition to the database. Though the parameter is
// const, its data is shared: the caller's own object becomes live, and a later setName on it
// renames the stored table.
void TableDefs::Append(const TableDef &table)
{
    if (!m_db)
        detail::raise(errInvalidArgument, table.Name());
    m_db->createTable(table, table.Name());
    // The appended definition now stands for the stored table.
    table.d->db = m_db;
    for (Field &f : table.d->fields) {
        f.m_sourceTable = table.Name();
        f.m_sourceField = f.Name();
    }
    m_items.push_back(table);
}

void TableDefs::Delete(const QString &name)
{
    if (!m_db)
        detail::raise(errInvalidArgument, name);
    m_db->dropTable(name);
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->Name().compare(name, Qt::CaseInsensitive) == 0) {
            // Copies the caller kept share this data. Without the link they no longer act on the
            // dropped table, and RecordCount on them gives 0.
            it->d->db = nullptr;
            m_items.erase(it);
            break;
        }
    }
}

// Builds a new collection on each call, so tables added later through another collection do not
// appear in one already held.
dao::TableDefs Database::TableDefs()
{
    if (!d->isOpen())
        detail::raise(errObjectClosed);
    d->syncSchema();
    dao::TableDefs defs;
    defs.m_db = d.get();
    for (const QString &name : d->tableNames()) {
        // Leaves out the layer's own tables, such as the one rebuildTable works in.
        if (name.startsWith(QLatin1String("__dao_")))
            continue;
        // A private copy of the cached definition: callers may change it.
        TableDef def = detail::DatabaseImpl::copyOf(*d->cachedTable(name));
        def.d->db = d.get();
        defs.m_items.push_back(def);
    }
    return defs;
}

// Answers without loading the table's definition. Names starting with "__dao_" are reported as
// absent in any case of letters, in keeping with the list from TableDefs.
bool HasTable(Database &db, const QString &name)
{
    detail::DatabaseImpl *d = detail::implOf(db);
    if (!d || !d->isOpen())
        detail::raise(errObjectClosed);
    if (name.startsWith(QLatin1String("__dao_"), Qt::CaseInsensitive))
        return false;
    // Every answer belongs to the schema version syncSchema saw: a rolled-back creation leaves
    // that version as it was, any other change moves it and drops the answers. Outside a
    // transaction a file connection learns of other programs' changes only by reading, so the
    // (prepared, cheap) look-up runs then; a run of writes inside one takes the kept answer. A
    // server's schema version does not follow other connections or a rollback: it always asks.
    d->syncSchema(false);
    const bool current = !d->server && d->transLevel > 0;
    // Lower case lets "Orders" and "ORDERS" share one kept answer.
    const QString key = name.toLower();
    if (current) {
        auto it = d->tableExists.constFind(key);
        if (it != d->tableExists.constEnd())
            return it.value();
    }
    const bool found = !d->realTableName(name).isEmpty();
    // A "no" is kept as well as a "yes", so repeated questions about an absent table inside a
    // transaction skip the look-up too.
    if (current)
        d->tableExists.insert(key, found);
    return found;
}

} // namespace dao
