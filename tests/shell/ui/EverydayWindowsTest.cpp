// Everyday windows of a new database, worked from the main window as a user does: buttons and
// list items clicked where they are shown, the real menus, and what the windows show read back.
#include "editor/ui/UserInput.h"
#include "menus/ui/FrmMenuDetail.h"
#include "menus/ui/FrmMenuManagement.h"
#include "search/ui/FrmSearchandDisplay.h"
#include "shell/ui/ShellFixture.h"

#include "ui_FrmSearchandDisplay.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QTreeView>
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
    // A toolbar button clicked where it is shown.
    void clickToolbar(const char *key)
    {
        QWidget *button = main->toolbar()->widgetForAction(main->entry(QString::fromLatin1(key)));
        ASSERT_TRUE(button) << key;
        clickMouse(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    QString recipeCountPanel() const
    {
        return main->panel(QStringLiteral("RezepteAnzahl"))->text();
    }
    QStringList listedTitles(search::ui::FrmSearchandDisplay *list) const
    {
        QStringList titles;
        const QAbstractItemModel *model = list->ui->lbrez->model();
        for (int row = 0; row < model->rowCount(); ++row)
            titles << model->index(row, 0).data().toString();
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

// Recipes imported from the shipped sample files: "Alle zeigen" lists every one the status bar
// counts, the ones whose file marks them as templates included.
TEST_F(EverydayWindows, ShowAllListsEveryRecipeOutsideTheRecycleBin)
{
    for (const char *file : {"mm-dashes.mmf", "mm-latin1.mmf", "cookml-no-end.cml"})
        ASSERT_TRUE(shell::shellHooks().importRecipeFile(
            QStringLiteral(TELLARON_FIXTURES "/import/") + QString::fromLatin1(file)))
            << file;
    QApplication::processEvents();
    const qint64 stored = count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE FlagDeleted=0"));
    ASSERT_GT(count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE Template<>0")), 0);
    EXPECT_EQ(recipeCountPanel(), QStringLiteral("Rezepte: %1").arg(stored));

    // Each import listed what it brought; "Alle zeigen" opens a list of its own.
    clickToolbar("All3");
    auto *list = qobject_cast<search::ui::FrmSearchandDisplay *>(
        main->mdiArea()->activeSubWindow()->widget());
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->windowTitle().startsWith(QStringLiteral("Alle Rezepte")));
    const QStringList titles = listedTitles(list);
    EXPECT_EQ(titles.size(), stored) << titles.join(u'|').toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("Quick Bread"))) << titles.join(u'|').toStdString();
    EXPECT_EQ(list->ui->lblAnzahl->text().toStdString(), QStringLiteral(" (%1)").arg(stored).toStdString());
}

} // namespace
