// The recipe window's tabs and the layout of its controls and button row.
#include "editor/ui/FrmMenuData.h"
#include "editor/ui/FrmMenuDataInternal.h"

#include "categories/CategoryAdmin.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/ScrollableContent.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClRecipe.h"
#include "recipes/IngredientGridModel.h"
#include "ui_FrmMenuData.h"

#include <QScrollArea>
#include <algorithm>
#include <array>

using namespace interaction;
using namespace editor::ui::recipewindow;

namespace editor::ui {

namespace {

constexpr std::array<qint32, 10> kHelpTopics {588, 554, 572, 566, 567, 568, 569, 570, 571, 2011};

constexpr int kButtonGap = 2;
constexpr size_t kLeftButtons = 4; // printing to parents on the left, the rest on the right

} // namespace

// ---- tabs and layout ----

void FrmMenuData::TabRez_Click()
{
    if (m_tabBusy)
        return;
    m_tabBusy = true;
    // In shopping-list mode only the ingredients are there to edit.
    if (m_shoppingMode && ui->TabRez->currentIndex() != 1)
        ui->TabRez->setCurrentIndex(1);
    const int tab = ui->TabRez->currentIndex();
    m_helpTopic = kHelpTopics[size_t(qBound(0, tab, 9))];
    QWidget *focus = nullptr;
    switch (tab) {
    case 0:
        if (isVisible())
            focus = ui->tbMenucard;
        break;
    case 1:
        focus = ui->tbEMenge->isEnabled() ? static_cast<QWidget *>(ui->tbEMenge) : ui->tbEEinheit;
        break;
    case 2:
        focus = ui->tbZubereitung;
        if (!m_loading && !m_readOnly)
            GenGliedertext();
        break;
    case 3:
        focus = ui->TreeCat;
        break;
    case 4:
        focus = ui->tbNotiz;
        break;
    case 5:
        focus = ui->lbGeraet1;
        ui->tbGeraetDescription->setVisible(ui->tbGeraetDescription->toPlainText().size() > 1);
        break;
    case 6:
        focus = ui->tbungekuehlt;
        break;
    case 8:
        focus = ui->lbBuch1;
        break;
    default:
        break;
    }
    Form_Resize();
    if (focus && focus->isEnabled() && isVisible())
        focus->setFocus();
    m_tabBusy = false;
}

QWidget *FrmMenuData::page(int index) const
{
    QWidget *tab = index < 0 ? ui->TabRez->currentWidget() : ui->TabRez->widget(index);
    auto *scroll = qobject_cast<QScrollArea *>(tab);
    return scroll ? scroll->widget() : tab;
}

std::array<QPushButton *, 9> FrmMenuData::buttonRow() const
{
    return {ui->cmdDrucken, ui->cmdExportRecipe, ui->cmdReference, ui->cmdParent, ui->cmdOK,
        ui->cmdCancel, ui->cmdApply_0, ui->cmdKopie, ui->cmdApply_1};
}

int FrmMenuData::buttonRowMinimumWidth() const
{
    int need = 2 * ui->TabRez->x() + kButtonGap * int(m_buttonWidths.size() - 1);
    for (const QPushButton *b : buttonRow())
        need += b->sizeHint().width();
    return need;
}

// The buttons keep the widths of the form while there is room; in a narrower window they
// narrow alike, down to what their texts need.
void FrmMenuData::placeButtons(int top, int width)
{
    const auto row = buttonRow();
    const int margin = ui->TabRez->x();
    int design = 0;
    int slack = 0;
    for (size_t i = 0; i < row.size(); ++i) {
        design += m_buttonWidths[i];
        slack += qMax(0, m_buttonWidths[i] - row[i]->sizeHint().width());
    }
    const int room = width - 2 * margin - kButtonGap * int(row.size() - 1);
    const int cut = qBound(0, design - room, slack);
    std::array<int, 9> widths {};
    for (size_t i = 0; i < row.size(); ++i) {
        const int spare = qMax(0, m_buttonWidths[i] - row[i]->sizeHint().width());
        widths[i] = m_buttonWidths[i] - (slack > 0 ? cut * spare / slack : 0);
    }
    int left = margin;
    for (size_t i = 0; i < kLeftButtons; ++i) {
        row[i]->setGeometry(left, top, widths[i], row[i]->height());
        left += widths[i] + kButtonGap;
    }
    int right = width - margin;
    for (size_t i = row.size(); i-- > kLeftButtons;) {
        right -= widths[i];
        row[i]->setGeometry(right, top, widths[i], row[i]->height());
        right -= kButtonGap;
    }
}

void FrmMenuData::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

// A window narrower than its controls scrolls across, and a page's own scroll bar at the page's
// right edge is then out of sight: the window's content grows to the tallest page, so the
// window's scroll bar, always in sight, reaches a page's end.
void FrmMenuData::fitPagesWhenScrolledAcross()
{
    const auto *outer
        = findChild<QScrollArea *>(QStringLiteral("contentScroll"), Qt::FindDirectChildrenOnly);
    QWidget *content = ScrolledContent(this);
    if (!outer || content == this || !ui->TabRez->currentWidget())
        return;
    if (m_contentLeastHeight == 0)
        m_contentLeastHeight = content->minimumHeight();
    int least = m_contentLeastHeight;
    if (outer->viewport()->width() < content->minimumWidth()) {
        int pages = 0;
        for (int i = 0; i < ui->TabRez->count(); ++i)
            pages = qMax(pages, page(i)->minimumHeight());
        const int tabFrame = ui->TabRez->height() - ui->TabRez->currentWidget()->height();
        int need
            = ui->TabRez->y() + tabFrame + pages + 2 * ui->tbTitle->y() + ui->cmdApply_1->height();
        if (ui->lblReadOnly->isVisible())
            need += ui->lblReadOnly->height() + 2;
        least = qMax(least, need);
    }
    if (content->minimumHeight() != least)
        content->setMinimumHeight(least);
}

void FrmMenuData::Form_Resize()
{
    fitPagesWhenScrolledAcross();
    const QWidget *content = ScrolledContent(this);
    const int sw = content->width();
    const int sh = content->height();
    const int margin = ui->tbTitle->y();
    const int buttonTop = sh - ui->cmdApply_1->height() - margin;
    placeButtons(buttonTop, sw);
    int tabBottom = buttonTop - margin;
    if (ui->lblReadOnly->isVisible()) {
        ui->lblReadOnly->setGeometry(ui->TabRez->x(), tabBottom - ui->lblReadOnly->height(),
            sw - 2 * ui->TabRez->x(), ui->lblReadOnly->height());
        tabBottom -= ui->lblReadOnly->height() + 2;
    }
    ui->TabRez->resize(sw - 2 * ui->TabRez->x(), qMax(100, tabBottom - ui->TabRez->y()));
    ui->lblNummer->move(
        ui->TabRez->x() + ui->TabRez->width() - ui->lblNummer->width(), ui->lblNummer->y());
    ui->chkGeneric->move(ui->lblNummer->x() - ui->chkGeneric->width() - 4, ui->chkGeneric->y());
    ui->tbTitle->resize(
        qMax(tw(2000), ui->chkGeneric->x() - ui->tbTitle->x() - 8), ui->tbTitle->height());

    // The pages follow the size of the tab strip.
    const QWidget *shown = page();
    if (!shown)
        return;
    const int w = shown->width();
    const int h = shown->height();
    const int m = tw(30);
    // Ingredients.
    ui->FrameZutEdit->move(w - m - ui->FrameZutEdit->width(), ui->FrameZutEdit->y());
    ui->cmdCalc->move(ui->FrameZutEdit->x() + ui->chkBLSaktiv->x(), ui->cmdCalc->y());
    ui->GridMenu->setGeometry(ui->GridMenu->x(), ui->GridMenu->y(),
        ui->FrameZutEdit->x() - 2 * ui->GridMenu->x(),
        qMax(40, h - ui->GridMenu->y() - ui->lblBLSInfo->height() - 2 * m));
    ui->lblBLSInfo->move(ui->lblBLSInfo->x(), h - ui->lblBLSInfo->height() - m);
    ui->cmdCalc->move(ui->cmdCalc->x(), ui->lblBLSInfo->y() - ui->cmdCalc->height() - m);
    // Preparation text, notes and wine.
    ui->cmdZubereitungEditor->move(w - ui->cmdZubereitungEditor->width() - m, 0);
    ui->tbZubereitung->resize(ui->cmdZubereitungEditor->x() - m, h);
    ui->cmdNotizEditor->move(w - ui->cmdNotizEditor->width() - m, ui->cmdNotizEditor->y());
    ui->tbNotiz->resize(ui->cmdNotizEditor->x() - m, qMax(40, h - ui->tbNotiz->y() - 4));
    ui->lbGast->resize(ui->tbNotiz->width(), ui->lbGast->height());
    ui->Line1->resize(ui->cmdNotizEditor->x() + ui->cmdNotizEditor->width() - ui->Line1->x(),
        ui->Line1->height());
    ui->WeinDegustation->resize(w - 2 * ui->WeinDegustation->x(),
        qMax(40, h - ui->WeinDegustation->y() - 2 * ui->lblDegustation->y()));
    // Lists.
    ui->TreeCat->resize(ui->TreeCat->width(), qMax(40, h - ui->TreeCat->y() - margin));
    ui->lbBuch1->resize(ui->lbBuch1->width(), qMax(40, h - ui->lbBuch1->y() - margin));
    ui->lbGeraet1->resize(ui->lbGeraet1->width(), qMax(40, h - ui->lbGeraet1->y() - margin));
    // Picture.
    ui->chkImgScale->move(w - ui->chkImgScale->width(), ui->chkImgScale->y());
    ui->cmdLoadPicture->move(ui->chkImgScale->x(), ui->cmdLoadPicture->y());
    ui->cmdSavePicture->move(ui->chkImgScale->x(), ui->cmdSavePicture->y());
    ui->ImgContainer->resize(ui->cmdLoadPicture->x() - ui->ImgContainer->x() - m,
        qMax(40, h - ui->ImgContainer->y() - margin));
    if (shown == ui->picOptions_7)
        chkImgScale_Click();
}

} // namespace editor::ui
