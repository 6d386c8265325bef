#include "users/ClsUser.h"

#include "common/ErrorHandler.h"
#include "common/ProgramGlobals.h"
#include "database/IdMarks.h"
#include "database/ReplaceGuard.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Dao.h"
#include "users/PasswordHash.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace users {

namespace {

QString leftTrimmed(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    return text.mid(i);
}

QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

std::unique_ptr<ClsUser> &instance()
{
    static auto *users = new std::unique_ptr<ClsUser>();
    return *users;
}

} // namespace

bool IsUsableName(const QString &name)
{
    return !name.trimmed().isEmpty();
}

ClsUser::ClsUser(std::function<dao::Database *()> database)
    : m_database(std::move(database))
{
    load();
    publish();
}

ClsUser::~ClsUser()
{
    if (!HasUnsavedChanges())
        return;
    // Only into the database the users came from, never into one opened since.
    dao::Database *db = m_database ? m_database() : nullptr;
    try {
        if (!db || db->Name() != m_databaseName)
            throw std::runtime_error("Die Benutzerdaten konnten nicht gespeichert werden: die "
                                     "Datenbank ist nicht mehr geöffnet.");
        Save();
    } catch (const std::exception &e) {
        WriteErrorLog(ErrorInfo {0, QString::fromUtf8(e.what()), QStringLiteral("ClsUser")});
    }
}

dao::Database &ClsUser::database() const
{
    dao::Database *db = m_database ? m_database() : nullptr;
    if (!db)
        throw std::runtime_error("Es ist keine Datenbank geöffnet.");
    return *db;
}

void ClsUser::load()
{
    dao::Database &db = database();
    m_databaseName = db.Name();
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT ID,Username,[Desc],Pwd,Flags FROM T_USER"), dao::dbOpenSnapshot);
    for (; !rs->EOF(); rs->MoveNext()) {
        UserRecord r;
        r.ID = rs->Fields(QStringLiteral("ID")).Value().toInt();
        r.Username = textOf(rs->Fields(QStringLiteral("Username")).Value());
        r.Desc = textOf(rs->Fields(QStringLiteral("Desc")).Value());
        r.Pwd = textOf(rs->Fields(QStringLiteral("Pwd")).Value());
        r.Flags = rs->Fields(QStringLiteral("Flags")).Value().toInt();
        m_users.append(r);
    }
}

void ClsUser::publish() const
{
    CurrentUser &user = programGlobals().User;
    user.TellaronUser = TellaronUser();
    user.TellaronUserFlag = TellaronUserFlag();
}

QString ClsUser::TellaronUser() const
{
    return valid(m_current) ? m_users.at(m_current - 1).Username : QString();
}

qint32 ClsUser::TellaronUserFlag() const
{
    return valid(m_current) ? m_users.at(m_current - 1).Flags : 0;
}

bool ClsUser::TellaronUserCheck(qint32 n) const
{
    if (!valid(m_current) || n < 1 || n > 30)
        return false;
    return (TellaronUserFlag() & (qint32(1) << n)) != 0;
}

void ClsUser::TellaronUserPassword(const QString &newPassword)
{
    if (!valid(m_current))
        return;
    setUserPassword(m_current, newPassword);
    Save();
}

qint32 ClsUser::Login(const QString &name, const QString &password)
{
    const QString key = name.trimmed().toUpper();
    qint32 found = 0;
    // A row without a name (written by hand or by another program) is nobody's login.
    for (qint32 i = 1; i <= Count() && !key.isEmpty() && found == 0; ++i)
        if (m_users.at(i - 1).Username.trimmed().toUpper() == key)
            found = i;
    // Every answer costs one hash check, so how long it takes does not tell whether the name
    // exists (or still has the older password form).
    if (found == 0 || !IsPasswordHash(m_users.at(found - 1).Pwd))
        VerifyAgainstNobody(password);
    if (found == 0)
        return 0;
    UserRecord &r = m_users[found - 1];
    if (!VerifyPassword(r.Pwd, r.Username, password))
        return 0;
    m_current = found;
    publish();
    if (!IsPasswordHash(r.Pwd)) {
        // The older form gives the password back to anyone who reads the table.
        r.Pwd = HashPassword(password);
        r.Changed = true;
        try {
            Save();
        } catch (const std::exception &e) {
            // A read-only database keeps the older form; the login stands.
            WriteErrorLog(ErrorInfo {0,
                QStringLiteral("Das Passwort von \"%1\" konnte nicht neu gespeichert "
                               "werden: %2")
                    .arg(r.Username, QString::fromUtf8(e.what())),
                QStringLiteral("ClsUser.Login")});
        }
    }
    return found;
}

bool ClsUser::CheckCurrentPassword(const QString &password) const
{
    if (!valid(m_current))
        return false;
    const UserRecord &r = m_users.at(m_current - 1);
    return VerifyPassword(r.Pwd, r.Username, password);
}

QString ClsUser::Username(qint32 index) const
{
    return valid(index) ? m_users.at(index - 1).Username : QString();
}

QString ClsUser::UserDesc(qint32 index) const
{
    return valid(index) ? m_users.at(index - 1).Desc : QString();
}

qint32 ClsUser::Userflag(qint32 index) const
{
    return valid(index) ? m_users.at(index - 1).Flags : 0;
}

void ClsUser::setUsername(qint32 index, const QString &name)
{
    if (!valid(index) || !IsUsableName(name))
        return;
    const QString trimmed = leftTrimmed(name);
    const QString upper = trimmed.toUpper();
    for (qint32 i = 1; i <= Count(); ++i)
        if (i != index && m_users.at(i - 1).Username.toUpper() == upper)
            return;
    UserRecord &r = m_users[index - 1];
    if (r.Username == trimmed)
        return;
    // A hashed password does not depend on the name, so a renamed user keeps it.
    r.Username = trimmed;
    r.Changed = true;
    if (index == m_current)
        publish();
}

void ClsUser::setUserDesc(qint32 index, const QString &desc)
{
    if (!valid(index))
        return;
    UserRecord &r = m_users[index - 1];
    const QString trimmed = leftTrimmed(desc);
    if (r.Desc == trimmed)
        return;
    r.Desc = trimmed;
    r.Changed = true;
}

void ClsUser::setUserflag(qint32 index, qint32 flags)
{
    if (!valid(index))
        return;
    UserRecord &r = m_users[index - 1];
    if (r.Flags == flags)
        return;
    r.Flags = flags;
    r.Changed = true;
    if (index == m_current)
        publish();
}

void ClsUser::setUserPassword(qint32 index, const QString &password)
{
    if (!valid(index))
        return;
    UserRecord &r = m_users[index - 1];
    // A fresh salt each time: the stored form always changes.
    r.Pwd = HashPassword(password);
    r.Changed = true;
}

qint32 ClsUser::nextId(dao::Database &db) const
{
    // Never an id a deleted user had: the table's id mark remembers the highest one handed out.
    qint32 id = database::NextUnusedID(db, QStringLiteral("T_USER"), QStringLiteral("ID"));
    for (const UserRecord &r : m_users)
        while (r.ID >= id)
            id = database::NextUnusedID(db, QStringLiteral("T_USER"), QStringLiteral("ID"));
    return id;
}

void ClsUser::Save()
{
    if (!HasUnsavedChanges())
        return;
    dao::Database &db = database();
    learnDoubtfulWrite(db);
    if (!HasUnsavedChanges())
        return;
    const quint64 doubtBefore = db.DoubtfulCommit();
    dao::Transaction transaction(db);
    QList<qint32> newIds;
    QList<UserRecord> written;
    try {
        for (UserRecord &r : m_users) {
            // A record without a usable name is never written.
            if (!r.Changed || !IsUsableName(r.Username))
                continue;
            if (r.ID == 0) {
                r.ID = nextId(db);
                newIds << r.ID;
            }
            auto rs = db.OpenRecordset(
                QStringLiteral("SELECT * FROM T_USER WHERE ID=%1").arg(r.ID), dao::dbOpenDynaset);
            if (rs->EOF()) {
                rs->AddNew();
                rs->Fields(QStringLiteral("ID")).setValue(r.ID);
            } else {
                rs->Edit();
            }
            rs->Fields(QStringLiteral("Username")).setValue(r.Username);
            rs->Fields(QStringLiteral("Pwd")).setValue(r.Pwd);
            rs->Fields(QStringLiteral("Desc")).setValue(r.Desc);
            rs->Fields(QStringLiteral("Flags")).setValue(r.Flags);
            rs->Update();
            rs->Close();
            written << r;
        }
        transaction.Commit();
    } catch (...) {
        const quint64 doubt = db.DoubtfulCommit();
        // Refused or cut, it may have learnt how an earlier write went.
        learnDoubtfulWrite(db);
        if (doubt != 0 && doubt != doubtBefore) {
            // The server may hold them: the ids stay until the outcome is learnt.
            m_doubt = DoubtfulWrite {doubt, written, newIds, 0};
        } else {
            // Nothing was written: the new records get their ids on the next try.
            for (UserRecord &r : m_users)
                if (newIds.contains(r.ID))
                    r.ID = 0;
        }
        throw;
    }
    for (UserRecord &r : m_users)
        if (IsUsableName(r.Username))
            r.Changed = false;
}

void ClsUser::learnDoubtfulWrite(dao::Database &db)
{
    if (m_doubt.commit == 0 || db.DoubtfulCommit() == m_doubt.commit)
        return;
    const dao::CommitOutcome outcome = db.SettleCommit(m_doubt.commit);
    const DoubtfulWrite doubt = std::exchange(m_doubt, DoubtfulWrite {});
    const auto positionOf = [this](qint32 id) {
        for (qsizetype i = 0; i < m_users.size(); ++i)
            if (m_users.at(i).ID == id)
                return i;
        return qsizetype(-1);
    };
    if (outcome == dao::CommitOutcome::Stored) {
        // What was stored is not written again; a record changed since still is.
        for (const UserRecord &w : doubt.saved) {
            const qsizetype i = positionOf(w.ID);
            if (i < 0)
                continue;
            UserRecord &r = m_users[i];
            if (r.Username == w.Username && r.Desc == w.Desc && r.Pwd == w.Pwd
                && r.Flags == w.Flags)
                r.Changed = false;
        }
        if (const qsizetype i = doubt.deletedId != 0 ? positionOf(doubt.deletedId) : -1;
            i >= 0 && i + 1 != m_current) {
            m_users.removeAt(i);
            if (m_current > i + 1)
                --m_current;
        }
    } else if (outcome == dao::CommitOutcome::NotStored) {
        // Ids nobody holds: another program may hand them out meanwhile.
        for (qint32 id : doubt.newIds)
            if (const qsizetype i = positionOf(id); i >= 0)
                m_users[i].ID = 0;
    }
    // Not known even to the server: the ids stay, so the next save writes the same rows
    // (editing one that is there) and a user deleted again is deleted once.
}

qint32 ClsUser::NewUser(const QString &name)
{
    if (!IsUsableName(name))
        return 0;
    const QString trimmed = leftTrimmed(name);
    const QString upper = trimmed.toUpper();
    for (const UserRecord &r : m_users)
        if (r.Username.toUpper() == upper)
            return 0;
    UserRecord r;
    r.Username = trimmed;
    r.Changed = true;
    m_users.append(r);
    return Count();
}

bool ClsUser::DeleteUser(qint32 index)
{
    if (!valid(index) || index == m_current)
        return false;
    const qint32 id = m_users.at(index - 1).ID;
    if (id != 0) {
        // In a transaction: a server's answer lost with the connection is asked after at the
        // COMMIT, so the deletion is told as the server holds it.
        dao::Database &db = database();
        const quint64 doubtBefore = db.DoubtfulCommit();
        try {
            dao::Transaction transaction(db);
            db.Execute(
                QStringLiteral("DELETE FROM T_USER WHERE ID=%1").arg(id), dao::dbFailOnError);
            transaction.Commit();
        } catch (...) {
            const quint64 doubt = db.DoubtfulCommit();
            learnDoubtfulWrite(db);
            if (doubt != 0 && doubt != doubtBefore)
                m_doubt = DoubtfulWrite {doubt, {}, {}, id};
            throw;
        }
    }
    m_users.removeAt(index - 1);
    if (m_current > index)
        --m_current;
    return true;
}

bool ClsUser::HasUnsavedChanges() const
{
    return std::any_of(m_users.cbegin(), m_users.cend(),
        [](const UserRecord &r) { return r.Changed && IsUsableName(r.Username); });
}

ClsUser *Users()
{
    return instance().get();
}

ClsUser &LoadUsers()
{
    return LoadUsers([] { return database::WorkDatabase(); });
}

ClsUser &LoadUsers(std::function<dao::Database *()> database)
{
    instance().reset();
    programGlobals().User = CurrentUser {};
    instance() = std::make_unique<ClsUser>(std::move(database));
    return *instance();
}

void ReleaseUsers()
{
    instance().reset();
    programGlobals().User = CurrentUser {};
}

qint32 StoredUserCount(const QString &databaseFile)
{
    auto db = dao::OpenDatabase(databaseFile, false, true);
    return database::StoredUsers(*db);
}

} // namespace users
