/*
 * Decides for one recipe or menu at a time what the transfer will do with it, by searching the
 * target for a match and filling a TransferItem with ids, titles, action and status.
 * FindDuplicateRecipe makes up to three searches and passes the first row of each to
 * CompareRecipeFingerprints; a status of 0 afterwards means still open and lets the next search
 * run. What stays open to the end becomes StoreNew with status -1. FindRecipeByTitle and
 * AnalyseMenu work in a similar way with searches of their own. All three skip the search when
 * targetEmpty is set, so the context must be complete before the first call.
 */
#include "exchange/TransferAnalysis.h"

#include "common/RecordHelpers.h"
#include "common/TextHelpers.h"
#include "common/Umlauts.h"
#include "exchange/TransferContext.h"
#include "menus/ClMenu.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "recipes/RecordValues.h"

namespace exchange {

namespace {

QString upperCase(const QString &text)
{
    return text.toUpper();
}

// Drops the time of day, so 8:00 and 19:30 on one date count as the same day.
QDate dayOf(const QVariant &value)
{
    return value.toDateTime().date();
}

} // namespace

TransferAnalysis::TransferAnalysis(TransferContext &context)
    : m_context(context)
{
}

// The searches run from the strongest evidence to the weakest, each in its own IgnoringErrors, so
// a database error in one is logged and the next still gets its turn.
void TransferAnalysis::FindDuplicateRecipe(TransferItem &item, qint32 sourceId)
{
    item = TransferItem();
    item.SourceID = sourceId;
    // The decision needs the title, the parent and the fingerprints only; the recipe itself is
    // read when it is written.
    bool loaded = false;
    TransferContext::IgnoringErrors(QStringLiteral("FindDuplicateRecipe"), [&] {
        auto rs = m_context.source.OpenRecordset(
            QStringLiteral("SELECT ID,RezTitle,RezParent,Fingerprint1,Fingerprint2 FROM "
                           "T_REZ_KOPF WHERE ID=%1")
                .arg(sourceId),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (rs->EOF())
            return;
        item.SourceTitle = recipes::TextOf(rs->Fields(1).Value());
        const qint32 parent = recipes::IntOf(rs->Fields(2).Value());
        // A recipe entered as its own parent counts as having none: source id 12 with RezParent 12
        // gives ParentID 0.
        item.ParentID = parent == sourceId ? 0 : parent;
        const qint32 fp1 = recipes::IntOf(rs->Fields(3).Value());
        const qint32 fp2 = recipes::IntOf(rs->Fields(4).Value());
        // A print counts only when both numbers are there; with either one 0 the item goes on
        // without a print and the fingerprint search below is skipped.
        if (fp1 != 0 && fp2 != 0)
            item.SourceFingerprint.SetFPBin(fp1, fp2);
        // Set last, so an error halfway through the fields still counts as not loaded.
        loaded = true;
    });
    // Reached when the row is missing or reading it failed. The item is emptied again, so a
    // half-read title or parent does not survive; only the source id remains.
    if (!loaded) {
        const qint32 id = item.SourceID;
        item = TransferItem();
        item.SourceID = id;
        return;
    }
    // Nothing can collide in an empty target, so the recipe keeps its source id there.
    if (m_context.targetEmpty) {
        item.Status = -1;
        item.Action = TransferAction::StoreNew;
        item.TargetID = item.SourceID;
        return;
    }
    const qint32 fp1 = item.SourceFingerprint.isSet() ? item.SourceFingerprint.FP1() : 0;
    const qint32 fp2 = item.SourceFingerprint.isSet() ? item.SourceFingerprint.FP2() : 0;
    // Compares the item with the matching row of the lowest ID only; further rows are not looked
    // at. When no row matches, the item stays as it was.
    const auto compareFirst = [&](const QString &where) {
        auto rs = m_context.target.OpenRecordset(
            QStringLiteral("SELECT ID,RezTitle,Fingerprint1,Fingerprint2 FROM T_REZ_KOPF WHERE ")
                + where + QStringLiteral(" ORDER BY ID"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF())
            CompareRecipeFingerprints(recipes::IntOf(rs->Fields(0).Value()),
                recipes::TextOf(rs->Fields(1).Value()), recipes::IntOf(rs->Fields(2).Value()),
                recipes::IntOf(rs->Fields(3).Value()), item);
    };
    // Searches by the second number alone, which also finds a recipe whose first number differs.
    // CompareRecipeFingerprints then tells the equal print from the differing one, and either way
    // the status becomes 1 and the later searches are skipped.
    if (fp1 != 0 && fp2 != 0 && !m_context.p.FlagFPIgnore)
        TransferContext::IgnoringErrors(QStringLiteral("FindDuplicateRecipe"),
            [&] { compareFirst(QStringLiteral("Fingerprint2=%1").arg(fp2)); });
    // The same id alone proves nothing, so the row found may still leave the status at 0 after the
    // comparison.
    if (item.Status == 0)
        TransferContext::IgnoringErrors(QStringLiteral("FindDuplicateRecipe"),
            [&] { compareFirst(QStringLiteral("ID=%1").arg(item.SourceID)); });
    if (item.Status == 0) {
        // The title as typed, with umlauts for digraphs, and with digraphs for umlauts; each
        // compared whole, so quotes and wildcard characters in a title are plain characters.
        const QString t = item.SourceTitle;
        const QString a = DigraphsToUmlauts(t, 1, 0);
        const QString b = SqlSafeText(UmlautsToDigraphs(DigraphsToUmlauts(t, 0, 0), 1, false), 2);
        // Forms that come out alike are asked for once, so a title that no conversion changes
        // gives a single condition.
        QStringList forms;
        for (const QString &form : {b, a, t})
            if (!forms.contains(form))
                forms << QStringLiteral("RezTitle=") + dao::SqlQuote(form);
        TransferContext::IgnoringErrors(QStringLiteral("FindDuplicateRecipe"),
            [&] { compareFirst(QStringLiteral("(") + forms.join(QStringLiteral(" OR ")) + u')'); });
    }
    // No search settled it, so the recipe is stored as new. MatchID may still be set from a row
    // with the same title, and then the review lets the user choose Replace after all.
    if (item.Status == 0) {
        item.Status = -1;
        item.Action = TransferAction::StoreNew;
    }
}

// Tests from strict to loose: both numbers, then the second number, then the title. Status starts
// again at 0 and becomes 1 only when the row settles the decision; FoundID records the row in any
// case.
void TransferAnalysis::CompareRecipeFingerprints(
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
        // DupeModus 2 files even an identical recipe among the duplicates; other values pass it
        // over.
        item.Action = m_context.p.DupeModus == 2 ? TransferAction::IntoDuplicates
                                                 : TransferAction::IgnoreIdentical;
        return;
    }
    if (fp2 == own2) {
        item.TargetFingerprint = ClFingerprint();
        item.TargetFingerprint.SetFPBin(fp1, fp2);
        item.TargetTitle = title;
        // Same second number but another first one: a positive comparison lets the source replace
        // the target's recipe, while zero or less leaves the target as it is.
        const qint32 c = item.SourceFingerprint.CompareFingerprint(fp1, fp2);
        item.Action = c > 0 ? TransferAction::Replace : TransferAction::IgnoreOlder;
        item.Status = 1;
        item.TargetID = id;
        item.MatchID = id;
        return;
    }
    // Only the titles agree, regardless of case. The row is noted as a possible match, but unless
    // fingerprints are ignored the status stays 0 and the caller goes on searching.
    if (upperCase(item.SourceTitle) == upperCase(title)) {
        item.TargetFingerprint = ClFingerprint();
        item.TargetFingerprint.SetFPBin(fp1, fp2);
        item.TargetTitle = title;
        item.TargetID = id;
        item.MatchID = id;
        if (m_context.p.FlagFPIgnore) {
            item.Status = 1;
            item.Action = m_context.p.DupeModus == 0 ? TransferAction::IgnoreIdentical
                                                     : TransferAction::IntoDuplicates;
        }
    }
}

// Unlike the recipe searches, nothing here is wrapped in IgnoringErrors, so a database error
// reaches the caller.
void TransferAnalysis::AnalyseMenu(TransferItem &item, qint32 menuId)
{
    item = TransferItem();
    item.SourceID = menuId;
    // Decided before loading, so the decision stands even if the menu cannot be loaded. The menu
    // is still read below, because the item has to carry it; the status of -1 only skips the
    // search.
    if (m_context.targetEmpty) {
        item.Status = -1;
        item.TargetID = menuId;
        item.Action = TransferAction::StoreNew;
    }
    auto menu = std::make_unique<ClMenu>();
    menu->SetDB(m_context.source);
    if (!menu->Loadr(menuId))
        return;
    menu->setROMode(true);
    item.SourceTitle = menu->Title();
    const QDate day = menu->MenuDate().date();
    if (item.Status == 0) {
        // In this mode the date alone identifies a menu: a plan already in the target for that
        // date is replaced, whatever its title. Without one the status is still 0 and the end of
        // the method settles it as new.
        if (m_context.p.WPMode) {
            item.Action = TransferAction::StoreNew;
            ClMenu target;
            target.SetDB(m_context.target);
            const qint32 plan = target.WPDupeCheck(menu->MenuDate());
            if (plan != 0) {
                item.Action = TransferAction::Replace;
                item.Status = -1;
                item.TargetID = plan;
            }
        } else {
            auto rs = m_context.target.OpenRecordset(
                QStringLiteral("SELECT MenuID,MenuTitle,MenuDatum FROM T_MENU_KOPF WHERE MenuID=%1")
                    .arg(menuId),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            if (!rs->EOF()) {
                item.TargetID = recipes::IntOf(rs->Fields(0).Value());
                // The same id counts as identical only if title and day agree too.
                if (upperCase(recipes::TextOf(rs->Fields(1).Value())) == upperCase(item.SourceTitle)
                    && dayOf(rs->Fields(2).Value()) == day) {
                    item.Action = TransferAction::IgnoreIdentical;
                    item.Status = 1;
                }
            }
            rs->Close();
            if (item.Status == 0) {
                auto byTitle = m_context.target.OpenRecordset(
                    QStringLiteral("SELECT MenuID,MenuTitle,MenuDatum FROM T_MENU_KOPF WHERE "
                                   "MenuTitle=%1 ORDER BY MenuID")
                        .arg(dao::SqlQuote(item.SourceTitle)),
                    dao::dbOpenForwardOnly, dao::dbReadOnly);
                // Menus can share a title and differ in date, so the rows are walked until the day
                // fits; the lowest MenuID with that day is the one replaced.
                for (; !byTitle->EOF(); byTitle->MoveNext())
                    if (upperCase(recipes::TextOf(byTitle->Fields(1).Value()))
                            == upperCase(item.SourceTitle)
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
    // The item takes over the loaded menu. The early return above leaves it without one, which
    // tells the caller that loading failed.
    item.Menu = std::move(menu);
}

// For "Suppe_12", n = 1 gives "Suppe" and n = 2 gives "12". For n = 3 start is already 9, one past
// the end of the 8 characters, so nothing is cut and "12" stays. An n of 0 gives an empty text.
QString TransferAnalysis::Segment(const QString &text, qint32 n)
{
    QString result;
    qsizetype start = 0;
    for (qint32 i = 0; i < n; ++i) {
        const qsizetype found = text.indexOf(u'_', start);
        // A missing separator is treated as if one stood right after the last character, so the
        // length below, which leaves the separator out, fits the last part as well.
        const qsizetype end = found < 0 ? text.size() + 1 : found + 1;
        if (end > start)
            result = text.mid(start, end - start - 1);
        start = end;
    }
    return result;
}

// Does not reset the item as the other two do: FoundID, ParentID and SourceFingerprint keep what
// the caller passed in, so it should be a fresh one.
void TransferAnalysis::FindRecipeByTitle(dao::Recordset &row, TransferItem &item)
{
    item.Action = TransferAction::IgnoreOlder;
    item.SourceID = recipes::IntOf(row.Fields(QStringLiteral("Code")).Value());
    item.TargetID = item.SourceID;
    TransferContext::IgnoringErrors(QStringLiteral("FindRecipeByTitle"), [&] {
        item.SourceTitle = Segment(recipes::TextOf(row.Fields(QStringLiteral("Name")).Value()), 1);
    });
    item.TargetFingerprint = ClFingerprint();
    if (m_context.targetEmpty) {
        item.MatchID = -1;
        item.Status = -1;
        item.Action = TransferAction::StoreNew;
        return;
    }
    bool found = false;
    // The title must agree exactly, case included, whichever search brought the row. Only then is
    // the decision made and found set.
    const auto titleCheck = [&](dao::Recordset &rs) {
        if (recipes::TextOf(rs.Fields(QStringLiteral("RezTitle")).Value()) != item.SourceTitle)
            return;
        item.TargetFingerprint.SetFPBin(
            recipes::IntOf(rs.Fields(QStringLiteral("Fingerprint1")).Value()),
            recipes::IntOf(rs.Fields(QStringLiteral("Fingerprint2")).Value()));
        // Option 2 files duplicates into the duplicates cookbook, it never replaces.
        item.Action = m_context.p.DupeModus == 0 ? TransferAction::IgnoreOlder
            : m_context.p.DupeModus == 2         ? TransferAction::IntoDuplicates
                                                 : TransferAction::Replace;
        item.Status = 1;
        found = true;
    };
    // The id is tried first; when its title agrees, TargetID is still the source id set above and
    // needs no change.
    TransferContext::IgnoringErrors(QStringLiteral("FindRecipeByTitle"), [&] {
        auto rs = m_context.target.OpenRecordset(
            QStringLiteral("SELECT * FROM T_REZ_KOPF WHERE ID=%1").arg(item.SourceID),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF()) {
            item.MatchID = recipes::IntOf(rs->Fields(QStringLiteral("ID")).Value());
            titleCheck(*rs);
        }
    });
    if (found)
        return;
    // Takes the lowest ID among equal titles and points TargetID at it, since this recipe has
    // another id in the target than in the source.
    TransferContext::IgnoringErrors(QStringLiteral("FindRecipeByTitle"), [&] {
        auto rs = m_context.target.OpenRecordset(
            QStringLiteral("SELECT * FROM T_REZ_KOPF WHERE RezTitle=")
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
    // Takes back the id of a row whose title did not agree, because any MatchID other than -1
    // counts as a match in the review.
    item.MatchID = -1;
    item.Status = -1;
    item.Action = TransferAction::StoreNew;
}

qint32 TransferAnalysis::GetMaxValue(const QString &table, const QString &field)
{
    qint32 value = 1;
    // The starting value of 1 survives an error, and qMax lifts a zero or negative result to 1.
    TransferContext::IgnoringErrors(QStringLiteral("GetMaxValue"),
        [&] { value = qMax(1, GetNextID(m_context.target, table, field)); });
    return value;
}

} // namespace exchange
