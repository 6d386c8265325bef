/*
 * Runs the ingredient part of the recipe window: the grid of lines and the boxes in which one line
 * is edited. cmdMenge_Click copies a line into the boxes, and StoreIngredientEdit checks them and
 * adds a line or overwrites the one m_editLineNo names, 0 meaning none. Searches fill the box
 * tbEZutat, and tbEZutat_Click takes over the chosen entry. Lines are counted from 1, grid rows
 * from 0. The recipe belongs to the window and can be replaced there, so it is fetched through
 * recipe() and the grid model has to be bound again afterwards.
 */
#include "editor/ui/IngredientLineEditor.h"

#include "categories/clBook.h"
#include "common/AppContext.h"
#include "common/ProgramGlobals.h"
#include "common/Quantity.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/ui/RecipeWindows.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "editor/ui/FrmMenuData.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClRecipe.h"
#include "recipes/ClUnit.h"
#include "recipes/GlobalData.h"
#include "recipes/IngredientGridModel.h"
#include "recipes/RecipeHelpers.h"
#include "recipes/ui/FrmSkalierungAnzahl.h"
#include "ui_FrmMenuData.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFormat>
#include <QTextList>
#include <QTimer>

using namespace interaction;

namespace editor::ui {

namespace {

// Design sizes are in twips; the layout file uses 13 twips to the pixel.
int tw(int twips)
{
    // Rounded to the nearest pixel: 120 twips are 9.2 and give 9, 2100 twips are 161.5 and give
    // 162.
    return int(twips / 13.0 + 0.5);
}

// The product column's cell button ("...") on the current row, where the row has one.
class CellButtonDelegate : public QStyledItemDelegate {
public:
    // Both decisions come in as functions, so the delegate itself knows nothing of recipes: shown
    // says whether a cell has the button, clicked is run when it is pressed.
    CellButtonDelegate(std::function<bool(const QModelIndex &)> shown,
        std::function<void()> clicked, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_shown(std::move(shown))
        , m_clicked(std::move(clicked))
    {
    }
    static QRect buttonRect(const QRect &cell)
    {
        // right() is the last pixel inside the cell, hence the + 1. A cell from 100 to 179 with a
        // height of 20 gets a button from 160 to 179.
        const int w = qMin(cell.height(), 22);
        return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        // The cell is painted first, so the button lies on top of a long text.
        QStyledItemDelegate::paint(painter, option, index);
        if (!m_shown(index))
            return;
        QStyleOptionButton button;
        button.rect = buttonRect(option.rect);
        button.text = QStringLiteral("…");
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
    }
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override
    {
        if (event->type() == QEvent::MouseButtonRelease && m_shown(index)) {
            // The same rectangle as in paint() is tested, so exactly the drawn area reacts. A
            // release elsewhere in the cell goes on to the base class.
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (buttonRect(option.rect).contains(mouse->position().toPoint())) {
                m_clicked();
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    std::function<bool(const QModelIndex &)> m_shown;
    std::function<void()> m_clicked;
};

// "a b c" -> ("a", "b c"); without a blank the whole text and nothing.
QPair<QString, QString> splitAtBlank(const QString &text)
{
    // Splits at the first blank: "Mehl  fein gesiebt" gives "Mehl" and "fein gesiebt", as further
    // blanks are trimmed off the rest. A text that begins with a blank has an empty first part.
    const qsizetype blank = text.indexOf(u' ');
    if (blank < 0)
        return {text, QString()};
    return {text.left(blank), text.mid(blank + 1).trimmed()};
}

// "2-3", "2 - 3", "2–3" or "2 bis 3": an amount that is a range, of which only a number can be
// stored.
bool isAmountRange(const QString &typed)
{
    // A digit is needed on both sides, so "2-" and "-2" are no ranges. The first number may have
    // decimals or a fraction after a blank, as in "1 1/2 - 2". The pattern is static and so is
    // built once.
    static const QRegularExpression range(
        QStringLiteral(R"(^\s*\d+(?:[.,]\d+)?(?:\s+\d+\s*/\s*\d+)?\s*(?:-|\x{2013}|bis)\s*\d)"),
        QRegularExpression::CaseInsensitiveOption);
    return range.match(typed).hasMatch();
}

// Tells a real link from an empty one: "" and "0" are none, "12" is one as a number other than 0,
// and a text of more than three characters counts whatever it holds.
bool hasFoodKey(const QString &link)
{
    bool numeric = false;
    const qint64 n = link.trimmed().toLongLong(&numeric);
    return link.size() > 3 || (numeric && n != 0);
}

} // namespace

IngredientEditorHooks &ingredientEditorHooks()
{
    // One set of hooks for the whole program, handed out by reference so that it can be filled
    // from outside. A hook may be empty, so it is tested before it is called.
    static IngredientEditorHooks hooks;
    return hooks;
}

std::function<void(FrmSkalierungAnzahl &)> &IngredientLineEditor::scaleDialogRunner()
{
    // Handed out by reference, so the modal exec() can be replaced by another way of running the
    // dialog.
    static std::function<void(FrmSkalierungAnzahl &)> runner
        = [](FrmSkalierungAnzahl &dialog) { dialog.exec(); };
    return runner;
}

IngredientLineEditor::IngredientLineEditor(FrmMenuData &window, ::Ui::FrmMenuData &form)
    : QObject(&window)
    , m_window(window)
    , ui(form)
    , m_model(new recipes::IngredientGridModel(
          recipes::IngredientGridModel::Layout::RecipeWindow, this))
    , m_editIngredient(std::make_unique<ClIngredient>())
{
    // No recipe is bound yet; initialState() or showLines() does that later.
    m_model->setRecipe(nullptr);
    ui.GridMenu->setModel(m_model);
    ui.GridMenu->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.GridMenu->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.GridMenu->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.GridMenu->horizontalHeader()->setStretchLastSection(true);
    ui.GridMenu->verticalHeader()->setDefaultSectionSize(ui.GridMenu->fontMetrics().height() + 6);
    // The button belongs to the current line alone. m_cellButton is worked out by RowColChange,
    // and the row is raised by 1 because lines count from 1.
    ui.GridMenu->setItemDelegateForColumn(recipes::IngredientGridModel::Product,
        new CellButtonDelegate(
            [this](const QModelIndex &index) {
                return m_cellButton && index.row() + 1 == currentLine();
            },
            [this] { ButtonClick(); }, this));
    // Drops reach the viewport of a grid, not the grid itself; eventFilter handles them there.
    ui.GridMenu->setAcceptDrops(true);
    ui.GridMenu->viewport()->setAcceptDrops(true);
    // The places from the layout are noted before a field is moved, because placeIngredientFields
    // works them out anew from these values each time.
    m_zutatTop = ui.tbEZutat->y();
    m_produktTop = ui.tbEProdukt->y();
    m_verarbeitungTop = ui.tbEVerarbeitung->y();
    m_zubereitungTop = ui.tbEZubereitung->y();
    for (QComboBox *box : {ui.tbEEinheit, ui.tbEZutat}) {
        // The typed text is completed by the class itself, in tbEEinheit_Match and
        // tbEZutat_Change; Qt's own completer would interfere. NoInsert keeps Enter from adding
        // the typed text as an entry without an id.
        box->setCompleter(nullptr);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMaxVisibleItems(20);
    }
    connectControls();
}

IngredientLineEditor::~IngredientLineEditor() = default;

ClRecipe &IngredientLineEditor::recipe()
{
    return m_window.Recipe();
}

bool IngredientLineEditor::english() const
{
    return appContext().LanguageLetter == QStringLiteral("E");
}

// textEdited, activated and the clicked signal of the check boxes come from the user's actions and
// not from setting a value in code. Code that sets a box itself therefore has to call the matching
// handler afterwards.
void IngredientLineEditor::connectControls()
{
    for (QWidget *w : std::initializer_list<QWidget *> {ui.tbEMenge, ui.tbEEinheit, ui.tbEZutat,
             ui.tbEProdukt, ui.tbEVerarbeitung, ui.tbEZubereitung, ui.cmdESpeichern, ui.cmdEInsert,
             ui.GridMenu->viewport()})
        w->installEventFilter(this);
    connect(ui.tbEEinheit->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_window.m_loading)
            return;
        // Completion replaces the text in the box, so the letters really typed are kept separately
        // for the match.
        m_typedUnit = text;
        tbEEinheit_Match(true);
    });
    connect(ui.tbEEinheit, &QComboBox::activated, this, [this] { tbEEinheit_Click(); });
    connect(ui.tbEZutat->lineEdit(), &QLineEdit::textEdited, this,
        [this](const QString &text) { tbEZutat_Change(text); });
    connect(ui.tbEZutat, &QComboBox::activated, this, [this] { tbEZutat_Click(); });
    // Once the cook edits the product text, Enter in that box stores the line at once.
    connect(ui.tbEProdukt, &QLineEdit::textEdited, this, [this] { setStoreDefault(true); });
    connect(ui.cmdESpeichern, &QPushButton::clicked, this, [this] { StoreIngredientEdit(false); });
    connect(ui.cmdEInsert, &QPushButton::clicked, this, [this] { StoreIngredientEdit(true); });
    connect(ui.cmdProdukt, &QPushButton::clicked, this, [this] { cmdProdukt_Click(); });
    connect(ui.cmdEScale, &QPushButton::clicked, this, [this] { cmdEScale_Click(); });
    connect(ui.cmdAuf, &QPushButton::clicked, this, [this] { cmdAuf_Click(); });
    connect(ui.cmdAb, &QPushButton::clicked, this, [this] { cmdAb_Click(); });
    connect(ui.cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(ui.cmdMenge, &QPushButton::clicked, this, [this] { cmdMenge_Click(); });
    connect(ui.chkBLSaktiv, &QCheckBox::clicked, this, [this] { chkBLSaktiv_Click(); });
    // Also when a loaded recipe sets the box: the grid's last column follows it.
    connect(ui.chkEditGegliedert, &QCheckBox::toggled, this, [this] { chkEditGegliedert_Click(); });
    connect(ui.chkMetrisch, &QCheckBox::clicked, this, [this] { chkMetrisch_Click(); });
    connect(ui.chkRezSearch, &QCheckBox::clicked, this, [this] {
        // Another kind of entries: the list of the other kind no longer applies.
        FillIngredientCombo();
        m_zutatTag.clear();
    });
    connect(ui.GridMenu, &QAbstractItemView::clicked, this, [this] { GridMenu_Click(); });
    connect(ui.GridMenu, &QAbstractItemView::doubleClicked, this, [this] { GridMenu_DblClick(); });
    // The selection model comes into being with setModel(), so this connection has to be made
    // after it.
    connect(ui.GridMenu->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this] { RowColChange(); });
}

void IngredientLineEditor::initialState()
{
    const bool changeable = !m_window.m_readOnly;
    for (QPushButton *b : {ui.cmdESpeichern, ui.cmdEInsert, ui.cmdEScale})
        b->setEnabled(changeable);
    // These work on a current line and stay off until RowColChange finds one; cmdProdukt is
    // decided by enableProductSearch.
    for (QPushButton *b : {ui.cmdDel, ui.cmdMenge, ui.cmdAuf, ui.cmdAb, ui.cmdProdukt})
        b->setEnabled(false);
    for (QPushButton *b : {ui.cmdESpeichern, ui.cmdEInsert, ui.cmdEScale, ui.cmdDel, ui.cmdMenge,
             ui.cmdAuf, ui.cmdAb, ui.cmdProdukt})
        b->setToolTip(QString());
    m_blsActive = ui.chkBLSaktiv->isChecked();
    // A new recipe is never shown through ShowRecipe: the grid takes its lines here.
    m_model->setRecipe(&recipe());
    fillUnitBox(0);
    chkBLSaktiv_Click();
    chkEditGegliedert_Click();
    ui.lblBLSInfo->clear();
    ui.lblSynonym->clear();
    ClearIngredientEdit();
}

void IngredientLineEditor::showLines()
{
    m_model->setRecipe(&recipe());
    // The row chosen in the previous recipe means nothing here. RowColChange returns without doing
    // anything when there is no line, so the cell button has to be switched off by hand.
    ui.GridMenu->setCurrentIndex(QModelIndex());
    m_cellButton = false;
    ScaleColProduct();
}

void IngredientLineEditor::rebind()
{
    // The line and the first visible row are read before the model is bound again, so the grid can
    // be put back to where it was.
    const qint32 current = currentLine();
    const int first = ui.GridMenu->rowAt(0);
    m_model->setRecipe(&recipe());
    if (first >= 0)
        ui.GridMenu->scrollTo(m_model->index(first, 0), QAbstractItemView::PositionAtTop);
    setCurrentLine(qMin(current, recipe().IngredCount()));
}

void IngredientLineEditor::changed()
{
    // The mark stays until a save succeeds; cmdApply_Click then clears it.
    m_window.m_ingredientsChanged = true;
    m_window.SaveEnabled();
}

// ---- grid ----

qint32 IngredientLineEditor::currentLine() const
{
    const QModelIndex index = ui.GridMenu->currentIndex();
    return index.isValid() ? index.row() + 1 : 0;
}

void IngredientLineEditor::setCurrentLine(qint32 n)
{
    // A number outside the list is no error and just clears the selection, so callers may pass 0
    // for an empty recipe.
    if (n < 1 || n > m_model->rowCount()) {
        ui.GridMenu->setCurrentIndex(QModelIndex());
        return;
    }
    const QModelIndex index = m_model->index(n - 1, qMax(0, ui.GridMenu->currentIndex().column()));
    ui.GridMenu->setCurrentIndex(index);
    ui.GridMenu->scrollTo(index);
    // Called directly because currentRowChanged is not emitted when the row number stays the same,
    // although after a delete or an insert another line may stand there.
    RowColChange();
}

void IngredientLineEditor::RowColChange()
{
    const qint32 n = currentLine();
    if (n == 0)
        return;
    ClIngredient *line = recipe().Ingredient(n);
    // Set before the repaint is requested, because the delegate reads it while painting. A heading
    // and a line without a food code get no button.
    m_cellButton = line && !line->IsTrenner() && !line->BLSCode().isEmpty();
    ui.GridMenu->viewport()->update();
    const bool changeable = !m_window.m_readOnly;
    ui.cmdDel->setEnabled(changeable);
    ui.cmdMenge->setEnabled(changeable);
    // The first line cannot go up and the last cannot go down.
    ui.cmdAuf->setEnabled(changeable && n > 1);
    ui.cmdAb->setEnabled(changeable && n < recipe().IngredCount());
}

void IngredientLineEditor::GridMenu_Click()
{
    if (!m_window.m_readOnly && currentLine() > 0)
        ui.cmdMenge->setEnabled(true);
}

void IngredientLineEditor::GridMenu_DblClick()
{
    // The double click follows the state of the button, so it opens nothing in a read-only window.
    if (ui.cmdMenge->isEnabled())
        cmdMenge_Click();
}

void IngredientLineEditor::cmdAuf_Click()
{
    moveCurrentLine(-1);
}

void IngredientLineEditor::cmdAb_Click()
{
    moveCurrentLine(1);
}

void IngredientLineEditor::moveCurrentLine(qint32 step)
{
    const qint32 n = currentLine();
    const qint32 target = n + step;
    // Only the upper end is tested here; a move beyond the last line has to be refused by
    // moveLine, whose false ends the call before anything else changes.
    if (n < 1 || target < 1 || !m_model->moveLine(n, target))
        return;
    // The line loaded into the editor keeps being the one it was.
    if (m_editLineNo == n)
        m_editLineNo = target;
    else if (m_editLineNo == target)
        m_editLineNo = n;
    setCurrentLine(target);
    // Moves change the recipe, and in shopping-list mode only the flag enables the save.
    changed();
}

void IngredientLineEditor::cmdDel_Click()
{
    const qint32 n = currentLine();
    ClIngredient *line = n > 0 ? recipe().Ingredient(n) : nullptr;
    if (!line)
        return;
    // The question quotes the line, so it has to come before the delete.
    if (MsgBox(LoadResText(1433) + line->Ingredient() + LoadResText(1434), vbYesNo | vbQuestion)
        == vbNo)
        return;
    m_model->deleteLine(n);
    setCurrentLine(qMin(qMax(1, n - 1), recipe().IngredCount()));
    changed();
    // A line loaded into the editor may be the deleted one or may have moved up. Emptying the
    // editor sets m_editLineNo to 0, so a later store cannot hit the wrong line.
    ClearIngredientEdit();
}

void IngredientLineEditor::ButtonClick()
{
    ClIngredient *line = recipe().Ingredient(currentLine());
    if (!line)
        return;
    // A line that stands for a recipe leads to that recipe and is dealt with before the food code
    // is looked at.
    if (line->IsRecipe()) {
        if (MsgBox(LoadResText(1450), vbYesNo) == vbYes)
            openRecipeWindow(line->IsRecipeID());
        return;
    }
    const QString code = line->BLSCode();
    if (code.size() < 3) {
        MsgBox(QStringLiteral("Zu dieser Position gibt es keine weiteren Informationen !"),
            vbInformation);
        return;
    }
    // Without the hook the button does nothing.
    if (const auto &show = ingredientEditorHooks().showFoodInfo)
        show(line->BLSid().toInt(), code);
}

void IngredientLineEditor::openRecipeWindow(qint32 recipeId)
{
    if (recipeId < 1)
        return;
    WaitCursor wait;
    DoEvents();
    auto *window = new FrmMenuData;
    window->setRezNummer(recipeId);
    // The window can already be closed again after being given its number. Nobody owns it at this
    // point, so it has to be disposed of here.
    if (window->isUnloaded()) {
        window->deleteLater();
        return;
    }
    if (recipeWindowFactories().showWindow)
        recipeWindowFactories().showWindow(window);
    else
        window->show();
}

void IngredientLineEditor::ScaleColProduct()
{
    // With the structured column shown the widths are left as they are.
    if (ui.chkEditGegliedert->isChecked())
        return;
    const QFontMetrics metrics(ui.GridMenu->font());
    int widest = 0;
    ClRecipe &r = recipe();
    for (qint32 i = 1; i <= r.IngredCount(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(r.Ingredient(i)->Ingredient()));
    // The widest text is held between 162 and 615 pixels, and 31 pixels are added. A widest text
    // of 300 pixels gives 331, a very short one 193 and a very long one 646.
    const int width = qBound(tw(2100), widest, tw(8000)) + tw(400);
    ui.GridMenu->setColumnWidth(recipes::IngredientGridModel::Product, width);
    ui.GridMenu->resizeColumnToContents(recipes::IngredientGridModel::Amount);
    ui.GridMenu->resizeColumnToContents(recipes::IngredientGridModel::Unit);
}

void IngredientLineEditor::takeDroppedRecipe(qint32 recipeId)
{
    ClRecipe dropped;
    // The recipe is loaded just to read its title and yield unit and is marked as temporary. If it
    // cannot be loaded, the drop ends without a message.
    dropped.SetTempOnly();
    try {
        if (!dropped.LoadByID(recipeId, 1, true))
            return;
    } catch (const std::exception &) {
        return;
    }
    qint32 yieldUnit = dropped.YieldUnitIndex();
    // The amount of a recipe line is counted in the yield unit of that recipe, so a recipe whose
    // unit is not found cannot become an ingredient.
    if (recipes::LookupUnit(QString(), yieldUnit) < 1) {
        MsgBox(LoadResText(1447), vbInformation);
        return;
    }
    if (MsgBox(LoadResText(1448) + dropped.Title() + LoadResText(1449), vbYesNo) != vbYes)
        return;
    // Has to be set before the entry is selected: tbEZutat_Click goes by this box when it takes
    // the entry's number as a recipe and not as a food.
    ui.chkRezSearch->setChecked(true);
    ui.tbEProdukt->setText(dropped.Title());
    FillIngredientCombo();
    ui.tbEZutat->addItem(dropped.Title(), recipeId);
    selectZutatEntry(0);
    ui.tbEEinheit->setEnabled(true);
    ui.tbEMenge->setFocus();
    // A drop makes a new line. Without this reset the store would overwrite the line that was
    // loaded before.
    m_editLineNo = 0;
    m_editIngredient = std::make_unique<ClIngredient>();
    ui.cmdEInsert->setEnabled(!m_window.m_readOnly);
}

IngredientLineData IngredientLineEditor::GetZutLine(qint32 n)
{
    return editor::GetZutLine(recipe(), n, recipes::FoodTreeList());
}

// ---- line editor ----

void IngredientLineEditor::tbEMenge_GotFocus()
{
    // While the box has the focus it shows the plain number for editing; tbEMenge_LostFocus turns
    // it back into the formatted one. An unreadable text stays as it is for correction.
    if (m_amountReadable)
        ui.tbEMenge->setText(PlainAmountText(m_amount));
    ui.tbEMenge->selectAll();
}

void IngredientLineEditor::tbEMenge_LostFocus()
{
    // StoreIngredientEdit and followScaledLine call this too, so m_amount fits the box even when
    // the focus has not left it yet.
    const QString typed = ui.tbEMenge->text();
    bool ok = true;
    m_amount = ReadAmount(typed, &ok);
    // A range would be cut to its first number unnoticed.
    m_amountRange = ok && isAmountRange(typed);
    // An empty box counts as readable, "abc" and "2-3" do not. m_amountRange lets the store choose
    // between its two messages.
    m_amountReadable = (ok && !m_amountRange) || typed.trimmed().isEmpty();
    // An unreadable amount stays as typed, so the store can say what is wrong with it.
    if (m_amountReadable)
        ui.tbEMenge->setText(FormatQuantity(m_amount));
}

void IngredientLineEditor::fillUnitBox(qint32 keepData)
{
    const QSignalBlocker block(ui.tbEEinheit);
    ui.tbEEinheit->clear();
    ClUnit *units = GlobalUnits();
    if (!units)
        return;
    for (const ChoiceEntry &e : UnitEntries(*units, ui.chkMetrisch->isChecked(), english()))
        ui.tbEEinheit->addItem(e.text, e.data);
    // The first entry added to an empty box becomes the current one, so the choice has to be taken
    // back after filling.
    ui.tbEEinheit->setCurrentIndex(-1);
    ui.tbEEinheit->setEditText(QString());
    // If the new list has no such unit, selectUnit changes nothing and the box stays empty.
    if (keepData > 0)
        selectUnit(keepData);
}

void IngredientLineEditor::refillUnits()
{
    // Unlike chkMetrisch_Click, this also keeps a text that is no entry. The text is put back
    // last, because setting the index rewrites the edit field.
    const int at = ui.tbEEinheit->currentIndex();
    const QVariant chosen = at >= 0 ? ui.tbEEinheit->itemData(at) : QVariant();
    const QString shown = ui.tbEEinheit->currentText();
    fillUnitBox(0);
    const QSignalBlocker block(ui.tbEEinheit);
    if (chosen.isValid())
        ui.tbEEinheit->setCurrentIndex(ui.tbEEinheit->findData(chosen));
    ui.tbEEinheit->setEditText(shown);
}

qint32 IngredientLineEditor::unitData() const
{
    // Without a chosen entry the answer is 0; StoreIngredientEdit therefore looks at the index of
    // the box as well.
    return ui.tbEEinheit->currentIndex() >= 0 ? ui.tbEEinheit->currentData().toInt() : 0;
}

QString IngredientLineEditor::unknownUnitText(const QString &typed) const
{
    QString text
        = QStringLiteral("Die Einheit \"%1\" steht nicht in der Liste der Einheiten.").arg(typed);
    // The short name cooks write names the entry the list shows.
    ClUnit *units = GlobalUnits();
    const qint32 count = units ? units->Count() : 0;
    for (qint32 i = 1; i <= count; ++i) {
        // Compares the typed text with the short names, letter case ignored. A unit is suggested
        // only when the box has an entry for it, since the message asks the cook to choose it
        // there. Nothing is chosen automatically.
        const QString shortName = english() ? units->UnitNameUS(i) : units->UnitNameD(i);
        const int entry = ui.tbEEinheit->findData(units->id(i));
        if (entry < 0 || shortName.compare(typed, Qt::CaseInsensitive) != 0)
            continue;
        return text
            + QStringLiteral(" Gemeint ist wohl \"%1\": bitte diese Einheit aus der Liste wählen.")
                  .arg(ui.tbEEinheit->itemText(entry));
    }
    return text + QStringLiteral(" Bitte eine Einheit aus der Liste wählen.");
}

bool IngredientLineEditor::selectUnit(qint32 data)
{
    // False means that the box has no such unit and nothing was changed; cmdMenge_Click then tries
    // the other list of units.
    const int at = ui.tbEEinheit->findData(data);
    if (at < 0)
        return false;
    {
        const QSignalBlocker block(ui.tbEEinheit);
        ui.tbEEinheit->setCurrentIndex(at);
    }
    // The signals were blocked, so the fields that depend on the unit are adjusted by this direct
    // call.
    unitChosen(data, false);
    return true;
}

void IngredientLineEditor::tbEEinheit_Match(bool complete)
{
    // The changes made below must not start another match while this one is at work.
    if (m_matching)
        return;
    m_matching = true;
    // During typing, with complete set, the letters typed are matched. On leaving the box, on
    // Enter and on storing it is the text shown.
    const QString typed = complete ? m_typedUnit : ui.tbEEinheit->currentText();
    QStringList texts;
    for (int i = 0; i < ui.tbEEinheit->count(); ++i)
        texts << ui.tbEEinheit->itemText(i);
    const int match = MatchEntry(texts, typed);
    if (match >= 0) {
        {
            const QSignalBlocker block(ui.tbEEinheit);
            ui.tbEEinheit->setCurrentIndex(match);
        }
        // Selects the part that was added, so the next letter replaces it: after "Mi" and the
        // match "Milligramm", "lligramm" is selected. The length is simply more than a name has;
        // the line edit stops at the end of the text.
        if (complete)
            ui.tbEEinheit->lineEdit()->setSelection(int(typed.size()), 65535);
        unitChosen(ui.tbEEinheit->itemData(match).toInt(), true);
    } else if (ui.tbEEinheit->currentIndex() >= 0) {
        // A text that begins no unit leaves no unit chosen, so the line is not stored under the
        // unit an earlier letter completed ("ml" would stay "Milligramm"); the text stays.
        const QString text = ui.tbEEinheit->currentText();
        // The text and the cursor are read first, because setting the index to -1 empties the edit
        // field.
        const int cursor = ui.tbEEinheit->lineEdit()->cursorPosition();
        const QSignalBlocker block(ui.tbEEinheit);
        ui.tbEEinheit->setCurrentIndex(-1);
        ui.tbEEinheit->setEditText(text);
        ui.tbEEinheit->lineEdit()->setCursorPosition(cursor);
    }
    m_matching = false;
}

void IngredientLineEditor::tbEEinheit_Click()
{
    if (ui.tbEEinheit->currentIndex() >= 0)
        unitChosen(unitData(), true);
}

void IngredientLineEditor::unitChosen(qint32 data, bool typedOrClicked)
{
    Q_UNUSED(typedOrClicked);
    // Decides which fields make sense for the unit. A heading has a text only, so the amount and
    // the food search are switched off and another caption stands above the text.
    const bool heading = data == kHeadingEntry;
    if (!programGlobals().Settings.EditNoBLS) {
        ui.lblTrennText->setVisible(heading && ui.chkBLSaktiv->isChecked());
        ui.lblZutaten->setVisible(!heading && ui.chkBLSaktiv->isChecked());
        ui.tbEZutat->setEnabled(!heading && ui.chkBLSaktiv->isChecked());
    }
    // A stored heading keeps its text only: no processing text to lose.
    ui.tbEVerarbeitung->setEnabled(!heading && !m_window.m_readOnly);
    if (heading) {
        ui.tbEMenge->setEnabled(false);
        enableProductSearch(false);
        return;
    }
    if (data == kNoUnitEntry) {
        // Two entries carry kNoUnitEntry, and the bracket in the text tells them apart: the empty
        // entry allows an amount, "(ohne Menge)" does not. StoreIngredientEdit later reads the
        // disabled amount box as "no amount".
        const QString text = ui.tbEEinheit->currentText();
        ui.tbEMenge->setEnabled(text.isEmpty() || !text.contains(u'('));
    } else {
        ClUnit *units = GlobalUnits();
        // An id that is not in the table falls back to the first unit. Units marked as unscaled
        // take no amount.
        qint32 k = units ? units->GetIndexforID(data) : 0;
        if (units && (k < 1 || k > units->Count()))
            k = 1;
        ui.tbEMenge->setEnabled(!(units && units->Unscaled(k)));
    }
    enableProductSearch(ui.chkBLSaktiv->isChecked());
}

void IngredientLineEditor::enableProductSearch(bool on)
{
    // The button needs someone who shows the food selection; without the hook it stays off even in
    // a recipe that can be changed.
    const bool hook = bool(ingredientEditorHooks().pickFood);
    ui.cmdProdukt->setEnabled(on && hook && !m_window.m_readOnly);
}

void IngredientLineEditor::setStoreDefault(bool on)
{
    // Kept in a member as well as on the button, because tbEProdukt_Enter goes by the member while
    // Enter in the processing box asks the button.
    m_storeDefault = on;
    ui.cmdESpeichern->setDefault(on);
}

void IngredientLineEditor::StoreIngredientEdit(bool insert)
{
    // With insert the boxes become a new line at the current one, otherwise they replace the
    // loaded line, if there is one. Until the end the values go into m_editIngredient alone, so a
    // refusal leaves the recipe unchanged and the entries in their boxes.
    if (m_window.m_readOnly)
        return;
    tbEMenge_LostFocus();
    // The text may have been changed since the last match. Without a chosen entry itemText() is
    // empty, so an empty box starts no match.
    if (ui.tbEEinheit->currentText() != ui.tbEEinheit->itemText(ui.tbEEinheit->currentIndex()))
        tbEEinheit_Match(false);
    const qint32 unit = unitData();
    const bool unitChosenNow = ui.tbEEinheit->currentIndex() >= 0;
    const bool heading = unit == kHeadingEntry;
    // Has to be read together with the state of the amount box, since the empty entry has the same
    // number but allows an amount.
    const bool withoutAmount = unit == kNoUnitEntry && !ui.tbEMenge->isEnabled();
    // Checks: the focus goes to the box that needs input.
    if (ui.tbEEinheit->isEnabled() && !unitChosenNow) {
        // Letters that begin no unit ("EL" while the list names "Esslöffel") are said, not
        // just left standing.
        const QString typed = ui.tbEEinheit->currentText().trimmed();
        // An empty box gets the focus without a message; only a text that is no unit is explained.
        if (!typed.isEmpty())
            MsgBox(unknownUnitText(typed), vbInformation);
        ui.tbEEinheit->setFocus();
        return;
    }
    if (ui.tbEMenge->isEnabled() && !heading && !m_amountReadable) {
        const QString typed = ui.tbEMenge->text().trimmed();
        MsgBox(m_amountRange
                ? QStringLiteral("Die Menge \"%1\" ist ein Bereich, gespeichert werden kann nur "
                                 "eine Zahl. Bitte eine Menge wie 2 oder 2 1/2 eingeben und den "
                                 "Bereich z. B. in der Verarbeitungsform vermerken.")
                      .arg(typed)
                : QStringLiteral("Die Menge \"%1\" ist keine Zahl. Bitte eine Menge wie 1,5 "
                                 "oder 1 1/2 eingeben.")
                      .arg(typed),
            vbInformation);
        ui.tbEMenge->setFocus();
        return;
    }
    // A real unit needs an amount. Units without one have disabled the amount box and are not
    // stopped here.
    if (ui.tbEMenge->isEnabled() && m_amount == Currency() && unit > 0) {
        ui.tbEMenge->setFocus();
        return;
    }
    const int zutatEntry = ui.tbEZutat->currentIndex();
    const bool recipeMode = ui.chkRezSearch->isChecked();
    // A food that was not found is no reason to refuse the line: it is added without a food
    // link, named as typed into the ingredient box.
    if (ui.chkBLSaktiv->isChecked() && zutatEntry < 0 && !heading
        && ui.tbEProdukt->text().isEmpty())
        splitIntoProduct(ui.tbEZutat->currentText().trimmed(), false);
    // Still empty after the ingredient box was asked as well: there is no text for a line, and the
    // cursor just goes to the place where it is missing.
    if (ui.tbEProdukt->text().isEmpty()) {
        ui.tbEProdukt->setFocus();
        return;
    }

    // A new line starts from an empty ingredient, so nothing of a line loaded before gets into it.
    // An edited line starts from its loaded copy.
    if (insert || !m_editIngredient)
        m_editIngredient = std::make_unique<ClIngredient>();
    ClIngredient &line = *m_editIngredient;
    // Recipe mode alone is not enough: a text without a chosen entry has no recipe number and
    // becomes an ordinary line.
    const bool recipeLine = recipeMode && zutatEntry >= 0;
    if (!recipeLine) {
        line.setIsRecipeID(0);
        line.setIsTrenner(heading);
        line.setEinheitID(unit > 0 ? unit : -1);
    } else {
        line.setIsTrenner(false);
        line.setEinheitID(unit > 0 ? unit : -1);
        line.setIsRecipeID(ui.tbEZutat->itemData(zutatEntry).toInt());
    }
    // The list text first: while the line has no processing text, "Mehl; gesiebt" splits.
    line.setVerarbeitung(QString());
    line.setIngredient(ui.tbEProdukt->text());
    // What was typed into the processing box replaces what the split produced; an empty box leaves
    // the result of the split.
    if (!heading && !ui.tbEVerarbeitung->text().isEmpty())
        line.setVerarbeitung(ui.tbEVerarbeitung->text());
    // The save cuts a text to its column; refused here, the cook can still shorten it.
    const auto tooLong = [&](const QString &what, qsizetype size, int limit, QWidget *box) {
        if (size <= limit)
            return false;
        MsgBox(QStringLiteral("%1 ist mit %2 Zeichen zu lang: gespeichert werden höchstens %3 "
                              "Zeichen. Bitte kürzen.")
                   .arg(what)
                   .arg(size)
                   .arg(limit),
            vbInformation);
        box->setFocus();
        return true;
    };
    // The line's texts are measured after the split, not the boxes. If the processing box is
    // empty, an overlong processing text came from the product box, so the focus goes there.
    // Shopping lines are not written as a recipe and are not limited here.
    if (!m_window.m_shoppingMode
        && (tooLong(QStringLiteral("Der Text für die Zutaten-Liste"), line.Ingredient().size(),
                kListTextLength, ui.tbEProdukt)
            || tooLong(QStringLiteral("Die Verarbeitungsform"), line.Verarbeitung().size(),
                kProcessingLength,
                ui.tbEVerarbeitung->text().isEmpty() ? ui.tbEProdukt : ui.tbEVerarbeitung)))
        return;
    // Loading a structured line checked the box; unchecked since, the line loses its text.
    const bool structured = ui.chkEditGegliedert->isChecked();
    // The text is set first, because a line counts as structured only when it has one.
    line.setZubereitung(structured ? ui.tbEZubereitung->toPlainText() : QString());
    line.setIsGegliedert(structured && !line.Zubereitung().isEmpty());
    // Starts from no amount and no food link, so a heading made from a former food line carries
    // neither on.
    line.setMenge(Currency());
    if (!line.IsRecipe())
        line.setBLSid(QStringLiteral("0"));
    if (!heading) {
        // "(ohne Menge)" stores no amount, whatever was typed before. The amount is in what
        // the line shows, so an ounce line shown in grams keeps its ounces.
        if (withoutAmount) {
            line.setMenge(Currency());
        } else {
            line.setShownMenge(m_amount);
            // If neither the amount nor the unit was changed since loading, the original
            // measurement is put back. Otherwise converting the shown amount would alter a line
            // nobody edited.
            if (m_amount == m_loadedShown && line.EinheitID() == m_loadedUnit)
                line.setOrgMeasurement(m_loadedOwn);
        }
        if (ui.chkBLSaktiv->isChecked() && !line.IsRecipe()) {
            // The chosen entry comes first, then the food remembered in m_zutatTag, and "0" stands
            // for no food.
            if (zutatEntry >= 0)
                line.setBLSid(QString::number(ui.tbEZutat->itemData(zutatEntry).toInt()));
            else
                line.setBLSid(m_zutatTag.isEmpty() ? QStringLiteral("0") : m_zutatTag);
        }
    }
    qint32 p = currentLine();
    const qint32 n = insert ? 0 : m_editLineNo;
    ClRecipe &r = recipe();
    // The loaded line may no longer exist; the entries are then added as a new line and not lost.
    if (n == 0 || !r.Ingredient(n)) {
        if (!insert)
            p = 0;
        r.IngredAdd(line, p);
        // The number is read back from the line, because it is needed at the end to make the line
        // current.
        p = line.IngredNo();
    } else {
        // The number is set before copying, since Copy2Me takes over the values of its argument
        // and the line has to keep its place.
        line.setIngredNo(n);
        r.Ingredient(n)->Copy2Me(line, true);
    }
    m_model->renumber();
    m_editIngredient = std::make_unique<ClIngredient>();
    m_model->setRecipe(&r);
    // Loading a line may have switched the food box to suit that line. m_blsActive still holds the
    // cook's own choice, which is restored now; setChecked() does not run the handler, so it is
    // called here.
    if (ui.chkBLSaktiv->isChecked() != m_blsActive) {
        ui.chkBLSaktiv->setChecked(m_blsActive);
        chkBLSaktiv_Click();
    }
    changed();
    ScaleColProduct();
    ClearIngredientEdit();
    // Comes last, after the grid has the new lines and the editor is empty.
    setCurrentLine(p);
}

void IngredientLineEditor::ClearIngredientEdit()
{
    // Empties the boxes together with the values behind them. With m_editLineNo at 0 the next
    // store adds a line, so cmdMenge_Click calls this first and sets the number afterwards.
    ui.tbEMenge->clear();
    m_amount = Currency();
    m_amountReadable = true;
    m_amountRange = false;
    {
        const QSignalBlocker block(ui.tbEEinheit);
        ui.tbEEinheit->setCurrentIndex(-1);
        ui.tbEEinheit->setEditText(QString());
    }
    setStoreDefault(false);
    ui.tbEMenge->setEnabled(true);
    ui.tbEVerarbeitung->setEnabled(!m_window.m_readOnly);
    // The focus is taken only while this page is visible; otherwise it would be pulled away from
    // another page.
    if (ui.picOptions_1->isVisible())
        ui.tbEMenge->setFocus();
    FillIngredientCombo();
    {
        // Without entries clear() leaves a typed text, which the next food typed would extend.
        const QSignalBlocker block(ui.tbEZutat);
        ui.tbEZutat->setEditText(QString());
    }
    m_zutatTag.clear();
    ui.tbEProdukt->clear();
    ui.tbEVerarbeitung->clear();
    ui.tbEZubereitung->clear();
    ui.lblBLSInfo->clear();
    m_editLineNo = 0;
    m_editIngredient = std::make_unique<ClIngredient>();
    ui.cmdEInsert->setEnabled(!m_window.m_readOnly);
    ui.chkRezSearch->setChecked(false);
    // With EditNoBLS set, these fields are left as they are, as in unitChosen.
    if (!programGlobals().Settings.EditNoBLS) {
        ui.lblTrennText->setVisible(false);
        ui.lblZutaten->setVisible(ui.chkBLSaktiv->isChecked());
        ui.tbEZutat->setEnabled(ui.chkBLSaktiv->isChecked());
    }
    enableProductSearch(ui.chkBLSaktiv->isChecked());
}

void IngredientLineEditor::chkBLSaktiv_Click()
{
    const bool on = ui.chkBLSaktiv->isChecked();
    ui.tbEZutat->setEnabled(on && ui.chkBLSaktiv->isEnabled());
    ui.chkFeinSuche->setEnabled(on);
    ui.tbEZutat->setVisible(on);
    ui.lblZutaten->setVisible(on);
    ui.lblTrennText->setVisible(false);
    // Without the ingredient box its caption "Produkte" heads the product text.
    enableProductSearch(on);
    // Remembers this as the cook's choice. cmdMenge_Click calls the handler just for one line and
    // therefore puts the earlier value back.
    m_blsActive = on;
    placeIngredientFields();
}

void IngredientLineEditor::placeIngredientFields()
{
    const bool on = ui.chkBLSaktiv->isChecked();
    // Without the ingredient box the fields below move up into its place and keep their distance.
    // With the places 30, 60 and 90 the step is 30, and the fields go from 60, 90, 120 to 30, 60,
    // 90. Working from the noted places keeps repeated calls from shifting them further.
    const int step = m_verarbeitungTop - m_produktTop;
    const int produktTop = on ? m_produktTop : m_zutatTop;
    const auto place = [](QWidget *w, int top) { w->move(w->x(), top); };
    place(ui.tbEProdukt, produktTop);
    place(ui.lblZutaten, produktTop);
    place(ui.lblTrennText, produktTop);
    place(ui.tbEVerarbeitung, produktTop + step);
    place(ui.lblVerarbeitung, produktTop + step);
    place(ui.tbEZubereitung, produktTop + 2 * step);
    place(ui.lblZubereitung, produktTop + 2 * step);
    // Runs after the moves, because the top of the grid depends on where the preparation box
    // stands now.
    chkEditGegliedert_Click();
}

void IngredientLineEditor::chkEditGegliedert_Click()
{
    const bool on = ui.chkEditGegliedert->isChecked();
    ui.lblZubereitung->setVisible(on);
    ui.tbEZubereitung->setVisible(on);
    ui.tbEZubereitung->setEnabled(on && !m_window.m_readOnly);
    ui.GridMenu->setColumnHidden(recipes::IngredientGridModel::Preparation, !on);
    if (!on)
        ScaleColProduct();
    const int margin = tw(120);
    const int top = on ? ui.tbEZubereitung->y() + ui.tbEZubereitung->height() + margin
                       : ui.tbEZubereitung->y();
    // The lower edge of the grid stays and only the top moves: with y 200 and height 300 the edge
    // is at 500, so a new top of 150 gives a height of 350. The grid keeps at least 40 pixels.
    const int bottom = ui.GridMenu->y() + ui.GridMenu->height();
    ui.GridMenu->setGeometry(ui.GridMenu->x(), top, ui.GridMenu->width(), qMax(40, bottom - top));
    ui.FrameZutEdit->setVisible(true);
}

void IngredientLineEditor::chkMetrisch_Click()
{
    // A unit that the other list lacks is lost from the box and has to be chosen again.
    fillUnitBox(unitData());
}

void IngredientLineEditor::cmdEScale_Click()
{
    FrmSkalierungAnzahl dialog(&m_window);
    dialog.SetRecipeID(recipe());
    // The box is looked up by its name, then checked and locked, so the user cannot choose
    // otherwise for a recipe that is open here.
    if (auto *temporary = dialog.findChild<QCheckBox *>(QStringLiteral("chkTemporaer"))) {
        temporary->setChecked(true);
        temporary->setEnabled(false);
    }
    scaleDialogRunner()(dialog);
    if (!dialog.Cancelled) {
        // Setting the yield must not count as input by the cook. The earlier value is put back
        // instead of false, in case a load is already under way.
        const bool wasLoading = m_window.m_loading;
        m_window.m_loading = true;
        ui.tbMenge->setText(QString::number(recipe().Yield()));
        m_window.m_loading = wasLoading;
        m_window.m_ingredientsChanged = true;
        // Comes after the scaling, because it compares the amount in the editor with the line as
        // it is now.
        followScaledLine();
    }
    m_model->rebind();
    m_window.SaveEnabled();
}

// A loaded line still showing its loaded amount takes the scaled one, or "Übernehmen" would
// write the old amount back into the scaled recipe. An amount the cook typed stays.
void IngredientLineEditor::followScaledLine()
{
    ClIngredient *scaled = m_editLineNo > 0 ? recipe().Ingredient(m_editLineNo) : nullptr;
    if (!scaled || !m_editIngredient || scaled->IsTrenner())
        return;
    // The box may hold a typed amount that has not been read yet.
    if (ui.tbEMenge->hasFocus())
        tbEMenge_LostFocus();
    // An example: the line was loaded with 200 and scaled to 400. If the box still stands for 200
    // it now shows 400; if the cook typed 250, the 250 stays.
    if (!m_amountReadable || m_amount != m_loadedShown)
        return;
    m_editIngredient->Copy2Me(*scaled, false);
    m_editIngredient->setIngredNo(m_editLineNo);
    m_amount = scaled->Menge();
    // The scaled amount becomes the loaded one, so the store still sees an untouched amount and a
    // second scaling is followed as well.
    m_loadedShown = scaled->Menge();
    m_loadedOwn = scaled->OrgMeasurement();
    ui.tbEMenge->setText(scaled->Menge() == Currency() ? QString() : scaled->MengeTxt());
}

void IngredientLineEditor::GenGliedertext()
{
    QTextEdit *box = ui.tbZubereitung;
    // A text that is already there is not overwritten.
    if (!box->toPlainText().trimmed().isEmpty() || box->isReadOnly())
        return;
    ClRecipe &r = recipe();
    QStringList lines;
    for (qint32 i = 1; i <= r.IngredCount(); ++i) {
        ClIngredient *line = r.Ingredient(i);
        // A heading without text would give nothing but a colon.
        if (line->IsTrenner() && line->Trennzeile().isEmpty())
            continue;
        QString part;
        if (line->IsTrenner()) {
            // An empty line separates the groups, but none stands before the first. The heading
            // "Teig" followed by "Mehl" with the processing "gesiebt" gives "Teig: " and "Mehl,
            // gesiebt".
            if (!lines.isEmpty())
                lines << QString();
            part = line->Trennzeile() + QStringLiteral(": ");
        } else {
            part = line->Ingredient();
            if (!line->Verarbeitung().isEmpty())
                part += QStringLiteral(", ") + line->Verarbeitung();
            if (!line->Zubereitung().isEmpty())
                part += u' ' + line->Zubereitung();
        }
        lines << part;
    }
    // Nothing to write: an empty recipe gets no empty text that would count as a change.
    if (lines.isEmpty())
        return;
    box->clear();
    QTextCursor cursor(box->document());
    QTextCharFormat font;
    font.setFontFamilies({QStringLiteral("Arial")});
    font.setFontPointSize(10);
    cursor.setCharFormat(font);
    QTextBlockFormat plain;
    cursor.setBlockFormat(plain);
    // The bit of value 16 in EditFlags switches the bullets off.
    const bool bullets = (appContext().EditFlags & 16) == 0;
    QTextListFormat list;
    list.setStyle(QTextListFormat::ListDisc);
    list.setIndent(1);
    QTextList *bulleted = nullptr;
    for (const QString &text : lines) {
        cursor.insertBlock(plain, font);
        if (bullets && !text.isEmpty()) {
            if (bulleted)
                bulleted->add(cursor.block());
            else
                bulleted = cursor.createList(list);
        } else {
            // An empty line ends the list, so the next group starts a list of its own and the gap
            // has no bullet.
            bulleted = nullptr;
        }
        cursor.insertText(text, font);
    }
    cursor.insertBlock(plain, font);
    // The closing empty paragraph is taken out of the list, or a bullet without text would stand
    // at the end.
    if (QTextList *last = cursor.currentList())
        last->remove(cursor.block());
    box->document()->setIndentWidth(256.0 / 15.0);
}

// ---- ingredient search ----

void IngredientLineEditor::FillIngredientCombo()
{
    const QSignalBlocker block(ui.tbEZutat);
    ui.tbEZutat->clear();
    // Without a search result the box is empty in the ordinary window; the shopping mode offers
    // its groups instead.
    if (!m_window.m_shoppingMode)
        return;
    for (const ChoiceEntry &e : ShoppingGroupEntries(recipes::FoodTreeList()))
        ui.tbEZutat->addItem(e.text, e.data);
    ui.tbEZutat->setCurrentIndex(-1);
    ui.tbEZutat->setEditText(QString());
}

void IngredientLineEditor::selectZutatEntry(int index)
{
    {
        const QSignalBlocker block(ui.tbEZutat);
        // Blocked and followed by one direct call, so the entry is taken over once, whether or not
        // the index changed.
        ui.tbEZutat->setCurrentIndex(index);
    }
    tbEZutat_Click();
}

void IngredientLineEditor::tbEZutat_Change(const QString &text)
{
    setStoreDefault(false);
    ui.cmdEInsert->setDefault(false);
    // Set again only when no entry fits the text. It marks a text that still has to be searched in
    // the database, which happens on Enter or on leaving the box, not with each letter.
    m_searchPending = false;
    QLineEdit *edit = ui.tbEZutat->lineEdit();
    if (text.isEmpty()) {
        FillIngredientCombo();
        setStoreDefault(false);
        return;
    }
    const QString upper = text.toUpper();
    // The shopping groups have negative numbers. The first letter typed clears them, so that it
    // starts a food search and is not completed to a group. One letter alone does not mark a
    // search as pending.
    if (m_window.m_shoppingMode && text.size() == 1 && ui.tbEZutat->count() > 0
        && ui.tbEZutat->itemData(0).toInt() < 0) {
        {
            const QSignalBlocker block(ui.tbEZutat);
            ui.tbEZutat->clear();
            ui.tbEZutat->setEditText(upper);
        }
        edit->setCursorPosition(1);
        return;
    }
    QStringList texts;
    for (int i = 0; i < ui.tbEZutat->count(); ++i)
        texts << ui.tbEZutat->itemText(i);
    const int match = text.isEmpty() ? -1 : MatchEntry(texts, text);
    if (match >= 0) {
        selectZutatEntry(match);
        // The completed part is selected, so the next letter replaces it.
        edit->setSelection(int(text.size()), 65535);
        return;
    }
    {
        const QSignalBlocker block(ui.tbEZutat);
        ui.tbEZutat->setCurrentIndex(-1);
        // The typed text is put back, as the index -1 has emptied the field.
        ui.tbEZutat->setEditText(text);
    }
    m_searchPending = true;
    ui.lblBLSInfo->clear();
}

// The first Enter searches for a typed text; with an entry already chosen, Enter goes on to the
// product text.
void IngredientLineEditor::tbEZutat_Enter()
{
    if (m_searchPending) {
        // Cleared first: the question of an empty result takes the focus from the box, and
        // that must not start the same search again.
        m_searchPending = false;
        FillSearchCombo(ui.tbEZutat->currentText(), !ui.chkFeinSuche->isChecked(),
            ui.chkRezSearch->isChecked(), true);
        return;
    }
    ui.tbEProdukt->setFocus();
}

void IngredientLineEditor::tbEZutat_LostFocus()
{
    ui.lblSynonym->clear();
    // Recipes are searched only on Enter. For foods the search also runs when the box is left, and
    // the focus comes back so that the result can be seen.
    if (m_searchPending && !ui.chkRezSearch->isChecked()) {
        // The same rule as Enter: "BLS Detail-Suche" searches all foods.
        m_searchPending = false;
        FillSearchCombo(ui.tbEZutat->currentText(), !ui.chkFeinSuche->isChecked(), false, true);
        ui.tbEZutat->setFocus();
    }
}

// Searches recipes or foods and fills the box with the hits, taking over the first one. mainOnly
// matters only for foods and cookbookOnly only for recipes. If the search fails, the box stays as
// it was and a message is shown.
void IngredientLineEditor::FillSearchCombo(
    const QString &text, bool mainOnly, bool recipes, bool cookbookOnly)
{
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    QList<ChoiceEntry> found;
    try {
        if (recipes) {
            found = SearchRecipes(*db, text, cookbookOnly ? ActiveCookbook().id() : 0);
        } else {
            FoodSearch search {text, mainOnly, programGlobals().Settings.EditNoBLSXY, english()};
            found = SearchFoods(*db, search);
            if (found.isEmpty() && text.size() > 1) {
                // A second try without the last letter finds a singular for some plurals:
                // "Tomaten" is searched again as "Tomate". The box still shows the text as typed.
                search.text = text.left(text.size() - 1);
                found = SearchFoods(*db, search);
            }
            if (found.isEmpty()) {
                if (mainOnly) {
                    if (MsgBox(QStringLiteral("Kein BLS Hauptprodukt gefunden. In den weiteren "
                                              "Produkten suchen ?"),
                            vbYesNo)
                        == vbYes) {
                        // The repeated call has mainOnly off and so cannot ask again. It fills the
                        // box itself, hence the return.
                        FillSearchCombo(text, false, false, cookbookOnly);
                        return;
                    }
                } else {
                    MsgBox(QStringLiteral("Es wurde kein Produkt gefunden !"), vbInformation);
                }
            }
        }
    } catch (const std::exception &e) {
        MsgBox(QStringLiteral("Die Suche ist fehlgeschlagen: ") + QString::fromUtf8(e.what()),
            vbExclamation);
        return;
    }
    {
        const QSignalBlocker block(ui.tbEZutat);
        ui.tbEZutat->clear();
        for (const ChoiceEntry &e : found)
            ui.tbEZutat->addItem(e.text, e.data);
        // The typed text stays in the box even when nothing was found, so it can be corrected or
        // used as the name of the line.
        ui.tbEZutat->setCurrentIndex(-1);
        ui.tbEZutat->setEditText(text);
    }
    if (!recipes) {
        ui.tbEZutat->setVisible(true);
        ui.tbEZutat->setFocus();
    }
    if (found.isEmpty())
        return;
    selectZutatEntry(0);
    // Read after the entry was taken over, because tbEZutat_Click may have replaced its text. If
    // the name does not begin with the typed letters, there is no completed rest to select.
    if (!recipes && ui.tbEZutat->itemText(0).startsWith(text, Qt::CaseInsensitive))
        ui.tbEZutat->lineEdit()->setSelection(int(text.size()), 65535);
}

void IngredientLineEditor::splitIntoProduct(const QString &text, bool keepProcessing)
{
    // "Mehl Type 405" puts "Mehl" into the product box and "Type 405" into the processing box.
    const auto [product, processing] = splitAtBlank(text);
    ui.tbEProdukt->setText(product);
    if (!keepProcessing)
        ui.tbEVerarbeitung->setText(processing);
}

void IngredientLineEditor::tbEZutat_Click()
{
    const int entry = ui.tbEZutat->currentIndex();
    if (ui.chkRezSearch->isChecked()) {
        ui.lblBLSInfo->clear();
        ui.lblSynonym->clear();
        // Stands for no link until the recipe has been loaded and its yield unit found.
        m_zutatTag = QStringLiteral("0");
        if (entry < 0)
            return;
        const qint32 recipeId = ui.tbEZutat->itemData(entry).toInt();
        ClRecipe picked;
        picked.SetTempOnly();
        try {
            if (!picked.LoadByID(recipeId, 1, true))
                return;
        } catch (const std::exception &) {
            return;
        }
        qint32 yieldUnit = picked.YieldUnitIndex();
        const qint32 u = recipes::LookupUnit(QString(), yieldUnit);
        if (u >= 1) {
            m_zutatTag = QString::number(recipeId);
            // The yield unit of the recipe is preselected, because the amount of the line counts
            // in it.
            if (ClUnit *units = GlobalUnits())
                selectUnit(units->id(u));
            return;
        }
        MsgBox(LoadResText(1451) + LoadResText(1452) + QStringLiteral("\r\n") + LoadResText(1453),
            vbInformation);
        // Not taken over: the entry must not make the line a recipe line when it is stored.
        const QSignalBlocker block(ui.tbEZutat);
        const QString text = ui.tbEZutat->currentText();
        ui.tbEZutat->setCurrentIndex(-1);
        ui.tbEZutat->setEditText(text);
        return;
    }
    m_zutatTag.clear();
    ui.lblSynonym->clear();
    if (ui.tbEZutat->count() == 0 || entry < 0)
        return;
    const qint32 foodId = ui.tbEZutat->itemData(entry).toInt();
    m_zutatTag = QString::number(foodId);
    FoodName food;
    if (dao::Database *db = database::WorkDatabase()) {
        // If the lookup fails, the choice still stands and the text of the entry serves in place
        // of the name.
        try {
            food = LookUpFood(*db, foodId, english());
        } catch (const std::exception &) {
        }
    }
    const QString boxText = ui.tbEZutat->itemText(entry);
    QString code = food.code;
    // Only a new line takes its text from the entry; a loaded line keeps its own wording.
    if (m_editLineNo == 0)
        ui.tbEProdukt->setText(boxText);
    if (boxText.toUpper() != food.name.toUpper() && m_editLineNo == 0) {
        // The positions count from 1, and 0 means not found. "Apfel" gives 0 and 0 and, with a
        // food number, takes the name from the database. "Apfel {rot}" gives 7 and 11 and stays as
        // it is. A group has no food number, so its text serves as the code.
        const qsizetype f = boxText.indexOf(u'{') + 1;
        const qsizetype g = boxText.indexOf(u'}') + 1;
        if (f >= g && foodId >= 1) {
            if (!food.name.isEmpty()) {
                const QSignalBlocker block(ui.tbEZutat);
                ui.tbEZutat->setItemText(entry, food.name);
            }
        } else if (f == 0 || g == 0) {
            code = boxText;
        }
    }
    // A loaded line keeps the processing text it has.
    const bool keepProcessing = m_editLineNo != 0 && !ui.tbEVerarbeitung->text().isEmpty();
    splitIntoProduct(ui.tbEProdukt->text(), keepProcessing);
    ui.tbEProdukt->setSelection(0, 32000);
    ui.lblBLSInfo->setText(FoodInfoText(code, food.name, recipes::FoodTreeList()));
    // Without a description the code itself is shown.
    if (ui.lblBLSInfo->text().isEmpty())
        ui.lblBLSInfo->setText(code);
}

void IngredientLineEditor::tbEProdukt_GotFocus()
{
    // Only a food text has something to give; an empty one would wipe a typed processing.
    if (ui.tbEProdukt->text().isEmpty() && !ui.tbEZutat->currentText().isEmpty())
        splitIntoProduct(ui.tbEZutat->currentText(), false);
    ui.tbEProdukt->selectAll();
}

void IngredientLineEditor::tbEProdukt_Enter()
{
    // If storing is not the default yet, the first Enter goes to the button and a second one there
    // stores the line.
    if (m_storeDefault) {
        StoreIngredientEdit(false);
        return;
    }
    ui.cmdESpeichern->setFocus();
}

void IngredientLineEditor::cmdProdukt_Click()
{
    const auto &pick = ingredientEditorHooks().pickFood;
    if (!pick)
        return;
    const std::optional<PickedFood> food = pick(m_window.window());
    // A selection that was cancelled or has no code leaves the box as it is.
    if (food && !food->code.isEmpty()) {
        FillIngredientCombo();
        {
            const QSignalBlocker block(ui.tbEZutat);
            ui.tbEZutat->addItem(food->name, food->id);
        }
        // The picked food is the last entry, because in shopping mode the groups stand before it.
        selectZutatEntry(ui.tbEZutat->count() - 1);
    }
    ui.tbEZutat->setFocus();
}

// ---- loading a line into the editor ----

void IngredientLineEditor::cmdMenge_Click()
{
    const qint32 row = currentLine();
    if (row < 1)
        return;
    ClIngredient *source = recipe().Ingredient(row);
    auto line = std::make_unique<ClIngredient>();
    // The editor works on a copy, so the recipe stays unchanged until the line is stored.
    if (source)
        line->Copy2Me(*source, false);
    line->setIngredNo(row);
    if (line->IsRecipe()) {
        // Yes opens the linked recipe in a window of its own; No goes on and loads the line for
        // editing.
        if (MsgBox(LoadResText(1438), vbYesNo) == vbYes) {
            openRecipeWindow(line->IsRecipeID());
            ShowStatus(-1, -1, QString());
            return;
        }
    }
    ClearIngredientEdit();
    ClIngredient &l = *line;
    if (l.IsTrenner()) {
        selectUnit(kHeadingEntry);
        ui.tbEMenge->clear();
        m_amount = Currency();
        ui.tbEProdukt->setText(l.Ingredient());
        ui.tbEZubereitung->setPlainText(l.Zubereitung());
    } else {
        ui.chkRezSearch->setChecked(l.IsRecipe());
        // chkBLSaktiv_Click overwrites m_blsActive. The cook's own choice is put back afterwards,
        // so StoreIngredientEdit can restore the box once this line is done.
        const bool kept = m_blsActive;
        const bool key = l.IsRecipe() || hasFoodKey(l.BLSid());
        if (key != ui.chkBLSaktiv->isChecked()) {
            ui.chkBLSaktiv->setChecked(key);
            chkBLSaktiv_Click();
        }
        m_blsActive = kept;
        m_amount = l.Menge();
        // These loaded values let StoreIngredientEdit recognize an amount that was not touched;
        // followScaledLine uses the shown one too.
        m_loadedShown = l.Menge();
        m_loadedOwn = l.OrgMeasurement();
        m_loadedUnit = l.EinheitID();
        ui.tbEMenge->setText(l.Menge() == Currency() ? QString() : l.MengeTxt());
        // The unit the line has is the unit shown, offered or not.
        const qint32 unitId = l.EinheitID();
        if (unitId > 0) {
            // A unit missing from the metric list is looked for in the full list.
            if (!selectUnit(unitId) && ui.chkMetrisch->isChecked()) {
                ui.chkMetrisch->setChecked(false);
                chkMetrisch_Click();
            }
            // In neither list: an entry of its own is added, named from the unit table or else as
            // in the line. Without it the line could not be stored again under its unit.
            if (ui.tbEEinheit->findData(unitId) < 0) {
                ClUnit *units = GlobalUnits();
                QString text = units
                    ? UnitEntryText(*units, unitId, ui.chkMetrisch->isChecked(), english())
                    : QString();
                if (text.isEmpty())
                    text = l.EinheitTxt();
                const QSignalBlocker block(ui.tbEEinheit);
                ui.tbEEinheit->addItem(text, unitId);
            }
            selectUnit(unitId);
        } else {
            // No unit: "(ohne Menge)" without an amount, the empty entry with one.
            const int at = l.Menge() == Currency() ? 1 : 0;
            {
                const QSignalBlocker block(ui.tbEEinheit);
                // Relies on the two entries without a unit standing at the top of the box.
                ui.tbEEinheit->setCurrentIndex(at);
            }
            unitChosen(kNoUnitEntry, false);
        }
        if (!l.BLSid().isEmpty()) {
            FillIngredientCombo();
            if (l.IsRecipe()) {
                const qint32 recipeId = l.IsRecipeID();
                QString title;
                ClRecipe linked;
                linked.SetTempOnly();
                try {
                    // If the linked recipe cannot be read, the line's own text names the entry and
                    // the link is kept.
                    if (linked.LoadByID(recipeId, 0, true))
                        title = linked.Title();
                } catch (const std::exception &) {
                }
                if (title.isEmpty())
                    title = l.Ingredient();
                const QSignalBlocker block(ui.tbEZutat);
                ui.tbEZutat->addItem(title, recipeId);
                // Set directly and not through selectZutatEntry, because tbEZutat_Click would put
                // the recipe's yield unit in place of the unit the line has.
                ui.tbEZutat->setCurrentIndex(0);
                m_zutatTag = QString::number(recipeId);
            } else if (!l.BLSCode().isEmpty()) {
                {
                    const QSignalBlocker block(ui.tbEZutat);
                    ui.tbEZutat->addItem(l.BLSText(), l.BLSid().toInt());
                }
                m_editLineNo = row; // picking keeps the line's texts
                selectZutatEntry(0);
            }
        }
        // Written after the entry was selected, because tbEZutat_Click changes these boxes and the
        // line's own texts have to win.
        ui.tbEProdukt->setText(l.Ingredient());
        ui.tbEVerarbeitung->setText(l.Verarbeitung());
        ui.tbEZubereitung->setPlainText(l.Zubereitung());
        if (l.IsGegliedert() && !ui.chkEditGegliedert->isChecked()) {
            ui.chkEditGegliedert->setChecked(true);
            chkEditGegliedert_Click();
        }
    }
    // From now on the store button writes over this line, and inserting is switched off until the
    // editor is emptied.
    m_editIngredient = std::move(line);
    m_editLineNo = row;
    ui.cmdEInsert->setEnabled(false);
    if (ui.tbEMenge->isEnabled())
        ui.tbEMenge->setFocus();
}

// ---- shopping-list mode ----

void IngredientLineEditor::setShoppingMode(QWidget *shoppingWindow, ShoppingLinesHandOver handOver)
{
    m_handOver = std::move(handOver);
    m_shoppingWindowSet = true;
    m_shoppingWindow = shoppingWindow;
    if (shoppingWindow) {
        // The list is locked while its lines are edited here; releaseShoppingWindow unlocks it.
        shoppingWindow->setEnabled(false);
        // The list belongs to the shopping-list window: without it the lines have no home.
        connect(shoppingWindow, &QObject::destroyed, &m_window, [this] {
            // The changes are dropped before the window closes, as there is no list left to take
            // them.
            m_window.m_ingredientsChanged = false;
            m_window.Recipe().CancelChange();
            m_window.unload();
        });
    }
    // The window becomes the owner of the lines. Without a function to fetch them, or when it
    // returns none, an empty temporary recipe takes their place.
    std::unique_ptr<ClRecipe> lines = m_handOver.takeLines ? m_handOver.takeLines() : nullptr;
    if (!lines) {
        lines = std::make_unique<ClRecipe>();
        lines->SetTempOnly();
    }
    // The empty recipe of the window must not save itself when it is replaced.
    if (m_window.m_recipe) {
        m_window.m_recipe->CancelChange();
        m_window.m_recipe->SetTempOnly();
    }
    m_window.m_recipe = std::move(lines);
    m_model->renumber();
    rebind();
    FillIngredientCombo();
}

bool IngredientLineEditor::writeBackShoppingLines()
{
    // False makes cmdApply_Click report the failure and keep the entries in the window.
    if (!m_shoppingWindow || !m_handOver.writeBack)
        return false;
    return m_handOver.writeBack(recipe());
}

void IngredientLineEditor::releaseShoppingWindow()
{
    if (!m_shoppingWindow)
        return;
    m_shoppingWindow->setEnabled(true);
    // The area put another window in front as this one went, the list still being locked then:
    // the list comes to the front again once this window is gone.
    QTimer::singleShot(0, m_shoppingWindow, [list = m_shoppingWindow] {
        // When the timer fires, the list may stand outside an MDI area or be locked again by
        // another recipe window; it then stays where it is.
        auto *frame = list ? qobject_cast<QMdiSubWindow *>(list->parentWidget()) : nullptr;
        if (frame && frame->mdiArea() && list->isEnabled()) {
            frame->mdiArea()->setActiveSubWindow(frame);
            list->setFocus();
        }
    });
}

// ---- keys, focus and drops ----

bool IngredientLineEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Focus events are only watched and passed on, so the widgets still handle them. Keys and
    // drops dealt with here end with true and do not reach the widget.
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn) {
        if (watched == ui.tbEMenge)
            tbEMenge_GotFocus();
        else if (watched == ui.tbEProdukt)
            tbEProdukt_GotFocus();
        else if (watched == ui.tbEZubereitung)
            setStoreDefault(false);
    } else if (type == QEvent::FocusOut) {
        // Leaving a box completes its input: the amount is read, the unit matched and a pending
        // food search started. An empty product box takes over the ingredient text.
        if (watched == ui.tbEMenge)
            tbEMenge_LostFocus();
        else if (watched == ui.tbEEinheit)
            tbEEinheit_Match(false);
        else if (watched == ui.tbEZutat)
            tbEZutat_LostFocus();
        else if (watched == ui.tbEZubereitung)
            setStoreDefault(true);
        else if (watched == ui.tbEProdukt && ui.tbEProdukt->text().isEmpty()
            && !ui.tbEZutat->currentText().isEmpty())
            ui.tbEProdukt->setText(ui.tbEZutat->currentText());
    } else if (type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == ui.tbEMenge && enter) {
            // Moving the focus also reads the amount, through the FocusOut event of this box.
            ui.tbEEinheit->setFocus();
            return true;
        }
        if (watched == ui.tbEEinheit) {
            // Clears the whole unit, because after removing one letter the rest could be completed
            // to the same unit again.
            if (key == Qt::Key_Backspace) {
                const QSignalBlocker block(ui.tbEEinheit);
                ui.tbEEinheit->setCurrentIndex(-1);
                ui.tbEEinheit->setEditText(QString());
                return true;
            }
            if (enter) {
                // The match comes first, since a heading disables the ingredient box and so
                // decides where the focus goes next.
                tbEEinheit_Match(false);
                if (!ui.chkBLSaktiv->isChecked() || !ui.tbEZutat->isEnabled()
                    || !ui.tbEZutat->isVisible())
                    ui.tbEProdukt->setFocus();
                else
                    ui.tbEZutat->setFocus();
                return true;
            }
        }
        if (watched == ui.tbEZutat && enter) {
            tbEZutat_Enter();
            return true;
        }
        if (watched == ui.tbEProdukt && enter) {
            tbEProdukt_Enter();
            return true;
        }
        // Outside a dialog Qt presses neither a focused button nor the default one on Enter;
        // the cook who typed a line from the keyboard expects both.
        if ((watched == ui.cmdESpeichern || watched == ui.cmdEInsert) && enter) {
            static_cast<QPushButton *>(watched)->click();
            return true;
        }
        if (watched == ui.tbEVerarbeitung && enter) {
            // Enter stores only if one of the two buttons is the default at the moment; the key is
            // used up either way.
            if (ui.cmdESpeichern->isDefault())
                ui.cmdESpeichern->click();
            else if (ui.cmdEInsert->isDefault())
                ui.cmdEInsert->click();
            return true;
        }
    } else if (watched == ui.GridMenu->viewport()
        && (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)) {
        // Drag enter and drag move events are derived from QDropEvent, so one cast serves the
        // three types.
        auto *drop = static_cast<QDropEvent *>(event);
        // Only a grid of recipes whose window names the recipe of a row.
        auto *source = qobject_cast<QAbstractItemView *>(drop->source());
        QWidget *owner = source ? source->window() : nullptr;
        const bool accepted = owner && source != ui.GridMenu && !m_window.m_readOnly
            && owner->metaObject()->indexOfMethod("RezArrayBookmark(int)") >= 0;
        if (!accepted) {
            // Refused and ended here, so the grid's own drop handling does not run. Rows of this
            // very grid are refused as well.
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        if (type == QEvent::Drop) {
            const QModelIndex current = source->currentIndex();
            if (!current.isValid())
                return true;
            qint32 recipeId = 0;
            // The other window counts its rows from 1. If the call fails, recipeId stays 0 and
            // nothing is taken over.
            QMetaObject::invokeMethod(owner, "RezArrayBookmark", Q_RETURN_ARG(qint32, recipeId),
                Q_ARG(int, current.row() + 1));
            if (recipeId > 0)
                takeDroppedRecipe(recipeId);
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace editor::ui
