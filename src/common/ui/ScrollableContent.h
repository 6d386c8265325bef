// Window content that scrolls when the window is smaller than its controls need.
#pragma once

#include <QSize>
#include <Qt>
#include <initializer_list>

class QBoxLayout;
class QScrollArea;
class QWidget;

// Puts the window's content (its layout, or its placed children) into a scroll area that fills
// the window, so a window smaller than its content (maximized on a small or scaled screen)
// keeps every control reachable. The content takes over the window's minimum size; returns it.
// With keepEndButtons the buttons that end the window (OK, Abbrechen, Abbruch, Schließen) leave
// the content for a row below the scroll area, so they are in view however the content scrolls.
QWidget *MakeContentScrollable(QWidget *window, bool keepEndButtons = false);
// One scroll area per window: the scroll areas inside the window's scrolled content (a record
// pane, a page of details) stop scrolling on their own and take their content's whole height,
// which the window's content then scrolls with the rest. Call after MakeContentScrollable.
void ScrollInnerAreasWithTheWindow(QWidget *window);
// The widget holding the window's controls: its scrolled content, else the window itself.
QWidget *ScrolledContent(QWidget *window);
// The size the window's content needs at least: its scrolled content's, else its layout's.
QSize ContentMinimumSize(QWidget *window);
// The room an inner window's content has in the main window's area (the area less an inner
// window's title bar and frame); without a visible main window, the screen's available size.
QSize InnerWindowRoom(const QWidget *window);
// The width the window's content has in that room: less a scroll bar where the content (its
// layout's least height) is taller than the room and scrolls down.
int InnerWindowContentWidth(QWidget *window);
// Layouts keep the sizes they read from their items: after a change of the window's structure
// (a page put into a scroll area, a row turned into a column) every one is read anew.
void ForgetCachedSizes(QWidget *window);
// The window's minimum size: the wanted one, but no larger than the room its frame offers (a
// large scale factor on a small screen; less a scroll bar where it scrolls down) and never
// smaller than its layout needs.
void SetFittingMinimumSize(QWidget *window, QSize wanted);
// The same for a top-level window, in the room its screen offers.
void SetScreenFittingMinimumSize(QWidget *window, QSize wanted);
// Widens (Qt::Horizontal) or heightens the window (its frame inside the main window, or the
// top-level window) by what the scroll area lacks to show its content's natural size, as far
// as the frame or screen has room; an inner window that would reach past the frame's edge moves
// back. Where the frame is too low, the main window around it grows taller first, as far as its
// screen has room (for a maximized inner window too). A minimized window keeps its size, a
// maximized one its width.
void GrowToFit(QWidget *window, const QScrollArea *area, Qt::Orientation direction);
// GrowToFit across.
void WidenToFit(QWidget *window, const QScrollArea *area);
// Columns a window lays side by side go one below the other where the screen is narrower than
// the window needs with them side by side (a large scale factor on a small screen), so nothing
// lies past the screen's edge or has to be scrolled to sideways; every control keeps its order.
// needWidth: the width the window needs at most while it is open (a wider options frame shown
// later), at least its layout's present least width. True when the columns were stacked.
bool StackColumnsToFitScreen(QWidget *window, QBoxLayout *columns, int needWidth = 0);
// A row the window must always show (its search and "OK"), taken out of the window's layout
// before its content was made scrollable, stands below the scrolled content, in view however
// the content scrolls. Where the row is wider than the screen has room for, its parts in
// scrolled (filters, say) go to the end of the scrolled content, and what is still too wide
// goes one below the other.
void KeepRowBelowScrolledContent(
    QWidget *window, QBoxLayout *row, std::initializer_list<QWidget *> scrolled = {});
// A dialog about to show that is larger than the screen offers (a large scale factor on a small
// screen) opens no larger than the screen, inside it, so buttons such as "Druckstart >>" are not
// left past the screen's edge; where its controls need more room than that, they scroll. A
// dialog that fits is untouched; one whose content scrolls already is only kept inside.
void ScrollDialogToFitScreen(QWidget *dialog);
