// A work database with the schema and a handful of foods and food synonyms, as a file or, for
// the server cases, in a schema of its own on the test server.
#pragma once

#include "common/ServerTestSupport.h"
#include "database/SchemaBuilder.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace testing_support {

// Gives each test an empty work database on the backend its parameter names, plus helpers that
// insert rows through the shared connection. "Server" opens a scratch schema; any other value
// creates foods.db in a temporary folder. The tables are created last, so food() and synonym() can
// be used once SetUp has finished.
class FoodDbFixture : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (QByteArray(GetParam()) == "Server") {
            // The skip returns from SetUp at once, leaving scratch and db null.
            if (!serverConfigured())
                GTEST_SKIP() << kNoServerMessage;
            scratch
                = std::make_unique<ServerScratch>(ServerScratch::Schema, QStringLiteral("food"));
            dao::ServerLogin login = dao::ServerLoginFromEnvironment();
            // Points the login at this test's own schema, so the tables land there.
            login.schema = scratch->name();
            db = dao::OpenServerDatabase(login);
        } else {
            db = dao::CreateDatabase(dir.filePath(QStringLiteral("foods.db")));
        }
        database::CreateWorkSchema(*db);
    }
    void TearDown() override
    {
        // TearDown also runs after a skip or a failed assertion, when db is still null.
        if (db)
            db->Close();
        // The connection goes before the schema it was working in.
        db.reset();
        scratch.reset();
    }
    void food(qint32 id, const char *code, const QString &name, int main = 0,
        const QString &english = QString())
    {
        // Without an English name, STE repeats ST.
        db->Execute(QStringLiteral("INSERT INTO T_BLS_KEY (ID,SBLS,ST,STE,ProduktHauptFlag) "
                                   "VALUES (%1,%2,%3,%4,%5)")
                        .arg(id)
                        .arg(dao::SqlQuote(QString::fromLatin1(code)), dao::SqlQuote(name),
                            dao::SqlQuote(english.isEmpty() ? name : english))
                        .arg(main),
            dao::dbFailOnError);
    }
    void synonym(qint32 foodId, const QString &name)
    {
        // KEY is an SQL keyword, hence the brackets.
        db->Execute(QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode) "
                                   "VALUES (%1,3,%2,0)")
                        .arg(foodId)
                        .arg(dao::SqlQuote(name)),
            dao::dbFailOnError);
    }

    QTemporaryDir dir;
    std::unique_ptr<ServerScratch> scratch;
    std::unique_ptr<dao::Database> db;
};

} // namespace testing_support
