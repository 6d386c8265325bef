// What the cookbook and category windows need besides the data classes: the user's rights,
// the weekly-plan levels, the pick-one dialog's matching rules, the repeat-interval input and
// the stores of the level tree editor (category type levels and menu folders).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace dao {
class Database;
}
namespace fill {
class TreeSink;
}

namespace categories {

// Filled at start-up by the weekly-plan subsystem; while empty the levels come from T_WPLevel.
struct AdminHooks {
    // Levels 1..Max with their names ("" for a level without a name).
    std::function<QStringList()> weeklyPlanLevels;
    // The menu subsystem's menu-folder tree (ClMenu::FillMenuLevel), the one routine that
    // builds it.
    std::function<void(dao::Database &db, fill::TreeSink &tree, bool expand)> fillMenuLevel;
};
AdminHooks &adminHooks();

// Recipe data changed: stamps the program's time of the last data change.
void NoteDataChange();

// A command the current user has no right to.
class RightsError : public std::runtime_error {
public:
    explicit RightsError(const QString &text)
        : std::runtime_error(text.toStdString())
        , m_text(text)
    {
    }
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// The logged-in user's rights (programGlobals().User); everything while nobody is logged in.
bool MayManageCookbooks();
bool MayManageCategories();
// Throw RightsError when the right is missing.
void RequireCookbookRight();
void RequireCategoryRight();

struct WeeklyPlanLevel {
    qint32 number; // 1..10; bit number - 1 of a category's level set
    QString name;
};
// The named weekly-plan levels in level order.
QList<WeeklyPlanLevel> WeeklyPlanLevels(dao::Database &db);

// The entry the pick-one dialog preselects for a preset text: prefixes of the preset from its
// whole length down to 10 fewer characters (never below 3) are compared, letter case ignored,
// with each entry in order. -1 when none matches.
int PresetMatch(const QStringList &entries, const QString &preset);
// Type-ahead: the next entry after selected (going round the list) whose start equals the
// buffer, letter case ignored; -1 when none. beep tells whether the search came round to the
// selected entry (not when the selected entry is the first one).
int TypeAheadNext(const QStringList &entries, int selected, const QString &buffer, bool *beep);

// The repeat interval typed by the user: the leading number, halves to the even neighbour
// ("2,5" -> 2, "3.5" -> 4, "abc" -> 0). ok is false for a value outside 0..32767.
qint16 ParseRepeatWeeks(const QString &text, bool *ok);

// Category type levels (T_CAT_TYPE) and menu folders (T_MENU_TREE), as the level tree editor
// stores them. New ids: the largest plus one, at least 4 for levels and 1 for folders.
qint32 AddTypeLevel(dao::Database &db, const QString &label, qint32 parent, bool classified);
void RenameTypeLevel(dao::Database &db, qint32 id, const QString &label);
// Moves the level's categories to parent and deletes the level, in one transaction; returns
// the number of categories moved.
qint32 DeleteTypeLevel(dao::Database &db, qint32 id, qint32 parent);

qint32 AddMenuFolder(dao::Database &db, const QString &label, qint32 parent);
void RenameMenuFolder(dao::Database &db, qint32 id, const QString &label);
qint32 MenuFolderUseCount(dao::Database &db, qint32 id);
// Moves the folder's menus to parent and deletes the folder, in one transaction; returns the
// number of folder rows deleted.
qint32 DeleteMenuFolder(dao::Database &db, qint32 id, qint32 parent);
// The menu-folder tree, as the menu subsystem builds it (adminHooks().fillMenuLevel); without
// that hook the tree stays empty.
void FillMenuLevel(dao::Database &db, fill::TreeSink &tree, bool expand);

// Activates (type level 1 only) or deactivates a category with all its sub-categories, in one
// transaction; returns the number of categories changed.
qint32 SetBranchActivation(dao::Database &db, qint32 id, bool active);

// The number after the first character of a tree key ("T12" -> 12, "T-1" -> -1, "W0,3" -> 0).
qint32 KeyId(const QString &key);

} // namespace categories
