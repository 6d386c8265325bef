// The dialogs of the main menu on a 1280 x 1024 screen at 200 % without a window manager (the
// offscreen platform draws no frames either): each closes with Esc, and its buttons that end it
// are in view as it opens, outside the part of it that scrolls.
#include "common/ScaledScreen.h"
#include "shell/ui/MainWindowWalk.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <cstdio>

namespace {

using ScaledDialogs = testing_support::MainWindowWalk;

// The main menu's entries that open a dialog (or a window of its own) at once.
const QStringList kDialogCommands {QStringLiteral("Mnu01DBOpen"),
    QStringLiteral("Mnu01DBProperties"), QStringLiteral("Mnu01Einstellungen"),
    QStringLiteral("Mnu02Kochbuch"), QStringLiteral("Mnu02Kategorie"),
    QStringLiteral("Mnu02Zutaten"), QStringLiteral("MnuExtraImportMealMaster"),
    QStringLiteral("MnuExtraImportGeneric"), QStringLiteral("MenuExtraBackup"),
    QStringLiteral("MnuHilfeAboutbox"), QStringLiteral("MnuHilfeOnlineTest")};

// The windows of the program on the screen that are neither the main window nor in it.
QList<QWidget *> shownWindows(QWidget *main)
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != main && w->isVisible() && w->windowType() != Qt::Popup
            && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Desktop)
            out << w;
    return out;
}

// A button that ends the window: its text says so.
bool endsWindow(const QAbstractButton *button)
{
    QString text = button->text();
    text.remove(u'&');
    static const QStringList words {QStringLiteral("OK"), QStringLiteral("Abbrechen"),
        QStringLiteral("Abbruch"), QStringLiteral("Schließen"), QStringLiteral("Ende"),
        QStringLiteral("Beenden"), QStringLiteral("Zurück")};
    return words.contains(text.trimmed(), Qt::CaseInsensitive);
}

// "<caption>: esc closed|open; inside yes|no; buttons <names in view>; out <names not in view>"
QString describeDialog(QWidget *window)
{
    const QRect screen = window->screen()->availableGeometry();
    const bool inside = screen.contains(window->frameGeometry());
    QStringList shown, hidden;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(window) || !endsWindow(b))
            continue;
        bool scrolled = false;
        for (QWidget *up = b->parentWidget(); up && up != window; up = up->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(up))
                scrolled = scrolled || area->verticalScrollBar()->maximum() > 0
                    || area->horizontalScrollBar()->maximum() > 0;
        const QRect place(b->mapTo(window, QPoint()), b->size());
        const bool whole = window->rect().contains(place)
            && b->visibleRegion().boundingRect() == b->rect() && !scrolled;
        (whole ? shown : hidden) << b->text().remove(u'&');
    }
    return QStringLiteral("inside %1; buttons %2; out %3")
        .arg(inside ? QStringLiteral("yes") : QStringLiteral("no"), shown.join(u','),
            hidden.join(u','));
}

TEST_F(ScaledDialogs, DISABLED_EscClosesEachDialogOfTheMainMenu)
{
    main->showMaximized();
    QApplication::processEvents();
    for (const QString &command : kDialogCommands) {
        QAction *entry = main->entry(command);
        if (!entry || !entry->isEnabled()) {
            std::printf("%s: no entry\n", qPrintable(command));
            continue;
        }
        const QList<QWidget *> before = shownWindows(main);
        QString seen;
        bool closed = false;
        QPointer<QWidget> window;
        const auto pressEsc = [&] {
            for (QWidget *w : shownWindows(main))
                if (!before.contains(w))
                    window = w;
            if (!window)
                return false;
            QApplication::processEvents();
            seen = window->windowTitle() + QStringLiteral(": ") + describeDialog(window);
            QWidget *target
                = QApplication::focusWidget() && window->isAncestorOf(QApplication::focusWidget())
                ? QApplication::focusWidget()
                : window.data();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(target, &release);
            QApplication::processEvents();
            closed = !window || !window->isVisible();
            if (!closed)
                window->close();
            if (window && window->isVisible())
                if (auto *dialog = qobject_cast<QDialog *>(window.data()))
                    dialog->reject();
            return true;
        };
        QTimer modal;
        modal.setInterval(20);
        QObject::connect(&modal, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget() && pressEsc())
                modal.stop();
        });
        modal.start();
        entry->trigger();
        QApplication::processEvents();
        if (modal.isActive()) {
            modal.stop();
            pressEsc();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        std::printf("%s %s: %s\n", qPrintable(command),
            seen.isEmpty() ? "no window" : (closed ? "closed" : "open"), qPrintable(seen));
    }
}

// Without a window manager at 200 % the dialogs take the whole screen, without a frame and its
// close box: "Kategorie - Management" and "Nahrungsmittel" did not close with Esc, and their OK
// lay in the scrolled content, reached only by scrolling right. Every dialog of the main menu
// closes with Esc, and the buttons that end it are in view as it opens.
TEST(ScaledDialogsButtons, EachDialogClosesWithEscAndShowsItsEndingButtons)
{
    const QString out = testing_support::runScaled(
        QStringLiteral("ScaledDialogs.DISABLED_EscClosesEachDialogOfTheMainMenu"), 2, {1280, 1024});
    for (const QString &command : kDialogCommands) {
        SCOPED_TRACE(command.toStdString());
        const QStringList lines = out.split(u'\n').filter(
            QRegularExpression(QStringLiteral("^%1 ").arg(QRegularExpression::escape(command))));
        ASSERT_EQ(lines.size(), 1) << out.toStdString();
        const QString &line = lines.first();
        EXPECT_TRUE(line.startsWith(command + QStringLiteral(" closed: "))) << line.toStdString();
        EXPECT_TRUE(line.endsWith(QStringLiteral("; out "))) << line.toStdString();
    }
}

} // namespace
