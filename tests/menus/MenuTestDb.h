// Menu databases for the menu and weekly-plan tests: each case runs on a database file and on a
// schema of the PostgreSQL server (skipped, visibly, without one).
#pragma once

#include "common/ServerTestSupport.h"
#include "common/TestFiles.h"
#include "database/SchemaBuilder.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "weeklyplan/clsWPLevel.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Provides the database fixture for parameterised tests, together with helpers to fill tables,
// read results and provoke failures. SetUp opens a file or a server schema according to the test
// parameter, creates the work tables and points the shared weekly-plan levels at the new database.
// TearDown undoes this in reverse. The helpers that add triggers or drop tables go round the open
// database object and speak to the file or server directly. PrintTo makes failed comparisons show
// a QString as readable text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace testing_support {

class MenuDb : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        server = QByteArray(GetParam()) == "Server";
        // The skip leaves SetUp with db still null, so a derived fixture has to ask IsSkipped()
        // before it uses the database.
        if (server && !serverConfigured())
            GTEST_SKIP() << kNoServerMessage;
        if (server) {
            // The schema must exist first, because its name goes into the login that opens the
            // database.
            scratch
                = std::make_unique<ServerScratch>(ServerScratch::Schema, QStringLiteral("menu"));
            dao::ServerLogin login = dao::ServerLoginFromEnvironment();
            login.schema = scratch->name();
            db = dao::OpenServerDatabase(login);
        } else {
            db = dao::CreateDatabase(dir.filePath(QStringLiteral("work.db")));
        }
        database::CreateWorkSchema(*db);
        // The levels object is shared between tests and is given a bare pointer, so it needs the
        // new database before it is initialised.
        DefaultWPLevels().SetDB(db.get());
        DefaultWPLevels().setWPMode(false);
        DefaultWPLevels().InitDefaultWP(QString());
    }
    void TearDown() override
    {
        // The shared pointer user is detached before the database goes away, and the connection is
        // closed before its schema is removed. After a skipped SetUp the last two resets simply
        // find nothing.
        DefaultWPLevels().SetDB(nullptr);
        db.reset();
        scratch.reset();
    }

    void exec(const QString &sql) { db->Execute(sql, dao::dbFailOnError); }
    qint64 intOf(const QString &sql)
    {
        // Gives -1 for no row or a NULL, so that neither is mistaken for a count of 0.
        auto rs = db->OpenRecordset(sql, dao::dbOpenSnapshot);
        return rs->EOF() || rs->Fields(0).IsNull() ? -1 : rs->Fields(0).Value().toLongLong();
    }
    // Joins the first column in the order the query returns it, so a query for several rows needs
    // an ORDER BY.
    QString listOf(const QString &sql)
    {
        QStringList out;
        auto rs = db->OpenRecordset(sql, dao::dbOpenSnapshot);
        for (; !rs->EOF(); rs->MoveNext())
            out << rs->Fields(0).Value().toString();
        return out.join(u',');
    }
    void addRecipe(qint32 id, const QString &title, qint32 parent = 0, qint32 yield = 4,
        const QString &menuCard = QString())
    {
        // Titles pass through SqlQuote, which supplies the quotes, so the placeholders for them
        // stand bare in the statement.
        exec(QStringLiteral(
            "INSERT INTO T_REZ_KOPF (ID,RezTitle,RezMenuCard,RezYield,RezParent,"
            "WPExclude,Template,Generic,FlagDeleted) VALUES (%1,%2,%3,%4,%5,0,0,0,0)")
                 .arg(id)
                 .arg(dao::SqlQuote(title), dao::SqlQuote(menuCard))
                 .arg(yield)
                 .arg(parent));
    }
    qint64 exclusion(qint32 recipe)
    {
        return intOf(QStringLiteral("SELECT WPExclude FROM T_REZ_KOPF WHERE ID=%1").arg(recipe));
    }

    // Makes every insert into table whose column holds value fail, as a full disk or a broken
    // connection would.
    void refuseInserts(const char *table, const char *column, qint32 value)
    {
        if (!server) {
            // In SQLite, ABORT undoes only the failing statement and keeps the transaction open.
            // Rows written before it vanish only if the code under test rolls back.
            execSqlite(dir.filePath(QStringLiteral("work.db")),
                QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN NEW.%2=%3 BEGIN "
                               "SELECT RAISE(ABORT, 'refused'); END;")
                    .arg(QLatin1String(table), QLatin1String(column))
                    .arg(value)
                    .toUtf8()
                    .constData());
            return;
        }
        const QString schema = scratch->name();
        // The function must return NEW for the other rows, since a BEFORE trigger that returns
        // NULL silently drops the insert. The names are quoted because PostgreSQL would otherwise
        // fold them to lower case.
        ASSERT_TRUE(runOnServer(
            QStringLiteral("CREATE FUNCTION \"%1\".refuse() RETURNS trigger AS $$ BEGIN IF "
                           "NEW.\"%2\"=%3 THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; "
                           "END $$ LANGUAGE plpgsql; CREATE TRIGGER refuse BEFORE INSERT ON "
                           "\"%1\".\"%4\" FOR EACH ROW EXECUTE FUNCTION \"%1\".refuse();")
                .arg(schema, QLatin1String(column))
                .arg(value)
                .arg(QLatin1String(table))));
    }

    void dropTable(const char *table)
    {
        if (!server)
            execSqlite(dir.filePath(QStringLiteral("work.db")),
                QByteArray("DROP TABLE ").append(table).constData());
        else
            ASSERT_TRUE(runOnServer(QStringLiteral("DROP TABLE \"%1\".\"%2\"")
                                        .arg(scratch->name(), QLatin1String(table))));
    }

    // Members are destroyed in reverse order, so even without TearDown the database closes before
    // the schema and the directory go.
    QTemporaryDir dir;
    bool server = false;
    std::unique_ptr<ServerScratch> scratch;
    std::unique_ptr<dao::Database> db;
};

// Test names end in "File" or "Server" instead of a running number.
inline std::string backendName(const ::testing::TestParamInfo<const char *> &info)
{
    return info.param;
}

} // namespace testing_support

// Runs every TEST_P of the suite once for each backend. The helper is named with its namespace so
// that the macro also works where testing_support is not imported.
#define MENU_BACKENDS(suite)                                                                       \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Backends, suite, ::testing::Values("File", "Server"), testing_support::backendName)
