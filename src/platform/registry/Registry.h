// Keys and typed values organised as in the Windows registry. The per-user branch
// (HKEY_CURRENT_USER) is an INI-style file "registry.ini" in $XDG_CONFIG_HOME/Zemu/Tellaron/:
// one section per key path, one line per value, with the value's type. The machine-wide
// roots are read-only and answered by providers that other parts install (ODBC data sources,
// file types); without one they are empty. Key and value names are compared without regard
// to case, as in the registry.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace registry {

// The predefined keys, with their Windows handle values.
enum Root : qint64 {
    HKEY_CLASSES_ROOT = 0x80000000LL,
    HKEY_CURRENT_USER = 0x80000001LL,
    HKEY_LOCAL_MACHINE = 0x80000002LL,
};

enum ValueType : int {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
};

struct Value {
    ValueType type = REG_NONE;
    QString data; // text of REG_SZ/REG_EXPAND_SZ, decimal text of REG_DWORD
    bool hasData() const { return type != REG_NONE; }
};

// A read-only answerer for a machine-wide root.
struct Provider {
    std::function<bool(const QString &path)> keyExists;
    std::function<std::optional<Value>(const QString &path, const QString &name)> value;
    std::function<QStringList(const QString &path)> subKeys;
};
void setProvider(Root root, const Provider &provider);

// Folder of the per-user store; empty restores the default ($XDG_CONFIG_HOME/Zemu/Tellaron).
void setStoreFolder(const QString &folder);
QString storeFilePath();

// Opens a key; with create set, a missing key (and its parents) is created first.
// False when the key is missing (or cannot be created).
bool openKey(Root root, const QString &path, bool create);
// The value under that key, or nothing when key or value are missing.
std::optional<Value> queryValue(Root root, const QString &path, const QString &name);
// Creates the key when needed and stores the value. False when the store cannot be written
// or the root is read-only.
bool setValue(Root root, const QString &path, const QString &name, const Value &value);
// Names of the direct subkeys, sorted without regard to case.
QStringList subKeys(Root root, const QString &path);
bool deleteKey(Root root, const QString &path);

} // namespace registry
