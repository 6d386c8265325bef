// The import history: exact paths, rows updated when a file comes again, file patterns.
#include "import/ImportHistory.h"
#include "database/SchemaBuilder.h"
#include "platform/dao/Database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ImportHistory, ExactPathsAndOneRowPerFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto db = dao::CreateDatabase(dir.filePath(QStringLiteral("h.db")));
    database::CreateWorkSchema(*db);
    const QString path = QStringLiteral("/home/anna/Rezepte/\"Omas\" Kuchen's.mmf");
    const QDateTime first(QDate(2026, 1, 2), QTime(8, 0));
    const QDateTime second(QDate(2026, 2, 3), QTime(9, 30));
    EXPECT_FALSE(LastImportDate(*db, path).isValid());
    AddImportHistoryRow(*db, path, first);
    EXPECT_EQ(LastImportDate(*db, path), first);
    EXPECT_FALSE(LastImportDate(*db, path.toUpper()).isValid());
    AddImportHistoryRow(*db, path, second);
    EXPECT_EQ(LastImportDate(*db, path), second);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM T_REZ_IMPORT"));
    EXPECT_EQ(rs->Fields(0).Value().toInt(), 1);
}

TEST(ImportHistory, FilePatternsAreCompleted)
{
    const std::pair<const char *, const char *> cases[] = {{"*.mm", "*.mm*"}, {"*.*", "*.*"},
        {"rez", "rez*.*"}, {"rez*", "rez*.*"}, {"a.b*c", "a.b*c"}, {"", "*.*"}};
    for (const auto &[given, expected] : cases)
        EXPECT_EQ(CompleteFilePattern(QString::fromLatin1(given)), QString::fromLatin1(expected))
            << given;
}

} // namespace
