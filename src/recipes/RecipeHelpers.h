// Recipe-level database helpers: purging the recycle bin or a cookbook, deleting sets of
// recipes with progress texts, category names and the ingredient unit of a yield unit.
#pragma once

#include <QString>
#include <functional>

namespace dao {
class Database;
}

namespace recipes {

// What the helpers reach outside this folder.
struct RecipeHelperHooks {
    // Replaces ClRecipe::Delete for the recipes of a comma id list (tests). False when it
    // failed (nothing deleted).
    std::function<bool(const QString &ids, bool toRecycleBin)> deleteRecipes;
    // The main window's status bar after recipes were deleted.
    std::function<void()> refreshMainStatus;
    // The title line of a literature source with the page (filled by the literature
    // subsystem); without it a recipe names no source book.
    std::function<QString(dao::Database &db, qint32 sourcebookId, qint32 page)> sourceTitleText;
};
RecipeHelperHooks &recipeHelperHooks();

// After asking (with buttons, e.g. vbYesNo or vbYesNoCancel), purges every recipe of the
// recycle bin (-3) or every recipe linked to the cookbook (e.g. -2, the duplicates). The ids
// are collected first, then purged in portions, each in its own transaction. False only when
// the user chose Cancel; a failed portion is reported and stops the purge. A logged-in user
// without the right to change recipes is not asked: the recipes stay (true).
bool EmptyTrash(qint32 bookId, qint32 buttons);

// mode 0 deletes for good, 99 follows the recycle-bin setting, any other value moves the
// recipes into the recycle bin. ids: one id or a comma id list; a list holding anything but
// whole numbers is refused (false). With progress, long lists go in portions of 501.
bool DeleteRecipes(const QString &ids, bool showProgress, qint16 mode);

// The title of a cookbook, the special ids (0, -1, -2, -3) by their fixed names; a missing
// cookbook is named as such.
QString CookbookTitle(dao::Database &db, qint32 bookId);

// The category's name, "" when unknown.
QString GetCategoryName(qint32 id);

// The ingredient unit index (in GlobalUnits) that matches a yield unit given by name, or by
// id when name is empty (idOrIndex then becomes the yield unit's index); -1 when there is
// none.
qint32 LookupUnit(const QString &name, qint32 &idOrIndex);

// The title line of a literature source with the page, through the hook; empty without it.
QString SourceTitleText(dao::Database &db, qint32 sourcebookId, qint32 page);

// Why parentId cannot become the parent of recipeId: the recipe itself or one of its
// descendants (the chain would close into a circle). Empty when it can.
QString ParentRefusal(dao::Database &db, qint32 recipeId, qint32 parentId);
// The id typed into the parent question: the leading whole number, 0 for anything else.
qint32 ParseParentId(const QString &answer);

} // namespace recipes
