/*
 * Serves the lists that belong to a recipe (pictures, cookbooks, utensils, categories, ingredient
 * lines) from memory and reads each from the database on first use. Positions count from 1, and
 * the accessors ask the list's count method first, which does the loading, so a caller need not
 * load anything beforehand. Edits change memory only and set the list's own changed flag together
 * with m_changed; the SQL statements here are all SELECTs. Except for pictures, a second copy of
 * each list as it was loaded is kept beside it, and the edits here leave that copy alone.
 */
#include "recipes/ClRecipe.h"
#include "recipes/ClRecipeInternal.h"

#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/IdLists.h"
#include "common/Pictures.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/TextHelpers.h"
#include "database/DatabaseHelpers.h"
#include "database/WorkDatabase.h"
#include "database/clBlob.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/dao/Query.h"
#include "platform/dao/Transaction.h"
#include "platform/interaction/Interaction.h"
#include "recipes/RecipeHelpers.h"
#include "recipes/RecipeReads.h"
#include "recipes/RecordValues.h"
#include "recipes/clsRecipeUnit.h"

using namespace recipes::internal;

// ---- pictures ----

qint32 ClRecipe::PictureCount()
{
    if (m_picturesRead)
        return m_pictureCount;
    // Set before the reading starts: Picture() calls back into this method in the loop below and
    // must get the stored count at once instead of starting the load again.
    m_picturesRead = true;
    m_pictureCount = 0;
    if (m_cur.ID == 0)
        return 0;
    qint32 stored = 0;
    {
        auto rs = db().OpenRecordset(
            QStringLiteral("SELECT MAX(IDNum) FROM T_BLOB WHERE IDType=%1 AND IDReference=%2")
                .arg(qint32(clBlob::RecipePicture))
                .arg(m_cur.ID),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        // MAX over no rows still gives one row, holding Null, so a recipe without pictures is
        // recognised by the Null.
        stored = rs->EOF() || rs->Fields(0).IsNull()
            ? 0
            : qMin(rs->Fields(0).Value().toInt(), kMaxPictures);
    }
    // The count is the highest slot: an emptied slot before it stays an empty picture, so a
    // removed picture never hides the ones after it (reading never marks the recipe changed).
    m_pictureCount = stored;
    // Every picture's data is read now, so a copy saved under a new id takes them along.
    for (qint32 i = 1; i <= stored; ++i)
        Picture(i);
    return m_pictureCount;
}

QByteArray ClRecipe::Picture(qint32 index)
{
    // An index outside the range gives empty data, the same answer as an emptied slot; only
    // PictureCount() tells the two apart.
    if (index < 1 || index > PictureCount())
        return QByteArray();
    clBlob &b = slot(index);
    // Only a slot not yet read for this recipe is read; a slot emptied in memory stays empty
    // (reading it must not bring the stored picture back).
    if (b.IDReference() != m_cur.ID)
        b.Loadr(clBlob::RecipePicture, m_cur.ID, index);
    return b.BlobData();
}

// Writes into the slot at index, or appends when index lies outside 1..count: with 2 pictures,
// index 0 writes slot 3. An index of kMaxPictures or more goes to the last slot. Empty data
// removes a picture without moving the others: of 3 pictures, emptying the second leaves the count
// at 3, and emptying the third as well drops it to 1, provided neither slot has a path.
void ClRecipe::setPicture(qint32 index, const QByteArray &data)
{
    // Called even when index is plainly out of range, because the stored pictures must be read
    // before a slot is overwritten.
    const qint32 count = PictureCount();
    qint32 number = index;
    if (index < 1 || index > count) {
        number = index >= kMaxPictures ? kMaxPictures : qMin(count + 1, kMaxPictures);
        m_pictureCount = number;
    }
    clBlob &b = slot(number);
    b.Void();
    // With the current recipe's id in it the slot counts as read, so Picture() returns the new
    // data instead of loading the stored picture over it.
    b.setIDReference(m_cur.ID);
    b.setIDNum(number);
    b.setIDType(clBlob::RecipePicture);
    b.setBlobData(data);
    if (data.isEmpty())
        b.MarkAsChanged(); // an emptied slot: its stored row goes with the next save
    // Emptied slots at the end are no pictures any more; those before a picture stay.
    while (m_pictureCount > 0 && Picture(m_pictureCount).isEmpty()
        && slot(m_pictureCount).Path().isEmpty())
        --m_pictureCount;
    m_pictureChanged = true;
    ++m_pictureEdits;
    m_changed = true;
}

// ---- cookbooks ----

qint32 ClRecipe::BookCount()
{
    // The function given to loadOnce fills the list up to the limit but returns how many entries
    // it found, which can be more than it kept.
    loadOnce(m_bookState, QStringLiteral("Kochbücher"), kMaxBooks, [this] {
        // isDeleted is consulted just below, so the full record has to be there first.
        if (!m_cur.FullDataLoaded)
            LoadByID(m_cur.ID, 2, false);
        m_books.clear();
        if (m_cur.isDeleted)
            m_books.append(-3);
        // The -3 entry of a deleted recipe counts as found and takes one of the kMaxBooks places:
        // with two linked cookbooks the result is 3.
        qint64 found = m_books.size();
        auto rs = db().OpenRecordset(
            QStringLiteral("SELECT DISTINCT BuchID FROM T_REZ_KOCHBUCH WHERE RezID = %1")
                .arg(m_cur.ID),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            const qint32 book = rs->Fields(0).Value().toInt();
            // DISTINCT alone does not rule out repeats here: a Null and a 0 are different rows but
            // both read as 0, and the list may already hold -3.
            if (m_books.contains(book))
                continue;
            ++found;
            if (m_books.size() < kMaxBooks)
                m_books.append(book);
        }
        m_loadedBooks = m_books;
        return found;
    });
    return qint32(m_books.size());
}

qint32 ClRecipe::BookID(qint32 index)
{
    // The order of the conditions matters: BookCount() loads the list before m_books is indexed.
    // The first entry of a deleted recipe gives -3, not a cookbook's id.
    return index >= 1 && index <= BookCount() ? m_books[index - 1] : 0;
}

QString ClRecipe::BookName(qint32 index)
{
    return index >= 1 && index <= BookCount() ? recipes::CookbookTitle(db(), m_books[index - 1])
                                              : QString();
}

bool ClRecipe::BookAdd(qint32 id)
{
    // Loads the list first; searching m_books before that would miss the stored links and let a
    // duplicate in.
    const qint32 count = BookCount();
    if (m_books.contains(id))
        return false; // one link per cookbook
    if (count >= kMaxBooks) {
        tooMany(QStringLiteral("Kochbücher"), kMaxBooks, count + 1);
        return false;
    }
    m_books.append(id);
    m_bookChanged = m_changed = true;
    return true;
}

bool ClRecipe::BookDel(qint32 index)
{
    if (index < 1 || index > BookCount())
        return false;
    m_books.removeAt(index - 1);
    m_bookChanged = m_changed = true;
    return true;
}

// ---- utensils ----

qint32 ClRecipe::ToolCount()
{
    loadOnce(m_toolState, QStringLiteral("Geräte"), kMaxTools, [this] {
        m_tools.clear();
        qint64 found = 0;
        if (m_cur.ID != 0) {
            // The ids are collected first, so the record set is gone before the name lookups, one
            // per utensil kept, begin.
            QList<qint32> ids;
            {
                auto rs = db().OpenRecordset(
                    QStringLiteral("SELECT DISTINCT GeraetID FROM T_REZ_GERAET WHERE RezID = %1")
                        .arg(m_cur.ID),
                    dao::dbOpenForwardOnly, dao::dbReadOnly);
                for (; !rs->EOF(); rs->MoveNext())
                    ids.append(rs->Fields(0).Value().toInt());
            }
            found = ids.size();
            for (qint32 id : ids) {
                if (m_tools.size() >= kMaxTools)
                    break;
                // A stored link is kept even if its name comes back empty, whereas ToolAdd refuses
                // such an id.
                m_tools.append({id, database::GetLexiconKeyType2(id)});
            }
        }
        m_loadedTools = m_tools;
        return found;
    });
    return qint32(m_tools.size());
}

qint32 ClRecipe::ToolID(qint32 index)
{
    return index >= 1 && index <= ToolCount() ? m_tools[index - 1].id : 0;
}

QString ClRecipe::ToolName(qint32 index)
{
    return index >= 1 && index <= ToolCount() ? m_tools[index - 1].name : QString();
}

bool ClRecipe::ToolAdd(qint32 id)
{
    const qint32 count = ToolCount();
    for (const Tool &t : m_tools)
        if (t.id == id)
            return false; // one link per utensil
    if (count >= kMaxTools) {
        tooMany(QStringLiteral("Geräte"), kMaxTools, count + 1);
        return false;
    }
    // The name is looked up once and kept with the id, so ToolName() needs no further query. An
    // empty name means the utensil is not added.
    const QString name = database::GetLexiconKeyType2(id);
    if (name.isEmpty())
        return false;
    m_tools.append({id, name});
    m_toolChanged = m_changed = true;
    return true;
}

bool ClRecipe::ToolDel(qint32 index)
{
    if (index < 1 || index > ToolCount())
        return false;
    m_tools.removeAt(index - 1);
    m_toolChanged = m_changed = true;
    return true;
}

// ---- categories ----

qint32 ClRecipe::CatCount()
{
    loadOnce(m_catState, QStringLiteral("Kategorien"), kMaxCategories, [this] {
        m_cats.clear();
        qint64 found = 0;
        // Category rows already at hand are used in place of the query, but only if they belong to
        // the current recipe; rows left from another id are passed over.
        if (m_catRows && m_catRowsId == m_cur.ID) {
            for (const Category &c : *m_catRows) {
                if (c.name.trimmed().isEmpty())
                    continue;
                ++found;
                if (m_cats.size() < kMaxCategories)
                    m_cats.append(c);
            }
        } else if (m_cur.ID >= 1) {
            // The primary category first (True is stored as -1), the others in their order.
            auto rs = db().OpenRecordset(
                QStringLiteral(
                    "SELECT T_REZ_CAT_NDX.CatID, T_CAT.CatNameD FROM T_REZ_CAT_NDX INNER "
                    "JOIN T_CAT ON T_REZ_CAT_NDX.CatID = T_CAT.ID WHERE T_REZ_CAT_NDX.ID=%1 "
                    "ORDER BY T_REZ_CAT_NDX.CatPrimary, T_REZ_CAT_NDX.[No]")
                    .arg(m_cur.ID),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            for (; !rs->EOF(); rs->MoveNext()) {
                const QString name = recipes::TextOf(rs->Fields(1).Value());
                // Links to blank category names are left out and not counted as found, as in the
                // branch above. The INNER JOIN has already dropped links whose category does not
                // exist.
                if (name.trimmed().isEmpty())
                    continue;
                ++found;
                if (m_cats.size() < kMaxCategories)
                    m_cats.append({rs->Fields(0).Value().toInt(), name});
            }
        }
        // The rows serve one load only. They are dropped even when they were not used, so they
        // cannot turn up in a later load.
        m_catRows.reset();
        m_loadedCats.clear();
        for (const Category &c : m_cats)
            m_loadedCats.append(c.id);
        return found;
    });
    return qint32(m_cats.size());
}

qint32 ClRecipe::CatID(qint32 index)
{
    return index >= 1 && index <= CatCount() ? m_cats[index - 1].id : 0;
}

QString ClRecipe::CatName(qint32 index)
{
    return index >= 1 && index <= CatCount() ? m_cats[index - 1].name : QString();
}

bool ClRecipe::CatDel(qint32 index)
{
    if (index < 1 || index > CatCount())
        return false;
    // Position 1 stands for the primary category, so deleting it makes the second one primary.
    m_cats.removeAt(index - 1);
    m_catChanged = m_changed = true;
    return true;
}

bool ClRecipe::CatAddID(qint32 id)
{
    const qint32 count = CatCount();
    for (const Category &c : m_cats)
        if (c.id == id)
            return false;
    if (count >= kMaxCategories) {
        tooMany(QStringLiteral("Kategorien"), kMaxCategories, count + 1);
        return false;
    }
    auto rs = db().OpenRecordset(QStringLiteral("SELECT CatNameD FROM T_CAT WHERE ID=%1").arg(id),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (rs->EOF())
        return false;
    m_cats.append({id, recipes::TextOf(rs->Fields(0).Value())});
    m_catChanged = m_changed = true;
    return true;
}

bool ClRecipe::CatAddName(const QString &name)
{
    // Fills m_cats, which the loop below searches directly.
    const qint32 count = CatCount();
    for (const Category &c : m_cats)
        if (c.name.size() == name.size() && c.name.compare(name, Qt::CaseInsensitive) == 0)
            return false;
    if (count >= kMaxCategories) {
        tooMany(QStringLiteral("Kategorien"), kMaxCategories, count + 1);
        return false;
    }
    auto rs = db().OpenRecordset(
        QStringLiteral("SELECT ID, CatNameD FROM T_CAT WHERE CatNameD=") + dao::SqlQuote(name),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (rs->EOF())
        return false;
    const qint32 id = rs->Fields(0).Value().toInt();
    // The database matches the name by its own comparison rules, which may differ from the one
    // above, so the row it returns can be a category already listed. The id settles it.
    for (const Category &c : m_cats)
        if (c.id == id)
            return false;
    m_cats.append({id, recipes::TextOf(rs->Fields(1).Value())});
    m_catChanged = m_changed = true;
    return true;
}

// Makes a category primary by swapping it with the first, not by shifting the rest: A, B, C with
// index 3 becomes C, B, A. Index 1 succeeds without marking anything changed, unless the list is
// empty, which gives false.
bool ClRecipe::CatSetPrimary(qint32 index)
{
    const qint32 count = CatCount();
    if (index == 1 && count >= 1)
        return true;
    if (index < 2 || index > count)
        return false;
    std::swap(m_cats[0], m_cats[index - 1]);
    m_catChanged = m_changed = true;
    return true;
}

// ---- ingredient lines ----

qint32 ClRecipe::IngredCount()
{
    if (m_ingredState != ListState::NotLoaded)
        return qint32(m_lines.size());
    // Starts from empty lists, since the state turns to Loaded only at the very end: a load broken
    // off by an exception is repeated in full by the next call, without doubled lines.
    m_lines.clear();
    m_loadedLines.clear();
    if (m_cur.ID != 0) {
        // Room for a usual recipe's lines at once.
        m_lines.reserve(24);
        m_loadedLines.reserve(24);
        const auto keep = [this](std::unique_ptr<ClIngredient> line) {
            if (m_db)
                line->SetDB(*m_db);
            // The loaded copy is made from the line before the line is moved into m_lines; after
            // the move the pointer is null.
            m_loadedLines.emplace_back(*line);
            m_lines.push_back(std::move(line));
        };
        if (recipes::RecipeQueries *queries = recipes::TypedRecipeReads::QueriesOf(db())) {
            // Each row read straight into a line, one of the last recipe's where there is one.
            dao::Query &rows = *queries->lines;
            rows.SetNumber(0, m_cur.ID);
            while (rows.Next()) {
                std::unique_ptr<ClIngredient> line;
                if (m_spareLines.empty()) {
                    line = std::make_unique<ClIngredient>();
                } else {
                    // Line objects set aside are used up before new ones are allocated;
                    // ReadTypedLine then fills them from the row.
                    line = std::move(m_spareLines.back());
                    m_spareLines.pop_back();
                }
                line->ReadTypedLine(rows, m_cur.ID, m_asStored);
                keep(std::move(line));
            }
        } else {
            // Without typed queries, one reader steps through the rows and each new line takes
            // over what the reader has just read.
            ClIngredient reader;
            if (m_db)
                reader.SetDB(*m_db);
            reader.SetReadAsStored(m_asStored);
            for (bool more = reader.FindFirstRecipeIngredient(m_cur.ID); more;
                 more = reader.FindNextRecipeIngredient()) {
                auto line = std::make_unique<ClIngredient>();
                line->TakeReadLine(reader);
                keep(std::move(line));
            }
        }
    }
    // A recipe with id 0 also counts as loaded, with no lines, so lines added to it are not
    // cleared by the next count.
    m_ingredState = ListState::Loaded;
    return qint32(m_lines.size());
}

// The recipe keeps ownership. The pointer survives insertions and deletions of other lines, but
// not the deletion or replacement of its own line.
ClIngredient *ClRecipe::Ingredient(qint32 index)
{
    return index >= 1 && index <= IngredCount() ? m_lines[size_t(index - 1)].get() : nullptr;
}

// Takes ownership of the line. With a null line or an index out of range nothing changes, and a
// line passed in is destroyed on return.
void ClRecipe::setIngredient(qint32 index, std::unique_ptr<ClIngredient> line)
{
    if (index >= 1 && index <= IngredCount() && line) {
        m_lines[size_t(index - 1)] = std::move(line);
        m_ingredChanged = m_changed = true;
    }
}

bool ClRecipe::IngredDel(qint32 index)
{
    if (index < 1 || index > IngredCount())
        return false;
    m_lines.erase(m_lines.begin() + (index - 1));
    m_ingredChanged = m_changed = true;
    return true;
}

// Inserts a copy; the caller keeps its own line, which comes back with the recipe's convtype and
// its new number. A position outside 1..count+1 appends.
bool ClRecipe::IngredAdd(ClIngredient &line, qint32 position)
{
    // The number of lines after the insertion, which is also the position for appending.
    const qint32 count = IngredCount() + 1;
    line.setConvtype(m_convtype);
    if (position < 1 || position > count)
        position = count;
    // Makes room in the numbering before the insertion: with 3 lines and position 2, the second
    // line gets number 3 and the third number 4, leaving 2 for the new one.
    for (qint32 i = position; i < count; ++i)
        m_lines[size_t(i - 1)]->setIngredNo(i + 1);
    line.setIngredNo(position);
    auto copy = std::make_unique<ClIngredient>();
    copy->Copy2Me(line, true);
    if (m_db)
        copy->SetDB(*m_db);
    m_lines.insert(m_lines.begin() + (position - 1), std::move(copy));
    m_ingredChanged = m_changed = true;
    return true;
}
