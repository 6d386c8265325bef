// External tools: programs the user registers in the options, started from the tool menus with
// macros for the database, the active cookbook and exchange files, and the steps that hand
// recipes to the tool before it runs and import its result afterwards.
#pragma once

#include <QString>
#include <QStringList>

struct ToolDefinition;

namespace shell {

// Bits of ToolDefinition::ActionType.
enum ToolActionBits : qint32 {
    kExportToFileMacro = 1,
    kExportToClipboard = 2,
    kExportToTempMacro = 4,
    kShowExportResult = 8,
    kShowClipboard = 16,
    kShowFileMacro = 32,
    kImportActionFile = 128,
    kImportFileMacro = 256,
    kImportClipboardFile = 512,
    kImportTempMacro = 1024,
    kEditBeforeImport = 2048,
    kShowFileMacroAfter = 4096,
    kShowClipboardAfter = 8192,
    kDeleteFileMacro = 16384,
    kShowTempMacroAfter = 131072,
    kClipboardToActionFile = 262144,
};

// The files of one tool run, made on first use and shared by every text of the run.
struct ToolRunFiles {
    QString clipboardFile;
    QString fileMacroFile;
    QString tempMacroFile;
    bool fileMacroAsked = false;
};

// The values of &db, &kbi and &kb.
struct ToolMacroValues {
    QString database; // path, or "ODBC:" and the data source
    qint32 bookId = 0;
    QString bookTitle;
};
// The values of the open work database and the active cookbook.
ToolMacroValues CurrentToolMacroValues();

// Expands &db, &kbi, &kb, &fil, &clp, &tmp (any case; "&~name" without the extension) in one
// pass from left to right: an inserted value is never looked at again. Environment references
// (%NAME%, %% for one %) are expanded before, so a value cannot bring in new ones.
QString ExpandToolMacros(const QString &text, ToolRunFiles &files, const ToolMacroValues &values);

// The command line split into program and arguments first (quotes group words), then each
// part expanded on its own: a macro value stays one argument whatever it holds. Parts that a
// macro left empty are dropped.
QStringList ToolCommandArguments(
    const QString &command, ToolRunFiles &files, const ToolMacroValues &values);

// Runs the tool with this index (1 = the first tool) with its steps before and after; test
// mode asks before each step.
void RunExternalTool(qint32 toolIndex, bool testMode);
// The same for a tool that is not in the table yet (the tools editor's test).
void RunToolDefinition(const ToolDefinition &tool, bool testMode);

// True when the expanded action file name is not part of the expanded command line (the
// editor warns: usually a slip, unless the tool makes that file on its own).
bool ActionFileOutsideCommand(const ToolDefinition &tool);

} // namespace shell
