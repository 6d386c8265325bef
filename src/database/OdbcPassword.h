// The ODBC logon password. It never reaches the settings file: it lives in the desktop keyring
// (QtKeychain, service "Tellaron"), one entry per data source, or, on a desktop without a
// keyring, in memory for the run.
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
// The stored password, empty when there is none or the keyring cannot be reached. A password
// the keyring could not take is the one kept for this run.
QString ReadOdbcPassword(const QString &dataSource);
// Stores the password; an empty password removes the entry. False when the keyring refused: the
// password is then kept in memory for this run (never in a file), so the connection it was
// typed for still gets it.
bool SaveOdbcPassword(const QString &dataSource, const QString &password);
// Keeps the password in memory for this run only, before the keyring's.
void KeepOdbcPasswordForThisRun(const QString &dataSource, const QString &password);
// True the first time in this run it is called: a keyring's refusal is told once, not on
// every try.
bool FirstKeyringRefusal();

} // namespace database
