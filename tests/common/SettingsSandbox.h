// A fresh AppContext with its own settings file in a temporary folder, for tests that read or
// write settings. (The per-user store lies in the fresh home the test main gives every test.)
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testing_support {

class SettingsSandbox {
public:
    explicit SettingsSandbox(const QString &userName = QStringLiteral("anna"));
    ~SettingsSandbox();
    SettingsSandbox(const SettingsSandbox &) = delete;
    SettingsSandbox &operator=(const SettingsSandbox &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace testing_support
