#include "database/ui/FrmDBInitExportImport.h"
#include "common/ScriptedAnswerer.h"
#include "database/SchemaBuilder.h"
#include "platform/dao/Dao.h"

#include <QProgressBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::ScriptedAnswerer;

TEST(FrmDBInitExportImport, ExportTellsSizeOrFailureAndImportReadsItBack)
{
    QTemporaryDir dir;
    auto db = dao::CreateDatabase(dir.filePath(QStringLiteral("a.db")));
    database::CreateWorkSchema(*db);
    db->Execute(QStringLiteral(
        "INSERT INTO T_REZ_KOPFEINHEIT (ID, NameD, NameE, NameF) VALUES (1, \"Portionen\", "
        "\"servings\", \"portions\")"));
    const QString file = dir.filePath(QStringLiteral("basis.csv"));
    {
        ScriptedAnswerer user;
        user.answer(interaction::vbOK);
        FrmDBInitExportImport window;
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Datenbank Basis-Daten bearbeiten"));
        window.Export(*db, file, 511, 0, QDate(), QDate());
        EXPECT_TRUE(window.FlagOK);
        EXPECT_EQ(window.Percent, 100);
        EXPECT_EQ(window.Progress()->value(), 100);
        EXPECT_TRUE(user.last().text.contains(file));
        EXPECT_EQ(user.last().icon(), interaction::vbInformation);
    }
    {
        ScriptedAnswerer user;
        user.answer(interaction::vbOK);
        FrmDBInitExportImport window;
        window.Export(
            *db, dir.filePath(QStringLiteral("fehlt/basis.csv")), 511, 0, QDate(), QDate());
        EXPECT_FALSE(window.FlagOK);
        EXPECT_EQ(user.last().icon(), interaction::vbCritical);
    }
    auto target = dao::CreateDatabase(dir.filePath(QStringLiteral("b.db")));
    database::CreateWorkSchema(*target);
    {
        ScriptedAnswerer user;
        user.answerText(QString());
        FrmDBInitExportImport window;
        window.INITImport(*target, file);
        EXPECT_TRUE(window.FlagOK);
        EXPECT_EQ(window.Counter, 1);
    }
    auto rs = target->OpenRecordset(QStringLiteral("SELECT NameD FROM T_REZ_KOPFEINHEIT"));
    ASSERT_FALSE(rs->EOF());
    EXPECT_EQ(rs->Fields(0).Value().toString(), QStringLiteral("Portionen"));
}
