// Temporary id sets: long id lists reach queries as a table instead of an "IN (...)" text.
#include "platform/dao/DaoInternal.h"

namespace dao {

namespace {

// Checks the name, then creates the set if needed and empties it, so both FillIdSet overloads
// start from an empty table. Returns the quoted name with its temporary schema, which keeps a
// stored table of the same name from being touched.
QString idSetTable(detail::DatabaseImpl &d, const QString &name)
{
    if (!d.isOpen())
        detail::raise(errObjectClosed);
    bool valid = !name.isEmpty();
    // isLetterOrNumber also accepts letters such as "é"; the limit of 128 leaves only ASCII ones.
    for (const QChar c : name)
        valid = valid && (c.isLetterOrNumber() || c == QLatin1Char('_')) && c.unicode() < 128;
    if (!valid)
        detail::raise(errInvalidArgument);
    const QString table = (d.server ? QStringLiteral("pg_temp.") : QStringLiteral("temp."))
        + detail::quoteIdent(name);
    d.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (\"ID\" INTEGER PRIMARY KEY)")
               .arg(detail::quoteIdent(name))
               .toUtf8()
               .constData());
    // IF NOT EXISTS keeps a table from an earlier fill, with its old ids.
    d.exec(QStringLiteral("DELETE FROM %1").arg(table).toUtf8().constData());
    return table;
}

} // namespace

void Database::FillIdSet(const QString &name, const QList<qint32> &ids)
{
    const QString table = idSetTable(*d, name);
    if (d->server) {
        QStringList values;
        for (const qint32 id : ids)
            values << QStringLiteral("(%1)").arg(id);
        // VALUES without a row is a syntax error; for an empty list the set is already empty.
        if (!values.isEmpty())
            d->execServer(QStringLiteral("INSERT INTO %1 (\"ID\") VALUES %2 ON CONFLICT DO NOTHING")
                              .arg(table, values.join(QLatin1Char(','))));
        return;
    }
    detail::Stmt insert
        = d->prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (ID) VALUES (?)").arg(table));
    for (const qint32 id : ids) {
        sqlite3_bind_int(insert, 1, id);
        const int rc = sqlite3_step(insert);
        if (rc != SQLITE_DONE)
            detail::raiseSqlite(d->db, rc);
        // A stepped statement takes new bindings only after a reset.
        sqlite3_reset(insert);
    }
}

qint64 Database::FillIdSet(const QString &name, const QString &jetSelect)
{
    d->syncSchema();
    // Translated before idSetTable clears the set, so an error raised here leaves the old ids in
    // place.
    const QString select = d->translate(jetSelect);
    const QString table = idSetTable(*d, name);
    if (d->server)
        return d->executeServer(
            QStringLiteral(
                "INSERT INTO %1 (\"ID\") SELECT DISTINCT * FROM (%2) AS s ON CONFLICT DO "
                "NOTHING")
                .arg(table, select),
            dbFailOnError);
    detail::Stmt insert
        = d->prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (ID) %2").arg(table, select));
    const int rc = sqlite3_step(insert);
    if (rc != SQLITE_DONE)
        detail::raiseSqlite(d->db, rc);
    // Ignored duplicates are not counted: 5, 5, 8 gives 2.
    return sqlite3_changes64(d->db);
}

} // namespace dao
