#include "import/ImportSave.h"
#include "categories/clBook.h"
#include "common/IdLists.h"
#include "common/RecordHelpers.h"
#include "common/ResText.h"
#include "common/TextHelpers.h"
#include "common/Umlauts.h"
#include "database/ClFingerprint.h"
#include "import/ImportSession.h"
#include "platform/dao/Database.h"
#include "platform/dao/Transaction.h"
#include "recipes/ClRecipe.h"
#include "search/SearchCriteria.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <stdexcept>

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

// A text column: cut to its size, with a warning naming what was cut; an empty text is
// stored as Null (the text columns take no empty texts).
void setText(dao::Recordset &rs, const char *column, const QString &text, ImportedRecipe &rec,
    const QString &what)
{
    dao::Field &field = rs.Fields(QLatin1String(column));
    QString value = text;
    if (field.Size() > 0 && value.size() > field.Size()) {
        rec.Warnings.append(QStringLiteral("%1 auf %2 Zeichen gekürzt: \"%3\"")
                                .arg(what)
                                .arg(field.Size())
                                .arg(value));
        value = value.left(field.Size());
    }
    field.setValue(value.isEmpty() ? QVariant() : QVariant(value));
}

QVariant timeValue(const QDateTime &t)
{
    return t.isValid() ? QVariant(t) : QVariant();
}

enum Table { kHead, kLines, kCats, kText, kBooks, kDevices };
const char *const kTableNames[] = {
    "T_REZ_KOPF", "T_REZ_ZUTAT", "T_REZ_CAT_NDX", "T_REZ_ANWEIS", "T_REZ_KOCHBUCH", "T_REZ_GERAET"};

void addLinks(dao::Recordset &rs, const char *column, qint32 recipe, const QList<qint32> &ids)
{
    for (const qint32 id : ids) {
        rs.AddNew();
        rs.Fields(QStringLiteral("RezID")).setValue(recipe);
        rs.Fields(QLatin1String(column)).setValue(id);
        rs.Update();
    }
}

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

// Removes the replaced recipes, into the recycle bin or with every row that belongs to them
// (the recipe class's delete, a savepoint inside the caller's transaction).
void removeReplaced(dao::Database &db, const QList<qint32> &ids, bool toRecycleBin)
{
    ClRecipe recipe;
    recipe.SetDB(db);
    if (!recipe.Delete(toRecycleBin, JoinIds(ids)))
        throw std::runtime_error(recipe.LastErrorText().toStdString());
}

} // namespace

ImportSaver::ImportSaver(ImportSession &session, dao::Database &db, ImportSaveOptions options)
    : m_session(session)
    , m_db(db)
    , m_options(std::move(options))
{
}

ImportSaver::~ImportSaver() = default;

dao::Recordset &ImportSaver::table(int which)
{
    if (!m_tables[which])
        m_tables[which] = m_db.OpenRecordset(
            QLatin1String(kTableNames[which]), dao::dbOpenDynaset, dao::dbAppendOnly);
    return *m_tables[which];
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
    try {
        dao::Transaction transaction(m_db);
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
        writeRows(rec, clearRows);

        transaction.Commit();
        advanceBatch(rec, fresh);
    } catch (const std::exception &e) {
        rec.ID = idBefore;
        rec.Books = booksBefore;
        return QStringLiteral("Rezept \"%1\" nicht gespeichert: %2")
            .arg(rec.Title, QString::fromUtf8(e.what()));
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
    if (rec.Decision == DuplicateDecision::Replace)
        ++m_counters.Replaced;
    else if (rec.Decision == DuplicateDecision::IntoDuplicatesBook)
        ++m_counters.Dupe;
    else
        ++m_counters.Imported;
    return {};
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
    } else if (rec.Decision == DuplicateDecision::Import && !m_session.TempDBMode) {
        // The very same recipe (both numbers) stored already.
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
    dao::Recordset *head = &table(kHead);
    head->AddNew();
    head->Fields(QStringLiteral("ID")).setValue(rec.ID);
    head->Fields(QStringLiteral("Fingerprint1")).setValue(rec.Fingerprint1);
    head->Fields(QStringLiteral("Fingerprint2")).setValue(rec.Fingerprint2);
    head->Fields(QStringLiteral("Template")).setValue(rec.IsTemplate ? 1 : 0);
    setText(*head, "RezTitle", VbTrim(rec.Title), rec, QStringLiteral("Titel"));
    setText(*head, "RezMenuCard", VbTrim(rec.MenuCardTitle), rec, QStringLiteral("Menükarte"));
    setText(*head, "RezNotizen", rec.Notes, rec, QStringLiteral("Notizen"));
    head->Fields(QStringLiteral("RezYield")).setValue(rec.Yield);
    head->Fields(QStringLiteral("RezYieldEinh")).setValue(rec.YieldUnit);
    head->Fields(QStringLiteral("RezImportDate")).setValue(timeValue(rec.ImportDate));
    head->Fields(QStringLiteral("RezImportSource")).setValue(qint32(rec.ImportSource));
    setText(*head, "RezQuelle", rec.Source, rec, QStringLiteral("Quelle"));
    head->Fields(QStringLiteral("RezZeitVorher")).setValue(timeValue(rec.PrepTime));
    head->Fields(QStringLiteral("RezZeitKochen")).setValue(timeValue(rec.CookTime));
    head->Fields(QStringLiteral("RezHaltbarLagern")).setValue(rec.Keep[0]);
    head->Fields(QStringLiteral("RezHaltbarKuehl")).setValue(rec.Keep[1]);
    head->Fields(QStringLiteral("RezHaltbarTiefkuehl")).setValue(rec.Keep[2]);
    head->Fields(QStringLiteral("RezHerkunft")).setValue(rec.Origin.ID);
    head->Fields(QStringLiteral("RezSprache"))
        .setValue(rec.Language >= 0 ? rec.Language : m_options.Language);
    head->Fields(QStringLiteral("FlagDeleted")).setValue(0);
    head->Update();
}

// The rows beside the header: ingredient lines, categories, preparation, cookbooks and
// devices. With clearRows, rows an earlier recipe of the same ID left behind go first.
void ImportSaver::writeRows(ImportedRecipe &rec, bool clearRows)
{
    const QString id = QString::number(rec.ID);
    if (clearRows)
        m_db.Execute(QStringLiteral("DELETE FROM T_REZ_ZUTAT WHERE ID=") + id, dao::dbFailOnError);
    dao::Recordset *lines = &table(kLines);
    for (qsizetype i = 0; i < rec.Ingredients.size(); ++i) {
        IngredientRecord &line = rec.Ingredients[i];
        // Food keys the file named stay; the others are matched when asked for.
        if (m_options.MatchFoods && m_options.MatchFood && !line.IsTrenner
            && line.BLSid == QLatin1String("0") && !line.Ingredient.startsWith(u'-')
            && !line.Ingredient.startsWith(u';')) {
            qint32 food = m_options.MatchFood(line.Ingredient, m_session.IsEnglish);
            if (food == 0)
                food = m_options.MatchFood(
                    DigraphsToUmlauts(line.Ingredient, 1, 0), m_session.IsEnglish);
            line.BLSid = QString::number(food);
        }
        lines->AddNew();
        lines->Fields(QStringLiteral("ID")).setValue(rec.ID);
        lines->Fields(QStringLiteral("No")).setValue(qint32(i + 1));
        lines->Fields(QStringLiteral("ZutTrenner")).setValue(line.IsTrenner);
        lines->Fields(QStringLiteral("ZutAnz")).setValue(line.Menge.toDouble());
        lines->Fields(QStringLiteral("ZutEinh")).setValue(line.EinheitPtr);
        lines->Fields(QStringLiteral("ZutBLSID")).setValue(line.BLSid.toInt());
        QString text = line.Ingredient;
        if (text.size() > 64) {
            rec.Warnings.append(QStringLiteral("Zutat auf 64 Zeichen gekürzt: \"%1\"").arg(text));
            text = text.left(64);
        }
        setText(*lines, "ZutText", text, rec, QStringLiteral("Zutat"));
        lines->Fields(QStringLiteral("ZutRezept")).setValue(false);
        setText(*lines, "ZutVerarbeitung", line.Verarbeitung, rec, QStringLiteral("Verarbeitung"));
        lines->Update();
    }

    if (clearRows)
        m_db.Execute(
            QStringLiteral("DELETE FROM T_REZ_CAT_NDX WHERE ID=") + id, dao::dbFailOnError);
    dao::Recordset *cats = &table(kCats);
    for (qsizetype i = 0; i < rec.Cats.size(); ++i) {
        cats->AddNew();
        cats->Fields(QStringLiteral("ID")).setValue(rec.ID);
        cats->Fields(QStringLiteral("No")).setValue(qint32(i + 1));
        cats->Fields(QStringLiteral("CatPrimary")).setValue(i == 0);
        cats->Fields(QStringLiteral("CatID")).setValue(rec.Cats[i].ID);
        cats->Update();
    }

    if (clearRows)
        m_db.Execute(QStringLiteral("DELETE FROM T_REZ_ANWEIS WHERE ID=") + id, dao::dbFailOnError);
    QString preparation = rec.Preparation.isEmpty() ? QStringLiteral("\r\n") : rec.Preparation;
    if (m_options.Reformat && rec.ImportSource != RecipeSource::CookML)
        preparation = normalizeLineBreaks(preparation);
    dao::Recordset *text = &table(kText);
    text->AddNew();
    text->Fields(QStringLiteral("ID")).setValue(rec.ID);
    text->Fields(QStringLiteral("No")).setValue(1);
    text->Fields(QStringLiteral("AnwText"))
        .setValue(preparation.isEmpty() ? QVariant() : QVariant(preparation));
    text->Update();

    if (clearRows)
        m_db.Execute(
            QStringLiteral("DELETE FROM T_REZ_KOCHBUCH WHERE RezID=") + id, dao::dbFailOnError);
    addLinks(table(kBooks), "BuchID", rec.ID, rec.Books);
    if (clearRows)
        m_db.Execute(
            QStringLiteral("DELETE FROM T_REZ_GERAET WHERE RezID=") + id, dao::dbFailOnError);
    addLinks(table(kDevices), "GeraetID", rec.ID, rec.Devices);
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
