// The RTF file export of many generated recipes (8 ingredient lines, two categories, a
// preparation text, every other one rich text with a font of its own): the export runs in a
// child process of its own, so its peak memory is the export's and not the generation's.
// Prints "rtf-export-peak-mb <n>" (the child's peak resident memory), the memory before the
// export, the time and the file's size. Usage: rtf_export_bench [recipes], default 100000.
#include "BenchSupport.h"
#include "common/AppContext.h"
#include "common/Settings.h"
#include "database/WorkDatabase.h"
#include "export/clsRecipeExport.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int kLines = 8;

void generate(const QString &path, int recipes)
{
    {
        auto db = bench::CreateWorkDatabase(path, true);
        db->Close();
    }
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open(path.toUtf8().constData(), &db), db);
    dao::RegisterJetFunctions(db);
    bench::check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    {
        bench::Insert head(db,
            "INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYield,RezYieldEinh,RezHerkunft,Template,"
            "FlagDeleted,RezParent,Fingerprint1,Fingerprint2) VALUES (?,?,?,1,0,0,0,0,?,?)");
        bench::Insert text(db, "INSERT INTO T_REZ_ANWEIS (ID,No,AnwText) VALUES (?,1,?)");
        bench::Insert category(
            db, "INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary,No) VALUES (?,?,?,?)");
        bench::Insert line(db,
            "INSERT INTO T_REZ_ZUTAT (ID,No,ZutTrenner,ZutAnz,ZutEinh,ZutText,ZutRezept,"
            "ZutBLSID,ZutVerarbeitung) VALUES (?,?,0,?,?,?,0,0,'fein gehackt')");
        QString plain;
        while (plain.size() < 1200)
            plain += QStringLiteral("Die Zwiebeln würfeln und in Butter glasig dünsten. ");
        const QString rich = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}"
                                            "\\f0\\fs24 ")
            + plain.left(600) + QStringLiteral("\\par {\\b Dann} ") + plain.left(600)
            + QStringLiteral("\\par}");
        for (int i = 1; i <= recipes; ++i) {
            head.num(1, i)
                .text(2, QStringLiteral("Rezept %1 mit Äpfeln und Zimt").arg(i))
                .num(3, 1 + i % 8)
                .num(4, i)
                .num(5, 100000 + i)
                .run();
            text.num(1, i).text(2, i % 2 ? plain : rich).run();
            for (int c = 0; c < 2; ++c)
                category.num(1, i)
                    .num(2, 1 + (i + c * 10) % 20)
                    .num(3, c == 0 ? -1 : 0)
                    .num(4, c + 1)
                    .run();
            for (int k = 1; k <= kLines; ++k)
                line.num(1, i)
                    .num(2, k)
                    .num(3, k + i % 7)
                    .num(4, 1 + k % 5)
                    .text(5, QStringLiteral("Zutat %1").arg(k + i % 50))
                    .run();
        }
    }
    bench::check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

// The child: opens the generated database as work database and exports every recipe to RTF.
int exportAll(const QString &dbPath, const QString &file, int recipes, const QTemporaryDir &dir)
{
    bench::UseBenchFolders(dir);
    appContext().VersionText = QStringLiteral("v2.10.134");
    SaveSetting(QString(), QStringLiteral("Database"), dbPath, true);
    database::OpenWorkDatabase();
    if (!database::WorkDatabase()) {
        std::fprintf(stderr, "work database not opened\n");
        return 1;
    }
    std::printf("resident before the export: %ld MB\n", bench::ResidentMb());
    QElapsedTimer timer;
    timer.start();
    clsRecipeExport e;
    if (!e.CompleteInit(41, nullptr, file, false)) {
        std::fprintf(stderr, "export: %s\n", qPrintable(e.LastError()));
        return 1;
    }
    for (int i = 1; i <= recipes; ++i) {
        bool ok = false;
        e.ExportRecipe(i, 1 + i % 8, ok);
        if (!ok) {
            std::fprintf(stderr, "recipe %d not exported\n", i);
            return 1;
        }
    }
    if (!e.MediaClose()) {
        std::fprintf(stderr, "export: %s\n", qPrintable(e.LastError()));
        return 1;
    }
    const qint64 ms = timer.elapsed();
    database::CloseWorkDatabase();
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("recipes %d: %.1f s, %lld bytes\n", recipes, double(ms) / 1000.0,
        static_cast<long long>(QFileInfo(file).size()));
    std::printf("rtf-export-peak-mb %ld\n", usage.ru_maxrss / 1024);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    Clock::SettleTimeZone();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("export")) {
        QTemporaryDir dir;
        return exportAll(args[2], args[3], args[4].toInt(), dir);
    }
    const int recipes = args.size() > 1 ? std::max(1, args[1].toInt()) : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rtf.db"));
    QElapsedTimer timer;
    timer.start();
    generate(path, recipes);
    std::printf("generated %d recipes in %.1f s\n", recipes, double(timer.elapsed()) / 1000.0);
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("export"), path, dir.filePath(QStringLiteral("Rezepte.rtf")),
            QString::number(recipes)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return 1;
    return 0;
}
