// Runs a step on the next window of a kind once it is shown modally, while the command that
// opened it waits in its modal loop.
#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

namespace testing_support {

template<typename Window> void WhenShownModally(std::function<void(Window &)> step)
{
    // Events run before the window is shown (a wait pointer lets them), so the step waits.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        step(*window);
    });
    timer->start();
}

} // namespace testing_support
