// Windows on a scaled screen: the scale factor is fixed for a process, so a test runs a part of
// itself in a child process under QT_SCALE_FACTOR and reads back what that part printed.
// Header-only: only window tests use it, and they link Widgets.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QString>
#include <QWidget>

namespace testing_support {

// Runs the tests of this executable that filter names (disabled ones included) in a process
// of its own at the given scale factor; returns their standard output, or their errors when
// the run failed.
inline QString runScaled(const QString &filter, int scaleFactor)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scaleFactor));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_also_run_disabled_tests"),
            QStringLiteral("--gtest_filter=") + filter});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromLocal8Bit(child.readAllStandardOutput())
            + QString::fromLocal8Bit(child.readAllStandardError());
    return QString::fromLocal8Bit(child.readAllStandardOutput());
}

// Shows the window and tells whether it lies inside its screen and whether control can be
// scrolled into sight inside it: "<caption> inside yes reachable yes" when both hold.
inline QString placeOnScreen(QWidget &window, QWidget *control)
{
    window.show();
    QApplication::processEvents();
    const bool inside = window.screen()->availableGeometry().contains(window.frameGeometry());
    if (auto *scroll = window.findChild<QScrollArea *>(QStringLiteral("contentScroll")))
        scroll->ensureWidgetVisible(control);
    const QRect shown(control->mapTo(&window, QPoint()), control->size());
    const bool reachable = window.rect().contains(shown) && !control->visibleRegion().isEmpty();
    return QStringLiteral("%1 inside %2 reachable %3")
        .arg(window.windowTitle(), inside ? QStringLiteral("yes") : QStringLiteral("no"),
            reachable ? QStringLiteral("yes") : QStringLiteral("no"));
}

} // namespace testing_support
