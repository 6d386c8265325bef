#include "common/ui/ScrollableContent.h"
#include "common/ui/WindowHelpers.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace {

// A scroll area lays content whose height follows its width (a word-wrapped label in it) out
// at its full preferred height, so the window scrolled even where it had room for every
// control: this content goes by its minimum size alone.
class ScrolledContentWidget final : public QWidget {
public:
    bool hasHeightForWidth() const override { return false; }
    int heightForWidth(int) const override { return -1; }

protected:
    bool event(QEvent *e) override
    {
        const bool done = QWidget::event(e);
        // Texts translated or changed after the content was made scrollable widen the rows: the
        // minimum grows with them instead of squeezing the rows into each other.
        if (e->type() == QEvent::LayoutRequest && layout()) {
            const QSize need = minimumSize().expandedTo(layout()->totalMinimumSize());
            if (need != minimumSize())
                setMinimumSize(need);
        }
        return done;
    }
};

// Keeps a scroll area as high as its content wants to be, whenever that changes.
class WholeHeight final : public QObject {
public:
    explicit WholeHeight(QScrollArea *area)
        : QObject(area)
        , m_area(area)
    {
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->widget()->installEventFilter(this);
        area->viewport()->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((watched == m_area->widget() && event->type() == QEvent::LayoutRequest)
            || (watched == m_area->viewport() && event->type() == QEvent::Resize))
            follow();
        return QObject::eventFilter(watched, event);
    }

private:
    // As high as the content wants, at the width it is given (wrapped texts grow).
    void follow()
    {
        QWidget *inner = m_area->widget();
        const int width = m_area->viewport()->width();
        // A content made scrollable holds its least size as an explicit minimum, which its
        // hints do not tell: taller than them, it scrolled a few pixels on its own, out of reach.
        int height = std::max({inner->sizeHint().height(), inner->minimumSizeHint().height(),
            inner->minimumHeight()});
        if (inner->hasHeightForWidth())
            height = std::max(height, inner->heightForWidth(width));
        if (const QLayout *layout = inner->layout(); layout && layout->hasHeightForWidth())
            height = std::max(height, layout->totalHeightForWidth(width));
        height += 2 * m_area->frameWidth();
        if (height != m_area->minimumHeight())
            m_area->setMinimumHeight(height);
    }
    QScrollArea *m_area;
};

// The room the window manager's frame takes around a top-level window. Not shown yet, the frame
// is unknown: a title bar's height and side frames are kept free.
QSize frameAround(const QWidget *window)
{
    const QSize frame = window->frameGeometry().size() - window->size();
    if (!frame.isEmpty())
        return frame;
    return QSize(2 * window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth),
        window->style()->pixelMetric(QStyle::PM_TitleBarHeight));
}

// The room a top-level window has on its screen: the usable area less that frame.
QSize screenRoom(const QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return screen->availableGeometry().size() - frameAround(window);
}

// The buttons that end the window, by their names or words.
QList<QPushButton *> endButtons(QWidget *window)
{
    static const QStringList names {QStringLiteral("cmdOK"), QStringLiteral("cmdCancel"),
        QStringLiteral("cmdAbbruch"), QStringLiteral("cmdClose"), QStringLiteral("cmdExit")};
    static const QStringList words {QStringLiteral("OK"), QStringLiteral("Abbrechen"),
        QStringLiteral("Abbruch"), QStringLiteral("Schließen")};
    QList<QPushButton *> buttons;
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        if (b->window() != window)
            continue;
        QString text = b->text();
        text.remove(u'&');
        if (names.contains(b->objectName()) || words.contains(text.trimmed()))
            buttons << b;
    }
    return buttons;
}

// Takes the buttons out of the layouts they are in and lays them in a row on the right.
QHBoxLayout *rowOfButtons(QWidget *content, const QList<QPushButton *> &buttons)
{
    QList<QLayout *> layouts = content->findChildren<QLayout *>();
    if (content->layout())
        layouts << content->layout();
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : buttons) {
        for (QLayout *layout : layouts)
            layout->removeWidget(b);
        row->addWidget(b);
    }
    return row;
}

} // namespace

QWidget *MakeContentScrollable(QWidget *window, bool keepEndButtons)
{
    const QList<QPushButton *> buttons
        = keepEndButtons && window->layout() ? endButtons(window) : QList<QPushButton *>();
    auto *content = new ScrolledContentWidget;
    content->setObjectName(QStringLiteral("scrolledContent"));
    if (QLayout *layout = window->layout()) {
        content->setLayout(layout); // takes the layout and its widgets from the window
    } else {
        const auto children
            = window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget *child : children) {
            if (child->isWindow())
                continue;
            const QRect place = child->geometry();
            const bool hidden
                = child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide);
            child->setParent(content);
            child->setGeometry(place);
            if (hidden)
                child->hide();
        }
    }
    QHBoxLayout *endRow = nullptr;
    if (!buttons.isEmpty()) {
        endRow = rowOfButtons(content, buttons);
        const QMargins margins = content->layout()->contentsMargins();
        endRow->setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());
    }
    // An explicit minimum outranks the layout's in the scroll area: never below what the rows need.
    QSize least = window->minimumSize();
    if (content->layout())
        least = least.expandedTo(content->layout()->totalMinimumSize());
    content->setMinimumSize(least);
    window->setMinimumSize(0, 0);
    auto *scroll = new QScrollArea(window);
    scroll->setObjectName(QStringLiteral("contentScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto *outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    if (endRow)
        outer->addLayout(endRow);
    // It still opens large enough for its content; only a maximized frame or the user makes
    // it smaller.
    window->resize(window->size().expandedTo(ContentMinimumSize(window)));
    return content;
}

void ScrollInnerAreasWithTheWindow(QWidget *window)
{
    QWidget *content = ScrolledContent(window);
    if (content == window)
        return;
    // (Lists and text boxes are no QScrollArea: they keep scrolling their items.)
    for (QScrollArea *area : content->findChildren<QScrollArea *>()) {
        if (!area->widget() || area->property("wholeHeight").toBool())
            continue;
        area->setProperty("wholeHeight", true);
        new WholeHeight(area);
    }
    ForgetCachedSizes(window);
}

QWidget *ScrolledContent(QWidget *window)
{
    const auto *scroll = window->findChild<QScrollArea *>(
        QStringLiteral("contentScroll"), Qt::FindDirectChildrenOnly);
    return scroll && scroll->widget() ? scroll->widget() : window;
}

QSize ContentMinimumSize(QWidget *window)
{
    const QWidget *content = ScrolledContent(window);
    QSize need = content->minimumSize();
    if (content->layout())
        need = need.expandedTo(content->layout()->totalMinimumSize());
    return need;
}

QSize InnerWindowRoom(const QWidget *window)
{
    const QWidget *main = MainForm();
    const auto *area = main && main->isVisible() ? main->findChild<QMdiArea *>() : nullptr;
    if (!area) {
        const QScreen *screen = window->screen();
        return screen ? screen->availableGeometry().size()
                      : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    return area->viewport()->size() - SubWindowFrameSize(area);
}

namespace {

// The width the window's content has in the room: less a scroll bar where it scrolls down.
int contentWidthIn(QWidget *window, QSize room)
{
    const QSize need
        = window->layout() ? window->layout()->totalMinimumSize() : window->minimumSize();
    if (need.height() <= room.height())
        return room.width();
    return room.width() - window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
}

void setMinimumSizeWithin(QWidget *window, QSize wanted, QSize room)
{
    QSize least = wanted.boundedTo(QSize(contentWidthIn(window, room), room.height()));
    if (window->layout())
        least = least.expandedTo(window->layout()->totalMinimumSize());
    window->setMinimumSize(least);
}

} // namespace

int InnerWindowContentWidth(QWidget *window)
{
    return contentWidthIn(window, InnerWindowRoom(window));
}

void ForgetCachedSizes(QWidget *window)
{
    for (QLayout *layout : window->findChildren<QLayout *>())
        layout->invalidate();
    for (QWidget *child : window->findChildren<QWidget *>())
        child->updateGeometry();
}

void SetFittingMinimumSize(QWidget *window, QSize wanted)
{
    setMinimumSizeWithin(window, wanted, InnerWindowRoom(window));
}

void SetScreenFittingMinimumSize(QWidget *window, QSize wanted)
{
    setMinimumSizeWithin(window, wanted, screenRoom(window));
}

namespace {

// Makes the top-level window around an inner window's frame up to missing pixels taller, as
// far as its screen has room, moving it up where it would reach past the screen's foot. A
// maximized, full-screen or minimized window keeps its size.
void growTallerAroundFrame(QWidget *frame, int missing)
{
    QWidget *outer = frame->window();
    const QScreen *screen = outer->screen();
    if (!screen || missing <= 0 || outer->isMaximized() || outer->isFullScreen()
        || outer->isMinimized())
        return;
    const QRect room = screen->availableGeometry();
    const QRect place = outer->frameGeometry();
    const int grow = std::min(missing, room.height() - place.height());
    if (grow <= 0)
        return;
    if (const int overhang = place.bottom() + grow - room.bottom(); overhang > 0)
        outer->move(outer->x(), outer->y() - overhang);
    outer->resize(outer->width(), outer->height() + grow);
    // The frame takes the new room now, not when the layouts next run.
    if (outer->layout())
        outer->layout()->activate();
}

} // namespace

void GrowToFit(QWidget *window, const QScrollArea *area, Qt::Orientation direction)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    QWidget *frame = sub ? static_cast<QWidget *>(sub) : window;
    const bool across = direction == Qt::Horizontal;
    // A maximized inner window follows its frame, which may still grow taller.
    if (!area || !area->widget() || frame->isMinimized()
        || (frame->isMaximized() && (!sub || across)))
        return;
    const auto length = [across](QSize s) { return across ? s.width() : s.height(); };
    int lacking = length(area->widget()->sizeHint()) - length(area->viewport()->size());
    // The area is laid out in the scrolled content: a window smaller than that lacks the
    // difference too.
    const auto *outer = window->findChild<QScrollArea *>(
        QStringLiteral("contentScroll"), Qt::FindDirectChildrenOnly);
    if (outer && outer->widget())
        lacking += qMax(0, length(outer->widget()->size()) - length(outer->viewport()->size()));
    if (lacking <= 0)
        return;
    if (sub && sub->mdiArea()) {
        // A main window too low for it (placed at most of a small screen) grows first: the
        // window scrolls only where the screen itself is too low. Across it keeps its width.
        const int spare = length(sub->mdiArea()->viewport()->size()) - length(sub->size());
        if (!across && spare < lacking)
            growTallerAroundFrame(sub->mdiArea(), lacking - std::max(0, spare));
        if (sub->isMaximized())
            return;
        const QSize room = sub->mdiArea()->viewport()->size();
        const int grow = std::min(lacking, length(room) - length(sub->size()));
        if (grow <= 0)
            return;
        QRect place = sub->geometry();
        if (across)
            place.setWidth(place.width() + grow);
        else
            place.setHeight(place.height() + grow);
        // Past the frame's far edge: back by the overhang, no further than its near edge.
        const int overhang
            = across ? place.right() + 1 - room.width() : place.bottom() + 1 - room.height();
        if (overhang > 0)
            place.translate(across ? -std::min(overhang, place.left()) : 0,
                across ? 0 : -std::min(overhang, place.top()));
        sub->setGeometry(place);
        return;
    }
    int room = lacking;
    if (const QScreen *screen = frame->screen())
        room = length(screen->availableGeometry().size()) - length(frame->frameGeometry().size());
    const int grow = std::min(lacking, room);
    if (grow > 0)
        frame->resize(frame->width() + (across ? grow : 0), frame->height() + (across ? 0 : grow));
}

void WidenToFit(QWidget *window, const QScrollArea *area)
{
    GrowToFit(window, area, Qt::Horizontal);
}

bool StackColumnsToFitScreen(QWidget *window, QBoxLayout *columns, int needWidth)
{
    const QScreen *screen = window->screen();
    if (!screen || !columns || columns->direction() != QBoxLayout::LeftToRight)
        return false;
    // Measured without laying the window out: that would fix its least size at the columns'
    // side by side until the next layout, and a window that goes on to make its content
    // scrollable would open as wide as that.
    if (const QLayout *layout = window->layout())
        needWidth = std::max(needWidth, layout->totalMinimumSize().width());
    if (needWidth <= screenRoom(window).width())
        return false;
    columns->setDirection(QBoxLayout::TopToBottom);
    return true;
}

void KeepRowBelowScrolledContent(
    QWidget *window, QBoxLayout *row, std::initializer_list<QWidget *> scrolled)
{
    auto *outer = qobject_cast<QBoxLayout *>(window->layout());
    QWidget *content = ScrolledContent(window);
    if (!outer || !row || content == window)
        return;
    // The row keeps the margins it had in the content, without doubling the space above it.
    int left = 0, top = 0, right = 0, bottom = 0;
    auto *inner = qobject_cast<QBoxLayout *>(content->layout());
    if (inner)
        inner->getContentsMargins(&left, &top, &right, &bottom);
    row->setContentsMargins(left, 0, right, bottom);
    const int room = screenRoom(window).width();
    if (row->direction() == QBoxLayout::LeftToRight && row->totalMinimumSize().width() > room) {
        for (QWidget *part : scrolled) {
            if (!inner || row->indexOf(part) < 0)
                continue;
            row->removeWidget(part);
            inner->addWidget(part);
        }
        if (row->totalMinimumSize().width() > room)
            row->setDirection(QBoxLayout::TopToBottom);
    }
    outer->addLayout(row);
}

void ScrollDialogToFitScreen(QWidget *dialog)
{
    const QScreen *screen = dialog->screen();
    if (!screen || !dialog->layout())
        return;
    // A dialog that made its content scrollable itself is only kept inside the screen here,
    // now that the window manager's frame may be known.
    const bool scrolled = ScrolledContent(dialog) != dialog;
    const QRect area = screen->availableGeometry();
    const QSize frame = frameAround(dialog);
    const QSize room = screenRoom(dialog);
    dialog->layout()->activate();
    const QSize need = ContentMinimumSize(dialog).expandedTo(dialog->minimumSize());
    QSize wanted = dialog->size().expandedTo(need);
    if (wanted.width() <= room.width() && wanted.height() <= room.height())
        return;
    // Content that scrolls down keeps its width beside the scroll bar: nothing to scroll across.
    if (wanted.height() > room.height())
        wanted.rwidth()
            += dialog->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, dialog);
    // Larger than the screen only by its designed size, it just opens smaller.
    if (!scrolled && (need.width() > room.width() || need.height() > room.height()))
        MakeContentScrollable(dialog, true);
    dialog->resize(wanted.boundedTo(room));
    const int left
        = std::clamp(dialog->x(), area.left(), area.right() + 1 - dialog->width() - frame.width());
    const int top = std::clamp(
        dialog->y(), area.top(), area.bottom() + 1 - dialog->height() - frame.height());
    dialog->move(left, top);
}
