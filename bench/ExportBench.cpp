// Exports 10,000 generated recipes (12 ingredient lines, two categories, 1,500 characters of
// preparation each) through the export engine to a Meal-Master file and a CookML file, and
// reads the same rows with raw sqlite3 into a minimal Meal-Master text for comparison.
// Prints "mm-export-per-second <n>", "cml-export-per-second <n>" and "ratio mm-export <x>"
// (raw time / engine time). Usage: export_bench [recipes] [mm|cml]; a format named second is
// the only one run (for profiling), without the raw comparison. BENCH_ROUNDS rounds (5 by
// default), each the engine's Meal-Master export followed at once by the raw reader, then the
// CookML export; every round is printed, the ratio is the median of the rounds' ratios, the
// rates the best round's. With BENCH_KEEP set the folder with the database and the files
// stays (its path on stderr).
#include "BenchSupport.h"
#include "common/AppContext.h"
#include "common/Settings.h"
#include "database/DataFolder.h"
#include "database/WorkDatabase.h"
#include "export/clsRecipeExport.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Transaction.h"
#include "platform/registry/Registry.h"
#include "recipes/GlobalData.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

int recipeCount = 10000;
constexpr int kLines = 12;

// CPU time of this thread: the machine is shared, so wall time would count other programs.
double cpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

QString makeDatabase(const QString &path)
{
    auto db = bench::CreateWorkDatabase(path, true);
    dao::Transaction tx(*db);
    for (int i = 1; i <= recipeCount; ++i) {
        QString text;
        while (text.size() < 1500)
            text += QStringLiteral("Die Zwiebeln würfeln und in Butter glasig dünsten (%1). ")
                        .arg(i);
        bench::AddGeneratedRecipe(*db, i, 1 + i % 8, i, 100000 + i, text.left(1500));
        for (int k = 1; k <= kLines; ++k)
            db->Execute(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,No,ZutTrenner,ZutAnz,ZutEinh,"
                                       "ZutText,ZutRezept,ZutBLSID,ZutVerarbeitung) VALUES "
                                       "(%1,%2,0,%3,%4,'Zutat %5',0,0,'fein gehackt')")
                            .arg(i)
                            .arg(k)
                            .arg(0.25 * k + i % 7)
                            .arg(1 + k % 5)
                            .arg(k + i % 50));
    }
    tx.Commit();
    db->Close();
    return path;
}

double engineExportOnce(qint32 mode, const QString &file)
{
    const double start = cpuSeconds();
    clsRecipeExport e;
    if (!e.CompleteInit(mode, nullptr, file, false)) {
        std::fprintf(stderr, "export: %s\n", qPrintable(e.LastError()));
        std::exit(1);
    }
    for (int i = 1; i <= recipeCount; ++i) {
        bool ok = false;
        e.ExportRecipe(i, 1 + i % 8, ok);
        if (!ok) {
            std::fprintf(stderr, "recipe %d not exported\n", i);
            std::exit(1);
        }
    }
    if (!e.MediaClose()) {
        std::fprintf(stderr, "export: %s\n", qPrintable(e.LastError()));
        std::exit(1);
    }
    return cpuSeconds() - start;
}

double engineExport(qint32 mode, const QString &file)
{
    const int rounds = qEnvironmentVariableIsSet("BENCH_ROUNDS")
        ? std::max(1, qEnvironmentVariableIntValue("BENCH_ROUNDS"))
        : 1;
    double best = engineExportOnce(mode, file);
    for (int i = 1; i < rounds; ++i) {
        // A file of its own: replacing the first would time its backup copy as well.
        const QString again = file + QStringLiteral(".again");
        best = std::min(best, engineExportOnce(mode, again));
        QFile::remove(again);
    }
    return best;
}

// The same rows read with prepared sqlite3 statements into a minimal Meal-Master text.
double rawExport(const QString &dbPath, const QString &file)
{
    const double start = cpuSeconds();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *head = nullptr, *lines = nullptr, *text = nullptr, *cats = nullptr;
    sqlite3_prepare_v2(db,
        "SELECT RezTitle,RezYield,NameD FROM T_REZ_KOPF LEFT JOIN T_REZ_KOPFEINHEIT ON "
        "T_REZ_KOPF.RezYieldEinh=T_REZ_KOPFEINHEIT.ID WHERE T_REZ_KOPF.ID=?",
        -1, &head, nullptr);
    sqlite3_prepare_v2(db,
        "SELECT ZutAnz,UnitShortUS,ZutText,ZutVerarbeitung FROM T_REZ_ZUTAT LEFT JOIN T_UNIT "
        "ON ZutEinh=T_UNIT.ID WHERE T_REZ_ZUTAT.ID=? ORDER BY No",
        -1, &lines, nullptr);
    sqlite3_prepare_v2(
        db, "SELECT AnwText FROM T_REZ_ANWEIS WHERE ID=? ORDER BY No", -1, &text, nullptr);
    sqlite3_prepare_v2(db,
        "SELECT CatNameD FROM T_REZ_CAT_NDX JOIN T_CAT ON T_REZ_CAT_NDX.CatID=T_CAT.ID WHERE "
        "T_REZ_CAT_NDX.ID=? ORDER BY CatPrimary",
        -1, &cats, nullptr);
    FILE *out = std::fopen(file.toLocal8Bit().constData(), "wb");
    std::string s;
    char buf[64];
    for (int i = 1; i <= recipeCount; ++i) {
        s.clear();
        sqlite3_bind_int(head, 1, i);
        if (sqlite3_step(head) == SQLITE_ROW) {
            s += "\r\nMMMMM----- Recipe Meal-Master\r\n\r\n      Title: ";
            s += reinterpret_cast<const char *>(sqlite3_column_text(head, 0));
            s += "\r\n Categories: ";
            sqlite3_bind_int(cats, 1, i);
            while (sqlite3_step(cats) == SQLITE_ROW) {
                s += reinterpret_cast<const char *>(sqlite3_column_text(cats, 0));
                s += ", ";
            }
            sqlite3_reset(cats);
            std::snprintf(buf, sizeof buf, "\r\n      Yield: %d ", sqlite3_column_int(head, 1));
            s += buf;
            s += reinterpret_cast<const char *>(sqlite3_column_text(head, 2));
            s += "\r\n\r\n";
        }
        sqlite3_reset(head);
        sqlite3_bind_int(lines, 1, i);
        while (sqlite3_step(lines) == SQLITE_ROW) {
            std::snprintf(buf, sizeof buf, "%7.2f %-3.3s", sqlite3_column_double(lines, 0),
                reinterpret_cast<const char *>(sqlite3_column_text(lines, 1)));
            s += buf;
            s += reinterpret_cast<const char *>(sqlite3_column_text(lines, 2));
            s += "; ";
            s += reinterpret_cast<const char *>(sqlite3_column_text(lines, 3));
            s += "\r\n";
        }
        sqlite3_reset(lines);
        sqlite3_bind_int(text, 1, i);
        while (sqlite3_step(text) == SQLITE_ROW)
            s += reinterpret_cast<const char *>(sqlite3_column_text(text, 0));
        sqlite3_reset(text);
        s += "\r\n\r\nMMMMM\r\n";
        std::fwrite(s.data(), 1, s.size(), out);
    }
    std::fclose(out);
    for (sqlite3_stmt *st : {head, lines, text, cats})
        sqlite3_finalize(st);
    sqlite3_close(db);
    return cpuSeconds() - start;
}

} // namespace

int main(int argc, char *argv[])
{
    Clock::SettleTimeZone();
    QCoreApplication app(argc, argv);
    if (argc > 1)
        recipeCount = std::max(1, atoi(argv[1]));
    const std::string only = argc > 2 ? argv[2] : "";
    QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::fprintf(stderr, "kept in %s\n", qPrintable(dir.path()));
    }
    bench::UseBenchFolders(dir);
    appContext().VersionText = QStringLiteral("v2.10.134");

    const QString path = makeDatabase(dir.filePath(QStringLiteral("export.db")));
    SaveSetting(QString(), QStringLiteral("Database"), path, true);
    database::OpenWorkDatabase();
    if (!database::WorkDatabase()) {
        std::fprintf(stderr, "work database not opened\n");
        return 1;
    }
    if (!only.empty()) {
        const bool mmOnly = only == "mm";
        const double t = engineExport(mmOnly ? 1 : 61,
            dir.filePath(mmOnly ? QStringLiteral("export.mm") : QStringLiteral("export.cml")));
        database::CloseWorkDatabase();
        std::printf("%s-export-per-second %.0f\n", mmOnly ? "mm" : "cml", recipeCount / t);
        return 0;
    }
    // Each round: the engine's Meal-Master export, then the raw reader right after it, so the
    // two meet the same neighbours on a shared machine; then CookML. The ratio is the median of
    // the rounds' own ratios, the rates the best round's.
    const int rounds = qEnvironmentVariableIsSet("BENCH_ROUNDS")
        ? std::max(1, qEnvironmentVariableIntValue("BENCH_ROUNDS"))
        : 5;
    double mm = 0, cml = 0, raw = 0;
    std::vector<double> ratios;
    for (int r = 1; r <= rounds; ++r) {
        const QString mmFile = dir.filePath(QStringLiteral("export%1.mm").arg(r));
        const double engine = engineExportOnce(1, mmFile);
        const double rawRound = rawExport(path, dir.filePath(QStringLiteral("raw.mm")));
        const double cmlRound
            = engineExportOnce(61, dir.filePath(QStringLiteral("export%1.cml").arg(r)));
        ratios.push_back(rawRound / engine);
        std::printf("round %d: Meal-Master %.3f s, raw %.3f s, ratio %.3f, CookML %.3f s\n", r,
            engine, rawRound, rawRound / engine, cmlRound);
        std::fflush(stdout);
        mm = r == 1 ? engine : std::min(mm, engine);
        raw = r == 1 ? rawRound : std::min(raw, rawRound);
        cml = r == 1 ? cmlRound : std::min(cml, cmlRound);
        if (r < rounds) {
            QFile::remove(mmFile);
            QFile::remove(dir.filePath(QStringLiteral("export%1.cml").arg(r)));
        }
    }
    database::CloseWorkDatabase();
    std::sort(ratios.begin(), ratios.end());
    const size_t mid = ratios.size() / 2;
    const double ratio = ratios.size() % 2 ? ratios[mid] : (ratios[mid - 1] + ratios[mid]) / 2;
    std::printf("recipes %d: engine Meal-Master %.2f s (%lld bytes), CookML %.2f s, raw %.2f s "
                "(best rounds)\n",
        recipeCount, mm,
        static_cast<long long>(
            QFileInfo(dir.filePath(QStringLiteral("export%1.mm").arg(rounds))).size()),
        cml, raw);
    std::printf("mm-export-per-second %.0f\n", recipeCount / mm);
    std::printf("cml-export-per-second %.0f\n", recipeCount / cml);
    std::printf("ratio mm-export %.3f\n", ratio);
    return 0;
}
