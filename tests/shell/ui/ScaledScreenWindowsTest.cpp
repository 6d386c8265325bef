// Windows inside small main windows: at 200 % a 1920x1080 screen has 960x540 logical pixels.
// Each window opens inside the visible area without scrolling as a whole (a word-wrapped label
// made the search window's content scroll), its buttons in view, and the area never scrolls.
#include "common/ui/RecipeWindows.h"
#include "platform/dao/JetSql.h"
#include "shell/ui/MainWindowWalk.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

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
