// The large windows inside a main window as large as the screen (at 200 % a full-HD screen
// has 960x540): each opens inside the visible area without scrolling as a whole (a
// word-wrapped label made the search window's content scroll), its buttons in view.
#include "common/ui/RecipeWindows.h"
#include "platform/dao/JetSql.h"
#include "shell/ui/ShellFixture.h"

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

} // namespace
