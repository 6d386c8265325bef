// Filling the plan editor's candidates of one category: 2,000 recipes of the category in 300
// families (300 base recipes, the others derived from them), the time lock on, in a generated
// database of 100,000 recipes. Prints every round and "wp-candidates-ms <n>" (the median).
#include "BenchSupport.h"
#include "database/SchemaBuilder.h"
#include "menus/ClMenu.h"
#include "menus/PlanDays.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"
#include "weeklyplan/clsWPLevel.h"
#include "weeklyplan/ui/FrmWPEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRecipes = 100000;
// Every 50th recipe belongs to the category, so kRecipes must be at least 50 times this number; at
// present it is exactly that.
constexpr int kInCategory = 2000;
constexpr int kFamilies = 300;
constexpr int kRounds = 9;
// Both the stored last-use days and the edited plan count from this date, so the result doesn't
// depend on the day the bench is run.
const QDate kStart(2026, 1, 5);

void generate(const QString &path)
{
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open(path.toUtf8().constData(), &db), db);
    dao::RegisterJetFunctions(db);
    bench::check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    {
        const int today = WholeDayNumber(QDateTime(kStart, QTime(0, 0)));
        bench::Insert row(db,
            "INSERT INTO T_REZ_KOPF (ID,RezTitle,RezMenuCard,RezYield,RezYieldEinh,RezParent,"
            "WPExclude,Template,Generic,FlagDeleted) VALUES (?,?,'',4,1,?,?,0,0,0)");
        bench::Insert link(db, "INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary) VALUES (?,47,1)");
        for (int id = 1; id <= kRecipes; ++id) {
            // The category's recipes are spread over the table: every 50th recipe.
            const int k = id % 50 == 0 ? id / 50 : 0; // 1..2000 inside the category
            // For example, id 50 gives k = 1 and id 100,000 gives k = 2,000, while id 51 gives 0
            // and stays outside.
            const bool inCategory = k >= 1 && k <= kInCategory;
            // The first 300 of the category are the bases and have parent 0. The others point to
            // one of them: k = 301 gives id 100, k = 599 gives 15,000, k = 600 gives 50. A parent
            // is thus always a base itself, and families are one level deep.
            const int parent = inCategory && k > kFamilies ? 50 * (1 + k % kFamilies) : 0;
            // A fifth was served within the last weeks.
            const int used = id % 5 == 0 ? today - (id % 40) : 0;
            // As 100,003 is prime, the multiplication gives every id its own title number in a
            // scattered order, so sorting by title isn't already done by the id. The ids in the
            // category are multiples of 50, so every one has a last-use day: 0, 10, 20 or 30 days
            // before the start.
            row.num(1, id)
                .text(2, QStringLiteral("Rezept %1").arg(id * 7919 % 100003))
                .num(3, parent)
                .num(4, used)
                .run();
            if (inCategory)
                link.num(1, id).run();
        }
    }
    // The id 47 must match the one fixed in the link statement, and the name is what main searches
    // for in the tree. Category 48 has no recipes.
    bench::check(sqlite3_exec(db,
                     "INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,"
                     "CatParent,CatWPLevel,CatWPRepeat) VALUES (47,'Suppen',1,0,0,0,2,2),"
                     "(48,'Eintöpfe',1,0,0,0,2,0)",
                     nullptr, nullptr, nullptr),
        db);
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

    weeklyplan::ui::FrmWPEdit editor(nullptr, db.get());
    // The editor lives on the stack; with this attribute left on, Qt would delete it a second time
    // on closing.
    editor.setAttribute(Qt::WA_DeleteOnClose, false);
    editor.SetNewMenu(kStart, 7);
    editor.resize(1400, 900);
    editor.show();
    // The widgets are found by object name, so renaming them in the form breaks these lookups
    // without a compile error.
    auto *levels = editor.findChild<QListWidget *>(QStringLiteral("lbLevel"));
    auto *tree = editor.findChild<QTreeWidget *>(QStringLiteral("lbCat"));
    auto *list = editor.findChild<QTreeWidget *>(QStringLiteral("lbrez"));
    levels->setCurrentRow(1);
    // The handler is called directly, and the level has to be chosen before the category is looked
    // up in the tree.
    editor.lbLevel_Click();
    QCoreApplication::processEvents();
    std::vector<double> rounds;
    for (int round = 0; round < kRounds; ++round) {
        // Searched again in each round and before the timer starts, so no item pointer is carried
        // over from an earlier click. The search covers top-level items only, and value(0) gives
        // null when there is no match.
        QTreeWidgetItem *node
            = tree->findItems(QStringLiteral("Suppen"), Qt::MatchExactly).value(0);
        if (!node)
            return 1;
        QElapsedTimer t;
        t.start();
        // The same editor is refilled every time, so the rounds measure a repeated click and not
        // the opening of the window.
        editor.lbCat_NodeClick(node);
        QCoreApplication::processEvents();
        rounds.push_back(double(t.nsecsElapsed()) / 1e6);
        std::printf("round %d: %.1f ms, %d candidates\n", round + 1, rounds.back(),
            list->topLevelItemCount());
    }
    // With nine rounds the median is the fifth value in order, which a slow first round hardly
    // moves.
    std::sort(rounds.begin(), rounds.end());
    std::printf("wp-candidates-ms %.0f\n", rounds[rounds.size() / 2]);
    return 0;
}
