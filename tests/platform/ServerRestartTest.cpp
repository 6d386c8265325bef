// A PostgreSQL server that stops for a few seconds and starts again: every connection works
// again with its next operation, whatever state the loss found it in (outside or inside a
// transaction, a commit or a rollback that could not reach the server), also with several
// programs writing at the time. The test runs a throw-away server of its own, which it can
// stop and start; the writers are this test executable run again on the disabled case below.
#include "common/ThrowAwayServer.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

using namespace dao;
using testing_support::postgresBin;
using testing_support::ThrowAwayServer;

namespace {

const char *const kRestartHostVar = "TELLARON_RESTART_HOST";
const char *const kRestartWriterVar = "TELLARON_RESTART_WRITER";
const char *const kRestartStopVar = "TELLARON_RESTART_STOP";

ServerLogin restartLogin(const QString &host)
{
    ServerLogin login;
    login.host = host;
    login.port = QStringLiteral("5432");
    login.user = QStringLiteral("tellaron");
    login.database = QStringLiteral("postgres");
    return login;
}

class ServerRestart : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const QString bin = postgresBin();
        if (bin.isEmpty())
            return;
        server = new ThrowAwayServer(bin);
        QString why;
        if (!server->create(why)) {
            setupError = new QString(why);
            return;
        }
        setupError = new QString(server->sql(
            QStringLiteral("CREATE TABLE \"T_SAVE\" (\"ID\" integer PRIMARY KEY, \"Note\" text)")));
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
        delete setupError;
        setupError = nullptr;
    }
    void SetUp() override
    {
        if (!server) {
            std::printf("PostgreSQL is not installed: the server restart cases are skipped\n");
            GTEST_SKIP() << "PostgreSQL is not installed";
        }
        ASSERT_TRUE(setupError && setupError->isEmpty())
            << (setupError ? setupError->toStdString() : std::string());
    }
    // A case that stopped early leaves the server running for the next.
    void TearDown() override
    {
        QString why;
        if (server && !server->running()) {
            EXPECT_TRUE(server->start(why)) << why.toStdString();
        }
    }

    std::unique_ptr<Database> open() { return OpenServerDatabase(restartLogin(server->host())); }
    static void insert(Database &db, qint32 id)
    {
        db.Execute(QStringLiteral("INSERT INTO T_SAVE (ID) VALUES (%1)").arg(id), dbFailOnError);
    }
    static void append(Database &db, qint32 id)
    {
        auto rs = db.OpenRecordset(QStringLiteral("T_SAVE"), dbOpenDynaset, dbAppendOnly);
        rs->AddNew();
        rs->Fields(QStringLiteral("ID")).setValue(id);
        rs->Update();
    }
    // The error number a call raises; 0 when none.
    template<class F> static int errorOf(F call)
    {
        try {
            call();
        } catch (const Error &e) {
            return e.number();
        }
        return 0;
    }

    static inline ThrowAwayServer *server = nullptr;
    static inline QString *setupError = nullptr;
};

// Each connection is caught by the stop in another state; after the start its next operation
// works, and what was lost with a transaction is not in the table.
TEST_F(ServerRestart, EveryStateReconnectsWithTheNextOperation)
{
    std::vector<std::unique_ptr<Database>> db;
    for (int i = 0; i < 8; ++i)
        db.push_back(open());
    // 0 and 1 are idle outside a transaction; 2 to 7 hold a transaction with a row written.
    insert(*db[0], 1);
    insert(*db[1], 2);
    auto inWrite = std::make_unique<Transaction>(*db[2]);
    insert(*db[2], 30);
    auto atCommit = std::make_unique<Transaction>(*db[3]);
    insert(*db[3], 40);
    db[4]->BeginTrans();
    insert(*db[4], 50);
    auto outer = std::make_unique<Transaction>(*db[5]);
    insert(*db[5], 60);
    auto inner = std::make_unique<Transaction>(*db[5]);
    append(*db[5], 61);
    auto untouched = std::make_unique<Transaction>(*db[6]);
    insert(*db[6], 70);
    auto recordset = std::make_unique<Transaction>(*db[7]);
    append(*db[7], 80);

    QString why;
    ASSERT_TRUE(server->stop(why)) << why.toStdString();
    // While the server is away every operation fails, and says so.
    EXPECT_EQ(errorOf([&] { insert(*db[1], 3); }), errOdbcFailed);
    EXPECT_EQ(errorOf([&] { insert(*db[2], 31); }), errOdbcFailed);
    inWrite.reset(); // its rollback cannot reach the server
    EXPECT_EQ(errorOf([&] { atCommit->Commit(); }), errOdbcFailed);
    atCommit.reset();
    // The transaction went with the connection: nothing is left to undo, and nothing fails.
    EXPECT_EQ(errorOf([&] { db[4]->Rollback(); }), 0);
    EXPECT_EQ(errorOf([&] { append(*db[5], 62); }), errOdbcFailed);
    inner.reset();
    outer.reset();
    EXPECT_EQ(errorOf([&] { append(*db[7], 81); }), errOdbcFailed);
    EXPECT_EQ(errorOf([&] { recordset->Commit(); }), errOdbcFailed);
    recordset.reset();
    for (size_t i = 0; i < db.size(); ++i) {
        if (i != 6) {
            EXPECT_EQ(db[i]->TransactionLevel(), 0) << i;
        }
    }
    ASSERT_TRUE(server->start(why)) << why.toStdString();

    // The transaction the stop found untouched was lost: its commit says so, once.
    EXPECT_EQ(errorOf([&] { untouched->Commit(); }), errOdbcFailed);
    untouched.reset();
    // The next operation of every connection works: a transaction, a read, a plain write.
    for (size_t i = 0; i < db.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(db[i]->TransactionLevel(), 0);
        const qint32 id = 100 + qint32(i);
        EXPECT_EQ(errorOf([&] {
            Transaction t(*db[i]);
            insert(*db[i], id);
            append(*db[i], id + 100);
            t.Commit();
        }),
            0);
        EXPECT_EQ(errorOf([&] {
            EXPECT_EQ(db[i]
                          ->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM T_SAVE WHERE "
                                                         "ID=%1")
                                              .arg(id))
                          ->Fields(0)
                          .Value()
                          .toInt(),
                1);
        }),
            0);
        EXPECT_EQ(errorOf([&] { insert(*db[i], id + 200); }), 0);
    }
    // Only what was committed before the stop, or after the start, is stored.
    QSet<qint32> expected {1, 2};
    for (qint32 i = 0; i < 8; ++i)
        for (qint32 id : {100 + i, 200 + i, 300 + i})
            expected.insert(id);
    EXPECT_EQ(server->ids(QStringLiteral("\"T_SAVE\"")), expected);
    EXPECT_TRUE(server->sql(QStringLiteral("DELETE FROM \"T_SAVE\"")).isEmpty());
}

// Four programs save in a loop, each in turn outside a transaction, in one, in a nested one and
// through a record set; the server stops for two seconds and starts again. Each program carries
// on saving afterwards, everything it was told was saved is in the table, and nothing a
// transaction was told was not stored is there.
TEST_F(ServerRestart, SeveralWritersCarryOnAfterARestart)
{
    const QString stopFile = QDir(server->host()).filePath(QStringLiteral("writers.stop"));
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int w = 1; w <= 4; ++w) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kRestartHostVar), server->host());
        env.insert(QString::fromLatin1(kRestartWriterVar), QString::number(w));
        env.insert(QString::fromLatin1(kRestartStopVar), stopFile);
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"),
                QStringLiteral("--gtest_filter=ServerRestartWriter.DISABLED_SaveLoop")});
        writers.push_back(std::move(p));
    }
    // Every writer has saved once before the server goes.
    for (auto &p : writers) {
        bool ready = false;
        while (!ready && (p->canReadLine() || p->waitForReadyRead(10000)))
            while (!ready && p->canReadLine())
                ready = p->readLine().trimmed() == "ready";
        ASSERT_TRUE(ready) << p->readAllStandardError().data();
    }
    QThread::msleep(300);
    QString why;
    ASSERT_TRUE(server->stop(why)) << why.toStdString();
    QThread::msleep(2000);
    ASSERT_TRUE(server->start(why)) << why.toStdString();
    QThread::msleep(1500);
    QFile(stopFile).open(QIODevice::WriteOnly);

    QSet<qint32> told, toldLost;
    for (size_t w = 0; w < writers.size(); ++w) {
        QProcess &p = *writers[w];
        SCOPED_TRACE(w + 1);
        if (!p.waitForFinished(30000))
            p.kill();
        const QByteArray out = p.readAllStandardOutput();
        ASSERT_EQ(p.exitStatus(), QProcess::NormalExit) << out.data();
        EXPECT_EQ(p.exitCode(), 0) << out.data() << p.readAllStandardError().data();
        QHash<QByteArray, QByteArray> report;
        for (const QByteArray &line : out.split('\n')) {
            const qsizetype blank = line.indexOf(' ');
            if (blank > 0)
                report.insert(line.left(blank), line.mid(blank + 1));
        }
        std::printf("writer %zu: %s saves, %s failed, %s in a row at the end; last error: %s\n",
            w + 1, report.value("saved").constData(), report.value("failed").constData(),
            report.value("after").constData(), report.value("error").constData());
        EXPECT_GE(report.value("failed").toInt(), 1); // the stop reached it
        EXPECT_GE(report.value("after").toInt(), 10); // and it saves again
        for (const QByteArray &id : report.value("stored").split(','))
            if (!id.isEmpty())
                told.insert(id.toInt());
        for (const QByteArray &id : report.value("lost").split(','))
            if (!id.isEmpty())
                toldLost.insert(id.toInt());
    }
    const QSet<qint32> stored = server->ids(QStringLiteral("\"T_SAVE\""));
    EXPECT_TRUE(stored.contains(told))
        << (told - stored).size() << " rows reported as saved are missing";
    EXPECT_FALSE(stored.intersects(toldLost))
        << (stored & toldLost).size() << " rows reported as not saved are stored";
}

// One writer of the case above: saves until the stop file appears, then reports.
TEST(ServerRestartWriter, DISABLED_SaveLoop)
{
    const qint32 writer = qEnvironmentVariableIntValue(kRestartWriterVar);
    const QString stopFile = qEnvironmentVariable(kRestartStopVar);
    auto db = OpenServerDatabase(restartLogin(qEnvironmentVariable(kRestartHostVar)));
    // Each save takes a moment after its write, as a real one does: the stop mostly finds the
    // writers inside a transaction.
    const auto insertRow = [&](qint32 id) {
        db->Execute(QStringLiteral("INSERT INTO T_SAVE (ID) VALUES (%1)").arg(id), dbFailOnError);
        QThread::msleep(1);
    };
    qint32 next = writer * 1000000;
    QStringList stored;
    QStringList lost; // saves in a transaction told "nicht gespeichert"
    int saved = 0;
    int failed = 0;
    int after = 0;
    QString lastError;
    for (int round = 0; !QFile::exists(stopFile); ++round) {
        const qint32 first = next + 1;
        try {
            switch (round % 4) {
            case 0:
                insertRow(++next);
                break;
            case 1: {
                Transaction t(*db);
                insertRow(++next);
                insertRow(++next);
                t.Commit();
                break;
            }
            case 2: {
                Transaction t(*db);
                insertRow(++next);
                {
                    Transaction inner(*db);
                    insertRow(++next);
                    inner.Commit();
                }
                t.Commit();
                break;
            }
            default: {
                Transaction t(*db);
                auto rs = db->OpenRecordset(QStringLiteral("T_SAVE"), dbOpenDynaset, dbAppendOnly);
                rs->AddNew();
                rs->Fields(QStringLiteral("ID")).setValue(++next);
                rs->Update();
                QThread::msleep(1);
                t.Commit();
                break;
            }
            }
            for (qint32 id = first; id <= next; ++id)
                stored << QString::number(id);
            if (saved++ == 0) {
                std::printf("ready\n");
                std::fflush(stdout);
            }
            ++after;
        } catch (const Error &e) {
            ++failed;
            after = 0;
            lastError = e.description().simplified();
            // A write outside a transaction may have happened; a transaction says what holds.
            if (round % 4 != 0 && !lastError.contains(QStringLiteral("nicht bekannt")))
                for (qint32 id = first; id <= next; ++id)
                    lost << QString::number(id);
            QThread::msleep(2);
        }
    }
    std::printf("saved %d\nfailed %d\nafter %d\nerror %s\nstored %s\nlost %s\n", saved, failed,
        after, lastError.toUtf8().constData(), stored.join(u',').toUtf8().constData(),
        lost.join(u',').toUtf8().constData());
}

} // namespace
