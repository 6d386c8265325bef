/*
 * Drives one transfer between two databases from the first look at the source rows to the closing
 * message. Start rebuilds the context, decision table, analysis and writer, then hands over to
 * run, whose steps share that table, the menu items and two flags. m_cancel is set through
 * RequestCancel, which can happen while step lets the view handle events, so loops test it right
 * after step; m_go turns false when the review is declined. Recipes have to be written before
 * menus, because courses are translated through the decision table. Errors that leave run end in
 * Start, which still fills the result before reporting them.
 */
#include "exchange/TransferRun.h"

#include "common/ErrorHandler.h"
#include "common/IdLists.h"
#include "common/ResText.h"
#include "common/UserRights.h"
#include "common/ZipPacking.h"
#include "database/IdMarks.h"
#include "database/WorkDatabase.h"
#include "exchange/RecipeDecisions.h"
#include "exchange/TransferAnalysis.h"
#include "exchange/TransferContext.h"
#include "exchange/TransferWriter.h"
#include "menus/ClMenu.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Transaction.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClRecipe.h"
#include "recipes/RecordValues.h"

#include <QFileInfo>
#include <QSet>
#include <cmath>

namespace exchange {

// The switch has no default branch; a number outside the enumeration, cast to TransferAction,
// falls through to the empty text at the end.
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

// The special members are defined here because the header only forward-declares ClRecipe and
// ClMenu, and a unique_ptr needs the complete type to delete its object. Declaring the moves also
// removes copying, so an item has one owner.
TransferItem::TransferItem() = default;
TransferItem::~TransferItem() = default;
TransferItem::TransferItem(TransferItem &&) noexcept = default;
TransferItem &TransferItem::operator=(TransferItem &&) noexcept = default;

// A null view is replaced by the run's own m_quietView, whose members do nothing, so m_view can be
// called without a check. Taking its address before it is constructed is fine, as nothing is
// called on it here. Context and decisions come before the analysis and the writer, which are
// built on references to them.
TransferRun::TransferRun(dao::Database &source, dao::Database &target, TransferView *view)
    : m_view(view ? view : &m_quietView)
    , m_context(std::make_unique<TransferContext>(source, target))
    , m_decisions(std::make_unique<RecipeDecisions>())
    , m_analysis(std::make_unique<TransferAnalysis>(*m_context))
    , m_writer(std::make_unique<TransferWriter>(*m_context, *m_decisions))
{
}

// Defined here for the same reason as TransferItem's destructor: the classes held by unique_ptr
// are complete in this file.
TransferRun::~TransferRun() = default;

bool TransferRun::IsWorkDatabase(dao::Database &db)
{
    dao::Database *work = database::WorkDatabase();
    if (!work)
        return false;
    // The same object needs no look at the file system; the path comparison serves a second
    // connection to the same file.
    if (work == &db)
        return true;
    // Two spellings of one file are one database; a server name compares as it stands.
    const QString a = QFileInfo(work->Name()).canonicalFilePath();
    const QString b = QFileInfo(db.Name()).canonicalFilePath();
    // canonicalFilePath is empty for a name that is no existing file. If just one of the two
    // resolves, they differ; if neither does, the plain names decide below.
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

// The view may run pending window events inside Step, so m_cancel can have changed when this
// returns. A loop that calls it has to test the flag afterwards, not before.
void TransferRun::step(qint32 count)
{
    m_progress = count;
    m_view->Step(count);
}

// ---- the run ----

void TransferRun::Prepare(const TransferParameters &parameters)
{
    TransferContext &c = *m_context;
    c.p = parameters;
    c.hasIdMarks = database::HasIdMarks(c.target);
    // An empty target keeps the source's ids; errors reading the count count as not empty.
    c.targetEmpty = false;
    TransferContext::IgnoringErrors(QStringLiteral("TargetEmpty"), [&] {
        auto rs = c.target.OpenRecordset(QStringLiteral("SELECT COUNT(ID) FROM T_REZ_KOPF"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        c.targetEmpty = rs->EOF() || recipes::IntOf(rs->Fields(0).Value()) < 1;
    });
}

TransferResult TransferRun::Start(const TransferParameters &parameters)
{
    TransferResult result;
    // A cancel requested before Start is dropped here; only one that arrives during the run
    // counts.
    m_cancel = false;
    m_go = true;
    // Each run starts with fresh maps and an empty table.
    m_context = std::make_unique<TransferContext>(m_context->source, m_context->target);
    // The old table, analysis and writer belong to the context just replaced, so they are renewed
    // with it before anything uses them. The order matters: the writer takes references to both
    // the new context and the new table.
    m_decisions = std::make_unique<RecipeDecisions>();
    m_analysis = std::make_unique<TransferAnalysis>(*m_context);
    m_writer = std::make_unique<TransferWriter>(*m_context, *m_decisions);
    m_menus.clear();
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
    // After an error inside a recipe whose parent or sub-recipes were written with it, ids may
    // still wait for the outermost write to finish. They are dropped before Written is read, so
    // the result does not list them.
    m_writer->ForgetUncommitted();
    m_view->SetBusy(false);
    result.RunStart = m_runStart;
    result.WrittenRecipes = m_writer->Written();
    result.Cancelled = m_cancel;
    result.ReviewDeclined = !m_go;
    result.SkippedUtensilLinks = m_writer->SkippedTools();
    result.Notes = m_context->notes;
    // The table is emptied after an error too, when run did not get as far as clearing it itself.
    m_decisions->Clear(false);
    // A run that ended by an error did not reach its own closing message in finish, so window and
    // message are dealt with here.
    if (!result.Error.isEmpty()) {
        m_view->HideWindow();
        endMessage(result);
    }
    return result;
}

void TransferRun::run(TransferResult &result)
{
    TransferContext &c = *m_context;
    m_view->ShowDatabases(databaseLabel(c.source), databaseLabel(c.target));
    // The titles stay only for a review that shows them.
    m_decisions->Clear(c.p.FlagInteraktiv);
    m_sourceIds.clear();
    const qint32 rows = readRows();
    // Menus named in MenuList can be transferred without any recipe row, so an empty source ends
    // the run only when that list is blank as well.
    if (rows == 0 && c.p.MenuList.trimmed().isEmpty()) {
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
    // The window is already open at this point; the throw is caught in Start, which hides it again
    // and shows the text.
    if (c.p.Modus != 0 && c.p.Modus != 1)
        throw dao::Error(0, QStringLiteral("Unbekannte Art der Quelldatenbank: %1").arg(c.p.Modus));

    analyseRecipes();
    if (c.p.FlagMenuMode)
        collectAndAnalyseMenus(result);
    m_view->SetBusy(false);

    // Without the interactive flag m_go keeps the true set by Start, and the decisions of the
    // analysis are carried out as they are.
    if (c.p.FlagInteraktiv && !m_cancel)
        m_go = m_decisions->Review(*m_view);
    // A user without the right to change recipes replaces none of the work database's: the
    // version brought in is stored beside it, in the duplicates cookbook, and the user is told.
    if (!c.targetEmpty && IsWorkDatabase(c.target) && !hasRight(rights::ChangeRecipes))
        if (const qint32 kept = m_decisions->KeepReplacedRecipes(); kept > 0)
            c.notes << QStringLiteral("%1 vorhandene Rezepte wurden nicht ersetzt, da Ihnen das "
                                      "Recht \"Rezepte verändern\" fehlt; die übertragenen stehen "
                                      "im Duplikate-Kochbuch.")
                           .arg(kept);
    writeRecipes();
    m_view->ShowInfo(QString());
    // The rows were used up by the analysis. A set handed over next to an item list was not the
    // source of this run and is left open.
    if (OrgSet && !UseOrgList)
        OrgSet->Close();
    // The writer finds the target recipe of each course in the decision table, so the table must
    // stay filled until the menus are done; the Clear further down may not move above this call.
    writeMenus(result);
    addToNewMenu();
    m_view->ShowInfo(QStringLiteral("Speicher wird freigegeben. Dies kann eine Weile dauern!"));
    m_decisions->Clear(false);
    m_view->ShowInfo(QString());
    // The history is an extra: it is copied only when at least one recipe was written, and an
    // error in it does not turn a finished transfer into a failed one.
    if (c.p.FlagTransferImportList && !m_writer->Written().isEmpty())
        TransferContext::IgnoringErrors(QStringLiteral("ImportList"), [&] { copyImportHistory(); });
    // Must stay the last step, since it may close the target database.
    finish(result);
}

// Returns the number of rows for the progress bar and the table's reserve. An item list takes
// precedence over OrgSet, and with neither the result is 0. In mode 0 the ids are collected on the
// way, because a forward-only set cannot be read a second time.
qint32 TransferRun::readRows()
{
    qint32 rows = 0;
    if (UseOrgList) {
        rows = qint32(OrgList.size());
    } else if (OrgSet && m_context->p.Modus == 0) {
        // Only the ids are kept: the rows are read once, and need not be scrollable.
        TransferContext::IgnoringErrors(QStringLiteral("OrgSet"), [&] {
            for (; !OrgSet->EOF(); OrgSet->MoveNext())
                m_sourceIds.push_back(recipes::IntOf(OrgSet->Fields(QStringLiteral("ID")).Value()));
        });
        rows = qint32(m_sourceIds.size());
    } else if (OrgSet) {
        TransferContext::IgnoringErrors(QStringLiteral("OrgSet"), [&] {
            if (!OrgSet->EOF()) {
                // A DAO recordset counts the rows visited so far, so it goes to the end before
                // RecordCount is read and back to the first row for the analysis. This needs a
                // scrollable set, which OpenTransferRows provides for mode 1 with a snapshot.
                OrgSet->MoveLast();
                rows = qint32(OrgSet->RecordCount());
                OrgSet->MoveFirst();
            }
        });
    }
    return rows;
}

// Turns each source row into one entry of the decision table, in source order; nothing is written
// to the target yet.
void TransferRun::analyseRecipes()
{
    // Mode 0 takes the ids of the list or of the rows read when sizing; mode 1 the rows.
    const bool byId = UseOrgList || m_context->p.Modus == 0;
    const qint32 rows = UseOrgList ? qint32(OrgList.size()) : qint32(m_sourceIds.size());
    // Room for every row at once.
    m_decisions->Reserve(size_t(std::max(m_rowCount, 0)));
    for (qint32 i = 0;;) {
        if (byId ? i >= rows : (!OrgSet || OrgSet->EOF()))
            break;
        // Raised before use, so the progress starts at 1 and the current row has the index i - 1.
        ++i;
        step(i);
        // The decisions made so far stay in the table, but writeRecipes and writeMenus do nothing
        // once the run is cancelled.
        if (m_cancel)
            break;
        TransferItem item;
        if (m_context->p.Modus == 1) {
            m_analysis->FindRecipeByTitle(*OrgSet, item);
        } else {
            // An item key is one letter followed by the id: "R125" loses its first character and
            // gives 125.
            const qint32 id
                = UseOrgList ? OrgList.at(i - 1).mid(1).toInt() : m_sourceIds[size_t(i - 1)];
            m_analysis->FindDuplicateRecipe(item, id);
        }
        m_decisions->Append(item);
        if (!byId)
            OrgSet->MoveNext();
    }
    m_decisions->ReleaseSpare();
    // Assigning an empty vector gives the memory back; clear() would keep the capacity for the
    // rest of the run.
    m_sourceIds = std::vector<qint32>();
}

// Takes the menus from MenuList if it names any, otherwise searches for those that use the recipes
// in the table. When NewMenuID is set and no list is given, no menus are collected, because the
// recipes go into that menu instead.
void TransferRun::collectAndAnalyseMenus(TransferResult &result)
{
    m_view->ShowInfo(LoadResText(3832) + LoadResText(3833));
    // Repeats the current count so that the view can handle pending events before the search.
    step(m_progress);
    QList<qint32> ids;
    const QString given = m_context->p.MenuList.trimmed();
    // The first entry decides: "12,15" is read as a list of ids, while "" or "0" leads to the
    // search by recipe. A list that starts well but cannot be parsed ends the run.
    if (!given.isEmpty() && given.section(u',', 0, 0).trimmed().toInt() != 0) {
        if (!ParseIdList(given, ids))
            throw dao::Error(dao::errInvalidArgument,
                QStringLiteral("Ungültige Menünummern: ") + m_context->p.MenuList);
    } else if (m_context->p.NewMenuID == 0) {
        ClMenu finder;
        // The action of an entry plays no part here: a recipe that is ignored because the target
        // holds it already still brings its menus along.
        for (size_t i = 0; i < m_decisions->size(); ++i) {
            step(qint32(i + 1));
            const qint32 recipe = (*m_decisions)[i].SourceID;
            if (recipe < 1)
                continue;
            QList<qint32> found;
            ParseIdList(finder.SearchMenuForRecipeID(recipe, &m_context->source), found);
            // A menu that contains several of the recipes is found once for each of them and is
            // taken once, in the order of first discovery.
            for (qint32 id : found)
                if (id > 0 && !ids.contains(id))
                    ids.append(id);
        }
    }
    for (qint32 id : ids) {
        TransferItem item;
        m_analysis->AnalyseMenu(item, id);
        // An item left without a menu object by the analysis is dropped and does not count as
        // analysed.
        if (item.Menu)
            m_menus.push_back(std::move(item));
    }
    result.AnalysedMenus = qint32(m_menus.size());
}

void TransferRun::writeRecipes()
{
    // The phase is started before the check below, so the bar also returns to 0 when nothing is
    // going to be written.
    m_view->StartPhase(qint32(m_decisions->size()));
    step(0);
    if (!m_go || m_cancel)
        return;
    m_view->ShowInfo(LoadResText(3834));
    // The writer calls this before each recipe and stops when it returns false. A cancel therefore
    // takes effect between two recipes, and those already written remain in the target.
    m_writer->WriteRecipes([this](qint32 count) {
        step(count);
        return !m_cancel;
    });
    m_view->ShowInfo(LoadResText(3836));
}

void TransferRun::writeMenus(TransferResult &result)
{
    // With NewMenuID set, the written recipes are collected in that one menu by addToNewMenu, and
    // no source menu is copied.
    if (m_menus.empty() || !m_go || m_context->p.NewMenuID != 0 || m_cancel)
        return;
    m_view->ShowInfo(LoadResText(3838));
    m_view->StartPhase(qint32(m_menus.size()));
    step(0);
    for (size_t i = 0; i < m_menus.size(); ++i) {
        step(qint32(i + 1));
        if (m_cancel)
            break;
        TransferItem &item = m_menus[i];
        // Ignored menus still move the progress, so the count reaches the maximum given to
        // StartPhase.
        if (item.Action == TransferAction::IgnoreOlder
            || item.Action == TransferAction::IgnoreIdentical)
            continue;
        m_writer->TransferMenu(item);
        // TransferMenu has put the id under which the menu was stored into TargetID, which for a
        // new menu differs from the value before the call.
        result.WrittenMenus.append(item.TargetID);
    }
    if (m_context->p.ShowResult && !result.WrittenMenus.isEmpty()
        && IsWorkDatabase(m_context->target))
        m_view->MenusChanged();
}

// Appends the written recipes as courses to the existing menu NewMenuID. It also runs after a
// cancel, for the recipes that were written until then.
void TransferRun::addToNewMenu()
{
    if (m_writer->Written().isEmpty() || m_context->p.NewMenuID == 0)
        return;
    m_view->ShowInfo(LoadResText(3843));
    TransferContext::IgnoringErrors(QStringLiteral("NewMenuID"), [&] {
        const qint32 menu = m_context->p.NewMenuID;
        // New courses are numbered on from the highest GangNr: if that is 4 and three recipes were
        // written, they become 5, 6 and 7 in the order of writing.
        qint32 last = 0;
        {
            auto rs = m_context->target.OpenRecordset(
                QStringLiteral("SELECT MAX(GangNr) FROM T_MENU_GANG WHERE MenuID=%1").arg(menu),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            if (!rs->EOF())
                last = recipes::IntOf(rs->Fields(0).Value());
        }
        m_view->StartPhase(qint32(m_writer->Written().size()));
        // The courses are added together or not at all; an error leaves the block before Commit
        // and the menu stays as it was.
        dao::Transaction transaction(m_context->target);
        auto courses = m_context->target.OpenRecordset(
            QStringLiteral("SELECT * FROM T_MENU_GANG WHERE MenuID=%1").arg(menu),
            dao::dbOpenDynaset);
        qint32 n = 0;
        for (qint32 id : m_writer->Written()) {
            // Both keep these values when the recipe is not found in the target; the course is
            // added even then.
            QString title;
            qint32 yield = 0;
            auto rs = m_context->target.OpenRecordset(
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
        // The names are kept in upper case, so the comparison ignores letter case. The block ends
        // the read before the transaction on the same database begins.
        auto rs = m_context->target.OpenRecordset(QStringLiteral("SELECT FName FROM T_REZ_IMPORT"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext())
            known.insert(recipes::TextOf(rs->Fields(0).Value()).toUpper());
    }
    auto from = m_context->source.OpenRecordset(
        QStringLiteral("SELECT * FROM T_REZ_IMPORT"), dao::dbOpenForwardOnly, dao::dbReadOnly);
    dao::Transaction transaction(m_context->target);
    auto into = m_context->target.OpenRecordset(
        QStringLiteral("T_REZ_IMPORT"), dao::dbOpenDynaset, dao::dbAppendOnly);
    for (; !from->EOF(); from->MoveNext()) {
        const QString name = recipes::TextOf(from->Fields(QStringLiteral("FName")).Value());
        if (name.isEmpty() || known.contains(name.toUpper()))
            continue;
        // Adding the name at once also catches repeats within the source: after "Liste.dat", a
        // later row "LISTE.DAT" is skipped.
        known.insert(name.toUpper());
        into->AddNew();
        into->Fields(QStringLiteral("FName")).setValue(name);
        into->Fields(QStringLiteral("Datum"))
            .setValue(from->Fields(QStringLiteral("Datum")).Value());
        into->Update();
    }
    transaction.Commit();
}

// The work database is shared with the rest of the program and has to stay open; another target is
// closed when the run is done with it.
void TransferRun::closeTargetUnlessWork()
{
    if (!IsWorkDatabase(m_context->target) && m_context->target.IsOpen())
        m_context->target.Close();
}

void TransferRun::finish(TransferResult &result)
{
    // The menus analysed count here, not those written: a run whose menus were all ignored ends
    // with the normal closing message instead of "nothing to transfer".
    if (m_menus.empty() && m_writer->Written().isEmpty()) {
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
    // When a result is shown, the target stays open, whichever database it is, and is not packed.
    // WPMode suppresses the result window and leads to the branch below.
    if (m_context->p.ShowResult && !m_writer->Written().isEmpty() && !m_context->p.WPMode) {
        // Always the recipes written, whatever import date they brought along.
        const QString ids = orderedByTitle(m_writer->Written());
        m_view->HideWindow();
        m_view->ShowResult(ids);
    } else if (!IsWorkDatabase(m_context->target)) {
        m_view->HideWindow();
        // The name is read while the database is open, and packing follows the Close, so the file
        // is complete and released by then.
        const QString file = m_context->target.Name();
        m_context->target.Close();
        if (m_context->p.ZIPFlag)
            ZipFiles(file, m_context->p.ZIPKillFlag ? 1 : 0);
    }
    m_view->HideWindow();
    endMessage(result);
}

// Builds one text for success, cancel and error alike. The numbers of recipes and menus appear
// only when the run ended early, to tell the user what is in the target nevertheless.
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
                     .arg(m_writer->Written().size())
                     .arg(result.WrittenMenus.size());
    if (m_writer->SkippedTools() > 0)
        lines << QStringLiteral("%1 Verweise auf Utensilien wurden nicht übertragen "
                                "(das Utensil fehlt in der Quelldatenbank).")
                     .arg(m_writer->SkippedTools());
    lines << m_context->notes;
    // An error text is deferred as well, so a caller that sets DeferEndMessage has to show
    // EndMessage itself.
    if (m_context->p.DeferEndMessage) {
        result.EndMessage = lines.join(u'\n');
        return;
    }
    interaction::MsgBox(lines.join(u'\n'),
        result.Error.isEmpty() ? interaction::vbInformation : interaction::vbCritical);
}

QString TransferRun::orderedByTitle(const QList<qint32> &ids)
{
    QString out;
    TransferContext::IgnoringErrors(QStringLiteral("LoadRecipeList"), [&] {
        // The ids go in as an id set: a list of a hundred thousand made a statement text of
        // its own size, translated and parsed at length.
        m_context->target.FillIdSet(QStringLiteral("TransferredRecipes"), ids);
        auto rs = m_context->target.OpenRecordset(
            QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE ID IN (SELECT ID FROM "
                           "TransferredRecipes) ORDER BY RezTitle"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        // One text, not a list of a text per recipe.
        out.reserve(ids.size() * 8);
        for (; !rs->EOF(); rs->MoveNext()) {
            if (!out.isEmpty())
                out += u',';
            out += QString::number(recipes::IntOf(rs->Fields(0).Value()));
        }
    });
    // If the query fails or finds nothing, the ids are returned in the order written, so the
    // result window still gets its recipes.
    return out.isEmpty() ? JoinIds(ids) : out;
}

// ---- single steps ----

void TransferRun::FindDuplicateRecipe(TransferItem &item, qint32 sourceId)
{
    m_analysis->FindDuplicateRecipe(item, sourceId);
}

void TransferRun::FindRecipeByTitle(dao::Recordset &row, TransferItem &item)
{
    m_analysis->FindRecipeByTitle(row, item);
}

// The writer works on the compact form, so the item is converted and the outcome, such as the
// target id, copied back. The entry is not part of the decision table: a parent or sub-recipe that
// the table does not hold is not linked. If the write throws, the item stays as it was.
qint32 TransferRun::TransferRecipe(TransferItem &item)
{
    RecipeDecision entry = RecipeDecision::Of(item);
    const qint32 id = m_writer->TransferRecipe(entry);
    entry.Into(item);
    return id;
}

QString TransferRun::Segment(const QString &text, qint32 n)
{
    return TransferAnalysis::Segment(text, n);
}

// ---- progress ----

std::unique_ptr<dao::Recordset> OpenTransferRows(dao::Database &source, qint32 modus)
{
    // A snapshot can be scrolled, which readRows needs to count these rows before they are
    // analysed.
    if (modus == 1)
        return source.OpenRecordset(QStringLiteral("SELECT * FROM LISTE WHERE Type=2300"),
            dao::dbOpenSnapshot, dao::dbReadOnly);
    return source.OpenRecordset(
        QStringLiteral("SELECT ID FROM T_REZ_KOPF"), dao::dbOpenForwardOnly, dao::dbReadOnly);
}

// The estimate assumes that the rest runs at the average speed so far. With 50 of 200 done after
// 10 seconds, one record took 0.2 seconds and the other 150 need 30, shown as "Restzeit: 00:30".
QString ProgressDisplay::Refresh(qint32 count, qint32 maximum, bool visible, qint64 nowMs)
{
    // The tick starts with the phase, so the first estimate appears more than five seconds into
    // it, and the text of the previous phase is gone at once.
    if (count == 0) {
        m_phaseStart = nowMs;
        m_lastRemaining = 0;
        m_lastTick = nowMs;
        // Until a first count of 0 arrives, m_phaseStart is -1 and the branch below makes no
        // estimate.
        m_remainingText.clear();
    } else if (m_phaseStart >= 0) {
        qint32 remaining = 0;
        // A share of exactly one tenth is not enough: 20 of 200 gives no estimate, 21 does. The
        // test for maximum also prevents a division by zero.
        if (maximum > 0 && double(count) / double(maximum) > 0.1)
            remaining = qint32(std::llround(
                double(nowMs - m_phaseStart) / 1000.0 / double(count) * double(maximum - count)));
        if (nowMs - m_lastTick > 5000 && remaining != m_lastRemaining) {
            m_remainingText = QStringLiteral("\r\n");
            // Minutes are not carried into hours: 3725 seconds are shown as 62:05. An estimate of
            // 0 leaves just the line break.
            if (remaining != 0)
                m_remainingText += QStringLiteral("Restzeit: %1:%2")
                                       .arg(remaining / 60, 2, 10, QLatin1Char('0'))
                                       .arg(remaining % 60, 2, 10, QLatin1Char('0'));
            m_lastRemaining = remaining;
            m_lastTick = nowMs;
        }
    }
    // Tested last, so that the times keep running while the bar is hidden and the estimate is
    // right when it is shown again.
    if (!visible)
        return QString();
    return QString::number(count) + LoadResText(3867) + QString::number(maximum) + m_remainingText;
}

} // namespace exchange
