// A left mouse click at a place of a widget, as a user makes it (press, then release): item
// views make the clicked line current on the press and select it with the release.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace testing_support {

inline void ClickAt(QWidget *widget, const QPoint &at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

} // namespace testing_support
