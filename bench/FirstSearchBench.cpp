// The first search in a freshly started program against the same query in plain sqlite3 on the
// same file, each in a process of its own, on 100,000 generated recipes:
//   first-search-<kind>-ms <n>    the program's first search, from Enter or the click on the
//                                 search button until the result page shows its rows (median)
//   ratio first-search-<kind> <x> x = program / plain sqlite3 (median of the rounds' ratios;
//                                 1.0: as fast as plain SQL, lower is better)
// for kind title ("kürbis", umlaut folding included) and ingredient ("zimt"); and the same for
// the live count the typing pause starts (first-count-<kind>-ms, ratio first-count-<kind>), the
// first search of a cook who waits before pressing Enter. The program side
// opens the work database as the start does and shows the search window on its criteria page
// before the clock starts; the plain side opens the file, registers the same text functions and
// runs the query. The operating system's file cache stays warm for both. BENCH_ROUNDS sets the
// rounds (default 5); with BENCH_KEEP set the folder with the database stays (its path on
// stderr), for profiling one side: first_search_bench --program|--plain <kind> <folder>. Needs a
// display or the offscreen platform. Usage: first_search_bench [recipes]
#include "BenchSupport.h"
#include "common/ProgramGlobals.h"
#include "common/Settings.h"
#include "database/WorkDatabase.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"
#include "search/ui/FrmSearchandDisplay.h"
#include "search/ui/ResultModels.h"

#include "ui_FrmSearchandDisplay.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

const bench::SearchKind &kindNamed(const QString &name)
{
    static const std::vector<bench::SearchKind> kinds = bench::SearchKinds();
    for (const bench::SearchKind &kind : kinds)
        if (QString::fromLatin1(kind.name) == name)
            return kind;
    std::fprintf(stderr, "unknown kind %s\n", qPrintable(name));
    std::exit(2);
}

void settleEvents()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// One fresh program: the search window's criteria page as the user fills it, then the click.
int programSide(const QString &kindName, const QString &folder, bool countOnly)
{
    QTemporaryDir settings;
    bench::UseBenchFolders(settings);
    SaveSetting(QString(), QStringLiteral("Database"),
        QDir(folder).filePath(QStringLiteral("Tellaron.db")), true);
    database::OpenWorkDatabase();
    if (!database::WorkDatabase()) {
        std::fprintf(stderr, "work database not opened\n");
        return 1;
    }
    auto *window = new search::ui::FrmSearchandDisplay();
    window->resize(1200, 800);
    window->show();
    settleEvents();
    // As a cook does it: the word typed and Enter pressed at once, or the ingredient added and
    // the search button clicked; either way the count waiting for the typing pause is pending.
    // With countOnly the cook waits instead: the count runs after the typing pause.
    QElapsedTimer t;
    if (kindName == QStringLiteral("title")) {
        window->ui->tbSearchtext->setText(QStringLiteral("kürbis"));
        emit window->ui->tbSearchtext->textEdited(window->ui->tbSearchtext->text());
        t.start();
        if (!countOnly)
            emit window->ui->tbSearchtext->returnPressed();
    } else {
        auto *item = new QListWidgetItem(QStringLiteral("zimt"));
        item->setData(Qt::UserRole, 0);
        window->ui->lbZut->addItem(item);
        window->UpdateSearchInfo();
        t.start();
        if (!countOnly)
            window->ui->cmdSearch->click();
    }
    if (countOnly)
        window->FlushLiveCount();
    settleEvents();
    const qint64 ns = t.nsecsElapsed();
    const int found = countOnly ? window->ui->lblSearchCount->text().section(u' ', 0, 0).toInt()
                                : window->resultModel().rowCount();
    std::printf("%lld %d\n", ns, found);
    delete window;
    database::CloseWorkDatabase();
    return 0;
}

// One fresh process with plain sqlite3: open, the text functions, the query.
int plainSide(const QString &kindName, const QString &folder)
{
    const bench::SearchKind &kind = kindNamed(kindName);
    const QByteArray path = QDir(folder).filePath(QStringLiteral("Tellaron.db")).toUtf8();
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open(path.constData(), &db), db);
    dao::RegisterJetFunctions(db);
    const QList<qint32> ids = bench::RunPlainQuery(db, kind);
    sqlite3_close(db);
    const qint64 ns = t.nsecsElapsed();
    std::printf("%lld %lld\n", ns, qint64(ids.size()));
    return 0;
}

struct Run {
    double ms = 0;
    qint64 rows = -1;
};

Run runChild(const QString &side, const QString &kind, const QString &folder)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {side, kind, folder});
    if (!child.waitForFinished(300000) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed\n", qPrintable(side), qPrintable(kind));
        std::exit(1);
    }
    const QStringList parts = QString::fromLatin1(child.readAllStandardOutput()).split(u' ');
    Run run;
    if (parts.size() == 2) {
        run.ms = parts[0].toDouble() / 1e6;
        run.rows = parts[1].trimmed().toLongLong();
    }
    return run;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    Clock::SettleTimeZone();
    if (argc == 4 && QByteArray(argv[1]) == "--plain") {
        QCoreApplication app(argc, argv);
        return plainSide(QString::fromLatin1(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    if (argc == 4 && (QByteArray(argv[1]) == "--program" || QByteArray(argv[1]) == "--count"))
        return programSide(QString::fromLatin1(argv[2]), QString::fromLocal8Bit(argv[3]),
            QByteArray(argv[1]) == "--count");

    const int recipes = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100000;
    const int rounds = qEnvironmentVariableIsSet("BENCH_ROUNDS")
        ? std::max(1, qEnvironmentVariableIntValue("BENCH_ROUNDS"))
        : 5;
    QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::fprintf(stderr, "kept in %s\n", qPrintable(dir.path()));
    }
    const QString path = dir.filePath(QStringLiteral("Tellaron.db"));
    {
        auto db = bench::CreateWorkDatabase(path, false);
        for (int c = 1; c <= 60; ++c)
            db->Execute(QStringLiteral("INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag) VALUES "
                                       "(%1,'Kategorie %1',-1)")
                            .arg(c));
        db->Close();
    }
    sqlite3 *raw = nullptr;
    bench::check(sqlite3_open(path.toUtf8().constData(), &raw), raw);
    dao::RegisterJetFunctions(raw);
    bench::FillRecipeCollection(raw, recipes);
    sqlite3_close(raw);

    for (const QString &run : {QStringLiteral("search-title"), QStringLiteral("search-ingredient"),
             QStringLiteral("count-title"), QStringLiteral("count-ingredient")}) {
        const QString kind = run.section(u'-', 1);
        const QString side = run.startsWith(QStringLiteral("count")) ? QStringLiteral("--count")
                                                                     : QStringLiteral("--program");
        std::vector<double> own, plain, ratios;
        for (int round = 0; round < rounds; ++round) {
            const Run a = runChild(side, kind, dir.path());
            const Run b = runChild(QStringLiteral("--plain"), kind, dir.path());
            if (a.rows != b.rows) {
                std::fprintf(stderr, "%s: the program finds %lld recipes, plain SQL %lld\n",
                    qPrintable(run), a.rows, b.rows);
                return 1;
            }
            own.push_back(a.ms);
            plain.push_back(b.ms);
            ratios.push_back(a.ms / b.ms);
        }
        std::printf("# first-%s: program %.1f ms, plain sqlite3 %.1f ms (medians of %d)\n",
            qPrintable(run), median(own), median(plain), rounds);
        std::printf("first-%s-ms %.0f\n", qPrintable(run), median(own));
        std::printf("ratio first-%s %.2f\n", qPrintable(run), median(ratios));
    }
    return 0;
}
