/*
 * Holds one line of a recipe, either an ingredient or a heading, and moves it between the table
 * T_REZ_ZUTAT, memory and the display. Reading goes through readRow for record sets or
 * ReadTypedLine for typed queries, and both follow the same rules for texts, units and headings.
 * The stored amount stays in m_orgMeasurement, and UpdateUnitText derives the shown amount and
 * unit text from it, so a change of display does not touch what is saved. The joined ingredient
 * text and the food's code and name are worked out only when asked for. Setters record edits in
 * m_changed, which loading and saving reset. The free functions at the end prepare unit and
 * ingredient texts, among them those for the Meal-Master format.
 */
#include "recipes/ClIngredient.h"
#include "recipes/RecipeRows.h"

#include "common/AppContext.h"
#include "common/ProgramGlobals.h"
#include "common/Quantity.h"
#include "database/WorkDatabase.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/dao/Query.h"
#include "recipes/RecordValues.h"
#include "recipes/UnitDisplay.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

// The whole number a text starts with (0 when it holds none); leading blanks are skipped.
bool wholeNumber(const QString &text, qint64 *value)
{
    // The whole trimmed text must be a number: " 12 " gives 12, while "12a" and an empty text
    // fail. On failure *value is left as it was, so callers set their default beforehand.
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (ok && value)
        *value = v;
    return ok;
}

// The line columns Loadr takes, in the table's column order (ID is column 0).
enum LineColumn {
    lNo,
    lZutTrenner,
    lZutAnz,
    lZutEinh,
    lZutText,
    lZutRezept,
    lZutBLSid,
    lZutVerarbeitung,
    lZutZubereitung
};
// Indexed by LineColumn, so the enum and this list must change together. The assertion in
// findLineColumns checks only the number of entries, not their order.
const QString kLineNames[] = {
    QStringLiteral("No"),
    QStringLiteral("ZutTrenner"),
    QStringLiteral("ZutAnz"),
    QStringLiteral("ZutEinh"),
    QStringLiteral("ZutText"),
    QStringLiteral("ZutRezept"),
    QStringLiteral("ZutBLSid"),
    QStringLiteral("ZutVerarbeitung"),
    QStringLiteral("ZutZubereitung"),
};

} // namespace

ClIngredient::ClIngredient() = default;
ClIngredient::~ClIngredient() = default;

dao::Database *ClIngredient::database() const
{
    // A null m_db stands for the work database, which is asked for on each call instead of being
    // remembered.
    return m_db ? m_db : database::WorkDatabase();
}

void ClIngredient::SetDB(dao::Database &db)
{
    dao::Database *work = database::WorkDatabase();
    // Foreign is decided by name, so a second connection to the work database does not count as
    // foreign, although m_db then keeps pointing to it. The caller's database is not owned here
    // and must outlive its use by this line.
    m_foreign = !work || work->Name() != db.Name();
    m_db = &db == work ? nullptr : &db;
    if (!db.Updatable())
        SetTempOnly();
}

qint32 ClIngredient::CacheUpdate()
{
    // Lines from a foreign database get no new time stamp and keep the one they have.
    if (!m_foreign)
        m_ts = Clock::Now();
    return 0;
}

// ---- reading ----

ClIngredient::LineColumns ClIngredient::findLineColumns(dao::Recordset &rs)
{
    static_assert(std::size(kLineNames) == kLineColumns);
    int positions[kLineColumns];
    // A column that is missing gets a negative position and becomes a null pointer below. The
    // error is raised only when the column is needed, by the look-up by name in readRow or Loadr.
    recipes::FindColumns(rs.Fields(), kLineNames, kLineColumns, positions);
    LineColumns columns;
    // The recipe's ID is taken by position, not by name, so it has to be the first column of the
    // set. The pointers collected here belong to rs and must not be used after it is closed.
    if (rs.Fields().Count() > 0)
        columns.id = &rs.Fields(0);
    for (int i = 0; i < kLineColumns; ++i)
        columns.named[size_t(i)] = positions[i] >= 0 ? &rs.Fields(positions[i]) : nullptr;
    return columns;
}

void ClIngredient::Loadr(dao::Recordset &rs, qint32 position)
{
    LastErrorClear();
    const LineColumns columns = findLineColumns(rs);
    auto number = [&] {
        return (columns.named[lNo] ? *columns.named[lNo] : rs.Fields(QStringLiteral("No")))
            .Value()
            .toInt();
    };
    // With a position above 0 the row with that No is searched for; otherwise the current row is
    // read as it stands. When the search fails the line keeps its former contents and no error is
    // set, so a caller cannot tell from an error that nothing was read.
    if (position > 0) {
        // A highest position of 0 means it is not known, and then the search runs. Once
        // FindMaxRecipeIngredient has found 5, a request for 6 ends here without a scan.
        if (position > m_highestPosition && m_highestPosition > 0)
            return;
        if (rs.EOF())
            rs.MoveFirst();
        if (rs.EOF())
            return;
        // The current row is tried first, so reading position after position needs no new scan.
        // Otherwise the search starts at the first row, because the wanted one may lie before the
        // current one.
        if (number() != position) {
            rs.MoveFirst();
            while (!rs.EOF() && number() != position)
                rs.MoveNext();
            if (rs.EOF())
                return;
        }
    }
    readRow(rs, columns);
}

void ClIngredient::readRow(dao::Recordset &rs, const LineColumns &columns)
{
    // A column the set lacks raises "not found" as a look-up by name does.
    auto field = [&](LineColumn c) -> dao::Field & {
        dao::Field *f = columns.named[size_t(c)];
        return f ? *f : rs.Fields(kLineNames[c]);
    };
    // A known recipe ID, as FindFirstRecipeIngredient supplies it, saves reading the ID column for
    // every row.
    m_rezId = columns.recipeId != 0 ? columns.recipeId
                                    : (columns.id ? *columns.id : rs.Fields(0)).Value().toInt();
    m_ingredNo = field(lNo).Value().toInt();
    m_isRecipe = false;
    m_isGegliedert = false;
    m_zubereitung.clear();
    m_verarbeitung.clear();
    m_blsId.clear();
    m_blsCode.clear();
    m_blsText.clear();
    if (field(lZutTrenner).Value().toBool()) {
        // Cleared first even for a heading: readHeading sets it again, except when trimming leaves
        // an empty text, and then the line stays an ordinary one.
        m_isTrenner = false;
        m_ingredient.clear();
        // Nothing of the line read before stays with a heading.
        m_orgMeasurement = Currency();
        m_menge = Currency();
        clearUnit();
        m_unitId = 0;
        m_zutatVerarbeitung.clear();
        m_zutatVerarbeitungStale = false;
        readHeading(recipes::TextOf(field(lZutText).Value()), m_readAsStored);
    } else {
        m_isTrenner = false;
        // The stored amount must be set before the unit, because setEinheitID runs UpdateUnitText,
        // which derives the shown amount from it.
        m_orgMeasurement = Currency::fromDouble(field(lZutAnz).Value().toDouble());
        const QVariant unit = field(lZutEinh).Value();
        const qint32 unitId = unit.isNull() ? 0 : unit.toInt();
        // A line without a unit shows none, whatever the line read before had. The shown
        // amount is derived for every line, also one without a unit or with an unknown one.
        bool derived = false;
        if (unitId <= 0) {
            clearUnit();
        } else if (unitId != m_unit.ID) {
            setEinheitID(unitId); // derives the unit text and amount when the unit is known
            derived = m_unit.ID == unitId;
        }
        // For a unit that is not found setEinheitID leaves -1 here. The stored number is put back
        // so that saving the line writes the same unit again.
        m_unitId = unitId;
        // Reached when there is no unit, when the unit is unknown, or when it is the one already
        // in m_unit. In the last case the record is reused without a look-up, but the new amount
        // still has to be converted.
        if (!derived)
            UpdateUnitText(m_convtype);
        // Only a real failure makes an error (making one records it as the engine's last).
        int failedNumber = 0;
        QString failedText;
        bool failed = false;
        // Each column is read on its own, so one that fails leaves the others intact. If several
        // fail, the last error is the one reported.
        auto tolerant = [&](auto read) {
            try {
                read();
            } catch (const dao::Error &e) {
                failedNumber = e.number();
                failedText = e.description();
                failed = true;
            }
        };
        const auto text = [&](LineColumn c) {
            QString value = recipes::TextOf(field(c).Value());
            return m_readAsStored ? value : value.trimmed();
        };
        // The processing text must be read before the ingredient text: setIngredient splits at a
        // semicolon only while the processing text is empty. In the other order "Rice; long" would
        // be split, and the stored processing text would then overwrite "long".
        tolerant([&] { setZubereitung(text(lZutZubereitung)); });
        tolerant([&] { m_verarbeitung = text(lZutVerarbeitung); });
        tolerant([&] {
            if (m_readAsStored) {
                m_ingredient = text(lZutText);
                m_zutatVerarbeitungStale = true;
            } else {
                setIngredient(text(lZutText));
            }
        });
        tolerant([&] { m_isRecipe = field(lZutRezept).Value().toBool(); });
        tolerant([&] {
            const QVariant food = field(lZutBLSid).Value();
            // Most lines have no food: "0" is shared rather than made per line.
            static const QString kNoFood = QStringLiteral("0");
            // NULL and 0 stay distinct: NULL becomes an empty text, 0 becomes "0".
            m_blsId = food.isNull()                                    ? QString()
                : food.typeId() == QMetaType::Int && food.toInt() == 0 ? kNoFood
                                                                       : food.toString();
        });
        if (failed)
            SetError(failedNumber, failedText);
    }
    CacheUpdate();
    // The setters used above mark the line as changed, but loading is not an edit.
    m_changed = false;
}

void ClIngredient::readHeading(QString text, bool asStored)
{
    if (!asStored) {
        // An empty heading text makes the line an ordinary one (what Trennzeile does).
        setTrennzeile(text.trimmed());
        return;
    }
    // Read as stored, the line remains a heading even when its text is empty, and blanks at the
    // ends are kept.
    m_isTrenner = true;
    m_ingredient = text;
    m_zutatVerarbeitung = std::move(text);
    m_zutatVerarbeitungStale = false;
}

namespace {

// trimmed() in place: a text without blanks at its ends keeps its storage.
void trimInPlace(QString &text)
{
    if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()))
        text = std::move(text).trimmed();
}

} // namespace

void ClIngredient::ReadTypedLine(const dao::Query &row, qint32 recipeId, bool asStored)
{
    // What a new line that read the row would hold: the state no column sets goes back to a
    // new line's; the texts are read into the storage they have (a recipe's lines are read
    // again for the next recipe), and the unit record stays when the unit is the same.
    m_convtype = 1;
    // The display flags are reset before any amount is read, because UpdateUnitText below converts
    // by them.
    m_ts = QDateTime();
    m_readOnly = false;
    m_foreign = false;
    m_db = nullptr;
    m_reader.reset();
    m_readerColumns = {};
    m_nextPosition = 0;
    m_highestPosition = 0;
    // The values readRow takes from a record set's row, by the same rules.
    LastErrorClear();
    m_rezId = recipeId;
    // Columns are taken by number, so the query must select them in the order of LineColumn: No is
    // 0, the heading flag 1, amount 2, unit 3, text 4, recipe flag 5, food 6, processing 7 and
    // preparation 8.
    m_ingredNo = qint32(row.Number(0));
    m_isRecipe = false;
    m_isGegliedert = false;
    m_blsId.clear();
    m_blsCode.clear();
    m_blsText.clear();
    if (row.Bool(1)) {
        m_isTrenner = false;
        m_zubereitung.clear();
        m_verarbeitung.clear();
        m_ingredient.clear();
        m_orgMeasurement = Currency();
        m_menge = Currency();
        clearUnit();
        m_unitId = 0;
        m_zutatVerarbeitung.clear();
        m_zutatVerarbeitungStale = false;
        readHeading(row.Text(4), asStored);
    } else {
        m_isTrenner = false;
        // A money column keeps four decimals, as the record sets present it.
        m_orgMeasurement = Currency::fromDouble(
            row.IsNull(2) ? 0.0 : std::nearbyint(row.Double(2) * 10000.0) / 10000.0);
        // Same steps as in readRow: look the unit up only when it differs from the one in m_unit,
        // keep the stored number even if the unit is unknown, and derive the amount exactly once.
        // For example, 0.33333 in the amount column has become 0.3333 before any factor is
        // applied.
        const qint32 unitId = row.IsNull(3) ? 0 : qint32(row.Number(3));
        bool derived = false;
        if (unitId <= 0) {
            clearUnit();
        } else if (unitId != m_unit.ID) {
            setEinheitID(unitId);
            derived = m_unit.ID == unitId;
        }
        m_unitId = unitId;
        if (!derived)
            UpdateUnitText(m_convtype);
        // As setZubereitung, then setIngredient with the processing text already read.
        row.ReadText(8, m_zubereitung);
        row.ReadText(7, m_verarbeitung);
        row.ReadText(4, m_ingredient);
        if (asStored) {
            // Nothing is trimmed or split in this mode, so a semicolon inside the ingredient text
            // stays where it is. The joined text still has to be marked as outdated because its
            // parts are new.
            m_zutatVerarbeitungStale = true;
        } else {
            // Trimming comes before the split, which asks whether the processing text is empty:
            // one made only of blanks would otherwise prevent it.
            trimInPlace(m_zubereitung);
            trimInPlace(m_verarbeitung);
            trimInPlace(m_ingredient);
            splitIngredient();
        }
        // Set after the trimming, so a preparation text of blanks alone does not count unless the
        // line is read as stored.
        m_isGegliedert = !m_zubereitung.isEmpty();
        m_isRecipe = row.Bool(5);
        static const QString kNoFood = QStringLiteral("0");
        if (row.IsNull(6)) {
            m_blsId = QString();
        } else {
            const qint64 food = row.Number(6);
            m_blsId = food == 0 ? kNoFood : QString::number(food);
        }
    }
    // No time stamp: lines read this way belong to recipes that are never saved, and a clock
    // reading per line is a noticeable share of an export.
    m_changed = false;
}

bool ClIngredient::LoadByID(qint32 recipeId, qint32 position)
{
    auto rs = database()->OpenRecordset(
        QStringLiteral("SELECT * FROM T_REZ_ZUTAT WHERE ID=%1 AND No=%2")
            .arg(recipeId)
            .arg(position),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    // False leaves the line with the contents it had before the call.
    if (rs->EOF())
        return false;
    // The statement already selects the single row, so -1 has Loadr read it without searching.
    Loadr(*rs, -1);
    return true;
}

qint32 ClIngredient::FindRecipeIngredientCount(qint32 recipeId)
{
    auto rs = database()->OpenRecordset(
        QStringLiteral("SELECT COUNT(*) FROM T_REZ_ZUTAT WHERE ID=%1").arg(recipeId),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    return rs->EOF() ? 0 : rs->Fields(0).Value().toInt();
}

qint32 ClIngredient::FindMaxRecipeIngredient(qint32 recipeId)
{
    // Ends a pass begun with FindFirstRecipeIngredient; FindNextRecipeIngredient then returns
    // false until a new pass is started.
    m_reader.reset();
    m_highestPosition = 0;
    try {
        auto rs = database()->OpenRecordset(
            QStringLiteral("SELECT MAX([No]) FROM T_REZ_ZUTAT WHERE ID=%1").arg(recipeId),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        // MAX over no rows yields one row holding NULL, so the end-of-set test alone would not
        // recognise a recipe without lines.
        if (!rs->EOF() && !rs->Fields(0).IsNull())
            m_highestPosition = rs->Fields(0).Value().toInt();
    } catch (const dao::Error &) {
        m_highestPosition = 0; // no lines to read
    }
    return m_highestPosition;
}

bool ClIngredient::FindFirstRecipeIngredient(qint32 recipeId)
{
    // One pass over the recipe's rows in position order; a gap in the positions is skipped,
    // never read as a repeat of the previous line.
    m_reader.reset();
    m_highestPosition = 0;
    try {
        m_reader = database()->OpenRecordset(QStringLiteral("SELECT * FROM T_REZ_ZUTAT WHERE ID=")
                + QString::number(recipeId) + QStringLiteral(" ORDER BY [No]"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
    } catch (const dao::Error &) {
        m_reader.reset();
        return false;
    }
    // A recipe without lines gives false, and the reader is closed at once.
    if (m_reader->EOF()) {
        m_reader.reset();
        return false;
    }
    // The columns are looked up once for the whole pass. They point into m_reader, so both have to
    // be replaced together.
    m_readerColumns = findLineColumns(*m_reader);
    m_readerColumns.recipeId = recipeId; // the statement reads only that recipe's rows
    return FindNextRecipeIngredient();
}

bool ClIngredient::FindNextRecipeIngredient()
{
    if (!m_reader || m_reader->EOF())
        return false;
    LastErrorClear();
    readRow(*m_reader, m_readerColumns);
    m_highestPosition = qMax(m_highestPosition, m_ingredNo);
    m_nextPosition = m_ingredNo + 1;
    // Moves on right after reading, so m_reader stands one row ahead of the line held here. The
    // end of the pass shows at the following call, which returns false and leaves the last line in
    // place.
    m_reader->MoveNext();
    return true;
}

// ---- writing ----

void ClIngredient::Save()
{
    // The read-only mark is respected only here; SaveID writes without asking for it.
    if (!m_readOnly)
        SaveID();
}

void ClIngredient::SaveID()
{
    auto rs = database()->OpenRecordset(
        QStringLiteral("SELECT * FROM T_REZ_ZUTAT WHERE ID=%1 AND No=%2")
            .arg(m_rezId)
            .arg(m_ingredNo),
        dao::dbOpenDynaset);
    // The old row is replaced, not edited: it is deleted, and Saver adds a new one under the same
    // ID and No.
    if (!rs->EOF())
        rs->Delete();
    recipes::RecipeRowWriter rows(*rs, recipes::RecipeRowWriter::Table::Lines);
    Saver(rows, 0);
}

void ClIngredient::Saver(recipes::RecipeRowWriter &rows, qint32 recipeRef)
{
    LastErrorClear();
    dao::Recordset &rs = rows.recordset();
    if (!(rs.EOF() && rs.BOF())) {
        // The search goes by No alone, so the record set must hold the rows of one recipe only;
        // otherwise another recipe's line with the same number could be deleted.
        rs.FindFirst(QStringLiteral("No=%1").arg(m_ingredNo));
        if (!rs.NoMatch())
            rs.Delete();
    }
    rs.AddNew();
    recipes::LineRowValues row;
    row.ID = m_rezId;
    row.No = m_ingredNo;
    row.IsHeading = m_isTrenner;
    // A heading stores only its text; the other columns get the defaults of LineRowValues.
    if (m_isTrenner) {
        row.Text = Trennzeile();
    } else {
        row.Unit = m_unitId;
        // The stored amount: what was loaded, or what the amount setter derived from Menge.
        row.Amount = m_orgMeasurement.toDouble();
        row.Preparation = m_zubereitung;
        row.Processing = m_verarbeitung;
        row.Text = m_ingredient;
        // An empty or non-numeric m_blsId leaves Food at its default.
        wholeNumber(m_blsId, &row.Food);
        // For a line that refers to another recipe, a recipeRef from 1 up replaces the number held
        // in m_blsId. SaveID passes 0 and so keeps the line's own number.
        if (m_isRecipe && recipeRef >= 1)
            row.Food = recipeRef;
        row.IsRecipe = m_isRecipe;
    }
    rows.Line(row);
    rs.Update();
    m_changed = false;
}

// ---- fields ----

QString ClIngredient::ZutatVerarbeitung() const
{
    // Any code that changes the ingredient or the processing text must set the stale mark, or the
    // old joined text is returned. "Onions" and "chopped" give "Onions; chopped"; without
    // processing it is the ingredient text alone.
    if (m_zutatVerarbeitungStale) {
        if (m_verarbeitung.isEmpty()) {
            m_zutatVerarbeitung = m_ingredient;
        } else {
            // One allocation: every exported line asks for this text.
            QString s;
            s.reserve(m_ingredient.size() + 2 + m_verarbeitung.size());
            s += m_ingredient;
            s += QLatin1String("; ");
            s += m_verarbeitung;
            m_zutatVerarbeitung = std::move(s);
        }
        m_zutatVerarbeitungStale = false;
    }
    return m_zutatVerarbeitung;
}

void ClIngredient::ZutatVerarbeitungParts(QStringView &name, QStringView &processing) const
{
    // An up-to-date joined text is handed out whole as the name, with no processing part, since a
    // heading has no second part and a joined line needs none. The views point into this line's
    // own strings and end with the next change to it.
    if (!m_zutatVerarbeitungStale) {
        name = m_zutatVerarbeitung;
        processing = QStringView();
        return;
    }
    name = m_ingredient;
    processing = m_verarbeitung;
}

void ClIngredient::setIsTrenner(bool value)
{
    if (value != m_isTrenner)
        m_changed = true;
    m_isTrenner = value;
    // Becoming a heading drops unit, shown amount, food and processing text. Switching back to an
    // ordinary line does not restore them.
    if (value) {
        ZutatVerarbeitung(); // joined from the texts as they were before the heading clears them
        m_unitId = 0;
        m_menge = Currency();
        m_blsId.clear();
        m_verarbeitung.clear();
    }
}

void ClIngredient::setTrennzeile(const QString &text)
{
    if (!text.isEmpty()) {
        setIsTrenner(true);
        if (m_ingredient != text)
            m_changed = true;
        m_ingredient = text;
        m_zutatVerarbeitung = text;
        m_zutatVerarbeitungStale = false;
    } else {
        setIsTrenner(false);
    }
}

qint32 ClIngredient::IsRecipeID() const
{
    if (!m_isRecipe)
        return 0;
    qint64 id = 0;
    // For a recipe line m_blsId holds the number of the recipe referred to. The range is checked
    // before the cast: "3000000000" is a valid qint64 but gives 0 instead of a wrapped number.
    return wholeNumber(m_blsId, &id) && id > 0 && id <= std::numeric_limits<qint32>::max()
        ? qint32(id)
        : 0;
}

void ClIngredient::setIsRecipeID(qint32 recipeId)
{
    if (recipeId >= 1) {
        const QString text = QString::number(recipeId);
        if (!m_isRecipe || m_blsId != text)
            m_changed = true;
        m_isRecipe = true;
        m_blsId = text;
    } else {
        if (m_isRecipe)
            m_changed = true;
        m_isRecipe = false;
    }
}

void ClIngredient::setIsGegliedert(bool value)
{
    if (value == m_isGegliedert)
        return;
    m_isGegliedert = value;
    // Switching this off discards the preparation text. Setting a text through setZubereitung
    // derives the flag anew from whether that text is empty.
    if (!value)
        m_zubereitung.clear();
    m_changed = true;
}

Currency ClIngredient::usFactor() const
{
    if (m_unitId <= 0)
        return Currency(1);
    const Currency f = m_unit.ConvMetrischUS;
    // A factor of 0 counts as no conversion, which also keeps setMenge from dividing by zero.
    return f == Currency(0) ? Currency(1) : f;
}

void ClIngredient::setMenge(Currency amount)
{
    m_menge = amount;
    // The amount is in the line's own unit; only the US display shows (and is given) the US
    // amount, which goes back by the US factor.
    const Currency f
        = (recipes::EffectiveDisplayFlags(m_convtype) & kUS) ? usFactor() : Currency(1);
    // With a US factor of 2 in US display, 6 is stored as 3. In metric display 6 is stored as 6
    // even if the unit has a metric factor; setShownMenge is the one that undoes that factor.
    m_orgMeasurement = f == Currency(1) ? amount : amount / f;
    m_changed = true;
}

void ClIngredient::setShownMenge(Currency shown)
{
    // The inverse of the conversion UpdateUnitText shows.
    const qint32 flags = recipes::EffectiveDisplayFlags(m_convtype);
    // Factors of 0 and 1 are passed over, as in UpdateUnitText, so both directions treat the same
    // units as unconverted. With a metric factor of 2, a shown 6 is stored as 3.
    const auto applies = [](Currency f) { return f != Currency(0) && f != Currency(1); };
    Currency own = shown;
    if (m_unitId > 0 && (flags & kMetric) && applies(m_unit.ConvMetrisch))
        own = own / m_unit.ConvMetrisch;
    if (m_unitId > 0 && (flags & kUS) && applies(m_unit.ConvMetrischUS))
        own = own / m_unit.ConvMetrischUS;
    m_menge = shown;
    m_orgMeasurement = own;
    m_changed = true;
}

QString ClIngredient::MengeTxt() const
{
    return FormatQuantity(m_menge);
}

qint32 ClIngredient::EinheitPtr() const
{
    // Positions in the unit list start at 1, so 0 means no unit or no list.
    if (m_unitId <= 0 || !GlobalUnits())
        return 0;
    return GlobalUnits()->GetIndexforID(m_unitId);
}

void ClIngredient::clearUnit()
{
    // No stored unit has the ID -1 as far as the readers go, since they look up only numbers above
    // 0; the next line with a unit is therefore looked up afresh. Factors of 1 leave amounts
    // unconverted. The line's m_unitId is left for the caller to set.
    m_unit.ID = -1;
    m_unit.ConvMetrischUS = Currency(1);
    m_unit.ConvMetrisch = Currency(1);
    m_unit.UnitShortD.clear();
    m_unit.UnitShortUK.clear();
    m_unit.UnitShortUS.clear();
    m_unit.UnitNameD.clear();
    m_unit.UnitNameUK.clear();
    m_unit.UnitNameUS.clear();
    m_unit.Unscaled = true;
    m_einheitTxt.clear();
}

void ClIngredient::setEinheitPtr(qint32 position)
{
    ClUnit *units = GlobalUnits();
    const qint32 before = m_unitId;
    // Any position outside 1 to Count removes the unit. The shown amount is not derived again in
    // that case, which is why readRow and ReadTypedLine call UpdateUnitText themselves.
    if (!units || position < 1 || position > units->Count()) {
        m_unitId = -1;
        clearUnit();
    } else {
        m_unit = units->Record(position);
        m_unitId = m_unit.ID;
        UpdateUnitText(m_convtype);
    }
    // 0 and -1 both mean no unit, so going from one to the other is not a change.
    if (m_unitId != before && !(before <= 0 && m_unitId <= 0))
        m_changed = true;
}

void ClIngredient::setEinheitID(qint32 unitId)
{
    ClUnit *units = GlobalUnits();
    setEinheitPtr(units && unitId > 0 ? units->GetIndexforID(unitId) : 0);
}

void ClIngredient::setIngredient(const QString &text)
{
    const QString oldName = m_ingredient;
    const QString oldProcessing = m_verarbeitung;
    m_ingredient = text;
    splitIngredient();
    // Compared after the split, because the text given may end up in both fields: "Onions;
    // chopped" leaves "Onions" here and "chopped" as processing.
    if (m_ingredient != oldName || m_verarbeitung != oldProcessing)
        m_changed = true;
}

void ClIngredient::splitIngredient()
{
    // Only the first semicolon separates, and only while there is no processing text yet. "Butter
    // ;  soft; salted" becomes "Butter" and "soft; salted".
    const qsizetype p = m_verarbeitung.isEmpty() ? m_ingredient.indexOf(u';') : -1;
    if (p >= 0) {
        const QString text = m_ingredient;
        QString after = text.mid(p + 1);
        while (after.startsWith(u' '))
            after.remove(0, 1);
        QString before = text.left(p);
        while (before.endsWith(u' '))
            before.chop(1);
        m_verarbeitung = after;
        m_ingredient = before;
    }
    // A line should not have processing without a name: "; soft" first splits into an empty name
    // and "soft", which then moves over to become the name.
    if (!m_verarbeitung.isEmpty() && m_ingredient.isEmpty()) {
        m_ingredient = m_verarbeitung;
        m_verarbeitung.clear();
    }
    // Joined only when asked for: loading reads every line, few ask for the joined text.
    m_zutatVerarbeitungStale = true;
}

void ClIngredient::setZubereitung(const QString &text)
{
    if (text != m_zubereitung)
        m_changed = true;
    m_zubereitung = text;
    m_isGegliedert = !text.isEmpty();
}

void ClIngredient::setVerarbeitung(const QString &text)
{
    if (text != m_verarbeitung)
        m_changed = true;
    m_verarbeitung = text;
    // Runs the split again and marks the joined text as outdated. Clearing the processing text can
    // therefore refill it: with the name "Rice; long", the line becomes "Rice" with "long" as
    // processing.
    setIngredient(m_ingredient);
}

void ClIngredient::setConvtype(qint32 flags)
{
    m_convtype = flags;
    // Shown values are derived from the stored amount again, so switching back and forth does not
    // add up rounding errors.
    UpdateUnitText(flags);
}

void ClIngredient::setOrgMeasurement(Currency value)
{
    if (value != m_orgMeasurement)
        m_changed = true;
    // Sets only the stored amount; the shown one follows at the next UpdateUnitText, for example
    // through setConvtype.
    m_orgMeasurement = value;
}

qint32 recipes::EffectiveDisplayFlags(qint32 flags)
{
    using Flags = ClIngredient::ConvFlags;
    if (!(flags & (Flags::kMetric | Flags::kUS | Flags::kUK))) {
        // The program-wide unit system from the setting EditMasse: 1 UK, 2 US, else metric.
        const qint32 masse = programGlobals().Settings.EditMasse;
        flags |= masse == 1 ? Flags::kUK : masse == 2 ? Flags::kUS : Flags::kMetric;
    }
    // Every line read asks this twice: the letter compared without a string made for it.
    const QString &language = appContext().LanguageLetter;
    // With the language letter E, metric is turned into UK, so the metric factor is not applied
    // and the UK names are shown. Applying the function to its own result changes nothing, so
    // flags already resolved may be passed in again.
    if ((flags & Flags::kMetric) && language.size() == 1 && language.front() == u'E')
        flags = (flags & ~Flags::kMetric) | Flags::kUK;
    return flags;
}

bool recipes::ShowsConverted(const UnitRecord &unit, qint32 unitId, qint32 flags)
{
    if (unitId <= 0)
        return false;
    flags = EffectiveDisplayFlags(flags);
    const Currency one(1);
    // UK display has no factor and thus does not count as converted. A factor of 0 means none is
    // given, as in UpdateUnitText.
    const Currency f = (flags & ClIngredient::kMetric) ? unit.ConvMetrisch
        : (flags & ClIngredient::kUS)                  ? unit.ConvMetrischUS
                                                       : one;
    return f != Currency(0) && f != one;
}

void ClIngredient::UpdateUnitText(qint32 flags)
{
    flags = recipes::EffectiveDisplayFlags(flags);
    const bool shortNames = flags & kShortNames;
    const QString &unitText = (flags & kUK) ? (shortNames ? m_unit.UnitShortUK : m_unit.UnitNameUK)
        : (flags & kUS)                     ? (shortNames ? m_unit.UnitShortUS : m_unit.UnitNameUS)
                                            : (shortNames ? m_unit.UnitShortD : m_unit.UnitNameD);
    // A line read again with the same unit keeps the text it has (no reference count touched).
    if (!m_einheitTxt.isSharedWith(unitText) || m_einheitTxt.constData() != unitText.constData()
        || m_einheitTxt.size() != unitText.size())
        m_einheitTxt = unitText;
    // Without a unit the stored amount is shown as it is, without the rounding below.
    if (m_unitId <= 0) {
        m_menge = m_orgMeasurement;
        return;
    }
    // Starts from the stored amount each time, not from m_menge, so repeated calls do not apply a
    // factor twice.
    Currency x = m_orgMeasurement;
    const Currency one(1);
    if ((flags & kMetric) && m_unit.ConvMetrisch != Currency(0) && m_unit.ConvMetrisch != one)
        x = x * m_unit.ConvMetrisch;
    if ((flags & kUS) && m_unit.ConvMetrischUS != Currency(0) && m_unit.ConvMetrischUS != one)
        x = x * m_unit.ConvMetrischUS;
    // Snap to a whole number within 0.001, then three decimals, halves upward.
    const qint64 raw = x.raw();
    // With 10000 raw steps to the unit, 1.9995 (raw 19995) lies 5 steps from 20000 and becomes 2.
    // 1.2345 (raw 12345) is too far from a whole number: 12350 / 10 gives 1235, times 10 is 12350,
    // or 1.235. Using floor makes halves go upward for negative amounts as well.
    const qint64 whole = qint64(std::llround(double(raw) / Currency::Scale)) * Currency::Scale;
    if (std::llabs(raw - whole) < Currency::Scale / 1000)
        x = Currency::fromRaw(whole);
    else
        x = Currency::fromRaw(qint64(std::floor((double(raw) + 5.0) / 10.0)) * 10);
    m_menge = x;
}

void ClIngredient::lookUpFood(bool keepChanged)
{
    const bool changed = m_changed;
    setBLSid(m_blsId);
    if (keepChanged)
        m_changed = changed;
}

void ClIngredient::setBLSid(const QString &value)
{
    if (value != m_blsId) {
        m_blsId = value;
        m_changed = true;
    }
    // In a recipe line the number refers to a recipe, so it must not be looked up among the foods.
    if (m_isRecipe)
        return;
    // Cleared before the search, so a food that is not found does not keep the code and name of
    // the previous one.
    m_blsCode.clear();
    m_blsText.clear();
    const QString nameColumn = appContext().LanguageLetter == QStringLiteral("E")
        ? QStringLiteral("STE")
        : QStringLiteral("ST");
    dao::Database *db = database();
    if (!db || value.trimmed().isEmpty())
        return;
    qint64 number = 0;
    // The value may be a food's ID or its code. A whole number is searched for as ID, and 0 or
    // less means no food; any other text is searched for in SBLS.
    if (wholeNumber(value, &number)) {
        if (number <= 0)
            return;
        auto rs = db->OpenRecordset(QStringLiteral("SELECT SBLS, %1 FROM T_BLS_KEY WHERE ID=%2")
                                        .arg(nameColumn)
                                        .arg(number),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF() && !recipes::TextOf(rs->Fields(0).Value()).isEmpty()) {
            m_blsCode = recipes::TextOf(rs->Fields(0).Value());
            m_blsText = recipes::TextOf(rs->Fields(1).Value());
        }
        return;
    }
    auto rs = db->OpenRecordset(QStringLiteral("SELECT [ID], %1 FROM T_BLS_KEY WHERE SBLS=%2")
                                    .arg(nameColumn, dao::SqlQuote(value)),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (!rs->EOF() && !recipes::TextOf(rs->Fields(0).Value()).isEmpty()) {
        // Once a code is found, the food's ID takes its place in m_blsId, which is the form Saver
        // can write. A code that is not found stays there as text.
        m_blsId = recipes::TextOf(rs->Fields(0).Value());
        m_blsCode = value;
        m_blsText = recipes::TextOf(rs->Fields(1).Value());
    }
}

QString ClIngredient::BLSCode()
{
    qint64 number = 0;
    // Loading a line does not fetch its food, so the first request does. If no row is found the
    // code stays empty, and each further call searches again.
    if (!m_isRecipe && m_blsCode.isEmpty() && wholeNumber(m_blsId, &number) && number != 0)
        lookUpFood(true);
    return m_blsCode;
}

QString ClIngredient::BLSText()
{
    qint64 number = 0;
    // One search fills both code and name, so after BLSCode has found the food its name is
    // normally already here.
    if (!m_isRecipe && m_blsText.isEmpty() && wholeNumber(m_blsId, &number) && number != 0)
        lookUpFood(true);
    return m_blsText;
}

// The fields Copy2Me and TakeReadLine carry over: texts copied from a const source, moved
// from one handed over; the unit record is always copied (a reader may need it again).
template<typename Source> void ClIngredient::assignLine(Source &&source)
{
    // Database, reader, read-only mark and foreign mark are not carried over, so the target stays
    // bound to its own source. m_changed is left to the callers. Forwarding the same source
    // repeatedly is sound because each statement takes a different member from it.
    m_convtype = source.m_convtype;
    m_isRecipe = source.m_isRecipe;
    m_blsId = std::forward<Source>(source).m_blsId;
    m_blsCode = source.m_isRecipe ? QString() : std::forward<Source>(source).m_blsCode;
    m_blsText = source.m_isRecipe ? QString() : std::forward<Source>(source).m_blsText;
    m_unitId = source.m_unitId;
    m_unit = source.m_unit;
    m_einheitTxt = std::forward<Source>(source).m_einheitTxt;
    m_ingredNo = source.m_ingredNo;
    m_isGegliedert = source.m_isGegliedert;
    m_isTrenner = source.m_isTrenner;
    // The stored amount travels as it is, so an unchanged line is written back unchanged.
    m_menge = source.m_menge;
    m_orgMeasurement = source.m_orgMeasurement;
    m_rezId = source.m_rezId;
    m_verarbeitung = std::forward<Source>(source).m_verarbeitung;
    m_zubereitung = std::forward<Source>(source).m_zubereitung;
    m_ingredient = std::forward<Source>(source).m_ingredient;
    m_zutatVerarbeitung = std::forward<Source>(source).m_zutatVerarbeitung;
    m_zutatVerarbeitungStale = source.m_zutatVerarbeitungStale;
    m_ts = source.m_ts;
}

void ClIngredient::TakeReadLine(ClIngredient &reader)
{
    // The reader's texts are moved out, so it must be read again before it is used. Its unit
    // record remains, which lets ReadTypedLine skip the look-up when the next line has the same
    // unit.
    assignLine(std::move(reader));
    m_changed = false;
}

void ClIngredient::Copy2Me(const ClIngredient &source, bool keepChanged)
{
    assignLine(source);
    // The flag given becomes the new state outright: true marks this line as changed whatever it
    // or the source was before.
    m_changed = keepChanged;
}

QString recipes::TinLineText(const QString &ingredientText)
{
    const QString text = ingredientText.trimmed();
    // These texts are returned exactly as given, blanks included. Only the beginning is compared,
    // in any case, so "Dosentomaten" stays as it is, while " Tomaten" becomes "Dose Tomaten".
    if (text.isEmpty() || text.startsWith(u'-') || text.startsWith(u';')
        || text.startsWith(QStringLiteral("Dose"), Qt::CaseInsensitive))
        return ingredientText;
    return QStringLiteral("Dose ") + text;
}

qsizetype recipes::UnitWordLength(QStringView text, QStringView unitName)
{
    if (unitName.isEmpty() || !text.startsWith(unitName, Qt::CaseInsensitive))
        return 0;
    qsizetype end = unitName.size();
    // The name must end at a blank or at the end of the text: for the unit "g", "Glas" gives 0 and
    // "g Mehl" gives 2. The blanks that follow are counted, so the caller can cut off the result
    // and have the bare ingredient.
    if (end < text.size() && text[end] != u' ')
        return 0;
    while (end < text.size() && text[end] == u' ')
        ++end;
    return end;
}

QString recipes::MealMasterUnitCode(const QString &unitName)
{
    // The unit codes of the Meal-Master format; case counts ("t" teaspoon, "T" tablespoon).
    static const QStringList codes {QStringLiteral("x"), QStringLiteral("sm"), QStringLiteral("md"),
        QStringLiteral("lg"), QStringLiteral("cn"), QStringLiteral("pk"), QStringLiteral("pn"),
        QStringLiteral("dr"), QStringLiteral("ds"), QStringLiteral("ct"), QStringLiteral("bn"),
        QStringLiteral("sl"), QStringLiteral("ea"), QStringLiteral("t"), QStringLiteral("ts"),
        QStringLiteral("T"), QStringLiteral("tb"), QStringLiteral("fl"), QStringLiteral("c"),
        QStringLiteral("pt"), QStringLiteral("qt"), QStringLiteral("ga"), QStringLiteral("oz"),
        QStringLiteral("lb"), QStringLiteral("ml"), QStringLiteral("cb"), QStringLiteral("cl"),
        QStringLiteral("dl"), QStringLiteral("l"), QStringLiteral("mg"), QStringLiteral("cg"),
        QStringLiteral("dg"), QStringLiteral("g"), QStringLiteral("kg")};
    // The comparison respects case, since "t" and "T" are different codes; a name such as "TBSP"
    // is therefore found in neither list.
    if (codes.contains(unitName))
        return unitName;
    static const QHash<QString, QString> longer {{QStringLiteral("tbsp"), QStringLiteral("tb")},
        {QStringLiteral("tsp"), QStringLiteral("ts")},
        {QStringLiteral("fl oz"), QStringLiteral("fl")},
        {QStringLiteral("gal"), QStringLiteral("ga")},
        {QStringLiteral("ctn"), QStringLiteral("ct")}};
    // An unknown name gives an empty text, which MealMasterUnitInText takes as having no code.
    return longer.value(unitName);
}

bool recipes::MealMasterUnitInText(const QString &shortName)
{
    const bool threeLetters = shortName.size() == 3
        && std::all_of(
            shortName.cbegin(), shortName.cend(), [](QChar ch) { return ch.isLetter(); });
    // True for names with neither a code nor exactly three letters: "Bund" gives true, "Pkg" false
    // because of its length, and "tsp" false because it has the code "ts".
    return MealMasterUnitCode(shortName).isEmpty() && !threeLetters;
}
