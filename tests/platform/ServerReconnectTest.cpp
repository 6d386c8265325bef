// A server connection that breaks (a restarted server, a lost network) is made again: reads
// go on, a write is never repeated behind the user's back, and a transaction that broke stays
// refused until it is rolled back or its commit is refused. A commit the server turns into a
// rollback is reported, not taken for stored; a commit whose answer is lost is reported as the
// server holds it.
#include "common/ServerProxy.h"
#include "common/ServerTestSupport.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Transaction.h"

#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

using namespace dao;

namespace {

class ServerReconnect : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testing_support::serverConfigured())
            GTEST_SKIP() << testing_support::kNoServerMessage;
        schema = std::make_unique<testing_support::ServerScratch>(
            testing_support::ServerScratch::Schema, QStringLiteral("reconnect"));
        ASSERT_TRUE(testing_support::runOnServer(QStringLiteral("CREATE TABLE %1.\"T_X\" "
                                                                "(\"ID\" integer PRIMARY KEY)")
                                                     .arg(schema->name())));
        ServerLogin login = ServerLoginFromEnvironment();
        login.schema = schema->name();
        db = OpenServerDatabase(login);
    }

    // Ends this connection's server process, as a server restart does. The process is found by
    // a query of its own, so tests running beside this one keep their connections.
    void breakConnection()
    {
        const QString marker = QString::number(QRandomGenerator::global()->bounded(1 << 30));
        db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM T_X WHERE ID = ") + marker);
        ASSERT_TRUE(testing_support::runOnServer(
            QStringLiteral("DO $$ BEGIN PERFORM pg_terminate_backend(pid) FROM pg_stat_activity "
                           "WHERE query LIKE '%= %1%' AND pid <> pg_backend_pid(); END $$")
                .arg(marker)));
        // The server ends the process a moment later.
        QThread::msleep(200);
    }

    int count()
    {
        return db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM T_X"))
            ->Fields(0)
            .Value()
            .toInt();
    }
    // The same schema through a proxy that can cut the connection.
    std::unique_ptr<Database> openThrough(const testing_support::ServerProxy &proxy)
    {
        ServerLogin login = proxy.login();
        login.schema = schema->name();
        return OpenServerDatabase(login);
    }
    void insert(Database &into, qint32 id)
    {
        into.Execute(QStringLiteral("INSERT INTO T_X (ID) VALUES (%1)").arg(id), dbFailOnError);
    }

    // The number and text of the error a call raises (0 when none).
    template<class F> std::pair<int, QString> errorOf(F call)
    {
        try {
            call();
        } catch (const Error &e) {
            return {e.number(), e.description()};
        }
        return {0, QString()};
    }

    std::unique_ptr<testing_support::ServerScratch> schema;
    std::unique_ptr<Database> db;
};

TEST_F(ServerReconnect, ReadsGoOnAndWritesAreNotRepeated)
{
    db->Execute(QStringLiteral("INSERT INTO T_X (ID) VALUES (1)"), dbFailOnError);
    breakConnection();
    EXPECT_EQ(count(), 1);

    breakConnection();
    const auto [number, text]
        = errorOf([&] { db->Execute(QStringLiteral("INSERT INTO T_X (ID) VALUES (2)")); });
    EXPECT_EQ(number, errOdbcFailed);
    EXPECT_TRUE(text.contains(QStringLiteral("wiederholen"))) << text.toStdString();
    EXPECT_EQ(count(), 1); // told, not repeated
    db->Execute(QStringLiteral("INSERT INTO T_X (ID) VALUES (2)"), dbFailOnError);
    EXPECT_EQ(count(), 2);
}

TEST_F(ServerReconnect, BrokenTransactionIsRefusedUntilRolledBack)
{
    db->BeginTrans();
    db->Execute(QStringLiteral("INSERT INTO T_X (ID) VALUES (1)"), dbFailOnError);
    breakConnection();
    EXPECT_EQ(errorOf([&] {
        db->Execute(QStringLiteral("INSERT INTO T_X (ID) VALUES (2)"), dbFailOnError);
    }).first,
        errOdbcFailed);
    // A commit now would report the lost rows as stored: it is refused, and ends the level as
    // a refused commit does.
    EXPECT_EQ(errorOf([&] { db->CommitTrans(); }).first, errOdbcFailed);
    EXPECT_EQ(db->TransactionLevel(), 0);
    EXPECT_EQ(count(), 0);
    db->Execute(QStringLiteral("INSERT INTO T_X (ID) VALUES (3)"), dbFailOnError);
    EXPECT_EQ(count(), 1);
}

// A statement the server refused inside a transaction ends that transaction on the server; its
// COMMIT then stores nothing, and says so.
TEST_F(ServerReconnect, ACommitTheServerTurnsIntoARollbackIsRefused)
{
    db->Execute(QStringLiteral("INSERT INTO T_X (ID) VALUES (1)"), dbFailOnError);
    {
        Transaction t(*db);
        db->Execute(QStringLiteral("INSERT INTO T_X (ID) VALUES (2)"), dbFailOnError);
        EXPECT_EQ(errorOf([&] {
            db->Execute(QStringLiteral("INSERT INTO T_X (ID) VALUES (1)"), dbFailOnError);
        }).first,
            errDuplicateKey);
        const auto [number, text] = errorOf([&] { t.Commit(); });
        EXPECT_EQ(number, errOdbcFailed);
        EXPECT_TRUE(text.contains(QStringLiteral("nicht gespeichert"))) << text.toStdString();
    }
    EXPECT_EQ(db->TransactionLevel(), 0);
    EXPECT_EQ(count(), 1);
}

// A transaction whose connection broke before its commit stored nothing: the commit says so,
// and the next operation works on a new connection, whether the transaction broke while it
// waited for its commit or at a write.
TEST_F(ServerReconnect, ACommitAfterTheConnectionBrokeSaysNotStoredAndTheNextOperationWorks)
{
    {
        Transaction t(*db);
        db->Execute(QStringLiteral("INSERT INTO T_X (ID) VALUES (1)"), dbFailOnError);
        breakConnection();
        const auto [number, text] = errorOf([&] { t.Commit(); });
        EXPECT_EQ(number, errOdbcFailed);
        EXPECT_TRUE(text.contains(QStringLiteral("nicht gespeichert"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("nicht bekannt"))) << text.toStdString();
    }
    EXPECT_EQ(db->TransactionLevel(), 0);
    db->Execute(QStringLiteral("INSERT INTO T_X (ID) VALUES (2)"), dbFailOnError);
    {
        Transaction t(*db);
        db->Execute(QStringLiteral("INSERT INTO T_X (ID) VALUES (3)"), dbFailOnError);
        breakConnection();
        EXPECT_EQ(errorOf([&] {
            db->Execute(QStringLiteral("INSERT INTO T_X (ID) VALUES (4)"), dbFailOnError);
        }).first,
            errOdbcFailed);
        // Committed anyway by a caller that missed the error: refused, and the level ends.
        EXPECT_EQ(errorOf([&] { t.Commit(); }).first, errOdbcFailed);
    }
    EXPECT_EQ(db->TransactionLevel(), 0);
    {
        Transaction t(*db);
        db->Execute(QStringLiteral("INSERT INTO T_X (ID) VALUES (5)"), dbFailOnError);
        t.Commit();
    }
    EXPECT_EQ(count(), 2);
}

// The connection is cut at the COMMIT: before the server has it, on the program's side only
// (the server keeps waiting in the transaction, as behind a broken network), or after the
// server committed but before its answer arrives. The commit reports what the server holds,
// found out on a new connection, and a caller that repeats only what was not stored stores
// each row once.
TEST_F(ServerReconnect, ACommitCutOffIsReportedAsTheServerHoldsIt)
{
    using Cut = testing_support::ServerProxy::Cut;
    const struct {
        Cut cut;
        bool stored;
    } cases[]
        = {{Cut::BeforeServer, false}, {Cut::ProgramSideOnly, false}, {Cut::AfterCommit, true}};
    testing_support::ServerProxy proxy;
    ASSERT_TRUE(proxy.listening());
    auto cutDb = openThrough(proxy);
    qint32 id = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.cut));
        ++id;
        const int connections = proxy.connectionsAccepted();
        std::pair<int, QString> result;
        {
            Transaction t(*cutDb);
            insert(*cutDb, id);
            proxy.cutNextCommit(c.cut);
            result = errorOf([&] { t.Commit(); });
        }
        EXPECT_TRUE(proxy.cutDone());
        EXPECT_EQ(proxy.connectionsAccepted(), connections + 1); // asked on a new connection
        EXPECT_EQ(cutDb->TransactionLevel(), 0);
        EXPECT_FALSE(cutDb->CommitInDoubt());
        if (c.stored) {
            EXPECT_EQ(result.first, 0) << result.second.toStdString();
        } else {
            EXPECT_EQ(result.first, errOdbcFailed);
            EXPECT_TRUE(result.second.contains(QStringLiteral("nicht gespeichert")))
                << result.second.toStdString();
            // Told so, the caller saves again.
            Transaction again(*cutDb);
            insert(*cutDb, id);
            again.Commit();
        }
    }
    EXPECT_EQ(count(), id);
}

// The connection is cut at the COMMIT and the server stays away while the program waits for
// it: only then is the outcome not known, and said so. Once the server is back, reads go on,
// and the next write learns the outcome and is refused with it, so a save repeated then is
// not stored twice; the write after that goes through.
TEST_F(ServerReconnect, ACommitWhoseServerStaysAwayIsSettledByTheNextWrite)
{
    using Cut = testing_support::ServerProxy::Cut;
    const struct {
        Cut cut;
        const char *told;
        int rows;
        dao::CommitOutcome outcome;
    } cases[] = {{Cut::AfterCommit, "ist gespeichert worden", 1, dao::CommitOutcome::Stored},
        {Cut::BeforeServer, "wurde nicht gespeichert", 0, dao::CommitOutcome::NotStored}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.told);
        testing_support::ServerProxy proxy;
        ASSERT_TRUE(proxy.listening());
        auto cutDb = openThrough(proxy);
        ASSERT_TRUE(testing_support::runOnServer(
            QStringLiteral("DELETE FROM %1.\"T_X\"").arg(schema->name())));
        {
            Transaction t(*cutDb);
            insert(*cutDb, 1);
            proxy.cutNextCommit(c.cut, true);
            const auto [number, text] = errorOf([&] { t.Commit(); });
            EXPECT_EQ(number, errOdbcFailed);
            EXPECT_TRUE(text.contains(QStringLiteral("nicht bekannt"))) << text.toStdString();
        }
        EXPECT_TRUE(cutDb->CommitInDoubt());
        const quint64 doubt = cutDb->DoubtfulCommit();
        EXPECT_NE(doubt, 0u);
        EXPECT_FALSE(cutDb->Reconnect());
        proxy.setAway(false);
        EXPECT_EQ(cutDb->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM T_X"))
                      ->Fields(0)
                      .Value()
                      .toInt(),
            c.rows);
        const auto repeat = [&] {
            Transaction t(*cutDb);
            insert(*cutDb, 1);
            t.Commit();
        };
        const auto [number, text] = errorOf(repeat);
        EXPECT_EQ(number, errOdbcFailed);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.told))) << text.toStdString();
        EXPECT_FALSE(cutDb->CommitInDoubt());
        // A caller that asks later learns what that write learnt.
        EXPECT_EQ(cutDb->SettleCommit(doubt), c.outcome);
        if (c.rows == 0) {
            EXPECT_EQ(errorOf(repeat).first, 0);
        }
        EXPECT_EQ(count(), 1);
    }
}

} // namespace
