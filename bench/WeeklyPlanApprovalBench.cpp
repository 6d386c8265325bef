// The violations tab of the plan approval window: a 7-day plan of 45 courses whose recipes
// (each in two plan categories, 45 of 20,000 recipes) are served in 200 other approved plans.
// Prints every round and "wp-approval-check-ms <n>" (the median of the rounds: the window set
// to the plan and its violations tab shown).
#include "BenchSupport.h"
#include "database/SchemaBuilder.h"
#include "menus/ClMenu.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"
#include "weeklyplan/clsWPLevel.h"
#include "weeklyplan/ui/FrmWPApprove.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRecipes = 20000;
constexpr int kCourses = 45;
constexpr int kOtherPlans = 200;
constexpr int kRounds = 9;

// The recipe of course k (0-based) of every plan.
int courseRecipe(int k)
{
    // Spreads the courses over the table: k = 0 gives recipe 1 and k = 44 gives 17,469, still
    // within kRecipes. A larger step or more courses must keep to that limit. As 397 % 12 is 1,
    // neighbouring courses also move on by one category.
    return 1 + k * 397;
}

// Fills a file whose schema must already exist. It works on SQLite directly with reusable insert
// statements and puts everything into one transaction, as 20,000 recipes, 40,000 category links
// and 9,000 other courses would be slow to commit singly.
void generate(const QString &path)
{
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open(path.toUtf8().constData(), &db), db);
    // SQL functions belong to one SQLite connection, so this directly opened one gets its own
    // registration.
    dao::RegisterJetFunctions(db);
    bench::check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    {
        // The insert objects live in an inner block that ends before COMMIT and sqlite3_close,
        // because SQLite won't close a connection that still has open statements.
        bench::Insert recipe(db,
            "INSERT INTO T_REZ_KOPF (ID,RezTitle,RezMenuCard,RezYield,RezYieldEinh,RezParent,"
            "WPExclude,Template,Generic,FlagDeleted) VALUES (?,?,'',4,1,0,0,0,0,0)");
        for (int id = 1; id <= kRecipes; ++id)
            recipe.num(1, id).text(2, QStringLiteral("Rezept %1").arg(id)).run();
        bench::Insert category(db,
            "INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,CatParent,"
            "CatWPLevel,CatWPRepeat) VALUES (?,?,1,0,0,0,?,?)");
        // Bit 0 of CatWPLevel is set in every category, with one of the bits 1 to 5 added: id 1
        // gives 3, id 5 gives 33, while 6 and 12 keep just 1. CatWPRepeat runs from 1 to 4.
        for (int id = 1; id <= 12; ++id)
            category.num(1, id)
                .text(2, QStringLiteral("Planrubrik %1").arg(id))
                .num(3, (1 << (id % 6)) | 1)
                .num(4, 1 + id % 4)
                .run();
        bench::Insert link(db, "INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary) VALUES (?,?,?)");
        for (int id = 1; id <= kRecipes; ++id) {
            link.num(1, id).num(2, 1 + id % 12).num(3, -1).run();
            // The second category lies five places further round the twelve, so it always differs
            // from the first: id 1 gets 2 and 7.
            link.num(1, id).num(2, 1 + (id + 5) % 12).num(3, 0).run();
        }
        bench::Insert head(db,
            "INSERT INTO T_MENU_KOPF (MenuID,MenuTitle,MenuTree,MenuDatum,MenuHerkunft,"
            "MenuZeitVorher,MenuYield,MenuQuelle) VALUES (?,'WP',-3,?,1,?,7,'')");
        bench::Insert course(db,
            "INSERT INTO T_MENU_GANG (MenuID,GangNr,RezID,Yield,TitelAlternativ,WeinID,WPDay,"
            "WPLevel) VALUES (?,?,?,4,?,0,?,?)");
        // Weekly plans back from the week before the plan under approval.
        const QDate start(2026, 1, 5);
        for (int p = 1; p <= kOtherPlans; ++p) {
            // Plan 1 starts on 2025-12-29 and plan 200 on 2022-03-07, so none overlaps the week
            // under approval.
            const QDate day = start.addDays(-7 * p);
            head.num(1, p)
                .text(2, day.toString(Qt::ISODate) + QStringLiteral(" 00:00:00"))
                .text(3, day.addDays(-3).toString(Qt::ISODate) + QStringLiteral(" 12:00:00"))
                .run();
            // Each plan serves all 45 recipes, but p shifts them to other courses and so to other
            // days and levels: in plan 1, course 0 takes the recipe of k = 1.
            for (int k = 0; k < kCourses; ++k)
                course.num(1, p)
                    .num(2, k + 1)
                    .num(3, courseRecipe((k + p) % kCourses))
                    .text(4, QStringLiteral("Gang %1").arg(k))
                    .num(5, 1 + k % 7)
                    .num(6, 1 + k % 6)
                    .run();
        }
    }
    bench::check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, which picks the platform plugin. A value
    // given from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    bench::UseBenchFolders(dir);
    const QString path = dir.filePath(QStringLiteral("Tellaron.db"));
    {
        // The schema is made through the dao layer, and its handle is gone before generate opens
        // the same file on its own connection.
        auto db = dao::CreateDatabase(path);
        database::CreateWorkSchema(*db);
        bench::AddBaseRows(*db);
    }
    generate(path);
    auto db = dao::OpenDatabase(path);
    // The default levels are one shared object that is handed a bare pointer to the database,
    // which therefore has to stay open while plans and windows use them.
    DefaultWPLevels().SetDB(db.get());
    DefaultWPLevels().setWPMode(false);
    DefaultWPLevels().InitDefaultWP(QString());

    qint32 planId = 0;
    {
        ClMenu plan;
        plan.SetDB(*db);
        plan.CreateNewWP(QDateTime(QDate(2026, 1, 5), QTime(0, 0)));
        plan.setWPDayCount(7);
        for (int k = 0; k < kCourses; ++k) {
            // CourseAdd returns the index that the day and level setters need. As 7 and 6 share no
            // factor, the first 42 courses fill each cell of day and level once; the last three
            // share the cells of the first three.
            const qint32 c = plan.CourseAdd(courseRecipe(k), false, QString());
            plan.setWPDay(c, 1 + k % 7);
            plan.setWPLevel(c, 1 + k % 6);
        }
        if (!plan.Save()) {
            std::fprintf(stderr, "plan not saved: %s\n", qPrintable(plan.LastErrorText()));
            return 1;
        }
        planId = plan.id();
    }

    std::vector<double> rounds;
    int listed = 0;
    for (int round = 0; round < kRounds; ++round) {
        ClMenu plan;
        plan.SetDB(*db);
        if (!plan.Loadr(planId))
            return 1;
        // The result isn't needed; the call stands before the timer so that any work it causes
        // isn't counted.
        plan.CoursesCount();
        QElapsedTimer t;
        t.start();
        {
            weeklyplan::ui::FrmWPApprove window(nullptr, db.get());
            window.SetWP(plan, nullptr);
            // The tab is chosen by position, 1 being the violations, and before the window is
            // shown, so the measured time covers that tab.
            window.findChild<QTabWidget *>(QStringLiteral("TabApproval"))->setCurrentIndex(1);
            window.show();
            // Handles the pending show and paint events, which would otherwise fall outside the
            // time read next.
            QCoreApplication::processEvents();
            rounds.push_back(double(t.nsecsElapsed()) / 1e6);
            // Read after the time was taken. A count of zero in the final output would show that
            // the rounds had nothing to list.
            listed = window.List(1)->topLevelItemCount();
        }
        std::printf("round %d: %.1f ms\n", round + 1, rounds.back());
    }
    std::printf("violations listed: %d\n", listed);
    std::sort(rounds.begin(), rounds.end());
    std::printf("wp-approval-check-ms %.0f\n", rounds[rounds.size() / 2]);
    return 0;
}
