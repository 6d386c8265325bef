/*
 * Runs the modal start page with its two tabs, the quick start and the checklist. The constructor
 * binds the form's widgets, lets Form_Load fill them from the work database and then fits the
 * window to the screen. Clicks on the lists only store a selection, which the jump buttons use to
 * open a recipe, menu, cookbook or lexicon entry through shell functions or hooks. Handlers that
 * are done with the page end it through unload(). The checklist is evaluated on loading, again
 * when the window is activated on its tab, and by way of a callback for printing.
 */
#include "shell/ui/frmTip.h"

#include "categories/clBook.h"
#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/MainStatus.h"
#include "common/OutsidePrograms.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/Settings.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/PrintJob.h"
#include "common/ui/RecipeWindows.h"
#include "common/ui/RichTextHelpers.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/DatabaseOwnerInfo.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Database.h"
#include "platform/interaction/Interaction.h"
#include "platform/printing/PrintCanvas.h"
#include "platform/richtext/Rtf.h"
#include "search/RecipeSearch.h"
#include "shell/MenuCommands.h"
#include "shell/ShellGlobals.h"
#include "shell/ShellHooks.h"
#include "shell/StartPage.h"
#include "shell/TipOfTheDay.h"
#include "shell/ui/Mainform.h"

#include "ui_frmTip.h"

#include <QKeyEvent>
#include <QMainWindow>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace interaction;

namespace shell::ui {

namespace {

// The explanation with the term as its heading, as RTF: the full view shows it so, and its
// printout names the term it explains.
QString explanationWithHeading(const QString &term, const QString &explanation)
{
    // A text box that is never shown serves as the converter, since LoadTextFromRecordset fills a
    // QTextEdit. The new cursor stands at the start of the document, so the term goes in front of
    // the explanation.
    QTextEdit box;
    LoadTextFromRecordset(nullptr, QString(), &box, false, explanation);
    QTextCursor cursor(box.document());
    // The explanation's first paragraph keeps its own format below the heading.
    const QTextBlockFormat paragraph = cursor.blockFormat();
    const QTextCharFormat characters = cursor.charFormat();
    QTextCharFormat heading = characters;
    heading.setFontWeight(QFont::Bold);
    heading.setFontPointSize(14);
    cursor.insertText(term, heading);
    // The new block splits the heading off and gives the explanation's first paragraph its saved
    // formats back.
    cursor.insertBlock(paragraph, characters);
    cursor.movePosition(QTextCursor::Start);
    QTextBlockFormat headingBlock;
    headingBlock.setBottomMargin(6);
    // The heading took over the block format of the paragraph it was inserted into; this replaces
    // it, so an indent or alignment of the explanation does not carry over.
    cursor.setBlockFormat(headingBlock);
    return richtext::WriteRtf(box.document());
}

// The stand-in full view until the full-text editor takes the hook: the text read-only.
void showTextReadOnly(QWidget *parent, const QString &richText, const QString &caption)
{
    QDialog view(parent);
    view.setObjectName(QStringLiteral("FullView"));
    view.setWindowTitle(caption);
    auto *layout = new QVBoxLayout(&view);
    auto *text = new QTextEdit(&view);
    text->setReadOnly(true);
    LoadTextFromRecordset(nullptr, QString(), text, false, richText);
    layout->addWidget(text);
    view.showMaximized();
    view.exec();
}

} // namespace

StartPageHooks &startPageHooks()
{
    // Created on first use and shared by all callers, so the hooks can be filled before a start
    // page exists. An empty std::function throws when called, so each hook is tested first.
    static StartPageHooks hooks;
    return hooks;
}

frmTip::frmTip(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::frmTip>())
{
    ui->setupUi(this);
    // The tabs are added before currentChanged is connected, so filling the strip does not run
    // TabOptions_Click.
    ui->TabOptions->addTab(QStringLiteral("#939"));
    ui->TabOptions->addTab(QStringLiteral("#940"));
    ui->TabOptions->setExpanding(false);
    for (int i = 0; i < Checklist::kRows; ++i) {
        // The form must hold TipMark_, TipText_ and cmdTip_ widgets for every index below kRows:
        // findChild returns null for a missing name, and the pointers are used without a check.
        m_marks[i] = findChild<QLabel *>(QStringLiteral("TipMark_%1").arg(i));
        m_texts[i] = findChild<QLabel *>(QStringLiteral("TipText_%1").arg(i));
        m_buttons[i] = findChild<QPushButton *>(QStringLiteral("cmdTip_%1").arg(i));
        // A QLabel has no clicked signal, so eventFilter turns a mouse release on the mark into
        // the same call as the button's.
        m_marks[i]->installEventFilter(this);
        connect(m_buttons[i], &QPushButton::clicked, this, [this, i] { cmdTip_Click(i); });
    }
    // The icons follow the font: a line height of 17 gives marks of 21 by 21. The two
    // ImageCheckmark labels also serve as the store from which showChecklist takes the done (0)
    // and open (1) pictures.
    const int side = fontMetrics().height() + 4;
    ui->ImageCheckmark_0->setPixmap(
        style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(side, side));
    ui->ImageCheckmark_1->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side));
    const QPixmap offer
        = style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(side, side);

    // Rows as designed; rows that are not offered stay hidden.
    for (int i = 0; i < Checklist::kRows; ++i) {
        const ChecklistRow &row = m_checklist.rows[i];
        m_marks[i]->setPixmap(offer);
        m_texts[i]->setText(row.text);
        m_buttons[i]->setText(row.caption);
        m_buttons[i]->setToolTip(row.tooltip);
    }

    connect(ui->TabOptions, &QTabBar::currentChanged, this, &frmTip::TabOptions_Click);
    // The clicked signal comes from the user alone, so the setChecked call in Form_Load does not
    // write the setting back.
    connect(
        ui->chkLoadTipsAtStartup, &QCheckBox::clicked, this, &frmTip::chkLoadTipsAtStartup_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &frmTip::cmdExit_Click);
    for (QTreeWidget *list : {ui->lbrez, ui->lbMenu}) {
        connect(list, &QTreeWidget::itemClicked, this, &frmTip::lbList_ItemClick);
        connect(list, &QTreeWidget::itemDoubleClicked, this, &frmTip::lbList_DblClick);
    }
    connect(ui->cmdRezeptJump, &QPushButton::clicked, this, &frmTip::cmdRezeptJump_Click);
    connect(ui->lbKochbuch, &QListWidget::itemClicked, this, &frmTip::lbKochbuch_Click);
    connect(ui->cmdKochbuch, &QPushButton::clicked, this, &frmTip::cmdKochbuch_Click);
    connect(ui->cmdNextTip, &QPushButton::clicked, this, &frmTip::cmdNextTip_Click);
    connect(ui->cmdFullView, &QPushButton::clicked, this, &frmTip::cmdFullView_Click);
    connect(ui->cmdLexJump, &QPushButton::clicked, this, &frmTip::cmdLexJump_Click);
    connect(ui->cmdPrintChecklist, &QPushButton::clicked, this, &frmTip::cmdPrintChecklist_Click);
    Form_Load();
    // Measured after Form_Load has translated the texts and while the columns still stand as
    // designed. placeQuickStartColumns compares the available width with it.
    m_sideBySideWidth = ui->optcontainer_0->minimumSizeHint().width();
    // Room for every control of either page at any scale factor, but never beyond the screen:
    // there the pages scroll and the buttons below them stay in view. (A scroll area asks for
    // at most 36 by 24 lines of text; the pages may want more.)
    // One scroll bar's room more: a page that only just fits may switch its scroll bar on
    // and then need more height at the narrower width.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ui->pagesScroll);
    QSize pagesWant;
    // The larger value counts in each direction: with a bar of 16, pages of 600 by 400 and 500 by
    // 450 give 616 by 466.
    for (int i = 0; i < ui->pages->count(); ++i)
        pagesWant = pagesWant.expandedTo(ui->pages->widget(i)->sizeHint() + QSize(bar, bar));
    // The minimum is raised only for a moment, so that the dialog's size hint covers both pages in
    // full, and then dropped so the user can make the window smaller. Each change needs
    // invalidate(), or the layout could answer from its cached sizes.
    ui->pagesScroll->setMinimumSize(pagesWant);
    layout()->invalidate();
    resize(size().expandedTo(sizeHint()));
    ui->pagesScroll->setMinimumSize(0, 0);
    layout()->invalidate();
    FitToScreen(this);
    // The window manager's frame is unknown until the window shows; leave room for it (the
    // estimate QDialog places by), or a page as high as the screen loses its bottom row.
    if (const QScreen *on = screen(); on && frameGeometry().size() == size()) {
        const QSize room = on->availableGeometry().size() - QSize(10, 40);
        // The minimum size has the last word: on a screen smaller than that, the window stays
        // larger than the room.
        resize(size().boundedTo(room).expandedTo(minimumSizeHint()));
    }
}

frmTip::~frmTip() = default;

void frmTip::Form_Load()
{
    TranslateForm(this);
    TranslateTabStrip(ui->TabOptions);
    if (QWidget *main = MainForm())
        setWindowIcon(main->windowIcon());
    ui->TabOptions->setCurrentIndex(0);
    // Called directly because setCurrentIndex emits nothing when tab 0 is already current. Running
    // it twice does no harm, since it only sets states from the current index.
    TabOptions_Click();
    ui->chkLoadTipsAtStartup->setChecked(programGlobals().Settings.ShowTips);
    DispTip();

    dao::Database *db = database::WorkDatabase();
    if (db) {
        // Books and database description have a try block each, so a failure in one does not keep
        // the other from being shown.
        try {
            fill::ListWidgetSink books(ui->lbKochbuch);
            ActiveCookbook().GetBooklist2List(books, false);
        } catch (const std::exception &e) {
            HandleError(e, false, QStringLiteral("frmTip.Form_Load"));
        }
        try {
            ui->lbldb->setText(DatabaseDescription(database::ReadDatabaseProperties(*db)));
        } catch (const std::exception &e) {
            HandleError(e, false, QStringLiteral("frmTip.Form_Load"));
        }
    }
    fillRecentLists();
    // The page opens on the checklist only while a row is still open; otherwise the quick start
    // stays in front.
    if (ChecklistUpdate() > 0) {
        ui->TabOptions->setCurrentIndex(1);
        TabOptions_Click();
    }
}

void frmTip::fillRecentLists()
{
    dao::Database *db = database::WorkDatabase();
    const auto fill = [this](QTreeWidget *list, const QList<RecentEntry> &entries) {
        list->clear();
        for (const RecentEntry &entry : entries) {
            auto *item = new QTreeWidgetItem(list, {entry.text});
            // The key is a letter and a number, such as R12 for a recipe or M5 for a menu. The
            // number 0 marks the line that says there are no entries, and it cannot be opened.
            item->setData(0, Qt::UserRole, entry.key);
        }
        AutoSizeListViewColumns(this, list, false, false);
    };
    try {
        fill(ui->lbrez,
            db ? RecentRecipeEntries(*db)
               : QList<RecentEntry> {{QStringLiteral("R0"), NoEntriesText()}});
        fill(ui->lbMenu,
            db ? RecentMenuEntries(*db, programGlobals().MenuRing)
               : QList<RecentEntry> {{QStringLiteral("M0"), NoEntriesText()}});
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("frmTip.fillRecentLists"));
    }
}

int frmTip::selectedTab() const
{
    return ui->TabOptions->currentIndex();
}

void frmTip::TabOptions_Click()
{
    const int selected = ui->TabOptions->currentIndex();
    QWidget *pages[] = {ui->optcontainer_0, ui->optcontainer_1};
    for (int i = 0; i < 2; ++i) {
        pages[i]->setEnabled(i == selected);
        // Only the shown page counts for the scrolled size, so a short page does not scroll.
        const auto policy = i == selected ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        pages[i]->setSizePolicy(policy, policy);
    }
    ui->pages->setCurrentIndex(selected);
    // The help number follows the tab; keyPressEvent passes it to HelpKey.
    m_helpContext = selected == 1 ? 2033 : 2003;
}

void frmTip::chkLoadTipsAtStartup_Click()
{
    const bool on = ui->chkLoadTipsAtStartup->isChecked();
    // The running program reads the value in memory, the next start the stored one, so both are
    // changed together.
    programGlobals().Settings.ShowTips = on;
    SaveSetting(QString(), QStringLiteral("ShowTips"),
        on ? QStringLiteral("1") : QStringLiteral("0"), false);
}

void frmTip::cmdExit_Click()
{
    unload();
}

void frmTip::unload()
{
    // This is the one place that sets the flag, so a handler that wants unloaded() to be true has
    // to leave through here and not through close().
    m_unloaded = true;
    close();
}

void frmTip::lbList_ItemClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    SelectedListKey = item->data(0, Qt::UserRole).toString();
    // Both lists share this selection, and the last click counts. R12 gives 12 and enables the
    // button; R0 gives 0, as does a text that is no number, and disables it.
    ui->cmdRezeptJump->setEnabled(SelectedListKey.mid(1).toInt() > 0);
}

void frmTip::lbList_DblClick(QTreeWidgetItem *item)
{
    lbList_ItemClick(item);
    if (ui->cmdRezeptJump->isEnabled())
        ui->cmdRezeptJump->click();
}

void frmTip::cmdRezeptJump_Click()
{
    const qint32 id = SelectedListKey.mid(1).toInt();
    if (id <= 0)
        return;
    // A visible modal page would block input to the window opened next, so it is hidden first.
    hide();
    if (SelectedListKey.startsWith(u'M')) {
        if (startPageHooks().openMenu)
            startPageHooks().openMenu(id);
    } else {
        OpenRecipeEditor(id, 0, 0);
    }
    unload();
}

void frmTip::lbKochbuch_Click()
{
    QListWidgetItem *item = ui->lbKochbuch->currentItem();
    if (!item)
        return;
    m_selectedBook = item->data(Qt::UserRole).toInt();
    try {
        // A book object of its own is loaded for the description, so that looking through the list
        // leaves ActiveCookbook() alone.
        clBook book;
        book.LoadByID(m_selectedBook);
        ui->lblKochbuchInfo->setText(CookbookInfoText(book));
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("frmTip.lbKochbuch_Click"));
    }
    // Enabled even when the description failed, since cmdKochbuch_Click needs only the number and
    // loads the book again.
    ui->cmdKochbuch->setEnabled(true);
}

void frmTip::cmdKochbuch_Click()
{
    if (m_selectedBook == clBook::kNoBook)
        return;
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    try {
        // The book becomes the active one before the search, and stays so when the search finds no
        // recipe and the page remains open.
        ActiveCookbook().LoadByID(m_selectedBook);
        RefreshMainStatus();
        search::RecipeSearch listing(*db);
        bool noCriteria = true;
        if (listing.FindFirst(QString(), m_selectedBook, 0, noCriteria) < 1)
            return;
        bool newWindow = true;
        QWidget *window = nullptr;
        if (ShowRecipeList(listing.FindResultList(), m_selectedBook, listing.FindResultCaption(),
                QString(), newWindow, window))
            unload();
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("frmTip.cmdKochbuch_Click"));
    }
}

void frmTip::DispTip()
{
    WaitCursor wait(true);
    std::optional<DayTerm> term;
    if (dao::Database *db = database::WorkDatabase())
        term = ProgramTermDraw().Draw(*db);
    // No term (an empty lexicon): the area stays empty and the page stays usable.
    ui->lblKey->setText(term ? term->key + u':' : QString());
    // The term is kept in parts for the buttons: the full view needs name and explanation, the
    // lexicon jump the tree key. They therefore act on the term on show without drawing another,
    // and an empty tree key makes both do nothing.
    TipTreeKey = term ? term->treeKey : QString();
    m_term = term ? term->key : QString();
    m_explanation = term ? term->explanation : QString();
    if (term)
        LoadTextFromRecordset(nullptr, QString(), ui->RTTip, false, term->explanation);
    else
        ui->RTTip->clear();
    ui->cmdFullView->setEnabled(term.has_value());
    ui->cmdLexJump->setEnabled(term.has_value());
}

void frmTip::cmdNextTip_Click()
{
    DispTip();
}

void frmTip::cmdFullView_Click()
{
    if (TipTreeKey.isEmpty())
        return;
    const QString caption = LoadResText(942) + ui->lblKey->text();
    const QString text = explanationWithHeading(m_term, m_explanation);
    if (startPageHooks().showFullText)
        startPageHooks().showFullText(this, text, caption);
    else
        showTextReadOnly(this, text, caption);
}

void frmTip::cmdLexJump_Click()
{
    if (TipTreeKey.isEmpty())
        return;
    // The page closes only when the entry was opened. Without a hook, or when the hook returns
    // false, the user gets a message and keeps the page.
    if (startPageHooks().openLexiconEntry && startPageHooks().openLexiconEntry(TipTreeKey))
        unload();
    else
        MsgBox(LoadResText(943), vbInformation);
}

int frmTip::ChecklistUpdate()
{
    // The inputs are gathered anew on each call, so steps done since the last one count.
    // showChecklist has to follow, as it paints from the stored rows.
    const int open = m_checklist.Update(GatherChecklistInputs(database::WorkDatabase()));
    showChecklist();
    return open;
}

void frmTip::showChecklist()
{
    for (int i = 0; i < Checklist::kRows; ++i) {
        const ChecklistRow &row = m_checklist.rows[i];
        for (QWidget *w : {static_cast<QWidget *>(m_marks[i]), static_cast<QWidget *>(m_texts[i]),
                 static_cast<QWidget *>(m_buttons[i])})
            w->setVisible(row.offered);
        // Rows 0 to 2 switch between the open and done marks; the others keep the information icon
        // from the constructor. Here only the text is greyed, so mark and button still react.
        if (i <= 2) {
            m_marks[i]->setPixmap(
                row.open ? ui->ImageCheckmark_1->pixmap() : ui->ImageCheckmark_0->pixmap());
            m_texts[i]->setEnabled(row.enabled);
        }
        // Row 7 is the one whose text can change while the page is open, and it is enabled or
        // disabled as a whole.
        if (i == 7) {
            m_texts[i]->setText(row.text);
            for (QWidget *w : {static_cast<QWidget *>(m_marks[i]),
                     static_cast<QWidget *>(m_texts[i]), static_cast<QWidget *>(m_buttons[i])})
                w->setEnabled(row.enabled);
        }
    }
    // The heading and line above the further rows make sense only when at least one row from 4 on
    // is offered.
    bool further = false;
    for (int i = 4; i < Checklist::kRows; ++i)
        further = further || m_checklist.rows[i].offered;
    ui->Label7->setVisible(further);
    ui->Line1->setVisible(further);
}

void frmTip::cmdTip_Click(int index)
{
    // Clicks on a mark arrive through eventFilter and do not pass the button, so its enabled state
    // is tested here as well.
    if (index < 0 || index >= Checklist::kRows || !m_buttons[index]->isEnabled())
        return;
    const ChecklistRow &row = m_checklist.rows[index];
    switch (row.action) {
    case ChecklistAction::OpenAddress:
        // The tooltip doubles as the address, so a row with this action must have the bare address
        // as its tooltip.
        OpenURL(row.tooltip);
        break;
    case ChecklistAction::SoftwareUpdate:
        if (shellHooks().showSoftwareUpdate)
            shellHooks().showSoftwareUpdate();
        break;
    case ChecklistAction::VersionCheck:
        RunMenuCommand(QStringLiteral("MnuHilfeOnlineTest"));
        break;
    case ChecklistAction::Newsletter:
        // The row is offered only with an address; Tellaron has none.
        if (!RunMenuCommand(QStringLiteral("MnuHilfeOnlineNewsletter")))
            MsgBox(QStringLiteral("Für Tellaron gibt es keinen Newsletter."), vbInformation);
        break;
    case ChecklistAction::InfoFile:
        RunMenuCommand(QStringLiteral("MnuHilfeInfoFile"));
        break;
    }
}

void frmTip::cmdPrintChecklist_Click()
{
    common::ui::PrintTexts texts;
    texts.pdfName = LoadResText(944);
    texts.pdfFallback = QStringLiteral("Checkliste");
    texts.failed = QStringLiteral("Die Checkliste konnte nicht gedruckt werden.");
    common::ui::PrintPages(texts, [this](printing::PrintCanvas &printer, QString &error) {
        WaitCursor wait(true);
        // The callback lets PrintChecklist have the rows evaluated again, which also refreshes the
        // page. On failure the printer's message goes back through error.
        if (PrintChecklist(printer, m_checklist, [this] { return ChecklistUpdate(); }))
            return true;
        error = printer.ErrorText();
        return false;
    });
}

void frmTip::keyPressEvent(QKeyEvent *event)
{
    if (HelpKey(event, m_helpContext))
        return;
    QDialog::keyPressEvent(event);
}

void frmTip::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Over the main window the page keeps to the area below its menu bar and toolbar, so the
    // menus stay in view (a screen without a window manager places it over them otherwise).
    auto *main = qobject_cast<QMainWindow *>(MainForm());
    QWidget *area = main && main->isVisible() ? main->centralWidget() : nullptr;
    // Spontaneous show events come from the window system, as on restoring a minimized window; the
    // user's position is kept then.
    if (!area || event->spontaneous())
        return;
    const QRect room(area->mapToGlobal(QPoint(0, 0)), area->size());
    const QSize frame = frameGeometry().size() - size();
    // In a room of 1000 by 600 with a frame of 10 by 30, a page of 900 by 640 becomes 900 by 570.
    // With its frame it is 910 by 600 and is placed 45 from the left and 0 from the top.
    const QSize fitted = size().boundedTo(room.size() - frame).expandedTo(minimumSizeHint());
    if (fitted != size())
        resize(fitted);
    const QSize outer = fitted + frame;
    // A page whose minimum size exceeds the room starts at the room's top left corner, so its
    // title bar is not pushed above it.
    move(room.left() + std::max(0, (room.width() - outer.width()) / 2),
        room.top() + std::max(0, (room.height() - outer.height()) / 2));
}

void frmTip::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeQuickStartColumns();
}

// Where the quick start is narrower than its two columns need side by side (a large scale
// factor on a small screen), the cookbook column goes below the term of the day and the page
// scrolls only down, so no button lies cut off at its edge.
void frmTip::placeQuickStartColumns()
{
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ui->pagesScroll);
    // Measured as if no scroll bar were shown, less the width of one, so a bar that appears or
    // goes cannot flip the arrangement back and forth. With 700 available, a bar of 16 and 690
    // needed, 684 is too little and the columns are stacked.
    const bool narrow = ui->pagesScroll->maximumViewportSize().width() - bar < m_sideBySideWidth;
    QGridLayout *grid = ui->layoutQuickStart;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(ui->layoutRight), &row, &column, &rows, &columns);
    // Column 0 means the columns are stacked already. When the arrangement fits the width nothing
    // is moved, which keeps ordinary resizing cheap.
    if (narrow == (column == 0))
        return;
    for (QLayout *part : std::initializer_list<QLayout *> {ui->layoutRight, ui->layoutRecent}) {
        grid->removeItem(part);
        // removeItem leaves the parent set, and addLayout refuses a layout that still has one.
        part->setParent(nullptr);
    }
    if (narrow) {
        grid->addLayout(ui->layoutRight, 1, 0);
        grid->addLayout(ui->layoutRecent, 2, 0);
    } else {
        // Side by side, the recent lists run across both columns below; stacked, the parts take
        // rows 1 and 2 under the term of the day.
        grid->addLayout(ui->layoutRight, 0, 1);
        grid->addLayout(ui->layoutRecent, 1, 0, 1, 2);
    }
}

bool frmTip::event(QEvent *event)
{
    // The user may come back from a window in which a step was completed, so the rows are
    // evaluated again, but only while they are on show.
    if (event->type() == QEvent::WindowActivate && ui->TabOptions->currentIndex() == 1)
        ChecklistUpdate();
    return QDialog::event(event);
}

bool frmTip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < Checklist::kRows; ++i)
            if (watched == m_marks[i] && m_marks[i]->isEnabled()) {
                cmdTip_Click(i);
                // The release is used up here; a release on a disabled mark goes on to the base
                // class.
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

void ShowStartPage()
{
    // The page lives on the stack and is gone when this returns, so a runModal hook must not keep
    // the reference.
    frmTip page(MainWindow());
    if (page.unloaded())
        return;
    if (startPageHooks().runModal)
        startPageHooks().runModal(page);
    else
        page.exec();
}

void InstallStartPage()
{
    shellHooks().showStartPage = [] {
        // An unattended import run shows no window that waits for the user.
        if (!ImportArgument(appContext().CommandLine))
            ShowStartPage();
    };
    // The menu command skips the import check, since here the user has asked for the page.
    RegisterMenuCommand(QStringLiteral("MenuExtraShowQuickbar"), [] { ShowStartPage(); });
}

} // namespace shell::ui
