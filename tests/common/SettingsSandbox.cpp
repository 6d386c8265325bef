#include "common/SettingsSandbox.h"

#include "common/AppContext.h"
#include "platform/registry/Registry.h"

namespace testing_support {

SettingsSandbox::SettingsSandbox(const QString &userName)
{
    appContext() = AppContext {};
    appContext().SettingsFilePath = m_dir.filePath(QStringLiteral("Tellaron.INI"));
    appContext().WindowsUserName = userName;
    registry::setStoreFolder(m_dir.filePath(QStringLiteral("store")));
}

SettingsSandbox::~SettingsSandbox()
{
    registry::setStoreFolder(QString());
}

} // namespace testing_support
