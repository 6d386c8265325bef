// A private settings file and per-user store, a known logged-in user, a known serial counter
// and the German locale, for every fingerprint test.
#pragma once

#include "common/AppContext.h"
#include "database/ClFingerprint.h"
#include "platform/registry/Registry.h"

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class FingerprintEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        appContext() = AppContext {};
        appContext().SettingsFilePath = m_dir.filePath("Tellaron.INI");
        appContext().WindowsUserName = QStringLiteral("tester");
        appContext().LastFPCounter = 100;
        registry::setStoreFolder(m_dir.filePath("store"));
        SaveLastFPCounter();
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override
    {
        registry::setStoreFolder(QString());
        QLocale::setDefault(m_locale);
        appContext() = AppContext {};
    }
    QString tempPath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QLocale m_locale;
};
