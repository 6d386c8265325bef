// The nutrient calculation of a 40-line recipe with a food on every line, in a database made
// from the template (7,140 foods): from the calculation button to the shown nutrient table
// (lines converted, the calculation window shown, every food summed, the table shown). Prints
// every round and the median: "nutrient-calc-ms <n>".
#include "BenchSupport.h"
#include "common/Settings.h"
#include "database/DatabaseTemplate.h"
#include "database/WorkDatabase.h"
#include "exchange/clsZIP.h"
#include "nutrition/ui/FrmNaehrdata.h"
#include "nutrition/ui/FrmUnitAbgleich.h"
#include "nutrition/ui/NutritionDialogs.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Builds a work database from the template, stores one recipe in it and times CalculateNutrients
// on that recipe with nobody at the screen. The dialogs of the calculation go to the runner that
// main puts into modalRunner(). It shows each one, presses cmdOK on a FrmUnitAbgleich, and reads
// the clock once a FrmNaehrdata has been shown. The stopwatch, the elapsed time and the row count
// are locals of main that the runner captures by reference, so they carry the result from the
// dialog back to the loop.
void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

qint32 storeRecipe()
{
    dao::Database &db = *database::WorkDatabase();
    auto rs = db.OpenRecordset(QStringLiteral("SELECT ID FROM T_BLS_KEY ORDER BY ID"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    QList<qint32> foods;
    while (!rs->EOF()) {
        foods << rs->Fields(0).Value().toInt();
        rs->MoveNext();
    }
    rs->Close();
    // The picks below step through this list by 173. The last one is index 39 * 173 = 6747, so
    // with at least 7,000 foods the modulo never wraps and the 40 lines get 40 different entries.
    if (foods.size() < 7000)
        fail("the template has too few foods");
    ClRecipe r;
    r.setTitle(QStringLiteral("Festtagsmenü mit vierzig Zutaten"));
    r.setYield(8);
    const qint32 units[] = {1, 8, 9, 11, 15, 0, 2, 4};
    for (int k = 0; k < 40; ++k) {
        ClIngredient line;
        line.setEinheitID(units[k % 8]);
        // Amounts run from 1 to 7 and start again: k = 6 gives 7, k = 7 gives 1.
        line.setMenge(Currency(1 + k % 7));
        line.setIngredient(QStringLiteral("Zutat %1").arg(k + 1));
        line.setBLSid(QString::number(foods[(k * 173) % foods.size()]));
        r.IngredAdd(line, 0);
    }
    if (!r.Save())
        fail("save");
    return r.id();
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt chooses its platform plugin while QApplication is constructed, so the variable has to be
    // set before that. A value that is already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Clock::SettleTimeZone();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    bench::UseBenchFolders(dir);
    exchange::registerZipArchive();
    bench::QuietAnswerer quiet;
    interaction::setAnswerer(&quiet);

    QString path = dir.filePath(QStringLiteral("work.db"));
    if (!database::CreateDatabaseFromTemplate(path, false, QString(), false,
            QStringLiteral("Bench"), QStringLiteral(TELLARON_INIT_DIR)))
        fail("template");
    SaveSetting(QString(), QStringLiteral("Database"), path, true);
    database::OpenWorkDatabase();
    if (!database::WorkDatabase())
        fail("work database not opened");
    const qint32 id = storeRecipe();

    QElapsedTimer t;
    double elapsed = 0;
    int rows = 0;
    // Stands in for the modal loop: it returns right after showing and handling the dialog, so the
    // calculation goes on without waiting for input.
    nutrition::ui::modalRunner() = [&](QDialog &dialog) -> int {
        dialog.show();
        QCoreApplication::processEvents();
        if (auto *table = qobject_cast<nutrition::ui::FrmNaehrdata *>(&dialog)) {
            // The clock is read before the rows are counted, which keeps the counting out of the
            // result.
            elapsed = double(t.nsecsElapsed()) / 1e6;
            rows = int(table->Table().Rows().size());
        } else if (auto *calc = qobject_cast<nutrition::ui::FrmUnitAbgleich *>(&dialog)) {
            calc->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        }
        dialog.hide();
        return 0;
    };
    std::vector<double> times;
    for (int round = 0; round < 7; ++round) {
        t.start();
        nutrition::ui::CalculateNutrients({id}, 8);
        // The runner filled in elapsed during the call above. Work done after the table was shown
        // is therefore not part of the time.
        times.push_back(elapsed);
        std::printf("round %d: %.1f ms, %d nutrient rows\n", round + 1, elapsed, rows);
    }
    std::sort(times.begin(), times.end());
    // After sorting, index 7 / 2 = 3 is the fourth of seven values, the median.
    std::printf("nutrient-calc-ms %.0f\n", times[times.size() / 2]);
    // The runner refers to locals of main, so it must not stay installed after they are gone.
    nutrition::ui::modalRunner() = nullptr;
    database::CloseWorkDatabase();
    interaction::setAnswerer(nullptr);
    return 0;
}
