#include "database/ReplaceGuard.h"

#include "common/ErrorHandler.h"
#include "common/ProgramGlobals.h"
#include "common/UserRights.h"
#include "database/DataFolder.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace database {

namespace {

QSet<QString> &confirmedTargets()
{
    static QSet<QString> targets;
    return targets;
}

QString databaseKey(dao::Database &db)
{
    return db.IsServer() ? db.Name() : ResolvedPath(db.Name());
}

// Confirmed by this command already, or the work database itself while its own supervisor is
// logged in: he has shown who he is.
bool alreadyConfirmed(const QString &key)
{
    if (confirmedTargets().contains(key))
        return true;
    dao::Database *work = WorkDatabase();
    const CurrentUser &user = programGlobals().User;
    return work && work->IsOpen() && databaseKey(*work) == key && !user.TellaronUser.isEmpty()
        && (user.TellaronUserFlag & rights::Supervisor) != 0;
}

bool confirm(dao::Database &target, const QString &key, const QString &shownName)
{
    if (alreadyConfirmed(key))
        return true;
    if (StoredUsers(target) == 0)
        return true;
    const auto &login = replaceGuardHooks().supervisorLogin;
    if (login && login(target, shownName))
        return true;
    interaction::MsgBox(ReplaceRefusedText(shownName), interaction::vbExclamation);
    return false;
}

// Users that cannot be read may still be there: nothing is replaced.
bool refuseUnchecked(const QString &shownName, const dao::Error &e)
{
    WriteErrorLog(ErrorInfo {e.number(), e.description(), QStringLiteral("ReplaceGuard")});
    interaction::MsgBox(QStringLiteral("Die Datenbank „%1“ kann nicht geprüft werden und wird "
                                       "deshalb nicht ersetzt:")
                            .arg(shownName)
            + u'\n' + e.description(),
        interaction::vbExclamation);
    return false;
}

} // namespace

ReplaceGuardHooks &replaceGuardHooks()
{
    static ReplaceGuardHooks hooks;
    return hooks;
}

qint32 StoredUsers(dao::Database &db)
{
    if (!db.TableDefs().find(QStringLiteral("T_USER")))
        return 0;
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT COUNT(*) FROM T_USER"), dao::dbOpenForwardOnly, dao::dbReadOnly);
    return rs->EOF() ? 0 : rs->Fields(0).Value().toInt();
}

bool MayReplaceDatabaseFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return true;
    const QString key = ResolvedPath(path);
    if (alreadyConfirmed(key))
        return true;
    const QString shown = QDir::toNativeSeparators(path);
    try {
        std::unique_ptr<dao::Database> target;
        try {
            target = dao::OpenDatabase(path, false, true);
        } catch (const dao::Error &e) {
            // A file that is no database holds no users (the replace question was asked).
            if (e.number() == dao::errNotADatabase)
                return true;
            throw;
        }
        return confirm(*target, key, shown);
    } catch (const dao::Error &e) {
        return refuseUnchecked(shown, e);
    }
}

bool MayReplaceDatabase(dao::Database &target, const QString &shownName)
{
    try {
        return confirm(target, databaseKey(target), shownName);
    } catch (const dao::Error &e) {
        return refuseUnchecked(shownName, e);
    }
}

ReplaceConfirmed::ReplaceConfirmed(const QString &file)
    : m_key(ResolvedPath(file))
{
    confirmedTargets().insert(m_key);
}

ReplaceConfirmed::ReplaceConfirmed(dao::Database &target)
    : m_key(databaseKey(target))
{
    confirmedTargets().insert(m_key);
}

ReplaceConfirmed::~ReplaceConfirmed()
{
    confirmedTargets().remove(m_key);
}

QString ReplaceRefusedText(const QString &shownName)
{
    return QStringLiteral("Die Datenbank „%1“ hat eigene Benutzer. Ersetzen oder neu einrichten "
                          "darf sie nur ihr Systemverwalter: Er muss sich dafür an dieser "
                          "Datenbank anmelden.")
        .arg(shownName);
}

} // namespace database
