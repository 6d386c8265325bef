// Fills the whole address tree (every kind, aliases included, group nodes first as the address
// window does) for 5,000 addresses of a generated database, 500 of them under a parent and
// 300 alias rows, and prints "address-tree-fill-ms <n>" (the best of the rounds; every round
// is printed too).
#include "BenchSupport.h"
#include "addresses/ClAddress.h"
#include "common/FillSink.h"
#include "database/SchemaBuilder.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int kAddresses = 5000;
constexpr int kChildren = 500;
constexpr int kAliases = 300;
constexpr int kRounds = 5;

const int kKindBits[] = {0, 1, 2, 3, 4, 5, 6, 30};

void generate(const QString &path)
{
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open(path.toUtf8().constData(), &db), db);
    dao::RegisterJetFunctions(db);
    bench::check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    {
        bench::Insert row(db,
            "INSERT INTO T_ADRESSE (ID,AliasID,AdrType,Name,ParentID,AdrPlz,AdrOrt) "
            "VALUES (?,?,?,?,?,?,?)");
        const int topLevel = kAddresses - kChildren;
        for (int id = 1; id <= kAddresses; ++id) {
            const int kind = 1 << kKindBits[id % 8];
            // The children hang under top-level addresses of their own kind.
            const int parent = id > topLevel ? 8 + (id - topLevel) / 8 * 8 + id % 8 : 0;
            row.num(1, id)
                .num(2, 0)
                .num(3, id % 97 == 0 ? -kind : (id % 5 == 0 ? kind | 4 : kind))
                .text(4, QStringLiteral("Name%1, Vorname%2").arg(id * 7919 % 10007).arg(id))
                .num(5, parent)
                .text(6, QStringLiteral("-%1").arg(10000 + id))
                .text(7, QStringLiteral("Ort %1").arg(id % 300))
                .run();
        }
        for (int i = 1; i <= kAliases; ++i) {
            const int real = 1 + i * 13 % kAddresses;
            const int under = 1 + i * 29 % (kAddresses - kChildren);
            row.num(1, kAddresses + i)
                .num(2, real)
                .num(3, 1 << kKindBits[under % 8])
                .text(4, QStringLiteral("Alias %1").arg(real))
                .num(5, under)
                .text(6, QString())
                .text(7, QString())
                .run();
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
        auto db = dao::CreateDatabase(path);
        database::CreateWorkSchema(*db);
    }
    generate(path);
    auto db = dao::OpenDatabase(path);
    ClAddress address;
    address.SetDB(*db);
    qint64 best = -1;
    std::size_t nodes = 0;
    for (int round = 1; round <= kRounds; ++round) {
        fill::MemoryTreeSink tree;
        QElapsedTimer timer;
        timer.start();
        for (int bit : kKindBits)
            tree.addNode(QString(), QStringLiteral("T%1").arg(bit, 2, 10, QLatin1Char('0')),
                QStringLiteral("Gruppe %1").arg(bit));
        address.FillAdressTree(-1, tree, true, false);
        const qint64 ms = timer.elapsed();
        nodes = tree.nodes.size();
        std::printf("round %d address-tree-fill-ms %lld\n", round, static_cast<long long>(ms));
        best = best < 0 ? ms : std::min(best, ms);
    }
    std::printf("nodes %zu\n", nodes);
    std::printf("address-tree-fill-ms %lld\n", static_cast<long long>(best));
    return 0;
}
