// Keys and clicks as a user gives them, sent straight to a widget (Qt Test is not linked);
// window tests of other folders use them too.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QWidget>

namespace testing_support {

inline void pressKey(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
    const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

inline void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text)
        pressKey(w, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

// A click at a point of the widget (an item view's viewport for an item).
inline void clickAt(QWidget *w, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF global = w->mapToGlobal(QPointF(pos));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), global, button, button, {});
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), global, button, Qt::NoButton, {});
    QApplication::sendEvent(w, &release);
}

// A double click at a point of the window: each of its four events goes to the widget that
// lies there when it arrives, as on the screen, where the first click may change what is there.
inline void doubleClickAt(QWidget *window, QPoint pos)
{
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QWidget *target = window->childAt(pos);
        if (!target)
            target = window;
        const QPointF local = target->mapFrom(window, QPointF(pos));
        QMouseEvent event(
            type, local, window->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
}

// Scrolls to the control as a user would (in the scroll area holding it, if any) and tells
// whether it then lies wholly in what is shown: the scroll area's view, else the window. `at`
// receives its place there.
inline bool ScrollIntoView(QWidget *control, QWidget *window, QRect *at = nullptr)
{
    QScrollArea *scroll = nullptr;
    for (QWidget *up = control->parentWidget(); up && up != window && !scroll;
         up = up->parentWidget())
        scroll = qobject_cast<QScrollArea *>(up);
    QWidget *view = scroll ? scroll->viewport() : window;
    if (scroll)
        scroll->ensureWidgetVisible(control, 0, 0);
    const QRect place(control->mapTo(view, QPoint(0, 0)), control->size());
    if (at)
        *at = place;
    return view->rect().contains(place);
}

inline void clickMouse(
    QWidget *w, Qt::MouseButton button, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QPointF pos(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(pos);
    QMouseEvent press(QEvent::MouseButtonPress, pos, global, button, button, mods);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, global, button, Qt::NoButton, mods);
    QApplication::sendEvent(w, &release);
}

} // namespace testing_support
