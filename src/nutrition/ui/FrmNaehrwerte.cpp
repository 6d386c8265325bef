/*
 * Runs the food browser window, which lists foods by group or by text search and shows the notes,
 * seasons and picture of the chosen one. A group click and a search both end in fillList, which
 * replaces Lines and then clears the food display through lbMittel_Click. Choosing a row calls
 * lbMittel_Click again, which loads the details and marks the food's group in the tree.
 * CurrentNode and m_lastWasSearch remember where the list came from, so that refreshList can build
 * it again after an edit. m_revealing keeps the marking of a group from being taken for a click on
 * it.
 */
#include "nutrition/ui/FrmNaehrwerte.h"

#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/ui/PictureBox.h"
#include "common/ui/ScrollableContent.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "nutrition/FoodCode.h"
#include "nutrition/FoodSearch.h"
#include "nutrition/ui/FrmNaehrNew.h"
#include "nutrition/ui/FrmNaehrdata.h"
#include "nutrition/ui/FrmNaehrdataInfo.h"
#include "nutrition/ui/FrmSynonym.h"
#include "nutrition/ui/FrmSynonymList.h"
#include "nutrition/ui/NutritionDialogs.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "platform/richtext/Rtf.h"
#include "recipes/GlobalData.h"
#include "ui_FrmNaehrwerte.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeWidget>

using namespace interaction;

namespace nutrition::ui {

namespace {

// The pointer turns null by itself when the window is destroyed, so closing the window needs no
// extra step before Instance can create a new one.
QPointer<FrmNaehrwerte> &instance()
{
    static QPointer<FrmNaehrwerte> window;
    return window;
}

// Both roles have the same value but sit on different widgets: list rows hold a position in Lines
// counted from 1, tree nodes hold their group key.
constexpr int kLineRole = Qt::UserRole;
constexpr int kKeyRole = Qt::UserRole;
constexpr int kHelpTopic = 580;

} // namespace

FrmNaehrwerte::FrmNaehrwerte(QWidget *parent, dao::Database *db)
    : QWidget(parent, Qt::Window)
    , ui(std::make_unique<::Ui::FrmNaehrwerte>())
    , m_db(db)
{
    ui->setupUi(this);
    TranslateForm(this);
    // Box chkSaison_1 goes to index 0 and chkSaison_12 to index 11. The form must contain all
    // twelve, because the pointers are used without a null check.
    for (int i = 0; i < 12; ++i)
        m_season[size_t(i)] = findChild<QCheckBox *>(QStringLiteral("chkSaison_%1").arg(i + 1));
    for (QCheckBox *box : m_season)
        box->setAttribute(Qt::WA_TransparentForMouseEvents); // shown, not edited here
    ui->ImgContainer->hide();
    ui->ImgLoad->hide();
    // Wider than a scaled small screen: the window keeps to the screen and its content scrolls,
    // the tree, the list and the food one below the other rather than sideways; the search and
    // "OK" stay in view below them (the filters go with the scrolled part where the row is too
    // wide for the screen).
    ui->layoutMain->removeItem(ui->layoutBottom);
    // removeItem leaves the layout's parent in place, and Qt refuses to add a layout that still
    // has one, so it is cleared before the row is placed again.
    ui->layoutBottom->setParent(nullptr);
    StackColumnsToFitScreen(this, ui->layoutTop);
    MakeContentScrollable(this);
    KeepRowBelowScrolledContent(this, ui->layoutBottom, {ui->Frame2});
    RestoreFormPosition(this, m_placeKey);
    // Long group names scroll, as the foods beside them do, instead of being cut off.
    ui->TrClass->header()->setStretchLastSection(false);
    ui->TrClass->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    buildTree();
    ui->tbMemo->installEventFilter(this);
    ui->tbSuche->installEventFilter(this);
    ui->tbMemo->viewport()->installEventFilter(this);
    // A group is listed when it becomes selected (mouse or keys), not when it only becomes
    // current: the tree makes its first group current when it takes the focus as the window
    // opens, and that is no click.
    connect(ui->TrClass, &QTreeWidget::itemSelectionChanged, this, [this] {
        // While m_revealing is set, the selection merely follows the chosen food. Listing the
        // group then would replace the list the user is choosing from.
        const QList<QTreeWidgetItem *> selected = ui->TrClass->selectedItems();
        if (!m_revealing && !selected.isEmpty())
            TrClass_NodeClick(selected.first());
    });
    // A click on the group that is selected already (shown as the position of the food or
    // chosen before a search) lists it too, unless the list shows it.
    connect(ui->TrClass, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) {
        // For a newly selected group the selection handler has already set CurrentNode and reset
        // m_lastWasSearch, so this test fails and the group is not listed twice.
        if (node && (m_lastWasSearch || node->data(0, kKeyRole).toString() != CurrentNode))
            TrClass_NodeClick(node);
    });
    // A mouse press makes the line current before it selects it: the food is loaded when the
    // selection has followed (by mouse and by keys alike).
    connect(ui->lbMittel, &QListWidget::itemSelectionChanged, this, [this] { lbMittel_Click(); });
    connect(ui->tbSuche, &QLineEdit::textChanged, this, &FrmNaehrwerte::tbSuche_Change);
    connect(ui->tbSuche, &QLineEdit::returnPressed, this, [this] {
        // Return obeys the same condition as the button, which tbSuche_Change keeps up to date.
        if (ui->cmdStartsuche->isEnabled())
            cmdStartSuche_Click();
    });
    connect(ui->cmdStartsuche, &QPushButton::clicked, this, &FrmNaehrwerte::cmdStartSuche_Click);
    connect(ui->cmdEdit, &QPushButton::clicked, this, &FrmNaehrwerte::cmdEdit_Click);
    connect(ui->cmdInhalt, &QPushButton::clicked, this, &FrmNaehrwerte::cmdInhalt_Click);
    connect(ui->cmdSynonym, &QPushButton::clicked, this, &FrmNaehrwerte::cmdSynonym_Click);
    connect(ui->cmdSynonymList, &QPushButton::clicked, this, &FrmNaehrwerte::cmdSynonymList_Click);
    connect(ui->cmdPrint, &QPushButton::clicked, this, &FrmNaehrwerte::cmdPrint_Click);
    connect(ui->cmdNeu, &QPushButton::clicked, this, &FrmNaehrwerte::cmdNeu_Click);
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmNaehrwerte::cmdOK_Click);
    connect(ui->TabInfo, &QTabWidget::currentChanged, this, [this] { TabInfo_Click(); });
    ui->cmdPrint->setEnabled(false);
}

FrmNaehrwerte::~FrmNaehrwerte() = default;

// Returns null when no window is open and create is false. The window deletes itself on closing,
// so callers should not keep the plain pointer beyond that.
FrmNaehrwerte *FrmNaehrwerte::Instance(bool create)
{
    if (!instance() && create) {
        auto *w = new FrmNaehrwerte();
        w->setAttribute(Qt::WA_DeleteOnClose);
        instance() = w;
    }
    return instance();
}

FrmNaehrwerte *FrmNaehrwerte::Open()
{
    FrmNaehrwerte *w = Instance();
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

// A database given to the constructor takes precedence; with none, the work database is looked up
// again on each call.
dao::Database &FrmNaehrwerte::db() const
{
    return m_db ? *m_db : *database::WorkDatabase();
}

// Relies on parents coming before their children in the list: a node whose parent key has not been
// met yet lands at the top level.
void FrmNaehrwerte::buildTree()
{
    ui->TrClass->clear();
    std::map<QString, QTreeWidgetItem *> nodes;
    for (const FoodTreeNode &node : BuildFoodTree(recipes::FoodTreeList())) {
        const auto parent = nodes.find(node.parentKey);
        auto *item = parent != nodes.end() ? new QTreeWidgetItem(parent->second)
                                           : new QTreeWidgetItem(ui->TrClass);
        item->setText(0, node.text);
        item->setData(0, kKeyRole, node.key);
        nodes[node.key] = item;
    }
}

// Walks the whole tree and compares keys exactly; the result is null when no node has the key,
// which callers must check.
QTreeWidgetItem *FrmNaehrwerte::nodeOfKey(const QString &key) const
{
    for (QTreeWidgetItemIterator it(ui->TrClass); *it; ++it)
        if ((*it)->data(0, kKeyRole).toString() == key)
            return *it;
    return nullptr;
}

// Climbs from the node to its root and puts each text in front, so a node C below B below A gives
// A\B\C.
QString FrmNaehrwerte::pathOf(QTreeWidgetItem *node) const
{
    QStringList parts;
    for (QTreeWidgetItem *n = node; n; n = n->parent())
        parts.prepend(n->text(0));
    return parts.join(u'\\');
}

void FrmNaehrwerte::setFoodButtons(bool enabled)
{
    for (QPushButton *b : {ui->cmdNeu, ui->cmdInhalt, ui->cmdEdit, ui->cmdSynonym, ui->cmdPrint})
        b->setEnabled(enabled);
    // A new food needs a database that can be written to, so this narrows what the loop has just
    // set for that button.
    ui->cmdNeu->setEnabled(enabled && db().Updatable());
}

// Rows are sorted by text while Lines keeps its own order, so each row carries its position in
// Lines plus one. With Lines holding Pear and then Apple, Apple is shown first but carries 2, and
// SelectedLine turns that into Lines[1].
void FrmNaehrwerte::fillList(std::vector<FoodListLine> lines)
{
    {
        // Clearing, filling and sorting would otherwise emit selection changes and load foods
        // halfway through, while rows and Lines do not match.
        const QSignalBlocker block(ui->lbMittel);
        ui->lbMittel->clear();
        // Pointers obtained from SelectedLine before this point are no longer valid.
        Lines = std::move(lines);
        ui->lbMittel->setSortingEnabled(false);
        for (size_t i = 0; i < Lines.size(); ++i) {
            auto *item = new QListWidgetItem(Lines[i].text);
            item->setData(kLineRole, int(i + 1));
            ui->lbMittel->addItem(item);
        }
        ui->lbMittel->setSortingEnabled(true);
        ui->lbMittel->sortItems();
        ui->lbMittel->setCurrentRow(-1);
    }
    // No line is chosen in a new list: the food shown before goes.
    lbMittel_Click();
}

// A row that is current but not selected does not count. A row without a stored number yields 0
// and so null. The pointer holds until the next fillList.
const FoodListLine *FrmNaehrwerte::SelectedLine() const
{
    QListWidgetItem *item = ui->lbMittel->currentItem();
    if (!item || !item->isSelected())
        return nullptr;
    const int k = item->data(kLineRole).toInt();
    return k >= 1 && size_t(k) <= Lines.size() ? &Lines[size_t(k - 1)] : nullptr;
}

void FrmNaehrwerte::TrClass_NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    setFoodButtons(false);
    ui->lblPath->setText(pathOf(node));
    // Set before listing, so that even after a failed query refreshList tries this group again.
    CurrentNode = node->data(0, kKeyRole).toString();
    m_lastWasSearch = false;
    try {
        fillList(ListNodeFoods(db(), CurrentNode, ui->chkHauptProdukte->isChecked(),
            ui->chkSynonymDisp->isChecked(), appContext().LanguageLetter == u"E"));
    } catch (const std::exception &e) {
        // Emptied before the message appears, so that foods of the previous group do not stand
        // under the new path.
        fillList({});
        MsgBox(LoadResText(2046) + u'\n' + QString::fromUtf8(e.what()), vbCritical);
    }
}

// Clears the whole display first and then fills in what the food has, so nothing of the previous
// food remains when a part is missing. Also called directly, to clear the display after a new list
// or to read the same food again.
void FrmNaehrwerte::lbMittel_Click()
{
    ui->tbMemo->clear();
    ui->tbMemo->setProperty("tag", QString());
    ui->ImgBild->clear();
    ui->ImgContainer->hide();
    ui->tbBLSCode->clear();
    ui->tbBLSInfo->clear();
    for (QCheckBox *box : m_season)
        box->setChecked(false);
    const FoodListLine *line = SelectedLine();
    if (!line) {
        setFoodButtons(false);
        return;
    }
    setFoodButtons(true);
    const QString code = line->SBLS;
    ui->tbBLSCode->setText(code);
    ui->tbBLSInfo->setPlainText(DescribeBLSCode(code));
    // Shortens the code from the right until a group has that key, which finds the deepest match.
    // With groups B and B1, the code B123 is tried as B123, B12 and B1, and stops there.
    // CurrentNode is left alone, since the list still comes from its earlier source.
    for (qsizetype i = code.size(); i >= 1; --i) {
        if (QTreeWidgetItem *node = nodeOfKey(code.left(i))) {
            m_revealing = true;
            for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
                p->setExpanded(true);
            ui->TrClass->setCurrentItem(node);
            ui->TrClass->scrollToItem(node);
            m_revealing = false;
            ui->lblPath->setText(pathOf(node));
            break;
        }
    }
    FoodDetails details;
    try {
        // When this throws, details keeps its default state and the steps below work with that,
        // while code and group stay shown.
        details = ResolveFoodDetails(db(), code);
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("FrmNaehrwerte.lbMittel_Click"));
    }
    if (!details.info.isEmpty()) {
        if (richtext::LooksLikeRtf(details.info))
            richtext::ReadRtf(details.info, ui->tbMemo->document());
        else
            ui->tbMemo->setPlainText(details.info);
        // The tag holds the code while notes are shown and is empty otherwise.
        ui->tbMemo->setProperty("tag", code);
    }
    // Must have at least twelve entries, as the loop reads them without a bounds check.
    const std::vector<bool> months = SeasonChecks(details.season);
    for (size_t i = 0; i < 12; ++i)
        m_season[i]->setChecked(months[i]);
    bool picture = false;
    if (!details.picture.isEmpty()) {
        picture = !LoadPictureFromField(ui->ImgLoad, details.picture).isEmpty();
        if (picture) {
            // The container is hidden between foods and may be small, so each side counts as at
            // least 240. A size of 100 by 300 becomes 240 by 300, which leaves 220 by 280 for the
            // picture.
            const QSize room = ui->ImgContainer->size().expandedTo(QSize(240, 240));
            ShowPictureScaled(ui->ImgBild, ui->ImgLoad, room.width() - 20, room.height() - 20);
        }
    }
    ui->ImgContainer->setVisible(picture);
}

void FrmNaehrwerte::TabInfo_Click()
{
    // The tab widget shows one page at a time; nothing else to move.
}

void FrmNaehrwerte::tbSuche_Change()
{
    // Blanks alone do not enable the search.
    ui->cmdStartsuche->setEnabled(!ui->tbSuche->text().trimmed().isEmpty());
}

void FrmNaehrwerte::cmdStartSuche_Click()
{
    if (ui->tbSuche->text().isEmpty()) {
        QApplication::beep();
        return;
    }
    ui->lblPath->clear();
    ui->cmdEdit->setEnabled(false);
    ui->cmdNeu->setEnabled(false);
    runSearch(ui->chkSucheDetail->isChecked());
    if (Lines.empty() && !ui->chkSucheDetail->isChecked()) {
        if (MsgBox(LoadResText(2041) + u'\n' + LoadResText(2042), vbYesNo | vbExclamation,
                QStringLiteral("Nahrungsmittelsuche"))
            == vbYes) {
            // The box is ticked as well as the argument passed, because refreshList reads the box
            // when it repeats the search.
            ui->chkSucheDetail->setChecked(true);
            runSearch(true);
        }
    }
}

// Takes the term and filters from the controls as they are at the time of the call, so a repeated
// search follows any changes made since. CurrentNode keeps the group listed before.
void FrmNaehrwerte::runSearch(bool detail)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FoodBrowserSearch search;
    search.term = ui->tbSuche->text();
    search.detail = detail;
    search.synonyms = ui->chkSynonymSuche->isChecked();
    search.allNames = ui->chkSynonymDisp->isChecked();
    search.mainOnly = ui->chkHauptProdukte->isChecked();
    search.userOnly = ui->chkUserflag->isChecked();
    search.english = appContext().LanguageLetter == u"E";
    ui->cmdInhalt->setEnabled(false);
    ui->cmdSynonym->setEnabled(false);
    // From here refreshList repeats the search, and a click on the group already selected lists it
    // again.
    m_lastWasSearch = true;
    try {
        fillList(SearchBrowserFoods(db(), search));
    } catch (const std::exception &e) {
        fillList({});
        // The wait cursor has to go before the error is handled, and on the normal path after the
        // list is filled; each override needs exactly one restore.
        QApplication::restoreOverrideCursor();
        HandleError(e, false, QStringLiteral("FrmNaehrwerte.cmdStartSuche_Click"));
        return;
    }
    QApplication::restoreOverrideCursor();
}

void FrmNaehrwerte::refreshList()
{
    // Read first, because rebuilding the list clears the code box.
    const QString shown = ui->tbBLSCode->text();
    if (m_lastWasSearch) {
        runSearch(ui->chkSucheDetail->isChecked());
    } else if (!CurrentNode.isEmpty()) {
        m_revealing = true;
        QTreeWidgetItem *node = nodeOfKey(CurrentNode);
        m_revealing = false;
        if (node)
            TrClass_NodeClick(node);
    }
    // The food shown before stays shown when it is still listed.
    for (int i = 0; i < ui->lbMittel->count(); ++i) {
        const int k = ui->lbMittel->item(i)->data(kLineRole).toInt();
        if (k >= 1 && Lines[size_t(k - 1)].SBLS == shown) {
            // Signals are active here, so selecting the row also loads the food's details. If the
            // food is no longer listed, nothing is selected and the display stays empty.
            ui->lbMittel->setCurrentRow(i);
            break;
        }
    }
}

void FrmNaehrwerte::cmdEdit_Click()
{
    const FoodListLine *line = SelectedLine();
    if (!line)
        return;
    // After a save the names may have changed, so the list is rebuilt; line is invalid from then
    // on. Without a save the details alone are read again.
    if (OpenFoodRecord(line->SBLS, FoodRecordMode::Edit, this))
        refreshList();
    else
        lbMittel_Click();
}

void FrmNaehrwerte::cmdInhalt_Click()
{
    const FoodListLine *line = SelectedLine();
    if (!line)
        return;
    FrmNaehrdata table(db(), this);
    table.AddItems(line->SBLS, Currency(100));
    table.setWindowTitle(
        table.windowTitle() + QStringLiteral(" - ") + ui->lbMittel->currentItem()->text());
    // The table is opened only when ShowItems reports success.
    if (table.ShowItems())
        RunModal(table);
}

void FrmNaehrwerte::cmdSynonym_Click()
{
    const FoodListLine *line = SelectedLine();
    if (!line)
        return;
    FrmSynonym editor(this, m_db);
    editor.SetProduktID(line->ID);
    RunModal(editor);
    // Synonyms can appear as rows of their own list, so stored changes call for a rebuild.
    if (editor.Stored())
        refreshList();
}

void FrmNaehrwerte::cmdSynonymList_Click()
{
    FrmSynonymList overview(this, m_db);
    RunModal(overview);
}

void FrmNaehrwerte::cmdPrint_Click()
{
    const FoodListLine *line = SelectedLine();
    const auto &showEntry = foodRecordHooks().showLexiconEntry;
    // Checked before hiding: without the hook nothing would bring the window back.
    if (!line || !showEntry)
        return;
    const QString key = FoodLexiconEntryKey(line->SBLS);
    hide();
    // The lexicon may outlive this window, so the callback holds a guarded pointer and does
    // nothing once the window is gone.
    QPointer<FrmNaehrwerte> self(this);
    if (!showEntry(key, this, [self] {
            if (self)
                self->UnloadMel();
        })) {
        MsgBox(LoadResText(2039) + key + LoadResText(2040), vbCritical);
        // When the key is not found no lexicon window will close later, so the window is shown
        // again here.
        show();
    }
}

void FrmNaehrwerte::UnloadMel()
{
    show();
    raise();
    activateWindow();
}

void FrmNaehrwerte::cmdNeu_Click()
{
    const FoodListLine *line = SelectedLine();
    if (!line)
        return;
    // Cancel is the default button, so pressing Return does not start creating a food.
    if (MsgBox(LoadResText(2035) + u'\n' + LoadResText(2036) + QStringLiteral("\n\n")
                + LoadResText(2037),
            vbOKCancel | vbDefaultButton2)
        != vbOK)
        return;
    // Copied along with the dialog's results, since the list and the code box may change before
    // the work is done.
    const QString templateCode = ui->tbBLSCode->text();
    QString code;
    QString name;
    {
        FrmNaehrNew dialog(this, m_db);
        dialog.SetTemplate(ui->lblPath->text(), ui->lbMittel->currentItem()->text(), templateCode);
        RunModal(dialog);
        code = dialog.Code();
        name = dialog.Name();
    }
    // An empty code means the dialog ended without a new food to create.
    if (code.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ShowStatus(100, 0, LoadResText(2038));
    try {
        CreateFoodFromTemplate(db(), templateCode, code, name);
    } catch (const std::exception &e) {
        // Both the failure and the success path must restore the cursor and reset the status
        // before another window opens.
        QApplication::restoreOverrideCursor();
        ShowStatus(-1, -1, QString());
        MsgBox(
            LoadResText(2045) + QStringLiteral("\n\n") + QString::fromUtf8(e.what()), vbCritical);
        return;
    }
    QApplication::restoreOverrideCursor();
    ShowStatus(-1, -1, QString());
    // The result is not needed: the food exists already, and cancelling may remove it again, so
    // the list is rebuilt either way. This shows the last chosen group, even if a search was
    // listed before; with no group chosen yet, the list stays as it is.
    OpenFoodRecord(code, FoodRecordMode::NewFood, this);
    if (!CurrentNode.isEmpty()) {
        if (QTreeWidgetItem *node = nodeOfKey(CurrentNode)) {
            m_lastWasSearch = false;
            TrClass_NodeClick(node);
        }
    }
}

void FrmNaehrwerte::cmdOK_Click()
{
    close();
}

void FrmNaehrwerte::closeEvent(QCloseEvent *event)
{
    // Stored under the same key the constructor restores from.
    SaveFormPosition(this, m_placeKey);
    QWidget::closeEvent(event);
    if (QWidget *main = QApplication::activeWindow(); main && main != this)
        main->activateWindow();
}

void FrmNaehrwerte::keyPressEvent(QKeyEvent *event)
{
    // The base class sees the key only when neither the help key nor Escape handling has taken it.
    if (!HelpKey(event, kHelpTopic) && !EscapeCloses(event, this))
        QWidget::keyPressEvent(event);
}

bool FrmNaehrwerte::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the search box selects its text.
    if (watched == ui->tbSuche && event->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(ui->tbSuche, &QLineEdit::selectAll, Qt::QueuedConnection);
    // A text edit gets its keys itself but its mouse events through the viewport, so both are
    // watched.
    const bool memo = watched == ui->tbMemo || watched == ui->tbMemo->viewport();
    if (memo) {
        bool lookUp = false;
        if (event->type() == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(event);
            lookUp = key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            lookUp = mouse->button() == Qt::RightButton && mouse->modifiers() == Qt::NoModifier;
        }
        if (lookUp) {
            if (const auto &look = foodRecordHooks().lookUpWord)
                look(ui->tbMemo->toPlainText(), ui->tbMemo->textCursor().position(), this);
            // Consumes plain F2 and the plain right-button release even when no lookup hook is
            // set; with a modifier such as Ctrl they pass through.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace nutrition::ui
