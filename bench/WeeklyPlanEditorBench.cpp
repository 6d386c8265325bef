// Opening a stored weekly plan in its editor on a generated database of 100,000 recipes: a
// 7-day plan with 6 levels and 45 courses, the grid fully shown. Prints every round and
// "wp-editor-open-ms <n>" (the median of the rounds).
#include "BenchSupport.h"
#include "database/SchemaBuilder.h"
#include "menus/ClMenu.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"
#include "weeklyplan/clsWPLevel.h"
#include "weeklyplan/ui/FrmWPEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRecipes = 100000;
constexpr int kRounds = 9;

// Adds the bulk rows to a file that already has its schema, in one transaction on a connection of
// its own, which is closed before main opens the database again.
void generate(const QString &path)
{
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open(path.toUtf8().constData(), &db), db);
    dao::RegisterJetFunctions(db);
    bench::check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    {
        bench::Insert row(db,
            "INSERT INTO T_REZ_KOPF (ID,RezTitle,RezMenuCard,RezYield,RezYieldEinh,RezParent,"
            "WPExclude,Template,Generic,FlagDeleted) VALUES (?,?,?,?,1,0,0,0,0,0)");
        // The title numbers are all different but don't follow the ids. Every fourth recipe has a
        // menu card text, the others get an empty string, and the yield runs from 2 to 7.
        for (int id = 1; id <= kRecipes; ++id)
            row.num(1, id)
                .text(2, QStringLiteral("Rezept %1").arg(id * 7919 % 100003))
                .text(3, id % 4 == 0 ? QStringLiteral("Karte %1").arg(id) : QString())
                .num(4, 2 + id % 6)
                .run();
        bench::Insert book(db, "INSERT INTO T_BUCH (ID, BuchTitel) VALUES (?,?)");
        for (int id = 1; id <= 50; ++id)
            book.num(1, id).text(2, QStringLiteral("Kochbuch %1").arg(id)).run();
    }
    bench::check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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

    qint32 planId = 0;
    {
        ClMenu plan;
        plan.SetDB(*db);
        // The plan is built and saved before any timing, so a round covers only reading and
        // showing it.
        plan.CreateNewWP(QDateTime(QDate(2026, 1, 5), QTime(0, 0)));
        plan.setWPDayCount(7);
        plan.setNotices(QStringLiteral("3,12,40"));
        for (int k = 0; k < 45; ++k) {
            // The step of 2,221 spreads the courses over the whole table: k = 44 gives recipe
            // 97,725. At most 46 courses fit, since k = 46 would pass 100,000. The second argument
            // is true for five courses, k = 8, 17, 26, 35 and 44.
            const qint32 c = plan.CourseAdd(1 + k * 2221, k % 9 == 8, QStringLiteral("Buffet"));
            // Days and levels advance together and meet again after 42 courses, so every cell of
            // the grid is filled and three cells hold two.
            plan.setWPDay(c, 1 + k % 7);
            plan.setWPLevel(c, 1 + k % 6);
        }
        if (!plan.Save()) {
            std::fprintf(stderr, "plan not saved: %s\n", qPrintable(plan.LastErrorText()));
            return 1;
        }
        // The id is read only after a successful Save, as the rounds load the plan by it.
        planId = plan.id();
    }

    std::vector<double> rounds;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        // Started before the editor is constructed, so building the form counts as part of opening
        // it.
        t.start();
        {
            weeklyplan::ui::FrmWPEdit editor(nullptr, db.get());
            // The object is local to the block, so Qt must not delete it on closing as well.
            editor.setAttribute(Qt::WA_DeleteOnClose, false);
            if (!editor.SetMenu(planId))
                return 1;
            editor.show();
            // The grid counts as shown only when the queued show and paint events have been
            // handled.
            QCoreApplication::processEvents();
            // Taken before hiding, so hiding and destroying the editor stay out of the result.
            rounds.push_back(double(t.nsecsElapsed()) / 1e6);
            editor.hide();
        }
        std::printf("round %d: %.1f ms\n", round + 1, rounds.back());
    }
    // Sorting comes after the rounds were printed in their real order; index 4 of 9 is the median.
    std::sort(rounds.begin(), rounds.end());
    std::printf("wp-editor-open-ms %.0f\n", rounds[rounds.size() / 2]);
    return 0;
}
