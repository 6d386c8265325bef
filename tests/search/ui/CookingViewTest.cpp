// The cooking view fed as the search window feeds it: marked recipes side by side, the limit
// of three and of ten, scaling of the read-only copies, and short preparation texts.
#include "search/SearchTestDb.h"

#include "common/ScriptedAnswerer.h"
#include "common/ui/RecipeWindows.h"
#include "recipes/ClRecipe.h"
#include "recipes/ui/FrmSkalierungAnzahl.h"
#include "search/ui/FrmCookingView.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>

using namespace search::ui;
using namespace interaction;

namespace {

class CookingViewWindow : public SearchDb {
protected:
    void SetUp() override
    {
        SearchDb::SetUp();
        saved = recipeWindowFactories();
        recipeWindowFactories().showWindow = [](QWidget *w) { w->show(); };
        runner = FrmCookingView::scaleDialogRunner();
        // Unless a test scales, the dialog is left with its exit button.
        FrmCookingView::scaleDialogRunner() = [this](FrmSkalierungAnzahl &dialog) {
            ++dialogs;
            auto *temporary = dialog.findChild<QCheckBox *>("chkTemporaer");
            EXPECT_TRUE(temporary->isChecked());
            EXPECT_FALSE(temporary->isEnabled());
            if (wantedYield.isEmpty()) {
                dialog.cmdExit_Click();
            } else {
                dialog.findChild<QLineEdit *>("tbMenge")->setText(wantedYield);
                dialog.cmdOK_Click();
            }
        };
        // A heading line after two ingredients, and a yield to scale.
        sql("INSERT INTO T_REZ_ZUTAT (ID,No,ZutText,ZutBLSID,ZutTrenner) VALUES "
            "(2,3,'Für die Füllung',0,-1)");
        sql("UPDATE T_REZ_KOPF SET RezYield=4, RezYieldEinh=1 WHERE ID=5");
        sql("UPDATE T_REZ_ZUTAT SET ZutAnz=600, ZutEinh=1 WHERE ID=5 AND No=1");
        recipe(11, "Brot");
        sql("INSERT INTO T_REZ_ANWEIS (ID,No,AnwText) VALUES (11,1,'Teig kneten und backen')");
    }
    void TearDown() override
    {
        delete search::ui::CookingView();
        FrmCookingView::scaleDialogRunner() = runner;
        recipeWindowFactories() = saved;
        SearchDb::TearDown();
    }
    static QStringList tabs(FrmCookingView *view)
    {
        QStringList t;
        for (int i = 0; i < view->tabStrip()->count(); ++i)
            t << view->tabStrip()->tabText(i);
        return t;
    }
    static QStringList rows(QTreeWidget *list)
    {
        QStringList r;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = list->topLevelItem(i);
            r << item->data(0, Qt::UserRole).toString() + u'|' + item->text(2);
        }
        return r;
    }
    static double fontSize(QTextEdit *text)
    {
        QTextCursor c(text->document());
        c.movePosition(QTextCursor::NextCharacter);
        return c.charFormat().fontPointSize();
    }

    RecipeWindowFactories saved;
    std::function<void(FrmSkalierungAnzahl &)> runner;
    QString wantedYield;
    int dialogs = 0;
};

} // namespace

TEST_F(CookingViewWindow, ThreeMarkedRecipesSideBySide)
{
    // Apfelkuchen (1) has no preparation text at all: it is shown with its ingredients.
    FrmCookingView *view = ShowCookingView("2,5,1");
    ASSERT_TRUE(view);
    EXPECT_EQ(search::ui::CookingView(), view);
    EXPECT_EQ(dialogs, 3);
    EXPECT_TRUE(view->PushComplete);
    EXPECT_EQ(view->windowTitle(), "Kochansicht");
    EXPECT_EQ(view->sideBySideCount(), 3);
    EXPECT_EQ(view->tabStrip()->currentIndex(), 0);
    EXPECT_EQ(tabs(view), QStringList({"[Apfelstrudel]", "[Kartoffelsuppe]", "[Apfelkuchen]"}));
    for (int k = 1; k <= 3; ++k)
        EXPECT_TRUE(view->panel(k)->isVisible()) << k;
    EXPECT_EQ(fontSize(view->preparationText(1)), 16);
    EXPECT_EQ(fontSize(view->preparationText(2)), 16);
    EXPECT_LT(view->panel(1)->geometry().right(), view->panel(2)->geometry().left());
    EXPECT_LT(view->panel(2)->geometry().right(), view->panel(3)->geometry().left());
    EXPECT_EQ(rows(view->ingredientList(1)),
        QStringList({"I1|Aepfel, säuerlich", "I2|Zucker", "TZ3|", "T3|Für die Füllung"}))
        << rows(view->ingredientList(1)).join(u'\n').toStdString();
    EXPECT_TRUE(view->preparationText(1)->toPlainText().contains("Teig dünn ausrollen"));
    EXPECT_EQ(view->recipe(3).Title(), "Apfelkuchen");
    EXPECT_TRUE(view->preparationText(3)->toPlainText().isEmpty());
    EXPECT_EQ(view->ingredientList(3)->topLevelItemCount(), 2);
}

TEST_F(CookingViewWindow, FourthRecipeStaysAloneAndTabsSwitchViews)
{
    FrmCookingView *view = ShowCookingView("2,5,1,11");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->tabStrip()->count(), 4);
    EXPECT_EQ(view->sideBySideCount(), 3);
    EXPECT_FALSE(view->sideBySideBox(4)->isChecked());
    view->tabStrip()->setCurrentIndex(3);
    EXPECT_EQ(tabs(view).last(), "Brot");
    EXPECT_FALSE(view->sideBySideBox(4)->isEnabled());
    EXPECT_TRUE(view->panel(4)->isVisible());
    EXPECT_FALSE(view->panel(1)->isVisible());
    EXPECT_EQ(fontSize(view->preparationText(4)), 20);

    // Two side by side after one box is cleared: size 18, and box 4 may be checked again.
    view->sideBySideBox(3)->setChecked(false);
    EXPECT_EQ(view->sideBySideCount(), 2);
    view->tabStrip()->setCurrentIndex(0);
    EXPECT_TRUE(view->panel(1)->isVisible());
    EXPECT_TRUE(view->panel(2)->isVisible());
    EXPECT_FALSE(view->panel(3)->isVisible());
    EXPECT_EQ(fontSize(view->preparationText(1)), 18);
    EXPECT_TRUE(view->sideBySideBox(4)->isEnabled());
    // A fourth box cannot be checked while three are.
    view->sideBySideBox(4)->setChecked(true);
    view->sideBySideBox(3)->setChecked(true);
    EXPECT_FALSE(view->sideBySideBox(3)->isChecked());
    EXPECT_EQ(view->sideBySideCount(), 3);

    // With one box left, its tab shows the single view.
    view->sideBySideBox(2)->setChecked(false);
    view->sideBySideBox(4)->setChecked(false);
    EXPECT_EQ(view->sideBySideCount(), 1);
    view->tabStrip()->setCurrentIndex(0);
    EXPECT_EQ(tabs(view).first(), "Apfelstrudel");
    EXPECT_FALSE(view->panel(2)->isVisible());
    EXPECT_EQ(fontSize(view->preparationText(1)), 20);
}

TEST_F(CookingViewWindow, ScalingChangesOnlyTheCopy)
{
    Currency before;
    {
        ClRecipe stored;
        ASSERT_TRUE(stored.LoadByID(5));
        before = stored.Ingredient(1)->Menge();
        stored.SetTempOnly();
    }
    ASSERT_GT(before.toDouble(), 0);
    wantedYield = "8";
    FrmCookingView *view = ShowCookingView("5");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->recipe(1).Yield(), 8);
    EXPECT_TRUE(view->recipe(1).ReadOnly());
    EXPECT_EQ(view->recipe(1).Ingredient(1)->Menge().toDouble(), 2 * before.toDouble());
    ASSERT_GT(view->ingredientList(1)->topLevelItemCount(), 0);
    const QTreeWidgetItem *potatoes = view->ingredientList(1)->topLevelItem(0);
    EXPECT_EQ(potatoes->text(2), "Kartoffeln");
    EXPECT_FALSE(potatoes->text(0).isEmpty());
    EXPECT_EQ(potatoes->text(0), view->recipe(1).Ingredient(1)->MengeTxt());
    delete view;
    ClRecipe stored;
    ASSERT_TRUE(stored.LoadByID(5));
    EXPECT_EQ(stored.Yield(), 4);
    EXPECT_EQ(stored.Ingredient(1)->Menge(), before);
    stored.SetTempOnly();
}

// An amount scaled in a unit kept as computed (2.5 l of stock in millilitres, 4 to 3 portions:
// 1875.469 ml) shows whole in the view: the design's column width cut it to "1875,…".
TEST_F(CookingViewWindow, ScaledAmountsAndUnitsShowWhole)
{
    sql("UPDATE T_REZ_ZUTAT SET ZutAnz=2500, ZutEinh=4 WHERE ID=5 AND No=1");
    wantedYield = "3";
    FrmCookingView *view = ShowCookingView("5");
    ASSERT_TRUE(view);
    QTreeWidget *list = view->ingredientList(1);
    ASSERT_GT(list->topLevelItemCount(), 0);
    const QTreeWidgetItem *stock = list->topLevelItem(0);
    EXPECT_EQ(stock->text(0), view->recipe(1).Ingredient(1)->MengeTxt());
    const QAbstractItemView *items = list;
    for (int column : {0, 1})
        EXPECT_GE(list->columnWidth(column), items->sizeHintForColumn(column))
            << "column " << column << ": " << stock->text(column).toStdString();
}

TEST_F(CookingViewWindow, TenRecipesAtMostAndBadListsAreReported)
{
    testing_support::ScriptedAnswerer user;
    FrmCookingView *view = ShowCookingView("1,2,3,4,5,6,7,8,9,10");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->tabStrip()->count(), 10);
    // A second series adds to the open view; an eleventh recipe and a missing one are named.
    user.answer(vbOK);
    EXPECT_EQ(ShowCookingView("11,4711"), view);
    EXPECT_EQ(view->tabStrip()->count(), 10);
    EXPECT_TRUE(user.last().text.endsWith("Rezept #11, #4711")) << user.last().text.toStdString();
    EXPECT_EQ(dialogs, 10);

    user.answer(vbOK);
    EXPECT_EQ(ShowCookingView("1,2) OR (1=1"), nullptr);
    EXPECT_TRUE(user.last().text.startsWith("Die Liste der markierten Rezepte ist ungültig"));

    // Closing releases everything: the next load starts with ten empty design tabs.
    view->Form_Unload();
    EXPECT_EQ(view->sideBySideCount(), 0);
    EXPECT_FALSE(view->PushComplete);
    EXPECT_EQ(view->tabStrip()->count(), 10);
    EXPECT_EQ(view->tabStrip()->tabText(9), "#10");
    for (int k = 1; k <= FrmCookingView::kSlots; ++k)
        EXPECT_TRUE(view->slotFree(k));
}
