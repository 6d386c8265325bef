#include "exchange/TransferRun.h"

#include "addresses/ClAddress.h"
#include "categories/ClCategory.h"
#include "categories/clBook.h"
#include "common/DataChanges.h"
#include "common/ErrorHandler.h"
#include "common/IdLists.h"
#include "common/RecordHelpers.h"
#include "common/ResText.h"
#include "common/TextHelpers.h"
#include "common/Umlauts.h"
#include "common/UserRights.h"
#include "common/ZipPacking.h"
#include "database/IdMarks.h"
#include "database/WorkDatabase.h"
#include "exchange/ForeignRecipeImport.h"
#include "lexicon/clTool.h"
#include "literature/clLiteratur.h"
#include "menus/ClMenu.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/dao/Transaction.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClRecipe.h"
#include "recipes/ClUnit.h"
#include "recipes/RecipeReads.h"
#include "recipes/RecordValues.h"
#include "recipes/clsRecipeUnit.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cmath>
#include <optional>

namespace exchange {

namespace {

// A lookup whose failure only leaves a decision open: logged, and the run goes on.
template<typename F> void ignoringErrors(const QString &what, F &&step)
{
    try {
        step();
    } catch (const dao::Error &e) {
        WriteErrorLog({e.number(), e.description(), QStringLiteral("FrmDBTransfer.") + what});
    }
}

QString upper(const QString &text)
{
    return text.toUpper();
}

QDate dayOf(const QVariant &value)
{
    return value.toDateTime().date();
}

// Releases an item's in-progress mark however the write ends.
struct InProgressMark {
    explicit InProgressMark(TransferItem &entry)
        : m_item(entry)
    {
        m_item.InProgress = true;
    }
    ~InProgressMark() { m_item.InProgress = false; }
    TransferItem &m_item;
};

} // namespace

QString TransferActionText(TransferAction action)
{
    switch (action) {
    case TransferAction::Replace:
        return LoadResText(3861);
    case TransferAction::IgnoreOlder:
        return LoadResText(3862);
    case TransferAction::IntoDuplicates:
        return LoadResText(3863);
    case TransferAction::IgnoreIdentical:
        return LoadResText(3864);
    case TransferAction::StoreNew:
        return LoadResText(3865);
    case TransferAction::StoreNewFingerprint:
        return QStringLiteral("Neu/Neuer Fingerprint");
    }
    return QString();
}

TransferItem::TransferItem() = default;
TransferItem::~TransferItem() = default;
TransferItem::TransferItem(TransferItem &&) noexcept = default;
TransferItem &TransferItem::operator=(TransferItem &&) noexcept = default;

TransferRun::TransferRun(dao::Database &source, dao::Database &target, TransferView *view)
    : m_source(source)
    , m_target(target)
    , m_view(view ? view : &m_quietView)
{
}

TransferRun::~TransferRun() = default;

bool TransferRun::IsWorkDatabase(dao::Database &db)
{
    dao::Database *work = database::WorkDatabase();
    if (!work)
        return false;
    if (work == &db)
        return true;
    // Two spellings of one file are one database; a server name compares as it stands.
    const QString a = QFileInfo(work->Name()).canonicalFilePath();
    const QString b = QFileInfo(db.Name()).canonicalFilePath();
    if (!a.isEmpty() || !b.isEmpty())
        return a == b;
    return work->Name() == db.Name();
}

QString TransferRun::databaseLabel(dao::Database &db) const
{
    if (IsWorkDatabase(db))
        return LoadResText(3830) + db.Name() + QStringLiteral(")");
    return db.Name();
}

void TransferRun::step(qint32 count)
{
    m_progress = count;
    m_view->Step(count);
}

// ---- the run ----

void TransferRun::Prepare(const TransferParameters &parameters)
{
    m_p = parameters;
    m_hasIdMarks = database::HasIdMarks(m_target);
    // An empty target keeps the source's ids; errors reading the count count as not empty.
    m_targetEmpty = false;
    ignoringErrors(QStringLiteral("TargetEmpty"), [&] {
        auto rs = m_target.OpenRecordset(QStringLiteral("SELECT COUNT(ID) FROM T_REZ_KOPF"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        m_targetEmpty = rs->EOF() || recipes::IntOf(rs->Fields(0).Value()) < 1;
    });
}

TransferResult TransferRun::Start(const TransferParameters &parameters)
{
    TransferResult result;
    m_cancel = false;
    m_go = true;
    try {
        Prepare(parameters);
        run(result);
    } catch (const dao::Error &e) {
        result.Error = e.description();
        WriteErrorLog({e.number(), e.description(), QStringLiteral("FrmDBTransfer.Start")});
    } catch (const std::exception &e) {
        result.Error = QString::fromLocal8Bit(e.what());
        WriteErrorLog({0, result.Error, QStringLiteral("FrmDBTransfer.Start")});
    }
    // Recipes of a transaction that was rolled back are not in the target.
    m_pendingWrites.clear();
    m_writeDepth = 0;
    m_view->SetBusy(false);
    result.RunStart = m_runStart;
    result.WrittenRecipes = m_written;
    result.Cancelled = m_cancel;
    result.ReviewDeclined = !m_go;
    result.SkippedUtensilLinks = m_skippedTools;
    result.Notes = m_notes;
    m_recipes.clear();
    if (!result.Error.isEmpty()) {
        m_view->HideWindow();
        endMessage(result);
    }
    return result;
}

void TransferRun::run(TransferResult &result)
{
    m_view->ShowDatabases(databaseLabel(m_source), databaseLabel(m_target));
    m_recipes.clear();
    m_menus.clear();
    m_categoryMap.clear();
    m_bookMap.clear();
    m_toolMap.clear();
    m_addressMap.clear();
    m_literatureMap.clear();
    m_yieldUnitMap.clear();
    m_unitMap.clear();
    m_unitsAdded = false;
    m_written.clear();
    m_replacedMenus.clear();
    m_skippedTools = 0;
    m_notes.clear();

    m_sourceIds.clear();
    m_recipeIndex.clear();
    m_indexedEntries = 0;
    qint32 rows = 0;
    if (UseOrgList) {
        rows = qint32(OrgList.size());
    } else if (OrgSet && m_p.Modus == 0) {
        // Only the ids are kept: the rows are read once, and need not be scrollable.
        ignoringErrors(QStringLiteral("OrgSet"), [&] {
            for (; !OrgSet->EOF(); OrgSet->MoveNext())
                m_sourceIds.push_back(recipes::IntOf(OrgSet->Fields(QStringLiteral("ID")).Value()));
        });
        rows = qint32(m_sourceIds.size());
    } else if (OrgSet) {
        ignoringErrors(QStringLiteral("OrgSet"), [&] {
            if (!OrgSet->EOF()) {
                OrgSet->MoveLast();
                rows = qint32(OrgSet->RecordCount());
                OrgSet->MoveFirst();
            }
        });
    }
    if (rows == 0 && m_p.MenuList.trimmed().isEmpty()) {
        closeTargetUnlessWork();
        result.NothingToTransfer = true;
        m_view->HideWindow();
        interaction::MsgBox(LoadResText(3829));
        return;
    }
    m_rowCount = rows;
    m_view->StartPhase(rows);
    m_view->SetBusy(true);
    m_view->ShowInfo(LoadResText(3832));
    m_view->ShowWindow();
    m_runStart = Clock::Now();
    if (m_p.Modus != 0 && m_p.Modus != 1)
        throw dao::Error(0, QStringLiteral("Unbekannte Art der Quelldatenbank: %1").arg(m_p.Modus));

    analyseRecipes();
    if (m_p.FlagMenuMode)
        collectAndAnalyseMenus(result);
    m_view->SetBusy(false);

    if (m_p.FlagInteraktiv && !m_cancel)
        m_go = m_view->Review(m_recipes);
    keepStoredRecipesWithoutTheRight();
    writeRecipes(result);
    m_view->ShowInfo(QString());
    if (OrgSet && !UseOrgList)
        OrgSet->Close();
    writeMenus(result);
    addToNewMenu(result);
    m_view->ShowInfo(QStringLiteral("Speicher wird freigegeben. Dies kann eine Weile dauern!"));
    for (TransferItem &item : m_recipes) {
        item.Recipe.reset();
        item.Loaded = false;
    }
    m_sourceUnits.reset();
    m_view->ShowInfo(QString());
    if (m_p.FlagTransferImportList && !m_written.isEmpty())
        ignoringErrors(QStringLiteral("ImportList"), [&] { copyImportHistory(); });
    finish(result);
}

// A user without the right to change recipes replaces none of the work database's: the version
// brought in is stored beside it, in the duplicates cookbook, and the user is told.
void TransferRun::keepStoredRecipesWithoutTheRight()
{
    if (m_targetEmpty || !IsWorkDatabase(m_target) || hasRight(rights::ChangeRecipes))
        return;
    qint32 kept = 0;
    for (TransferItem &item : m_recipes)
        if (item.Action == TransferAction::Replace) {
            item.Action = TransferAction::IntoDuplicates;
            ++kept;
        }
    if (kept > 0)
        m_notes << QStringLiteral("%1 vorhandene Rezepte wurden nicht ersetzt, da Ihnen das Recht "
                                  "\"Rezepte verändern\" fehlt; die übertragenen stehen im "
                                  "Duplikate-Kochbuch.")
                       .arg(kept);
}

void TransferRun::analyseRecipes()
{
    // Mode 0 takes the ids of the list or of the rows read when sizing; mode 1 the rows.
    const bool byId = UseOrgList || m_p.Modus == 0;
    const qint32 rows = UseOrgList ? qint32(OrgList.size()) : qint32(m_sourceIds.size());
    qint32 i = 0;
    // Room for every row at once: growing in fixed steps moved the whole table again at each
    // step, which at a hundred thousand recipes took longer than the analysis itself.
    m_recipes.reserve(size_t(std::max(m_rowCount, 0)));
    for (;;) {
        if (byId ? i >= rows : (!OrgSet || OrgSet->EOF()))
            break;
        ++i;
        step(i);
        if (m_cancel)
            break;
        TransferItem item;
        if (m_p.Modus == 1) {
            FindRecipeByTitle(*OrgSet, item);
        } else {
            const qint32 id
                = UseOrgList ? OrgList.at(i - 1).mid(1).toInt() : m_sourceIds[size_t(i - 1)];
            FindDuplicateRecipe(item, id);
        }
        m_recipes.push_back(std::move(item));
        if (!byId)
            OrgSet->MoveNext();
    }
    m_recipes.shrink_to_fit();
    m_sourceIds = std::vector<qint32>();
}

void TransferRun::collectAndAnalyseMenus(TransferResult &result)
{
    m_view->ShowInfo(LoadResText(3832) + LoadResText(3833));
    step(m_progress);
    QList<qint32> ids;
    const QString given = m_p.MenuList.trimmed();
    if (!given.isEmpty() && given.section(u',', 0, 0).trimmed().toInt() != 0) {
        if (!ParseIdList(given, ids))
            throw dao::Error(
                dao::errInvalidArgument, QStringLiteral("Ungültige Menünummern: ") + m_p.MenuList);
    } else if (m_p.NewMenuID == 0) {
        ClMenu finder;
        for (size_t i = 0; i < m_recipes.size(); ++i) {
            step(qint32(i + 1));
            if (m_recipes[i].SourceID < 1)
                continue;
            QList<qint32> found;
            ParseIdList(finder.SearchMenuForRecipeID(m_recipes[i].SourceID, &m_source), found);
            for (qint32 id : found)
                if (id > 0 && !ids.contains(id))
                    ids.append(id);
        }
    }
    for (qint32 id : ids) {
        TransferItem item;
        AnalyseMenu(item, id);
        if (item.Menu)
            m_menus.push_back(std::move(item));
    }
    result.AnalysedMenus = qint32(m_menus.size());
}

void TransferRun::writeRecipes(TransferResult &)
{
    m_view->StartPhase(qint32(m_recipes.size()));
    step(0);
    if (!m_go || m_cancel)
        return;
    m_view->ShowInfo(LoadResText(3834));
    // One write-ahead log between copies for the whole run; each recipe still commits alone.
    m_target.SetBulkWriting(true);
    struct BulkOff {
        dao::Database &db;
        ~BulkOff()
        {
            try {
                db.SetBulkWriting(false);
            } catch (const std::exception &e) {
                WriteErrorLog(
                    {0, QString::fromLocal8Bit(e.what()), QStringLiteral("FrmDBTransfer")});
            }
        }
    } bulkOff {m_target};
    if (m_p.Modus == 1) {
        writeForeignRecipes();
    } else {
        // Each recipe is its own transaction, nested in a batch: a commit per recipe wrote the
        // pages every recipe shares (index leaves, the tables' last pages) into the log again
        // and again. A failing recipe rolls back only its own part; what was written before
        // it stays written.
        constexpr size_t batchSize = 200;
        m_reads = std::make_unique<recipes::TypedRecipeReads>();
        struct ReadsEnd {
            std::unique_ptr<recipes::TypedRecipeReads> &reads;
            ~ReadsEnd() { reads.reset(); }
        } readsEnd {m_reads};
        std::optional<dao::Transaction> batch;
        qsizetype committed = m_written.size();
        const auto commitBatch = [&] {
            if (!batch)
                return;
            try {
                batch->Commit();
            } catch (...) {
                m_written.resize(committed); // not in the target
                batch.reset();
                throw;
            }
            batch.reset();
            committed = m_written.size();
        };
        try {
            for (size_t i = 0; i < m_recipes.size(); ++i) {
                step(qint32(i + 1));
                if (m_cancel)
                    break;
                if (batch && i % batchSize == 0)
                    commitBatch();
                TransferItem &item = m_recipes[i];
                if (item.Action != TransferAction::IgnoreOlder
                    && item.Action != TransferAction::IgnoreIdentical) {
                    if (!batch)
                        batch.emplace(m_target);
                    TransferRecipe(item);
                }
                item.Recipe.reset();
                item.Loaded = false;
            }
        } catch (...) {
            commitBatch();
            throw;
        }
        commitBatch();
    }
    m_view->ShowInfo(LoadResText(3836));
    // Units the run added are seen by the rest of the program; the table keeps its order, the
    // new units come last.
    if (m_unitsAdded && IsWorkDatabase(m_target) && GlobalUnits()) {
        const bool writable = GlobalUnits()->Writable();
        SetGlobalUnits(nullptr);
        SetGlobalUnits(std::make_unique<ClUnit>());
        GlobalUnits()->Count();
        GlobalUnits()->SetRW(writable);
        NoteListedDataChanged(ListedData::Units);
    }
    // Yield units the run added are seen by the rest of the program.
    if (IsWorkDatabase(m_target) && GlobalRecipeUnits()) {
        auto units = std::make_unique<clsRecipeUnit>();
        units->Init(m_target, false);
        SetGlobalRecipeUnits(std::move(units));
    }
}

void TransferRun::writeMenus(TransferResult &result)
{
    if (m_menus.empty() || !m_go || m_p.NewMenuID != 0 || m_cancel)
        return;
    m_view->ShowInfo(LoadResText(3838));
    m_view->StartPhase(qint32(m_menus.size()));
    step(0);
    for (size_t i = 0; i < m_menus.size(); ++i) {
        step(qint32(i + 1));
        if (m_cancel)
            break;
        TransferItem &item = m_menus[i];
        if (item.Action == TransferAction::IgnoreOlder
            || item.Action == TransferAction::IgnoreIdentical)
            continue;
        TransferMenu(item);
        result.WrittenMenus.append(item.TargetID);
    }
    if (m_p.ShowResult && !result.WrittenMenus.isEmpty() && IsWorkDatabase(m_target))
        m_view->MenusChanged();
}

void TransferRun::addToNewMenu(TransferResult &)
{
    if (m_written.isEmpty() || m_p.NewMenuID == 0)
        return;
    m_view->ShowInfo(LoadResText(3843));
    ignoringErrors(QStringLiteral("NewMenuID"), [&] {
        const qint32 menu = m_p.NewMenuID;
        qint32 last = 0;
        {
            auto rs = m_target.OpenRecordset(
                QStringLiteral("SELECT MAX(GangNr) FROM T_MENU_GANG WHERE MenuID=%1").arg(menu),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            if (!rs->EOF())
                last = recipes::IntOf(rs->Fields(0).Value());
        }
        m_view->StartPhase(qint32(m_written.size()));
        dao::Transaction transaction(m_target);
        auto courses = m_target.OpenRecordset(
            QStringLiteral("SELECT * FROM T_MENU_GANG WHERE MenuID=%1").arg(menu),
            dao::dbOpenDynaset);
        qint32 n = 0;
        for (qint32 id : m_written) {
            QString title;
            qint32 yield = 0;
            auto rs = m_target.OpenRecordset(
                QStringLiteral("SELECT RezTitle,RezYield FROM T_REZ_KOPF WHERE ID=%1").arg(id),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            if (!rs->EOF()) {
                title = recipes::TextOf(rs->Fields(0).Value());
                yield = recipes::IntOf(rs->Fields(1).Value());
            }
            ++n;
            courses->AddNew();
            courses->Fields(QStringLiteral("MenuID")).setValue(menu);
            courses->Fields(QStringLiteral("RezID")).setValue(id);
            courses->Fields(QStringLiteral("GangNr")).setValue(last + n);
            courses->Fields(QStringLiteral("TitelAlternativ")).setValue(title);
            courses->Fields(QStringLiteral("Yield")).setValue(yield);
            courses->Fields(QStringLiteral("GangDesc")).setValue(QStringLiteral(" "));
            courses->Fields(QStringLiteral("DrinkDesc")).setValue(QStringLiteral(" "));
            courses->Fields(QStringLiteral("WeinID")).setValue(0);
            courses->Update();
            step(n);
        }
        transaction.Commit();
    });
}

void TransferRun::copyImportHistory()
{
    // Only the files the target does not list yet: a row per file name.
    QSet<QString> known;
    {
        auto rs = m_target.OpenRecordset(QStringLiteral("SELECT FName FROM T_REZ_IMPORT"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext())
            known.insert(recipes::TextOf(rs->Fields(0).Value()).toUpper());
    }
    auto from = m_source.OpenRecordset(
        QStringLiteral("SELECT * FROM T_REZ_IMPORT"), dao::dbOpenForwardOnly, dao::dbReadOnly);
    dao::Transaction transaction(m_target);
    auto into = m_target.OpenRecordset(
        QStringLiteral("T_REZ_IMPORT"), dao::dbOpenDynaset, dao::dbAppendOnly);
    for (; !from->EOF(); from->MoveNext()) {
        const QString name = recipes::TextOf(from->Fields(QStringLiteral("FName")).Value());
        if (name.isEmpty() || known.contains(name.toUpper()))
            continue;
        known.insert(name.toUpper());
        into->AddNew();
        into->Fields(QStringLiteral("FName")).setValue(name);
        into->Fields(QStringLiteral("Datum"))
            .setValue(from->Fields(QStringLiteral("Datum")).Value());
        into->Update();
    }
    transaction.Commit();
}

void TransferRun::closeTargetUnlessWork()
{
    if (!IsWorkDatabase(m_target) && m_target.IsOpen())
        m_target.Close();
}

void TransferRun::finish(TransferResult &result)
{
    if (m_menus.empty() && m_written.isEmpty()) {
        closeTargetUnlessWork();
        m_view->HideWindow();
        if (m_cancel)
            endMessage(result);
        else {
            result.NothingToTransfer = true;
            interaction::MsgBox(LoadResText(3829));
        }
        return;
    }
    if (m_p.ShowResult && !m_written.isEmpty() && !m_p.WPMode) {
        // Always the recipes written, whatever import date they brought along.
        const QString ids = orderedByTitle(m_written);
        m_view->HideWindow();
        m_view->ShowResult(ids);
    } else if (!IsWorkDatabase(m_target)) {
        m_view->HideWindow();
        const QString file = m_target.Name();
        m_target.Close();
        if (m_p.ZIPFlag)
            ZipFiles(file, m_p.ZIPKillFlag ? 1 : 0);
    }
    m_view->HideWindow();
    endMessage(result);
}

void TransferRun::endMessage(TransferResult &result)
{
    QStringList lines;
    if (!result.Error.isEmpty()) {
        lines << QStringLiteral("Der Transfer wurde wegen eines Fehlers beendet:") << result.Error;
    } else if (m_cancel || !m_go) {
        // Also a review left with "Abbruch": nothing was written.
        lines << QStringLiteral("Der Transfer wurde abgebrochen.");
    } else {
        lines << LoadResText(3840);
    }
    if (!result.Error.isEmpty() || m_cancel || !m_go)
        lines << QStringLiteral("Übertragen wurden %1 Rezepte und %2 Menüs.")
                     .arg(m_written.size())
                     .arg(result.WrittenMenus.size());
    if (m_skippedTools > 0)
        lines << QStringLiteral("%1 Verweise auf Utensilien wurden nicht übertragen "
                                "(das Utensil fehlt in der Quelldatenbank).")
                     .arg(m_skippedTools);
    lines << m_notes;
    if (m_p.DeferEndMessage) {
        result.EndMessage = lines.join(u'\n');
        return;
    }
    interaction::MsgBox(lines.join(u'\n'),
        result.Error.isEmpty() ? interaction::vbInformation : interaction::vbCritical);
}

QString TransferRun::orderedByTitle(const QList<qint32> &ids)
{
    QStringList out;
    ignoringErrors(QStringLiteral("LoadRecipeList"), [&] {
        // The ids go in as an id set: a list of a hundred thousand made a statement text of
        // its own size, translated and parsed at length.
        m_target.FillIdSet(QStringLiteral("TransferredRecipes"), ids);
        auto rs = m_target.OpenRecordset(QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE ID IN "
                                                        "(SELECT ID FROM TransferredRecipes) "
                                                        "ORDER BY RezTitle"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext())
            out << QString::number(recipes::IntOf(rs->Fields(0).Value()));
    });
    return out.isEmpty() ? JoinIds(ids) : out.join(u',');
}

// ---- recipes: the analysis ----

void TransferRun::FindDuplicateRecipe(TransferItem &item, qint32 sourceId)
{
    item = TransferItem();
    item.SourceID = sourceId;
    // The decision needs the title, the parent and the fingerprints only; the recipe itself is
    // read when it is written.
    bool loaded = false;
    ignoringErrors(QStringLiteral("FindDuplicateRecipe"), [&] {
        auto rs = m_source.OpenRecordset(
            QStringLiteral("SELECT ID,RezTitle,RezParent,Fingerprint1,Fingerprint2 FROM "
                           "T_REZ_KOPF WHERE ID=%1")
                .arg(sourceId),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (rs->EOF())
            return;
        item.SourceTitle = recipes::TextOf(rs->Fields(1).Value());
        const qint32 parent = recipes::IntOf(rs->Fields(2).Value());
        item.ParentID = parent == sourceId ? 0 : parent;
        const qint32 fp1 = recipes::IntOf(rs->Fields(3).Value());
        const qint32 fp2 = recipes::IntOf(rs->Fields(4).Value());
        if (fp1 != 0 && fp2 != 0)
            item.SourceFingerprint.SetFPBin(fp1, fp2);
        loaded = true;
    });
    if (!loaded) {
        const qint32 id = item.SourceID;
        item = TransferItem();
        item.SourceID = id;
        return;
    }
    if (m_targetEmpty) {
        item.Status = -1;
        item.Action = TransferAction::StoreNew;
        item.TargetID = item.SourceID;
        return;
    }
    const qint32 fp1 = item.SourceFingerprint.isSet() ? item.SourceFingerprint.FP1() : 0;
    const qint32 fp2 = item.SourceFingerprint.isSet() ? item.SourceFingerprint.FP2() : 0;
    const auto compareFirst = [&](const QString &where) {
        auto rs = m_target.OpenRecordset(
            QStringLiteral("SELECT ID,RezTitle,Fingerprint1,Fingerprint2 FROM T_REZ_KOPF WHERE ")
                + where + QStringLiteral(" ORDER BY ID"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF())
            CompareRecipeFingerprints(recipes::IntOf(rs->Fields(0).Value()),
                recipes::TextOf(rs->Fields(1).Value()), recipes::IntOf(rs->Fields(2).Value()),
                recipes::IntOf(rs->Fields(3).Value()), item);
    };
    if (fp1 != 0 && fp2 != 0 && !m_p.FlagFPIgnore)
        ignoringErrors(QStringLiteral("FindDuplicateRecipe"),
            [&] { compareFirst(QStringLiteral("Fingerprint2=%1").arg(fp2)); });
    if (item.Status == 0)
        ignoringErrors(QStringLiteral("FindDuplicateRecipe"),
            [&] { compareFirst(QStringLiteral("ID=%1").arg(item.SourceID)); });
    if (item.Status == 0) {
        // The title as typed, with umlauts for digraphs, and with digraphs for umlauts; each
        // compared whole, so quotes and wildcard characters in a title are plain characters.
        const QString t = item.SourceTitle;
        const QString a = DigraphsToUmlauts(t, 1, 0);
        const QString b = SqlSafeText(UmlautsToDigraphs(DigraphsToUmlauts(t, 0, 0), 1, false), 2);
        QStringList forms;
        for (const QString &form : {b, a, t})
            if (!forms.contains(form))
                forms << QStringLiteral("RezTitle=") + dao::SqlQuote(form);
        ignoringErrors(QStringLiteral("FindDuplicateRecipe"),
            [&] { compareFirst(QStringLiteral("(") + forms.join(QStringLiteral(" OR ")) + u')'); });
    }
    if (item.Status == 0) {
        item.Status = -1;
        item.Action = TransferAction::StoreNew;
    }
}

void TransferRun::CompareRecipeFingerprints(
    qint32 id, const QString &title, qint32 fp1, qint32 fp2, TransferItem &item)
{
    const qint32 own1 = item.SourceFingerprint.isSet() ? item.SourceFingerprint.FP1() : 0;
    const qint32 own2 = item.SourceFingerprint.isSet() ? item.SourceFingerprint.FP2() : 0;
    item.Status = 0;
    item.FoundID = id;
    if (fp1 == own1 && fp2 == own2) {
        item.Status = 1;
        item.TargetID = id;
        item.MatchID = id;
        item.TargetTitle = title;
        item.TargetFingerprint = item.SourceFingerprint;
        item.Action
            = m_p.DupeModus == 2 ? TransferAction::IntoDuplicates : TransferAction::IgnoreIdentical;
        return;
    }
    if (fp2 == own2) {
        item.TargetFingerprint = ClFingerprint();
        item.TargetFingerprint.SetFPBin(fp1, fp2);
        item.TargetTitle = title;
        const qint32 c = item.SourceFingerprint.CompareFingerprint(fp1, fp2);
        item.Action = c > 0 ? TransferAction::Replace : TransferAction::IgnoreOlder;
        item.Status = 1;
        item.TargetID = id;
        item.MatchID = id;
        return;
    }
    if (upper(item.SourceTitle) == upper(title)) {
        item.TargetFingerprint = ClFingerprint();
        item.TargetFingerprint.SetFPBin(fp1, fp2);
        item.TargetTitle = title;
        item.TargetID = id;
        item.MatchID = id;
        if (m_p.FlagFPIgnore) {
            item.Status = 1;
            item.Action = m_p.DupeModus == 0 ? TransferAction::IgnoreIdentical
                                             : TransferAction::IntoDuplicates;
        }
    }
}

// ---- recipes: the writing ----

TransferItem *TransferRun::recipeEntry(qint32 sourceId)
{
    // The first entry of that recipe, found through an index: parent links, sub-recipe lines
    // and menu courses ask for every recipe once or more.
    if (m_indexedEntries != m_recipes.size()) {
        m_recipeIndex.clear();
        m_recipeIndex.reserve(qsizetype(m_recipes.size()));
        for (size_t i = 0; i < m_recipes.size(); ++i)
            if (!m_recipeIndex.contains(m_recipes[i].SourceID))
                m_recipeIndex.insert(m_recipes[i].SourceID, qint32(i));
        m_indexedEntries = m_recipes.size();
    }
    const auto found = m_recipeIndex.constFind(sourceId);
    return found == m_recipeIndex.cend() ? nullptr : &m_recipes[size_t(found.value())];
}

std::unique_ptr<ClRecipe> TransferRun::loadSourceRecipe(qint32 sourceId)
{
    if (!m_sourceUnits) {
        auto units = std::make_shared<clsRecipeUnit>();
        units->Init(m_source, false);
        units->setReadOnly(true);
        m_sourceUnits = std::move(units);
    }
    auto recipe = std::make_unique<ClRecipe>();
    recipe->SetDB(m_source, m_sourceUnits);
    recipe->SetAsStored(true);
    // Read-only: released once written, never saved back into the source.
    if (!recipe->LoadByID(sourceId, 1, true))
        return nullptr;
    return recipe;
}

qint32 TransferRun::targetOfReference(qint32 sourceId)
{
    TransferItem *entry = recipeEntry(sourceId);
    if (!entry)
        return 0;
    if (entry->Transferred)
        return entry->TargetID;
    return TransferRecipe(*entry);
}

qint32 TransferRun::TransferRecipe(TransferItem &item)
{
    if (item.Action == TransferAction::IgnoreOlder || item.Action == TransferAction::IgnoreIdentical
        || item.Transferred)
        return item.TargetID;
    // A parent or sub-recipe chain that leads back to a recipe being written: that link is cut.
    if (item.InProgress)
        return 0;
    InProgressMark mark(item);
    struct Depth {
        qint32 &depth;
        ~Depth() { --depth; }
    } depth {++m_writeDepth};
    qint32 writeId = 0;
    qint32 mode = qint32(item.Action);
    if (item.Action == TransferAction::IntoDuplicates) {
        item.TargetID = 0;
    } else if (m_targetEmpty && item.TargetID >= 1) {
        writeId = item.TargetID;
        item.Action = TransferAction::Replace;
        mode = -1;
    } else if (item.Action == TransferAction::Replace) {
        writeId = item.TargetID;
    } else {
        item.TargetID = 0;
    }
    // The recipe is read for its write and released after it, whatever the outcome.
    struct Release {
        TransferItem &entry;
        ~Release()
        {
            entry.Recipe.reset();
            entry.Loaded = false;
        }
    } release {item};
    // While the recipe is read (its lists are read when it is written), through the run's
    // prepared queries when there are any.
    std::optional<recipes::TypedRecipeReads::Use> typedReads;
    if (m_reads)
        typedReads.emplace(*m_reads);
    if (!item.Loaded) {
        item.Recipe = loadSourceRecipe(item.SourceID);
        if (!item.Recipe)
            throw dao::Error(0,
                QStringLiteral("Das Rezept %1 (\"%2\") konnte nicht aus der Quelle gelesen werden.")
                    .arg(item.SourceID)
                    .arg(item.SourceTitle));
        item.Loaded = true;
    }
    ClRecipe &recipe = *item.Recipe;
    if (item.Action == TransferAction::StoreNewFingerprint) {
        recipe.Fingerprint().SerialNew();
        mode = 3;
    }

    // The units of the lines are found (or added) in the target first, outside the recipe's
    // transaction, so a recipe that fails leaves no unit the run's map still names.
    bool unitsDiffer = false;
    for (qint32 i = 1; i <= recipe.IngredCount(); ++i) {
        if (const ClIngredient *line = recipe.Ingredient(i); line && !line->IsTrenner())
            unitsDiffer = unitInTarget(line->EinheitID()) != line->EinheitID() || unitsDiffer;
    }

    // The recipe, its parent and sub-recipes written first, categories, cookbooks and its source
    // are one transaction: a failure leaves none of it in the target.
    dao::Transaction transaction(m_target);
    // An exported recipe without a source names the one the export gave.
    if (!m_p.QuellenFlag.isEmpty() && recipe.SourceText().trimmed().isEmpty())
        recipe.setSourceText(m_p.QuellenFlag);
    const qint32 parent = recipe.rezparent();
    if (parent > 0)
        recipe.setRezparent(targetOfReference(parent));
    for (qint32 i = 1; i <= recipe.IngredCount(); ++i) {
        ClIngredient *line = recipe.Ingredient(i);
        if (line && line->IsRecipeID() >= 1) {
            const qint32 sub = targetOfReference(line->IsRecipeID());
            line->setIsRecipeID(sub);
            if (sub < 1) // the source's id means nothing in the target
                line->setBLSid(QString());
        }
    }
    QList<qint32> categories;
    for (qint32 i = 1; i <= recipe.CatCount(); ++i) {
        const qint32 id = recipe.CatID(i);
        qint32 target = m_categoryMap.value(id, -1);
        if (target < 0) {
            ClCategory category;
            category.SetDB(m_source);
            target = category.LoadByID(id) ? TransferCategories(category) : 0;
        }
        // Two source categories may be one in the target (names cut to the column's size
        // there): the recipe is linked to it once.
        if (!categories.contains(target))
            categories << target;
    }
    QList<qint32> books;
    if (item.Action == TransferAction::IntoDuplicates) {
        books << -2;
    } else if (m_p.KochbuchID > 0) {
        books << m_p.KochbuchID;
    } else {
        for (qint32 i = 1; i <= recipe.BookCount(); ++i) {
            const qint32 id = SaveBook(recipe.BookID(i));
            if (id > 0 && !books.contains(id))
                books << id;
        }
    }
    QList<qint32> tools;
    for (qint32 i = 1; i <= recipe.ToolCount(); ++i) {
        const qint32 source = recipe.ToolID(i);
        const qint32 id = SaveTool(source);
        if (id > 0)
            tools << id;
        else if (source >= 1)
            ++m_skippedTools;
    }
    const qint32 sourcebook = recipe.SourcebookID();
    const qint32 literature = sourcebook >= 1 ? literatureInTarget(sourcebook) : 0;
    const qint32 yieldUnit = yieldUnitInTarget(recipe.YieldUnitIndex());
    // A new recipe's id is taken here, inside its transaction, and never one used before.
    const qint32 newId = writeId < 1 ? database::NextUnusedID(m_target,
                             QStringLiteral("T_REZ_KOPF"), QStringLiteral("ID"), m_hasIdMarks)
                                     : 0;
    const qint32 id = recipe.ImportUpdate(m_target, mode, JoinIds(categories), JoinIds(books),
        JoinIds(tools), literature, yieldUnit, writeId, !m_p.FlagNoPicture, newId);
    if (id == 0)
        throw dao::Error(recipe.LastError(),
            QStringLiteral("Das Rezept \"%1\" konnte nicht gespeichert werden: %2")
                .arg(item.SourceTitle, recipe.LastErrorText()));
    // Lines are written with the source's unit ids; only a recipe whose units the target numbers
    // otherwise is read back and corrected.
    if (unitsDiffer)
        translateLineUnits(id);
    if (writeId == id && m_targetEmpty && m_hasIdMarks) // kept: later new ids go above it
        database::MarkIDUsed(m_target, QStringLiteral("T_REZ_KOPF"), QStringLiteral("ID"), id);
    transaction.Commit();
    item.TargetID = id;
    item.Transferred = true;
    m_pendingWrites.append(id);
    if (m_writeDepth == 1) {
        m_written += m_pendingWrites;
        m_pendingWrites.clear();
    }
    return id;
}

qint32 TransferRun::TransferCategories(const ClCategory &category)
{
    const qint32 sourceId = category.id();
    if (m_categoryMap.contains(sourceId))
        return m_categoryMap.value(sourceId);
    // A parent chain that comes back maps the category at the top level.
    m_categoryMap.insert(sourceId, 0);
    qint32 parentTarget = 0;
    if (category.Parent() > 0 && category.Parent() != sourceId) {
        if (m_categoryMap.contains(category.Parent())) {
            parentTarget = m_categoryMap.value(category.Parent());
        } else if (auto parent = category.ParentObject()) {
            parentTarget = TransferCategories(*parent);
        }
    }
    // The whole name, letter case ignored, among countries or among the other categories, and
    // below the same parent: "Kuchen" of "Eigene Küche" is not the one of "Menüfolge".
    qint32 target = 0;
    {
        auto rs = m_target.OpenRecordset(
            QStringLiteral("SELECT ID,CatParent FROM T_CAT WHERE CatNameD=%1 AND LaenderCode%2 "
                           "ORDER BY ID")
                .arg(dao::SqlQuote(NormalizeCategoryName(category.Description())),
                    category.IsCountry() ? QStringLiteral("<>0") : QStringLiteral("=0")),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF() && target == 0; rs->MoveNext())
            if (recipes::IntOf(rs->Fields(1).Value()) == parentTarget)
                target = recipes::IntOf(rs->Fields(0).Value());
    }
    if (target == 0) {
        ClCategory copy;
        copy.SetDB(m_source);
        if (!copy.LoadByID(sourceId))
            throw dao::Error(0,
                QStringLiteral("Die Kategorie \"%1\" konnte nicht gelesen werden.")
                    .arg(category.Description()));
        target = copy.ImportAsNew(m_target, parentTarget);
        if (target < 1)
            throw dao::Error(0,
                QStringLiteral("Die Kategorie \"%1\" konnte nicht angelegt werden.")
                    .arg(category.Description()));
    }
    m_categoryMap.insert(sourceId, target);
    return target;
}

qint32 TransferRun::SaveBook(qint32 sourceBookId)
{
    if (sourceBookId < 1)
        return 0;
    for (const auto &pair : m_bookMap)
        if (pair.first == sourceBookId)
            return pair.second;
    clBook book;
    book.SetDB(m_source);
    qint32 target = 0;
    if (book.LoadByID(sourceBookId))
        target = book.ImportUpdate(m_target);
    m_bookMap.append({sourceBookId, target});
    return target;
}

qint32 TransferRun::SaveTool(qint32 sourceToolId)
{
    if (sourceToolId < 1)
        return 0;
    for (const auto &pair : m_toolMap)
        if (pair.first == sourceToolId)
            return pair.second;
    // The utensil is found in the target by one of its names, or copied there; a link to a
    // utensil the source does not have is left out and counted.
    clTool tool;
    tool.SetDB(m_source);
    const qint32 target = tool.LoadByID(sourceToolId) ? tool.ImportUpdate(m_target) : 0;
    m_toolMap.append({sourceToolId, target});
    return target;
}

qint32 TransferRun::literatureInTarget(qint32 sourceId)
{
    if (m_literatureMap.contains(sourceId))
        return m_literatureMap.value(sourceId);
    clLiteratur source;
    source.SetDB(m_source);
    qint32 target = 0;
    if (source.Loadr(sourceId)) {
        target = source.ImportUpdate(m_source, m_target, m_addressMap);
        if (target == 0)
            throw dao::Error(0,
                QStringLiteral("Die Quelle \"%1\" konnte nicht übertragen werden: %2")
                    .arg(source.Title(), source.LastError()));
    }
    m_literatureMap.insert(sourceId, target);
    return target;
}

qint32 TransferRun::yieldUnitInTarget(qint32 sourceId)
{
    if (sourceId < 1)
        return 0;
    if (m_yieldUnitMap.contains(sourceId))
        return m_yieldUnitMap.value(sourceId);
    clsRecipeUnit units;
    const qint32 target = units.ImportUpdate(m_source, m_target, sourceId);
    m_yieldUnitMap.insert(sourceId, target);
    return target;
}

namespace {

struct UnitNames {
    QString nameD, shortUK, nameUK;
    bool sameGerman(const UnitNames &other) const
    {
        return nameD.compare(other.nameD, Qt::CaseInsensitive) == 0;
    }
    bool sameEnglish(const UnitNames &other) const
    {
        return shortUK.compare(other.shortUK, Qt::CaseInsensitive) == 0
            && nameUK.compare(other.nameUK, Qt::CaseInsensitive) == 0;
    }
};

UnitNames unitNamesOf(dao::Recordset &rs)
{
    return {recipes::TextOf(rs.Fields(QStringLiteral("UnitNameD")).Value()).trimmed(),
        recipes::TextOf(rs.Fields(QStringLiteral("UnitShortUK")).Value()).trimmed(),
        recipes::TextOf(rs.Fields(QStringLiteral("UnitNameUK")).Value()).trimmed()};
}

} // namespace

// Ingredient lines name their unit by its T_UNIT id, and two databases need not number their
// units alike (a unit the cook added, or one the other database lacks): the unit under the same
// id when one of its names agrees, else the target's unit of the same names; a unit the target
// lacks is added there.
qint32 TransferRun::unitInTarget(qint32 sourceId)
{
    if (sourceId < 1)
        return sourceId;
    if (m_unitMap.contains(sourceId))
        return m_unitMap.value(sourceId);
    qint32 target = sourceId; // a unit the source does not know either stays as it was
    auto from = m_source.OpenRecordset(
        QStringLiteral("SELECT * FROM T_UNIT WHERE ID=%1").arg(sourceId), dao::dbOpenSnapshot);
    if (!from->EOF()) {
        const UnitNames names = unitNamesOf(*from);
        qint32 found = 0;
        auto there = m_target.OpenRecordset(
            QStringLiteral("SELECT ID, UnitNameD, UnitShortUK, UnitNameUK FROM T_UNIT ORDER BY ID"),
            dao::dbOpenSnapshot, dao::dbReadOnly);
        for (; !there->EOF(); there->MoveNext()) {
            const qint32 id = there->Fields(0).Value().toInt();
            const UnitNames other = unitNamesOf(*there);
            // The unit under the same id stays itself when the cook renamed it in one language.
            if (id == sourceId && (other.sameGerman(names) || other.sameEnglish(names))) {
                found = id;
                break;
            }
            if (found == 0 && other.sameGerman(names) && other.sameEnglish(names))
                found = id;
        }
        there->Close();
        if (found == 0) {
            found = GetNextID(m_target, QStringLiteral("T_UNIT"), QStringLiteral("ID"));
            auto into = m_target.OpenRecordset(
                QStringLiteral("SELECT * FROM T_UNIT WHERE ID=0"), dao::dbOpenDynaset);
            const std::vector<CopyFailure> failures = CopyRecords(
                *from, *into, false, QStringLiteral("ID"), found, QString(), QVariant());
            into->Close();
            if (!failures.empty())
                throw dao::Error(failures.front().number,
                    QStringLiteral("Die Einheit \"%1\" konnte nicht übertragen werden: %2")
                        .arg(names.nameD, failures.front().description));
            m_unitsAdded = true;
        }
        target = found;
    }
    from->Close();
    m_unitMap.insert(sourceId, target);
    return target;
}

void TransferRun::translateLineUnits(qint32 targetRecipeId)
{
    QList<QPair<qint32, qint32>> changes; // line number, target unit
    {
        auto rs = m_target.OpenRecordset(
            QStringLiteral("SELECT [No], ZutEinh FROM T_REZ_ZUTAT WHERE ID=%1 AND ZutEinh>0")
                .arg(targetRecipeId),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            const qint32 unit = rs->Fields(1).Value().toInt();
            const qint32 target = m_unitMap.value(unit, unit);
            if (target != unit)
                changes.append({rs->Fields(0).Value().toInt(), target});
        }
    }
    for (const auto &[no, unit] : std::as_const(changes))
        m_target.Execute(QStringLiteral("UPDATE T_REZ_ZUTAT SET ZutEinh=%1 WHERE ID=%2 AND [No]=%3")
                             .arg(unit)
                             .arg(targetRecipeId)
                             .arg(no));
}

// ---- menus ----

void TransferRun::AnalyseMenu(TransferItem &item, qint32 menuId)
{
    item = TransferItem();
    item.SourceID = menuId;
    if (m_targetEmpty) {
        item.Status = -1;
        item.TargetID = menuId;
        item.Action = TransferAction::StoreNew;
    }
    auto menu = std::make_unique<ClMenu>();
    menu->SetDB(m_source);
    if (!menu->Loadr(menuId))
        return;
    menu->setROMode(true);
    item.SourceTitle = menu->Title();
    const QDate day = menu->MenuDate().date();
    if (item.Status == 0) {
        if (m_p.WPMode) {
            item.Action = TransferAction::StoreNew;
            ClMenu target;
            target.SetDB(m_target);
            const qint32 plan = target.WPDupeCheck(menu->MenuDate());
            if (plan != 0) {
                item.Action = TransferAction::Replace;
                item.Status = -1;
                item.TargetID = plan;
            }
        } else {
            auto rs = m_target.OpenRecordset(
                QStringLiteral("SELECT MenuID,MenuTitle,MenuDatum FROM T_MENU_KOPF WHERE MenuID=%1")
                    .arg(menuId),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            if (!rs->EOF()) {
                item.TargetID = recipes::IntOf(rs->Fields(0).Value());
                if (upper(recipes::TextOf(rs->Fields(1).Value())) == upper(item.SourceTitle)
                    && dayOf(rs->Fields(2).Value()) == day) {
                    item.Action = TransferAction::IgnoreIdentical;
                    item.Status = 1;
                }
            }
            rs->Close();
            if (item.Status == 0) {
                auto byTitle = m_target.OpenRecordset(
                    QStringLiteral("SELECT MenuID,MenuTitle,MenuDatum FROM T_MENU_KOPF WHERE "
                                   "MenuTitle=%1 ORDER BY MenuID")
                        .arg(dao::SqlQuote(item.SourceTitle)),
                    dao::dbOpenForwardOnly, dao::dbReadOnly);
                for (; !byTitle->EOF(); byTitle->MoveNext())
                    if (upper(recipes::TextOf(byTitle->Fields(1).Value()))
                            == upper(item.SourceTitle)
                        && dayOf(byTitle->Fields(2).Value()) == day) {
                        item.TargetID = recipes::IntOf(byTitle->Fields(0).Value());
                        item.Action = TransferAction::Replace;
                        item.Status = 1;
                        break;
                    }
            }
        }
    }
    if (item.Status == 0) {
        item.Status = -1;
        item.Action = TransferAction::StoreNew;
    }
    item.Menu = std::move(menu);
}

void TransferRun::TransferMenu(TransferItem &item)
{
    if (item.Action == TransferAction::IgnoreOlder || item.Action == TransferAction::IgnoreIdentical
        || !item.Menu)
        return;
    ClMenu &menu = *item.Menu;
    // Two source menus found equal to one target menu: the second one is kept as a new menu.
    if (item.Action == TransferAction::Replace && m_replacedMenus.contains(item.TargetID)) {
        m_notes << QStringLiteral("Das Menü \"%1\" ersetzt kein zweites Mal dasselbe Menü im Ziel; "
                                  "es wurde als neues Menü gespeichert.")
                       .arg(item.SourceTitle);
        item.Action = TransferAction::StoreNew;
    }
    QList<qint32> guests;
    if (m_p.FlagGuestData) {
        for (qint32 g = menu.GuestCount(); g >= 1; --g) {
            const qint32 source = menu.GuestAddressID(g);
            qint32 target = m_addressMap.value(source, 0);
            if (target == 0) {
                ClAddress address;
                address.SetDB(m_source);
                if (source >= 1 && address.GetID(source))
                    target = address.ImportUpdate(m_source, m_target, m_addressMap);
            }
            if (target >= 1) {
                guests.prepend(target);
                continue;
            }
            m_notes << QStringLiteral("Menü \"%1\": Der Gast mit der Adresse %2 konnte nicht "
                                      "übertragen werden und fehlt im Ziel.")
                           .arg(item.SourceTitle)
                           .arg(source);
            menu.setROMode(false);
            menu.GuestDelete(g);
            menu.setROMode(true);
        }
    }
    QStringList courses;
    for (qint32 k = 1; k <= menu.CoursesCount(); ++k) {
        const qint32 recipe = menu.CourseRezID(k);
        qint32 target = 0;
        if (recipe >= 1)
            if (const TransferItem *entry = recipeEntry(recipe))
                target = entry->Action == TransferAction::IntoDuplicates ? entry->FoundID
                                                                         : entry->TargetID;
        courses << QString::number(target);
    }
    const bool replace = item.Action == TransferAction::Replace;
    const qint32 id = menu.ImportUpdate(m_target, qint32(item.Action), courses.join(u','),
        JoinIds(guests), replace ? item.TargetID : 0, replace && !m_p.FlagGuestData);
    if (id == 0)
        throw dao::Error(menu.LastError(),
            QStringLiteral("Das Menü \"%1\" konnte nicht gespeichert werden: %2")
                .arg(item.SourceTitle, menu.LastErrorText()));
    item.TargetID = id;
    item.Transferred = true;
    if (replace)
        m_replacedMenus.append(id);
}

// ---- foreign recipe databases ----

void TransferRun::writeForeignRecipes()
{
    ForeignRecipeImport foreign(m_source, m_target);
    foreign.Begin();
    QStringList refused;
    // Each recipe is its own transaction, nested in a batch: one commit per recipe made the
    // journal writes cost more than the recipes. A refused recipe rolls back only its own part.
    constexpr size_t batchSize = 200;
    std::optional<dao::Transaction> batch;
    try {
        for (size_t i = 0; i < m_recipes.size(); ++i) {
            step(qint32(i + 1));
            if (m_cancel)
                break;
            if (batch && i % batchSize == 0) {
                batch->Commit();
                batch.reset();
            }
            if (!batch)
                batch.emplace(m_target);
            TransferItem &item = m_recipes[i];
            if (item.Action == TransferAction::IgnoreOlder
                || item.Action == TransferAction::IgnoreIdentical)
                continue;
            std::unique_ptr<ClRecipe> recipe = foreign.ImportForeignRecipe(item.SourceID);
            if (!recipe)
                continue;
            QString reason;
            const qint32 id = foreign.SaveTransferredRecipe(
                *recipe, item, m_p.KochbuchID, m_p.QuellenFlag, m_hasIdMarks, reason);
            if (id < 1) {
                const QString title = recipe->TitleMenuCard().isEmpty()
                    ? QStringLiteral("(Code %1)").arg(item.SourceID)
                    : recipe->TitleMenuCard();
                refused << QStringLiteral("\"%1\": %2").arg(title, reason);
                WriteErrorLog({0, QStringLiteral("\"%1\": %2").arg(title, reason),
                    QStringLiteral("FrmDBTransfer.SaveTransferredRecipe")});
                continue;
            }
            item.TargetID = id;
            item.Transferred = true;
            m_written.append(id);
        }
    } catch (...) {
        // What was written before the failure stays written, as the result list says.
        if (batch)
            batch->Commit();
        throw;
    }
    if (batch)
        batch->Commit();
    if (!refused.isEmpty())
        m_notes
            << QStringLiteral("%1 Rezepte konnten nicht gespeichert werden:").arg(refused.size())
            << refused;
    m_notes << foreign.Notes();
}

QString TransferRun::Segment(const QString &text, qint32 n)
{
    QString result;
    qsizetype start = 0;
    for (qint32 i = 0; i < n; ++i) {
        const qsizetype found = text.indexOf(u'_', start);
        const qsizetype end = found < 0 ? text.size() + 1 : found + 1;
        if (end > start)
            result = text.mid(start, end - start - 1);
        start = end;
    }
    return result;
}

void TransferRun::FindRecipeByTitle(dao::Recordset &row, TransferItem &item)
{
    item.Action = TransferAction::IgnoreOlder;
    item.SourceID = recipes::IntOf(row.Fields(QStringLiteral("Code")).Value());
    item.TargetID = item.SourceID;
    ignoringErrors(QStringLiteral("FindRecipeByTitle"), [&] {
        item.SourceTitle = Segment(recipes::TextOf(row.Fields(QStringLiteral("Name")).Value()), 1);
    });
    item.TargetFingerprint = ClFingerprint();
    if (m_targetEmpty) {
        item.MatchID = -1;
        item.Status = -1;
        item.Action = TransferAction::StoreNew;
        return;
    }
    bool found = false;
    const auto titleCheck = [&](dao::Recordset &rs) {
        if (recipes::TextOf(rs.Fields(QStringLiteral("RezTitle")).Value()) != item.SourceTitle)
            return;
        item.TargetFingerprint.SetFPBin(
            recipes::IntOf(rs.Fields(QStringLiteral("Fingerprint1")).Value()),
            recipes::IntOf(rs.Fields(QStringLiteral("Fingerprint2")).Value()));
        // Option 2 files duplicates into the duplicates cookbook, it never replaces.
        item.Action = m_p.DupeModus == 0 ? TransferAction::IgnoreOlder
            : m_p.DupeModus == 2         ? TransferAction::IntoDuplicates
                                         : TransferAction::Replace;
        item.Status = 1;
        found = true;
    };
    ignoringErrors(QStringLiteral("FindRecipeByTitle"), [&] {
        auto rs = m_target.OpenRecordset(
            QStringLiteral("SELECT * FROM T_REZ_KOPF WHERE ID=%1").arg(item.SourceID),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF()) {
            item.MatchID = recipes::IntOf(rs->Fields(QStringLiteral("ID")).Value());
            titleCheck(*rs);
        }
    });
    if (found)
        return;
    ignoringErrors(QStringLiteral("FindRecipeByTitle"), [&] {
        auto rs = m_target.OpenRecordset(QStringLiteral("SELECT * FROM T_REZ_KOPF WHERE RezTitle=")
                + dao::SqlQuote(item.SourceTitle) + QStringLiteral(" ORDER BY ID"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF()) {
            item.MatchID = recipes::IntOf(rs->Fields(QStringLiteral("ID")).Value());
            item.TargetID = item.MatchID;
            titleCheck(*rs);
        }
    });
    if (found)
        return;
    // The writer takes the new id when it writes; no id is promised at analysis time.
    item.TargetID = 0;
    item.MatchID = -1;
    item.Status = -1;
    item.Action = TransferAction::StoreNew;
}

qint32 TransferRun::GetMaxValue(const QString &table, const QString &field)
{
    qint32 value = 1;
    ignoringErrors(
        QStringLiteral("GetMaxValue"), [&] { value = qMax(1, GetNextID(m_target, table, field)); });
    return value;
}

// ---- progress ----

std::unique_ptr<dao::Recordset> OpenTransferRows(dao::Database &source, qint32 modus)
{
    if (modus == 1)
        return source.OpenRecordset(QStringLiteral("SELECT * FROM LISTE WHERE Type=2300"),
            dao::dbOpenSnapshot, dao::dbReadOnly);
    return source.OpenRecordset(
        QStringLiteral("SELECT ID FROM T_REZ_KOPF"), dao::dbOpenForwardOnly, dao::dbReadOnly);
}

QString ProgressDisplay::Refresh(qint32 count, qint32 maximum, bool visible, qint64 nowMs)
{
    if (count == 0) {
        m_phaseStart = nowMs;
        m_lastRemaining = 0;
        m_lastTick = nowMs;
        m_remainingText.clear();
    } else if (m_phaseStart >= 0) {
        qint32 remaining = 0;
        if (maximum > 0 && double(count) / double(maximum) > 0.1)
            remaining = qint32(std::llround(
                double(nowMs - m_phaseStart) / 1000.0 / double(count) * double(maximum - count)));
        if (nowMs - m_lastTick > 5000 && remaining != m_lastRemaining) {
            m_remainingText = QStringLiteral("\r\n");
            if (remaining != 0)
                m_remainingText += QStringLiteral("Restzeit: %1:%2")
                                       .arg(remaining / 60, 2, 10, QLatin1Char('0'))
                                       .arg(remaining % 60, 2, 10, QLatin1Char('0'));
            m_lastRemaining = remaining;
            m_lastTick = nowMs;
        }
    }
    if (!visible)
        return QString();
    return QString::number(count) + LoadResText(3867) + QString::number(maximum) + m_remainingText;
}

} // namespace exchange
