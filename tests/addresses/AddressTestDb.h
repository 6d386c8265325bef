// Address databases for the address tests: each case runs on a database file and on a schema
// of the PostgreSQL server (skipped, visibly, without one), with a second database of the same
// kind for the transfer cases.
#pragma once

#include "addresses/ClAddress.h"
#include "common/FillSink.h"
#include "common/ServerTestSupport.h"
#include "database/SchemaBuilder.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Gives each address test a fresh work database, a file in a temporary directory or a schema on
// the server, picked by the test parameter, plus small SQL helpers to fill and read it. SetUp
// opens the database, builds the work schema and seeds a few unit and food key rows. The helpers
// that take an optional database run on the work database when none is passed. The transfer target
// comes into being only when a test first asks for it.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace testing_support {

class AddressDb : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        server = QByteArray(GetParam()) == "Server";
        if (server && !serverConfigured())
            GTEST_SKIP() << kNoServerMessage;
        db = open(QStringLiteral("work"), scratch);
        database::CreateWorkSchema(*db);
        exec(QStringLiteral(
            "INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD) VALUES (3,'KG','Kilogramm')"));
        exec(QStringLiteral("INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD) VALUES (5,'L','Liter')"));
        exec(QStringLiteral("INSERT INTO T_BLS_KEY (ID,SBLS,ST) VALUES (40,'F110100','Äpfel')"));
    }
    // Runs after a skip or a failed assertion in SetUp too; the pointers are then still null and
    // reset() does nothing. Both databases are closed before the scratch objects whose schemas
    // they work in.
    void TearDown() override
    {
        db.reset();
        other.reset();
        scratch.reset();
        otherScratch.reset();
    }

    // The file backend leaves s null. On the server, s receives the scratch schema and must
    // outlive the returned database, so callers pass a member, not a local.
    std::unique_ptr<dao::Database> open(const QString &name, std::unique_ptr<ServerScratch> &s)
    {
        if (!server)
            return dao::CreateDatabase(dir.filePath(name + QStringLiteral(".db")));
        s = std::make_unique<ServerScratch>(ServerScratch::Schema, name);
        dao::ServerLogin login = dao::ServerLoginFromEnvironment();
        login.schema = s->name();
        return dao::OpenServerDatabase(login);
    }
    // The second database (the transfer's target), made on first use.
    dao::Database &target()
    {
        if (!other) {
            other = open(QStringLiteral("target"), otherScratch);
            database::CreateWorkSchema(*other);
        }
        return *other;
    }

    void exec(const QString &sql, dao::Database *on = nullptr)
    {
        (on ? *on : *db).Execute(sql, dao::dbFailOnError);
    }
    // Returns -1 both for no row and for NULL, so a test that expects 0 also proves that the row
    // exists. EOF is tested first because there is no field to read without a row.
    qint64 intOf(const QString &sql, dao::Database *on = nullptr)
    {
        auto rs = (on ? *on : *db).OpenRecordset(sql, dao::dbOpenSnapshot);
        return rs->EOF() || rs->Fields(0).IsNull() ? -1 : rs->Fields(0).Value().toLongLong();
    }
    QString textOf(const QString &sql, dao::Database *on = nullptr)
    {
        auto rs = (on ? *on : *db).OpenRecordset(sql, dao::dbOpenSnapshot);
        return rs->EOF() ? QStringLiteral("<none>") : rs->Fields(0).Value().toString();
    }
    // Comma list of the first column, in query order.
    QString listOf(const QString &sql, dao::Database *on = nullptr)
    {
        // No rows give an empty string.
        QStringList out;
        auto rs = (on ? *on : *db).OpenRecordset(sql, dao::dbOpenSnapshot);
        for (; !rs->EOF(); rs->MoveNext())
            out << rs->Fields(0).Value().toString();
        return out.join(u',');
    }
    // A raw address row.
    void addRow(qint32 id, const QString &name, qint32 type, qint32 parent = 0, qint32 alias = 0,
        const QString &plz = QString(), const QString &city = QString(),
        dao::Database *on = nullptr)
    {
        exec(QStringLiteral("INSERT INTO T_ADRESSE (ID,Name,AdrType,ParentID,AliasID,AdrPlz,"
                            "AdrOrt) VALUES (%1,%2,%3,%4,%5,%6,%7)")
                 .arg(id)
                 .arg(dao::SqlQuote(name))
                 .arg(type)
                 .arg(parent)
                 .arg(alias)
                 .arg(dao::SqlQuote(plz), dao::SqlQuote(city)),
            on);
    }
    // A saved address on the work database.
    qint32 saveNew(const QString &name, qint32 mask, qint32 parent = 0)
    {
        // A failed save is reported but does not stop the test; the id is returned all the same.
        ClAddress a;
        a.SetDB(*db);
        a.setNameClassic(name);
        a.setStatus(mask);
        a.setParentID(parent);
        EXPECT_TRUE(a.Save()) << a.LastError().toStdString();
        return a.id();
    }

    // Declared before the databases and so destroyed after them, since the database files lie in
    // this directory.
    QTemporaryDir dir;
    bool server = false;
    std::unique_ptr<ServerScratch> scratch;
    std::unique_ptr<ServerScratch> otherScratch;
    std::unique_ptr<dao::Database> db;
    std::unique_ptr<dao::Database> other;
};

inline std::string backendName(const ::testing::TestParamInfo<const char *> &info)
{
    return info.param;
}

} // namespace testing_support

// SetUp compares the parameter with "Server"; another value means the file backend. The values
// double as test name suffixes, so they must be unique and plain alphanumeric.
#define ADDRESS_BACKENDS(suite)                                                                    \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Backends, suite, ::testing::Values("File", "Server"), testing_support::backendName)
