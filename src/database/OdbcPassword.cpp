#include "database/OdbcPassword.h"

#include <QEventLoop>
#include <QHash>
#include <qt6keychain/keychain.h>
#include <utility>

namespace database {

namespace {

const QString kService = QStringLiteral("Tellaron");

// Runs one keychain job to its end; the jobs report through a signal.
bool runJob(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error() == QKeychain::NoError;
}

class KeyringStore final : public SecretStore {
public:
    std::optional<QString> read(const QString &key) override
    {
        QKeychain::ReadPasswordJob job(kService);
        job.setKey(key);
        if (!runJob(job))
            return std::nullopt;
        return job.textData();
    }
    bool write(const QString &key, const QString &secret) override
    {
        QKeychain::WritePasswordJob job(kService);
        job.setKey(key);
        job.setTextData(secret);
        return runJob(job);
    }
    bool remove(const QString &key) override
    {
        QKeychain::DeletePasswordJob job(kService);
        job.setKey(key);
        return runJob(job) || job.error() == QKeychain::EntryNotFound;
    }
};

SecretStore *&installed()
{
    static SecretStore *store = nullptr;
    return store;
}

// Passwords the keyring could not take, by key, for this run.
QHash<QString, QString> &passwordsOfThisRun()
{
    static QHash<QString, QString> kept;
    return kept;
}

bool &refusalTold()
{
    static bool told = false;
    return told;
}

SecretStore &store()
{
    static KeyringStore keyring;
    return installed() ? *installed() : keyring;
}

} // namespace

SecretStore *setSecretStore(SecretStore *store)
{
    SecretStore *previous = installed();
    installed() = store;
    passwordsOfThisRun().clear();
    refusalTold() = false;
    return previous;
}

QString OdbcPasswordKey(const QString &dataSource)
{
    return QStringLiteral("DBPASSWORD/") + dataSource.trimmed();
}

QString ReadOdbcPassword(const QString &dataSource)
{
    const QString key = OdbcPasswordKey(dataSource);
    if (const auto kept = passwordsOfThisRun().constFind(key); kept != passwordsOfThisRun().cend())
        return *kept;
    return store().read(key).value_or(QString());
}

bool SaveOdbcPassword(const QString &dataSource, const QString &password)
{
    const QString key = OdbcPasswordKey(dataSource);
    passwordsOfThisRun().remove(key);
    if (password.isEmpty())
        return store().remove(key);
    if (store().write(key, password))
        return true;
    passwordsOfThisRun().insert(key, password);
    return false;
}

void KeepOdbcPasswordForThisRun(const QString &dataSource, const QString &password)
{
    passwordsOfThisRun().insert(OdbcPasswordKey(dataSource), password);
}

bool FirstKeyringRefusal()
{
    return !std::exchange(refusalTold(), true);
}

} // namespace database
