#include "shopping/ui/FrmEinkaufsliste.h"

#include "addresses/ClAddress.h"
#include "common/DataChanges.h"
#include "common/ErrorHandler.h"
#include "common/ProgramGlobals.h"
#include "common/Quantity.h"
#include "common/RecipeDrag.h"
#include "common/ResText.h"
#include "common/WriteOutcome.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/RecipeWindows.h"
#include "common/ui/ScrollableContent.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/ClFingerprint.h"
#include "database/WorkDatabase.h"
#include "editor/ui/FrmMenuData.h"
#include "editor/ui/IngredientLineEditor.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "recipes/GlobalData.h"
#include "recipes/ui/FrmSkalierungAnzahl.h"
#include "shopping/ClShoppingList.h"
#include "shopping/ShoppingOrder.h"
#include "ui_FrmEinkaufsliste.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <array>
#include <cmath>

using namespace interaction;

namespace shopping::ui {

namespace {

const QString kPositionKey = QStringLiteral("ShoppingList");

enum Column { Amount, Unit, Product, ShopRow, Category, RecipeColumn, ColumnCount };

// A yield in the user's number format ("2,5").
QString amountText(Currency value)
{
    return value.toString().replace(u'.', QLocale().decimalPoint());
}

// The small button at the right of a "Produkt" cell.
QRect buttonRect(const QRect &cell)
{
    const int side = qMin(cell.height(), 20);
    return QRect(cell.right() - side + 1, cell.top() + (cell.height() - side) / 2, side, side);
}

class ProductButtonDelegate : public QStyledItemDelegate {
public:
    ProductButtonDelegate(FrmEinkaufsliste *window, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_window(window)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (index.column() != Product)
            return;
        QStyleOptionButton button;
        button.rect = buttonRect(option.rect);
        button.text = QStringLiteral("…");
        button.state = QStyle::State_Raised;
        if (editor::ui::ingredientEditorHooks().showFoodInfo)
            button.state |= QStyle::State_Enabled;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
    }
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override
    {
        if (index.column() == Product && event->type() == QEvent::MouseButtonRelease
            && buttonRect(option.rect).contains(static_cast<QMouseEvent *>(event)->pos())) {
            m_window->GdZutat_ButtonClick(index.row() + 1);
            return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    FrmEinkaufsliste *m_window;
};

} // namespace

// The grid's rows: the lines of the open list in the order of the row index.
class ShoppingGridModel : public QAbstractTableModel {
public:
    explicit ShoppingGridModel(FrmEinkaufsliste &window)
        : QAbstractTableModel(&window)
        , m_window(window)
    {
    }
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(m_window.RowIndex().size());
    }
    int columnCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : ColumnCount;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        return LoadResText(3212 + section);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_window.RowIndex().size())
            return {};
        ClShoppingList &list = m_window.List();
        const qint32 number = m_window.RowIndex().at(index.row());
        ClIngredient *line = list.Ingred(number);
        if (!line)
            return {};
        if (role == Qt::BackgroundRole) {
            if (line->IsTrenner())
                return QColor(128, 128, 128);
            return line->IsRecipe() ? QColor(220, 220, 220) : QColor(Qt::white);
        }
        if (role == Qt::ForegroundRole)
            return line->IsTrenner() ? QColor(Qt::white) : QColor(Qt::black);
        if (role != Qt::DisplayRole)
            return {};
        const bool separator = line->IsTrenner();
        switch (index.column()) {
        case Amount:
            return separator ? QString() : FormatKitchenQuantity(line->Menge());
        case Unit:
            return separator ? QString() : line->EinheitTxt();
        case Product:
            return line->Ingredient();
        case ShopRow:
            return separator
                ? QString()
                : ShopPositionText(line->BLSid(), line->BLSCode(), m_window.ShopOrder());
        case Category:
            return separator || line->BLSid().isEmpty()
                ? QString()
                : FoodGroupText(
                    line->BLSCode(), recipes::FoodTreeList(), m_window.CategoryDetail());
        case RecipeColumn: {
            const qint32 part = list.LinePart(number);
            return part ? list.RecipeTitle(part) : QStringLiteral("Manuelle Erfassung");
        }
        default:
            return {};
        }
    }

private:
    FrmEinkaufsliste &m_window;
};

void FrmEinkaufsliste::fitNarrowRoom()
{
    // A narrow main window (a large scale factor on a small screen): the four option frames go
    // in two rows and the recipe choice narrows, so the window's buttons stay in view without
    // scrolling sideways.
    if (ui->layoutMain->totalMinimumSize().width() <= InnerWindowContentWidth(this))
        return;
    const std::array<QWidget *, 4> frames = {ui->Frame3, ui->Frame2, ui->Frame1, ui->FrameAusgabe};
    auto *rows = new QVBoxLayout();
    auto *top = new QHBoxLayout();
    auto *bottom = new QHBoxLayout();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        ui->layoutOptions->removeWidget(frames[i]);
        (i < 2 ? top : bottom)->addWidget(frames[i]);
    }
    rows->addLayout(top);
    rows->addLayout(bottom);
    ui->layoutOptions->addLayout(rows);
    ui->lbRezept->setMinimumWidth(ui->lbRezept->minimumWidth() * 3 / 4);
    ForgetCachedSizes(this);
    // The scrolled content kept the width of the frames side by side.
    ScrolledContent(this)->setMinimumSize(ui->layoutMain->totalMinimumSize());
}

std::function<bool(FrmSkalierungAnzahl &)> &FrmEinkaufsliste::amountDialogRunner()
{
    static std::function<bool(FrmSkalierungAnzahl &)> runner
        = [](FrmSkalierungAnzahl &dialog) { return dialog.exec() == QDialog::Accepted; };
    return runner;
}

FrmEinkaufsliste::FrmEinkaufsliste(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::FrmEinkaufsliste>())
    , m_list(std::make_unique<ClShoppingList>())
{
    WaitCursor wait(true);
    ui->setupUi(this);
    // Maximized on a small or scaled screen the form scrolls instead of squeezing its rows.
    MakeContentScrollable(this);
    setAttribute(Qt::WA_DeleteOnClose);
    m_model = new ShoppingGridModel(*this);
    ui->GdZutat->setModel(m_model);
    ui->GdZutat->setItemDelegate(new ProductButtonDelegate(this, ui->GdZutat));
    ui->GdZutat->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->GdZutat->verticalHeader()->setVisible(false);
    ui->GdZutat->horizontalHeader()->setStretchLastSection(true);
    ui->GdZutat->setColumnWidth(Product, 260);
    ui->GdZutat->setColumnWidth(ShopRow, 40);
    ui->GdZutat->setColumnWidth(Category, 220);
    ui->GdZutat->viewport()->setAcceptDrops(true);
    ui->GdZutat->viewport()->installEventFilter(this);
    MeTranslate();
    if (programGlobals().ShowIcons) {
        ApplyIcon(ui->cmdPrint, QStringLiteral("Drucken"), false);
        ApplyIcon(ui->cmdExport, QStringLiteral("Export"), false);
        ApplyIcon(ui->cmdExit, QStringLiteral("Exit"), false);
    }

    connect(ui->cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(ui->cmdExit, &QPushButton::clicked, this, &FrmEinkaufsliste::cmdExit_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &FrmEinkaufsliste::cmdCancel_Click);
    connect(
        ui->cmdDelSavedList, &QPushButton::clicked, this, &FrmEinkaufsliste::cmdDelSavedList_Click);
    connect(ui->lbListname, &QComboBox::activated, this, &FrmEinkaufsliste::lbListname_Click);
    connect(ui->lbRezept, &QComboBox::currentIndexChanged, this, &FrmEinkaufsliste::lbRezept_Click);
    connect(ui->cmdRezDel, &QPushButton::clicked, this, &FrmEinkaufsliste::cmdRezDel_Click);
    connect(ui->cmdRezScale, &QPushButton::clicked, this, &FrmEinkaufsliste::cmdRezScale_Click);
    connect(ui->cmdZutEdit, &QPushButton::clicked, this, &FrmEinkaufsliste::cmdZutEdit_Click);
    connect(ui->chkBLS, &QCheckBox::toggled, this, &FrmEinkaufsliste::chkBLS_Click);
    connect(ui->chkBLSDetail, &QCheckBox::toggled, this, [this] { BuildGridIndex(); });
    for (QRadioButton *option : {ui->chkGruppierung_0, ui->chkGruppierung_1, ui->optSort_0,
             ui->optSort_1, ui->optSort_2, ui->optSort_3})
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                BuildGridIndex();
        });
    connect(ui->lbShops, &QComboBox::activated, this, &FrmEinkaufsliste::lbShops_Click);
    connect(ui->cmdExport, &QPushButton::clicked, this, &FrmEinkaufsliste::cmdExport_Click);
    connect(ui->cmdImport, &QPushButton::clicked, this, &FrmEinkaufsliste::cmdImport_Click);
    connect(
        ui->cmdExportExcel, &QPushButton::clicked, this, &FrmEinkaufsliste::cmdExportExcel_Click);
    connect(ui->cmdPrint, &QPushButton::clicked, this, &FrmEinkaufsliste::cmdPrint_Click);

    ReloadLists();
    fillShops();
    fitNarrowRoom();
    // Shops made, renamed or removed elsewhere are offered at once; the chosen shop stays.
    connect(&DataChanges::instance(), &DataChanges::changed, this, [this](ListedData what) {
        if (what != ListedData::Addresses)
            return;
        fillShops();
        // The chosen shop's product order may have been edited: the list sorts by the new one.
        QString order;
        if (readShopOrder(order) && order != m_shopOrder) {
            m_shopOrder = order;
            BuildGridIndex();
        }
    });
    QString key = kPositionKey;
    RestoreFormPosition(this, key);
    ui->cmdApply->setEnabled(false);
    BuildGridIndex();
}

FrmEinkaufsliste::~FrmEinkaufsliste() = default;

bool FrmEinkaufsliste::CategoryDetail() const
{
    return ui->chkBLSDetail->isChecked();
}

void FrmEinkaufsliste::fillShops()
{
    const qint32 chosen
        = ui->lbShops->currentIndex() >= 0 ? ui->lbShops->currentData().toInt() : qint32(0);
    try {
        ClAddress shops;
        fill::ComboBoxSink sink(ui->lbShops);
        shops.FillAdresslist(ClAddress::Shops, sink, 0, true);
    } catch (const dao::Error &e) {
        WriteErrorLog(ErrorInfo {e.number(), e.description(), QStringLiteral("FrmEinkaufsliste")});
        ui->lbShops->clear();
    }
    // The chosen shop stays chosen; none chosen stays none.
    ui->lbShops->setCurrentIndex(chosen != 0 ? ui->lbShops->findData(chosen) : -1);
    const bool any = ui->lbShops->count() > 0;
    ui->optSort_3->setEnabled(any);
    ui->lbShops->setEnabled(any);
}

void FrmEinkaufsliste::MeTranslate()
{
    TranslateForm(this);
    ui->lblGridCaption->setText(LoadResText(3211));
}

void FrmEinkaufsliste::ReloadLists()
{
    ui->lbListname->clear();
    fillParts(0, -1);
    fill::ComboBoxSink lists(ui->lbListname);
    m_list->FillList(lists, 0);
    ui->cmdApply->setEnabled(false);
}

void FrmEinkaufsliste::fillParts(qint32 preselect, qint32 select)
{
    // The part chooser by position: position i is part i.
    {
        const QSignalBlocker block(ui->lbRezept);
        fill::ComboBoxSink sink(ui->lbRezept);
        m_list->FillRecipes(sink, preselect, select);
    }
    lbRezept_Click();
}

// ---- adding ----

bool FrmEinkaufsliste::AddRecipe(
    qint32 recipeId, const QString &title, Currency yield, bool noDialog)
{
    Leftover leftover;
    const bool added = addOne(recipeId, title, yield, noDialog, leftover);
    reportLeftover(leftover);
    return added;
}

qint32 FrmEinkaufsliste::AddRecipes(const QList<RecipeRequest> &recipes, bool noDialog)
{
    Leftover leftover;
    qint32 added = 0;
    for (const RecipeRequest &r : recipes) {
        if (!listFull()) {
            added += addOne(r.id, r.title, r.yield, noDialog, leftover) ? 1 : 0;
            continue;
        }
        // The list is full: the rest is named, not offered one by one.
        bool listed = false;
        for (qint32 i = 1; i <= m_list->RecipeCount() && !listed; ++i)
            listed = m_list->RecipeID(i) == r.id;
        if (listed)
            continue;
        ClRecipe recipe;
        const bool found = recipe.LoadByID(r.id, 1, true);
        recipe.SetTempOnly();
        const QString name = found ? recipe.Title() : r.title;
        if (!name.isEmpty() && !leftover.recipes.contains(name))
            leftover.recipes << name;
    }
    reportLeftover(leftover);
    return added;
}

bool FrmEinkaufsliste::listFull() const
{
    return m_list->RecipeCount() >= ClShoppingList::kMaxParts
        || m_list->IngredCount() >= ClShoppingList::kMaxLines;
}

bool FrmEinkaufsliste::addOne(
    qint32 recipeId, const QString &title, Currency yield, bool noDialog, Leftover &leftover)
{
    Q_UNUSED(title)
    for (qint32 i = 1; i <= m_list->RecipeCount(); ++i) {
        if (m_list->RecipeID(i) != recipeId)
            continue;
        // A recipe stands once. Handed in with a yield other than the one it has on the list
        // (a menu's course), the cook learns that the list kept its own.
        const Currency asked
            = yield > Currency() ? Currency(qint32(std::nearbyint(yield.toDouble()))) : Currency();
        if (noDialog && asked > Currency() && m_list->RecipeYield(i) > Currency()
            && asked != m_list->RecipeYield(i)) {
            const QString unit = m_list->RecipeUnitName(i);
            leftover.otherYield << QStringLiteral("\"%1\" für %2%3 (gewünscht: %4)")
                                       .arg(m_list->RecipeTitle(i),
                                           amountText(m_list->RecipeYield(i)),
                                           unit.isEmpty() ? QString() : u' ' + unit,
                                           amountText(asked));
        }
        return false;
    }
    ClRecipe recipe;
    if (!recipe.LoadByID(recipeId, 1, true))
        return false;
    recipe.SetTempOnly();
    if (m_list->RecipeCount() >= ClShoppingList::kMaxParts) {
        leftover.recipes << recipe.Title();
        return false;
    }
    Currency wanted = yield;
    // A recipe without a yield cannot be scaled: asking for a number would only be ignored.
    if (!noDialog && recipe.Yield() > 0) {
        FrmSkalierungAnzahl dialog(this);
        dialog.SetRecipeID(recipe);
        if (auto *temporary = dialog.findChild<QCheckBox *>(QStringLiteral("chkTemporaer"))) {
            temporary->setChecked(true);
            temporary->setEnabled(false);
        }
        // Cancel adds nothing.
        if (!amountDialogRunner()(dialog) || dialog.Cancelled)
            return false;
        wanted = dialog.GetMenge();
    }
    qint32 index = 0;
    {
        WaitCursor wait(true);
        index = m_list->RecipeAdd(recipeId, wanted, QString(), false, QString());
    }
    const ClShoppingList::Shortfall &left = m_list->LastShortfall();
    if (!left.empty()) {
        leftover.partial << recipe.Title();
        leftover.recipes << left.parts;
        leftover.lines += left.lines;
    }
    fillParts(-1, recipeId);
    ui->cmdApply->setEnabled(true);
    BuildGridIndex();
    return index > 0;
}

void FrmEinkaufsliste::reportLeftover(const Leftover &leftover)
{
    if (!leftover.otherYield.isEmpty())
        MsgBox(QStringLiteral("Schon auf der Einkaufsliste, daher nicht noch einmal "
                              "aufgenommen:\n")
                + leftover.otherYield.join(u'\n')
                + QStringLiteral("\nDie Menge eines Rezepts ändert \"Skalieren\"."),
            vbInformation);
    if (leftover.empty())
        return;
    QStringList text;
    text << QStringLiteral("Die Einkaufsliste ist voll (höchstens %1 Rezepte und %2 Zeilen).")
                .arg(ClShoppingList::kMaxParts)
                .arg(ClShoppingList::kMaxLines);
    for (const QString &title : leftover.partial)
        text << QStringLiteral("Von \"%1\" wurde nicht alles aufgenommen.").arg(title);
    if (!leftover.recipes.isEmpty())
        text << QStringLiteral("Nicht aufgenommene Rezepte: ")
                + leftover.recipes.join(QStringLiteral(", "));
    if (leftover.lines > 0)
        text << QStringLiteral("Nicht aufgenommene Zeilen: %1").arg(leftover.lines);
    MsgBox(text.join(u'\n'), vbExclamation);
}

// ---- saving and switching lists ----

QString FrmEinkaufsliste::listEntryText() const
{
    return m_list->Description() + QStringLiteral(" [")
        + ClFingerprint::GeneralDateText(m_list->Datum()) + u']';
}

bool FrmEinkaufsliste::saveList()
{
    const WriteOutcome outcome(m_list->UsedDatabase());
    try {
        return m_list->Save() > 0;
    } catch (const dao::Error &e) {
        MsgBox(outcome.text(e,
                   QStringLiteral("Die Einkaufsliste konnte nicht gespeichert werden. Die "
                                  "gespeicherte Fassung bleibt unverändert."),
                   QStringLiteral("Ob die Einkaufsliste gespeichert wurde, ist nicht bekannt.")),
            vbCritical);
        return false;
    }
}

bool FrmEinkaufsliste::cmdApply_Click()
{
    if (m_list->id() >= 1) {
        if (saveList()) {
            // The entry of this list, wherever the chooser stands now.
            for (int i = 0; i < ui->lbListname->count(); ++i)
                if (ui->lbListname->itemData(i).toInt() == m_list->id())
                    ui->lbListname->setItemText(i, listEntryText());
        }
    } else if (m_list->IsChanged()) {
        const QString name = InputBox(LoadResText(3180), LoadResText(3181));
        if (name.size() < 2)
            return false;
        m_list->setDescription(name);
        if (saveList()) {
            ui->lbListname->setEnabled(false);
            ui->lbListname->addItem(listEntryText(), m_list->id());
            ui->lbListname->setCurrentIndex(ui->lbListname->count() - 1);
            ui->lbListname->setEnabled(true);
            ui->cmdDelSavedList->setEnabled(true);
        }
    }
    ui->cmdApply->setEnabled(m_list->IsChanged());
    return !m_list->IsChanged();
}

void FrmEinkaufsliste::selectListEntry(qint32 listId)
{
    for (int i = 0; i < ui->lbListname->count(); ++i)
        if (ui->lbListname->itemData(i).toInt() == listId) {
            ui->lbListname->setCurrentIndex(i);
            return;
        }
}

void FrmEinkaufsliste::lbListname_Click()
{
    const int at = ui->lbListname->currentIndex();
    if (at < 0 || !ui->lbListname->isEnabled())
        return;
    const qint32 wanted = ui->lbListname->itemData(at).toInt();
    if (wanted == m_list->id())
        return;
    if (wanted == 0) {
        // The open list stays; only the view is drawn again.
        BuildGridIndex();
        return;
    }
    if (m_list->IsChanged()) {
        const MsgBoxResult answer
            = MsgBox(QStringLiteral("Die Einkaufsliste wurde geändert. Sollen die Änderungen vor "
                                    "dem Wechsel gespeichert werden?"),
                vbYesNoCancel | vbQuestion);
        const bool keep = answer == vbCancel || (answer == vbYes && !cmdApply_Click());
        if (keep) {
            // Without a name (or after a failed save) the open list stays open.
            selectListEntry(m_list->id() >= 1 ? m_list->id() : 0);
            return;
        }
    }
    ui->cmdDelSavedList->setEnabled(false);
    bool loaded = false;
    {
        WaitCursor wait(true);
        try {
            loaded = m_list->LoadByID(wanted);
        } catch (const dao::Error &e) {
            MsgBox(QStringLiteral("Die Einkaufsliste konnte nicht gelesen werden.\n\n")
                    + e.description(),
                vbCritical);
        }
    }
    if (!loaded) {
        selectListEntry(m_list->id() >= 1 ? m_list->id() : 0);
        return;
    }
    fillParts(-1, -1);
    ui->cmdDelSavedList->setEnabled(true);
    ui->cmdApply->setEnabled(false);
    if (!ui->chkGruppierung_1->isChecked())
        ui->chkGruppierung_1->setChecked(true); // rebuilds the grid
    else
        BuildGridIndex();
}

void FrmEinkaufsliste::cmdDelSavedList_Click()
{
    if (MsgBox(LoadResText(3182) + u'\n' + LoadResText(3183), vbYesNo | vbDefaultButton2) != vbYes)
        return;
    const qint32 id = m_list->id();
    bool deleted = false;
    const WriteOutcome outcome(m_list->UsedDatabase());
    try {
        deleted = m_list->Delete();
    } catch (const dao::Error &e) {
        MsgBox(outcome.text(e, QStringLiteral("Die Einkaufsliste konnte nicht gelöscht werden."),
                   QStringLiteral("Ob die Einkaufsliste gelöscht wurde, ist nicht bekannt.")),
            vbCritical);
    }
    if (!deleted)
        return;
    for (int i = 0; i < ui->lbListname->count(); ++i)
        if (ui->lbListname->itemData(i).toInt() == id) {
            ui->lbListname->removeItem(i);
            break;
        }
    selectListEntry(0);
    ui->cmdDelSavedList->setEnabled(false);
    // The emptied list has no parts left to choose.
    fillParts(0, -1);
    ui->cmdApply->setEnabled(m_list->IsChanged());
    BuildGridIndex();
}

void FrmEinkaufsliste::unload()
{
    // Inside the main window the frame closes (and asks this window first).
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

void FrmEinkaufsliste::cmdExit_Click()
{
    if (ui->cmdApply->isEnabled())
        cmdApply_Click();
    if (!ui->cmdApply->isEnabled())
        unload();
}

void FrmEinkaufsliste::cmdCancel_Click()
{
    unload();
}

void FrmEinkaufsliste::closeEvent(QCloseEvent *event)
{
    if (m_list->IsChanged() && !m_closing) {
        const MsgBoxResult answer
            = MsgBox(QStringLiteral("Die Einkaufsliste wurde geändert. Sollen die Änderungen "
                                    "gespeichert werden?"),
                vbYesNoCancel | vbQuestion);
        if (answer == vbCancel || (answer == vbYes && !cmdApply_Click())) {
            event->ignore();
            return;
        }
    }
    m_closing = true;
    QString key = kPositionKey;
    SaveFormPosition(this, key);
    event->accept();
}

// ---- parts ----

void FrmEinkaufsliste::showPartAmount(qint32 index)
{
    ui->tbRezAnzahl->setText(
        amountText(m_list->RecipeYield(index)) + u' ' + m_list->RecipeUnitName(index));
}

void FrmEinkaufsliste::lbRezept_Click()
{
    const qint32 at = ui->lbRezept->currentIndex();
    if (at < 1) {
        ui->tbRezAnzahl->clear();
        ui->cmdRezScale->setEnabled(false);
        ui->cmdRezDel->setEnabled(false);
    } else {
        showPartAmount(at);
        ui->cmdRezScale->setEnabled(m_list->RecipeYield(at) != Currency());
        ui->cmdRezDel->setEnabled(true);
    }
    BuildGridIndex();
}

void FrmEinkaufsliste::cmdRezDel_Click()
{
    const qint32 at = ui->lbRezept->currentIndex();
    if (at < 1)
        return;
    m_list->RecipeDelete(at);
    ui->cmdRezDel->setEnabled(false);
    {
        const QSignalBlocker block(ui->lbRezept);
        ui->lbRezept->removeItem(at);
        ui->lbRezept->setCurrentIndex(-1);
    }
    ui->lbRezept->setCurrentIndex(qMax(0, at - 1));
    ui->cmdApply->setEnabled(m_list->IsChanged());
    BuildGridIndex();
}

void FrmEinkaufsliste::cmdRezScale_Click()
{
    const qint32 at = ui->lbRezept->currentIndex();
    if (at < 1) {
        ui->cmdRezScale->setEnabled(false);
        return;
    }
    // The dialog only asks; the list scales the part by the exact ratio, decimals kept.
    ClRecipe temporary;
    temporary.setTitle(m_list->RecipeTitle(at));
    temporary.setYield(qint32(std::nearbyint(m_list->RecipeYield(at).toDouble())));
    temporary.setYieldUnitText(m_list->RecipeUnitName(at));
    temporary.SetTempOnly(); // never saved
    FrmSkalierungAnzahl dialog(this);
    dialog.SetRecipeID(temporary);
    dialog.SetDecimal(true);
    if (auto *check = dialog.findChild<QCheckBox *>(QStringLiteral("chkTemporaer"))) {
        check->setEnabled(false);
        check->setChecked(true);
    }
    if (auto *amount = dialog.findChild<QLineEdit *>(QStringLiteral("tbMenge")))
        amount->setText(amountText(m_list->RecipeYield(at)));
    if (!amountDialogRunner()(dialog) || dialog.Cancelled)
        return;
    const Currency amount = dialog.GetMenge();
    m_list->RescalePart(at, amount);
    ui->cmdApply->setEnabled(m_list->IsChanged());
    showPartAmount(at);
    BuildGridIndex();
}

void FrmEinkaufsliste::cmdZutEdit_Click()
{
    const qint32 part = qMax(0, ui->lbRezept->currentIndex());
    auto *window
        = new editor::ui::FrmMenuData(nullptr, editor::ui::FrmMenuData::Use::ShoppingLines);
    QPointer<FrmEinkaufsliste> self(this);
    editor::ui::ShoppingLinesHandOver handOver;
    handOver.takeLines = [self, part]() -> std::unique_ptr<ClRecipe> {
        return self ? self->m_list->TransferRecipe2Edit(part) : nullptr;
    };
    handOver.writeBack = [self](ClRecipe &lines) {
        if (!self)
            return false;
        const bool ok = self->m_list->TransferEdit2List(lines);
        const ClShoppingList::Shortfall &left = self->m_list->LastShortfall();
        Leftover leftover;
        leftover.recipes = left.parts;
        leftover.lines = left.lines;
        self->reportLeftover(leftover);
        self->Form_Activate();
        return ok;
    };
    window->SetShoppingMode(this, std::move(handOver));
}

// ---- view ----

void FrmEinkaufsliste::chkBLS_Click()
{
    ui->chkBLSDetail->setEnabled(ui->chkBLS->isChecked());
    ui->GdZutat->setColumnHidden(Category, !ui->chkBLS->isChecked());
    BuildGridIndex();
}

bool FrmEinkaufsliste::readShopOrder(QString &order) const
{
    const int at = ui->lbShops->currentIndex();
    if (at < 0)
        return false;
    ClAddress shop;
    try {
        if (!shop.GetID(ui->lbShops->itemData(at).toInt()))
            return false;
    } catch (const dao::Error &e) {
        WriteErrorLog(ErrorInfo {e.number(), e.description(), QStringLiteral("lbShops_Click")});
        return false;
    }
    order = shop.StoreLocations();
    return true;
}

void FrmEinkaufsliste::lbShops_Click()
{
    QString order;
    if (!readShopOrder(order))
        return;
    m_shopOrder = order;
    if (!ui->optSort_3->isChecked())
        ui->optSort_3->setChecked(true); // rebuilds the grid
    else
        BuildGridIndex();
}

SortOrder FrmEinkaufsliste::sortOrder() const
{
    if (ui->optSort_0->isChecked())
        return SortOrder::FoodGroup;
    if (ui->optSort_1->isChecked())
        return SortOrder::Alphabetical;
    if (ui->optSort_3->isChecked())
        return SortOrder::Shop;
    return SortOrder::Recipe;
}

void FrmEinkaufsliste::BuildGridIndex(bool keepAll)
{
    const bool perRecipe = ui->chkGruppierung_0->isChecked();
    SortOrder order = sortOrder();
    if (keepAll)
        order = SortOrder::Recipe;
    EnableFrameControls(this, ui->Frame1, perRecipe || order != SortOrder::Recipe, false);
    // Enabling the frame enables all its buttons; the part buttons follow the chosen part.
    const int chosen = ui->lbRezept->currentIndex();
    ui->cmdRezScale->setEnabled(chosen >= 1 && m_list->RecipeYield(chosen) != Currency());
    ui->cmdRezDel->setEnabled(chosen >= 1);
    std::vector<RowSource> lines;
    lines.reserve(size_t(m_list->IngredCount()));
    for (qint32 k = 1; k <= m_list->IngredCount(); ++k) {
        ClIngredient *line = m_list->Ingred(k);
        lines.push_back({m_list->LinePart(k), line->IsTrenner(),
            {line->Ingredient(), line->IsTrenner() ? QString() : line->BLSCode()}});
    }
    const int selected = ui->lbRezept->currentIndex();
    m_rows = BuildRowIndex(
        lines, perRecipe && !keepAll, selected < 0 ? -1 : selected, order, m_shopOrder);
    ui->cmdZutEdit->setEnabled(perRecipe || order != SortOrder::Recipe);
    m_model->reset();
}

void FrmEinkaufsliste::GdZutat_ButtonClick(int row)
{
    if (row < 1 || row > m_rows.size())
        return;
    const auto &showFoodInfo = editor::ui::ingredientEditorHooks().showFoodInfo;
    ClIngredient *line = m_list->Ingred(m_rows.at(row - 1));
    if (!showFoodInfo || !line || line->IsTrenner() || line->IsRecipe())
        return;
    bool numeric = false;
    const qint32 foodId = line->BLSid().toInt(&numeric);
    showFoodInfo(numeric ? foodId : 0, line->BLSCode());
}

void FrmEinkaufsliste::Form_Activate()
{
    ui->cmdApply->setEnabled(m_list->IsChanged());
    BuildGridIndex();
}

void FrmEinkaufsliste::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Back from the recipe window (which disables this one while it edits a part).
    if ((event->type() == QEvent::EnabledChange && isEnabled())
        || event->type() == QEvent::ActivationChange) {
        if (isActiveWindow() || event->type() == QEvent::EnabledChange)
            Form_Activate();
    }
}

// ---- dropping recipes ----

bool FrmEinkaufsliste::eventFilter(QObject *watched, QEvent *event)
{
    // The grid's viewport takes the drops of the grid.
    if (watched == ui->GdZutat->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
            dragEnterEvent(static_cast<QDragEnterEvent *>(event));
            return true;
        case QEvent::DragMove:
            dragMoveEvent(static_cast<QDragMoveEvent *>(event));
            return true;
        case QEvent::Drop:
            dropEvent(static_cast<QDropEvent *>(event));
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FrmEinkaufsliste::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(kRecipeIdsMimeType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FrmEinkaufsliste::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(kRecipeIdsMimeType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FrmEinkaufsliste::dropEvent(QDropEvent *event)
{
    const QList<qint32> ids = RecipeIdsFromMimeData(event->mimeData());
    if (ids.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    QList<RecipeRequest> recipes;
    for (const qint32 id : ids)
        recipes.append({id, QString(), Currency(-1)});
    AddRecipes(recipes, false);
}

// ---- the one window ----

FrmEinkaufsliste *ShowShoppingList()
{
    static QPointer<FrmEinkaufsliste> window;
    if (!window) {
        window = new FrmEinkaufsliste;
        if (recipeWindowFactories().showWindow)
            recipeWindowFactories().showWindow(window);
        else
            window->show();
        if (auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
            QObject::connect(frame, &QMdiSubWindow::aboutToActivate, window,
                [w = window.data()] { w->Form_Activate(); });
    }
    // Inside the main window it is the frame that comes to the front.
    BringToFront(window);
    return window;
}

} // namespace shopping::ui
