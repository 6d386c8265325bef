// Keys and clicks as a user gives them, sent straight to a widget (Qt Test is not linked).
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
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
