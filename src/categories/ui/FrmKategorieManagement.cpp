#include "categories/ui/FrmKategorieManagement.h"

#include "categories/CategoryAdmin.h"
#include "categories/CategoryDb.h"
#include "categories/ClCategory.h"
#include "categories/clBook.h"
#include "categories/ui/CategoryWindows.h"
#include "categories/ui/FrmCatSelect.h"
#include "categories/ui/FrmKategorieHierarchie.h"
#include "categories/ui/FrmKategorieManagementNeu.h"
#include "categories/ui/WindowSupport.h"
#include "common/DataChanges.h"
#include "common/ErrorHandler.h"
#include "common/FillSink.h"
#include "common/IdLists.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/WriteOutcome.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/RecipeWindows.h"
#include "common/ui/ScrollableContent.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmCatSelect.h"
#include "ui_FrmKategorieManagement.h"
#include "ui_FrmKategorieManagementNeu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QSet>
#include <QTimer>

namespace categories::ui {

namespace {

const QString kPlacementKey = QStringLiteral("FrmKategorieManagement");
const QString kCrLf = QStringLiteral("\r\n");

// Sets a box without running the rule of that box.
void setBox(QAbstractButton *box, bool checked)
{
    const QSignalBlocker block(box);
    box->setChecked(checked);
}

// The categories the manager's filters and chosen level let through.
ClCategory::ListFilter managerFilter(
    const ::Ui::FrmKategorieManagement &ui, const QTreeWidgetItem *typeNode)
{
    ClCategory::ListFilter filter;
    filter.country = ui.chkLaender->isChecked() ? -1 : 0;
    filter.type = KeyId(fill::TreeWidgetSink::keyOf(typeNode));
    filter.activatedOnly = ui.chkEnabled->isChecked();
    filter.primaryOnly = ui.chkPrimary->isChecked();
    filter.weeklyPlanOnly = ui.chkWPOnly->isChecked();
    filter.usedOnly = ui.chkBenutzt->isChecked();
    filter.cookbookID
        = ui.lbKochbuch->currentIndex() > 0 ? ui.lbKochbuch->currentData().toInt() : 0;
    return filter;
}

} // namespace

FrmKategorieManagement::FrmKategorieManagement(QWidget *parent, dao::Database *db)
    : QWidget(parent, Qt::Window)
    , ui(std::make_unique<::Ui::FrmKategorieManagement>())
    , m_db(db)
{
    ui->setupUi(this);
    setMinimumWidth(TwipsToPixels(11595));

    // Filters: a change, by the user or by the window's own interlocks, refreshes.
    connect(
        ui->chkBenutzt, &QCheckBox::toggled, this, &FrmKategorieManagement::RefreshCategoryList);
    connect(
        ui->chkEnabled, &QCheckBox::toggled, this, &FrmKategorieManagement::RefreshCategoryList);
    connect(ui->chkWPOnly, &QCheckBox::toggled, this, &FrmKategorieManagement::RefreshCategoryList);
    connect(ui->chkPrimary, &QCheckBox::toggled, this, &FrmKategorieManagement::chkPrimary_Click);
    connect(ui->chkLaender, &QCheckBox::toggled, this, &FrmKategorieManagement::chkLaender_Click);
    connect(ui->lbKochbuch, &QComboBox::currentIndexChanged, this,
        &FrmKategorieManagement::RefreshCategoryList);
    connect(ui->lbImportSource, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem *node) { lbImportSource_NodeClick(node); });
    connect(
        ui->chkBuchliste, &QCheckBox::toggled, this, &FrmKategorieManagement::chkBuchliste_Click);
    connect(ui->lbCat, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        if (!m_refreshing && node && node != m_node)
            lbCat_NodeClick(node);
    });
    connect(ui->lbCat, &QTreeWidget::itemClicked, this, [this] { m_levelGuard = false; });
    connect(ui->lbCat, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_node)
            cmdEdit_Click();
    });
    ui->lbCat->installEventFilter(this);

    // Properties: only the user's clicks run a rule.
    connect(ui->chkTagesteller, &QCheckBox::clicked, this,
        &FrmKategorieManagement::chkTagesteller_Click);
    connect(ui->chkWochenplanRepeat, &QCheckBox::clicked, this,
        &FrmKategorieManagement::chkWochenplanRepeat_Click);
    connect(ui->lbWochenplanEbene, &QListWidget::itemSelectionChanged, this,
        &FrmKategorieManagement::lbWochenplanEbene_Click);
    connect(ui->tbWochenplanRepeat, &QLineEdit::editingFinished, this,
        &FrmKategorieManagement::tbWochenplanRepeat_LostFocus);
    connect(ui->chkEditEnabled, &QCheckBox::clicked, this,
        &FrmKategorieManagement::chkEditEnabled_Click);
    connect(ui->chkHerkunft, &QCheckBox::clicked, this, &FrmKategorieManagement::chkHerkunft_Click);

    connect(ui->cmdOK, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->cmdNeu, &QPushButton::clicked, this, &FrmKategorieManagement::cmdNeu_Click);
    connect(ui->cmdEdit, &QPushButton::clicked, this, &FrmKategorieManagement::cmdEdit_Click);
    connect(ui->cmdDel, &QPushButton::clicked, this, &FrmKategorieManagement::cmdDel_Click);
    connect(
        ui->cmdZusammen, &QPushButton::clicked, this, &FrmKategorieManagement::cmdZusammen_Click);
    connect(ui->cmdHierarchie, &QPushButton::clicked, this,
        &FrmKategorieManagement::cmdHierarchie_Click);
    connect(
        ui->cmdCatLevel, &QPushButton::clicked, this, &FrmKategorieManagement::cmdCatLevel_Click);
    connect(ui->cmdShowRecipes, &QPushButton::clicked, this,
        &FrmKategorieManagement::cmdShowRecipes_Click);
    connect(ui->cmdSelAll_0, &QPushButton::clicked, this, [this] { cmdSelAll_Click(0); });
    connect(ui->cmdSelAll_1, &QPushButton::clicked, this, [this] { cmdSelAll_Click(1); });

    // Opening: no refresh until every state is set.
    m_refreshing = true;
    TranslateForm(this);
    FitToScreen(this);
    CenterForm(this);
    QString key = kPlacementKey;
    RestoreFormPosition(this, key);
    for (const WeeklyPlanLevel &level : WeeklyPlanLevels(DatabaseOrWork(m_db))) {
        auto *item = new QListWidgetItem(level.name);
        item->setData(Qt::UserRole, level.number - 1);
        ui->lbWochenplanEbene->addItem(item);
    }
    {
        fill::TreeWidgetSink sink(ui->lbImportSource);
        newCategory()->FillCatLevel(sink, true);
    }
    fillBooks();
    EnableWholeFrame(ui->FrameProperty, writable());
    EnableWholeFrame(ui->FrameWochenplan, false);
    ui->chkLaender->setEnabled(!ui->chkPrimary->isChecked());
    m_refreshing = false;
    RefreshCategoryList();
    // Categories and cookbooks made or changed elsewhere are listed at once; the chosen
    // category and cookbook filter stay.
    connect(&DataChanges::instance(), &DataChanges::changed, this,
        &FrmKategorieManagement::listsChanged);
}

FrmKategorieManagement::~FrmKategorieManagement() = default;

void FrmKategorieManagement::fillBooks()
{
    clBook books;
    if (m_db)
        books.SetDB(*m_db);
    fill::ListWidgetSink bookList(ui->lbBuch);
    books.GetBooklist2List(bookList, true);
    ui->lbBuch->clearSelection();
    // The chosen cookbook filter stays chosen (GetBooklist2List keeps it).
    const QSignalBlocker block(ui->lbKochbuch);
    fill::ComboBoxSink bookChoice(ui->lbKochbuch);
    books.GetBooklist2List(bookChoice, false);
    if (ui->lbKochbuch->count() > 0 && ui->lbKochbuch->currentIndex() < 0)
        ui->lbKochbuch->setCurrentIndex(0);
}

void FrmKategorieManagement::listsChanged(ListedData what)
{
    if (what != ListedData::Categories && what != ListedData::Cookbooks)
        return;
    // Refilling while a refresh, a click or a dialog of a command lets events run would take
    // the tree's items from under them: it waits until they are done.
    if (m_refreshing || m_showingNode || QApplication::activeModalWidget()) {
        QTimer::singleShot(100, this, [this, what] { listsChanged(what); });
        return;
    }
    try {
        if (what == ListedData::Cookbooks) {
            fillBooks();
            if (m_cat && m_cat->id() != 0 && ui->chkBuchliste->isChecked())
                markCookbooks();
        }
        refillTree();
    } catch (const std::exception &e) {
        reportError(e);
    }
}

dao::Database &FrmKategorieManagement::db() const
{
    return DatabaseOrWork(m_db);
}

bool FrmKategorieManagement::writable() const
{
    return db().Updatable();
}

std::unique_ptr<ClCategory> FrmKategorieManagement::newCategory() const
{
    auto cat = std::make_unique<ClCategory>();
    if (m_db)
        cat->SetDB(*m_db);
    return cat;
}

bool FrmKategorieManagement::mayChange()
{
    return MayChangeOrSay(false, db());
}

void FrmKategorieManagement::reportError(const std::exception &e)
{
    ShowStatus(-1, -1, QString());
    HandleError(e, false, objectName());
}

void FrmKategorieManagement::reportRemovalFailure(const std::exception &e,
    const WriteOutcome &outcome, const QString &notDone, const QString &notKnown, qint32 id)
{
    ShowStatus(-1, -1, QString());
    interaction::MsgBox(outcome.text(e, notDone, notKnown), interaction::vbCritical);
    if (outcome.notKnown() || !outcome.mayHaveChanged())
        return;
    NoteDataChange();
    bool stored = true;
    try {
        stored = newCategory()->LoadByID(id);
    } catch (const std::exception &) {
    }
    if (!stored) {
        RemoveCategoryNode(id);
        ui->lblCatCnt->setText(QString::number(CategoryNodeCount()));
    }
}

qint32 FrmKategorieManagement::CategoryNodeCount() const
{
    qint32 n = 0;
    for (QTreeWidgetItemIterator it(ui->lbCat); *it; ++it)
        ++n;
    return n;
}

// ---- Filters and the tree ----

void FrmKategorieManagement::chkPrimary_Click()
{
    ui->chkLaender->setEnabled(!ui->chkPrimary->isChecked());
    if (ui->chkPrimary->isChecked() && !ui->chkBenutzt->isChecked())
        ui->chkBenutzt->setChecked(true); // its change refreshes
    else
        RefreshCategoryList();
}

void FrmKategorieManagement::chkLaender_Click()
{
    m_cat.reset();
    m_node = nullptr;
    RefreshCategoryList();
}

void FrmKategorieManagement::lbImportSource_NodeClick(QTreeWidgetItem *node)
{
    m_typeNode = node;
    RefreshCategoryList();
}

void FrmKategorieManagement::chkBuchliste_Click()
{
    ui->lbBuch->setEnabled(ui->chkBuchliste->isChecked());
    if (ui->chkBuchliste->isChecked() && m_node)
        lbCat_NodeClick(m_node);
}

void FrmKategorieManagement::RefreshCategoryList()
{
    if (m_refreshing)
        return;
    if (!m_typeNode) {
        m_typeNode = fill::TreeWidgetSink::findKey(ui->lbImportSource, QStringLiteral("T1"));
        ui->lbImportSource->setCurrentItem(m_typeNode);
    }
    if (ui->chkPrimary->isChecked() && ui->chkLaender->isChecked()) {
        ui->chkPrimary->setChecked(false);
        return;
    }
    const bool bookChosen = ui->lbKochbuch->currentIndex() > 0;
    if (bookChosen) {
        if (!ui->chkBenutzt->isChecked()) {
            ui->chkBenutzt->setEnabled(false);
            ui->chkBenutzt->setChecked(true);
            return;
        }
    } else if (!ui->chkPrimary->isChecked()) {
        ui->chkBenutzt->setEnabled(true);
    }

    m_refreshing = true;
    m_levelGuard = true;
    WaitCursor wait;
    ShowStatus(100, 0, LoadResText(2724));
    const QString typeKey = fill::TreeWidgetSink::keyOf(m_typeNode);
    ui->cmdNeu->setEnabled(typeKey == QStringLiteral("T1"));
    ui->cmdEdit->setEnabled(false);
    ui->cmdZusammen->setEnabled(false);
    ui->cmdDel->setEnabled(false);

    const QString currentKey = fill::TreeWidgetSink::keyOf(m_node);
    m_node = nullptr;
    fill::TreeWidgetSink sink(ui->lbCat);
    try {
        newCategory()->FillListbox(sink, managerFilter(*ui, m_typeNode));
    } catch (const std::exception &e) {
        reportError(e);
    }
    ui->lblCatCnt->setText(QString::number(CategoryNodeCount()));

    QTreeWidgetItem *node = currentKey.isEmpty() ? nullptr : sink.item(currentKey);
    if (!node)
        node = ui->lbCat->topLevelItem(0);
    m_refreshing = false;
    if (node) {
        ui->lbCat->setCurrentItem(node);
        ui->lbCat->scrollToItem(node);
        lbCat_NodeClick(node);
    } else {
        EnableWholeFrame(ui->FrameProperty, false);
        EnableWholeFrame(ui->FrameEdit, false);
        m_cat.reset();
    }
    ShowStatus(-1, -1, QString());
    m_levelGuard = false;
}

void FrmKategorieManagement::refillTree()
{
    // The category shown stays the one the commands work on, and its node stays in the tree
    // until the next refresh, as the node of a category just made or changed here does, also
    // when the filters would leave it out now (an unused new category under "Nur benutzte
    // Kategorien"). Open branches stay open.
    const QString currentKey = fill::TreeWidgetSink::keyOf(m_node);
    QSet<QString> expanded;
    for (QTreeWidgetItemIterator it(ui->lbCat); *it; ++it)
        if ((*it)->isExpanded())
            expanded.insert(fill::TreeWidgetSink::keyOf(*it));
    const QScopedValueRollback refreshing(m_refreshing, true);
    fill::TreeWidgetSink sink(ui->lbCat);
    try {
        newCategory()->FillListbox(sink, managerFilter(*ui, m_typeNode));
        if (!currentKey.isEmpty() && !sink.item(currentKey) && m_cat
            && currentKey == u'N' + QString::number(m_cat->id())) {
            auto stored = newCategory();
            if (stored->LoadByID(m_cat->id())) {
                placeNode(sink, stored->id(), stored->Parent(), stored->Description());
                newCategory()->SubFillListbox_sub(sink, stored->id());
            }
        }
    } catch (const std::exception &e) {
        reportError(e);
    }
    for (QTreeWidgetItemIterator it(ui->lbCat); *it; ++it)
        if (expanded.contains(fill::TreeWidgetSink::keyOf(*it)))
            (*it)->setExpanded(true);
    m_node = currentKey.isEmpty() ? nullptr : sink.item(currentKey);
    if (m_node) {
        ui->lbCat->setCurrentItem(m_node);
        ui->lbCat->scrollToItem(m_node);
    }
    ui->lblCatCnt->setText(QString::number(CategoryNodeCount()));
}

void FrmKategorieManagement::markCookbooks()
{
    ui->lbBuch->clearSelection();
    QString list = m_cat->GetCookbookIDList();
    while (!list.isEmpty()) {
        const qint32 bookID = GetToken(list, QStringLiteral(",")).toInt();
        for (int i = 0; i < ui->lbBuch->count(); ++i)
            if (ui->lbBuch->item(i)->data(Qt::UserRole).toInt() == bookID) {
                ui->lbBuch->item(i)->setSelected(true);
                break;
            }
    }
}

void FrmKategorieManagement::lbCat_NodeClick(QTreeWidgetItem *node)
{
    const ReentryGuard showing(m_showingNode);
    ui->lblCatNum->clear();
    m_node = node;
    if (!node)
        return;
    const qint32 id = KeyId(fill::TreeWidgetSink::keyOf(node));
    m_cat.reset(); // a pending change is saved on release
    m_cat = newCategory();
    bool found = false;
    try {
        found = m_cat->LoadByID(id);
    } catch (const std::exception &e) {
        reportError(e);
    }
    if (!found) {
        EnableWholeFrame(ui->FrameEdit, false);
        EnableWholeFrame(ui->FrameProperty, false);
        EnableWholeFrame(ui->FrameWochenplan, false);
        m_cat->LoadByID(0);
    }
    ui->lblCatNum->setText(u'#' + QString::number(id));
    setBox(ui->chkHerkunft, m_cat->IsCountry());
    setBox(ui->chkEditEnabled, m_cat->IsEdit());
    setBox(ui->chkTagesteller, m_cat->wplevel() != 0);
    m_levelGuard = true;
    {
        // Each item stands for the bit of its level number, whatever its position.
        const QSignalBlocker block(ui->lbWochenplanEbene);
        for (int i = 0; i < ui->lbWochenplanEbene->count(); ++i) {
            QListWidgetItem *item = ui->lbWochenplanEbene->item(i);
            item->setSelected((m_cat->wplevel() & (1 << item->data(Qt::UserRole).toInt())) != 0);
        }
        ui->lbWochenplanEbene->setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);
    }
    m_levelGuard = false;
    if (m_cat->id() == 0)
        return;

    ui->chkBuchliste->setEnabled(true);
    ui->lbBuch->setEnabled(ui->chkBuchliste->isChecked());
    WaitCursor wait;
    ui->lblImportSource->clear();
    showUsage();
    if (ui->chkBuchliste->isChecked()) {
        ui->lbBuch->clearSelection();
        ShowStatus(3, 2, LoadResText(2758));
        markCookbooks();
    }
    setBox(ui->chkHerkunft, m_cat->IsCountry());
    setBox(ui->chkEditEnabled, m_cat->IsEdit() && m_cat->TypeID() == 1);

    const bool w = writable();
    EnableWholeFrame(ui->FrameEdit, w);
    EnableWholeFrame(ui->FrameProperty, w);
    if (m_cat->Parent() == 0) {
        EnableWholeFrame(ui->FrameWochenplan, w && m_cat->TypeID() == 1);
    } else {
        for (QWidget *c :
            {static_cast<QWidget *>(ui->cmdZusammen), static_cast<QWidget *>(ui->chkHerkunft),
                static_cast<QWidget *>(ui->cmdSelAll_0), static_cast<QWidget *>(ui->cmdSelAll_1),
                static_cast<QWidget *>(ui->cmdHierarchie)})
            c->setEnabled(false);
        EnableWholeFrame(ui->FrameWochenplan, false);
    }
    if (ui->chkHerkunft->isChecked())
        ui->chkEditEnabled->setEnabled(false);
    if (ui->FrameWochenplan->isEnabled())
        applyWeeklyPlanRule();
    if (node->childCount() > 0)
        ui->cmdDel->setEnabled(false);
    setBox(ui->chkWochenplanRepeat, m_cat->WPRepeat() != 0);
    ui->tbWochenplanRepeat->setText(QString::number(m_cat->WPRepeat()));
    if (ui->FrameWochenplan->isEnabled())
        applyWeeklyPlanRule();
    ui->lblImportSource->setText(QStringLiteral("Ebene: ") + m_cat->TypeIDText());
    ShowStatus(-1, -1, QString());
}

void FrmKategorieManagement::RemoveCategoryNode(qint32 id)
{
    QTreeWidgetItem *next = nullptr;
    if (m_node) {
        QTreeWidgetItem *parent = m_node->parent();
        const int at
            = parent ? parent->indexOfChild(m_node) : ui->lbCat->indexOfTopLevelItem(m_node);
        const int count = parent ? parent->childCount() : ui->lbCat->topLevelItemCount();
        const auto sibling
            = [&](int i) { return parent ? parent->child(i) : ui->lbCat->topLevelItem(i); };
        if (at + 1 < count)
            next = sibling(at + 1);
        else if (at > 0)
            next = sibling(at - 1);
    }
    QTreeWidgetItem *gone = fill::TreeWidgetSink::findKey(ui->lbCat, u'N' + QString::number(id));
    if (next == gone)
        next = nullptr;
    {
        const QSignalBlocker block(ui->lbCat);
        delete gone;
    }
    if (m_cat && m_cat->id() == id) {
        EnableWholeFrame(ui->FrameEdit, false);
        EnableWholeFrame(ui->FrameProperty, false);
        m_cat->CancelChange();
    }
    m_node = nullptr;
    if (next) {
        {
            const QSignalBlocker block(ui->lbCat);
            ui->lbCat->setCurrentItem(next);
        }
        ui->lbCat->scrollToItem(next);
        lbCat_NodeClick(next);
    }
}

// ---- Properties ----

void FrmKategorieManagement::applyWeeklyPlanRule()
{
    ui->lbWochenplanEbene->setEnabled(ui->chkTagesteller->isChecked());
    ui->chkWochenplanRepeat->setEnabled(
        ui->lbWochenplanEbene->isEnabled() && m_cat && m_cat->Parent() <= 0);
    ui->tbWochenplanRepeat->setEnabled(
        ui->chkWochenplanRepeat->isEnabled() && ui->chkWochenplanRepeat->isChecked());
}

void FrmKategorieManagement::chkTagesteller_Click()
{
    applyWeeklyPlanRule();
}

void FrmKategorieManagement::chkWochenplanRepeat_Click()
{
    ui->tbWochenplanRepeat->setEnabled(
        ui->chkWochenplanRepeat->isEnabled() && ui->chkWochenplanRepeat->isChecked());
}

void FrmKategorieManagement::lbWochenplanEbene_Click()
{
    if (m_levelGuard || !m_cat || m_cat->id() == 0)
        return;
    qint32 mask = 0;
    for (QListWidgetItem *item : ui->lbWochenplanEbene->selectedItems())
        mask |= 1 << item->data(Qt::UserRole).toInt();
    if (mask == m_cat->wplevel())
        return;
    if (!mayChange())
        return;
    m_cat->setWplevel(mask);
    try {
        m_cat->Save();
    } catch (const std::exception &e) {
        reportError(e);
    }
}

void FrmKategorieManagement::tbWochenplanRepeat_LostFocus()
{
    if (!m_cat || m_cat->id() == 0 || !ui->tbWochenplanRepeat->isEnabled())
        return;
    bool ok = false;
    const qint16 weeks = ParseRepeatWeeks(ui->tbWochenplanRepeat->text(), &ok);
    if (!ok) {
        interaction::MsgBox(
            QStringLiteral("Das Wiederholungsintervall muss zwischen 0 und 32767 Wochen liegen."),
            interaction::vbExclamation);
        ui->tbWochenplanRepeat->setText(QString::number(m_cat->WPRepeat()));
        return;
    }
    if (weeks != m_cat->WPRepeat()) {
        if (!mayChange())
            return;
        m_cat->setWPRepeat(weeks);
        try {
            m_cat->Save();
        } catch (const std::exception &e) {
            reportError(e);
        }
    }
    ui->tbWochenplanRepeat->setText(QString::number(m_cat->WPRepeat()));
    setBox(ui->chkWochenplanRepeat, m_cat->WPRepeat() > 0);
}

void FrmKategorieManagement::chkEditEnabled_Click()
{
    if (!ui->FrameProperty->isEnabled() || !m_cat || m_cat->id() == 0)
        return;
    if (!writable() || !(ui->chkEditEnabled->isChecked() || m_cat->IsEdit()))
        return;
    if (!mayChange()) {
        setBox(ui->chkEditEnabled, m_cat->IsEdit());
        return;
    }
    try {
        if (ui->chkEditEnabled->isChecked() && m_cat->TypeID() != 1) {
            const auto answer = interaction::MsgBox(
                QStringLiteral(
                    "Nur \"eigene\" Kategorien können zur Erfassung aktiviert werden. Die "
                    "Kategorie wird nun in die Hierarchie \"<Eigene>\" verschoben."),
                interaction::vbOKCancel, QStringLiteral("Kategorie: ") + m_cat->Description());
            if (answer == interaction::vbOK) {
                m_cat->setTypeID(1);
                if (m_node) {
                    const QSignalBlocker block(ui->lbCat);
                    delete m_node;
                    m_node = nullptr;
                }
            } else {
                // Cancel changes nothing: the box shows the stored state again.
                setBox(ui->chkEditEnabled, m_cat->IsEdit() && m_cat->TypeID() == 1);
                return;
            }
        }
        m_cat->setIsEdit(ui->chkEditEnabled->isChecked());
        m_cat->Save();
        NoteDataChange();
    } catch (const std::exception &e) {
        reportError(e);
    }
    if (QTreeWidgetItem *node = ui->lbCat->currentItem())
        lbCat_NodeClick(node);
}

void FrmKategorieManagement::chkHerkunft_Click()
{
    ui->chkEditEnabled->setEnabled(!ui->chkHerkunft->isChecked());
    if (!ui->FrameProperty->isEnabled() || !m_cat || m_cat->id() == 0)
        return;
    if (!mayChange()) {
        setBox(ui->chkHerkunft, m_cat->IsCountry());
        return;
    }
    const QString name = m_cat->Description();
    if (ui->chkHerkunft->isChecked()) {
        if (interaction::MsgBox(LoadResText(2726) + name + LoadResText(2727), interaction::vbYesNo,
                QStringLiteral("Herkunftsanpassung"))
            != interaction::vbYes) {
            setBox(ui->chkHerkunft, false);
            ui->chkEditEnabled->setEnabled(true);
            return;
        }
        qint32 n = 0;
        try {
            n = m_cat->ChangeToCountryFailCount();
        } catch (const std::exception &e) {
            reportError(e);
            setBox(ui->chkHerkunft, false);
            return;
        }
        auto answer = interaction::vbYes;
        if (n > 0) {
            answer = interaction::MsgBox(LoadResText(2728) + QString::number(n) + LoadResText(2729)
                    + kCrLf + kCrLf + LoadResText(2730) + kCrLf + kCrLf + LoadResText(2731),
                interaction::vbYesNoCancel | interaction::vbQuestion);
            if (answer == interaction::vbCancel) {
                setBox(ui->chkHerkunft, false);
                ui->chkEditEnabled->setEnabled(true);
                return;
            }
        }
        m_cat->ChangeToCountryMode = qint16(answer);
    } else if (interaction::MsgBox(LoadResText(2736) + name + LoadResText(2737),
                   interaction::vbYesNo, QStringLiteral("Herkunftsanpassung"))
        != interaction::vbYes) {
        // No: the country and its activation stay as they are.
        setBox(ui->chkHerkunft, true);
        ui->chkEditEnabled->setEnabled(false);
        return;
    }
    {
        WaitCursor wait;
        try {
            m_cat->SetCountry(ui->chkHerkunft->isChecked());
            if (m_cat->IsCountry() != ui->chkHerkunft->isChecked())
                setBox(ui->chkHerkunft, m_cat->IsCountry());
            else
                m_cat->Save();
        } catch (const std::exception &e) {
            // The conversion was rolled back: the box shows the stored state again.
            reportError(e);
            m_cat->CancelChange();
            m_cat->LoadByID(m_cat->id());
            setBox(ui->chkHerkunft, m_cat->IsCountry());
            return;
        }
    }
    NoteDataChange();
    if (ui->chkEditEnabled->isChecked()) {
        setBox(ui->chkEditEnabled, false);
        const bool frame = ui->FrameProperty->isEnabled();
        if (frame && m_cat->IsEdit() && writable()) {
            m_cat->setIsEdit(false);
            try {
                m_cat->Save();
            } catch (const std::exception &e) {
                reportError(e);
            }
        }
    }
    showUsage();
}

// ---- Commands ----

QTreeWidgetItem *FrmKategorieManagement::placeNode(
    fill::TreeWidgetSink &sink, qint32 id, qint32 parent, const QString &text)
{
    const QString key = u'N' + QString::number(id);
    if (!sink.addNode(parent == 0 ? QString() : u'N' + QString::number(parent), key, text))
        sink.addNode(QString(), key, text); // the parent is not listed: show it at the top
    sink.setSorted(key);
    return sink.item(key);
}

void FrmKategorieManagement::addCategoryNode(qint32 id, qint32 parent, const QString &text)
{
    fill::TreeWidgetSink sink(ui->lbCat, true);
    QTreeWidgetItem *node = placeNode(sink, id, parent, text);
    {
        const QSignalBlocker block(ui->lbCat);
        ui->lbCat->setCurrentItem(node);
    }
    ui->lbCat->scrollToItem(node);
    lbCat_NodeClick(node);
}

void FrmKategorieManagement::cmdNeu_Click()
{
    if (!mayChange())
        return;
    const qint32 type = KeyId(fill::TreeWidgetSink::keyOf(m_typeNode));
    FrmKategorieManagementNeu dialog(this, m_db);
    dialog.ui->chkAktviert->setEnabled(type == 1);
    dialog.ui->chkParent->setEnabled(type == 1);
    if (type == 1)
        dialog.ui->chkAktviert->setChecked(true);
    dialog.LoadCatTree(ui->lbCat, m_cat ? m_cat->id() : 0, -1);
    dialog.exec();
    const QString name = dialog.Name();
    if (name.isEmpty())
        return;
    // One transaction, so a COMMIT whose answer is lost can be settled before anything is
    // stored again: a repeated click never makes the category twice.
    const WriteOutcome outcome(db());
    try {
        dao::Transaction transaction(db());
        m_cat = newCategory();
        m_cat->setDescription(name);
        m_cat->setIsCountry(false);
        m_cat->setIsEdit(dialog.Activated());
        m_cat->setTypeID(type);
        m_cat->setParent(dialog.ChosenParent());
        m_cat->Save();
        transaction.Commit();
    } catch (const std::exception &e) {
        ShowStatus(-1, -1, QString());
        interaction::MsgBox(
            outcome.text(e, QStringLiteral("Die Kategorie \"%1\" wurde nicht angelegt.").arg(name),
                QStringLiteral("Ob die Kategorie \"%1\" angelegt wurde, ist nicht bekannt.")
                    .arg(name)),
            interaction::vbCritical);
        if (outcome.mayHaveChanged())
            NoteDataChange();
        if (m_cat)
            m_cat->CancelChange();
        m_cat.reset();
        return;
    }
    addCategoryNode(m_cat->id(), m_cat->Parent(), m_cat->Description());
    NoteDataChange();
    ui->lblCatCnt->setText(QString::number(CategoryNodeCount()));
}

void FrmKategorieManagement::cmdEdit_Click()
{
    if (!m_cat || m_cat->id() == 0 || !m_node || !mayChange())
        return;
    const qint32 oldParent = m_cat->Parent();
    const QString oldName = m_cat->Description();
    FrmKategorieManagementNeu dialog(this, m_db);
    dialog.LoadCat(ui->lbCat, *m_cat);
    dialog.exec();
    if (dialog.Name().isEmpty())
        return;
    const qint32 id = m_cat->id();
    // While an earlier write's outcome is not known, OK writes even an unchanged category: the
    // write learns how the earlier one went and tells it.
    if (db().CommitInDoubt())
        m_cat->MarkChanged();
    // One transaction, so a COMMIT whose answer is lost is settled before anything is stored
    // again.
    const WriteOutcome outcome(db());
    try {
        dao::Transaction transaction(db());
        m_cat->Save();
        transaction.Commit();
    } catch (const std::exception &e) {
        ShowStatus(-1, -1, QString());
        interaction::MsgBox(
            outcome.text(e,
                QStringLiteral("Die Kategorie \"%1\" wurde nicht geändert.").arg(oldName),
                QStringLiteral("Ob die Kategorie \"%1\" geändert wurde, ist nicht bekannt.")
                    .arg(oldName)),
            interaction::vbCritical);
        // The category shows what is stored; while that cannot be read, nothing is shown, so
        // no other command writes the edit along.
        m_cat->CancelChange();
        bool reloaded = false;
        try {
            reloaded = m_cat->LoadByID(id);
        } catch (const std::exception &) {
        }
        if (!reloaded) {
            m_cat = newCategory();
            m_node = nullptr;
            {
                const QSignalBlocker block(ui->lbCat);
                ui->lbCat->setCurrentItem(nullptr); // a click on it loads it again
            }
            EnableWholeFrame(ui->FrameEdit, false);
            EnableWholeFrame(ui->FrameProperty, false);
            EnableWholeFrame(ui->FrameWochenplan, false);
        } else if (m_node && m_node->text(0) != m_cat->Description()) {
            m_node->setText(0, m_cat->Description());
        }
        if (outcome.mayHaveChanged())
            NoteDataChange();
        return;
    }
    if (m_cat->Parent() == oldParent) {
        m_node->setText(0, m_cat->Description());
    } else {
        {
            const QSignalBlocker block(ui->lbCat);
            delete m_node;
            m_node = nullptr;
        }
        fill::TreeWidgetSink sink(ui->lbCat, true);
        m_node = placeNode(sink, id, m_cat->Parent(), m_cat->Description());
        newCategory()->SubFillListbox_sub(sink, id);
        const QSignalBlocker block(ui->lbCat);
        ui->lbCat->setCurrentItem(m_node);
        ui->lbCat->scrollToItem(m_node);
    }
    if (dialog.ui->chkAktviert->isChecked() != ui->chkEditEnabled->isChecked()) {
        setBox(ui->chkEditEnabled, dialog.ui->chkAktviert->isChecked());
        chkEditEnabled_Click();
    }
    NoteDataChange();
    if (m_node)
        lbCat_NodeClick(m_node);
}

void FrmKategorieManagement::showUsage()
{
    // A category only books use must not look unused.
    QString text = QString::number(m_cat->UsageCount()) + LoadResText(2757);
    if (const qint32 sources = m_cat->SourceUsageCount(); sources > 0)
        text += QStringLiteral(", %1 x in Literatur").arg(sources);
    ui->lblAnzahl->setText(text);
}

void FrmKategorieManagement::cmdDel_Click()
{
    if (!m_cat || m_cat->id() == 0 || !mayChange())
        return;
    QString question = LoadResText(2738) + m_cat->Description() + LoadResText(2739);
    // The books lose the category as well: the user is told before, not after.
    if (const qint32 sources = m_cat->SourceUsageCount(); sources > 0)
        question += QStringLiteral("\n\nSie wird auch aus %1 entfernt.")
                        .arg(sources == 1 ? QStringLiteral("einem Literatureintrag")
                                          : QStringLiteral("%1 Literatureinträgen").arg(sources));
    if (interaction::MsgBox(question, interaction::vbYesNo | interaction::vbDefaultButton2,
            QStringLiteral("Kategorie löschen"))
        == interaction::vbYes) {
        const qint32 id = m_cat->id();
        const QString name = m_cat->Description();
        const WriteOutcome outcome(db());
        try {
            const WaitCursor wait; // gone before a message
            interaction::DoEvents();
            m_cat->Delete();
        } catch (const std::exception &e) {
            reportRemovalFailure(e, outcome,
                QStringLiteral("Die Kategorie \"%1\" wurde nicht gelöscht.").arg(name),
                QStringLiteral("Ob die Kategorie \"%1\" gelöscht wurde, ist nicht bekannt.")
                    .arg(name),
                id);
            return;
        }
        RemoveCategoryNode(m_cat ? m_cat->id() : 0);
        ui->lblCatCnt->setText(QString::number(CategoryNodeCount()));
    }
    NoteDataChange();
}

void FrmKategorieManagement::cmdZusammen_Click()
{
    if (!m_cat || m_cat->id() == 0 || !mayChange())
        return;
    FrmCatSelect dialog(this);
    {
        WaitCursor wait;
        interaction::DoEvents();
        fill::ListWidgetSink sink(dialog.ui->lbKategorie);
        ClCategory::ListFilter filter;
        filter.country = 1;
        filter.excludedID = -1;
        filter.type = 1;
        filter.subLevels = true;
        m_cat->FillListbox(sink, filter);
        dialog.setWindowTitle(LoadResText(2747) + m_cat->Description());
        dialog.PresetText = m_cat->Description();
    }
    dialog.exec();
    const qint32 targetID = dialog.SelectedID;
    if (targetID > 0) {
        auto target = newCategory();
        if (target->LoadByID(targetID)) {
            const QString name = m_cat->Description();
            const bool country = m_cat->IsCountry();
            const QString question = country ? LoadResText(2748) + name + LoadResText(2749)
                    + target->Description() + LoadResText(2750)
                                             : LoadResText(2752) + name + LoadResText(2749)
                    + target->Description() + LoadResText(2750);
            if (interaction::MsgBox(question, interaction::vbYesNo) == interaction::vbYes) {
                ShowStatus(0, 0, LoadResText(country ? 2751 : 2755));
                const qint32 sourceID = m_cat->id();
                const WriteOutcome outcome(db());
                try {
                    const WaitCursor wait; // gone before a message
                    target->Merge(sourceID);
                    RemoveCategoryNode(sourceID);
                } catch (const std::exception &e) {
                    reportRemovalFailure(e, outcome,
                        QStringLiteral("Die Kategorie \"%1\" wurde nicht mit \"%2\" "
                                       "zusammengeführt.")
                            .arg(name, target->Description()),
                        QStringLiteral("Ob die Kategorie \"%1\" mit \"%2\" zusammengeführt "
                                       "wurde, ist nicht bekannt.")
                            .arg(name, target->Description()),
                        sourceID);
                }
            }
            ShowStatus(-1, -1, QString());
            NoteDataChange();
        }
    }
    ui->lblCatCnt->setText(QString::number(CategoryNodeCount()));
}

void FrmKategorieManagement::cmdHierarchie_Click()
{
    if (!m_cat || m_cat->id() == 0 || !m_node || !mayChange())
        return;
    const QString currentKey = fill::TreeWidgetSink::keyOf(m_typeNode);
    QString key;
    if (windowHooks().pickTypeLevel) {
        key = windowHooks().pickTypeLevel(this, currentKey);
    } else {
        // Without the lexicon's level picker the pick-one dialog offers the levels.
        FrmCatSelect dialog(this);
        fill::MemoryTreeSink levels;
        newCategory()->FillCatLevel(levels, true);
        for (const auto &node : levels.nodes)
            dialog.AddEntry(node.text, KeyId(node.key));
        dialog.setWindowTitle(LoadResText(1853));
        if (m_typeNode)
            dialog.PresetText = m_typeNode->text(0);
        dialog.exec();
        if (dialog.SelectedID >= 0)
            key = u'T' + QString::number(dialog.SelectedID);
    }
    if (key.isEmpty())
        return;
    try {
        m_cat->setTypeID(KeyId(key));
        m_cat->Save();
    } catch (const std::exception &e) {
        reportError(e);
        return;
    }
    QTreeWidgetItem *parent = m_node->parent();
    const QString nodeKey = fill::TreeWidgetSink::keyOf(m_node);
    const QString text = m_node->text(0);
    {
        const QSignalBlocker block(ui->lbCat);
        delete m_node;
        m_node = nullptr;
    }
    fill::TreeWidgetSink sink(ui->lbCat, true);
    sink.addNode(fill::TreeWidgetSink::keyOf(parent), nodeKey, text);
    QTreeWidgetItem *node = sink.item(nodeKey);
    {
        const QSignalBlocker block(ui->lbCat);
        ui->lbCat->setCurrentItem(node);
    }
    lbCat_NodeClick(node);
    ui->lbCat->scrollToItem(node);
}

void FrmKategorieManagement::cmdCatLevel_Click()
{
    FrmKategorieHierarchie editor(this, m_db);
    editor.SetMode(0);
    editor.exec();
    if (editor.IsChanged) {
        EnableWholeFrame(ui->FrameEdit, false);
        ui->cmdNeu->setEnabled(false);
    }
}

void FrmKategorieManagement::cmdShowRecipes_Click()
{
    if (!m_cat || m_cat->id() == 0 || !m_node)
        return;
    const WindowHooks &hooks = windowHooks();
    if (!hooks.findRecipes)
        return;
    qint32 n = 0;
    QString definition, idList, caption;
    {
        WaitCursor wait;
        ShowStatus(100, 0, LoadResText(2745) + m_node->text(0) + LoadResText(2746));
        definition = QStringLiteral("5,0,2,") + QString::number(m_cat->id());
        n = hooks.findRecipes(definition, &idList, &caption);
        if (n == 0) {
            definition = QStringLiteral("5,0,4,") + QString::number(m_cat->id());
            n = hooks.findRecipes(definition, &idList, &caption);
        }
        ShowStatus(-1, -1, QString());
    }
    if (n > 0) {
        // Errors of the list window are not the manager's: it stays as it is.
        try {
            bool newWindow = true;
            QWidget *list = nullptr;
            ShowRecipeList(idList, 0, caption, definition, newWindow, list);
        } catch (const std::exception &) {
        }
    }
}

void FrmKategorieManagement::cmdSelAll_Click(int index)
{
    if (!m_cat || m_cat->id() == 0 || !mayChange())
        return;
    try {
        SetBranchActivation(db(), m_cat->id(), index == 1);
    } catch (const std::exception &e) {
        reportError(e);
        return;
    }
    NoteDataChange();
    if (m_node)
        lbCat_NodeClick(m_node);
}

// ---- Keys and closing ----

bool FrmKategorieManagement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->lbCat && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_node) {
            cmdEdit_Click();
            return true;
        }
    }
    if (watched == ui->lbCat && event->type() == QEvent::KeyRelease
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F2) {
        cmdEdit_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FrmKategorieManagement::closeEvent(QCloseEvent *event)
{
    QString key = kPlacementKey;
    SaveFormPosition(this, key);
    m_cat.reset();
    if (QWidget *main = MainForm())
        main->setFocus();
    event->accept();
}

void FrmKategorieManagement::showEvent(QShowEvent *event)
{
    // A screen too small for the window (a large scale factor) leaves no control out of reach:
    // the window keeps inside the screen, its frame known here, and its content scrolls.
    ScrollDialogToFitScreen(this);
    QWidget::showEvent(event);
}

void FrmKategorieManagement::keyPressEvent(QKeyEvent *event)
{
    if (!HelpKey(event, 521) && !EscapeCloses(event, this))
        QWidget::keyPressEvent(event);
}

} // namespace categories::ui
