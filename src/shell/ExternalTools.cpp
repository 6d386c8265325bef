/*
 * Runs a registered program together with the exchange steps around it. ExpandToolMacros turns the
 * texts of a tool definition into real values, and ToolRunFiles carries the files this creates or
 * asks for, so that the command, the action file name and the later steps of one run mean the same
 * files. RunToolDefinition exports and shows data first, starts the program and waits for it, then
 * shows and imports what came back. The bits in ActionType choose the steps, and the shell hooks
 * do the exporting, editing and importing.
 */
#include "shell/ExternalTools.h"

#include "categories/clBook.h"
#include "common/AppContext.h"
#include "common/ClipboardText.h"
#include "common/OutsidePrograms.h"
#include "common/Status.h"
#include "common/clsFile.h"
#include "database/DatabaseGlobals.h"
#include "platform/codepage/CodePage.h"
#include "platform/interaction/Interaction.h"
#include "platform/shellexec/ShellExec.h"
#include "shell/ShellHooks.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>

using namespace interaction;

namespace shell {

namespace {

// These steps need a clipboard file even when none of the tool's texts mentions &clp.
constexpr qint32 kClipboardActivities
    = kExportToClipboard | kImportClipboardFile | kShowClipboardAfter;
// kShowExportResult belongs here too: set without an export bit, it still makes an export, which
// goes to the &tmp file.
constexpr qint32 kExportSteps
    = kExportToFileMacro | kExportToClipboard | kExportToTempMacro | kShowExportResult;

void setClipboardText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

// The files come back from other programs, older ones writing ANSI.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? codepage::fromUtf8OrAnsi(f.readAll()) : QString();
}

bool writeText(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

// Expands in one pass, so a "%" inside a variable's value is not looked at again. An unknown
// variable gives an empty text, "%%" gives one "%", and a last "%" without a partner is copied
// with the rest of the text.
QString expandEnvironment(const QString &text)
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'%', i);
        if (open < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        const qsizetype close = text.indexOf(u'%', open + 1);
        if (close < 0) {
            out += text.mid(open);
            break;
        }
        const QString name = text.mid(open + 1, close - open - 1);
        out += name.isEmpty() ? QStringLiteral("%") : env.value(name);
        i = close + 1;
    }
    return out;
}

QString withoutExtension(const QString &value)
{
    const qsizetype dot = value.lastIndexOf(u'.');
    return dot < 0 ? value : value.left(dot);
}

QString newTempFile()
{
    return MakeTempFileName(QStringLiteral("TMP"));
}

// Creates or asks for a file when its macro is first met and keeps the name in files, so a later
// mention gives the same name.
QString macroValue(const QString &name, ToolRunFiles &files, const ToolMacroValues &values)
{
    if (name == u"db")
        return values.database;
    if (name == u"kbi")
        return QString::number(values.bookId);
    if (name == u"kb")
        return values.bookTitle;
    if (name == u"fil") {
        // The flag remembers a cancelled dialog, which leaves the name empty; without it, each
        // further &fil in the run would ask again.
        if (files.fileMacroFile.isEmpty() && !files.fileMacroAsked) {
            files.fileMacroAsked = true;
            files.fileMacroFile
                = AskOpenFile(QString(), QString(), QStringLiteral("*.*|*.*")).value_or(QString());
        }
        return files.fileMacroFile;
    }
    if (name == u"clp") {
        if (files.clipboardFile.isEmpty()) {
            files.clipboardFile = newTempFile();
            writeText(files.clipboardFile, ClipboardText() + u'\n');
        }
        return files.clipboardFile;
    }
    if (name == u"tmp")
        return files.tempMacroFile;
    return QString();
}

// Which macro starts at pos (after the "&" or "&~"); the longer name wins.
QString macroAt(const QString &text, qsizetype pos)
{
    // "kbi" has to stand before "kb", because the first match is taken: otherwise "&kbi" would
    // give the book title followed by an "i".
    static const QStringList names = {QStringLiteral("kbi"), QStringLiteral("db"),
        QStringLiteral("kb"), QStringLiteral("fil"), QStringLiteral("clp"), QStringLiteral("tmp")};
    for (const QString &name : names)
        if (text.mid(pos, name.size()).compare(name, Qt::CaseInsensitive) == 0)
            return name;
    return QString();
}

// Bits for work after the program has ended. kDeleteFileMacro is not among them, as that deletion
// belongs to the clean-up and happens whatever the program returned.
constexpr qint32 kStepsAfterTool = kImportActionFile | kImportFileMacro | kImportClipboardFile
    | kImportTempMacro | kEditBeforeImport | kShowFileMacroAfter | kShowClipboardAfter
    | kShowTempMacroAfter | kClipboardToActionFile;

// A tool that ends with an error code has most likely left no usable result behind: its steps
// afterwards run only when the user asks for them.
bool goOnAfterToolError(const ToolDefinition &tool, qint32 code)
{
    const QString text = QStringLiteral("Das Werkzeug \"") + tool.Name
        + QStringLiteral("\" wurde mit dem Fehlercode ") + QString::number(code)
        + QStringLiteral(" beendet.");
    // With no steps to follow there is nothing to decide, so the user only gets the message.
    if (!(tool.ActionType & kStepsAfterTool)) {
        MsgBox(text, vbExclamation);
        return false;
    }
    // The second button, No, is the default, so a hasty Enter key does not import doubtful data.
    return MsgBox(
               text + QStringLiteral("\n\nSollen die Aktionen danach trotzdem ausgeführt werden?"),
               vbYesNo | vbExclamation | vbDefaultButton2)
        == vbYes;
}

// Ends the run's status display and restores the cursor.
void endStatus()
{
    ShowStatus(-1, -1, QString());
}

} // namespace

ToolMacroValues CurrentToolMacroValues()
{
    const database::DatabaseGlobals &g = database::dbGlobals();
    ToolMacroValues values;
    values.database = (g.DatabaseType == database::kOdbc ? QStringLiteral("ODBC:") : QString())
        + g.WorkDatabasePath;
    values.bookId = ActiveCookbook().id();
    values.bookTitle = ActiveCookbook().Title();
    return values;
}

// An "&" without a known macro name after it is copied as an ordinary character. With the file
// "C:\in.dat", "&~fil.txt" is read as the macro "fil" and the rest ".txt": the value loses ".dat"
// and the result is "C:\in.txt".
QString ExpandToolMacros(const QString &text, ToolRunFiles &files, const ToolMacroValues &values)
{
    const QString source = expandEnvironment(text);
    QString out;
    qsizetype i = 0;
    while (i < source.size()) {
        const QChar c = source.at(i);
        if (c == u'&') {
            const bool bare = i + 1 < source.size() && source.at(i + 1) == u'~';
            const qsizetype start = i + (bare ? 2 : 1);
            const QString name = macroAt(source, start);
            if (!name.isEmpty()) {
                const QString value = macroValue(name, files, values);
                out += bare ? withoutExtension(value) : value;
                i = start + name.size();
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

// Splitting comes before expanding so that blanks in a value cannot break an argument: "prog &fil"
// with the file "C:\My Files\a.txt" gives two parts, not three.
QStringList ToolCommandArguments(
    const QString &command, ToolRunFiles &files, const ToolMacroValues &values)
{
    QStringList parts;
    for (const QString &part : QProcess::splitCommand(command)) {
        const QString expanded = ExpandToolMacros(part, files, values);
        if (!expanded.isEmpty())
            parts << expanded;
    }
    return parts;
}

// Both texts are expanded with the same files, so a macro used in both gives the same name in
// both. An empty action file name returns false, as there is nothing to look for.
bool ActionFileOutsideCommand(const ToolDefinition &tool)
{
    // &fil and &clp stand for "0" here, so that the check opens no dialog and writes no file.
    ToolRunFiles files;
    files.clipboardFile = QStringLiteral("0");
    files.fileMacroFile = QStringLiteral("0");
    files.fileMacroAsked = true;
    files.tempMacroFile = newTempFile();
    const ToolMacroValues values = CurrentToolMacroValues();
    const QString command = ExpandToolMacros(tool.Command, files, values);
    const QString actionFile = ExpandToolMacros(tool.ActionFilename, files, values);
    return !actionFile.isEmpty() && !command.contains(actionFile, Qt::CaseInsensitive);
}

void RunExternalTool(qint32 toolIndex, bool testMode)
{
    const QList<ToolDefinition> &tools = appContext().ToolDefinitions;
    // Indexes start at 1 while the list starts at 0; an index outside the table is ignored without
    // a message.
    if (toolIndex < 1 || toolIndex > tools.size())
        return;
    RunToolDefinition(tools.at(toolIndex - 1), testMode);
}

// Works in a fixed order: expand the texts, export, show, run, show again, import, hand the
// results to the clipboard, clean up. A refused editor window or a failed step ends the run early,
// and files already made are still removed.
void RunToolDefinition(const ToolDefinition &tool, bool testMode)
{
    const qint32 type = tool.ActionType;
    ToolRunFiles files;
    files.tempMacroFile = newTempFile();
    writeText(files.tempMacroFile, QString());
    ShowStatus(100, 0,
        QStringLiteral("Warten auf die Ausführung von \"") + tool.Name + QStringLiteral("\"."));

    const ToolMacroValues values = CurrentToolMacroValues();
    // The command is expanded first, so a file dialog for &fil or the writing of the &clp file
    // happens here, and the two texts below reuse the outcome.
    const QStringList command = ToolCommandArguments(tool.Command, files, values);
    QString actionFile = ExpandToolMacros(tool.ActionFilename, files, values);
    QString workingFolder = ExpandToolMacros(tool.Workingdir, files, values);
    // A path that is not a folder is replaced by the folder holding it, so a working folder given
    // as &db works: "D:/data/book.db" becomes "D:/data". If that is no folder either, the program
    // gets an empty working folder.
    if (!workingFolder.isEmpty() && !QFileInfo(workingFolder).isDir())
        workingFolder = QFileInfo(workingFolder).absolutePath();
    if (!QFileInfo(workingFolder).isDir())
        workingFolder.clear();

    // Stands after all expansions, since only then is it known whether &clp was used. Only a name
    // is assigned here; unlike the macro, this does not write the current clipboard into the file.
    if ((type & kClipboardActivities) && files.clipboardFile.isEmpty()) {
        files.clipboardFile = newTempFile();
        if (testMode)
            MsgBox(QStringLiteral("Warnung: &clp/&~clp-Aktivität wurde ausgewählt, aber "
                                  "&clp/&~clp wurde nicht referenziert. Dies könnte unsinnig "
                                  "sein !"));
    }

    // The returns below go through this, so that temporary files and the status display do not
    // outlast the run. The &fil file was chosen by the user and is deleted only on request; the
    // action file is left in place.
    auto cleanUp = [&] {
        if (type & kDeleteFileMacro)
            QFile::remove(files.fileMacroFile);
        QFile::remove(files.tempMacroFile);
        if (!files.clipboardFile.isEmpty())
            QFile::remove(files.clipboardFile);
        endStatus();
    };
    // Without an editor hook nothing is shown and the run goes on.
    auto show = [&](const QString &file, const QString &caption) {
        // True means stop the run.
        return shellHooks().editToolFile && !shellHooks().editToolFile(file, caption);
    };

    QString exportFile;
    if (type & kExportSteps) {
        const QString marked = appContext().MarkedRecipes;
        if (marked.isEmpty()) {
            endStatus();
            MsgBox(QStringLiteral("Diese Aktion kann nur ausgeführt werden, wenn für den Export "
                                  "Rezepte angewählt wurden!"));
            return cleanUp();
        }
        // One target is used even when several export bits are set: &fil comes before the
        // clipboard file, and that before &tmp.
        exportFile = (type & kExportToFileMacro) ? files.fileMacroFile
            : (type & kExportToClipboard)        ? files.clipboardFile
                                                 : files.tempMacroFile;
        if (shellHooks().exportForTool && !exportFile.isEmpty())
            shellHooks().exportForTool(marked, exportFile);
        // The program is not started without its input: an empty name (such as a cancelled &fil
        // dialog), a missing file or a missing export hook ends the run here.
        if (exportFile.isEmpty() || !QFileInfo::exists(exportFile)
            || (!shellHooks().exportForTool)) {
            endStatus();
            MsgBox(QStringLiteral("Die Ausgabedatei wurde nicht erstellt, die Ausführung von \"")
                + tool.Name + QStringLiteral("\" wird daher unterbrochen"));
            return cleanUp();
        }
        if (type & kExportToClipboard)
            setClipboardText(readText(files.clipboardFile));
    }
    if ((type & kShowExportResult) && show(exportFile, QStringLiteral("Export-Ergebnis")))
        return cleanUp();
    // The clipboard passes through a file of its own, separate from &clp, so that the user can
    // edit it. The edited text goes back only when the run continues; stopping leaves the
    // clipboard as it was.
    if (type & kShowClipboard) {
        const QString file = newTempFile();
        writeText(file, ClipboardText() + u'\n');
        const bool stop = show(file, QStringLiteral("Zwischenablage"));
        if (!stop)
            setClipboardText(readText(file));
        QFile::remove(file);
        if (stop)
            return cleanUp();
    }
    if ((type & kShowFileMacro)
        && show(files.fileMacroFile, QStringLiteral("Datei &fil (") + files.fileMacroFile + u')'))
        return cleanUp();

    // Cancelling the question in test mode skips only the program; the steps after it still
    // follow. The expanded parts are joined with " | " to show where one argument ends and the
    // next begins.
    bool run = true;
    if (testMode)
        run = MsgBox(QStringLiteral("Die folgende Befehlszeile wird nun ausgeführt:\n")
                      + QProcess::splitCommand(tool.Command).join(u' ') + u'\n'
                      + command.join(QStringLiteral(" | ")),
                  vbOKCancel)
            == vbOK;
    if (run) {
        if (command.isEmpty()) {
            MsgBox(QStringLiteral("Für das Werkzeug \"") + tool.Name
                    + QStringLiteral("\" ist kein Programm angegeben."),
                vbInformation);
            return cleanUp();
        }
        const qint32 result = ShellAndWait(command.first(), command.mid(1), 999999, workingFolder);
        // A negative result ends the run without a further question here, 0 goes on, and a
        // positive exit code lets the user decide.
        if (result < 0 || (result > 0 && !goOnAfterToolError(tool, result)))
            return cleanUp();
    }

    ShowStatus(100, 100, QStringLiteral("Aktionen \"danach\" werden ausgeführt"));
    // Comes before the showing and importing below, which may read the action file.
    if ((type & kClipboardToActionFile) && !actionFile.isEmpty())
        writeText(actionFile, ClipboardText() + u'\n');
    if (testMode
        && MsgBox(QStringLiteral("Der folgende Name stellt die \"Datei für Aktivität\" dar:\n")
                   + actionFile,
               vbOKCancel)
            == vbCancel)
        return cleanUp();

    // Returns the file for the first set bit in the order of the arguments, even when that file
    // name is empty; later bits are then not looked at.
    auto pick = [&](qint32 a, qint32 b, qint32 c, qint32 d) {
        if (type & a)
            return actionFile;
        if (type & b)
            return files.fileMacroFile;
        if (type & c)
            return files.clipboardFile;
        if (type & d)
            return files.tempMacroFile;
        return QString();
    };
    // One file is shown at most. With kImportActionFile and kShowClipboardAfter both set (128 +
    // 8192), it is the action file.
    if (type
        & (kImportActionFile | kShowFileMacroAfter | kShowClipboardAfter | kShowTempMacroAfter)) {
        const QString file = pick(
            kImportActionFile, kShowFileMacroAfter, kShowClipboardAfter, kShowTempMacroAfter);
        if (show(file, QStringLiteral("Zu importierende Daten")))
            return cleanUp();
    }
    if (type & (kImportActionFile | kImportFileMacro | kImportClipboardFile | kImportTempMacro)) {
        const QString file
            = pick(kImportActionFile, kImportFileMacro, kImportClipboardFile, kImportTempMacro);
        if ((type & kEditBeforeImport) && !file.isEmpty()
            && show(file, QStringLiteral("Importdaten bearbeiten vor dem eigentlichen Import")))
            return cleanUp();
        if (!file.isEmpty() && shellHooks().importToolResult)
            shellHooks().importToolResult(file);
    }
    // Has to run before cleanUp, which deletes this file. A program that changed its &clp file
    // thereby hands the new text back through the clipboard.
    if (!files.clipboardFile.isEmpty())
        setClipboardText(readText(files.clipboardFile));
    // Comes last, so the action file's text is what remains on the clipboard when both steps
    // apply.
    if ((type & kClipboardToActionFile) && !actionFile.isEmpty())
        setClipboardText(readText(actionFile));
    cleanUp();
}

} // namespace shell
