// The lexicon keyword search with a term that finds nothing, so all four rounds run (the
// widening question is answered No): 3,000 names, 3,000 RTF explanations of about 2,000
// characters and the 7,000 foods of the food key. Prints every round and the best:
// "lex-search-ms <n>".
#include "common/FillSink.h"
#include "database/SchemaBuilder.h"
#include "lexicon/LexNodeKey.h"
#include "lexicon/LexSearch.h"
#include "nutrition/FoodTable.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/interaction/Interaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// An upper bound: main cuts the table to its first 7,000 rows, and a shorter CSV file simply gives
// fewer foods.
constexpr int kFoods = 7000;
// Used for two tables at once: ids 1 to 3,000 each get a name row and an explanation row under the
// same id.
constexpr int kNames = 3000;
constexpr int kRounds = 5;

// Says No to the widening question.
class No final : public interaction::Answerer {
public:
    interaction::MsgBoxResult msgBox(const interaction::Question &) override
    {
        return interaction::vbNo;
    }
    std::optional<QString> inputBox(const interaction::Question &) override { return {}; }
    std::optional<QString> fileDialog(const interaction::Question &) override { return {}; }
    std::optional<QFont> fontDialog(const interaction::Question &, const QFont &) override
    {
        return {};
    }
    std::optional<QColor> colorDialog(const interaction::Question &, const QColor &) override
    {
        return {};
    }
};

// Builds one RTF text from random words. The generator comes by reference, so each call goes on in
// the same sequence; a copy would give the same text each time. Words are added while the text is
// shorter than 2,000 characters, so the last one may overshoot: with the longest word and a
// paragraph mark the result has at most 2,016 characters, closing brace included.
QString explanation(QRandomGenerator &random)
{
    static const QStringList words {QStringLiteral("Garen"), QStringLiteral("Butter"),
        QStringLiteral("schmelzen"), QStringLiteral("bei"), QStringLiteral("mittlerer"),
        QStringLiteral("Hitze"), QStringLiteral("Zwiebeln"), QStringLiteral("glasig"),
        QStringLiteral("dünsten"), QStringLiteral("würzen"), QStringLiteral("und"),
        QStringLiteral("abschmecken")};
    QString text = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
                                  "{\\colortbl;\\red0\\green0\\blue0;}\\f0\\fs20 ");
    while (text.size() < 2000)
        text += words[int(random.bounded(qint64(words.size())))]
            + (random.bounded(12) == 0 ? QStringLiteral("\\par ") : QStringLiteral(" "));
    return text + u'}';
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The path is put together at compile time from the source directory, so the benchmark needs
    // that source tree on the machine it runs on.
    QFile csv(QStringLiteral(TELLARON_SOURCE_DIR "/resources/init/foods.csv"));
    if (!dir.isValid() || !csv.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "lex_search_bench: no foods.csv\n");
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
        // One transaction holds the 6,000 inserts, because SQLite would otherwise commit each of
        // them by itself.
        dao::Transaction t(*db);
        // A fixed seed, so that runs can be compared on the same texts.
        QRandomGenerator random(11);
        for (int id = 1; id <= kNames; ++id) {
            // id % 5 picks the area: 1 gives 5, 2 gives 6, 4 gives 11 and 5 gives 0, which spreads
            // the 3,000 rows evenly, 600 to an area.
            const qint32 area = QList<qint32> {0, 5, 6, 10, 11}[id % 5];
            db->Execute(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) "
                                       "VALUES (%1,%2,%3,1,'A')")
                            .arg(id)
                            .arg(area)
                            .arg(dao::SqlQuote(QStringLiteral("Begriff %1").arg(id))));
            db->Execute(QStringLiteral("INSERT INTO T_LEXIKON (ID,Type,Language,LexikonD) VALUES "
                                       "(%1,%2,1,%3)")
                            .arg(id)
                            .arg(area)
                            .arg(dao::SqlQuote(explanation(random))));
        }
        t.Commit();
    }
    No no;
    interaction::setAnswerer(&no);
    qint64 best = -1;
    for (int round = 1; round <= kRounds; ++round) {
        // A new sink for each round, so the hits printed are those of this round.
        fill::MemoryTreeSink tree;
        int patterns = 0;
        lexicon::LexSearchHooks hooks;
        hooks.roundStarted = [&patterns](const QString &) { ++patterns; };
        QElapsedTimer timer;
        timer.start();
        lexicon::LexSearch(*db, tree, QStringLiteral("Qwertzuiop"), lexicon::kAllAreas, hooks);
        const qint64 ms = timer.elapsed();
        best = best < 0 ? ms : std::min(best, ms);
        std::printf("round %d: %d search rounds, %d hits, %lld ms\n", round, patterns,
            tree.childCount(QString()), static_cast<long long>(ms));
    }
    // The answerer is a local object, so the pointer to it is withdrawn before main ends and
    // destroys it.
    interaction::setAnswerer(nullptr);
    std::printf("lex-search-ms %lld\n", static_cast<long long>(best));
    return 0;
}
