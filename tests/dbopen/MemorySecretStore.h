// Secrets kept in memory instead of the desktop keyring, and a desktop without a keyring.
#pragma once

#include "database/OdbcPassword.h"

#include <map>

namespace testing_support {

class MemoryStore final : public database::SecretStore {
public:
    std::map<QString, QString> values;
    std::optional<QString> read(const QString &key) override
    {
        auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    bool write(const QString &key, const QString &secret) override
    {
        values[key] = secret;
        return true;
    }
    bool remove(const QString &key) override
    {
        values.erase(key);
        return true;
    }
};

// A desktop without a keyring: QtKeychain refuses every read and write there.
class RefusingKeyring final : public database::SecretStore {
public:
    std::optional<QString> read(const QString &) override { return std::nullopt; }
    bool write(const QString &, const QString &) override { return false; }
    bool remove(const QString &) override { return false; }
};

} // namespace testing_support
