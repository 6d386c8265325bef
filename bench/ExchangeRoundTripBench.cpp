// A generated collection (100,000 recipes by default: 12 ingredient lines, some of them using
// another recipe of the collection, a heading, two categories, a preparation) exported to
// Meal-Master and to CookML through the export engine, and each file imported into a new work
// database through the import run and its save step, unattended. Prints the recipes each import
// stored, skipped and failed, the recipe links CookML brought back, and the times:
// "mm-roundtrip-recipes <n>", "cml-roundtrip-recipes <n>", "cml-roundtrip-links <n>",
// "roundtrip-same-count yes|no". Usage: exchange_roundtrip_bench [recipes]. With BENCH_KEEP set
// the folder with the databases and files stays (its path on stderr).
#include "BenchSupport.h"
#include "common/AppContext.h"
#include "common/Settings.h"
#include "database/WorkDatabase.h"
#include "export/clsRecipeExport.h"
#include "import/ImportLookup.h"
#include "import/ImportRun.h"
#include "import/ImportSave.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Transaction.h"
#include "platform/registry/Registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

int collectionSize = 100000;
constexpr int kLines = 12;

// Fills a new work database in one transaction and closes it, so that main can open the same file
// as the work database afterwards. Ids run from 1 without gaps, which exportAll relies on.
void makeCollection(const QString &path)
{
    auto db = bench::CreateWorkDatabase(path, true);
    dao::Transaction tx(*db);
    for (int i = 1; i <= collectionSize; ++i) {
        bench::AddGeneratedRecipe(*db, i, 1 + i % 8, 40000000 + i, 100000 + i,
            QStringLiteral("Die Zwiebeln würfeln und in Butter glasig dünsten (%1).\r\nMit dem "
                           "Rest mischen und backen.")
                .arg(i));
        db->Execute(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,No,ZutTrenner,ZutAnz,ZutEinh,"
                                   "ZutText,ZutRezept,ZutBLSID,ZutVerarbeitung) VALUES "
                                   "(%1,1,-1,0,0,'Teig',0,0,'')")
                        .arg(i));
        for (int k = 2; k <= kLines; ++k) {
            // Every 50th recipe uses the one before it and the one after it.
            const bool link = i % 50 == 0 && k <= 3;
            const int used = k == 2 ? i - 1 : std::min(i + 1, collectionSize);
            db->Execute(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,No,ZutTrenner,ZutAnz,ZutEinh,"
                                       "ZutText,ZutRezept,ZutBLSID,ZutVerarbeitung) VALUES "
                                       "(%1,%2,0,%3,%4,'%5',%6,%7,'%8')")
                            .arg(i)
                            .arg(k)
                            .arg(link ? 1 : 0.25 * k + i % 7)
                            .arg(link ? 0 : 1 + k % 5)
                            .arg(link ? QStringLiteral("Rezept %1 mit Äpfeln und Zimt").arg(used)
                                      : QStringLiteral("Zutat %1").arg(k + i % 50))
                            .arg(link ? -1 : 0)
                            .arg(link ? used : 0)
                            .arg(link ? QString() : QStringLiteral("fein gehackt")));
        }
    }
    tx.Commit();
    db->Close();
}

// Exports every recipe of the open work database into one file: CompleteInit first, then the
// recipes in id order, then MediaClose, whose result decides about success.
bool exportAll(qint32 mode, const QString &file)
{
    clsRecipeExport e;
    if (!e.CompleteInit(mode, nullptr, file, false)) {
        std::fprintf(stderr, "export: %s\n", qPrintable(e.LastError()));
        return false;
    }
    for (int i = 1; i <= collectionSize; ++i) {
        // The result for a single recipe is not looked at here. One that is left out shows later,
        // when main compares the imported number with the collection size.
        bool ok = false;
        e.ExportRecipe(i, 1 + i % 8, ok);
    }
    return e.MediaClose();
}

struct Imported {
    ImportRunResult result;
    qint64 links = 0;
    double seconds = 0;
};

// Each file gets a database of its own, so the counts of the two formats do not mix. Creating it
// happens before the timer starts and is not part of the time.
Imported importInto(const QString &dbPath, const QString &file)
{
    Imported out;
    auto db = bench::CreateWorkDatabase(dbPath, true);
    QElapsedTimer timer;
    timer.start();
    {
        // Each object is built on the ones before it: session on lookup, saver on session, run on
        // session and the saver's hooks. The order of declaration therefore matters, and the block
        // ends them all before the time is taken and the links are counted.
        DatabaseImportLookup lookup(*db);
        ImportSession session(lookup);
        session.AutoImport = true;
        ImportSaver saver(session, *db, {});
        ImportRun run(session, *db, SavingHooks(saver));
        out.result = run.Run({file});
    }
    out.seconds = double(timer.elapsed()) / 1000;
    // Counts lines with ZutRezept other than 0, the mark that makeCollection sets to -1 on link
    // lines. For a full return the number would equal the links generated.
    auto rs = db->OpenRecordset(
        QStringLiteral("SELECT COUNT(*) FROM T_REZ_ZUTAT WHERE ZutRezept<>0"), dao::dbOpenSnapshot);
    out.links = rs->Fields(0).Value().toLongLong();
    db->Close();
    return out;
}

void print(const char *format, const Imported &i)
{
    std::printf("%s: stored %d, skipped %d, failed %d, recipe links %lld, %.1f s\n", format,
        i.result.Imported, i.result.Skipped, i.result.Failed, static_cast<long long>(i.links),
        i.seconds);
    // At most five messages are shown, so an import with thousands of them does not bury the
    // figures.
    for (qsizetype k = 0; k < std::min<qsizetype>(i.result.Messages.size(), 5); ++k)
        std::printf("  %s\n", qPrintable(i.result.Messages[k]));
}

} // namespace

int main(int argc, char *argv[])
{
    Clock::SettleTimeZone();
    QCoreApplication app(argc, argv);
    if (argc > 1)
        collectionSize = std::max(2, atoi(argv[1]));
    QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::fprintf(stderr, "kept in %s\n", qPrintable(dir.path()));
    }
    bench::UseBenchFolders(dir);
    bench::QuietAnswerer quiet;
    interaction::setAnswerer(&quiet);
    appContext().VersionText = QStringLiteral("v2.10.134");

    QElapsedTimer timer;
    timer.start();
    const QString path = dir.filePath(QStringLiteral("collection.db"));
    makeCollection(path);
    std::printf("generated %d recipes in %.1f s\n", collectionSize, timer.elapsed() / 1000.0);
    // exportAll names no database, so the collection has to be the open work database before it
    // runs. The path is stored as the setting first, then the database is opened and checked.
    SaveSetting(QString(), QStringLiteral("Database"), path, true);
    database::OpenWorkDatabase();
    if (!database::WorkDatabase()) {
        std::fprintf(stderr, "work database not opened\n");
        return 1;
    }
    const QString mm = dir.filePath(QStringLiteral("collection.mm"));
    const QString cml = dir.filePath(QStringLiteral("collection.cml"));
    timer.restart();
    // Mode 1 writes the Meal-Master file and mode 61 the CookML file. If the first export fails,
    // the second is not tried.
    if (!exportAll(1, mm) || !exportAll(61, cml))
        return 1;
    std::printf("exported both in %.1f s\n", timer.elapsed() / 1000.0);
    // The collection is closed before the imports, which open databases of their own.
    database::CloseWorkDatabase();

    const Imported fromMm = importInto(dir.filePath(QStringLiteral("from-mm.db")), mm);
    print("Meal-Master", fromMm);
    const Imported fromCml = importInto(dir.filePath(QStringLiteral("from-cml.db")), cml);
    print("CookML", fromCml);
    std::printf("mm-roundtrip-recipes %d\n", fromMm.result.Imported);
    std::printf("cml-roundtrip-recipes %d\n", fromCml.result.Imported);
    std::printf("cml-roundtrip-links %lld\n", static_cast<long long>(fromCml.links));
    // Both imports must have stored the full collection; two equal but smaller numbers count as
    // "no". The answer is also the exit code. The number of links is printed but has no part in
    // it.
    const bool same = fromMm.result.Imported == fromCml.result.Imported
        && fromCml.result.Imported == collectionSize;
    std::printf("roundtrip-same-count %s\n", same ? "yes" : "no");
    return same ? 0 : 1;
}
