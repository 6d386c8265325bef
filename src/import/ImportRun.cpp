#include "import/ImportRun.h"

#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "exchange/clsZIP.h"
#include "import/ImportHistory.h"
#include "import/ImportSave.h"
#include "import/LockWait.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Database.h"
#include "platform/dao/Transaction.h"
#include "platform/interaction/Interaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <exception>
#include <limits>
#include <utility>

ImportRunHooks SavingHooks(ImportSaver &saver)
{
    ImportRunHooks hooks;
    hooks.SaveRecipe = [&saver](ImportSession &, ImportedRecipe &) { return saver.SaveRez(); };
    return hooks;
}

ImportRun::ImportRun(ImportSession &session, dao::Database &importDb, ImportRunHooks hooks)
    : m_session(session)
    , m_db(importDb)
    , m_hooks(std::move(hooks))
{
}

ImportRun::~ImportRun()
{
    try {
        commitBatch();
    } catch (const std::exception &) {
        // Reported by Run already when it could be; nothing may leave a destructor.
    }
}

namespace {
// A batch ends after this many saves or this long, whichever comes first: larger batches
// write fewer pages per recipe, a short one keeps other writers' wait short. Each commit
// writes every index page its batch touched into the log again (titles and fingerprints land
// all over their indexes), so the time limit, not the count, should end a batch of plain saves.
constexpr qint32 kBatchSaves = 10000;
constexpr qint64 kBatchMs = 1000;

// "file, Zeile n: "Titel" nicht gespeichert: reason"; recipe is the recipe's place and title.
QString notStored(const QString &recipe, const QString &reason)
{
    return recipe + QStringLiteral(" nicht gespeichert: ") + reason;
}
} // namespace

void ImportRun::commitBatch()
{
    std::unique_ptr<dao::Transaction> batch = std::move(m_batch);
    const qint32 saves = m_batchSaves;
    const qint32 imported = m_batchImported;
    const qint32 replaced = m_batchReplaced;
    const QList<RecipeName> names = std::move(m_batchNames);
    const QList<SkippedInBatch> skipped = std::move(m_batchSkipped);
    const QList<qint32> stored = std::exchange(m_batchStored, {});
    const ImportSession::WriteBatch counted = std::exchange(m_session.Batch, {});
    m_batchNames.clear();
    m_batchSkipped.clear();
    m_batchIds.clear();
    m_batchSaves = m_batchImported = m_batchReplaced = 0;
    if (!batch)
        return;
    try {
        // Lines still waiting for their foods belong to the batch. Writing them fails only
        // with the batch rolled back: then nothing of it is stored.
        if (m_session.WriteWaitingLines)
            m_session.WriteWaitingLines(std::numeric_limits<qint32>::max());
        batch->Commit();
        m_result.Messages.append(std::exchange(m_session.LateWarnings, {}));
        for (const SkippedInBatch &skip : skipped)
            tellSkipped(skip.message);
    } catch (const std::exception &e) {
        m_session.LateWarnings.clear(); // of recipes not stored
        // An id given back holds no recipe of this run (one replaced in place is the old one
        // again).
        for (const qint32 id : stored)
            m_session.StoredByRun.remove(id);
        m_result.Imported -= imported;
        m_result.Replaced -= replaced;
        // A recipe skipped as the duplicate of one the batch does not store is not skipped:
        // it is not stored either.
        m_result.Skipped -= qint32(skipped.size());
        if (m_session.TakeBackBatch)
            m_session.TakeBackBatch(counted);
        // The server went away with the batch: the run's one message names where to go on.
        if (serverAway()) {
            if (!names.isEmpty())
                m_restartAt = names.first();
            if (m_db.CommitInDoubt())
                m_doubtful = saves;
            return;
        }
        // None of the batch is stored: its recipes count as failed, not as imported, and each
        // is named, so the user knows which to import again.
        const QString reason = QString::fromUtf8(e.what());
        const qint32 lost = saves + qint32(skipped.size());
        m_result.Failed += lost;
        m_result.Messages.append((lost == 1 ? QStringLiteral("1 Rezept nicht gespeichert: %2")
                                            : QStringLiteral("%1 Rezepte nicht gespeichert: %2"))
                                     .arg(lost)
                                     .arg(reason));
        for (const RecipeName &name : names)
            m_result.Messages.append(notStored(nameOf(name), reason));
        for (const SkippedInBatch &skip : skipped)
            m_result.Messages.append(notStored(nameOf(skip.recipe),
                QStringLiteral("doppelt zu \"%1\" aus diesem Import, das nicht gespeichert wurde")
                    .arg(skip.duplicateTitle)));
    }
}

ImportRunResult ImportRun::Run(const QStringList &files)
{
    m_result = {};
    m_session.BeginRun();
    m_db.SetBulkWriting(true);
    const auto normalWriting = qScopeGuard([this] { m_db.SetBulkWriting(false); });
    qint32 position = 0;
    for (const QString &file : files) {
        if (m_session.AbortImport)
            break;
        if (m_hooks.Progress)
            m_hooks.Progress(++position, qint32(files.size()), file);
        const QFileInfo info(file);
        if (!info.isFile()) {
            ++m_result.SkippedInputs;
            m_result.Messages.append(info.isDir()
                    ? QStringLiteral("%1: Das ist ein Ordner, keine Datei; übersprungen").arg(file)
                    : QStringLiteral("%1: Datei nicht gefunden, übersprungen").arg(file));
            continue;
        }
        clsZIP zip;
        const bool archive = file.endsWith(QLatin1String(".ZIP"), Qt::CaseInsensitive);
        const qint32 members = archive ? zip.LoadZIPFile(file) : 0;
        // A damaged archive is told as such, not read as a text without recipes.
        if (archive && zip.LoadError() != 0) {
            QString reason = zip.LastResult();
            if (reason.startsWith(file + QStringLiteral(": ")))
                reason.remove(0, file.size() + 2);
            ++m_result.SkippedInputs;
            m_result.Messages.append(
                QStringLiteral("%1: ZIP-Archiv nicht lesbar, übersprungen (%2)").arg(file, reason));
            continue;
        }
        if (members < 1) {
            QFile input(file);
            if (!input.open(QIODevice::ReadOnly)) {
                ++m_result.SkippedInputs;
                m_result.Messages.append(
                    QStringLiteral("%1: Datei nicht lesbar, übersprungen").arg(file));
                continue;
            }
            if (!readInputOf(file, input, file))
                break;
            continue;
        }
        // Each member is unpacked alone into a folder of its own in the program's temporary
        // folder, read and removed again.
        const QString tempBase = appContext().TempFolder.isEmpty()
            ? QDir::tempPath() + QDir::separator()
            : appContext().TempFolder;
        for (qint32 m = 1; m <= members && !m_session.AbortImport; ++m) {
            QTemporaryDir folder(tempBase + QStringLiteral("import-XXXXXX"));
            for (qint32 k = 1; k <= members; ++k)
                zip.ZIPSelect(k, k == m ? 1 : 0);
            const QString member = zip.ZIPFilename(m);
            QFile input(QDir(folder.path()).filePath(member));
            if (!folder.isValid() || zip.Expand(folder.path(), false) != 0
                || !input.open(QIODevice::ReadOnly)) {
                // The archive's own reason (a name leaving the folder, a size that does not
                // add up) is named, so the user knows why the member was left out.
                QString message = QStringLiteral("%1 (ZIP: %2): nicht entpackt, übersprungen")
                                      .arg(file, member);
                // Without a folder to unpack into, the archive is not at fault.
                const QString reason = !folder.isValid()
                    ? QStringLiteral(
                        "Im temporären Ordner \"%1\" kann kein Ordner angelegt werden.")
                          .arg(QDir::toNativeSeparators(tempBase))
                    : zip.LastResult()
                          .replace(QLatin1String("\r\n"), QLatin1String("; "))
                          .trimmed();
                if (!reason.isEmpty())
                    message += QStringLiteral(" (%1)").arg(reason);
                ++m_result.SkippedInputs;
                m_result.Messages.append(message);
                continue;
            }
            if (!readInputOf(file, input, QStringLiteral("%1 (ZIP: %2)").arg(file, member)))
                break;
        }
        if (!m_result.Error.isEmpty())
            break;
    }
    commitBatch();
    if (m_serverGone)
        m_result.Error = stopMessage();
    ShowStatus(-1, -1, QString());
    m_session.ImportDone = true;
    if (m_session.TempDBMode && m_hooks.TransferToWork)
        m_hooks.TransferToWork(m_session, m_db);
    // Menus the transfer did not store (cancelled, or no transfer at all) are dropped with it.
    m_session.PendingMenus.clear();
    return m_result;
}

bool ImportRun::readInputOf(const QString &listedFile, QIODevice &input, const QString &name)
{
    // An error in the middle of a file ends the run, but what was saved stays and the file
    // still gets its history row.
    bool ok = true;
    try {
        readInput(input, name);
    } catch (const std::exception &e) {
        m_result.Error
            = QStringLiteral("%1: Import abgebrochen: %2").arg(name, QString::fromUtf8(e.what()));
        ok = false;
    }
    linkPendingRecipes(name);
    // The input's last batch, whether it was read to its end or broke off.
    commitBatch();
    if (m_serverGone)
        return false; // nothing more reaches the server, the history row neither
    addHistoryRow(listedFile);
    return ok;
}

void ImportRun::readInput(QIODevice &input, const QString &name)
{
    ++m_result.Inputs;
    const qint64 size = input.size();
    ShowStatus(qint32(std::min<qint64>(size, INT_MAX)), 0,
        LoadResText(2258) + QString::number(size) + LoadResText(2259));
    m_session.ReadStream(
        input, name, [this](ImportedRecipe &rec, const QString &error) { recipeRead(rec, error); });
    m_result.Messages.append(m_session.FileReport());
    if (m_session.InputBroken)
        ++m_result.BrokenInputs;
    // A file of another format (or of no recipes at all) is named, not passed over in silence.
    if (m_session.RecipeStarts() == 0 && !m_session.AbortImport) {
        ++m_result.NoRecipeInputs;
        m_result.Messages.append(
            QStringLiteral("%1: Keine Rezepte gefunden. Die Datei enthält weder Meal-Master-, "
                           "REZKONV- noch CookML-Rezepte.")
                .arg(name));
    }
    ShowStatus(-1, -1, QString());
}

void ImportRun::recipeRead(ImportedRecipe &rec, const QString &error)
{
    // What was dropped or cut on the way is shown with the result, naming file and line.
    struct Warnings {
        ImportSession &session;
        ImportedRecipe &rec;
        QStringList &messages;
        const bool &stopped; // a run the server's loss stopped names nothing more
        ~Warnings()
        {
            if (stopped)
                return;
            const QString file = session.InputName() + QStringLiteral(", Zeile ");
            for (const QString &w : std::as_const(rec.Warnings))
                messages.append(w.startsWith(file) ? w : session.MessageAt(rec.SourceLine, w));
        }
    } warnings {m_session, rec, m_result.Messages, m_serverGone};
    // Where the recipe stands and its title as read: every recipe that is not stored is named
    // so.
    const RecipeName recipe {m_session.InputName(), rec.SourceLine, rec.Title};
    if (!error.isEmpty()) {
        // The reader looks units and categories up: the server's loss may show there first.
        if (afterFailure(recipe))
            return;
        ++m_result.Failed;
        m_result.Messages.append(error);
        return;
    }
    if (m_hooks.RecipeRead) {
        m_hooks.RecipeRead(rec);
        if (m_session.AbortImport)
            return; // cancelled while it was read: not saved
    }
    // The duplicate check runs under the write lock of the batch that stores the recipe, so
    // it sees what another run committed before and nobody commits in between.
    if (!beginBatch(recipe))
        return;
    if (!checkDuplicate(recipe))
        return;
    // An abort answer skips this recipe too.
    if (rec.Decision == DuplicateDecision::Skip) {
        reportSkipped(rec, recipe);
        return;
    }
    // The question may have ended the batch (nothing waits uncommitted while the user thinks).
    if (!beginBatch(recipe))
        return;
    saveRecipe(rec, recipe);
}

QString ImportRun::nameOf(const RecipeName &recipe) const
{
    // Named by the input kept with it: the batch's last names are made when its input is read
    // to the end already.
    return ImportSession::MessageAt(
        recipe.input, recipe.line, QStringLiteral("\"%1\"").arg(recipe.title));
}

void ImportRun::linkPendingRecipes(const QString &input)
{
    const QList<ImportSession::RecipeLink> links = std::exchange(m_session.PendingRecipeLinks, {});
    if (links.isEmpty() || m_serverGone)
        return;
    const auto named = [&](const ImportSession::RecipeLink &link, const QString &what) {
        return ImportSession::MessageAt(input, link.SourceLine,
            QStringLiteral("Rezept \"%1\": Die Zutat \"%2\" %3").arg(link.Title, link.Text, what));
    };
    qsizetype done = 0;
    try {
        if (!m_batch) {
            m_batch = importing::WhileLocked(
                [this] { return std::make_unique<dao::Transaction>(m_db); });
            m_session.Batch = {};
            m_session.Batch.Held = true;
            m_batchTimer.start();
        }
        // The lines must be written before they are linked.
        if (m_session.WriteWaitingLines)
            m_session.WriteWaitingLines(std::numeric_limits<qint32>::max());
        for (; done < links.size(); ++done) {
            const ImportSession::RecipeLink &link = links[done];
            qint32 used = m_session.Lookup().FindRecipeByFingerprint(link.FP1, link.FP2);
            // Another version of that recipe (a newer one of the file was skipped as its
            // duplicate): the line uses the one stored.
            if (used == 0) {
                auto rs = m_db.OpenRecordset(
                    QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE Fingerprint2=%1 AND "
                                   "(FlagDeleted=0 OR FlagDeleted IS NULL) ORDER BY ID")
                        .arg(link.FP2),
                    dao::dbOpenForwardOnly, dao::dbReadOnly);
                used = rs->EOF() ? 0 : rs->Fields(0).Value().toInt();
            }
            if (used == 0) {
                m_result.Messages.append(named(link,
                    QStringLiteral("verweist auf ein Rezept, das weder in der Datei noch in der "
                                   "Datenbank steht; sie wurde als Text ohne Verweis "
                                   "übernommen.")));
                continue;
            }
            m_db.Execute(QStringLiteral("UPDATE T_REZ_ZUTAT SET ZutRezept=True, ZutBLSID=%1 "
                                        "WHERE ID=%2 AND [No]=%3")
                             .arg(used)
                             .arg(link.RecipeID)
                             .arg(link.No),
                dao::dbFailOnError);
        }
    } catch (const std::exception &e) {
        if (serverAway())
            return;
        for (; done < links.size(); ++done)
            m_result.Messages.append(named(links[done],
                QStringLiteral("konnte nicht mit ihrem Rezept verknüpft werden und bleibt Text: ")
                    + QString::fromUtf8(e.what())));
    }
}

bool ImportRun::beginBatch(const RecipeName &recipe)
{
    if (m_batch)
        return true;
    try {
        // Another program's lock (its import, a backup) is waited for, however long it lasts
        // within reason: one wait of the database layer is only a few seconds.
        m_batch
            = importing::WhileLocked([this] { return std::make_unique<dao::Transaction>(m_db); });
    } catch (const std::exception &e) {
        if (afterFailure(recipe))
            return false;
        // No lock, no save (a full or locked database): the recipe is named and the run goes
        // on, so every later recipe is stored or named too.
        ++m_result.Failed;
        m_result.Messages.append(notStored(nameOf(recipe), QString::fromUtf8(e.what())));
        return false;
    }
    m_session.Batch = {};
    m_session.Batch.Held = true;
    m_batchTimer.start();
    return true;
}

bool ImportRun::checkDuplicate(const RecipeName &recipe)
{
    try {
        DuplicateAsker ask;
        if (m_hooks.AskDuplicate)
            ask = [this](const DuplicateQuestion &q) {
                commitBatch(); // nothing waits uncommitted while the user thinks
                return m_hooks.AskDuplicate(q);
            };
        if (!m_duplicates)
            m_duplicates = std::make_unique<DuplicateLookup>(m_db);
        CheckTitle(m_session, m_db, ask, m_duplicates.get());
    } catch (const std::exception &e) {
        if (afterFailure(recipe))
            return false;
        ++m_result.Failed;
        m_result.Messages.append(notStored(nameOf(recipe),
            QStringLiteral("Doppelprüfung fehlgeschlagen: %1").arg(QString::fromUtf8(e.what()))));
        // A check that lost the batch's transaction (lines that could not be written) ends the
        // batch: no later recipe is written outside one.
        if (m_batch && m_db.TransactionLevel() == 0)
            commitBatch();
        return false;
    }
    return true;
}

void ImportRun::reportSkipped(const ImportedRecipe &rec, const RecipeName &recipe)
{
    ++m_result.Skipped;
    // Every skipped recipe is named with the stored one it duplicates.
    const QString text = m_session.MessageAt(rec.SourceLine,
        QStringLiteral("\"%1\" übersprungen: Doppelt zu Rezept %2 \"%3\"")
            .arg(rec.Title)
            .arg(m_session.DuplicateID)
            .arg(m_session.DuplicateTitle));
    // The duplicate of a recipe this batch saved waits for the batch's commit.
    if (m_batch && m_batchIds.contains(m_session.DuplicateID)) {
        m_batchSkipped.append({recipe, text, m_session.DuplicateTitle});
        return;
    }
    tellSkipped(text);
}

void ImportRun::tellSkipped(const QString &text)
{
    m_result.Messages.append(text);
    // Unattended, in the error log too.
    if (m_session.AutoImport)
        WriteErrorLog({0, text, QStringLiteral("Import")});
}

void ImportRun::saveRecipe(ImportedRecipe &rec, const RecipeName &recipe)
{
    const qint32 bookBefore = m_session.TargetBook;
    const QString saveError = m_hooks.SaveRecipe ? m_hooks.SaveRecipe(m_session, rec)
                                                 : QStringLiteral("kein Speichern");
    // A save that lost the batch's transaction (rolled back by SQLite or by the saver) ends
    // the batch at once: its recipes count as not stored, and no later one is written
    // outside a batch.
    const bool batchLost = m_batch && m_db.TransactionLevel() == 0;
    if (!saveError.isEmpty()) {
        if (afterFailure(recipe))
            return;
        ++m_result.Failed;
        // The saver's own text names the recipe already.
        m_result.Messages.append(saveError.contains(QLatin1String(" nicht gespeichert"))
                ? m_session.MessageAt(rec.SourceLine, saveError)
                : notStored(nameOf(recipe), saveError));
        if (batchLost)
            commitBatch();
        return;
    }
    if (rec.Decision == DuplicateDecision::Replace) {
        ++m_result.Replaced;
        ++m_batchReplaced;
    } else {
        ++m_result.Imported;
        ++m_batchImported;
    }
    m_batchNames.append(recipe);
    // A recipe left out as the twin of a stored one has no id; one an earlier batch of the run
    // stored and this one replaced in place stays the run's when this batch is lost.
    if (rec.ID != 0 && !m_session.StoredByRun.contains(rec.ID)) {
        m_session.StoredByRun.insert(rec.ID);
        m_batchStored.append(rec.ID);
    }
    // Told once the batch is stored, as the line warnings of its recipes.
    if (m_session.KeptBesideID != 0)
        m_session.LateWarnings.append(m_session.MessageAt(rec.SourceLine,
            QStringLiteral("\"%1\" und Rezept %2 \"%3\" aus diesem Import haben denselben "
                           "Fingerabdruck, aber verschiedene Zutaten: Beide wurden importiert.")
                .arg(rec.Title)
                .arg(m_session.KeptBesideID)
                .arg(m_session.KeptBesideTitle)));
    // A recipe replaced in place keeps the id it had before the batch.
    if (rec.Decision != DuplicateDecision::Replace || rec.ReplaceToRecycleBin)
        m_batchIds.insert(rec.ID);
    // The cookbook made for the run is stored at once: it is the active cookbook now.
    if (++m_batchSaves >= kBatchSaves || batchLost || m_batchTimer.elapsed() >= kBatchMs
        || (bookBefore == -1 && m_session.TargetBook != -1))
        commitBatch();
}

bool ImportRun::afterFailure(const RecipeName &recipe)
{
    if (!m_db.IsServer())
        return false;
    const bool gone = serverAway();
    if (gone && !m_restartAt)
        m_restartAt = recipe;
    commitBatch();
    return gone;
}

bool ImportRun::serverAway()
{
    if (m_serverGone)
        return true;
    if (!m_db.IsServer() || m_db.Reconnect())
        return false;
    // A commit that lost its answer waited for the server already.
    if (!m_db.CommitInDoubt()) {
        for (const int wait : dao::kServerRetryMs) {
            ShowStatus(0, 0,
                QStringLiteral("Die Verbindung zum Datenbank-Server ist unterbrochen; Tellaron "
                               "versucht, sie wieder herzustellen …"));
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < wait && !m_session.AbortImport) {
                interaction::DoEvents();
                QThread::msleep(20);
            }
            if (m_db.Reconnect())
                return false;
            if (m_session.AbortImport)
                break;
        }
    }
    // Every later recipe would fail alike: the run stops, and the readers with it.
    m_serverGone = true;
    m_session.AbortImport = true;
    return true;
}

QString ImportRun::stopMessage() const
{
    const qint32 stored = m_result.Imported + m_result.Replaced;
    QString text = QStringLiteral("Import abgebrochen: Die Verbindung zum Datenbank-Server '%1' "
                                  "ist unterbrochen und ließ sich nicht wieder herstellen. ")
                       .arg(m_db.Name());
    text += stored == 1 ? QStringLiteral("1 Rezept dieses Imports ist gespeichert.")
                        : QStringLiteral("%1 Rezepte dieses Imports sind gespeichert.").arg(stored);
    if (m_doubtful > 0)
        text += (m_doubtful == 1 ? QStringLiteral(" Ob das Rezept danach gespeichert ist, ")
                                 : QStringLiteral(" Ob die %1 Rezepte danach gespeichert sind, ")
                                       .arg(m_doubtful))
            + QStringLiteral("ist nicht bekannt: die Verbindung brach ab, als der Server sie "
                             "speicherte.");
    if (m_restartAt)
        text += QStringLiteral(" Bitte importieren Sie, sobald der Server wieder erreichbar ist, "
                               "ab diesem Rezept erneut: %1")
                    .arg(nameOf(*m_restartAt));
    return text;
}

void ImportRun::addHistoryRow(const QString &listedName)
{
    if (m_session.AutoImport)
        return;
    try {
        AddImportHistoryRow(m_db, listedName, Clock::Now());
    } catch (const std::exception &e) {
        m_result.Messages.append(QStringLiteral("%1: Import-Verlauf nicht geschrieben: %2")
                                     .arg(listedName, QString::fromUtf8(e.what())));
    }
}
