// A German Meal-Master file imported through the wizard with food matching on, into a database
// made from the template (the foods of the food key and a few synonyms): the lines carry the
// food ids; the recipe window's ingredient editor then names the food's group, code and name,
// and its information button answers for the food.
#include "editor/ui/RecipeWindowFixture.h"

#include "common/ScriptedAnswerer.h"
#include "common/TestFiles.h"
#include "database/DatabaseTemplate.h"
#include "editor/EditorHooks.h"
#include "editor/ui/FrmMenuData.h"
#include "editor/ui/IngredientLineEditor.h"
#include "import/ImportSave.h"
#include "import/ui/FrmMMImport.h"
#include "nutrition/FoodLookup.h"
#include "nutrition/IngredientMatch.h"
#include "platform/dao/JetSql.h"
#include "recipes/GlobalData.h"
#include "shell/ui/NutritionWiring.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using namespace testing_support;

namespace {

class FoodMatchingWindows : public RecipeWindowFixture {
protected:
    void SetUp() override
    {
        RecipeWindowFixture::SetUp();
        QString kitchen = path(QStringLiteral("Kueche.db"));
        {
            ScriptedAnswerer quiet;
            ASSERT_TRUE(database::CreateDatabaseFromTemplate(kitchen, false, QString(), false,
                QStringLiteral("Test"), QStringLiteral(TELLARON_INIT_DIR)));
        }
        openWork(kitchen);
        ASSERT_NE(database::WorkDatabase(), nullptr);
        programGlobals().Settings.ImportBLSStrong = true;
        // A further name of a food, as the synonym editor keeps it (the template has the
        // shipped ones: "Zwiebeln", "Butter", "Weizenmehl").
        synonym("Q611000", "Landbutter");
        shell::ui::InstallNutritionWiring();
        editor::ui::InstallRecipeWindow();
    }
    void TearDown() override
    {
        importFoodHooks() = ImportFoodHooks {};
        editor::editorHooks().matchIngredientToBLS = nullptr;
        editor::ui::ingredientEditorHooks() = editor::ui::IngredientEditorHooks {};
        nutrition::foodMatchErrorReport() = nullptr;
        nutrition::ResetBLSLookupCache();
        RecipeWindowFixture::TearDown();
    }
    qint32 foodId(const char *code)
    {
        return value(QStringLiteral("SELECT ID FROM T_BLS_KEY WHERE SBLS=")
            + dao::SqlQuote(QString::fromLatin1(code)))
            .toInt();
    }
    void synonym(const char *code, const char *name)
    {
        exec(QStringLiteral(
            "INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode) VALUES (%1,3,%2,0)")
                 .arg(foodId(code))
                 .arg(dao::SqlQuote(QString::fromLatin1(name))));
    }
};

TEST_F(FoodMatchingWindows, ImportStoresFoodIdsAndTheEditorDescribesTheFood)
{
    const QString file = path(QStringLiteral("zwiebelkuchen.mmf"));
    writeFile(file,
        QByteArrayLiteral("MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n"
                          "      Title: Zwiebelkuchen\r\n Categories: Backen\r\n"
                          "      Yield: 4 Portionen\r\n\r\n"
                          "      2    Zwiebeln; gew\x81rfelt\r\n"
                          "     50 g  Butter\r\n"
                          "     20 g  Landbutter\r\n"
                          "    200 g  Weizenmehl\r\n"
                          "      1 Pr Zauberpulver\r\n\r\n"
                          "  Zwiebeln in Butter d\x81nsten, mit Mehl bestreuen.\r\n\r\nMMMMM\r\n"));
    {
        import::ui::FrmMMImport w(nullptr, &db());
        w.AutoImport = true;
        w.findChild<QCheckBox *>(QStringLiteral("chkBLS"))->setChecked(true);
        w.AddFile(file);
        w.Setframe(0);
        w.show();
        w.findChild<QPushButton *>(QStringLiteral("cmdStart"))->click();
        ASSERT_TRUE(w.ImportDone());
        EXPECT_EQ(w.Counters().Imported, 1);
    }
    const qint32 recipe
        = value(QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE RezTitle='Zwiebelkuchen'")).toInt();
    ASSERT_GT(recipe, 0);
    QStringList lines;
    auto rs = db().OpenRecordset(
        QStringLiteral("SELECT ZutText, ZutBLSID FROM T_REZ_ZUTAT WHERE ID=%1 ORDER BY [No]")
            .arg(recipe),
        dao::dbOpenSnapshot);
    for (; !rs->EOF(); rs->MoveNext())
        lines << rs->Fields(0).Value().toString() + u'=' + rs->Fields(1).Value().toString();
    EXPECT_EQ(lines,
        (QStringList {QStringLiteral("Zwiebeln=%1").arg(foodId("G480100")),
            QStringLiteral("Butter=%1").arg(foodId("Q630000")),
            QStringLiteral("Landbutter=%1").arg(foodId("Q611000")),
            QStringLiteral("Weizenmehl=%1").arg(foodId("C214100")),
            QStringLiteral("Zauberpulver=0")}));

    // The recipe window's ingredient editor: the line's food with its group from the food key.
    recipes::LoadGlobalData();
    editor::ui::FrmMenuData *w = open(recipe);
    ASSERT_NE(w, nullptr);
    editor::ui::IngredientLineEditor &e = w->ingredients();
    e.setCurrentLine(1);
    e.cmdMenge_Click();
    EXPECT_EQ(ctl<QLabel>(w, "lblBLSInfo")->text(),
        QString::fromUtf8("Gemüse und Gemüseerzeugnisse [G480100]  Speisezwiebel roh"));
    // The information button opens the line's food in the food record window.
    ASSERT_TRUE(bool(editor::ui::ingredientEditorHooks().showFoodInfo));
    QList<QPair<qint32, QString>> shown;
    editor::ui::ingredientEditorHooks().showFoodInfo = [&shown](qint32 id, const QString &code) {
        shown.append({id, code});
    };
    e.ButtonClick();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].first, foodId("G480100"));
    EXPECT_EQ(shown[0].second, "G480100");
}

} // namespace
