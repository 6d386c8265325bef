// A fresh database with a small recipe-like table for the data-access tests.
#pragma once

#include "platform/dao/Dao.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libpq-fe.h>

// Runs a statement and reports the dao::Error number it raises (0 when none).
template<typename F> int daoErrorOf(F &&f)
{
    try {
        f();
    } catch (const dao::Error &e) {
        return e.number();
    }
    return 0;
}

// True when the libpq variables name a PostgreSQL server for the server cases.
inline bool serverConfigured()
{
    return !qEnvironmentVariableIsEmpty("PGHOST") || !qEnvironmentVariableIsEmpty("PGDATABASE")
        || !qEnvironmentVariableIsEmpty("PGPORT") || !qEnvironmentVariableIsEmpty("PGUSER");
}

// A schema of its own per test, so tests may run side by side on one server.
class ServerSchema {
public:
    ServerSchema()
    {
        static int counter = 0; // one per test executable and process
        name = QStringLiteral("tellaron_test_%1_%2")
                   .arg(QCoreApplication::applicationPid())
                   .arg(++counter);
        run("SET client_min_messages = warning; DROP SCHEMA IF EXISTS " + name
            + " CASCADE; CREATE SCHEMA " + name);
    }
    ~ServerSchema()
    {
        run("SET client_min_messages = warning; DROP SCHEMA IF EXISTS " + name + " CASCADE");
    }
    QString name;

private:
    static void run(const QString &sql)
    {
        PGconn *c = PQconnectdb("");
        ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
        PGresult *r = PQexec(c, sql.toUtf8().constData());
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
        PQfinish(c);
    }
};

class DaoFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("Tellaron.db"));
        db = dao::CreateDatabase(path);
        dao::TableDef td = db->CreateTableDef(QStringLiteral("T_REZ_KOPF"));
        auto add = [&](const QString &name, int type, int size = 0) -> dao::Field {
            return td.CreateField(name, type, size);
        };
        dao::Field id = add(QStringLiteral("ID"), dao::dbLong);
        id.setRequired(true);
        td.Fields().Append(id);
        dao::Field title = add(QStringLiteral("RezTitle"), dao::dbText, 20);
        title.setAllowZeroLength(false);
        td.Fields().Append(title);
        dao::Field deletedFlag = add(QStringLiteral("FlagDeleted"), dao::dbBoolean);
        deletedFlag.setDefaultValue(QStringLiteral("False"));
        td.Fields().Append(deletedFlag);
        td.Fields().Append(add(QStringLiteral("Portions"), dao::dbInteger));
        td.Fields().Append(add(QStringLiteral("ZutAnz"), dao::dbCurrency));
        td.Fields().Append(add(QStringLiteral("RezImportDate"), dao::dbDate));
        td.Fields().Append(add(QStringLiteral("AnwText"), dao::dbMemo));
        td.Fields().Append(add(QStringLiteral("RezBild"), dao::dbLongBinary));
        dao::Index pk = td.CreateIndex(QStringLiteral("PrimaryKey"));
        pk.setPrimary(true);
        pk.Fields().Append(pk.CreateField(QStringLiteral("ID")));
        td.Indexes().Append(pk);
        dao::Index byTitle = td.CreateIndex(QStringLiteral("ITitle"));
        byTitle.Fields().Append(byTitle.CreateField(QStringLiteral("RezTitle")));
        td.Indexes().Append(byTitle);
        db->TableDefs().Append(td);
    }

    void addRecipe(int id, const QString &title, bool deleted = false)
    {
        auto rs = db->OpenRecordset(
            QStringLiteral("T_REZ_KOPF"), dao::dbOpenDynaset, dao::dbAppendOnly);
        rs->AddNew();
        rs->Fields(QStringLiteral("ID")).setValue(id);
        rs->Fields(QStringLiteral("RezTitle")).setValue(title);
        rs->Fields(QStringLiteral("FlagDeleted")).setValue(deleted);
        rs->Update();
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<dao::Database> db;
};
