// Typed inserts: the rows of an append-only record set, written through its own insert statement
// with each value kept in its stored form (no record set buffer, no QVariant per value). What a
// field's setValue would check or convert in any other way goes through the set itself, so
// every stored value and every error stays the set's.
#include "platform/dao/DaoInternal.h"
#include "platform/dao/Query.h"
#include "platform/dao/Recordset.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dao::detail {

class InserterImpl {
public:
    // A column's value for the next row, in the form the insert binds.
    struct Slot {
        enum Kind : char { Unset, Null, Whole, Real, Text, Stored };
        Kind kind = Unset;
        qint64 whole = 0;
        double real = 0;
        QString text;
        QVariant stored; // the set's own conversion of a value the fast forms do not cover
        QByteArray keep; // the bound UTF-8 text
    };

    std::unique_ptr<Recordset> rs;
    RecordsetImpl *set = nullptr;
    bool server = false;
    bool rowStarted = false; // server: AddNew called for the row being set
    // The rows queued and, after them, the row being set: a slot per column of the set each.
    std::vector<Slot> cells;
    size_t width = 0;
    int waitingRows = 0;
    int written = 0; // rows of the current block stored so far
    bool serverBlockEnded = true;

    Slot *rowAt(int row) { return cells.data() + size_t(row) * width; }

    RecordsetImpl &open()
    {
        if (!set->db) {
            // Nothing can be written any more.
            for (Slot &v : cells)
                v.kind = Slot::Unset;
            waitingRows = 0;
            raise(errObjectClosed);
        }
        return *set;
    }

    Slot &slot(int column)
    {
        if (column < 0 || size_t(column) >= width)
            raiseAfterWaiting(errItemNotFound, QString::number(column));
        return rowAt(waitingRows)[column];
    }

    // The value as the set itself stores it: its checks, conversions and errors.
    void setStored(int column, const QVariant &value)
    {
        RecordsetImpl &s = open();
        Slot &target = slot(column);
        try {
            // The set's buffer takes values only while it adds a row (it never writes that row).
            if (s.editMode != dbEditAdd)
                s.addNew();
            s.setValue(column, value);
        } catch (...) {
            writeWaiting();
            throw;
        }
        target.stored = std::move(s.buffer[size_t(column)]);
        target.kind = Slot::Stored;
    }

    // Server rows go through the record set as they are set.
    Field &serverField(int column)
    {
        if (!rowStarted) {
            rs->AddNew();
            rowStarted = true;
        }
        return rs->Fields(column);
    }

    // An error of a row comes after those of the rows waiting before it, as when each row is
    // written at once: they are written first (an error of theirs is the one raised).
    void writeWaiting()
    {
        if (waitingRows == 0)
            written = 0; // the failing row is the first of its block
        else
            flush();
    }
    [[noreturn]] void raiseAfterWaiting(int number, const QString &arg = QString())
    {
        writeWaiting();
        raise(number, arg);
    }

    void queue()
    {
        if (server) {
            // Each row goes in at once; the block still runs until a Flush or an error.
            if (serverBlockEnded)
                written = 0;
            serverBlockEnded = true;
            if (!rowStarted)
                rs->AddNew();
            rowStarted = false;
            rs->Update();
            serverBlockEnded = false;
            ++written;
            return;
        }
        const RecordsetImpl &s = open();
        Slot *row = rowAt(waitingRows);
        // As Update of a new row: the key first. Afterwards the row's columns are unset, also
        // when it failed.
        for (int c : s.keyColumns) {
            const Slot &v = row[c];
            const bool null = v.kind == Slot::Unset
                ? s.defaults[size_t(c)].isNull()
                : v.kind == Slot::Null || (v.kind == Slot::Stored && v.stored.isNull());
            if (null) {
                unset(row);
                raiseAfterWaiting(errPrimaryKeyNull);
            }
        }
        if (waitingRows == 0)
            written = 0;
        ++waitingRows;
        // The next row's slots, their buffers kept from earlier rows.
        if (cells.size() < size_t(waitingRows + 1) * width)
            cells.resize(size_t(waitingRows + 1) * width);
        unset(rowAt(waitingRows));
    }

    void unset(Slot *row)
    {
        for (size_t c = 0; c < width; ++c)
            row[c].kind = Slot::Unset;
    }

    // After a flush: the row being set becomes the first.
    void restart()
    {
        if (waitingRows == 0)
            return;
        Slot *from = rowAt(waitingRows);
        Slot *to = rowAt(0);
        for (size_t c = 0; c < width; ++c) {
            if (from[c].kind == Slot::Unset)
                to[c].kind = Slot::Unset;
            else
                std::swap(to[c], from[c]);
        }
        waitingRows = 0;
    }

    // The set's own statement text for one row, so the connection's pool serves both.
    static QByteArray insertText(const RecordsetImpl &s, int rows)
    {
        QStringList cols, marks;
        for (const QString &c : s.writeColumns) {
            cols << quoteIdent(c);
            marks << QStringLiteral("?");
        }
        const QString row = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        QStringList all;
        for (int r = 0; r < rows; ++r)
            all << row;
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
            .arg(quoteIdent(s.table), cols.join(QLatin1Char(',')), all.join(QLatin1Char(',')))
            .toUtf8();
    }

    // Binds a waiting row's values to the statement's parameters after first.
    void bindRow(sqlite3_stmt *stmt, int first, int row)
    {
        const RecordsetImpl &s = *set;
        Slot *values = rowAt(row);
        for (size_t c = 0; c < s.columns.size(); ++c) {
            const int index = s.columns[c].tableColumn + 1;
            if (index <= 0)
                continue;
            Slot &v = values[c];
            switch (v.kind) {
            case Slot::Unset:
                bindValue(stmt, first + index, s.defaults[c], s.columns[c].type, v.keep);
                break;
            case Slot::Null:
                sqlite3_bind_null(stmt, first + index);
                break;
            case Slot::Whole:
                sqlite3_bind_int64(stmt, first + index, v.whole);
                break;
            case Slot::Real:
                sqlite3_bind_double(stmt, first + index, v.real);
                break;
            case Slot::Text:
                bindKeptText(stmt, first + index, v.text, v.keep);
                break;
            case Slot::Stored:
                bindValue(stmt, first + index, v.stored, s.columns[c].type, v.keep);
                break;
            }
        }
    }

    void writeOne(RecordsetImpl &s, int row)
    {
        if (!s.insertStmt)
            s.insertStmt = s.db->take(insertText(s, 1));
        sqlite3_stmt *stmt = s.insertStmt;
        bindRow(stmt, 0, row);
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) {
            Error e = sqliteError(s.db->db, rc);
            sqlite3_reset(stmt);
            throw e;
        }
        sqlite3_reset(stmt);
    }

    // Rows first .. first+count-1 in one statement. False when it failed and left nothing
    // behind; raises when SQLite ended the transaction with it (nothing may be written then).
    bool writeBlock(RecordsetImpl &s, int first, int count)
    {
        if (s.blockInsertStmts.size() <= size_t(count))
            s.blockInsertStmts.resize(size_t(count) + 1);
        Stmt &block = s.blockInsertStmts[size_t(count)];
        if (!block)
            block = s.db->take(insertText(s, count));
        const int params = int(s.writeColumns.size()); // per row
        for (int r = 0; r < count; ++r)
            bindRow(block, r * params, first + r);
        sqlite3 *db = s.db->db;
        const bool inTransaction = !sqlite3_get_autocommit(db);
        const int rc = sqlite3_step(block);
        if (rc != SQLITE_DONE && inTransaction && sqlite3_get_autocommit(db)) {
            Error e = sqliteError(db, rc);
            sqlite3_reset(block);
            throw e;
        }
        sqlite3_reset(block);
        return rc == SQLITE_DONE;
    }

    // Writes the waiting rows: as many as fit in one statement together. When such a statement
    // fails (it stores none of its rows), its rows go one by one, so the rows before the
    // failing one are stored and that row's own error is raised, as Insert row by row would.
    // Afterwards no row waits, also when it failed.
    void flush()
    {
        serverBlockEnded = true;
        if (waitingRows == 0)
            return;
        struct Done {
            InserterImpl &d;
            ~Done() { d.restart(); }
        } done {*this};
        RecordsetImpl &s = open();
        s.db->settleReaders();
        const int params = std::max<int>(1, int(s.writeColumns.size())); // per row
        const int most = std::clamp(
            sqlite3_limit(s.db->db, SQLITE_LIMIT_VARIABLE_NUMBER, -1) / params, 1, kMostRows);
        const int rows = waitingRows;
        for (int at = 0; at < rows;) {
            const int count = std::min(rows - at, most);
            if (count > 1 && writeBlock(s, at, count)) {
                at += count;
                written += count;
                continue;
            }
            for (const int end = at + count; at < end; ++at) {
                writeOne(s, at);
                ++written;
            }
        }
    }

    // The most rows one statement writes.
    static constexpr int kMostRows = 64;
};

} // namespace dao::detail

namespace dao {

using detail::InserterImpl;
using Slot = InserterImpl::Slot;

namespace {

constexpr double kCurrencyLimit = 922337203685477.0;

} // namespace

Inserter::Inserter(std::unique_ptr<InserterImpl> impl)
    : d(std::move(impl))
{
}

Inserter::~Inserter() = default;

int Inserter::Columns() const
{
    return d->rs->Fields().Count();
}

int Inserter::Column(const QString &name) const
{
    const int i = d->rs->Fields().indexOf(name);
    if (i < 0)
        detail::raise(errItemNotFound, name);
    return i;
}

const QString &Inserter::Name(int column) const
{
    return d->rs->Fields(column).Name();
}

int Inserter::Type(int column) const
{
    return d->rs->Fields(column).Type();
}

int Inserter::Size(int column) const
{
    return d->rs->Fields(column).Size();
}

void Inserter::SetNull(int column)
{
    if (d->server)
        return d->serverField(column).setValue(QVariant());
    d->open();
    d->slot(column).kind = Slot::Null;
}

void Inserter::SetNumber(int column, qint64 value)
{
    if (d->server)
        return d->serverField(column).setValue(QVariant(value));
    Slot &v = d->slot(column);
    const int type = d->open().columns[size_t(column)].type;
    bool plain = false;
    switch (type) {
    case dbLong:
        plain = value >= std::numeric_limits<qint32>::min()
            && value <= std::numeric_limits<qint32>::max();
        break;
    case dbInteger:
        plain = value >= -32768 && value <= 32767;
        break;
    case dbByte:
        plain = value >= 0 && value <= 255;
        break;
    case dbBigInt:
        plain = true;
        break;
    case dbBoolean:
        v.kind = Slot::Whole;
        v.whole = value != 0 ? -1 : 0;
        return;
    case dbDouble:
        v.kind = Slot::Real;
        v.real = double(value);
        return;
    case dbCurrency:
        if (std::fabs(double(value)) <= kCurrencyLimit) {
            v.kind = Slot::Real;
            v.real = std::nearbyint(double(value) * 10000.0) / 10000.0;
            return;
        }
        break;
    default:
        break;
    }
    if (!plain)
        return d->setStored(column, QVariant(value));
    v.kind = Slot::Whole;
    v.whole = value;
}

void Inserter::SetDouble(int column, double value)
{
    if (d->server)
        return d->serverField(column).setValue(QVariant(value));
    Slot &v = d->slot(column);
    switch (d->open().columns[size_t(column)].type) {
    case dbDouble:
    case dbDecimal:
        v.kind = Slot::Real;
        v.real = value;
        return;
    case dbCurrency:
        if (std::isfinite(value) && std::fabs(value) <= kCurrencyLimit) {
            v.kind = Slot::Real;
            v.real = std::nearbyint(value * 10000.0) / 10000.0;
            return;
        }
        break;
    case dbBoolean:
        v.kind = Slot::Whole;
        v.whole = value != 0 ? -1 : 0;
        return;
    default:
        break;
    }
    d->setStored(column, QVariant(value));
}

void Inserter::SetBool(int column, bool value)
{
    if (d->server)
        return d->serverField(column).setValue(QVariant(value));
    Slot &v = d->slot(column);
    if (d->open().columns[size_t(column)].type != dbBoolean)
        return d->setStored(column, QVariant(value));
    v.kind = Slot::Whole;
    v.whole = value ? -1 : 0;
}

void Inserter::SetText(int column, const QString &value)
{
    if (d->server)
        return d->serverField(column).setValue(QVariant(value));
    Slot &v = d->slot(column);
    const detail::ColumnInfo &info = d->open().columns[size_t(column)];
    if (info.type != dbMemo && (info.type != dbText || (info.size > 0 && value.size() > info.size)))
        return d->setStored(column, QVariant(value));
    v.kind = Slot::Text;
    v.text = value;
}

void Inserter::SetDate(int column, const QDateTime &value)
{
    if (d->server)
        return d->serverField(column).setValue(QVariant(value));
    Slot &v = d->slot(column);
    if (d->open().columns[size_t(column)].type != dbDate || !value.isValid())
        return d->setStored(column, QVariant(value));
    v.kind = Slot::Text;
    v.text = detail::dateToText(value);
}

void Inserter::Insert()
{
    d->queue();
    d->flush();
}

void Inserter::Queue()
{
    d->queue();
}

void Inserter::Flush()
{
    d->flush();
}

int Inserter::Written() const
{
    return d->written;
}

std::unique_ptr<Inserter> PrepareInsert(Database &db, const QString &table)
{
    auto impl = std::make_unique<InserterImpl>();
    impl->rs = db.OpenRecordset(table, dbOpenDynaset, dbAppendOnly);
    // Raises as the set's AddNew would when the table cannot be written.
    impl->rs->AddNew();
    const int columns = impl->rs->Fields().Count();
    if (columns > 0)
        impl->set = detail::RecordsetImpl::of(impl->rs->Fields(0));
    impl->server = !impl->set || !impl->set->db || impl->set->db->server;
    if (impl->server)
        impl->rs->CancelUpdate();
    impl->width = size_t(columns);
    impl->cells.resize(size_t(columns));
    return std::unique_ptr<Inserter>(new Inserter(std::move(impl)));
}

} // namespace dao
