#include "import/ImportSave.h"
#include "categories/clBook.h"
#include "common/IdLists.h"
#include "common/RecordHelpers.h"
#include "common/ResText.h"
#include "common/TextHelpers.h"
#include "common/Umlauts.h"
#include "database/ClFingerprint.h"
#include "database/clBlob.h"
#include "import/ImportSession.h"
#include "platform/dao/Database.h"
#include "platform/dao/Transaction.h"
#include "recipes/ClRecipe.h"
#include "recipes/RecipeRowInserts.h"
#include "recipes/UnitDisplay.h"
#include "search/SearchCriteria.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <algorithm>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Every lone CR or LF becomes CR LF; blanks at both ends go.
QString normalizeLineBreaks(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            out += QLatin1String("\r\n");
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += QLatin1String("\r\n");
        } else {
            out += c;
        }
    }
    return VbTrim(out);
}

// The warning for a text cut to its column, naming what was cut.
recipes::CutReport cutWarning(ImportedRecipe &rec)
{
    return [&rec](const QString &column, int size, const QString &text) {
        static const QHash<QString, QString> what
            = {{QStringLiteral("RezTitle"), QStringLiteral("Titel")},
                {QStringLiteral("RezMenuCard"), QStringLiteral("Menükarte")},
                {QStringLiteral("RezNotizen"), QStringLiteral("Notizen")},
                {QStringLiteral("RezQuelle"), QStringLiteral("Quelle")},
                {QStringLiteral("ZutText"), QStringLiteral("Zutat")},
                {QStringLiteral("ZutVerarbeitung"), QStringLiteral("Verarbeitung")}};
        rec.Warnings.append(QStringLiteral("%1 auf %2 Zeichen gekürzt: \"%3\"")
                                .arg(what.value(column, column))
                                .arg(size)
                                .arg(text));
    };
}

enum Table { kHead, kLines, kCats, kText, kBooks, kDevices };
const recipes::RecipeRowWriter::Table kTableKinds[]
    = {recipes::RecipeRowWriter::Table::Header, recipes::RecipeRowWriter::Table::Lines,
        recipes::RecipeRowWriter::Table::Categories, recipes::RecipeRowWriter::Table::Preparation,
        recipes::RecipeRowWriter::Table::Cookbooks, recipes::RecipeRowWriter::Table::Utensils};

// The tables beside the header that carry a recipe's ID, and their ID column.
const char *const kRecipeRowTables[][2] = {{"T_REZ_ZUTAT", "ID"}, {"T_REZ_CAT_NDX", "ID"},
    {"T_REZ_ANWEIS", "ID"}, {"T_REZ_KOCHBUCH", "RezID"}, {"T_REZ_GERAET", "RezID"}};

// One past the highest recipe ID any of those tables carries.
qint32 recipeRowsEnd(dao::Database &db)
{
    qint64 end = 1;
    for (const auto &t : kRecipeRowTables) {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT MAX(%1) FROM %2").arg(QLatin1String(t[1]), QLatin1String(t[0])),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF() && !rs->Fields(0).IsNull())
            end = std::max(end, rs->Fields(0).Value().toLongLong() + 1);
    }
    return qint32(std::min<qint64>(end, std::numeric_limits<qint32>::max()));
}

// Queues count rows through add(i) and writes them together. When anything fails, the rows
// queued before still go in first, so the error raised is the earliest row's, as when each row
// is written at once; the warnings of the rows after the failing one go with them (warnings:
// the recipe's list, or none when adding a row warns of nothing).
template<class Add>
void writeTogether(
    recipes::RecipeRowInserter &rows, qsizetype count, const Add &add, QStringList *warnings)
{
    std::vector<qsizetype> warnedBefore; // the list's size before each row
    try {
        for (qsizetype i = 0; i < count; ++i) {
            if (warnings)
                warnedBefore.push_back(warnings->size());
            add(i);
        }
        rows.Flush();
    } catch (...) {
        std::exception_ptr failure = std::current_exception();
        try {
            rows.Flush();
        } catch (...) {
            failure = std::current_exception();
        }
        const size_t failed = size_t(rows.Written());
        if (warnings && failed + 1 < warnedBefore.size())
            warnings->resize(warnedBefore[failed + 1]);
        std::rethrow_exception(failure);
    }
}

// Removes the replaced recipes, into the recycle bin or with every row that belongs to them
// (the recipe class's delete, a savepoint inside the caller's transaction).
void removeReplaced(dao::Database &db, const QList<qint32> &ids, bool toRecycleBin)
{
    ClRecipe recipe;
    recipe.SetDB(db);
    if (!recipe.Delete(toRecycleBin, JoinIds(ids)))
        throw std::runtime_error(recipe.LastErrorText().toStdString());
}

// False when the second matching of an unknown line after its umlaut conversion would look
// up the same text: plain ASCII without "ae", "oe", "ue", "ss" and mail escapes (most lines of
// English files) stays as it is.
bool umlautConversionMayChange(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80 || c == u'=')
            return true;
        if (i == 0)
            continue;
        const char16_t a = text[i - 1].unicode() | 0x20, b = c | 0x20;
        if ((b == u'e' && (a == u'a' || a == u'o' || a == u'u')) || (a == u's' && b == u's'))
            return true;
    }
    return false;
}

// Whether matching may give the line a food: not a heading, no food key from the file, not a
// text the matching leaves alone.
bool asksForFood(const IngredientRecord &line)
{
    return !line.IsTrenner && line.BLSid == QLatin1String("0") && line.RecipeFP1 == 0
        && !line.Ingredient.startsWith(u'-') && !line.Ingredient.startsWith(u';');
}

} // namespace

ImportFoodHooks &importFoodHooks()
{
    static ImportFoodHooks hooks;
    return hooks;
}

ImportSaver::ImportSaver(ImportSession &session, dao::Database &db, ImportSaveOptions options)
    : m_session(session)
    , m_db(db)
    , m_options(std::move(options))
{
    m_session.TakeBackBatch = [this](const ImportSession::WriteBatch &batch) {
        m_counters.Imported -= batch.Imported;
        m_counters.Replaced -= batch.Replaced;
        m_counters.Dupe -= batch.Dupe;
    };
}

ImportSaver::~ImportSaver()
{
    m_session.TakeBackBatch = nullptr;
    if (m_matcher)
        m_session.WriteWaitingLines = nullptr;
}

recipes::RecipeRowInserter &ImportSaver::table(int which)
{
    if (!m_rows[which])
        m_rows[which] = std::make_unique<recipes::RecipeRowInserter>(m_db, kTableKinds[which]);
    return *m_rows[which];
}

QString ImportSaver::SaveRez()
{
    ImportedRecipe &rec = m_session.Rec;
    if (rec.Decision == DuplicateDecision::Skip) {
        ++m_counters.Skipped;
        return {};
    }
    if (leftOutAsTwin(rec))
        return {};

    const qint32 idBefore = rec.ID;
    const QList<qint32> booksBefore = rec.Books;
    qint32 createdBook = 0;
    // A new recipe whose ID lies above every stored row, in the run's locked batch, adds rows
    // of its own ID and nothing else: a failure is undone by removing them, so it needs no
    // savepoint (which copies every page the save touches first). A server's transaction
    // cannot go on after a failed statement, so there it keeps its savepoint.
    const ImportSession::WriteBatch &held = m_session.Batch;
    const qint32 aloneId = held.Held && rec.ID == 0 && held.NextID > 0 && held.FreeFrom > 0
            && held.NextID >= held.FreeFrom && rec.Decision != DuplicateDecision::Replace
            && (m_session.TargetBook != -1 || rec.Decision == DuplicateDecision::IntoDuplicatesBook)
            && !m_db.IsServer()
        ? held.NextID
        : 0;
    // Only a recipe that can be undone alone lets its lines wait for their foods; any other
    // save first writes what waits, so rows and matching keep their order.
    const bool matchAhead = aloneId != 0 && matchesAhead();
    try {
        writeWaitingLines(std::numeric_limits<qint32>::max(), !matchAhead);
    } catch (const std::exception &e) {
        return QStringLiteral("Rezept \"%1\" nicht gespeichert: %2")
            .arg(rec.Title, QString::fromUtf8(e.what()));
    }
    try {
        std::optional<dao::Transaction> transaction;
        if (aloneId == 0)
            transaction.emplace(m_db);
        // The run's cookbook is made with its first recipe, so a run that saves nothing leaves
        // none behind.
        if (m_session.TargetBook == -1 && rec.Decision != DuplicateDecision::IntoDuplicatesBook) {
            clBook book;
            book.SetDB(m_db);
            book.setTitle(m_options.NewBookTitle);
            book.setDescription(LoadResText(2264));
            book.Save();
            createdBook = book.id();
        }
        const qint32 target = createdBook != 0 ? createdBook : m_session.TargetBook;
        const bool intoDuplicates = rec.Decision == DuplicateDecision::IntoDuplicatesBook;
        if ((target != 0 || intoDuplicates) && rec.Books.size() < ImportedRecipe::kMaxBooks)
            rec.Books.append(intoDuplicates ? -2 : target);

        if (rec.Decision == DuplicateDecision::Replace && !rec.ReplaceIDs.isEmpty())
            removeReplaced(m_db, rec.ReplaceIDs, rec.ReplaceToRecycleBin);
        // Inside the run's locked batch the IDs are counted on; rows left behind by a recipe
        // deleted long ago can only carry an ID below FreeFrom, so a fresh ID above it needs
        // no clearing of old rows.
        ImportSession::WriteBatch &batch = m_session.Batch;
        const bool fresh = rec.ID == 0;
        if (fresh)
            rec.ID = batch.Held && batch.NextID > 0
                ? batch.NextID
                : GetNextID(m_db, QStringLiteral("T_REZ_KOPF"), QStringLiteral("ID"));
        if (batch.Held && batch.FreeFrom == 0)
            batch.FreeFrom = recipeRowsEnd(m_db);
        const bool clearRows = !fresh || !batch.Held || rec.ID < batch.FreeFrom;
        if (rec.MenuCardTitle.isEmpty())
            rec.MenuCardTitle = rec.Title;

        writeHead(rec);
        writeRows(rec, clearRows, matchAhead);

        if (transaction)
            transaction->Commit();
        advanceBatch(rec, fresh);
    } catch (const std::exception &e) {
        if (aloneId != 0) {
            if (!m_waiting.empty() && m_waiting.back().ID == aloneId)
                m_waiting.back().Dropped = true;
            removeRowsOf(aloneId);
        }
        rec.ID = idBefore;
        rec.Books = booksBefore;
        return QStringLiteral("Rezept \"%1\" nicht gespeichert: %2")
            .arg(rec.Title, QString::fromUtf8(e.what()));
    }

    // Lines that use a recipe not found yet are linked when the input is read to its end.
    for (qsizetype i = 0; i < rec.Ingredients.size(); ++i) {
        const IngredientRecord &line = rec.Ingredients[i];
        if (!line.IsTrenner && !line.IsRecipe && line.RecipeFP1 != 0)
            m_session.PendingRecipeLinks.append({rec.ID, qint32(i + 1), line.RecipeFP1,
                line.RecipeFP2, line.Ingredient, rec.Title, rec.SourceLine});
    }
    if (createdBook != 0) {
        m_session.TargetBook = createdBook;
        if (!m_session.TempDBMode) {
            try {
                ActiveCookbook().LoadByID(createdBook);
            } catch (const std::exception &) {
                // Only the status display follows the active cookbook.
            }
        }
    }
    ImportSession::WriteBatch &batch = m_session.Batch;
    if (rec.Decision == DuplicateDecision::Replace) {
        ++m_counters.Replaced;
        ++batch.Replaced;
    } else if (rec.Decision == DuplicateDecision::IntoDuplicatesBook) {
        ++m_counters.Dupe;
        ++batch.Dupe;
    } else {
        ++m_counters.Imported;
        ++batch.Imported;
    }
    return {};
}

// Undoes a save that ran without a savepoint: every row of its ID goes. When that fails, or
// the batch's transaction is gone (SQLite ends it on some errors, and a statement outside it
// would be stored at once), the batch is rolled back, so no half recipe is ever committed:
// the run then counts the batch's recipes as not stored.
void ImportSaver::removeRowsOf(qint32 id)
{
    try {
        dao::Transaction undo(m_db); // refused when the batch's transaction is gone
        m_db.Execute(
            QStringLiteral("DELETE FROM T_REZ_KOPF WHERE ID=%1").arg(id), dao::dbFailOnError);
        for (const auto &t : kRecipeRowTables)
            m_db.Execute(QStringLiteral("DELETE FROM %1 WHERE %2=%3")
                             .arg(QLatin1String(t[0]), QLatin1String(t[1]))
                             .arg(id),
                dao::dbFailOnError);
        m_db.Execute(QStringLiteral("DELETE FROM T_BLOB WHERE IDType=%1 AND IDReference=%2")
                         .arg(qint32(clBlob::RecipePicture))
                         .arg(id),
            dao::dbFailOnError);
        undo.Commit();
    } catch (const std::exception &) {
        try {
            m_db.Rollback();
        } catch (const std::exception &) {
            // The transaction is gone already: nothing of the batch can be committed.
        }
    }
}

// A recipe without fingerprint gets one (except in the temporary database); a recipe whose
// fingerprint is stored already is left out or goes into the duplicates cookbook, as the
// duplicate option says. True when it is left out.
bool ImportSaver::leftOutAsTwin(ImportedRecipe &rec)
{
    if (rec.Fingerprint1 == 0 && rec.Fingerprint2 == 0 && !m_session.TempDBMode) {
        ClFingerprint fingerprint;
        fingerprint.Initialize();
        rec.Fingerprint1 = fingerprint.FP1();
        rec.Fingerprint2 = fingerprint.FP2();
    } else if (rec.Decision == DuplicateDecision::Import && !m_session.TempDBMode
        && m_session.KeptBesideID == 0) {
        // The very same recipe (both numbers) stored already; not a recipe the duplicate check
        // kept beside one of this run with other lines, whatever its numbers.
        auto twin = m_db.OpenRecordset(
            QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE Fingerprint1=%1 AND Fingerprint2=%2 "
                           "AND (FlagDeleted=0 OR FlagDeleted IS NULL)")
                .arg(rec.Fingerprint1)
                .arg(rec.Fingerprint2),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!twin->EOF()) {
            if (m_session.DupeMode == DuplicateMode::Ignore) {
                ++m_counters.FPKill;
                return true;
            }
            if (m_session.DupeMode == DuplicateMode::IntoDuplicatesBook)
                rec.Decision = DuplicateDecision::IntoDuplicatesBook;
        }
    }
    return false;
}

// The recipe's header row.
void ImportSaver::writeHead(ImportedRecipe &rec)
{
    recipes::HeaderRowValues row;
    row.ID = rec.ID;
    row.Fingerprint1 = rec.Fingerprint1;
    row.Fingerprint2 = rec.Fingerprint2;
    row.IsTemplate = rec.IsTemplate;
    row.Title = VbTrim(rec.Title);
    row.MenuCard = VbTrim(rec.MenuCardTitle);
    row.Notes = rec.Notes;
    row.Yield = rec.Yield;
    row.YieldUnit = rec.YieldUnit;
    row.ImportDate = rec.ImportDate;
    row.ImportSource = qint32(rec.ImportSource);
    row.Source = rec.Source;
    row.PrepTime = rec.PrepTime;
    row.CookTime = rec.CookTime;
    row.KeepDays = rec.Keep;
    row.Origin = rec.Origin.ID;
    row.Language = rec.Language >= 0 ? rec.Language : m_options.Language;
    table(kHead).Header(row, cutWarning(rec));
}

// The rows beside the header: ingredient lines, categories, preparation, cookbooks and
// devices. With clearRows, rows an earlier recipe of the same ID left behind go first.
void ImportSaver::writeRows(ImportedRecipe &rec, bool clearRows, bool matchAhead)
{
    const QString id = QString::number(rec.ID);
    const recipes::CutReport cut = cutWarning(rec);
    if (clearRows)
        m_db.Execute(QStringLiteral("DELETE FROM T_REZ_ZUTAT WHERE ID=") + id, dao::dbFailOnError);
    recipes::RecipeRowInserter &lines = table(kLines);
    recipes::LineRowValues row;
    row.ID = rec.ID;
    // Food keys the file named stay; the others are matched when asked for, all before the
    // lines are written together.
    if (m_options.MatchFoods && m_options.MatchFood && !matchAhead) {
        for (IngredientRecord &line : rec.Ingredients)
            if (asksForFood(line))
                line.BLSid = QString::number(matchText(matchedTextOf(line), m_session.IsEnglish));
    }
    auto lineRow = [&](qsizetype i) -> const recipes::LineRowValues & {
        const IngredientRecord &line = rec.Ingredients[i];
        row.No = qint32(i + 1);
        row.IsHeading = line.IsTrenner;
        row.Amount = line.Menge.toDouble();
        row.Unit = line.EinheitPtr;
        row.Food = line.BLSid == QLatin1String("0") ? 0 : line.BLSid.toInt();
        row.IsRecipe = line.IsRecipe;
        // The import keeps the first 64 characters of an ingredient text.
        row.Text = line.Ingredient;
        if (row.Text.size() > 64) {
            rec.Warnings.append(
                QStringLiteral("Zutat auf 64 Zeichen gekürzt: \"%1\"").arg(row.Text));
            row.Text.truncate(64);
        }
        row.Processing = line.Verarbeitung;
        // CookML carries a line's own preparation; dropping it would lose what the file holds.
        row.Preparation = line.Zubereitung;
        return row;
    };
    if (matchAhead) {
        // The lines wait for their foods, matched on the queue's thread in the order saved;
        // what writing them would cut is told now, with the recipe.
        WaitingLines &waiting = m_waiting.emplace_back();
        waiting.ID = rec.ID;
        waiting.Input = m_session.InputName();
        waiting.Line = rec.SourceLine;
        waiting.Title = rec.Title;
        waiting.Job.english = m_session.IsEnglish;
        waiting.Rows.reserve(size_t(rec.Ingredients.size()));
        for (qsizetype i = 0; i < rec.Ingredients.size(); ++i) {
            const recipes::LineRowValues &values = lineRow(i);
            lines.CheckLine(values, cut);
            if (asksForFood(rec.Ingredients[i])) {
                waiting.Asking.push_back(size_t(i));
                waiting.Job.texts.push_back(matchedTextOf(rec.Ingredients[i]));
            }
            waiting.Rows.push_back(values);
        }
        waiting.Number = m_matcher->Add(waiting.Job);
    } else {
        writeTogether(
            lines, rec.Ingredients.size(), [&](qsizetype i) { lines.QueueLine(lineRow(i), cut); },
            &rec.Warnings);
    }

    if (clearRows)
        m_db.Execute(
            QStringLiteral("DELETE FROM T_REZ_CAT_NDX WHERE ID=") + id, dao::dbFailOnError);
    recipes::RecipeRowInserter &cats = table(kCats);
    writeTogether(
        cats, rec.Cats.size(),
        [&](qsizetype i) { cats.QueueCategory(rec.ID, qint32(i + 1), rec.Cats[i].ID); }, nullptr);

    if (clearRows)
        m_db.Execute(QStringLiteral("DELETE FROM T_REZ_ANWEIS WHERE ID=") + id, dao::dbFailOnError);
    QString preparation = rec.Preparation.isEmpty() ? QStringLiteral("\r\n") : rec.Preparation;
    if (m_options.Reformat && rec.ImportSource != RecipeSource::CookML)
        preparation = normalizeLineBreaks(preparation);
    table(kText).Preparation(rec.ID, preparation);

    if (clearRows)
        m_db.Execute(
            QStringLiteral("DELETE FROM T_REZ_KOCHBUCH WHERE RezID=") + id, dao::dbFailOnError);
    recipes::RecipeRowInserter &books = table(kBooks);
    for (const qint32 book : std::as_const(rec.Books))
        books.Link(rec.ID, book);
    if (clearRows)
        m_db.Execute(
            QStringLiteral("DELETE FROM T_REZ_GERAET WHERE RezID=") + id, dao::dbFailOnError);
    recipes::RecipeRowInserter &devices = table(kDevices);
    for (const qint32 device : std::as_const(rec.Devices))
        devices.Link(rec.ID, device);
    writePictures(rec);
}

// The pictures a file carries become the recipe's pictures, in their order. Bytes that no
// picture reader takes are named in the warnings instead of being stored.
void ImportSaver::writePictures(ImportedRecipe &rec)
{
    if (rec.Pictures.isEmpty())
        return;
    // Rows left behind under this ID by a recipe deleted long ago would block the new ones.
    m_db.Execute(QStringLiteral("DELETE FROM T_BLOB WHERE IDType=%1 AND IDReference=%2")
                     .arg(qint32(clBlob::RecipePicture))
                     .arg(rec.ID),
        dao::dbFailOnError);
    qint32 number = 0;
    for (qsizetype i = 0; i < rec.Pictures.size(); ++i) {
        const QByteArray &bytes = rec.Pictures[i].Data;
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        if (bytes.isEmpty() || !QImageReader(&buffer).canRead()) {
            rec.Warnings.append(
                QStringLiteral("Bild %1 nicht übernommen: kein lesbares Bildformat").arg(i + 1));
            continue;
        }
        if (number == ClRecipe::kMaxPictures) {
            rec.Warnings.append(QStringLiteral("Mehr als %1 Bilder, Bild %2 nicht übernommen")
                                    .arg(ClRecipe::kMaxPictures)
                                    .arg(i + 1));
            continue;
        }
        clBlob picture(&m_db);
        picture.setIDType(clBlob::RecipePicture);
        picture.setIDReference(rec.ID);
        picture.setIDNum(++number);
        picture.setBlobData(bytes);
        if (!picture.Save())
            throw std::runtime_error(QStringLiteral("Bild %1 konnte nicht gespeichert werden.")
                                         .arg(i + 1)
                                         .toStdString());
    }
}

// After the save is committed: the IDs the run's locked batch may count on.
void ImportSaver::advanceBatch(const ImportedRecipe &rec, bool fresh)
{
    ImportSession::WriteBatch &batch = m_session.Batch;
    if (batch.Held) {
        if (rec.Decision == DuplicateDecision::Replace && !rec.ReplaceIDs.isEmpty()) {
            batch.NextID = 0; // what the removal left is not known here
            batch.FreeFrom = 0;
        } else {
            // An ID at the very top leaves nothing to count on.
            const qint32 after = rec.ID < std::numeric_limits<qint32>::max() ? rec.ID + 1 : 0;
            if (fresh || batch.NextID > 0)
                batch.NextID = after == 0 ? 0 : std::max(batch.NextID, after);
            if (batch.FreeFrom > 0)
                batch.FreeFrom = after == 0 ? 0 : std::max(batch.FreeFrom, after);
        }
    }
}

QString ImportSaver::matchedTextOf(const IngredientRecord &line)
{
    if (!m_tinUnit)
        m_tinUnit = m_session.Lookup().FindUnit(QStringLiteral("Ds"));
    return *m_tinUnit > 0 && line.EinheitPtr == *m_tinUnit ? recipes::TinLineText(line.Ingredient)
                                                           : line.Ingredient;
}

qint32 ImportSaver::matchText(const QString &text, bool english) const
{
    qint32 food = m_options.MatchFood(text, english);
    if (food == 0 && umlautConversionMayChange(text))
        food = m_options.MatchFood(DigraphsToUmlauts(text, 1, 0), english);
    return food;
}

bool ImportSaver::matchesAhead()
{
    if (!m_options.MatchFoods || !m_options.MatchFood || !m_options.PrepareMatching
        || m_aheadRefused)
        return false;
    const bool english = m_session.IsEnglish;
    if (!m_matcher) {
        // With one processor the thread would only take turns with the run.
        if (std::thread::hardware_concurrency() < 2) {
            m_aheadRefused = true;
            return false;
        }
    } else if (!m_prepared[english ? 1 : 0]) {
        m_matcher->WaitFor(m_matcher->Added()); // the look-up is this thread's meanwhile
    }
    if (!m_prepared[english ? 1 : 0]) {
        try {
            m_options.PrepareMatching(english);
        } catch (const std::exception &) {
            // Matched while saving, where the look-up reports its own failure.
            m_aheadRefused = true;
            return false;
        }
        m_prepared[english ? 1 : 0] = true;
    }
    if (!m_matcher) {
        m_matcher = std::make_unique<FoodMatchQueue>(
            [this](const QString &text, bool inEnglish) { return matchText(text, inEnglish); });
        m_session.WriteWaitingLines = [this](qint32 upToId) { writeWaitingLines(upToId, true); };
    }
    return true;
}

void ImportSaver::writeWaitingLines(qint32 upToId, bool wait)
{
    if (m_waiting.empty())
        return;
    try {
        // The recipes whose lines go now, with their foods put in.
        size_t count = 0;
        for (; count < m_waiting.size(); ++count) {
            WaitingLines &w = m_waiting[count];
            if (w.ID > upToId)
                break;
            if (wait)
                m_matcher->WaitFor(w.Number);
            else if (!m_matcher->Matched(w.Number))
                break;
            // As the food look-up does with its own failures: the line is stored without food,
            // and the user is told.
            if (!w.Dropped && !w.Job.error.isEmpty())
                m_session.LateWarnings.append(ImportSession::MessageAt(w.Input, w.Line,
                    QStringLiteral("\"%1\": Zutat ohne Lebensmittel gespeichert: %2")
                        .arg(w.Title, w.Job.error)));
            for (size_t k = 0; k < w.Asking.size() && k < w.Job.foods.size(); ++k)
                w.Rows[w.Asking[k]].Food = w.Job.foods[k];
        }
        // Each recipe's lines go in together, as when they are written at once: statements of
        // as many rows as recipes have lines, not of every count up to the largest.
        recipes::RecipeRowInserter &lines = table(kLines);
        for (size_t i = 0; i < count; ++i) {
            const std::vector<recipes::LineRowValues> &rows = m_waiting[i].Rows;
            if (!m_waiting[i].Dropped)
                writeTogether(
                    lines, qsizetype(rows.size()),
                    [&](qsizetype k) { lines.QueueLine(rows[size_t(k)]); }, nullptr);
        }
        m_waiting.erase(m_waiting.begin(), m_waiting.begin() + qsizetype(count));
    } catch (...) {
        // No recipe of the batch may be stored without its lines.
        m_matcher->WaitFor(m_matcher->Added());
        m_waiting.clear();
        try {
            if (m_db.TransactionLevel() > 0)
                m_db.Rollback();
        } catch (const std::exception &) {
            // Gone already.
        }
        throw;
    }
}
