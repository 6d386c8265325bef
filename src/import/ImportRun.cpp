#include "import/ImportRun.h"

#include "categories/clBook.h"
#include "common/AppContext.h"
#include "common/RecordHelpers.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/TextHelpers.h"
#include "common/Umlauts.h"
#include "common/clsFile.h"
#include "database/ClFingerprint.h"
#include "database/DatabaseTemplate.h"
#include "database/WorkDatabase.h"
#include "exchange/clsZIP.h"
#include "import/ImportLookup.h"
#include "import/ImportRecipeWriter.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace import {

std::function<void(dao::Database &, dao::Database &, qint16)> &importTransferHook()
{
    static std::function<void(dao::Database &, dao::Database &, qint16)> hook;
    return hook;
}

namespace history {

std::optional<QDateTime> LastImport(dao::Database &db, const QString &fileName)
{
    try {
        // The key column ignores letter case; file names on this system do not.
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT FName,Datum FROM T_REZ_IMPORT WHERE FName=") + dao::SqlQuote(fileName),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext())
            if (rs->Fields(QStringLiteral("FName")).Value().toString() == fileName)
                return rs->Fields(QStringLiteral("Datum")).Value().toDateTime();
    } catch (const dao::Error &) {
    }
    return std::nullopt;
}

void Record(dao::Database &db, const QString &fileName, const QDateTime &date)
{
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT * FROM T_REZ_IMPORT WHERE FName=") + dao::SqlQuote(fileName));
    // One row per name: a file imported again carries the date of its last import.
    if (rs->EOF())
        rs->AddNew();
    else
        rs->Edit();
    if (rs->EditMode() == dao::dbEditAdd)
        rs->Fields(QStringLiteral("FName")).setValue(fileName);
    rs->Fields(QStringLiteral("Datum")).setValue(date);
    rs->Update();
}

QList<Entry> List(dao::Database &db)
{
    QList<Entry> list;
    auto rs = db.OpenRecordset(QStringLiteral("SELECT FName,Datum FROM T_REZ_IMPORT ORDER BY DATUM DESC"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext())
        list.append({rs->Fields(QStringLiteral("FName")).Value().toString(),
            rs->Fields(QStringLiteral("Datum")).Value().toDateTime()});
    return list;
}

qint64 Remove(dao::Database &db, const QString &fileName)
{
    return db.Execute(
        QStringLiteral("DELETE FROM T_REZ_IMPORT WHERE FName=") + dao::SqlQuote(fileName), dao::dbFailOnError);
}

} // namespace history

QString CompletePattern(const QString &pattern)
{
    QString p = pattern;
    const qsizetype dot = p.indexOf(u'.');
    if (dot >= 0) {
        if (p.indexOf(u'*', dot) < 0)
            p += u'*';
    } else {
        if (!p.contains(u'*'))
            p += u'*';
        p += QStringLiteral(".*");
    }
    return p;
}

namespace {

// Recipes saved under one outer transaction before it is committed.
constexpr qsizetype kBatchSize = 500;

} // namespace

ImportRun::ImportRun(dao::Database &workDb, ImportRunOptions options, ImportRunHooks hooks)
    : m_workDb(workDb)
    , m_options(std::move(options))
    , m_hooks(std::move(hooks))
{
}

ImportRun::~ImportRun()
{
    try {
        commitBatch();
    } catch (const std::exception &) {
    }
    m_writer.reset();
    m_session.reset();
    m_lookup.reset();
    if (m_tempDb) {
        m_tempDb->Close();
        m_tempDb.reset();
        QFile::remove(m_tempDBFile);
    }
}

void ImportRun::commitBatch()
{
    std::unique_ptr<dao::Transaction> batch = std::move(m_batch);
    QList<qint32> decisions;
    decisions.swap(m_batchDecisions);
    if (!batch)
        return;
    try {
        batch->Commit();
    } catch (const std::exception &e) {
        // None of the batch's recipes is stored: the counters say so.
        for (const qint32 d : std::as_const(decisions)) {
            if (d == DecisionDuplicates) {
                --m_counters.Dupe;
            } else {
                --m_counters.Imported;
                if (d == DecisionReplace)
                    --m_counters.Replaced;
            }
            ++m_counters.Failed;
        }
        m_messages.append(QStringLiteral("%1 Rezepte nicht gespeichert: %2")
                              .arg(decisions.size())
                              .arg(QString::fromUtf8(e.what())));
        if (m_hooks.countersChanged)
            m_hooks.countersChanged();
        throw;
    }
}

void ImportRun::events()
{
    if (m_hooks.doEvents)
        m_hooks.doEvents();
    if (m_session)
        m_session->AbortImport = AbortImport;
}

void ImportRun::count(qint32 ImportCounters::*counter)
{
    ++(m_counters.*counter);
    if (m_hooks.countersChanged)
        m_hooks.countersChanged();
}

void ImportRun::Prepare(dao::Database &importDb)
{
    m_db = &importDb;
    m_lookup = std::make_unique<DatabaseImportLookup>(importDb);
    m_session = std::make_unique<ImportSession>(*m_lookup, m_options.Reading);
    m_session->AutoImport = m_options.AutoImport;
    m_session->TempDBMode = m_tempDBMode;
    m_session->IsEnglish = GetLanguageDesc(qint16(m_options.Reading.Language), 1) == u"E";
    m_session->DupeMode = m_options.DupeMode;
    m_session->AskDupe = m_options.AskDupe;
    m_session->TargetBook = m_options.TargetBook;
    m_session->BeginRun();
    m_importDate = m_session->ImportDate;
    m_writer = std::make_unique<TableRecipeWriter>(importDb);
    m_rowsIdCeiling = 0;
    for (const char *maximum : {"MAX(ID) FROM T_REZ_ZUTAT", "MAX(ID) FROM T_REZ_ANWEIS",
             "MAX(ID) FROM T_REZ_CAT_NDX", "MAX(RezID) FROM T_REZ_KOCHBUCH", "MAX(RezID) FROM T_REZ_GERAET",
             "MAX(ID) FROM T_REZ_KOPF"}) {
        auto rs = importDb.OpenRecordset(QStringLiteral("SELECT ") + QLatin1String(maximum),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF())
            m_rowsIdCeiling = std::max(m_rowsIdCeiling, rs->Fields(0).Value().toInt());
    }
}

void ImportRun::Finish()
{
    try {
        commitBatch();
    } catch (const std::exception &e) {
        if (m_error.isEmpty())
            m_error = QString::fromUtf8(e.what());
    }
    ShowStatus(-1, -1, QString());
    m_writer.reset();
    if (m_session) {
        m_counters.CatKnown = m_session->CatKnownAnzahl;
        m_counters.CatNew = m_session->CatNewAnzahl;
    }
    if (m_hooks.showFile)
        m_hooks.showFile(QString());
    if (m_hooks.showTitle)
        m_hooks.showTitle(QString());
}

bool ImportRun::tempDatabase()
{
    if (m_hooks.showTitle)
        m_hooks.showTitle(LoadResText(2255));
    m_tempDBFile = MakeTempFileName(QStringLiteral("db"));
    if (!database::CreateDatabaseFromTemplate(m_tempDBFile, false, QString(), true, QStringLiteral("Interactive"),
            m_options.TemplateFolder))
        return false;
    m_tempDb = dao::OpenDatabase(m_tempDBFile);
    clBook book;
    book.SetDB(*m_tempDb);
    book.setTitle(m_options.TargetBook == -1 ? m_options.NewBookName : m_options.BookTitle);
    book.setDescription(LoadResText(2256));
    book.Save();
    m_options.TargetBook = book.id();
    return true;
}

void ImportRun::Run(const QStringList &files)
{
    m_error.clear();
    m_tempDBMode = m_options.TotalInteraktiv;
    try {
        if (m_tempDBMode) {
            if (!tempDatabase()) {
                m_error = LoadResText(2255);
                ImportDone = true;
                return;
            }
            Prepare(*m_tempDb);
        } else {
            Prepare(m_workDb);
        }
    } catch (const std::exception &e) {
        m_error = QString::fromUtf8(e.what());
        ImportDone = true;
        return;
    }
    if (m_hooks.showTitle)
        m_hooks.showTitle(LoadResText(2257));
    events();

    runFiles(files);
    Finish();

    if (m_tempDBMode) {
        if (m_error.isEmpty()) {
            const auto &transfer = m_hooks.transfer ? m_hooks.transfer : importTransferHook();
            if (transfer)
                transfer(*m_tempDb, m_workDb, m_options.DupeMode);
            else
                m_error = QStringLiteral("Die Übernahme aus der Zwischendatenbank ist in dieser "
                                         "Version nicht verfügbar; es wurde nichts übernommen.");
        }
        m_writer.reset();
        m_session.reset();
        m_lookup.reset();
        m_db = nullptr;
        m_tempDb->Close();
        m_tempDb.reset();
        QFile::remove(m_tempDBFile);
    }
    ImportDone = true;
}

void ImportRun::runFiles(const QStringList &files)
{
    const qint32 total = qint32(files.size());
    for (qint32 i = 0; i < total && !AbortImport && m_error.isEmpty(); ++i) {
        const QString &entry = files[i];
        if (m_hooks.showTitle)
            m_hooks.showTitle(QString());
        if (m_hooks.progress)
            m_hooks.progress(i + 1, total);
        events();
        if (m_hooks.showFile)
            m_hooks.showFile(entry);
        if (!QFileInfo(entry).isFile()) {
            m_messages.append(QStringLiteral("%1: Datei nicht gefunden, übersprungen").arg(entry));
            continue;
        }

        if (entry.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) {
            clsZIP zip;
            const qint32 members = zip.LoadZIPFile(entry);
            if (members > 0) {
                QTemporaryDir unpacked(AddBackslash(TempBaseFolder()) + QStringLiteral("zipimport-XXXXXX"));
                for (qint32 m = 1; m <= members && !AbortImport && m_error.isEmpty(); ++m) {
                    for (qint32 j = 1; j <= members; ++j)
                        zip.ZIPSelect(j, j == m ? 1 : 0);
                    if (!unpacked.isValid() || zip.Expand(unpacked.path(), false) != 0)
                        continue;
                    const QString path = AddBackslash(unpacked.path()) + zip.ZIPFilename(m);
                    const QString status = QStringLiteral(" (ZIP:%1%2%3: %4)")
                                               .arg(m)
                                               .arg(LoadResText(2260))
                                               .arg(members)
                                               .arg(zip.ZIPFilename(m));
                    if (QFileInfo(path).isFile())
                        readInput(entry, path, status);
                    QFile::remove(path);
                }
                continue;
            }
        }
        readInput(entry, entry, QString());
    }
}

void ImportRun::readInput(const QString &entry, const QString &path, const QString &statusText)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return; // skipped without a history row
    const QByteArray bytes = file.readAll();
    file.close();
    m_currentFile = path == entry ? entry : entry + u'/' + QFileInfo(path).fileName();
    ShowStatus(qint32(bytes.size()), 0,
        LoadResText(2258) + QString::number(bytes.size()) + LoadResText(2259) + statusText);
    try {
        m_session->ReadStream(bytes, m_currentFile,
            [this](ImportedRecipe &rec, const QString &error) { handleRecipe(rec, error); });
        m_messages.append(m_session->FileReport());
    } catch (const std::exception &e) {
        // What was saved stays saved; the file still counts as read.
        m_error = m_currentFile + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
    try {
        commitBatch();
    } catch (const std::exception &e) {
        m_error = m_currentFile + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
    ShowStatus(-1, -1, QString());
    addHistory(entry);
}

void ImportRun::addHistory(const QString &entry)
{
    if (m_options.AutoImport || !m_db)
        return;
    try {
        history::Record(*m_db, entry, Clock::Now());
    } catch (const dao::Error &) {
        // The history is a convenience; the recipes are what counts.
    }
}

void ImportRun::handleRecipe(ImportedRecipe &rec, const QString &error)
{
    if (!error.isEmpty()) {
        m_messages.append(error);
        count(&ImportCounters::Failed);
        return;
    }
    if (AbortImport)
        return;
    if (m_hooks.showTitle)
        m_hooks.showTitle(rec.Title);
    events();
    if (AbortImport)
        return;
    const QString where = m_session->MessageAt(rec.SourceLine, QString());
    try {
        CheckTitle(rec);
    } catch (const std::exception &e) {
        m_messages.append(where + QString::fromUtf8(e.what()));
        count(&ImportCounters::Failed);
        return;
    }
    SaveRez(rec, where);
    m_counters.CatKnown = m_session->CatKnownAnzahl;
    m_counters.CatNew = m_session->CatNewAnzahl;
}

void ImportRun::CheckTitle(ImportedRecipe &rec)
{
    ImportSession &s = *m_session;
    s.TempDBMode = m_tempDBMode;
    s.DupeMode = m_options.DupeMode;
    s.DupeTrash = m_options.DupeTrash;
    // An unattended run asks nothing: the duplicate option decides.
    const bool asking = m_options.AskDupe && !m_options.AutoImport && bool(m_hooks.askDupe);
    s.AskDupe = asking;
    s.AbortImport = AbortImport;
    if (asking)
        commitBatch(); // nothing waits uncommitted while the user thinks
    ::CheckTitle(s, *m_db, m_hooks.askDupe);
    if (asking && !s.AskDupe) // "never again": the option decides the rest of the run
        m_options.AskDupe = false;
    AbortImport = s.AbortImport;
    if (&rec != &s.Rec) { // a record read elsewhere
        rec.Decision = s.Rec.Decision;
        rec.ReplaceIDs = s.Rec.ReplaceIDs;
        rec.ReplaceToRecycleBin = s.Rec.ReplaceToRecycleBin;
        rec.ID = s.Rec.ID;
        rec.Title = s.Rec.Title;
    }
}

void ImportRun::deleteKnown(const QList<qint32> &ids, bool toTrash)
{
    for (const qint32 id : ids) {
        if (toTrash)
            m_db->Execute(QStringLiteral("UPDATE T_REZ_KOPF SET FlagDeleted=-1 WHERE ID=%1").arg(id),
                dao::dbFailOnError);
        else // the rows hanging off the one whose ID the new recipe takes go with the save
            for (const char *table : {"T_REZ_KOPF ID", "T_REZ_ZUTAT ID", "T_REZ_ANWEIS ID", "T_REZ_CAT_NDX ID",
                     "T_REZ_KOCHBUCH RezID", "T_REZ_GERAET RezID"}) {
                const QStringList parts = QString::fromLatin1(table).split(u' ');
                m_db->Execute(QStringLiteral("DELETE FROM %1 WHERE %2=%3").arg(parts[0], parts[1]).arg(id),
                    dao::dbFailOnError);
            }
    }
}

bool ImportRun::SaveRez(ImportedRecipe &rec, const QString &where)
{
    if (rec.Decision == DecisionSkip) {
        count(&ImportCounters::Skipped);
        return false;
    }
    const ImportedRecipe before = rec;
    const qint32 targetBefore = m_options.TargetBook;
    qint32 createdBookHere = 0;
    try {
        if (rec.Fingerprint1 == 0 && rec.Fingerprint2 == 0 && !m_tempDBMode) {
            ClFingerprint fp;
            fp.Initialize();
            rec.Fingerprint1 = fp.FP1();
            rec.Fingerprint2 = fp.FP2();
        } else if (!m_tempDBMode && rec.Decision == DecisionImport) {
            // The same fingerprint exactly: the same recipe in the same version.
            auto rs = m_db->OpenRecordset(
                QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE FlagDeleted=0 AND Fingerprint2=%1 AND Fingerprint1=%2")
                    .arg(rec.Fingerprint2)
                    .arg(rec.Fingerprint1),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            if (!rs->EOF()) {
                const qint32 known = rs->Fields(0).Value().toInt();
                if (m_options.DupeMode == 0) {
                    count(&ImportCounters::FPKill);
                    events();
                    return false;
                }
                if (m_options.DupeMode == 2) {
                    rec.Decision = DecisionDuplicates;
                } else {
                    // Replacing keeps one recipe per fingerprint.
                    rec.Decision = DecisionReplace;
                    rec.ReplaceIDs = {known};
                    rec.ReplaceToRecycleBin = m_options.DupeTrash;
                    if (!rec.ReplaceToRecycleBin)
                        rec.ID = known;
                }
            }
        }

        if (!m_batch)
            m_batch = std::make_unique<dao::Transaction>(*m_db);
        dao::Transaction tx(*m_db);
        qint32 createdBook = 0;
        if (m_options.TargetBook != 0 || rec.Decision == DecisionDuplicates) {
            if (m_options.TargetBook == -1 && rec.Decision != DecisionDuplicates) {
                clBook book;
                book.SetDB(*m_db);
                book.setTitle(m_options.NewBookName);
                book.setDescription(LoadResText(2264));
                book.Save();
                createdBook = book.id();
                m_options.TargetBook = createdBook;
            }
            if (rec.Books.size() < ImportedRecipe::kMaxBooks)
                rec.Books.append(rec.Decision == DecisionDuplicates ? clBook::kDuplicatesBook : m_options.TargetBook);
        }
        if (rec.Decision == DecisionReplace)
            deleteKnown(rec.ReplaceIDs, rec.ReplaceToRecycleBin);
        if (rec.ID == 0)
            rec.ID = GetNextID(*m_db, QStringLiteral("T_REZ_KOPF"), QStringLiteral("ID"));
        const bool oldRowsPossible = rec.ID <= m_rowsIdCeiling;

        if (m_options.BLS && m_hooks.matchIngredient) {
            const bool english = m_session && m_session->IsEnglish;
            for (IngredientRecord &line : rec.Ingredients) {
                if (line.IsTrenner || line.Ingredient.startsWith(u'-') || line.Ingredient.startsWith(u';'))
                    continue;
                qint32 k = m_hooks.matchIngredient(line.Ingredient, english);
                if (k == 0)
                    k = m_hooks.matchIngredient(DigraphsToUmlauts(line.Ingredient, 1, 0), english);
                line.BLSid = QString::number(k);
            }
        }

        RecipeWriteOptions options;
        options.DeleteOldRows = !m_tempDBMode && oldRowsPossible;
        options.Reformat = m_options.Reformat && rec.ImportSource != 6;
        options.DefaultLanguage = m_options.Reading.Language;
        m_writer->Write(rec, options);
        tx.Commit();
        createdBookHere = createdBook;
    } catch (const std::exception &e) {
        // Nothing of the recipe stays, and a Replace keeps the known recipe.
        const QString text = QString::fromUtf8(e.what());
        const qint32 decision = rec.Decision;
        rec = before;
        rec.Decision = decision;
        m_options.TargetBook = targetBefore;
        m_messages.append((where.isEmpty() ? QString() : where) + text);
        count(&ImportCounters::Failed);
        return false;
    }
    switch (rec.Decision) {
    case DecisionReplace:
        ++m_counters.Replaced;
        count(&ImportCounters::Imported);
        break;
    case DecisionDuplicates:
        count(&ImportCounters::Dupe);
        break;
    default:
        count(&ImportCounters::Imported);
        break;
    }
    m_batchDecisions.append(rec.Decision);
    if (createdBookHere != 0 || m_batchDecisions.size() >= kBatchSize) {
        try {
            commitBatch();
        } catch (const std::exception &) {
            m_options.TargetBook = createdBookHere != 0 ? targetBefore : m_options.TargetBook;
            return false;
        }
    }
    // The cookbook made for the run is the active one once a recipe is stored in it.
    if (createdBookHere != 0 && m_db == database::WorkDatabase())
        ActiveCookbook().LoadByID(createdBookHere);
    return true;
}

} // namespace import
