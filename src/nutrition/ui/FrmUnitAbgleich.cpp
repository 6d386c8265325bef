#include "nutrition/ui/FrmUnitAbgleich.h"

#include "common/AppContext.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/ui/RecipeWindows.h"
#include "common/ui/ScrollableContent.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "nutrition/FoodCode.h"
#include "nutrition/FoodLookup.h"
#include "nutrition/ui/FrmNaehrdata.h"
#include "nutrition/ui/FrmUnitLearn.h"
#include "nutrition/ui/NutritionDialogs.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "recipes/ClUnit.h"
#include "ui_FrmUnitAbgleich.h"

#include <QHeaderView>
#include <QLocale>
#include <QToolButton>

namespace nutrition::ui {

using namespace interaction;

namespace {

const QColor kHeadingBack(128, 128, 128), kHeadingText(255, 255, 255);
const QColor kRecipeBack(220, 220, 220);
const QColor kFixedBack(192, 192, 192), kFixedText(64, 64, 64);
// Lines without grams stand out until the user gives them grams; lines without a food too.
const QColor kNoGramsBack(255, 214, 170);
const QColor kNoFoodBack(255, 190, 190);

QString noGramsTip()
{
    return QStringLiteral("Für diese Zutat ist keine Grammangabe bekannt: sie wird nicht "
                          "mitgerechnet, bis Sie Gramm eintragen.");
}

QString noFoodTip()
{
    return QStringLiteral("Dieser Zutat ist kein Lebensmittel zugeordnet: sie wird nicht "
                          "mitgerechnet, auch nicht im Portionsgewicht.");
}

QString amountText(Currency amount)
{
    QLocale german(QLocale::German, QLocale::Germany);
    german.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = german.toString(amount.toDouble(), 'f', 4);
    while (text.contains(u',') && (text.endsWith(u'0') || text.endsWith(u',')))
        text.chop(1);
    return text;
}

ClUnit &units()
{
    static ClUnit empty;
    return GlobalUnits() ? *GlobalUnits() : empty;
}

} // namespace

FrmUnitAbgleich::FrmUnitAbgleich(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmUnitAbgleich>())
{
    ui->setupUi(this);
    TranslateForm(this);
    if (QWidget *main = MainForm())
        setWindowIcon(main->windowIcon());
    QTableWidget *grid = ui->GdZutat;
    grid->setColumnCount(ColFood + 1);
    grid->setHorizontalHeaderLabels({LoadResText(4141), LoadResText(4142), LoadResText(4143),
        LoadResText(4144), LoadResText(4145), QStringLiteral("Lebensmittel")});
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(ColProduct, QHeaderView::Stretch);
    grid->horizontalHeader()->setSectionResizeMode(ColFood, QHeaderView::Stretch);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    connect(grid, &QTableWidget::itemChanged, this, &FrmUnitAbgleich::cellChanged);
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmUnitAbgleich::cmdOK_Click);
    connect(ui->cmdClearOne, &QPushButton::clicked, this, &FrmUnitAbgleich::cmdClearOne_Click);
}

FrmUnitAbgleich::~FrmUnitAbgleich() = default;

void FrmUnitAbgleich::showEvent(QShowEvent *event)
{
    // Wider than a small screen at 200 %: it keeps to the screen, so "Fortfahren >>" stays in
    // sight.
    ScrollDialogToFitScreen(this);
    QDialog::showEvent(event);
}

QString FrmUnitAbgleich::unitName(qint32 unitId) const
{
    if (unitId <= 0)
        return QString();
    ClUnit &u = units();
    const qint32 k = u.GetIndexforID(unitId);
    if (k == 0)
        return QStringLiteral("(%1)").arg(unitId);
    return appContext().LanguageLetter.toUpper() == QStringLiteral("E") ? u.UnitLongE(k)
                                                                        : u.UnitLongD(k);
}

bool FrmUnitAbgleich::NextID()
{
    if (IDList.isEmpty()) {
        accept();
        return false;
    }
    WaitCursor wait(true);
    m_recipeId = IDList.takeFirst();
    dao::Database *db = database::WorkDatabase();
    m_recipe = std::make_unique<ClRecipe>();
    m_recipe->LoadByID(m_recipeId, 1, false);
    // Per serving as the recipe window counts them: the caller's servings, else the yield.
    m_recipeServings = m_servings > 0 ? m_servings : qMax(m_recipe->Yield(), 0);
    QString label = QStringLiteral("#%1, %2").arg(m_recipeId).arg(m_recipe->Title());
    if (m_recipeServings > 0)
        label += QStringLiteral(", ") + QString::number(m_recipeServings) + LoadResText(4131);
    ui->lblRezept->setText(label);
    ui->OptLearn->setEnabled(false);
    m_base = BaseUnitsOf(units());
    m_lines = db ? ConvertIngredientLines(*db, *m_recipe, units()) : QList<GramLine>();
    m_edited = QList<bool>(m_lines.size(), false);
    m_filling = true;
    ui->GdZutat->clearContents();
    ui->GdZutat->setRowCount(int(m_lines.size()));
    for (int row = 0; row < m_lines.size(); ++row)
        fillRow(row);
    m_filling = false;
    ui->GdZutat->resizeColumnsToContents();
    ui->GdZutat->horizontalHeader()->setSectionResizeMode(ColProduct, QHeaderView::Stretch);
    ui->GdZutat->horizontalHeader()->setSectionResizeMode(ColFood, QHeaderView::Stretch);
    ui->cmdOK->setDefault(false);
    return true;
}

void FrmUnitAbgleich::fillRow(int row)
{
    ClIngredient *line = m_recipe->Ingredient(row + 1);
    const GramLine &g = m_lines[row];
    QTableWidget *grid = ui->GdZutat;
    const bool heading = line && line->IsTrenner();
    const GramState state = StateOf(g, m_base);
    auto cell = [&](int column, const QString &text, bool editable) {
        auto *item = new QTableWidgetItem(text);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (editable && !heading)
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        if (heading) {
            item->setBackground(kHeadingBack);
            item->setForeground(kHeadingText);
        } else if (column == ColAmount || column == ColUnit || column == ColProduct) {
            item->setBackground(kFixedBack);
            item->setForeground(kFixedText);
        } else if (line && line->IsRecipe()) {
            item->setBackground(kRecipeBack);
        } else if (column == ColFood ? !g.FoodFound : state == GramState::NoFood) {
            item->setBackground(kNoFoodBack);
            item->setToolTip(noFoodTip());
        } else if (column != ColFood && state == GramState::NoGrams) {
            item->setBackground(kNoGramsBack);
            item->setToolTip(noGramsTip());
        }
        if (column == ColAmount || column == ColGrams)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->setItem(row, column, item);
    };
    if (!line)
        return;
    if (heading) {
        for (int c = ColAmount; c <= ColGramUnit; ++c)
            cell(c, QString(), false);
        cell(ColProduct, line->Trennzeile(), false);
        cell(ColFood, QString(), false);
        return;
    }
    cell(ColAmount, line->MengeTxt(), false);
    cell(ColUnit, unitName(line->EinheitID()), false);
    cell(ColGrams, amountText(g.Amount), true);
    cell(ColGramUnit, g.UnitID == kUnitExcluded ? QString() : unitName(g.UnitID), true);
    cell(ColProduct, line->Ingredient(), false);
    // The linked food beside the line, so a wrong link is seen.
    QString food = g.FoodName;
    if (line->IsRecipe())
        food = QStringLiteral("(Rezept)");
    else if (!g.FoodFound)
        food = FoodIdOfKey(line->BLSid()) != 0 ? QStringLiteral("(Lebensmittel fehlt)")
                                               : QStringLiteral("(kein Lebensmittel)");
    cell(ColFood, food, false);
    grid->removeCellWidget(row, ColProduct);
    const bool linked
        = line->IsRecipe() ? line->IsRecipeID() != 0 : FoodIdOfKey(line->BLSid()) != 0;
    if (linked) {
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("cmdProduct_%1").arg(row));
        button->setText(QStringLiteral("…"));
        button->setToolTip(line->IsRecipe() ? QStringLiteral("Rezept anzeigen")
                                            : QStringLiteral("Lebensmittel-Information"));
        auto *box = new QWidget;
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch(1);
        layout->addWidget(button);
        grid->setCellWidget(row, ColProduct, box);
        connect(button, &QToolButton::clicked, this, [this, row] { productButton(row); });
    }
}

void FrmUnitAbgleich::cellChanged(QTableWidgetItem *item)
{
    if (m_filling || !item)
        return;
    const int row = item->row();
    if (row < 0 || row >= m_lines.size())
        return;
    GramLine &g = m_lines[row];
    const GramLine before = g;
    const QString typed = item->text().trimmed();
    if (item->column() == ColGrams) {
        Currency amount;
        if (typed.isEmpty())
            amount = Currency();
        else if (!Currency::parse(typed, &amount) || amount < Currency()) {
            MsgBox(QStringLiteral("\"%1\" ist keine Menge. Bitte eine Zahl eingeben, zum "
                                  "Beispiel 12,5.")
                       .arg(typed),
                vbExclamation);
            amount = g.Amount;
        }
        g.Amount = amount;
        // Grams typed for a line without a weight make it a line in grams.
        if (g.Amount != before.Amount && g.UnitID != kUnitExcluded && !m_base.isBase(g.UnitID))
            g.UnitID = m_base.Grams;
    } else if (item->column() == ColGramUnit) {
        bool numeric = false;
        const double number = typed.toDouble(&numeric);
        if (typed.isEmpty()) {
            g.UnitID = kUnitExcluded;
        } else if (numeric) {
            g.UnitID = qRound(number);
        } else {
            // The value list: the units 25 and 31 in table order, matched by the start of the name.
            ClUnit &u = units();
            for (qint32 k = 1; k <= u.Count(); ++k) {
                const qint32 id = u.id(k);
                if (m_base.isBase(id) && unitName(id).startsWith(typed, Qt::CaseInsensitive)) {
                    g.UnitID = id;
                    break;
                }
            }
        }
    } else {
        return;
    }
    if (g.Amount != before.Amount || g.UnitID != before.UnitID) {
        m_edited[row] = true;
        ui->OptLearn->setEnabled(true);
    }
    m_filling = true;
    fillRow(row);
    m_filling = false;
}

void FrmUnitAbgleich::productButton(int row)
{
    ClIngredient *line = m_recipe ? m_recipe->Ingredient(row + 1) : nullptr;
    if (!line || line->IsTrenner())
        return;
    if (line->IsRecipe()) {
        if (MsgBox(LoadResText(4134), vbYesNo | vbQuestion) != vbYes)
            return;
        WaitCursor wait;
        OpenRecipeEditor(line->IsRecipeID(), 0, 0);
        return;
    }
    if (dao::Database *db = database::WorkDatabase())
        ShowBLSInfo(*db, QVariant(FoodIdOfKey(line->BLSid())));
}

void FrmUnitAbgleich::cmdClearOne_Click()
{
    NextID();
}

void FrmUnitAbgleich::cmdOK_Click()
{
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    // A cell still being edited counts.
    if (QWidget *editor = ui->GdZutat->focusWidget(); editor && editor != ui->GdZutat)
        ui->GdZutat->setFocus();
    bool shown = false;
    {
        FrmNaehrdata table(*db, this);
        {
            WaitCursor wait(true);
            table.SetServings(m_recipeServings);
            const qint32 n = qint32(m_lines.size());
            qint32 leftOut = 0;
            for (qint32 i = 0; i < n; ++i) {
                ShowStatus(n, i + 1, LoadResText(4132));
                const GramLine &g = m_lines[i];
                const GramState state = StateOf(g, m_base);
                if (CountsInSums(g, m_base))
                    table.AddItems(g.FoodKey, g.Amount);
                else if (state == GramState::NoFood)
                    table.AddMissingFood(g.Amount);
                else if (state == GramState::NoGrams)
                    ++leftOut;
            }
            table.AddLeftOutLines(leftOut);
            ShowStatus(-1, -1, QString());
        }
        if (table.ShowItems()) {
            shown = true;
            table.setWindowTitle(table.windowTitle() + QStringLiteral(" - ") + m_recipe->Title());
            RunModal(table);
        }
    }
    if (shown && ui->OptLearn->isChecked() && ui->OptLearn->isEnabled()
        && MsgBox(LoadResText(4133), vbYesNo | vbQuestion, QStringLiteral("BLS Standardeinheiten"))
            == vbYes)
        LearnUnits();
    NextID();
}

void FrmUnitAbgleich::LearnUnits()
{
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    bool learned = false;
    for (int i = 0; i < m_lines.size(); ++i) {
        ClIngredient *line = m_recipe->Ingredient(i + 1);
        const GramLine &g = m_lines[i];
        // Only grams for a line with an amount give a unit size.
        if (!m_edited[i] || !line || !CanLearnFrom(g, *line, m_base))
            continue;
        const qint32 foodId = FoodIdOfKey(g.FoodKey);
        const qint32 unitId = g.LineUnit;
        FoodUnitPairs pairs;
        try {
            pairs = ReadFoodUnitPairs(*db, foodId);
        } catch (const std::exception &e) {
            MsgBox(QString::fromUtf8(e.what()), vbExclamation);
            continue;
        }
        if (!pairs.found)
            continue;
        FrmUnitLearn dialog(this);
        dialog.setLineText(line->Ingredient() + QStringLiteral(", ") + line->MengeTxt()
            + QStringLiteral(" ") + line->EinheitTxt() + QStringLiteral(" = ")
            + amountText(g.Amount) + LoadResText(4135));
        auto pairText = [&](qint32 unit, double grams, int gramText, int undefinedText) {
            if (unit < 1)
                return LoadResText(undefinedText);
            const qint32 k = units().GetIndexforID(unit);
            return QStringLiteral("1 ") + (k ? units().UnitLongD(k) : QString::number(unit))
                + QStringLiteral(" = ") + QLocale(QLocale::German).toString(grams)
                + LoadResText(gramText);
        };
        dialog.setPairText(0, pairText(pairs.StandardUnit, pairs.StandardGrams, 4136, 4137));
        dialog.setPairText(1, pairText(pairs.AlternativeUnit, pairs.AlternativeGrams, 4138, 4139));
        // The pair that weighs the line is preset, by its measure as the conversion reads it
        // (the import writes the spoon "T" where the food data say Esslöffel).
        if (SameMeasure(units(), pairs.StandardUnit, unitId))
            dialog.setChoice(FrmUnitLearn::Standard);
        if (SameMeasure(units(), pairs.AlternativeUnit, unitId))
            dialog.setChoice(FrmUnitLearn::Alternative);
        const bool chosen = RunModal(dialog) == QDialog::Accepted;
        const FrmUnitLearn::Choice choice = chosen ? dialog.choice() : FrmUnitLearn::None;
        if (choice == FrmUnitLearn::Standard || choice == FrmUnitLearn::Alternative) {
            const double grams
                = g.Amount.toDouble() / AmountInOwnUnit(*line).toDouble() / g.LevelSpoons;
            try {
                if (!LearnUnitPair(*db, foodId,
                        choice == FrmUnitLearn::Standard ? UnitPair::Standard
                                                         : UnitPair::Alternative,
                        unitId, grams))
                    MsgBox(QStringLiteral("Das Lebensmittel dieser Zutat gibt es nicht mehr; "
                                          "die Portionsgröße wurde nicht gespeichert."),
                        vbExclamation);
                else
                    learned = true;
            } catch (const std::exception &e) {
                MsgBox(QStringLiteral("Die Portionsgröße konnte nicht gespeichert werden.\n")
                        + QString::fromUtf8(e.what()),
                    vbExclamation);
            }
        }
        if (choice == FrmUnitLearn::IgnoreAndStop)
            break;
    }
    if (learned)
        ResetBLSLookupCache();
}

ModalRunner &modalRunner()
{
    static ModalRunner runner;
    return runner;
}

int RunModal(QDialog &dialog)
{
    if (modalRunner())
        return modalRunner()(dialog);
    return dialog.exec();
}

void CalculateNutrients(const QList<qint32> &recipeIds, qint32 servings)
{
    FrmUnitAbgleich window(MainForm());
    window.IDList = recipeIds;
    if (servings > 0)
        window.SetServings(servings);
    if (window.NextID())
        RunModal(window);
}

} // namespace nutrition::ui
