#include "recipes/RecipeRows.h"
#include "platform/dao/Recordset.h"
#include "recipes/ClRecipeInternal.h"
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

const QString kBookNames[2] = {QStringLiteral("RezID"), QStringLiteral("BuchID")};
const QString kUtensilNames[2] = {QStringLiteral("RezID"), QStringLiteral("GeraetID")};

} // namespace

RecipeRowWriter::RecipeRowWriter(dao::Recordset &rs, Table table)
    : m_rs(rs)
{
    const QString *names = nullptr;
    int count = 0;
    switch (table) {
    case Table::Header:
        names = kHeaderNames;
        count = hCount;
        break;
    case Table::Lines:
        names = kLineNames;
        count = lCount;
        break;
    case Table::Categories:
        names = kCategoryNames;
        count = cCount;
        break;
    case Table::Preparation:
        names = kPreparationNames;
        count = pCount;
        break;
    case Table::Cookbooks:
        names = kBookNames;
        count = 2;
        break;
    case Table::Utensils:
        names = kUtensilNames;
        count = 2;
        break;
    }
    std::array<int, 26> positions {};
    FindColumns(rs.Fields(), names, count, positions.data());
    for (int i = 0; i < count; ++i)
        // A missing column raises "item not found" with its name.
        m_fields[size_t(i)]
            = positions[size_t(i)] < 0 ? &rs.Fields(names[i]) : &rs.Fields(positions[size_t(i)]);
}

void RecipeRowWriter::setText(int column, const QString &text, const CutReport &cut)
{
    dao::Field &field = *m_fields[size_t(column)];
    const int size = field.Size();
    if (field.Type() == dao::dbText && size > 0 && text.size() > size) {
        if (cut)
            cut(field.Name(), size, text);
        field.setValue(text.left(size));
    } else {
        field.setValue(text);
    }
}

void RecipeRowWriter::setTime(int column, const QDateTime &time)
{
    m_fields[size_t(column)]->setValue(time.isValid() ? time : internal::dayZero());
}

void RecipeRowWriter::Header(const HeaderRowValues &row, const CutReport &cut)
{
    auto field = [this](int column) -> dao::Field & { return *m_fields[size_t(column)]; };
    field(hID).setValue(row.ID);
    setText(hTitle, row.Title, cut);
    setText(hMenuCard, row.MenuCard, cut);
    field(hYield).setValue(row.Yield);
    field(hYieldUnit).setValue(row.YieldUnit);
    setTime(hPrepTime, row.PrepTime);
    setTime(hCookTime, row.CookTime);
    setText(hNotes, row.Notes, cut);
    field(hOrigin).setValue(row.Origin);
    field(hLanguage).setValue(row.Language);
    setText(hSource, row.Source, cut);
    field(hSourcebook).setValue(row.SourcebookID);
    setText(hSourcePage, row.SourcePage, cut);
    setText(hWineTip, row.WineTip, cut);
    setTime(hImportDate, row.ImportDate);
    field(hImportSource).setValue(row.ImportSource);
    for (int i = 0; i < 3; ++i) {
        // Older databases keep storage times as dates counted from day zero.
        dao::Field &f = field(hKeepStored + i);
        const qint32 days = row.KeepDays[size_t(i)];
        if (f.Type() == dao::dbDate)
            f.setValue(internal::dayZero().addDays(days));
        else
            f.setValue(days);
    }
    field(hTemplate).setValue(row.IsTemplate ? 1 : 0);
    field(hGeneric).setValue(row.IsGeneric ? -1 : 0);
    field(hParent).setValue(row.Parent == row.ID ? 0 : row.Parent);
    field(hWPExclude).setValue(row.WPExclude);
    field(hFingerprint1).setValue(row.Fingerprint1);
    field(hFingerprint2).setValue(row.Fingerprint2);
}

void RecipeRowWriter::Line(const LineRowValues &row, const CutReport &cut)
{
    auto field = [this](int column) -> dao::Field & { return *m_fields[size_t(column)]; };
    field(lID).setValue(row.ID);
    field(lNo).setValue(row.No);
    field(lHeading).setValue(row.IsHeading);
    setText(lText, row.Text, cut);
    field(lUnit).setValue(row.Unit);
    // A heading is a text alone: no amount, food, recipe or processing of its own.
    field(lAmount).setValue(row.IsHeading ? 0.0 : row.Amount);
    field(lFood).setValue(row.IsHeading ? qint64(0) : row.Food);
    field(lRecipe).setValue(!row.IsHeading && row.IsRecipe);
    setText(lProcessing, row.IsHeading ? QString() : row.Processing, cut);
    setText(lPreparation, row.IsHeading ? QString() : row.Preparation, cut);
}

void RecipeRowWriter::Category(qint32 recipe, qint32 no, qint32 category)
{
    m_fields[cID]->setValue(recipe);
    m_fields[cNo]->setValue(no);
    m_fields[cCategory]->setValue(category);
    m_fields[cPrimary]->setValue(no == 1);
}

void RecipeRowWriter::Link(qint32 recipe, qint32 other)
{
    m_fields[0]->setValue(recipe);
    m_fields[1]->setValue(other);
}

void RecipeRowWriter::Preparation(qint32 recipe, const QString &text)
{
    for (qint32 no = 0; qsizetype(no) * kPreparationPiece < text.size(); ++no) {
        m_rs.AddNew();
        m_fields[pID]->setValue(recipe);
        m_fields[pNo]->setValue(no);
        m_fields[pText]->setValue(text.mid(qsizetype(no) * kPreparationPiece, kPreparationPiece));
        m_rs.Update();
    }
}

} // namespace recipes
