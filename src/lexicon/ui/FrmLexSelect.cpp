/*
 * Lets the user choose a lexicon entry, either from the tree of all areas (tab 0) or from a text
 * search (tab 1). Both trees remember the key of the node last selected, and both ways end in
 * choose, which fills ResultKey, ResultText and ResultChosen and accepts the dialog. The area tree
 * is filled when its tab is first shown, and empty levels are filled when selected. While a search
 * runs, m_searching bars a second one and m_cancel asks it to stop.
 */
#include "lexicon/ui/FrmLexSelect.h"

#include "categories/CategoryDb.h"
#include "common/ErrorHandler.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/ImageList.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "lexicon/LexSearch.h"
#include "lexicon/LexTrees.h"
#include "ui_FrmLexSelect.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QTreeWidget>
#include <array>

namespace lexicon::ui {

FrmLexSelect::FrmLexSelect(QWidget *parent, dao::Database *db)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmLexSelect>())
    , m_db(db)
{
    ui->setupUi(this);
    TranslateForm(this);
    // The destructor saves the position under the same key.
    RestoreFormPosition(this, m_placeKey);
    setWindowIcon(ImageListIcon(QStringLiteral("Folders")));
    const std::array<QLabel *, 4> legend {
        ui->Legende_0, ui->Legende_1, ui->Legende_2, ui->Legende_3};
    const std::array<const char *, 4> pictures {"Tool", "Zutat", "Info", "Notiz"};
    // The legend pictures follow the font height, so they match the text beside them.
    const int size = fontMetrics().height();
    for (size_t i = 0; i < legend.size(); ++i)
        legend[i]->setPixmap(
            ImageListIcon(QString::fromLatin1(pictures[i])).pixmap(QSize(size, size)));

    connect(ui->TabStrip, &QTabWidget::currentChanged, this, [this] { TabStrip_Click(); });
    connect(ui->tbSuchbegriff, &QLineEdit::textChanged, this, [this] { tbSuchbegriff_Change(); });
    connect(ui->tbSuchbegriff, &QLineEdit::returnPressed, this, [this] {
        if (ui->cmdStart->isEnabled())
            cmdStart_Click();
    });
    connect(ui->cmdStart, &QPushButton::clicked, this, &FrmLexSelect::cmdStart_Click);
    connect(ui->cmdSAbbruch, &QPushButton::clicked, this, &FrmLexSelect::cmdSAbbruch_Click);
    // Both signals are needed: currentItemChanged follows the arrow keys, itemClicked also reports
    // a click on the node that is already current.
    connect(ui->lbErg, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem *item) { lbErg_NodeClick(item); });
    connect(ui->lbErg, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem *item) { lbErg_NodeClick(item); });
    connect(ui->lbErg, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (ui->cmdshow->isEnabled())
            cmdShow_Click();
    });
    connect(ui->cmdshow, &QPushButton::clicked, this, &FrmLexSelect::cmdShow_Click);
    connect(ui->TrClass, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem *item) { TrClass_NodeClick(item); });
    connect(ui->TrClass, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem *item) { TrClass_NodeClick(item); });
    connect(ui->TrClass, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (ui->cmdSelect->isEnabled())
            cmdSelect_Click();
    });
    connect(ui->cmdSelect, &QPushButton::clicked, this, &FrmLexSelect::cmdSelect_Click);
    ui->lbErg->installEventFilter(this);

    // The search tab first, before the window shows.
    ui->TabStrip->setCurrentIndex(1);
    // Called directly because currentChanged is not sent when tab 1 was already current. A second
    // run does no harm, as the search branch only sets focus and default button.
    TabStrip_Click();
}

FrmLexSelect::~FrmLexSelect()
{
    SaveFormPosition(this, m_placeKey);
}

dao::Database &FrmLexSelect::db() const
{
    return categories::DatabaseOrWork(m_db);
}

void FrmLexSelect::TabStrip_Click()
{
    if (ui->TabStrip->currentIndex() == 0) {
        // The constructor comes through here before the dialog is visible; focus is moved only
        // once it shows.
        if (isVisible())
            ui->TrClass->setFocus();
        ui->cmdSelect->setDefault(false);
        // Filled once; later visits keep the tree with its opened levels.
        if (ui->TrClass->topLevelItemCount() > 0)
            return;
        // Every named area, the vitamins and minerals after the gap in the numbers too.
        m_classSink = std::make_unique<fill::TreeWidgetSink>(ui->TrClass);
        m_classSink->images = ImageListIcon;
        // Otherwise inserting the first nodes could make one current and run TrClass_NodeClick in
        // the middle of filling.
        const QSignalBlocker block(ui->TrClass);
        WaitCursor wait;
        try {
            for (qint32 area = 0; area <= 99; ++area) {
                const QString name = GetLexAreaName(area);
                if (name.isEmpty())
                    continue;
                const QString root = LexNodeKey::AreaRoot(area);
                // The root must exist before LexFillAreaTree hangs the area's nodes below it.
                m_classSink->addNode(QString(), root, name);
                m_classSink->setImage(root, QStringLiteral("Folders"), QString());
                LexFillAreaTree(db(), *m_classSink, area, true);
            }
        } catch (const std::exception &e) {
            HandleError(e, false, QStringLiteral("FrmLexSelect.TabStrip_Click"));
        }
        ui->cmdSelect->setEnabled(false);
    } else {
        if (isVisible())
            ui->tbSuchbegriff->setFocus();
        ui->cmdStart->setDefault(false);
    }
}

void FrmLexSelect::tbSuchbegriff_Change()
{
    // Also asks m_searching, so typing during a search does not enable the start button again.
    const bool any = !ui->tbSuchbegriff->text().isEmpty() && !m_searching;
    ui->cmdStart->setEnabled(any);
    ui->cmdStart->setDefault(any);
}

void FrmLexSelect::SearchItem(const QString &term)
{
    ui->TabStrip->setCurrentIndex(1);
    // A changed text runs tbSuchbegriff_Change, which sets the button's state. An empty term
    // therefore only shows the search tab.
    ui->tbSuchbegriff->setText(term);
    if (ui->cmdStart->isEnabled())
        cmdStart_Click();
}

void FrmLexSelect::cmdStart_Click()
{
    if (m_searching)
        return;
    // Clearing deletes the items, so the remembered key and the show button are reset with them.
    ui->lbErg->clear();
    m_resultNodeKey.clear();
    ui->cmdshow->setEnabled(false);
    QString term = ui->tbSuchbegriff->text();
    // A full search puts "*" in front once: "wein" becomes "*WEIN", and "*wein" gets no second
    // star.
    if (ui->chkVollsuche->isChecked() && !term.startsWith(u'*'))
        term.prepend(u'*');
    term = term.toUpper();

    m_searching = true;
    // Reset for each search, since the last cancel left it set.
    m_cancel = false;
    ui->cmdStart->setEnabled(false);
    ui->cmdStart->setDefault(false);
    ui->cmdSAbbruch->setEnabled(true);
    try {
        WaitCursor wait;
        // Keeps lbErg_NodeClick from running for nodes while hits are being added.
        const QSignalBlocker block(ui->lbErg);
        fill::TreeWidgetSink sink(ui->lbErg);
        sink.images = ImageListIcon;
        LexSearchHooks hooks;
        // LexSearch asks this hook whether to stop; cmdSAbbruch_Click, reject and closeEvent set
        // the flag.
        hooks.cancelled = [this] { return m_cancel; };
        LexSearch(db(), sink, term, SearchFilter, hooks);
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("FrmLexSelect.cmdStart_Click"));
    }
    // Reached after an error too, as the handler above swallows it; otherwise no further search
    // could start.
    m_searching = false;
    ui->cmdSAbbruch->setEnabled(false);
    ui->tbSuchbegriff->setFocus();
    // With hits the focus goes on to the results, without hits it stays in the search box.
    if (ui->lbErg->topLevelItemCount() > 0)
        ui->lbErg->setFocus();
    ui->tbSuchbegriff->setText(term);
    ui->tbSuchbegriff->selectAll();
    // setText sends no signal when the term is unchanged, so the start button is refreshed here;
    // m_searching must be false by then.
    tbSuchbegriff_Change();
}

void FrmLexSelect::cmdSAbbruch_Click()
{
    m_cancel = true;
}

void FrmLexSelect::lbErg_NodeClick(QTreeWidgetItem *node)
{
    // A hit has no children; an area folder selects nothing.
    if (node && node->childCount() == 0) {
        // The key is stored, not the item, because items die when the next search clears the tree.
        m_resultNodeKey = fill::TreeWidgetSink::keyOf(node);
        ui->cmdshow->setEnabled(true);
        ui->cmdshow->setDefault(true);
    } else {
        m_resultNodeKey.clear();
        ui->cmdshow->setEnabled(false);
        ui->cmdshow->setDefault(false);
    }
}

// The common end of both tabs. The result fields are set before accept, so they are ready when the
// dialog returns; a null node leaves the dialog open.
void FrmLexSelect::choose(QTreeWidgetItem *node)
{
    if (!node)
        return;
    ResultKey = fill::TreeWidgetSink::keyOf(node);
    ResultText = node->text(0);
    ResultChosen = true;
    accept();
}

void FrmLexSelect::cmdShow_Click()
{
    // findKey looks the node up again in the present tree.
    if (!m_resultNodeKey.isEmpty())
        choose(fill::TreeWidgetSink::findKey(ui->lbErg, m_resultNodeKey));
}

// An entry becomes selectable; a level disables the select button and loads its children the first
// time. One click can arrive twice, through currentItemChanged and itemClicked, and the child
// count keeps the second call from adding the children again.
void FrmLexSelect::TrClass_NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    m_classNodeKey = fill::TreeWidgetSink::keyOf(node);
    if (IsLexEntryKey(m_classNodeKey)) {
        ui->cmdSelect->setEnabled(true);
        ui->cmdSelect->setDefault(true);
        return;
    }
    // A level is never handed back, also after an entry was clicked before.
    ui->cmdSelect->setEnabled(false);
    ui->cmdSelect->setDefault(false);
    // A level that turned out empty has no children to show for it and is queried again on the
    // next click.
    if (node->childCount() > 0 || !m_classSink)
        return;
    try {
        WaitCursor wait;
        const QSignalBlocker block(ui->TrClass);
        LexExpandNode(db(), *m_classSink, m_classNodeKey);
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("FrmLexSelect.TrClass_NodeClick"));
    }
}

void FrmLexSelect::cmdSelect_Click()
{
    // The remembered key may belong to a level or be empty, so it is checked again here.
    if (IsLexEntryKey(m_classNodeKey))
        choose(fill::TreeWidgetSink::findKey(ui->TrClass, m_classNodeKey));
}

void FrmLexSelect::reject()
{
    // Esc and the close box: no result; a running search stops first.
    m_cancel = true;
    ResultChosen = false;
    QDialog::reject();
}

void FrmLexSelect::closeEvent(QCloseEvent *event)
{
    m_cancel = true;
    QDialog::closeEvent(event);
}

bool FrmLexSelect::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->lbErg && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_resultNodeKey.isEmpty()) {
            cmdShow_Click();
            // Consuming the key keeps it from also reaching the tree or the dialog's default
            // button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace lexicon::ui
