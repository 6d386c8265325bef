// The exchange database out and in at scale: a work database made from the template with a
// generated collection (10 ingredient lines, 3 categories of 60 with parents, a cookbook of 12,
// a preparation text and a note each, a picture on every 25th recipe) is exported whole as
// "Tellaron Datenbank" archive, and that archive is imported into another work database that
// holds 1,000 other recipes (so every recipe is looked up and written). Export and import each
// run in a child process of their own, so their peak memory is theirs and not the
// generation's (the highest resident size the child reached, from getrusage); the collection
// is generated once and serves every round, and every round is printed. Prints the best time
// and the highest peak of all rounds, named by the size in thousands (300k by default):
// exchange-export-300k-seconds, exchange-export-300k-peak-mb, database-import-300k-seconds and
// database-import-300k-peak-mb.
// Usage: exchange_bench [recipes] (300,000 by default); BENCH_ROUNDS rounds (2 by default);
// with BENCH_KEEP set the folder with the databases stays (its path on stderr).
#include "BenchSupport.h"
#include "common/AppContext.h"
#include "database/ClFingerprint.h"
#include "database/DatabaseTemplate.h"
#include "exchange/DatabaseImportSource.h"
#include "exchange/ExchangeExport.h"
#include "exchange/TransferRun.h"
#include "exchange/clsZIP.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"
#include "platform/interaction/Interaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

// addCollection makes the first ten categories top-level and hangs the other fifty below them, so
// this number has to stay above 10 for the generated tree to have children.
constexpr int kCategories = 60;
constexpr int kBooks = 12;
constexpr int kOtherRecipes = 1000;

// MAX over an empty table still returns one row, holding NULL, which sqlite3_column_int reads as
// 0. The ids built on the result then start at 1, so a table without rows needs no case of its
// own.
qint32 largest(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *s = nullptr;
    bench::check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db);
    qint32 value = 0;
    if (sqlite3_step(s) == SQLITE_ROW)
        value = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return value;
}

// Recipes firstId.. with creator's fingerprints, their categories and cookbooks. The template's
// own categories and cookbooks stay; the generated ones go above them.
void addCollection(const QString &path, int firstId, int recipes, int creator)
{
    // The rows go in through a plain sqlite3 connection of its own, opened and closed here. The
    // file therefore has to exist with its tables already, which is why main calls
    // workFromTemplate first.
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open(path.toUtf8().constData(), &db), db);
    dao::RegisterJetFunctions(db);
    // One transaction spans all inserts. Without it SQLite would commit after each row, and
    // generating some millions of rows would take far longer than the runs being measured.
    bench::check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    // The highest ids are read before the first insert, since the generated ids are offsets from
    // them. Read later, they would include the new rows and the links from recipes to categories
    // and books would point past the end.
    const qint32 cat0 = largest(db, "SELECT MAX(ID) FROM T_CAT");
    const qint32 book0 = largest(db, "SELECT MAX(ID) FROM T_BUCH");
    const qint32 blob0 = largest(db, "SELECT MAX(ID) FROM T_BLOB");
    {
        // The insert helpers live in inner blocks, so they are gone before COMMIT and
        // sqlite3_close. sqlite3_close refuses to close a connection that still has unfinalized
        // statements.
        bench::Insert cat(
            db, "INSERT INTO T_CAT (ID,CatNameD,LaenderCode,CatParent) VALUES (?,?,0,?)");
        // Categories 1 to 10 get parent 0. For the rest c % 10 picks one of those ten: c = 25
        // gives cat0 + 6 and c = 30 gives cat0 + 1. Parents are thus inserted before their
        // children.
        for (int c = 1; c <= kCategories; ++c)
            cat.num(1, cat0 + c)
                .text(2, QStringLiteral("S%1 Kategorie %2").arg(creator).arg(c))
                .num(3, c > 10 ? cat0 + 1 + c % 10 : 0)
                .run();
        bench::Insert book(db, "INSERT INTO T_BUCH (ID,BuchTitel) VALUES (?,?)");
        for (int b = 1; b <= kBooks; ++b)
            book.num(1, book0 + b).text(2, QStringLiteral("S%1 Buch %2").arg(creator).arg(b)).run();
    }
    // The picture is filled once and shared by all blob rows. It is declared outside the block of
    // the insert helpers because its memory is bound without a copy and has to outlive the
    // statement.
    QByteArray picture(12 * 1024, '\0');
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char((i * 131 + i / 7) & 0xff);
    picture.replace(0, 4, QByteArray("\xff\xd8\xff\xe0", 4));
    // Whole sentences are added until 900 characters are reached, so the text ends a little above
    // that: the sentence has 62 characters, and 15 of them make 930.
    QString text;
    while (text.size() < 900)
        text += QStringLiteral("Die Zwiebeln würfeln, in Butter glasig dünsten und ablöschen. ");
    // The first fingerprint is the same for all generated recipes of both databases. What tells
    // recipes apart is the second one, packed from creator and id, so the two collections need
    // different creator numbers.
    const qint32 fp1 = ClFingerprint::PackFingerprint1(QDate(2021, 3, 4), QTime(12, 0));
    {
        bench::Insert head(db,
            "INSERT INTO T_REZ_KOPF (ID,RezTitle,RezMenuCard,RezYield,RezYieldEinh,RezNotizen,"
            "RezQuelle,RezImportDate,Template,Generic,FlagDeleted,RezParent,WPExclude,"
            "Fingerprint1,Fingerprint2) VALUES (?,?,?,?,1,?,'Sammlung',"
            "'2021-03-04 12:00:00',0,0,0,0,0,?,?)");
        bench::Insert prep(db, "INSERT INTO T_REZ_ANWEIS (ID,No,AnwText) VALUES (?,1,?)");
        bench::Insert line(db,
            "INSERT INTO T_REZ_ZUTAT (ID,No,ZutTrenner,ZutAnz,ZutEinh,ZutText,ZutRezept,"
            "ZutBLSID,ZutVerarbeitung) VALUES (?,?,0,?,?,?,0,0,?)");
        bench::Insert cat(
            db, "INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary,No) VALUES (?,?,?,?)");
        bench::Insert book(db, "INSERT INTO T_REZ_KOCHBUCH (RezID,BuchID) VALUES (?,?)");
        bench::Insert blob(db,
            "INSERT INTO T_BLOB (ID,IDReference,IDType,IDNum,Property,BlobPath,Blob) VALUES "
            "(?,?,5,1,0,'',?)");
        for (int i = 0; i < recipes; ++i) {
            const int id = firstId + i;
            const QString title = QStringLiteral("Sammlung %1 Eintopf mit Äpfeln Nr. %2")
                                      .arg(creator)
                                      .arg(id * 7919 % 1000003);
            head.num(1, id)
                .text(2, title)
                .text(3, title)
                .num(4, 1 + id % 8)
                .text(5, QStringLiteral("Notiz zu %1").arg(id))
                .num(6, fp1)
                .num(7, ClFingerprint::PackFingerprint2(creator, id))
                .run();
            prep.num(1, id).text(2, text).run();
            for (int k = 1; k <= 10; ++k)
                line.num(1, id)
                    .num(2, k)
                    .num(3, (k + id % 7) * 10000)
                    .num(4, 1 + k % 5)
                    .text(5, QStringLiteral("Zutat %1").arg(k + id % 90))
                    .text(6, k % 3 ? QString() : QStringLiteral("fein gehackt"))
                    .run();
            // The steps of 17 keep the three categories of a recipe different, because 0, 17 and
            // 34 stay distinct modulo 60. Recipe 50 gets cat0 + 51, cat0 + 8 and cat0 + 25. The
            // first is marked primary with -1. Changing kCategories to 17 or 34 would make some of
            // them coincide.
            for (int c = 0; c < 3; ++c)
                cat.num(1, id)
                    .num(2, cat0 + 1 + (id + c * 17) % kCategories)
                    .num(3, c == 0 ? -1 : 0)
                    .num(4, c + 1)
                    .run();
            book.num(1, id).num(2, book0 + 1 + id % kBooks).run();
            // With 300,000 recipes this gives 12,000 pictures of 12 KB, about 147 million bytes.
            // The blob id is blob0 + id, which leaves gaps but cannot collide with another
            // recipe's picture.
            if (id % 25 == 0) {
                sqlite3_bind_int(blob.stmt, 1, blob0 + id);
                sqlite3_bind_int(blob.stmt, 2, id);
                // SQLITE_STATIC tells SQLite not to copy the bytes, so picture must stay unchanged
                // and alive until the statement has run.
                sqlite3_bind_blob(
                    blob.stmt, 3, picture.constData(), int(picture.size()), SQLITE_STATIC);
                blob.run();
            }
        }
    }
    bench::check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

// The path is handed over in a variable of its own and returned from there, so callers go on with
// the returned path and not with the one they asked for. A failure ends the whole program, as no
// round can run without the database.
QString workFromTemplate(const QString &path)
{
    QString made = path;
    if (!database::CreateDatabaseFromTemplate(made, false, QString(), false,
            QStringLiteral("Bench"), QStringLiteral(TELLARON_INIT_DIR))) {
        std::fprintf(stderr, "no template database\n");
        std::exit(1);
    }
    return made;
}

// Prints the time and resident memory when a phase of the transfer begins.
class PhaseView : public exchange::TransferView {
public:
    // The times shown count from the construction of the view, not from the start of the child. In
    // importAll the opening and upgrading of the source are therefore not part of them.
    PhaseView() { m_timer.start(); }
    void ShowInfo(const QString &text) override
    {
        // An empty text marks no new phase and prints nothing.
        if (!text.isEmpty())
            std::printf("  %6.2f s %4ld MB %s\n", double(m_timer.elapsed()) / 1000.0,
                bench::ResidentMb(), qPrintable(text));
    }

private:
    QElapsedTimer m_timer;
};

// Linux reports ru_maxrss in kilobytes, so 2,097,152 becomes 2048 MB. The figure is a high-water
// mark of the process and does not fall when memory is released, so it must be read after the work
// to be measured.
double peakMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Child: the whole work database exported as exchange archive.
int exportAll(const QString &work, const QString &archive, int recipes)
{
    // The timer starts before the database is opened, so opening it and building the id list count
    // towards the child's own time.
    QElapsedTimer timer;
    timer.start();
    auto db = dao::OpenDatabase(work);
    exchange::ExchangeExportRequest request;
    request.FileName = archive;
    request.Description = QStringLiteral("Bench");
    // The chosen ids as the export dialog hands them on, made as one text.
    QString ids;
    // Seven characters per recipe cover six digits and a comma, enough for ids up to 999,999
    // without the string growing on the way. Larger ids still work, at the price of a
    // reallocation.
    ids.reserve(recipes * 7);
    for (int id = 1; id <= recipes; ++id) {
        if (id > 1)
            ids += u',';
        ids += QString::number(id);
    }
    request.RecipeIds = ids;
    request.ProgramFolder = QStringLiteral(TELLARON_INIT_DIR);
    PhaseView phases;
    const exchange::ExchangeExportResult result
        = exchange::RunExchangeExport(*db, request, &phases);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // runChild reads the memory figure out of this line by searching for the last "peak " and
    // taking the word behind it. The wording and the blank after it have to stay the same here, in
    // importAll and in runChild.
    std::printf("child export: %.2f s, written %lld, archive %lld MB, peak %.0f MB%s\n", seconds,
        static_cast<long long>(result.Transfer.WrittenRecipes.size()),
        static_cast<long long>(QFileInfo(archive).size() / (1024 * 1024)), peakMb(),
        result.Error.isEmpty() ? "" : qPrintable(QStringLiteral(" error: ") + result.Error));
    // Success needs every recipe written, not just an archive produced. Anything less gives exit
    // code 1, and runChild then stops the benchmark, so a time for a partial export is not
    // reported.
    return result.Written && result.Transfer.WrittenRecipes.size() == recipes ? 0 : 1;
}

// Child: the archive imported into the work database as the import dialog hands it on (the
// duplicate option "newer recipes", cookbook memberships taken over, no review).
int importAll(const QString &archive, const QString &work, int recipes)
{
    QElapsedTimer timer;
    timer.start();
    auto db = dao::OpenDatabase(work);
    // The source goes through fixed steps: Open must report Ready, then Analyse supplies the
    // recipe count for the summary, then Upgrade prepares the database, and after that the rows
    // are opened. A failed Open or Upgrade ends the child with the source's reason on stderr.
    exchange::ImportSource source;
    if (source.Open(archive) != exchange::ImportSource::Outcome::Ready) {
        std::fprintf(stderr, "import source: %s\n", qPrintable(source.Reason()));
        return 1;
    }
    const exchange::ImportSourceInfo info = source.Analyse();
    if (!source.Upgrade()) {
        std::fprintf(stderr, "upgrade: %s\n", qPrintable(source.Reason()));
        return 1;
    }
    // Taken between preparation and transfer, this separates the two in the summary line. The
    // final time includes both.
    const double opened = double(timer.nsecsElapsed()) / 1e9;
    exchange::TransferResult result;
    {
        // run holds a bare pointer to the rows, so rows is declared before it and outlives it. The
        // block ends run, view and rows before Discard gives up the source database they work on.
        auto rows = exchange::OpenTransferRows(*source.Database(), 0);
        PhaseView phases;
        exchange::TransferRun run(*source.Database(), *db, &phases);
        run.OrgSet = rows.get();
        exchange::TransferParameters p;
        p.DupeModus = 1;
        p.KochbuchID = -1;
        p.ShowResult = true;
        result = run.Start(p);
    }
    source.Discard();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("child import: %.2f s (source ready after %.2f s, %d recipes), written %lld, "
                "peak %.0f MB%s\n",
        seconds, opened, info.RecipeCount, static_cast<long long>(result.WrittenRecipes.size()),
        peakMb(),
        result.Error.isEmpty() ? "" : qPrintable(QStringLiteral(" error: ") + result.Error));
    return result.WrittenRecipes.size() == recipes ? 0 : 1;
}

// The time is measured by the parent, the memory by the child itself. Both start at 0, and peakMb
// stays 0 if the child's output holds no figure.
struct ChildFigures {
    double seconds = 0;
    double peakMb = 0;
};

// Starts this same program again with "export" or "import" as first argument, which main
// recognises. The time is wall time from before the start to the end of the process, so it is
// somewhat longer than the time the child prints about itself.
ChildFigures runChild(const QStringList &arguments)
{
    QProcess child;
    // Error output goes straight to the terminal while the child runs. Standard output is
    // collected by QProcess and read after the end, because the memory figure has to be picked out
    // of it.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // The wait has no time limit, as a large collection may take many minutes. A child that does
    // not start, crashes or returns another code than 0 ends the benchmark, after its output so
    // far has been shown.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() != 0) {
        std::printf("%s", child.readAllStandardOutput().constData());
        std::fprintf(stderr, "child %s failed\n", qPrintable(arguments.first()));
        std::exit(1);
    }
    ChildFigures f;
    f.seconds = double(timer.nsecsElapsed()) / 1e9;
    const QByteArray out = child.readAllStandardOutput();
    std::printf("%s", out.constData());
    // From "peak 812 MB" the text behind the five characters of "peak " is cut at the first blank,
    // leaving 812. Searching from the end finds the summary and not an earlier phase line.
    const qsizetype at = out.lastIndexOf("peak ");
    if (at >= 0)
        f.peakMb = out.mid(at + 5).split(' ').first().toDouble();
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    Clock::SettleTimeZone();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    bench::UseBenchFolders(dir);
    bench::QuietAnswerer quiet;
    interaction::setAnswerer(&quiet);
    exchange::registerZipArchive();
    const QStringList args = app.arguments();
    // A child call has five arguments with the program name: mode, two paths and the recipe count.
    // The checks come after the shared setup, so children have the folders, the answerer and the
    // archive support, but before any database is generated.
    if (args.size() == 5 && args[1] == QLatin1String("export"))
        return exportAll(args[2], args[3], args[4].toInt());
    if (args.size() == 5 && args[1] == QLatin1String("import"))
        return importAll(args[2], args[3], args[4].toInt());

    // Text that is not a number converts to 0 and is raised to 1.
    const int recipes = args.size() > 1 ? std::max(1, args[1].toInt()) : 300000;
    if (qEnvironmentVariableIsSet("BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::fprintf(stderr, "kept in %s\n", qPrintable(dir.path()));
    }
    // Unset means 2 rounds. A value that is set but is 0, negative or not a number gives 1 round.
    const int rounds = std::max(1,
        qEnvironmentVariableIsSet("BENCH_ROUNDS") ? qEnvironmentVariableIntValue("BENCH_ROUNDS")
                                                  : 2);
    QElapsedTimer timer;
    timer.start();
    const QString work = workFromTemplate(dir.filePath(QStringLiteral("Arbeit.db")));
    // The ids must run from 1 without gaps, because exportAll asks for exactly 1 to recipes.
    addCollection(work, 1, recipes, 7);
    const QString target = workFromTemplate(dir.filePath(QStringLiteral("Ziel.db")));
    // The other recipes start at 5,000,001 and have creator 9 instead of 7, which keeps their ids
    // and fingerprints apart from the imported ones as long as fewer than about five million
    // recipes are generated.
    addCollection(target, 5000001, kOtherRecipes, 9);
    std::printf("generated %d recipes in %.1f s (work database %lld MB)\n", recipes,
        double(timer.elapsed()) / 1000.0,
        static_cast<long long>(QFileInfo(work).size() / (1024 * 1024)));
    std::fflush(stdout);

    ChildFigures bestOut, bestIn;
    for (int round = 1; round <= rounds; ++round) {
        const QString archive = dir.filePath(QStringLiteral("Austausch%1.zip").arg(round));
        const ChildFigures out
            = runChild({QStringLiteral("export"), work, archive, QString::number(recipes)});
        const QString into = dir.filePath(QStringLiteral("Ziel%1.db").arg(round));
        // Each round imports into a new copy of the target. Importing into the same file again
        // would meet the recipes of the round before and measure duplicates instead of new
        // recipes.
        QFile::copy(target, into);
        const ChildFigures in
            = runChild({QStringLiteral("import"), archive, into, QString::number(recipes)});
        std::printf("round %d: export %.2f s %.0f MB, import %.2f s %.0f MB\n", round, out.seconds,
            out.peakMb, in.seconds, in.peakMb);
        std::fflush(stdout);
        // The first round sets the value, since no time could be below the initial 0. The peaks
        // need no such case because they look for the maximum.
        if (round == 1 || out.seconds < bestOut.seconds)
            bestOut.seconds = out.seconds;
        if (round == 1 || in.seconds < bestIn.seconds)
            bestIn.seconds = in.seconds;
        bestOut.peakMb = std::max(bestOut.peakMb, out.peakMb);
        bestIn.peakMb = std::max(bestIn.peakMb, in.peakMb);
        QFile::remove(archive);
        // SQLite may leave a write-ahead log and a shared-memory file beside the database, so they
        // are removed with it. With the folder kept, the two generated databases are what remains
        // of the rounds.
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(into + QLatin1String(suffix));
    }
    // Times: the best round; memory: the highest of all rounds.
    const QByteArray size = QByteArray::number(recipes / 1000) + 'k';
    std::printf("exchange-export-%s-seconds %.1f\n", size.constData(), bestOut.seconds);
    std::printf("exchange-export-%s-peak-mb %.0f\n", size.constData(), bestOut.peakMb);
    std::printf("database-import-%s-seconds %.1f\n", size.constData(), bestIn.seconds);
    std::printf("database-import-%s-peak-mb %.0f\n", size.constData(), bestIn.peakMb);
    // The answerer is a local object of main, so its pointer is taken back before the object goes.
    interaction::setAnswerer(nullptr);
    return 0;
}
