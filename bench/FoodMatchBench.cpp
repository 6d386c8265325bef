// Ingredient-to-food matching over the lines of 10,000 generated recipes against 7,000 foods of
// the food key and 3,000 synonyms, the lookup cache emptied before each round. Prints every
// round and the best: "food-match-per-second <n>" (lines per second).
#include "common/ProgramGlobals.h"
#include "database/SchemaBuilder.h"
#include "nutrition/FoodLookup.h"
#include "nutrition/FoodTable.h"
#include "nutrition/IngredientMatch.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kFoods = 7000;
constexpr int kSynonyms = 3000;
constexpr int kRecipes = 10000;
constexpr int kLinesPerRecipe = 8;
constexpr int kRounds = 3;

QStringList makeLines(const QList<nutrition::FoodRow> &foods)
{
    QRandomGenerator random(55);
    // Words cooks write: first words of food names (often inflected), and words no food has.
    QStringList words;
    for (const nutrition::FoodRow &f : foods)
        words << f.name.section(u' ', 0, 0).remove(u',');
    words.removeDuplicates();
    const QStringList endings {
        QString(), QStringLiteral("n"), QStringLiteral("e"), QStringLiteral("s")};
    const QStringList notes {QString(), QStringLiteral(", gehackt"), QStringLiteral(" frisch"),
        QStringLiteral("; fein gewürfelt"), QStringLiteral(", in Scheiben"),
        QStringLiteral(" Type 405")};
    QStringList lines;
    lines.reserve(kRecipes * kLinesPerRecipe);
    for (int i = 0; i < kRecipes * kLinesPerRecipe; ++i) {
        QString word;
        if (random.bounded(10) == 0)
            word = QStringLiteral("Zutat%1").arg(random.bounded(2000)); // nothing matches
        else
            word = words[int(random.bounded(qint64(words.size())))]
                + endings[int(random.bounded(qint64(endings.size())))];
        lines << word + notes[int(random.bounded(qint64(notes.size())))];
    }
    return lines;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QFile csv(QStringLiteral(TELLARON_SOURCE_DIR "/resources/init/foods.csv"));
    if (!dir.isValid() || !csv.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "food_match_bench: no foods.csv\n");
        return 1;
    }
    auto table = nutrition::ReadFoodTableCsv(csv.readAll());
    if (!table)
        return 1;
    table->rows = table->rows.mid(0, kFoods);
    auto db = dao::CreateDatabase(dir.filePath(QStringLiteral("bench.db")));
    database::CreateWorkSchema(*db);
    nutrition::LoadFoodTable(*db, *table);
    {
        dao::Transaction t(*db);
        QRandomGenerator random(7);
        for (int i = 0; i < kSynonyms; ++i) {
            const int id = 1 + int(random.bounded(kFoods));
            const QString name = table->rows[id - 1].name.section(u' ', 0, 0)
                + QStringLiteral("chen%1").arg(i % 50);
            db->Execute(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode) "
                                       "VALUES (%1,3,%2,0)")
                            .arg(id)
                            .arg(dao::SqlQuote(name)));
        }
        t.Commit();
    }
    const QStringList lines = makeLines(table->rows);
    programGlobals().Settings.ImportBLSStrong = true;
    double best = 0;
    for (int round = 1; round <= kRounds; ++round) {
        nutrition::ResetBLSLookupCache();
        QElapsedTimer timer;
        timer.start();
        qint64 matched = 0;
        for (const QString &line : lines)
            matched += nutrition::MatchIngredientToBLS(*db, line, false, false) != 0;
        const double seconds = timer.nsecsElapsed() / 1e9;
        const double rate = lines.size() / seconds;
        best = std::max(best, rate);
        std::printf("round %d: %lld lines, %lld matched, %.2f s, %.0f lines/s\n", round,
            static_cast<long long>(lines.size()), static_cast<long long>(matched), seconds, rate);
    }
    std::printf("food-match-per-second %.0f\n", best);
    return 0;
}
