#include "shell/ui/Mainform.h"

#include "categories/clBook.h"
#include "common/AppContext.h"
#include "common/DataChanges.h"
#include "common/ErrorHandler.h"
#include "common/MainStatus.h"
#include "common/OutsidePrograms.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/Settings.h"
#include "common/clsFile.h"
#include "common/ui/RecipeWindows.h"
#include "common/ui/ScrollableContent.h"
#include "common/ui/StatusBarDriver.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/ClFingerprint.h"
#include "database/CrashLeftovers.h"
#include "database/DataFolder.h"
#include "database/WorkDatabase.h"
#include "options/SettingsTable.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Database.h"
#include "platform/interaction/Interaction.h"
#include "platform/printing/ui/Printers.h"
#include "platform/shellexec/ShellExec.h"
#include "recipes/RecipeHelpers.h"
#include "shell/ExternalTools.h"
#include "shell/MainMenu.h"
#include "shell/ShellGlobals.h"
#include "shell/ShellHooks.h"
#include "shell/ui/MainMenuCommands.h"
#include "shell/ui/ShellIcons.h"
#include "shell/ui/frmSplash.h"
#include "users/ClsUser.h"

#include "ui_Mainform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

using namespace interaction;

namespace shell::ui {

namespace {

QPointer<Mainform> &mainWindow()
{
    static QPointer<Mainform> window;
    return window;
}

// Status panels: key, tooltip code, stretch.
struct PanelDef {
    const char *key;
    const char *tooltip;
    int stretch;
};
constexpr PanelDef kPanels[] = {
    {"Kochbuch", "#117", 3},
    {"RezepteAnzahl", "#118", 1},
    {"User", "#119", 2},
    {"Printer", "#120", 2},
    {"Marked", "#121", 1},
    {"Info", "", 0},
};

// Toolbar buttons and their pictures.
constexpr std::pair<const char *, const char *> kToolbarPictures[] = {
    {"Kochbuch", "Buch"},
    {"Printer", "Drucker"},
    {"Options", "OK"},
    {"Rezepte", "Lupe"},
    {"All3", "Lupe"},
    {"Lexikon", "Folder"},
    {"RezepteNeu", "Notiz"},
    {"Menu", "Folders"},
    {"Database", "Save"},
};

// Entries that are no commands of their own (menus, the window list).
bool isFrameEntry(const QString &name)
{
    return name.isEmpty() || name.startsWith(u"Hide") || name == u"MnuFenster" || name == u"Menu01"
        || name == u"Menu02" || name == u"MenuImport" || name == u"MnuExtraS"
        || name == u"MnuHilfe";
}

// Runs one step of the shut-down; a failing step is reported and the others still run.
template<typename F> void step(const char *what, F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        HandleError(e, false, QString::fromLatin1(what));
    }
}

} // namespace

Mainform *MainWindow()
{
    return mainWindow();
}

Mainform::Mainform(QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<::Ui::Mainform>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("Mainform"));
    mainWindow() = this;
    ui->MdiArea->setViewMode(QMdiArea::SubWindowView);
    // A closed window hands the front back to the one worked in before it, as the Windows MDI
    // frame does; in opening order it went to whichever window was opened after it, or the first.
    ui->MdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    // Windows larger than the frame stay reachable.
    ui->MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ui->MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Until a placement is stored: most of the screen, centred.
    if (const QScreen *primary = QGuiApplication::primaryScreen()) {
        const QRect area = primary->availableGeometry();
        resize(qMin(1280, area.width() * 9 / 10), qMin(960, area.height() * 9 / 10));
        move(area.center() - rect().center());
    }
    ui->MdiArea->setBackground(QColor(0xE8, 0xE4, 0xDF));
    ui->HideTools->menuAction()->setVisible(false);
    ui->Mnu02Icons->setVisible(false);
    ui->HideRecipeActionImpPicture->setVisible(false);
    ui->HideLexikonPrintEnd->setVisible(false);
    ui->HideLexikonPrintClipboard->setVisible(false);
    ui->TeamSpecials->menuAction()->setVisible(false);
    ui->MenuExtraChangePwd->setEnabled(false);
    // The maker's support and newsletter pages have no address in this product.
    ui->MnuHilfeOnlineSupport->setVisible(false);
    ui->MnuHilfeOnlineNewsletter->setVisible(false);
    for (QMenu *m : findChildren<QMenu *>())
        m->setToolTipsVisible(true);
    createStatusPanels();
    createProgressDisplay();
    createToolEntries();
    installCommands();
    connectEntries();
    connect(ui->MnuFenster, &QMenu::aboutToShow, this, [this] { fillWindowMenu(); });
    // Recipes made, deleted or restored anywhere (the table of contents' quick entry, a plan's
    // recipe idea, the recycle bin) and renamed cookbooks show in the status bar.
    connect(&DataChanges::instance(), &DataChanges::changed, this, [this](ListedData what) {
        if (what == ListedData::Recipes || what == ListedData::Cookbooks)
            RefreshMainStatus();
    });
    // Ctrl+F4 closes the active inner window, whichever of its controls has the focus (the
    // inner frame's own close key is Ctrl+W on this platform).
    auto *closeInner = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), this);
    closeInner->setContext(Qt::WindowShortcut);
    connect(closeInner, &QShortcut::activated, this, [this] {
        if (QMdiSubWindow *sub = ui->MdiArea->activeSubWindow())
            sub->close();
    });
    setWindowIcon(ShellIcon(QStringLiteral("Standard")));
}

Mainform::~Mainform()
{
    if (mainWindow() == this)
        mainWindow() = nullptr;
    if (statusDisplay() == m_driver)
        setStatusDisplay(nullptr);
    mainWindowHooks() = MainWindowHooks {};
}

QAction *Mainform::entry(const QString &name) const
{
    if (QMenu *m = findChild<QMenu *>(name))
        return m->menuAction();
    return findChild<QAction *>(name);
}

QMenu *Mainform::menu(const QString &name) const
{
    return findChild<QMenu *>(name);
}

QLabel *Mainform::panel(const QString &key) const
{
    return ui->StatusBar->findChild<QLabel *>(key);
}

QMdiArea *Mainform::mdiArea() const
{
    return ui->MdiArea;
}

QToolBar *Mainform::toolbar() const
{
    return ui->Toolbar1;
}

void Mainform::createStatusPanels()
{
    // Pictures beside the panels that have one.
    const QHash<QString, QString> pictures = {{QStringLiteral("Kochbuch"), QStringLiteral("Buch")},
        {QStringLiteral("User"), QStringLiteral("Network")},
        {QStringLiteral("Printer"), QStringLiteral("Drucker")},
        {QStringLiteral("Info"), QStringLiteral("Info")}};
    const int side = fontMetrics().height();
    for (const PanelDef &def : kPanels) {
        const QString key = QString::fromLatin1(def.key);
        if (pictures.contains(key)) {
            auto *picture = new QLabel(ui->StatusBar);
            picture->setObjectName(key + QStringLiteral("Picture"));
            picture->setPixmap(ShellIcon(pictures.value(key)).pixmap(side, side));
            ui->StatusBar->addWidget(picture);
            if (def.stretch == 0)
                picture->setVisible(false);
        }
        auto *label = new QLabel(ui->StatusBar);
        label->setObjectName(QString::fromLatin1(def.key));
        label->setToolTip(QString::fromLatin1(def.tooltip));
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMargin(1);
        label->setTextFormat(Qt::PlainText);
        if (def.stretch == 0)
            label->setVisible(false);
        ui->StatusBar->addWidget(label, def.stretch);
        label->installEventFilter(this);
    }
    ui->StatusBar->setSizeGripEnabled(true);
}

void Mainform::createProgressDisplay()
{
    m_percent = new QLineEdit(this);
    m_percent->setObjectName(QStringLiteral("StatusText"));
    m_percent->setReadOnly(true);
    m_percent->setAlignment(Qt::AlignRight);
    m_percent->setFixedWidth(
        m_percent->fontMetrics().horizontalAdvance(QStringLiteral("100 %")) + 16);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("StatusProzent"));
    m_progress->setMaximum(100);
    m_progress->setTextVisible(false);
    // One container in the toolbar row, so the two can be shown and hidden on their own and
    // the bar takes the rest of the row.
    auto *box = new QWidget(this);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(12, 0, 6, 0);
    layout->addWidget(m_percent);
    layout->addWidget(m_progress, 1);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui->Toolbar1->addWidget(box);
    m_percent->hide();
    m_progress->hide();
    m_driver = new StatusBarDriver(ui->StatusBar, m_progress, m_percent, this);
    m_driver->timer()->setObjectName(QStringLiteral("TimerStatusbar"));
}

void Mainform::createToolEntries()
{
    auto make = [this](QMenu *menu, std::array<QAction *, 5> &items, QAction *&separator,
                    const QString &base, QAction *before) {
        separator = new QAction(this);
        separator->setSeparator(true);
        separator->setObjectName(base == u"MenuImportTool" ? QStringLiteral("ImportToolTrenner")
                : base == u"MenuExtraTools"                ? QStringLiteral("ExtraToolTrenner")
                                                           : QStringLiteral("ActionToolTrenner"));
        separator->setVisible(false);
        menu->insertAction(before, separator);
        for (int i = 1; i <= 4; ++i) {
            auto *item = new QAction(this);
            item->setObjectName(base + QStringLiteral("_%1").arg(i));
            item->setVisible(false);
            menu->insertAction(before, item);
            items[i] = item;
            connect(item, &QAction::triggered, this,
                [item] { RunExternalTool(item->property("tag").toInt(), false); });
        }
    };
    make(ui->MenuImport, m_importTools, m_importToolSeparator, QStringLiteral("MenuImportTool"),
        nullptr);
    make(ui->MnuExtraS, m_extraTools, m_extraToolSeparator, QStringLiteral("MenuExtraTools"),
        ui->TeamSpecials->menuAction());
    make(ui->HideRecipeAction, m_actionTools, m_actionToolSeparator,
        QStringLiteral("HideRecipeActionTool"), nullptr);
}

void Mainform::connectEntries()
{
    for (QAction *action : findChildren<QAction *>()) {
        const QString name = action->objectName();
        if (isFrameEntry(name) || action->menu() || name.contains(u'_')
            || name.endsWith(QStringLiteral("Trenner")))
            continue;
        connect(action, &QAction::triggered, this, [this, action] { onEntryTriggered(action); });
    }
}

void Mainform::foldToolbar()
{
    // A narrow window shows the last buttons below the row after "››" (Qt's overflow button,
    // checked while they show). A button chosen there has done its job, as a menu entry has:
    // left open, the row would cover the top of the window the button opens.
    auto *more = ui->Toolbar1->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    if (more && more->isCheckable() && more->isChecked())
        more->click();
}

void Mainform::onEntryTriggered(QAction *action)
{
    const QString name = action->objectName();
    try {
        if (ui->Toolbar1->actions().contains(action)) {
            foldToolbar();
            DoToolbarAction(name);
        } else {
            RunMenuCommand(name);
        }
    } catch (const database::ProgramEnd &) {
        throw;
    } catch (const std::exception &e) {
        HandleError(e, false, name);
    }
    // What the command changed, or what it stopped part-way, shows in the counts.
    if (appContext().MainWindowLoaded && database::WorkDatabase())
        refreshRecipeCounts();
}

void Mainform::installCommands()
{
    RegisterMenuCommand(QStringLiteral("Mnu01Beenden"), [this] { Mnu01Beenden_Click(); });
    RegisterMenuCommand(
        QStringLiteral("MnuFCascaded"), [this] { ui->MdiArea->cascadeSubWindows(); });
    RegisterMenuCommand(QStringLiteral("MnuFVertikal"), [] { ArrangeChildWindows(true); });
    RegisterMenuCommand(QStringLiteral("MnuFHorizontal"), [] { ArrangeChildWindows(false); });
    RegisterMenuCommand(QStringLiteral("Mnu02Icons"),
        [this] { programGlobals().ShowIcons = ui->Mnu02Icons->isChecked(); });
    RegisterMenuCommand(QStringLiteral("MnuHilfeHandbuch"), [] {
        const QString manual = ManualPath();
        if (!manual.isEmpty())
            shellexec::OpenWithDesktop(QUrl::fromLocalFile(manual));
    });
    RegisterMenuCommand(QStringLiteral("MnuHilfeOverview"), [] { ShowHelpTopic(0); });
    RegisterMenuCommand(QStringLiteral("MnuHilfeContent"), [] { ShowHelpTopic(0); });
}

void Mainform::MDIForm_Load()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    MeTranslate();
    appContext().MainWindowLoaded = true;
    mainWindowHooks().refreshMainStatus = [this] { RefreshMainStatus(); };
    mainWindowHooks().setUserSecurity = [this] { SetUserSecurity(); };
    setStatusDisplay(m_driver);
    SetUserSecurity();
    CheckDocumentation();

    QString caption = QStringLiteral("Tellaron");
    const QString comment = ProgramBuildComment();
    if (comment.contains(QStringLiteral("Beta")))
        caption += QStringLiteral(" BETA");
    if (comment.contains(QStringLiteral("Candidate")))
        caption += QStringLiteral(" Release Candidate");
    setWindowTitle(caption);
    setWindowIcon(ShellIcon(QStringLiteral("Standard")));
    BuildToolMenus();
    if (HasSpecialSwitch(appContext().CommandLine))
        ui->TeamSpecials->menuAction()->setVisible(true);

    dao::Database *db = database::WorkDatabase();
    QString dbName;
    try {
        dbName = db ? db->Name() : QString();
    } catch (const std::exception &) {
        dbName.clear();
    }
    if (dbName.isEmpty()) {
        QGuiApplication::restoreOverrideCursor();
        return;
    }
    QString key;
    RestoreFormPosition(this, key);
    const bool toolbarOn = options::ToolbarShown();
    Toolbar_Resize();
    programGlobals().ShowIcons = TextToBool(
        GetSetting(QString(), QStringLiteral("ShowIcons"), QStringLiteral("FALSE"), false));
    ui->Mnu02Icons->setChecked(programGlobals().ShowIcons);
    ui->Toolbar1->setVisible(toolbarOn);
    RefreshMainStatus();

    // The splash stays until the clock's third whole second after it appeared, counted on a
    // monotonic clock.
    ProgramGlobals &g = programGlobals();
    WaitForSplashMinimum(g.SplashStart, g.SplashMinimumMs, g.SplashStartIntoSecond);

    show();
    DoEvents();
    bool newVersion = CheckNewProgramVersion();
    UnloadSplash();
    if (newVersion && shellHooks().showInfoFile)
        shellHooks().showInfoFile();
    QGuiApplication::restoreOverrideCursor();

    const UserSettings &s = g.Settings;
    if (s.ShowTips && !g.ShiftHeld && shellHooks().showStartPage)
        shellHooks().showStartPage();
    if (s.EditWord && GetWordVersion().isEmpty()) {
        MsgBox(LoadResText(351), vbInformation);
        g.Settings.EditWord = false;
    }
    if (db && !db->Updatable())
        MsgBox(LoadResText(352), vbInformation, dbName);
    if (s.ShowSearch && !g.ShiftHeld && HasMenuCommand(QStringLiteral("Mnu01Suchen")))
        RunMenuCommand(QStringLiteral("Mnu01Suchen"));
    m_updateQuestionReached = true;
    OfferUpdate();
    if (shellHooks().checkInstallRegistration)
        shellHooks().checkInstallRegistration(false);
    if (database::dbGlobals().DatabaseType == database::kAccessFile) {
        if (const auto backup = OldBackupToOffer(dbName, Clock::Today())) {
            if (MsgBox(QStringLiteral("Es besteht für die aktuelle Datenbank eine "
                                      "Sicherungsdatei, die älter als 61 Tage ist. Soll diese "
                                      "jetzt gelöscht werden?"),
                    vbYesNo | vbQuestion, *backup)
                == vbYes)
                QFile::remove(*backup);
        }
    }
}

void Mainform::OfferUpdate()
{
    if (!m_updateQuestionReached || !programGlobals().UpdateAvailable)
        return;
    if (MsgBox(QStringLiteral("Es liegt eine neue Programmversion oder aktualisierte "
                              "Programmteile vor. Interessiert an den Details?"),
            vbYesNo | vbQuestion, QStringLiteral("Tellaron-Aktualisierung"))
            == vbYes
        && shellHooks().showSoftwareUpdate)
        shellHooks().showSoftwareUpdate();
}

void Mainform::MeTranslate()
{
    for (const PanelDef &def : kPanels)
        TranslateControl(panel(QString::fromLatin1(def.key)));
    TranslateForm(this);
    // The application help-file name stays empty: the help opens in the browser instead.
    ui->MnuHilfeContent->setVisible(false);
}

void Mainform::Toolbar_Resize()
{
    // The screen's height in device pixels: a scale factor enlarges the captions and the
    // pictures alike, so a 1080-pixel screen at 200 % keeps its captions as at 100 %.
    const QScreen *on = screen();
    const int height = m_screenHeightForTest > 0 ? m_screenHeightForTest
        : on                                     ? on->size().height()
                                                 : 800;
    const qreal ratio = m_screenHeightForTest > 0 ? m_screenRatioForTest
        : on                                      ? on->devicePixelRatio()
                                                  : 1.0;
    const bool captions = qRound(height * ratio) >= 800;
    TranslateToolbar(ui->Toolbar1, !captions);
    ui->Toolbar1->setToolButtonStyle(
        captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    for (const auto &[key, picture] : kToolbarPictures)
        if (QAction *a = findChild<QAction *>(QString::fromLatin1(key)))
            a->setIcon(ShellIcon(QString::fromLatin1(picture)));
}

void Mainform::CheckDocumentation()
{
    ui->MnuHilfeHandbuch->setVisible(!ManualPath().isEmpty());
    // Without an info file beside the program the entry would do nothing.
    ui->MnuHilfeInfoFile->setVisible(!InfoFilePath(database::ProgramFolder()).isEmpty());
    SetupHelpFile();
    ui->MnuHilfeOverview->setVisible(programGlobals().HelpAvailable);
}

void Mainform::SetUserSecurity()
{
    applyCommandStates();
}

void Mainform::applyCommandStates()
{
    m_context.rights = CurrentRights();
    dao::Database *db = database::WorkDatabase();
    m_context.writable = db && db->Updatable();
    for (QAction *action : findChildren<QAction *>()) {
        // A sub-menu's entry carries the menu's name.
        const QString name = action->menu() ? action->menu()->objectName() : action->objectName();
        // The open-window list and the external tools' slots are not commands.
        if (name.contains(u'_'))
            continue;
        // The pop-ups' owners set their entries' states; what needs a right starts off here
        // without it (the owners only ever switch entries off).
        if (name.startsWith(u"Hide") && RequiredRights(name) != kNoRight) {
            action->setEnabled(RightsAllow(name, m_context.rights));
            continue;
        }
        if (isFrameEntry(name) || name.endsWith(QStringLiteral("Trenner")))
            continue;
        const bool enabled = CommandEnabled(name, m_context);
        action->setEnabled(enabled);
        if (!CommandVisible(name, m_context.rights))
            action->setVisible(false);
        else if (name == u"MenuExtraChangePwd" || name == u"MnuHilfeOnlineTest")
            action->setVisible(true);
    }
    // A sub-menu whose entries are all unavailable is unavailable too.
    for (const char *name : {"Mnu01Neu", "Mnu02Trash", "MnuExtraDupe", "TeamSpecials"}) {
        QMenu *sub = menu(QString::fromLatin1(name));
        bool any = false;
        for (QAction *a : sub->actions())
            any = any || (!a->isSeparator() && a->isEnabled());
        sub->menuAction()->setEnabled(any && CommandEnabled(sub->objectName(), m_context));
    }
    // Toolbar buttons follow the commands they stand for.
    const std::pair<const char *, const char *> follow[] = {{"Database", "Mnu01DBOpen"},
        {"Kochbuch", "Mnu02Kochbuch"}, {"Printer", "Mnu01Druckereinrichtung"},
        {"Options", "Mnu01Einstellungen"}, {"Rezepte", "Mnu01Suchen"}, {"All3", "Mnu01Suchen"},
        {"Lexikon", "LexikonView"}, {"RezepteNeu", "Mnu01NeuBlanko"}, {"Menu", "Mnu02Menue"}};
    for (const auto &[button, command] : follow) {
        QAction *a = findChild<QAction *>(QString::fromLatin1(button));
        const QString cmd = QString::fromLatin1(command);
        bool enabled = CommandEnabled(cmd, m_context);
        // "Neu" acts only while "Mnu01Neu" is usable (rights and writability); the button
        // key itself is no command, so asking the rule for it disabled the button always.
        if (a->objectName() == u"RezepteNeu")
            enabled = enabled && CommandEnabled(QStringLiteral("Mnu01Neu"), m_context);
        a->setEnabled(enabled);
    }
}

void Mainform::RefreshMainStatus()
{
    if (!appContext().MainWindowLoaded)
        return;
    const QString dataFolder = database::dbGlobals().WorkDatabasePath.isEmpty()
        ? database::dbGlobals().DataFolder
        : database::dbGlobals().WorkDatabasePath;
    QLabel *book = panel(QStringLiteral("Kochbuch"));
    book->setText(ActiveCookbook().Title());
    book->setToolTip(CookbookPanelTooltip(dataFolder));
    panel(QStringLiteral("User"))
        ->setText(UserPanelText(appContext().WindowsUserName, programGlobals().User.TellaronUser));
    m_progress->hide();
    m_progress->setValue(0);
    const QString printer = printing::CurrentPrinter().DeviceName;
    panel(QStringLiteral("Printer"))
        ->setText(printer.isEmpty() ? QStringLiteral("undefiniert") : printer);
    refreshRecipeCounts();
    QLabel *info = panel(QStringLiteral("Info"));
    QLabel *infoPicture = ui->StatusBar->findChild<QLabel *>(QStringLiteral("InfoPicture"));
    infoPicture->setVisible(!m_context.writable);
    if (m_context.writable) {
        info->setVisible(false);
    } else {
        info->setText(QStringLiteral(" Schreibschutz! "));
        info->setToolTip(QStringLiteral("Die aktuelle Datenbank ist schreibgeschützt"));
        info->setVisible(true);
    }
}

void Mainform::refreshRecipeCounts()
{
    try {
        panel(QStringLiteral("RezepteAnzahl"))
            ->setText(QStringLiteral("Rezepte: %1").arg(ActiveCookbook().RezCount()));
        m_context.duplicatesHaveRecipes = ActiveCookbook().RezCount(clBook::kDuplicatesBook) != 0;
        m_context.trashHasRecipes = ActiveCookbook().RezCount(clBook::kRecycleBin) != 0;
    } catch (const std::exception &) {
        // A database without recipe tables shows no counts.
        panel(QStringLiteral("RezepteAnzahl"))->setText(QStringLiteral("Rezepte: 0"));
    }
    applyCommandStates();
}

void Mainform::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Another user's recipes, or an import that stopped part-way, change the counts without a
    // word to this window: they are read again when the user comes back to it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()
        && appContext().MainWindowLoaded && database::WorkDatabase())
        refreshRecipeCounts();
}

void Mainform::DoToolbarAction(const QString &key)
{
    auto runIfEnabled = [this](const QString &command) {
        if (CommandEnabled(command, m_context))
            RunMenuCommand(command);
    };
    if (key == u"Kochbuch")
        runIfEnabled(QStringLiteral("Mnu02Kochbuch"));
    else if (key == u"Lexikon")
        runIfEnabled(QStringLiteral("LexikonView"));
    else if (key == u"Rezepte")
        runIfEnabled(QStringLiteral("Mnu01Suchen"));
    else if (key == u"All3")
        ShowAllRecipes();
    else if (key == u"RezepteNeu") {
        if (CommandEnabled(QStringLiteral("Mnu01Neu"), m_context))
            runIfEnabled(QStringLiteral("Mnu01NeuBlanko"));
    } else if (key == u"Options")
        runIfEnabled(QStringLiteral("Mnu01Einstellungen"));
    else if (key == u"Printer")
        runIfEnabled(QStringLiteral("Mnu01Druckereinrichtung"));
    else if (key == u"Menu")
        runIfEnabled(QStringLiteral("Mnu02Menue"));
    else if (key == u"Database")
        runIfEnabled(QStringLiteral("Mnu01DBOpen"));
}

void Mainform::ShowAllRecipes()
{
    bool newWindow = true;
    QWidget *window = nullptr;
    ShowRecipeList(QString(), ActiveCookbook().id(), QString(), QString(), newWindow, window);
}

void Mainform::BuildToolMenus()
{
    for (int i = 1; i <= 4; ++i) {
        m_importTools[i]->setVisible(false);
        m_extraTools[i]->setVisible(false);
        m_actionTools[i]->setVisible(false);
    }
    m_importToolSeparator->setVisible(false);
    m_extraToolSeparator->setVisible(false);
    m_actionToolSeparator->setVisible(false);
    int counts[3] = {0, 0, 0};
    const QList<ToolDefinition> &tools = appContext().ToolDefinitions;
    for (qsizetype i = 0; i < tools.size(); ++i) {
        const ToolDefinition &tool = tools.at(i);
        int group = tool.Action == 1 ? 0 : tool.Action == 3 ? 1 : tool.Action == 5 ? 2 : -1;
        if (group < 0 || tool.Name.isEmpty())
            continue;
        const int n = ++counts[group];
        QAction *separator = group == 0 ? m_importToolSeparator
            : group == 1                ? m_extraToolSeparator
                                        : m_actionToolSeparator;
        if (n == 1)
            separator->setVisible(true);
        if (n >= 5)
            continue;
        QAction *item = (group == 0 ? m_importTools : group == 1 ? m_extraTools : m_actionTools)[n];
        item->setVisible(true);
        item->setText(tool.Name);
        item->setProperty("tag", QString::number(i + 1));
    }
    for (const char *name : {"Mnu02Zutaten", "Menu", "MenuExtraUser", "HideRecipeActionBLS"})
        if (QAction *a = entry(QString::fromLatin1(name)))
            a->setVisible(true);
    // The password entry stays as the rights decide.
    applyCommandStates();
}

void Mainform::fillWindowMenu()
{
    for (QAction *a : m_windowEntries)
        ui->MnuFenster->removeAction(a);
    qDeleteAll(m_windowEntries);
    m_windowEntries.clear();
    const QList<QMdiSubWindow *> windows = ui->MdiArea->subWindowList();
    if (windows.isEmpty())
        return;
    m_windowEntries << ui->MnuFenster->addSeparator();
    int n = 0;
    for (QMdiSubWindow *w : windows) {
        QAction *a
            = ui->MnuFenster->addAction(QStringLiteral("&%1 %2").arg(++n).arg(w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w == ui->MdiArea->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, w] { ui->MdiArea->setActiveSubWindow(w); });
        m_windowEntries << a;
    }
}

void Mainform::showChild(QWidget *window)
{
    if (!window)
        return;
    if (qobject_cast<QDialog *>(window)) {
        window->show();
        return;
    }
    // A window marked "fixedFrame" gets a frame without minimize and maximize buttons.
    const Qt::WindowFlags flags = window->property("fixedFrame").toBool()
        ? Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
        : Qt::WindowFlags();
    // A window keeps the size its form or its opener gave it (a window without layout has no
    // size hint to go by), never less than its content needs; a saved placement, applied when
    // it is shown, still wins.
    const bool sized = window->testAttribute(Qt::WA_Resized);
    const QSize inner = window->size().expandedTo(window->minimumSizeHint());
    QMdiSubWindow *sub = ui->MdiArea->addSubWindow(window, flags);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    const QSize extra = SubWindowFrameSize(sub);
    // A window whose controls need more than the area offers (a large scale factor, a small
    // main window) scrolls them, so its frame, title bar and close box fit the area.
    if (window->layout() && ScrolledContent(window) == window && isVisible()) {
        const QSize need = ContentMinimumSize(window).expandedTo(window->minimumSize()) + extra;
        const QSize room = ui->MdiArea->viewport()->size();
        if (need.width() > room.width() || need.height() > room.height()) {
            MakeContentScrollable(window);
            ScrollInnerAreasWithTheWindow(window);
        }
    }
    if (sized) {
        sub->resize(inner + extra);
    } else {
        sub->adjustSize();
    }
    QMdiSubWindow *active = ui->MdiArea->activeSubWindow();
    const bool besideMaximized = active && active->isMaximized();
    sub->show();
    // Shown beside a maximized window, or with a saved maximized state, the window is
    // maximized itself. A placement applied while it showed may have left it half restored
    // (small, without its title bar, over the remains of the window before): maximize anew.
    if (besideMaximized || sub->isMaximized()) {
        sub->showNormal();
        sub->showMaximized();
        return;
    }
    if (sub->isMinimized())
        return;
    // A stored or default placement smaller than the content needs (the old form sizes
    // predate the controls' own minimums, and a larger scale factor halves them) grows to fit.
    // Larger than the frame, a window whose content scrolls takes the frame's size (its title
    // bar and buttons stay in view, the content scrolls); another one opens at the top-left
    // corner and the frame scrolls.
    if (window->layout()) {
        QSize content = ContentMinimumSize(window) + extra;
        const bool scrolls = ScrolledContent(window) != window;
        const QSize least = scrolls ? QSize(0, 0) : content;
        QSize room = ui->MdiArea->viewport()->size();
        const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        // Content taller than the area scrolls down: its scroll bar takes its share of the width.
        if (scrolls && content.height() > room.height())
            content.rwidth() += scrollBar;
        QSize wanted = sub->size().expandedTo(content);
        if (isVisible() && !room.isEmpty()) {
            // Still taller than the frame: the frame's scroll bar takes its share of the width.
            if (least.height() > room.height())
                room.rwidth() -= scrollBar;
            wanted = wanted.boundedTo(room).expandedTo(least);
        }
        if (wanted != sub->size())
            sub->resize(wanted);
    }
    KeepSubWindowInView(sub);
}

QList<QWidget *> Mainform::openWindows() const
{
    QList<QWidget *> list;
    for (QMdiSubWindow *sub : ui->MdiArea->subWindowList())
        if (sub->widget())
            list << sub->widget();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            list << w;
    return list;
}

// Closes every inner window and every other visible top-level window; false when one refuses.
static bool closeInnerWindows(QMdiArea *area, QWidget *frame)
{
    for (QMdiSubWindow *sub : area->subWindowList())
        if (!sub->close())
            return false;
    QList<QPointer<QWidget>> others;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != frame && w->isVisible())
            others << w;
    for (const QPointer<QWidget> &w : others)
        if (w && w->isVisible() && !w->close())
            return false;
    return true;
}

bool Mainform::MDIForm_QueryUnload()
{
    if (m_shutDown)
        return true;
    // Cancel in the recycle-bin question keeps the program open.
    try {
        if (!recipes::EmptyTrash(clBook::kRecycleBin, vbYesNoCancel))
            return false;
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("EmptyTrash"));
    }
    // Every inner window is asked first: one that refuses (a recipe with unsaved changes whose
    // question is cancelled, or whose save stopped) keeps the program open with its database.
    if (!closeInnerWindows(ui->MdiArea, this))
        return false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    DoEvents();
    ProgramGlobals &g = programGlobals();
    if (isVisible()) {
        // (An unattended run shows the window on whatever screen it is given, without a
        // display the offscreen platform's: it keeps the stored placements, KeepStoredPlacements.)
        step("SaveFormPosition", [this] {
            QString key;
            SaveFormPosition(this, key);
        });
        step("ShowIcons", [&] {
            SaveSetting(QString(), QStringLiteral("ShowIcons"), BoolToText(g.ShowIcons), false);
        });
        step("Book", [] {
            SaveSetting(QString(), QStringLiteral("Book"),
                QString::number(ActiveCookbook().id()) + u',' + ActiveCookbook().Title(), false);
        });
        step("EditLastFPCounter", [] { SaveLastFPCounter(); });
        step("Rings", [] { SaveRecentRings(); });
    }
    appContext().MainWindowLoaded = false;
    m_shutDown = true;
    // What the user table still holds unsaved goes in before its database closes.
    step("Users", [] { users::ReleaseUsers(); });
    step("CloseDatabase", [] { database::CloseWorkDatabase(); });
    step("TempFolder", [] {
        database::ReleaseTemporaryFolderMark();
        clsFile().RemoveTempDir(QStringLiteral("Tellaron"));
    });
    QGuiApplication::restoreOverrideCursor();
    return true;
}

void Mainform::closeEvent(QCloseEvent *event)
{
    if (!MDIForm_QueryUnload()) {
        event->ignore();
        return;
    }
    event->accept();
    QMainWindow::closeEvent(event);
}

void Mainform::Mnu01Beenden_Click()
{
    // Cancel in the recycle-bin question keeps the program open here too.
    close();
}

void Mainform::MnuExtraImportMealMaster_Click()
{
    RunMenuCommand(QStringLiteral("MnuExtraImportMealMaster"));
}

void Mainform::MnuExtraImportMealMasterClipbrd_Click()
{
    RunMenuCommand(QStringLiteral("MnuExtraImportMealMasterClipbrd"));
}

void Mainform::MnuHilfeAboutbox_Click()
{
    RunMenuCommand(QStringLiteral("MnuHilfeAboutbox"));
}

void Mainform::MnuHilfeInfoFile_Click()
{
    RunMenuCommand(QStringLiteral("MnuHilfeInfoFile"));
}

void Mainform::MnuHilfeOnlineNewsletter_Click()
{
    RunMenuCommand(QStringLiteral("MnuHilfeOnlineNewsletter"));
}

void Mainform::MnuHilfeOnlineTest_Click()
{
    RunMenuCommand(QStringLiteral("MnuHilfeOnlineTest"));
}

bool Mainform::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *label = qobject_cast<QLabel *>(watched);
        if (label && label->parent() == ui->StatusBar) {
            const QString key = label->objectName();
            // Only the cookbook and printer panels act, like their toolbar buttons.
            if (key == u"Kochbuch" || key == u"Printer")
                DoToolbarAction(key);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace shell::ui
