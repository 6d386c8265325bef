// A database that has users is replaced, set up anew or overwritten only by one of its own
// supervisors, whichever database is open: the rights of the open database (all of them, when
// it has no users) do not reach another one.
#pragma once

#include <QString>
#include <functional>

namespace dao {
class Database;
}

namespace database {

struct ReplaceGuardHooks {
    // The login to the given database (its own users), titled with shownName; true when one of
    // its supervisors logged in. The user logged in to the program stays who he was. Empty (no
    // windows): refused.
    std::function<bool(dao::Database &target, const QString &shownName)> supervisorLogin;
};
ReplaceGuardHooks &replaceGuardHooks();

// The users the database holds; 0 without the user table.
qint32 StoredUsers(dao::Database &db);

// Whether the database file at path may be replaced: it does not exist, is no database, holds
// no users, is the work database and its supervisor is logged in, or one of its supervisors
// logs in now. A refusal is told.
bool MayReplaceDatabaseFile(const QString &path);
// The same for an open database (a data source about to be set up anew).
bool MayReplaceDatabase(dao::Database &target, const QString &shownName);

// While it lives, the target confirmed by a check before counts as confirmed, so the steps of
// one command ask only once.
class ReplaceConfirmed {
public:
    explicit ReplaceConfirmed(const QString &file);
    explicit ReplaceConfirmed(dao::Database &target);
    ~ReplaceConfirmed();
    ReplaceConfirmed(const ReplaceConfirmed &) = delete;
    ReplaceConfirmed &operator=(const ReplaceConfirmed &) = delete;

private:
    QString m_key;
};

// The text a refusal shows.
QString ReplaceRefusedText(const QString &shownName);

} // namespace database
