/*
 * Loads a recipe's header row and its details into m_cur and offers the accessors that read and
 * change them. A load takes one of two routes: ReadRecord reads a record set by column name
 * through HeaderRow, readTyped reads prepared queries by column position. Both finish by copying
 * m_cur to m_snap and lowering m_changed. A header-only load leaves the preparation text, notes,
 * source book and origin unread, and their accessors then fetch them through LoadByID with mode 2.
 * The setters raise m_changed, and the destructor saves a recipe that still carries changes unless
 * it is read-only. A null m_db means the work database, which db() looks up at each call.
 */
#include "recipes/ClRecipe.h"
#include "recipes/ClRecipeInternal.h"
#include "recipes/RecipeRows.h"

#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/IdLists.h"
#include "common/Pictures.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/TextHelpers.h"
#include "common/Umlauts.h"
#include "database/DatabaseHelpers.h"
#include "database/WorkDatabase.h"
#include "database/clBlob.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/dao/Query.h"
#include "platform/interaction/Interaction.h"
#include "recipes/RecipeHelpers.h"
#include "recipes/RecipeReads.h"
#include "recipes/RecordValues.h"
#include "recipes/clsRecipeUnit.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <exception>
#include <tuple>

namespace recipes::internal {

// Built once: a local date-time asks the time zone when it is made.
const QDateTime &dayZero()
{
    static const QDateTime zero(kDayZero, QTime(0, 0));
    return zero;
}

// An invalid date-time counts as day zero, so a Null column, which dateOf turns into an invalid
// value, and a stored zero day come out alike.
bool isDayZero(const QDateTime &value)
{
    return !value.isValid() || value == dayZero();
}

// Null gives 0 and a true Bool gives 1. A Double is rounded to the nearest integer; under the
// default rounding mode a tie goes to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
qint32 numberOf(const QVariant &v)
{
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return v.toInt();
    case QMetaType::Double:
        return qint32(std::nearbyint(v.toDouble()));
    // Other types are read as text; Val makes the number and the same rounding follows.
    default:
        return qint32(std::nearbyint(Val(v.toString())));
    }
}

} // namespace recipes::internal

using namespace recipes::internal;

namespace {

// The header columns ReadRecord takes, in the table's column order.
enum HeaderColumn {
    hID,
    hRezTitle,
    hRezMenuCard,
    hRezYield,
    hRezYieldEinh,
    hRezZeitVorher,
    hRezZeitKochen,
    hRezNotizen,
    hRezHerkunft,
    hRezSprache,
    hRezQuelle,
    hRezQuelleID,
    hRezQuellePage,
    hRezWeinTipp,
    hRezImportDate,
    hRezImportSource,
    hRezHaltbarLagern,
    hRezHaltbarKuehl,
    hRezHaltbarTiefkuehl,
    hTemplate,
    hGeneric,
    hFlagDeleted,
    hRezParent,
    hWPExclude,
    hFingerprint1,
    hFingerprint2,
    // Must stay last: its value is the size of kHeaderNames and of HeaderRow's position table.
    hColumnCount
};

// Indexed by HeaderColumn, so a new column needs its name here at the same place as its
// enumerator. A shift by one would load values into the wrong fields without an error.
const QString kHeaderNames[hColumnCount] = {
    QStringLiteral("ID"),
    QStringLiteral("RezTitle"),
    QStringLiteral("RezMenuCard"),
    QStringLiteral("RezYield"),
    QStringLiteral("RezYieldEinh"),
    QStringLiteral("RezZeitVorher"),
    QStringLiteral("RezZeitKochen"),
    QStringLiteral("RezNotizen"),
    QStringLiteral("RezHerkunft"),
    QStringLiteral("RezSprache"),
    QStringLiteral("RezQuelle"),
    QStringLiteral("RezQuelleID"),
    QStringLiteral("RezQuellePage"),
    QStringLiteral("RezWeinTipp"),
    QStringLiteral("RezImportDate"),
    QStringLiteral("RezImportSource"),
    QStringLiteral("RezHaltbarLagern"),
    QStringLiteral("RezHaltbarKuehl"),
    QStringLiteral("RezHaltbarTiefkuehl"),
    QStringLiteral("Template"),
    QStringLiteral("Generic"),
    QStringLiteral("FlagDeleted"),
    QStringLiteral("RezParent"),
    QStringLiteral("WPExclude"),
    QStringLiteral("Fingerprint1"),
    QStringLiteral("Fingerprint2"),
};

// The header row a record set stands on, each column read once: a column that cannot be read
// raises its error at every use, the others keep their values.
class HeaderRow {
public:
    // The header columns come first; any after them (the joined text) are not the header's.
    HeaderRow(dao::Recordset &rs, int headerColumns)
        : m_rs(rs)
        , m_cells(size_t(headerColumns))
    {
        // Leaves in m_positions the field index for each name; a negative entry means that the set
        // lacks the column, which value() and field() test for.
        recipes::FindColumns(rs.Fields(), kHeaderNames, hColumnCount, m_positions);
    }

    // The reference points into this object: to a cell, or to m_missing, which the next look-up of
    // an absent column overwrites. Use it before asking again and don't keep it beyond the
    // HeaderRow.
    const QVariant &value(HeaderColumn column)
    {
        const int i = m_positions[column];
        if (i < 0) { // raises "not found" as a look-up by name does
            m_missing = m_rs.Fields(kHeaderNames[column]).Value();
            return m_missing;
        }
        return cell(i);
    }

    // Gives access to the field itself, for its size rather than its value; null where the set
    // lacks the column, so callers test it.
    dao::Field *field(HeaderColumn column)
    {
        const int i = m_positions[column];
        return i < 0 ? nullptr : &m_rs.Fields(i);
    }

    // The row by column; FlagDeleted is left out, the recycle bin sets it and Save never writes
    // it. An unreadable column is left out too.
    std::vector<recipes::StoredColumn> stored()
    {
        std::vector<recipes::StoredColumn> row;
        // m_cells is sized to the header columns, so joined text and category columns behind them
        // stay out of the stored row.
        row.reserve(m_cells.size());
        for (int column = 0; column < int(m_cells.size()); ++column) {
            const dao::Field &f = m_rs.Fields(column);
            // 11 is the length of "FlagDeleted"; comparing lengths first spares the
            // case-insensitive comparison for names of another length.
            if (f.Name().size() == 11
                && f.Name().compare(QLatin1String("FlagDeleted"), Qt::CaseInsensitive) == 0)
                continue;
            try {
                row.push_back({f.Name(), cell(column)});
            } catch (const dao::Error &) {
            }
        }
        return row;
    }

private:
    // A cell has three states: not read yet, read with a value, or read with a kept error that is
    // thrown again at each use.
    struct Cell {
        bool read = false;
        QVariant value;
        std::exception_ptr error;
    };

    const QVariant &cell(int i)
    {
        Cell &c = m_cells[size_t(i)];
        if (!c.read) {
            // Set before the attempt, so a column that fails is asked once; later uses meet the
            // kept error instead of reading the field again.
            c.read = true;
            try {
                c.value = m_rs.Fields(i).Value();
            } catch (const dao::Error &) {
                c.error = std::current_exception();
            }
        }
        if (c.error)
            std::rethrow_exception(c.error);
        return c.value;
    }

    dao::Recordset &m_rs;
    std::vector<Cell> m_cells;
    int m_positions[hColumnCount];
    // Gives value() something to return a reference to when the column has no cell.
    QVariant m_missing;
};

// A 32-bit integer column: a Null cannot be converted.
qint32 integerOf(const QVariant &v)
{
    // Thrown as dao::Error so that ReadRecord's read step catches it like a failed column: the
    // field keeps its value and the load goes on.
    if (v.isNull())
        throw dao::Error(dao::errTypeMismatch, QStringLiteral("Typen unverträglich"));
    return v.toInt();
}

// Null gives an invalid date-time and no error. Text has to be in ISO form: "2020-03-05T10:00:00"
// is taken, "5.3.2020" raises a type mismatch.
QDateTime dateOf(const QVariant &v)
{
    if (v.isNull())
        return QDateTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    const QDateTime d = QDateTime::fromString(v.toString(), Qt::ISODate);
    if (!d.isValid())
        throw dao::Error(dao::errTypeMismatch, QStringLiteral("Typen unverträglich"));
    return d;
}

} // namespace

// Counts every field of rs as a header column, so rs should be a plain header row without joined
// columns.
std::vector<recipes::StoredColumn> recipes::internal::storedHeaderRow(dao::Recordset &rs)
{
    return HeaderRow(rs, rs.Fields().Count()).stored();
}

// ---- creation, errors, binding ----

ClRecipe::ClRecipe()
{
    // Clear gives the dates, list states and flags their values for an empty recipe. It must work
    // without an open database, since a recipe may be constructed before there is one.
    Clear();
    LastErrorClear();
}

// Last chance to write changes: a recipe that is not read-only and has header or picture changes
// is saved here. A caller who wants to drop them calls CancelChange first. A database set by SetDB
// must still exist at this point, because it is asked whether it is open.
ClRecipe::~ClRecipe()
{
    if (!m_readOnly && (m_changed || m_pictureChanged)) {
        dao::Database *work = database::WorkDatabase();
        // A database of its own must be open and have a name; otherwise the work database must
        // exist. With neither there is nowhere to save, and the changes are dropped.
        const bool bound = m_db ? m_db->IsOpen() && !m_db->Name().isEmpty() : work != nullptr;
        if (bound) {
            // An exception that leaves a destructor ends the program, so it is reported here
            // instead.
            try {
                if (!Save())
                    HandleError(ErrorInfo {m_lastError.number, m_lastError.text,
                                    QStringLiteral("ClRecipe")},
                        false);
            } catch (const std::exception &e) {
                HandleError(e, false, QStringLiteral("ClRecipe"));
            }
        }
    }
    // The recipe decides what is written: its picture slots never save on their own.
    for (auto &picture : m_pictures)
        if (picture)
            picture->MarkAsUnchanged();
}

// Looked up at each call, so a recipe without its own database follows the work database when that
// changes. Throws when there is none, so callers can use the reference without a test.
dao::Database &ClRecipe::db() const
{
    dao::Database *d = m_db ? m_db : database::WorkDatabase();
    if (!d)
        throw dao::Error(dao::errObjectClosed, QStringLiteral("Keine Datenbank geöffnet."));
    return *d;
}

// Without SetDB the shared list is used, which can be null, so callers test the result. After
// SetDB the list handed over is used, or one is built here on first need from the recipe's
// database and then kept; building it throws when no database is open.
const clsRecipeUnit *ClRecipe::yieldUnits() const
{
    if (m_ownUnitsWanted && !m_ownUnits) {
        auto units = std::make_shared<clsRecipeUnit>();
        units->Init(db(), false);
        units->setReadOnly(true);
        m_ownUnits = std::move(units);
    }
    return m_ownUnits ? m_ownUnits.get() : GlobalRecipeUnits();
}

// Call it before loading: the rows read so far are dropped when the database changes, but the
// header values in m_cur stay as they are.
void ClRecipe::SetDB(dao::Database &database, std::shared_ptr<const clsRecipeUnit> units)
{
    dao::Database *work = database::WorkDatabase();
    dao::Database *before = m_db;
    // The work database is kept as null, not as a pointer. LoadByID and readTyped test m_db for
    // null to decide whether to fetch the category rows with the recipe.
    m_db = &database == work ? nullptr : &database;
    if (m_db != before) { // the rows read belong to the other database
        m_storedHeader.clear();
        m_catRows.reset();
    }
    // Reading the unit list costs more than a small recipe: only a load that needs it does.
    m_ownUnits = std::move(units);
    // Set for the work database too: from here on yieldUnits no longer falls back to the shared
    // list. If units was null, the first use builds a list.
    m_ownUnitsWanted = true;
    // A database that cannot be written makes the recipe read-only, which also keeps the
    // destructor from saving.
    if (!database.Updatable())
        SetTempOnly();
    // Reaches the slots that already exist; those made later get their database from db() in
    // slot().
    for (auto &picture : m_pictures)
        if (picture)
            picture->SetDB(&database);
}

void ClRecipe::SetTempOnly()
{
    // The yield-unit table is not touched: the shared one must stay writable for others.
    m_readOnly = true;
}

// Makes the picture object on first use, which needs an open database. The number is used as an
// index without a check, so it has to lie between 1 and kMaxPictures.
clBlob &ClRecipe::slot(qint32 number)
{
    auto &p = m_pictures[size_t(number)];
    if (!p) {
        p = std::make_unique<clBlob>(&db());
        p->setIDType(clBlob::RecipePicture);
    }
    return *p;
}

// Tells the user when a list has more entries than can be held and returns true then. Exactly
// limit entries still fit.
bool ClRecipe::tooMany(const QString &what, qint32 limit, qint64 found)
{
    if (found <= limit)
        return false;
    interaction::MsgBox(
        QStringLiteral("Das Rezept \"%1\" hat %2 %3; Tellaron kann nur %4 davon "
                       "verwalten. Diese Liste wird beim Speichern nicht verändert.")
            .arg(m_cur.Title)
            .arg(found)
            .arg(what)
            .arg(limit),
        interaction::vbOKOnly | interaction::vbExclamation, kMessageTitle);
    return true;
}

// Runs fill, which returns the number of entries found, just while the state is NotLoaded.
// Incomplete also counts as done, so the message appears once per load. If fill throws, the state
// stays NotLoaded and the next call tries again.
void ClRecipe::loadOnce(
    ListState &state, const QString &what, qint32 limit, const std::function<qint64()> &fill)
{
    if (state != ListState::NotLoaded)
        return;
    const qint64 found = fill();
    state = tooMany(what, limit, found) ? ListState::Incomplete : ListState::Loaded;
}

// Accepts the present values as the new baseline: m_snap takes them over, so a later comparison
// with it finds no difference.
void ClRecipe::IgnoreChange()
{
    m_snap = m_cur;
    m_changed = m_catChanged = m_bookChanged = m_toolChanged = m_ingredChanged = false;
}

// Lowers the change flags but does not put old values back: m_cur keeps what was set, and m_snap
// is not touched.
void ClRecipe::CancelChange()
{
    m_changed = m_pictureChanged = m_catChanged = m_bookChanged = m_toolChanged = m_ingredChanged
        = false;
    // slot() makes a missing picture object and uses its number unchecked, hence the second limit
    // beside m_pictureCount.
    for (qint32 i = 1; i <= m_pictureCount && i <= kMaxPictures; ++i)
        slot(i).MarkAsUnchanged();
}

// Turns the object into an empty, unsaved recipe. Database, unit list, column sizes and
// fingerprint stay; the header falls back to its defaults apart from TS.
void ClRecipe::Clear()
{
    const QDateTime ts = m_cur.TS;
    m_cur = RecipeHeader {};
    m_cur.TS = ts;
    m_storedHeader.clear();
    m_saveInDoubt = SaveInDoubt {};
    // A default QDateTime is invalid; these three fields use day zero for "nothing set", so they
    // are filled by hand.
    m_cur.Importdate = dayZero();
    m_cur.PreparationTime = dayZero();
    m_cur.CookingTime = dayZero();
    m_cur.LanguageID = programGlobals().LanguageNo;
    for (qint32 i = 1; i <= kMaxPictures; ++i)
        if (m_pictures[size_t(i)]) {
            // Void empties the slot, and MarkAsUnchanged then keeps that from counting as an edit
            // of the picture. The same pair appears in both load routes.
            m_pictures[size_t(i)]->Void();
            m_pictures[size_t(i)]->MarkAsUnchanged();
        }
    m_pictureCount = 0;
    // An empty recipe has no stored pictures, so there is nothing left to read; a load sets this
    // back to false.
    m_picturesRead = true;
    m_cats.clear();
    m_loadedCats.clear();
    m_catRows.reset();
    // Loaded although empty: without a stored row there is nothing to fetch, so loadOnce must not
    // run its query. The tools list alone starts as NotLoaded.
    m_catState = ListState::Loaded;
    m_books.clear();
    m_loadedBooks.clear();
    m_bookState = ListState::Loaded;
    m_tools.clear();
    m_loadedTools.clear();
    m_toolState = ListState::NotLoaded;
    m_lines.clear();
    m_loadedLines.clear();
    m_ingredState = ListState::Loaded;
    m_guests.clear();
    m_guestCount = 0;
    m_parentTitleKnown = false;
    // m_pictureCount is already 0 here, so CancelChange enters no picture slot and needs no
    // database. The constructor depends on this order.
    CancelChange();
    // Read-only use ends here, so SetTempOnly has its effect when called after Clear, not before.
    m_readOnly = false;
    m_writeAll = true;
}

// ---- loading ----

void ClRecipe::ReadRecord(dao::Recordset &rs, qint16 mode, Joined joined)
{
    // Mode 0 reads the header, mode 2 the details, mode 1 both. rs must stand on the recipe's
    // first row, and joined must match the statement behind it, since it says how many trailing
    // columns are not the header's.
    LastErrorClear();
    int failedNumber = 0;
    QString failedText;
    // Every column on its own: one that cannot be read keeps its field, the rest still load.
    HeaderRow row(rs, rs.Fields().Count() - joinedColumns(joined));
    // Catches both a column that cannot be read and an apply step that refuses the value. The
    // first failure is kept and reported at the end through SetError, so a load can deliver data
    // and still leave an error.
    auto read = [&](HeaderColumn column, auto apply) {
        try {
            apply(row.value(column));
        } catch (const dao::Error &e) {
            if (failedNumber == 0) {
                failedNumber = e.number();
                failedText = e.description();
            }
        }
    };
    if (mode != 2) {
        read(hID, [&](const QVariant &v) { m_cur.ID = integerOf(v); });
        // Kept apart from m_cur.ID, which setId and Clone can change later, to note which row the
        // stored header came from.
        m_storedHeaderId = m_cur.ID;
        m_saveInDoubt = SaveInDoubt {};
        {
            // Both halves start at 0 and are handed over together, so a failed column leaves 0
            // instead of part of the previous recipe's fingerprint.
            qint32 fp1 = 0;
            qint32 fp2 = 0;
            read(hFingerprint1, [&](const QVariant &v) { fp1 = integerOf(v); });
            read(hFingerprint2, [&](const QVariant &v) { fp2 = integerOf(v); });
            m_fingerprint = ClFingerprint();
            m_fingerprint.SetFPBin(fp1, fp2);
        }
        // The column widths are taken from the first load and reused. setTitle and
        // setTitleMenuCard cut their texts to them; 0 means that the width is not known and
        // nothing is cut.
        if (m_titleSize == 0) {
            if (const dao::Field *f = row.field(hRezTitle))
                m_titleSize = f->Size();
            if (const dao::Field *f = row.field(hRezMenuCard))
                m_menuCardSize = f->Size();
        }
        read(hRezTitle, [&](const QVariant &v) { m_cur.Title = recipes::TextOf(v); });
        read(hRezMenuCard, [&](const QVariant &v) { m_cur.TitleMenuCard = recipes::TextOf(v); });
        read(hRezYield, [&](const QVariant &v) { m_cur.Yield = numberOf(v); });
        // A recipe without a known unit shows none, not the one loaded before it.
        m_cur.YieldUnitIndex = -99;
        m_cur.YieldUnitText.clear();
        // setYieldUnitIndex does nothing for an ID it already holds or cannot find, so the reset
        // to -99 above is what remains for an unknown unit. It may raise m_changed, which is
        // lowered again at the end.
        read(hRezYieldEinh, [&](const QVariant &v) { setYieldUnitIndex(numberOf(v)); });
        read(hGeneric, [&](const QVariant &v) { m_cur.IsGeneric = numberOf(v) != 0; });
        read(hRezQuelle, [&](const QVariant &v) { m_cur.SourceText = recipes::TextOf(v); });
        // Comes with the details; until they are read it must not show the previous recipe's
        // origin.
        m_cur.OriginID = 0;
        read(hRezSprache, [&](const QVariant &v) { m_cur.LanguageID = numberOf(v); });
        const HeaderColumn storage[] = {hRezHaltbarLagern, hRezHaltbarKuehl, hRezHaltbarTiefkuehl};
        for (int i = 0; i < 3; ++i) {
            // Set to 0 first, because a failed read leaves the field as it is. The three columns
            // fill places 1 to 3, the range StorageTime accepts.
            m_cur.StorageTime[size_t(i + 1)] = 0;
            read(storage[i], [&](const QVariant &v) {
                // A day count, stored as a date or (in this schema) as the number itself.
                if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong
                    || v.typeId() == QMetaType::Double) {
                    m_cur.StorageTime[size_t(i + 1)] = numberOf(v);
                    return;
                }
                // A date counts as the days since kDayZero: 14 days after it gives 14, the same as
                // a stored number 14. Null and day zero give 0.
                const QDateTime d = dateOf(v);
                m_cur.StorageTime[size_t(i + 1)]
                    = isDayZero(d) ? 0 : qint32(kDayZero.daysTo(d.date()));
            });
        }
        read(hTemplate, [&](const QVariant &v) { m_cur.IsTemplate = numberOf(v) != 0; });
        read(hFlagDeleted, [&](const QVariant &v) { m_cur.isDeleted = numberOf(v) != 0; });
        read(hRezWeinTipp, [&](const QVariant &v) { m_cur.WineDegustation = recipes::TextOf(v); });
        // A Null leaves an invalid date here, while the two times below turn it into day zero.
        read(hRezImportDate, [&](const QVariant &v) { m_cur.Importdate = dateOf(v); });
        read(hRezImportSource, [&](const QVariant &v) { m_cur.ImportSource = numberOf(v); });
        m_cur.SourcebookID = 0;
        read(hRezQuellePage, [&](const QVariant &v) { m_cur.SourcePage = numberOf(v); });
        m_cur.PreparationTime = dayZero();
        m_cur.CookingTime = dayZero();
        m_cur.RezParent = 0;
        read(hRezParent, [&](const QVariant &v) { m_cur.RezParent = integerOf(v); });
        // A recipe that names itself as its parent is treated as having none.
        if (m_cur.RezParent == m_cur.ID)
            m_cur.RezParent = 0;
        m_cur.ParentTitle.clear();
        m_cur.WPExclude = 0;
        read(hWPExclude, [&](const QVariant &v) { m_cur.WPExclude = integerOf(v); });
        // The times load whatever failed before them.
        read(hRezZeitVorher, [&](const QVariant &v) {
            const QDateTime d = dateOf(v);
            m_cur.PreparationTime = d.isValid() ? d : dayZero();
        });
        read(hRezZeitKochen, [&](const QVariant &v) {
            const QDateTime d = dateOf(v);
            m_cur.CookingTime = d.isValid() ? d : dayZero();
        });
        // The lists of the previous recipe are emptied and marked as unread, so their next use
        // fetches this recipe's rows.
        m_catState = m_toolState = m_bookState = m_ingredState = ListState::NotLoaded;
        m_cats.clear();
        m_tools.clear();
        m_books.clear();
        m_lines.clear();
        m_loadedLines.clear();
        m_catChanged = m_toolChanged = m_bookChanged = m_ingredChanged = false;
        m_catRows.reset();
        m_cur.FullDataLoaded = false;
        m_guestCount = -1;
        m_guests.clear();
        m_parentTitleKnown = false;
        // Must run while rs still stands on the header's row: loadDetails moves on through the
        // joined rows. Columns read above come from their cells and are not fetched twice.
        m_storedHeader = row.stored();
    }
    if (mode != 0) {
        // Read before loadDetails for the same reason; in a mode 2 load these cells have not been
        // filled yet.
        read(hRezQuelleID, [&](const QVariant &v) { m_cur.SourcebookID = numberOf(v); });
        read(hRezHerkunft, [&](const QVariant &v) { m_cur.OriginID = numberOf(v); });
        read(hRezNotizen, [&](const QVariant &v) { m_cur.Notizen = recipes::TextOf(v); });
        // Without joined columns a null pointer makes loadDetails run its own query for the text.
        loadDetails(joined == Joined::None ? nullptr : &rs, joined);
    }
    // Taken after header and details are complete, so m_snap holds just what the load produced.
    m_snap = m_cur;
    if (failedNumber != 0)
        SetError(failedNumber, failedText);
    m_changed = false;
    m_writeAll = false;
}

// The number of columns that LoadByID's statements add after k.*; change both together. With 30
// header columns a TextAndCategories set has 36 fields, and the text piece is at index 30.
int ClRecipe::joinedColumns(Joined joined)
{
    return joined == Joined::Text ? 1 : joined == Joined::TextAndCategories ? 6 : 0;
}

void ClRecipe::loadDetails(dao::Recordset *rows, Joined joined)
{
    // Pictures are counted and read on their first use (PictureCount).
    m_pictureCount = 0;
    m_picturesRead = false;
    for (qint32 i = 1; i <= kMaxPictures; ++i)
        if (m_pictures[size_t(i)]) {
            m_pictures[size_t(i)]->Void();
            m_pictures[size_t(i)]->MarkAsUnchanged();
        }
    // The pieces are appended below, so the old text has to go first.
    m_cur.Zubereitung.clear();
    // This form needs rows to be set; ReadRecord passes its record set whenever columns were
    // joined.
    if (joined == Joined::TextAndCategories) {
        readTextAndCategories(*rows);
    } else {
        std::unique_ptr<dao::Recordset> own;
        int column = 0;
        if (rows) {
            // The joined text is the last column. The set already stands on the first piece, so
            // the loop below starts with the current row.
            column = rows->Fields().Count() - 1;
        } else {
            // The text is stored in pieces that are joined without a separator, so their order by
            // [No] matters.
            own = db().OpenRecordset(
                QStringLiteral("SELECT AnwText FROM T_REZ_ANWEIS WHERE ID =%1 ORDER BY [No]")
                    .arg(m_cur.ID),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            rows = own.get();
        }
        while (!rows->EOF()) {
            m_cur.Zubereitung += recipes::TextOf(rows->Fields(column).Value());
            rows->MoveNext();
        }
    }
    m_cur.FullDataLoaded = true;
}

// Needs the rows ordered by piece number, so that rows of one piece lie together. With 2 pieces
// and 3 categories there are 6 rows: the text is taken from rows 1 and 4, the categories from rows
// 1 to 3.
void ClRecipe::readTextAndCategories(dao::Recordset &rows)
{
    // Rows: every text piece with every category. The text takes each piece once, the
    // categories come from the rows of the first piece.
    const int text = rows.Fields().Count() - joinedColumns(Joined::TextAndCategories);
    struct Row {
        Category cat;
        std::pair<bool, qint64> primary;
        std::pair<bool, qint64> number;
    };
    // As SQL orders them: Null first, True (stored as -1) before False.
    auto key = [](const QVariant &v) {
        // The first half of the pair tells whether there is a value, so Null, (false, 0), sorts
        // before True, (true, -1), and that before False, (true, 0).
        if (v.isNull())
            return std::pair<bool, qint64>(false, 0);
        return std::pair<bool, qint64>(
            true, v.typeId() == QMetaType::Bool ? (v.toBool() ? -1 : 0) : v.toLongLong());
    };
    std::vector<Row> cats;
    bool catsRead = true;
    bool first = true;
    QVariant firstPiece;
    QVariant lastPiece;
    for (; !rows.EOF(); rows.MoveNext()) {
        const QVariant piece = rows.Fields(text + 1).Value();
        // A recipe without text has Null as piece number in its rows; these compare equal, so the
        // text column is read once.
        if (first || piece != lastPiece)
            m_cur.Zubereitung += recipes::TextOf(rows.Fields(text).Value());
        if (first)
            firstPiece = piece;
        first = false;
        lastPiece = piece;
        // Rows of later pieces repeat the same categories and would add them again.
        if (!catsRead || piece != firstPiece)
            continue;
        // A link to a missing category has no name: CatCount passes it over as it does a
        // category without a name.
        try {
            const QVariant id = rows.Fields(text + 2).Value();
            if (!id.isNull())
                cats.push_back({{id.toInt(), recipes::TextOf(rows.Fields(text + 3).Value())},
                    key(rows.Fields(text + 4).Value()), key(rows.Fields(text + 5).Value())});
        } catch (const dao::Error &) {
            catsRead = false; // CatCount reads them on its own
        }
    }
    // After a failure the partial list is dropped and m_catRows stays unset, which leaves the
    // reading to CatCount.
    if (catsRead) {
        // The primary category first, the others in their order; sorted here, so the statement
        // needs no sort of whole rows.
        std::stable_sort(cats.begin(), cats.end(), [](const Row &a, const Row &b) {
            // Example: a category marked primary with number 5, keys (true, -1) and (true, 5),
            // comes before an unmarked one with number 1, keys (true, 0) and (true, 1). Equal keys
            // keep their order of reading.
            return std::tie(a.primary, a.number) < std::tie(b.primary, b.number);
        });
        m_catRows.emplace();
        for (Row &r : cats)
            m_catRows->append(std::move(r.cat));
        // Notes which recipe the kept rows belong to, as m_cur.ID can change while they are held.
        m_catRowsId = m_cur.ID;
    }
}

// Columns are addressed by position, so the numbers here must follow the column order of
// queries.head. Returns false when there is no such row, before a header field has been touched.
bool ClRecipe::readTyped(recipes::RecipeQueries &queries, qint32 id)
{
    // The same values, defaults and errors as ReadRecord, loadDetails and
    // readTextAndCategories take from the record sets, for a full load (mode 1).
    dao::Query &h = *queries.head;
    h.SetNumber(0, id);
    if (!h.Next())
        return false;
    LastErrorClear();
    int failedNumber = 0;
    QString failedText;
    auto fail = [&] {
        if (failedNumber == 0) {
            failedNumber = dao::errTypeMismatch;
            failedText = QStringLiteral("Typen unverträglich");
        }
    };
    // integerOf: a Null cannot be converted; numberOf: a Null is 0.
    auto integer = [&](int column, qint32 &field) {
        if (h.IsNull(column))
            fail();
        else
            field = qint32(h.Number(column));
    };
    auto number = [&](int column) { return h.IsNull(column) ? 0 : qint32(h.Number(column)); };
    // dateOf: a Null is no date, a text that is none fails.
    auto date = [&](int column, QDateTime &field) {
        // Returns true with an invalid date for Null, and false with the field untouched for text
        // that is no date. The loop over the two times relies on this difference.
        if (h.IsNull(column)) {
            field = QDateTime();
            return true;
        }
        const QDateTime d = h.Date(column);
        if (!d.isValid()) {
            fail();
            return false;
        }
        field = d;
        return true;
    };
    integer(0, m_cur.ID);
    m_storedHeaderId = m_cur.ID;
    m_saveInDoubt = SaveInDoubt {};
    {
        qint32 fp1 = 0;
        qint32 fp2 = 0;
        integer(24, fp1);
        integer(25, fp2);
        m_fingerprint = ClFingerprint();
        m_fingerprint.SetFPBin(fp1, fp2);
    }
    if (m_titleSize == 0) {
        m_titleSize = queries.titleSize;
        m_menuCardSize = queries.menuCardSize;
    }
    m_cur.Title = h.Text(1);
    m_cur.TitleMenuCard = h.Text(2);
    m_cur.Yield = number(3);
    m_cur.YieldUnitIndex = -99;
    m_cur.YieldUnitText.clear();
    // As in ReadRecord, an unknown unit leaves the -99 and the empty text set just above.
    setYieldUnitIndex(number(4));
    m_cur.IsGeneric = number(20) != 0;
    m_cur.SourceText = h.Text(10);
    m_cur.OriginID = 0;
    m_cur.LanguageID = number(9);
    // Columns 16, 17 and 18 go to places 1, 2 and 3.
    for (int i = 0; i < 3; ++i)
        m_cur.StorageTime[size_t(i + 1)] = number(16 + i);
    m_cur.IsTemplate = number(19) != 0;
    m_cur.isDeleted = number(21) != 0;
    m_cur.WineDegustation = h.Text(13);
    date(14, m_cur.Importdate);
    m_cur.ImportSource = number(15);
    m_cur.SourcebookID = 0;
    // The page is read as text, then converted and rounded the way numberOf treats text.
    m_cur.SourcePage = h.IsNull(12) ? 0 : qint32(std::nearbyint(Val(h.Text(12))));
    m_cur.PreparationTime = dayZero();
    m_cur.CookingTime = dayZero();
    m_cur.RezParent = 0;
    integer(22, m_cur.RezParent);
    if (m_cur.RezParent == m_cur.ID)
        m_cur.RezParent = 0;
    m_cur.ParentTitle.clear();
    m_cur.WPExclude = 0;
    integer(23, m_cur.WPExclude);
    for (const auto &[column, field] :
        {std::pair(5, &m_cur.PreparationTime), std::pair(6, &m_cur.CookingTime)}) {
        // Null gives an invalid d and so day zero; for text that is no date the field keeps the
        // day zero assigned above.
        QDateTime d;
        if (date(column, d))
            *field = d.isValid() ? d : dayZero();
    }
    m_catState = m_toolState = m_bookState = m_ingredState = ListState::NotLoaded;
    m_cats.clear();
    m_tools.clear();
    m_books.clear();
    m_loadedLines.clear();
    // Last first, so the next recipe's first line takes this one's first.
    for (auto line = m_lines.rbegin(); line != m_lines.rend(); ++line)
        m_spareLines.push_back(std::move(*line));
    // The lines were moved out, so the elements left here are spent. Lines A, B, C went into the
    // pool as C, B, A; taking from its back gives A first.
    m_lines.clear();
    m_catChanged = m_toolChanged = m_bookChanged = m_ingredChanged = false;
    m_catRows.reset();
    m_cur.FullDataLoaded = false;
    m_guestCount = -1;
    m_guests.clear();
    m_parentTitleKnown = false;
    // Not kept: a recipe loaded for reading only is never saved.
    m_storedHeader.clear();

    m_cur.SourcebookID = number(11);
    m_cur.OriginID = number(8);
    m_cur.Notizen = h.Text(7);
    // Not reset: while it stays open, the next statements share its read transaction (the
    // Use resets it).
    m_pictureCount = 0;
    m_picturesRead = false;
    for (qint32 i = 1; i <= kMaxPictures; ++i)
        if (m_pictures[size_t(i)]) {
            m_pictures[size_t(i)]->Void();
            m_pictures[size_t(i)]->MarkAsUnchanged();
        }
    m_cur.Zubereitung.clear();
    dao::Query &text = *queries.text;
    text.SetNumber(0, m_cur.ID);
    while (text.Next())
        m_cur.Zubereitung += text.Text(0);
    // For another database m_catRows stays unset, as it was reset above, and the categories are
    // left to CatCount.
    if (!m_db) {
        // As SQL orders them: Null first, True (stored as -1) before False.
        struct Row {
            Category cat;
            std::pair<bool, qint64> primary;
            std::pair<bool, qint64> number;
        };
        std::vector<Row> cats;
        dao::Query &c = *queries.cats;
        c.SetNumber(0, m_cur.ID);
        while (c.Next()) {
            // A row without a category ID is passed over, as in readTextAndCategories.
            if (c.IsNull(0))
                continue;
            // The same sort keys as there: a primary category with number 2 gets (true, -1) and
            // (true, 2), and a Null gets (false, 0).
            cats.push_back({{qint32(c.Number(0)), c.Text(1)},
                {!c.IsNull(2), c.IsNull(2) ? 0 : (c.Bool(2) ? -1 : 0)},
                {!c.IsNull(3), c.IsNull(3) ? 0 : c.Number(3)}});
        }
        std::stable_sort(cats.begin(), cats.end(), [](const Row &a, const Row &b) {
            return std::tie(a.primary, a.number) < std::tie(b.primary, b.number);
        });
        m_catRows.emplace();
        m_catRows->reserve(qsizetype(cats.size()));
        for (Row &r : cats)
            m_catRows->append(std::move(r.cat));
        m_catRowsId = m_cur.ID;
    }
    m_cur.FullDataLoaded = true;
    m_snap = m_cur;
    if (failedNumber != 0)
        SetError(failedNumber, failedText);
    m_changed = false;
    m_writeAll = false;
    return true;
}

// Returns whether the recipe was found; if not, the header values of the recipe held before
// remain. Modes are those of ReadRecord. tempOnly makes the recipe read-only, but passing false
// does not lift an earlier SetTempOnly.
bool ClRecipe::LoadByID(qint32 id, qint16 mode, bool tempOnly)
{
    // ID 0 is a recipe that is not stored: marking its details as loaded keeps the accessors from
    // querying for it again.
    if (id == 0) {
        m_cur.FullDataLoaded = true;
        return true;
    }
    // The prepared queries serve full loads for reading only. If the database offers none, the
    // general route below does the work.
    if (mode == 1 && tempOnly) {
        if (recipes::RecipeQueries *queries = recipes::TypedRecipeReads::QueriesOf(db())) {
            // Done before the query, so that an ID without a row does not leave the category rows
            // of another recipe behind.
            m_catRows.reset();
            const bool found = readTyped(*queries, id);
            SetTempOnly();
            return found;
        }
    }
    bool found = false;
    {
        // With the details the preparation text comes in the same statement, one row per piece
        // (a recipe without text gets one row with Null). A full load from the work database
        // also takes the category rows, for the first CatCount: one statement instead of three.
        const Joined joined = mode == 0 ? Joined::None
            : mode == 1 && !m_db        ? Joined::TextAndCategories
                                        : Joined::Text;
        // Built by joining, not by arg(), and kept short: this runs for every recipe loaded.
        const QString number = QString::number(id);
        QString sql;
        if (joined == Joined::None)
            sql = QStringLiteral("SELECT * FROM T_REZ_KOPF WHERE ID=") + number;
        else if (joined == Joined::Text)
            sql = QStringLiteral(
                      "SELECT k.*, a.AnwText FROM T_REZ_KOPF AS k LEFT JOIN T_REZ_ANWEIS "
                      "AS a ON k.ID = a.ID WHERE k.ID=")
                + number + QStringLiteral(" ORDER BY a.[No]");
        else
            sql = QStringLiteral(
                      "SELECT k.*, a.AnwText, a.[No], n.CatID, c.CatNameD, n.CatPrimary, "
                      "n.[No] FROM ((T_REZ_KOPF AS k LEFT JOIN T_REZ_ANWEIS AS a ON k.ID "
                      "= a.ID) LEFT JOIN T_REZ_CAT_NDX AS n ON k.ID = n.ID) LEFT JOIN "
                      "T_CAT AS c ON n.CatID = c.ID WHERE k.ID=")
                + number + QStringLiteral(" ORDER BY a.[No]");
        m_catRows.reset();
        auto rs = db().OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF()) {
            found = true;
            // Mode 2 is what Zubereitung, Notizen and similar accessors ask for, possibly on a
            // recipe with unsaved edits.
            const bool keepSnapshot = mode == 2;
            // Only a detail load needs the snapshot back.
            RecipeHeader snapshot;
            if (keepSnapshot)
                snapshot = m_snap;
            // ReadRecord lowers m_changed and overwrites m_snap, so both are put aside and
            // restored.
            const bool changed = m_changed;
            ReadRecord(*rs, mode, joined);
            if (keepSnapshot) {
                // A detail load answers a property; it does not accept the caller's changes.
                RecipeHeader s = std::move(snapshot);
                // The fields just read go into the old snapshot too, or they would look like
                // edits. Example: the title was changed from A to B before the load; m_cur keeps
                // B, m_snap keeps A, and m_changed stays true.
                s.Zubereitung = m_cur.Zubereitung;
                s.Notizen = m_cur.Notizen;
                s.SourcebookID = m_cur.SourcebookID;
                s.OriginID = m_cur.OriginID;
                s.FullDataLoaded = true;
                m_snap = s;
                m_changed = changed;
            }
        }
    }
    if (tempOnly)
        SetTempOnly();
    return found;
}

// A title without a match leaves an empty recipe. If several recipes share the title, the first
// row the database returns is taken, as the query sets no order.
bool ClRecipe::LoadbyName(const QString &title)
{
    Clear();
    // The title as the user typed it, quoted; nothing is removed from it.
    auto rs = db().OpenRecordset(
        QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE RezTitle=") + dao::SqlQuote(title),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (rs->EOF())
        return false;
    const qint32 id = rs->Fields(0).Value().toInt();
    // The set has served its purpose; LoadByID opens its own.
    rs->Close();
    return LoadByID(id, 1, false);
}

// A text that is empty, does not parse or has a zero half returns false without a query, and the
// recipe held so far stays. If several rows match, the first one returned is loaded.
bool ClRecipe::LoadByFingerprint(const QString &fingerprint, qint16 mode, bool tempOnly)
{
    if (fingerprint.isEmpty())
        return false;
    ClFingerprint fp;
    fp.RIDZerlegen(fingerprint);
    const qint32 fp1 = fp.isSet() ? fp.FP1() : 0;
    const qint32 fp2 = fp.isSet() ? fp.FP2() : 0;
    if (fp1 == 0 || fp2 == 0)
        return false;
    bool found = false;
    {
        auto rs = db().OpenRecordset(
            QStringLiteral("SELECT * FROM T_REZ_KOPF WHERE Fingerprint1=%1 AND Fingerprint2=%2")
                .arg(fp1)
                .arg(fp2),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF()) {
            found = true;
            ReadRecord(*rs, mode);
        }
    }
    if (tempOnly)
        SetTempOnly();
    return found;
}

// ---- header properties ----

namespace {

// Reports whether the value differed. Callers write assign(...) || m_changed in this order: with
// m_changed on the left, a recipe that is already changed would skip the assignment.
template<typename T> bool assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

void ClRecipe::setPreparationTime(const QDateTime &value)
{
    m_changed = assign(m_cur.PreparationTime, value) || m_changed;
}

void ClRecipe::setCookingTime(const QDateTime &value)
{
    m_changed = assign(m_cur.CookingTime, value) || m_changed;
}

qint32 ClRecipe::StorageTime(qint32 index) const
{
    // Places run from 1 to 3; another index reads as 0, and the setter ignores it.
    return index >= 1 && index <= 3 ? m_cur.StorageTime[size_t(index)] : 0;
}

void ClRecipe::setStorageTime(qint32 index, qint32 days)
{
    if (index >= 1 && index <= 3)
        m_changed = assign(m_cur.StorageTime[size_t(index)], days) || m_changed;
}

// Relabels the recipe without loading anything. Setting 0 goes on to Clear, which empties the
// recipe and lowers the change flag raised just before.
void ClRecipe::setId(qint32 value)
{
    if (value == m_cur.ID)
        return;
    m_cur.ID = value;
    m_changed = true;
    if (value == 0)
        Clear();
}

// Turns the recipe into an unsaved copy of itself: the contents stay in place and the ID becomes
// 0, so the link to the stored row is gone.
void ClRecipe::Clone()
{
    // Has to come before the ID is set to 0, since pictures are read on first use and belong to
    // the stored recipe.
    PictureCount(); // the copy takes the pictures along
    if (m_cur.ID != 0) {
        m_cur.ID = 0;
        m_changed = true;
    }
    // A copy is an ordinary recipe, also one made from a template, with a fingerprint of its
    // own: the import's duplicate check must not take it for the original.
    m_cur.IsTemplate = false;
    m_fingerprint = ClFingerprint();
    // Nobody edited these lists, but the copy has no rows of its own yet, so they count as
    // changed.
    m_catChanged = m_bookChanged = m_toolChanged = m_ingredChanged = true;
}

void ClRecipe::setTitle(const QString &title)
{
    // Cut before the comparison, so setting the same overlong title twice is no change. With a
    // width of 50, a title of 60 characters keeps its first 50.
    const QString text = m_titleSize > 0 ? title.left(m_titleSize) : title;
    if (text == m_cur.Title)
        return;
    m_cur.Title = text;
    m_changed = true;
    // An empty menu card title takes over the title, cut to its own column width; one that is
    // already filled stays.
    if (m_cur.TitleMenuCard.isEmpty())
        m_cur.TitleMenuCard = m_menuCardSize > 0 ? text.left(m_menuCardSize) : text;
}

void ClRecipe::setTitleMenuCard(const QString &title)
{
    const QString text = m_menuCardSize > 0 ? title.left(m_menuCardSize) : title;
    m_changed = assign(m_cur.TitleMenuCard, text) || m_changed;
}

void ClRecipe::setWineDegustation(const QString &value)
{
    m_changed = assign(m_cur.WineDegustation, value) || m_changed;
}

// A stored recipe without a fingerprint gets none here and the unset one is returned. The
// reference can be modified, but that does not raise m_changed.
ClFingerprint &ClRecipe::Fingerprint()
{
    // A new recipe gets its fingerprint once; it stays the same until it is saved.
    if (m_cur.ID == 0 && !m_fingerprint.isSet())
        m_fingerprint.Initialize();
    return m_fingerprint;
}

void ClRecipe::FingerprintUpdate()
{
    m_fingerprint.Update();
}

// True when text, yield or category is missing, or when the loaded lines contain no amount. It may
// read from the database, for the details and the category count.
bool ClRecipe::genericVerdict()
{
    if (!m_cur.FullDataLoaded)
        LoadByID(m_cur.ID, 2, false);
    // CatCount stands last because it may have to query; a missing text or yield settles the
    // answer before that.
    if (m_cur.Zubereitung.isEmpty() || m_cur.Yield == 0 || CatCount() == 0)
        return true;
    // Lines that have not been read are not fetched for this; the recipe then counts as not
    // generic.
    if (m_ingredState == ListState::NotLoaded)
        return false;
    for (const auto &line : m_lines)
        if (line->Menge() != Currency(0))
            return false;
    // Also reached when the list was loaded and is empty.
    return true;
}

// Worked out anew at each call; the value the load put into m_cur.IsGeneric is not consulted.
bool ClRecipe::IsGeneric()
{
    return genericVerdict();
}

// Looks at the lines held now and loads none, so the answer is false while they are unread.
bool ClRecipe::IsStructuredIngred() const
{
    for (const auto &line : m_lines)
        if (line->IsGegliedert())
            return true;
    return false;
}

// Each reason is added with a leading ", " and the first two characters are cut at the end: ",
// Menge, Kategorie" becomes "Menge, Kategorie".
QString ClRecipe::WhyGeneric()
{
    if (!IsGeneric())
        return QString();
    QString text;
    if (m_cur.Zubereitung.isEmpty())
        text += QStringLiteral(", Zubereitung");
    if (m_cur.Yield == 0)
        text += QStringLiteral(", Menge");
    if (CatCount() == 0)
        text += QStringLiteral(", Kategorie");
    if (m_ingredState != ListState::NotLoaded && m_lines.empty())
        text += QStringLiteral(", Zutaten");
    return text.mid(2);
}

void ClRecipe::setYield(qint32 value)
{
    m_changed = assign(m_cur.Yield, value) || m_changed;
}

void ClRecipe::setIsTemplate(bool value)
{
    m_changed = assign(m_cur.IsTemplate, value) || m_changed;
}

void ClRecipe::setSourceText(const QString &value)
{
    m_changed = assign(m_cur.SourceText, value) || m_changed;
}

qint32 ClRecipe::SourcebookID()
{
    if (!m_cur.FullDataLoaded)
        LoadByID(m_cur.ID, 2, false);
    return m_cur.SourcebookID;
}

// Takes the ID if T_LITERATUR has it, and returns true also when it was already set. IDs below 1
// are refused, so this cannot remove a link.
bool ClRecipe::SourcebookSetID(qint32 id)
{
    if (id < 1)
        return false;
    auto rs = db().OpenRecordset(
        QStringLiteral("SELECT QuelleID FROM T_LITERATUR WHERE QuelleID=%1").arg(id),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (rs->EOF())
        return false;
    m_changed = assign(m_cur.SourcebookID, id) || m_changed;
    return true;
}

void ClRecipe::setSourcePage(qint32 value)
{
    m_changed = assign(m_cur.SourcePage, value) || m_changed;
}

qint32 ClRecipe::OriginID()
{
    if (!m_cur.FullDataLoaded)
        LoadByID(m_cur.ID, 2, false);
    return m_cur.OriginID;
}

// Empty both for a recipe without origin and for an origin whose category no longer exists.
QString ClRecipe::OriginName()
{
    const qint32 origin = OriginID();
    if (origin == 0)
        return QString();
    auto rs
        = db().OpenRecordset(QStringLiteral("SELECT CatNameD FROM T_CAT WHERE ID=%1").arg(origin),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
    return rs->EOF() ? QString() : recipes::TextOf(rs->Fields(0).Value());
}

// Returns true when a different, existing category was taken; an unchanged ID and removal with 0
// both return false. Comparing through OriginID() loads the details first, so a later detail load
// cannot overwrite the new value.
bool ClRecipe::SetOriginID(qint32 id)
{
    if (id == OriginID())
        return false;
    m_changed = true;
    if (id == 0) {
        m_cur.OriginID = 0;
        return false;
    }
    auto rs = db().OpenRecordset(QStringLiteral("SELECT ID FROM T_CAT WHERE ID=%1").arg(id),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (rs->EOF())
        return false;
    m_cur.OriginID = id;
    return true;
}

void ClRecipe::setLanguageID(qint32 value)
{
    m_changed = assign(m_cur.LanguageID, value) || m_changed;
}

QString ClRecipe::LanguageText() const
{
    return GetLanguageDesc(qint16(m_cur.LanguageID), 0);
}

// Despite its name the argument is the unit's ID, not its position. Positions in the unit list
// start at 1, so 0 or less means not found, and then ID and text both stay, which keeps the two in
// step.
void ClRecipe::setYieldUnitIndex(qint32 id)
{
    if (id == m_cur.YieldUnitIndex)
        return;
    const clsRecipeUnit *units = yieldUnits();
    if (!units)
        return;
    const qint32 index = units->IndexOfID(id);
    if (index > 0) {
        m_cur.YieldUnitText = units->UnitNameD(index);
        m_cur.YieldUnitIndex = id;
        m_changed = true;
    }
}

// Goes from name to position to ID, then through setYieldUnitIndex; an unknown name changes
// nothing.
void ClRecipe::setYieldUnitText(const QString &name)
{
    const clsRecipeUnit *units = yieldUnits();
    if (!units)
        return;
    const qint32 index = units->SearchName(name);
    if (index > 0)
        setYieldUnitIndex(units->id(index));
}

QString ClRecipe::Zubereitung()
{
    if (!m_cur.FullDataLoaded)
        LoadByID(m_cur.ID, 2, false);
    return m_cur.Zubereitung;
}

void ClRecipe::setZubereitung(const QString &value)
{
    // Loaded before the assignment: otherwise the next accessor that needs details would read the
    // stored text over the new one, and the comparison would run against an empty field.
    if (!m_cur.FullDataLoaded)
        LoadByID(m_cur.ID, 2, false);
    m_changed = assign(m_cur.Zubereitung, value) || m_changed;
}

QString ClRecipe::Notizen()
{
    if (!m_cur.FullDataLoaded)
        LoadByID(m_cur.ID, 2, false);
    return m_cur.Notizen;
}

void ClRecipe::setNotizen(const QString &value)
{
    // Same order as in setZubereitung, for the same reason.
    if (!m_cur.FullDataLoaded)
        LoadByID(m_cur.ID, 2, false);
    m_changed = assign(m_cur.Notizen, value) || m_changed;
}

void ClRecipe::setImportMode(qint32 value)
{
    m_changed = assign(m_cur.ImportMode, value) || m_changed;
}

void ClRecipe::setImportdate(const QDateTime &value)
{
    m_changed = assign(m_cur.Importdate, value) || m_changed;
}

void ClRecipe::setImportSource(qint32 value)
{
    m_changed = assign(m_cur.ImportSource, value) || m_changed;
}

void ClRecipe::setRezparent(qint32 value)
{
    // A parent link needs a saved recipe.
    if (m_cur.ID == 0)
        return;
    m_cur.RezParent = value;
    // The title kept for the old parent no longer fits, so it has to be looked up again.
    m_parentTitleKnown = false;
    m_changed = true;
}

void ClRecipe::setWPExclude(qint32 value)
{
    m_changed = assign(m_cur.WPExclude, value) || m_changed;
}

// Describes how a search found the recipe and is not part of its data, so m_changed stays as it
// is.
void ClRecipe::setFindResult(const QString &list, const QString &decoded, const QString &caption)
{
    m_findResultList = list;
    m_findResultDecoded = decoded;
    m_findResultCaption = caption;
}
