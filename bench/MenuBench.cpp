// A menu and a weekly plan on a generated database of 100,000 recipes (the first 3,000 in
// families of three levels): prints "menu-load-ms <n>" (a 12-course menu with 8 guests loaded
// with every course's title, yield and recipe) and "wp-approve-save-ms <n>" (an approved 7-day
// plan of 40 courses from those families saved with its time lock), each the best of the
// rounds; every round is printed too.
#include "BenchSupport.h"
#include "addresses/ClAddress.h"
#include "database/SchemaBuilder.h"
#include "menus/ClMenu.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"
#include "recipes/ClRecipe.h"
#include "weeklyplan/clsWPLevel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRecipes = 100000;
constexpr int kFamilyRecipes = 3000;
constexpr int kRounds = 5;

void generate(const QString &path)
{
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open(path.toUtf8().constData(), &db), db);
    dao::RegisterJetFunctions(db);
    bench::check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    {
        bench::Insert row(db,
            "INSERT INTO T_REZ_KOPF (ID,RezTitle,RezMenuCard,RezYield,RezYieldEinh,RezParent,"
            "WPExclude,Template,Generic,FlagDeleted) VALUES (?,?,?,?,1,?,0,0,0,0)");
        for (int id = 1; id <= kRecipes; ++id) {
            // Ids up to 3,000 form chains of three: 1 has no parent, 2 hangs under 1, 3 under 2,
            // and 4 starts the next family. A parent has the smaller id, so its row is written
            // first.
            const int parent = id <= kFamilyRecipes && id % 3 != 1 ? id - 1 : 0;
            row.num(1, id)
                .text(2, QStringLiteral("Rezept %1").arg(id * 7919 % 100003))
                .text(3, id % 4 == 0 ? QStringLiteral("Karte %1").arg(id) : QString())
                .num(4, 2 + id % 6)
                .num(5, parent)
                .run();
        }
        bench::Insert address(
            db, "INSERT INTO T_ADRESSE (ID,AliasID,AdrType,Name,ParentID) VALUES (?,0,4,?,0)");
        for (int id = 1; id <= 200; ++id)
            address.num(1, id).text(2, QStringLiteral("Gast %1").arg(id)).run();
    }
    bench::check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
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
    // The shared levels are set up before the first menu is made, in the order database, mode,
    // defaults. They get a raw pointer, and db stays alive to the end of main.
    DefaultWPLevels().SetDB(db.get());
    DefaultWPLevels().setWPMode(false);
    DefaultWPLevels().InitDefaultWP(QString());

    qint32 menuId = 0;
    {
        // This menu exists to be saved; its id is all that leaves the block, so the rounds load
        // from the database through new objects.
        ClMenu m;
        m.SetDB(*db);
        m.setTitle(QStringLiteral("Festessen"));
        // Recipes 5000, 12000 and so on to 82000: none belongs to a family, and as multiples of
        // four they have a menu card text.
        for (int k = 0; k < 12; ++k)
            m.CourseAdd(5000 + k * 7000, false, QString());
        for (int g = 1; g <= 8; ++g) {
            ClAddress a;
            a.SetDB(*db);
            // Guests are addresses 11, 22 and so on to 88, within the 200 that generate wrote.
            a.GetID(g * 11);
            m.GuestAdd(a, QStringLiteral("Notiz %1").arg(g));
        }
        if (!m.Save()) {
            std::fprintf(stderr, "menu not saved: %s\n", qPrintable(m.LastErrorText()));
            return 1;
        }
        menuId = m.id();
    }

    qint64 bestLoad = -1;
    for (int round = 1; round <= kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        ClMenu m;
        m.SetDB(*db);
        m.Loadr(menuId);
        // Adds up what the accessors return, so that their work is part of the time; the printed
        // sum lets the rounds be compared.
        qint64 sum = 0;
        for (qint32 i = 1; i <= m.CoursesCount(); ++i) {
            sum += m.CourseTitle(i).size() + m.CourseYield(i);
            if (ClRecipe *r = m.CourseRecipe(i))
                sum += r->id();
        }
        for (qint32 g = 1; g <= m.GuestCount(); ++g)
            sum += m.Guest(g)->id();
        const qint64 ms = t.elapsed();
        std::printf("round %d: menu-load-ms %lld (%lld)\n", round, ms, sum);
        bestLoad = bestLoad < 0 ? ms : std::min(bestLoad, ms);
    }

    qint64 bestSave = -1;
    for (int round = 1; round <= kRounds; ++round) {
        ClMenu p;
        p.SetDB(*db);
        // A different week for each round, so the plans do not share a start: round 1 begins on 8
        // January 2024, round 5 on 5 February.
        p.CreateNewWP(QDateTime(QDate(2024, 1, 1).addDays(7 * round), QTime(0, 0)));
        p.setWPDayCount(7);
        // In round 1 the recipes are 4, 41, 78: first, second and third level of their families,
        // and the pattern goes on like this to k = 39.
        for (int k = 0; k < 40; ++k) {
            // Courses from across the families, on every level of the family.
            const qint32 i
                = p.CourseAdd(1 + (k * 37 + round * 3) % kFamilyRecipes, false, QString());
            // Days run in sevens and levels in sixes, which repeat together only after 42 courses,
            // so the 40 courses get 40 different places.
            p.setWPDay(i, 1 + k % 7);
            p.setWPLevel(i, 1 + k % 6);
        }
        // Approved before the timer starts; Save alone is measured.
        p.WPApprove(true, QStringLiteral("bench"));
        QElapsedTimer t;
        t.start();
        const bool saved = p.Save();
        const qint64 ms = t.elapsed();
        if (!saved) {
            std::fprintf(stderr, "plan not saved: %s\n", qPrintable(p.LastErrorText()));
            return 1;
        }
        std::printf("round %d: wp-approve-save-ms %lld\n", round, ms);
        bestSave = bestSave < 0 ? ms : std::min(bestSave, ms);
    }
    std::printf("menu-load-ms %lld\n", bestLoad);
    std::printf("wp-approve-save-ms %lld\n", bestSave);
    return 0;
}
