// What start-up, the main window and the tool runner need from subsystems above the shell's
// core: the active cookbook, the global objects of the work database, the import and export
// windows, the update check and the recycle bin. Each hook is filled by the part that owns it;
// an empty hook is skipped (or, for counts and titles, answered from the database directly).
#pragma once

#include <QString>
#include <functional>

namespace shell {

struct ShellHooks {
    // Active cookbook: loads the cookbook with this id (an unknown id keeps the title the
    // cookbook class gives it), and reports its id and title.
    std::function<void(qint32 id)> loadActiveCookbook;
    std::function<qint32()> activeCookbookId;
    std::function<QString()> activeCookbookTitle;
    // Recipes of a cookbook (0 base, -2 duplicates, -3 recycle bin).
    std::function<qint32(qint32 bookId)> recipeCount;
    // Global objects made after the database opened: weekly-plan levels, yield units.
    std::function<void()> initWeeklyPlanLevels;
    std::function<void(bool readOnly)> createRecipeUnits;
    // Silent update check; returns whether an update is available.
    std::function<bool()> silentUpdateCheck;
    std::function<void()> showSoftwareUpdate;
    std::function<void(bool)> checkInstallRegistration;
    // The information file, the start page (modal) and a new search window.
    std::function<void()> showInfoFile;
    std::function<void()> showStartPage;
    std::function<void()> showSearchWindow;
    // Recycle bin at shut-down, asked with Yes, No and Cancel: false keeps the program open.
    std::function<bool()> emptyTrashOnExit;
    // The recipe import window, fed with one file and the active cookbook, shown modally.
    std::function<bool(const QString &file)> importRecipeFile; // false: not imported
    // Exports the marked recipes for an external tool into the file (export mode 2).
    std::function<void(const QString &markedIds, const QString &file)> exportForTool;
    // Shows a text file for reading or editing; false when the user aborted.
    std::function<bool(const QString &file, const QString &caption)> editToolFile;
};

ShellHooks &shellHooks();

// Id and title of the active cookbook (0 and "Basiskochbuch" while nobody filled the hooks).
qint32 ActiveCookbookId();
QString ActiveCookbookTitle();

// RezCount: the recipes of a cookbook counted in the work database; 0 without a database.
qint32 RecipeCount(qint32 bookId);

} // namespace shell
