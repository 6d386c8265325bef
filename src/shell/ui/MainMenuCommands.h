// The main-menu commands that do a job of their own or open a window built elsewhere: a new
// recipe from a template, emptying the recycle bin and the duplicates cookbook, window
// arrangement, the information file, the clipboard import and the maintenance specials.
// Commands whose windows are not built yet are registered only when their hook is filled.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace search::ui {
class FrmSearchandDisplay;
}

namespace shell::ui {

// Windows of other subsystems that menu commands open. Fill them before
// InstallMainMenuCommands runs; an empty hook leaves its entry disabled ("not yet available").
struct MainMenuHooks {
    // The database import window (FrmDBImport) for source kind 1 (CalcMenu) or 0 (own
    // format): asks for the file starting in startFolder and prepares the import; returns the
    // folder the user chose the file in, nullopt when Start failed or was cancelled.
    std::function<std::optional<QString>(qint32 kind, const QString &startFolder)> databaseImport;
    // Whether databaseImport reads CalcMenu's Access files (kind 1); until then that entry
    // stays disabled.
    bool foreignDatabaseImport = false;
    // The archive window (FrmZIP): loads the file, false when it cannot (then no window opens),
    // and shows it modally.
    std::function<bool(QWidget *parent, const QString &zipFile)> openArchive;
};
MainMenuHooks &mainMenuHooks();

// Registers the commands with the main window's command table.
void InstallMainMenuCommands();

// The commands, public for the toolbar, the start page and tests.
// The template search; returns the search window (null when no template was found).
search::ui::FrmSearchandDisplay *Mnu01NeuTemplate_Click();
void MnuExtraImportMealMasterClipbrd_Click(QWidget *parent);
void MnuHilfeInfoFile_Click(QWidget *parent);
void ArrangeChildWindows(bool sideBySide);
void SpecialsDupe1_Click(QWidget *parent);

} // namespace shell::ui
