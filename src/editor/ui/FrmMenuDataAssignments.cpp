// The recipe window's tabs that assign categories, cookbooks and kitchen utensils.
#include "editor/ui/FrmMenuData.h"

#include "categories/ClCategory.h"
#include "categories/clBook.h"
#include "common/AppContext.h"
#include "common/ResText.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/RichTextHelpers.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClRecipe.h"
#include "ui_FrmMenuData.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeWidgetItemIterator>

using namespace interaction;

namespace editor::ui {

namespace {

// Calls a function for the events of the watched widgets before the window's own filter.
class EventHook : public QObject {
public:
    // The parent owns the hook and deletes it. Qt asks the filter installed last first, so a hook
    // installed after the window's own filter sees the event before it.
    EventHook(QObject *parent, std::function<bool(QObject *, QEvent *)> f)
        : QObject(parent)
        , m_f(std::move(f))
    {
    }
    // True from the function ends the event here. False passes it on to the remaining filters and
    // then to the widget itself.
    bool eventFilter(QObject *watched, QEvent *event) override { return m_f(watched, event); }

private:
    std::function<bool(QObject *, QEvent *)> m_f;
};

// Returns 0 both for a null item and for an item without a stored id, so callers can treat 0 as
// "no entry".
qint32 idOf(const QListWidgetItem *item)
{
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

// Returns the first item carrying the id, or nullptr. The handlers use it mainly to ask whether
// something is already assigned to the recipe.
QListWidgetItem *findId(QListWidget *list, qint32 id)
{
    for (int i = 0; i < list->count(); ++i)
        if (idOf(list->item(i)) == id)
            return list->item(i);
    return nullptr;
}

// Lists of the tabs are kept in alphabetical order.
QListWidgetItem *addSorted(QListWidget *list, const QString &text, qint32 id)
{
    // The list must already be sorted, because the scan stops at the first greater text. With
    // "Brot" and "Kuchen" present, "Fisch" passes "Brot", stops at "Kuchen" and goes in at row 1.
    // Equal texts are passed over, so a new entry stands after its namesakes.
    int at = 0;
    while (at < list->count() && QString::localeAwareCompare(list->item(at)->text(), text) <= 0)
        ++at;
    auto *item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, id);
    // From here on the list owns the item; deleting the item later also takes it out of the list.
    list->insertItem(at, item);
    return item;
}

// Ends a held category: CancelChange has to come before the object is destroyed. The pointer is
// taken by reference, so the caller's own member is null afterwards, and a null pointer may be
// passed in.
void release(std::unique_ptr<ClCategory> &category)
{
    if (category)
        category->CancelChange();
    category.reset();
}

} // namespace

// Needs the controls of ui to exist already and should run once per window: the connections are
// lambdas, so a second call would make every handler run twice.
void FrmMenuData::connectAssignments()
{
    // The categories.
    connect(ui->TreeCat, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem *node) { TreeCat_NodeClick(node); });
    connect(ui->TreeCat, &QTreeWidget::itemDoubleClicked, this, [this] { TreeCat_DblClick(); });
    connect(ui->cmdCatAdd, &QPushButton::clicked, this, [this] { cmdCatAdd_Click(); });
    connect(ui->cmdCatRemove, &QPushButton::clicked, this, [this] { cmdCatRemove_Click(); });
    connect(ui->lbCat2, &QListWidget::itemSelectionChanged, this, [this] { lbCat2_Click(); });
    // The activated signal reports only a choice made by the user. Code that changes the index
    // itself therefore calls lbCatPrimary_Click afterwards.
    connect(ui->lbCatPrimary, &QComboBox::activated, this, [this] { lbCatPrimary_Click(); });
    connect(ui->tbCatSearch, &QLineEdit::textChanged, this, [this] { tbCatSearch_Change(); });
    // Dragging a category from the tree onto the recipe's list adds it.
    ui->TreeCat->setDragEnabled(true);
    // The tree only gives nodes away; it takes no drops, so its own order cannot be changed by
    // dragging.
    ui->TreeCat->setDragDropMode(QAbstractItemView::DragOnly);
    ui->lbCat2->setAcceptDrops(true);
    // Qt delivers the drag events of an item view to its viewport, which is why the viewport
    // accepts drops and is the object the hook watches.
    ui->lbCat2->viewport()->setAcceptDrops(true);
    // One function serves three watched widgets. The switch lets unrelated event types leave at
    // once, before any control is touched; the blocks below then pick by widget and type.
    auto *hook = new EventHook(this, [this](QObject *watched, QEvent *e) {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::FocusOut:
            break;
        default:
            return false;
        }
        if (watched == ui->lbCat2->viewport()
            && (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove
                || e->type() == QEvent::Drop)) {
            // The drag enter and drag move events derive from QDropEvent, so this one cast fits
            // all three types.
            auto *drop = static_cast<QDropEvent *>(e);
            // The button's state stands for all conditions of adding: it is enabled by
            // TreeCat_NodeClick only for a loaded, not yet assigned category in a window that can
            // be edited. Drags from any other source are refused as well.
            if (drop->source() != ui->TreeCat || !ui->cmdCatAdd->isEnabled()) {
                drop->ignore();
                // A refused drag is also reported as handled, otherwise the list's own drag
                // handling would still see it.
                return true;
            }
            // Accepting is needed for the enter and move events too: without it Qt shows the drag
            // as refused and sends no drop.
            drop->acceptProposedAction();
            if (e->type() == QEvent::Drop)
                cmdCatAdd_Click();
            return true;
        }
        if (watched == ui->tbCatSearch && e->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(e);
            // Return is the main key, Enter the one on the keypad. The key press is consumed so
            // that it cannot go on to trigger a default button.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                tbCatSearch_Enter();
                return true;
            }
        }
        if (watched == ui->tbCatSearch && e->type() == QEvent::KeyRelease) {
            // Down is handled on release and not consumed, so the box still gets the event. A held
            // modifier turns the shortcut off.
            auto *key = static_cast<QKeyEvent *>(e);
            if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier)
                tbCatSearch_Down();
        }
        if (watched == ui->tbMenge && e->type() == QEvent::KeyPress) {
            // Only digits and control keys reach the yield box; pasted text is read on leaving.
            auto *key = static_cast<QKeyEvent *>(e);
            // Keys such as the arrows bring no text, and control characters lie below 32, so both
            // pass: Backspace has code 8. The letter "a" (97) and "-" (45) are stopped with a
            // beep, "7" passes. Ctrl combinations pass so that shortcuts for copying and pasting
            // keep working.
            const QString text = key->text();
            if (!text.isEmpty() && text.at(0).unicode() >= 32 && !text.at(0).isDigit()
                && !(key->modifiers() & Qt::ControlModifier)) {
                QApplication::beep();
                return true;
            }
        }
        // Falls through to return false, because the line edit must still process the loss of
        // focus itself.
        if (watched == ui->tbMenge && e->type() == QEvent::FocusOut)
            tbMenge_Lostfocus();
        return false;
    });
    // Removed by the destructor before the controls go.
    hook->setObjectName(QStringLiteral("assignmentEvents"));
    ui->lbCat2->viewport()->installEventFilter(hook);
    ui->tbCatSearch->installEventFilter(hook);
    ui->tbMenge->installEventFilter(hook);
    connect(ui->lbEinheit, &QComboBox::activated, this, [this] { lbEinheit_Click(); });

    // Cookbooks and utensils.
    connect(ui->lbBuch1, &QListWidget::itemSelectionChanged, this, [this] { lbBuch1_Click(); });
    connect(ui->cmdAddBuch, &QPushButton::clicked, this, [this] { cmdAddBuch_Click(); });
    // A double click obeys the button's state, so it adds nothing while lbBuch1_Click has left the
    // button disabled, for example for a book the recipe already has.
    connect(ui->lbBuch1, &QListWidget::itemDoubleClicked, this, [this] {
        if (ui->cmdAddBuch->isEnabled())
            cmdAddBuch_Click();
    });
    connect(ui->lbBuch2, &QListWidget::itemSelectionChanged, this, [this] { lbBuch2_Click(); });
    connect(ui->cmdRemoveBuch, &QPushButton::clicked, this, [this] { cmdRemoveBuch_Click(); });
    connect(ui->lbGeraet1, &QListWidget::itemSelectionChanged, this, [this] { lbGeraet1_Click(); });
    connect(ui->cmdGeraetAdd, &QPushButton::clicked, this, [this] { cmdGeraetAdd_Click(); });
    connect(ui->lbGeraet2, &QListWidget::itemSelectionChanged, this, [this] { lbGeraet2_Click(); });
    connect(ui->cmdGeraetRemove, &QPushButton::clicked, this, [this] { cmdGeraetRemove_Click(); });
    connect(ui->cmdUtensilInfo, &QPushButton::clicked, this, [this] { cmdUtensilInfo_Click(); });

    // Pictures.
    ui->ImgContainer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolling is done by HScroll1 and VScroll1 through their handlers, so the container's
    // built-in bars stay hidden and the picture starts at its top left corner.
    ui->ImgContainer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->ImgBild->move(0, 0);
    connect(ui->cmdLoadPicture, &QPushButton::clicked, this, [this] { cmdLoadPicture_Click(); });
    connect(ui->cmdSavePicture, &QPushButton::clicked, this, [this] { cmdSavePicture_Click(); });
    connect(ui->chkImgScale, &QCheckBox::clicked, this, [this] { chkImgScale_Click(); });
    connect(ui->HScroll1, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
    connect(ui->VScroll1, &QScrollBar::valueChanged, this, [this] { VScroll1_Change(); });

    // Copies and relations.
    m_parentMenu = new QMenu(this);
    m_parentMenu->addAction(
        QStringLiteral("Eltern-Rezept anzeigen"), this, [this] { ShowParentRecipe(); });
    m_parentMenu->addAction(
        QStringLiteral("Kind-Rezepte anzeigen"), this, [this] { ShowChildRecipes(); });
    m_parentMenu->addAction(
        QStringLiteral("Eltern/Kind-Beziehung auflösen"), this, [this] { DeleteRelationship(); });
    m_parentMenu->addAction(
        QStringLiteral("Einem Elternrezept zuordnen"), this, [this] { CreateRelationship(); });
    // The menu hides before the chosen action has run. Queuing the update lets the action go
    // first, so UpdateRelations sees the relations it left behind.
    connect(m_parentMenu, &QMenu::aboutToHide, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { UpdateRelations(); }, Qt::QueuedConnection);
    });
    connect(ui->cmdKopie, &QPushButton::clicked, this, [this] { cmdKopie_Click(); });
    connect(ui->cmdParent, &QPushButton::clicked, this, [this] { cmdParent_Click(); });
    connect(ui->cmdReference, &QPushButton::clicked, this, [this] { cmdReference_Click(); });
    connect(ui->TreeRelationship, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem *node) { TreeRelationship_NodeClick(node); });
    connect(ui->TreeRelationship, &QTreeWidget::itemDoubleClicked, this,
        [this] { TreeRelationship_DblClick(); });
    // The list depends on the lexicon and not on a recipe, so it can be filled while connecting.
    fillUtensils();
}

// The buttons of these tabs start disabled until something is chosen.
void FrmMenuData::enableAssignments()
{
    // The selection handlers switch most of these on again one at a time, after checking the
    // read-only state and whether the chosen entry is already assigned.
    for (QPushButton *b :
        {ui->cmdCatAdd, ui->cmdCatRemove, ui->cmdAddBuch, ui->cmdRemoveBuch, ui->cmdGeraetAdd,
            ui->cmdGeraetRemove, ui->cmdUtensilInfo, ui->cmdSavePicture, ui->cmdKopie})
        b->setEnabled(false);
    // Loading a picture needs no prior selection, so only the read-only state decides here. The
    // two buttons below stay available in a read-only window too.
    ui->cmdLoadPicture->setEnabled(!m_readOnly);
    ui->cmdParent->setEnabled(true);
    ui->cmdReference->setEnabled(true);
}

// ---- categories ----

void FrmMenuData::TreeCat_NodeClick(QTreeWidgetItem *node)
{
    // Disabled first and enabled again only on the last line, so every early return leaves the
    // button off.
    ui->cmdCatAdd->setEnabled(false);
    // A node key is one letter followed by the id, as addCategoryNode writes it: "N12" loses its
    // first character and gives 12. A key without a number after the letter gives 0, which counts
    // as no category.
    const qint32 id = fill::TreeWidgetSink::keyOf(node).mid(1).toInt();
    if (findId(ui->lbCat2, id) || id == 0) {
        release(m_selectedCategory);
        return;
    }
    // The previous choice is ended before a new object takes its place, since plain assignment
    // would destroy it without CancelChange.
    release(m_selectedCategory);
    m_selectedCategory = std::make_unique<ClCategory>();
    if (!m_selectedCategory->LoadByID(id)) {
        release(m_selectedCategory);
        return;
    }
    // In a read-only window the category stays loaded but the button stays off.
    ui->cmdCatAdd->setEnabled(!m_readOnly);
}

// The first click of the pair has already run TreeCat_NodeClick, so the button tells whether the
// node may be added.
void FrmMenuData::TreeCat_DblClick()
{
    if (ui->cmdCatAdd->isEnabled())
        cmdCatAdd_Click();
}

void FrmMenuData::cmdCatAdd_Click()
{
    // The button, a double click on the tree, a drop and Enter in the search box all end up here,
    // so the conditions are tested again.
    if (!m_selectedCategory || m_readOnly)
        return;
    const qint32 id = m_selectedCategory->id();
    const QString name = m_selectedCategory->Description();
    ClRecipe &recipe = Recipe();
    // The recipe is changed before any control. When it is full or refuses the id, the method
    // returns with both category lists unchanged and the selected category still held.
    if (recipe.CatCount() >= ClRecipe::kMaxCategories) {
        MsgBox(QStringLiteral("Ein Rezept kann höchstens %1 Kategorien haben. Die Kategorie "
                              "\"%2\" wurde nicht hinzugefügt.")
                   .arg(ClRecipe::kMaxCategories)
                   .arg(name),
            vbExclamation);
        return;
    }
    if (!recipe.CatAddID(id)) {
        MsgBox(QStringLiteral("Die Kategorie \"%1\" konnte dem Rezept nicht hinzugefügt werden.")
                   .arg(name),
            vbExclamation);
        return;
    }
    // Has to be read before the insertion below, after which the box is no longer empty.
    const bool firstCategory = ui->lbCatPrimary->count() == 0;
    QListWidgetItem *item = addSorted(ui->lbCat2, name, id);
    // Uses the same comparison as addSorted, so the box and the list show the categories in the
    // same order.
    int at = 0;
    while (at < ui->lbCatPrimary->count()
        && QString::localeAwareCompare(ui->lbCatPrimary->itemText(at), name) <= 0)
        ++at;
    {
        // Inserting above the primary category moves it down one row, and the index must follow.
        // With index 1, an insertion at 0 gives 2, while one at 2 leaves 1. Signals are held back
        // so that no listener sees the index in between.
        const QSignalBlocker block(ui->lbCatPrimary);
        const int current = ui->lbCatPrimary->currentIndex();
        ui->lbCatPrimary->insertItem(at, name, id);
        ui->lbCatPrimary->setCurrentIndex(
            firstCategory ? 0 : (current >= at ? current + 1 : current));
    }
    ui->cmdCatAdd->setEnabled(false);
    // The category now belongs to the recipe, so adding another one requires a new choice in the
    // tree.
    release(m_selectedCategory);
    ui->lbCat2->setCurrentItem(item);
    lbCat2_Click();
    // The blocked box reported nothing, so the first category is stored as the primary one by this
    // direct call. Later additions leave the primary category as it is.
    if (firstCategory)
        lbCatPrimary_Click();
    SaveEnabled();
    UpdateSummaries();
    RefreshWochenplan();
}

void FrmMenuData::lbCat2_Click()
{
    // Asks for the selection and not for the current item, because the current item can remain
    // after clearSelection.
    ui->cmdCatRemove->setEnabled(!m_readOnly && !ui->lbCat2->selectedItems().isEmpty());
}

void FrmMenuData::cmdCatRemove_Click()
{
    // An item can be current without being selected, for instance after clearSelection. Only a
    // visibly selected one is removed.
    QListWidgetItem *item = ui->lbCat2->currentItem();
    if (!item || !item->isSelected() || m_readOnly)
        return;
    const qint32 id = idOf(item);
    ClRecipe &recipe = Recipe();
    // Recipe positions count from 1 and need not follow the alphabetical rows, so the entry is
    // looked up by its id. The loop stops after deleting, since the positions behind it may have
    // shifted.
    for (qint32 i = 1; i <= recipe.CatCount(); ++i) {
        if (recipe.CatID(i) == id) {
            recipe.CatDel(i);
            break;
        }
    }
    // Deleting the item removes its row, and Qt may then move the selection to a neighbour.
    // Clearing it prevents a second click from removing that one unintentionally.
    delete item;
    ui->lbCat2->clearSelection();
    ui->cmdCatRemove->setEnabled(false);
    const int at = ui->lbCatPrimary->findData(id);
    if (at >= 0) {
        // Must be determined before removeItem, which can change the current index. If another
        // entry goes, the box keeps the primary one selected by itself.
        const bool wasPrimary = at == ui->lbCatPrimary->currentIndex();
        {
            // With signals held back, the removal and the new index form one step. An emptied box
            // gets -1, and lbCatPrimary_Click is then not called.
            const QSignalBlocker block(ui->lbCatPrimary);
            ui->lbCatPrimary->removeItem(at);
            if (wasPrimary)
                ui->lbCatPrimary->setCurrentIndex(ui->lbCatPrimary->count() > 0 ? 0 : -1);
        }
        // The alphabetically first remaining category becomes the primary one.
        if (wasPrimary && ui->lbCatPrimary->count() > 0)
            lbCatPrimary_Click();
    }
    SaveEnabled();
    UpdateSummaries();
    RefreshWochenplan();
}

void FrmMenuData::lbCatPrimary_Click()
{
    if (ui->lbCatPrimary->currentIndex() < 0 || m_readOnly)
        return;
    // The box is sorted by name, so its row says nothing about the recipe's position; the stored
    // id links the two.
    const qint32 id = ui->lbCatPrimary->currentData().toInt();
    ClRecipe &recipe = Recipe();
    for (qint32 i = 1; i <= recipe.CatCount(); ++i) {
        if (recipe.CatID(i) == id) {
            recipe.CatSetPrimary(i);
            break;
        }
    }
    SaveEnabled();
}

// Brings a category found by the search into view and selects it as if it had been clicked.
void FrmMenuData::addCategoryNode(const ClCategory &category)
{
    // Same key form that TreeCat_NodeClick takes apart.
    const QString key = QStringLiteral("N%1").arg(category.id());
    QTreeWidgetItem *node = fill::TreeWidgetSink::findKey(ui->TreeCat, key);
    // A category the tree shows already is selected where it stands.
    if (!node) {
        node = new QTreeWidgetItem(QStringList {category.Description()});
        node->setData(0, Qt::UserRole, key);
        // A category missing from the tree is appended at the top level, without its place in the
        // hierarchy. The tree owns the new node.
        ui->TreeCat->addTopLevelItem(node);
    }
    ui->TreeCat->scrollToItem(node);
    ui->TreeCat->setCurrentItem(node);
    // Setting the current item does not emit itemClicked, so the category has to be loaded by
    // calling the handler.
    TreeCat_NodeClick(node);
}

// Searches in stages as the text grows: below four characters nothing happens, from four on the
// tree's nodes are compared, and from six on the database is asked if the tree had no match.
void FrmMenuData::tbCatSearch_Change()
{
    QString s = ui->tbCatSearch->text().trimmed().toUpper();
    // A single character is taken as the start of a new search, so the tree's selection and the
    // held database search are dropped.
    if (s.size() == 1) {
        ui->TreeCat->clearSelection();
        ui->TreeCat->setCurrentItem(nullptr);
        release(m_searchCategory);
    }
    // A leading star allows matches inside the name. "*brot" becomes "BROT" and finds "Nussbrot"
    // at position 4; without the star only names beginning with the text match. The star does not
    // count towards the minimum lengths.
    const bool contains = s.startsWith(u'*');
    if (contains)
        s.remove(0, 1);
    if (s.size() < 4)
        return;
    // The iterator also visits nested nodes, from top to bottom, and the first match wins.
    for (QTreeWidgetItemIterator it(ui->TreeCat); *it; ++it) {
        const qsizetype at = (*it)->text(0).toUpper().indexOf(s);
        if (at == 0 || (contains && at > 0)) {
            ui->TreeCat->scrollToItem(*it);
            ui->TreeCat->setCurrentItem(*it);
            TreeCat_NodeClick(*it);
            return;
        }
    }
    if (s.size() <= 5)
        return;
    release(m_searchCategory);
    // The object is kept after a hit because FindNext in tbCatSearch_Down continues from it.
    m_searchCategory = std::make_unique<ClCategory>();
    if (m_searchCategory->FindFirst(s, 0, -1, false, false, false, 0, false, 2))
        addCategoryNode(*m_searchCategory);
    else
        release(m_searchCategory);
}

void FrmMenuData::tbCatSearch_Enter()
{
    if (ui->tbCatSearch->text().size() >= 4 && ui->cmdCatAdd->isEnabled()) {
        cmdCatAdd_Click();
        // Selecting the whole text lets the next typed character replace it and start a new
        // search.
        ui->tbCatSearch->selectAll();
    }
}

// Moves on to the next database hit. When there are no more, the search is released and further
// presses do nothing until a new one has been found.
void FrmMenuData::tbCatSearch_Down()
{
    if (!m_searchCategory)
        return;
    if (m_searchCategory->FindNext())
        addCategoryNode(*m_searchCategory);
    else
        release(m_searchCategory);
}

// ---- cookbooks ----

void FrmMenuData::lbBuch1_Click()
{
    // Off until the checks are passed. cmdRemoveBuch_Click calls this method as well, to bring the
    // button up to date.
    ui->cmdAddBuch->setEnabled(false);
    QListWidgetItem *item = ui->lbBuch1->currentItem();
    if (m_readOnly || !item || !item->isSelected())
        return;
    const qint32 id = idOf(item);
    // The duplicates are sorted out by the import; no recipe is put there by hand.
    if (id == clBook::kDuplicatesBook)
        return;
    ui->cmdAddBuch->setEnabled(!findId(ui->lbBuch2, id));
}

void FrmMenuData::cmdAddBuch_Click()
{
    QListWidgetItem *chosen = ui->lbBuch1->currentItem();
    if (!chosen || m_readOnly)
        return;
    const qint32 id = idOf(chosen);
    // The choice may have become invalid since the button was enabled, so assigned books and the
    // duplicates book are refused here again.
    if (findId(ui->lbBuch2, id) || id == clBook::kDuplicatesBook) {
        ui->cmdAddBuch->setEnabled(false);
        return;
    }
    ClRecipe &recipe = Recipe();
    // A full recipe is not asked to add at all. A refusal by BookAdd leads to the same message,
    // and in both cases the list stays as it was.
    if (recipe.BookCount() >= ClRecipe::kMaxBooks || !recipe.BookAdd(id)) {
        MsgBox(QStringLiteral("Ein Rezept kann zu höchstens %1 Kochbüchern gehören. Das Kochbuch "
                              "\"%2\" wurde nicht hinzugefügt.")
                   .arg(ClRecipe::kMaxBooks)
                   .arg(chosen->text()),
            vbExclamation);
        return;
    }
    QListWidgetItem *item = addSorted(ui->lbBuch2, chosen->text(), id);
    ui->lbBuch2->setCurrentItem(item);
    lbBuch2_Click();
    ui->cmdAddBuch->setEnabled(false);
    SaveEnabled();
    UpdateSummaries();
}

void FrmMenuData::lbBuch2_Click()
{
    ui->cmdRemoveBuch->setEnabled(!m_readOnly && !ui->lbBuch2->selectedItems().isEmpty());
}

void FrmMenuData::cmdRemoveBuch_Click()
{
    QListWidgetItem *item = ui->lbBuch2->currentItem();
    if (!item || !item->isSelected() || m_readOnly)
        return;
    const qint32 id = idOf(item);
    ClRecipe &recipe = Recipe();
    // Positions start at 1 and are found by id, because the list is sorted by name.
    for (qint32 i = 1; i <= recipe.BookCount(); ++i) {
        if (recipe.BookID(i) == id) {
            recipe.BookDel(i);
            break;
        }
    }
    delete item;
    ui->lbBuch2->clearSelection();
    ui->cmdRemoveBuch->setEnabled(false);
    // The removed book may still be selected on the left; checking again lets it be added back
    // without a new click.
    lbBuch1_Click();
    SaveEnabled();
    UpdateSummaries();
}

// ---- kitchen utensils ----

void FrmMenuData::fillUtensils()
{
    ui->lbGeraet1->clear();
    // Without a database the list simply stays empty.
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    try {
        // Every utensil under its name in the preferred language, else its first name.
        auto rs = db->OpenRecordset(QStringLiteral("SELECT ID, KEY, SprachCode FROM T_INFO_KEY "
                                                   "WHERE KEYTYPE=2 ORDER BY ID"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        const qint32 preferred = appContext().PreferredLanguage;
        // Rows are compared only with the last entry, so ORDER BY ID is essential to keep the
        // names of one utensil together. Suppose the preferred code is 2 and ID 5 has "Messer"
        // with code 1, then "Knife" with code 2: the first row appends "Messer", the second
        // replaces it.
        QList<QPair<qint32, QString>> tools;
        for (; !rs->EOF(); rs->MoveNext()) {
            const qint32 id = rs->Fields(0).Value().toInt();
            const QString name = rs->Fields(1).Value().toString();
            if (tools.isEmpty() || tools.last().first != id)
                tools.append({id, name});
            else if (rs->Fields(2).Value().toInt() == preferred)
                tools.last().second = name;
        }
        // Sorting waits until all rows are read, because a later row can still change a name.
        for (const auto &tool : tools)
            addSorted(ui->lbGeraet1, tool.second, tool.first);
    } catch (const std::exception &) {
        // A database without the lexicon offers no utensils.
    }
}

void FrmMenuData::lbGeraet1_Click()
{
    // Both buttons go off first. For a utensil the recipe already has, they stay off here.
    ui->cmdUtensilInfo->setEnabled(false);
    ui->cmdGeraetAdd->setEnabled(false);
    QListWidgetItem *item = ui->lbGeraet1->currentItem();
    if (!item || !item->isSelected())
        return;
    const qint32 id = idOf(item);
    // Both utensil lists share this button. The tag holds the id of the entry chosen last, and
    // cmdUtensilInfo_Click reads it back.
    ui->cmdUtensilInfo->setProperty("tag", QString::number(id));
    ui->cmdUtensilInfo->setToolTip(item->text());
    if (!findId(ui->lbGeraet2, id)) {
        // Information depends only on the hook being set, so it is offered in a read-only window
        // as well, whereas adding is not.
        ui->cmdUtensilInfo->setEnabled(bool(recipeWindowHooks().showUtensilInfo));
        ui->cmdGeraetAdd->setEnabled(!m_readOnly);
    }
}

void FrmMenuData::cmdGeraetAdd_Click()
{
    QListWidgetItem *chosen = ui->lbGeraet1->currentItem();
    ui->cmdGeraetAdd->setEnabled(false);
    if (!chosen || !chosen->isSelected() || m_readOnly)
        return;
    const qint32 id = idOf(chosen);
    if (findId(ui->lbGeraet2, id))
        return;
    ClRecipe &recipe = Recipe();
    // The limit is tested first, so ToolAdd is not called on a full recipe. On refusal neither
    // list changes.
    if (recipe.ToolCount() >= ClRecipe::kMaxTools || !recipe.ToolAdd(id)) {
        MsgBox(QStringLiteral("Ein Rezept kann höchstens %1 Utensilien haben. \"%2\" wurde nicht "
                              "hinzugefügt.")
                   .arg(ClRecipe::kMaxTools)
                   .arg(chosen->text()),
            vbExclamation);
        return;
    }
    QListWidgetItem *item = addSorted(ui->lbGeraet2, chosen->text(), id);
    ui->lbGeraet2->setCurrentItem(item);
    lbGeraet2_Click();
    SaveEnabled();
}

void FrmMenuData::lbGeraet2_Click()
{
    // Cleared before the checks, so synonyms of an earlier utensil do not remain when nothing is
    // selected.
    ui->lbGeraetSynonyme->clear();
    QListWidgetItem *item = ui->lbGeraet2->currentItem();
    if (!item || !item->isSelected()) {
        ui->cmdGeraetRemove->setEnabled(false);
        return;
    }
    const qint32 id = idOf(item);
    ui->cmdUtensilInfo->setProperty("tag", QString::number(id));
    ui->cmdUtensilInfo->setToolTip(item->text());
    dao::Database *db = database::WorkDatabase();
    QString description;
    // Declared outside the try block because the names read decide below whether the info button
    // is enabled, even if a later query fails.
    QStringList lines;
    try {
        auto names = db->OpenRecordset(
            QStringLiteral("SELECT KEY, SprachCode FROM T_INFO_KEY WHERE KEYTYPE=2 AND ID=%1")
                .arg(id),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !names->EOF(); names->MoveNext())
            lines << names->Fields(0).Value().toString() + u' '
                    + GetLanguageDesc(qint16(names->Fields(1).Value().toInt()), -1);
        // A utensil with one name has no synonyms to show.
        if (lines.size() > 1)
            ui->lbGeraetSynonyme->addItems(lines);
        auto detail = db->OpenRecordset(
            QStringLiteral("SELECT GerMerkmalD, GerMerkmalE FROM T_GERAET WHERE ID=%1").arg(id),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!detail->EOF()) {
            // The first text column has priority; the second serves only when it is empty.
            description = detail->Fields(0).Value().toString();
            if (description.isEmpty())
                description = detail->Fields(1).Value().toString();
        }
    } catch (const std::exception &) {
        // After a failed read the description is emptied, but names already collected in lines are
        // kept.
        description.clear();
    }
    LoadTextFromRecordset(nullptr, QString(), ui->tbGeraetDescription, false, description);
    // The plain text is measured after loading, so formatting does not count. A description of at
    // most one character hides the box.
    ui->tbGeraetDescription->setVisible(ui->tbGeraetDescription->toPlainText().size() > 1);
    // A utensil gone from the lexicon has nothing to show there; its link can only be removed.
    ui->cmdUtensilInfo->setEnabled(!lines.isEmpty() && bool(recipeWindowHooks().showUtensilInfo));
    // Does not depend on the lexicon, so a link can be removed even when its entry could not be
    // read.
    ui->cmdGeraetRemove->setEnabled(!m_readOnly);
}

void FrmMenuData::cmdGeraetRemove_Click()
{
    QListWidgetItem *item = ui->lbGeraet2->currentItem();
    ui->cmdGeraetRemove->setEnabled(false);
    if (!item || !item->isSelected() || m_readOnly)
        return;
    const qint32 id = idOf(item);
    ClRecipe &recipe = Recipe();
    for (qint32 i = 1; i <= recipe.ToolCount(); ++i) {
        if (recipe.ToolID(i) == id) {
            recipe.ToolDel(i);
            break;
        }
    }
    // Deleting the row can select a neighbour and so run lbGeraet2_Click, which enables the
    // button. That is why it is disabled once more after the selection is cleared.
    delete item;
    ui->lbGeraet2->clearSelection();
    ui->cmdGeraetRemove->setEnabled(false);
    SaveEnabled();
}

void FrmMenuData::cmdUtensilInfo_Click()
{
    const auto &show = recipeWindowHooks().showUtensilInfo;
    // A tag that was never set converts to 0, and then nothing is opened.
    const qint32 id = ui->cmdUtensilInfo->property("tag").toString().toInt();
    if (show && id > 0) {
        // Set before the call, so the flag already holds while the hook is running.
        m_lexikonEditOpen = true;
        show(id, this);
    }
}

} // namespace editor::ui
