// Saves generated recipes through ClRecipe::Save and loads them back through LoadByID, and
// does the same rows with raw sqlite3 prepared statements, in one process. Prints
// "ratio recipe-save <x>" and "ratio recipe-load <x>" (ClRecipe throughput / raw throughput).
#include "BenchSupport.h"
#include "common/AppContext.h"
#include "common/Settings.h"
#include "database/DataFolder.h"
#include "database/DatabaseGlobals.h"
#include "database/WorkDatabase.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"
#include "platform/registry/Registry.h"
#include "recipes/ClRecipe.h"
#include "recipes/GlobalData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Generates recipes in memory and sends the same list through two paths, each with its own
// database file: ClRecipe on the open work database, and the prepared statements of Raw. On each
// path saving has to come first, since loading asks for the IDs 1 to n that saving produced. Both
// loaders add up what they read in a sum, which main checks at the end, so the reading cannot be
// dropped as unused. The four times become two ratios.
int recipeCount = 10000;
constexpr int kLines = 12;

// The name carries two parts separated by a semicolon. The layer gets it whole, while Raw::save
// splits it into two columns itself.
struct Line {
    QString name;
    Currency amount;
    qint32 unit;
};

// Holds only the values that vary. The first entry of cats is the one Raw::save marks as primary.
struct GeneratedRecipe {
    QString title;
    QString preparation;
    qint32 yield;
    qint32 cats[2];
    Line lines[kLines];
};

// The content depends only on the index, with no random numbers, so runs with the same count work
// on the same data.
std::vector<GeneratedRecipe> generate(int n)
{
    std::vector<GeneratedRecipe> recipes(size_t(n), GeneratedRecipe {});
    for (int i = 0; i < n; ++i) {
        GeneratedRecipe &r = recipes[size_t(i)];
        r.title = QStringLiteral("Rezept %1 mit Äpfeln und Zimt").arg(i + 1);
        QString text;
        // Whole sentences are added until the length is reached, then the text is cut, which gives
        // exactly 1,500 characters for each recipe.
        while (text.size() < 1500)
            text += QStringLiteral("Die Zwiebeln würfeln und in Butter glasig dünsten (%1). ")
                        .arg(i);
        r.preparation = text.left(1500);
        r.yield = 1 + i % 8;
        // The first category lies in 1 to 10 and the second in 11 to 20, so a recipe never gets
        // the same one twice: i = 9 gives 10 and 20.
        r.cats[0] = 1 + i % 10;
        r.cats[1] = 11 + i % 10;
        // For i = 52 and k = 3 the name is "Zutat 5; fein gehackt", the raw amount 2500 * 4 + 3 =
        // 10003 and the unit 4.
        for (int k = 0; k < kLines; ++k)
            r.lines[k] = {QStringLiteral("Zutat %1; fein gehackt").arg(k + i % 50),
                Currency::fromRaw(2500 * (k + 1) + i % 7), 1 + k % 5};
    }
    return recipes;
}

// Ends the process on an unexpected code. Most calls expect SQLITE_OK, but a finished write
// statement reports SQLITE_DONE, hence the parameter.
void check(int rc, sqlite3 *db, int expected = SQLITE_OK)
{
    if (rc != expected) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Closes the handle again, so that each path opens the finished file with its own connection.
QString makeDatabase(const QString &path)
{
    auto db = bench::CreateWorkDatabase(path, true);
    db->Close();
    return path;
}

// Returns nanoseconds. Filling the ClRecipe and its lines is inside the measured time, not just
// Save, and a failed save ends the process because the later load would miss that ID.
double layerSave(const std::vector<GeneratedRecipe> &recipes)
{
    QElapsedTimer t;
    t.start();
    for (const GeneratedRecipe &g : recipes) {
        ClRecipe r;
        r.setTitle(g.title);
        r.setZubereitung(g.preparation);
        r.setYield(g.yield);
        r.setYieldUnitIndex(1);
        r.CatAddID(g.cats[0]);
        r.CatAddID(g.cats[1]);
        for (const Line &l : g.lines) {
            ClIngredient line;
            line.setEinheitID(l.unit);
            line.setMenge(l.amount);
            line.setIngredient(l.name);
            r.IngredAdd(line, 0);
        }
        if (!r.Save()) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(r.LastErrorText()));
            std::exit(1);
        }
    }
    return double(t.nsecsElapsed());
}

// Expects the saved recipes to have the IDs 1 to n without gaps; a missing one ends the process
// with code 2. Ingredients and categories are counted from 1 here, unlike the arrays they came
// from.
double layerLoad(int n, qint64 &sum)
{
    QElapsedTimer t;
    t.start();
    for (int id = 1; id <= n; ++id) {
        ClRecipe r;
        if (!r.LoadByID(id, 1, true))
            std::exit(2);
        sum += r.Title().size() + r.Zubereitung().size() + r.Yield();
        for (int k = 1; k <= r.IngredCount(); ++k)
            sum += r.Ingredient(k)->Ingredient().size() + r.Ingredient(k)->OrgMeasurement().raw();
        for (int c = 1; c <= r.CatCount(); ++c)
            sum += r.CatID(c) + r.CatName(c).size();
    }
    return double(t.nsecsElapsed());
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at once. That is needed because the UTF-8 buffer is
// destroyed when this function returns, before the statement is stepped.
void bindText(sqlite3_stmt *s, int i, const QString &t)
{
    const QByteArray u = t.toUtf8();
    sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// The length comes from SQLite in bytes, not characters. A NULL column yields a null pointer with
// length 0 and so an empty string.
QString columnText(sqlite3_stmt *s, int c)
{
    return QString::fromUtf8(
        reinterpret_cast<const char *>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
}

// Owns one connection and its eight statements, four for writing and four for reading. They are
// prepared once in the constructor and reused for each recipe, so preparing them is not part of
// the measured times.
struct Raw {
    sqlite3 *db = nullptr;
    sqlite3_stmt *header = nullptr, *line = nullptr, *cat = nullptr, *text = nullptr;
    sqlite3_stmt *readHeader = nullptr, *readText = nullptr, *readLines = nullptr,
                 *readCats = nullptr;

    explicit Raw(const QString &path)
    {
        check(sqlite3_open(path.toUtf8().constData(), &db), db);
        dao::RegisterJetFunctions(db);
        // With WAL and synchronous=NORMAL a commit usually does not wait for a disk sync. This
        // weighs heavily here, since save commits once per recipe.
        check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr,
                  nullptr, nullptr),
            db);
        auto prepare = [&](const char *sql, sqlite3_stmt **s) {
            check(sqlite3_prepare_v2(db, sql, -1, s, nullptr), db);
        };
        // Seven values are bound: the ID, the import date, both fingerprints, the title, the menu
        // card text and the yield. The other columns are constants in the SQL, so adding a
        // placeholder shifts the bind numbers in save.
        prepare(
            "INSERT INTO T_REZ_KOPF (ID,RezImportDate,RezImportSource,Fingerprint1,Fingerprint2,"
            "RezTitle,RezMenuCard,RezQuelle,RezQuelleID,RezQuellePage,RezYield,Template,"
            "RezYieldEinh,RezSprache,RezHerkunft,RezNotizen,RezWeinTipp,RezZeitVorher,"
            "RezZeitKochen,RezHaltbarLagern,RezHaltbarKuehl,RezHaltbarTiefkuehl,Generic,"
            "RezParent,WPExclude) VALUES (?,?,1,?,?,?,?,'',0,'',?,0,1,1,0,'','',"
            "'1899-12-30 00:00:00','1899-12-30 00:00:00',0,0,0,0,0,0)",
            &header);
        prepare("INSERT INTO T_REZ_ZUTAT (ID,No,ZutTrenner,ZutAnz,ZutEinh,ZutText,ZutBLSID,"
                "ZutVerarbeitung,ZutZubereitung,ZutRezept) VALUES (?,?,0,?,?,?,0,?,'',0)",
            &line);
        prepare("INSERT INTO T_REZ_CAT_NDX (ID,No,CatID,CatPrimary) VALUES (?,?,?,?)", &cat);
        prepare("INSERT INTO T_REZ_ANWEIS (ID,No,AnwText) VALUES (?,0,?)", &text);
        prepare("SELECT * FROM T_REZ_KOPF WHERE ID=?", &readHeader);
        prepare("SELECT AnwText FROM T_REZ_ANWEIS WHERE ID=? ORDER BY No", &readText);
        // SELECT * returns the columns in table order, and load picks them by position. Changing
        // the column order of this table therefore means checking the indexes there.
        prepare("SELECT * FROM T_REZ_ZUTAT WHERE ID=? ORDER BY No", &readLines);
        // The primary category is stored as -1 and the other as 0, so ascending order puts the
        // primary one first.
        prepare("SELECT T_REZ_CAT_NDX.CatID, T_CAT.CatNameD FROM T_REZ_CAT_NDX INNER JOIN T_CAT ON "
                "T_REZ_CAT_NDX.CatID = T_CAT.ID WHERE T_REZ_CAT_NDX.ID=? ORDER BY CatPrimary, No",
            &readCats);
    }
    ~Raw()
    {
        // Statements must be finalized before the close, which would otherwise be refused.
        // Finalizing a null pointer does nothing.
        for (sqlite3_stmt *s : {header, line, cat, text, readHeader, readText, readLines, readCats})
            sqlite3_finalize(s);
        sqlite3_close(db);
    }
    // For statements that return no rows. The reset makes the statement ready for new values;
    // bound values stay until they are overwritten, so callers bind each placeholder again.
    static void run(sqlite3_stmt *s, sqlite3 *db)
    {
        check(sqlite3_step(s), db, SQLITE_DONE);
        sqlite3_reset(s);
    }

    double save(const std::vector<GeneratedRecipe> &recipes)
    {
        QElapsedTimer t;
        t.start();
        int id = 0;
        for (const GeneratedRecipe &g : recipes) {
            // IDs are assigned here from 1 upwards, so the tables must not hold these recipes yet,
            // and a second call on the same file would collide with the first.
            ++id;
            // One transaction per recipe covers its header, lines, categories and text. IMMEDIATE
            // takes the write lock at the start instead of at the first insert.
            check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
            sqlite3_bind_int(header, 1, id);
            const QDateTime now = QDateTime::currentDateTime();
            bindText(header, 2, now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            sqlite3_bind_int(header, 3, id * 31);
            sqlite3_bind_int(header, 4, id * 17);
            bindText(header, 5, g.title);
            bindText(header, 6, g.title);
            sqlite3_bind_int(header, 7, g.yield);
            run(header, db);
            for (int k = 0; k < kLines; ++k) {
                const Line &l = g.lines[k];
                // In "Zutat 5; fein gehackt" the semicolon is at index 7: the left part is "Zutat
                // 5", and the rest from index 8 loses its leading space by trimming. The generated
                // names all contain a semicolon.
                const qsizetype semi = l.name.indexOf(u';');
                sqlite3_bind_int(line, 1, id);
                sqlite3_bind_int(line, 2, k + 1);
                sqlite3_bind_double(line, 3, l.amount.toDouble());
                sqlite3_bind_int(line, 4, l.unit);
                bindText(line, 5, l.name.left(semi).trimmed());
                bindText(line, 6, l.name.mid(semi + 1).trimmed());
                run(line, db);
            }
            for (int c = 0; c < 2; ++c) {
                sqlite3_bind_int(cat, 1, id);
                sqlite3_bind_int(cat, 2, c + 1);
                sqlite3_bind_int(cat, 3, g.cats[c]);
                sqlite3_bind_int(cat, 4, c == 0 ? -1 : 0);
                run(cat, db);
            }
            sqlite3_bind_int(text, 1, id);
            bindText(text, 2, g.preparation);
            run(text, db);
            check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
        }
        return double(t.nsecsElapsed());
    }

    double load(int n, qint64 &sum)
    {
        QElapsedTimer t;
        t.start();
        for (int id = 1; id <= n; ++id) {
            sqlite3_bind_int(readHeader, 1, id);
            if (sqlite3_step(readHeader) != SQLITE_ROW)
                std::exit(3);
            const int columns = sqlite3_column_count(readHeader);
            // Text counts by its length and other types by their integer value, so each column is
            // really fetched; NULL adds 0.
            for (int c = 0; c < columns; ++c)
                if (sqlite3_column_type(readHeader, c) == SQLITE_TEXT)
                    sum += columnText(readHeader, c).size();
                else
                    sum += sqlite3_column_int(readHeader, c);
            // Only one row was stepped, so the statement is still active. SQLite rejects new
            // bindings on it until it is reset.
            sqlite3_reset(readHeader);
            sqlite3_bind_int(readText, 1, id);
            while (sqlite3_step(readText) == SQLITE_ROW)
                sum += columnText(readText, 0).size();
            sqlite3_reset(readText);
            sqlite3_bind_int(readLines, 1, id);
            while (sqlite3_step(readLines) == SQLITE_ROW) {
                // Multiplying by 10000 brings the stored amount back to the scale of Currency's
                // raw value, as layerLoad sums it: 0.25 becomes 2500.
                sum += columnText(readLines, 5).size() + sqlite3_column_int(readLines, 4)
                    + qint64(sqlite3_column_double(readLines, 3) * 10000);
                sum += columnText(readLines, 8).size() + columnText(readLines, 9).size();
            }
            sqlite3_reset(readLines);
            sqlite3_bind_int(readCats, 1, id);
            while (sqlite3_step(readCats) == SQLITE_ROW)
                sum += sqlite3_column_int(readCats, 0) + columnText(readCats, 1).size();
            sqlite3_reset(readCats);
        }
        return double(t.nsecsElapsed());
    }
};

} // namespace

int main(int argc, char *argv[])
{
    Clock::SettleTimeZone();
    QCoreApplication app(argc, argv);
    if (argc > 1)
        recipeCount = std::max(1, atoi(argv[1]));
    QTemporaryDir dir;
    bench::UseBenchFolders(dir);

    // Generated before the clocks start, so building the test data counts for neither path.
    const std::vector<GeneratedRecipe> recipes = generate(recipeCount);
    const QString layerPath = makeDatabase(dir.filePath(QStringLiteral("layer.db")));
    const QString rawPath = makeDatabase(dir.filePath(QStringLiteral("raw.db")));

    SaveSetting(QString(), QStringLiteral("Database"), layerPath, true);
    database::OpenWorkDatabase();
    if (!database::WorkDatabase()) {
        std::fprintf(stderr, "work database not opened\n");
        return 1;
    }
    const double layerSaveNs = layerSave(recipes);
    qint64 layerSum = 0;
    const double layerLoadNs = layerLoad(recipeCount, layerSum);

    Raw raw(rawPath);
    const double rawSaveNs = raw.save(recipes);
    qint64 rawSum = 0;
    const double rawLoadNs = raw.load(recipeCount, rawSum);

    std::printf("recipes %d: ClRecipe save %.1f ms, load %.1f ms; raw save %.1f ms, load %.1f ms\n",
        recipeCount, layerSaveNs / 1e6, layerLoadNs / 1e6, rawSaveNs / 1e6, rawLoadNs / 1e6);
    // Raw time divided by layer time equals layer throughput divided by raw throughput. With 2,000
    // ms raw and 4,000 ms through ClRecipe the ratio is 0.50, so a higher number is better for
    // ClRecipe.
    std::printf("ratio recipe-save %.2f\n", rawSaveNs / layerSaveNs);
    std::printf("ratio recipe-load %.2f\n", rawLoadNs / layerLoadNs);
    database::CloseWorkDatabase();
    // An empty or non-positive sum on either path makes the run fail, although the ratios have
    // already been printed.
    return layerSum > 0 && rawSum > 0 ? 0 : 1;
}
