// The food picker's search for a three-letter term over the 7,000 foods of the food key and
// 3,000 food synonyms, all three passes, into the picker's tree widget. Prints every round and
// the best: "food-search-ms <n>".
#include "common/ui/FillSinkWidgets.h"
#include "database/SchemaBuilder.h"
#include "nutrition/FoodSearch.h"
#include "nutrition/FoodTable.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kFoods = 7000;
constexpr int kSynonyms = 3000;
constexpr int kRounds = 7;

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QFile csv(QStringLiteral(TELLARON_SOURCE_DIR "/resources/init/foods.csv"));
    if (!dir.isValid() || !csv.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "food_search_bench: no foods.csv\n");
        return 1;
    }
    auto table = nutrition::ReadFoodTableCsv(csv.readAll());
    if (!table)
        return 1;
    table->rows = table->rows.mid(0, kFoods);
    auto db = dao::CreateDatabase(dir.filePath(QStringLiteral("bench.db")));
    database::CreateWorkSchema(*db);
    nutrition::LoadFoodTable(*db, *table);
    QList<qint32> ids;
    QStringList names;
    {
        auto rs = db->OpenRecordset(QStringLiteral("SELECT ID,ST FROM T_BLS_KEY ORDER BY ID"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            ids << rs->Fields(0).Value().toInt();
            names << rs->Fields(1).Value().toString();
        }
    }
    {
        // Further names made from the names of random foods, so some begin with the term.
        dao::Transaction t(*db);
        QRandomGenerator random(64);
        for (int i = 1; i <= kSynonyms; ++i) {
            const int k = int(random.bounded(qint64(ids.size())));
            db->Execute(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode) "
                                       "VALUES (%1,3,%2,1)")
                            .arg(ids[k])
                            .arg(dao::SqlQuote(names[k].section(u' ', 0, 0)
                                + QStringLiteral(" Sorte %1").arg(i))));
        }
        t.Commit();
    }
    const QStringList groups {QStringLiteral("K         Kartoffeln und Pilze"),
        QStringLiteral("G         Gemüse"), QStringLiteral("X         Gerichte")};
    QTreeWidget widget;
    qint64 best = -1;
    for (int round = 1; round <= kRounds; ++round) {
        std::vector<nutrition::FoodHit> hits;
        QElapsedTimer timer;
        timer.start();
        fill::TreeWidgetSink tree(&widget);
        const int nodes
            = nutrition::RunFoodSearch(*db, QStringLiteral("Kar"), {}, groups, tree, hits);
        const qint64 ms = timer.elapsed();
        best = best < 0 ? ms : std::min(best, ms);
        std::printf("round %d: %zu hits, %d nodes, %lld ms\n", round, hits.size(), nodes,
            static_cast<long long>(ms));
    }
    std::printf("food-search-ms %lld\n", static_cast<long long>(best));
    return 0;
}
