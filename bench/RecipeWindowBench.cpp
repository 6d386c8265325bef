// Opens a recipe window on a 40-line recipe with 3 categories and a 20,000-character
// preparation text in a database of 100,000 recipes, and prints the median time of opening
// and fully showing it: "recipe-window-open-ms <n>".
#include "BenchSupport.h"
#include "common/AppContext.h"
#include "common/Settings.h"
#include "database/DataFolder.h"
#include "database/DatabaseGlobals.h"
#include "database/DatabaseTemplate.h"
#include "database/SchemaBuilder.h"
#include "database/WorkDatabase.h"
#include "editor/ui/FrmMenuData.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"
#include "platform/registry/Registry.h"
#include "recipes/ClRecipe.h"
#include "recipes/GlobalData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

// Fills the database in two ways: the mass of recipes comes from one SQL script on a plain SQLite
// handle, while the recipe to be measured is stored through ClRecipe. Main then opens a new
// FrmMenuData on that one recipe in each round and deletes it again. The large number of other
// rows is only there as ballast for the queries the window makes. The count can be set by the
// first argument and has to be settled before makeDatabase reads it.
int recipeCount = 100000;

void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// Works in two phases with separate connections. The first creates the schema and the small lookup
// tables and closes its handle before the second opens the file for the bulk insert.
void makeDatabase(const QString &path)
{
    {
        auto db = dao::CreateDatabase(path);
        database::CreateWorkSchema(*db);
        database::WriteCreationRow(*db);
        // Categories 1 to 15 get LaenderCode 0 and 16 to 20 get -1. The bulk insert below uses
        // only the first group.
        for (int c = 1; c <= 20; ++c)
            db->Execute(QStringLiteral("INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,"
                                       "LaenderCode,CatType,CatParent) VALUES "
                                       "(%1,'Kategorie %1',-1,%2,1,0)")
                            .arg(c)
                            .arg(c > 15 ? -1 : 0));
        bench::AddBaseRows(*db);
        for (int b = 1; b <= 10; ++b)
            db->Execute(
                QStringLiteral("INSERT INTO T_BUCH (ID,BuchTitel) VALUES (%1,'Buch %1')").arg(b));
        db->Close();
    }
    // The other recipes: headers, one category and a short text each.
    sqlite3 *raw = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &raw) != SQLITE_OK)
        fail("open");
    dao::RegisterJetFunctions(raw);
    // The recursive query counts from 1 to recipeCount - 1, leaving one place for the measured
    // recipe: 99,999 rows by default. The later inserts derive from the headers, so those have to
    // come first. Recipe 29 gets category 1 + 29 % 15 = 15 and book 1 + 29 % 10 = 10, which stays
    // within the 15 categories and 10 books created above.
    const QByteArray sql = QStringLiteral(
        "BEGIN;"
        "INSERT INTO T_REZ_KOPF (ID,RezImportDate,RezImportSource,Fingerprint1,Fingerprint2,"
        "RezTitle,RezMenuCard,RezQuelle,RezQuelleID,RezQuellePage,RezYield,Template,"
        "RezYieldEinh,RezSprache,RezHerkunft,RezNotizen,RezWeinTipp,RezZeitVorher,"
        "RezZeitKochen,RezHaltbarLagern,RezHaltbarKuehl,RezHaltbarTiefkuehl,Generic,"
        "RezParent,WPExclude) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
        "WHERE i<%1) SELECT i,'2020-01-01 00:00:00',1,i,i,'Rezept '||i,'Rezept '||i,'',0,'',4,0,"
        "1,1,0,'','','1899-12-30 00:00:00','1899-12-30 00:00:00',0,0,0,0,0,0 FROM n;"
        "INSERT INTO T_REZ_CAT_NDX (ID,No,CatID,CatPrimary) SELECT ID,1,1+ID%15,-1 FROM "
        "T_REZ_KOPF;"
        "INSERT INTO T_REZ_ANWEIS (ID,No,AnwText) SELECT ID,0,'Alles mischen.' FROM T_REZ_KOPF;"
        "INSERT INTO T_REZ_KOCHBUCH (RezID,BuchID) SELECT ID,1+ID%10 FROM T_REZ_KOPF;"
        "COMMIT;")
                               .arg(recipeCount - 1)
                               .toUtf8();
    char *error = nullptr;
    // sqlite3_exec stops at the first failing statement and leaves its message in error. fail
    // prints it and ends the process, so the open transaction is never committed.
    if (sqlite3_exec(raw, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK)
        fail(error);
    sqlite3_close(raw);
}

// Needs the open work database, unlike makeDatabase. It returns the ID that the recipe has after
// Save, which main hands to the window.
qint32 storeMeasuredRecipe()
{
    ClRecipe r;
    r.setTitle(QStringLiteral("Festtagsbraten mit vierzig Zutaten"));
    QString text;
    // Overshoots by whole sentences; the cut below brings the text to exactly 20,000 characters.
    while (text.size() < 20000)
        text += QStringLiteral("Das Fleisch von allen Seiten scharf anbraten und würzen. ");
    r.setZubereitung(text.left(20000));
    r.setYield(8);
    r.setYieldUnitIndex(1);
    for (int c : {3, 7, 11})
        r.CatAddID(c);
    r.BookAdd(2);
    r.SetOriginID(16);
    for (int k = 0; k < 40; ++k) {
        ClIngredient line;
        line.setEinheitID(1 + k % 5);
        // Raw amounts grow by 2500 per line, from 2500 up to 100000 on the fortieth, so no two
        // lines share an amount.
        line.setMenge(Currency::fromRaw(2500 * (k + 1)));
        line.setIngredient(QStringLiteral("Zutat %1; fein gehackt").arg(k + 1));
        r.IngredAdd(line, 0);
    }
    if (!r.Save())
        fail("save");
    return r.id();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Clock::SettleTimeZone();
    QApplication app(argc, argv);
    if (argc > 1)
        recipeCount = std::max(1, atoi(argv[1]));
    QTemporaryDir dir;
    bench::UseBenchFolders(dir);

    const QString path = dir.filePath(QStringLiteral("work.db"));
    makeDatabase(path);
    SaveSetting(QString(), QStringLiteral("Database"), path, true);
    database::OpenWorkDatabase();
    if (!database::WorkDatabase())
        fail("work database not opened");
    const qint32 id = storeMeasuredRecipe();

    std::vector<double> times;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer t;
        t.start();
        // Created inside the measured time, so the constructor counts as well as loading the
        // recipe and showing it.
        auto *window = new editor::ui::FrmMenuData;
        window->setRezNummer(id);
        window->show();
        // show() only queues part of the work. Running the pending events here brings the layout
        // and painting they trigger into the measured time.
        QCoreApplication::processEvents();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        // Deleted after the time was taken, so closing is not measured and the next round starts
        // with a new window.
        delete window;
    }
    std::sort(times.begin(), times.end());
    // front() and back() are the extremes only because the times were sorted just before.
    std::printf("recipes %d, runs %zu, fastest %.1f ms, slowest %.1f ms\n", recipeCount,
        times.size(), times.front(), times.back());
    // Index 3 of seven sorted times is the median, so a slow first opening does not distort the
    // result.
    std::printf("recipe-window-open-ms %.0f\n", times[times.size() / 2]);
    database::CloseWorkDatabase();
    return 0;
}
