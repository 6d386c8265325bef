// The menu editor on a generated database of 100,000 recipes and 500 guest addresses: prints
// "menu-editor-open-ms <n>", the time to open and fully show a menu of 20 courses and 10
// guests (header, course grid, guest list, the choice lists), the best of the rounds; every
// round is printed too.
#include "BenchSupport.h"
#include "database/SchemaBuilder.h"
#include "menus/ClMenu.h"
#include "menus/ui/FrmMenuDetail.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"
#include "weeklyplan/clsWPLevel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRecipes = 100000;
constexpr int kAddresses = 500;
// Round n opens menu n, so this must not be less than kRounds.
constexpr int kMenus = 20;
constexpr int kRounds = 5;

// Expects the tables to exist already. Five prepared statements share one block, which ends before
// COMMIT and before sqlite3_close, as SQLite refuses to close with a statement open.
void generate(const QString &path)
{
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open(path.toUtf8().constData(), &db), db);
    dao::RegisterJetFunctions(db);
    bench::check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    {
        bench::Insert recipe(db,
            "INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYield,RezYieldEinh,RezParent,WPExclude,"
            "Template,Generic,FlagDeleted) VALUES (?,?,4,1,0,0,0,0,0)");
        for (int id = 1; id <= kRecipes; ++id)
            recipe.num(1, id).text(2, QStringLiteral("Rezept %1").arg(id)).run();
        bench::Insert address(db,
            "INSERT INTO T_ADRESSE (ID,Name,AdrType,ParentID,AliasID) "
            "VALUES (?,?,4,0,0)");
        for (int id = 1; id <= kAddresses; ++id)
            address.num(1, id).text(2, QStringLiteral("Gast%1, Vorname").arg(id)).run();
        bench::Insert head(db,
            "INSERT INTO T_MENU_KOPF (MenuID,MenuTitle,MenuTree,MenuDatum,"
            "MenuHerkunft,MenuZeitVorher,MenuYield) VALUES (?,?,0,?,0,?,8)");
        bench::Insert course(db,
            "INSERT INTO T_MENU_GANG (MenuID,GangNr,RezID,Yield,TitelAlternativ,WPDay,WPLevel) "
            "VALUES (?,?,?,4,?,0,0)");
        bench::Insert guest(
            db, "INSERT INTO T_MENU_GAST (MenuID,No,AdressID,Notiz) VALUES (?,?,?,?)");
        for (int id = 1; id <= kMenus; ++id) {
            // The id becomes the day, padded to two digits: menu 7 is dated 2020-05-07. More than
            // 31 menus would give days May does not have.
            head.num(1, id)
                .text(2, QStringLiteral("Menü %1").arg(id))
                .text(3, QStringLiteral("2020-05-%1 00:00:00").arg(id, 2, 10, QLatin1Char('0')))
                .text(4, QStringLiteral("1899-12-30 00:00:00"))
                .run();
            // Course 10 has recipe 0, so each menu holds one course without a recipe. The others
            // are spread over the table: menu 1 starts with recipe 5097, and the remainder plus
            // one keeps ids within 1 to 100,000.
            for (int k = 1; k <= 20; ++k)
                course.num(1, id)
                    .num(2, k)
                    .num(3, k == 10 ? 0 : (id * 4999 + k * 97) % kRecipes + 1)
                    .text(4, QStringLiteral("Gang %1").arg(k))
                    .run();
            // Menus share no guests: menu 1 gets addresses 12 to 21, menu 2 gets 22 to 31.
            for (int g = 1; g <= 10; ++g)
                guest.num(1, id)
                    .num(2, g)
                    .num(3, (id * 10 + g) % kAddresses + 1)
                    .text(4, QStringLiteral("Notiz %1").arg(g))
                    .run();
        }
    }
    bench::check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    bench::UseBenchFolders(dir);
    const QString path = dir.filePath(QStringLiteral("Tellaron.db"));
    {
        auto db = dao::CreateDatabase(path);
        database::CreateWorkSchema(*db);
        bench::AddBaseRows(*db);
    }
    generate(path);
    auto db = dao::OpenDatabase(path);
    // Done once outside the timing, with the database given before the defaults are set up.
    DefaultWPLevels().SetDB(db.get());
    DefaultWPLevels().setWPMode(false);
    DefaultWPLevels().InitDefaultWP(QString());

    qint64 best = -1;
    for (int round = 1; round <= kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        // Making the window belongs to the measured time. Each round takes a new window and
        // another menu, so none reopens the menu of an earlier one.
        auto *window = new menus::ui::FrmMenuDetail(nullptr, db.get());
        window->SetMenu(round);
        window->show();
        // Lets the events that show has posted run before the clock is read.
        QCoreApplication::processEvents();
        const qint64 ms = timer.elapsed();
        // The numbers match the two loops in generate and must change with them; a window that
        // filled incompletely ends the run instead of giving a time that looks good.
        if (window->Menu().CoursesCount() != 20 || window->Menu().GuestCount() != 10) {
            std::fprintf(stderr, "menu incomplete\n");
            return 1;
        }
        std::printf("round %d open %lld ms\n", round, static_cast<long long>(ms));
        best = best < 0 ? ms : std::min(best, ms);
        window->close();
        // Works off the closing here, so that it does not fall into the next round's time.
        QCoreApplication::processEvents();
    }
    std::printf("menu-editor-open-ms %lld\n", static_cast<long long>(best));
    return 0;
}
