// The database import's waits with the dialog open: opening a 20,000-recipe exchange archive
// (copy of its database entry into the private folder, recognition, counts and the weekly-plan
// question) and sorting 20,000 review rows by a column. Prints every round and the best:
// dbimport-open-ms <n> and review-sort-ms <n>.
#include "BenchSupport.h"
#include "database/ClFingerprint.h"
#include "database/DatabaseVersion.h"
#include "database/SchemaBuilder.h"
#include "database/SchemaVersion.h"
#include "exchange/DatabaseImportSource.h"
#include "exchange/TransferReviewModel.h"
#include "exchange/clsZIP.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRecipes = 20000;
constexpr int kRounds = 5;

// Builds the exchange database, packs it into a zip and returns the path of the zip. None of this
// is timed.
QString makeArchive(const QTemporaryDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("Austausch.db"));
    {
        auto db = dao::CreateDatabase(file);
        database::CreateWorkSchema(*db);
        bench::AddBaseRows(*db);
        // One transaction for all the rows below; a commit for each of the 20,000 recipes would
        // make the setup far slower.
        dao::Transaction t(*db);
        database::AppendVersionRow(*db, database::ProgramVersionText(), QStringLiteral("Bench"));
        db->Execute(QStringLiteral("INSERT INTO T_LICENSE (WorkDB,Exporter,Created,Description) "
                                   "VALUES (0,'Bench','2020-01-01 12:00:00','Austausch')"),
            dao::dbFailOnError);
        for (int id = 1; id <= kRecipes; ++id)
            db->Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,FlagDeleted,Template,"
                                       "Fingerprint1,Fingerprint2,RezNotizen) VALUES "
                                       "(%1,'Rezept %1',0,0,%2,%3,'Eine Notiz zum Rezept %1, "
                                       "damit die Datei ihre übliche Größe hat.')")
                            .arg(id)
                            .arg(ClFingerprint::PackFingerprint1(QDate(2020, 1, 1), QTime()))
                            .arg(ClFingerprint::PackFingerprint2(7, id)),
                dao::dbFailOnError);
        for (int id = 1; id <= 50; ++id)
            db->Execute(QStringLiteral("INSERT INTO T_MENU_KOPF (MenuID,MenuTitle,MenuTree,"
                                       "MenuDatum) VALUES (%1,'Menü %1',0,'2020-01-01 00:00:00')")
                            .arg(id),
                dao::dbFailOnError);
        t.Commit();
        // Committed and closed before the archive is made, so the zip takes in the finished file.
        db->Close();
    }
    const QString archive = dir.filePath(QStringLiteral("Austausch.zip"));
    clsZIP zip;
    zip.NewZIPFile(archive);
    zip.AddFile(file);
    zip.Add(true);
    return archive;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Has to come before the first Open, which copies the archive's entry into a private folder.
    bench::UseBenchFolders(dir);
    const QString archive = makeArchive(dir);

    qint64 bestOpen = -1;
    for (int round = 1; round <= kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        // A new source for each round, so none starts with the state of the one before. It is
        // destroyed at the end of the loop body, after the time was taken, so its cleanup is not
        // counted.
        exchange::ImportSource source;
        const auto outcome = source.Open(archive);
        const exchange::ImportSourceInfo info = source.Analyse();
        const qint64 ms = timer.elapsed();
        // The outcome only changes the end of this line. The temporary behind qPrintable lives
        // until the printf call is done.
        std::printf("open round %d ms %lld recipes %d menus %d%s\n", round,
            static_cast<long long>(ms), info.RecipeCount, info.MenuCount,
            outcome == exchange::ImportSource::Outcome::Ready
                ? ""
                : qPrintable(QStringLiteral(" failed: ") + source.Reason()));
        bestOpen = bestOpen < 0 ? ms : std::min(bestOpen, ms);
    }
    std::printf("dbimport-open-ms %lld\n", static_cast<long long>(bestOpen));

    std::vector<exchange::TransferItem> items(kRecipes);
    // The fixed seed gives the same rows, and so the same sorting work, on every run.
    QRandomGenerator random(73);
    for (int i = 0; i < kRecipes; ++i) {
        items[size_t(i)].SourceTitle = QStringLiteral("Rezept %1").arg(random.bounded(100000));
        // The upper bound is exclusive, so the values run from -1 to 4.
        items[size_t(i)].Action = exchange::TransferAction(random.bounded(-1, 5));
        // Every third row, starting with row 0, gets -1 and the others their own index: row 3 has
        // -1, row 4 has 4.
        items[size_t(i)].MatchID = i % 3 == 0 ? -1 : i;
        items[size_t(i)].TargetTitle = QStringLiteral("Ziel %1").arg(random.bounded(100000));
    }
    exchange::TransferReviewModel model(items);
    // Applied before the timing starts, so review-sort-ms contains sorting alone.
    model.ApplyFilter(exchange::TransferReviewModel::kNoFilter);
    qint64 bestSort = -1;
    for (int round = 1; round <= kRounds; ++round) {
        // All three columns are sorted and printed, but only column 2 enters the best time. It is
        // always sorted after columns 0 and 1, so its starting order is the same kind in each
        // round.
        for (int column : {0, 1, 2}) {
            QElapsedTimer timer;
            timer.start();
            model.SortByColumn(column);
            const qint64 ms = timer.elapsed();
            std::printf(
                "sort round %d column %d ms %lld\n", round, column, static_cast<long long>(ms));
            if (column == 2) // the slowest key: the title of the matching recipe
                bestSort = bestSort < 0 ? ms : std::min(bestSort, ms);
        }
        // Runs outside the timers, so its cost is in none of the printed times.
        model.SortByColumn(-1);
    }
    std::printf("review-sort-ms %lld\n", static_cast<long long>(bestSort));
    return 0;
}
