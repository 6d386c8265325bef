// The transfer engine on a collection: 10,000 recipes with 8 ingredient lines, 3 categories, a
// cookbook and a literature source each, into a target that already holds half of them (the
// same fingerprints, so those are left alone). Prints every round and the best rate:
// transfer-recipes-per-second <n>.
#include "BenchSupport.h"
#include "database/SchemaBuilder.h"
#include "exchange/TransferRun.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Transaction.h"
#include "platform/interaction/Interaction.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kRecipes = 10000;
constexpr int kRounds = 3;

// Inserts the ids from..to, both ends included. All values derive from the id alone, so the same
// id gives the same row and the same fingerprints in the source and in every target; the overlap
// between the two rests on that.
void addRecipes(dao::Database &db, int from, int to)
{
    // One transaction spans the whole range. Each recipe takes 14 inserts, so the source alone
    // needs 140,000, and committing each one separately would make the set-up very slow.
    dao::Transaction t(db);
    for (int id = from; id <= to; ++id) {
        // Fingerprint1 is the same for every recipe; only the id packed into Fingerprint2 tells
        // them apart. The source number 1 + id % 10 stays within the ten literature rows of
        // addBase: id 9 gives 10, id 10 gives 1.
        db.Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezMenuCard,RezYield,"
                                  "RezYieldEinh,RezQuelleID,RezQuellePage,FlagDeleted,Template,"
                                  "Generic,RezParent,Fingerprint1,Fingerprint2) VALUES "
                                  "(%1,'Rezept %1','Rezept %1',4,1,%2,'12',0,0,0,0,%3,%4)")
                       .arg(id)
                       .arg(1 + id % 10)
                       .arg(ClFingerprint::PackFingerprint1(QDate(2020, 1, 1), QTime(12, 0)))
                       .arg(ClFingerprint::PackFingerprint2(7, id)),
            dao::dbFailOnError);
        for (int no = 1; no <= 8; ++no)
            db.Execute(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,No,ZutTrenner,ZutAnz,ZutEinh,"
                                      "ZutText,ZutRezept,ZutBLSID) VALUES "
                                      "(%1,%2,0,%3,%4,'Zutat %2',0,0)")
                           .arg(id)
                           .arg(no)
                           .arg(no * 10)
                           .arg(1 + no % 5),
                dao::dbFailOnError);
        // The offsets 0, 7 and 14 stay different modulo 20, so a recipe never gets the same
        // category twice: id 1 gets 2, 9 and 16. Only the first is marked primary, with -1 as the
        // true value.
        for (int c = 0; c < 3; ++c)
            db.Execute(QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary,No) VALUES "
                                      "(%1,%2,%3,%4)")
                           .arg(id)
                           .arg(1 + (id + c * 7) % 20)
                           .arg(c == 0 ? -1 : 0)
                           .arg(c + 1),
                dao::dbFailOnError);
        db.Execute(QStringLiteral("INSERT INTO T_REZ_KOCHBUCH (RezID,BuchID) VALUES (%1,%2)")
                       .arg(id)
                       .arg(1 + id % 5),
            dao::dbFailOnError);
        db.Execute(QStringLiteral("INSERT INTO T_REZ_ANWEIS (ID,No,AnwText) VALUES "
                                  "(%1,0,'Alles verrühren und backen.')")
                       .arg(id),
            dao::dbFailOnError);
    }
    // Reached only when the whole range has been inserted.
    t.Commit();
}

// Runs on the source and on every target, so the ids that addRecipes refers to, cookbooks 1 to 5
// and literature 1 to 10, mean the same on both sides. Change these ranges together with the
// modulo expressions there.
void addBase(dao::Database &db)
{
    bench::AddBaseRows(db);
    bench::AddPlainCategories(db);
    for (int b = 1; b <= 5; ++b)
        db.Execute(
            QStringLiteral("INSERT INTO T_BUCH (ID,BuchTitel) VALUES (%1,'Buch %1')").arg(b));
    for (int q = 1; q <= 10; ++q)
        db.Execute(
            QStringLiteral("INSERT INTO T_LITERATUR (QuelleID,Title,Jahrgang,AutorID,VerlagID,"
                           "Rating,Fingerprint1,Fingerprint2) VALUES (%1,'Quelle %1',2000,0,"
                           "0,0,%2,%3)")
                .arg(q)
                .arg(ClFingerprint::PackFingerprint1(QDate(2020, 1, 1), QTime(12, 0)))
                .arg(ClFingerprint::PackFingerprint2(8, q)));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    bench::UseBenchFolders(dir);
    bench::QuietAnswerer quiet;
    // The registered pointer refers to a local object, so it is taken back before main returns.
    interaction::setAnswerer(&quiet);
    const QString sourcePath = dir.filePath(QStringLiteral("quelle.db"));
    {
        // The source is built once and only read by the rounds. The block drops this handle before
        // the file is opened again below.
        auto db = dao::CreateDatabase(sourcePath);
        database::CreateWorkSchema(*db);
        addBase(*db);
        addRecipes(*db, 1, kRecipes);
    }
    double best = 0;
    for (int round = 1; round <= kRounds; ++round) {
        // Every round needs a fresh target: the run writes into it, and a reused one would already
        // hold the recipes that are to be transferred.
        const QString targetPath = dir.filePath(QStringLiteral("ziel%1.db").arg(round));
        {
            auto db = dao::CreateDatabase(targetPath);
            database::CreateWorkSchema(*db);
            addBase(*db);
            // Ids 1 to 5,000 are already there, which leaves 5,001 to 10,000 as the new ones.
            addRecipes(*db, 1, kRecipes / 2);
        }
        auto source = dao::OpenDatabase(sourcePath);
        auto target = dao::OpenDatabase(targetPath);
        auto rows = source->OpenRecordset(
            QStringLiteral("SELECT * FROM T_REZ_KOPF"), dao::dbOpenSnapshot, dao::dbReadOnly);
        exchange::TransferRun run(*source, *target);
        // The run gets a bare pointer, so the recordset must outlive it; rows is declared before
        // run and is therefore destroyed after it.
        run.OrgSet = rows.get();
        QElapsedTimer timer;
        timer.start();
        exchange::TransferParameters p;
        p.ShowResult = true;
        const auto result = run.Start(p);
        // At least 1 ms, so that the division below can't be by zero.
        const qint64 ms = qMax<qint64>(1, timer.elapsed());
        // The rate counts all the recipes offered, also those left alone: 2,000 ms gives 5,000 per
        // second, although only half are new.
        const double rate = kRecipes * 1000.0 / double(ms);
        std::printf("round %d ms %lld written %lld rate %.0f%s\n", round,
            static_cast<long long>(ms), static_cast<long long>(result.WrittenRecipes.size()), rate,
            result.Error.isEmpty() ? "" : qPrintable(QStringLiteral(" error: ") + result.Error));
        best = std::max(best, rate);
    }
    std::printf("transfer-recipes-per-second %.0f\n", best);
    interaction::setAnswerer(nullptr);
    return 0;
}
