// What the options dialog reaches in other subsystems. The shell fills these at start-up
// (OptionsWiring.cpp); an empty hook disables its button with the usual note.
#pragma once

#include <QString>
#include <functional>

class QWidget;
struct ToolDefinition;

namespace options::ui {

struct OptionsDialogHooks {
    // The program-wide weekly-plan level editor, modal.
    std::function<void(QWidget *owner)> showWeeklyPlanLevels;
    // The database chooser, modal.
    std::function<void(QWidget *owner)> showDatabaseChooser;
    // The umlaut exclusion list editor, modal.
    std::function<void(QWidget *owner)> editUmlautList;
    // A text in the full-text editor, read-only and modal.
    std::function<void(QWidget *owner, const QString &title, const QString &text)> showText;
    // Offers a backup before the database is re-created; false when the user cancelled.
    std::function<bool()> offerBackup;
    // Closes every window except the main window and keep (before compacting).
    std::function<void(QWidget *keep)> closeOtherWindows;
    // Starts the program again (after re-creating the database).
    std::function<void()> restartProgram;
    // The tool runner on a tool of the editor, in test mode.
    std::function<void(const ToolDefinition &tool)> testTool;
    // True when the tool's action file is not part of its command line.
    std::function<bool(const ToolDefinition &tool)> actionFileOutsideCommand;
    // Stores appContext().ToolDefinitions and rebuilds the tool menus.
    std::function<void()> storeToolTable;
    // The snippets were stored: the snippet window shows them again.
    std::function<void()> snippetsStored;
    // Whether the editor can hand texts to a word processor.
    std::function<bool()> wordProcessorAvailable;
    // The settings were applied: the main window shows or hides its toolbar.
    std::function<void()> settingsApplied;
    // The dialog is gone: the main window takes the focus back.
    std::function<void()> focusMainWindow;
};

OptionsDialogHooks &optionsDialogHooks();

} // namespace options::ui
