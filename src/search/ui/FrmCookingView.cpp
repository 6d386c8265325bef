#include "search/ui/FrmCookingView.h"

#include "common/ErrorHandler.h"
#include "common/IdLists.h"
#include "common/ui/RecipeWindows.h"
#include "common/ui/RichTextHelpers.h"
#include "common/ui/WindowHelpers.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "recipes/ui/FrmSkalierungAnzahl.h"

#include "ui_FrmCookingView.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>

using namespace interaction;

namespace search::ui {

namespace {

constexpr int kHelpContext = 2047;
// Design layout in twips.
constexpr int kStripLeft = 120;
constexpr int kStripTop = 120;
constexpr int kPanelTop = 720;
constexpr int kListLeft = 120;
constexpr int kListTop = 120;
constexpr int kListHeight = 2655;
constexpr int kTextLeft = 120;
constexpr int kTextTop = 3000;
constexpr int kAmountWidth = 800;
constexpr int kUnitWidth = 1300;

QPointer<FrmCookingView> &viewWindow()
{
    static QPointer<FrmCookingView> window;
    return window;
}

int px(double twips)
{
    return TwipsToPixels(int(std::lround(twips)));
}

int tw(int pixels)
{
    return PixelsToTwips(pixels);
}

} // namespace

std::function<void(FrmSkalierungAnzahl &)> &FrmCookingView::scaleDialogRunner()
{
    static std::function<void(FrmSkalierungAnzahl &)> runner
        = [](FrmSkalierungAnzahl &dialog) { dialog.exec(); };
    return runner;
}

FrmCookingView::FrmCookingView(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<::Ui::FrmCookingView>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("FrmCookingView"));
    for (int k = 1; k <= kSlots; ++k) {
        m_panels[k - 1] = findChild<QWidget *>(QStringLiteral("TabImage_%1").arg(k));
        m_lists[k - 1] = findChild<QTreeWidget *>(QStringLiteral("IngredTab_%1").arg(k));
        m_texts[k - 1] = findChild<QTextEdit *>(QStringLiteral("RTFTab_%1").arg(k));
        m_boxes[k - 1] = findChild<QCheckBox *>(QStringLiteral("chkMultiSelect_%1").arg(k));
        m_recipes[k - 1] = std::make_unique<ClRecipe>();
        m_lists[k - 1]->setColumnWidth(0, px(kAmountWidth));
        m_lists[k - 1]->setColumnWidth(1, px(kUnitWidth));
        // Setting the box from code runs its handler too; the view relies on it.
        connect(m_boxes[k - 1], &QCheckBox::toggled, this,
            [this, k] { chkMultiSelect_Click(qint16(k)); });
    }
    resetTabs();
    connect(ui->TabStrip, &QTabBar::currentChanged, this, [this] { TabStrip_Click(); });
    viewWindow() = this;
    PushComplete = false;
}

FrmCookingView::~FrmCookingView()
{
    if (viewWindow() == this)
        viewWindow() = nullptr;
}

QTabBar *FrmCookingView::tabStrip() const
{
    return ui->TabStrip;
}

ClRecipe &FrmCookingView::recipe(int slot) const
{
    return *m_recipes[slot - 1];
}

bool FrmCookingView::slotFree(int slot) const
{
    return m_recipes[slot - 1]->id() == 0;
}

QString FrmCookingView::slotTitle(int slot) const
{
    return m_recipes[slot - 1]->Title();
}

void FrmCookingView::resetTabs()
{
    const bool was = m_inTabClick;
    m_inTabClick = true;
    while (ui->TabStrip->count() > 0)
        ui->TabStrip->removeTab(0);
    for (int k = 1; k <= kSlots; ++k)
        ui->TabStrip->addTab(QStringLiteral("#%1").arg(k));
    m_inTabClick = was;
}

void FrmCookingView::releaseSlot(int slot)
{
    m_recipes[slot - 1] = std::make_unique<ClRecipe>();
}

bool FrmCookingView::minimized() const
{
    const QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    return frame->isMinimized();
}

bool FrmCookingView::PushRecipe2View(qint32 recipeID)
{
    int k = 0;
    for (int i = 1; i <= kSlots && k == 0; ++i)
        if (slotFree(i))
            k = i;
    if (k == 0) {
        TabStrip_Click();
        return false;
    }
    ClRecipe &copy = *m_recipes[k - 1];
    if (!copy.LoadByID(recipeID, 1, false) || copy.id() == 0) {
        releaseSlot(k);
        return false;
    }
    copy.SetTempOnly();

    FrmSkalierungAnzahl dialog(this);
    dialog.SetRecipeID(copy);
    if (auto *temporary = dialog.findChild<QCheckBox *>(QStringLiteral("chkTemporaer"))) {
        // The copy is never stored, so the dialog need not ask about a lasting change.
        temporary->setChecked(true);
        temporary->setEnabled(false);
    }
    scaleDialogRunner()(dialog);
    if (!dialog.Cancelled)
        copy.ScaleRecipe(qint32(std::nearbyint(dialog.GetMenge().toDouble())));

    LoadTextFromRecordset(nullptr, QString(), m_texts[k - 1], false, copy.Zubereitung());
    if (ui->TabStrip->count() < k) {
        const bool was = m_inTabClick;
        m_inTabClick = true;
        ui->TabStrip->addTab(QString());
        m_inTabClick = was;
    }
    // A short or empty preparation text keeps the recipe: its ingredients are worth showing.
    ui->TabStrip->setTabText(k - 1, copy.Title());
    m_boxes[k - 1]->setChecked(true);
    TabStrip_Click();
    return true;
}

void FrmCookingView::PushEnd()
{
    const bool was = m_inTabClick;
    m_inTabClick = true;
    int p = 1;
    for (int k = 1; k <= kSlots; ++k) {
        if (slotFree(k)) {
            if (p - 1 < ui->TabStrip->count())
                ui->TabStrip->removeTab(p - 1);
        } else {
            ++p;
        }
    }
    m_inTabClick = was;
    PushComplete = true;
    TabStrip_Click();
}

void FrmCookingView::chkMultiSelect_Click(qint16 index)
{
    if (index < 1 || index > kSlots)
        return;
    QCheckBox *box = m_boxes[index - 1];
    if (box->isChecked()) {
        ++m_count;
        if (m_count > 3)
            box->setChecked(false); // runs this handler again, which lowers the count
    } else {
        --m_count;
    }
    if (minimized()) {
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            frame->showMaximized();
        else
            showMaximized();
    }
    TabStrip_Click();
}

void FrmCookingView::TabStrip_Click()
{
    if (m_inTabClick || minimized())
        return;
    m_inTabClick = true;
    const int clientW = tw(width());
    const int clientH = tw(height());
    const int L = kStripLeft;
    const int T = kStripTop;
    QTabBar *strip = ui->TabStrip;
    strip->setGeometry(px(L), px(T), px(clientW - 2 * L), strip->sizeHint().height());
    const int panelTop = std::max(kPanelTop, tw(strip->geometry().bottom()) + 60);
    const double W = std::round(double(clientW - 2 * L) - 2 * L);
    const double H = std::round(double(clientH - panelTop - 2 * T));

    const int s = strip->currentIndex() + 1;
    const bool sideBySide = s >= 1 && s <= kSlots && m_boxes[s - 1]->isChecked() && m_count > 1;
    if (sideBySide) {
        const double width = std::round((W - L) / m_count);
        int n = 0;
        for (int k = 1; k <= kSlots; ++k) {
            QWidget *panel = m_panels[k - 1];
            if (m_boxes[k - 1]->isChecked()) {
                ++n;
                panel->setGeometry(
                    px(L * (n + 1) + (n - 1) * width), px(panelTop), px(width), px(H));
                panel->setVisible(true);
                if (k <= strip->count())
                    strip->setTabText(
                        k - 1, QStringLiteral("[") + slotTitle(k) + QStringLiteral("]"));
                ShowRecipePanel(k);
            } else {
                if (k <= strip->count())
                    strip->setTabText(k - 1, slotTitle(k));
                panel->setVisible(false);
            }
        }
    } else {
        if (s >= 1 && s <= strip->count())
            strip->setTabText(s - 1, slotTitle(s));
        for (int k = 1; k <= kSlots; ++k)
            if (k != s)
                m_panels[k - 1]->setVisible(false);
        if (s >= 1 && s <= kSlots) {
            QWidget *panel = m_panels[s - 1];
            panel->setGeometry(px(2 * L), px(panelTop), px(W), px(H));
            panel->setVisible(true);
            ShowRecipePanel(s);
        }
    }
    m_inTabClick = false;
}

void FrmCookingView::ShowRecipePanel(int slot)
{
    QWidget *panel = m_panels[slot - 1];
    if (slotFree(slot)) {
        panel->setVisible(false);
        return;
    }
    QCheckBox *box = m_boxes[slot - 1];
    QTreeWidget *list = m_lists[slot - 1];
    QTextEdit *text = m_texts[slot - 1];
    const int panelW = tw(panel->width());
    const int panelH = tw(panel->height());
    const int boxW = tw(box->sizeHint().width());
    const int boxLeft = panelW - boxW - 30;
    box->setGeometry(px(boxLeft), px(kListTop), px(boxW), box->sizeHint().height());
    box->setEnabled(box->isChecked() || m_count < 3);
    const int listW = boxLeft - kListLeft - 30;
    list->setGeometry(px(kListLeft), px(kListTop), px(listW), px(kListHeight));
    const int textW = panelW - 2 * kTextLeft;
    const int textH = panelH - kTextTop - kListTop;
    text->setGeometry(px(kTextLeft), px(kTextTop), px(textW), px(std::max(textH, 300)));
    text->setLineWrapMode(QTextEdit::FixedPixelWidth);
    text->setLineWrapColumnOrWidth(px(std::max(textW - 300, 300)));

    list->clear();
    ClRecipe &copy = recipe(slot);
    const qint32 lines = copy.IngredCount();
    for (qint32 i = 1; i <= lines; ++i) {
        const ClIngredient *line = copy.Ingredient(i);
        if (!line)
            continue;
        if (line->IsTrenner()) {
            if (i > 1) {
                auto *gap = new QTreeWidgetItem(list);
                gap->setData(0, Qt::UserRole, QStringLiteral("TZ%1").arg(i));
            }
            auto *heading = new QTreeWidgetItem(list, {QString(), QString(), line->Trennzeile()});
            heading->setData(0, Qt::UserRole, QStringLiteral("T%1").arg(i));
            QFont bold = heading->font(2);
            bold.setBold(true);
            heading->setFont(2, bold);
        } else {
            auto *item = new QTreeWidgetItem(
                list, {line->MengeTxt(), line->EinheitTxt(), line->ZutatVerarbeitung()});
            item->setData(0, Qt::UserRole, QStringLiteral("I%1").arg(i));
        }
    }

    // Amount and unit keep their design widths unless a text needs more: a scaled amount such
    // as "1875,469" must not be cut to "1875,…".
    const QAbstractItemView *items = list;
    list->setColumnWidth(0, std::max(px(kAmountWidth), items->sizeHintForColumn(0)));
    list->setColumnWidth(1, std::max(px(kUnitWidth), items->sizeHintForColumn(1)));
    list->setColumnWidth(
        2, std::max(px(listW - 300) - list->columnWidth(0) - list->columnWidth(1), 40));

    LoadTextFromRecordset(nullptr, QString(), text, false, copy.Zubereitung());
    const int size = box->isChecked() && m_count == 3 ? 16
        : box->isChecked() && m_count == 2            ? 18
                                                      : 20;
    QTextCursor all(text->document());
    all.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Arial")});
    format.setFontPointSize(size);
    all.mergeCharFormat(format);
    text->moveCursor(QTextCursor::Start);
}

void FrmCookingView::Form_Unload()
{
    for (int k = 1; k <= kSlots; ++k) {
        releaseSlot(k);
        m_boxes[k - 1]->setChecked(false);
        if (k <= ui->TabStrip->count())
            ui->TabStrip->setTabText(k - 1, QString());
    }
    m_count = 0;
    resetTabs();
    PushComplete = false;
}

void FrmCookingView::keyPressEvent(QKeyEvent *event)
{
    if (HelpKey(event, kHelpContext))
        return;
    QWidget::keyPressEvent(event);
}

void FrmCookingView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!minimized() && !slotFree(1))
        TabStrip_Click();
}

void FrmCookingView::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    QWidget::closeEvent(event);
}

FrmCookingView *CookingView()
{
    return viewWindow();
}

FrmCookingView *ShowCookingView(const QString &markedRecipeIds)
{
    QList<qint32> ids;
    if (!ParseIdList(markedRecipeIds, ids)) {
        MsgBox(QStringLiteral("Die Liste der markierten Rezepte ist ungültig: ")
                + markedRecipeIds.left(60),
            vbExclamation);
        return nullptr;
    }
    FrmCookingView *view = CookingView();
    QStringList missed;
    try {
        WaitCursor wait(true);
        const bool fresh = view == nullptr;
        if (fresh) {
            view = new FrmCookingView;
            view->resize(px(13755), px(8235));
        }
        for (const qint32 id : std::as_const(ids)) {
            if (!view->PushRecipe2View(id))
                missed.append(QString::number(id));
        }
        view->PushEnd();
        if (fresh && recipeWindowFactories().showWindow)
            recipeWindowFactories().showWindow(view);
        else
            view->show();
        view->raise();
        view->tabStrip()->setFocus();
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("ShowCookingView"));
    }
    if (!missed.isEmpty())
        MsgBox(QStringLiteral("Nicht in die Kochansicht aufgenommen (höchstens zehn Rezepte, "
                              "oder das Rezept fehlt): Rezept #")
                + missed.join(QStringLiteral(", #")),
            vbInformation);
    return view;
}

} // namespace search::ui
