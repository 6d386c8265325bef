/*
 * Shows the program's settings on the pages of a tab dialog and stores them on Apply or OK. The
 * constructor wires the controls, then Form_Load fills the lists before the stored settings choose
 * from them. Snippets and tools are edited in the copies m_snippets and m_tools; cmdApply_Click
 * first takes over pending edits, hands the plain settings on by widget name through
 * WidgetControls, and lets storePages write the copies back, so Cancel drops what was not applied.
 * User rights and AllowedPage decide which pages are shown and stored. Handlers that test
 * m_filling stay quiet while code fills controls.
 */
#include "options/ui/frmOptions1.h"

#include "categories/clBook.h"
#include "common/DataChanges.h"
#include "common/MainStatus.h"
#include "common/OutsidePrograms.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/UserRights.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/ScrollableContent.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/DataFolder.h"
#include "database/WorkDatabase.h"
#include "options/DatabaseTools.h"
#include "options/OptionPages.h"
#include "options/SettingsTable.h"
#include "options/ui/OptionsHooks.h"
#include "platform/interaction/Interaction.h"
#include "platform/interaction/VbFilter.h"
#include "platform/printing/ui/Printers.h"
#include "recipes/RecipeHelpers.h"
#include "ui_frmOptions1.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>

using namespace interaction;

namespace options::ui {

// One set of hooks for the whole program, made at the first call. It is returned by reference, so
// hooks filled at start-up are the ones the dialog tests and calls later. Calling an empty
// std::function throws, therefore callers test a hook before they use it.
OptionsDialogHooks &optionsDialogHooks()
{
    static OptionsDialogHooks hooks;
    return hooks;
}

namespace {

void notAvailable(QWidget *control)
{
    control->setEnabled(false);
}

bool checked(const QCheckBox *box)
{
    return box->isChecked();
}

// The dialog's widgets as the settings table names them.
class WidgetControls : public OptionControls {
public:
    explicit WidgetControls(QWidget *form)
        : m_form(form)
    {
    }
    // A name without a button on the form reads as not ticked instead of failing; the other
    // readers treat unknown names in the same way.
    bool checked(const QString &name) const override
    {
        const QAbstractButton *b = button(name);
        return b && b->isChecked();
    }
    void setChecked(const QString &name, bool on) override
    {
        QAbstractButton *b = button(name);
        // A button already in the wanted state is left alone, so no toggled signal goes out for
        // it.
        if (!b || b->isChecked() == on)
            return;
        // An option button is cleared without setting another one.
        const bool exclusive = b->autoExclusive();
        // Qt refuses to untick the checked button of an auto-exclusive group. The exclusiveness is
        // lifted for the one call and then put back as it was, so check boxes, which are not
        // exclusive, pass through unchanged.
        if (!on)
            b->setAutoExclusive(false);
        b->setChecked(on);
        b->setAutoExclusive(exclusive);
    }
    bool enabled(const QString &name) const override
    {
        const QWidget *w = m_form->findChild<QWidget *>(name);
        return w && w->isEnabled();
    }
    QString text(const QString &name) const override
    {
        const QLineEdit *e = m_form->findChild<QLineEdit *>(name);
        return e ? e->text() : QString();
    }
    void setText(const QString &name, const QString &text) override
    {
        if (QLineEdit *e = m_form->findChild<QLineEdit *>(name)) {
            e->setText(text);
            // The cursor goes to the end without marking text.
            e->end(false);
        }
    }
    // No value means that the box is missing or nothing is chosen in it, which keeps "no choice"
    // apart from an entry whose data is 0.
    std::optional<qint32> chosenData(const QString &name) const override
    {
        const QComboBox *c = m_form->findChild<QComboBox *>(name);
        if (!c || c->currentIndex() < 0)
            return std::nullopt;
        return c->currentData().toInt();
    }
    // Chooses the entry by its data, not by its place. When no entry carries the data, the present
    // choice stays and false tells the caller so.
    bool chooseData(const QString &name, qint32 data) override
    {
        QComboBox *c = m_form->findChild<QComboBox *>(name);
        const int index = c ? c->findData(data) : -1;
        if (index < 0)
            return false;
        c->setCurrentIndex(index);
        return true;
    }
    void chooseFirst(const QString &name) override
    {
        if (QComboBox *c = m_form->findChild<QComboBox *>(name); c && c->count() > 0)
            c->setCurrentIndex(0);
    }

private:
    QAbstractButton *button(const QString &name) const
    {
        return m_form->findChild<QAbstractButton *>(name);
    }
    // Not owned; the form must outlive this object. Both uses build the object on the stack for
    // the length of one method.
    QWidget *m_form;
};

} // namespace

// Connects the handlers before Form_Load runs, so the signals raised by filling already reach
// them; m_filling holds back those that must not react yet. The size is fitted last, when lists
// and captions have their final content.
frmOptions1::frmOptions1(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmOptions1>())
{
    ui->setupUi(this);
    // Enter in a text box must not close the dialog through a default button.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(ui->tbsOptions, &QTabWidget::currentChanged, this, &frmOptions1::tbsOptions_Click);
    connect(ui->cmdApply, &QPushButton::clicked, this, &frmOptions1::cmdApply_Click);
    connect(ui->cmdOK, &QPushButton::clicked, this, &frmOptions1::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmOptions1::cmdCancel_Click);

    connect(ui->chkEditKochbuch, &QCheckBox::toggled, this, &frmOptions1::chkEditKochbuch_Click);
    connect(ui->chkEditOpt_3, &QCheckBox::toggled, this, &frmOptions1::chkEditOpt3_Click);
    connect(
        ui->ChkImportNoUmlaute, &QCheckBox::toggled, this, &frmOptions1::ChkImportNoUmlaute_Click);
    connect(ui->chkImportUmlaute, &QCheckBox::toggled, this, &frmOptions1::chkImportUmlaute_Click);
    for (QCheckBox *box : {ui->chkMMBLS, ui->chkMMHerkunft, ui->chkMMNotizen})
        connect(box, &QCheckBox::toggled, this, &frmOptions1::chkMM_Click);
    connect(ui->ChkMMEUmlaute, &QCheckBox::toggled, this, &frmOptions1::ChkMMEUmlaute_Click);
    connect(ui->chkTray, &QCheckBox::toggled, this, &frmOptions1::chkTray_Click);
    connect(
        ui->chkAlgSaveRelevant, &QCheckBox::toggled, this, &frmOptions1::chkAlgSaveRelevant_Click);

    connect(ui->cmdOpen, &QPushButton::clicked, this, &frmOptions1::cmdOpen_Click);
    connect(ui->cmdCompact, &QPushButton::clicked, this, &frmOptions1::cmdCompact_Click);
    connect(ui->cmdDBInit, &QPushButton::clicked, this, &frmOptions1::cmdDBInit_Click);
    for (QRadioButton *option : {ui->optPath_0, ui->optPath_1, ui->optPath_2})
        connect(option, &QRadioButton::toggled, this, &frmOptions1::optPath_Click);
    // The tool tip repeats the text, so a path longer than the box can still be read.
    connect(ui->tbBasePath, &QLineEdit::textChanged, ui->tbBasePath, &QLineEdit::setToolTip);
    connect(ui->cmdEditWP, &QPushButton::clicked, this, &frmOptions1::cmdEditWP_Click);
    connect(ui->cmdEmptyTRash, &QPushButton::clicked, this, &frmOptions1::cmdEmptyTRash_Click);
    connect(ui->cmdUmlListe, &QPushButton::clicked, this, &frmOptions1::cmdUmlListe_Click);
    connect(ui->lbFList, &QListWidget::itemSelectionChanged, this, &frmOptions1::lbFList_Click);
    // Pressed comes before clicked, so the text still in the box is taken over first and the
    // deletion has the last word. In the other order the typed text would bring the deleted
    // snippet back.
    connect(ui->cmdFDel, &QPushButton::pressed, this, &frmOptions1::tbFInhalt_LostFocus);
    connect(ui->cmdFDel, &QPushButton::clicked, this, &frmOptions1::cmdFDel_Click);
    connect(
        ui->lbMMQuelle, &QListWidget::itemSelectionChanged, this, &frmOptions1::lbMMQuelle_Click);
    connect(ui->cmdMMSourceAdd, &QPushButton::clicked, this, &frmOptions1::cmdMMSourceAdd_Click);
    connect(ui->cmdMMSourceDel, &QPushButton::clicked, this, &frmOptions1::cmdMMSourceDel_Click);

    connect(ui->lbTool, &QComboBox::currentIndexChanged, this, &frmOptions1::lbTool_Click);
    for (QLineEdit *field :
        {ui->tbToolName, ui->tbToolCmd, ui->tbToolActionFilename, ui->tbToolWorkingDir}) {
        // textChanged also fires when lbTool_Click loads a tool, which is why toolEdited tests
        // m_filling. The signals activated and itemClicked used for the two lists below come from
        // the user alone.
        connect(field, &QLineEdit::textChanged, this, &frmOptions1::toolEdited);
        field->installEventFilter(this);
    }
    connect(ui->lbToolMenu, &QComboBox::activated, this, &frmOptions1::toolEdited);
    connect(ui->lbToolAction, &QListWidget::itemClicked, this, &frmOptions1::toolEdited);
    connect(ui->cmdToolSave, &QPushButton::clicked, this, &frmOptions1::cmdToolSave_Click);
    connect(ui->cmdToolDel, &QPushButton::clicked, this, &frmOptions1::cmdToolDel_Click);
    connect(ui->cmdToolTest, &QPushButton::clicked, this, &frmOptions1::cmdToolTest_Click);
    connect(ui->cmdToolBrowse, &QPushButton::clicked, this, &frmOptions1::cmdToolBrowse_Click);
    connect(ui->cmdToolCmdHlp, &QPushButton::clicked, this, &frmOptions1::cmdToolCmdHlp_Click);
    for (QLineEdit *box : {ui->tbFInhalt, ui->tbBasePath, ui->tbMMEBreak})
        box->installEventFilter(this);

    // The dialog sees Ctrl+Tab and F1 before its controls (the tab strip would switch pages
    // on its own, past the rights rule).
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);

    Form_Load();
    // A cookbook made elsewhere while the dialog is open is offered; the chosen one stays.
    connect(&DataChanges::instance(), &DataChanges::changed, this, [this](ListedData what) {
        if (what == ListedData::Cookbooks)
            RefillKeepingChoices({ui->lbEditKochbuch}, [this] { fillCookbooks(); });
    });
    fitPagesToScreen();
}

void frmOptions1::fitPagesToScreen()
{
    // On a small or scaled screen (200 % leaves 640x512 of a 1280x1024 one) the pages scroll
    // instead of pushing the dialog with its buttons past the screen's edge, where no window
    // manager lets the user move it; with room enough the dialog shows its whole pages. The
    // print page's two option frames, side by side, go one below the other there first, so
    // that page scrolls only down.
    StackColumnsToFitScreen(this, ui->hl10);
    // Measured before the pages get their scroll areas, because a scrolled page no longer asks for
    // its full room. The order counts: measure, wrap, forget the cached sizes, grow to the
    // measured size, and only then cut down to the screen.
    const QSize whole = sizeHint().expandedTo(minimumSizeHint());
    for (int i = 0; i < ui->tbsOptions->count(); ++i)
        MakeContentScrollable(ui->tbsOptions->widget(i));
    // The scroll areas pass Ctrl+Tab and F1 on to the dialog like every other control.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
    ForgetCachedSizes(this);
    resize(size().expandedTo(whole));
    FitToScreen(this);
}

// Defined here because destroying the unique_ptr needs the complete Ui::frmOptions1, which comes
// with ui_frmOptions1.h.
frmOptions1::~frmOptions1() = default;

void frmOptions1::fillCookbooks()
{
    // Editor page: the cookbooks without the base cookbook.
    if (!database::WorkDatabase())
        return;
    try {
        clBook books;
        fill::ComboBoxSink sink(ui->lbEditKochbuch);
        books.GetBooklist2List(sink, false);
        // The base cookbook is taken to be the first entry, so a changed order in GetBooklist2List
        // would remove the wrong one. The count is tested because the table may yield no entry.
        if (ui->lbEditKochbuch->count() > 0)
            ui->lbEditKochbuch->removeItem(0);
    } catch (const std::exception &) {
        // An unreadable cookbook table leaves the list empty; the box still works.
    }
}

// Has to run before Form_Load extends the captions of chkEditorWord and optPath_0, since those
// additions are joined to the translated text.
void frmOptions1::MeTranslate()
{
    TranslateForm(this);
    // The caption's "&" is the key that reaches the text box, not a character to show.
    ui->lblFInhalt->setBuddy(ui->tbFInhalt);
}

// Fills the dialog in a fixed order: captions, lists, stored settings, then the working copies of
// snippets and tools, and the rights last. Lists come before settings because chooseData can only
// pick an entry that is already there.
void frmOptions1::Form_Load()
{
    // Keeps chkAlgSaveRelevant_Click from showing its message and lbTool_Click and toolEdited from
    // reacting while the stored values are set.
    m_filling = true;
    MeTranslate();
    // 0 stands for no limit to one page; OnlyAllowedTab sets a page number later.
    AllowedPage = 0;
    ui->tbsOptions->tabBar()->setEnabled(true);
    ui->FrameTool->setEnabled(false);

    const OptionsDialogHooks &hooks = optionsDialogHooks();
    if (!DatabaseToolsAvailable()) {
        for (QWidget *button : {ui->cmdCompact, ui->cmdDBInit}) {
            button->setEnabled(false);
            button->setToolTip(ServerToolNote());
        }
    }
    if (!hooks.showDatabaseChooser)
        notAvailable(ui->cmdOpen);
    if (!hooks.showWeeklyPlanLevels)
        notAvailable(ui->cmdEditWP);
    if (!hooks.editUmlautList)
        notAvailable(ui->cmdUmlListe);

    // Print page: the printer collection.
    const QList<printing::PrinterEntry> printers = printing::Printers();
    const int current = printing::CurrentPrinterIndex();
    for (int i = 0; i < printers.size(); ++i) {
        const printing::PrinterEntry &p = printers.at(i);
        // The entry's data is the printer's index in the collection; cmdApply_Click hands it to
        // SetCurrentPrinter.
        ui->lbPrinter->addItem(p.DeviceName + LoadResText(2887) + p.Port + u'/' + p.DriverName, i);
        if (i == current)
            ui->lbPrinter->setCurrentIndex(i);
    }
    // Display page: the language regions.
    for (qint16 code = 0; code < 100; ++code) {
        const QString name = GetLanguageDesc(code, 0);
        if (name.isEmpty())
            break;
        ui->lbHerkunft->addItem(name, code);
    }
    fillCookbooks();

    // The word processor the editor hands texts to.
    const bool writer = hooks.wordProcessorAvailable && hooks.wordProcessorAvailable();
    ui->chkEditorWord->setEnabled(writer);
    ui->chkEditorWord->setText(LoadResText(1200) + u' ' + ui->chkEditorWord->text());
    ui->optPath_0->setText(ui->optPath_0->text() + QStringLiteral(" (")
        + QDir::toNativeSeparators(database::CommonDataFolder()) + u')');

    WidgetControls controls(this);
    ProgramSettingsStore store;
    ShowCurrentSettings(controls, store);
    // toggled fires only on a change. Where a stored value equals the state the form starts with,
    // no handler has run, so the dependent controls are set here once by direct calls.
    optPath_Click();
    chkEditKochbuch_Click();
    chkEditOpt3_Click();
    chkMM_Click();

    ui->lbMMQuelle->clear();
    ui->lbMMQuelle->addItems(appContext().ImportSourceWords);

    // From here on the page edits a copy; the program's snippets change in storePages at the
    // earliest. The same holds for m_tools below.
    m_snippets = appContext().FloskelText;
    fillSnippets();

    m_tools = appContext().ToolDefinitions;
    for (const ToolChoice &choice : ToolMenuChoices())
        ui->lbToolMenu->addItem(LoadResText(choice.textNumber), choice.code);
    for (const ToolChoice &choice : ToolActivityChoices()) {
        auto *entry = new QListWidgetItem(LoadResText(choice.textNumber), ui->lbToolAction);
        entry->setData(Qt::UserRole, choice.code);
    }
    // fillTools comes after this on purpose: it loads the chosen tool through lbTool_Click, which
    // needs m_filling off and the menu and activity lists filled.
    m_filling = false;
    fillTools();

    if (userRestricted()) {
        // Neither shown nor stored for this user.
        for (int page : {kGeneralPage, kToolsPage}) {
            // Pages count from 1 and tabs from 0, hence page - 1. The page itself is disabled as
            // well as its tab, so its controls take no input either.
            ui->tbsOptions->widget(page - 1)->setEnabled(false);
            ui->tbsOptions->setTabEnabled(page - 1, false);
        }
    }
    // Called directly because the opening page need not have raised currentChanged. This sets the
    // focus and help topic, or moves on to the print page when the user may not see the present
    // one.
    tbsOptions_Click();
    if (appContext().CommandLine.contains(u'=')) {
        const QString product = QStringLiteral("Tellaron");
        MsgBox(LoadResText(1161) + product + LoadResText(1162) + LoadResText(1163) + product,
            vbOKOnly | vbInformation);
    }
}

// The answer for the general page stands for the tools page too: Form_Load closes both on it. If
// the two ever get different rights, this test has to be split.
bool frmOptions1::userRestricted() const
{
    return !PageAllowed(kGeneralPage, programGlobals().User);
}

// Rebuilds the list from m_snippets, which must hold ten entries, numbers 0 to 9. Each row keeps
// its number as data, and the handlers use that instead of the row. Nothing is selected
// afterwards, so the text box and the delete button start disabled.
void frmOptions1::fillSnippets()
{
    ui->lbFList->clear();
    ui->tbFInhalt->setEnabled(false);
    ui->cmdFDel->setEnabled(false);
    for (int n = 0; n < 10; ++n) {
        auto *entry = new QListWidgetItem(SnippetListEntry(n, m_snippets[n]), ui->lbFList);
        entry->setData(Qt::UserRole, n);
    }
}

// The data of each entry is the tool's place in m_tools counted from 1, and 0 marks the first
// entry, which stands for a new tool. Saving and deleting must keep this numbering, because the
// handlers find a tool as m_tools[k - 1].
void frmOptions1::fillTools()
{
    m_filling = true;
    ui->lbTool->clear();
    ui->lbTool->addItem(LoadResText(1160), 0);
    for (qsizetype n = 1; n <= m_tools.size(); ++n)
        ui->lbTool->addItem(m_tools.at(n - 1).Name, qint32(n));
    m_filling = false;
    // Qt chooses the first entry by itself when an empty box is filled. Going through -1 makes the
    // next line a real change in either case, so lbTool_Click runs and loads the form. With tools
    // present, index 1 is the first of them; without, index 0 offers a new one.
    ui->lbTool->setCurrentIndex(-1);
    ui->lbTool->setCurrentIndex(m_tools.isEmpty() ? 0 : 1);
}

// ---- Pages ----

int frmOptions1::currentPage() const
{
    // Pages count from 1, tabs from 0; without a current tab the result is 0.
    return ui->tbsOptions->currentIndex() + 1;
}

void frmOptions1::selectPage(int page)
{
    ui->tbsOptions->setCurrentIndex(page - 1);
}

// Ctrl+Tab goes round: from page 3 to 3 % kPageCount + 1 = 4, and from the last page the remainder
// 0 leads back to 1. A refused page is not skipped to the one after it; the print page comes
// instead.
void frmOptions1::nextPage()
{
    // A refused page is never selected, not even for a moment.
    const int next = currentPage() % kPageCount + 1;
    selectPage(PageAllowed(next, programGlobals().User) ? next : kPrintPage);
}

// Runs on every page change and enforces both limits, the single page of OnlyAllowedTab first and
// the user's rights second. Focus and help topic are set only for a page that may stay.
void frmOptions1::tbsOptions_Click()
{
    if (PageSwitchBusy)
        return;
    const int s = currentPage();
    if (AllowedPage != 0 && s != AllowedPage) {
        // selectPage raises currentChanged and thereby calls this method again; the flag ends that
        // inner call at once. Focus and help topic are still those of the allowed page, so nothing
        // else is needed.
        PageSwitchBusy = true;
        selectPage(AllowedPage);
        PageSwitchBusy = false;
        return;
    }
    if (!PageAllowed(s, programGlobals().User)) {
        // Here the inner call is wanted: it arrives with the print page and sets that page's focus
        // and help topic.
        selectPage(kPrintPage);
        return;
    }
    // One entry for each page in tab order; nullptr leaves the focus where it is. A page added or
    // moved in the form needs its entry changed here, as s - 1 is the index.
    QWidget *const focus[kPageCount] = {ui->chkAlgSaveRelevant, ui->chkPrintSimple_0,
        ui->lbHerkunft, ui->chkEditOpt_0, ui->lbTool, nullptr, nullptr, nullptr};
    if (QWidget *control = focus[s - 1])
        control->setFocus();
    m_helpContextId = PageHelpTopic(s);
}

// Limits the dialog to one page. To be called after construction, because Form_Load resets
// AllowedPage and enables the tab bar. Ctrl+Tab still works with the bar disabled, but
// tbsOptions_Click then turns back to this page.
void frmOptions1::OnlyAllowedTab(int tab)
{
    AllowedPage = qint16(tab);
    // Choosing the page that is already shown raises no signal, so the handler is called by hand.
    if (currentPage() == tab)
        tbsOptions_Click();
    else
        selectPage(tab);
    ui->tbsOptions->tabBar()->setEnabled(false);
    // The printer can be chosen only when the print page is opened alone, which is also the one
    // case in which cmdApply_Click applies it.
    ui->lblPrinter->setVisible(tab == kPrintPage);
    ui->lbPrinter->setVisible(tab == kPrintPage);
}

// ---- Buttons ----

void frmOptions1::storePages()
{
    // Writes the working copies back, page by page, where PageStored agrees for this user and
    // AllowedPage. The program-wide value is set before its hook is called, since storeToolTable
    // stores what it finds in appContext().
    const CurrentUser &user = programGlobals().User;
    const OptionsDialogHooks &hooks = optionsDialogHooks();
    if (PageStored(kToolsPage, AllowedPage, user)) {
        appContext().ToolDefinitions = m_tools;
        if (hooks.storeToolTable)
            hooks.storeToolTable();
    }
    if (PageStored(kImportPage, AllowedPage, user)) {
        QStringList words;
        // The list widget is itself the working copy of the import sources, so words added or
        // deleted on the page count from here on.
        for (int i = 0; i < ui->lbMMQuelle->count(); ++i)
            words << ui->lbMMQuelle->item(i)->text();
        SaveImportSources(words);
    }
    if (PageStored(kSnippetPage, AllowedPage, user)) {
        appContext().FloskelText = m_snippets;
        SaveTextSnippets(m_snippets);
        if (hooks.snippetsStored)
            hooks.snippetsStored();
    }
}

// Takes over pending edits first, then stores the settings, the printer and the working copies,
// and tells the main window last, when the new values are in place. The dialog stays open, so this
// can run several times.
void frmOptions1::cmdApply_Click()
{
    // A snippet typed but not yet left counts, as does a tool edited but not taken over.
    if (ui->tbFInhalt->hasFocus())
        tbFInhalt_LostFocus();
    if (ui->tbMMEBreak->hasFocus())
        tbMMEBreak_LostFocus();
    // An enabled cmdToolSave means that the tool form holds edits not yet in m_tools. They must
    // get there before storePages copies the table.
    if (ui->cmdToolSave->isEnabled() && PageAllowed(kToolsPage, programGlobals().User))
        cmdToolSave_Click();
    WidgetControls controls(this);
    ProgramSettingsStore store;
    const ApplyResult result = ApplySettings(controls, store, AllowedPage, programGlobals().User);
    // The flag limits the message to once for each dialog; otherwise every further Apply would
    // repeat it.
    if (result.baseFolderWriteFailed && !m_baseFolderFailureTold) {
        m_baseFolderFailureTold = true;
        MsgBox(LoadResText(1201) + BaseFolderSettingsFile(), vbExclamation);
    }
    if (AllowedPage == kPrintPage && ui->lbPrinter->currentIndex() >= 0) {
        printing::SetCurrentPrinter(ui->lbPrinter->currentData().toInt());
        RefreshMainStatus();
    }
    storePages();
    if (optionsDialogHooks().settingsApplied)
        optionsDialogHooks().settingsApplied();
}

void frmOptions1::cmdOK_Click()
{
    cmdApply_Click();
    accept();
}

void frmOptions1::cmdCancel_Click()
{
    reject();
}

// accept, reject and closing the window all end here, so the main window gets the focus back
// whichever way the dialog goes. The base class runs first, because the dialog must be hidden
// before the focus moves.
void frmOptions1::done(int result)
{
    QDialog::done(result);
    if (optionsDialogHooks().focusMainWindow)
        optionsDialogHooks().focusMainWindow();
}

// ---- Interplay of controls ----

void frmOptions1::chkEditKochbuch_Click()
{
    ui->lbEditKochbuch->setEnabled(checked(ui->chkEditKochbuch));
}

void frmOptions1::chkEditOpt3_Click()
{
    ui->chkEditOpt_4->setEnabled(checked(ui->chkEditOpt_3));
}

// This box and chkImportUmlaute shut each other out: ticking one disables the other until it is
// unticked again. chkImportUmlauteSS can be used only together with chkImportUmlaute.
void frmOptions1::ChkImportNoUmlaute_Click()
{
    ui->chkImportUmlaute->setEnabled(!checked(ui->ChkImportNoUmlaute));
}

void frmOptions1::chkImportUmlaute_Click()
{
    ui->ChkImportNoUmlaute->setEnabled(!checked(ui->chkImportUmlaute));
    ui->chkImportUmlauteSS->setEnabled(checked(ui->chkImportUmlaute));
}

void frmOptions1::chkMM_Click()
{
    ui->lblMMWarning->setVisible(
        checked(ui->chkMMBLS) || checked(ui->chkMMHerkunft) || checked(ui->chkMMNotizen));
}

void frmOptions1::ChkMMEUmlaute_Click()
{
    const bool enable = !checked(ui->ChkMMEUmlaute);
    ui->chkMMEAnsi->setEnabled(enable);
    // When the box becomes available again its tick comes from the stored setting, not from what
    // was last ticked in the dialog. With ExportUmlautAnsi at 1, ticking and unticking
    // ChkMMEUmlaute leaves chkMMEAnsi ticked.
    ui->chkMMEAnsi->setChecked(enable && programGlobals().Settings.ExportUmlautAnsi != 0);
}

void frmOptions1::chkTray_Click()
{
    bool enable = checked(ui->chkTray);
    // The order of the tests matters: the database pointer is checked before it is dereferenced
    // for the count. The button needs a ticked box, an open database, at least one recipe in the
    // bin and the right to change recipes.
    if (enable)
        enable = database::WorkDatabase() && RecycleBinCount(*database::WorkDatabase()) > 0
            && hasRight(rights::ChangeRecipes);
    ui->cmdEmptyTRash->setEnabled(enable);
}

// The option needs a Windows user name. Without one the tick is taken back after a message; that
// calls this handler a second time, which ends at the test for the unticked box.
void frmOptions1::chkAlgSaveRelevant_Click()
{
    if (m_filling)
        return;
    if (!checked(ui->chkAlgSaveRelevant) || !appContext().WindowsUserName.isEmpty())
        return;
    MsgBox(LoadResText(1094), vbInformation, LoadResText(1095));
    ui->chkAlgSaveRelevant->setChecked(false);
}

// ---- Page tools ----

void frmOptions1::cmdOpen_Click()
{
    if (optionsDialogHooks().showDatabaseChooser)
        optionsDialogHooks().showDatabaseChooser(this);
}

void frmOptions1::cmdCompact_Click()
{
    CompactWithQuestion([this] {
        if (optionsDialogHooks().closeOtherWindows)
            optionsDialogHooks().closeOtherWindows(this);
    });
}

void frmOptions1::cmdDBInit_Click()
{
    RecreateSteps steps;
    steps.offerBackup = optionsDialogHooks().offerBackup;
    steps.closeWindows = [this] {
        // No window may keep working on the database that is replaced.
        if (optionsDialogHooks().closeOtherWindows)
            optionsDialogHooks().closeOtherWindows(this);
        // The dialog itself must go as well. reject leaves its pages unstored, so nothing edited
        // here is applied.
        reject();
    };
    steps.restartProgram = optionsDialogHooks().restartProgram;
    RecreateWorkDatabase(steps);
}

// Connected to all three options, so one switch calls it twice, for the button that goes off and
// the one that goes on. It only reads the state, and the second call settles it.
void frmOptions1::optPath_Click()
{
    ui->tbBasePath->setEnabled(ui->optPath_2->isChecked());
}

// Checks a typed folder when the box is left. An empty path is let through here, and with another
// option chosen the text does not matter.
void frmOptions1::tbBasePath_LostFocus()
{
    if (!ui->optPath_2->isChecked())
        return;
    const QString path = ui->tbBasePath->text();
    if (path.isEmpty() || QFileInfo::exists(path))
        return;
    // Set before the message box opens: that box takes the focus, and a further FocusOut of the
    // path box then ends at the first test instead of showing the message again.
    ui->optPath_0->setChecked(true);
    MsgBox(LoadResText(1165), vbExclamation);
}

// Replaces the typed text with the bounded one, so the user sees the value that will be stored.
void frmOptions1::tbMMEBreak_LostFocus()
{
    ui->tbMMEBreak->setText(BoundedExportBreak(ui->tbMMEBreak->text()));
}

void frmOptions1::cmdEditWP_Click()
{
    if (optionsDialogHooks().showWeeklyPlanLevels)
        optionsDialogHooks().showWeeklyPlanLevels(this);
}

void frmOptions1::cmdEmptyTRash_Click()
{
    if (!CheckRight(rights::ChangeRecipes))
        return;
    recipes::EmptyTrash(clBook::kRecycleBin, vbYesNo);
    // The bin's content may have changed, so the button's state is worked out again from a new
    // count.
    chkTray_Click();
}

void frmOptions1::cmdUmlListe_Click()
{
    if (optionsDialogHooks().editUmlautList)
        optionsDialogHooks().editUmlautList(this);
}

void frmOptions1::lbFList_Click()
{
    QListWidgetItem *entry = ui->lbFList->currentItem();
    // A row can be current without being selected, for instance after the selection was cleared,
    // so both are asked. Without a selected row the text box stays empty and disabled.
    const bool selected = entry && entry->isSelected();
    ui->tbFInhalt->clear();
    ui->tbFInhalt->setEnabled(selected);
    if (!selected)
        return;
    const int n = entry->data(Qt::UserRole).toInt();
    ui->cmdFDel->setEnabled(!m_snippets[n].isEmpty());
    ui->tbFInhalt->setText(m_snippets[n]);
}

// Takes the typed text into m_snippets and renews the list row. It writes to the current row, so
// it has to run before another row becomes current. Leaving the box, Enter, pressing cmdFDel and
// Apply all lead here; running twice only writes the same text again.
void frmOptions1::tbFInhalt_LostFocus()
{
    QListWidgetItem *entry = ui->lbFList->currentItem();
    // A disabled box means that no snippet is chosen; its empty text must not overwrite one.
    if (!entry || !ui->tbFInhalt->isEnabled())
        return;
    const int n = entry->data(Qt::UserRole).toInt();
    m_snippets[n] = ui->tbFInhalt->text();
    entry->setText(SnippetListEntry(n, m_snippets[n]));
}

void frmOptions1::cmdFDel_Click()
{
    QListWidgetItem *entry = ui->lbFList->currentItem();
    if (!entry)
        return;
    const int n = entry->data(Qt::UserRole).toInt();
    m_snippets[n].clear();
    entry->setText(DeletedSnippetListEntry(n));
    ui->cmdFDel->setEnabled(false);
}

void frmOptions1::lbMMQuelle_Click()
{
    ui->cmdMMSourceDel->setEnabled(ui->lbMMQuelle->currentRow() >= 0);
}

void frmOptions1::cmdMMSourceAdd_Click()
{
    const QString typed = InputBox(LoadResText(1107), LoadResText(1108));
    // A cancelled input box gives an empty text as well, so both cases add nothing.
    if (typed.isEmpty())
        return;
    ui->lbMMQuelle->addItem(ImportSourceWord(typed));
}

void frmOptions1::cmdMMSourceDel_Click()
{
    // takeItem hands the row over to the caller, hence the delete. With no current row it returns
    // nullptr, and deleting that does nothing.
    delete ui->lbMMQuelle->takeItem(ui->lbMMQuelle->currentRow());
    // Removing a row can make its neighbour current. Clearing that keeps a second click from
    // deleting a word the user did not choose.
    ui->lbMMQuelle->setCurrentRow(-1);
    ui->cmdMMSourceDel->setEnabled(false);
}

// ---- Tools editor ----

void frmOptions1::lbTool_Click()
{
    // Loads the chosen tool into the form. Text typed for the previous tool and not taken over by
    // cmdToolSave is replaced.
    if (m_filling)
        return;
    const int index = ui->lbTool->currentIndex();
    if (index < 0) {
        ui->FrameTool->setEnabled(false);
        return;
    }
    m_filling = true;
    ui->FrameTool->setEnabled(true);
    // The first menu entry is the fallback; it stays when the tool's Action code is not in the
    // list.
    ui->lbToolMenu->setCurrentIndex(0);
    const qint32 k = ui->lbTool->itemData(index).toInt();
    // k = 0, the entry for a new tool, gives an empty definition and so a blank form. The copy
    // keeps the form's values independent of later changes to m_tools.
    const ToolDefinition r = k >= 1 && k <= m_tools.size() ? m_tools.at(k - 1) : ToolDefinition {};
    ui->tbToolCmd->setText(r.Command);
    ui->tbToolName->setText(r.Name);
    ui->tbToolActionFilename->setText(r.ActionFilename);
    const int place = ui->lbToolMenu->findData(r.Action);
    if (place >= 0)
        ui->lbToolMenu->setCurrentIndex(place);
    for (int i = 0; i < ui->lbToolAction->count(); ++i) {
        QListWidgetItem *entry = ui->lbToolAction->item(i);
        // ActionType holds several activities in one number; each row asks whether its own code is
        // among them. cmdToolSave_Click puts the number together again with CombineActivities.
        entry->setSelected(ActivityChosen(r.ActionType, entry->data(Qt::UserRole).toInt()));
    }
    ui->tbToolWorkingDir->setText(r.Workingdir);
    ui->cmdToolDel->setEnabled(k != 0);
    // The form now equals the stored tool, so it counts as not edited.
    ui->cmdToolSave->setEnabled(false);
    m_filling = false;
}

// The enabled state of cmdToolSave serves as the mark for edits not taken over; cmdApply_Click and
// cmdToolTest_Click read it.
void frmOptions1::toolEdited()
{
    if (!m_filling)
        ui->cmdToolSave->setEnabled(true);
}

void frmOptions1::cmdToolSave_Click()
{
    // A tool needs a name. On refusal cmdToolSave stays enabled, by which cmdToolTest_Click
    // recognises that nothing was taken over.
    if (ui->tbToolName->text().isEmpty()) {
        MsgBox(LoadResText(1131), vbCritical);
        ui->tbToolName->setFocus();
        return;
    }
    const int index = ui->lbTool->currentIndex();
    qint32 k = index >= 0 ? ui->lbTool->itemData(index).toInt() : 0;
    const bool added = k == 0;
    if (added) {
        m_tools.append(ToolDefinition {});
        // The new tool takes the next number: with three tools present k becomes 4, the list entry
        // carries 4 and the definition is m_tools[3].
        k = qint32(m_tools.size());
        m_filling = true;
        ui->lbTool->addItem(ui->tbToolName->text(), k);
        m_filling = false;
    } else {
        // The list shows the name as taken over.
        ui->lbTool->setItemText(index, ui->tbToolName->text());
    }
    // Taken after the append, which may move the list's elements and would leave an earlier
    // reference dangling.
    ToolDefinition &tool = m_tools[k - 1];
    tool.Name = ui->tbToolName->text();
    tool.ActionFilename = ui->tbToolActionFilename->text();
    tool.Command = ui->tbToolCmd->text();
    tool.Workingdir = ui->tbToolWorkingDir->text();
    QList<qint32> codes;
    for (int i = 0; i < ui->lbToolAction->count(); ++i)
        if (ui->lbToolAction->item(i)->isSelected())
            codes << ui->lbToolAction->item(i)->data(Qt::UserRole).toInt();
    tool.ActionType = CombineActivities(codes);
    tool.Action = ui->lbToolMenu->currentData().toInt();

    if (optionsDialogHooks().actionFileOutsideCommand
        && optionsDialogHooks().actionFileOutsideCommand(tool))
        MsgBox(LoadResText(1132), vbInformation);
    ui->cmdToolSave->setEnabled(false);
    if (added)
        ui->lbTool->setCurrentIndex(ui->lbTool->count() - 1);
}

void frmOptions1::cmdToolDel_Click()
{
    const int index = ui->lbTool->currentIndex();
    const qint32 k = index >= 0 ? ui->lbTool->itemData(index).toInt() : 0;
    // The entry for a new tool has no definition behind it, so there is nothing to delete.
    if (k == 0) {
        ui->lbTool->setFocus();
        return;
    }
    if (MsgBox(LoadResText(1130), vbYesNo | vbDefaultButton2) != vbYes)
        return;
    // Keeps lbTool_Click from loading a tool while list and m_tools do not match. The form's
    // buttons are therefore set by hand at the end.
    m_filling = true;
    ui->lbTool->removeItem(index);
    ui->lbTool->setCurrentIndex(-1);
    // Closes the gap in the numbering so that k - 1 is again the place in m_tools. Deleting tool 2
    // of four turns the entries 3 and 4 into 2 and 3, and removeAt(1) moves the definitions the
    // same way; the entry with 0 stays.
    for (int i = 0; i < ui->lbTool->count(); ++i) {
        const qint32 number = ui->lbTool->itemData(i).toInt();
        if (number > k)
            ui->lbTool->setItemData(i, number - 1);
    }
    m_tools.removeAt(k - 1);
    m_filling = false;
    ui->lbTool->setFocus();
    ui->FrameTool->setEnabled(false);
    ui->cmdToolDel->setEnabled(false);
    ui->cmdToolSave->setEnabled(false);
}

void frmOptions1::cmdToolTest_Click()
{
    // The test runs on m_tools, so pending edits are taken over first. They need not be applied to
    // the program for that.
    if (ui->cmdToolSave->isEnabled()) {
        cmdToolSave_Click();
        if (ui->cmdToolSave->isEnabled())
            return; // not taken over (no name)
    }
    const int index = ui->lbTool->currentIndex();
    const qint32 k = index >= 0 ? ui->lbTool->itemData(index).toInt() : 0;
    if (k < 1 || k > m_tools.size() || !optionsDialogHooks().testTool)
        return;
    optionsDialogHooks().testTool(m_tools.at(k - 1));
}

void frmOptions1::cmdToolBrowse_Click()
{
    const std::optional<QString> file
        = AskOpenFile(QString(), QString(), ExecutableFilesFilter(LoadResText(1109)));
    if (!file || file->isEmpty())
        return;
    // The command is split into words, so a path with blanks is quoted to stay one.
    const QString path = QDir::toNativeSeparators(*file);
    // Setting the text raises textChanged, so toolEdited marks the tool as edited just as typing
    // does.
    ui->tbToolCmd->setText(path.contains(u' ') ? u'"' + path + u'"' : path);
    ui->tbToolCmd->setFocus();
    ui->tbToolCmd->end(false);
}

void frmOptions1::cmdToolCmdHlp_Click()
{
    if (optionsDialogHooks().showText)
        optionsDialogHooks().showText(this, LoadResText(1129), ToolMacroHelpText());
}

// Handles the dialog's own keys and returns true when it used the key, so the caller stops it
// there. It is reached from eventFilter for the controls and from keyPressEvent for the dialog
// itself.
bool frmOptions1::dialogKey(QKeyEvent *key)
{
    // Only Shift, Ctrl and Alt are compared, so other flags such as the keypad's do not matter.
    // The match is exact: Shift+F1 is passed on.
    const Qt::KeyboardModifiers mods
        = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key->key() == Qt::Key_Tab && mods == Qt::ControlModifier) {
        nextPage();
        return true;
    }
    if (key->key() == Qt::Key_F1 && mods == Qt::NoModifier) {
        ShowHelpTopic(m_helpContextId);
        return true;
    }
    return false;
}

void frmOptions1::keyPressEvent(QKeyEvent *event)
{
    if (!dialogKey(event))
        QDialog::keyPressEvent(event);
}

// Sees the events of all filtered controls before they do. Keys that are used up return true; the
// focus events are only observed and still reach their control.
bool frmOptions1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && dialogKey(static_cast<QKeyEvent *>(event)))
        return true;
    if (watched == ui->tbFInhalt && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            tbFInhalt_LostFocus();
            // Moving the focus makes the text box send FocusOut, which stores the same text once
            // more without effect. Returning true keeps Enter from going any further.
            ui->lbFList->setFocus();
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        if (watched == ui->tbFInhalt)
            tbFInhalt_LostFocus();
        else if (watched == ui->tbBasePath)
            tbBasePath_LostFocus();
        else if (watched == ui->tbMMEBreak)
            tbMMEBreak_LostFocus();
    }
    if (event->type() == QEvent::FocusIn) {
        // Queued, because a mouse click that brings the focus sets the cursor right afterwards and
        // would undo the selection. The call runs once the click has been handled.
        if (auto *field = qobject_cast<QLineEdit *>(watched))
            QMetaObject::invokeMethod(field, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace options::ui
