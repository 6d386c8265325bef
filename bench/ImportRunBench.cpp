// Imports a generated Meal-Master file (12 lines and 2 categories per recipe, German and
// English, Windows-1252) through the real import run into a new database made from the
// template, fingerprints, categories and duplicate checks on. Prints "recipes-per-second <n>",
// "peak-rss-mb <n>" and "ratio mm-import <x>": the run's rate divided by the rate of raw
// sqlite3 inserting the same header, line and category rows in one transaction.
// Usage: import_run_bench [recipes] (100,000 by default).
#include "common/AppContext.h"
#include "database/DatabaseTemplate.h"
#include "exchange/clsZIP.h"
#include "import/ImportLookup.h"
#include "import/ImportRun.h"
#include "import/ImportSave.h"
#include "platform/clock/Clock.h"
#include "platform/codepage/CodePage.h"
#include "platform/dao/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

QString ing(const QString &amount, const QString &unit, const QString &text)
{
    return amount.rightJustified(7) + u' ' + unit.leftJustified(2) + u' ' + text;
}

// Written recipe by recipe, so the peak memory measured is the import's, not the generator's.
void writeFile(QFile &out, int recipes)
{
    const QStringList cats
        = {QStringLiteral("Suppe"), QStringLiteral("Dessert"), QStringLiteral("Gemüse"),
            QStringLiteral("Hauptgericht"), QStringLiteral("Soups"), QStringLiteral("Breads")};
    QString s;
    for (int i = 0; i < recipes; ++i) {
        const bool german = i % 2 == 0;
        s.clear();
        s += german ? QStringLiteral("MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n")
                    : QStringLiteral("---------- Recipe via Meal-Master (tm) v8.02\r\n\r\n");
        s += QStringLiteral("      Title: %1 %2\r\n")
                 .arg(german ? QStringLiteral("Gemüsesuppe") : QStringLiteral("Vegetable soup"))
                 .arg(i);
        s += QStringLiteral(" Categories: %1, %2\r\n").arg(cats[i % 6], cats[(i + 1) % 6]);
        s += german ? QStringLiteral("      Yield: 4 Portionen\r\n\r\n")
                    : QStringLiteral("   Servings: 4\r\n\r\n");
        for (int k = 0; k < 12; ++k)
            s += ing(QString::number(k + 1), german ? QStringLiteral("g") : QStringLiteral("c"),
                     (german ? QStringLiteral("Zutat Nummer %1") : QStringLiteral("Item %1"))
                         .arg(k))
                + QLatin1String("\r\n");
        s += QStringLiteral("\r\n  Alles kochen und heiß servieren.\r\n\r\nMMMMM\r\n\r\n");
        out.write(codepage::toAnsi(s));
    }
}

// The same header, line and category rows through prepared statements in one transaction.
double rawSeconds(const QString &path, int recipes)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db,
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
        "CREATE TABLE h(ID INTEGER PRIMARY KEY, RezTitle TEXT, RezYield INTEGER, "
        "RezYieldEinh INTEGER, RezImportDate TEXT, RezImportSource INTEGER, Fingerprint1 "
        "INTEGER, Fingerprint2 INTEGER, Template INTEGER, FlagDeleted INTEGER);"
        "CREATE TABLE z(ID INTEGER, No INTEGER, ZutAnz REAL, ZutEinh INTEGER, ZutText TEXT, "
        "PRIMARY KEY(ID, No));"
        "CREATE TABLE c(ID INTEGER, CatID INTEGER, CatPrimary INTEGER, No INTEGER, "
        "PRIMARY KEY(ID, CatID));"
        "CREATE TABLE a(ID INTEGER, No INTEGER, AnwText TEXT, PRIMARY KEY(ID, No));",
        nullptr, nullptr, nullptr);
    sqlite3_stmt *h = nullptr, *z = nullptr, *c = nullptr, *a = nullptr;
    sqlite3_prepare_v2(
        db, "INSERT INTO h VALUES(?,?,4,1,'2026-01-01 00:00:00',2,?,?,0,0)", -1, &h, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO z VALUES(?,?,?,1,?)", -1, &z, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO c VALUES(?,?,?,?)", -1, &c, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO a VALUES(?,1,?)", -1, &a, nullptr);
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    const QByteArray title = QByteArrayLiteral("Gemüsesuppe 1");
    const QByteArray text = QByteArrayLiteral("Zutat Nummer 1");
    const QByteArray prep = QByteArrayLiteral("Alles kochen und heiß servieren.");
    for (int i = 1; i <= recipes; ++i) {
        sqlite3_bind_int(h, 1, i);
        sqlite3_bind_text(h, 2, title.constData(), int(title.size()), SQLITE_STATIC);
        sqlite3_bind_int(h, 3, i * 7);
        sqlite3_bind_int(h, 4, i * 13);
        sqlite3_step(h);
        sqlite3_reset(h);
        for (int k = 1; k <= 12; ++k) {
            sqlite3_bind_int(z, 1, i);
            sqlite3_bind_int(z, 2, k);
            sqlite3_bind_double(z, 3, k);
            sqlite3_bind_text(z, 4, text.constData(), int(text.size()), SQLITE_STATIC);
            sqlite3_step(z);
            sqlite3_reset(z);
        }
        for (int k = 1; k <= 2; ++k) {
            sqlite3_bind_int(c, 1, i);
            sqlite3_bind_int(c, 2, k);
            sqlite3_bind_int(c, 3, k == 1 ? -1 : 0);
            sqlite3_bind_int(c, 4, k);
            sqlite3_step(c);
            sqlite3_reset(c);
        }
        sqlite3_bind_int(a, 1, i);
        sqlite3_bind_text(a, 2, prep.constData(), int(prep.size()), SQLITE_STATIC);
        sqlite3_step(a);
        sqlite3_reset(a);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    for (sqlite3_stmt *s : {h, z, c, a})
        sqlite3_finalize(s);
    sqlite3_close(db);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    Clock::SettleTimeZone();
    QCoreApplication app(argc, argv);
    const int recipes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    appContext().TempFolder = dir.path() + QDir::separator();
    exchange::registerZipArchive();

    const QString file = dir.filePath(QStringLiteral("bench.mmf"));
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        writeFile(f, recipes);
    }
    QString target = dir.filePath(QStringLiteral("Import.db"));
    if (!database::CreateDatabaseFromTemplate(target, false, QString(), true,
            QStringLiteral("Import"), QStringLiteral(TELLARON_INIT_DIR))) {
        std::fprintf(stderr, "no template database\n");
        return 1;
    }
    auto db = dao::OpenDatabase(target);
    DatabaseImportLookup lookup(*db);
    ImportSession session(lookup);
    ImportSaver saver(session, *db, {});
    ImportRun run(session, *db, SavingHooks(saver));
    QElapsedTimer timer;
    timer.start();
    const ImportRunResult result = run.Run({file});
    const double importSeconds = double(timer.nsecsElapsed()) / 1e9;
    db->Close();

    const double raw = rawSeconds(dir.filePath(QStringLiteral("raw.db")), recipes);
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const double rate = result.Imported / importSeconds;
    std::printf("recipes %d imported %d failed %d seconds %.2f raw-seconds %.2f\n", recipes,
        result.Imported, result.Failed, importSeconds, raw);
    std::printf("recipes-per-second %.0f\n", rate);
    std::printf("peak-rss-mb %.0f\n", double(usage.ru_maxrss) / 1024.0);
    std::printf("ratio mm-import %.3f\n", rate / (recipes / raw));
    return result.Imported == recipes ? 0 : 1;
}
