#include "recipes/RecipeDbFixture.h"

#include "recipes/ClRecipe.h"
#include "recipes/ui/FrmSkalierungAnzahl.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

using namespace testing_support;
using namespace interaction;

namespace {

class ScaleDialog : public RecipeDbFixture {
protected:
    void SetUp() override
    {
        RecipeDbFixture::SetUp();
        openWork(work);
        ASSERT_NE(database::WorkDatabase(), nullptr);
        recipe.setTitle(QStringLiteral("Apfelkuchen"));
        recipe.setYield(4);
        recipe.setYieldUnitIndex(1);
        ClIngredient flour;
        flour.setEinheitID(1);
        flour.setMenge(Currency(250));
        recipe.IngredAdd(flour, 0);
    }
    void TearDown() override
    {
        recipe.SetTempOnly(); // never written
        RecipeDbFixture::TearDown();
    }
    template<typename T> T *ctl(QWidget &w, const char *name)
    {
        T *c = w.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    ClRecipe recipe;
};

} // namespace

TEST_F(ScaleDialog, ShowsTheRecipeAndScalesOnOk)
{
    FrmSkalierungAnzahl dlg;
    dlg.SetRecipeID(recipe);
    EXPECT_EQ(dlg.windowTitle(), "Skalierung der Mengenangaben");
    EXPECT_EQ(ctl<QLabel>(dlg, "lblTitle")->text(), "Apfelkuchen");
    EXPECT_EQ(ctl<QLabel>(dlg, "lblOriginal")->text(), "4 Portionen");
    EXPECT_EQ(ctl<QLabel>(dlg, "lblEinheit")->text(), "Portionen");
    EXPECT_EQ(ctl<QLineEdit>(dlg, "tbMenge")->text(), "4");
    EXPECT_EQ(ctl<QCheckBox>(dlg, "chkTemporaer")->text(), "Angaben nur temporär");

    ScriptedAnswerer user;
    ctl<QLineEdit>(dlg, "tbMenge")->setText(QStringLiteral("Viele"));
    user.answer(vbOK);
    dlg.cmdOK_Click();
    EXPECT_EQ(user.last().text, "Es muss eine gültige Menge angeben sein !");
    EXPECT_EQ(user.last().icon(), vbCritical);
    ctl<QLineEdit>(dlg, "tbMenge")->setText(QStringLiteral("2.5"));
    user.answer(vbOK);
    dlg.cmdOK_Click();
    EXPECT_TRUE(dlg.Cancelled);
    EXPECT_EQ(user.last().text,
        "In diesem Zusammenhang sind leider nur ganze Zahlen zur Skalierung zugelassen !");

    ctl<QLineEdit>(dlg, "tbMenge")->setText(QStringLiteral("6,5")); // reads as 6
    user.answer(vbYes);
    dlg.cmdOK_Click();
    EXPECT_EQ(user.last().buttons(), vbYesNo);
    EXPECT_FALSE(dlg.Cancelled);
    EXPECT_TRUE(dlg.Scaled());
    EXPECT_EQ(dlg.GetMenge(), Currency(6));
    EXPECT_EQ(dlg.GetEinheit(), "Portionen");
    EXPECT_EQ(recipe.Yield(), 6);
    EXPECT_EQ(recipe.Ingredient(1)->Menge(), Currency(375));
}

TEST_F(ScaleDialog, DeclinedOrTemporaryOrCancelled)
{
    ScriptedAnswerer user;
    {
        FrmSkalierungAnzahl dlg;
        dlg.SetRecipeID(recipe);
        ctl<QLineEdit>(dlg, "tbMenge")->setText(QStringLiteral("8"));
        user.answer(vbNo);
        dlg.cmdOK_Click();
        EXPECT_FALSE(dlg.Cancelled);
        EXPECT_FALSE(dlg.Scaled());
        EXPECT_EQ(dlg.GetMenge(), Currency(8));
        EXPECT_EQ(recipe.Yield(), 4);
    }
    {
        FrmSkalierungAnzahl dlg;
        dlg.SetRecipeID(recipe);
        dlg.SetDecimal(true);
        ctl<QCheckBox>(dlg, "chkTemporaer")->setChecked(true);
        ctl<QLineEdit>(dlg, "tbMenge")->setText(QStringLiteral("2.5"));
        dlg.cmdOK_Click(); // no question
        EXPECT_EQ(dlg.GetMenge(), Currency::fromRaw(25000));
        EXPECT_EQ(recipe.Yield(), 2);
    }
    {
        FrmSkalierungAnzahl dlg;
        dlg.SetRecipeID(recipe);
        dlg.cmdExit_Click();
        EXPECT_TRUE(dlg.Cancelled);
        EXPECT_EQ(recipe.Yield(), 2);
    }
}
