// Settings: text values addressed by section and key, kept either in the global settings file
// (iniOnly true) or, for user-relevant settings, in the per-user store. The command line can
// override any setting for one run ("KEY=value").
#pragma once

#include "platform/registry/Registry.h"

#include <QString>
#include <QVariant>

// Section used for an empty section name.
inline constexpr char16_t kDefaultSection[] = u"Tellaron";
// The per-user branch of the program.
inline constexpr char16_t kRegistryBranch[] = u"SOFTWARE\\Zemu\\Tellaron";

QString GetSetting(const QString &section, const QString &key, const QVariant &def, bool iniOnly);
void SaveSetting(const QString &section, const QString &key, const QVariant &value, bool iniOnly);
// A free text (a command line, a snippet) that must read back exactly, quotes around it included.
void SaveTextSetting(const QString &section, const QString &key, const QString &text, bool iniOnly);

// Reads one value into value; true when a value was found. REG_EXPAND_SZ references between
// percent signs are expanded, REG_DWORD comes back as signed decimal text.
bool RegReadValue(registry::Root root, const QString &subKey, const QString &valueName,
    QString &value, bool create);
bool RegWriteValue(
    registry::Root root, const QString &subKey, const QString &valueName, const QVariant &value);
// Name of the subkey at index (from 0), or "" when there is none.
QString RegEnumSubKey(registry::Root root, const QString &subKey, qint32 index);

QString BoolToText(bool value);
bool TextToBool(const QString &text);

// Fills appContext().ImportSourceWords from the setting "ImportSource".
void LoadImportSourceWords();

// A setting value as text: numbers as VB writes them, booleans as "True"/"False".
QString SettingText(const QVariant &value);
