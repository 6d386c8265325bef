#include "common/ui/WindowHelpers.h"
#include "common/ui/ImageList.h"

#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/OutsidePrograms.h"
#include "common/Settings.h"
#include "common/TextHelpers.h"
#include "platform/interaction/Interaction.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTextEdit>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>

namespace {

std::function<QIcon(const QString &)> g_iconProvider;

// The widget that carries position and size: the MDI frame of a child window.
QWidget *placed(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        return sub;
    return window;
}

// What the window manager adds around a top-level window: known once it has shown; before
// that its title bar is counted, so the frame's lower edge stays on the screen too.
QSize decorationOf(QWidget *window)
{
    if (window->isVisible() || window->frameGeometry() != window->geometry())
        return window->frameGeometry().size() - window->size();
    return QSize(0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight));
}

bool isMdiChild(QWidget *window)
{
    return qobject_cast<QMdiSubWindow *>(window->parentWidget()) != nullptr;
}

bool isSizable(QWidget *w)
{
    if (w->windowFlags() & Qt::MSWindowsFixedSizeDialogHint)
        return false;
    return w->minimumSize() != w->maximumSize();
}

QRect screenRect(QWidget *w)
{
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

int stateOf(QWidget *w)
{
    if (w->isMinimized())
        return 1;
    if (w->isMaximized())
        return 2;
    return 0;
}

QString windowName(QWidget *w)
{
    return w->objectName();
}

QString readNumber(const QString &section, const QString &key, int current)
{
    return GetSetting(section, key, current, false);
}

} // namespace

double TwipsPerPixel()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

int PixelsToTwips(int pixels)
{
    return static_cast<int>(std::lround(pixels * TwipsPerPixel()));
}

int TwipsToPixels(int twips)
{
    return static_cast<int>(std::lround(twips / TwipsPerPixel()));
}

int PlacementToTwips(int pixels, double ratio)
{
    return PixelsToTwips(static_cast<int>(std::lround(pixels * (ratio > 0 ? ratio : 1.0))));
}

int TwipsToPlacement(int twips, double ratio)
{
    return static_cast<int>(std::lround(TwipsToPixels(twips) / (ratio > 0 ? ratio : 1.0)));
}

QSize SubWindowFrameSize(const QWidget *widget)
{
    QStyleOptionTitleBar bar;
    bar.initFrom(widget);
    const QStyle *style = widget->style();
    const int frame = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, widget);
    return QSize(2 * frame, style->pixelMetric(QStyle::PM_TitleBarHeight, &bar, widget) + frame);
}

QWidget *MainForm()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == u"Mainform")
            return w;
    return nullptr;
}

QWidget *ActiveForm()
{
    QWidget *active = QApplication::activeWindow();
    QWidget *main = active ? (active->objectName() == u"Mainform" ? active : nullptr) : MainForm();
    if (main) {
        // The current inner window stays current while another program has the focus.
        if (auto *area = main->findChild<QMdiArea *>())
            if (QMdiSubWindow *sub = area->currentSubWindow(); sub && sub->widget())
                return sub->widget();
    }
    return active;
}

namespace {

// Where the window that opened this one is on the screen: the inner window its parent sits in,
// the main window's current inner window when the main window is the parent (the window whose
// command opened it), else the parent's own window; an empty rectangle without any.
QRect openerRect(QWidget *window)
{
    QWidget *main = MainForm();
    QWidget *parent = window->parentWidget();
    if (!parent && appContext().MainWindowLoaded)
        parent = main;
    if (!parent || !parent->isVisible())
        return QRect();
    QMdiSubWindow *frame = nullptr;
    for (QWidget *w = parent; w && !frame && !w->isWindow(); w = w->parentWidget())
        frame = qobject_cast<QMdiSubWindow *>(w);
    if (!frame && parent == main)
        if (auto *area = main->findChild<QMdiArea *>())
            frame = area->currentSubWindow();
    if (frame && frame->isVisible() && !frame->isMinimized())
        return QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size());
    return parent->window()->frameGeometry();
}

} // namespace

void CenterForm(QWidget *window)
{
    if (!window || isMdiChild(window))
        return;
    const QRect screen = screenRect(window);
    const int w = window->frameGeometry().width();
    const int h = window->frameGeometry().height();
    // Not shown yet, its window manager's title bar is not counted in its frame.
    const int decoration
        = window->frameGeometry() == window->geometry() ? decorationOf(window).height() : 0;
    // Over the window it was opened from, else in the screen's middle.
    QRect opener = window == MainForm() ? QRect() : openerRect(window);
    if (opener.isEmpty())
        opener = screen;
    int left = opener.left() + (opener.width() / 2 - w / 2);
    int top = opener.top() + (opener.height() / 2 - h / 2);
    // An opener larger than the screen (a large scale factor) would centre it off screen.
    left = std::max(screen.left(), std::min(left, screen.right() + 1 - w));
    top = std::max(screen.top(), std::min(top, screen.bottom() + 1 - h - decoration));
    window->move(left, top);
}

WaitCursor::WaitCursor(bool letEventsRun)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (letEventsRun)
        interaction::DoEvents();
}

WaitCursor::~WaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

bool HelpKey(QKeyEvent *event, int topic)
{
    if (event->key() != Qt::Key_F1 || event->modifiers() != Qt::NoModifier)
        return false;
    ShowHelpTopic(topic);
    return true;
}

bool EscapeCloses(QKeyEvent *event, QWidget *window)
{
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return false;
    window->close();
    return true;
}

void FitToScreen(QWidget *window)
{
    QScreen *screen = window->screen();
    if (!screen)
        return;
    const QSize free = screen->availableGeometry().size() - decorationOf(window);
    QSize needed = window->minimumSize();
    if (window->layout())
        needed = needed.expandedTo(window->layout()->minimumSize());
    const QSize fitted = window->size().boundedTo(free).expandedTo(needed);
    if (fitted != window->size())
        window->resize(fitted);
}

void BringToFront(QWidget *window)
{
    if (!window)
        return;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
        sub->show();
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        return;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

bool UnloadWindow(QWidget *window)
{
    if (!window)
        return true;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        return sub->close();
    return window->close();
}

void KeepSubWindowInView(QWidget *window)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(window);
    if (!sub && window)
        sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    if (!area)
        return;
    const QSize view = area->viewport()->size();
    // Positions are relative to the scrolled view: scroll to the area's origin first (where no
    // scrolling is needed once every window lies inside), then place.
    const auto home
        = [](QScrollBar *bar) { bar->setValue(std::clamp(0, bar->minimum(), bar->maximum())); };
    home(area->horizontalScrollBar());
    home(area->verticalScrollBar());
    const auto inside = [](int position, int size, int room) {
        return size >= room ? 0 : std::clamp(position, 0, room - size);
    };
    const QPoint at(inside(sub->x(), sub->width(), view.width()),
        inside(sub->y(), sub->height(), view.height()));
    if (at != sub->pos())
        sub->move(at);
    home(area->horizontalScrollBar());
    home(area->verticalScrollBar());
}

void RestoreFormPosition(QWidget *window, QString &key)
{
    if (!window)
        return;
    if (key.isEmpty())
        key = windowName(window);
    const QString section = QStringLiteral("Window") + key;
    QWidget *w = placed(window);
    const int state = qRound(Val(GetSetting(section, QStringLiteral("WindowState"), "0", false)));
    if (state == 1)
        w->setWindowState(Qt::WindowMinimized);
    else if (state == 2)
        w->setWindowState(Qt::WindowMaximized);
    else
        w->setWindowState(Qt::WindowNoState);
    if (state != 0)
        return;
    const double ratio = w->devicePixelRatioF();
    if (isSizable(window)) {
        const int height = qRound(Val(GetSetting(section, QStringLiteral("Height"), 0, false)));
        const int width = qRound(Val(GetSetting(section, QStringLiteral("Width"), 0, false)));
        if (height > 0 && width > 0) {
            const QSize size(TwipsToPlacement(width, ratio), TwipsToPlacement(height, ratio));
            // An inner window in its frame already: the frame is that much larger, and no
            // smaller than the window's least size (a frame does not keep to it by itself).
            w->resize(w == window ? size
                                  : size.expandedTo(window->minimumSize()) + SubWindowFrameSize(w));
        }
    }
    // Never placed before: centred, not in the screen's corner where an unshown window lies.
    if (!isMdiChild(window) && !w->isVisible()
        && GetSetting(section, QStringLiteral("Left"), QString(), false).isEmpty()
        && GetSetting(section, QStringLiteral("Top"), QString(), false).isEmpty()) {
        FitToScreen(w);
        CenterForm(w);
        return;
    }
    int top = TwipsToPlacement(
        qRound(Val(readNumber(section, QStringLiteral("Top"), PlacementToTwips(w->y(), ratio)))),
        ratio);
    int left = TwipsToPlacement(
        qRound(Val(readNumber(section, QStringLiteral("Left"), PlacementToTwips(w->x(), ratio)))),
        ratio);
    const QRect screen = screenRect(w);
    QWidget *main = MainForm();
    const bool mainLoaded = appContext().MainWindowLoaded && main;
    if (left > screen.width()
        || (left < 0 && (!mainLoaded || main->x() > 0 || w == main || window == main)))
        left = screen.width() - w->width();
    if (top > screen.height())
        top = screen.height() - w->height();
    // A placement stored under a smaller scale factor (or on a larger screen) may not fit any
    // more: the whole window, its status bar included, stays on the usable part of the screen.
    if (!isMdiChild(window)) {
        QScreen *on = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
        if (on) {
            const QRect area = on->availableGeometry();
            // A size stored under a smaller scale factor may be below what the controls need
            // now; the layout would widen the window only when it shows, past the screen edge.
            if (QLayout *layout = w->layout())
                layout->activate();
            const QSize frame = decorationOf(w);
            if (isSizable(window))
                w->resize(std::min(w->width(), area.width() - frame.width()),
                    std::min(w->height(), area.height() - frame.height()));
            const int outerWidth = w->width() + frame.width();
            const int outerHeight = w->height() + frame.height();
            left = std::max(area.left(), std::min(left, area.right() + 1 - outerWidth));
            top = std::max(area.top(), std::min(top, area.bottom() + 1 - outerHeight));
        }
    }
    w->move(left, top);
}

namespace {
int g_placementsKept = 0;
} // namespace

KeepStoredPlacements::KeepStoredPlacements()
{
    ++g_placementsKept;
}

KeepStoredPlacements::~KeepStoredPlacements()
{
    --g_placementsKept;
}

void SaveFormPosition(QWidget *window, QString &key)
{
    if (!window || g_placementsKept > 0)
        return;
    if (key.isEmpty())
        key = windowName(window);
    const QString section = QStringLiteral("Window") + key;
    QWidget *w = placed(window);
    const int state = stateOf(w);
    SaveSetting(section, QStringLiteral("WindowState"), state, false);
    if (state != 0)
        return;
    const double ratio = w->devicePixelRatioF();
    // The window's own size, without the frame of an inner window: the size it is restored to.
    if (isSizable(window)) {
        SaveSetting(
            section, QStringLiteral("Height"), PlacementToTwips(window->height(), ratio), false);
        SaveSetting(
            section, QStringLiteral("Width"), PlacementToTwips(window->width(), ratio), false);
    }
    SaveSetting(section, QStringLiteral("Top"), PlacementToTwips(w->y(), ratio), false);
    SaveSetting(section, QStringLiteral("Left"), PlacementToTwips(w->x(), ratio), false);
}

namespace {

// What an MDI frame shows, or the window itself.
QWidget *contentOf(QWidget *w)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w); sub && sub->widget())
        return sub->widget();
    return w;
}

// The windows of the program, hidden ones and MDI children included, except the main window,
// keep and the windows that contain or belong to keep.
QList<QPointer<QWidget>> windowsExceptMain(QWidget *keep)
{
    const QString keepName = keep ? windowName(keep) : QString();
    // Every window of the program counts, hidden ones too; menus, tool tips and the like are
    // parts of other windows.
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
            continue;
        windows.append(w);
        for (QMdiArea *area : w->findChildren<QMdiArea *>())
            for (QMdiSubWindow *sub : area->subWindowList())
                windows.append(sub);
    }
    // isAncestorOf stops at window borders; the owner chain of windows does not.
    auto owns = [](const QWidget *owner, const QWidget *w) {
        for (; w; w = w->parentWidget())
            if (w == owner)
                return true;
        return false;
    };
    auto related = [&](QWidget *w) { return keep && (owns(w, keep) || owns(keep, w)); };
    QList<QPointer<QWidget>> others;
    for (const QPointer<QWidget> &w : windows) {
        if (!w)
            continue;
        const QString name = windowName(contentOf(w));
        if (name == u"Mainform" || name == keepName || related(w) || related(contentOf(w)))
            continue;
        others.append(w);
    }
    return others;
}

// Closes and deletes the other windows; a window that refuses to close ends the round at once
// when stopWhenRefused is set (false), else it is deleted all the same.
bool unloadOtherWindows(QWidget *keep, bool stopWhenRefused)
{
    for (const QPointer<QWidget> &w : windowsExceptMain(keep)) {
        if (!w)
            continue;
        auto *dialog = qobject_cast<QDialog *>(contentOf(w));
        const bool running = dialog && dialog->isModal() && dialog->isVisible();
        if (!w->close() && stopWhenRefused)
            return false;
        // A modal dialog still running its own loop belongs to the code that opened it, which
        // deletes it once the close has ended that loop; every other window is unloaded.
        if (!running && w)
            w->deleteLater();
    }
    return true;
}

} // namespace

bool CloseAllFormsExceptMain(QWidget *keep)
{
    return unloadOtherWindows(keep, true);
}

void UnloadAllFormsExceptMain(QWidget *keep)
{
    unloadOtherWindows(keep, false);
}

void setIconProvider(std::function<QIcon(const QString &)> provider)
{
    g_iconProvider = std::move(provider);
}

QIcon ImageListIcon(const QString &key)
{
    return g_iconProvider ? g_iconProvider(key) : QIcon();
}

void ApplyIcon(
    QAbstractButton *button, const QString &imageKey, bool fixHeight, const QString &tooltip)
{
    if (!button)
        return;
    const int minHeight = TwipsToPixels(495);
    if (fixHeight && button->height() < minHeight)
        button->setMinimumHeight(minHeight);
    QString tip = tooltip;
    if (tip.isEmpty())
        tip = button->toolTip();
    if (tip.isEmpty())
        tip = button->text();
    if (!tip.isEmpty()) {
        const qsizetype amp = tip.indexOf(u'&');
        if (amp >= 0)
            tip.remove(amp, 1);
        button->setToolTip(tip);
    }
    if (g_iconProvider)
        button->setIcon(g_iconProvider(imageKey));
    button->setText(QString());
}

void EnableFrameControls(QWidget *window, QWidget *frame, bool enabled, bool locked)
{
    Q_UNUSED(window);
    if (!frame)
        return;
    // The frame's own setting, not the state it inherits from its parent.
    const bool current = !frame->testAttribute(Qt::WA_ForceDisabled);
    if (current == enabled)
        return;
    frame->setEnabled(enabled);
    for (QObject *child : frame->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w->isWindow())
            continue;
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->setReadOnly(locked);
        else if (auto *text = qobject_cast<QTextEdit *>(w))
            text->setReadOnly(locked);
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
            plain->setReadOnly(locked);
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
            spin->setReadOnly(locked);
        // A frame inside the frame is treated the same way (QLabel and the like also
        // derive from QFrame, so only plain frames and group boxes count).
        if (qobject_cast<QGroupBox *>(w) || w->metaObject() == &QFrame::staticMetaObject) {
            EnableFrameControls(window, w, enabled, locked);
            continue;
        }
        w->setEnabled(enabled);
    }
}

void AutoSizeListViewColumns(
    QWidget *window, QTreeWidget *listView, bool alignNumbers, bool formatNumbers)
{
    Q_UNUSED(window);
    if (!listView)
        return;
    const QFontMetrics fm(listView->font());
    const int columns = listView->columnCount();
    if (columns == 0)
        return;
    QTreeWidgetItem *header = listView->headerItem();
    QList<int> widths(columns, 0);
    QList<bool> leftAligned(columns, false);
    for (int c = 0; c < columns; ++c) {
        widths[c] = fm.horizontalAdvance(header->text(c));
        leftAligned[c] = c == 0 || !alignNumbers;
    }
    const QLocale locale;
    for (int i = 0; i < listView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = listView->topLevelItem(i);
        widths[0] = qMax(widths[0], fm.horizontalAdvance(item->text(0)));
        for (int c = 1; c < columns; ++c) {
            QString s = item->text(c);
            if (alignNumbers || formatNumbers) {
                if (IsNumeric(s)) {
                    if (formatNumbers) {
                        bool ok = false;
                        double v = locale.toDouble(s.trimmed(), &ok);
                        if (!ok)
                            v = Val(s);
                        s = locale.toString(static_cast<qlonglong>(std::nearbyint(v)));
                        item->setText(c, s);
                    }
                } else if (!s.isEmpty() && alignNumbers) {
                    leftAligned[c] = true;
                }
            }
            widths[c] = qMax(widths[c], fm.horizontalAdvance(s));
        }
    }
    const int pad = TwipsToPixels(300);
    const int sumPad = TwipsToPixels(350);
    int sum = 0;
    for (int c = 0; c < columns; ++c) {
        const Qt::Alignment align
            = (leftAligned[c] ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
        header->setTextAlignment(c, align);
        for (int i = 0; i < listView->topLevelItemCount(); ++i)
            listView->topLevelItem(i)->setTextAlignment(c, align);
        if (c < columns - 1) {
            listView->setColumnWidth(c, widths[c] + pad);
            sum += widths[c] + sumPad;
        }
    }
    // The last column takes the rest of the list, but never less than its text with the
    // margin every column has: without it a narrow list clipped that column's header.
    const int last = columns - 1;
    const int rest = listView->viewport()->width() - sum;
    listView->setColumnWidth(last, qMax(widths[last] + pad, rest));
}

qint16 SelectComboByItemData(QComboBox *combo, qint32 itemData)
{
    if (!combo)
        return -1;
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant data = combo->itemData(i);
        if (data.isValid() && data.toInt() == itemData) {
            combo->setCurrentIndex(i);
            break;
        }
    }
    return static_cast<qint16>(combo->currentIndex());
}

void RefillKeepingChoices(
    std::initializer_list<QComboBox *> boxes, const std::function<void()> &fill)
{
    QList<QVariant> chosen;
    for (QComboBox *box : boxes)
        chosen << (box->currentIndex() >= 0 ? box->currentData() : QVariant());
    fill();
    qsizetype i = 0;
    for (QComboBox *box : boxes) {
        const QVariant data = chosen[i++];
        if (!data.isValid())
            continue;
        const int at = box->findData(data);
        if (at >= 0)
            box->setCurrentIndex(at);
    }
}

void InstallWidgetErrorHooks()
{
    errorHandlerHooks().activeWindow = [] {
        QWidget *active = ActiveForm();
        if (!active)
            return ErrorHandlerHooks::ActiveWindow {};
        QPointer<QWidget> target(active);
        return ErrorHandlerHooks::ActiveWindow {
            active->objectName(), [target] {
                if (!target)
                    return;
                if (auto *sub = qobject_cast<QMdiSubWindow *>(target->parentWidget()))
                    sub->close();
                else
                    target->close();
            }};
    };
}
