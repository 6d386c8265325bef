#include "shell/RecipeActions.h"

#include "common/DataChanges.h"
#include "common/IdLists.h"
#include "common/Pictures.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/WriteOutcome.h"
#include "database/DatabaseHelpers.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"
#include "platform/dao/Transaction.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClRecipe.h"
#include "recipes/RecipeHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <exception>
#include <functional>

namespace shell {

namespace {

const QString kIdSet = QStringLiteral("bulk_action_ids");

// Result windows search again when the database changed or may have (an outcome not known).
void stamp(const BulkResult &result)
{
    if ((result.ok && result.count > 0) || result.mayHaveChanged)
        programGlobals().LastDataChange = Clock::Now();
}

// Runs the body in one transaction; a refusal of the database rolls everything back and is
// reported in the result instead of a count of changes that did not stay.
template<typename Result>
Result inTransaction(dao::Database &db, const std::function<void(Result &)> &body)
{
    Result result;
    // The progress display lets events run after every recipe: the windows refill their
    // lists and the main window counts its recipes once, after the run.
    const DataChangesHold hold;
    const WriteOutcome outcome(db);
    try {
        dao::Transaction transaction(db);
        body(result);
        transaction.Commit();
    } catch (const std::exception &e) {
        result = Result();
        result.ok = false;
        result.error = outcome.text(e,
            QStringLiteral("Die Änderung wurde nicht gespeichert, keine Rezepte wurden verändert."),
            QStringLiteral("Ob die Änderung gespeichert wurde, ist nicht bekannt."));
        result.mayHaveChanged = outcome.mayHaveChanged();
    }
    stamp(result);
    return result;
}

// The marked ids as a connection-private set the statements below read.
void fillMarked(dao::Database &db, const QList<qint32> &ids)
{
    db.FillIdSet(kIdSet, ids);
}

QString marked()
{
    return QStringLiteral("(SELECT ID FROM ") + kIdSet + u')';
}

// Loads, changes and saves each recipe; the change says whether it changed anything.
BulkResult eachRecipe(
    dao::Database &db, const QList<qint32> &ids, const std::function<bool(ClRecipe &)> &change)
{
    return inTransaction<BulkResult>(db, [&](BulkResult &result) {
        const qsizetype total = ids.size();
        for (qsizetype i = 0; i < total; ++i) {
            ShowStatus(qint32(total), qint32(i), QString());
            interaction::DoEventsSometimes();
            ClRecipe recipe;
            recipe.SetDB(db);
            if (!recipe.LoadByID(ids[i], 1)) {
                recipe.SetTempOnly();
                continue;
            }
            if (!change(recipe) || !recipe.IsChanged()) {
                recipe.SetTempOnly();
                continue;
            }
            if (!recipe.Save()) {
                // A recipe changed elsewhere meanwhile (3197) stays as it is; it is not counted.
                recipe.SetTempOnly();
                continue;
            }
            ++result.count;
            result.changed.append(ids[i]);
        }
    });
}

} // namespace

BulkResult AddCookbook(dao::Database &db, const QList<qint32> &ids, qint32 bookId)
{
    return eachRecipe(db, ids, [bookId](ClRecipe &recipe) {
        for (qint32 i = 1; i <= recipe.BookCount(); ++i)
            if (recipe.BookID(i) == bookId)
                return false;
        return recipe.BookAdd(bookId);
    });
}

BulkResult RemoveCookbook(dao::Database &db, const QList<qint32> &ids, qint32 bookId)
{
    return eachRecipe(db, ids, [bookId](ClRecipe &recipe) {
        for (qint32 i = 1; i <= recipe.BookCount(); ++i)
            if (recipe.BookID(i) == bookId)
                return recipe.BookDel(i);
        return false;
    });
}

BulkResult AddCategory(dao::Database &db, const QList<qint32> &ids, qint32 categoryId)
{
    return inTransaction<BulkResult>(db, [&](BulkResult &result) {
        fillMarked(db, ids);
        // Stored recipes that already have categories but not this one: the next number
        // (counted when older rows carry no number).
        for (const char *next : {"MAX(C.No)+1", "COUNT(*)+1"}) {
            result.count += qint32(db.Execute(
                QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID, CatID, CatPrimary, No) "
                               "SELECT C.ID, %1, False, %3 FROM T_REZ_CAT_NDX AS C "
                               "WHERE C.ID IN %2 AND C.ID IN (SELECT ID FROM T_REZ_KOPF) "
                               "AND C.ID NOT IN (SELECT ID FROM T_REZ_CAT_NDX WHERE CatID=%1) "
                               "GROUP BY C.ID HAVING MAX(C.No) IS %4 NULL")
                    .arg(categoryId)
                    .arg(marked(), QString::fromLatin1(next),
                        QString::fromLatin1(*next == 'M' ? "NOT" : "")),
                dao::dbFailOnError));
        }
        // Recipes without any category: this one becomes their main category.
        result.count += qint32(
            db.Execute(QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID, CatID, CatPrimary, No) "
                                      "SELECT ID, %1, True, 1 FROM T_REZ_KOPF WHERE ID IN %2 "
                                      "AND ID NOT IN (SELECT ID FROM T_REZ_CAT_NDX)")
                           .arg(categoryId)
                           .arg(marked()),
                dao::dbFailOnError));
    });
}

BulkResult RemoveCategory(dao::Database &db, const QList<qint32> &ids, qint32 categoryId)
{
    return inTransaction<BulkResult>(db, [&](BulkResult &result) {
        fillMarked(db, ids);
        result.count = qint32(
            db.Execute(QStringLiteral("DELETE FROM T_REZ_CAT_NDX WHERE ID IN %1 AND CatID=%2")
                           .arg(marked())
                           .arg(categoryId),
                dao::dbFailOnError));
    });
}

BulkResult AddUtensil(dao::Database &db, const QList<qint32> &ids, qint32 utensilId)
{
    // The link table has no unique key: a utensil already assigned is not added twice.
    return inTransaction<BulkResult>(db, [&](BulkResult &result) {
        fillMarked(db, ids);
        result.count = qint32(db.Execute(
            QStringLiteral("INSERT INTO T_REZ_GERAET (RezID, GeraetID) "
                           "SELECT ID, %1 FROM T_REZ_KOPF WHERE ID IN %2 "
                           "AND ID NOT IN (SELECT RezID FROM T_REZ_GERAET WHERE GeraetID=%1)")
                .arg(utensilId)
                .arg(marked()),
            dao::dbFailOnError));
    });
}

BulkResult RemoveUtensil(dao::Database &db, const QList<qint32> &ids, qint32 utensilId)
{
    return inTransaction<BulkResult>(db, [&](BulkResult &result) {
        fillMarked(db, ids);
        result.count = qint32(
            db.Execute(QStringLiteral("DELETE FROM T_REZ_GERAET WHERE RezID IN %1 AND GeraetID=%2")
                           .arg(marked())
                           .arg(utensilId),
                dao::dbFailOnError));
    });
}

BulkResult SetOrigin(dao::Database &db, const QList<qint32> &ids, qint32 originId, bool overwrite)
{
    return inTransaction<BulkResult>(db, [&](BulkResult &result) {
        ClRecipe recipe;
        recipe.SetDB(db);
        recipe.SetTempOnly();
        result.count = recipe.ChangeOrigin(JoinIds(ids), originId, overwrite);
    });
}

BulkResult SetLanguage(dao::Database &db, const QList<qint32> &ids, qint32 language)
{
    return inTransaction<BulkResult>(db, [&](BulkResult &result) {
        fillMarked(db, ids);
        result.count
            = qint32(db.Execute(QStringLiteral("UPDATE T_REZ_KOPF SET RezSprache=%1 WHERE ID IN %2 "
                                               "AND (RezSprache<>%1 OR RezSprache IS NULL)")
                                    .arg(language)
                                    .arg(marked()),
                dao::dbFailOnError));
    });
}

BulkResult SetSource(dao::Database &db, const QList<qint32> &ids, qint32 sourceId)
{
    return eachRecipe(db, ids, [sourceId](ClRecipe &recipe) {
        if (sourceId <= 0 || recipe.SourcebookID() == sourceId)
            return false;
        return recipe.SourcebookSetID(sourceId);
    });
}

GenericTestResult TestGeneric(dao::Database &db, const QList<qint32> &ids)
{
    return inTransaction<GenericTestResult>(db, [&](GenericTestResult &result) {
        const qsizetype total = ids.size();
        for (qsizetype i = 0; i < total; ++i) {
            ShowStatus(qint32(total), qint32(i), QString());
            interaction::DoEventsSometimes();
            const qint32 id = ids[i];
            bool stored = false;
            {
                auto rs = db.OpenRecordset(
                    QStringLiteral("SELECT Generic FROM T_REZ_KOPF WHERE ID=%1").arg(id),
                    dao::dbOpenForwardOnly, dao::dbReadOnly);
                if (rs->EOF())
                    continue;
                stored = rs->Fields(0).Value().toInt() != 0;
            }
            ClRecipe recipe;
            recipe.SetDB(db);
            if (!recipe.LoadByID(id, 1)) {
                recipe.SetTempOnly();
                continue;
            }
            // The verdict looks at the amounts, so the lines are read first.
            recipe.IngredCount();
            const bool now = recipe.IsGeneric();
            if (recipe.IsTemplate() || now == stored) {
                recipe.SetTempOnly();
                continue;
            }
            // The save stores the verdict; date and creator of the fingerprint stay.
            if (!recipe.Save(true)) {
                recipe.SetTempOnly();
                continue;
            }
            ++result.count;
            result.changed.append(id);
            if (now)
                result.becameGeneric.append(id);
        }
    });
}

qint32 PictureFileRecipeId(const QString &fileName)
{
    const qsizetype open = fileName.lastIndexOf(u'[');
    if (open < 0)
        return 0;
    const qsizetype close = fileName.indexOf(QStringLiteral("]."), open);
    if (close < 0)
        return 0;
    bool ok = false;
    const qint32 id = fileName.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
    return ok && id > 0 ? id : 0;
}

PictureImportResult ImportPictures(
    dao::Database &db, const QString &folder, const QList<qint32> &ids)
{
    const QSet<qint32> wanted(ids.cbegin(), ids.cend());
    QList<std::pair<qint32, QString>> files;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &info : entries) {
        const qint32 id = PictureFileRecipeId(info.fileName());
        if (id > 0 && wanted.contains(id))
            files.append({id, info.absoluteFilePath()});
    }
    return inTransaction<PictureImportResult>(db, [&](PictureImportResult &result) {
        for (qsizetype i = 0; i < files.size(); ++i) {
            const auto &[id, path] = files[i];
            ShowStatus(qint32(files.size()), qint32(i), QString());
            interaction::DoEventsSometimes();
            const QFileInfo info(path);
            // The same limits as for a single picture: a file that would bloat the database is
            // not even read, and only the kinds the program can show, print and export are
            // stored. Anything else is named, not written.
            if (info.size() > kLargestPictureFile) {
                result.tooLarge << info.fileName();
                continue;
            }
            // Qt names the kind from the file's first bytes: a JPEG without JFIF or Exif block
            // (as many tools save one) is a JPEG too. Only a picture of those kinds is read
            // whole.
            QImageReader reader(path);
            static const QList<QByteArray> kinds {"jpeg", "png", "gif", "bmp"};
            QByteArray bytes;
            if (reader.canRead() && kinds.contains(reader.format())) {
                QFile file(path);
                if (file.open(QIODevice::ReadOnly))
                    bytes = file.readAll();
            }
            if (bytes.isEmpty()) {
                result.skipped << info.fileName();
                continue;
            }
            ClRecipe recipe;
            recipe.SetDB(db);
            if (!recipe.LoadByID(id, 1)) {
                recipe.SetTempOnly();
                continue;
            }
            const qint64 old = recipe.PictureCount() > 0 ? recipe.Picture(1).size() : 0;
            recipe.setPicture(1, bytes);
            if (!recipe.Save()) {
                recipe.SetTempOnly();
                result.skipped << info.fileName();
                continue;
            }
            ++result.count;
            result.changed.append(id);
            result.sizeDifference += old - bytes.size();
        }
    });
}

bool NewFingerprintSerial(dao::Database &db, qint32 id)
{
    ClRecipe recipe;
    recipe.SetDB(db);
    if (id <= 0 || !recipe.LoadByID(id, 1)) {
        recipe.SetTempOnly();
        return false;
    }
    recipe.Fingerprint().SerialNew();
    // The change date and the creator stay: no fingerprint update.
    if (!recipe.Save(true)) {
        recipe.SetTempOnly();
        return false;
    }
    programGlobals().LastDataChange = Clock::Now();
    return true;
}

Choices UtensilChoices(dao::Database &db)
{
    Choices choices;
    QSet<qint32> seen;
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT ID FROM T_INFO_KEY WHERE KEYTYPE=2 ORDER BY [KEY]"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
        const qint32 id = rs->Fields(0).Value().toInt();
        if (seen.contains(id))
            continue;
        seen.insert(id);
        choices.append({database::GetLexiconKeyType2(id), id});
    }
    return choices;
}

Choices LanguageChoices()
{
    Choices choices;
    for (qint16 language = 0; language <= 99; ++language) {
        const QString name = GetLanguageDesc(language, 0);
        if (!name.isEmpty())
            choices.append({name, language});
    }
    return choices;
}

Choices LiteratureChoices(dao::Database &db)
{
    Choices choices;
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT QuelleID, Title, Jahrgang, AusgabeNr FROM T_LITERATUR ORDER BY "
                       "Title, Jahrgang, AusgabeNr"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
        QString text = rs->Fields(1).Value().toString();
        const qint32 year = rs->Fields(2).Value().toInt();
        const QString issue = rs->Fields(3).Value().toString();
        if (year > 0)
            text += QStringLiteral(", %1").arg(year);
        if (!issue.isEmpty())
            text += (year > 0 ? QStringLiteral("/") : QStringLiteral(", ")) + issue;
        choices.append({text, rs->Fields(0).Value().toInt()});
    }
    return choices;
}

QString DeletionPlan::linkedList() const
{
    if (usedBy.isEmpty())
        return inMenus;
    if (inMenus.isEmpty())
        return usedBy;
    return usedBy + u',' + inMenus;
}

DeletionPlan PlanDeletion(dao::Database &db, const QList<qint32> &ids)
{
    DeletionPlan plan;
    if (ids.isEmpty())
        return plan;
    ClRecipe recipe;
    recipe.SetDB(db);
    recipe.SetTempOnly();
    plan.blocked
        = recipe.CheckDependency(JoinIds(ids), 1, true, plan.usedBy, plan.inMenus, plan.deletable);
    return plan;
}

bool DeleteRecipesAtOnce(dao::Database &db, const QString &ids, bool toRecycleBin, QString *failure)
{
    const QString notDone
        = QStringLiteral("Die Rezepte konnten nicht gelöscht werden; es wurde nichts gelöscht.");
    const WriteOutcome outcome(db);
    try {
        dao::Transaction transaction(db);
        // The delete routine goes in portions with progress texts; they share this transaction.
        if (!recipes::DeleteRecipes(ids, true, toRecycleBin ? -1 : 0)) {
            if (failure)
                *failure = notDone;
            return false;
        }
        transaction.Commit();
        return true;
    } catch (const std::exception &e) {
        const QString text = outcome.text(
            e, notDone, QStringLiteral("Ob die Rezepte gelöscht wurden, ist nicht bekannt."));
        if (failure)
            *failure = text;
        // Result windows search again: the server may hold the deletion.
        if (outcome.mayHaveChanged())
            programGlobals().LastDataChange = Clock::Now();
        return false;
    }
}

qint32 MarkedCount(const QString &idList)
{
    return idList.trimmed().isEmpty() ? 0 : CountTokens(idList);
}

} // namespace shell
