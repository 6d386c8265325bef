// The table of contents on a generated catalogue: 300 publishers, 5,000 sources and 20,000
// recipes citing them. Fills the window's tree with every source and prints the whole list with
// its recipes to a PDF file. Prints "contents-tree-fill-ms <n>" and "contents-print-pdf-ms <n>"
// (the best of the rounds; every round is printed too).
#include "BenchSupport.h"
#include "common/ui/FillSinkWidgets.h"
#include "database/SchemaBuilder.h"
#include "literature/ContentsList.h"
#include "literature/clLiteratur.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"
#include "platform/printing/PrintCanvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int kSources = 5000;
constexpr int kPublishers = 300;
constexpr int kRecipes = 20000;
constexpr int kRounds = 3;

// Writes the catalogue over a raw connection of its own, so the file must already hold the work
// schema. Every value is computed from the row's id, which gives the same catalogue on each run.
void generate(const QString &path)
{
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open(path.toUtf8().constData(), &db), db);
    dao::RegisterJetFunctions(db);
    // One transaction spans all 25,300 inserts; without it SQLite would commit after each row.
    bench::check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    {
        // Each Insert has a block of its own, so it is gone before sqlite3_close, which refuses a
        // connection with unfinalized statements.
        bench::Insert row(db,
            "INSERT INTO T_ADRESSE (ID,AliasID,AdrType,Name,ParentID,Adresse,AdrPlz,AdrOrt) "
            "VALUES (?,0,64,?,0,?,?,?)");
        // The multiplier scrambles the order without repeating a name, as 10007 is a prime above
        // the highest id: 1 gives Verlag 7919, 2 gives 15838 % 10007 = Verlag 5831.
        for (int id = 1; id <= kPublishers; ++id)
            row.num(1, id)
                .text(2, QStringLiteral("Verlag %1").arg(id * 7919 % 10007))
                .text(3, QStringLiteral("Hauptstraße %1").arg(id))
                .text(4, QString::number(10000 + id))
                .text(5, QStringLiteral("Stadt %1").arg(id % 50))
                .run();
    }
    {
        bench::Insert row(db,
            "INSERT INTO T_LITERATUR (QuelleID,Title,Jahrgang,AutorID,VerlagID,AusgabeNr,Rating,"
            "Fingerprint1,Fingerprint2,Lagerort) VALUES (?,?,?,0,?,?,0,0,0,?)");
        for (int id = 1; id <= kSources; ++id) {
            const bool magazine = id % 3 == 0;
            // Integer division puts twelve issues under one magazine title: ids 36, 39 and so on
            // to 69 all give 1 and so Zeitschrift 4726 (104729 % 100003). Ids 3 to 33 give 0, a
            // group of eleven. A book keeps its id and so has a title of its own.
            const int titleNo = magazine ? id / 36 : id;
            row.num(1, id)
                .text(2,
                    (magazine ? QStringLiteral("Zeitschrift %1") : QStringLiteral("Buch %1"))
                        .arg(titleNo * 104729 % 100003))
                .num(3, 1980 + id % 40)
                .num(4, 1 + id % kPublishers)
                .text(5, magazine ? QString::number(1 + id % 12) : QString())
                .text(6, id % 5 == 0 ? QStringLiteral("Regal %1").arg(id % 9) : QString())
                .run();
        }
    }
    {
        bench::Insert row(db,
            "INSERT INTO T_REZ_KOPF (ID,RezTitle,RezQuelleID,RezQuellePage,FlagDeleted,Template,"
            "Generic) VALUES (?,?,?,?,0,0,-1)");
        // 13 shares no factor with 5000, so the recipes spread evenly, four to each source:
        // recipes 1, 5001, 10001 and 15001 all cite source 14.
        for (int id = 1; id <= kRecipes; ++id)
            row.num(1, id)
                .text(2, QStringLiteral("Rezept %1").arg(id * 7 % 30011))
                .num(3, 1 + id * 13 % kSources)
                .text(4, QString::number(1 + id % 300))
                .run();
    }
    bench::check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

// Copies the filled tree into the form the printer takes, exactly three levels deep: top-level
// item, source, recipe text. The source id comes back from the key on the node, so the tree must
// have been filled through a TreeWidgetSink.
literature::ContentsTree shown(QTreeWidget &tree)
{
    literature::ContentsTree out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem *root = tree.topLevelItem(i);
        QList<literature::ContentsSourceNode> sources;
        for (int j = 0; j < root->childCount(); ++j) {
            QTreeWidgetItem *node = root->child(j);
            literature::ContentsSourceNode source;
            source.quelleId = literature::ContentsSourceId(fill::TreeWidgetSink::keyOf(node));
            for (int k = 0; k < node->childCount(); ++k)
                source.recipeTexts << node->child(k)->text(0);
            sources << source;
        }
        out.roots << sources;
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin in the QApplication constructor, so this has to come first;
    // offscreen lets the widgets run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tellaron.db"));
    {
        // The block closes this connection before generate opens the same file.
        auto db = dao::CreateDatabase(path);
        database::CreateWorkSchema(*db);
    }
    generate(path);
    auto db = dao::OpenDatabase(path);
    qint64 bestFill = -1;
    qint64 bestPrint = -1;
    int pages = 0;
    for (int round = 1; round <= kRounds; ++round) {
        QTreeWidget tree;
        QElapsedTimer timer;
        timer.start();
        {
            // The sink and the catalogue end inside the timed block, so work done in their
            // destructors counts as filling.
            fill::TreeWidgetSink sink(&tree);
            clLiteratur catalogue;
            catalogue.SetDB(*db);
            qint32 verlag = -1;
            qint32 quelle = 0;
            catalogue.FillLiteraturInhalt(sink, verlag, quelle);
        }
        const qint64 fill = timer.elapsed();
        // Reading the tree back falls between the two timings and counts in neither.
        const literature::ContentsTree contents = shown(tree);
        timer.restart();
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        printing::PrintToPdf(pdf, [&](printing::PrintCanvas &p) {
            literature::PrintContentsList(
                p, *db, contents, true, QStringLiteral("Literatur Inhaltsverzeichnis"));
            pages = p.Page();
        });
        const qint64 print = timer.elapsed();
        std::printf("round %d contents-tree-fill-ms %lld contents-print-pdf-ms %lld (%d pages)\n",
            round, static_cast<long long>(fill), static_cast<long long>(print), pages);
        // -1 means no round yet, so a first time of 0 ms still counts: 40, 35 and 38 ms leave 35.
        bestFill = bestFill < 0 ? fill : std::min(bestFill, fill);
        bestPrint = bestPrint < 0 ? print : std::min(bestPrint, print);
    }
    std::printf("contents-tree-fill-ms %lld\n", static_cast<long long>(bestFill));
    std::printf("contents-print-pdf-ms %lld\n", static_cast<long long>(bestPrint));
    return 0;
}
