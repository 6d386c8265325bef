// The user accounts: the whole table T_USER in memory and the logged-in user. While the table
// is empty nobody logs in and every right is granted. The program has one instance, created
// by every opening of the work database; its logged-in user is what programGlobals().User
// shows to the rest of the program.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace dao {
class Database;
}

namespace users {

struct UserRecord {
    qint32 ID = 0; // 0 until the first Save
    QString Username;
    QString Desc;
    QString Pwd; // the stored form, never the clear password
    qint32 Flags = 0;
    bool Changed = false;
};

class ClsUser {
public:
    // Loads T_USER from the database the function returns (asked again for every write, so a
    // closed database is noticed).
    explicit ClsUser(std::function<dao::Database *()> database);
    // Saves what is still unsaved; a failure goes to the error log.
    ~ClsUser();
    ClsUser(const ClsUser &) = delete;
    ClsUser &operator=(const ClsUser &) = delete;

    QString TellaronUser() const;
    qint32 TellaronUserFlag() const;
    bool TellaronUserCheck(qint32 n) const;
    // Sets the logged-in user's password and saves at once.
    void TellaronUserPassword(const QString &newPassword);
    // Record number of the user now logged in, or 0. A password still in the older form is
    // replaced by its hash at once.
    qint32 Login(const QString &name, const QString &password);
    // Whether password is the logged-in user's password (the change dialog asks first).
    bool CheckCurrentPassword(const QString &password) const;

    // Records are numbered 1..Count(); outside that range the readers give "" or 0.
    QString Username(qint32 index) const;
    QString UserDesc(qint32 index) const;
    qint32 Userflag(qint32 index) const;
    // Leading blanks removed; a name empty after trimming, or one another record has
    // (letter case ignored), is ignored.
    void setUsername(qint32 index, const QString &name);
    void setUserDesc(qint32 index, const QString &desc);
    void setUserflag(qint32 index, qint32 flags);
    void setUserPassword(qint32 index, const QString &password);

    // Writes every changed record in one transaction; throws on failure, and the records
    // stay marked changed. When the server's answer to the COMMIT was lost, the records keep
    // the ids they were written with, and the save that learns how it went marks them stored
    // or gives new records new ids, so a repeated save never stores a user twice.
    void Save();
    // Record number of a new user, or 0 when the name is taken or empty after trimming.
    qint32 NewUser(const QString &name);
    bool AreUsersEnabled() const { return !m_users.isEmpty(); }
    // Deletes the user's row at once. The logged-in user's own record is not deleted (false).
    // A deletion whose answer was lost leaves the record until a later write learns that the
    // server holds it deleted (Count() then drops, also when that write fails).
    bool DeleteUser(qint32 index);

    qint32 Count() const { return static_cast<qint32>(m_users.size()); }
    qint32 CurrentIndex() const { return m_current; }
    bool HasUnsavedChanges() const;

private:
    void load();
    void publish() const;
    qint32 nextId(dao::Database &db) const;
    bool valid(qint32 index) const { return index >= 1 && index <= Count(); }
    dao::Database &database() const;
    // A write in doubt that a later write of any command settled: applies its outcome.
    void learnDoubtfulWrite(dao::Database &db);

    // The last write whose COMMIT lost its answer, until its outcome is learnt.
    struct DoubtfulWrite {
        quint64 commit = 0;
        QList<UserRecord> saved; // as written
        QList<qint32> newIds; // ids handed out by that save
        qint32 deletedId = 0;
    };
    DoubtfulWrite m_doubt;

    std::function<dao::Database *()> m_database;
    QString m_databaseName;
    QList<UserRecord> m_users;
    qint32 m_current = 0;
};

// The program's one instance; null before the first opening of a work database.
ClsUser *Users();
// Replaces the instance by a fresh one loaded from the work database; the logged-in user is
// nobody until a login succeeds.
ClsUser &LoadUsers();
// Tests: an instance over another database.
ClsUser &LoadUsers(std::function<dao::Database *()> database);
void ReleaseUsers();

// Whether a name is usable: not empty once blanks are trimmed.
bool IsUsableName(const QString &name);

// The users stored in a database file (a backup about to be restored, say): 0 also for a
// database of an older schema without the user table.
qint32 StoredUserCount(const QString &databaseFile);

} // namespace users
