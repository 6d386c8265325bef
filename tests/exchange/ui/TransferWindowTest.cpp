// The transfer window as a user meets it: it shows the two databases and the phase, asks before
// it cancels, and ends with the closing message.
#include "common/ScriptedAnswerer.h"
#include "common/SettingsSandbox.h"
#include "database/SchemaBuilder.h"
#include "exchange/ui/FrmDBTransfer.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Each test gets two fresh database files with the work schema, three recipes in the source and
// none in the target. The tests lend these to a window as raw pointers, run Start with scripted
// answers, then compare the prompts, the result and the row count in the target file.
class TransferWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        source = dao::CreateDatabase(dir.filePath(QStringLiteral("quelle.db")));
        target = dao::CreateDatabase(dir.filePath(QStringLiteral("ziel.db")));
        database::CreateWorkSchema(*source);
        database::CreateWorkSchema(*target);
        // The id also goes into both fingerprints, so no two recipes share one: id 2 packs 2
        // January 2020 and the pair (5, 2).
        for (int id = 1; id <= 3; ++id)
            source->Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,FlagDeleted,"
                                           "Template,Fingerprint1,Fingerprint2) VALUES "
                                           "(%1,'Rezept %1',0,0,%2,%3)")
                                .arg(id)
                                .arg(ClFingerprint::PackFingerprint1(QDate(2020, 1, id), QTime()))
                                .arg(ClFingerprint::PackFingerprint2(5, id)),
                dao::dbFailOnError);
        rows = source->OpenRecordset(
            QStringLiteral("SELECT * FROM T_REZ_KOPF"), dao::dbOpenSnapshot);
    }
    // Counts through a connection of its own, so it also works once the run has closed the target.
    qint64 targetCount()
    {
        auto check = dao::OpenDatabase(dir.filePath(QStringLiteral("ziel.db")));
        auto rs = check->OpenRecordset(
            QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF"), dao::dbOpenSnapshot);
        return rs->Fields(0).Value().toLongLong();
    }
    // The hook is static and its lambda holds references to a test's locals, so it must not
    // outlive the test.
    void TearDown() override { FrmDBTransfer::reviewHook() = nullptr; }

    SettingsSandbox settings;
    // Members are destroyed in reverse order: the recordset goes first, then the databases, and
    // only then the directory with their files.
    QTemporaryDir dir;
    std::unique_ptr<dao::Database> source;
    std::unique_ptr<dao::Database> target;
    std::unique_ptr<dao::Recordset> rows;
};

} // namespace

TEST_F(TransferWindow, ShowsTheRunAndAsksBeforeCancelling)
{
    FrmDBTransfer window;
    window.dbsource = source.get();
    window.dbdest = target.get();
    window.OrgSet = rows.get();
    QString shownSource, shownInfo, shownCount;
    bool visible = false;
    // Runs inside Start, while the window is still up; the label texts are copied out because the
    // checks come after it has closed.
    FrmDBTransfer::reviewHook() = [&](QWidget *parent, dao::Database &, dao::Database &,
                                      std::vector<exchange::TransferItem> &recipes) {
        visible = parent->isVisible();
        // Labels are looked up by object name; renaming one makes findChild return null and this
        // line crash.
        shownSource = parent->findChild<QLabel *>(QStringLiteral("lblSource"))->toolTip();
        shownInfo = parent->findChild<QLabel *>(QStringLiteral("lblInfo"))->text();
        shownCount = parent->findChild<QLabel *>(QStringLiteral("lblProzent"))->text();
        EXPECT_EQ(recipes.size(), 3u);
        const QString shots = qEnvironmentVariable("TELLARON_SHOT_DIR");
        if (!shots.isEmpty())
            parent->grab().save(QDir(shots).filePath(QStringLiteral("FrmDBTransfer.png")));
        // The user cancels: the question, with No as the default, answered Yes.
        static_cast<FrmDBTransfer *>(parent)->cmdCancel_Click();
        // The result must be cancelled although the hook returns true, so the cancelling rests on
        // the click above.
        return true;
    };
    ScriptedAnswerer user;
    // Answers are used in order: Yes to the question, OK to the closing message.
    user.answer(interaction::vbYes).answer(interaction::vbOK);
    const auto result = window.Start(0, 0, false, true, false);
    EXPECT_TRUE(visible);
    EXPECT_EQ(QDir::toNativeSeparators(shownSource), QDir::toNativeSeparators(source->Name()));
    EXPECT_EQ(shownInfo, QStringLiteral("Analyse der Daten wird durchgeführt..."));
    EXPECT_EQ(shownCount, QStringLiteral("3 von 3"));
    // Stops here on a wrong count, since the next lines index both prompts.
    ASSERT_EQ(user.asked().size(), 2);
    EXPECT_EQ(user.asked()[0].text, QStringLiteral("Soll wirklich abgebrochen werden ?"));
    EXPECT_EQ(user.asked()[0].style, interaction::vbYesNo | interaction::vbDefaultButton2);
    EXPECT_TRUE(user.asked()[1].text.startsWith(QStringLiteral("Der Transfer wurde abgebrochen.")));
    EXPECT_TRUE(result.Cancelled);
    EXPECT_TRUE(result.WrittenRecipes.isEmpty());
    EXPECT_FALSE(window.isVisible());
    // Cancelling leaves the target file without a single recipe.
    EXPECT_EQ(targetCount(), 0);
}

TEST_F(TransferWindow, RunsToTheClosingMessage)
{
    FrmDBTransfer window;
    window.dbsource = source.get();
    window.dbdest = target.get();
    window.OrgSet = rows.get();
    ScriptedAnswerer user;
    user.answer(interaction::vbOK);
    const auto result = window.Start(0, 0, false, false, false);
    // An uncancelled run asks nothing and shows just the closing message.
    ASSERT_EQ(user.asked().size(), 1);
    EXPECT_EQ(user.asked()[0].text, QStringLiteral("Der Transfer-Vorgang ist abgeschlossen"));
    EXPECT_EQ(result.WrittenRecipes, (QList<qint32> {1, 2, 3}));
    // The exchange database is closed at the end and holds the recipes under their ids.
    EXPECT_FALSE(target->IsOpen());
    EXPECT_EQ(targetCount(), 3);
}
