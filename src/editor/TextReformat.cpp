/*
 * Runs the chosen text conversions over the stored preparation texts, titles and ingredient lines
 * of a list of recipes. RunTextReformat checks the user's right and the database, then makes up to
 * three passes over the same ids. The passes share a set of changed recipes, whose fingerprints
 * are renewed after the last pass and before the commit, all within one transaction. Rows whose
 * text comes out unchanged are not written. The result carries a status and the counts, and errors
 * derived from std::exception during the passes end up there instead of reaching the caller.
 */
#include "editor/TextReformat.h"

#include "common/IdLists.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/RichText.h"
#include "common/Status.h"
#include "common/UserRights.h"
#include "database/ClFingerprint.h"
#include "editor/EditorHooks.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Transaction.h"
#include "recipes/RecipeRows.h"

#include <QSet>

namespace editor {

namespace {

// Entries that are not 32-bit numbers are skipped, and a repeated id keeps its first place only,
// so no recipe is converted or counted twice in a pass: "7, x, 12, 7" gives 7 and 12.
QList<qint32> parseIds(const QString &idList)
{
    QList<qint32> ids;
    for (const QString &token : idList.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint32 id = token.trimmed().toInt(&ok);
        if (ok && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

// A stored text through the conversions; RTF texts keep their structure.
QString convert(const QString &text, const ReformatOptions &options, bool preparation)
{
    // The preparation flag matters for plain texts only; the RTF conversion does not take it.
    if (IsRTF(text))
        return ReformatRtfText(text, options);
    return ReformatText(text, options, preparation);
}

// Loads the two stored halves into a ClFingerprint, updates it and writes both halves back. An id
// without a header row is passed over, since its preparation or ingredient rows may still have
// been changed.
void stampFingerprint(dao::Database &db, qint32 id)
{
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT Fingerprint1, Fingerprint2 FROM T_REZ_KOPF WHERE ID = %1").arg(id),
        dao::dbOpenDynaset);
    if (rs->EOF())
        return;
    ClFingerprint fp;
    fp.SetFPBin(rs->Fields(0).Value().toInt(), rs->Fields(1).Value().toInt());
    fp.Update();
    rs->Edit();
    rs->Fields(0).setValue(fp.FP1());
    rs->Fields(1).setValue(fp.FP2());
    rs->Update();
}

} // namespace

bool MayChangeRecipes()
{
    return hasRight(rights::ChangeRecipes);
}

ReformatResult RunTextReformat(
    dao::Database &db, const QString &idList, const ReformatOptions &options)
{
    ReformatResult result;
    // The right is tested first, so a user without it gets NoRight even when the database is
    // read-only. Both tests come before anything is read or written.
    if (!MayChangeRecipes()) {
        result.status = ReformatResult::Status::NoRight;
        return result;
    }
    if (!db.Updatable()) {
        result.status = ReformatResult::Status::ReadOnly;
        return result;
    }
    const QList<qint32> ids = parseIds(idList);
    // Each bool adds 0 or 1: with umlauts and titles on and ingredients off there are 2 passes, so
    // 10 recipes give a total of 20. The terms must match the conditions of passes 2 and 3 below,
    // or the progress would not end at the total.
    const int passes
        = 1 + (options.umlauts && options.titles) + (options.umlauts && options.ingredients);
    const qint32 total = qint32(ids.size()) * passes;
    qint32 done = 0;
    QSet<qint32> changed;
    ShowStatus(total, 0, QString());
    try {
        // Commit is the last step of the block, so the new texts and their fingerprints are
        // committed together. An exception leaves the block before Commit is reached.
        dao::Transaction transaction(db);
        // Pass 1: preparation texts. A long text is stored in pieces, and only the first piece
        // of an RTF text carries its head: the pieces are joined, converted as one text and
        // stored in pieces again.
        for (const qint32 id : ids) {
            QString old;
            // Stays false for a recipe without rows or with nothing but null pieces; its text then
            // skips the conversion, compares equal and is not written.
            bool any = false;
            {
                // The pieces must be joined in the order of their numbers. The inner block ends
                // the reader's life before the same rows are deleted below.
                auto rs = db.OpenRecordset(
                    QStringLiteral("SELECT AnwText FROM T_REZ_ANWEIS WHERE ID = %1 ORDER BY [No]")
                        .arg(id),
                    dao::dbOpenForwardOnly, dao::dbReadOnly);
                for (; !rs->EOF(); rs->MoveNext()) {
                    const QVariant value = rs->Fields(0).Value();
                    if (!value.isNull()) {
                        old += value.toString();
                        any = true;
                    }
                }
            }
            const QString text = any ? convert(old, options, true) : old;
            if (text != old) {
                // All old pieces go first, because the converted text may need a different number
                // of them. dbFailOnError makes a failed delete raise an error instead of leaving
                // old pieces beside the new ones.
                db.Execute(QStringLiteral("DELETE FROM T_REZ_ANWEIS WHERE ID = %1").arg(id),
                    dao::dbFailOnError);
                auto rs = db.OpenRecordset(
                    QStringLiteral("T_REZ_ANWEIS"), dao::dbOpenDynaset, dao::dbAppendOnly);
                recipes::RecipeRowWriter(*rs, recipes::RecipeRowWriter::Table::Preparation)
                    .Preparation(id, text);
                // Counts one per recipe here, however many pieces the text takes.
                ++result.changedRows;
                changed.insert(id);
            }
            // Progress advances for unchanged recipes as well, because the total counts every id
            // in every pass.
            ShowStatus(total, ++done, LoadResText(4413));
        }
        // Pass 2: recipe and menu-card titles.
        if (options.umlauts && options.titles) {
            for (const qint32 id : ids) {
                auto rs = db.OpenRecordset(
                    QStringLiteral("SELECT RezTitle, RezMenucard FROM T_REZ_KOPF WHERE ID = %1")
                        .arg(id),
                    dao::dbOpenDynaset);
                if (!rs->EOF()) {
                    bool editing = false;
                    for (int f = 0; f < 2; ++f) {
                        const QVariant value = rs->Fields(f).Value();
                        if (value.isNull())
                            continue;
                        const QString text = convert(value.toString(), options, false);
                        if (text == value.toString())
                            continue;
                        // Edit is called at the first title that really changes, and one Update
                        // stores both; a record with two changed titles counts as one changed row.
                        if (!editing)
                            rs->Edit();
                        editing = true;
                        rs->Fields(f).setValue(text);
                    }
                    if (editing) {
                        rs->Update();
                        ++result.changedRows;
                        changed.insert(id);
                    }
                }
                ShowStatus(total, ++done, LoadResText(4414));
            }
        }
        // Pass 3: ingredient texts, with a new food key for a changed line that has none.
        if (options.umlauts && options.ingredients) {
            // Food keys are looked up only when matching is requested and the umlaut mode is
            // Regenerate; otherwise the key column is left alone.
            const bool match = options.matchFood && options.mode == UmlautMode::Regenerate;
            for (const qint32 id : ids) {
                auto rs = db.OpenRecordset(
                    QStringLiteral("SELECT ZutText, ZutBLSID FROM T_REZ_ZUTAT WHERE ID = %1")
                        .arg(id),
                    dao::dbOpenDynaset);
                for (; !rs->EOF(); rs->MoveNext()) {
                    const QVariant value = rs->Fields(0).Value();
                    if (value.isNull())
                        continue;
                    const QString text = convert(value.toString(), options, false);
                    if (text == value.toString())
                        continue;
                    rs->Edit();
                    rs->Fields(0).setValue(text);
                    // A null key reads as 0 and so counts as none; a line that already has a food
                    // keeps it even though its text has changed.
                    if (match && rs->Fields(1).Value().toInt() == 0) {
                        // The hook may be unset, in which case the key is written as 0 and the
                        // line stays without a food. The search uses the converted text, not the
                        // old one.
                        const auto &find = editorHooks().matchIngredientToBLS;
                        rs->Fields(1).setValue(find ? find(text) : 0);
                    }
                    rs->Update();
                    ++result.changedRows;
                    changed.insert(id);
                }
                ShowStatus(total, ++done, LoadResText(4415));
            }
        }
        // The set holds each id once, so a recipe changed in all three passes still gets a single
        // fingerprint update.
        for (const qint32 id : changed)
            stampFingerprint(db, id);
        transaction.Commit();
    } catch (const std::exception &e) {
        ShowStatus(-1, -1, QString());
        result.status = ReformatResult::Status::Failed;
        result.error = QString::fromUtf8(e.what());
        // The rows counted before the error were not committed, so the count goes back to 0;
        // changedRecipes has not been set at this point.
        result.changedRows = 0;
        return result;
    }
    ShowStatus(-1, -1, QString());
    result.changedRecipes = int(changed.size());
    // The time of the last data change moves only after a successful commit, and only when at
    // least one recipe was changed.
    if (!changed.isEmpty())
        programGlobals().LastDataChange = Clock::Now();
    return result;
}

} // namespace editor
