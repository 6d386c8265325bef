// Windows inside small main windows: at 200 % a 1920x1080 screen has 960x540 logical pixels.
// Each window opens inside the visible area without scrolling as a whole (a word-wrapped label
// made the search window's content scroll), its buttons in view, and the area never scrolls.
#include "common/ScaledScreen.h"
#include "common/Settings.h"
#include "common/ui/RecipeWindows.h"
#include "common/ui/ScrollableContent.h"
#include "editor/ui/UserInput.h"
#include "platform/dao/JetSql.h"
#include "shell/ui/MainWindowWalk.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>

namespace {

class ScaledScreen : public testing_support::MainWindowFixture {
protected:
    QWidget *opened(const char *className) const
    {
        for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
            if (sub->isVisible() && sub->widget() && sub->widget()->inherits(className))
                return sub->widget();
        return nullptr;
    }
};

TEST_F(ScaledScreen, LargeWindowsFitAndKeepTheirButtonsInView)
{
    db->Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYield,Template,"
                               "FlagDeleted) VALUES (9001,%1,4,0,0)")
                    .arg(dao::SqlQuote(QStringLiteral("Zwiebelkuchen"))),
        dao::dbFailOnError);
    main->RefreshMainStatus();
    main->setGeometry(main->screen()->availableGeometry());
    QApplication::processEvents();

    struct Case {
        const char *name;
        std::function<void()> open;
        const char *className;
        std::vector<const char *> buttons;
    };
    const std::vector<Case> cases {
        {"recipe", [] { OpenRecipeEditor(9001, 0, 0); }, "editor::ui::FrmMenuData",
            {"cmdDrucken", "cmdOK", "cmdApply_1", "tbTitle", "TabRez"}},
        {"search", [this] { main->entry(QStringLiteral("Mnu01Suchen"))->trigger(); },
            "search::ui::FrmSearchandDisplay", {"cmdSearch", "cmdClear", "tbSearchtext"}},
        {"results", [this] { main->DoToolbarAction(QStringLiteral("All3")); },
            "search::ui::FrmSearchandDisplay", {"lbrez", "cmdNewFullEdit_0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        QApplication::processEvents();
        QWidget *w = opened(c.className);
        ASSERT_TRUE(w);
        auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        ASSERT_TRUE(sub);
        EXPECT_TRUE(main->mdiArea()->viewport()->rect().contains(sub->geometry()))
            << sub->width() << 'x' << sub->height();
        auto *whole = w->findChild<QScrollArea *>(QStringLiteral("contentScroll"));
        ASSERT_TRUE(whole);
        EXPECT_FALSE(whole->verticalScrollBar()->isVisible());
        EXPECT_FALSE(whole->horizontalScrollBar()->isVisible());
        for (const char *name : c.buttons) {
            auto *control = w->findChild<QWidget *>(QString::fromLatin1(name));
            ASSERT_TRUE(control) << name;
            EXPECT_TRUE(control->isVisible()) << name;
            EXPECT_TRUE(w->rect().contains(QRect(control->mapTo(w, QPoint()), control->size())))
                << name;
        }
        // Opening completed the recipe written without fingerprint: it asks to save that.
        if (c.className == std::string("editor::ui::FrmMenuData"))
            user.answer(interaction::vbNo);
        sub->close();
        QApplication::processEvents();
    }
}

using ScaledScreenWindows = testing_support::MainWindowWalk;

TEST_F(ScaledScreenWindows, EachWindowFitsTheAreaWithItsButtonsInView)
{
    // The area such a screen leaves beside the menu, tool and status bars (measured on X).
    main->showNormal();
    main->setGeometry(0, 0, 960, 540);
    QApplication::processEvents();
    QWidget *room = main->mdiArea()->viewport();
    main->resize(960, 540 + 440 - room->height());
    QApplication::processEvents();
    ASSERT_EQ(room->height(), 440);
    const QRect area(room->mapToGlobal(QPoint(0, 0)), room->size());
    struct Case {
        const char *command;
        const char *lowestButton;
    };
    for (const Case &c : {
             Case {"Mnu02EinkaufenListe", "cmdExit"},
             Case {"Mnu02Literatur", "cmdSavePicture"},
             Case {"MenuExtraUser", "cmdSave"},
         }) {
        SCOPED_TRACE(c.command);
        main->entry(QString::fromLatin1(c.command))->trigger();
        QApplication::processEvents();
        QMdiSubWindow *sub = main->mdiArea()->activeSubWindow();
        ASSERT_TRUE(sub && sub->widget());
        EXPECT_LE(sub->width(), area.width());
        EXPECT_LE(sub->height(), area.height());
        EXPECT_FALSE(main->mdiArea()->verticalScrollBar()->isVisible());
        EXPECT_FALSE(main->mdiArea()->horizontalScrollBar()->isVisible());
        auto *button
            = sub->widget()->findChild<QAbstractButton *>(QString::fromLatin1(c.lowestButton));
        ASSERT_TRUE(button);
        EXPECT_TRUE(area.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
        sub->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The first start's main window on a 1920x1080 screen at 200 % (nine tenths of its 960x540
// logical pixels) and the same window maximized: every inner window opens inside the area, its
// title bar and close box in view, and the area never scrolls (the recipe, address and
// literature windows were wider than it).
TEST_F(ScaledScreenWindows, EveryInnerWindowFitsTheAreaOfAScaledScreen)
{
    db->Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYield,Template,"
                               "FlagDeleted) VALUES (9001,'Zwiebelkuchen',4,0,0)"),
        dao::dbFailOnError);
    main->showNormal();
    struct Case {
        const char *name;
        std::function<void()> open;
        // One of its own buttons, in view when it opens (none for the windows whose least height
        // follows the screen's, which here is taller than a scaled one).
        const char *button;
    };
    const auto command = [this](const char *name) {
        return [this, name] { main->entry(QString::fromLatin1(name))->trigger(); };
    };
    const std::vector<Case> cases {
        {"recipe", [] { OpenRecipeEditor(9001, 0, 0); }, nullptr},
        {"new recipe", command("Mnu01NeuBlanko"), nullptr},
        {"addresses", command("Mnu02EinkaufenShops"), "cmdNeu"},
        {"literature", command("Mnu02Literatur"), "cmdNew"},
        {"search", command("Mnu01Suchen"), nullptr},
        {"all recipes", [this] { main->DoToolbarAction(QStringLiteral("All3")); },
            "cmdNewFullEdit_0"},
        {"menus", command("Mnu02Menue"), nullptr},
        {"lexicon", command("LexikonView"), "cmdSearch"},
        {"shopping list", command("Mnu02EinkaufenListe"), nullptr},
        {"users", command("MenuExtraUser"), "cmdNeu"},
    };
    for (const QSize size : {QSize(864, 486), QSize(960, 540)}) {
        main->setGeometry(QRect(QPoint(0, 0), size));
        QApplication::processEvents();
        QWidget *room = main->mdiArea()->viewport();
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(size.width()));
            c.open();
            QApplication::processEvents();
            QMdiSubWindow *sub = main->mdiArea()->activeSubWindow();
            ASSERT_TRUE(sub && sub->widget());
            EXPECT_TRUE(room->rect().contains(sub->geometry()))
                << sub->x() << ',' << sub->y() << ' ' << sub->width() << 'x' << sub->height()
                << " in " << room->width() << 'x' << room->height();
            EXPECT_FALSE(main->mdiArea()->verticalScrollBar()->isVisible());
            EXPECT_FALSE(main->mdiArea()->horizontalScrollBar()->isVisible());
            if (c.button) {
                auto *button
                    = sub->widget()->findChild<QAbstractButton *>(QString::fromLatin1(c.button));
                ASSERT_TRUE(button) << c.button;
                const QRect shown(room->mapToGlobal(QPoint(0, 0)), room->size());
                EXPECT_TRUE(
                    shown.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())))
                    << c.button << " at " << button->mapTo(room, QPoint(0, 0)).x() << ','
                    << button->mapTo(room, QPoint(0, 0)).y() << " content "
                    << ContentMinimumSize(sub->widget()).width() << 'x'
                    << ContentMinimumSize(sub->widget()).height();
            }
            // Closing asks nothing here but for the recipe completed on opening.
            if (c.name == std::string("recipe"))
                user.answer(interaction::vbNo);
            sub->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }
}

// The high-density laptop stored the main window over its whole screen; on the small laptop it
// opens on the screen with room for the window manager's title bar, so its status bar is not
// cut off below the screen's edge.
TEST_F(ScaledScreenWindows, AMainWindowStoredOnALargerScreenKeepsItsStatusBarInView)
{
    const QRect area = main->screen()->availableGeometry();
    main->showNormal();
    main->setGeometry(QRect(area.topLeft(), area.size() * 2));
    QApplication::processEvents();
    restart();
    QApplication::processEvents();
    const int titleBar = main->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    QStatusBar *status = main->statusBar();
    ASSERT_TRUE(status && status->isVisible());
    EXPECT_GE(main->frameGeometry().top(), area.top());
    // Status bar included, the window leaves the screen's height for a title bar.
    EXPECT_LE(status->mapTo(main, QPoint(0, status->height())).y() + titleBar, area.height())
        << main->height() << " of " << area.height();
}

// The table of contents, a window of its own, opens over the literature window it was opened
// from, on the screen, not in the screen's top-left corner. (The main window leaves room below
// it: the literature window, which scrolls as a whole on this narrow screen, fills its area, and
// the table of contents centred over it is to stay on the screen.)
TEST_F(ScaledScreenWindows, TheTableOfContentsOpensOverItsOpener)
{
    main->showNormal();
    const QRect screen = main->screen()->availableGeometry();
    main->setGeometry(screen.adjusted(0, screen.height() / 4, 0, -screen.height() / 8));
    QApplication::processEvents();
    main->entry(QStringLiteral("Mnu02Literatur"))->trigger();
    QApplication::processEvents();
    QMdiSubWindow *opener = main->mdiArea()->activeSubWindow();
    ASSERT_TRUE(opener && opener->widget());
    auto *button
        = opener->widget()->findChild<QAbstractButton *>(QStringLiteral("cmdLiteraturListe"));
    ASSERT_TRUE(button && button->isEnabled());
    button->click();
    QApplication::processEvents();
    QWidget *contents = QApplication::activeWindow();
    ASSERT_TRUE(contents && contents->inherits("literature::ui::FrmLiteraturInhaltsverzeichnis"));
    const QRect placed = contents->frameGeometry();
    const QRect over(opener->mapToGlobal(QPoint(0, 0)), opener->size());
    // (The test screen is narrower than the window's least width: only its height fits.)
    EXPECT_GE(placed.left(), screen.left());
    EXPECT_GT(placed.top(), screen.top());
    EXPECT_LE(placed.bottom(), screen.bottom());
    EXPECT_NEAR(placed.center().y(), over.center().y(), 2) << placed.y() << " over " << over.y();
    contents->close();
}

// With room enough the literature window opens showing its whole record, nothing scrolled.
TEST_F(ScaledScreenWindows, TheLiteratureRecordScrollsOnlyWhenTheAreaIsSmall)
{
    main->showNormal();
    main->setGeometry(0, 0, 1400, 900);
    QApplication::processEvents();
    main->entry(QStringLiteral("Mnu02Literatur"))->trigger();
    QApplication::processEvents();
    QMdiSubWindow *sub = main->mdiArea()->activeSubWindow();
    ASSERT_TRUE(sub && sub->widget());
    auto *record = sub->widget()->findChild<QScrollArea *>(QStringLiteral("scrollRecord"));
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->verticalScrollBar()->isVisible());
    EXPECT_FALSE(record->horizontalScrollBar()->isVisible());
}

// At 200 % a 1280x1024 screen leaves the main window 640x512, where the desktop's fonts made
// the user administration's entries and rights, side by side, the literature window's list
// beside its record and the shopping list's four option frames in a row wider than the area:
// their buttons lay beyond the area's edge. The test fonts are narrower, so the main window here
// is smaller by that share. Each window opens inside the area, its content may scroll down but
// never sideways (but for the unit management, whose grid of fields has no narrower layout),
// its buttons can be scrolled to, and the area itself never scrolls (the unit management, first
// placed while wider, left the area scrolled to where it had been).
TEST_F(ScaledScreenWindows, WindowsFitTheWidthOfASmallScaledScreen)
{
    main->showNormal();
    main->setGeometry(0, 0, 580, 470);
    QApplication::processEvents();
    struct Case {
        const char *command;
        std::vector<const char *> buttons;
        bool sideways = false; // no narrower layout: its content may scroll sideways
        bool warns = false; // opening shows a message first
    };
    const std::vector<Case> cases {
        {"MenuExtraUser", {"cmdNeu", "cmdEdit", "cmdDel", "cmdSave"}},
        {"Mnu02EinkaufenListe", {"cmdPrint", "cmdExport", "cmdRezDel", "cmdExit"}},
        {"Mnu02Unit", {"cmdNeu"}, true, true},
        {"Mnu02Literatur",
            {"cmdNew", "cmdLiteraturListe", "cmdGallery", "cmdSave", "cmdDelete",
                "cmdSavePicture"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        if (c.warns)
            user.answer(interaction::vbOK);
        main->entry(QString::fromLatin1(c.command))->trigger();
        QApplication::processEvents();
        QMdiSubWindow *sub = main->mdiArea()->activeSubWindow();
        ASSERT_TRUE(sub && sub->widget());
        QWidget *room = main->mdiArea()->viewport();
        EXPECT_TRUE(room->rect().contains(sub->geometry()))
            << sub->x() << ',' << sub->y() << ' ' << sub->width() << 'x' << sub->height() << " in "
            << room->width() << 'x' << room->height();
        EXPECT_FALSE(main->mdiArea()->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(main->mdiArea()->verticalScrollBar()->isVisible());
        auto *scroll = sub->widget()->findChild<QScrollArea *>(QStringLiteral("contentScroll"));
        if (scroll && !c.sideways) {
            EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        }
        for (const char *name : c.buttons) {
            auto *button = sub->widget()->findChild<QAbstractButton *>(QString::fromLatin1(name));
            ASSERT_TRUE(button) << name;
            if (scroll)
                scroll->ensureWidgetVisible(button, 0, 0);
            const QRect shown(room->mapToGlobal(QPoint(0, 0)), room->size());
            EXPECT_TRUE(shown.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())))
                << name << " at " << button->mapTo(room, QPoint(0, 0)).x() << ','
                << button->mapTo(room, QPoint(0, 0)).y();
        }
        sub->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// How the window shows its buttons (and its text boxes, which are rows of its forms) as it
// opens: a line per window with the controls in view (a click at their place reaches them),
// those only reached by scrolling the one
// scroll area they lie in, those that lie in two scroll areas scrolling the same way (a few rows
// at a time inside a scrolled window), those not reached at all, and whether its content
// scrolls sideways.
QString howShown(const char *name, QWidget *window)
{
    const auto scrolling = [](const QScrollArea *area, Qt::Orientation direction) {
        const QScrollBar *bar
            = direction == Qt::Vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
        return bar->isVisible() && bar->maximum() > 0;
    };
    // Whole in view, and a click at its middle reaches it (nothing lies over it).
    const auto whole = [window](QWidget *control) {
        QWidget *there = window->childAt(control->mapTo(window, control->rect().center()));
        return control->visibleRegion().boundingRect() == control->rect()
            && control->visibleRegion().rectCount() == 1
            && (there == control || control->isAncestorOf(there));
    };
    QStringList shown, scrolled, nested, unreached;
    bool sideways = false;
    // Content an area scrolls with its bar switched off: out of the user's reach.
    QStringList cut;
    for (QScrollArea *area : window->findChildren<QScrollArea *>()) {
        sideways = sideways || scrolling(area, Qt::Horizontal);
        const QScrollBar *down = area->verticalScrollBar();
        if (area->isVisibleTo(window) && area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
            && down->maximum() > 0)
            cut << QStringLiteral("%1 %2 px")
                       .arg(area->parentWidget()->objectName())
                       .arg(down->maximum());
    }
    QList<QWidget *> controls;
    for (QPushButton *b : window->findChildren<QPushButton *>())
        controls << b;
    for (QLineEdit *e : window->findChildren<QLineEdit *>())
        if (!e->parentWidget()->inherits("QAbstractSpinBox")
            && !e->parentWidget()->inherits("QComboBox"))
            controls << e;
    // Those in view as it opens first: scrolling to one moves the others.
    QList<QWidget *> rest;
    for (QWidget *control : controls) {
        if (!control->isVisibleTo(window))
            continue;
        QList<QScrollArea *> around;
        for (QWidget *up = control->parentWidget(); up && up != window; up = up->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(up); area && scrolling(area, Qt::Vertical))
                around << area;
        if (around.size() > 1)
            nested << control->objectName();
        else if (whole(control))
            shown << control->objectName();
        else
            rest << control;
    }
    for (QWidget *control : rest) {
        for (QWidget *up = control->parentWidget(); up && up != window; up = up->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(up);
                area && scrolling(area, Qt::Vertical)) {
                // The whole control: a text box's own scrolling target is its cursor only.
                const QPoint middle = control->mapTo(area->widget(), control->rect().center());
                area->ensureVisible(
                    middle.x(), middle.y(), control->width() / 2 + 2, control->height() / 2 + 2);
            }
        (whole(control) ? scrolled : unreached) << control->objectName();
    }
    return QStringLiteral("%1: shown %2; scrolled to %3; nested %4; unreached %5; cut %6; "
                          "sideways %7\n")
        .arg(QString::fromLatin1(name), shown.join(u','), scrolled.join(u','), nested.join(u','),
            unreached.join(u','), cut.join(u','),
            sideways ? QStringLiteral("yes") : QStringLiteral("no"));
}

// Run by the test below on a 1280 x 1024 screen at the scale it is given, in the main window as
// the first start places it: the search window's result page (opened at a size left earlier,
// 640 x 490 screen pixels, from its criteria page), the address window, the lexicon, the menu
// management, the literature window and its table of contents.
TEST_F(ScaledScreenWindows, DISABLED_ButtonsOfTheLargeWindows)
{
    db->Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYield,Template,"
                               "FlagDeleted) VALUES (9001,'Zwiebelkuchen',4,0,0)"),
        dao::dbFailOnError);
    main->RefreshMainStatus();
    const QRect firstPlace = main->geometry();
    QString out;
    SaveSetting(QStringLiteral("WindowRezSearch"), QStringLiteral("Width"), 9600, false);
    SaveSetting(QStringLiteral("WindowRezSearch"), QStringLiteral("Height"), 7350, false);
    // An inner window opened from the main menu: its frame, null when none opened.
    const auto openFromMenu = [this](const char *command) -> QMdiSubWindow * {
        main->entry(QString::fromLatin1(command))->trigger();
        QApplication::processEvents();
        QMdiSubWindow *opened = main->mdiArea()->activeSubWindow();
        return opened && opened->widget() ? opened : nullptr;
    };
    main->entry(QStringLiteral("Mnu01Suchen"))->trigger();
    QApplication::processEvents();
    QMdiSubWindow *sub = main->mdiArea()->activeSubWindow();
    ASSERT_TRUE(sub && sub->widget());
    auto *search = sub->widget()->findChild<QPushButton *>(QStringLiteral("cmdSearch"));
    ASSERT_TRUE(search);
    testing_support::ScrollIntoView(search, sub->widget());
    testing_support::clickMouse(search, Qt::LeftButton);
    QApplication::processEvents();
    out += howShown("results", sub->widget());
    // "nochmal suchen" clicked where it shows, as far as its column scrolls to it.
    auto *again = sub->widget()->findChild<QPushButton *>(QStringLiteral("cmdRefresh"));
    ASSERT_TRUE(again);
    bool searchedAgain = false;
    QObject::connect(again, &QPushButton::clicked, [&searchedAgain] { searchedAgain = true; });
    testing_support::ScrollIntoView(again, sub->widget());
    const QPoint where = again->mapTo(sub->widget(), again->rect().center());
    if (QWidget *there = sub->widget()->childAt(where))
        testing_support::clickAt(there, there->mapFrom(sub->widget(), where));
    out += searchedAgain ? QStringLiteral("searched again\n") : QString();
    sub->close();

    QWidget *all = main->toolbar()->widgetForAction(main->entry(QStringLiteral("All3")));
    ASSERT_TRUE(all);
    testing_support::clickMouse(all, Qt::LeftButton);
    QApplication::processEvents();
    sub = main->mdiArea()->activeSubWindow();
    ASSERT_TRUE(sub && sub->widget());
    out += howShown("all recipes", sub->widget());
    sub->close();
    // The address window's tab page scrolled two pixels on its own, out of reach, in the main
    // window the result pages left taller.
    sub = openFromMenu("Mnu02EinkaufenShops");
    ASSERT_TRUE(sub);
    out += howShown("addresses in the taller main window", sub->widget());
    sub->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The result pages may have made the main window taller; the other windows open in it as
    // the first start placed it.
    main->setGeometry(firstPlace);
    QApplication::processEvents();

    sub = openFromMenu("Mnu02EinkaufenShops");
    ASSERT_TRUE(sub);
    out += howShown("addresses", sub->widget());
    sub->close();

    // The lexicon and the literature scrolled their entry's details inside the scrolled window.
    sub = openFromMenu("LexikonView");
    ASSERT_TRUE(sub);
    out += howShown("lexicon", sub->widget());
    auto *terms = sub->widget()->findChild<QTreeWidget *>(QStringLiteral("TrClass"));
    ASSERT_TRUE(terms);
    out += QStringLiteral("lexicon terms %1 rows high\n")
               .arg(terms->viewport()->height() / terms->fontMetrics().height());
    sub->close();

    // The menu management reached past the area and squeezed the menu's details to a strip.
    sub = openFromMenu("Mnu02Menue");
    ASSERT_TRUE(sub);
    out += howShown("menus", sub->widget());
    auto *details = sub->widget()->findChild<QWidget *>(QStringLiteral("FrameMenu"));
    auto *menuTree = sub->widget()->findChild<QWidget *>(QStringLiteral("lbMenu"));
    ASSERT_TRUE(details && menuTree);
    out += QStringLiteral("menus inside %1, details %2 tree %3 wide\n")
               .arg(main->mdiArea()->viewport()->rect().contains(sub->geometry())
                       ? QStringLiteral("yes")
                       : QStringLiteral("no"))
               .arg(details->width())
               .arg(menuTree->width());
    sub->close();

    sub = openFromMenu("Mnu02Literatur");
    ASSERT_TRUE(sub);
    out += howShown("literature", sub->widget());
    auto *list = sub->widget()->findChild<QPushButton *>(QStringLiteral("cmdLiteraturListe"));
    ASSERT_TRUE(list);
    testing_support::ScrollIntoView(list, sub->widget());
    testing_support::clickMouse(list, Qt::LeftButton);
    QApplication::processEvents();
    QWidget *contents = QApplication::activeWindow();
    ASSERT_TRUE(contents && contents->inherits("literature::ui::FrmLiteraturInhaltsverzeichnis"));
    const bool inside = contents->screen()->availableGeometry().contains(contents->frameGeometry());
    out += howShown(inside ? "contents" : "contents (past the screen's edge)", contents);
    contents->close();
    std::printf("%s", qPrintable(out));
}

// At 200 % on a 1280 x 1024 screen the table of contents opened 1618 pixels wide with that as its
// least size ("Neu", "Export" and "Speichern" past the screen's edge), and the address window
// showed a few rows of its form at a time inside a page that scrolled inside the scrolled
// window; at 100 % the search window's result page opened at a size left earlier (640 x 490)
// with "nochmal suchen" scrolled out of its button column although the area had room; at 200 %
// the lexicon and the literature window scrolled their entry's details inside the scrolled
// window, the lexicon's tree showed four terms, the menu management reached past the area with
// its menu's details squeezed to 113 pixels, and the address window's tab page scrolled the last
// two pixels of its form away with its scroll bar switched off. Every button is in view at
// 100 % and a click at its place reaches it; at 200 % each is in view or reached by scrolling
// the one scroll area it lies in, nothing scrolls sideways or out of reach, the lexicon's tree
// shows seven terms at least, and the menu management fits the area with its details and tree
// at a usable width.
TEST(ScaledScreenButtons, EveryButtonOfTheLargeWindowsIsInViewOrReached)
{
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const QString out = testing_support::runScaled(
            QStringLiteral("ScaledScreenWindows.DISABLED_ButtonsOfTheLargeWindows"), scale,
            {1280, 1024});
        const QStringList lines = out.split(u'\n').filter(QStringLiteral("; sideways "));
        ASSERT_EQ(lines.size(), 8) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("searched again"))) << out.toStdString();
        static const QRegularExpression termRows(QStringLiteral("lexicon terms (\\d+) rows"));
        const QRegularExpressionMatch rows = termRows.match(out);
        ASSERT_TRUE(rows.hasMatch()) << out.toStdString();
        EXPECT_GE(rows.captured(1).toInt(), 7) << out.toStdString();
        static const QRegularExpression menus(
            QStringLiteral("menus inside (\\w+), details (\\d+) tree (\\d+) wide"));
        const QRegularExpressionMatch menu = menus.match(out);
        ASSERT_TRUE(menu.hasMatch()) << out.toStdString();
        EXPECT_EQ(menu.captured(1), QStringLiteral("yes"));
        EXPECT_GE(menu.captured(2).toInt(), 200) << out.toStdString();
        EXPECT_GE(menu.captured(3).toInt(), 150) << out.toStdString();
        for (const QString &line : lines) {
            EXPECT_TRUE(line.contains(QStringLiteral("nested ;"))) << line.toStdString();
            EXPECT_TRUE(line.contains(QStringLiteral("unreached ;"))) << line.toStdString();
            EXPECT_TRUE(line.contains(QStringLiteral("cut ;"))) << line.toStdString();
            EXPECT_TRUE(line.endsWith(QStringLiteral("sideways no"))) << line.toStdString();
            EXPECT_FALSE(line.contains(QStringLiteral("past the screen"))) << line.toStdString();
            // At 100 % the search window and the table of contents show every button at once.
            if (scale == 1 && !line.startsWith(QStringLiteral("addresses"))) {
                EXPECT_TRUE(line.contains(QStringLiteral("scrolled to ;"))) << line.toStdString();
            }
        }
    }
}

// Run by the test below on a 1024 x 768 screen at the scale it is given: the main window lower
// than the result page needs (as the first start placed it at most of the screen, where the
// desktop's fonts made the column taller), a search from the criteria page shows the results,
// in the search window as it opens and maximized in the area.
TEST_F(ScaledScreenWindows, DISABLED_ResultButtonsOfALowMainWindow)
{
    db->Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYield,Template,"
                               "FlagDeleted) VALUES (9001,'Zwiebelkuchen',4,0,0)"),
        dao::dbFailOnError);
    main->RefreshMainStatus();
    const QRect screen = main->screen()->availableGeometry();
    main->showNormal();
    for (const bool maximized : {false, true}) {
        main->setGeometry(screen.x() + screen.width() / 20, screen.y() + screen.height() / 20,
            screen.width() * 9 / 10, screen.height() * 3 / 5);
        QApplication::processEvents();
        main->entry(QStringLiteral("Mnu01Suchen"))->trigger();
        QApplication::processEvents();
        QMdiSubWindow *sub = main->mdiArea()->activeSubWindow();
        ASSERT_TRUE(sub && sub->widget());
        if (maximized)
            sub->showMaximized();
        QApplication::processEvents();
        auto *search = sub->widget()->findChild<QPushButton *>(QStringLiteral("cmdSearch"));
        ASSERT_TRUE(search);
        testing_support::ScrollIntoView(search, sub->widget());
        testing_support::clickMouse(search, Qt::LeftButton);
        QApplication::processEvents();
        auto *column
            = sub->widget()->findChild<QScrollArea *>(QStringLiteral("resultButtonsScroll"));
        ASSERT_TRUE(column);
        // "Chronologisch" and "Bild Gross" end the column: whole in view, not cut off below.
        bool whole = true;
        for (const char *name : {"chkSort_1", "chkDispGross"}) {
            auto *control = sub->widget()->findChild<QWidget *>(QString::fromLatin1(name));
            ASSERT_TRUE(control) << name;
            whole = whole && control->visibleRegion().boundingRect() == control->rect();
        }
        const QRect frame = main->frameGeometry();
        const char *how = maximized ? "maximized" : "opened";
        std::printf("%s", qPrintable(howShown(how, sub->widget())));
        std::printf(
            "%s: column scrolls %s, its end %s; main window inside %s, %s the screen's height\n",
            how, column->verticalScrollBar()->isVisible() ? "yes" : "no", whole ? "whole" : "cut",
            screen.contains(frame) ? "yes" : "no",
            frame.height() == screen.height() ? "at" : "below");
        sub->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// At 1024 x 768 the result page's button column scrolled on its own, "Chronologisch" cut off,
// maximized too: the main window, placed at nine tenths of the screen, left its area lower than
// the page needs, and the search window already filled that area. The main window grows within
// the screen first: at 100 % every button is in view; at 200 % the screen itself is too small,
// the main window takes its full height and the buttons are reached by scrolling the one
// scroll area.
TEST(ScaledScreenButtons, TheResultColumnShowsItsButtonsWhereTheScreenHasRoom)
{
    struct Case {
        int scale;
        const char *expected;
    };
    for (const Case &c : {Case {1, "column scrolls no, its end whole; main window inside yes"},
             Case {2, "main window inside yes, at the screen's height"}}) {
        SCOPED_TRACE(c.scale);
        const QString out = testing_support::runScaled(
            QStringLiteral("ScaledScreenWindows.DISABLED_ResultButtonsOfALowMainWindow"), c.scale,
            {1024, 768});
        for (const char *how : {"opened", "maximized"}) {
            SCOPED_TRACE(how);
            const QString prefix = QString::fromLatin1(how) + QStringLiteral(": ");
            const QStringList lines = out.split(u'\n').filter(prefix);
            ASSERT_EQ(lines.size(), 2) << out.toStdString();
            // howShown's line, and the line on the column and the main window.
            const bool first = lines.at(0).contains(QStringLiteral("; sideways "));
            const QString &shown = lines.at(first ? 0 : 1);
            EXPECT_TRUE(lines.at(first ? 1 : 0).contains(QString::fromLatin1(c.expected)))
                << out.toStdString();
            EXPECT_TRUE(shown.contains(QStringLiteral("nested ;"))) << out.toStdString();
            EXPECT_TRUE(shown.contains(QStringLiteral("unreached ;"))) << out.toStdString();
            if (c.scale == 1) {
                EXPECT_TRUE(shown.contains(QStringLiteral("scrolled to ;"))) << out.toStdString();
            }
        }
    }
}

} // namespace
