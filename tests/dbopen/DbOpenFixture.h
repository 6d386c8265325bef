// Shared set-up of the database-opening tests: a temporary home with its own settings file,
// per-user store, XDG data folder and program folder.
#pragma once

#include "common/AppContext.h"
#include "database/DataFolder.h"
#include "database/DatabaseGlobals.h"
#include "exchange/clsZIP.h"
#include "platform/registry/Registry.h"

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
        registry::setStoreFolder(path("store"));
        oldXdg = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", path("xdg").toLocal8Bit());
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
        registry::setStoreFolder(QString());
        database::SetProgramFolder(QString());
        qputenv("XDG_DATA_HOME", oldXdg);
    }
    QString path(const QString &relative) const
    {
        return dir.filePath(relative);
    }
    // An empty file (enough where only names matter).
    void touch(const QString &relative) const
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QTemporaryDir dir;
    QByteArray oldXdg;
};

} // namespace testing_support
