/*
 * Caches T_UNIT rows in a fixed array, answers lookups by position, and writes edits back. The
 * accessors go through inRange and Count, so the first access triggers load. Setters go through
 * letField, which marks a record as Changed; Save, called directly or by the destructor, passes
 * the marked records to saveRecord inside one transaction. Del works on the table at once, without
 * waiting for Save. The table object in globalUnits and the record in GlobalUnitRecord are shared
 * by the whole process, and database() decides at each use which database the object may touch.
 */
#include "recipes/ClUnit.h"

#include "common/DataChanges.h"
#include "common/ErrorHandler.h"
#include "common/FillSink.h"
#include "common/RecordHelpers.h"
#include "common/TextHelpers.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Transaction.h"
#include "platform/interaction/Interaction.h"
#include "recipes/RecordValues.h"

#include <QSet>
#include <cmath>

namespace {

std::unique_ptr<ClUnit> &globalUnits()
{
    static std::unique_ptr<ClUnit> units;
    return units;
}

// The leading number of the value's text form, as the index and value columns are read.
double leadingNumber(const QVariant &v)
{
    // Val parses the text from its start, so a column holding text after its number still yields
    // that number.
    return Val(recipes::TextOf(v));
}

// Halves go to the even neighbour under the default floating-point rounding mode: 2.5 gives 2 and
// 3.5 gives 4. std::round would give 3 and 4.
qint32 roundEven(double value)
{
    return qint32(std::nearbyint(value));
}

const QString kUnitTitle = QStringLiteral("Tellaron");

} // namespace

// One record for the whole process: a second GetData overwrites what the first one left here, so
// callers must finish with it or copy it first.
UnitRecord &GlobalUnitRecord()
{
    static UnitRecord record;
    return record;
}

ClUnit *GlobalUnits()
{
    // The pointer is borrowed. It dangles once SetGlobalUnits installs another table, so fetch it
    // again instead of keeping it.
    return globalUnits().get();
}

// Takes ownership and destroys the previous table, whose destructor may still save its changes. By
// then GlobalUnits() already returns the new table.
void SetGlobalUnits(std::unique_ptr<ClUnit> units)
{
    globalUnits() = std::move(units);
}

ClUnit::ClUnit()
{
    // The name is remembered so that database() can later tell whether the work database is still
    // the same one. With no work database open it stays empty, and database() then accepts
    // whichever one is open.
    if (dao::Database *work = database::WorkDatabase())
        m_dbName = work->Name();
    // Makes sure the shared table is loaded before this one is used. A database error in that load
    // leaves the constructor as an exception.
    if (GlobalUnits() && GlobalUnits() != this)
        GlobalUnits()->Count();
}

ClUnit::~ClUnit()
{
    // A count of -1 (not loaded) or 0 has nothing to save, and testing m_count directly avoids a
    // load during destruction.
    if (!m_writable || m_count <= 0)
        return;
    bool changed = false;
    for (qint32 i = 1; i <= m_count; ++i)
        changed = changed || m_units[size_t(i)].Changed;
    // With a changed record and a database at hand, a false from Save below can only mean a failed
    // write, not "nothing to do". That is why it is reported.
    if (!changed || !database())
        return;
    // An exception leaving a destructor ends the program, so errors are handed to the error
    // handler here.
    try {
        if (!Save())
            HandleError(ErrorInfo {0, m_lastError, QStringLiteral("ClUnit")}, false);
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("ClUnit"));
    }
}

dao::Database *ClUnit::database() const
{
    // An explicitly bound database wins; otherwise the work database is used if its name still
    // fits. Null means there is nothing this table may read or write, and callers must check for
    // it.
    if (m_db)
        return m_db;
    dao::Database *work = database::WorkDatabase();
    // A table of a database that was closed since never reaches the one opened after it.
    if (work && (m_dbName.isEmpty() || work->Name() == m_dbName))
        return work;
    return nullptr;
}

void ClUnit::SetDB(dao::Database &db)
{
    // Databases are compared by name, so binding the same one again leaves the present binding
    // untouched.
    if (database() && database()->Name() == db.Name())
        return;
    // The work database is looked up at each use, never kept by address.
    m_db = &db == database::WorkDatabase() ? nullptr : &db;
    m_dbName = db.Name();
}

void ClUnit::SetRW(bool writable)
{
    // load sets the flag to true, so a table meant to be read-only must be loaded through Count
    // first and switched off afterwards.
    m_writable = writable;
}

qint32 ClUnit::Count()
{
    // m_count stays -1 if load throws, so the next call tries again.
    if (m_count < 0)
        load();
    return m_count;
}

void ClUnit::load()
{
    dao::Database *db = database();
    if (!db)
        throw dao::Error(dao::errObjectClosed, QStringLiteral("Keine Datenbank geöffnet."));
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM T_UNIT ORDER BY ID"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    // Rows are gathered in a local array and copied to m_units at the end, so an exception halfway
    // leaves the object as it was. Slot 0 stays a default record because the first row goes to
    // index 1.
    std::array<UnitRecord, kMaxUnits + 1> units {};
    qint32 count = 0;
    qint64 rows = 0;
    bool first = true;
    while (!rs->EOF()) {
        ++rows;
        // Surplus rows are still counted for the message below: with 300 rows, 256 are kept and
        // the message names 300.
        if (count >= kMaxUnits) {
            rs->MoveNext();
            continue;
        }
        UnitRecord &r = units[size_t(++count)];
        auto readFixed = [&] {
            r.UnitShortD
                = recipes::TextOf(rs->Fields(QStringLiteral("UnitShortD")).Value()).toUpper();
            r.UnitShortUK
                = recipes::TextOf(rs->Fields(QStringLiteral("UnitShortUK")).Value()).toUpper();
            r.UnitShortUS
                = recipes::TextOf(rs->Fields(QStringLiteral("UnitShortUS")).Value()).toUpper();
            r.UnitNameD = recipes::TextOf(rs->Fields(QStringLiteral("UnitNameD")).Value());
            r.UnitNameUK = recipes::TextOf(rs->Fields(QStringLiteral("UnitNameUK")).Value());
            r.UnitNameUS = recipes::TextOf(rs->Fields(QStringLiteral("UnitNameUS")).Value());
            // Nonzero counts as true, so both -1 and 1 work as a stored yes.
            r.Unscaled = rs->Fields(QStringLiteral("Unscaled")).Value().toDouble() != 0;
            r.ID = rs->Fields(QStringLiteral("ID")).Value().toInt();
            r.ConvMetrisch = Currency::fromDouble(
                rs->Fields(QStringLiteral("ConvMetrisch")).Value().toDouble());
            r.ConvMetrischUS = Currency::fromDouble(
                rs->Fields(QStringLiteral("ConvMetrischUS")).Value().toDouble());
            r.AutoScaleIndex
                = roundEven(leadingNumber(rs->Fields(QStringLiteral("AutoScaleIndex")).Value()));
            r.AutoScaleValue = Currency::fromDouble(
                leadingNumber(rs->Fields(QStringLiteral("AutoScaleValue")).Value()));
            r.NaehrScaleIndex
                = roundEven(leadingNumber(rs->Fields(QStringLiteral("NaehrScaleIndex")).Value()));
            r.NaehrScaleValue = Currency::fromDouble(
                leadingNumber(rs->Fields(QStringLiteral("NaehrScaleValue")).Value()));
        };
        if (first) {
            // A table that cannot be read at all stays unloaded; the caller sees why.
            readFixed();
            first = false;
        } else {
            // An exception ends readFixed at the failing field, so the fields read after it keep
            // their defaults as well. The row still takes up its index.
            try {
                readFixed();
            } catch (const dao::Error &) {
                // tolerant reading: the field keeps what it held
            }
        }
        r.NoFractionOnScale = false;
        r.Changed = false;
        // The flag is read apart from the other fields because the column may be absent or null.
        // In that case it is derived from the German short name.
        const dao::Field *flag = rs->Fields().find(QStringLiteral("NoFractionOnScale"));
        if (flag && !flag->IsNull()) {
            r.NoFractionOnScale = flag->Value().toDouble() != 0;
        } else {
            static const QStringList kWholeUnits {QStringLiteral("ML"), QStringLiteral("GR"),
                QStringLiteral("PR"), QStringLiteral("TR"), QStringLiteral("SP")};
            // UnitShortD was upper-cased above, so a stored "gr" matches "GR".
            if (kWholeUnits.contains(r.UnitShortD)) {
                r.NoFractionOnScale = true;
                r.Changed = true; // the next Save writes the value back
            }
        }
        rs->MoveNext();
    }
    rs->Close();
    // From here on nothing reads the database, so records, count and write permission change
    // together.
    m_units = units;
    m_count = count;
    m_writable = true;
    if (rows > kMaxUnits)
        interaction::MsgBox(QStringLiteral("Die Einheitentabelle enthält %1 Einheiten; Tellaron "
                                           "kann nur die ersten %2 verwenden. Bitte löschen Sie "
                                           "nicht benötigte Einheiten.")
                                .arg(rows)
                                .arg(kMaxUnits),
            interaction::vbOKOnly | interaction::vbExclamation, kUnitTitle);
}

// Copies the source's records, IDs included, over this table and loads the source if needed.
// NoFractionOnScale is kept from the record that held the same position here, not from the one
// with the same ID.
void ClUnit::LoadDefault(ClUnit &source)
{
    const qint32 count = source.Count();
    if (m_count < 0)
        m_count = 0;
    for (qint32 i = 1; i <= count; ++i) {
        UnitRecord &r = m_units[size_t(i)];
        const UnitRecord &s = source.m_units[size_t(i)];
        const bool keepFlag = r.NoFractionOnScale;
        r = s;
        r.NoFractionOnScale = keepFlag;
        r.Changed = false;
    }
    m_count = count;
}

// Also loads the table on first use, so callers must test it before touching m_units. Index 0
// passes and reaches the spare slot 0, which Save, Del and the searches skip; this lets a "not
// found" result of 0 be passed on without a crash. Record in the header makes no such check and
// needs a loaded table.
bool ClUnit::inRange(qint32 index)
{
    return index >= 0 && index <= Count();
}

namespace {

template<typename T> void letField(UnitRecord &r, T UnitRecord::*field, const T &value)
{
    // Assigning the value already held leaves the record unmarked, so Save does not rewrite its
    // row.
    if (r.*field == value)
        return;
    r.*field = value;
    r.Changed = true;
}

} // namespace

// Generates a getter and setter pair. Outside the table the getter returns Outside and the setter
// does nothing. Type must be exactly the field's type, because letField deduces T from both the
// field and the value.
#define UNIT_PROPERTY(Name, Field, Type, Outside)                                                  \
    Type ClUnit::Name(qint32 index)                                                                \
    {                                                                                              \
        return inRange(index) ? m_units[size_t(index)].Field : Type(Outside);                      \
    }                                                                                              \
    void ClUnit::set##Name(qint32 index, Type value)                                               \
    {                                                                                              \
        if (inRange(index))                                                                        \
            letField(m_units[size_t(index)], &UnitRecord::Field, value);                           \
    }

// Text is stored as given: setters do not upper-case short names the way load does.
#define UNIT_TEXT_PROPERTY(Name, Field)                                                            \
    QString ClUnit::Name(qint32 index)                                                             \
    {                                                                                              \
        return inRange(index) ? m_units[size_t(index)].Field : QString();                          \
    }                                                                                              \
    void ClUnit::set##Name(qint32 index, const QString &value)                                     \
    {                                                                                              \
        if (inRange(index))                                                                        \
            letField(m_units[size_t(index)], &UnitRecord::Field, value);                           \
    }

// Accessor and field names differ: UnitNameD reads UnitShortD, while UnitLongD reads UnitNameD.
// Check the second argument before changing a pair. Setting CalcMenuIndex marks the record too,
// although saveRecord does not write that field.
UNIT_PROPERTY(NoFractionOnScale, NoFractionOnScale, bool, false)
UNIT_TEXT_PROPERTY(UnitNameD, UnitShortD)
UNIT_TEXT_PROPERTY(UnitNameE, UnitShortUK)
UNIT_TEXT_PROPERTY(UnitNameUS, UnitShortUS)
UNIT_TEXT_PROPERTY(UnitLongD, UnitNameD)
UNIT_TEXT_PROPERTY(UnitLongE, UnitNameUK)
UNIT_TEXT_PROPERTY(UnitLongUS, UnitNameUS)
UNIT_PROPERTY(US2DFactor, ConvMetrischUS, Currency, 1)
UNIT_PROPERTY(UK2DFactor, ConvMetrisch, Currency, 1)
UNIT_PROPERTY(Unscaled, Unscaled, bool, true)
UNIT_PROPERTY(AutoScaleIndex, AutoScaleIndex, qint32, 0)
UNIT_PROPERTY(AutoScaleValue, AutoScaleValue, Currency, 1)
UNIT_PROPERTY(NaehrScaleIndex, NaehrScaleIndex, qint32, 0)
UNIT_PROPERTY(NaehrScaleValue, NaehrScaleValue, Currency, 1)
UNIT_PROPERTY(CalcMenuIndex, CalcMenuIndex, qint32, 0)

#undef UNIT_PROPERTY
#undef UNIT_TEXT_PROPERTY

qint32 ClUnit::id(qint32 index)
{
    return inRange(index) ? m_units[size_t(index)].ID : 0;
}

void ClUnit::saveRecord(dao::Database &db, UnitRecord &r)
{
    // A unit made by Add gets its real ID here, before its row is stored, so Save has to put the
    // old ID back if the transaction fails.
    if (r.ID < 0)
        r.ID = GetNextID(db, QStringLiteral("T_UNIT"), QStringLiteral("ID"));
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT * FROM T_UNIT WHERE ID=%1").arg(r.ID), dao::dbOpenDynaset);
    // The presence of the row decides, not the ID: a changed unit whose row has since been deleted
    // is inserted again under its old ID.
    const bool isNew = rs->EOF();
    if (isNew) {
        rs->AddNew();
        rs->Fields(QStringLiteral("ID")).setValue(r.ID);
    } else {
        rs->Edit();
    }
    auto set = [&](const char *name, const QVariant &v) {
        rs->Fields(QString::fromLatin1(name)).setValue(v);
    };
    // Short names are held upper-cased; a row keeps the case it was written in unless the name
    // itself changed (Meal-Master tells "t" teaspoon from "T" tablespoon).
    auto setShort = [&](const char *name, const QString &held) {
        // Example: stored "t" and held "T" count as equal, so the row keeps "t"; held "TL" differs
        // and is written. A new row has no stored text to compare.
        if (!isNew) {
            const QString stored = recipes::TextOf(rs->Fields(QString::fromLatin1(name)).Value());
            if (stored.toUpper() == held)
                return;
        }
        set(name, held);
    };
    set("UnitNameUK", r.UnitNameUK);
    setShort("UnitShortUK", r.UnitShortUK);
    set("UnitNameUS", r.UnitNameUS);
    setShort("UnitShortUS", r.UnitShortUS);
    set("UnitNameD", r.UnitNameD);
    setShort("UnitShortD", r.UnitShortD);
    if (isNew) {
        // Names of the other languages are kept on an edited row: this class does not hold them.
        for (const char *name :
            {"UnitNameF", "UnitShortF", "UnitNameI", "UnitShortI", "UnitNameS", "UnitshortS"})
            set(name, QString());
    }
    set("Unscaled", r.Unscaled);
    set("NoFractionOnScale", r.NoFractionOnScale);
    set("ConvMetrisch", r.ConvMetrisch.toDouble());
    set("ConvMetrischUS", r.ConvMetrischUS.toDouble());
    set("AutoScaleIndex", r.AutoScaleIndex);
    set("AutoScaleValue", r.AutoScaleValue.toDouble());
    set("NaehrScaleIndex", r.NaehrScaleIndex);
    set("NaehrScaleValue", r.NaehrScaleValue.toDouble());
    // AddNew and Edit work on a copy buffer; without Update the values set above would be lost.
    rs->Update();
    rs->Close();
}

bool ClUnit::Save()
{
    m_lastError.clear();
    // LastError was just cleared, so after a false result an empty text means read-only or nothing
    // to write, and a filled one means failure.
    if (!m_writable)
        return false;
    const qint32 count = Count();
    dao::Database *db = database();
    if (!db) {
        m_lastError = QStringLiteral("Keine Datenbank geöffnet.");
        return false;
    }
    // IDs as they were before saveRecord replaces any -1.
    std::array<qint32, kMaxUnits + 1> oldIds {};
    for (qint32 i = 1; i <= count; ++i)
        oldIds[size_t(i)] = m_units[size_t(i)].ID;
    bool written = false;
    try {
        // Declared inside the try block so that an exception destroys the transaction before the
        // handler runs.
        dao::Transaction transaction(*db);
        for (qint32 i = 1; i <= count; ++i) {
            UnitRecord &r = m_units[size_t(i)];
            if (!r.Changed)
                continue;
            saveRecord(*db, r);
            written = true;
        }
        transaction.Commit();
    } catch (const dao::Error &e) {
        // Nothing was stored: new units get their ids again with the next save.
        for (qint32 i = 1; i <= count; ++i)
            m_units[size_t(i)].ID = oldIds[size_t(i)];
        m_lastError = QStringLiteral("(#%1) ").arg(e.number()) + e.description();
        return false;
    }
    // Marks are cleared after the commit, not per record, so a failed save leaves them set and the
    // next Save retries the same records.
    for (qint32 i = 1; i <= count; ++i)
        m_units[size_t(i)].Changed = false;
    // Listeners are told once the rows are committed, and not when there was nothing to write.
    if (written)
        NoteListedDataChanged(ListedData::Units);
    return written;
}

// The new record exists in memory until Save; its index is the old count plus one, so 12 units
// give 13. Index 0 is not a valid unit, which makes it usable as the failure result.
qint32 ClUnit::Add()
{
    const qint32 count = Count();
    if (count >= kMaxUnits) {
        interaction::MsgBox(
            QStringLiteral("Es können höchstens %1 Einheiten angelegt werden.").arg(kMaxUnits),
            interaction::vbOKOnly | interaction::vbExclamation, kUnitTitle);
        return 0;
    }
    m_count = count + 1;
    UnitRecord &r = m_units[size_t(m_count)];
    // The slot may still hold a record left behind by Del, so it is reset first.
    r = UnitRecord {};
    r.ID = -1;
    r.Changed = true;
    return m_count;
}

bool ClUnit::Del(qint32 index)
{
    // m_writable is tested before Count can load the table, so a fresh object refuses unless it
    // was loaded or made writable beforehand.
    if (!m_writable || index < 1 || index > Count())
        return false;
    dao::Database *db = database();
    if (!db)
        return false;
    const UnitRecord &r = m_units[size_t(index)];
    if (r.ID > 0) {
        // Ingredient lines refer to units by ID, so deleting a used unit would leave them pointing
        // at nothing.
        auto rs = db->OpenRecordset(
            QStringLiteral("SELECT COUNT(*) AS X FROM T_REZ_ZUTAT WHERE ZutEinh=%1").arg(r.ID),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        const qint64 uses = rs->EOF() ? 0 : rs->Fields(0).Value().toLongLong();
        rs->Close();
        if (uses > 0) {
            interaction::MsgBox(QStringLiteral("Die Einheit \"%1\" wird noch in %2 "
                                               "Zutatenzeilen verwendet und kann nicht gelöscht "
                                               "werden.")
                                    .arg(r.UnitNameD.isEmpty() ? r.UnitShortD : r.UnitNameD)
                                    .arg(uses),
                interaction::vbOKOnly | interaction::vbExclamation, kUnitTitle);
            return false;
        }
    }
    bool deleted = false;
    // The result tells whether a row was deleted. The unit leaves the array in either case.
    if (r.ID > 0)
        deleted = db->Execute(QStringLiteral("DELETE FROM T_UNIT WHERE ID=%1").arg(r.ID)) > 0;
    else
        deleted = true; // never stored
    // Closes the gap: deleting index 3 of 5 moves 4 to 3 and 5 to 4. Indexes above the deleted one
    // are stale for callers afterwards, and r must not be used past this point because its slot is
    // overwritten.
    for (qint32 i = index; i < m_count; ++i)
        m_units[size_t(i)] = m_units[size_t(i + 1)];
    --m_count;
    NoteListedDataChanged(ListedData::Units);
    return deleted;
}

bool ClUnit::IsChanged(qint32 index)
{
    return inRange(index) && m_units[size_t(index)].Changed;
}

// Out of range, the shared record keeps its earlier contents, so a caller cannot tell from it that
// nothing was copied.
void ClUnit::GetData(qint32 index)
{
    if (inRange(index))
        GlobalUnitRecord() = m_units[size_t(index)];
}

void ClUnit::StoreData(qint32 index)
{
    if (!inRange(index))
        return;
    // Replaces the whole record, ID included, so the shared record must come from the same unit.
    m_units[size_t(index)] = GlobalUnitRecord();
    m_units[size_t(index)].Changed = false;
}

// Units not yet saved share the ID -1, so searching for -1 finds the first of them. 0 means no
// match.
qint32 ClUnit::GetIndexforID(qint32 id)
{
    const qint32 count = Count();
    for (qint32 i = 1; i <= count; ++i)
        if (m_units[size_t(i)].ID == id)
            return i;
    return 0;
}

// Compares all six names without regard to case, so "t" and "T" find the same unit. The lowest
// index wins, whichever name matched, and an empty search text matches the first unit with an
// empty name.
qint32 ClUnit::SearchforName(const QString &name)
{
    const QString key = name.toUpper();
    const qint32 count = Count();
    for (qint32 i = 1; i <= count; ++i) {
        const UnitRecord &r = m_units[size_t(i)];
        if (r.UnitNameD.toUpper() == key || r.UnitShortUK.toUpper() == key
            || r.UnitShortUS.toUpper() == key || r.UnitNameUS.toUpper() == key
            || r.UnitNameUK.toUpper() == key || r.UnitShortD.toUpper() == key)
            return i;
    }
    return 0;
}

void ClUnit::FillUnitNameD(fill::ListSink &list, bool metricOnly)
{
    // Items carry the unit ID as data, so the selection can be found again even if positions
    // change. It has to be read before clear().
    qint32 selected = -1;
    if (list.selectedIndex() >= 0)
        selected = list.itemData(list.selectedIndex());
    list.clear();
    QSet<QString> listed; // the first unit with a text wins
    const qint32 count = Count();
    for (qint32 i = 1; i <= count; ++i) {
        const UnitRecord &r = m_units[size_t(i)];
        // The filter keeps units whose ConvMetrischUS is exactly 1.
        if (metricOnly && r.ConvMetrischUS != Currency(1))
            continue;
        // A unit with UnitShortUK "G" and UnitNameD "Gramm" shows as "Gramm" in the metric list
        // and as "G [Gramm]" otherwise.
        const QString text = metricOnly
            ? r.UnitNameD
            : r.UnitShortUK + QStringLiteral(" [") + r.UnitNameD + QStringLiteral("]");
        // If the selected unit is skipped here as a duplicate text, the loop does not select the
        // earlier unit in its place.
        if (listed.contains(text))
            continue;
        listed.insert(text);
        // Selection uses the position returned by addItem, not i, since skipped units make the two
        // differ.
        const int item = list.addItem(text, r.ID);
        if (r.ID == selected)
            list.setSelectedIndex(item);
    }
}
