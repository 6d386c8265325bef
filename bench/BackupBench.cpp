// Backup and restore of a work database of about 200 MB (100,000 recipes, each with a
// preparation text): prints "backup-ms <n>" (copy, pack and check of the archive) and
// "restore-ms <n>" (unpack, check of the candidate and exchange of the files), each the best of
// the rounds; every round is printed too, and the times of the single steps once.
#include "BenchSupport.h"
#include "database/SchemaBuilder.h"
#include "exchange/BackupArchive.h"
#include "exchange/clsZIP.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRecipes = 100000;
constexpr int kRounds = 3;

void generate(const QString &path)
{
    static const char *const kWords[] = {"Zwiebeln", "fein", "hacken", "und", "in", "Butter",
        "glasig", "dünsten", "Mehl", "darüber", "stäuben", "mit", "Brühe", "ablöschen", "Sahne",
        "einrühren", "salzen", "pfeffern", "zehn", "Minuten", "köcheln", "lassen", "Petersilie",
        "Kartoffeln", "schälen", "würfeln", "Ofen", "vorheizen", "Grad", "backen", "abkühlen"};
    QRandomGenerator random(4711);
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open(path.toUtf8().constData(), &db), db);
    dao::RegisterJetFunctions(db);
    bench::check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    {
        bench::Insert row(db,
            "INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYield,RezYieldEinh,RezParent,WPExclude,"
            "Template,Generic,FlagDeleted) VALUES (?,?,4,1,0,0,0,0,0)");
        bench::Insert text(db, "INSERT INTO T_REZ_ANWEIS (ID,No,AnwText) VALUES (?,1,?)");
        for (int id = 1; id <= kRecipes; ++id) {
            row.num(1, id).text(2, QStringLiteral("Rezept %1").arg(id * 7919 % 100003)).run();
            QString body;
            while (body.size() < 1900) {
                body += QString::fromUtf8(kWords[random.bounded(int(std::size(kWords)))]);
                body += random.bounded(9) == 0 ? QStringLiteral(". ") : QStringLiteral(" ");
            }
            text.num(1, id).text(2, body).run();
        }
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
    const QString path = dir.filePath(QStringLiteral("DB/Tellaron.db"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        auto db = dao::CreateDatabase(path);
        database::CreateWorkSchema(*db);
        bench::AddBaseRows(*db);
    }
    generate(path);
    std::printf("database-mb %lld\n", QFileInfo(path).size() / (1024 * 1024));
    auto db = dao::OpenDatabase(path);

    const QString folder = dir.filePath(QStringLiteral("BACKUP"));
    // The steps of a backup, for orientation: the copy, and packing at two levels.
    {
        const QString copy = dir.filePath(QStringLiteral("parts/copy.db"));
        QDir().mkpath(QFileInfo(copy).absolutePath());
        QElapsedTimer t;
        t.start();
        dao::CompactDatabase(path, copy);
        std::printf("part copy-ms %lld\n", t.elapsed());
        for (int level : {1, 6}) {
            clsZIP zip;
            zip.SetCompressionLevel(level);
            zip.NewZIPFile(dir.filePath(QStringLiteral("parts/level%1.zip").arg(level)));
            zip.AddFile(copy);
            t.restart();
            zip.Add(false);
            std::printf("part pack-level-%d-ms %lld (%lld MB)\n", level, t.elapsed(),
                QFileInfo(zip.ArchivePath()).size() / (1024 * 1024));
            zip.LoadZIPFile(zip.ArchivePath());
            t.restart();
            zip.CheckEntry(1);
            std::printf("part check-level-%d-ms %lld\n", level, t.elapsed());
        }
        // The steps of a restore: unpacking and the check of the candidate.
        {
            clsZIP zip;
            zip.LoadZIPFile(dir.filePath(QStringLiteral("parts/level1.zip")));
            zip.ZIPSelect(1, -1);
            const QString into = dir.filePath(QStringLiteral("parts/unpacked"));
            QDir().mkpath(into);
            t.restart();
            zip.Expand(into, false);
            std::printf("part unpack-ms %lld\n", t.elapsed());
            t.restart();
            const QString why
                = exchange::CheckRestoreCandidate(QDir(into).filePath(zip.ZIPFilename(1)));
            std::printf("part restore-check-ms %lld%s\n", t.elapsed(),
                why.isEmpty() ? "" : qPrintable(QStringLiteral(" (") + why + u')'));
        }
        QDir(QFileInfo(copy).absolutePath()).removeRecursively();
    }
    qint64 bestBackup = -1, bestRestore = -1;
    for (int round = 1; round <= kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        const exchange::BackupOutcome backup
            = exchange::MakeBackup(path, folder, QDateTime(QDate(2026, 1, 1), QTime(10, round)));
        const qint64 backupMs = t.elapsed();
        if (!backup.ok || !backup.error.isEmpty()) {
            std::fprintf(stderr, "backup failed: %s\n", qPrintable(backup.error));
            return 1;
        }
        std::printf("round %d: backup-ms %lld (archive %lld MB)\n", round, backupMs,
            QFileInfo(backup.file).size() / (1024 * 1024));
        bestBackup = bestBackup < 0 ? backupMs : std::min(bestBackup, backupMs);

        exchange::RestoreSteps steps;
        steps.closeDatabase = [&] { db.reset(); };
        steps.reopenDatabase = [&] { db = dao::OpenDatabase(path); };
        t.restart();
        const exchange::RestoreOutcome restored = exchange::RestoreBackup(backup.file, path, steps);
        const qint64 restoreMs = t.elapsed();
        if (!restored.ok()) {
            std::fprintf(stderr, "restore failed: %s\n", qPrintable(restored.error));
            return 1;
        }
        std::printf("round %d: restore-ms %lld\n", round, restoreMs);
        bestRestore = bestRestore < 0 ? restoreMs : std::min(bestRestore, restoreMs);
        QFile::remove(backup.file);
    }
    std::printf("backup-ms %lld\n", bestBackup);
    std::printf("restore-ms %lld\n", bestRestore);
    return 0;
}
