// Import runs under faults: a disk that fills in the middle of a run, and two runs of the same
// file into one database at once. Nothing may be lost without a word, nothing stored twice.
#include "common/SettingsSandbox.h"
#include "common/TestFiles.h"
#include "database/SchemaBuilder.h"
#include "import/ImportLookup.h"
#include "import/ImportRun.h"
#include "import/ImportSave.h"
#include "platform/dao/Database.h"
#include "platform/dao/Transaction.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace testing_support;

namespace {

QByteArray recipeFile(int first, int count)
{
    QByteArray out;
    const QByteArray preparation = "  " + QByteArray(60, 'x') + "\r\n";
    for (int i = first; i < first + count; ++i) {
        out += "MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n      Title: Rezept "
            + QByteArray::number(i) + "\r\n      Yield: 2 Portionen\r\n\r\n      1    Ei\r\n"
            + "    250 g  Mehl\r\n\r\n";
        for (int k = 0; k < 12; ++k)
            out += preparation;
        out += "\r\nMMMMM\r\n\r\n";
    }
    return out;
}

// One of two runs at once: its own connection and what its run reported.
struct Runner {
    std::unique_ptr<dao::Database> db;
    ImportRunResult result;
};

class ImportReliability : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.isValid());
        path = env.filePath(QStringLiteral("Import.db"));
        db = dao::CreateDatabase(path);
        database::CreateWorkSchema(*db);
        db->Execute(QStringLiteral(
            "INSERT INTO T_REZ_KOPFEINHEIT (ID,NameD,NameE) VALUES (1,'Portionen','servings')"));
    }
    // count recipes "Rezept 1" ... in files of perFile recipes each.
    QStringList writeRecipes(int count, int perFile)
    {
        QStringList files;
        for (int first = 1; first <= count; first += perFile) {
            files << env.filePath(QStringLiteral("rezepte-%1.mmf").arg(files.size() + 1));
            QFile f(files.back());
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(recipeFile(first, std::min(perFile, count - first + 1)));
        }
        return files;
    }
    QStringList storedTitles(dao::Database &from)
    {
        QStringList titles;
        auto rs = from.OpenRecordset(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF"));
        for (; !rs->EOF(); rs->MoveNext())
            titles << rs->Fields(0).Value().toString();
        return titles;
    }

    SettingsSandbox env {QStringLiteral("tester")};
    QString path;
    std::unique_ptr<dao::Database> db;
};

// A file size limit stands in for the disk that fills up: the log's write at commit fails as on
// a full disk. The batch that hits it is named; every later batch is refused and named too, and
// what the run reported as stored is still there after reopening.
TEST_F(ImportReliability, ADiskThatFillsStoresOrNamesEveryRecipe)
{
    // Each file's recipes are committed when the file ends, so the disk fills in the middle.
    constexpr int count = 1500;
    const QStringList files = writeRecipes(count, 150);
    ImportRunResult r;
    {
        DatabaseImportLookup lookup(*db);
        ImportSession session(lookup);
        session.AutoImport = true;
        ImportSaver saver(session, *db, {});
        ImportRun run(session, *db, SavingHooks(saver));
        const qint64 used
            = QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
        FileSizeLimit full(rlim_t(used + 300 * 1024));
        r = run.Run(files);
    }
    const QStringList readBeforeClosing = storedTitles(*db);
    db.reset();
    EXPECT_EQ(integrityCheck(path), QStringLiteral("ok"));
    const auto reopened = dao::OpenDatabase(path);
    const QStringList stored = storedTitles(*reopened);
    EXPECT_EQ(stored.size(), readBeforeClosing.size());
    ASSERT_GT(r.Failed, 0) << "the disk never filled: the limit is too high";
    ASSERT_FALSE(stored.isEmpty()) << "the disk was full from the start: the limit is too low\n"
                                   << r.Messages.mid(0, 5).join(u'\n').toStdString();

    static const QRegularExpression named(
        QStringLiteral("rezepte-\\d+\\.mmf, Zeile \\d+: (?:Rezept )?\"(Rezept \\d+)\" nicht "
                       "gespeichert: .+"));
    QSet<QString> notStored;
    for (const QString &m : r.Messages) {
        const QRegularExpressionMatch hit = named.match(m);
        if (hit.hasMatch())
            notStored.insert(hit.captured(1));
    }
    QStringList lost, both;
    for (int i = 1; i <= count; ++i) {
        const QString title = QStringLiteral("Rezept %1").arg(i);
        const bool isStored = stored.contains(title);
        if (!isStored && !notStored.contains(title))
            lost << title;
        if (isStored && notStored.contains(title))
            both << title;
    }
    EXPECT_TRUE(lost.isEmpty()) << "neither stored nor named: " << lost.join(u',').toStdString()
                                << "\n"
                                << r.Messages.mid(0, 8).join(u'\n').toStdString();
    EXPECT_TRUE(both.isEmpty()) << "stored but named as not stored: "
                                << both.join(u',').toStdString();
    EXPECT_EQ(r.Imported, stored.size());
    EXPECT_EQ(r.Failed, notStored.size());
    EXPECT_EQ(QSet<QString>(stored.begin(), stored.end()).size(), stored.size());
}

// Each run checks for duplicates under the write lock of the batch that stores the recipe, so
// it sees what the other run committed, and the other cannot commit in between.
TEST_F(ImportReliability, TwoRunsOfOneFileAtOnceStoreEveryRecipeOnce)
{
    constexpr int count = 300;
    const QStringList files = writeRecipes(count, count);
    db.reset();
    Runner runners[2];
    for (Runner &runner : runners)
        runner.db = dao::OpenDatabase(path);
    // The first recipe is where the runs meet: both start together.
    std::atomic<int> ready {0};
    auto work = [&](Runner &runner) {
        DatabaseImportLookup lookup(*runner.db);
        ImportSession session(lookup);
        ImportSaver saver(session, *runner.db, {});
        ImportRun run(session, *runner.db, SavingHooks(saver));
        ++ready;
        while (ready.load() < 2)
            std::this_thread::yield();
        runner.result = run.Run(files);
    };
    std::thread first(work, std::ref(runners[0]));
    std::thread second(work, std::ref(runners[1]));
    first.join();
    second.join();
    const QStringList stored = storedTitles(*runners[0].db);
    EXPECT_EQ(stored.size(), count) << "a recipe stored twice or not at all";
    EXPECT_EQ(QSet<QString>(stored.begin(), stored.end()).size(), count);
    EXPECT_EQ(runners[0].result.Imported + runners[1].result.Imported, count);
    EXPECT_EQ(runners[0].result.Skipped + runners[1].result.Skipped, count);
    EXPECT_EQ(runners[0].result.Failed + runners[1].result.Failed, 0)
        << runners[0].result.Messages.join(u'\n').toStdString()
        << runners[1].result.Messages.join(u'\n').toStdString();
}

} // namespace

namespace {

// Recipes of their own per file, each with a category and a yield unit of its own, so both
// runs add rows outside their recipes' saves too.
QByteArray ownRecipes(const QByteArray &prefix, int count)
{
    QByteArray out;
    for (int i = 1; i <= count; ++i)
        out += "MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n      Title: " + prefix
            + QByteArray::number(i) + "\r\n Categories: " + prefix + QByteArray::number(i % 7)
            + "\r\n      Yield: 2 " + prefix + "Stueck" + QByteArray::number(i % 5)
            + "\r\n\r\n      1    Ei\r\n\r\n  Kochen.\r\n\r\nMMMMM\r\n\r\n";
    return out;
}

} // namespace

// Two runs of different files at once, on two connections, while a third program holds the
// write lock longer than one wait of the database layer lasts (five seconds): both runs wait
// for it and go on, so every recipe of both files is stored, its new categories and yield
// units too.
TEST_F(ImportReliability, TwoRunsOfDifferentFilesWaitForALockHeldLong)
{
    constexpr int count = 40;
    const QString files[2]
        = {env.filePath(QStringLiteral("links.mmf")), env.filePath(QStringLiteral("rechts.mmf"))};
    const QByteArray prefixes[2] = {"Links-", "Rechts-"};
    for (int k = 0; k < 2; ++k) {
        QFile f(files[k]);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ownRecipes(prefixes[k], count));
    }
    db.reset();
    auto holder = dao::OpenDatabase(path);
    auto lock = std::make_unique<dao::Transaction>(*holder);
    Runner runners[2];
    for (Runner &runner : runners)
        runner.db = dao::OpenDatabase(path);
    auto work = [&](Runner &runner, const QString &file) {
        DatabaseImportLookup lookup(*runner.db);
        ImportSession session(lookup);
        session.AutoImport = true;
        ImportSaver saver(session, *runner.db, {});
        ImportRun run(session, *runner.db, SavingHooks(saver));
        runner.result = run.Run({file});
    };
    QElapsedTimer held;
    held.start();
    std::thread first(work, std::ref(runners[0]), files[0]);
    std::thread second(work, std::ref(runners[1]), files[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(6500));
    lock->Commit();
    lock.reset();
    first.join();
    second.join();
    EXPECT_GE(held.elapsed(), 6500);
    EXPECT_EQ(runners[0].result.Failed + runners[1].result.Failed, 0)
        << runners[0].result.Messages.join(u'\n').toStdString() << "\n"
        << runners[1].result.Messages.join(u'\n').toStdString();
    EXPECT_EQ(runners[0].result.Imported + runners[1].result.Imported, 2 * count);
    EXPECT_EQ(storedTitles(*holder).size(), 2 * count);
}
