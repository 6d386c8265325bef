#include "shell/ui/Startup.h"

#include "categories/clBook.h"
#include "categories/ui/FrmCatSelect.h"
#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/MainStatus.h"
#include "common/ProgramArguments.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/Settings.h"
#include "common/Status.h"
#include "common/TextHelpers.h"
#include "common/UserRights.h"
#include "common/clsFile.h"
#include "common/ui/PictureBox.h"
#include "common/ui/RecipeWindows.h"
#include "common/ui/StatusBarDriver.h"
#include "common/ui/WindowHelpers.h"
#include "database/ClFingerprint.h"
#include "database/CrashLeftovers.h"
#include "database/DataFolder.h"
#include "database/UpgradeCommand.h"
#include "database/WorkDatabase.h"
#include "database/ui/DatabaseWindows.h"
#include "database/ui/FrmDBEigenschaften.h"
#include "database/ui/FrmDBInitExportImport.h"
#include "database/ui/FrmDBUpgrade.h"
#include "database/ui/FrmSetFingerprint.h"
#include "editor/ui/FrmMenuData.h"
#include "exchange/clsZIP.h"
#include "exchange/ui/FrmBackup.h"
#include "import/ui/FrmMMImport.h"
#include "import/ui/frmGenericImportWizard.h"
#include "options/SettingsTable.h"
#include "platform/dao/Database.h"
#include "platform/interaction/Interaction.h"
#include "platform/printing/ui/Printers.h"
#include "platform/registry/PrivateProfile.h"
#include "platform/shellexec/ShellExec.h"
#include "recipes/GlobalData.h"
#include "recipes/RecipeHelpers.h"
#include "recipes/RecipePictureExport.h"
#include "recipes/ui/FrmUnitManagement.h"
#include "search/RecipeSearch.h"
#include "search/ui/FrmSearchandDisplay.h"
#include "search/ui/ResultModels.h"
#include "shell/MenuCommands.h"
#include "shell/ShellGlobals.h"
#include "shell/ShellHooks.h"
#include "shell/UnattendedRun.h"
#include "shell/ui/AddressWiring.h"
#include "shell/ui/CategoryWiring.h"
#include "shell/ui/EditorWiring.h"
#include "shell/ui/ExchangeWiring.h"
#include "shell/ui/ExportWiring.h"
#include "shell/ui/LexiconWiring.h"
#include "shell/ui/LiteratureWiring.h"
#include "shell/ui/MainMenuCommands.h"
#include "shell/ui/Mainform.h"
#include "shell/ui/MenuEditorWiring.h"
#include "shell/ui/MenuWiring.h"
#include "shell/ui/NutritionWiring.h"
#include "shell/ui/OptionsWiring.h"
#include "shell/ui/PrintWiring.h"
#include "shell/ui/RecipeActionMenu.h"
#include "shell/ui/ShellIcons.h"
#include "shell/ui/ShoppingWiring.h"
#include "shell/ui/ToolWaitWindow.h"
#include "shell/ui/UpdateWiring.h"
#include "shell/ui/UsersWiring.h"
#include "shell/ui/WeeklyPlanWiring.h"
#include "shell/ui/frmAbout.h"
#include "shell/ui/frmSplash.h"
#include "shell/ui/frmTip.h"
#include "users/ClsUser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QPrinter>
#include <QTime>
#include <QTimer>
#include <QTranslator>
#include <pwd.h>
#include <unistd.h>

using namespace interaction;

namespace shell::ui {

namespace {

const QString kProduct = QStringLiteral("Tellaron");
bool g_restart = false;

// The splash window's share of the status display while no main window exists.
StatusBarDriver *splashStatus()
{
    static QPointer<StatusBarDriver> driver;
    if (!driver)
        driver = new StatusBarDriver(nullptr, nullptr, nullptr, qApp);
    return driver;
}

void loadQtTranslations()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *name : {"qtbase_de", "qt_de"}) {
        auto *translator = new QTranslator(qApp);
        if (translator->load(QString::fromLatin1(name), folder))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

QString windowsUser()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    // A session without these variables (a service, a container, su) still has an account;
    // without a name every personal setting would fall back to the shared settings file.
    if (user.isEmpty())
        if (const passwd *account = getpwuid(geteuid()))
            user = QString::fromLocal8Bit(account->pw_name);
    return user.left(63);
}

// Settings file and data folder.
void locateSettingsFile()
{
    const QString programFolder = database::ProgramFolder();
    const QString fileName = kProduct + QStringLiteral(".INI");
    AppContext &ctx = appContext();
    if (ctx.SettingsFilePath.isEmpty())
        ctx.SettingsFilePath = QDir(programFolder).filePath(fileName);
    // The folder choice lies beside the program, or in the user's configuration folder when
    // the program folder cannot be written.
    const QString choiceFile = options::BaseFolderSettingsFile();
    if (!profile::readString(QString::fromUtf16(kDefaultSection), QStringLiteral("BaseDirType"),
            QString(), choiceFile)
             .isEmpty())
        ctx.SettingsFilePath = choiceFile;
    try {
        database::dbGlobals().BaseFolderMode = static_cast<qint32>(
            Val(GetSetting(QString(), QStringLiteral("BaseDirType"), QStringLiteral("0"), true)));
        database::InitDataFolder();
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("InitDataFolder"));
    }
    const QString dataFolder = QDir::cleanPath(database::dbGlobals().DataFolder);
    const bool baseInUse = !dataFolder.isEmpty() && dataFolder != QDir::cleanPath(programFolder);
    ProgramGlobals &g = programGlobals();
    g.BaseFolder = baseInUse ? dataFolder : QString();
    const QString beside = QDir(programFolder).filePath(fileName);
    if (!baseInUse || QFileInfo::exists(beside))
        ctx.SettingsFilePath = beside;
    else
        ctx.SettingsFilePath = QDir(dataFolder).filePath(fileName);
}

void readLanguage()
{
    ProgramGlobals &g = programGlobals();
    const QString shared
        = GetSetting(QString(), QStringLiteral("Language"), QStringLiteral("0"), true);
    g.LanguageNo = static_cast<qint32>(
        Val(GetSetting(QString(), QStringLiteral("Language"), shared, false)));
    if (g.LanguageNo < 0 || g.LanguageNo > 9)
        g.LanguageNo = 0;
    const QString name = GetLanguageName(g.LanguageNo);
    g.LanguageCode = name.section(u',', 0, 0);
    g.LanguageName = name.section(u',', 1);
    appContext().LanguageLetter = LanguageLetterOf(g.LanguageCode);
    appContext().TextOffset = g.LanguageNo * 6000;
    SetupHelpFile();
    LoadImportSourceWords();
}

void chooseStandardPrinter()
{
    const QString wanted = GetSetting(QString(), QStringLiteral("StdPrinter"), QString(), false);
    // A standard printer that no longer exists leaves the system's default current.
    if (!wanted.isEmpty())
        printing::SetCurrentPrinterByName(wanted);
}

void splashText(const QString &text)
{
    if (frmSplash *splash = Splash()) {
        splash->setInfo(text);
        DoEvents();
    }
}

int runUpgradeSwitch(const QString &path)
{
    UnloadSplash();
    if (path.trimmed().isEmpty() || !QFileInfo::exists(path)) {
        const QString text = QStringLiteral("Die Datenbank \"%1\" für /UPGRADEVERSION wurde nicht "
                                            "gefunden.")
                                 .arg(path);
        HandleError(ErrorInfo {53, text, QStringLiteral("/UPGRADEVERSION")}, false);
        return 2;
    }
    try {
        return database::RunUpgradeVersion(path) ? 0 : 1;
    } catch (const database::ProgramEnd &) {
        return 1;
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("/UPGRADEVERSION"));
        return 1;
    }
}

// The import switch: the recipe import window with the file; the program ends afterwards.
int runImportSwitch(Mainform *main, const QString &file)
{
    int code = 0;
    if (!QFileInfo::exists(file)) {
        HandleError(
            ErrorInfo {53,
                QStringLiteral("Die Datei \"%1\" für /IMPORT wurde nicht gefunden.").arg(file),
                QStringLiteral("/IMPORT")},
            false);
        code = 2;
    } else if (!shellHooks().importRecipeFile) {
        HandleError(
            ErrorInfo {0,
                QStringLiteral("Der Rezept-Import fehlt; \"%1\" wurde nicht importiert.").arg(file),
                QStringLiteral("/IMPORT")},
            false);
        code = 1;
    } else {
        try {
            if (!shellHooks().importRecipeFile(file)) {
                // The import logged its reasons; this line ties them to the exit code.
                WriteErrorLog(ErrorInfo {0,
                    QStringLiteral("\"%1\" wurde nicht vollständig importiert.").arg(file),
                    QStringLiteral("/IMPORT")});
                code = 1;
            }
        } catch (const std::exception &e) {
            HandleError(e, false, QStringLiteral("/IMPORT"));
            code = 1;
        }
    }
    main->close();
    delete main;
    return code;
}

void installUnitWindow()
{
    RegisterMenuCommand(QStringLiteral("Mnu02Unit"), [] {
        recipes::ui::ShowUnitManagement([](QWidget *w) {
            if (Mainform *main = MainWindow())
                main->showChild(w);
            else
                w->show();
        });
    });
    recipes::ui::unitWindowHooks().findRecipes = RunRecipeSearch;
    recipes::ui::unitWindowHooks().pickOne
        = [](const QString &caption, const QList<std::pair<QString, qint32>> &entries) {
              categories::ui::FrmCatSelect dialog(MainWindow());
              dialog.setWindowTitle(caption);
              for (const auto &[text, id] : entries)
                  dialog.AddEntry(text, id);
              dialog.ScaleForm();
              dialog.exec();
              return dialog.SelectedID;
          };
}

// The search window: the menu, the toolbar and ShowRecipeList make it through the factory.
void installSearchWindow()
{
    search::ui::InstallSearchWindow(
        [](QWidget *w) { w->setWindowIcon(ShellIcon(QStringLiteral("Lupe"))); });
    // The search sets the pointer at every step and clears it once: one pointer, not a stack.
    search::searchHooks().busyPointer = [](bool busy) {
        static bool shown = false;
        if (busy == shown)
            return;
        shown = busy;
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    };
    shellHooks().showSearchWindow = [] {
        WaitCursor wait(true);
        QWidget *w = recipeWindowFactories().createSearchWindow();
        recipeWindowFactories().showWindow(w);
        w->raise();
        w->activateWindow();
        if (auto *search = qobject_cast<search::ui::FrmSearchandDisplay *>(w))
            search->focusSearchText();
    };
    RegisterMenuCommand(QStringLiteral("Mnu01Suchen"), [] { shellHooks().showSearchWindow(); });
    // The recycle bin and the duplicates cookbook in a new result window each.
    RegisterMenuCommand(QStringLiteral("Mnu02TrashView"), [] {
        bool newWindow = true;
        QWidget *window = nullptr;
        ShowRecipeList(
            QString(), clBook::kRecycleBin, LoadResText(358), QString(), newWindow, window);
    });
    RegisterMenuCommand(QStringLiteral("MnUExtraDupeView"), [] {
        bool newWindow = true;
        QWidget *window = nullptr;
        ShowRecipeList(
            QString(), clBook::kDuplicatesBook, LoadResText(359), QString(), newWindow, window);
    });
}

void installDatabaseCommands()
{
    RegisterMenuCommand(QStringLiteral("Mnu01DBOpen"), [] {
        if (database::openingHooks().showDBOpen)
            database::openingHooks().showDBOpen(false);
    });
    RegisterMenuCommand(QStringLiteral("Mnu01DBProperties"), [] {
        database::ui::FrmDBEigenschaften window(MainWindow());
        window.exec();
    });
    RegisterMenuCommand(QStringLiteral("MenuExtraFP"), [] {
        if (dao::Database *db = database::WorkDatabase()) {
            FrmSetFingerprint window(*db, MainWindow());
            window.exec();
            RefreshMainStatus();
        }
    });
}

// The recipe-file import: the wizard from the menu and the clipboard, unattended for /IMPORT
// and the external tools.
qint32 activeCookbookId()
{
    const qint32 id = ActiveCookbook().id();
    return id == clBook::kNoBook ? 0 : id;
}

void installImportCommands()
{
    RegisterMenuCommand(QStringLiteral("MnuExtraImportMealMaster"),
        [] { import::ui::ShowImportWindow(MainWindow()); });
    RegisterMenuCommand(QStringLiteral("MnuExtraImportGeneric"),
        [] { import::ui::ShowGenericImportWizard(MainWindow()); });
    // The clipboard import is the main menu command's (InstallMainMenuCommands).
    // The imports of /IMPORT and of an external tool's result are imports like the menu's; the
    // user who started a tool waits for it and reads the counts.
    const auto importFile = [](const QString &file, bool resultForUser) {
        if (!CheckRight(rights::NewRecipes))
            return false;
        return import::ui::ImportFileUnattended(
            MainWindow(), file, activeCookbookId(), resultForUser);
    };
    shellHooks().importRecipeFile
        = [importFile](const QString &file) { return importFile(file, false); };
    shellHooks().importToolResult
        = [importFile](const QString &file) { return importFile(file, true); };
}

} // namespace

void InstallShellServices()
{
    loadQtTranslations();
    AllowCameraPictures(); // the gallery, printouts and exports decode pictures too
    InstallShellIcons();
    exchange::registerZipArchive();
    RegisterBaseDataImportWindow();
    database::ui::InstallDatabaseWindows();
    database::ui::InstallUpgradeWindow();
    InstallWidgetErrorHooks();
    InstallToolWaitWindow();
    installDatabaseCommands();
    installImportCommands();
    installUnitWindow();
    InstallCategoryWindows();
    InstallEditorWindows();
    InstallPrintWindows();
    InstallExportWindows();
    InstallMenuWiring();
    InstallMenuEditorWiring();
    InstallWeeklyPlanWiring();
    InstallUserWindows();
    InstallOptionsWiring();
    InstallNutritionWiring();
    InstallLiteratureWiring();
    InstallExchangeWiring();
    InstallAddressWindows();
    InstallLiteratureWindows();
    InstallShoppingWiring();
    InstallLexiconWiring();
    InstallUpdateWiring();
    installSearchWindow();
    InstallRecipeActions();
    InstallStartPage();
    InstallAboutBox();
    recipes::InstallRecipePictureExport();
    editor::ui::InstallRecipeWindow();
    RegisterMenuCommand(QStringLiteral("Mnu01NeuBlanko"), [] { editor::ui::OpenBlankRecipe(); });
    // Last: it replaces the simpler clipboard import above and reads the hooks filled before.
    InstallMainMenuCommands();

    database::OpeningHooks &opening = database::openingHooks();
    // Ending the program from below is database::EndProgram: it closes the databases and
    // throws ProgramEnd, which travels up to main().
    opening.splashNotTopmost = [] {
        if (frmSplash *splash = Splash()) {
            splash->setWindowFlag(Qt::WindowStaysOnTopHint, false);
            splash->show();
        }
    };
    opening.unloadSplash = [] { UnloadSplash(); };
    opening.refreshMainWindow = [] {
        SetUserSecurity();
        RefreshMainStatus();
    };
    opening.restartProgram = [] { RequestRestart(); };
    opening.activateBaseCookbook = [] { return ActivateBaseCookbook(); };
    recipes::InstallGlobalDataLoader();
    recipes::recipeHelperHooks().refreshMainStatus = [] { RefreshMainStatus(); };
    // Before another database is opened, the recycle bin of this one is offered for emptying.
    opening.emptyTrash = [] { return recipes::EmptyTrash(clBook::kRecycleBin, vbYesNo); };
    // The active cookbook follows the work database to the newly opened one.
    recipes::globalDataHooks().attachActiveBook = [](dao::Database &) {
        clBook &book = ActiveCookbook();
        const qint32 id = book.id();
        book.UseWorkDatabase();
        book.Void(); // a new database: load even when the id is the same
        if (id != clBook::kNoBook)
            book.LoadByID(id);
    };
    recipeWindowFactories().showWindow = [](QWidget *w) {
        if (Mainform *main = MainWindow())
            main->showChild(w);
        else
            w->show();
    };
    recipeWindowFactories().openWindows = [] {
        return MainWindow() ? MainWindow()->openWindows() : QApplication::topLevelWidgets();
    };
}

std::optional<int> Main()
{
    AppContext &ctx = appContext();
    ProgramGlobals &g = programGlobals();
    QCoreApplication::setApplicationName(kProduct);
    // Nobody answers during /IMPORT, from here to the end of the program (the opening of the
    // database and the recycle-bin question at the end included).
    const std::optional<QString> importFile = ImportArgument(ctx.CommandLine, ProgramArguments());
    std::optional<UnattendedRun> unattended;
    // Nobody places a window either: no placement is stored.
    std::optional<KeepStoredPlacements> placementsKept;
    if (importFile) {
        unattended.emplace(QStringLiteral("/IMPORT"));
        placementsKept.emplace();
    }
    g.ShiftHeld = false;
    ctx.MainWindowLoaded = false;
    // A leftover updater is removed.
    const QString temp = qEnvironmentVariable("TEMP");
    const QString installer
        = (temp.isEmpty() ? QString() : AddBackslash(temp)) + QStringLiteral("TellaronUpdate.EXE");
    if (!temp.isEmpty() && QFileInfo::exists(installer))
        QFile::remove(installer);

    ctx.VersionText = ProgramVersionTextShort();
    ctx.BuildDate = ProgramBuildDate();
    g.ProgramTitle = kProduct + u' ' + ctx.VersionText;
    g.FingerprintChangeQuestion
        = QStringLiteral("Achtung: Fingerprint wird verändert. Fortfahren ?");
    setApplicationTitle(kProduct);
    DoEvents();
    ctx.WindowsUserName = windowsUser();
    locateSettingsFile();
    ctx.TempFolder = clsFile().GenTempDir(kProduct);
    database::RemoveTemporaryLeftovers();
    ctx.SaveUserRelevant = TextToBool(
        GetSetting(QString(), QStringLiteral("SaveUserRelevant"), QStringLiteral("True"), true));
    readLanguage();

    const std::optional<QString> upgrade
        = database::UpgradeVersionArgument(ctx.CommandLine, ProgramArguments());
    if (!upgrade) {
        ShowSplash();
        g.SplashStart.start();
        g.SplashStartIntoSecond = QTime::currentTime().msec();
        splashStatus()->setSplashLabel(Splash()->findChild<QLabel *>(QStringLiteral("lblInfo")));
        setStatusDisplay(splashStatus());
        DoEvents();
    }

    ReadToolTable();
    ReadUserSettings();
    LoadLastFPCounter();
    LoadRecentRings();
    LoadTextSnippets();
    const QString umlautDefault
        = QDir(database::ProgramFolder()).filePath(kProduct + QStringLiteral(".UML"));
    if (LoadUmlautExclusionList(umlautDefault) && !upgrade && !unattended)
        MsgBox(LoadResText(1202) + QDir::toNativeSeparators(umlautDefault), vbInformation);
    chooseStandardPrinter();

    if (upgrade)
        return runUpgradeSwitch(*upgrade);

    try {
        database::OpenWorkDatabase();
    } catch (const database::ProgramEnd &) {
        EndWithoutMainWindow();
        return unattended ? 1 : 0; // an unattended run did not do its work
    }
    // Copies that killed backups left in the backup folders.
    exchange::ui::RemoveBackupLeftovers();
    dao::Database *db = database::WorkDatabase();
    const bool writable = db && db->Updatable();
    if (shellHooks().silentUpdateCheck)
        g.UpdateAvailable = shellHooks().silentUpdateCheck();
    // A read-only database gets nothing written at start-up.
    if (writable && shellHooks().initWeeklyPlanLevels)
        shellHooks().initWeeklyPlanLevels();
    // The yield units were read with the global data of the database (read-only when it is).
    const QString book = GetSetting(QString(), QStringLiteral("Book"),
        QStringLiteral("0,") + clBook::DefaultName(clBook::kBaseBook), false);
    ActiveCookbook().UseWorkDatabase();
    ActiveCookbook().Void();
    ActiveCookbook().LoadByID(static_cast<qint32>(Val(book)));
    splashText(QStringLiteral("Hauptprogramm starten ..."));

    auto *main = new Mainform;
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->MDIForm_Load();
    if (!main->isVisible())
        main->show();

    if (importFile) {
        main->setAttribute(Qt::WA_DeleteOnClose, false);
        return runImportSwitch(main, *importFile);
    }
    return std::nullopt;
}

void RequestRestart()
{
    // During the start-up nothing is to be restarted: it goes on with the database chosen, and
    // a request kept would start the program again when the user ends it.
    Mainform *main = MainWindow();
    if (!main)
        return;
    g_restart = true;
    QTimer::singleShot(0, main, [main] { main->close(); });
}

bool TakeRestartRequest()
{
    const bool restart = g_restart;
    g_restart = false;
    return restart;
}

void EndWithoutMainWindow()
{
    appContext().MainWindowLoaded = false;
    UnloadSplash();
    try {
        SaveLastFPCounter();
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("SaveLastFPCounter"));
    }
    users::ReleaseUsers();
    database::CloseWorkDatabase();
    database::ReleaseTemporaryFolderMark();
    clsFile().RemoveTempDir(kProduct);
}

} // namespace shell::ui
