/*
 * Carries out main-menu jobs and enters them by name in the menu command table.
 * InstallMainMenuCommands binds each name to a function here, and the menu later runs it through
 * that table. Jobs needing windows from elsewhere go through the MainMenuHooks object, which is
 * tested once, during installation. Maintenance jobs share a wrapper that supplies the work
 * database and reports exceptions. The import commands keep their last folder both in the settings
 * and in a static variable.
 */
#include "shell/ui/MainMenuCommands.h"

#include "categories/clBook.h"
#include "common/ClipboardText.h"
#include "common/ErrorHandler.h"
#include "common/MainStatus.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/Settings.h"
#include "common/Status.h"
#include "common/clsFile.h"
#include "common/ui/RecipeWindows.h"
#include "common/ui/RichTextHelpers.h"
#include "common/ui/WindowHelpers.h"
#include "database/DataFolder.h"
#include "database/WorkDatabase.h"
#include "editor/ui/FrmEditor.h"
#include "import/ui/FrmMMImport.h"
#include "platform/codepage/CodePage.h"
#include "platform/dao/Database.h"
#include "platform/interaction/Interaction.h"
#include "recipes/RecipeHelpers.h"
#include "search/ui/FrmSearchandDisplay.h"
#include "shell/ClipboardImport.h"
#include "shell/MainMenu.h"
#include "shell/Maintenance.h"
#include "shell/MenuCommands.h"
#include "shell/ShellHooks.h"
#include "shell/ui/Mainform.h"

#include "ui_FrmSearchandDisplay.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTextEdit>

using namespace interaction;

namespace shell::ui {

namespace {

// Looked up whenever a command runs, so the commands can be registered before the main window
// exists. Null gives the dialogs no parent.
QWidget *mainParent()
{
    return MainWindow();
}

// Text of a file whose encoding nobody wrote down: UTF-8 when it reads as such, else ANSI.
QString readTextFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty text as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // The error state is known only after decoding. A lone byte FC, the ANSI "ü", is invalid
    // UTF-8, so the whole file is then decoded again from the raw bytes.
    return utf8.hasError() ? codepage::fromAnsi(bytes) : text;
}

void emptyCookbook(qint32 book)
{
    try {
        recipes::EmptyTrash(book, vbYesNo);
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("EmptyTrash"));
    }
    // Stands outside the try block, so the counts are also read again when the emptying failed
    // after removing some recipes.
    RefreshMainStatus();
}

// Turns the "no cookbook" id into 0, the form in which the clipboard import passes it to the
// import window.
qint32 activeCookbookId()
{
    const qint32 id = ActiveCookbook().id();
    return id == clBook::kNoBook ? 0 : id;
}

// The database imports start their file dialog in the folder of the last import of the kind.
void databaseImport(qint32 kind)
{
    const QString key
        = kind == 1 ? QStringLiteral("MMImportPath") : QStringLiteral("MDBImportPath");
    const QString remembered = GetSetting(QString(), key, QString(), false);
    // One variable serves both kinds for as long as the program runs: after an import of kind 1,
    // its folder is also the second candidate for the next import of kind 0.
    static QString previous;
    const QString start = UsableStartFolder(remembered, previous);
    // The hook must be filled here, as calling an empty std::function throws. The commands leading
    // here are registered only when it is.
    const std::optional<QString> folder = mainMenuHooks().databaseImport(kind, start);
    if (!folder)
        return;
    previous = *folder;
    // The own-format import stores its folder itself.
    if (kind == 1)
        SaveSetting(QString(), key, *folder, false);
}

void openArchive()
{
    // Opens where the last archive came from.
    const QString key = QStringLiteral("ZIPManagerPath");
    static QString previous;
    const QString start = UsableStartFolder(GetSetting(QString(), key, QString(), false), previous);
    // Linux names keep their case: lower-case archives are offered too. Cancel does nothing.
    const std::optional<QString> file
        = AskOpenFile(QString(), start, LoadResText(355) + QStringLiteral(";*.zip"));
    if (!file || file->isEmpty())
        return;
    // Stored before the archive is loaded, so the next dialog starts from this folder even if the
    // loading fails.
    previous = QFileInfo(*file).absolutePath();
    SaveSetting(QString(), key, previous, false);
    WaitCursor wait(true);
    mainMenuHooks().openArchive(mainParent(), *file);
}

// Runs a maintenance job on the work database and does nothing without one. The name identifies
// the job in the error report.
void runSpecial(const char *name, const std::function<void(dao::Database &)> &job)
{
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    try {
        job(*db);
    } catch (const std::exception &e) {
        // An exception may leave the job's progress display standing, so it is reset before the
        // error is reported.
        ShowStatus(-1, -1, QString());
        HandleError(e, false, QString::fromLatin1(name));
    }
}

} // namespace

MainMenuHooks &mainMenuHooks()
{
    // Created on first use, so callers in other source files can fill the hooks regardless of the
    // order in which static objects are initialised.
    static MainMenuHooks hooks;
    return hooks;
}

search::ui::FrmSearchandDisplay *Mnu01NeuTemplate_Click()
{
    // The search window is reused between calls. QPointer turns null when the window is destroyed,
    // and the next call then creates a new one.
    static QPointer<search::ui::FrmSearchandDisplay> window;
    WaitCursor wait(true);
    if (!window) {
        window = qobject_cast<search::ui::FrmSearchandDisplay *>(
            recipeWindowFactories().createSearchWindow());
        // Covers both a factory that returns nothing and one that returns a window of another
        // type.
        if (!window)
            return nullptr;
        recipeWindowFactories().showWindow(window);
    }
    DoEvents();
    window->ui->chkSpecialTemplate->setChecked(true);
    window->SearchCriteriaChanged();
    window->Start();
    const bool canSave = window->ui->cmdSave->isEnabled();
    const bool counting = window->ui->chkSearchCheck->isChecked();
    // The result is read from the window's controls: a disabled cmdSave counts as "nothing found"
    // only while chkSearchCheck is ticked. With both off, the window stays open and is returned.
    if (counting && !canSave) {
        MsgBox(QStringLiteral("Es wurden keine Vorlagen gefunden!"), vbInformation);
        // Inside the main window the search window sits in an MDI frame. The frame has to be
        // closed, or it would stay behind empty.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
            sub->close();
        else
            window->close();
        return nullptr;
    }
    // The window is in the frame already: bring it to the front. Showing it through the
    // factory again would give it a second, empty frame.
    BringToFront(window);
    return window;
}

// Imports recipe text from the clipboard in stages: recognise and prepare it, let the user correct
// it, recognise it again, then hand it to the import window as a temporary file. Both dialogs are
// modal, so the function returns after the import window closes.
void MnuExtraImportMealMasterClipbrd_Click(QWidget *parent)
{
    QString text = ClipboardText();
    RecipeTextFormat format = RecognizeRecipeText(text);
    if (format == RecipeTextFormat::Unknown)
        MsgBox(LoadResText(361), vbInformation); // the user may still correct it below
    const UserSettings &settings = programGlobals().Settings;
    QString path;
    {
        // The block ends the wait cursor before a message or the editor appears; the later blocks
        // do the same.
        WaitCursor wait;
        ShowStatus(100, 0, LoadResText(362));
        path = clsFile().TempFilename(QString(), QStringLiteral("TMP"));
        text = PrepareRecipeText(text, format, settings.ImportNoUmlaute, settings.ImportUmlaute);
    }
    // The temporary file goes on every way out.
    const auto removeFile = qScopeGuard([&path] { QFile::remove(path); });
    QString error;
    // This first write makes an unwritable temporary file end the command before the user spends
    // time on corrections. The corrected text replaces the content later.
    if (!WriteRecipeTextFile(path, text, &error)) {
        ShowStatus(-1, -1, QString());
        MsgBox(error, vbExclamation);
        return;
    }
    ShowStatus(-1, -1, QString());

    QString corrected;
    {
        FrmEditor editor(parent);
        editor.UseOwnTextBox = true;
        editor.txt()->setFont(QFont(QStringLiteral("Courier New"), 10));
        editor.FillText(text);
        editor.setWindowTitle(LoadResText(363));
        editor.exec();
        // Leaving the editor without saving ends the import, and the guard removes the file.
        if (!editor.SaveMode())
            return;
        corrected = CorrectedRecipeText(*editor.txt()->document());
    }
    {
        WaitCursor wait;
        ShowStatus(100, 0, LoadResText(364));
        // The corrections can change the format, so the first result no longer counts. This one
        // decides whether the import goes on and which options it gets.
        format = RecognizeRecipeText(corrected);
    }
    if (format == RecipeTextFormat::Unknown) {
        ShowStatus(-1, -1, QString());
        MsgBox(LoadResText(361), vbInformation);
        return;
    }
    if (!WriteRecipeTextFile(path, corrected, &error)) {
        ShowStatus(-1, -1, QString());
        MsgBox(error, vbExclamation);
        return;
    }
    ShowStatus(-1, -1, QString());

    import::ui::FrmMMImport window(MainWindow() ? static_cast<QWidget *>(MainWindow()) : parent);
    window.AutoImport = true;
    window.ShowResultPage = true; // the user is there: the counts stay until read
    if (format == RecipeTextFormat::CookML) {
        EnableFrameControls(
            &window, window.findChild<QGroupBox *>(QStringLiteral("FrameMM")), false, false);
    } else {
        // The umlaut options were applied above already.
        window.findChild<QCheckBox *>(QStringLiteral("ChkNoUmlaute"))->setChecked(false);
        window.findChild<QCheckBox *>(QStringLiteral("chkUmlaute"))->setChecked(false);
    }
    // The import window's controls are found by object name. A control renamed in its form must be
    // renamed here too, since the compiler does not notice.
    window.findChild<QCheckBox *>(QStringLiteral("chkBLS"))->setChecked(true);
    window.AddFile(path);
    window.setKochbuch(activeCookbookId());
    window.Setframe(0);
    auto *start = window.findChild<QPushButton *>(QStringLiteral("cmdStart"));
    start->setText(LoadResText(365));
    start->setDefault(true);
    window.exec();
}

void MnuHilfeInfoFile_Click(QWidget *parent)
{
    const QString path = InfoFilePath(database::ProgramFolder());
    if (path.isEmpty())
        return;
    FrmEditor editor(parent);
    {
        WaitCursor wait(true);
        Mainform *main = MainWindow();
        if (main)
            main->statusBar()->showMessage(LoadResText(367) + path + LoadResText(368));
        DoEvents();
        editor.SetRO(true);
        editor.txt()->setReadOnly(true);
        // No recordset is involved: the file's text is passed as the last argument.
        LoadTextFromRecordset(nullptr, QString(), editor.txt(), false, readTextFile(path));
        // Searched in the editor's plain text, not in the file's, because the result is used as a
        // cursor position and any markup in the file would shift it. A negative result leaves the
        // cursor alone.
        const qsizetype at = InfoFileStartPosition(editor.txt()->toPlainText(), ProgramRevision());
        if (at >= 0) {
            QTextCursor cursor = editor.txt()->textCursor();
            cursor.setPosition(int(at));
            editor.txt()->setTextCursor(cursor);
            editor.txt()->ensureCursorVisible();
        }
        editor.setWindowTitle(LoadResText(369));
        if (main)
            main->statusBar()->clearMessage();
    }
    editor.exec();
}

// Tiles the visible inner windows that are not minimised. The viewport's rectangle is used because
// inner windows are placed in its coordinates.
void ArrangeChildWindows(bool sideBySide)
{
    Mainform *main = MainWindow();
    if (!main)
        return;
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
        if (sub->isVisible() && !sub->isMinimized())
            windows << sub;
    const QList<QRect> places
        = TileRects(main->mdiArea()->viewport()->rect(), int(windows.size()), sideBySide);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        // A maximised window has to be restored first, or it would not keep its tile. TileRects
        // must return at least one rectangle per window, as both lists share the index.
        windows[i]->showNormal();
        windows[i]->setGeometry(places[i]);
    }
}

void SpecialsDupe1_Click(QWidget *parent)
{
    runSpecial("SpecialsDupe1", [parent](dao::Database &db) {
        QString report;
        {
            WaitCursor wait;
            report = LexiconFoodDuplicateReport(db);
        }
        // An empty report means there is nothing to show, so no window opens.
        if (report.isEmpty())
            return;
        FrmEditor editor(parent);
        editor.SetRO(true);
        editor.FillText(report);
        editor.txt()->setReadOnly(true);
        editor.exec();
    });
}

void InstallMainMenuCommands()
{
    RegisterMenuCommand(QStringLiteral("Mnu01NeuTemplate"), [] { Mnu01NeuTemplate_Click(); });
    RegisterMenuCommand(
        QStringLiteral("Mnu02TrashEmpty"), [] { emptyCookbook(clBook::kRecycleBin); });
    RegisterMenuCommand(
        QStringLiteral("MnuExtraDupeKill"), [] { emptyCookbook(clBook::kDuplicatesBook); });
    RegisterMenuCommand(QStringLiteral("MnuFVertikal"), [] { ArrangeChildWindows(true); });
    RegisterMenuCommand(QStringLiteral("MnuFHorizontal"), [] { ArrangeChildWindows(false); });
    RegisterMenuCommand(
        QStringLiteral("MnuHilfeInfoFile"), [] { MnuHilfeInfoFile_Click(mainParent()); });
    // The main window calls this hook at start-up after detecting a new program version, so the
    // menu and the start-up show the file the same way.
    shellHooks().showInfoFile = [] { MnuHilfeInfoFile_Click(mainParent()); };
    RegisterMenuCommand(QStringLiteral("MnuExtraImportMealMasterClipbrd"),
        [] { MnuExtraImportMealMasterClipbrd_Click(mainParent()); });
    RegisterMenuCommand(QStringLiteral("SpecialsDupe1"), [] { SpecialsDupe1_Click(mainParent()); });
    RegisterMenuCommand(QStringLiteral("SpecialsOrphan"), [] {
        runSpecial("SpecialsOrphan", [](dao::Database &db) { RemoveOrphanLexiconKeys(db); });
    });
    RegisterMenuCommand(QStringLiteral("MnuExtraTeamPictureCleanup"), [] {
        runSpecial("MnuExtraTeamPictureCleanup", [](dao::Database &db) {
            // The status bar is refreshed only when pictures were removed; a result of 0 changes
            // nothing there.
            if (CleanUpOrphanPictures(db) > 0)
                RefreshMainStatus();
        });
    });
    // The flag alone is not enough: with the hook filled and the flag false, only the own-format
    // import is registered. A hook filled after this point registers nothing.
    if (mainMenuHooks().databaseImport) {
        if (mainMenuHooks().foreignDatabaseImport)
            RegisterMenuCommand(
                QStringLiteral("MnuExtraImportCalcMenu"), [] { databaseImport(1); });
        RegisterMenuCommand(QStringLiteral("MnuExtraImportKochbuch"), [] { databaseImport(0); });
    }
    if (mainMenuHooks().openArchive)
        RegisterMenuCommand(QStringLiteral("MenuExtraZIP"), [] { openArchive(); });
}

} // namespace shell::ui
