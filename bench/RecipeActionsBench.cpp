// Times two bulk actions on 10,000 marked recipes of a generated work database and prints
// "bulk-category-10k-ms <n>" (add a category) and "delete-10k-ms <n>" (move them into the
// recycle bin, with both link checks). A few recipes use others as ingredients and a few are
// menu courses, so the checks have something to find.
#include "BenchSupport.h"
#include "common/IdLists.h"
#include "common/Settings.h"
#include "database/WorkDatabase.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"
#include "recipes/RecipeHelpers.h"
#include "shell/RecipeActions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Fills a new database through plain SQLite, opens it as the work database and runs the two bulk
// actions on the same ID list, one after the other. The IDs 1 to recipeCount tie the parts
// together: fill assigns them and main passes the same range to AddCategory and PlanDeletion.
// Deletion takes two steps, since the plan decides which recipes DeleteRecipesAtOnce receives. The
// count can be changed by the first argument.
int recipeCount = 10000;

// The tables must already exist, and no other handle should be writing to the file meanwhile. All
// rows go into one transaction, which spares SQLite a commit for each insert.
void fill(const QString &path)
{
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open(path.toUtf8().constData(), &db), db);
    // SQLite keeps custom functions per connection, so this handle needs its own registration.
    dao::RegisterJetFunctions(db);
    bench::check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    {
        // The four inserts live in an inner block and are gone before the COMMIT and the close.
        // sqlite3_close refuses to close a connection that still has prepared statements.
        bench::Insert recipe(db,
            "INSERT INTO T_REZ_KOPF (ID,RezTitle,FlagDeleted,Template,RezParent) "
            "VALUES (?,?,0,0,0)");
        bench::Insert line(
            db, "INSERT INTO T_REZ_ZUTAT (ID,No,ZutText,ZutRezept,ZutBLSID) VALUES (?,?,?,?,?)");
        bench::Insert category(
            db, "INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary,No) VALUES (?,?,-1,1)");
        bench::Insert course(
            db, "INSERT INTO T_MENU_GANG (MenuID,GangNr,RezID,WeinID) VALUES (?,1,?,0)");
        for (int id = 1; id <= recipeCount; ++id) {
            recipe.num(1, id).text(2, QStringLiteral("Rezept %1").arg(id)).run();
            for (int no = 1; no <= 8; ++no)
                line.num(1, id)
                    .num(2, no)
                    .text(3, QStringLiteral("Zutat %1").arg(no))
                    .num(4, 0)
                    .num(5, no)
                    .run();
            // Only even IDs get a category, so id % 20 is even and the result is an odd number
            // from 1 to 19: recipe 38 gets 19. Category 21, which main adds later, is not used
            // here.
            if (id % 2 == 0)
                category.num(1, id).num(2, 1 + id % 20).run();
            // Every 100th recipe uses the one before it; every 250th is a menu course.
            if (id % 100 == 0)
                line.num(1, id)
                    .num(2, 9)
                    .text(3, QStringLiteral("Grundrezept"))
                    .num(4, -1)
                    .num(5, id - 1)
                    .run();
            // With 10,000 recipes this makes 40 courses. The recipe's own ID also serves as the
            // menu ID, so recipe 250 is a course of menu 250.
            if (id % 250 == 0)
                course.num(1, id).num(2, id).run();
        }
    }
    bench::check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char *argv[])
{
    Clock::SettleTimeZone();
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and the lower bound turns that into 1.
    if (argc > 1)
        recipeCount = std::max(1, atoi(argv[1]));
    QTemporaryDir dir;
    bench::UseBenchFolders(dir);
    const QString path = dir.filePath(QStringLiteral("bulk.db"));
    {
        auto db = bench::CreateWorkDatabase(path, true);
        db->Close();
    }
    fill(path);
    SaveSetting(QString(), QStringLiteral("Database"), path, true);
    database::OpenWorkDatabase();
    dao::Database *db = database::WorkDatabase();
    if (!db) {
        std::fprintf(stderr, "work database not opened\n");
        return 1;
    }
    QList<qint32> ids;
    for (int id = 1; id <= recipeCount; ++id)
        ids.append(id);

    QElapsedTimer timer;
    timer.start();
    const shell::BulkResult added = shell::AddCategory(*db, ids, 21);
    const qint64 categoryMs = timer.elapsed();
    // A partial result ends the run as well, because a time for fewer recipes would not be
    // comparable.
    if (!added.ok || added.count != recipeCount) {
        std::fprintf(
            stderr, "category: %d of %d, %s\n", added.count, recipeCount, qPrintable(added.error));
        return 1;
    }
    std::printf("bulk-category-10k-ms %lld\n", static_cast<long long>(categoryMs));

    timer.restart();
    const shell::DeletionPlan plan = shell::PlanDeletion(*db, ids);
    const qint64 checkMs = timer.elapsed();
    // Only the recipes the plan released are passed on, so those kept back stay untouched.
    const bool deleted = shell::DeleteRecipesAtOnce(*db, plan.deletable, true);
    // The timer was not restarted after the checks, so this includes them: 300 ms of checks and
    // 600 ms of deleting print as 900.
    const qint64 deleteMs = timer.elapsed();
    if (!deleted) {
        std::fprintf(stderr, "delete failed\n");
        return 1;
    }
    std::printf("delete-10k-ms %lld\n", static_cast<long long>(deleteMs));
    std::printf("(link checks %lld ms; kept back for links: %d)\n", static_cast<long long>(checkMs),
        CountTokens(plan.inMenus));
    database::CloseWorkDatabase();
    return 0;
}
