/*
 * Runs the recipe import as a wizard of four pages: target book and options, file choice, a last
 * stop before Start, then the run with its result. cmdWeiter_Click moves it on according to
 * m_curPage, and from page 2 startRun turns the widgets' state into session and save options,
 * hands an ImportRun its hooks and gives it the collected files. Afterwards showRunReport puts the
 * messages on the page and showResult opens the list of new recipes and closes the window. Events
 * are processed during the run, so m_running, m_unloading and m_curPage decide what Cancel, Back
 * and closing may do. The functions at the end drive the same window for a single file or the
 * clipboard; they set AutoImport first and then call Setframe(0) again.
 */
#include "import/ui/FrmMMImport.h"

#include "categories/clBook.h"
#include "common/ClipboardText.h"
#include "common/DataChanges.h"
#include "common/ErrorHandler.h"
#include "common/MainStatus.h"
#include "common/OutsidePrograms.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/Settings.h"
#include "common/Status.h"
#include "common/TextHelpers.h"
#include "common/UserRights.h"
#include "common/clsFile.h"
#include "common/ui/RecipeWindows.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "exchange/clsZIP.h"
#include "import/DuplicateCheck.h"
#include "import/ImportHistory.h"
#include "import/ImportLookup.h"
#include "import/ImportSave.h"
#include "import/ImportTempDatabase.h"
#include "import/ui/FrmMMImportDupe.h"
#include "import/ui/FrmMMImportFList.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmMMImport.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLocale>
#include <QStorageInfo>
#include <QTimer>

using namespace interaction;

namespace import::ui {

namespace {

constexpr qint32 kHelpTopic = 503;
const QString kPathSetting = QStringLiteral("MMImportPath");

using BusyCursor = WaitCursor;

// Gives a date literal for SQL with the month first, whatever the user's locale: 5 March 2024,
// 14:07:09 becomes #03/05/2024 14:07:09#. Fractions of a second are dropped.
QString jetDate(const QDateTime &d)
{
    return d.toString(QStringLiteral("'#'MM/dd/yyyy hh:mm:ss'#'"));
}

} // namespace

// Handed out by reference so that other code can install the window. It is empty until then, and
// cmdZIP_Click tests it before the call.
std::function<bool(QWidget *, const QString &)> &FrmMMImport::archiveWindowHook()
{
    static std::function<bool(QWidget *, const QString &)> hook;
    return hook;
}

// Without a database from the caller the work database is used. That may be null as well, which is
// why the methods below test m_db. Form_Load runs after the connections are made, so the values it
// sets already reach the slots.
FrmMMImport::FrmMMImport(QWidget *parent, dao::Database *db)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmMMImport>())
    , m_db(db ? db : database::WorkDatabase())
{
    ui->setupUi(this);
    m_dirModel = new QFileSystemModel(this);
    m_dirModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_dirModel->setRootPath(QString());
    ui->Dir1->setModel(m_dirModel);
    // Column 0, the name, is the only one the folder tree keeps.
    for (int c = 1; c < m_dirModel->columnCount(); ++c)
        ui->Dir1->hideColumn(c);
    ui->Dir1->setHeaderHidden(true);

    connect(ui->cmdWeiter, &QPushButton::clicked, this, &FrmMMImport::cmdWeiter_Click);
    connect(ui->cmdStart, &QPushButton::clicked, this, &FrmMMImport::cmdStart_Click);
    connect(ui->cmdZurueck, &QPushButton::clicked, this, &FrmMMImport::cmdZurueck_Click);
    connect(ui->cmdAbbruch, &QPushButton::clicked, this, &FrmMMImport::cmdAbbruch_Click);
    for (QRadioButton *b : {ui->chkImpDupe_0, ui->chkImpDupe_1, ui->chkImpDupe_2})
        connect(b, &QRadioButton::toggled, this, &FrmMMImport::chkImpDupe_Click);
    connect(ui->chkUmlaute, &QCheckBox::toggled, this, &FrmMMImport::chkUmlaute_Click);
    connect(ui->ChkNoUmlaute, &QCheckBox::toggled, this, &FrmMMImport::ChkNoUmlaute_Click);
    connect(
        ui->chkTotalInteraktiv, &QCheckBox::toggled, this, &FrmMMImport::chkTotalInteraktiv_Click);
    connect(ui->chkBin, &QCheckBox::clicked, this, &FrmMMImport::chkBin_Click);
    connect(ui->chkBLS, &QCheckBox::clicked, this, &FrmMMImport::chkBLS_Click);
    connect(ui->chkNeuesKochbuch, &QCheckBox::toggled, this, &FrmMMImport::chkNeuesKochbuch_Click);
    connect(ui->tbKochbuchname, &QLineEdit::textChanged, this, &FrmMMImport::tbKochbuchname_Change);
    connect(ui->tbPattern, &QLineEdit::textChanged, this, &FrmMMImport::Dir1_Change);
    connect(ui->Drive1, &QComboBox::activated, this, &FrmMMImport::Drive1_Change);
    connect(ui->Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &current) {
            if (current.isValid() && m_dirModel->filePath(current) != m_folder) {
                m_folder = m_dirModel->filePath(current);
                Dir1_Change();
            }
        });
    // A row can become current without being selected and the other way round, so both signals
    // bring the ZIP button up to date.
    connect(ui->File1, &QListWidget::itemSelectionChanged, this, &FrmMMImport::File1_Click);
    connect(ui->File1, &QListWidget::currentItemChanged, this, &FrmMMImport::File1_Click);
    connect(ui->File1, &QListWidget::itemDoubleClicked, this, &FrmMMImport::cmdFileAdd_Click);
    connect(ui->cmdFileAdd, &QPushButton::clicked, this, &FrmMMImport::cmdFileAdd_Click);
    connect(ui->cmdDupeCheck, &QPushButton::clicked, this, &FrmMMImport::cmdDupeCheck_Click);
    connect(ui->cmdZIP, &QPushButton::clicked, this, &FrmMMImport::cmdZIP_Click);
    connect(ui->cmdImportFilesList, &QPushButton::clicked, this,
        &FrmMMImport::cmdImportFilesList_Click);
    connect(ui->cmdFileDel, &QPushButton::clicked, this, &FrmMMImport::cmdFileDel_Click);
    // The list widget gets its key presses before the dialog does; the filter lets eventFilter see
    // Delete first.
    ui->lbDateien->installEventFilter(this);
    Form_Load();
    // A cookbook made elsewhere is offered as the target; the chosen target stays.
    connect(&DataChanges::instance(), &DataChanges::changed, this, [this](ListedData what) {
        if (what == ListedData::Cookbooks)
            RefillKeepingChoices({ui->lbKochbuch}, [this] { fillBooks(); });
    });
}

FrmMMImport::~FrmMMImport() = default;

void FrmMMImport::Form_Load()
{
    TranslateForm(this);
    if (QWidget *main = MainForm())
        setWindowIcon(main->windowIcon());

    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            ui->Drive1->addItem(volume.rootPath());
    // Where the user last took files from, else the home folder (recipe files are the user's,
    // never the program's).
    QString folder = GetSetting(QString(), kPathSetting, QString(), false);
    // The remembered folder may have been removed or unmounted since the last import.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    setFolder(folder);

    // Languages 0 to 9 by their short codes, each carrying its number.
    for (qint16 i = 0; i <= 9; ++i) {
        QString code = GetLanguageDesc(i, -1);
        code.remove(u'[').remove(u']');
        ui->lbLanguage->addItem(code, i);
    }
    SelectComboByItemData(ui->lbLanguage, programGlobals().Settings.EditSprache);
    ui->tbPattern->setText(QStringLiteral("*.*"));

    const UserSettings &s = programGlobals().Settings;
    // ImportMode holds two settings: the remainder by 16 is the duplicate option, the bit 16 the
    // tick for asking singly. A stored 18 gives 18 % 16 = 2, so chkImpDupe_2 is chosen, and 18 &
    // 16 is not 0, so chkSingleInteraktiv is ticked below.
    const int mode = s.ImportMode % 16;
    (mode == 1          ? ui->chkImpDupe_1
            : mode == 2 ? ui->chkImpDupe_2
                        : ui->chkImpDupe_0)
        ->setChecked(true);
    // Replacing stored recipes changes them: without that right the duplicates are moved.
    const bool mayReplace = hasRight(rights::ChangeRecipes);
    ui->chkImpDupe_1->setEnabled(mayReplace);
    if (!mayReplace && ui->chkImpDupe_1->isChecked())
        ui->chkImpDupe_2->setChecked(true);
    ui->chkSingleInteraktiv->setChecked((s.ImportMode & 16) != 0);
    ui->ChkNoUmlaute->setChecked(s.ImportNoUmlaute != 0);
    // ImportUmlaute is packed in a similar way: 17 ticks both boxes (17 % 16 = 1 and 17 > 15), 1
    // only the first, 16 only the second. Being set after ChkNoUmlaute, a stored chkUmlaute wins
    // when both are on, because its handler clears the other.
    ui->chkUmlaute->setChecked(s.ImportUmlaute % 16 != 0);
    ui->chkUmlauteSS->setChecked(s.ImportUmlaute > 15);
    ui->chkDupeTrash->setChecked(s.EditSaveDel);
    ui->chkreformat->setChecked(true);
    // The handlers are called directly because setChecked sends no signal when a box already has
    // that state; the widgets depending on it would then keep the enabled state of the form file.
    chkImpDupe_Click();
    chkUmlaute_Click();
    ChkNoUmlaute_Click();
    chkTotalInteraktiv_Click();
    chkNeuesKochbuch_Click();
    // Must be known before fillBooks, which selects this book. An active cookbook of kNoBook
    // becomes 0.
    m_targetBook = ActiveCookbook().id() == clBook::kNoBook ? 0 : ActiveCookbook().id();
    fillBooks();
    ui->txtMessages->hide();

    // AutoImport still has its initial value here, as callers can set it only after construction.
    // They therefore call Setframe(0) again to get the right button.
    Setframe(0);
    FitToScreen(this);
    CenterForm(this);
}

void FrmMMImport::fillBooks()
{
    ui->lbKochbuch->clear();
    ui->lbKochbuch->addItem(clBook::DefaultName(clBook::kBaseBook), clBook::kBaseBook);
    if (!m_db)
        return;
    try {
        clBook books;
        books.SetDB(*m_db);
        const qint32 n = books.Count();
        // Only real cookbooks are targets; the duplicates book and the bin are not.
        for (qint32 i = 1; i <= n; ++i) {
            const clBook &b = books.Index(i);
            ui->lbKochbuch->addItem(b.Title(), b.id());
        }
    } catch (const dao::Error &) {
    }
    // A negative result means the target is not in the list; the base book, added first, is then
    // shown.
    if (SelectComboByItemData(ui->lbKochbuch, m_targetBook) < 0)
        ui->lbKochbuch->setCurrentIndex(0);
}

// The combo box has the last word: on leaving page 0 cmdWeiter_Click takes the target from it
// again. An id that is not in the list therefore ends as the base book.
void FrmMMImport::setKochbuch(qint32 bookId)
{
    m_targetBook = bookId;
    if (SelectComboByItemData(ui->lbKochbuch, bookId) < 0)
        ui->lbKochbuch->setCurrentIndex(0);
}

// The date belongs to the session, so it is invalid until startRun has made one.
QDateTime FrmMMImport::GetImportDate() const
{
    return m_session ? m_session->ImportDate : QDateTime();
}

// For callers that skip the file page. The path goes in as given, without the look at the import
// history that cmdFileAdd_Click takes.
void FrmMMImport::AddFile(const QString &path)
{
    ui->lbDateien->addItem(path);
    updateFileCount();
}

QStringList FrmMMImport::Files() const
{
    QStringList files;
    for (int i = 0; i < ui->lbDateien->count(); ++i)
        files << ui->lbDateien->item(i)->text();
    return files;
}

// Sets the buttons for a page. m_curPage has to change first, because updateFileCount, called for
// page 1, reads it to decide which button the file count enables.
void FrmMMImport::Setframe(int page)
{
    m_curPage = page;
    ui->Frames->setCurrentIndex(page);
    switch (page) {
    case 0:
        ui->cmdZurueck->setEnabled(false);
        ui->cmdWeiter->setEnabled(!ui->chkNeuesKochbuch->isChecked() || bookNameUsable());
        // An automatic import shows only this page to the user before the run, so Start takes the
        // place of Weiter.
        ui->cmdStart->setVisible(AutoImport);
        ui->cmdWeiter->setVisible(!AutoImport);
        break;
    case 1:
        ui->cmdZurueck->setEnabled(true);
        ui->cmdStart->hide();
        ui->cmdWeiter->show();
        updateFileCount();
        // Lists the folder afresh, so that files put into or taken out of the import list
        // meanwhile are left out or offered again.
        Dir1_Change();
        break;
    case 2:
        ui->cmdZurueck->setEnabled(true);
        ui->cmdStart->show();
        ui->cmdStart->setEnabled(ui->lbDateien->count() > 0);
        ui->cmdWeiter->hide();
        break;
    // While the run and its result are shown the wizard has no way back. startRun shows cmdWeiter
    // again when the run is over.
    default:
        ui->cmdStart->hide();
        ui->cmdZurueck->hide();
        ui->cmdWeiter->hide();
        break;
    }
}

void FrmMMImport::cmdStart_Click()
{
    cmdWeiter_Click();
}

void FrmMMImport::cmdWeiter_Click()
{
    // startRun processes events while this method is still on the stack, so a second click could
    // come in and start another run. The flag is static and thus shared by all windows of this
    // class.
    static bool busy = false;
    ReentryGuard guard(busy);
    if (!guard.entered())
        return;
    switch (m_curPage) {
    case 0:
        // -1 stands for a new cookbook; its title travels separately, as NewBookTitle in the save
        // options.
        m_targetBook
            = ui->chkNeuesKochbuch->isChecked() ? -1 : ui->lbKochbuch->currentData().toInt();
        // Page 2 is only passed through here: startRun goes on to page 3 at once. Without a
        // database it returns earlier and the window stays on page 2.
        if (AutoImport) {
            Setframe(2);
            startRun();
        } else {
            Setframe(1);
        }
        break;
    case 1:
        Setframe(2);
        break;
    case 2:
        startRun();
        break;
    // Page 3 after the run, where the button leads to the list of imported recipes.
    default:
        showResult();
        break;
    }
}

void FrmMMImport::cmdZurueck_Click()
{
    if (m_curPage > 0 && m_curPage <= 3 && !m_running)
        Setframe(m_curPage - 1);
}

void FrmMMImport::cmdAbbruch_Click()
{
    // During the run Cancel does not close anything. It only sets a flag on the session for the
    // run to act on, and the button is disabled so that the question comes once; startRun enables
    // it again at the end.
    if (m_running) {
        if (MsgBox(LoadResText(2248), vbYesNo | vbQuestion) == vbYes && m_session) {
            m_session->AbortImport = true;
            ui->cmdAbbruch->setEnabled(false);
            DoEvents();
        }
        return;
    }
    unload();
}

void FrmMMImport::unload()
{
    // Must be set before close(): closing a visible QDialog calls reject(), which without the flag
    // would come back here through cmdAbbruch_Click.
    m_unloading = true;
    if (importFoodHooks().resetCache)
        importFoodHooks().resetCache();
    close();
    if (QWidget *main = MainForm())
        main->activateWindow();
}

void FrmMMImport::closeEvent(QCloseEvent *event)
{
    // The close box does nothing while the run and its result are shown.
    if (!m_unloading && m_curPage == 3 && event->spontaneous()) {
        event->ignore();
        return;
    }
    // startRun is on the stack and works with this window's members, so here even a close() from
    // the program is refused.
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape arrives here. It takes the same way as the Cancel button and so asks first during a run;
// only when unload is already closing the window does the dialog really end.
void FrmMMImport::reject()
{
    if (m_unloading) {
        QDialog::reject();
        return;
    }
    cmdAbbruch_Click();
}

void FrmMMImport::keyPressEvent(QKeyEvent *event)
{
    if (!HelpKey(event, kHelpTopic))
        QDialog::keyPressEvent(event);
}

// The numbers are those of the lower part of ImportMode in Form_Load. startRun casts them to
// DuplicateMode and the transfer hook receives them as they are.
qint16 FrmMMImport::dupeMode() const
{
    if (ui->chkImpDupe_1->isChecked())
        return 1;
    if (ui->chkImpDupe_2->isChecked())
        return 2;
    return 0;
}

void FrmMMImport::chkImpDupe_Click()
{
    ui->chkDupeTrash->setEnabled(ui->chkImpDupe_1->isChecked());
}

// The two umlaut options exclude each other. Clearing ChkNoUmlaute runs its handler, which enables
// chkUmlaute and clears nothing, so the two handlers do not call each other in a circle.
void FrmMMImport::chkUmlaute_Click()
{
    const bool on = ui->chkUmlaute->isChecked();
    if (on)
        ui->ChkNoUmlaute->setChecked(false);
    ui->ChkNoUmlaute->setEnabled(!on);
    ui->chkUmlauteSS->setEnabled(on);
}

void FrmMMImport::ChkNoUmlaute_Click()
{
    const bool on = ui->ChkNoUmlaute->isChecked();
    if (on)
        ui->chkUmlaute->setChecked(false);
    ui->chkUmlaute->setEnabled(!on);
}

// The tick of the disabled box is kept but does not count: startRun asks about duplicates only
// when chkSingleInteraktiv is both ticked and enabled.
void FrmMMImport::chkTotalInteraktiv_Click()
{
    ui->chkSingleInteraktiv->setEnabled(!ui->chkTotalInteraktiv->isChecked());
}

// Connected to clicked, not toggled: only the user's own click brings the question, and taking the
// tick back does not call this again.
void FrmMMImport::chkBin_Click(bool checked)
{
    if (checked
        && MsgBox(LoadResText(2240), vbYesNo | vbExclamation, QStringLiteral("Warnung")) != vbYes)
        ui->chkBin->setChecked(false);
}

// Also connected to clicked, so the callers at the end of the file can tick chkBLS from code
// without a question appearing.
void FrmMMImport::chkBLS_Click(bool checked)
{
    if (!checked || !programGlobals().Settings.ImportBLSStrong || !isVisible())
        return;
    const QString product = QStringLiteral("Tellaron");
    const QString text = LoadResText(2241) + product + LoadResText(2242) + u'\n' + LoadResText(2243)
        + LoadResText(2244) + u'\n' + LoadResText(2245) + product + LoadResText(2246)
        + QStringLiteral("\n\n") + LoadResText(2247);
    if (MsgBox(text, vbYesNo | vbQuestion | vbDefaultButton2) != vbYes)
        ui->chkBLS->setChecked(false);
}

// A name is taken when it equals a listed book, the base book included, apart from case and outer
// blanks: with "Desserts" in the list, " desserts " is refused.
bool FrmMMImport::bookNameUsable() const
{
    const QString name = ui->tbKochbuchname->text().trimmed();
    if (name.isEmpty())
        return false;
    for (int i = 0; i < ui->lbKochbuch->count(); ++i)
        if (ui->lbKochbuch->itemText(i).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

void FrmMMImport::chkNeuesKochbuch_Click()
{
    const bool on = ui->chkNeuesKochbuch->isChecked();
    ui->tbKochbuchname->setEnabled(on);
    ui->lbKochbuch->setEnabled(!on);
    tbKochbuchname_Change();
}

void FrmMMImport::tbKochbuchname_Change()
{
    // The same check however the box was ticked: an empty or taken name cannot go on.
    const bool ok = !ui->chkNeuesKochbuch->isChecked() || bookNameUsable();
    // Both buttons are set, because AutoImport decides which of them is visible on page 0.
    ui->cmdWeiter->setEnabled(ok);
    ui->cmdStart->setEnabled(ok);
}

// File page.

void FrmMMImport::setFolder(const QString &folder)
{
    // Set before the tree moves: the currentChanged handler compares with m_folder, finds no
    // change and does not list the folder a second time. Dir1_Change at the end does it once.
    m_folder = QDir(folder).absolutePath();
    const QModelIndex index = m_dirModel->index(m_folder);
    if (index.isValid()) {
        ui->Dir1->setCurrentIndex(index);
        ui->Dir1->scrollTo(index);
    }
    // Searched from the end because a root such as "/" is a prefix of every path. With "/" and
    // "/media/usb" listed in that order, "/media/usb/recipes" finds the second first.
    // setCurrentIndex does not send activated, so Drive1_Change stays out of it.
    for (int i = ui->Drive1->count() - 1; i >= 0; --i)
        if (m_folder.startsWith(ui->Drive1->itemText(i))) {
            ui->Drive1->setCurrentIndex(i);
            break;
        }
    Dir1_Change();
}

bool FrmMMImport::listed(const QString &path) const
{
    // File names on this system keep their letter case.
    for (int i = 0; i < ui->lbDateien->count(); ++i)
        if (ui->lbDateien->item(i)->text() == path)
            return true;
    return false;
}

// Serves a change of folder and each keystroke in the pattern box. Clearing the list removes the
// selection too, so the ZIP button goes off until a file is chosen.
void FrmMMImport::Dir1_Change()
{
    BusyCursor busy;
    DoEvents();
    ui->File1->clear();
    ui->cmdZIP->setEnabled(false);
    QString pattern = CompleteFilePattern(ui->tbPattern->text());
    if (pattern == QLatin1String("*.*"))
        pattern = QStringLiteral("*"); // every file, with or without an extension
    // The file page builds its paths for both lists with QDir::filePath on m_folder, which lets
    // listed() compare them as plain text.
    const QDir dir(m_folder);
    // Hidden files (".pgpass", ".odbc.ini") are settings, not recipes.
    for (const QString &name : dir.entryList({pattern}, QDir::Files, QDir::Name))
        if (!listed(dir.filePath(name)))
            ui->File1->addItem(name);
}

void FrmMMImport::Drive1_Change()
{
    const QString root = ui->Drive1->currentText();
    if (!QDir(root).isReadable()) {
        MsgBox(LoadResText(2263), vbCritical);
        return;
    }
    setFolder(root);
}

void FrmMMImport::File1_Click()
{
    QListWidgetItem *item = ui->File1->currentItem();
    if (!item && !ui->File1->selectedItems().isEmpty())
        item = ui->File1->selectedItems().first();
    ui->cmdZIP->setEnabled(
        item && item->text().endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive));
}

// Only the button of the current page depends on the count. On page 0 the buttons stay as they
// are, so callers can add files there without disturbing the check of the book name.
void FrmMMImport::updateFileCount()
{
    ui->lblFileanz->setText(QString::number(ui->lbDateien->count()) + LoadResText(2252));
    if (m_curPage == 1)
        ui->cmdWeiter->setEnabled(ui->lbDateien->count() > 0);
    if (m_curPage == 2)
        ui->cmdStart->setEnabled(ui->lbDateien->count() > 0);
}

void FrmMMImport::forSelectedFiles(const std::function<void(int row, const QString &path)> &action)
{
    // From the last to the first, so removing an entry keeps the rows still to come.
    const QDir dir(m_folder);
    for (int i = ui->File1->count() - 1; i >= 0; --i) {
        QListWidgetItem *item = ui->File1->item(i);
        if (!item->isSelected())
            continue;
        // Done before the action, since the action may delete the item. It also leaves the files
        // that stay in the list unselected.
        item->setSelected(false);
        action(i, dir.filePath(item->text().trimmed()));
    }
}

void FrmMMImport::cmdFileAdd_Click()
{
    // Optional so that the wait cursor can be taken off while the question below is open and put
    // back for the remaining files.
    std::optional<BusyCursor> busy(std::in_place);
    DoEvents();
    forSelectedFiles([&](int row, const QString &path) {
        if (listed(path))
            return;
        // Without a database there is no history; the date is then invalid and the file is added
        // without a question.
        const QDateTime before = m_db ? LastImportDate(*m_db, path) : QDateTime();
        if (!before.isValid()) {
            ui->lbDateien->addItem(path);
            // takeItem hands the item over to the caller, so it has to be deleted here.
            delete ui->File1->takeItem(row);
        } else {
            busy.reset();
            const QString text = LoadResText(2249) + u'\n' + path + u'\n' + LoadResText(2250)
                + QLocale().toString(before, QLocale::ShortFormat) + LoadResText(2251);
            if (MsgBox(text, vbYesNo | vbQuestion | vbDefaultButton2) == vbYes)
                ui->lbDateien->addItem(path);
            busy.emplace();
        }
        DoEvents();
    });
    updateFileCount();
    ui->cmdWeiter->setEnabled(ui->lbDateien->count() > 0);
    // The folder is remembered when files are added, not while the user is only browsing.
    SaveSetting(QString(), kPathSetting, m_folder, false);
}

// Thins out the selection: files already in the import list or known to the import history leave
// the file list. Nothing happens to the files on disk.
void FrmMMImport::cmdDupeCheck_Click()
{
    BusyCursor busy;
    DoEvents();
    forSelectedFiles([&](int row, const QString &path) {
        if (listed(path) || (m_db && LastImportDate(*m_db, path).isValid()))
            delete ui->File1->takeItem(row);
    });
}

void FrmMMImport::cmdZIP_Click()
{
    QListWidgetItem *item = ui->File1->currentItem();
    if (!item && !ui->File1->selectedItems().isEmpty())
        item = ui->File1->selectedItems().first();
    if (!item)
        return;
    const QString path = QDir(m_folder).filePath(item->text());
    // Used only to test whether the archive can be read; the archive window gets the path and not
    // this object.
    clsZIP zip;
    if (zip.LoadZIPFile(path) <= 0) {
        MsgBox(LoadResText(2262));
        return;
    }
    // The archive window says itself why it cannot show an archive.
    if (archiveWindowHook())
        archiveWindowHook()(this, path);
}

void FrmMMImport::cmdImportFilesList_Click()
{
    FrmMMImportFList list(this, m_db);
    list.exec();
}

bool FrmMMImport::eventFilter(QObject *watched, QEvent *event)
{
    // Delete without Shift, Ctrl or Alt in the import list removes the chosen file.
    if (watched == ui->lbDateien && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Delete on the number pad carries KeypadModifier, which is masked out and so works as
        // well. Shift+Delete keeps its modifier and goes on to the list.
        if (key->key() == Qt::Key_Delete
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            cmdFileDel_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmMMImport::cmdFileDel_Click()
{
    QListWidgetItem *item = ui->lbDateien->currentItem();
    // The current item need not be selected, for instance after a Ctrl+click that deselects it;
    // then nothing is removed.
    if (item && item->isSelected())
        delete ui->lbDateien->takeItem(ui->lbDateien->row(item));
    updateFileCount();
}

// The run.

std::function<bool(dao::Database &, dao::Database &, qint16)> &FrmMMImport::transferHook()
{
    // Called with the temporary database, the work database and the duplicate option. True means
    // the recipes were taken over; only then does startRun link the menus to them.
    static std::function<bool(dao::Database &, dao::Database &, qint16)> hook;
    return hook;
}

// Joins the saver's counters with the run's result. With 5 new and 2 replaced recipes Imported
// reads 7 and Replaced 2. After a run into the temporary database the saver is gone, so only
// Skipped and Failed can differ from 0.
ImportCounts FrmMMImport::Counters() const
{
    ImportCounts c;
    if (m_saver) {
        const ImportSaveCounters &s = m_saver->Counters();
        // "Rezepte importiert" counts the replacements too; only the duplicates cookbook not.
        c.Imported = s.Imported + s.Replaced;
        c.Replaced = s.Replaced;
        c.Dupe = s.Dupe;
        c.Skipped = s.Skipped;
        c.FPKill = s.FPKill;
    }
    // The larger count is taken, not the sum: 3 from the saver and 2 from the run give 3.
    c.Skipped = std::max(c.Skipped, m_result.Skipped);
    c.Failed = m_result.Failed;
    return c;
}

// m_result is filled only when the run returns. Until then the saver supplies the figures, and the
// failed count is shown by the call at the end.
void FrmMMImport::refreshCounters()
{
    const ImportCounts c = Counters();
    ui->Anzahl->setText(QString::number(c.Imported));
    ui->lblReplaced->setText(QString::number(c.Replaced));
    ui->lblDupe->setText(QString::number(c.Dupe));
    ui->lblSkipped->setText(QString::number(c.Skipped));
    ui->lblFPKill->setText(QString::number(c.FPKill));
    ui->lblFailed->setText(QString::number(c.Failed));
    if (m_session) {
        ui->CatKnownAnzahl->setText(QString::number(m_session->CatKnownAnzahl));
        ui->CatNewAnzahl->setText(QString::number(m_session->CatNewAnzahl));
        ui->lblCMLInfo->setText(m_session->CMLInfo);
    }
}

// Builds the parts in the order they need each other: lookup, session, target database, saver,
// then the hooks. The run works synchronously inside this call, and only the event steps keep the
// window alive.
void FrmMMImport::startRun()
{
    if (!m_db) {
        MsgBox(QStringLiteral("Es ist keine Datenbank geöffnet."), vbExclamation);
        return;
    }
    // Comes before the first DoEvents, so the navigation buttons are already hidden when waiting
    // clicks are delivered.
    Setframe(3);
    setWindowTitle(LoadResText(2253));
    DoEvents();

    const ImportOptions reading = readingOptions();
    m_lookup = std::make_unique<DatabaseImportLookup>(*m_db);
    m_session = std::make_unique<ImportSession>(*m_lookup, reading);
    ImportSession &s = *m_session;
    s.AutoImport = AutoImport;
    s.IsEnglish = GetLanguageDesc(qint16(reading.Language), 1) == u"E";
    s.DupeMode = DuplicateMode(dupeMode());
    // An unattended run asks nothing: the duplicate option decides.
    s.AskDupe = ui->chkSingleInteraktiv->isChecked() && ui->chkSingleInteraktiv->isEnabled()
        && !AutoImport;
    s.DupeTrash = ui->chkDupeTrash->isChecked();
    s.TargetBook = m_targetBook;
    m_error.clear();
    m_result = {};

    dao::Database *importDb = openImportDatabase(s);
    if (!importDb)
        return;
    ui->lblTitle->setText(LoadResText(2257));
    DoEvents();

    ImportSaveOptions so;
    so.MatchFoods = ui->chkBLS->isChecked();
    // Foods are looked up in the work database, also when the run writes a temporary one.
    const ImportFoodHooks &foods = importFoodHooks();
    // The cache is emptied before the run and again in unload, so foods changed in between are not
    // matched from old entries.
    if (foods.resetCache)
        foods.resetCache();
    if (foods.match) {
        dao::Database *work = m_db;
        so.MatchFood = [work](const QString &text, bool english) {
            return importFoodHooks().match(*work, text, english);
        };
        if (foods.prepare)
            so.PrepareMatching
                = [work](bool english) { importFoodHooks().prepare(*work, english); };
    }
    so.Reformat = ui->chkreformat->isChecked();
    so.Language = reading.Language;
    so.NewBookTitle = ui->tbKochbuchname->text().trimmed();
    m_saver = std::make_unique<ImportSaver>(s, *importDb, so);

    ImportRunHooks h;
    // Title, counters and pending events follow the run at most every 50 ms: per recipe they
    // cost more than saving it. The counters are brought up to date when the run ends.
    QElapsedTimer shown;
    // The saver was built on this same session, so the hook's arguments are not needed.
    h.SaveRecipe = [this](ImportSession &, ImportedRecipe &) { return m_saver->SaveRez(); };
    h.AskDuplicate = [this](const DuplicateQuestion &q) {
        // RecipeRead may have left out the latest updates, so the figures are refreshed before the
        // user looks at them. The question window is made at the first duplicate and used again
        // for later ones.
        refreshCounters();
        if (!m_dupe) {
            m_dupe = new FrmMMImportDupe(this);
            m_dupe->setWindowIcon(windowIcon());
        }
        // Takes the run's wait cursor off while the question is open. Every restore needs the
        // matching set below, or the cursor stack would be one short when the run ends.
        QApplication::restoreOverrideCursor();
        const DuplicateReply reply = m_dupe->Ask(q);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return reply;
    };
    h.TransferToWork = [this](ImportSession &session, dao::Database &source) {
        if (transferHook()) {
            hide();
            // The run's menus link their courses to the transferred recipes; a cancelled
            // review stores none.
            if (transferHook()(source, *m_db, dupeMode()) && session.CookMLMenusAfterTransfer)
                session.CookMLMenusAfterTransfer(session, *m_db);
        } else {
            m_error = QStringLiteral(
                "Die Übernahme aus der Zwischendatenbank fehlt; es wurde nichts übernommen.");
        }
    };
    // The event step here is also where a click on Cancel is delivered, so the abort flag can be
    // set while the run is working.
    h.Progress = [this](qint32 position, qint32 count, const QString &entry) {
        ui->Prozent->setRange(0, count);
        ui->Prozent->setValue(position);
        ui->lblTitle->clear();
        ui->lblFilename->setText(entry);
        DoEvents();
    };
    // An unstarted timer is not valid, so the first recipe is shown at once. With recipes read at
    // 0, 20, 40 and 60 ms, those at 0 and 60 are shown. The timer is captured by reference and
    // must outlive the run, which it does as a local of startRun.
    h.RecipeRead = [this, &shown](const ImportedRecipe &rec) {
        if (shown.isValid() && shown.elapsed() < 50)
            return;
        shown.start();
        ui->lblTitle->setText(rec.Title);
        refreshCounters();
        DoEvents();
    };

    // Set before the run's first event step, because Cancel, Back and closing all depend on it.
    m_running = true;
    ui->Prozent->show();
    // The folder tree is out of reach while the run goes on: a change in a folder it shows (a
    // busy temporary folder) would be read again, with icons, at every pending-events step.
    m_dirModel->setOption(QFileSystemModel::DontWatchForChanges, true);
    try {
        BusyCursor busy;
        ImportRun run(s, *importDb, h);
        // If Run throws, m_result stays the empty one set above and the text of the exception
        // becomes the error.
        m_result = run.Run(Files());
        m_error = m_result.Error;
    } catch (const std::exception &e) {
        // What was saved stays saved; the result page shows it.
        m_error = QString::fromUtf8(e.what());
    }
    m_dirModel->setOption(QFileSystemModel::DontWatchForChanges, false);
    m_running = false;
    m_done = true;
    // The order matters: the saver works on the temporary database and goes first, the session
    // gets the work lookup back before the temporary lookup is destroyed, and only then is the
    // database removed.
    if (m_tempMode) {
        m_saver.reset();
        s.SetLookup(*m_lookup);
        m_tempLookup.reset();
        RemoveImportTempDatabase(s, m_tempDb);
    }
    // Cancel may have disabled the button during the run.
    ui->cmdAbbruch->setEnabled(true);
    refreshCounters();
    ui->Prozent->hide();
    ui->lblFilename->clear();
    ui->lblTitle->clear();
    RefreshMainStatus();
    NoteAllListedDataChanged();

    showRunReport();
    // The transfer has already shown its own windows, so this one has no result to add.
    if (m_tempMode) {
        hide();
    } else {
        ui->cmdWeiter->show();
        ui->cmdWeiter->setEnabled(true);
        ui->cmdWeiter->setText(LoadResText(2261));
        ui->cmdWeiter->setDefault(true);
    }
    // Without a result page nobody presses the button, and exec() in the caller would not return.
    if (AutoImport && !ShowResultPage)
        showResult(); // the result step follows by itself
}

ImportOptions FrmMMImport::readingOptions() const
{
    ImportOptions reading;
    reading.NoUmlaute = ui->ChkNoUmlaute->isChecked();
    reading.Umlaute = ui->chkUmlaute->isChecked();
    reading.UmlauteSS = ui->chkUmlauteSS->isChecked();
    reading.BinaryMode = ui->chkBin->isChecked();
    // The number stored with the entry by Form_Load, not the row or the visible text.
    reading.Language = ui->lbLanguage->currentData().toInt();
    return reading;
}

// The work database, or in the fully interactive mode a new temporary database for the run;
// null when that cannot be made (the window then shows or closes with the error).
dao::Database *FrmMMImport::openImportDatabase(ImportSession &s)
{
    m_tempMode = ui->chkTotalInteraktiv->isChecked();
    if (!m_tempMode)
        return m_db;
    ui->lblTitle->setText(LoadResText(2255));
    DoEvents();
    m_tempDb = CreateImportTempDatabase(s,
        ui->chkNeuesKochbuch->isChecked() ? ui->tbKochbuchname->text().trimmed()
                                          : ui->lbKochbuch->currentText());
    if (!m_tempDb) {
        m_error = LoadResText(2255);
        // The attempt counts as finished although nothing ran; m_error tells the caller that it
        // failed.
        m_done = true;
        // In this mode showResult neither opens a list nor reports an empty import; it just closes
        // the window.
        if (AutoImport)
            showResult();
        else
            unload();
        return nullptr;
    }
    // The session has to look things up in the database it writes to. m_lookup is kept for the
    // return to the work database after the run.
    m_tempLookup = std::make_unique<DatabaseImportLookup>(*m_tempDb);
    s.SetLookup(*m_tempLookup);
    return m_tempDb.get();
}

// Every message of the run on the result page, the error also in a box; unattended, in the
// error log and on standard error too, since nobody reads the page.
void FrmMMImport::showRunReport()
{
    // The lines are put in front one after the other, so the report reads: the error, the number
    // of failed recipes, then the run's messages.
    QStringList report = m_result.Messages;
    if (m_result.Failed > 0)
        report.prepend(m_result.Failed == 1
                ? QStringLiteral("1 Rezept wurde nicht gespeichert; es ist unten mit Datei, Zeile "
                                 "und Grund genannt.")
                : QStringLiteral("%1 Rezepte wurden nicht gespeichert; jedes ist unten mit "
                                 "Datei, Zeile und Grund genannt.")
                      .arg(m_result.Failed));
    if (!m_error.isEmpty()) {
        report.prepend(m_error);
        if (!AutoImport || ShowResultPage)
            MsgBox(m_error, vbExclamation);
    }
    if (!report.isEmpty()) {
        ui->txtMessages->setPlainText(report.join(u'\n'));
        ui->txtMessages->show();
        if (AutoImport && !ShowResultPage) {
            QList<ErrorInfo> records;
            records.reserve(report.size());
            for (const QString &line : std::as_const(report))
                records.append(ErrorInfo {0, line, QStringLiteral("Import")});
            WriteErrorLogs(records, objectName());
        }
        // Printed for every automatic import, also when the result page is shown. The text is
        // passed as an argument to "%s", so a percent sign in a message is not taken as a format.
        if (AutoImport)
            qWarning("%s", qPrintable(report.join(u'\n')));
    }
}

// Last step after the run. Its end is the same whatever was imported: unload closes the window.
void FrmMMImport::showResult()
{
    DoEvents();
    const ImportCounts c = Counters();
    const bool userThere = !AutoImport || ShowResultPage;
    // With nobody there the list opens only if a factory for the search window is installed.
    const bool listInWindow = recipeWindowFactories().createSearchWindow || userThere;
    // Imported already contains the replaced recipes; the sum is used only to see whether anything
    // was stored. Recipes from the temporary database were dealt with by the transfer.
    if (m_session && !m_tempMode && c.Imported + c.Replaced + c.Dupe > 0) {
        if (listInWindow) {
            QStringList ids;
            try {
                // Finds the run's recipes by the session's import date, which is compared for
                // equality; a change to jetDate's format could leave the list empty. Recipes
                // marked as deleted are left out.
                auto rs = m_db->OpenRecordset(
                    QStringLiteral(
                        "SELECT ID FROM T_REZ_KOPF WHERE FlagDeleted=0 AND RezImportDate=")
                        + jetDate(m_session->ImportDate),
                    dao::dbOpenForwardOnly, dao::dbReadOnly);
                for (; !rs->EOF(); rs->MoveNext())
                    ids << rs->Fields(0).Value().toString();
            } catch (const dao::Error &e) {
                HandleError(e, false, objectName());
            }
            clBook book;
            book.SetDB(*m_db);
            const QString caption
                = LoadResText(2254) + book.GetBookName(m_session->TargetBook) + u'"';
            hide();
            bool newWindow = true;
            QWidget *window = nullptr;
            ShowRecipeList(
                ids.join(u','), m_session->TargetBook, caption, QString(), newWindow, window);
        }
    } else if (m_session && !m_tempMode && userThere) {
        MsgBox(QStringLiteral("Es wurden keine neuen Rezepte importiert"), vbInformation);
    }
    unload();
}

// Callers.

bool ImportFileUnattended(QWidget *parent, const QString &file, qint32 bookId, bool resultForUser)
{
    FrmMMImport window(parent);
    // Has to be set before Setframe(0), which chooses the visible button by it, and before the
    // start, which reads it for the whole run.
    window.AutoImport = true;
    window.ShowResultPage = resultForUser;
    window.findChild<QCheckBox *>(QStringLiteral("chkBLS"))->setChecked(true);
    window.AddFile(file);
    // The target must be chosen before the start, because cmdWeiter_Click reads it from the combo
    // box when it leaves page 0.
    window.setKochbuch(bookId);
    window.Setframe(0);
    // Nobody is there to press Start.
    QTimer::singleShot(0, &window, [&window] { window.cmdStart_Click(); });
    // The start posted above is carried out inside this event loop. The call returns when
    // showResult closes the window or, after a temporary run, when it is hidden.
    window.exec();
    // Any recipe not stored, and a file read only up to a fault or not at all, make the
    // unattended run fail, so a script sees it.
    return window.ImportDone() && window.RunError().isEmpty() && window.NoRecipeInputs() == 0
        && window.BrokenInputs() == 0 && window.SkippedInputs() == 0
        && window.Counters().Failed == 0;
}

void ShowImportWindow(QWidget *parent)
{
    // A QPointer becomes null by itself when the window is deleted on closing, so no dangling
    // pointer is left for the next call.
    static QPointer<FrmMMImport> current;
    BusyCursor busy;
    if (current)
        delete current.data(); // a fresh wizard each time
    current = new FrmMMImport(parent);
    current->setAttribute(Qt::WA_DeleteOnClose);
    current->setModal(false);
    current->show();
}

// Writes the clipboard text to a temporary file and sends it through the same import as a chosen
// file. The optional edit step gets the path first; if it returns false, nothing is imported.
void ImportFromClipboard(
    QWidget *parent, qint32 bookId, const std::function<bool(const QString &)> &edit)
{
    const QString text = ClipboardText();
    if (text.trimmed().isEmpty()) {
        MsgBox(LoadResText(361), vbInformation);
        return;
    }
    const QString path = MakeTempFileName(QStringLiteral("mmf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        MsgBox(file.errorString(), vbExclamation);
        return;
    }
    file.write(text.toUtf8());
    file.close();
    if (!edit || edit(path)) {
        FrmMMImport window(parent);
        window.AutoImport = true;
        window.ShowResultPage = true; // the user is there: the counts stay until read
        // For clipboard text both umlaut conversions are off, whatever the saved settings say.
        window.findChild<QCheckBox *>(QStringLiteral("ChkNoUmlaute"))->setChecked(false);
        window.findChild<QCheckBox *>(QStringLiteral("chkUmlaute"))->setChecked(false);
        window.findChild<QCheckBox *>(QStringLiteral("chkBLS"))->setChecked(true);
        window.AddFile(path);
        window.setKochbuch(bookId);
        window.Setframe(0);
        // No start is posted here: the user sees page 0, can still change options and presses the
        // button.
        auto *start = window.findChild<QPushButton *>(QStringLiteral("cmdStart"));
        start->setText(LoadResText(365));
        start->setDefault(true);
        window.exec();
    }
    // Reached with or without an import. The window was destroyed at the end of the block above,
    // so it no longer needs the file.
    QFile::remove(path);
}

} // namespace import::ui
