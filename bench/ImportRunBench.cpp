// Imports two Meal-Master files, each into a new database made from the template (fingerprints,
// categories and duplicate checks on): a generated one (12 lines and 2 categories per recipe,
// German and English, Windows-1252) through the import run in this process, and a realistic one
// (code page 437, varied lengths, headings, continuation lines, two-column blocks, a source
// block, categories from a list of real size) through the command a user runs: the program
// itself started with /IMPORT, start to end (splash, the database opened, the main window, the
// import with food matching, the shut-down), in private folders on the offscreen platform. The
// baseline is raw sqlite3 inserting the rows the run stored into the template's own tables, with
// all their indexes, in one transaction.
// The generated recipes are also written as a CookML document (as our writer writes it) and
// imported in the same rounds, right after the Meal-Master file.
// Prints "ratio mm-import <x>", "ratio mm-import-real <x>" (baseline time divided by the run's
// time), "cookml-import-per-second <n>", "ratio cookml-import <x>" (its baseline),
// "ratio cookml-to-mm-import <x>" (the CookML rate over the Meal-Master rate of the same
// recipes, median of the rounds), "recipes-per-second-real <n>" (the /IMPORT command, food
// matching on),
// "import-real-peak-mb <n>" (the program's peak memory), "import-real-fixed-seconds <x>" (the
// same command on a 10-recipe realistic file: what start-up, splash and shut-down cost) and
// "peak-rss-mb <n>" (this process).
// Each input runs BENCH_ROUNDS times (5 by default): rates from the best run, ratios the
// median of the rounds' ratios. Ingredient lines are matched to foods, as /IMPORT does;
// BENCH_NO_MATCH=1 imports without in this process (for comparison).
// Usage: import_run_bench [recipes] [gen|cml|real] (100,000 recipes and every input by default;
// one input alone is for profiling and prints only its own lines; cml runs the generated
// Meal-Master file too, its measure). With BENCH_KEEP set the folder
// with the input, the program's copy, its settings and the database imported last stays (its
// path on stderr); BENCH_WRAP runs the program under a tool ("valgrind --tool=massif"; not the
// 10-recipe runs); BENCH_PROGRAM names another build of the program to run.
#include "common/AppContext.h"
#include "common/Settings.h"
#include "database/DatabaseTemplate.h"
#include "exchange/clsZIP.h"
#include "import/ImportLookup.h"
#include "import/ImportRun.h"
#include "import/ImportSave.h"
#include "nutrition/FoodLookup.h"
#include "nutrition/IngredientMatch.h"
#include "platform/clock/Clock.h"
#include "platform/codepage/CodePage.h"
#include "platform/dao/Database.h"
#include "platform/dao/JetFunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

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

// The recipes of writeFile as a CookML document in the shape our writer gives it (UTF-8).
void writeCookMLFile(QFile &out, int recipes)
{
    const QStringList cats
        = {QStringLiteral("Suppe"), QStringLiteral("Dessert"), QStringLiteral("Gemüse"),
            QStringLiteral("Hauptgericht"), QStringLiteral("Soups"), QStringLiteral("Breads")};
    out.write("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
              "<?xml-stylesheet href=\"cookml.xsl\" type=\"text/xsl\" ?>\r\n"
              "<!DOCTYPE cookml SYSTEM \"cookml.dtd\">\r\n"
              "<cookml version=\"1.1.3\" prog=\"Bench\" progver=\"1\">\r\n");
    QString s;
    for (int i = 0; i < recipes; ++i) {
        const bool german = i % 2 == 0;
        s.clear();
        s += german ? QStringLiteral("  <recipe lang=\"DE\">\r\n")
                    : QStringLiteral("  <recipe lang=\"EN\">\r\n");
        s += QStringLiteral("    <head title=\"%1 %2\" servingqty=\"4\" servingtype=\"%3\" "
                            "rid=\"\">\r\n")
                 .arg(german ? QStringLiteral("Gemüsesuppe") : QStringLiteral("Vegetable soup"))
                 .arg(i)
                 .arg(german ? QStringLiteral("Portionen") : QStringLiteral("Servings"));
        s += QStringLiteral("      <cat>%1</cat>\r\n      <cat>%2</cat>\r\n    </head>\r\n"
                            "    <part>\r\n")
                 .arg(cats[i % 6], cats[(i + 1) % 6]);
        for (int k = 0; k < 12; ++k)
            s += QStringLiteral("      <ingredient qty=\"%1\" unit=\"%2\" item=\"%3\"       />\r\n")
                     .arg(k + 1)
                     .arg(german ? QStringLiteral("g") : QStringLiteral("c"))
                     .arg((german ? QStringLiteral("Zutat Nummer %1") : QStringLiteral("Item %1"))
                              .arg(k));
        s += QStringLiteral("    </part>\r\n    <preparation>\r\n      <step>Alles kochen und "
                            "heiß servieren.</step>\r\n    </preparation>\r\n  </recipe>\r\n");
        out.write(s.toUtf8());
    }
    out.write("</cookml>\r\n");
}

// Realistic recipes as the public archives hold them, reproducible from a fixed seed.
void writeRealisticFile(QFile &out, int recipes)
{
    std::mt19937 rnd(4711);
    auto pick = [&rnd](int n) { return int(rnd() % unsigned(n)); };
    static const char *const words[] = {"Chicken", "Beef", "Apple", "Lemon", "Garlic", "Onion",
        "Tomato", "Potato", "Rice", "Pasta", "Cheese", "Cream", "Butter", "Flour", "Sugar",
        "Pepper", "Salt", "Carrot", "Celery", "Mushroom", "Spinach", "Basil", "Thyme", "Honey",
        "Vanilla", "Chocolate", "Walnut", "Almond", "Ginger", "Curry"};
    static const char *const units[] = {"", "", "ts", "tb", "c", "lb", "oz", "ea", "md", "lg", "sm",
        "pn", "ds", "cn", "pk", "g", "kg", "ml", "l", "T", "t", "x", "sl", "bn"};
    static const char *const headings[]
        = {"SAUCE", "DOUGH", "FILLING", "TOPPING", "GARNISH", "MARINADE", "DRESSING"};
    static const char *const amounts[]
        = {"1", "2", "3", "4", "1/2", "1/4", "3/4", "1 1/2", "2 1/2", "6", "8", "12", ""};
    QStringList categories;
    static const char *const kinds[] = {"Main dish", "Soups", "Desserts", "Breads", "Salads",
        "Vegetables", "Poultry", "Beef", "Pork", "Seafood", "Cakes", "Cookies", "Appetizers",
        "Sauces", "Beverages", "Candies", "Pies", "Pasta", "Rice", "Casseroles"};
    for (const char *k : kinds)
        for (int v = 0; v < 8; ++v)
            categories.append(v == 0 ? QString::fromLatin1(k)
                                     : QStringLiteral("%1 %2").arg(QLatin1String(k)).arg(v));
    auto ingredient = [&](QString &line) {
        const QString amount = QString::fromLatin1(amounts[pick(13)]);
        const QString unit = amount.isEmpty() ? QString() : QString::fromLatin1(units[pick(24)]);
        QString text = QString::fromLatin1(words[pick(30)]);
        for (int w = pick(4); w > 0; --w)
            text += u' ' + QString::fromLatin1(words[pick(30)]).toLower();
        if (pick(4) == 0)
            text += QStringLiteral("; chopped");
        line = ing(amount, unit, text);
    };
    QString s;
    QString line, right;
    for (int i = 0; i < recipes; ++i) {
        s.clear();
        s += QStringLiteral("MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n");
        s += QStringLiteral("      Title: %1 %2 %3\r\n")
                 .arg(QLatin1String(words[pick(30)]), QLatin1String(words[pick(30)]))
                 .arg(i);
        QStringList cats;
        for (int c = 1 + pick(4); c > 0; --c)
            cats.append(categories[pick(int(categories.size()))]);
        s += QStringLiteral(" Categories: %1\r\n").arg(cats.join(QStringLiteral(", ")));
        s += QStringLiteral("      Yield: %1 Servings\r\n\r\n").arg(1 + pick(8));
        const bool twoColumns = pick(5) == 0;
        const int lines = 3 + pick(20);
        for (int k = 0; k < lines; ++k) {
            if (k > 2 && pick(8) == 0)
                s += QStringLiteral("MMMMM---------------------------%1---------------------------"
                                    "\r\n")
                         .arg(QLatin1String(headings[pick(7)]));
            ingredient(line);
            if (twoColumns) {
                ingredient(right);
                line = line.left(40).leftJustified(41) + right.left(38);
            }
            s += line + QLatin1String("\r\n");
            if (!twoColumns && pick(6) == 0)
                s += QStringLiteral("           -finely diced\r\n");
            if (!twoColumns && pick(20) == 0)
                s += QStringLiteral("           -and kept cold\r\n");
        }
        if (pick(10) == 0)
            s += QStringLiteral("-----------------------------------Source--------------------"
                                "---------------\r\n                      Good Food 5/97\r\n");
        s += QStringLiteral("\r\n");
        for (int p = 1 + pick(12); p > 0; --p) {
            QString text = QStringLiteral("  Heat the oven to 180\u00b0C, mix ");
            for (int w = pick(12); w > 0; --w)
                text += QString::fromLatin1(words[pick(30)]).toLower() + u' ';
            s += text + QStringLiteral("and bake.\r\n");
            if (pick(4) == 0)
                s += QStringLiteral("\r\n");
        }
        if (pick(6) == 0)
            s += QStringLiteral("\r\n  Posted to MM-Recipes Digest 1996 by Jane\r\n");
        s += QStringLiteral("\r\nMMMMM\r\n\r\n");
        out.write(codepage::toOem(s, codepage::OemCodePage::Cp437));
    }
}

// Copies the recipe rows the run stored into a fresh copy of the template through prepared
// statements in one transaction: the template's own tables and indexes, the same rows. The
// connection gets the program's collation and functions, which the schema's indexes and checks
// need (without them the header table cannot be written at all); every row must go in.
double rawSeconds(const QString &imported, const QString &fresh)
{
    sqlite3 *db = nullptr;
    sqlite3_open(fresh.toUtf8().constData(), &db);
    dao::RegisterJetFunctions(db);
    auto fail = [db](const char *what) {
        std::fprintf(stderr, "baseline: %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    };
    sqlite3_exec(
        db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    const QByteArray attach = "ATTACH DATABASE '" + imported.toUtf8() + "' AS imp";
    if (sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("attach");
    double seconds = 0;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const char *table : {"T_REZ_KOPF", "T_REZ_ZUTAT", "T_REZ_CAT_NDX", "T_REZ_ANWEIS",
             "T_REZ_KOCHBUCH", "T_REZ_GERAET"}) {
        sqlite3_stmt *read = nullptr;
        const QByteArray select = QByteArray("SELECT * FROM imp.") + table;
        if (sqlite3_prepare_v2(db, select.constData(), -1, &read, nullptr) != SQLITE_OK)
            fail(table);
        const int columns = sqlite3_column_count(read);
        QByteArray insert = QByteArray("INSERT INTO main.") + table + " VALUES(";
        for (int c = 0; c < columns; ++c)
            insert += c == 0 ? "?" : ",?";
        insert += ")";
        sqlite3_stmt *write = nullptr;
        if (sqlite3_prepare_v2(db, insert.constData(), -1, &write, nullptr) != SQLITE_OK)
            fail(table);
        QElapsedTimer timer;
        timer.start();
        while (sqlite3_step(read) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                sqlite3_bind_value(write, c + 1, sqlite3_column_value(read, c));
            if (sqlite3_step(write) != SQLITE_DONE)
                fail(table);
            sqlite3_reset(write);
        }
        seconds += double(timer.nsecsElapsed()) / 1e9;
        sqlite3_finalize(read);
        sqlite3_finalize(write);
    }
    QElapsedTimer commit;
    commit.start();
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("commit");
    seconds += double(commit.nsecsElapsed()) / 1e9;
    sqlite3_close(db);
    return seconds;
}

struct RunFigures {
    int imported = 0;
    int failed = 0;
    double seconds = 0;
    double cpuSeconds = 0; // user and system time of the run, less noisy on a loaded machine
    double rawSeconds = 0;
    double rawCpuSeconds = 0; // includes the baseline's set-up
    double ratio = 0; // the baseline's time over the run's; over several rounds their median
    double peakMb = 0; // the program's peak memory (a run of the program itself)
    qint32 foodLookups = 0;
};

double cpuSecondsUsed()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void removeDatabaseFiles(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// The baseline for the rows a run stored in imported: raw sqlite3 copying them into a fresh
// template database at fresh. Both databases go afterwards.
void measureBaseline(RunFigures &f, const QString &imported, QString fresh)
{
    removeDatabaseFiles(fresh);
    database::CreateDatabaseFromTemplate(
        fresh, false, QString(), true, QStringLiteral("Raw"), QStringLiteral(TELLARON_INIT_DIR));
    const double rawCpuBefore = cpuSecondsUsed();
    f.rawSeconds = rawSeconds(imported, fresh);
    f.rawCpuSeconds = cpuSecondsUsed() - rawCpuBefore;
    if (!qEnvironmentVariableIsSet("BENCH_KEEP"))
        removeDatabaseFiles(imported);
    removeDatabaseFiles(fresh);
}

// Imports file into a new database made from the template, then measures the baseline.
RunFigures importOnce(QTemporaryDir &dir, const QString &file, const QString &name, double &peakMb)
{
    RunFigures f;
    QString target = dir.filePath(name + QStringLiteral(".db"));
    if (!database::CreateDatabaseFromTemplate(target, false, QString(), true,
            QStringLiteral("Import"), QStringLiteral(TELLARON_INIT_DIR))) {
        std::fprintf(stderr, "no template database\n");
        std::exit(1);
    }
    {
        auto db = dao::OpenDatabase(target);
        DatabaseImportLookup lookup(*db);
        ImportSession session(lookup);
        ImportSaveOptions options;
        options.MatchFoods = !qEnvironmentVariableIsSet("BENCH_NO_MATCH");
        dao::Database *work = db.get();
        options.MatchFood = [work](const QString &text, bool english) {
            return nutrition::MatchIngredientToBLS(*work, text, false, english);
        };
        // As the import window: matched on a thread of the saver's own.
        options.PrepareMatching
            = [work](bool english) { nutrition::PrepareBLSLookup(*work, english); };
        nutrition::ResetBLSLookupCache(); // as every import starts
        ImportSaver saver(session, *db, options);
        ImportRun run(session, *db, SavingHooks(saver));
        const double cpuBefore = cpuSecondsUsed();
        QElapsedTimer timer;
        timer.start();
        const ImportRunResult result = run.Run({file});
        f.seconds = double(timer.nsecsElapsed()) / 1e9;
        f.cpuSeconds = cpuSecondsUsed() - cpuBefore;
        f.imported = result.Imported;
        f.failed = result.Failed;
        f.foodLookups = nutrition::BLSLookupStats().Calls;
        db->Close();
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    peakMb = std::max(peakMb, double(usage.ru_maxrss) / 1024.0);
    measureBaseline(f, target, dir.filePath(name + QStringLiteral("-raw.db")));
    return f;
}

// The program's folder: a copy of the executable with the template archive beside it, so the
// settings it writes beside itself stay private.
QString programFolder(QTemporaryDir &dir)
{
    const QString folder = dir.filePath(QStringLiteral("prog"));
    const QString program = QDir(folder).filePath(QStringLiteral("tellaron"));
    if (QFileInfo::exists(program))
        return folder;
    QDir().mkpath(folder);
    const QString built = qEnvironmentVariableIsSet("BENCH_PROGRAM")
        ? qEnvironmentVariable("BENCH_PROGRAM")
        : QStringLiteral(TELLARON_PROGRAM);
    if (!QFile::copy(built, program)
        || !QFile::copy(QStringLiteral(TELLARON_INIT_DIR "/INIT.ZIP"),
            QDir(folder).filePath(QStringLiteral("INIT.ZIP")))) {
        std::fprintf(stderr, "program or INIT.ZIP not found\n");
        std::exit(1);
    }
    return folder;
}

// Runs the program with /IMPORT file in fresh private folders, its work database a new one made
// from the template; the time is start to end, the memory the program's peak.
RunFigures programImportOnce(
    QTemporaryDir &dir, const QString &file, double &peakMb, bool mainRun = true)
{
    RunFigures f;
    const QString prog = programFolder(dir);
    const QString home = dir.filePath(mainRun ? QStringLiteral("home") : QStringLiteral("home-10"));
    QDir(home).removeRecursively();
    QDir().mkpath(home + QStringLiteral("/tmp"));
    // Where a user's standard database lies, apart from the file imported.
    const QString dataFolder = home + QStringLiteral("/.local/share/Tellaron/DB");
    QDir().mkpath(dataFolder);
    QString target = QDir(dataFolder).filePath(QStringLiteral("Tellaron.db"));
    if (!database::CreateDatabaseFromTemplate(target, false, QString(), false,
            QStringLiteral("Import"), QStringLiteral(TELLARON_INIT_DIR))) {
        std::fprintf(stderr, "no template database\n");
        std::exit(1);
    }
    // The settings the program reads beside itself name that database.
    const QString settings = QDir(prog).filePath(QStringLiteral("Tellaron.INI"));
    QFile::remove(settings);
    appContext().SettingsFilePath = settings;
    SaveSetting(QString(), QStringLiteral("Database"), target, true);

    QList<QByteArray> env;
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        if (!entry.startsWith("HOME=") && !entry.startsWith("XDG_") && !entry.startsWith("TEMP=")
            && !entry.startsWith("TMP=") && !entry.startsWith("QT_QPA_PLATFORM="))
            env << entry;
    }
    const QByteArray h = home.toLocal8Bit();
    env << "HOME=" + h << "XDG_CONFIG_HOME=" + h + "/.config"
        << "XDG_DATA_HOME=" + h + "/.local/share"
        << "XDG_STATE_HOME=" + h + "/.local/state"
        << "XDG_CACHE_HOME=" + h + "/.cache"
        << "TEMP=" + h + "/tmp"
        << "QT_QPA_PLATFORM=offscreen";
    std::vector<char *> envp;
    for (QByteArray &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // BENCH_WRAP puts a tool in front of the program (a profiler), its words split at blanks.
    QList<QByteArray> words = mainRun ? qgetenv("BENCH_WRAP").split(' ') : QList<QByteArray>();
    words.removeAll(QByteArray());
    words << QDir(prog).filePath(QStringLiteral("tellaron")).toLocal8Bit() << "/IMPORT"
          << file.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    QElapsedTimer timer;
    timer.start();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
        std::fprintf(stderr, "the program did not start\n");
        std::exit(1);
    }
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    f.seconds = double(timer.nsecsElapsed()) / 1e9;
    f.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    f.peakMb = double(usage.ru_maxrss) / 1024.0;
    peakMb = std::max(peakMb, f.peakMb);
    {
        auto db = dao::OpenDatabase(target, false, true);
        auto rs = db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        f.imported = rs->Fields(0).Value().toInt();
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        f.failed = std::max(1, f.failed);
    measureBaseline(f, target, dir.filePath(QStringLiteral("real-raw.db")));
    return f;
}

// This machine's speed changes from one run to the next by up to half (other work on the
// host), so each input is imported several times, each run followed by its baseline. The
// rates use the best run; the ratio is the median of the rounds' own ratios, as a round's two
// measurements lie close together in time. Every run's times are printed too.
RunFigures measureRounds(int rounds, QTemporaryDir &dir, const QString &file, const QString &name,
    double &peakMb, QString &runs, bool program = false)
{
    RunFigures best;
    std::vector<double> ratios;
    for (int r = 0; r < rounds; ++r) {
        const RunFigures f
            = program ? programImportOnce(dir, file, peakMb) : importOnce(dir, file, name, peakMb);
        runs += QStringLiteral(" %1/%2").arg(f.seconds, 0, 'f', 2).arg(f.rawSeconds, 0, 'f', 2);
        if (program)
            runs += QStringLiteral(" (%1 MB)").arg(f.peakMb, 0, 'f', 0);
        std::printf("%s round %d: run %.2f s (cpu %.2f s), baseline %.2f s, ratio %.3f%s\n",
            qPrintable(name), r + 1, f.seconds, f.cpuSeconds, f.rawSeconds,
            f.rawSeconds / f.seconds,
            program ? qPrintable(QStringLiteral(", peak %1 MB").arg(f.peakMb, 0, 'f', 0)) : "");
        std::fflush(stdout);
        ratios.push_back(f.rawSeconds / f.seconds);
        const double highest = std::max(best.peakMb, f.peakMb);
        if (r == 0 || f.imported < best.imported || f.failed > best.failed) {
            best = f;
            best.peakMb = highest;
            continue;
        }
        best.peakMb = highest;
        if (f.seconds < best.seconds) {
            best.seconds = f.seconds;
            best.cpuSeconds = f.cpuSeconds;
        }
        if (f.rawSeconds < best.rawSeconds) {
            best.rawSeconds = f.rawSeconds;
            best.rawCpuSeconds = f.rawCpuSeconds;
        }
    }
    std::sort(ratios.begin(), ratios.end());
    const size_t mid = ratios.size() / 2;
    best.ratio = ratios.size() % 2 ? ratios[mid] : (ratios[mid - 1] + ratios[mid]) / 2;
    return best;
}

// The generated recipes from the Meal-Master file and from the CookML document, one right
// after the other in each round, each with its baseline. ratio: the median of the rounds' own
// ratios of the CookML rate to the Meal-Master rate.
void measureFormatRounds(int rounds, QTemporaryDir &dir, const QString &mealMaster,
    const QString &cookML, double &peakMb, RunFigures &mm, RunFigures &cml, double &ratio)
{
    std::vector<double> ratios;
    std::vector<double> mmRatios, cmlRatios;
    QString runs;
    for (int r = 0; r < rounds; ++r) {
        const RunFigures m = importOnce(dir, mealMaster, QStringLiteral("gen"), peakMb);
        const RunFigures c = importOnce(dir, cookML, QStringLiteral("cml"), peakMb);
        const double rate = (c.imported / c.seconds) / (m.imported / m.seconds);
        std::printf("formats round %d: Meal-Master %.2f s (cpu %.2f s, baseline %.2f s), CookML "
                    "%.2f s (cpu %.2f s, baseline %.2f s), CookML/Meal-Master rate %.3f\n",
            r + 1, m.seconds, m.cpuSeconds, m.rawSeconds, c.seconds, c.cpuSeconds, c.rawSeconds,
            rate);
        std::fflush(stdout);
        runs += QStringLiteral(" %1/%2").arg(m.seconds, 0, 'f', 2).arg(m.rawSeconds, 0, 'f', 2);
        ratios.push_back(rate);
        mmRatios.push_back(m.rawSeconds / m.seconds);
        cmlRatios.push_back(c.rawSeconds / c.seconds);
        const auto keepBest = [r](RunFigures &best, const RunFigures &f) {
            if (r == 0 || f.imported < best.imported || f.failed > best.failed) {
                best = f;
                return;
            }
            if (f.seconds < best.seconds) {
                best.seconds = f.seconds;
                best.cpuSeconds = f.cpuSeconds;
            }
            if (f.rawSeconds < best.rawSeconds) {
                best.rawSeconds = f.rawSeconds;
                best.rawCpuSeconds = f.rawCpuSeconds;
            }
        };
        keepBest(mm, m);
        keepBest(cml, c);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t mid = v.size() / 2;
        return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
    };
    std::printf("runs (run/baseline seconds):%s\n", qPrintable(runs));
    ratio = median(ratios);
    mm.ratio = median(mmRatios);
    cml.ratio = median(cmlRatios);
}

} // namespace

int main(int argc, char **argv)
{
    Clock::SettleTimeZone();
    QCoreApplication app(argc, argv);
    const int recipes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const bool runCookML = only.isEmpty() || only == QLatin1String("cml");
    const bool runGenerated = runCookML || only == QLatin1String("gen");
    const bool runRealistic = only.isEmpty() || only == QLatin1String("real");
    std::printf("food matching %s\n", qEnvironmentVariableIsSet("BENCH_NO_MATCH") ? "off" : "on");
    const int rounds = std::max(1,
        qEnvironmentVariableIsSet("BENCH_ROUNDS") ? qEnvironmentVariableIntValue("BENCH_ROUNDS")
                                                  : 5);
    QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::fprintf(stderr, "kept in %s\n", qPrintable(dir.path()));
    }
    appContext().TempFolder = dir.path() + QDir::separator();
    exchange::registerZipArchive();

    const QString generated = dir.filePath(QStringLiteral("bench.mmf"));
    const QString generatedCookML = dir.filePath(QStringLiteral("bench.cml"));
    const QString realistic = dir.filePath(QStringLiteral("real.mmf"));
    const QString fixedPart = dir.filePath(QStringLiteral("real-10.mmf"));
    const bool inProcess = qEnvironmentVariableIsSet("BENCH_IN_PROCESS");
    {
        QFile f(generated);
        QFile c(generatedCookML);
        QFile r(realistic);
        QFile small(fixedPart);
        if (runGenerated && f.open(QIODevice::WriteOnly))
            writeFile(f, recipes);
        if (runCookML && c.open(QIODevice::WriteOnly))
            writeCookMLFile(c, recipes);
        if (runRealistic && r.open(QIODevice::WriteOnly))
            writeRealisticFile(r, recipes);
        if (runRealistic && !inProcess && small.open(QIODevice::WriteOnly))
            writeRealisticFile(small, 10);
    }
    double peakMb = 0;
    RunFigures gen, cml, real;
    double cmlToMm = 0;
    double fixedSeconds = -1;
    if (runGenerated) {
        if (runCookML) {
            measureFormatRounds(rounds, dir, generated, generatedCookML, peakMb, gen, cml, cmlToMm);
        } else {
            QString runs;
            gen = measureRounds(rounds, dir, generated, QStringLiteral("gen"), peakMb, runs);
            std::printf("runs (run/baseline seconds):%s\n", qPrintable(runs));
        }
        std::printf("recipes %d imported %d failed %d seconds %.2f cpu-seconds %.2f "
                    "raw-seconds %.2f raw-cpu-seconds %.2f\n",
            recipes, gen.imported, gen.failed, gen.seconds, gen.cpuSeconds, gen.rawSeconds,
            gen.rawCpuSeconds);
        if (runCookML)
            std::printf("cookml: recipes %d imported %d failed %d seconds %.2f cpu-seconds %.2f "
                        "raw-seconds %.2f raw-cpu-seconds %.2f\n",
                recipes, cml.imported, cml.failed, cml.seconds, cml.cpuSeconds, cml.rawSeconds,
                cml.rawCpuSeconds);
    }
    if (runRealistic) {
        QString runs;
        double programPeakMb = 0;
        // BENCH_IN_PROCESS runs it through the import run in this process instead (no window),
        // to tell the program's own share from the import's.
        real = measureRounds(
            rounds, dir, realistic, QStringLiteral("real"), programPeakMb, runs, !inProcess);
        std::printf("real: runs (run/baseline seconds):%s\n", qPrintable(runs));
        // The part of the command that does not grow with the file: the same command on ten
        // recipes, its best round.
        for (int r = 0; r < rounds && !inProcess; ++r) {
            double ignored = 0;
            const RunFigures f = programImportOnce(dir, fixedPart, ignored, false);
            std::printf("fixed round %d: run %.2f s (cpu %.2f s), imported %d\n", r + 1, f.seconds,
                f.cpuSeconds, f.imported);
            if (f.imported == 10 && f.failed == 0 && (fixedSeconds < 0 || f.seconds < fixedSeconds))
                fixedSeconds = f.seconds;
        }
        const double realMb = double(QFileInfo(realistic).size()) / (1024.0 * 1024.0);
        std::printf("real: recipes %d (%.0f MB) imported %d failed %d seconds %.2f cpu-seconds "
                    "%.2f raw-seconds %.2f raw-cpu-seconds %.2f food-lookups %d\n",
            recipes, realMb, real.imported, real.failed, real.seconds, real.cpuSeconds,
            real.rawSeconds, real.rawCpuSeconds, real.foodLookups);
    }
    if (runGenerated)
        std::printf("recipes-per-second %.0f\n", gen.imported / gen.seconds);
    if (runCookML)
        std::printf("cookml-import-per-second %.0f\n", cml.imported / cml.seconds);
    if (runRealistic) {
        std::printf("recipes-per-second-real %.0f\n", real.imported / real.seconds);
        std::printf("import-real-peak-mb %.0f\n", real.peakMb);
        if (!inProcess)
            std::printf("import-real-fixed-seconds %.2f\n", fixedSeconds);
    }
    std::printf("peak-rss-mb %.0f\n", peakMb);
    // Both rates count the same recipes, so a ratio is the baseline's time over the run's.
    if (runGenerated)
        std::printf("ratio mm-import %.3f\n", gen.ratio);
    if (runCookML) {
        std::printf("ratio cookml-import %.3f\n", cml.ratio);
        std::printf("ratio cookml-to-mm-import %.3f\n", cmlToMm);
    }
    if (runRealistic)
        std::printf("ratio mm-import-real %.3f\n", real.ratio);
    return (!runGenerated || gen.imported == recipes) && (!runCookML || cml.imported == recipes)
            && (!runRealistic || real.imported == recipes)
        ? 0
        : 1;
}
