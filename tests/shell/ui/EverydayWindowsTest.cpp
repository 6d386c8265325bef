// Everyday windows of a new database, worked from the main window as a user does: buttons and
// list items clicked where they are shown, the real menus, and what the windows show read back.
#include "editor/ui/UserInput.h"
#include "menus/ui/FrmMenuDetail.h"
#include "menus/ui/FrmMenuManagement.h"
#include "shell/ui/ShellFixture.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>

using testing_support::clickAt;
using testing_support::clickMouse;

namespace {

class EverydayWindows : public testing_support::MainWindowFixture {
protected:
    void click(QWidget &w, const char *name)
    {
        auto *button = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name;
        clickMouse(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    void clickItem(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        tree->scrollToItem(item);
        clickAt(tree->viewport(), tree->visualItemRect(item).center());
        QApplication::processEvents();
    }
    // The titles the "Fenster" menu lists, as it shows them when it opens.
    QStringList windowMenu()
    {
        auto *menu = main->findChild<QMenu *>(QStringLiteral("MnuFenster"));
        emit menu->aboutToShow();
        QStringList titles;
        bool listed = false;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                listed = true;
            else if (listed)
                titles << a->text();
        }
        return titles;
    }
    template <class T> QList<T *> framed() const
    {
        QList<T *> found;
        for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
            if (auto *w = qobject_cast<T *>(sub->widget()))
                found << w;
        return found;
    }
};

// "OK" and "Abbruch" close the menu editor's frame with it: neither the main window nor its
// "Fenster" menu keeps an empty "Menü-Details" frame.
TEST_F(EverydayWindows, MenuEditorOkAndCancelLeaveNoEmptyFrame)
{
    main->entry(QStringLiteral("Mnu02Menue"))->trigger();
    QPointer<menus::ui::FrmMenuManagement> manager = menus::ui::OpenMenuManagement();
    ASSERT_TRUE(manager);
    auto *tree = manager->findChild<QTreeWidget *>(QStringLiteral("lbMenu"));
    const QList<QTreeWidgetItem *> menus
        = tree->findItems(QStringLiteral("Menüs"), Qt::MatchExactly);
    ASSERT_EQ(menus.size(), 1);
    for (const char *button : {"cmdOK", "cmdCancel"}) {
        SCOPED_TRACE(button);
        clickItem(tree, menus.first());
        click(*manager, "cmdNeuMenu_0");
        QList<menus::ui::FrmMenuDetail *> editors = framed<menus::ui::FrmMenuDetail>();
        ASSERT_EQ(editors.size(), 1);
        EXPECT_EQ(main->mdiArea()->subWindowList().size(), 2);
        click(*editors.first(), button);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
        const QStringList listed = windowMenu();
        ASSERT_EQ(listed.size(), 1) << listed.join(u'|').toStdString();
        EXPECT_TRUE(listed.first().contains(QStringLiteral("Menü-Management")))
            << listed.first().toStdString();
    }
}

} // namespace
