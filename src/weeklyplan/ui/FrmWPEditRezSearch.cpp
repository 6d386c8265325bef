/*
 * Lists the recipes found for a typed beginning and lets the user take one. SetSearch fills the
 * list, and making a row current loads its recipe, shows the description and enables the add
 * button. m_chosen carries the id between these steps and is 0 whenever nothing usable is
 * selected. The caller sets wplevel before the confirmation can appear, and reads getSearch() and
 * blnAdjustCategory afterwards.
 */
#include "weeklyplan/ui/FrmWPEditRezSearch.h"

#include "common/ErrorHandler.h"
#include "common/UserRights.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "platform/dao/DaoError.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClRecipe.h"
#include "search/RecipeFinder.h"
#include "ui_FrmWPEditRezSearch.h"
#include "weeklyplan/PlanCandidates.h"

#include <QHeaderView>

using namespace interaction;

namespace weeklyplan::ui {

FrmWPEditRezSearch::FrmWPEditRezSearch(QWidget *parent, dao::Database *db)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmWPEditRezSearch>())
    , m_db(db)
{
    ui->setupUi(this);
    // Both signals are needed: arrow keys change the current item without a click, and a click on
    // the item already current causes no change.
    connect(ui->lbrez, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem *item) { lbrez_ItemClick(item); });
    connect(ui->lbrez, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem *item) { lbrez_ItemClick(item); });
    connect(ui->cmdAddRez, &QPushButton::clicked, this, &FrmWPEditRezSearch::cmdAddRez_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &FrmWPEditRezSearch::cmdCancel_Click);
    ui->lbrez->header()->setStretchLastSection(false);
    // The text column takes the spare width, while the two value columns start at a fixed narrow
    // size.
    ui->lbrez->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui->lbrez->setColumnWidth(1, TwipsToPixels(400));
    ui->lbrez->setColumnWidth(2, TwipsToPixels(400));
    // Adding a category changes the recipe: only for users who may change recipes.
    const bool mayChange = hasRight(rights::ChangeRecipes);
    ui->chkCat->setEnabled(mayChange);
    ui->Label1->setEnabled(mayChange);
}

FrmWPEditRezSearch::~FrmWPEditRezSearch() = default;

QPushButton *FrmWPEditRezSearch::AddButton() const
{
    return ui->cmdAddRez;
}

// Starts a fresh search and forgets the earlier choice. Without a database or a hit the list
// simply stays empty.
void FrmWPEditRezSearch::SetSearch(const QString &text)
{
    m_chosen = 0;
    ui->lbrez->clear();
    dao::Database *db = m_db ? m_db : database::WorkDatabase();
    if (!db)
        return;
    ClRecipe recipe;
    recipe.SetDB(*db);
    search::RecipeFinder finder(recipe, *db);
    bool noCriteria = false;
    // The typed text is one quoted token: a quote in it cannot change the definition.
    if (finder.FindFirst(BeginningSearchDefinition(text), 0, 0, noCriteria) <= 0)
        return;
    search::ResultList list;
    finder.Search().FindFillList(list, true, false);
    for (const search::ResultListItem &row : list.items()) {
        auto *item = new QTreeWidgetItem(ui->lbrez);
        item->setText(0, row.text);
        // Column 0 holds the text, so value 0 goes to column 1 and value 1 to column 2; further
        // values are not shown.
        for (int c = 0; c < row.subItems.size() && c < 2; ++c)
            item->setText(c + 1, row.subItems[c]);
        item->setData(0, Qt::UserRole, row.key.toString());
    }
}

void FrmWPEditRezSearch::lbrez_ItemClick(QTreeWidgetItem *item)
{
    if (item && ui->lbrez->currentItem() != item) {
        // Clicks and keys both make the item current; that change describes it.
        ui->lbrez->setCurrentItem(item);
        return;
    }
    // Reset before loading, so each early return below leaves nothing chosen and the button off.
    m_chosen = 0;
    ui->tbTooltip->clear();
    ui->cmdAddRez->setEnabled(false);
    ui->cmdAddRez->setDefault(false);
    if (!item)
        return;
    // The key has one leading character before the number: "x57" gives 57. A key without a number
    // gives 0 and is refused below.
    const qint32 id = item->data(0, Qt::UserRole).toString().mid(1).toInt();
    ClRecipe recipe;
    if (m_db)
        recipe.SetDB(*m_db);
    try {
        if (id < 1 || !recipe.LoadByID(id, 1))
            return;
        ui->tbTooltip->setPlainText(recipe.RecipeCellTip(0));
    } catch (const dao::Error &e) {
        HandleError(e, false, QStringLiteral("FrmWPEditRezSearch.lbrez_ItemClick"));
        return;
    }
    // Set after the recipe has loaded and its description is shown, so a recipe that cannot be
    // read cannot be added.
    m_chosen = id;
    ui->cmdAddRez->setEnabled(true);
    ui->cmdAddRez->setDefault(true);
}

void FrmWPEditRezSearch::cmdAddRez_Click()
{
    if (m_chosen < 1)
        return;
    // The second button is the default, so pressing Enter by habit answers No.
    if (MsgBox(QStringLiteral("Mit dieser Funktion wird das ausgewählte Rezepte zum Wochenplan "
                              "hinzugefügt unter Umgehung aller Plausibilitätsregeln wie "
                              "Wochenplanebene, Kategorie und Datum der letzten Benutzung.\r\n\r\n"
                              "Wirklich fortfahren und als ")
                + wplevel + QStringLiteral(" hinzufügen?"),
            vbYesNo | vbExclamation | vbDefaultButton2)
        != vbYes)
        return;
    // The tick counts only while the box is enabled, which the constructor ties to the right to
    // change recipes.
    blnAdjustCategory = ui->chkCat->isChecked() && ui->chkCat->isEnabled();
    accept();
}

// Withdraws a choice already made, so getSearch() returns 0 after a cancel. The base class is
// called directly because reject() below leads back here.
void FrmWPEditRezSearch::cmdCancel_Click()
{
    m_chosen = 0;
    blnAdjustCategory = false;
    QDialog::reject();
}

void FrmWPEditRezSearch::reject()
{
    cmdCancel_Click();
}

} // namespace weeklyplan::ui
