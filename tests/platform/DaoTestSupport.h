// A fresh database with a small recipe-like table for the data-access tests.
#pragma once

#include "common/ServerTestSupport.h"
#include "platform/dao/Dao.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Runs a statement and reports the dao::Error number it raises (0 when none).
template<typename F> int daoErrorOf(F &&f)
{
    // Only dao::Error is caught; any other exception passes through to the test framework and
    // fails the test.
    try {
        f();
    } catch (const dao::Error &e) {
        return e.number();
    }
    return 0;
}

// Gives each test its own database file with one empty table, T_REZ_KOPF, of eight columns. Tests
// that count columns rely on that number.
class DaoFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Kept as a member so that a test can open a second connection to the same file.
        path = dir.filePath(QStringLiteral("Tellaron.db"));
        db = dao::CreateDatabase(path);
        dao::TableDef td = db->CreateTableDef(QStringLiteral("T_REZ_KOPF"));
        // Creates a field without adding it to the table, so the caller can still set its
        // properties before Append.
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
        // The default is given as expression text, not as a bool.
        deletedFlag.setDefaultValue(QStringLiteral("False"));
        td.Fields().Append(deletedFlag);
        td.Fields().Append(add(QStringLiteral("Portions"), dao::dbInteger));
        td.Fields().Append(add(QStringLiteral("ZutAnz"), dao::dbCurrency));
        td.Fields().Append(add(QStringLiteral("RezImportDate"), dao::dbDate));
        td.Fields().Append(add(QStringLiteral("AnwText"), dao::dbMemo));
        td.Fields().Append(add(QStringLiteral("RezBild"), dao::dbLongBinary));
        dao::Index pk = td.CreateIndex(QStringLiteral("PrimaryKey"));
        pk.setPrimary(true);
        // An index field only names a column; type and size come from the table field.
        pk.Fields().Append(pk.CreateField(QStringLiteral("ID")));
        td.Indexes().Append(pk);
        dao::Index byTitle = td.CreateIndex(QStringLiteral("ITitle"));
        byTitle.Fields().Append(byTitle.CreateField(QStringLiteral("RezTitle")));
        td.Indexes().Append(byTitle);
        // The table is created at this point, so all fields and both indexes have to be in the
        // definition before it.
        db->TableDefs().Append(td);
    }

    // Columns not named here are left unset. The title has to fit the 20 characters of RezTitle
    // and must not be empty.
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

    // Members are destroyed in reverse order: the database closes first, and only then does the
    // directory delete its files. Keep dir above db.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<dao::Database> db;
};
