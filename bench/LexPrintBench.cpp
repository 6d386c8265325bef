// The lexicon printout: five entries (a wine with grapes, an additive with a picture, a food
// with its product sheet, two terms) composed into the print buffer and printed to a PDF file.
// Prints every round and "lex-print-ms <n>": the best round.
#include "database/SchemaBuilder.h"
#include "lexicon/GrapeShares.h"
#include "lexicon/LexNodeKey.h"
#include "lexicon/LexPrint.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/printing/PrintCanvas.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace lexicon;

// The database rows, text and picture are all built before the first timer starts, so a round
// measures composing and printing alone. Each round composes the same five entries in order into
// one job and then prints that job once.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Declared before the database: locals are destroyed in reverse order, so the database object
    // goes first and the directory with its files after it.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    auto db = dao::CreateDatabase(dir.filePath(QStringLiteral("bench.db")));
    database::CreateWorkSchema(*db);
    const auto exec = [&](const QString &sql) { db->Execute(sql, dao::dbFailOnError); };
    // The code B123456 must stay equal to the foodCode of the third entry below, and its first
    // letter to the group key B in T_BLS_TREE.
    exec(QStringLiteral("INSERT INTO T_BLS_KEY (ID,SBLS,ST,STE,ProduktSaison,ProduktHauptFlag) "
                        "VALUES (1,'B123456','Roggenbrot','Rye bread',2049,1)"));
    exec(QStringLiteral("INSERT INTO T_BLS_TREE (BLSKEY,BLSDesc) VALUES ('B','Brot')"));
    // Ids 1 to 6 cover the entryId values 1 to 5 given out below.
    for (int id = 1; id <= 6; ++id)
        exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode,TREE) VALUES "
                            "(%1,0,'Name %1',1,'A')")
                 .arg(id));
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("Eine Zeile Erklärung mit einigen Wörtern, Nummer %1.\n").arg(i);
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);

    std::vector<LexPrintEntry> entries(5);
    entries[0].area = areaWines;
    entries[0].title = QStringLiteral("Wein - Kabinett [2015]");
    entries[0].alcohol = QStringLiteral("12.5");
    GrapeShare grape {QStringLiteral("W111000"), Currency(60)};
    grape.GrapeName = QStringLiteral("Riesling");
    entries[0].grapes = {grape, grape};
    entries[1].area = areaAdditives;
    entries[1].title = QStringLiteral("Zusatzstoffe - Säuerungsmittel - Zitronensäure [E330]");
    entries[1].picture = picture;
    entries[2].area = areaFoods;
    entries[2].title = QStringLiteral("Lebensmittel - Roggenbrot");
    entries[2].foodCode = QStringLiteral("B123456");
    for (int i = 0; i < 5; ++i) {
        entries[size_t(i)].entryId = i + 1;
        entries[size_t(i)].explanation = text;
        // Only the last two entries still have no title here: i = 3 gives "Begriffe - Name 4", the
        // name stored under id 4.
        if (entries[size_t(i)].title.isEmpty())
            entries[size_t(i)].title = QStringLiteral("Begriffe - Name %1").arg(i + 1);
    }

    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        // A new job per round, so no round prints entries composed in an earlier one.
        LexPrintJob job;
        // The last argument tells whether another entry follows: true for i = 0 to 3, false for i
        // = 4, since 5 < 5 fails.
        for (size_t i = 0; i < entries.size(); ++i)
            job.Compose(*db, entries[i], QStringLiteral("D"), i + 1 < entries.size());
        const QString pdf = dir.filePath(QStringLiteral("lex%1.pdf").arg(round));
        printing::PrintToPdf(pdf, [&](printing::PrintCanvas &canvas) { job.Print(canvas); });
        // Read before the printf, so console output is not timed; dividing nanoseconds keeps the
        // fractions of a millisecond.
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        std::printf("round %d: %.1f ms\n", round + 1, ms);
        best = std::min(best, ms);
    }
    std::printf("lex-print-ms %.0f\n", best);
    return 0;
}
