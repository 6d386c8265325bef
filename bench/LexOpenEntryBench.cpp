// The lexicon window's look-up of a node key, the way every link from another window reaches
// an entry: a food key (area switch to the foods, the group's foods loaded, the food shown)
// (the middle food of the largest group) and then a term key (back to the terms, the level's 150
// entries loaded, the term shown), in a lexicon of 3,000 terms in 20 levels and the 7,000 foods of
// the food key. Prints every round and "lex-open-entry-ms <n>": the slower of the two in the best
// round.
#include "database/SchemaBuilder.h"
#include "lexicon/LexNodeKey.h"
#include "lexicon/LexiconController.h"
#include "nutrition/FoodTable.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/dao/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kFoods = 7000;
constexpr int kNames = 3000;
constexpr int kLevels = 20;
constexpr int kRounds = 5;

QString levelCode(int id)
{
    return QString(QChar(u'A' + id % kLevels));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QFile csv(QStringLiteral(TELLARON_SOURCE_DIR "/resources/init/foods.csv"));
    if (!dir.isValid() || !csv.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "lex_open_entry_bench: no foods.csv\n");
        return 1;
    }
    auto table = nutrition::ReadFoodTableCsv(csv.readAll());
    if (!table)
        return 1;
    table->rows = table->rows.mid(0, kFoods);
    auto db = dao::CreateDatabase(dir.filePath(QStringLiteral("bench.db")));
    database::CreateWorkSchema(*db);
    nutrition::LoadFoodTable(*db, *table);
    QString foodCode;
    {
        dao::Transaction t(*db);
        for (char16_t group = u'A'; group <= u'Z'; ++group)
            db->Execute(QStringLiteral("INSERT INTO T_BLS_TREE (BLSKEY,BLSDesc) VALUES ('%1',"
                                       "'Gruppe %1')")
                            .arg(QChar(group)));
        for (int level = 0; level < kLevels; ++level)
            db->Execute(QStringLiteral("INSERT INTO T_INFO_TREE ([KEY],KEYTYPE,KEYDESC) VALUES "
                                       "('%1',0,'Stufe %1')")
                            .arg(levelCode(level)));
        for (int id = 1; id <= kNames; ++id) {
            db->Execute(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) "
                                       "VALUES (%1,0,%2,1,'%3')")
                            .arg(id)
                            .arg(dao::SqlQuote(QStringLiteral("Begriff %1").arg(id)))
                            .arg(levelCode(id)));
            db->Execute(QStringLiteral("INSERT INTO T_LEXIKON (ID,Type,Language,LexikonD) VALUES "
                                       "(%1,0,1,'Erklärung des Begriffs %1.')")
                            .arg(id));
        }
        t.Commit();
        // The middle food of the largest group: its click loads the most foods.
        QMap<QChar, QStringList> groups;
        auto rs = db->OpenRecordset(
            QStringLiteral("SELECT SBLS FROM T_BLS_KEY ORDER BY SBLS"), dao::dbOpenSnapshot);
        for (; !rs->EOF(); rs->MoveNext()) {
            const QString code = rs->Fields(0).Value().toString();
            groups[code.at(0)] << code;
        }
        QStringList largest;
        for (const QStringList &codes : groups)
            if (codes.size() > largest.size())
                largest = codes;
        foodCode = largest.value(largest.size() / 2);
        std::printf("food group %s: %lld foods\n", qPrintable(foodCode.left(1)),
            static_cast<long long>(largest.size()));
    }
    const QString foodKey = lexicon::LexNodeKey::FoodHit(foodCode);
    const int termId = kNames / 2;
    const QString termKey
        = lexicon::LexNodeKey::Pad(lexicon::LexNodeKey::Level(0, levelCode(termId)), 10)
        + lexicon::LexNodeKey::Pad(QString::number(termId), 10);
    qint64 best = -1;
    for (int round = 1; round <= kRounds; ++round) {
        lexicon::LexiconController logic(db.get());
        logic.Load();
        logic.SetROMode(true);
        QElapsedTimer timer;
        timer.start();
        const bool food = logic.LexActivateKey(foodKey, false);
        const qint64 foodMs = timer.restart();
        const bool term = logic.LexActivateKey(termKey, false);
        const qint64 termMs = timer.elapsed();
        if (!food || !term) {
            std::fprintf(stderr, "lex_open_entry_bench: key not found\n");
            return 1;
        }
        const qint64 worse = std::max(foodMs, termMs);
        best = best < 0 ? worse : std::min(best, worse);
        std::printf("round %d: food %s %lld ms, term %d %lld ms\n", round, qPrintable(foodCode),
            static_cast<long long>(foodMs), termId, static_cast<long long>(termMs));
    }
    std::printf("lex-open-entry-ms %lld\n", static_cast<long long>(best));
    return 0;
}
