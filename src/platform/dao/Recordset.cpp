// Record sets: forward-only streams straight from a statement, scrollable sets that keep the
// rows they have read, and writes through cached prepared statements.
#include "platform/dao/DaoInternal.h"
#include "platform/dao/JetFunctions.h"

#include <QRegularExpression>
#include <algorithm>

namespace dao {
namespace detail {

namespace {

QString unbracket(QString name)
{
    if (name.size() >= 2
        && ((name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
            || (name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))))
        name = name.mid(1, name.size() - 2);
    return name;
}

bool isNumeric(int type)
{
    switch (type) {
    case dbByte:
    case dbInteger:
    case dbLong:
    case dbBigInt:
    case dbCurrency:
    case dbSingle:
    case dbDouble:
    case dbDecimal:
        return true;
    default:
        return false;
    }
}

QString numberKey(double v)
{
    return QString::number(v, 'g', 17);
}

} // namespace

// Table, order and updatability of a record set's source (a table name, or a statement with its
// translated text when known).
void DatabaseImpl::analyseSource(
    const QString &source, const QString *translatedSql, ShapePlan &plan)
{
    static const QRegularExpression identRx(
        QStringLiteral(R"x(^\s*(\[[^\]]+\]|"[^"]+"|[\w$]+)\s*;?\s*$)x"));
    static const QRegularExpression singleRx(
        QStringLiteral(
            R"x(^\s*SELECT\s+(DISTINCT\s+|DISTINCTROW\s+|ALL\s+)?(.+?)\s+FROM\s+(\[[^\]]+\]|"(?:[^"]|"")+"|[\w$]+)(?:\s+(?:AS\s+)?(?!WHERE\b|ORDER\b|GROUP\b|LIMIT\b)\w+)?\s*(?:(WHERE|ORDER|GROUP|LIMIT)\b.*?)?\s*;?\s*$)x"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression orderRx(
        QStringLiteral(R"x(\bORDER\s+BY\b)x"), QRegularExpression::CaseInsensitiveOption);

    QString sql;
    QString table;
    bool distinct = false;
    bool grouped = false;
    auto ident = identRx.match(source);
    if (ident.hasMatch()
        && ident.captured(1).compare(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
        table = realTableName(unbracket(ident.captured(1)));
        if (table.isEmpty())
            raise(errTableNotFound, unbracket(ident.captured(1)));
        sql = QStringLiteral("SELECT * FROM ") + quoteIdent(table);
        plan.isTable = true;
    } else {
        sql = (translatedSql ? *translatedSql : translate(source)).trimmed();
        while (sql.endsWith(QLatin1Char(';')))
            sql.chop(1);
        // Compound selects and LIMIT take no added rowid or ORDER BY (literals do not count).
        static const QRegularExpression literalRx(QStringLiteral("'(?:[^']|'')*'"));
        static const QRegularExpression compoundRx(
            QStringLiteral("\\b(UNION|INTERSECT|EXCEPT|LIMIT)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        const bool compound = QString(sql).remove(literalRx).contains(compoundRx);
        auto m = singleRx.match(sql);
        if (m.hasMatch() && !compound) {
            table = realTableName(
                unbracket(m.captured(3)).replace(QLatin1String("\"\""), QLatin1String("\"")));
            distinct
                = m.captured(1).trimmed().compare(QLatin1String("DISTINCT"), Qt::CaseInsensitive)
                == 0;
            grouped = m.captured(4).compare(QLatin1String("GROUP"), Qt::CaseInsensitive) == 0;
        }
    }
    // An aggregate over the table has no row order (and the server refuses one).
    static const QRegularExpression aggregateRx(
        QStringLiteral(R"x(^\s*SELECT\s+(COUNT|SUM|MIN|MAX|AVG)\s*\()x"),
        QRegularExpression::CaseInsensitiveOption);
    if (aggregateRx.match(sql).hasMatch())
        grouped = true;
    if (!table.isEmpty() && !distinct && !grouped && !orderRx.match(sql).hasMatch()) {
        // Jet hands out single-table rows in primary-key order; callers rely on it.
        const TableDef *def = cachedTable(table);
        for (const Index &idx : def->d->indexes.m_items) {
            if (!idx.Primary())
                continue;
            QStringList cols;
            for (const Field &f : idx.Fields())
                cols << quoteIdent(f.Name());
            sql += QStringLiteral(" ORDER BY ") + cols.join(QLatin1Char(','));
        }
    }
    plan.selectSql = sql;
    plan.table = table;
    plan.distinct = distinct;
    plan.grouped = grouped;
    plan.analysed = true;
}

std::unique_ptr<Recordset> DatabaseImpl::openRecordset(const QString &source, int type, int options)
{
    if (!isOpen())
        raise(errObjectClosed);
    syncSchema(false);
    std::unique_ptr<Recordset> rs = openRecordsetOnce(source, type, options);
    // The select's first step started its read transaction: a commit that came in meanwhile is
    // visible now. Should it have changed the schema, the set was built from stale definitions.
    if (!server && dataVersionMoved()) {
        const int before = cachedSchemaVersion;
        syncSchema(true);
        if (cachedSchemaVersion != before) {
            rs.reset();
            rs = openRecordsetOnce(source, type, options);
        }
    }
    return rs;
}

std::unique_ptr<Recordset> DatabaseImpl::openRecordsetOnce(
    const QString &source, int type, int options)
{
    // A table name or a statement whose shape was seen before: analysed once, its prepared
    // statement reused with this statement's literals bound. Table names are kept under their
    // own text.
    std::vector<Literal> values;
    auto known = shapes.find(source);
    ShapePlan *plan
        = known != shapes.end() && known->isTable ? &known.value() : shapeOf(source, &values);
    if (!plan) {
        ShapePlan once;
        analyseSource(source, nullptr, once);
        if (once.isTable && !server) {
            once.reusable = true;
            if (shapes.size() < 2000)
                shapes.insert(source, once);
        }
        return openRecordsetWith(source, type, options, once, {}, once.isTable);
    }
    if (!plan->analysed)
        analyseSource(source, &plan->sql, *plan);
    return openRecordsetWith(source, type, options, *plan, values, true);
}

std::unique_ptr<Recordset> DatabaseImpl::openRecordsetWith(const QString &source, int type,
    int options, ShapePlan &plan, const std::vector<Literal> &values, bool pooled)
{
    const QString &table = plan.table;
    const bool scrollable = type != dbOpenForwardOnly && !(options & dbForwardOnly);
    const bool wantUpdates = scrollable && type != dbOpenSnapshot && !(options & dbReadOnly)
        && !readOnly && !table.isEmpty() && !plan.distinct && !plan.grouped;
    if (server)
        return openServerRecordset(plan.selectSql, table, wantUpdates, type, options, source);
    const int variant = wantUpdates ? 1 : 0;
    if (plan.openSql[variant].isEmpty()) {
        QString sql = plan.selectSql;
        if (wantUpdates) {
            static const QRegularExpression selectRx(
                QStringLiteral(R"x(^\s*SELECT\s+(DISTINCTROW\s+|ALL\s+)?)x"),
                QRegularExpression::CaseInsensitiveOption);
            auto m = selectRx.match(sql);
            sql = QStringLiteral("SELECT rowid AS __dao_rowid, ") + sql.mid(m.capturedEnd());
        }
        plan.openSql[variant] = sql;
        plan.openUtf8[variant] = sql.toUtf8();
    }
    auto impl = std::make_unique<RecordsetImpl>(this, source, type, options);
    impl->scrollable = scrollable;
    impl->open(plan.openSql[variant], plan.openUtf8[variant], wantUpdates ? table : QString(),
        pooled, values, pooled ? &plan.columns[variant] : nullptr);
    recordsets.insert(impl.get());
    return std::unique_ptr<Recordset>(new Recordset(std::move(impl)));
}

RecordsetImpl::RecordsetImpl(DatabaseImpl *database, const QString &n, int t, int o)
    : db(database)
    , name(n)
    , type(t)
    , options(o)
    , scrollable(t != dbOpenForwardOnly)
{
    fields.m_readOnly = true;
}

RecordsetImpl::~RecordsetImpl()
{
    close();
    // The field list goes back to its shape for the next set: copying it costs more than the
    // rest of opening a small set.
    if (shape && shape->spare.size() < 4 && fields.m_items.size() == shape->fields.size()) {
        for (Field &f : fields.m_items)
            f.m_rs = nullptr;
        shape->spare.push_back(std::move(fields.m_items));
    }
}

void RecordsetImpl::open(const QString &sql, const QByteArray &utf8, const QString &updTable,
    bool pooled, const std::vector<Literal> &values, std::shared_ptr<ColumnTemplate> *known)
{
    select = pooled ? db->take(utf8) : db->prepare(sql);
    bindLiterals(select, values);
    table = updTable;
    // The columns of a reused statement are worked out once.
    if (known && *known) {
        ColumnTemplate &t = **known;
        offset = t.offset;
        if (t.spare.empty()) {
            fields.m_items = t.fields;
        } else {
            fields.m_items = std::move(t.spare.back());
            t.spare.pop_back();
            // The first row of the earlier set may have typed its expression columns.
            for (size_t c = 0; c < t.fields.size(); ++c)
                fields.m_items[c].m_type = t.fields[c].m_type;
        }
        for (Field &f : fields.m_items)
            f.m_rs = this;
        columns = t.columns;
        writeColumns = t.writeColumns;
        keyColumns = t.keyColumns;
        rowidAlias = t.rowidAlias;
        defaultSql = t.defaultSql;
        shape = *known;
    } else {
        describe();
        if (known) {
            auto t = std::make_shared<ColumnTemplate>(ColumnTemplate {offset, fields.m_items,
                columns, writeColumns, keyColumns, rowidAlias, exactNames, defaultSql, {}, {}});
            for (Field &f : t->fields)
                f.m_rs = nullptr;
            *known = std::move(t);
            shape = *known;
            exactNames.clear();
        }
    }
    updatable = offset == 1 && !writeColumns.isEmpty();
    if (updatable) {
        defaults.resize(columns.size());
        for (size_t c = 0; c < columns.size(); ++c) {
            if (defaultSql[c].isEmpty())
                continue;
            Stmt s = db->take(defaultSql[c]);
            if (sqlite3_step(s) == SQLITE_ROW)
                defaults[c] = columnValue(s, 0, columns[c].type);
        }
    }
    if (updatable && (options & dbAppendOnly)) {
        selectDone = true;
        bof = eof = true;
        return;
    }
    selectDone = false;
    if (scrollable) {
        if (fetchOne()) {
            pos = 0;
            bof = eof = false;
        }
    } else {
        int rc = sqlite3_step(select);
        if (rc == SQLITE_ROW) {
            bof = eof = false;
            forwardCount = 1;
        } else if (rc == SQLITE_DONE) {
            selectDone = true;
            sqlite3_reset(select);
        } else {
            raiseSqlite(db->db, rc);
        }
    }
    // Expression columns take the type of their first value.
    if (!eof) {
        for (size_t c = 0; c < columns.size(); ++c) {
            if (columns[c].type != 0)
                continue;
            switch (sqlite3_column_type(select, int(c) + offset)) {
            case SQLITE_INTEGER:
                fields.m_items[c].m_type = dbLong;
                break;
            case SQLITE_FLOAT:
                fields.m_items[c].m_type = dbDouble;
                break;
            case SQLITE_BLOB:
                fields.m_items[c].m_type = dbLongBinary;
                break;
            case SQLITE_TEXT:
                fields.m_items[c].m_type = dbMemo;
                break;
            default:
                break;
            }
        }
    }
}

bool RecordsetImpl::describeColumn(Field &f, ColumnInfo &info)
{
    if (f.m_sourceTable.isEmpty())
        return false;
    const TableDef *def = db->cachedTable(f.m_sourceTable);
    if (const Field *tf = def->d->fields.find(f.m_sourceField)) {
        f.m_type = tf->m_type;
        f.m_size = tf->m_size;
        f.m_required = tf->m_required;
        f.m_allowZeroLength = tf->m_allowZeroLength;
        f.m_defaultValue = tf->m_defaultValue;
        f.m_attributes = tf->m_attributes & ~dbUpdatableField;
    }
    if (table.isEmpty() || f.m_sourceTable.compare(table, Qt::CaseInsensitive) != 0
        || writeColumns.contains(f.m_sourceField, Qt::CaseInsensitive))
        return false;
    info.tableColumn = int(writeColumns.size());
    writeColumns << f.m_sourceField;
    f.m_attributes |= dbUpdatableField;
    return true;
}

void RecordsetImpl::appendColumn(Field f, ColumnInfo info, int column)
{
    info.type = f.m_type;
    info.size = f.m_size;
    f.m_rs = this;
    f.m_column = column;
    f.m_ordinal = column;
    columns.push_back(info);
    fields.m_items.push_back(f);
}

int RecordsetImpl::fieldIndex(const QString &fieldName)
{
    // Callers read row after row, and set after set, by the same names.
    QHash<QString, int> &known = shape ? shape->exactNames : exactNames;
    auto it = known.constFind(fieldName);
    if (it != known.constEnd())
        return it.value();
    const int i = fields.scanIndexOf(fieldName);
    if (i >= 0)
        known.insert(fieldName, i);
    return i;
}

void RecordsetImpl::nameColumns()
{
    // Columns of the same name from several tables are called "table.column", as in DAO.
    QHash<QString, int> nameCount;
    for (const Field &f : fields.m_items)
        nameCount[f.m_name.toLower()]++;
    for (Field &f : fields.m_items) {
        if (nameCount.value(f.m_name.toLower()) > 1 && !f.m_sourceTable.isEmpty())
            f.m_name = f.m_sourceTable + QLatin1Char('.') + f.m_name;
        exactNames.insert(f.m_name, f.m_column);
    }
}

// Names, types and writable columns of the result.
void RecordsetImpl::describe()
{
    const int n = sqlite3_column_count(select);
    offset = (n > 0 && qstrcmp(sqlite3_column_name(select, 0), "__dao_rowid") == 0) ? 1 : 0;
    for (int i = offset; i < n; ++i) {
        Field f;
        f.m_name = QString::fromUtf8(sqlite3_column_name(select, i));
        f.m_sourceTable = QString::fromUtf8(sqlite3_column_table_name(select, i));
        f.m_sourceField = QString::fromUtf8(sqlite3_column_origin_name(select, i));
        ColumnType ct = typeFromDecl(sqlite3_column_decltype(select, i));
        f.m_type = ct.type;
        f.m_size = ct.size;
        f.m_attributes = dbFixedField;
        ColumnInfo info;
        if (describeColumn(f, info)) {
            const TableDef *t = db->cachedTable(table);
            for (const Index &idx : t->d->indexes.m_items) {
                if (!idx.Primary() || idx.Fields().indexOf(f.m_sourceField) < 0)
                    continue;
                keyColumns.push_back(i - offset);
                // A single primary key declared exactly INTEGER is SQLite's rowid.
                const char *decl = sqlite3_column_decltype(select, i);
                if (idx.Fields().Count() == 1 && decl && qstricmp(decl, "INTEGER") == 0)
                    rowidAlias = i - offset;
            }
        }
        appendColumn(f, info, i - offset);
    }
    nameColumns();
    defaultSql.assign(columns.size(), QByteArray());
    for (size_t c = 0; c < columns.size(); ++c) {
        const Field &f = fields.m_items[c];
        const QString expr = defaultToSql(f.m_defaultValue, f.m_type);
        if (columns[c].tableColumn >= 0 && !expr.isEmpty())
            defaultSql[c] = (QStringLiteral("SELECT ") + expr).toUtf8();
    }
}

bool RecordsetImpl::fetchOne()
{
    if (selectDone)
        return false;
    int rc = sqlite3_step(select);
    if (rc == SQLITE_ROW) {
        const int n = int(columns.size());
        std::vector<QVariant> row;
        row.reserve(n);
        for (int c = 0; c < n; ++c)
            row.push_back(columnValue(select, c + offset, columns[c].type));
        rows.push_back(std::move(row));
        rowids.push_back(offset ? sqlite3_column_int64(select, 0) : 0);
        deleted.push_back(0);
        return true;
    }
    selectDone = true;
    sqlite3_reset(select);
    if (rc != SQLITE_DONE)
        raiseSqlite(db->db, rc);
    return false;
}

void RecordsetImpl::fetchAll()
{
    while (fetchOne()) { }
}

bool RecordsetImpl::ensureRow(qint64 index)
{
    while (qint64(rows.size()) <= index && fetchOne()) { }
    return index >= 0 && index < qint64(rows.size());
}

void RecordsetImpl::dropOriginal()
{
    for (sqlite3_value *v : original)
        sqlite3_value_free(v);
    original.clear();
}

void RecordsetImpl::detach()
{
    dropOriginal();
    rereadStmt = Stmt();
    insertStmt = Stmt();
    blockInsertStmts.clear();
    updateStmt = Stmt();
    deleteStmt = Stmt();
    select = Stmt();
    selectDone = true;
    db = nullptr;
}

void RecordsetImpl::close()
{
    if (!db)
        return;
    db->recordsets.erase(this);
    detach();
    rows.clear();
    rowids.clear();
    deleted.clear();
    bof = eof = true;
    editMode = dbEditNone;
}

void RecordsetImpl::requireCurrent() const
{
    if (!db)
        raise(errObjectClosed);
    if (bof || eof)
        raise(errNoCurrentRecord);
    if (scrollable && deleted[pos])
        raise(errRecordDeleted);
}

void RecordsetImpl::requireScrollable() const
{
    if (!db)
        raise(errObjectClosed);
    if (!scrollable)
        raise(errNotSupported);
}

void RecordsetImpl::requireUpdatable() const
{
    if (!db)
        raise(errObjectClosed);
    if (!updatable && db->readOnly)
        db->raiseReadOnly();
    if (!updatable)
        raise(errNotUpdatable);
}

qint64 RecordsetImpl::liveCount()
{
    if (!scrollable)
        return forwardCount;
    if (updatable && (options & dbAppendOnly) && rows.empty())
        return lastModified.isValid() ? qint64(lastModified.toLongLong()) + 1 : 0;
    fetchAll();
    return qint64(rows.size()) - deletedCount;
}

QVariant RecordsetImpl::value(int column) const
{
    const int columnType = columns[column].type;
    if (editMode != dbEditNone)
        return present(edited(size_t(column)), columnType);
    requireCurrent();
    if (scrollable)
        return present(rows[pos][column], columnType);
    return present(columnValue(select, column + offset, columnType), columnType);
}

void RecordsetImpl::setValue(int column, const QVariant &v)
{
    if (!db)
        raise(errObjectClosed);
    if (editMode == dbEditNone)
        raise(errNoUpdateWithoutEdit);
    const ColumnInfo &info = columns[column];
    if (info.tableColumn < 0)
        raise(errNotUpdatable);
    if (inFieldForm(v, info.type, info.size)) {
        buffer[column] = v;
        assigned[size_t(column)] = 1;
        return;
    }
    try {
        buffer[column] = toFieldValue(v, info.type, info.size);
        assigned[size_t(column)] = 1;
    } catch (const Error &e) {
        // Name the field, as Jet does.
        throw Error(e.number(),
            e.description() + QStringLiteral(" [") + fields.m_items[column].m_name
                + QLatin1Char(']'),
            e.source());
    }
}

void RecordsetImpl::appendChunk(int column, const QVariant &piece)
{
    if (editMode == dbEditNone)
        raise(errNoUpdateWithoutEdit);
    const ColumnInfo &info = columns[column];
    QVariant joined;
    const bool first = !chunkStarted[column];
    if (info.type == dbBinary || info.type == dbLongBinary) {
        QByteArray b = first ? QByteArray() : edited(size_t(column)).toByteArray();
        b += piece.typeId() == QMetaType::QString ? piece.toString().toUtf8() : piece.toByteArray();
        joined = b;
    } else {
        QString s = first ? QString() : edited(size_t(column)).toString();
        s += piece.toString();
        joined = s;
    }
    setValue(column, joined);
    chunkStarted[column] = 1;
}

void RecordsetImpl::addNew()
{
    requireUpdatable();
    // A pending, failed AddNew or Edit is dropped, as in DAO.
    buffer.resize(columns.size());
    assigned.assign(columns.size(), 0);
    chunkStarted.assign(columns.size(), 0);
    editMode = dbEditAdd;
}

void RecordsetImpl::fillDefaults()
{
    for (size_t c = 0; c < assigned.size(); ++c) {
        if (!assigned[c]) {
            buffer[c] = defaults[c];
            assigned[c] = 1;
        }
    }
}

void RecordsetImpl::reread()
{
    if (!rereadStmt) {
        QStringList cols;
        for (const QString &c : writeColumns)
            cols << quoteIdent(c);
        rereadStmt = db->take(QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?")
                                  .arg(cols.join(QLatin1Char(',')), quoteIdent(table))
                                  .toUtf8());
    }
    sqlite3_bind_int64(rereadStmt, 1, rowids[pos]);
    const int rc = sqlite3_step(rereadStmt);
    dropOriginal();
    original.resize(writeColumns.size(), nullptr);
    if (rc != SQLITE_ROW) {
        // Deleted meanwhile: Update tells so.
        sqlite3_reset(rereadStmt);
        if (rc != SQLITE_DONE)
            raiseSqlite(db->db, rc);
        return;
    }
    for (size_t c = 0; c < columns.size(); ++c) {
        const int t = columns[c].tableColumn;
        if (t < 0)
            continue;
        rows[pos][c] = columnValue(rereadStmt, t, columns[c].type);
        if (!original[t])
            original[t] = sqlite3_value_dup(sqlite3_column_value(rereadStmt, t));
    }
    sqlite3_reset(rereadStmt);
}

void RecordsetImpl::edit()
{
    requireUpdatable();
    editMode = dbEditNone;
    requireCurrent();
    // Edit starts from the row as it is stored now (another program may have changed it since
    // the set read it); Update then writes only when nobody changed it in between.
    db->settleReaders();
    if (db->server)
        serverReread();
    else
        reread();
    keyIndexValid = false;
    buffer = rows[pos];
    assigned.assign(columns.size(), 1);
    chunkStarted.assign(columns.size(), 0);
    editMode = dbEditInProgress;
}

void RecordsetImpl::update()
{
    if (!db)
        raise(errObjectClosed);
    if (editMode == dbEditNone)
        raise(errNoUpdateWithoutEdit);
    // A pending read could otherwise meet the row written now a second time.
    db->settleReaders();
    for (int c : keyColumns) {
        if (edited(size_t(c)).isNull())
            raise(errPrimaryKeyNull);
    }
    const bool adding = editMode == dbEditAdd;
    if (db->server) {
        fillDefaults();
        serverUpdate(adding);
        keyIndexValid = false;
        editMode = dbEditNone;
        return;
    }
    Stmt &stmt = adding ? insertStmt : updateStmt;
    // Every set of one shape inserts with the same text: it is built once (a bulk writer opens
    // a set per recipe and table).
    if (!stmt && adding && shape && !shape->insertSql.isEmpty())
        stmt = db->take(shape->insertSql);
    if (!stmt) {
        QStringList cols, marks;
        for (const QString &c : writeColumns) {
            cols << quoteIdent(c);
            marks << QStringLiteral("?");
        }
        if (adding) {
            const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(quoteIdent(table), cols.join(QLatin1Char(',')),
                                           marks.join(QLatin1Char(',')))
                                       .toUtf8();
            if (shape)
                shape->insertSql = sql;
            stmt = db->take(sql);
        } else {
            QStringList sets, same;
            for (const QString &c : cols) {
                sets << c + QStringLiteral("=?");
                same << c + QStringLiteral(" IS ? COLLATE BINARY");
            }
            stmt = db->take(QStringLiteral("UPDATE %1 SET %2 WHERE rowid=? AND %3")
                                .arg(quoteIdent(table), sets.join(QLatin1Char(',')),
                                    same.join(QStringLiteral(" AND ")))
                                .toUtf8());
        }
    }
    const int n = int(columns.size());
    bound.resize(size_t(n));
    for (int c = 0; c < n; ++c) {
        if (columns[c].tableColumn >= 0)
            bindValue(stmt, columns[c].tableColumn + 1, edited(size_t(c)), columns[c].type,
                bound[size_t(c)]);
    }
    if (!adding) {
        const int nw = int(writeColumns.size());
        sqlite3_bind_int64(stmt, nw + 1, rowids[pos]);
        for (int t = 0; t < nw; ++t) {
            if (t < int(original.size()) && original[t])
                sqlite3_bind_value(stmt, nw + 2 + t, original[t]);
            else
                sqlite3_bind_null(stmt, nw + 2 + t);
        }
    }
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
        Error e = sqliteError(db->db, rc);
        sqlite3_reset(stmt);
        throw e;
    }
    sqlite3_reset(stmt);
    // Nothing written: the row was deleted, or changed since Edit read it. The edit buffer stays;
    // the caller reloads with Edit and tries again.
    if (!adding && sqlite3_changes(db->db) == 0) {
        sqlite3_bind_int64(rereadStmt, 1, rowids[pos]);
        const int found = sqlite3_step(rereadStmt);
        sqlite3_reset(rereadStmt);
        raise(found == SQLITE_ROW ? errDataChanged : errRecordDeleted);
    }
    if (adding) {
        const qint64 rowid = sqlite3_last_insert_rowid(db->db);
        if (options & dbAppendOnly && rows.empty()) {
            lastModified = lastModified.isValid() ? lastModified.toLongLong() + 1 : 0;
        } else {
            fillDefaults();
            rows.push_back(buffer);
            rowids.push_back(rowid);
            deleted.push_back(0);
            lastModified = qint64(rows.size() - 1);
        }
    } else {
        dropOriginal();
        rows[pos] = buffer;
        if (rowidAlias >= 0)
            rowids[pos] = buffer[rowidAlias].toLongLong();
        lastModified = pos;
    }
    keyIndexValid = false;
    editMode = dbEditNone;
}

void RecordsetImpl::remove()
{
    requireUpdatable();
    editMode = dbEditNone;
    requireCurrent();
    db->settleReaders();
    if (db->server) {
        const bool gone = !serverRemove();
        deleted[pos] = 1;
        ++deletedCount;
        keyIndexValid = false;
        if (gone)
            raise(errRecordDeleted);
        return;
    }
    if (!deleteStmt)
        deleteStmt = db->take(
            QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(quoteIdent(table)).toUtf8());
    sqlite3_bind_int64(deleteStmt, 1, rowids[pos]);
    int rc = sqlite3_step(deleteStmt);
    if (rc != SQLITE_DONE) {
        Error e = sqliteError(db->db, rc);
        sqlite3_reset(deleteStmt);
        throw e;
    }
    sqlite3_reset(deleteStmt);
    const bool gone = sqlite3_changes(db->db) == 0;
    deleted[pos] = 1;
    ++deletedCount;
    keyIndexValid = false;
    if (gone)
        raise(errRecordDeleted);
}

void RecordsetImpl::moveTo(qint64 index, int direction)
{
    editMode = dbEditNone;
    if (direction >= 0) {
        while (ensureRow(index) && deleted[index])
            ++index;
        if (!ensureRow(index)) {
            pos = qint64(rows.size());
            eof = true;
            bof = rows.size() == size_t(deletedCount);
            return;
        }
    } else {
        while (index >= 0 && deleted[index])
            --index;
        if (index < 0) {
            pos = -1;
            bof = true;
            eof = rows.size() == size_t(deletedCount) && selectDone;
            return;
        }
    }
    pos = index;
    bof = eof = false;
}

void RecordsetImpl::find(const QString &text, int start, int direction)
{
    requireScrollable();
    editMode = dbEditNone;
    fetchAll();
    const qint64 count = qint64(rows.size());
    auto accept = [&](qint64 r) {
        pos = r;
        bof = eof = false;
        noMatch = false;
    };
    noMatch = true;
    // Fast path: "field = literal" looks the value up in a hash of the column.
    static const QRegularExpression eqRx(QStringLiteral(
        R"x(^\s*(\[[^\]]+\]|[\w.]+)\s*=\s*("(?:[^"]|"")*"|'(?:[^']|'')*'|-?\d+(?:\.\d+)?)\s*$)x"));
    auto m = eqRx.match(text);
    if (m.hasMatch()) {
        const int column = fields.indexOf(unbracket(m.captured(1)));
        const QString literal = m.captured(2);
        const bool quoted
            = literal.startsWith(QLatin1Char('"')) || literal.startsWith(QLatin1Char('\''));
        const int t = column >= 0 ? columns[column].type : 0;
        const bool numeric = isNumeric(t) && !quoted;
        const bool textual = (t == dbText || t == dbMemo) && quoted;
        if (numeric || textual) {
            if (!keyIndexValid || keyColumn != column) {
                keyIndex.clear();
                for (qint64 r = 0; r < count; ++r) {
                    const QVariant v = present(rows[r][column], t);
                    if (v.isNull())
                        continue;
                    keyIndex[numeric ? numberKey(v.toDouble()) : JetFoldText(v.toString())]
                        .push_back(r);
                }
                keyColumn = column;
                keyIndexValid = true;
            }
            QString key;
            if (numeric) {
                key = numberKey(literal.toDouble());
            } else {
                const QChar q = literal[0];
                key = literal.mid(1, literal.size() - 2);
                key.replace(QString(2, q), QString(q));
                key = JetFoldText(key);
            }
            auto it = keyIndex.constFind(key);
            if (it == keyIndex.constEnd())
                return;
            const std::vector<qint64> &hits = it.value();
            if (direction > 0) {
                for (auto h = std::lower_bound(hits.begin(), hits.end(), qint64(start));
                     h != hits.end(); ++h) {
                    if (!deleted[*h])
                        return accept(*h);
                }
            } else {
                auto h = std::upper_bound(hits.begin(), hits.end(), qint64(start));
                while (h != hits.begin()) {
                    --h;
                    if (!deleted[*h])
                        return accept(*h);
                }
            }
            return;
        }
    }
    if (!criteria || criteriaText != text) {
        criteria = JetCriteria::parse(text);
        criteriaText = text;
    }
    qint64 r = start;
    auto lookup = [&](const QString &fieldName) -> QVariant {
        const int c = fieldIndex(fieldName);
        if (c < 0)
            raise(errTooFewParameters, fieldName);
        const QVariant v = present(rows[r][c], columns[c].type);
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? -1 : 0;
        return v;
    };
    for (; r >= 0 && r < count; r += direction) {
        if (!deleted[r] && criteria->matches(lookup))
            return accept(r);
    }
}

} // namespace detail

// ---------------------------------------------------------------------------------------------

Recordset::Recordset(std::unique_ptr<detail::RecordsetImpl> impl)
    : d(std::move(impl))
{
}

Recordset::~Recordset() = default;

bool Recordset::EOF() const
{
    return d->eof;
}

bool Recordset::BOF() const
{
    return d->bof;
}

void Recordset::MoveFirst()
{
    if (!d->db)
        detail::raise(errObjectClosed);
    if (!d->scrollable) {
        if (d->forwardCount <= 1 && !d->eof)
            return;
        detail::raise(errNotSupported);
    }
    d->moveTo(0, 1);
    if (d->eof)
        detail::raise(errNoCurrentRecord);
}

void Recordset::MoveLast()
{
    d->requireScrollable();
    d->fetchAll();
    d->moveTo(qint64(d->rows.size()) - 1, -1);
    if (d->bof)
        detail::raise(errNoCurrentRecord);
}

void Recordset::MoveNext()
{
    if (!d->db)
        detail::raise(errObjectClosed);
    if (d->eof)
        detail::raise(errNoCurrentRecord);
    if (d->scrollable) {
        d->moveTo(d->pos + 1, 1);
        return;
    }
    d->editMode = dbEditNone;
    int rc = sqlite3_step(d->select);
    if (rc == SQLITE_ROW) {
        ++d->forwardCount;
        return;
    }
    d->eof = true;
    d->selectDone = true;
    sqlite3_reset(d->select);
    if (rc != SQLITE_DONE)
        detail::raiseSqlite(d->db->db, rc);
}

void Recordset::MovePrevious()
{
    d->requireScrollable();
    if (d->bof)
        detail::raise(errNoCurrentRecord);
    d->moveTo(d->pos - 1, -1);
}

qint64 Recordset::RecordCount()
{
    if (!d->db)
        detail::raise(errObjectClosed);
    return d->liveCount();
}

qint64 Recordset::AbsolutePosition() const
{
    if (d->bof || d->eof)
        return -1;
    return d->pos;
}

void Recordset::setAbsolutePosition(qint64 position)
{
    d->requireScrollable();
    if (!d->ensureRow(position) || d->deleted[position])
        detail::raise(errInvalidArgument, QString::number(position));
    d->moveTo(position, 1);
}

QVariant Recordset::Bookmark() const
{
    d->requireScrollable();
    d->requireCurrent();
    return QVariant(qint64(d->pos));
}

void Recordset::setBookmark(const QVariant &bookmark)
{
    d->requireScrollable();
    bool ok = false;
    const qint64 p = bookmark.toLongLong(&ok);
    if (!ok || p < 0 || p >= qint64(d->rows.size()) || d->deleted[p])
        detail::raise(errInvalidBookmark);
    d->moveTo(p, 1);
}

bool Recordset::Bookmarkable() const
{
    return d->scrollable;
}

QVariant Recordset::LastModified() const
{
    return d->lastModified;
}

void Recordset::FindFirst(const QString &criteria)
{
    d->find(criteria, 0, 1);
}

void Recordset::FindLast(const QString &criteria)
{
    d->requireScrollable();
    d->fetchAll();
    d->find(criteria, int(d->rows.size()) - 1, -1);
}

void Recordset::FindNext(const QString &criteria)
{
    d->requireScrollable();
    if (d->eof) {
        d->noMatch = true;
        return;
    }
    d->find(criteria, d->bof ? 0 : int(d->pos) + 1, 1);
}

void Recordset::FindPrevious(const QString &criteria)
{
    d->requireScrollable();
    if (d->bof) {
        d->noMatch = true;
        return;
    }
    d->fetchAll();
    d->find(criteria, d->eof ? int(d->rows.size()) - 1 : int(d->pos) - 1, -1);
}

bool Recordset::NoMatch() const
{
    return d->noMatch;
}

void Recordset::AddNew()
{
    d->addNew();
}

void Recordset::Edit()
{
    d->edit();
}

void Recordset::Update()
{
    d->update();
}

void Recordset::CancelUpdate()
{
    d->editMode = dbEditNone;
}

void Recordset::Delete()
{
    d->remove();
}

int Recordset::EditMode() const
{
    return d->editMode;
}

bool Recordset::Updatable() const
{
    return d->db && d->updatable;
}

dao::Fields &Recordset::Fields()
{
    return d->fields;
}

Field &Recordset::Fields(const QString &name)
{
    const int i = d->fieldIndex(name);
    if (i < 0)
        detail::raise(errItemNotFound, name);
    return d->fields.m_items[size_t(i)];
}

Field &Recordset::Fields(int index)
{
    return d->fields(index);
}

int Recordset::Type() const
{
    return d->type;
}

const QString &Recordset::Name() const
{
    return d->name;
}

void Recordset::Close()
{
    d->close();
}

// ---------------------------------------------------------------------------------------------

QVariant Field::Value() const
{
    if (!m_rs)
        return QVariant();
    return m_rs->value(m_column);
}

void Field::setValue(const QVariant &value)
{
    if (!m_rs)
        detail::raise(errNotSupported);
    m_rs->setValue(m_column, value);
}

qint64 Field::FieldSize() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray().size();
    return v.toString().size();
}

QVariant Field::GetChunk(qint64 offset, qint64 bytes) const
{
    const QVariant v = Value();
    if (v.isNull())
        return QVariant();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray().mid(offset, bytes);
    return v.toString().mid(offset, bytes);
}

void Field::AppendChunk(const QVariant &piece)
{
    if (!m_rs)
        detail::raise(errNotSupported);
    m_rs->appendChunk(m_column, piece);
}

} // namespace dao
