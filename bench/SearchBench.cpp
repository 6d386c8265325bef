// Times the recipe search against hand-written raw sqlite3 queries that give the same result
// rows, on 100,000 generated recipes, and prints "ratio search-<kind> <x>" with
// x = raw time / search time (1.0: as fast as raw). The search side runs FindFirst and FindNext
// to the last result. Then the first search after opening the file ("search-cold-<kind>-ms"
// and "ratio search-cold-<kind>", title and ingredient) against plain SQL on a fresh connection.
#include "BenchSupport.h"
#include "database/SchemaBuilder.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"
#include "search/RecipeSearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

using bench::check;

constexpr int kRecipes = 100000;

void exec(sqlite3 *db, const char *sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db);
}

QList<qint32> viaSearch(dao::Database &db, const bench::SearchKind &kind)
{
    search::RecipeSearch s(db);
    bool noCriteria = false;
    QList<qint32> ids;
    if (s.FindFirst(kind.definition, 0, 0, noCriteria) <= 0)
        return ids;
    search::ResultRow row;
    while (s.FindNext(row) != search::RecipeSearch::Step::End)
        ids.append(row.id);
    return ids;
}

} // namespace

int main(int argc, char **argv)
{
    Clock::SettleTimeZone();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tellaron.db"));
    {
        auto db = dao::CreateDatabase(path);
        database::CreateWorkSchema(*db);
    }
    sqlite3 *raw = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &raw), raw);
    dao::RegisterJetFunctions(raw);
    bench::FillRecipeCollection(raw, kRecipes);
    exec(raw, "ANALYZE");

    auto db = dao::OpenDatabase(path);
    for (const bench::SearchKind &kind : bench::SearchKinds()) {
        // Each side runs three times, alternating; the best time counts.
        double bestSearch = 1e99, bestRaw = 1e99;
        QList<qint32> a, b;
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer t;
            t.start();
            a = viaSearch(*db, kind);
            bestSearch = std::min(bestSearch, double(t.nsecsElapsed()));
            t.restart();
            b = bench::RunPlainQuery(raw, kind);
            bestRaw = std::min(bestRaw, double(t.nsecsElapsed()));
        }
        if (a != b) {
            std::fprintf(stderr, "%s: results differ (%lld vs %lld recipes)\n", kind.name,
                qint64(a.size()), qint64(b.size()));
            return 1;
        }
        std::printf("# search-%s: %lld recipes, search %.1f ms, raw %.1f ms\n", kind.name,
            qint64(a.size()), bestSearch / 1e6, bestRaw / 1e6);
        std::printf("ratio search-%s %.2f\n", kind.name, bestRaw / bestSearch);
    }
    sqlite3_close(raw);
    db.reset();

    // The first search after opening: each round opens the file afresh through the layer and
    // runs one search, then opens it afresh with plain sqlite3 and runs the same query (the
    // operating system's file cache stays warm; both connections start with an empty page
    // cache and nothing prepared). Medians of the rounds.
    const int rounds = qEnvironmentVariableIsSet("BENCH_ROUNDS")
        ? std::max(1, qEnvironmentVariableIntValue("BENCH_ROUNDS"))
        : 9;
    for (const bench::SearchKind &kind : bench::SearchKinds()) {
        const std::string name = kind.name;
        if (name != "title" && name != "ingredient")
            continue;
        std::vector<double> own, plain, ratios;
        for (int round = 0; round < rounds; ++round) {
            auto cold = dao::OpenDatabase(path);
            QElapsedTimer t;
            t.start();
            const QList<qint32> a = viaSearch(*cold, kind);
            own.push_back(double(t.nsecsElapsed()));
            cold.reset();
            sqlite3 *fresh = nullptr;
            check(sqlite3_open(path.toUtf8().constData(), &fresh), fresh);
            dao::RegisterJetFunctions(fresh);
            t.restart();
            const QList<qint32> b = bench::RunPlainQuery(fresh, kind);
            plain.push_back(double(t.nsecsElapsed()));
            sqlite3_close(fresh);
            if (a != b) {
                std::fprintf(stderr, "cold %s: results differ\n", kind.name);
                return 1;
            }
            ratios.push_back(plain.back() / own.back());
        }
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        std::printf("# search-cold-%s: search %.1f ms, plain SQL %.1f ms (medians of %d)\n",
            kind.name, median(own) / 1e6, median(plain) / 1e6, rounds);
        std::printf("search-cold-%s-ms %.0f\n", kind.name, median(own) / 1e6);
        std::printf("ratio search-cold-%s %.2f\n", kind.name, median(ratios));
    }
    return 0;
}
