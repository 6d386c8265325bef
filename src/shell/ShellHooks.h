// What start-up, the main window and the tool runner need from parts that are not built yet:
// the weekly-plan levels, the import and export windows, the update check and the start page. Each
// hook is filled by the part that owns it; an empty hook is skipped.
#pragma once

#include <QString>
#include <functional>

namespace shell {

struct ShellHooks {
    // The program-wide weekly-plan levels, made after the database opened.
    std::function<void()> initWeeklyPlanLevels;
    // Silent update check; returns whether an update is available.
    std::function<bool()> silentUpdateCheck;
    std::function<void()> showSoftwareUpdate;
    std::function<void(bool)> checkInstallRegistration;
    // The information file, the start page (modal) and a new search window.
    std::function<void()> showInfoFile;
    std::function<void()> showStartPage;
    std::function<void()> showSearchWindow;
    // The recipe import window, fed with one file and the active cookbook, shown modally.
    std::function<bool(const QString &file)> importRecipeFile; // false: not imported
    // The same for the result of an external tool: its user waits and reads the counts.
    std::function<bool(const QString &file)> importToolResult;
    // Exports the marked recipes for an external tool into the file (export mode 2).
    std::function<void(const QString &markedIds, const QString &file)> exportForTool;
    // Shows a text file for reading or editing; false when the user aborted.
    std::function<bool(const QString &file, const QString &caption)> editToolFile;
};

ShellHooks &shellHooks();

} // namespace shell
