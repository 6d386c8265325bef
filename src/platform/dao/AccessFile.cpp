// libmdb's header pulls in glib; it is kept to this file alone. glib comes first: the
// header would include it inside its extern "C" block, where glib's C++ templates fail.
#include <glib.h>
#include <mdbtools.h>

#include "platform/dao/AccessFile.h"

#include <QFile>
#include <QSet>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace dao {

namespace {

// Long texts are read whole; other columns need far less.
constexpr size_t kMemoBindSize = 1 << 20;
constexpr size_t kBindSize = 4096;

// Makes an SQLite identifier from a table or column name, which may hold spaces or reserved words.
// A quote inside is doubled, so a"b becomes "a""b"; otherwise it would end the identifier early.
QString quoted(const QString &name)
{
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

const char *sqlType(int mdbType)
{
    switch (mdbType) {
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return "INTEGER";
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        return "REAL";
    case MDB_OLE:
    case MDB_BINARY:
        return "BLOB";
    case MDB_DATETIME:
        return "DATETIME";
    default:
        return "TEXT";
    }
}

// The closers let unique_ptr free the C handles on each early return below.
struct MdbCloser {
    void operator()(MdbHandle *h) const { mdb_close(h); }
};
struct SqliteCloser {
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
struct StatementCloser {
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
struct TableCloser {
    void operator()(MdbTableDef *t) const { mdb_free_tabledef(t); }
};

// Copies tables one at a time between two handles it does not own, so both must outlive it. The
// caller opens and commits the transaction around the calls.
class Copier {
public:
    Copier(MdbHandle *mdb, sqlite3 *out)
        : m_mdb(mdb)
        , m_out(out)
    {
    }

    // An empty string means success; anything else is the reason to show. The callers chain on
    // isEmpty(), so a failure must never return an empty text.
    QString exec(const QString &sql)
    {
        char *message = nullptr;
        if (sqlite3_exec(m_out, sql.toUtf8().constData(), nullptr, nullptr, &message)
            != SQLITE_OK) {
            // SQLite may leave message null, for instance when memory runs out. The text is copied
            // into a QString before sqlite3_free releases it.
            const QString reason = QString::fromUtf8(message ? message : "SQLite");
            sqlite3_free(message);
            return reason;
        }
        return QString();
    }

    // Creates the table from libmdb's column list, then fetches row by row into bound buffers and
    // passes each value to one prepared INSERT. Returns an empty string on success and stops at
    // the first failure.
    QString copy(MdbCatalogEntry *entry)
    {
        std::unique_ptr<MdbTableDef, TableCloser> table(mdb_read_table(entry));
        if (!table)
            return QStringLiteral("Die Tabelle %1 kann nicht gelesen werden.")
                .arg(QString::fromUtf8(entry->object_name));
        // The columns must be read before num_cols and the column array are used, and bound before
        // the first fetch.
        mdb_read_columns(table.get());
        mdb_rewind_table(table.get());
        const QString name = QString::fromUtf8(table->name);
        const unsigned int columns = table->num_cols;
        QStringList defs;
        QStringList marks;
        // libmdb keeps the raw addresses of these buffers and lengths and writes to them on each
        // fetch. Both vectors get their full size here and must not grow afterwards, or the
        // addresses would dangle.
        std::vector<std::vector<char>> buffers(columns);
        std::vector<int> lengths(columns, 0);
        std::vector<MdbColumn *> cols(columns);
        for (unsigned int i = 0; i < columns; ++i) {
            cols[i] = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
            defs << quoted(QString::fromUtf8(cols[i]->name)) + u' '
                    + QString::fromLatin1(sqlType(cols[i]->col_type));
            marks << QStringLiteral("?");
            buffers[i].assign(cols[i]->col_type == MDB_MEMO ? kMemoBindSize : kBindSize, 0);
            // libmdb counts columns from 1, as SQLite does with parameters, hence i + 1 here and
            // in the row loop.
            mdb_bind_column(table.get(), int(i + 1), buffers[i].data(), &lengths[i]);
        }
        if (QString reason = exec(QStringLiteral("CREATE TABLE %1 (%2)")
                                      .arg(quoted(name), defs.join(QStringLiteral(", "))));
            !reason.isEmpty())
            return reason;
        sqlite3_stmt *raw = nullptr;
        const QByteArray insert = QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                      .arg(quoted(name), marks.join(QStringLiteral(",")))
                                      .toUtf8();
        if (sqlite3_prepare_v2(m_out, insert.constData(), -1, &raw, nullptr) != SQLITE_OK)
            return QString::fromUtf8(sqlite3_errmsg(m_out));
        std::unique_ptr<sqlite3_stmt, StatementCloser> statement(raw);
        while (mdb_fetch_row(table.get())) {
            // A statement that has been stepped refuses new bindings until it is reset.
            sqlite3_reset(raw);
            sqlite3_clear_bindings(raw);
            for (unsigned int i = 0; i < columns; ++i) {
                const int at = int(i + 1);
                const int type = cols[i]->col_type;
                if (type == MDB_BOOL) {
                    // Jet's True is -1; a Yes/No column is never Null.
                    sqlite3_bind_int(raw, at, buffers[i][0] == '1' ? -1 : 0);
                    continue;
                }
                // A length of zero is stored as Null whatever the type, so a text of length zero
                // arrives as Null too.
                if (lengths[i] <= 0) {
                    sqlite3_bind_null(raw, at);
                    continue;
                }
                if (type == MDB_OLE || type == MDB_BINARY) {
                    size_t size = 0;
                    // For an OLE column the row holds just a reference; mdb_ole_read_full follows
                    // it and returns a malloc'd block, freed below. SQLITE_TRANSIENT makes SQLite
                    // take its own copy first. Plain binary columns use the bytes already in the
                    // buffer.
                    void *data
                        = type == MDB_OLE ? mdb_ole_read_full(m_mdb, cols[i], &size) : nullptr;
                    if (data) {
                        sqlite3_bind_blob64(raw, at, data, size, SQLITE_TRANSIENT);
                        free(data);
                    } else {
                        sqlite3_bind_blob64(
                            raw, at, buffers[i].data(), size_t(lengths[i]), SQLITE_TRANSIENT);
                    }
                    continue;
                }
                const QByteArray text(buffers[i].data(), lengths[i]);
                switch (type) {
                case MDB_BYTE:
                case MDB_INT:
                case MDB_LONGINT:
                    sqlite3_bind_int64(raw, at, text.trimmed().toLongLong());
                    break;
                case MDB_MONEY:
                case MDB_FLOAT:
                case MDB_DOUBLE:
                case MDB_NUMERIC: {
                    // libmdb may write the decimal separator of the C library's locale.
                    QByteArray number = text.trimmed();
                    number.replace(',', '.');
                    sqlite3_bind_double(raw, at, number.toDouble());
                    break;
                }
                default:
                    sqlite3_bind_text(
                        raw, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                    break;
                }
            }
            if (sqlite3_step(raw) != SQLITE_DONE)
                return QString::fromUtf8(sqlite3_errmsg(m_out));
        }
        return QString();
    }

private:
    MdbHandle *m_mdb;
    sqlite3 *m_out;
};

} // namespace

// The source is opened and its catalog read before the target is touched, so an unreadable Access
// file leaves an existing sqliteFile in place. From the removal on, a failure leaves no target
// file behind.
QString CopyAccessTables(
    const QString &accessFile, const QString &sqliteFile, const QStringList &tables)
{
    const QByteArray path = QFile::encodeName(accessFile);
    std::unique_ptr<MdbHandle, MdbCloser> mdb(mdb_open(path.constData(), MDB_NOFLAGS));
    if (!mdb)
        return QStringLiteral(
            "Die Datei ist eine Access-Datenbank, die nicht gelesen werden kann.");
    // This is the form dateFromText in DaoCommon.cpp reads on its fast path, for example
    // "2024-03-05 00:00:00".
    mdb_set_date_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
    mdb_set_bind_size(mdb.get(), kMemoBindSize);
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
        return QStringLiteral(
            "Die Datei ist eine Access-Datenbank, deren Inhaltsverzeichnis nicht lesbar ist.");

    // sqlite3_open would open an existing file as it is, and CREATE TABLE would then fail on
    // tables already there.
    QFile::remove(sqliteFile);
    sqlite3 *rawOut = nullptr;
    if (sqlite3_open(QFile::encodeName(sqliteFile).constData(), &rawOut) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed as
        // well.
        sqlite3_close(rawOut);
        return QStringLiteral("Die Datei %1 kann nicht angelegt werden.").arg(sqliteFile);
    }
    QString reason;
    {
        // The inner block closes the connection before the file may be removed below; some systems
        // refuse to delete an open file. Closing also rolls back a transaction left open by a
        // failure.
        std::unique_ptr<sqlite3, SqliteCloser> out(rawOut);
        Copier copier(mdb.get(), out.get());
        QSet<QString> wanted;
        for (const QString &t : tables)
            wanted.insert(t.toUpper());
        QSet<QString> found;
        // One transaction covers all tables; without it each INSERT would be committed to disk on
        // its own.
        reason = copier.exec(QStringLiteral("BEGIN"));
        for (guint i = 0; reason.isEmpty() && i < mdb->num_catalog; ++i) {
            auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
            if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
                continue;
            const QString name = QString::fromUtf8(entry->object_name).toUpper();
            if (!wanted.isEmpty() && !wanted.contains(name))
                continue;
            // SQLite compares table names without regard to ASCII case, so a second entry
            // differing just in case would make CREATE TABLE fail. The first entry is kept.
            if (found.contains(name))
                continue;
            found.insert(name);
            reason = copier.copy(entry);
        }
        // Missing tables are looked for before COMMIT, so an incomplete copy is never committed.
        // The message uses the caller's own spelling of the name.
        if (reason.isEmpty())
            for (const QString &t : tables)
                if (!found.contains(t.toUpper())) {
                    reason = QStringLiteral("Die Tabelle %1 fehlt in der Access-Datenbank.").arg(t);
                    break;
                }
        if (reason.isEmpty())
            reason = copier.exec(QStringLiteral("COMMIT"));
    }
    if (!reason.isEmpty())
        QFile::remove(sqliteFile);
    return reason;
}

} // namespace dao
