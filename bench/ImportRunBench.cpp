// Imports a generated Meal-Master file of 100,000 recipes (12 ingredient lines and 2 categories
// each, German and English, Windows-1252) through the real import run (reader, duplicate check, save step) into a new database made
// from the template: fingerprints, categories and the duplicate check on. Compares the rate
// with raw sqlite3 inserting the same header, line and category rows in one transaction.
// Prints "recipes-per-second <n>", "peak-rss-mb <n>" and "ratio mm-import <x>".
#include "common/AppContext.h"
#include "common/ProgramGlobals.h"
#include "database/DatabaseTemplate.h"
#include "exchange/clsZIP.h"
#include "import/ImportLookup.h"
#include "import/ImportRun.h"
#include "import/ImportSave.h"
#include "platform/codepage/CodePage.h"
#include "platform/dao/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <ctime>
#include <sys/resource.h>

namespace {

int kRecipes = 100000; // a first argument sets another number
constexpr int kLines = 12;

// CPU time of the process: the machine is shared, so wall time would count other programs.
double now()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double wall()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QString recipe(int i)
{
    static const QStringList cats = {QStringLiteral("Suppe"), QStringLiteral("Dessert"),
        QStringLiteral("Gemüse"), QStringLiteral("Italien"), QStringLiteral("Soups"), QStringLiteral("Breads")};
    const bool german = i % 2 == 0;
    QString s = german ? QStringLiteral("MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n")
                       : QStringLiteral("---------- Recipe via Meal-Master (tm) v8.02\r\n\r\n");
    s += QStringLiteral("      Title: %1 %2\r\n Categories: %3, %4\r\n%5\r\n")
             .arg(german ? QStringLiteral("Gemüsesuppe nach Art des Hauses") : QStringLiteral("Vegetable soup"))
             .arg(i)
             .arg(cats[i % 6], cats[(i + 1) % 6])
             .arg(german ? QStringLiteral("      Yield: 4 Portionen\r\n") : QStringLiteral("   Servings: 4\r\n"));
    for (int k = 1; k <= kLines; ++k)
        s += QStringLiteral("%1 %2 %3\r\n")
                 .arg(QString::number(k * 10).rightJustified(7), german ? QStringLiteral("g ") : QStringLiteral("oz"),
                     german ? QStringLiteral("Zutat Nummer %1; gewürfelt").arg(k) : QStringLiteral("Item %1; diced").arg(k));
    s += german ? QStringLiteral("\r\n  Alles würfeln, in Öl andünsten und 20 Minuten köcheln.\r\n\r\nMMMMM\r\n\r\n")
                : QStringLiteral("\r\n  Dice everything, fry in oil and simmer 20 minutes.\r\n\r\n-----\r\n\r\n");
    return s;
}

// Written in portions, so the generator's text does not count in the peak memory.
void writeFile(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QString chunk;
    for (int i = 0; i < kRecipes; ++i) {
        chunk += recipe(i);
        if (i % 1000 == 999) {
            f.write(codepage::toAnsi(chunk));
            chunk.clear();
        }
    }
    f.write(codepage::toAnsi(chunk));
}

void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(2);
    }
}

// The schema's text columns compare case-blind; a plain comparison of that kind for the raw
// connection.
int noCase(void *, int n1, const void *a, int n2, const void *b)
{
    return QString::fromUtf8(static_cast<const char *>(a), n1)
        .compare(QString::fromUtf8(static_cast<const char *>(b), n2), Qt::CaseInsensitive);
}

// The same rows through prepared statements in one transaction.
double rawSeconds(const QString &path)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db);
    sqlite3_create_collation(db, "JETNOCASE", SQLITE_UTF8, nullptr, noCase);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    sqlite3_stmt *head = nullptr, *line = nullptr, *cat = nullptr;
    check(sqlite3_prepare_v2(db,
              "INSERT INTO T_REZ_KOPF (ID,Fingerprint1,Fingerprint2,Template,RezTitle,RezMenuCard,RezYield,"
              "RezYieldEinh,RezImportDate,RezImportSource,RezSprache) VALUES (?,?,?,0,?,?,4,1,?,2,1)",
              -1, &head, nullptr),
        db);
    check(sqlite3_prepare_v2(db,
              "INSERT INTO T_REZ_ZUTAT (ID,No,ZutTrenner,ZutAnz,ZutEinh,ZutBLSID,ZutText,ZutRezept,"
              "ZutVerarbeitung) VALUES (?,?,0,?,1,0,?,0,?)",
              -1, &line, nullptr),
        db);
    check(sqlite3_prepare_v2(db, "INSERT INTO T_REZ_CAT_NDX (ID,No,CatPrimary,CatID) VALUES (?,?,?,?)", -1, &cat,
              nullptr),
        db);
    const double start = now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 1; i <= kRecipes; ++i) {
        const QByteArray title = QStringLiteral("Gemüsesuppe nach Art des Hauses %1").arg(i).toUtf8();
        sqlite3_bind_int(head, 1, i);
        sqlite3_bind_int(head, 2, 1000 + i);
        sqlite3_bind_int(head, 3, 2000 + i);
        sqlite3_bind_text(head, 4, title.constData(), int(title.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(head, 5, title.constData(), int(title.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(head, 6, "2026-12-14 10:00:00", -1, SQLITE_STATIC);
        check(sqlite3_step(head), db);
        sqlite3_reset(head);
        for (int k = 1; k <= kLines; ++k) {
            const QByteArray text = QStringLiteral("Zutat Nummer %1").arg(k).toUtf8();
            sqlite3_bind_int(line, 1, i);
            sqlite3_bind_int(line, 2, k);
            sqlite3_bind_double(line, 3, k * 10);
            sqlite3_bind_text(line, 4, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(line, 5, "gewürfelt", -1, SQLITE_STATIC);
            check(sqlite3_step(line), db);
            sqlite3_reset(line);
        }
        for (int c = 1; c <= 2; ++c) {
            sqlite3_bind_int(cat, 1, i);
            sqlite3_bind_int(cat, 2, c);
            sqlite3_bind_int(cat, 3, c == 1 ? -1 : 0);
            sqlite3_bind_int(cat, 4, c);
            check(sqlite3_step(cat), db);
            sqlite3_reset(cat);
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = now() - start;
    sqlite3_finalize(head);
    sqlite3_finalize(line);
    sqlite3_finalize(cat);
    sqlite3_close(db);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        kRecipes = std::max(1, std::atoi(argv[1]));
    QTemporaryDir dir;
    appContext().TempFolder = dir.filePath(QStringLiteral("tmp")) + QDir::separator();
    QDir().mkpath(appContext().TempFolder);
    appContext().WindowsUserName = QStringLiteral("Bench");
    exchange::registerZipArchive();

    const QString file = dir.filePath(QStringLiteral("bench.mmf"));
    writeFile(file);
    QString target = dir.filePath(QStringLiteral("import.db"));
    QString rawTarget = dir.filePath(QStringLiteral("raw.db"));
    if (!database::CreateDatabaseFromTemplate(target, false, QString(), false, QStringLiteral("Bench"),
            QStringLiteral(TELLARON_INIT_DIR))
        || !QFile::copy(target, rawTarget)) {
        std::fprintf(stderr, "no database from the template\n");
        return 2;
    }

    auto db = dao::OpenDatabase(target);
    const double startWall = wall();
    double start = now();
    DatabaseImportLookup lookup(*db);
    ImportSession session(lookup);
    session.AutoImport = true;
    session.DupeMode = 0; // duplicates are checked (by title, as the file has no fingerprints)
    ImportSaver saver(session, *db, {});
    ImportRunHooks hooks;
    hooks.SaveRecipe = [&](ImportSession &, ImportedRecipe &) { return saver.SaveRez(); };
    ImportRun run(session, *db, hooks);
    const ImportRunResult result = run.Run({file});
    const double importSeconds = now() - start;
    const double importWall = wall() - startWall;
    const qint32 imported = result.Imported;

    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMb = double(usage.ru_maxrss) / 1024.0;

    const double raw = rawSeconds(rawTarget);
    const double rate = imported / importSeconds;
    const double rawRate = kRecipes / raw;
    std::printf("recipes %d failed %d categories-new %d messages %lld\n", imported, result.Failed,
        session.CatNewAnzahl, static_cast<long long>(result.Messages.size()));
    std::printf("import-cpu-seconds %.2f (wall %.2f) raw-cpu-seconds %.2f\n", importSeconds, importWall, raw);
    std::printf("recipes-per-second %.0f\n", rate);
    std::printf("peak-rss-mb %.0f\n", peakMb);
    std::printf("ratio mm-import %.3f\n", rate / rawRate);
    return imported == kRecipes ? 0 : 1;
}
