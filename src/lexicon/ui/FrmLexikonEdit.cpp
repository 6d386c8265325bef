/*
 * Draws the state of the controller m_logic into a single modeless window and passes the user's
 * actions back to it. The controller reports through its changed callback, upon which refresh
 * rewrites the widgets; m_drawing is set meanwhile so that their signals are not taken for user
 * input. Work done by other windows is reached through lexiconWindowHooks and the controller's
 * steps, whose functions may be empty and are tested before use. ShowLexicon is the way in: it
 * gets the window from Instance, sets its mode and brings it to the front. Closing asks
 * ConfirmLeave first and then deletes the window.
 */
#include "lexicon/ui/FrmLexikonEdit.h"

#include "common/ErrorHandler.h"
#include "common/ResText.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/ImageList.h"
#include "common/ui/PictureBox.h"
#include "common/ui/RichTextHelpers.h"
#include "common/ui/ScrollableContent.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "lexicon/LexNodeKey.h"
#include "lexicon/LexPrint.h"
#include "lexicon/ui/FrmLexSelect.h"
#include "platform/interaction/Interaction.h"
#include "platform/richtext/Rtf.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "ui_FrmLexikonEdit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <algorithm>

namespace lexicon::ui {

using namespace interaction;

namespace {

const QString kPlacementKey = QStringLiteral("RezEdit");

QPointer<FrmLexikonEdit> &theWindow()
{
    // QPointer turns null by itself when the window is deleted on closing, so the next Instance
    // call builds a new one instead of using a dangling pointer.
    static QPointer<FrmLexikonEdit> window;
    return window;
}

// Caption text of the tab at position 1..4.
QString tabCaption(int position)
{
    // Positions count from 1, the array from 0: position 3 reads texts[2], which is 1705. A
    // position outside 1 to 4 gives an empty caption.
    static const int texts[] = {1702, 1704, 1705, 1707};
    return position >= 1 && position <= 4 ? LoadResText(texts[position - 1]) : QString();
}

// The grid needs its columns before this runs, since cells are made per existing column. A row
// with fewer texts than columns gets empty cells through value(c), and setItem hands each cell to
// the grid, which deletes the one it replaces.
void setRows(QTableWidget *grid, const std::vector<QStringList> &rows)
{
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) {
            auto *cell = new QTableWidgetItem(rows[size_t(r)].value(c));
            grid->setItem(r, c, cell);
        }
}

void setHeaders(QTableWidget *grid, const QStringList &headers)
{
    grid->setColumnCount(int(headers.size()));
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    grid->setWordWrap(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setStretchLastSection(true);
}

// The viewer locks every field of the detail pages: texts are read-only, choices disabled.
void lockFields(QWidget *page, bool locked)
{
    // findChildren descends through the whole page, so nested boxes are reached as well. Text in a
    // read-only box can still be selected and copied, which disabling the box would prevent.
    for (QLineEdit *e : page->findChildren<QLineEdit *>())
        e->setReadOnly(locked);
    for (QTextEdit *e : page->findChildren<QTextEdit *>())
        e->setReadOnly(locked);
    for (QComboBox *c : page->findChildren<QComboBox *>())
        c->setEnabled(!locked);
    for (QCheckBox *c : page->findChildren<QCheckBox *>())
        c->setEnabled(!locked);
}

} // namespace

LexiconWindowHooks &lexiconWindowHooks()
{
    // One table shared by the whole program. The buttons consult it at each refresh, so a hook set
    // later takes effect with the next one.
    static LexiconWindowHooks hooks;
    return hooks;
}

FrmLexikonEdit *FrmLexikonEdit::Instance(bool create)
{
    // With create false the result is null while no lexicon window is open.
    if (!theWindow() && create) {
        auto *w = new FrmLexikonEdit;
        // Stored before Load runs, so code reached from Load that asks for the window gets this
        // one and does not build a second.
        theWindow() = w;
        w->m_logic.Load();
    }
    return theWindow().data();
}

FrmLexikonEdit::FrmLexikonEdit(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<::Ui::FrmLexikonEdit>())
{
    WaitCursor wait(true);
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    TranslateForm(this);
    setWindowIcon(ImageListIcon(QStringLiteral("Folder")));
    QString key = kPlacementKey;
    RestoreFormPosition(this, key);

    // 0 marks a tab without a tooltip; the second tab has just its caption.
    const int tooltips[] = {1703, 0, 1706, 1708};
    for (int i = 1; i <= 4; ++i) {
        ui->TabLanguage->addTab(tabCaption(i));
        if (tooltips[i - 1])
            ui->TabLanguage->setTabToolTip(i - 1, LoadResText(tooltips[i - 1]));
    }
    // The tab strip keeps its height above the pages.
    ui->TabLanguage->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ui->TabLanguage->setMinimumHeight(ui->TabLanguage->sizeHint().height());
    // The tree shows eight terms at least, also on a short frame (which then scrolls the
    // window): four rows left the terms to be guessed.
    ui->TrClass->setMinimumHeight(8 * ui->TrClass->fontMetrics().height()
        + 2 * ui->TrClass->frameWidth()
        + ui->TrClass->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Where the frame has room the detail pages show whole; on a short one they scroll.
    const int pages = ui->DetailsContent->minimumSizeHint().height();
    const int least = ui->DetailsScroll->minimumSizeHint().height();
    // Measured after the tree got its minimum height, because the layout's total minimum includes
    // it. The result is negative when the window already needs more than the frame offers.
    const int spare = InnerWindowRoom(this).height() - layout()->totalMinimumSize().height();
    // With pages 400, least 80 and spare 200 the area gets 80 + 200 = 280 and scrolls; with spare
    // 500 it gets 80 + 320 = 400 and shows whole. The inner max keeps the upper bound from falling
    // below 0, which std::clamp does not allow.
    ui->DetailsScroll->setMinimumHeight(least + std::clamp(pages - least, 0, std::max(0, spare)));
    ForgetCachedSizes(this);
    SetFittingMinimumSize(this, QSize(632, 532));
    // It opens as wide as its buttons' texts and the tree at its full width need (names are
    // not cut), where the main window's area has room.
    const QSize room = InnerWindowRoom(this);
    // The order decides which limit wins: the larger of the hint and the restored size, cut to the
    // room, but never below the minimum. A hint of 900 in a room of 800 gives 800; a room of 500
    // still gives the minimum width.
    resize(sizeHint().expandedTo(size()).boundedTo(room).expandedTo(minimumSize()));
    // The layout may share added width among several widgets, so the tree can still be short after
    // one resize. Each pass applies the layout at once, measures what is lacking and adds it, up
    // to the width of the room.
    for (int pass = 0; pass < 3; ++pass) {
        layout()->activate();
        const int lacking = ui->TrClass->maximumWidth() - ui->TrClass->width();
        if (lacking <= 0 || width() >= room.width())
            break;
        resize(std::min(width() + lacking, room.width()), height());
    }
    for (const qint32 area : LexiconController::Areas())
        ui->lbLexikonArea->addItem(GetLexAreaName(area), area);
    // The first empty description ends the list, so the language numbers must run from 0 without a
    // gap. The number is kept as item data for SelectComboByItemData.
    for (qint16 n = 0;; ++n) {
        const QString desc = GetLanguageDesc(n, 0);
        if (desc.isEmpty())
            break;
        ui->lbLanguage->addItem(desc, qint32(n));
    }
    // The headers also set the column counts, which setRows relies on when refresh fills the
    // grids.
    setHeaders(
        ui->GridValue, {QStringLiteral("Produkt"), QStringLiteral("Einheit"), LoadResText(2066)});
    setHeaders(ui->GdZutat,
        {QStringLiteral("Menge"), QStringLiteral("Einheit"), QStringLiteral("Produkt")});
    setHeaders(ui->GdLink, {QStringLiteral("Traube"), QStringLiteral("Anteil (%)")});
    // Holds the picture at its own size; refresh scales it from here into ImgBild.
    ui->OrgPicture->hide();

    // A name wider than the tree scrolls instead of being cut.
    ui->TrClass->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // A stretched last section ignores its resize mode, and the tree's column would then follow
    // the view's width and cut long names.
    ui->TrClass->header()->setStretchLastSection(false);
    m_treeSink = std::make_unique<fill::TreeWidgetSink>(ui->TrClass);
    m_treeSink->images = ImageListIcon;
    m_logic.setViewTree(m_treeSink.get());
    m_logic.changed = [this] { refresh(); };

    // activated is emitted for a choice by the user and not for setCurrentIndex, so refresh can
    // set the area without coming back here.
    connect(ui->lbLexikonArea, qOverload<int>(&QComboBox::activated), this,
        [this] { lbLexikonArea_Click(); });
    connect(ui->TrClass, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // The logic's own selection of a node (NodeClickActive) is no click.
        if (!m_drawing && item && !m_logic.NodeClickActive)
            TrClass_NodeClick(fill::TreeWidgetSink::keyOf(item));
    });
    connect(ui->TabLanguage, &QTabBar::currentChanged, this, [this] {
        if (!m_drawing)
            TabLanguage_Click();
    });
    connect(ui->lbLanguage, qOverload<int>(&QComboBox::activated), this,
        [this] { lbLanguage_Change(); });
    // Filling the boxes during refresh emits textChanged too; without the m_drawing test, merely
    // showing a wine would count as an edit.
    for (QTextEdit *box : {ui->WeinMemo, ui->WeinDegustation})
        connect(box, &QTextEdit::textChanged, this, [this] {
            if (!m_drawing) {
                m_logic.MarkEdited();
                refreshButtons();
            }
        });
    connect(ui->cmdAbbruch, &QPushButton::clicked, this, [this] { cmdAbbruch_Click(); });
    connect(ui->cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(ui->cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(ui->cmdsearch2, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(ui->cmdFPInfo1, &QPushButton::clicked, this, [this] { cmdFPInfo1_Click(); });
    connect(ui->cmdFullEdit, &QPushButton::clicked, this, [this] { cmdFullEdit_Click(); });
    connect(ui->cmdRezEdit, &QPushButton::clicked, this, [this] { cmdRezEdit_Click(); });
    // Pairs each button with a member of the controller's steps. The member is read when the
    // button is clicked, so a step may be installed after this point, and an empty one does
    // nothing.
    const std::pair<QPushButton *, std::function<void()> LexiconEditSteps::*> stepButtons[] = {
        {ui->cmdHierarchie, &LexiconEditSteps::moveLevel},
        {ui->cmdPrintLexika, &LexiconEditSteps::print},
        {ui->cmdVerbinden, &LexiconEditSteps::editNames}, {ui->cmdNeu, &LexiconEditSteps::newEntry},
        {ui->cmdDelete, &LexiconEditSteps::deleteEntry},
        {ui->cmdWeinDetail, &LexiconEditSteps::wineDetail},
        {ui->cmdLoadPicture, &LexiconEditSteps::loadPicture}};
    for (const auto &[b, step] : stepButtons)
        connect(b, &QPushButton::clicked, this, [this, step = step] {
            if (const auto &run = m_logic.steps.*step)
                run();
        });
    installEditing();
    // "Mehr >>" (a food's record, a wine's data) and printing.
    installWine();
}

FrmLexikonEdit::~FrmLexikonEdit()
{
    // A window destroyed while shown loses the focus from its boxes only in QWidget's
    // destructor: no box check may run on the half-destroyed window then.
    for (QLineEdit *box : findChildren<QLineEdit *>())
        disconnect(box, &QLineEdit::editingFinished, this, nullptr);
    // An open collection ends with the window; the main window's menu returns to its start.
    if (m_print && m_print->CollectionOpen())
        endPrintJob();
    // Members are destroyed after this body. Without the callback and the tree, nothing the
    // controller still does can call refresh or reach the sink.
    m_logic.changed = nullptr;
    m_logic.setViewTree(nullptr);
}

// Finds the button by object name, so kButtonNames must keep the order of LexButton and match the
// names in the form. refreshButtons uses the result without a null test.
QWidget *FrmLexikonEdit::button(LexButton b) const
{
    return findChild<QPushButton *>(
        QString::fromLatin1(LexiconController::kButtonNames[size_t(b)]));
}

void FrmLexikonEdit::SetROMode(bool readOnly)
{
    m_logic.SetROMode(readOnly);
}

bool FrmLexikonEdit::LexActivateKey(const QString &key, bool showError)
{
    return m_logic.LexActivateKey(key, showError);
}

void FrmLexikonEdit::TrClass_NodeClick(const QString &key)
{
    m_logic.TrClass_NodeClick(key);
}

void FrmLexikonEdit::UnloadMel(QObject *opener, std::function<void()> notify)
{
    m_logic.UnloadMel(opener, std::move(notify));
}

void FrmLexikonEdit::lbLexikonArea_Click()
{
    const int index = ui->lbLexikonArea->currentIndex();
    if (index < 0)
        return;
    // The position in the list is not the area number; the constructor stored the number as item
    // data.
    m_logic.SelectArea(ui->lbLexikonArea->itemData(index).toInt());
    ui->lbLexikonArea->setFocus();
}

void FrmLexikonEdit::TabLanguage_Click()
{
    // Tabs count from 0 and TextLanguage from 1: the tab at index 2 is language 3. refresh
    // subtracts the 1 again.
    m_logic.SelectLanguageTab(ui->TabLanguage->currentIndex() + 1);
}

void FrmLexikonEdit::cmdAbbruch_Click()
{
    m_logic.cmdAbbruch_Click();
    ui->TrClass->setFocus();
}

void FrmLexikonEdit::cmdSave_Click()
{
    // A second click while a save is still running is dropped.
    if (m_logic.Saving())
        return;
    // The save buttons are reset after a reported success; after a failed save the edit stays
    // pending and can be saved again.
    if (m_logic.steps.save && m_logic.steps.save())
        m_logic.SetSaveButtons(false);
    refreshButtons();
}

void FrmLexikonEdit::cmdSearch_Click()
{
    // The picker lives inside the callback, so its key is copied out before it is destroyed. An
    // empty key means that nothing was chosen.
    m_logic.cmdSearch_Click([this] {
        FrmLexSelect picker(this);
        picker.exec();
        return picker.ResultChosen ? picker.ResultKey : QString();
    });
}

void FrmLexikonEdit::cmdFPInfo1_Click()
{
    MsgBox(m_logic.FingerprintInfo(), vbInformation);
}

void FrmLexikonEdit::cmdFullEdit_Click()
{
    const auto &edit = lexiconWindowHooks().editFullText;
    if (!edit)
        return;
    QTextEdit *box = ui->tbErklaerung;
    if (m_logic.Page == DetailPage::Food)
        box = ui->tbMemo;
    else if (m_logic.Page == DetailPage::Recipe)
        box = ui->tbAnweisung;
    // Just the explanation on the term page can be edited. In the other cases the editor gets the
    // box itself as read-only, and its result is ignored.
    const bool editable = !m_logic.ROMode && m_logic.Page == DetailPage::Term;
    if (!editable) {
        edit(box, windowTitle(), false, 0);
        return;
    }
    // The editor works on a copy: a look-up from the editor may show another entry in this
    // window meanwhile, and the edited text belongs to the entry it was opened for.
    const QString key = m_logic.CurrentNode;
    const QString name = ui->tbFachbegriff->text();
    const qint16 area = m_logic.CurrentArea;
    const qint32 entryId = m_logic.CurrentEntryID;
    const qint32 language = m_logic.TextLanguage;
    // The editor may run for a long time, and the window can be closed meanwhile. The copy is a
    // child of the window and goes with it, so both pointers are tested before anything is
    // touched.
    const QPointer<FrmLexikonEdit> self(this);
    QPointer<QTextEdit> copy(new QTextEdit(this));
    copy->hide();
    richtext::ReadRtf(richtext::WriteRtf(box->document()), copy->document());
    const bool saved = edit(copy, windowTitle(), true, 0);
    if (!self || !copy)
        return;
    // Taken out as RTF, which keeps the formatting, before the copy is deleted.
    const QString text = richtext::WriteRtf(copy->document());
    delete copy;
    if (!saved)
        return;
    // After a renaming the node key differs, but the same non-zero id still matches. Id 0 is
    // excluded, since two entries without an id would otherwise pass for the same one, and the
    // length of 20 restricts the id test to entry nodes, as level keys are shorter.
    const auto showsEntry = [&] {
        // A level is known by its node, an entry by its id (its node changes with its name).
        return m_logic.CurrentArea == area && m_logic.TextLanguage == language
            && (m_logic.CurrentNode == key
                || (entryId != 0 && m_logic.CurrentEntryID == entryId
                    && m_logic.CurrentNode.size() >= 20));
    };
    // Shown no longer: the entry comes back (asking first about an edit of the one shown).
    if (!showsEntry())
        LexActivateKey(key, false);
    // Tested again because the return to the entry can fail or be declined. The text then goes to
    // the clipboard, so the user's work is not lost.
    if (!showsEntry() || m_logic.ROMode) {
        QGuiApplication::clipboard()->setText(text);
        MsgBox(
            QStringLiteral("Der bearbeitete Text gehört zum Lexikon-Eintrag \"%1\", der nicht "
                           "mehr angezeigt werden kann; er wurde in keinen Eintrag übernommen.\n\n"
                           "Der Text liegt in der Zwischenablage.")
                .arg(name),
            vbExclamation);
        return;
    }
    ui->tbErklaerung->clear();
    richtext::ReadRtf(text, ui->tbErklaerung->document());
    ui->tbErklaerung->moveCursor(QTextCursor::Start);
    // So far the text stands in the box alone, so it is marked as an edit still to be saved.
    m_logic.MarkEdited();
    refreshButtons();
}

void FrmLexikonEdit::cmdRezEdit_Click()
{
    if (lexiconWindowHooks().openRecipe && m_logic.ShownRecipe && m_logic.ShownRecipe->id() > 0)
        lexiconWindowHooks().openRecipe(m_logic.ShownRecipe->id());
}

void FrmLexikonEdit::lbLanguage_Change()
{
    if (!m_drawing) {
        m_logic.MarkEdited();
        refreshButtons();
    }
}

void FrmLexikonEdit::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window and its pending edit. The opener is notified after this
    // point, so it never hears of a closing that was called off.
    if (!m_logic.ConfirmLeave()) {
        event->ignore();
        return;
    }
    m_logic.NotifyOpener();
    QString key = kPlacementKey;
    SaveFormPosition(this, key);
    event->accept();
}

void FrmLexikonEdit::keyPressEvent(QKeyEvent *event)
{
    // A key handled as a help request goes no further; other keys take the usual way.
    if (HelpKey(event, m_logic.HelpTopic))
        return;
    QWidget::keyPressEvent(event);
}

void FrmLexikonEdit::showTexts()
{
    const ShownEntry &s = m_logic.Shown;
    // An empty text needs the font set by hand, since no loaded text brings one along; otherwise
    // typing would start in whatever font was current before.
    if (s.explanation.isEmpty()) {
        ui->tbErklaerung->clear();
        ui->tbErklaerung->setCurrentFont(QFont(QStringLiteral("Arial"), 10));
    } else {
        LoadTextFromRecordset(nullptr, QString(), ui->tbErklaerung, false, s.explanation);
    }
    // The note names both languages: with tab 1 open and a text found just in language 2, it shows
    // the caption of tab 1 and then that of tab 2.
    ui->lblFallback->setVisible(s.explanationIsFallback);
    if (s.explanationIsFallback)
        ui->lblFallback->setText(
            QStringLiteral("Für %1 gibt es keinen Text; gezeigt wird der Text in %2. Er wird erst "
                           "unter %1 gespeichert, wenn er geändert wird.")
                .arg(tabCaption(m_logic.TextLanguage), tabCaption(s.explanationLanguage)));
    if (s.productInfo.isEmpty())
        ui->tbMemo->clear();
    else
        LoadTextFromRecordset(nullptr, QString(), ui->tbMemo, false, s.productInfo);
    ui->tbMemo->setProperty("tag", s.productInfoTag);
    if (s.instructions.isEmpty())
        ui->tbAnweisung->clear();
    else
        LoadTextFromRecordset(nullptr, QString(), ui->tbAnweisung, false, s.instructions);
}

// The tree widens (never narrows) to the levels of the area shown, taking the room beside the
// names list where the window has it, so long group names such as the additives' show whole.
void FrmLexikonEdit::fitTreeToLevels()
{
    QTreeWidget *tree = ui->TrClass;
    // The view's measure of its column: the widest shown name with its indent and picture.
    const QAbstractItemView *view = tree;
    // Called through the base class because QTreeView declares this function protected. A widest
    // name of 240 with a frame of 1 and a scroll bar of 16 gives 240 + 2 + 16 = 258.
    const int wanted = view->sizeHintForColumn(0) + 2 * tree->frameWidth()
        + tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
    // Just the upper limit is raised, and the layout decides how much of it the tree gets. After
    // 258, an area that needs 180 leaves the limit at 258.
    if (wanted > tree->maximumWidth())
        tree->setMaximumWidth(wanted);
}

void FrmLexikonEdit::refresh()
{
    // The former value is put back at the end, so a refresh nested in another drawing step does
    // not clear the flag too early.
    const bool wasDrawing = m_drawing;
    m_drawing = true;
    const LexiconController &l = m_logic;
    const ShownEntry &s = l.Shown;
    setWindowTitle(s.caption.isEmpty()
            ? QStringLiteral("Tellaron") + LoadResText(1749) + GetLexAreaName(l.CurrentArea)
            : s.caption);
    ui->lbLexikonArea->setCurrentIndex(ui->lbLexikonArea->findData(qint32(l.CurrentArea)));
    ui->lbLexikonArea->setEnabled(l.AreaListEnabled);
    // Measured once per change of area, not at each refresh, since it goes over the shown names.
    if (l.CurrentArea != m_fittedArea) {
        m_fittedArea = l.CurrentArea;
        fitTreeToLevels();
    }
    ui->TabLanguage->setCurrentIndex(l.TextLanguage - 1);
    // The values of DetailPage are used as page indexes, so their order must match the order of
    // the pages in the form.
    ui->FrameDetails->setCurrentIndex(int(l.Page));
    // A node refused (a pending edit kept) leaves the shown node selected.
    if (!l.CurrentNode.isEmpty())
        if (QTreeWidgetItem *item = m_treeSink->item(l.CurrentNode))
            if (ui->TrClass->currentItem() != item)
                ui->TrClass->setCurrentItem(item);

    ui->tbFachbegriff->setText(s.term);
    ui->tbFachbegriff->setProperty("tag", s.term);
    ui->lbSynonym->clear();
    ui->lbSynonym->addItems(s.synonyms);
    SelectComboByItemData(ui->lbLanguage, s.nameLanguage);
    showTexts();
    ui->GiftAngaben->setVisible(l.GiftAngabenVisible);
    ui->tbGiftENummer->setVisible(s.giftENummerVisible);
    ui->Label10->setVisible(s.giftENummerVisible);
    ui->tbGiftENummer->setText(s.giftENummer);
    ui->tbGiftADI->setText(s.giftADI);
    ui->chkGefahr->setChecked(s.gefahr);
    ui->tbGiftVorkommen->setText(s.giftVorkommen);
    ui->tbGiftFarbe->setText(s.giftFarbe);
    ui->ImgBild->setVisible(l.ImgBildVisible);
    ui->lblBild->setVisible(l.ImgBildVisible);
    LoadPictureFromField(ui->OrgPicture, s.picture.isEmpty() ? QVariant() : QVariant(s.picture));
    // The picture shown now is the one from the controller, so a file picked earlier and not yet
    // saved no longer applies.
    m_pictureChange = PictureChange::Unchanged;
    m_pictureFile.clear();
    // The height limit follows the explanation box but is at least 121: a box of 90 gives 121, one
    // of 300 gives 300.
    if (s.picture.isEmpty())
        ui->ImgBild->clear();
    else
        ShowPictureScaled(ui->ImgBild, ui->OrgPicture, ui->ImgBild->maximumWidth(),
            qMax(ui->tbErklaerung->height(), 121));

    std::vector<QStringList> values;
    // An unknown value leaves the cell blank, so it cannot be mistaken for a measured 0. A known
    // one gets two decimals in the user's number format.
    for (const NutrientLine &line : l.NutrientValues)
        values.push_back({line.Name, line.Unit,
            line.Known ? QLocale().toString(line.Value.toDouble(), 'f', 2) : QString()});
    setRows(ui->GridValue, values);
    ui->GridValue->resizeColumnToContents(0);
    std::vector<QStringList> lines;
    if (l.ShownRecipe && l.ShownRecipe->id() > 0) {
        // Ingredients are numbered from 1 to IngredCount inclusive, and a number without a line is
        // skipped.
        for (qint32 r = 1; r <= l.ShownRecipe->IngredCount(); ++r) {
            const ClIngredient *line = l.ShownRecipe->Ingredient(r);
            if (!line)
                continue;
            // A separator has no amount or unit, so its text goes into the product column alone.
            if (line->IsTrenner())
                lines.push_back({QString(), QString(), line->Ingredient()});
            else
                lines.push_back({line->MengeTxt(), line->EinheitTxt(), line->Ingredient()});
        }
    }
    setRows(ui->GdZutat, lines);
    showWine();

    refreshButtons();
    lockControls();
    // Released last, after the boxes are filled and locked, so that none of their signals counts
    // as an edit.
    m_drawing = wasDrawing;
}

void FrmLexikonEdit::refreshButtons()
{
    const LexiconController &l = m_logic;
    // count is the end mark of the enumeration, so a new button has to be placed before it.
    for (size_t i = 0; i < size_t(LexButton::count); ++i) {
        const LexButton b = LexButton(i);
        QWidget *w = button(b);
        const LexiconWindowHooks &hooks = lexiconWindowHooks();
        // The controller's answer is narrowed by what the program has hooked up. cmdWeinDetail
        // needs its hook in the foods area alone; cmdVerbinden needs an editor that also reports
        // itself ready for the current area.
        const bool available = l.Available(b)
            && (b != LexButton::cmdFullEdit || bool(hooks.editFullText))
            && (b != LexButton::cmdWeinDetail || l.CurrentArea != areaFoods
                || bool(hooks.showFoodRecord))
            && (b != LexButton::cmdVerbinden
                || (hooks.editNames && hooks.namesEditorReady
                    && hooks.namesEditorReady(l.CurrentArea)));
        // Save is also off while a save is running, matching the test in cmdSave_Click.
        w->setEnabled(available && !(b == LexButton::cmdSave && l.Saving()));
    }
    ui->cmdRezEdit->setEnabled(!l.ROMode && l.ShownRecipe && l.ShownRecipe->id() > 0
        && bool(lexiconWindowHooks().openRecipe));
    ui->cmdSearch->setEnabled(l.SearchButtonsEnabled);
    ui->cmdsearch2->setEnabled(l.SearchButtonsEnabled);
}

void FrmLexikonEdit::lockControls()
{
    // Without a selected node there is no entry to show, so the pages are disabled as a whole.
    // Read-only mode is applied on top, field by field.
    const bool shown = !m_logic.CurrentNode.isEmpty();
    for (QWidget *page :
        {ui->FrameDetail_0, ui->FrameDetail_1, ui->FrameDetail_2, ui->FrameDetail_3}) {
        page->setEnabled(shown);
        lockFields(page, m_logic.ROMode);
    }
    // The lists and the tab bar only show; scrolling stays possible.
    ui->FrameDetail_1->setEnabled(true);
    // These two calls must follow the loop, which has disabled both pages if no node is selected.
    ui->FrameDetail_2->setEnabled(true);
}

FrmLexikonEdit *ShowLexicon(bool readOnly)
{
    FrmLexikonEdit *w = FrmLexikonEdit::Instance();
    // The mode is set again on each call, so a window that is already open changes between viewing
    // and editing.
    w->SetROMode(readOnly);
    // Placed once; a window open already (in its inner frame) comes to the front.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget())) {
        // Inside an MDI area the frame has to be shown and activated; raising the inner widget
        // would not bring its frame forward.
        frame->show();
        if (QMdiArea *area = frame->mdiArea())
            area->setActiveSubWindow(frame);
    } else if (lexiconWindowHooks().showWindow && !w->isVisible()) {
        // The hook places a window that is not on screen yet. A visible one skips this, so it
        // keeps its place, and without a hook it opens as an ordinary window.
        lexiconWindowHooks().showWindow(w);
    } else {
        w->show();
    }
    w->raise();
    w->activateWindow();
    return w;
}

} // namespace lexicon::ui
