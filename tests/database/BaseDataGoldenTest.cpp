#include "common/AppContext.h"
#include "common/GoldenFile.h"
#include "common/TestFiles.h"
#include "database/BaseDataTransfer.h"
#include "database/SchemaBuilder.h"
#include "database/SchemaVersion.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace database;

namespace {

// The export of a small set of base data, byte for byte: header and version line, table
// order, every column of each table, Null against the empty text, numbers, flags, escapes and
// the Windows-1252 umlauts.
TEST(BaseDataExport, WritesTheCheckedInFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    appContext() = AppContext {};
    SetProgramVersionText(QStringLiteral("002.10.134"));
    FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));

    auto db = dao::CreateDatabase(dir.filePath("basis.db"));
    CreateWorkSchema(*db);
    basedata::ImportOptions options;
    options.askDescription = false;
    QString error;
    ASSERT_TRUE(basedata::ImportInitData(
        *db, testing_support::fixturePath("basedata/export-input.txt"), nullptr, options, &error))
        << error.toStdString();

    const QString out = dir.filePath("export.txt");
    ASSERT_TRUE(
        basedata::ExportInitData(*db, out, nullptr, basedata::areaAll, 0, QDate(), QDate(), &error))
        << error.toStdString();
    EXPECT_TRUE(testing_support::matchesGolden(
        testing_support::readFile(out), "basedata/export-expected.txt"));
    SetProgramVersionText(QString());
}

} // namespace
