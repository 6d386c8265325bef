// The shopping list: adding 20 recipes of 15 lines (3 of them with a sub-recipe) through the
// window without the amount dialog, with the grid shown sorted by food group
// ("shopping-add-ms <n>"), and saving and reloading a full list of 64 parts and 256 lines
// ("shopping-save-load-ms <n>"), and printing a list of 256 lines in 20 parts in the food-group
// layout to a PDF file ("shopping-print-pdf-ms <n>"). Medians of several rounds; every round is
// printed.
#include "BenchSupport.h"
#include "common/Settings.h"
#include "database/WorkDatabase.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/printing/PrintCanvas.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "shopping/ClShoppingList.h"
#include "shopping/ShoppingPrint.h"
#include "shopping/ui/FrmEinkaufsliste.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

qint32 storeRecipe(const QString &title, int lines, qint32 subRecipe, bool withFood = false)
{
    ClRecipe r;
    r.setTitle(title);
    r.setYield(4);
    r.setYieldUnitIndex(1);
    for (int k = 0; k < lines; ++k) {
        ClIngredient line;
        line.setEinheitID(1 + k % 5);
        line.setMenge(Currency::fromRaw(2500 * (k + 1)));
        line.setIngredient(QStringLiteral("Zutat %1 von %2").arg(k + 1).arg(title));
        if (k == 0 && subRecipe > 0)
            line.setIsRecipeID(subRecipe);
        else if (withFood)
            line.setBLSid(QString::number(1000 + k % 9));
        r.IngredAdd(line, 0);
    }
    if (!r.Save())
        fail("save");
    return r.id();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Clock::SettleTimeZone();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    bench::UseBenchFolders(dir);
    const QString path = dir.filePath(QStringLiteral("work.db"));
    {
        auto db = bench::CreateWorkDatabase(path, false);
        db->Close();
    }
    SaveSetting(QString(), QStringLiteral("Database"), path, true);
    database::OpenWorkDatabase();
    if (!database::WorkDatabase())
        fail("work database not opened");

    std::vector<qint32> subs;
    for (int s = 0; s < 3; ++s)
        subs.push_back(storeRecipe(QStringLiteral("Grundrezept %1").arg(s + 1), 15, 0));
    std::vector<qint32> recipes;
    for (int i = 0; i < 20; ++i)
        recipes.push_back(
            storeRecipe(QStringLiteral("Rezept %1").arg(i + 1), 15, i < 3 ? subs[size_t(i)] : 0));
    std::vector<qint32> many;
    for (int i = 0; i < 64; ++i)
        many.push_back(storeRecipe(QStringLiteral("Teil %1").arg(i + 1), 4, 0));

    std::vector<double> adds;
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer t;
        t.start();
        auto *window = new shopping::ui::FrmEinkaufsliste;
        window->findChild<QRadioButton *>(QStringLiteral("chkGruppierung_1"))->setChecked(true);
        window->findChild<QRadioButton *>(QStringLiteral("optSort_0"))->setChecked(true);
        window->show();
        for (const qint32 id : recipes)
            window->AddRecipe(id, QString(), Currency(), true);
        QCoreApplication::processEvents();
        adds.push_back(double(t.nsecsElapsed()) / 1e6);
        const int rows = window->findChild<QTableView *>()->model()->rowCount();
        std::printf("round %d: add %.1f ms (%d parts, %d rows)\n", round + 1, adds.back(),
            window->List().RecipeCount(), rows);
        window->List().Void();
        delete window;
    }

    std::vector<double> saves;
    for (int round = 0; round < 7; ++round) {
        ClShoppingList list;
        for (const qint32 id : many)
            list.RecipeAdd(id, Currency(), QString(), false, QString());
        list.setDescription(QStringLiteral("Voll"));
        QElapsedTimer t;
        t.start();
        const qint32 id = list.Save();
        ClShoppingList again;
        if (!again.LoadByID(id) || again.IngredCount() != 256 || again.RecipeCount() != 64)
            fail("reload");
        saves.push_back(double(t.nsecsElapsed()) / 1e6);
        std::printf("round %d: save and load %.1f ms\n", round + 1, saves.back());
        again.Delete();
    }
    // Nine foods in three groups, so the printout has headings, runs and subtotals.
    QStringList foodTree;
    for (int g = 0; g < 3; ++g) {
        const QChar letter(u'A' + g);
        foodTree << QString(letter).leftJustified(10) + QStringLiteral("Gruppe %1").arg(letter);
        for (int f = 0; f < 3; ++f)
            database::WorkDatabase()->Execute(
                QStringLiteral("INSERT INTO T_BLS_KEY (ID,SBLS,ST) VALUES (%1,'%2%3','Essen %1')")
                    .arg(1000 + g * 3 + f)
                    .arg(letter)
                    .arg(100000 + f * 1000));
    }
    ClShoppingList printed;
    for (int i = 0; i < 20; ++i)
        printed.RecipeAdd(storeRecipe(QStringLiteral("Druck %1").arg(i + 1), 13, 0, true),
            Currency(), QString(), false, QString());
    std::vector<shopping::RowSource> sources;
    for (qint32 k = 1; k <= printed.IngredCount(); ++k) {
        ClIngredient *l = printed.Ingred(k);
        sources.push_back({printed.LinePart(k), l->IsTrenner(), {l->Ingredient(), l->BLSCode()}});
    }
    const QList<qint32> rows
        = shopping::BuildRowIndex(sources, false, 0, shopping::SortOrder::FoodGroup, QString());
    shopping::ShoppingPrintSetup setup;
    setup.order = shopping::SortOrder::FoodGroup;
    setup.foodTree = foodTree;
    std::vector<double> prints;
    for (int round = 0; round < 7; ++round) {
        const QString pdf = dir.filePath(QStringLiteral("liste%1.pdf").arg(round));
        QElapsedTimer t;
        t.start();
        int pages = 0;
        if (!printing::PrintToPdf(pdf, [&](printing::PrintCanvas &printer) {
                shopping::ShoppingListPrint(printer, printed, setup).Print(rows);
                pages = printer.Page();
            }))
            fail("print");
        prints.push_back(double(t.nsecsElapsed()) / 1e6);
        std::printf("round %d: print %.1f ms (%d parts, %d lines, %d pages)\n", round + 1,
            prints.back(), printed.RecipeCount(), int(rows.size()), pages);
    }

    std::printf("shopping-add-ms %.0f\n", median(adds));
    std::printf("shopping-save-load-ms %.0f\n", median(saves));
    std::printf("shopping-print-pdf-ms %.0f\n", median(prints));
    database::CloseWorkDatabase();
    return 0;
}
