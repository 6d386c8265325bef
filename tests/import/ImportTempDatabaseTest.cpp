// A fully interactive run: everything goes into a temporary database made from the template,
// which the transfer receives and which is deleted afterwards.
#include "import/ImportTempDatabase.h"
#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/GoldenFile.h"
#include "common/SettingsSandbox.h"
#include "exchange/clsZIP.h"
#include "import/ImportLookup.h"
#include "import/ImportRun.h"
#include "import/ImportSave.h"
#include "import/ImportTestSupport.h"
#include "platform/dao/Database.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

QString valueOf(dao::Database &db, const QString &sql)
{
    auto rs = db.OpenRecordset(sql);
    return rs->EOF() ? QStringLiteral("<none>") : rs->Fields(0).Value().toString();
}

TEST(ImportTempDatabase, RunWritesOnlyTheTemporaryDatabaseAndHandsItOver)
{
    SettingsSandbox env(QStringLiteral("tester"));
    ASSERT_TRUE(env.isValid());
    const QString temp = env.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temp);
    // The application context is global, so this assignment outlives the test body's scope and is
    // undone by the reset at the end.
    appContext().TempFolder = temp + QDir::separator();
    exchange::registerZipArchive();

    const QString file = env.filePath(QStringLiteral("rezepte.mmf"));
    ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("import/mm-extension-block.mmf")), file));

    {
        // The session exists before the run decides on its database (as the window's does).
        MemoryImportLookup before;
        // No database exists yet, so the session starts on an in-memory lookup; SetLookup switches
        // it to the temporary database before the run starts.
        ImportSession session(before);
        auto db = CreateImportTempDatabase(
            session, QStringLiteral("Zum Prüfen"), QStringLiteral(TELLARON_INIT_DIR));
        ASSERT_TRUE(db);
        EXPECT_TRUE(session.TempDBMode);
        EXPECT_TRUE(QFile::exists(session.TempDBFile));
        EXPECT_EQ(
            valueOf(*db,
                QStringLiteral("SELECT BuchTitel FROM T_BUCH WHERE ID=%1").arg(session.TargetBook)),
            QStringLiteral("Zum Prüfen"));
        DatabaseImportLookup lookup(*db);
        session.SetLookup(lookup);
        ImportSaver saver(session, *db, {});
        qint32 handedOver = 0;
        ImportRunHooks hooks = SavingHooks(saver);
        // The count is taken inside the hook, while the source is still open. Because handedOver
        // starts at 0, the later comparison with 3 also fails if the hook is never called.
        // Comparing addresses proves that the transfer gets this very database object, not a
        // second connection.
        hooks.TransferToWork = [&](ImportSession &, dao::Database &source) {
            EXPECT_EQ(&source, db.get());
            handedOver = valueOf(source, QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")).toInt();
        };
        ImportRun run(session, *db, hooks);
        const ImportRunResult r = run.Run({file});
        EXPECT_EQ(r.Imported, 3) << r.Messages.join(u'\n').toStdString();
        EXPECT_EQ(handedOver, 3);
        // In the temporary database the recipes keep the file's (missing) fingerprint.
        EXPECT_EQ(valueOf(*db,
                      QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE "
                                     "Fingerprint2=0")),
            QStringLiteral("3"));
        // All three recipes must be linked to the target book, whose title was checked above.
        EXPECT_EQ(valueOf(*db,
                      QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOCHBUCH WHERE "
                                     "BuchID=%1")
                          .arg(session.TargetBook)),
            QStringLiteral("3"));
        // Copied first because the removal also changes the session, and the check below needs the
        // original file name.
        const QString path = session.TempDBFile;
        RemoveImportTempDatabase(session, db);
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_FALSE(session.TempDBMode);
    }
    // Later tests in the same process would otherwise inherit a TempFolder inside this test's
    // sandbox.
    appContext() = AppContext {};
}

} // namespace
