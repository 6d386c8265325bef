#include "database/WorkDatabase.h"
#include "database/ServerDatabase.h"

#include "common/AppContext.h"
#include "common/ResText.h"
#include "common/Settings.h"
#include "common/Status.h"
#include "common/TextHelpers.h"
#include "database/CrashLeftovers.h"
#include "database/DataFolder.h"
#include "database/DatabaseMaintenance.h"
#include "database/DatabaseOrigin.h"
#include "database/DatabaseVersion.h"
#include "database/NewDatabase.h"
#include "database/RestoreRecovery.h"
#include "platform/dao/Database.h"
#include "platform/interaction/Interaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <memory>

using namespace interaction;

namespace database {

namespace {

const QString kProduct = QStringLiteral("Tellaron");
const QString kQuote = QStringLiteral("\"");

std::unique_ptr<dao::Database> &workDatabase()
{
    // Never destroyed: exit handlers must not close a database after the data-access layer's
    // own statics are gone. CloseOpenDatabases closes it at shut-down.
    static auto *db = new std::unique_ptr<dao::Database>();
    return *db;
}

QString setting(const char *key, const QString &def = QString())
{
    return GetSetting(QString(), QString::fromLatin1(key), def, true);
}

void call(const std::function<void()> &hook)
{
    if (hook)
        hook();
}

void splashNotTopmost()
{
    call(openingHooks().splashNotTopmost);
}

// Openings that ran to their end, the login included.
int &completedOpenings()
{
    static int count = 0;
    return count;
}

// The database chooser during start-up; without a database afterwards the program ends.
void chooseDatabaseOrEnd()
{
    call(openingHooks().unloadSplash);
    if (!openingHooks().showDBOpen)
        EndProgram();
    openingHooks().showDBOpen(true);
    if (!WorkDatabase())
        EndProgram();
}

bool isSeparatorFree(const QString &path)
{
    return !path.contains(u'/') && !path.contains(u'\\');
}

// The origin record marks transfer and export databases; those are refused.
bool refuseTransferDatabase(dao::Database &db)
{
    // No origin table (an older work database) or a damaged record: not a transfer database.
    const auto origin = ReadDatabaseOrigin(db);
    if (!origin || origin->workDatabase)
        return false;
    const QString createdText = origin->created.typeId() == QMetaType::QDateTime
        ? QLocale().toString(origin->created.toDateTime(), QLocale::ShortFormat)
        : origin->created.toString();
    MsgBox(LoadResText(422) + kProduct + LoadResText(423) + kQuote + origin->exporter + kQuote
            + LoadResText(424) + createdText + LoadResText(425) + kProduct + LoadResText(426),
        vbOKOnly | vbCritical);
    return true;
}

// Asks before an existing database file is replaced by a new one and keeps a safety copy of
// it. False when the user says No or the copy could not be made.
bool confirmReplacingWithCopy(const QString &path)
{
    if (!QFileInfo::exists(path))
        return true;
    if (MsgBox(path + u'\n' + LoadResText(824), vbYesNo) != vbYes)
        return false;
    QString error;
    if (MakeSafetyCopy(path, &error))
        return true;
    MsgBox(QStringLiteral("Es ist ein Fehler beim Erstellen der Sicherheitskopie aufgetreten:")
            + u'\n' + error,
        vbOKOnly | vbCritical);
    return false;
}

// What a missing work database file leaves to do while a copy of it is still there: a
// ".BAK" safety copy is offered back, and no empty database is ever offered in its place.
enum class MissingFile {
    NoCopy, // nothing to fall back on: the usual question whether to create it
    TakenBack, // the safety copy is the work database again
    Declined, // a copy exists, but the user wants something else: the chooser
};

MissingFile offerSafetyCopy(const QString &path, const RestoreRecoveryResult &recovery)
{
    const QString bak = path + QStringLiteral(".BAK");
    const QFileInfo copy(bak);
    const bool restoreLeft
        = recovery.what == RestoreRecovery::Busy || recovery.what == RestoreRecovery::Stuck;
    if (!copy.isFile())
        return restoreLeft ? MissingFile::Declined : MissingFile::NoCopy;
    if (restoreLeft)
        return MissingFile::Declined; // its files must stay as they are
    const QString question
        = QStringLiteral("Die Datenbank „%1“ wurde nicht gefunden. Es gibt aber ihre "
                         "Sicherungskopie „%2“ vom %3.\n\nSoll die Sicherungskopie wieder als "
                         "Datenbank verwendet werden?")
              .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(bak),
                  QLocale().toString(copy.lastModified(), QLocale::ShortFormat));
    if (MsgBox(question, vbYesNo | vbQuestion) != vbYes)
        return MissingFile::Declined;
    bool moved = QFile::rename(bak, path);
    for (const char *suffix : {"-wal", "-shm"})
        if (moved && QFileInfo::exists(bak + QLatin1String(suffix)))
            moved = QFile::rename(bak + QLatin1String(suffix), path + QLatin1String(suffix));
    if (moved)
        return MissingFile::TakenBack;
    MsgBox(QStringLiteral("Die Sicherungskopie „%1“ konnte nicht in „%2“ umbenannt werden.")
               .arg(QDir::toNativeSeparators(bak), QDir::toNativeSeparators(path)),
        vbOKOnly | vbCritical);
    return MissingFile::Declined;
}

} // namespace

OpeningHooks &openingHooks()
{
    static OpeningHooks hooks;
    return hooks;
}

dao::Database *WorkDatabase()
{
    return workDatabase() && workDatabase()->IsOpen() ? workDatabase().get() : nullptr;
}

void CloseWorkDatabase()
{
    if (workDatabase())
        workDatabase()->Close();
    workDatabase().reset();
}

void CompactWorkDatabase(const std::function<void()> &closeOtherWindows)
{
    if (WorkDatabase())
        CompactDatabase(workDatabase(), closeOtherWindows);
}

QString OpeningErrorText(int number, const QString &description)
{
    return QStringLiteral("(#%1) ").arg(number) + description;
}

bool RepairMayHelp(int errorNumber)
{
    switch (errorNumber) {
    case dao::errDiskFull:
    case dao::errCannotOpen:
    case dao::errDatabaseLocked:
    case dao::errNotUpdatable:
    case dao::errFileNotFound:
        return false;
    default:
        return true;
    }
}

bool CreateNewWorkDatabase()
{
    const DatabaseGlobals &g = dbGlobals();
    if (g.DatabaseType != kAccessFile) {
        InstallServerOpener();
        return CreateNewDatabase(g.ODBCDataSource, true, QString(), ProgramFolder());
    }
    return CreateNewDatabase(g.WorkDatabasePath, false, QString(), ProgramFolder());
}

void ClearDatabasePath()
{
    dbGlobals().WorkDatabasePath.clear();
    SaveSetting(QString(), QStringLiteral("Database"), QString(), true);
}

void SaveDatabaseType()
{
    DatabaseGlobals &g = dbGlobals();
    SaveSetting(QString(), QStringLiteral("Database"), g.WorkDatabasePath, true);
    static const char *const kTexts[] = {"ACCESS", "ODBC", "SQL"};
    if (g.DatabaseType >= 0 && g.DatabaseType <= 2)
        g.DatabaseTypeText = QString::fromLatin1(kTexts[g.DatabaseType]);
    SaveSetting(QString(), QStringLiteral("DBType"), g.DatabaseTypeText, true);
}

qint32 GetDatabaseConnection()
{
    DatabaseGlobals &g = dbGlobals();
    g.DatabaseTypeText = setting("DBTYPE");
    const QString upper = g.DatabaseTypeText.toUpper();
    if (upper == QLatin1String("ODBC") || upper == QLatin1String("SQL")) {
        g.DatabaseType = upper == QLatin1String("ODBC") ? kOdbc : kSqlServer;
        g.ODBCDataSource = setting("DBDSN").trimmed();
        g.ODBCLogonType = qint32(Val(setting("DBLogonType", QStringLiteral("2"))));
        g.WorkDatabasePath = g.ODBCDataSource;
        if (g.ODBCDataSource.isEmpty()) {
            MsgBox(LoadResText(413), vbOKOnly | vbCritical);
            call(openingHooks().showOptions);
            EndProgram();
        }
        return 0;
    }
    g.DatabaseType = kAccessFile;
    g.DatabaseTypeText = QStringLiteral("ACCESS");
    g.WorkDatabasePath = setting("Database");
    if (!g.WorkDatabasePath.isEmpty())
        return 0;

    CloseWorkDatabase();
    QDir().mkpath(DatabaseFolder());
    g.WorkDatabasePath = DefaultDatabaseFile();
    if (!openingHooks().showInitSystem)
        EndProgram();
    const InitChoice choice = openingHooks().showInitSystem();
    switch (choice.mode) {
    case 0:
        // The standard database may exist (the setting was only cleared): it is replaced only
        // on request, and a copy of it is kept.
        if (!confirmReplacingWithCopy(g.WorkDatabasePath))
            return 1;
        SaveDatabaseType();
        CreateNewWorkDatabase();
        return 1;
    case 1:
        g.WorkDatabasePath = choice.entryData == 1
            ? AddBackslash(DataFolderOrProgramFolder()) + choice.entryText
            : choice.entryText;
        break;
    case 2:
        // A chooser left without a choice brings the initialisation window back.
        call(openingHooks().unloadSplash);
        if (openingHooks().showDBOpen)
            openingHooks().showDBOpen(true);
        return 1;
    default:
        break;
    }
    SaveDatabaseType();
    if (!QFileInfo(g.WorkDatabasePath).isFile()) {
        MsgBox(LoadResText(416), vbOKOnly | vbCritical);
        if (openingHooks().showDBOpen)
            openingHooks().showDBOpen(false);
        return 1;
    }
    return 0;
}

void OpenWorkDatabase()
{
    DatabaseGlobals &g = dbGlobals();
    if (appContext().SplashLoaded)
        ShowStatus(0, 0, LoadResText(412));
    DoEvents();
    // A chooser confirmed on the way opens the database it chose, login and all: that opening
    // stands, so the user logs in once.
    const int openedBefore = completedOpenings();
    const auto chooserOpened
        = [openedBefore] { return completedOpenings() != openedBefore && WorkDatabase(); };
    for (;;) {
        while (GetDatabaseConnection() == 1) {
            if (chooserOpened())
                return;
            DoEvents();
        }
        if (g.DatabaseType == kAccessFile && isSeparatorFree(g.WorkDatabasePath))
            g.WorkDatabasePath = AddBackslash(ProgramFolder()) + g.WorkDatabasePath;

        CloseWorkDatabase();
        bool opened = false;
        if (g.DatabaseType != kAccessFile) {
            // A data source that cannot be opened stays configured: the user picks again.
            try {
                workDatabase() = OpenServerWorkDatabase(g.ODBCDataSource);
                opened = true;
            } catch (const dao::Error &e) {
                splashNotTopmost();
                MsgBox(LoadResText(419) + kQuote + OpeningErrorText(e.number(), e.description())
                        + kQuote,
                    vbOKOnly | vbCritical);
            }
        } else {
            // A restore cut short between its renames is finished (or undone) first.
            const RestoreRecoveryResult recovery = RecoverInterruptedRestore(g.WorkDatabasePath);
            if (!recovery.message.isEmpty()) {
                splashNotTopmost();
                MsgBox(recovery.message,
                    recovery.what == RestoreRecovery::Finished
                            || recovery.what == RestoreRecovery::Undone
                        ? vbInformation
                        : vbExclamation);
            }
            RemoveDatabaseLeftovers(g.WorkDatabasePath);
            try {
                workDatabase() = dao::OpenDatabase(g.WorkDatabasePath);
                opened = true;
            } catch (const dao::Error &e) {
                QString errorText = OpeningErrorText(e.number(), e.description());
                splashNotTopmost();
                if (e.number() == dao::errFileNotFound) {
                    switch (offerSafetyCopy(g.WorkDatabasePath, recovery)) {
                    case MissingFile::TakenBack:
                        continue;
                    case MissingFile::Declined:
                        break;
                    case MissingFile::NoCopy:
                        if (MsgBox(LoadResText(417) + kQuote + g.WorkDatabasePath + kQuote
                                    + LoadResText(418),
                                vbYesNo | vbQuestion)
                            == vbYes) {
                            CreateNewWorkDatabase();
                            g.WorkDatabasePath.clear();
                        }
                        break;
                    }
                } else if (RepairMayHelp(e.number())
                    && MsgBox(LoadResText(419) + kQuote + errorText + kQuote + LoadResText(420),
                           vbYesNo | vbQuestion)
                        == vbYes) {
                    try {
                        // A file the repair finds sound (an empty one, say) is still refused:
                        // the user is told so rather than shown the chooser without a word.
                        if (dao::RepairDatabase(g.WorkDatabasePath))
                            g.WorkDatabasePath.clear();
                    } catch (const dao::Error &repairError) {
                        errorText = repairError.description();
                    }
                }
                if (!g.WorkDatabasePath.isEmpty()) {
                    MsgBox(LoadResText(419) + kQuote + errorText + kQuote, vbOKOnly | vbCritical);
                    // A sound database on a full or locked disk stays the configured one.
                    if (RepairMayHelp(e.number()))
                        ClearDatabasePath();
                }
            }
        }
        if (!opened) {
            // Created, repaired or given up: the user picks what to open next.
            chooseDatabaseOrEnd();
            if (chooserOpened())
                return;
            g.WorkDatabasePath.clear();
            continue;
        }
        if (!CheckDatabaseVersion(workDatabase(), true))
            ClearDatabasePath();
        if (!g.WorkDatabasePath.isEmpty()
            && (!WorkDatabase() || refuseTransferDatabase(*workDatabase())))
            ClearDatabasePath();
        if (!g.WorkDatabasePath.isEmpty()) {
            SaveDatabaseType();
            call(openingHooks().loadGlobalData);
            if (!g.WorkDatabasePath.isEmpty())
                break;
            // The global data could not be read (the loader told the user why): offer another
            // database rather than ending, so the user is never locked out of the program.
            CloseWorkDatabase();
            chooseDatabaseOrEnd();
            if (chooserOpened())
                return;
            g.WorkDatabasePath.clear();
            continue;
        }
        CloseWorkDatabase();
        // A data source stays configured when its database is refused (an empty one on a
        // server, say): without a choice it would be opened and refused again and again.
        if (g.DatabaseType != kAccessFile) {
            chooseDatabaseOrEnd();
            if (chooserOpened())
                return;
            g.WorkDatabasePath.clear();
        }
    }
    call(openingHooks().login);
    ++completedOpenings();
}

} // namespace database
