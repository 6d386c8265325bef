// Times the link check that runs before marked recipes are deleted, on a generated collection
// (100,000 recipes by default) with 20,000 recipe-as-ingredient links and 200 menus of four
// courses, and prints
//   delete-check-import-ms <n>  the last 5,000 recipes marked (an import going again)
//   delete-check-all-ms <n>     every recipe marked
// and, in brackets, what each check kept back with a checksum of its three lists, so runs before
// and after a change can be compared for the same result.
// Usage: delete_check_bench [recipes] (the links and menus grow and shrink with it).
#include "BenchSupport.h"
#include "common/IdLists.h"
#include "common/Settings.h"
#include "database/WorkDatabase.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"
#include "shell/RecipeActions.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <random>
#include <sqlite3.h>

namespace {

int recipeCount = 100000;

int scaled(int perHundredThousand)
{
    return std::max(1, int(qint64(perHundredThousand) * recipeCount / 100000));
}

// Three food lines per recipe (food ids as the food table has them), then the links: most among
// the older recipes, some inside the import (sauces and doughs of its own), some from older
// recipes to imported ones (those hold the import back) and some the other way; menus take
// their courses from the whole collection.
void fill(const QString &path, int importStart)
{
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open(path.toUtf8().constData(), &db), db);
    dao::RegisterJetFunctions(db);
    std::mt19937 rnd(20261217);
    auto between = [&](int low, int high) { return low + int(rnd() % unsigned(high - low + 1)); };
    bench::check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    {
        bench::Insert recipe(db,
            "INSERT INTO T_REZ_KOPF (ID,RezTitle,FlagDeleted,Template,RezParent) "
            "VALUES (?,?,0,0,0)");
        bench::Insert line(
            db, "INSERT INTO T_REZ_ZUTAT (ID,No,ZutText,ZutRezept,ZutBLSID) VALUES (?,?,?,?,?)");
        bench::Insert course(
            db, "INSERT INTO T_MENU_GANG (MenuID,GangNr,RezID,WeinID) VALUES (?,?,?,0)");
        for (int id = 1; id <= recipeCount; ++id) {
            recipe.num(1, id).text(2, QStringLiteral("Rezept %1").arg(id)).run();
            for (int no = 1; no <= 3; ++no)
                line.num(1, id)
                    .num(2, no)
                    .text(3, QStringLiteral("Zutat %1").arg(no))
                    .num(4, 0)
                    .num(5, between(1, 15000))
                    .run();
        }
        const int last = recipeCount;
        const struct {
            int count, userLow, userHigh, usedLow, usedHigh;
        } links[] = {
            {scaled(10000), 1, importStart - 1, 1, importStart - 1},
            {scaled(5000), importStart, last, importStart, last},
            {scaled(3000), 1, importStart - 1, importStart, last},
            {scaled(2000), importStart, last, 1, importStart - 1},
        };
        int no = 10;
        for (const auto &l : links)
            for (int i = 0; i < l.count; ++i)
                line.num(1, between(l.userLow, l.userHigh))
                    .num(2, no++)
                    .text(3, QStringLiteral("Grundrezept"))
                    .num(4, -1)
                    .num(5, between(l.usedLow, l.usedHigh))
                    .run();
        for (int menu = 1; menu <= std::max(1, scaled(200)); ++menu)
            for (int gang = 1; gang <= 4; ++gang)
                course.num(1, menu).num(2, gang).num(3, between(1, last)).run();
    }
    bench::check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

void timeCheck(dao::Database &db, const char *name, const QList<qint32> &ids)
{
    QElapsedTimer timer;
    timer.start();
    const shell::DeletionPlan plan = shell::PlanDeletion(db, ids);
    const qint64 ms = timer.elapsed();
    QCryptographicHash sum(QCryptographicHash::Sha1);
    for (const QString &list : {plan.usedBy, plan.inMenus, plan.deletable}) {
        sum.addData(list.toUtf8());
        sum.addData("|");
    }
    std::printf("%s %lld\n", name, static_cast<long long>(ms));
    std::printf("(kept back %d, users %d, in menus %d, deletable %d, lists %s)\n", plan.blocked,
        CountTokens(plan.usedBy), CountTokens(plan.inMenus), CountTokens(plan.deletable),
        sum.result().toHex().left(12).constData());
}

} // namespace

int main(int argc, char *argv[])
{
    Clock::SettleTimeZone();
    QCoreApplication app(argc, argv);
    if (argc > 1)
        recipeCount = std::max(100, atoi(argv[1]));
    const int importStart = recipeCount - scaled(5000) + 1;
    QTemporaryDir dir;
    bench::UseBenchFolders(dir);
    const QString path = dir.filePath(QStringLiteral("links.db"));
    {
        auto db = bench::CreateWorkDatabase(path, true);
        db->Close();
    }
    fill(path, importStart);
    SaveSetting(QString(), QStringLiteral("Database"), path, true);
    database::OpenWorkDatabase();
    dao::Database *db = database::WorkDatabase();
    if (!db) {
        std::fprintf(stderr, "work database not opened\n");
        return 1;
    }
    QList<qint32> imported;
    QList<qint32> all;
    for (int id = 1; id <= recipeCount; ++id) {
        all.append(id);
        if (id >= importStart)
            imported.append(id);
    }
    timeCheck(*db, "delete-check-import-ms", imported);
    timeCheck(*db, "delete-check-all-ms", all);
    database::CloseWorkDatabase();
    return 0;
}
