// The menu tree on a generated database of 2,000 menus in 40 folders and 520 weekly plans (ten
// years of 52): prints "menu-tree-fill-ms <n>" (the roots and folders, then one folder of 200
// menus and one year of 52 plans opened in the tree widget) and "menu-manager-click-ms <n>" (a
// click on a 12-course menu in the menu manager), each the best of the rounds; every round is
// printed too.
#include "BenchSupport.h"
#include "common/ui/FillSinkWidgets.h"
#include "database/SchemaBuilder.h"
#include "menus/ClMenu.h"
#include "menus/MenuTreeNodeKey.h"
#include "menus/ui/FrmMenuManagement.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"
#include "weeklyplan/clsWPLevel.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kFolders = 40;
constexpr int kMenus = 2000;
// Also the lower bound main checks after filling, so it has to agree with what generate puts into
// folder 1.
constexpr int kBigFolderMenus = 200;
constexpr int kRecipes = 500;
constexpr int kRounds = 5;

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
        bench::Insert folder(db, "INSERT INTO T_MENU_TREE (ID,Parent,Beschreibung) VALUES (?,?,?)");
        // Folders 1 to 10 are at the top, the others below them: 11 goes under 1, 20 under 10, 21
        // under 1 again, so each top folder has three.
        for (int id = 1; id <= kFolders; ++id)
            folder.num(1, id)
                .num(2, id <= 10 ? 0 : (id - 1) % 10 + 1)
                .text(3, QStringLiteral("Ordner %1").arg(id))
                .run();
        bench::Insert head(db,
            "INSERT INTO T_MENU_KOPF (MenuID,MenuTitle,MenuTree,MenuDatum,MenuHerkunft,"
            "MenuZeitVorher,MenuYield) VALUES (?,?,?,?,?,?,?)");
        bench::Insert course(db,
            "INSERT INTO T_MENU_GANG (MenuID,GangNr,RezID,Yield,TitelAlternativ,WPDay,WPLevel) "
            "VALUES (?,?,?,4,?,?,?)");
        // A Monday; the weekly plans step from it by seven days and so all start on Mondays.
        const QDate base(2010, 1, 4);
        // After the first 200, the remainder by 39 plus 2 gives folders 2 to 40: menu 201 goes
        // into folder 8. That makes 46 or 47 menus in each.
        for (int id = 1; id <= kMenus; ++id) {
            // Folder 1 holds 200 menus; the others share the rest.
            const int tree = id <= kBigFolderMenus ? 1 : 2 + id % (kFolders - 1);
            head.num(1, id)
                .text(2, QStringLiteral("Menü %1").arg(id))
                .num(3, tree)
                .text(4, base.addDays(id).toString(Qt::ISODate) + QStringLiteral(" 00:00:00"))
                .num(5, 0)
                .text(6, QStringLiteral("1899-12-30 00:00:00"))
                .num(7, 6)
                .run();
            // Twelve recipes in a row by id, starting again at 1 after 500: menu 1 has 14 to 25.
            for (int k = 1; k <= 12; ++k)
                course.num(1, id)
                    .num(2, k)
                    .num(3, (id * 12 + k) % kRecipes + 1)
                    .text(4, QStringLiteral("Gang %1").arg(k))
                    .num(5, 0)
                    .num(6, 0)
                    .run();
        }
        // Plans follow the menus in the same table with ids 2001 to 2520 and are told apart by
        // their folder value. They get no courses, and MenuHerkunft alternates between 0 and 1.
        // The last plan starts on 16 December 2019.
        for (int p = 0; p < 520; ++p) {
            const int id = kMenus + 1 + p;
            head.num(1, id)
                .text(2, QStringLiteral("WP"))
                .num(3, ClMenu::kWeeklyPlanFolder)
                .text(4, base.addDays(7 * p).toString(Qt::ISODate) + QStringLiteral(" 00:00:00"))
                .num(5, p % 2)
                .text(6, QStringLiteral("2009-12-01 00:00:00"))
                .num(7, 7)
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
    DefaultWPLevels().SetDB(db.get());
    DefaultWPLevels().setWPMode(false);
    DefaultWPLevels().InitDefaultWP(QString());

    qint64 bestFill = -1;
    for (int round = 1; round <= kRounds; ++round) {
        // The widget is never shown, so painting has no part in the time, and each round starts
        // with an empty tree.
        QTreeWidget widget;
        fill::TreeWidgetSink tree(&widget);
        QElapsedTimer timer;
        timer.start();
        ClMenu menu;
        menu.SetDB(*db);
        // Comes first: it lays out the roots and folders under which the next two calls fill
        // folder 1 and the year 2012.
        menu.FillMenuLevel(tree, false);
        menu.RefreshMenuList(tree, menus::FolderNodeKey(1));
        menu.RefreshWPList(tree, menus::YearNodeKey(2012), true, false);
        const qint64 ms = timer.elapsed();
        // Lower bounds rather than exact counts: folder 1 also has three subfolders, and 2012 has
        // 53 Mondays. Missing rows would otherwise show up as a good time.
        if (tree.childCount(menus::FolderNodeKey(1)) < kBigFolderMenus
            || tree.childCount(menus::YearNodeKey(2012)) < 52) {
            std::fprintf(stderr, "tree incomplete\n");
            return 1;
        }
        std::printf("round %d fill %lld ms\n", round, static_cast<long long>(ms));
        bestFill = bestFill < 0 ? ms : std::min(bestFill, ms);
    }
    std::printf("menu-tree-fill-ms %lld\n", static_cast<long long>(bestFill));

    // Declared after db, so it is destroyed before the database. The load and click handlers are
    // called directly, without showing the window or sending mouse events.
    menus::ui::FrmMenuManagement window(nullptr, db.get());
    window.Form_Load();
    window.lbMenu_NodeClick(menus::FolderNodeKey(1));
    qint64 bestClick = -1;
    for (int round = 1; round <= kRounds; ++round) {
        // Goes back to the folder outside the timing, so that each timed click comes from the
        // folder and not from the previous menu.
        window.lbMenu_NodeClick(menus::FolderNodeKey(1));
        QElapsedTimer timer;
        timer.start();
        // Menus 101 to 105, a different one each round; they all lie in folder 1, whose node was
        // clicked just before.
        window.lbMenu_NodeClick(menus::MenuNodeKey(100 + round));
        const qint64 ms = timer.elapsed();
        std::printf("round %d click %lld ms\n", round, static_cast<long long>(ms));
        bestClick = bestClick < 0 ? ms : std::min(bestClick, ms);
    }
    std::printf("menu-manager-click-ms %lld\n", static_cast<long long>(bestClick));
    return 0;
}
