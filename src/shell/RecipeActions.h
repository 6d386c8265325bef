// The changes the main window's "Management" pop-up makes to a set of marked recipes, and the
// checks of the delete command and the parent assignment. Each action takes ids already
// parsed, runs in one transaction (all or nothing), reports how many recipes it changed and
// stamps LastDataChange when it changed any, so open result windows search again.
#pragma once

#include <QList>
#include <QString>
#include <utility>

namespace dao {
class Database;
}

namespace shell {

struct BulkResult {
    qint32 count = 0; // recipes (or links) really changed
    QList<qint32> changed; // the recipes changed, where the action knows them one by one
    bool ok = true; // false: the database refused (error tells what it holds)
    QString error;
    bool mayHaveChanged = false; // failed, but the server may hold more than before
};

// Cookbooks, categories and utensils: a link is added only to a stored recipe that lacks it
// and removed only where it exists. Cookbook changes save each recipe with a fresh fingerprint.
BulkResult AddCookbook(dao::Database &db, const QList<qint32> &ids, qint32 bookId);
BulkResult RemoveCookbook(dao::Database &db, const QList<qint32> &ids, qint32 bookId);
// The first category of a recipe becomes its main one (No 1); others get the next number.
BulkResult AddCategory(dao::Database &db, const QList<qint32> &ids, qint32 categoryId);
BulkResult RemoveCategory(dao::Database &db, const QList<qint32> &ids, qint32 categoryId);
BulkResult AddUtensil(dao::Database &db, const QList<qint32> &ids, qint32 utensilId);
BulkResult RemoveUtensil(dao::Database &db, const QList<qint32> &ids, qint32 utensilId);
// overwrite false: only recipes whose origin is still undefined.
BulkResult SetOrigin(dao::Database &db, const QList<qint32> &ids, qint32 originId, bool overwrite);
BulkResult SetLanguage(dao::Database &db, const QList<qint32> &ids, qint32 language);
BulkResult SetSource(dao::Database &db, const QList<qint32> &ids, qint32 sourceId);

// Re-evaluates the generic state of every recipe but templates and saves those whose stored
// flag differs; becameGeneric lists those that are generic now.
struct GenericTestResult : BulkResult {
    QList<qint32> becameGeneric;
};
GenericTestResult TestGeneric(dao::Database &db, const QList<qint32> &ids);

// Files named "... [id].ext" in folder become the first picture of recipe id when id is one of
// ids and the file is a JPEG, PNG, GIF or BMP picture of at most kLargestPictureFile bytes.
// sizeDifference = old bytes - new bytes.
struct PictureImportResult : BulkResult {
    qint64 sizeDifference = 0;
    QStringList skipped; // files of listed recipes that are no picture of those kinds
    QStringList tooLarge; // files of listed recipes above the size limit
};
PictureImportResult ImportPictures(
    dao::Database &db, const QString &folder, const QList<qint32> &ids);
// The recipe id a picture file name carries ("Pfannkuchen [17].jpg" -> 17), else 0.
qint32 PictureFileRecipeId(const QString &fileName);

// Gives the recipe the next fingerprint serial; date and creator stay. False when it does not
// load or the save failed.
bool NewFingerprintSerial(dao::Database &db, qint32 id);

// Choices of the pick-one dialog: (text, id).
using Choices = QList<std::pair<QString, qint32>>;
Choices UtensilChoices(dao::Database &db);
Choices LanguageChoices();
Choices LiteratureChoices(dao::Database &db);

// Deleting: which marked recipes are linked (used as an ingredient by an unmarked recipe, or a
// course of a menu) and which may go. Both checks always run.
struct DeletionPlan {
    QString usedBy; // recipes that use a marked recipe as an ingredient
    QString inMenus; // marked recipes that are menu courses
    QString deletable;
    qint32 blocked = 0;
    QString linkedList() const; // usedBy, then inMenus
};
DeletionPlan PlanDeletion(dao::Database &db, const QList<qint32> &ids);

// Deletes the recipes of a comma id list (into the recycle bin or for good) in one transaction:
// all or nothing. False when it failed; failure then tells the user what the database holds
// (nothing deleted, or not known when the server's answer was lost).
bool DeleteRecipesAtOnce(
    dao::Database &db, const QString &ids, bool toRecycleBin, QString *failure = nullptr);

// The count shown in the delete dialog's caption: the ids of the list (0 for an empty one).
qint32 MarkedCount(const QString &idList);

} // namespace shell
