// External tools: macros, argument lists, waiting for a program, and a whole tool run.
#include "shell/ExternalTools.h"
#include "common/AppContext.h"
#include "common/OutsidePrograms.h"
#include "common/ScriptedAnswerer.h"
#include "common/SettingsSandbox.h"
#include "common/TestFiles.h"
#include "database/DatabaseGlobals.h"
#include "platform/shellexec/ShellExec.h"
#include "shell/ShellHooks.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace shell;
using namespace interaction;

namespace {

// Runs external tools as real child processes, mostly small shell commands, while import, export,
// user questions and the desktop are replaced by hooks and scripted answers. A test puts a
// ToolDefinition into the global appContext(), and RunExternalTool(1, ...) takes the first one.
// The clipboard text then goes into a temporary file, through the tool, and on to the
// importToolResult hook or back to the clipboard. Context and hooks are process-wide, so the
// fixture sets them up before each test and clears the hooks after it.
class ExternalTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The slash is added because QTemporaryDir::path() ends without one. The run's files land
        // here, where a test can look for leftovers.
        appContext().TempFolder = temp.path() + u'/';
        database::dbGlobals() = database::DatabaseGlobals {};
        shellHooks() = ShellHooks {};
        // Read by &db, &kbi and &kb. The spaces and the ampersand show that values are neither
        // split nor expanded.
        values = {"/daten/Rezepte & Co.db", 7, "Omas Küche"};
        qputenv("TELLARON_TOOLTEST", "wert");
    }
    // The only tool: it copies the clipboard file into the file whose result is imported.
    static void installCopyingTool()
    {
        ToolDefinition tool;
        tool.Name = "Kopierer";
        // &~tmp is the temporary file's path without its extension, so ABC.TMP leads to ABC.OUT.
        // ActionFilename has to expand to the same path, or the import would not find what cp
        // wrote.
        tool.Command = "cp &clp &~tmp.OUT";
        tool.ActionFilename = "&~tmp.OUT";
        tool.ActionType = kImportActionFile;
        appContext().ToolDefinitions = {tool};
    }
    void TearDown() override
    {
        // Hooks set by a test capture its local variables by reference, and those are gone by now.
        shellHooks() = ShellHooks {};
        qunsetenv("TELLARON_TOOLTEST");
    }
    // A shell script in the temporary folder, quoted as a tool's command names it.
    QString quotedScript(const QString &name, const QByteArray &body)
    {
        const QString path = temp.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        f.close();
        // The execute bit lets the script be started directly through its #! line. The file is
        // closed first, since Linux refuses to execute a file still open for writing.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return u'"' + path + u'"';
    }
    testing_support::SettingsSandbox sandbox;
    QTemporaryDir temp;
    ToolMacroValues values;
};

} // namespace

TEST_F(ExternalTools, MacrosExpandOnceFromLeftToRight)
{
    ToolRunFiles files;
    files.tempMacroFile = "/tmp/x/ABC.TMP";
    // The longer name has to win: if &kb matched first, "&kbi" would give "Omas Küchei" instead of
    // 7. A doubled percent sign becomes one, while an unknown macro and a lone percent sign stay
    // as they are.
    struct Case {
        QString text;
        QString expanded;
    } cases[] = {
        {"&kbi/&kb", "7/Omas Küche"},
        {"&KBI &Kb &DB", "7 Omas Küche /daten/Rezepte & Co.db"},
        {"&~tmp|&TMP", "/tmp/x/ABC|/tmp/x/ABC.TMP"},
        {"%TELLARON_TOOLTEST% 100%% &x", "wert 100% &x"},
        {"50% Rabatt", "50% Rabatt"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExpandToolMacros(c.text, files, values), c.expanded) << qPrintable(c.text);

    // A value holding macro or environment syntax is inserted as it is.
    values.bookTitle = "&db %TELLARON_TOOLTEST%";
    // Inserted text is not scanned again, so a book title cannot bring in further macros.
    EXPECT_EQ(ExpandToolMacros("[&kb]", files, values), "[&db %TELLARON_TOOLTEST%]");
}

TEST_F(ExternalTools, CommandSplitsBeforeMacrosExpand)
{
    ToolRunFiles files;
    values.bookTitle = "Omas Küche; rm -rf ~";
    // Splitting comes first, so a title with spaces and a semicolon stays one argument. A macro
    // inside a word, as in --id=&kbi, is replaced in place.
    EXPECT_EQ(ToolCommandArguments("\"/opt/my tool/run\" --book &kb --id=&kbi", files, values),
        QStringList({"/opt/my tool/run", "--book", "Omas Küche; rm -rf ~", "--id=7"}));

    // A cancelled file choice leaves the program alone.
    testing_support::ScriptedAnswerer user;
    user.cancel();
    EXPECT_EQ(ToolCommandArguments("viewer &fil", files, values), QStringList({"viewer"}));
    EXPECT_EQ(user.asked().size(), 1);
    // The same files object is passed again. The cancelled choice still counts as an answer, and
    // its empty argument is dropped rather than passed on.
    EXPECT_EQ(ToolCommandArguments("viewer &fil", files, values), QStringList({"viewer"}))
        << "the file is asked once per run";
}

TEST_F(ExternalTools, WaitingReportsExitCodesFailuresAndTheTimeLimit)
{
    EXPECT_EQ(shellexec::RunAndWait("sh", {"-c", "exit 3"}, QString(), 30), 3);
    EXPECT_EQ(
        shellexec::RunAndWait("/nonexistent/tool", {}, QString(), 30), shellexec::kStartFailed);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(shellexec::RunAndWait("sleep", {"5"}, QString(), 1), shellexec::kTimeLimitReached);
    // Far enough below the five seconds of sleep to prove that the wait was cut short, with room
    // for a slow machine.
    EXPECT_LT(clock.elapsed(), 4000);

    bool cancel = false;
    // The assignment itself yields true, so the wait is cancelled the first time the hook is
    // asked.
    shellexec::waitHooks().cancelled = [&] { return cancel = true; };
    EXPECT_EQ(shellexec::RunAndWait("sleep", {"5"}, QString(), 30), shellexec::kWaitCancelled);
    shellexec::waitHooks() = shellexec::WaitHooks {};

    testing_support::ScriptedAnswerer user;
    user.answer(vbOK);
    EXPECT_EQ(ShellAndWait("/nonexistent/tool", {}, 30), -1);
    EXPECT_TRUE(user.last().text.startsWith("Bei dem Versuch, das externe Werkzeug"));
}

// A text on the clipboard as bare bytes of a DOS program reaches the tool with its umlauts.
TEST_F(ExternalTools, ClipboardBytesOfADosProgramReachTheToolWithTheirUmlauts)
{
    installCopyingTool();
    auto *data = new QMimeData;
    // Byte 0x84 is ä in the DOS code pages 437 and 850 and is not valid UTF-8 on its own, so the
    // text has to be decoded as DOS text.
    data->setData(QStringLiteral("text/plain"), "200 g Bergk\x84se, gerieben");
    // The clipboard takes ownership of data.
    QGuiApplication::clipboard()->setMimeData(data);
    QString importedText;
    shellHooks().importToolResult = [&](const QString &file) {
        importedText = QString::fromUtf8(testing_support::readFile(file));
        return true;
    };
    RunExternalTool(1, false);
    // The line end comes from writing the clipboard file, as cp copies it unchanged.
    EXPECT_EQ(importedText, QStringLiteral("200 g Bergkäse, gerieben\n"));
}

TEST_F(ExternalTools, RunHandsTheClipboardToTheToolAndImportsItsResult)
{
    const QString result = temp.filePath("ergebnis.txt");
    installCopyingTool();
    QGuiApplication::clipboard()->setText("MMMMM Rezept");
    QString imported;
    QString importedText;
    shellHooks().importToolResult = [&](const QString &file) {
        imported = file;
        importedText = QString::fromUtf8(testing_support::readFile(file));
        return true;
    };
    RunExternalTool(1, false);
    EXPECT_TRUE(imported.endsWith(".OUT"));
    EXPECT_EQ(importedText, "MMMMM Rezept\n");
    // The run's own files are gone again.
    const QStringList left = QDir(temp.path()).entryList({"*.TMP"}, QDir::Files);
    EXPECT_TRUE(left.isEmpty()) << qPrintable(left.join(u' '));
}

TEST_F(ExternalTools, AToolEndingWithAnErrorCodeIsReportedAndItsResultOnlyImportedOnRequest)
{
    // The tool leaves half a result behind and ends with an error code.
    ToolDefinition tool;
    tool.Name = "Konverter";
    // The result is written before the exit, so a file to import exists despite code 3. The space
    // in the script's name also tests the quoting.
    tool.Command
        = quotedScript("halb fertig.sh", "printf 'MMMMM halb' > \"$1\"\nexit 3\n") + " &~tmp.OUT";
    tool.ActionFilename = "&~tmp.OUT";
    tool.ActionType = kImportActionFile;
    appContext().ToolDefinitions = {tool};
    QStringList imported;
    shellHooks().importToolResult = [&](const QString &file) {
        imported << QString::fromUtf8(testing_support::readFile(file));
        return true;
    };
    testing_support::ScriptedAnswerer user;
    user.answer(vbNo);
    RunExternalTool(1, false);
    ASSERT_EQ(user.asked().size(), 1);
    EXPECT_EQ(user.last().text,
        "Das Werkzeug \"Konverter\" wurde mit dem Fehlercode 3 beendet.\n\nSollen die Aktionen "
        "danach trotzdem ausgeführt werden?");
    EXPECT_EQ(user.last().buttons(), int(vbYesNo));
    EXPECT_TRUE(imported.isEmpty()) << "No imports nothing";
    user.answer(vbYes);
    RunExternalTool(1, false);
    // The list covers both runs, so its single entry comes from the one answered with Yes.
    EXPECT_EQ(imported, QStringList({"MMMMM halb"}));

    // Without steps afterwards the failure is only reported.
    appContext().ToolDefinitions[0].ActionType = 0;
    user.answer(vbOK);
    RunExternalTool(1, false);
    // Counted over all three runs, one question each.
    ASSERT_EQ(user.asked().size(), 3);
    EXPECT_EQ(user.last().text, "Das Werkzeug \"Konverter\" wurde mit dem Fehlercode 3 beendet.");
    EXPECT_EQ(user.last().icon(), vbExclamation);
}

TEST_F(ExternalTools, ClipboardTextFromAToolWrittenInAnsiKeepsItsUmlauts)
{
    // An older tool writes its result into the clipboard file in Windows-1252.
    ToolDefinition tool;
    tool.Name = "Ansi";
    // printf turns octal 344 into byte 0xE4, which is ä in Windows-1252.
    tool.Command
        = quotedScript("ansi.sh", "printf '200 g Bergk\\344se, gerieben' > \"$1\"\n") + " &clp";
    appContext().ToolDefinitions = {tool};
    // Differs from the tool's output, so an untouched clipboard would fail the check.
    QGuiApplication::clipboard()->setText("Käse");
    RunExternalTool(1, false);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "200 g Bergkäse, gerieben");
}

TEST_F(ExternalTools, ExportStepsNeedMarkedRecipesAndAResultFile)
{
    ToolDefinition tool;
    tool.Name = "Export";
    tool.Command = "true";
    tool.ActionType = kExportToTempMacro;
    appContext().ToolDefinitions = {tool};
    testing_support::ScriptedAnswerer user;
    user.answer(vbOK).answer(vbOK);
    RunExternalTool(1, false);
    EXPECT_EQ(user.asked().at(0).text,
        "Diese Aktion kann nur ausgeführt werden, wenn für den Export Rezepte angewählt wurden!");
    appContext().MarkedRecipes = "3,4";
    QString exportedIds;
    // Removing the file guarantees that there is no output, whether or not the run had created it
    // beforehand.
    shellHooks().exportForTool = [&](const QString &ids, const QString &file) {
        exportedIds = ids;
        QFile::remove(file); // the export wrote nothing
    };
    RunExternalTool(1, false);
    EXPECT_EQ(exportedIds, "3,4");
    EXPECT_TRUE(user.asked().at(1).text.startsWith("Die Ausgabedatei wurde nicht erstellt"));
}

TEST_F(ExternalTools, BrowserMailAndHelpGoThroughTheDesktop)
{
    QList<QUrl> opened;
    bool succeed = true;
    shellexec::setDesktopOpener([&](const QUrl &url) {
        opened << url;
        return succeed;
    });
    testing_support::ScriptedAnswerer user;
    // One answer per call, in order: the first address is confirmed, the second cancelled and the
    // mail confirmed, which leaves two opened URLs.
    user.answer(vbOK).answer(vbCancel).answer(vbOK);
    OpenURL("www.example.org/rezepte?id=3");
    OpenURL("https://example.org"); // cancelled
    SendMail("koch@example.org");
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toString(), "http://www.example.org/rezepte?id=3");
    EXPECT_EQ(opened[1].toString(), "mailto:koch@example.org");
    succeed = false;
    user.answer(vbOK);
    OpenURL("https://example.org/x", true);
    // When the browser cannot be opened, the address is left on the clipboard for the user.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "https://example.org/x");
    EXPECT_TRUE(user.last().text.startsWith("Es gab ein Problem, den Standard-Webbrowser"));

    opened.clear();
    ShowHelpTopic(12);
    EXPECT_TRUE(opened.isEmpty()) << "no help pages present";
    appContext().HelpFilePresent = true;
    appContext().HelpFilePath = "/opt/tellaron/help/Tellaron.html";
    ShowHelpTopic(-1);
    ShowHelpTopic(12);
    ShowHelpTopic(0);
    // Topic -1 opens nothing, 12 becomes the fragment topic12, and 0 opens the help page without a
    // fragment.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].fragment(), "topic12");
    EXPECT_FALSE(opened[1].hasFragment());
    // The opener refers to opened and succeed, so it is removed before they go out of scope.
    shellexec::setDesktopOpener({});
}

TEST_F(ExternalTools, ActionFileOutsideTheCommandIsNoticed)
{
    // The action file counts as outside when the command does not mention it. Upper and lower case
    // are treated alike, so /a/b.txt is found in /A/B.TXT, and an empty action file is not
    // reported.
    struct Case {
        QString command;
        QString actionFile;
        bool outside;
    } cases[] = {
        // &fil stands for "0" in the check, so &~fil.tmp is "0.tmp", which the command lacks.
        {"konverter &fil", "&~fil.tmp", true},
        {"konverter &tmp", "&TMP", false},
        {"konverter /A/B.TXT", "/a/b.txt", false},
        {"konverter", "", false},
        {"konverter %HOME%/x.txt", "/nirgends/x.txt", true},
    };
    for (const Case &c : cases) {
        ToolDefinition tool;
        tool.Name = "T";
        tool.Command = c.command;
        tool.ActionFilename = c.actionFile;
        EXPECT_EQ(ActionFileOutsideCommand(tool), c.outside) << qPrintable(c.command);
    }
}
