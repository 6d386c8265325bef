#include "nutrition/ui/FrmBLSAbgleich.h"

#include "categories/CategoryDb.h"
#include "common/ErrorHandler.h"
#include "common/IdLists.h"
#include "common/ResText.h"
#include "common/ui/ScrollableContent.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "nutrition/FoodLookup.h"
#include "nutrition/FoodSearch.h"
#include "nutrition/IngredientMatch.h"
#include "nutrition/ui/FrmNaehrSuche.h"
#include "nutrition/ui/NutritionDialogs.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "recipes/ClUnit.h"
#include "recipes/UnitDisplay.h"
#include "ui_FrmBLSAbgleich.h"

#include <QHeaderView>
#include <QTreeWidget>

using namespace interaction;

namespace nutrition::ui {

namespace {

// The number at the start of "0" followed by the food link (VB's Val): 0 for no food.
double linkValue(const QString &link)
{
    const QString text = QStringLiteral("0") + link.trimmed();
    qsizetype end = 0;
    while (end < text.size() && (text.at(end).isDigit() || text.at(end) == u'.'))
        ++end;
    return text.left(end).toDouble();
}

bool isFoodLine(const ClIngredient &line)
{
    return !line.IsTrenner() && !line.IsRecipe();
}

// The text the line's food is matched by: a line in tins ("1 Ds Tomaten") names the tin.
QString matchedTextOf(const ClIngredient &line)
{
    ClUnit *units = GlobalUnits();
    const qint32 k = units ? units->GetIndexforID(line.EinheitID()) : 0;
    const bool tin = k != 0
        && units->Record(k).UnitShortD.trimmed().compare(QStringLiteral("DS"), Qt::CaseInsensitive)
            == 0;
    return tin ? recipes::TinLineText(line.Ingredient()) : line.Ingredient();
}

} // namespace

std::function<void(qint32 foodId, QWidget *owner)> &synonymEditorHook()
{
    static std::function<void(qint32, QWidget *)> hook;
    return hook;
}

FrmBLSAbgleich::FrmBLSAbgleich(QWidget *parent, dao::Database *db)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmBLSAbgleich>())
    , m_db(db)
{
    ui->setupUi(this);
    TranslateForm(this);
    ui->FrameAll->hide();
    ui->lbZut->header()->setSectionResizeMode(QHeaderView::Stretch);
    connect(ui->lbZut, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem *item) { lbZut_ItemClick(item); });
    connect(ui->lbZut, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem *item) { lbZut_ItemClick(item); });
    connect(ui->cmdBLS, &QPushButton::clicked, this, &FrmBLSAbgleich::cmdBLS_Click);
    connect(ui->cmdSynonym, &QPushButton::clicked, this, &FrmBLSAbgleich::cmdSynonym_Click);
    connect(ui->cmdClearOne, &QPushButton::clicked, this, &FrmBLSAbgleich::cmdClearOne_Click);
    connect(ui->cmdClear, &QPushButton::clicked, this, &FrmBLSAbgleich::cmdClear_Click);
    connect(ui->cmdDoAllNeu, &QPushButton::clicked, this, &FrmBLSAbgleich::cmdDoAllNeu_Click);
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmBLSAbgleich::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &FrmBLSAbgleich::cmdCancel_Click);
    connect(ui->cmdAllCancel, &QPushButton::clicked, this, &FrmBLSAbgleich::cmdAllCancel_Click);
}

FrmBLSAbgleich::~FrmBLSAbgleich()
{
    ResetBLSLookupCache();
}

void FrmBLSAbgleich::showEvent(QShowEvent *event)
{
    // Wider than a small screen at 200 %: it keeps to the screen, with its buttons in sight.
    ScrollDialogToFitScreen(this);
    QDialog::showEvent(event);
}

dao::Database &FrmBLSAbgleich::db() const
{
    return categories::DatabaseOrWork(m_db);
}

void FrmBLSAbgleich::ShowSeries(bool series)
{
    ui->FrameAll->setHidden(!series);
}

void FrmBLSAbgleich::unload()
{
    m_unloaded = true;
    if (isVisible())
        done(QDialog::Accepted);
}

void FrmBLSAbgleich::NextID()
{
    for (;;) {
        if (IDList.trimmed().isEmpty()) {
            IDList.clear();
            unload();
            return;
        }
        ++RecipeNo;
        ui->lblNr->setText(LoadResText(3010) + QString::number(RecipeNo));
        const QVariant token = GetToken(IDList, QStringLiteral(","));
        bool number = false;
        const double id = token.toString().trimmed().toDouble(&number);
        RecipeID = number ? qint32(id) : 0;
        ui->lblRezept->clear();
        ui->lbZut->clear();
        resetLineButtons();
        WaitCursor wait(true);
        if (!m_recipe) {
            m_recipe = std::make_unique<ClRecipe>();
            if (m_db)
                m_recipe->SetDB(*m_db);
        }
        bool loaded = false;
        try {
            loaded = RecipeID > 0 && m_recipe->LoadByID(RecipeID, 1, false);
        } catch (const std::exception &e) {
            HandleError(e, false, QStringLiteral("FrmBLSAbgleich.NextID"));
        }
        if (!loaded) {
            // Deleted meanwhile (or no id at all): say so and go on with the next one.
            MsgBox(QStringLiteral("Das Rezept #%1 gibt es nicht mehr; es wird übersprungen.")
                       .arg(token.toString().trimmed()),
                vbInformation);
            continue;
        }
        m_recipe->SetConvtype(1);
        ui->lblRezept->setText(
            QStringLiteral("#%1, %2").arg(QString::number(RecipeID), m_recipe->Title()));
        LanguageLetter = GetLanguageDesc(qint16(m_recipe->LanguageID()), 1);

        qint32 open = 0;
        for (qint32 i = 1; i <= m_recipe->IngredCount(); ++i) {
            ClIngredient *line = m_recipe->Ingredient(i);
            if (line && isFoodLine(*line) && linkValue(line->BLSid()) < 1)
                ++open;
        }
        if (open == 0) {
            if (ui->FrameAll->isHidden())
                MsgBox(LoadResText(3011), vbInformation);
            else if (SkipComplete) {
                ++m_skipped;
                continue;
            }
        }
        assignAndList();
        ui->cmdDoAllNeu->setEnabled(true);
        ++m_listed;
        return;
    }
}

void FrmBLSAbgleich::assignAndList()
{
    // Proposals only: the recipe is stored when the user confirms it with "Rezept [OK]".
    bool proposed = false;
    const bool english = LanguageLetter == u"E";
    for (qint32 i = 1; i <= m_recipe->IngredCount(); ++i) {
        ClIngredient *line = m_recipe->Ingredient(i);
        if (!line || !isFoodLine(*line) || linkValue(line->BLSid()) >= 1)
            continue;
        const qint32 food = MatchIngredientToBLS(db(), matchedTextOf(*line), false, english);
        if (food != 0) {
            line->setBLSid(QString::number(food));
            proposed = true;
        }
    }
    listLines();
    markChanged(proposed);
}

void FrmBLSAbgleich::listLines()
{
    const QSignalBlocker block(ui->lbZut);
    ui->lbZut->clear();
    for (qint32 i = 1; i <= m_recipe->IngredCount(); ++i) {
        ClIngredient *line = m_recipe->Ingredient(i);
        auto *item = new QTreeWidgetItem(ui->lbZut);
        item->setData(0, Qt::UserRole, QStringLiteral("Z%1").arg(i));
        if (!line)
            continue;
        item->setText(0, line->IsTrenner() ? QStringLiteral("***") : line->Ingredient());
        if (isFoodLine(*line))
            item->setText(1, line->BLSText());
    }
    resetLineButtons();
}

void FrmBLSAbgleich::resetLineButtons()
{
    // Nothing acts on a line of another recipe: a line is chosen again for each recipe.
    CurrentIndex = 0;
    ui->cmdBLS->setEnabled(false);
    ui->cmdSynonym->setEnabled(false);
    ui->cmdClearOne->setEnabled(false);
}

void FrmBLSAbgleich::markChanged(bool changed)
{
    m_changed = changed;
    ui->cmdOK->setDefault(changed);
    QFont font = ui->cmdOK->font();
    font.setBold(changed);
    ui->cmdOK->setFont(font);
}

ClIngredient *FrmBLSAbgleich::currentLine() const
{
    if (!m_recipe || CurrentIndex < 1 || CurrentIndex > m_recipe->IngredCount())
        return nullptr;
    return m_recipe->Ingredient(CurrentIndex);
}

void FrmBLSAbgleich::lbZut_ItemClick(QTreeWidgetItem *item)
{
    resetLineButtons();
    if (!item || !m_recipe)
        return;
    CurrentIndex = item->data(0, Qt::UserRole).toString().mid(1).toInt();
    ClIngredient *line = currentLine();
    if (!line) {
        CurrentIndex = 0;
        return;
    }
    const bool food = isFoodLine(*line);
    const bool linked = food && linkValue(line->BLSid()) != 0;
    ui->cmdBLS->setEnabled(food);
    ui->cmdSynonym->setEnabled(linked && bool(synonymEditorHook()));
    ui->cmdClearOne->setEnabled(linked);
}

void FrmBLSAbgleich::cmdBLS_Click()
{
    ClIngredient *line = currentLine();
    if (!line || !isFoodLine(*line))
        return;
    FrmNaehrSuche picker(this, m_db);
    if (linkValue(line->BLSid()) != 0)
        picker.SetProduct(line->BLSid().trimmed(), LanguageLetter == u"E");
    else
        picker.SetSearchText(SearchTermOfIngredient(line->Ingredient()));
    RunModal(picker);
    if (picker.ResultID > 0) {
        line->setBLSid(QString::number(picker.ResultID));
        if (QTreeWidgetItem *item = ui->lbZut->topLevelItem(CurrentIndex - 1))
            item->setText(1, line->BLSText());
        markChanged(true);
        lbZut_ItemClick(ui->lbZut->topLevelItem(CurrentIndex - 1));
    }
}

void FrmBLSAbgleich::cmdSynonym_Click()
{
    ClIngredient *line = currentLine();
    if (line && synonymEditorHook())
        synonymEditorHook()(qint32(linkValue(line->BLSid())), this);
}

void FrmBLSAbgleich::cmdClearOne_Click()
{
    ClIngredient *line = currentLine();
    if (!line || !isFoodLine(*line))
        return;
    line->setBLSid(QStringLiteral("0"));
    if (QTreeWidgetItem *item = ui->lbZut->topLevelItem(CurrentIndex - 1))
        item->setText(1, QString());
    ui->cmdClearOne->setEnabled(false);
    ui->cmdSynonym->setEnabled(false);
    markChanged(true);
}

void FrmBLSAbgleich::cmdClear_Click()
{
    if (!m_recipe || MsgBox(LoadResText(3012), vbYesNo | vbQuestion | vbDefaultButton2) != vbYes)
        return;
    for (qint32 i = 1; i <= m_recipe->IngredCount(); ++i) {
        ClIngredient *line = m_recipe->Ingredient(i);
        if (line && !line->IsRecipe() && !line->IsTrenner())
            line->setBLSid(QStringLiteral("0"));
        if (QTreeWidgetItem *item = ui->lbZut->topLevelItem(i - 1);
            item && line && !line->IsRecipe())
            item->setText(1, QString());
    }
    ui->cmdSynonym->setEnabled(false);
    ui->cmdClearOne->setEnabled(false);
    markChanged(true);
}

void FrmBLSAbgleich::cmdDoAllNeu_Click()
{
    // Re-analysing drops every assignment made by hand, so it asks first.
    if (!m_recipe || MsgBox(LoadResText(3012), vbYesNo | vbQuestion | vbDefaultButton2) != vbYes)
        return;
    for (qint32 i = 1; i <= m_recipe->IngredCount(); ++i) {
        ClIngredient *line = m_recipe->Ingredient(i);
        if (line && !line->IsRecipe() && !line->IsTrenner())
            line->setBLSid(QStringLiteral("0"));
    }
    ++RecipeNo;
    ui->lblNr->setText(LoadResText(3010) + QString::number(RecipeNo));
    WaitCursor wait(true);
    assignAndList();
    // The cleared links are a change of their own, proposals or not.
    markChanged(true);
}

void FrmBLSAbgleich::cmdOK_Click()
{
    if (m_changed && m_recipe && m_recipe->id() != 0 && m_recipe->IsChanged()) {
        WaitCursor wait(true);
        bool saved = false;
        try {
            saved = m_recipe->Save(false);
        } catch (const std::exception &e) {
            HandleError(e, false, QStringLiteral("FrmBLSAbgleich.cmdOK_Click"));
            return;
        }
        if (!saved) {
            MsgBox(m_recipe->LastErrorText(), vbExclamation);
            return; // the recipe stays shown, nothing is lost
        }
    }
    NextID();
}

void FrmBLSAbgleich::cmdCancel_Click()
{
    NextID();
}

void FrmBLSAbgleich::cmdAllCancel_Click()
{
    IDList.clear();
    unload();
}

} // namespace nutrition::ui
