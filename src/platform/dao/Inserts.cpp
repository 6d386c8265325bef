// Typed inserts: the rows of an append-only record set, written through its own insert statement
// with each value kept in its stored form (no record set buffer, no QVariant per value). What a
// field's setValue would check or convert in any other way goes through the set itself, so
// every stored value and every error stays the set's.
#include "platform/dao/DaoInternal.h"
#include "platform/dao/Query.h"
#include "platform/dao/Recordset.h"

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
    std::vector<Slot> values; // per column of the set

    RecordsetImpl &open() const
    {
        if (!set->db)
            raise(errObjectClosed);
        return *set;
    }

    Slot &slot(int column)
    {
        if (column < 0 || size_t(column) >= values.size())
            raise(errItemNotFound, QString::number(column));
        return values[size_t(column)];
    }

    // The value as the set itself stores it: its checks, conversions and errors.
    void setStored(int column, const QVariant &value)
    {
        RecordsetImpl &s = open();
        Slot &target = slot(column);
        // The set's buffer takes values only while it adds a row (it never writes that row).
        if (s.editMode != dbEditAdd)
            s.addNew();
        s.setValue(column, value);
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

    void insert()
    {
        if (server) {
            if (!rowStarted)
                rs->AddNew();
            rowStarted = false;
            rs->Update();
            return;
        }
        struct Clear {
            std::vector<Slot> &values;
            ~Clear()
            {
                for (Slot &v : values)
                    v.kind = Slot::Unset;
            }
        } clear {values};
        RecordsetImpl &s = open();
        DatabaseImpl *db = s.db;
        // As Update of a new row: pending reads first, then the key, then the statement.
        db->settleReaders();
        for (int c : s.keyColumns) {
            const Slot &v = values[size_t(c)];
            const bool null = v.kind == Slot::Unset
                ? s.defaults[size_t(c)].isNull()
                : v.kind == Slot::Null || (v.kind == Slot::Stored && v.stored.isNull());
            if (null)
                raise(errPrimaryKeyNull);
        }
        if (!s.insertStmt) {
            // The set's own statement text, so the connection's pool serves both.
            QStringList cols, marks;
            for (const QString &c : s.writeColumns) {
                cols << quoteIdent(c);
                marks << QStringLiteral("?");
            }
            s.insertStmt = db->take(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(quoteIdent(s.table), cols.join(QLatin1Char(',')),
                                            marks.join(QLatin1Char(',')))
                                        .toUtf8());
        }
        sqlite3_stmt *stmt = s.insertStmt;
        for (size_t c = 0; c < s.columns.size(); ++c) {
            const int index = s.columns[c].tableColumn + 1;
            if (index <= 0)
                continue;
            Slot &v = values[c];
            switch (v.kind) {
            case Slot::Unset:
                bindValue(stmt, index, s.defaults[c], s.columns[c].type, v.keep);
                break;
            case Slot::Null:
                sqlite3_bind_null(stmt, index);
                break;
            case Slot::Whole:
                sqlite3_bind_int64(stmt, index, v.whole);
                break;
            case Slot::Real:
                sqlite3_bind_double(stmt, index, v.real);
                break;
            case Slot::Text:
                bindKeptText(stmt, index, v.text, v.keep);
                break;
            case Slot::Stored:
                bindValue(stmt, index, v.stored, s.columns[c].type, v.keep);
                break;
            }
        }
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) {
            Error e = sqliteError(db->db, rc);
            sqlite3_reset(stmt);
            throw e;
        }
        sqlite3_reset(stmt);
    }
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
    d->insert();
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
    impl->values.resize(size_t(columns));
    return std::unique_ptr<Inserter>(new Inserter(std::move(impl)));
}

} // namespace dao
