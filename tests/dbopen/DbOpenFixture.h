// Shared set-up of the database-opening tests: a temporary folder with the settings file and
// the program folder (the per-user store and the data folder lie in the fresh home the test
// main gives every test).
#pragma once

#include "common/AppContext.h"
#include "database/DataFolder.h"
#include "database/DatabaseGlobals.h"
#include "exchange/clsZIP.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testing_support {

class DbOpenFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        appContext() = AppContext {};
        appContext().SettingsFilePath = path("Tellaron.INI");
        QDir().mkpath(path("prog"));
        database::SetProgramFolder(path("prog"));
        database::dbGlobals() = database::DatabaseGlobals {};
        QDir().mkpath(path("tmp"));
        appContext().TempFolder = path("tmp") + u'/';
#ifdef TELLARON_INIT_DIR
        // New databases come from the init archive beside the program.
        QFile::copy(QStringLiteral(TELLARON_INIT_DIR "/INIT.ZIP"), path("prog/INIT.ZIP"));
        exchange::registerZipArchive();
#endif
    }
    void TearDown() override
    {
        database::SetProgramFolder(QString());
    }
    QString path(const QString &relative) const
    {
        return dir.filePath(relative);
    }
    // The user's data folder ($XDG_DATA_HOME).
    static QString dataHome()
    {
        return qEnvironmentVariable("XDG_DATA_HOME");
    }
    // An empty file (enough where only names matter).
    void touch(const QString &relative) const
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QTemporaryDir dir;
};

} // namespace testing_support
