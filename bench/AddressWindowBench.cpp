// The address window on 5,000 generated addresses (500 under a parent, 300 alias rows) with
// every kind in the display filter: "address-window-open-ms <n>" is the window made, its tree
// filled and shown; "address-switch-ms <n>" is a click on another address while the shown one
// has an unsaved edit, so the switch saves it first. Best of the rounds; every round printed.
#include "BenchSupport.h"
#include "addresses/ui/FrmShops.h"
#include "common/Settings.h"
#include "common/ui/FillSinkWidgets.h"
#include "database/WorkDatabase.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int kAddresses = 5000;
constexpr int kChildren = 500;
constexpr int kAliases = 300;
constexpr int kRounds = 5;
constexpr int kSwitches = 20;

const int kKindBits[] = {0, 1, 2, 3, 4, 5, 6, 30};

void generate(const QString &path)
{
    {
        auto db = bench::CreateWorkDatabase(path, false);
        db->Close();
    }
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

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace

int main(int argc, char *argv[])
{
    Clock::SettleTimeZone();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    bench::UseBenchFolders(dir);
    const QString path = dir.filePath(QStringLiteral("Tellaron.db"));
    generate(path);
    SaveSetting(QString(), QStringLiteral("Database"), path, true);
    database::OpenWorkDatabase();
    if (!database::WorkDatabase()) {
        std::fprintf(stderr, "work database not opened\n");
        return 1;
    }
    // Every kind in the display filter.
    SaveSetting(QString(), QStringLiteral("ADRESSFILTER"), QStringLiteral("1073741951"), false);

    qint64 bestOpen = -1;
    qint64 bestSwitch = -1;
    for (int round = 1; round <= kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        auto *window = new addresses::ui::FrmShops;
        window->resize(1000, 700);
        window->show();
        settle();
        const qint64 openMs = timer.elapsed();
        auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("lbShops"));
        auto *city = window->findChild<QLineEdit *>(QStringLiteral("tb1Ort"));
        // Top-level shops (ids 8, 16, ...) clicked one after the other, each edited first.
        tree->setCurrentItem(fill::TreeWidgetSink::findKey(tree, QStringLiteral("T00N8")));
        settle();
        qint64 switchTotal = 0;
        for (int i = 1; i <= kSwitches; ++i) {
            city->setText(QStringLiteral("Ort %1-%2").arg(round).arg(i));
            const QString next = QStringLiteral("T00N%1").arg(8 + 8 * i);
            QTreeWidgetItem *item = fill::TreeWidgetSink::findKey(tree, next);
            QElapsedTimer one;
            one.start();
            tree->setCurrentItem(item);
            settle();
            switchTotal += one.elapsed();
        }
        const qint64 switchMs = switchTotal / kSwitches;
        std::printf("round %d address-window-open-ms %lld address-switch-ms %lld\n", round,
            static_cast<long long>(openMs), static_cast<long long>(switchMs));
        bestOpen = bestOpen < 0 ? openMs : std::min(bestOpen, openMs);
        bestSwitch = bestSwitch < 0 ? switchMs : std::min(bestSwitch, switchMs);
        window->close();
        delete window;
        // Every switch saved the edited address.
        auto rs = database::WorkDatabase()->OpenRecordset(
            QStringLiteral("SELECT COUNT(*) FROM T_ADRESSE WHERE AdrOrt LIKE 'Ort %1-*'")
                .arg(round),
            dao::dbOpenSnapshot);
        std::fprintf(stderr, "round %d: %d addresses saved by switching\n", round,
            rs->Fields(0).Value().toInt());
    }
    std::printf("address-window-open-ms %lld\n", static_cast<long long>(bestOpen));
    std::printf("address-switch-ms %lld\n", static_cast<long long>(bestSwitch));
    database::CloseWorkDatabase();
    return 0;
}
