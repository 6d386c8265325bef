// Ingredient-to-food matching over the lines of 10,000 generated recipes against the 7,140 foods
// of the food key and the shipped synonyms, the lookup cache emptied before each round. The
// lines mix German ingredient texts as recipes write them with words of the food names (often
// inflected, with notes after a comma or a semicolon) and words no food has. Prints every round
// (wall and CPU seconds) and the best: "food-match-lines-per-second <n>".
// Usage: food_match_bench [rounds] (5 by default).
#include "common/ProgramGlobals.h"
#include "database/FoodExtras.h"
#include "database/SchemaBuilder.h"
#include "nutrition/FoodLookup.h"
#include "nutrition/FoodTable.h"
#include "nutrition/IngredientMatch.h"
#include "platform/dao/Dao.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kRecipes = 10000;
constexpr int kLinesPerRecipe = 8;

// Texts of German recipe lines (the amount and unit stand in their own fields).
const char *const kRecipeTexts[] = {"Zwiebel", "Zwiebeln, fein gehackt", "rote Zwiebel", "Eier",
    "Ei (Größe M)", "Knoblauchzehen", "Kartoffeln, mittelgroß", "Tomaten", "Paprikaschote, rot",
    "Möhren", "Olivenöl", "Öl", "Mehl", "Salz", "Zucker", "Butter", "Tomatenmark", "Zitronensaft",
    "Senf", "Honig", "Speisestärke", "geriebener Parmesan", "Backpulver", "Sahne", "saure Sahne",
    "Schmand", "Joghurt", "Vanillezucker", "Hefe", "Gelatine", "Becher Sahne",
    "Päckchen Vanillezucker", "Prise Zucker", "Dose Tomaten, geschält", "Milch",
    "Rinderhackfleisch", "gemischtes Hackfleisch", "Speck, gewürfelt", "Champignons, in Scheiben",
    "geriebener Käse", "Crème fraîche", "Petersilie", "Schnittlauch", "Pfeffer, frisch gemahlen",
    "Salz und Pfeffer", "Rosmarin", "Zweig Rosmarin", "Muskatnuss, gerieben", "Zimt",
    "Lorbeerblätter", "Gemüsebrühe", "Backpapier", "Fett für die Form", "Saft einer Limette",
    "Frühlingszwiebeln", "Zucchini", "Frischkäse", "brauner Zucker", "Kokosmilch", "Lachsfilet",
    "Schweineschnitzel", "gekochter Schinken", "Haferflocken", "rote Linsen", "Bandnudeln",
    "Mascarpone", "unbehandelte Zitrone", "Öl zum Braten", "Salz, Pfeffer aus der Mühle", "Topfen",
    "Paradeiser", "Moehren", "Kraeutersalz", "Pck. Backpulver", "Eier Gr. M", "gehackte Haselnüsse",
    "Becher Crème fraîche", "Glas Gewürzgurken", "Stück Ingwer (ca. 2 cm)"};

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
        const int kind = int(random.bounded(10));
        if (kind < 4) {
            lines << QString::fromUtf8(
                kRecipeTexts[random.bounded(qint64(std::size(kRecipeTexts)))]);
            continue;
        }
        QString word;
        if (kind == 4)
            word = QStringLiteral("Zutat%1").arg(random.bounded(2000)); // nothing matches
        else
            word = words[int(random.bounded(qint64(words.size())))]
                + endings[int(random.bounded(qint64(endings.size())))];
        lines << word + notes[int(random.bounded(qint64(notes.size())))];
    }
    return lines;
}

double cpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    QTemporaryDir dir;
    QFile csv(QStringLiteral(TELLARON_SOURCE_DIR "/resources/init/foods.csv"));
    if (!dir.isValid() || !csv.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "food_match_bench: no foods.csv\n");
        return 1;
    }
    auto table = nutrition::ReadFoodTableCsv(csv.readAll());
    if (!table)
        return 1;
    auto db = dao::CreateDatabase(dir.filePath(QStringLiteral("bench.db")));
    database::CreateWorkSchema(*db);
    nutrition::LoadFoodTable(*db, *table);
    {
        dao::Transaction t(*db);
        database::LoadFoodExtras(*db, database::ShippedFoodExtras());
        t.Commit();
    }
    const QStringList lines = makeLines(table->rows);
    programGlobals().Settings.ImportBLSStrong = true;
    double best = 0;
    for (int round = 1; round <= rounds; ++round) {
        nutrition::ResetBLSLookupCache();
        // The first lookup of an import reads the foods and synonyms into memory, once.
        QElapsedTimer timer;
        timer.start();
        nutrition::MatchIngredientToBLS(*db, QStringLiteral("Zwiebel"), false, false);
        const double loadSeconds = double(timer.nsecsElapsed()) / 1e9;
        const double cpuBefore = cpuSeconds();
        timer.start();
        qint64 matched = 0;
        for (const QString &line : lines)
            matched += nutrition::MatchIngredientToBLS(*db, line, false, false) != 0;
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const double cpu = cpuSeconds() - cpuBefore;
        const double rate = double(lines.size()) / seconds;
        const nutrition::BLSLookupCounters counters = nutrition::BLSLookupStats();
        best = std::max(best, rate);
        std::printf("round %d: foods read in %.3f s; %lld lines, %lld matched, %d lookups (%d "
                    "from the cache), %.3f s (cpu %.3f s), %.0f lines/s\n",
            round, loadSeconds, static_cast<long long>(lines.size()),
            static_cast<long long>(matched), counters.Calls, counters.Hits, seconds, cpu, rate);
    }
    std::printf("food-match-lines-per-second %.0f\n", best);
    return 0;
}
