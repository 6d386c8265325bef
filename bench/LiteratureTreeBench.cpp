// Fills the literature window's source tree for 5,000 sources of a generated database (300
// publishers, magazine issues grouped under their titles, four categories per source), once
// unfiltered and once by a category, and prints "literature-tree-fill-ms <n>" (the best of the
// rounds for both fills; every round is printed too).
#include "BenchSupport.h"
#include "common/FillSink.h"
#include "database/SchemaBuilder.h"
#include "literature/clLiteratur.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int kSources = 5000;
constexpr int kPublishers = 300;
constexpr int kCategories = 40;
constexpr int kRounds = 5;

// Fills an existing database through a raw SQLite connection. The schema must be there already,
// and the inner blocks end the lifetime of the Insert objects before COMMIT and sqlite3_close,
// which refuses to close while a prepared statement is open.
void generate(const QString &path)
{
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open(path.toUtf8().constData(), &db), db);
    dao::RegisterJetFunctions(db);
    bench::check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    {
        bench::Insert row(
            db, "INSERT INTO T_ADRESSE (ID,AliasID,AdrType,Name,ParentID) VALUES (?,0,64,?,0)");
        // The multiplication scatters the names, so id order is not name order: 1 gives 7919, 2
        // gives 5831. No name repeats, as 10007 is prime and larger than the number of publishers.
        for (int id = 1; id <= kPublishers; ++id)
            row.num(1, id).text(2, QStringLiteral("Verlag %1").arg(id * 7919 % 10007)).run();
    }
    {
        bench::Insert row(db, "INSERT INTO T_CAT (ID,CatNameD,CatType,CatParent) VALUES (?,?,0,0)");
        for (int id = 1; id <= kCategories; ++id)
            row.num(1, id).text(2, QStringLiteral("Kategorie %1").arg(id)).run();
    }
    {
        bench::Insert row(db,
            "INSERT INTO T_LITERATUR (QuelleID,Title,Jahrgang,AutorID,VerlagID,AusgabeNr,Rating,"
            "Fingerprint1,Fingerprint2) VALUES (?,?,?,0,?,?,0,0,0)");
        bench::Insert cat(
            db, "INSERT INTO T_LITERATUR_Cat_Ndx (ID,CatID,CatPrimary) VALUES (?,?,?)");
        for (int id = 1; id <= kSources; ++id) {
            // Every third source is a magazine issue: twelve issues share one title.
            const bool magazine = id % 3 == 0;
            // Integer division groups the issues: ids 36, 39 and so on to 69 get title number 1,
            // ids 3 to 33 get number 0. Books keep their own id, so each book has a title of its
            // own.
            const int titleNo = magazine ? id / 36 : id;
            row.num(1, id)
                .text(2,
                    (magazine ? QStringLiteral("Zeitschrift %1") : QStringLiteral("Buch %1"))
                        .arg(titleNo * 104729 % 100003))
                .num(3, 1980 + id % 40)
                .num(4, 1 + id % kPublishers)
                .text(5, magazine ? QString::number(1 + id % 12) : QString())
                .run();
            // The step of 7 gives four different categories: source 1 gets 2, 9, 16 and 23, the
            // first of them primary, with -1 as true. Each category ends up with 500 sources.
            for (int k = 0; k < 4; ++k)
                cat.num(1, id).num(2, 1 + (id + k * 7) % kCategories).num(3, k == 0 ? -1 : 0).run();
        }
    }
    bench::check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tellaron.db"));
    {
        // The block ends before generate opens the same file through SQLite directly, so this
        // database object is gone by then.
        auto db = dao::CreateDatabase(path);
        database::CreateWorkSchema(*db);
    }
    generate(path);
    auto db = dao::OpenDatabase(path);
    clLiteratur sources;
    sources.SetDB(*db);
    qint64 best = -1;
    std::size_t nodes = 0;
    for (int round = 1; round <= kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        fill::MemoryTreeSink all;
        // Source 2500 is a book, and both fills get the same variable, set afresh in each round.
        qint32 selected = kSources / 2;
        sources.FillLiteraturTree(all, selected, 0, false, true);
        fill::MemoryTreeSink byCategory;
        sources.FillLiteraturTree(byCategory, selected, 7, true, true);
        // Read while both trees still exist, so the time to free them is not counted.
        const qint64 ms = timer.elapsed();
        nodes = all.nodes.size() + byCategory.nodes.size();
        std::printf("round %d literature-tree-fill-ms %lld\n", round, static_cast<long long>(ms));
        best = best < 0 ? ms : std::min(best, ms);
    }
    std::printf("nodes %zu\n", nodes);
    std::printf("literature-tree-fill-ms %lld\n", static_cast<long long>(best));
    return 0;
}
