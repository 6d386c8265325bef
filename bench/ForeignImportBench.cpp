// The import of a CalcMenu collection: 5,000 generated recipes with 12 lines each (units,
// wastage, a heading, 40 categories, a note with "BEMERKUNG") into a work database that holds
// 1,000 recipes already. Prints every round and the best rate:
// foreign-import-recipes-per-second <n>.
#include "BenchSupport.h"
#include "database/SchemaBuilder.h"
#include "exchange/TransferRun.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Transaction.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClUnit.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

// The recipe codes run from 1 to this number and share the primary key of LISTE with the
// ingredient items, which start at 100000, so it has to stay below that.
constexpr int kRecipes = 5000;
constexpr int kLines = 12;
constexpr int kRounds = 3;

// CalcMenu's tables (DDL past the Jet layer, which takes none).
void makeTables(const QString &file)
{
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open(QFile::encodeName(file).constData(), &db), db);
    // One call runs all the statements in turn. The index lets the lines of one recipe be found by
    // Firstcode without a scan of all 60,000 rows.
    bench::check(sqlite3_exec(db,
                     "CREATE TABLE LISTE (Code INTEGER PRIMARY KEY, Type INTEGER, Name TEXT, "
                     "PortionValeur REAL, PortionUnit INTEGER, CATEGORY INTEGER, Note TEXT);"
                     "CREATE TABLE DETAILS (Firstcode INTEGER, SecondCode INTEGER, Position "
                     "INTEGER, Type INTEGER, Quantity REAL, UnitAff INTEGER, Wastage REAL, "
                     "IsRecipe INTEGER);"
                     "CREATE INDEX DetailsFirst ON DETAILS (Firstcode);"
                     "CREATE TABLE CATEGORY (Code INTEGER, Name TEXT);"
                     "CREATE TABLE UNIT (Code INTEGER, UnitName TEXT, UnitShort TEXT, Type "
                     "INTEGER);",
                     nullptr, nullptr, nullptr),
        db);
    // Closed here because makeSource fills the tables through a separate connection of the dao
    // layer.
    sqlite3_close(db);
}

void makeSource(dao::Database &db)
{
    // One transaction spans all 65,346 inserts (6 units, 40 categories, 300 items, 5,000 recipes,
    // 60,000 lines). Without it SQLite would commit each insert by itself, which takes far longer.
    dao::Transaction t(db);
    const char *units[] = {"gramme_Gramm", "kilogramme_Kilogramm", "litre_Liter", "fois_Mal",
        "paquet_Packet", "pièce_Stück"};
    // The codes 1 to 6 are what the recipe lines refer to with 1 + n % 6, so a change in the
    // number of units has to be made there too.
    for (int u = 0; u < 6; ++u)
        db.Execute(QStringLiteral("INSERT INTO UNIT VALUES (%1,'%2','x_x',1)")
                       .arg(u + 1)
                       .arg(QString::fromUtf8(units[u])),
            dao::dbFailOnError);
    for (int c = 1; c <= 40; ++c)
        db.Execute(QStringLiteral("INSERT INTO CATEGORY VALUES (%1,'Kategorie %1')").arg(c),
            dao::dbFailOnError);
    // Ingredient items 100000.., recipes 1..
    for (int i = 0; i < 300; ++i)
        db.Execute(QStringLiteral("INSERT INTO LISTE VALUES (%1,%2,'Zutat %3_ingrédient',1,1,0,'')")
                       .arg(100000 + i)
                       .arg(i == 0 ? 8300 : 1200)
                       .arg(i),
            dao::dbFailOnError);
    for (int r = 1; r <= kRecipes; ++r) {
        // The first arg fills all three places marked %1. Recipe 6, for example, gets 2.5 portions
        // (divisible by 3), portion unit 1 (even) and category 1 + 6 % 40 = 7; recipe 40 wraps
        // round to category 1.
        db.Execute(QStringLiteral("INSERT INTO LISTE VALUES (%1,2300,'Rezept %1_recette %1',%2,%3,"
                                  "%4,'Alles vorbereiten.\r\n- Zwiebeln hacken\r\n- Anbraten\r\n"
                                  "BEMERKUNG\r\nHeiß servieren.')")
                       .arg(r)
                       .arg(r % 3 == 0 ? QStringLiteral("2.5") : QStringLiteral("4"))
                       .arg(r % 2 == 0 ? 1 : 5)
                       .arg(1 + r % 40),
            dao::dbFailOnError);
        for (int n = 1; n <= kLines; ++n)
            db.Execute(QStringLiteral("INSERT INTO DETAILS VALUES (%1,%2,%3,%4,0.125,%5,%6,%7)")
                           .arg(r)
                           .arg(n == 1 ? 100000 : 100000 + (r * 7 + n) % 299 + 1)
                           .arg(n)
                           .arg(n == 1 ? 8300 : 1200)
                           .arg(1 + n % 6)
                           .arg(n % 4 == 0 ? 10 : 0)
                           .arg(n % 4 == 0 ? 1 : 0),
                dao::dbFailOnError);
    }
    t.Commit();
}

void makeTarget(dao::Database &db)
{
    // The schema comes first, as the rows added after it need its tables.
    database::CreateWorkSchema(db);
    bench::AddBaseRows(db);
    bench::AddPlainCategories(db);
    dao::Transaction t(db);
    // The existing recipes share one date and time in Fingerprint1; the id passed for Fingerprint2
    // is what tells them apart.
    for (int id = 1; id <= 1000; ++id)
        db.Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezMenuCard,RezYield,"
                                  "FlagDeleted,Template,Generic,Fingerprint1,Fingerprint2) VALUES "
                                  "(%1,'Vorhanden %1','Vorhanden %1',4,0,0,0,%2,%3)")
                       .arg(id)
                       .arg(ClFingerprint::PackFingerprint1(QDate(2020, 1, 1), QTime(12, 0)))
                       .arg(ClFingerprint::PackFingerprint2(7, id)),
            dao::dbFailOnError);
    t.Commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    bench::UseBenchFolders(dir);
    bench::QuietAnswerer quiet;
    interaction::setAnswerer(&quiet);
    const QString sourcePath = dir.filePath(QStringLiteral("calcmenu.db"));
    {
        makeTables(sourcePath);
        auto db = dao::OpenDatabase(sourcePath);
        makeSource(*db);
    }
    double best = 0;
    for (int round = 1; round <= kRounds; ++round) {
        // A new target for each round, so that every round starts from the same 1,000 recipes and
        // not from what the round before imported.
        const QString targetPath = dir.filePath(QStringLiteral("ziel%1.db").arg(round));
        {
            auto db = dao::CreateDatabase(targetPath);
            makeTarget(*db);
        }
        auto source = dao::OpenDatabase(sourcePath);
        auto target = dao::OpenDatabase(targetPath);
        auto units = std::make_unique<ClUnit>();
        units->SetDB(*target);
        SetGlobalUnits(std::move(units));
        // Type 2300 selects the recipes and leaves out the 300 ingredient items, which lie in the
        // same table.
        auto rows = source->OpenRecordset(QStringLiteral("SELECT * FROM LISTE WHERE Type=2300"),
            dao::dbOpenSnapshot, dao::dbReadOnly);
        exchange::TransferRun run(*source, *target);
        // The run gets a plain pointer while rows keeps ownership. Rows is declared before run and
        // so is destroyed after it.
        run.OrgSet = rows.get();
        QElapsedTimer timer;
        // Started after the databases, units and recordset are ready, so the time covers the
        // import and not the set-up.
        timer.start();
        exchange::TransferParameters p;
        p.Modus = 1;
        p.DupeModus = 1;
        p.KochbuchID = 1;
        const auto result = run.Start(p);
        // At least 1 ms, so the division below cannot be by zero. With 2,500 ms the rate is 5,000
        // * 1000 / 2,500 = 2,000 recipes per second.
        const qint64 ms = qMax<qint64>(1, timer.elapsed());
        const double rate = kRecipes * 1000.0 / double(ms);
        std::printf("round %d ms %lld written %lld rate %.0f%s\n", round,
            static_cast<long long>(ms), static_cast<long long>(result.WrittenRecipes.size()), rate,
            result.Error.isEmpty() ? "" : qPrintable(QStringLiteral(" error: ") + result.Error));
        best = std::max(best, rate);
        // The global units were set up on this round's target, which goes away at the end of the
        // loop body, so they are dropped first.
        SetGlobalUnits(nullptr);
    }
    std::printf("foreign-import-recipes-per-second %.0f\n", best);
    // The registered answerer is a local of main; the pointer must not outlast it.
    interaction::setAnswerer(nullptr);
    return 0;
}
