// A work database made from the template (INIT.ZIP beside the program) and opened through the
// program's own opening, with the global data loaded.
#pragma once

#include "common/ErrorHandler.h"
#include "common/ScriptedAnswerer.h"
#include "common/Settings.h"
#include "database/DataFolder.h"
#include "database/DatabaseTemplate.h"
#include "database/WorkDatabase.h"
#include "dbopen/DbOpenFixture.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "recipes/ClUnit.h"
#include "recipes/GlobalData.h"
#include "recipes/clsRecipeUnit.h"

#include <QFile>

namespace testing_support {

class RecipeDbFixture : public DbOpenFixture {
protected:
    void SetUp() override
    {
        DbOpenFixture::SetUp();
        database::openingHooks() = database::OpeningHooks {};
        recipes::globalDataHooks() = recipes::GlobalDataHooks {};
        recipes::InstallGlobalDataLoader();
        database::dbGlobals().BaseFolderMode = 0;
        database::InitDataFolder();
        work = makeWorkDatabase(QStringLiteral("work.db"));
    }
    void TearDown() override
    {
        SetGlobalRecipeUnits(nullptr);
        SetGlobalUnits(nullptr);
        database::CloseWorkDatabase();
        database::openingHooks() = database::OpeningHooks {};
        recipes::globalDataHooks() = recipes::GlobalDataHooks {};
        DbOpenFixture::TearDown();
    }

    // A database from the template with a little food data, so it can serve as work database.
    QString makeWorkDatabase(const QString &name, bool foodData = true)
    {
        QString target = path(name);
        ScriptedAnswerer quiet;
        EXPECT_TRUE(database::CreateDatabaseFromTemplate(target, false, QString(), false,
            QStringLiteral("Test"), QStringLiteral(TELLARON_INIT_DIR)));
        // The template ships the foods, food groups and nutrients; these tests set their own.
        auto db = dao::OpenDatabase(target);
        db->Execute(QStringLiteral("DELETE FROM T_BLS_FDESC"));
        db->Execute(QStringLiteral("DELETE FROM T_BLS_TREE"));
        db->Execute(QStringLiteral("DELETE FROM T_BLS_KEY"));
        db->Execute(QStringLiteral("DELETE FROM T_BLS_DAT"));
        if (foodData) {
            db->Execute(QStringLiteral("INSERT INTO T_BLS_FDESC (DINDEX,DKEY,DDESC,DDESCE,DDIM) "
                                       "VALUES (7,'ZE',' Eiweiß','Protein','g/100 g')"));
            db->Execute(QStringLiteral("INSERT INTO T_BLS_TREE (BLSKEY,BLSDesc,BLSDescE) "
                                       "VALUES ('B','Brot','Bread')"));
        }
        return target;
    }

    // Opens path as the work database (settings, opening loop, global data).
    void openWork(const QString &file)
    {
        SaveSetting(QString(), QStringLiteral("Database"), file, true);
        database::OpenWorkDatabase();
    }
    dao::Database &db() { return *database::WorkDatabase(); }
    void exec(const QString &sql) { db().Execute(sql, dao::dbFailOnError); }
    QVariant value(const QString &sql)
    {
        auto rs = db().OpenRecordset(sql, dao::dbOpenSnapshot);
        return rs->EOF() ? QVariant() : rs->Fields(0).Value();
    }

    QString work;
};

} // namespace testing_support
