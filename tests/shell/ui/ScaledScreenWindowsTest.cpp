// Windows opened inside a main window as small as a 1920x1080 screen at 200 % leaves it (960x540
// logical pixels, an inner area 440 high): each fits the area with its lowest button in view, and
// the area never scrolls.
#include "shell/ui/MainWindowWalk.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>

namespace {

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

} // namespace
