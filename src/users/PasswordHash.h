// Stored password forms of the user accounts. New passwords are stored as Argon2id hash
// strings (libsodium), which carry their own salt and limits. Databases of older versions
// hold a reversible form (the password xor the user name); it is still accepted at login and
// replaced by a hash there.
#pragma once

#include <QString>
#include <cstddef>

namespace users {

struct HashLimits {
    unsigned long long opsLimit = 0;
    std::size_t memLimit = 0;
};

// The limits new hashes are made with: chosen so one check takes a few hundred milliseconds.
HashLimits DefaultHashLimits();
HashLimits CurrentHashLimits();
// Tests make cheap hashes; a default-constructed value restores the defaults.
void SetHashLimits(const HashLimits &limits);

// The hash string of a password; throws std::runtime_error when memory runs out.
QString HashPassword(const QString &password);
bool IsPasswordHash(const QString &stored);
// Whether password matches the stored form: a hash, or the older reversible form made
// from userName. An empty stored form matches nothing.
bool VerifyPassword(const QString &stored, const QString &userName, const QString &password);

// One hash check of password against a hash nobody's password matches, with the current
// limits: a login for an unknown name (or a stored form that needs no hash check) does the
// same work as one with a wrong password, so its answer time tells nothing.
void VerifyAgainstNobody(const QString &password);
// How many hash checks this process has made (tests count them per login).
quint64 HashChecksMade();

// The older reversible form (Windows-1252 codes of name and password xor the position).
QString ScramblePassword(const QString &userName, const QString &password);

} // namespace users
