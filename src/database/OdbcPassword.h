// The ODBC logon password. It never reaches the settings file: it lives in the desktop keyring
// (QtKeychain, service "Tellaron"), one entry per data source.
#pragma once

#include <QString>
#include <optional>

namespace database {

// Where secrets go. The default is the desktop keyring; tests install a store in memory.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual std::optional<QString> read(const QString &key) = 0;
    virtual bool write(const QString &key, const QString &secret) = 0;
    virtual bool remove(const QString &key) = 0;
};

// Installs store (not owned) and returns the previous one; null restores the keyring.
SecretStore *setSecretStore(SecretStore *store);

// The keyring entry of a data source's password.
QString OdbcPasswordKey(const QString &dataSource);
// The stored password, empty when there is none or the keyring cannot be reached.
QString ReadOdbcPassword(const QString &dataSource);
// Stores the password; an empty password removes the entry. False when the keyring refused.
bool SaveOdbcPassword(const QString &dataSource, const QString &password);

} // namespace database
