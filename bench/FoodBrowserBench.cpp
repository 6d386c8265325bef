// The food browser: a click on the largest group node until the food list holds the group's
// foods and their synonym lines, over 7,000 foods and 3,000 synonyms. Prints every round and
// the best: "food-browser-node-ms <n>".
#include "database/SchemaBuilder.h"
#include "nutrition/FoodTable.h"
#include "nutrition/ui/FrmNaehrwerte.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/dao/Transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <map>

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
        std::fprintf(stderr, "food_browser_bench: no foods.csv\n");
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
    std::map<QString, int> groups; // foods per first code letter
    {
        auto rs = db->OpenRecordset(QStringLiteral("SELECT ID,ST,SBLS FROM T_BLS_KEY ORDER BY ID"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            ids << rs->Fields(0).Value().toInt();
            names << rs->Fields(1).Value().toString();
            ++groups[rs->Fields(2).Value().toString().left(1)];
        }
    }
    {
        dao::Transaction t(*db);
        QRandomGenerator random(74);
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
    // The largest group: the first code letter most foods share.
    const QString group
        = std::max_element(groups.begin(), groups.end(), [](const auto &a, const auto &b) {
              return a.second < b.second;
          })->first;
    nutrition::ui::FrmNaehrwerte window(nullptr, db.get());
    auto *node = new QTreeWidgetItem(window.findChild<QTreeWidget *>(QStringLiteral("TrClass")));
    node->setText(0, QStringLiteral("Gruppe"));
    node->setData(0, Qt::UserRole, group);
    const auto *list = window.findChild<QListWidget *>(QStringLiteral("lbMittel"));
    qint64 best = -1;
    for (int round = 1; round <= kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        window.TrClass_NodeClick(node);
        const qint64 ms = timer.elapsed();
        best = best < 0 ? ms : std::min(best, ms);
        std::printf("round %d: group %s, %d lines, %lld ms\n", round, qPrintable(group),
            list->count(), static_cast<long long>(ms));
    }
    std::printf("food-browser-node-ms %lld\n", static_cast<long long>(best));
    return 0;
}
