/*
 * Turns filled row values into rows of the recipe tables, either through a record set's fields or
 * through a prepared typed insert. The column rules are templates over a sink, so both routes
 * share one body and the sink alone decides where a value goes. A constructor resolves the table's
 * column names to fields or insert positions once; after that a write goes from the public method
 * through a rule such as writeLine to the sink, addressed by enum value. The record-set writer
 * leaves AddNew or Edit and Update to its caller except for preparation texts, while the inserter
 * finishes or queues each row itself.
 */
#include "recipes/RecipeRows.h"
#include "platform/dao/Query.h"
#include "platform/dao/Recordset.h"
#include "recipes/ClRecipeInternal.h"
#include "recipes/RecipeRowInserts.h"
#include "recipes/RecordValues.h"

namespace recipes {

namespace {

// Column names of each table in its stored order, so they are found with one comparison each.
enum HeaderColumn {
    hID,
    hTitle,
    hMenuCard,
    hYield,
    hYieldUnit,
    hPrepTime,
    hCookTime,
    hNotes,
    hOrigin,
    hLanguage,
    hSource,
    hSourcebook,
    hSourcePage,
    hWineTip,
    hImportDate,
    hImportSource,
    // The three storage columns must stay adjacent and in this order: writeHeader reaches them as
    // hKeepStored + i, with i also the index into KeepDays.
    hKeepStored,
    hKeepCooled,
    hKeepFrozen,
    hTemplate,
    hGeneric,
    hParent,
    hWPExclude,
    hFingerprint1,
    hFingerprint2,
    hCount
};
// Entry n must name the column of enumerator n, since the constructors store what they find for
// names[n] at place n and the rules read it back by enumerator. A new column goes into both lists
// at the same place; the 25 here fit the 26 places of the position arrays.
const QString kHeaderNames[hCount] = {QStringLiteral("ID"), QStringLiteral("RezTitle"),
    QStringLiteral("RezMenuCard"), QStringLiteral("RezYield"), QStringLiteral("RezYieldEinh"),
    QStringLiteral("RezZeitVorher"), QStringLiteral("RezZeitKochen"), QStringLiteral("RezNotizen"),
    QStringLiteral("RezHerkunft"), QStringLiteral("RezSprache"), QStringLiteral("RezQuelle"),
    QStringLiteral("RezQuelleID"), QStringLiteral("RezQuellePage"), QStringLiteral("RezWeinTipp"),
    QStringLiteral("RezImportDate"), QStringLiteral("RezImportSource"),
    QStringLiteral("RezHaltbarLagern"), QStringLiteral("RezHaltbarKuehl"),
    QStringLiteral("RezHaltbarTiefkuehl"), QStringLiteral("Template"), QStringLiteral("Generic"),
    QStringLiteral("RezParent"), QStringLiteral("WPExclude"), QStringLiteral("Fingerprint1"),
    QStringLiteral("Fingerprint2")};

enum LineColumn {
    lID,
    lNo,
    lHeading,
    lAmount,
    lUnit,
    lText,
    lRecipe,
    lFood,
    lProcessing,
    lPreparation,
    lCount
};
// Paired with LineColumn by place, as the header names are with theirs. The order is the table's,
// not the order in which writeLine sets the values.
const QString kLineNames[lCount] = {QStringLiteral("ID"), QStringLiteral("No"),
    QStringLiteral("ZutTrenner"), QStringLiteral("ZutAnz"), QStringLiteral("ZutEinh"),
    QStringLiteral("ZutText"), QStringLiteral("ZutRezept"), QStringLiteral("ZutBLSID"),
    QStringLiteral("ZutVerarbeitung"), QStringLiteral("ZutZubereitung")};

enum CategoryColumn { cID, cCategory, cPrimary, cNo, cCount };
const QString kCategoryNames[cCount] = {QStringLiteral("ID"), QStringLiteral("CatID"),
    QStringLiteral("CatPrimary"), QStringLiteral("No")};

enum PreparationColumn { pID, pNo, pText, pCount };
const QString kPreparationNames[pCount]
    = {QStringLiteral("ID"), QStringLiteral("No"), QStringLiteral("AnwText")};

// Link tables have no enum: writeLink sets place 0 to the recipe and place 1 to the other ID, so
// RezID must come first in both lists.
const QString kBookNames[2] = {QStringLiteral("RezID"), QStringLiteral("BuchID")};
const QString kUtensilNames[2] = {QStringLiteral("RezID"), QStringLiteral("GeraetID")};

// The names of a table's columns in the order the writers keep them.
struct ColumnNames {
    const QString *names = nullptr;
    int count = 0;
};
ColumnNames columnNames(RecipeRowWriter::Table table)
{
    switch (table) {
    case RecipeRowWriter::Table::Header:
        return {kHeaderNames, hCount};
    case RecipeRowWriter::Table::Lines:
        return {kLineNames, lCount};
    case RecipeRowWriter::Table::Categories:
        return {kCategoryNames, cCount};
    case RecipeRowWriter::Table::Preparation:
        return {kPreparationNames, pCount};
    case RecipeRowWriter::Table::Cookbooks:
        return {kBookNames, 2};
    case RecipeRowWriter::Table::Utensils:
        return {kUtensilNames, 2};
    }
    // Reached only by a value outside the enum; the count of 0 then makes the constructors' loops
    // look up nothing.
    return {};
}

// Writes into a record set's current buffer: each value as the variant it always was.
struct FieldSink {
    // A reference to the writer's own array, so a sink is cheap to build for each call but must
    // not outlive the writer.
    const std::array<dao::Field *, 26> &fields;
    dao::Field &field(int column) const { return *fields[size_t(column)]; }
    int type(int column) const { return field(column).Type(); }
    int size(int column) const { return field(column).Size(); }
    QString name(int column) const { return field(column).Name(); }
    void number(int column, qint32 v) const { field(column).setValue(v); }
    void big(int column, qint64 v) const { field(column).setValue(v); }
    void flag(int column, bool v) const { field(column).setValue(v); }
    void real(int column, double v) const { field(column).setValue(v); }
    void text(int column, const QString &v) const { field(column).setValue(v); }
    void time(int column, const QDateTime &v) const { field(column).setValue(v); }
};

// The columns of a typed insert, as the column rules ask for them.
struct InsertColumns {
    dao::Inserter &insert;
    const std::array<int, 26> &columns;
    // Translates a rule's enum value into the insert's own column position, which need not be the
    // same number.
    int at(int column) const { return columns[size_t(column)]; }
    int type(int column) const { return insert.Type(at(column)); }
    int size(int column) const { return insert.Size(at(column)); }
    QString name(int column) const { return insert.Name(at(column)); }
};

// Sets the next row of a typed insert.
struct InsertSink : InsertColumns {
    void number(int column, qint32 v) const { insert.SetNumber(at(column), v); }
    void big(int column, qint64 v) const { insert.SetNumber(at(column), v); }
    void flag(int column, bool v) const { insert.SetBool(at(column), v); }
    void real(int column, double v) const { insert.SetDouble(at(column), v); }
    void text(int column, const QString &v) const { insert.SetText(at(column), v); }
    void time(int column, const QDateTime &v) const { insert.SetDate(at(column), v); }
};

// Sets nothing: the column rules run only for what they report (texts cut to their column).
struct CheckSink : InsertColumns {
    void number(int, qint32) const { }
    void big(int, qint64) const { }
    void flag(int, bool) const { }
    void real(int, double) const { }
    void text(int, const QString &) const { }
    void time(int, const QDateTime &) const { }
};

// The column rules, one for both writers.
template<class Sink>
void setText(const Sink &sink, int column, const QString &text, const CutReport &cut)
{
    const int size = sink.size(column);
    // Only a dbText column with a defined size limits the text; other types and a size of 0 take
    // it whole. With size 50, a text of 60 characters is reported in full and stored as its first
    // 50, while one of exactly 50 passes untouched.
    if (sink.type(column) == dao::dbText && size > 0 && text.size() > size) {
        if (cut)
            cut(sink.name(column), size, text);
        sink.text(column, text.left(size));
    } else {
        sink.text(column, text);
    }
}

template<class Sink> void setTime(const Sink &sink, int column, const QDateTime &time)
{
    // Only an invalid time is replaced; a valid one is stored as it is.
    sink.time(column, time.isValid() ? time : internal::dayZero());
}

template<class Sink>
void writeHeader(const Sink &sink, const HeaderRowValues &row, const CutReport &cut)
{
    sink.number(hID, row.ID);
    setText(sink, hTitle, row.Title, cut);
    setText(sink, hMenuCard, row.MenuCard, cut);
    sink.number(hYield, row.Yield);
    sink.number(hYieldUnit, row.YieldUnit);
    setTime(sink, hPrepTime, row.PrepTime);
    setTime(sink, hCookTime, row.CookTime);
    setText(sink, hNotes, row.Notes, cut);
    sink.number(hOrigin, row.Origin);
    sink.number(hLanguage, row.Language);
    setText(sink, hSource, row.Source, cut);
    sink.number(hSourcebook, row.SourcebookID);
    setText(sink, hSourcePage, row.SourcePage, cut);
    setText(sink, hWineTip, row.WineTip, cut);
    setTime(sink, hImportDate, row.ImportDate);
    sink.number(hImportSource, row.ImportSource);
    for (int i = 0; i < 3; ++i) {
        // Older databases keep storage times as dates counted from day zero.
        const qint32 days = row.KeepDays[size_t(i)];
        // The column's type is asked for each of the three, so they may differ within one table.
        // For 5 days a date column gets day zero plus 5 days, a number column gets 5.
        if (sink.type(hKeepStored + i) == dao::dbDate)
            sink.time(hKeepStored + i, internal::dayZero().addDays(days));
        else
            sink.number(hKeepStored + i, days);
    }
    sink.number(hTemplate, row.IsTemplate ? 1 : 0);
    sink.number(hGeneric, row.IsGeneric ? -1 : 0);
    // A recipe that names itself as parent is stored as having none: ID 12 with Parent 12 writes
    // 0, with Parent 7 writes 7.
    sink.number(hParent, row.Parent == row.ID ? 0 : row.Parent);
    sink.number(hWPExclude, row.WPExclude);
    sink.number(hFingerprint1, row.Fingerprint1);
    sink.number(hFingerprint2, row.Fingerprint2);
}

template<class Sink>
void writeLine(const Sink &sink, const LineRowValues &row, const CutReport &cut)
{
    sink.number(lID, row.ID);
    sink.number(lNo, row.No);
    sink.flag(lHeading, row.IsHeading);
    setText(sink, lText, row.Text, cut);
    sink.number(lUnit, row.Unit);
    // A heading is a text alone: no amount, food, recipe or processing of its own.
    sink.real(lAmount, row.IsHeading ? 0.0 : row.Amount);
    // Food and linked recipe share this column; the flag set next tells which of the two the
    // number is. For a heading both are cleared, even if the row still carries values.
    sink.big(lFood, row.IsHeading ? qint64(0) : row.Food);
    sink.flag(lRecipe, !row.IsHeading && row.IsRecipe);
    setText(sink, lProcessing, row.IsHeading ? QString() : row.Processing, cut);
    setText(sink, lPreparation, row.IsHeading ? QString() : row.Preparation, cut);
}

template<class Sink> void writeCategory(const Sink &sink, qint32 recipe, qint32 no, qint32 category)
{
    sink.number(cID, recipe);
    sink.number(cNo, no);
    sink.number(cCategory, category);
    // The category numbered 1 is the primary one, so callers have to count from 1 and use 1 once
    // per recipe to get a single primary category.
    sink.flag(cPrimary, no == 1);
}

template<class Sink> void writeLink(const Sink &sink, qint32 recipe, qint32 other)
{
    sink.number(0, recipe);
    sink.number(1, other);
}

// Calls add for each piece of a preparation text after setting its row.
template<class Sink, class Add>
void writePreparation(const Sink &sink, qint32 recipe, const QString &text, Add add)
{
    constexpr int piece = RecipeRowWriter::kPreparationPiece;
    // The product is computed as qsizetype so a long text cannot overflow 32 bits. A text of 20000
    // characters gives piece 0 with 16384 and piece 1 with 3616; one of exactly 16384 gives a
    // single row, as 16384 < 16384 ends the loop.
    for (qint32 no = 0; qsizetype(no) * piece < text.size(); ++no) {
        // The setter is handed over instead of run here because the two writers need it at
        // different moments: between AddNew and Update, or just before Insert. It captures by
        // reference, so add must call it before returning.
        add([&] {
            sink.number(pID, recipe);
            sink.number(pNo, no);
            sink.text(pText, text.mid(qsizetype(no) * piece, piece));
        });
    }
}

} // namespace

// The table chosen here fixes which methods fit: Line on a writer made for Categories would use
// places that were never looked up and are still null.
RecipeRowWriter::RecipeRowWriter(dao::Recordset &rs, Table table)
    : m_rs(rs)
{
    const auto [names, count] = columnNames(table);
    std::array<int, 26> positions {};
    FindColumns(rs.Fields(), names, count, positions.data());
    for (int i = 0; i < count; ++i)
        // A missing column raises "item not found" with its name.
        m_fields[size_t(i)]
            = positions[size_t(i)] < 0 ? &rs.Fields(names[i]) : &rs.Fields(positions[size_t(i)]);
}

void RecipeRowWriter::setText(int column, const QString &text, const CutReport &cut)
{
    // The qualification is needed, since the plain name would find this member and not the
    // template.
    recipes::setText(FieldSink {m_fields}, column, text, cut);
}

void RecipeRowWriter::setTime(int column, const QDateTime &time)
{
    recipes::setTime(FieldSink {m_fields}, column, time);
}

void RecipeRowWriter::Header(const HeaderRowValues &row, const CutReport &cut)
{
    writeHeader(FieldSink {m_fields}, row, cut);
}

void RecipeRowWriter::Line(const LineRowValues &row, const CutReport &cut)
{
    writeLine(FieldSink {m_fields}, row, cut);
}

void RecipeRowWriter::Category(qint32 recipe, qint32 no, qint32 category)
{
    writeCategory(FieldSink {m_fields}, recipe, no, category);
}

void RecipeRowWriter::Link(qint32 recipe, qint32 other)
{
    writeLink(FieldSink {m_fields}, recipe, other);
}

void RecipeRowWriter::Preparation(qint32 recipe, const QString &text)
{
    // Unlike the other methods this one opens and closes its own rows, as one text can need
    // several; the caller must not have an AddNew or Edit of its own pending.
    writePreparation(FieldSink {m_fields}, recipe, text, [this](const auto &set) {
        m_rs.AddNew();
        set();
        m_rs.Update();
    });
}

// ---------------------------------------------------------------------------------------------

RecipeRowInserter::RecipeRowInserter(dao::Database &db, RecipeRowWriter::Table table)
{
    // Indexed by the enum's numeric value, so the names must keep the order of
    // RecipeRowWriter::Table: Header, Lines, Categories, Preparation, Cookbooks, Utensils.
    static const char *const kTables[] = {"T_REZ_KOPF", "T_REZ_ZUTAT", "T_REZ_CAT_NDX",
        "T_REZ_ANWEIS", "T_REZ_KOCHBUCH", "T_REZ_GERAET"};
    m_insert = dao::PrepareInsert(db, QLatin1String(kTables[int(table)]));
    const auto [names, count] = columnNames(table);
    for (int i = 0; i < count; ++i)
        m_columns[size_t(i)] = m_insert->Column(names[i]);
}

RecipeRowInserter::~RecipeRowInserter() = default;

void RecipeRowInserter::Header(const HeaderRowValues &row, const CutReport &cut)
{
    // The inner braces fill the InsertColumns base of the sink. Every column in kHeaderNames is
    // set before Insert, so no value depends on the row before.
    writeHeader(InsertSink {{*m_insert, m_columns}}, row, cut);
    m_insert->Insert();
}

void RecipeRowInserter::Line(const LineRowValues &row, const CutReport &cut)
{
    writeLine(InsertSink {{*m_insert, m_columns}}, row, cut);
    m_insert->Insert();
}

void RecipeRowInserter::Category(qint32 recipe, qint32 no, qint32 category)
{
    writeCategory(InsertSink {{*m_insert, m_columns}}, recipe, no, category);
    m_insert->Insert();
}

void RecipeRowInserter::QueueLine(const LineRowValues &row, const CutReport &cut)
{
    writeLine(InsertSink {{*m_insert, m_columns}}, row, cut);
    m_insert->Queue();
}

void RecipeRowInserter::CheckLine(const LineRowValues &row, const CutReport &cut)
{
    // Runs the same rule as Line, so it reports exactly the cuts Line would make. The insert is
    // only asked for types, sizes and names; without a cut callback the call has no effect.
    writeLine(CheckSink {{*m_insert, m_columns}}, row, cut);
}

void RecipeRowInserter::QueueCategory(qint32 recipe, qint32 no, qint32 category)
{
    writeCategory(InsertSink {{*m_insert, m_columns}}, recipe, no, category);
    // Takes the place of Insert: the row is complete here but waits for Flush, so a caller must
    // flush before relying on Written.
    m_insert->Queue();
}

void RecipeRowInserter::Flush()
{
    m_insert->Flush();
}

int RecipeRowInserter::Written() const
{
    return m_insert->Written();
}

void RecipeRowInserter::Link(qint32 recipe, qint32 other)
{
    writeLink(InsertSink {{*m_insert, m_columns}}, recipe, other);
    m_insert->Insert();
}

void RecipeRowInserter::Preparation(qint32 recipe, const QString &text)
{
    writePreparation(InsertSink {{*m_insert, m_columns}}, recipe, text, [this](const auto &set) {
        set();
        m_insert->Insert();
    });
}

} // namespace recipes
