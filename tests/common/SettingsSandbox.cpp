#include "common/SettingsSandbox.h"

#include "common/AppContext.h"

namespace testing_support {

SettingsSandbox::SettingsSandbox(const QString &userName)
{
    appContext() = AppContext {};
    appContext().SettingsFilePath = m_dir.filePath(QStringLiteral("Tellaron.INI"));
    appContext().WindowsUserName = userName;
}

SettingsSandbox::~SettingsSandbox() = default;

} // namespace testing_support
