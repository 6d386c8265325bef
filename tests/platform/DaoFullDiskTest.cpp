// A disk that fills up while the program writes: what was committed before stays, nothing after
// the write error is reported as stored, and the file stays whole. A file size limit stands in
// for the full disk: the write of the log at commit fails as it does on a full disk (EFBIG in
// place of ENOSPC).
#include "DaoTestSupport.h"
#include "common/TestFiles.h"

#include "platform/dao/Transaction.h"

#include <QFileInfo>

using namespace dao;
using testing_support::FileSizeLimit;
using testing_support::integrityCheck;

namespace {

class DaoFullDisk : public DaoFixture {
protected:
    // Stores recipes first..last in one transaction; the error number, 0 when committed.
    int storeBatch(int first, int last)
    {
        return daoErrorOf([&] {
            Transaction transaction(*db);
            for (int id = first; id <= last; ++id)
                storeOne(id);
            transaction.Commit();
        });
    }
    void storeOne(int id)
    {
        db->Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID, RezTitle, AnwText) "
                                   "VALUES (%1, 'Rezept %1', '%2')")
                        .arg(id)
                        .arg(QString(2000, u'x')),
            dbFailOnError);
    }
    int count(Database &from, const QString &where = QString())
    {
        auto rs = from.OpenRecordset(
            QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF ") + where, dbOpenForwardOnly);
        return rs->Fields(0).Value().toInt();
    }
    qint64 largestFile()
    {
        return std::max(QFileInfo(path).size(), QFileInfo(path + QStringLiteral("-wal")).size());
    }
    QString errorText(const std::function<void()> &write)
    {
        try {
            write();
        } catch (const Error &e) {
            return e.description();
        }
        return {};
    }
};

// Once a write failed, no later commit may be reported as stored (SQLite can keep a failed
// transaction open, and what came after it would only look stored), until the file is opened
// again; reading goes on.
TEST_F(DaoFullDisk, AfterAWriteErrorNothingMoreIsReportedAsStored)
{
    ASSERT_EQ(storeBatch(1, 50), 0);
    int failed = 0;
    {
        FileSizeLimit full(rlim_t(largestFile() + 64 * 1024));
        for (int first = 51; first <= 251 && failed == 0; first += 50)
            failed = storeBatch(first, first + 49);
    }
    ASSERT_TRUE(failed == errDiskFull || failed == errDiskError) << failed;
    EXPECT_EQ(db->TransactionLevel(), 0);
    const int stored = count(*db);
    ASSERT_GE(stored, 50);

    // Room again, but the connection stays refused: by transaction, by statement, by record set.
    EXPECT_EQ(storeBatch(1001, 1001), failed);
    EXPECT_EQ(db->TransactionLevel(), 0);
    const QString refused = errorText([&] { storeOne(1002); });
    EXPECT_TRUE(refused.contains(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())))
        << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("neu öffnen"))) << refused.toStdString();
    EXPECT_EQ(daoErrorOf([&] { addRecipe(1003, QStringLiteral("Einzeln")); }), failed);
    EXPECT_EQ(count(*db), stored);
    // Searching fills connection-private id sets, which are no part of the file.
    db->FillIdSet(QStringLiteral("Found"), QList<qint32> {1, 2, 9999});
    EXPECT_EQ(count(*db, QStringLiteral("WHERE ID IN (SELECT ID FROM Found)")), 2);

    db->Close();
    EXPECT_EQ(integrityCheck(path), QStringLiteral("ok"));
    db = OpenDatabase(path);
    EXPECT_EQ(count(*db), stored) << "what this connection read as stored is gone";
    EXPECT_EQ(storeBatch(2001, 2010), 0) << "a new connection writes again";
    EXPECT_EQ(count(*db), stored + 10);
}

// Closing copies the log into the database file; when the file cannot grow, the log stays and
// the next opening reads the committed rows from it.
TEST_F(DaoFullDisk, ClosingOnAFullDiskKeepsCommittedRows)
{
    ASSERT_EQ(storeBatch(1, 200), 0);
    ASSERT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), QFileInfo(path).size());
    {
        FileSizeLimit full(rlim_t(QFileInfo(path).size()));
        db->Close();
    }
    EXPECT_EQ(integrityCheck(path), QStringLiteral("ok"));
    db = OpenDatabase(path);
    EXPECT_EQ(count(*db), 200);
}

} // namespace
