#include "recipes/ClRecipe.h"
#include "recipes/ClRecipeInternal.h"
#include "recipes/RecipeRows.h"

#include "common/DataChanges.h"
#include "database/clBlob.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Transaction.h"

#include <array>
#include <exception>
#include <utility>

using namespace recipes::internal;

namespace {

// A link table's rows of the recipe (column RezID): the old ones go, one row per id follows.
void rewriteLinks(dao::Database &database, qint32 recipeId, const QString &table,
    recipes::RecipeRowWriter::Table kind, const QList<qint32> &ids)
{
    database.Execute(QStringLiteral("DELETE FROM %1 WHERE RezID=%2").arg(table).arg(recipeId),
        dao::dbFailOnError);
    auto rs = database.OpenRecordset(table, dao::dbOpenDynaset, dao::dbAppendOnly);
    recipes::RecipeRowWriter rows(*rs, kind);
    for (qint32 id : ids) {
        rs->AddNew();
        rows.Link(recipeId, id);
        rs->Update();
    }
}

} // namespace

// ---- change test ----

ClRecipe::LineSnapshot::LineSnapshot(const ClIngredient &line)
    : ingredient(line.Ingredient())
    , zubereitung(line.Zubereitung())
    , verarbeitung(line.Verarbeitung())
    , blsId(line.BLSid())
    , menge(line.Menge())
    , orgMeasurement(line.OrgMeasurement())
    , einheitId(line.EinheitID())
    , isTrenner(line.IsTrenner())
    , isRecipe(line.IsRecipe())
{
}

bool ClRecipe::LineSnapshot::differs(const ClIngredient &line) const
{
    return line.Ingredient() != ingredient || line.Menge() != menge
        || line.OrgMeasurement() != orgMeasurement || line.Zubereitung() != zubereitung
        || line.Verarbeitung() != verarbeitung || line.EinheitID() != einheitId
        || line.BLSid() != blsId || line.IsTrenner() != isTrenner || line.IsRecipe() != isRecipe;
}

bool ClRecipe::IsChanged()
{
    if (!db().Updatable()) {
        m_changed = false;
        return false;
    }
    if (m_cur.ID == 0) {
        m_changed = true;
        return true;
    }
    const RecipeHeader &c = m_cur;
    const RecipeHeader &s = m_snap;
    // Every group is examined, so each list flag tells whether that list must be written.
    bool result = c.Title != s.Title || c.TitleMenuCard != s.TitleMenuCard
        || c.LanguageID != s.LanguageID || c.Yield != s.Yield
        || c.YieldUnitIndex != s.YieldUnitIndex || c.Zubereitung != s.Zubereitung
        || c.Notizen != s.Notizen || c.SourceText != s.SourceText || c.SourcePage != s.SourcePage
        || c.SourcebookID != s.SourcebookID || c.WineDegustation != s.WineDegustation
        || m_pictureChanged;
    result = result || c.IsTemplate != s.IsTemplate || c.ImportMode != s.ImportMode
        || c.Importdate != s.Importdate || c.ImportSource != s.ImportSource
        || c.PreparationTime != s.PreparationTime || c.CookingTime != s.CookingTime
        || c.StorageTime != s.StorageTime || c.IsGeneric != s.IsGeneric
        || c.RezParent != s.RezParent || c.WPExclude != s.WPExclude || c.OriginID != s.OriginID;
    if (m_bookState != ListState::NotLoaded) {
        m_bookChanged = m_books != m_loadedBooks;
        result = result || m_bookChanged;
    }
    if (m_catState != ListState::NotLoaded) {
        m_catChanged = categoryIds() != m_loadedCats;
        result = result || m_catChanged;
    }
    if (m_toolState != ListState::NotLoaded) {
        m_toolChanged = m_tools.size() != m_loadedTools.size();
        for (qsizetype i = 0; !m_toolChanged && i < m_tools.size(); ++i)
            m_toolChanged = m_tools[i].id != m_loadedTools[i].id;
        result = result || m_toolChanged;
    }
    if (m_ingredState != ListState::NotLoaded) {
        m_ingredChanged = m_lines.size() != m_loadedLines.size();
        for (size_t i = 0; !m_ingredChanged && i < m_lines.size(); ++i)
            m_ingredChanged = m_loadedLines[i].differs(*m_lines[i]);
        result = result || m_ingredChanged;
    }
    m_changed = result;
    return result;
}

// ---- saving ----

qint32 ClRecipe::SetNewID(qint32 offset)
{
    auto rs = db().OpenRecordset(
        QStringLiteral("SELECT MAX(ID) FROM T_REZ_KOPF"), dao::dbOpenForwardOnly, dao::dbReadOnly);
    const qint32 largest = rs->EOF() || rs->Fields(0).IsNull() ? 0 : rs->Fields(0).Value().toInt();
    m_cur.ID = largest + 1 + offset;
    m_changed = true;
    m_writeAll = true;
    return m_cur.ID;
}

// A copy saved as a new record gets a fingerprint of its own (the original keeps its own);
// only a transfer into another database keeps a recipe's fingerprint with a new id.
bool ClRecipe::SaveAs()
{
    PictureCount();
    m_cur.ID = 0;
    const ClFingerprint original = m_fingerprint;
    m_fingerprint = ClFingerprint();
    if (Save())
        return true;
    m_fingerprint = original;
    return false;
}

bool ClRecipe::SaveAsChild()
{
    if (m_cur.ID == 0)
        return false;
    PictureCount();
    m_changed = true;
    m_cur.RezParent = m_cur.ID;
    m_cur.ID = 0;
    const ClFingerprint original = m_fingerprint;
    m_fingerprint = ClFingerprint();
    if (Save())
        return true;
    m_fingerprint = original;
    return false;
}

std::vector<recipes::StoredColumn> ClRecipe::writeHeader(dao::Database &database, bool freshId)
{
    // A recipe numbered by this save has no row yet: it is appended without reading any.
    auto rs = freshId ? database.OpenRecordset(
                  QStringLiteral("T_REZ_KOPF"), dao::dbOpenDynaset, dao::dbAppendOnly)
                      : database.OpenRecordset(
                          QStringLiteral("SELECT * FROM T_REZ_KOPF WHERE ID=%1").arg(m_cur.ID),
                          dao::dbOpenDynaset);
    // A recipe this object read or wrote that another program purged, or moved into the
    // recycle bin, since: writing it would bring back a head without its lists, or change a
    // recipe the user no longer sees. The edits stay in the object.
    const bool known
        = !freshId && !m_writeAll && m_storedHeaderId == m_cur.ID && !m_storedHeader.empty();
    if (known && rs->EOF())
        throw dao::Error(dao::errRecordDeleted,
            QStringLiteral("Das Rezept wurde inzwischen in einem anderen Fenster oder Programm "
                           "gelöscht."),
            QStringLiteral("ClRecipe"));
    if (known && !m_cur.isDeleted && !rs->EOF()
        && numberOf(rs->Fields(QStringLiteral("FlagDeleted")).Value()) != 0)
        throw dao::Error(dao::errRecordDeleted,
            QStringLiteral("Das Rezept wurde inzwischen in einem anderen Fenster oder Programm "
                           "in den Papierkorb verschoben."),
            QStringLiteral("ClRecipe"));
    if (freshId || rs->EOF() || m_writeAll) {
        rs->AddNew();
    } else {
        rs->Edit();
        // Inside the writing transaction: a row another program saved since this object read
        // it is not overwritten; the caller loads the recipe again and repeats the change.
        if (m_storedHeaderId == m_cur.ID)
            for (const recipes::StoredColumn &c : m_storedHeader) {
                const dao::Field *f = rs->Fields().find(c.name);
                if (f && f->Value() != c.value)
                    throw dao::MakeError(dao::errDataChanged);
            }
    }
    if (isDayZero(m_cur.Importdate))
        m_cur.Importdate = Clock::Now();
    if (m_cur.ImportSource == 0)
        m_cur.ImportSource = 1;
    if (m_cur.RezParent == m_cur.ID)
        m_cur.RezParent = 0;
    recipes::HeaderRowValues row;
    row.ID = m_cur.ID;
    row.Fingerprint1 = m_fingerprint.FP1();
    row.Fingerprint2 = m_fingerprint.FP2();
    row.IsTemplate = m_cur.IsTemplate;
    row.Title = m_cur.Title;
    row.MenuCard = m_cur.TitleMenuCard;
    row.Notes = m_cur.Notizen;
    row.Source = m_cur.SourceText;
    row.SourcebookID = m_cur.SourcebookID;
    row.SourcePage = m_cur.SourcebookID == 0 ? QString() : QString::number(m_cur.SourcePage);
    row.WineTip = m_cur.WineDegustation;
    row.Yield = m_cur.Yield;
    row.YieldUnit = m_cur.YieldUnitIndex;
    row.ImportDate = m_cur.Importdate;
    row.ImportSource = m_cur.ImportSource;
    row.PrepTime = m_cur.PreparationTime;
    row.CookTime = m_cur.CookingTime;
    for (int i = 0; i < 3; ++i)
        row.KeepDays[size_t(i)] = m_cur.StorageTime[size_t(i + 1)];
    row.Origin = m_cur.OriginID;
    row.Language = m_cur.LanguageID;
    row.IsGeneric = m_cur.IsGeneric;
    row.Parent = m_cur.RezParent;
    row.WPExclude = m_cur.WPExclude;
    recipes::RecipeRowWriter(*rs, recipes::RecipeRowWriter::Table::Header).Header(row);
    rs->Update();
    rs->Close();
    // The row as stored now, for the next save's check.
    auto stored = database.OpenRecordset(
        QStringLiteral("SELECT * FROM T_REZ_KOPF WHERE ID=%1").arg(m_cur.ID),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (stored->EOF())
        return {};
    return storedHeaderRow(*stored);
}

void ClRecipe::writePictures()
{
    if (m_skipPictures || (!m_pictureChanged && !m_writeAll))
        return;
    for (qint32 i = 1; i <= kMaxPictures; ++i) {
        clBlob *b = m_pictures[size_t(i)].get();
        if (!b)
            continue;
        if (b->IsUsed() && i <= m_pictureCount
            && (b->IsChanged() || b->IDReference() != m_cur.ID)) {
            if (b->IDReference()
                != m_cur.ID) // a picture arriving from elsewhere replaces this number
                db().Execute(
                    QStringLiteral(
                        "DELETE FROM T_BLOB WHERE IDType=%1 AND IDReference=%2 AND IDNum=%3")
                        .arg(qint32(clBlob::RecipePicture))
                        .arg(m_cur.ID)
                        .arg(i),
                    dao::dbFailOnError);
            b->setIDReference(m_cur.ID);
            b->setIDNum(i);
            if (!b->Save())
                throw dao::Error(
                    0, QStringLiteral("Bild %1 konnte nicht gespeichert werden.").arg(i));
        } else if (b->IDReference() == m_cur.ID && m_cur.ID >= 1 && !b->IsUsed()) {
            // Only this recipe's own row: a copy must not remove the original's picture.
            b->Delete();
        }
    }
    // Stored pictures beyond the count belong to slots that were emptied or never held one.
    db().Execute(
        QStringLiteral("DELETE FROM T_BLOB WHERE IDType=%1 AND IDReference=%2 AND IDNum>%3")
            .arg(qint32(clBlob::RecipePicture))
            .arg(m_cur.ID)
            .arg(m_pictureCount),
        dao::dbFailOnError);
}

void ClRecipe::writeLists(dao::Database &database)
{
    const QString id = QString::number(m_cur.ID);
    // A list that was never read, or read only in part, is never rewritten.
    if ((m_catChanged || m_writeAll) && m_catState == ListState::Loaded) {
        database.Execute(
            QStringLiteral("DELETE FROM T_REZ_CAT_NDX WHERE ID=") + id, dao::dbFailOnError);
        auto rs = database.OpenRecordset(
            QStringLiteral("T_REZ_CAT_NDX"), dao::dbOpenDynaset, dao::dbAppendOnly);
        recipes::RecipeRowWriter rows(*rs, recipes::RecipeRowWriter::Table::Categories);
        for (qsizetype i = 0; i < m_cats.size(); ++i) {
            rs->AddNew();
            rows.Category(m_cur.ID, qint32(i + 1), m_cats[i].id);
            rs->Update();
        }
    }
    if ((m_toolChanged || m_writeAll) && m_toolState == ListState::Loaded) {
        QList<qint32> tools;
        for (const Tool &t : m_tools)
            tools.append(t.id);
        rewriteLinks(database, m_cur.ID, QStringLiteral("T_REZ_GERAET"),
            recipes::RecipeRowWriter::Table::Utensils, tools);
    }
    if ((m_bookChanged || m_writeAll) && m_bookState == ListState::Loaded)
        rewriteLinks(database, m_cur.ID, QStringLiteral("T_REZ_KOCHBUCH"),
            recipes::RecipeRowWriter::Table::Cookbooks, m_books);
    if (!m_ingredChanged && !m_writeAll)
        for (const auto &line : m_lines)
            if (line->IsChanged()) {
                m_ingredChanged = true;
                break;
            }
    if ((m_ingredChanged || m_writeAll) && m_ingredState == ListState::Loaded) {
        database.Execute(
            QStringLiteral("DELETE FROM T_REZ_ZUTAT WHERE ID=") + id, dao::dbFailOnError);
        auto rs = database.OpenRecordset(
            QStringLiteral("T_REZ_ZUTAT"), dao::dbOpenDynaset, dao::dbAppendOnly);
        recipes::RecipeRowWriter rows(*rs, recipes::RecipeRowWriter::Table::Lines);
        for (size_t i = 0; i < m_lines.size(); ++i) {
            ClIngredient &line = *m_lines[i];
            line.setRezID(m_cur.ID);
            line.setIngredNo(qint32(i + 1));
            line.Saver(rows, line.IsRecipeID());
            line.CacheUpdate();
        }
    }
    database.Execute(QStringLiteral("DELETE FROM T_REZ_ANWEIS WHERE ID=") + id, dao::dbFailOnError);
    if (!m_cur.Zubereitung.isEmpty()) {
        auto rs = database.OpenRecordset(
            QStringLiteral("T_REZ_ANWEIS"), dao::dbOpenDynaset, dao::dbAppendOnly);
        recipes::RecipeRowWriter(*rs, recipes::RecipeRowWriter::Table::Preparation)
            .Preparation(m_cur.ID, m_cur.Zubereitung);
    }
}

QList<qint32> ClRecipe::categoryIds() const
{
    QList<qint32> ids;
    for (const Category &c : m_cats)
        ids.append(c.id);
    return ids;
}

std::vector<ClRecipe::LineSnapshot> ClRecipe::lineSnapshots() const
{
    std::vector<LineSnapshot> lines;
    for (const auto &line : m_lines)
        lines.emplace_back(*line);
    return lines;
}

void ClRecipe::takeLoadedCopies()
{
    m_loadedBooks = m_books;
    m_loadedTools = m_tools;
    m_loadedCats = categoryIds();
    m_loadedLines = lineSnapshots();
}

// Before saving again after a save that lost its answer with the server: asks the server how
// that save went. Stored: the recipe takes the id and state that save gave it, so this save
// changes the stored recipe instead of storing it a second time; unchangedSince tells whether
// anything was changed since. Not stored: this save stores it. False, with the reason, while
// the server cannot be reached or cannot tell.
bool ClRecipe::settleSaveInDoubt(dao::Database &database, bool &unchangedSince)
{
    unchangedSince = false;
    const SaveInDoubt &doubt = m_saveInDoubt;
    if (doubt.commit == 0)
        return true;
    if (doubt.database != &database || doubt.idBefore != m_cur.ID) {
        m_saveInDoubt = SaveInDoubt {}; // another recipe or database by now
        return true;
    }
    dao::CommitOutcome outcome = dao::CommitOutcome::Unknown;
    try {
        outcome = database.SettleCommit(doubt.commit);
    } catch (const dao::Error &e) {
        SetError(e.number() == 0 ? 1 : e.number(), e.description());
        return false;
    }
    const SaveInDoubt settled = std::exchange(m_saveInDoubt, SaveInDoubt {});
    if (outcome == dao::CommitOutcome::NotStored)
        return true;
    if (outcome == dao::CommitOutcome::Unknown) {
        SetError(1,
            QStringLiteral("Ob das Rezept beim Speichern, bei dem die Verbindung zum "
                           "Datenbank-Server abgebrochen war, gespeichert wurde, kann der Server "
                           "nicht mehr sagen. Bitte prüfen Sie in der Rezeptliste, ob es schon "
                           "gespeichert ist, bevor Sie wieder speichern."));
        return false;
    }
    m_cur.ID = settled.id;
    m_fingerprint = settled.fingerprint;
    m_storedHeader = settled.storedHeader;
    m_storedHeaderId = settled.id;
    m_writeAll = false;
    // What that save stored becomes what this one compares with.
    m_snap = settled.header;
    m_snap.ID = settled.id;
    m_loadedBooks = settled.books;
    m_loadedTools = settled.tools;
    m_loadedCats = settled.cats;
    m_loadedLines = settled.lines;
    // Pictures that save wrote are written once more (the same rows); only one set since
    // counts as a change.
    const bool picturesWritten = m_pictureChanged;
    m_pictureChanged = m_pictureEdits != settled.pictureEdits;
    unchangedSince = !IsChanged();
    m_pictureChanged = picturesWritten;
    return true;
}

bool ClRecipe::Save(bool noFingerprintUpdate)
{
    const std::function<void()> step = std::exchange(m_saveStep, {}); // for this call only
    LastErrorClear();
    if (m_readOnly)
        return false;
    if (m_cur.Title.isEmpty()) {
        SetError(-1, QStringLiteral("Titel"));
        return false;
    }
    if (m_cur.TitleMenuCard.isEmpty())
        m_cur.TitleMenuCard = m_cur.Title;
    dao::Database &database = db();
    bool unchangedSinceDoubt = false;
    if (!settleSaveInDoubt(database, unchangedSinceDoubt))
        return false;
    if (unchangedSinceDoubt)
        noFingerprintUpdate = true; // the stored recipe is this one: its change time stays
    const qint32 oldId = m_cur.ID;
    const bool oldWriteAll = m_writeAll;
    const ClFingerprint oldFingerprint = m_fingerprint;
    const quint64 doubtBefore = database.DoubtfulCommit();
    // A picture written inside a transaction that is rolled back is written again next time.
    std::array<bool, kMaxPictures + 1> pictureWasChanged {};
    for (size_t i = 0; i < m_pictures.size(); ++i)
        pictureWasChanged[i] = m_pictures[i] && m_pictures[i]->IsChanged();
    std::vector<recipes::StoredColumn> storedHeader;
    const auto failed = [&](qint32 number, QString text) {
        // The COMMIT of this save lost its answer: what it wrote is kept for the next save.
        if (const quint64 doubt = database.DoubtfulCommit(); doubt != 0 && doubt != doubtBefore) {
            SaveInDoubt &d = m_saveInDoubt = SaveInDoubt {};
            d.commit = doubt;
            d.database = &database;
            d.idBefore = oldId;
            d.id = m_cur.ID;
            d.fingerprint = m_fingerprint;
            d.storedHeader = storedHeader;
            d.header = m_cur;
            d.books = m_books;
            d.tools = m_tools;
            d.cats = categoryIds();
            d.lines = lineSnapshots();
            d.pictureEdits = m_pictureEdits;
            // The next save of this recipe goes ahead once it knows, instead of being refused.
            text = QStringLiteral("Die Verbindung zum Datenbank-Server ist beim Speichern "
                                  "abgebrochen, und der Server ist seither nicht erreichbar. Ob "
                                  "das Rezept gespeichert wurde, ist nicht bekannt. Speichern Sie "
                                  "es wieder, sobald der Server erreichbar ist: Tellaron fragt ihn "
                                  "dann, und das Rezept wird nur einmal gespeichert.");
        }
        m_cur.ID = oldId;
        m_writeAll = oldWriteAll;
        m_fingerprint = oldFingerprint;
        for (size_t i = 0; i < m_pictures.size(); ++i)
            if (pictureWasChanged[i] && m_pictures[i])
                m_pictures[i]->MarkAsChanged();
        SetError(number == 0 ? 1 : number, text);
        return false;
    };
    try {
        if (!m_asStored)
            m_cur.IsGeneric = genericVerdict();
        dao::Transaction transaction(database);
        if (step)
            step();
        const bool freshId = m_cur.ID == 0;
        if (freshId) {
            // The new id is taken inside the writing transaction, so no other writer takes it.
            SetNewID(0);
            if (!m_fingerprint.isSet())
                m_fingerprint.Initialize();
        } else if (!noFingerprintUpdate) {
            m_fingerprint.Update();
        }
        storedHeader = writeHeader(database, freshId);
        writePictures();
        writeLists(database);
        transaction.Commit();
    } catch (const dao::Error &e) {
        return failed(e.number(), e.description());
    } catch (const std::exception &e) {
        return failed(1, QString::fromLocal8Bit(e.what()));
    }
    m_storedHeader = std::move(storedHeader);
    m_storedHeaderId = m_cur.ID;
    for (auto &picture : m_pictures)
        if (picture)
            picture->MarkAsUnchanged();
    takeLoadedCopies();
    IgnoreChange();
    m_pictureChanged = false;
    m_writeAll = false;
    // A new recipe, or one that joined or left a cookbook, changes the counts shown.
    NoteListedDataChanged(ListedData::Recipes);
    return true;
}
