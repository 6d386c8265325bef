// A private settings file and per-user store, a known logged-in user, a known serial counter
// and the German locale, for every fingerprint test.
#pragma once

#include "common/AppContext.h"
#include "common/SettingsSandbox.h"
#include "database/ClFingerprint.h"

#include <QLocale>
#include <gtest/gtest.h>

class FingerprintEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_env.isValid());
        appContext().LastFPCounter = 100;
        SaveLastFPCounter();
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override
    {
        QLocale::setDefault(m_locale);
        appContext() = AppContext {};
    }
    QString tempPath(const QString &name) const { return m_env.filePath(name); }

private:
    testing_support::SettingsSandbox m_env {QStringLiteral("tester")};
    QLocale m_locale;
};
