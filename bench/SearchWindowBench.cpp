// Times the search window on generated recipes (100,000 by default) and prints
//   search-window-fill-ms <n>  opening a window on all recipes of the base cookbook until the
//                              first rows are painted
//   live-count-ms <n>          one criteria change (a category checked beside a title word) until
//                              the updated count shows, the typing pause not counted
//   list-remove-run-ms <n>     20,000 marked rows in one run leaving a list given by id
//                              (deleted recipes), the whole list marked
//   list-remove-scattered-ms <n>  2,000 single rows leaving it
// and, on stderr, the fill's processor time (steadier than the wall clock on a loaded machine).
// Usage: search_window_bench [recipes] [--grab folder]; --grab also saves pictures of both pages
// (criteria-<scale>.png, result-<scale>.png, result-criteria-<scale>.png) for looking at the
// layout. The program never gathers
// planner statistics, so the generated file has none; BENCH_ANALYZE=1 runs ANALYZE on it to see
// how the same queries fare with them; BENCH_FILL_ONLY=1 stops after the fill (for profiling it).
// With BENCH_KEEP set the folder with the database stays (its path on stderr).
#include "BenchSupport.h"
#include "categories/clBook.h"
#include "common/AppContext.h"
#include "common/ProgramGlobals.h"
#include "common/Settings.h"
#include "database/DataFolder.h"
#include "database/DatabaseTemplate.h"
#include "database/SchemaBuilder.h"
#include "database/WorkDatabase.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"
#include "platform/registry/Registry.h"
#include "recipes/GlobalData.h"
#include "search/ui/FrmSearchandDisplay.h"
#include "search/ui/ResultModels.h"

#include "ui_FrmSearchandDisplay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>
#include <ctime>
#include <random>
#include <sqlite3.h>

namespace {

using bench::check;
using bench::Insert;

int recipeCount = 100000;

// German titles with umlauts, three lines, one or two categories, a preparation text; fixed
// seed, so every run opens the same collection.
void fillDatabase(const QString &path)
{
    {
        auto db = dao::CreateDatabase(path);
        database::CreateWorkSchema(*db);
        database::WriteCreationRow(*db);
        for (int c = 1; c <= 20; ++c)
            db->Execute(QStringLiteral("INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag) VALUES "
                                       "(%1,'Kategorie %1',-1)")
                            .arg(c));
        for (int u = 1; u <= 5; ++u)
            db->Execute(QStringLiteral(
                "INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD,UnitShortUK,UnitNameUK,UnitShortUS,"
                "UnitNameUS,ConvMetrisch,ConvMetrischUS,Unscaled,NoFractionOnScale) VALUES "
                "(%1,'E%1','Einheit %1','u%1','unit %1','u%1','unit %1',1,1,0,0)")
                            .arg(u));
        db->Execute(QStringLiteral("INSERT INTO T_REZ_KOPFEINHEIT (ID,NameD,NameE,NameF) VALUES "
                                   "(1,'Portionen','servings','portions')"));
        db->Execute(QStringLiteral(
            "INSERT INTO T_BLS_FDESC (DINDEX,DKEY,DDESC,DDIM) VALUES (7,'ZE','Eiweiß','g')"));
        db->Execute(QStringLiteral("INSERT INTO T_BLS_TREE (BLSKEY,BLSDesc) VALUES ('B','Brot')"));
        db->Close();
    }
    sqlite3 *raw = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &raw), raw);
    dao::RegisterJetFunctions(raw);
    const QStringList dishes {QStringLiteral("Apfelkuchen"), QStringLiteral("Kürbissuppe"),
        QStringLiteral("Rote Grütze"), QStringLiteral("Käsespätzle"), QStringLiteral("Möhrensalat"),
        QStringLiteral("Brötchen"), QStringLiteral("Rührei"), QStringLiteral("Kartoffelknödel"),
        QStringLiteral("Schnitzel"), QStringLiteral("Linsensuppe")};
    const QStringList styles {QStringLiteral("mit Sahne"), QStringLiteral("nach Omas Art"),
        QStringLiteral("überbacken"), QStringLiteral("süß-sauer"), QStringLiteral("vom Blech")};
    std::mt19937 rnd(20261214);
    auto pick = [&](int n) { return int(rnd() % unsigned(n)); };
    check(sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr), raw);
    {
        Insert recipe(raw,
            "INSERT INTO T_REZ_KOPF (ID,RezTitle,RezParent,Template,FlagDeleted,Fingerprint1,"
            "Fingerprint2,RezSprache) VALUES (?,?,0,0,0,?,?,0)");
        Insert line(raw, "INSERT INTO T_REZ_ZUTAT (ID,No,ZutText,ZutBLSID) VALUES (?,?,?,0)");
        Insert category(raw, "INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary) VALUES (?,?,?)");
        Insert text(raw, "INSERT INTO T_REZ_ANWEIS (ID,No,AnwText) VALUES (?,1,?)");
        for (int id = 1; id <= recipeCount; ++id) {
            recipe.num(1, id)
                .text(2, dishes[pick(dishes.size())] + u' ' + styles[pick(styles.size())])
                .num(3, pick(1 << 30))
                .num(4, pick(1 << 30))
                .run();
            for (int no = 1; no <= 3; ++no)
                line.num(1, id)
                    .num(2, no)
                    .text(3, QStringLiteral("200 g Zutat %1").arg(pick(50)))
                    .run();
            const int first = 1 + pick(20);
            category.num(1, id).num(2, first).num(3, -1).run();
            if (pick(2) == 0)
                category.num(1, id).num(2, first % 20 + 1).num(3, 0).run();
            text.num(1, id).text(2, QStringLiteral("Alles gut verrühren und backen.")).run();
        }
    }
    check(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), raw);
    if (qEnvironmentVariableIsSet("BENCH_ANALYZE"))
        check(sqlite3_exec(raw, "ANALYZE", nullptr, nullptr, nullptr), raw);
    sqlite3_close(raw);
}

// Processor time of this thread: steadier than the wall clock on a loaded machine.
double threadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace

int main(int argc, char *argv[])
{
    Clock::SettleTimeZone();
    QApplication app(argc, argv);
    QString grabFolder;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QStringLiteral("--grab") && i + 1 < argc)
            grabFolder = QString::fromLocal8Bit(argv[++i]);
        else
            recipeCount = std::max(1, arg.toInt());
    }
    QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::fprintf(stderr, "kept in %s\n", qPrintable(dir.path()));
    }
    bench::UseBenchFolders(dir);
    const QString path = dir.filePath(QStringLiteral("Tellaron.db"));
    fillDatabase(path);
    SaveSetting(QString(), QStringLiteral("Database"), path, true);
    database::OpenWorkDatabase();
    if (!database::WorkDatabase()) {
        std::fprintf(stderr, "work database not opened\n");
        return 1;
    }
    programGlobals().Settings.RezSearchType = 2;

    // Fill: the window on all recipes of the base cookbook, until its first rows are painted.
    QElapsedTimer t;
    t.start();
    const double cpuStart = threadCpuMs();
    auto *result = new search::ui::FrmSearchandDisplay();
    result->resize(1200, 800);
    result->SetSearch_All();
    result->show();
    settle();
    const qint64 fillMs = t.elapsed();
    const double fillCpuMs = threadCpuMs() - cpuStart;
    const int rows = result->resultModel().rowCount();
    std::printf("search-window-fill-ms %lld\n", fillMs);
    std::fprintf(stderr, "fill processor time: %.0f ms\n", fillCpuMs);
    std::fprintf(stderr, "rows listed: %d\n", rows);
    // BENCH_FILL_ONLY=1 ends here, so a profile of the run shows the fill alone.
    if (qEnvironmentVariableIsSet("BENCH_FILL_ONLY")) {
        delete result;
        database::CloseWorkDatabase();
        return rows > 0 ? 0 : 1;
    }

    // Live count: a title word is typed, then one category is checked.
    auto *criteria = new search::ui::FrmSearchandDisplay();
    criteria->resize(1200, 800);
    criteria->show();
    settle();
    criteria->ui->tbSearchtext->setText(QStringLiteral("kürbis"));
    emit criteria->ui->tbSearchtext->textEdited(criteria->ui->tbSearchtext->text());
    criteria->FlushLiveCount();
    QListWidgetItem *category = nullptr;
    for (int i = 0; i < criteria->ui->lbCategory->count(); ++i)
        if (criteria->ui->lbCategory->item(i)->data(Qt::UserRole).toInt() == 5)
            category = criteria->ui->lbCategory->item(i);
    if (!category) {
        std::fprintf(stderr, "category 5 not listed\n");
        return 1;
    }
    qint64 best = -1;
    for (int round = 0; round < 3; ++round) {
        t.restart();
        category->setCheckState(round % 2 == 0 ? Qt::Checked : Qt::Unchecked);
        criteria->FlushLiveCount();
        settle();
        const qint64 ms = t.elapsed();
        best = best < 0 ? ms : std::min(best, ms);
        std::fprintf(stderr, "count: %s\n", qPrintable(criteria->ui->lblSearchCount->text()));
    }
    std::printf("live-count-ms %lld\n", best);

    // Deleted recipes leaving a list handed in by id (an import's recipes), every row marked:
    // 20,000 rows in one run, then every tenth of the next 20,000 (2,000 runs of one row).
    if (rows > 40000) {
        QStringList all;
        for (int row = 0; row < rows; ++row)
            all << QString::number(result->resultModel().recipeId(row));
        auto *listed = new search::ui::FrmSearchandDisplay();
        listed->resize(1200, 800);
        listed->show();
        listed->SetRezListe(all.join(u','));
        listed->showResultPage();
        listed->lbrez_ItemClick(20005);
        listed->ui->lbrez->selectAll();
        settle();
        QStringList run, scattered;
        for (int row = 0; row < 40000; ++row) {
            const QString id = QString::number(listed->resultModel().recipeId(row));
            if (row < 20000)
                run << id;
            else if (row % 10 == 0)
                scattered << id;
        }
        t.restart();
        listed->AfterRecipesDeleted(run.join(u','));
        settle();
        std::printf("list-remove-run-ms %lld\n", t.elapsed());
        t.restart();
        listed->AfterRecipesDeleted(scattered.join(u','));
        settle();
        std::printf("list-remove-scattered-ms %lld\n", t.elapsed());
        std::fprintf(stderr, "left listed: %d, selected: %lld\n", listed->resultModel().rowCount(),
            static_cast<long long>(listed->ui->lbrez->selectionModel()->selectedRows().size()));
        delete listed;
    }

    if (!grabFolder.isEmpty()) {
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
        criteria->grab().save(grabFolder + QStringLiteral("/criteria-") + scale + ".png");
        result->lbrez_ItemClick(0);
        settle();
        result->grab().save(grabFolder + QStringLiteral("/result-") + scale + ".png");
        // The criteria page of the window opened on the results (its cookbook list comes late).
        result->ui->TabMode->setCurrentIndex(0);
        settle();
        result->grab().save(grabFolder + QStringLiteral("/result-criteria-") + scale + ".png");
        // The smallest the layout allows, as on a small screen.
        criteria->resize(criteria->minimumSizeHint());
        settle();
        criteria->grab().save(grabFolder + QStringLiteral("/smallest-") + scale + ".png");
        std::fprintf(
            stderr, "smallest criteria page: %dx%d\n", criteria->width(), criteria->height());
        criteria->ui->OptSuche_0->click();
        criteria->resize(1300, 800);
        settle();
        criteria->TabMode_Click();
        settle();
        criteria->grab().save(grabFolder + QStringLiteral("/beside-") + scale + ".png");
    }
    delete criteria;
    delete result;
    database::CloseWorkDatabase();
    return rows > 0 ? 0 : 1;
}
