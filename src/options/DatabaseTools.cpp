/*
 * Compacts the work database or builds it anew from the template, in both cases only for a file
 * database and after a question. Re-creation collects the consents while the database is still
 * open, then closes it, takes a safety copy, creates the new file and tries to open it. If that
 * fails, the copy goes back into place. The path comes from the shared database globals.
 */
#include "options/DatabaseTools.h"

#include "common/ErrorHandler.h"
#include "common/ResText.h"
#include "database/DataFolder.h"
#include "database/DatabaseGlobals.h"
#include "database/DatabaseMaintenance.h"
#include "database/NewDatabase.h"
#include "database/ReplaceGuard.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"

#include <QDir>
#include <QFile>

using namespace interaction;

namespace options {

namespace {

// Puts the safety copy back in place of a half-made database.
bool putBack(const QString &path, const QString &copy)
{
    // Copying to a side name first means the half-made file is deleted only once a full copy
    // stands beside it. A failed copy leaves path untouched.
    const QString partial = path + QStringLiteral(".restore");
    QFile::remove(partial);
    if (!QFile::copy(copy, partial))
        return false;
    dao::RemoveSideFiles(path);
    QFile::remove(path);
    return QFile::rename(partial, path);
}

// Opening and closing again is the test; a dao::Error means the file is unusable.
bool opens(const QString &path)
{
    try {
        auto db = dao::OpenDatabase(path, false, false);
        db->Close();
        return true;
    } catch (const dao::Error &) {
        return false;
    }
}

} // namespace

bool DatabaseToolsAvailable()
{
    return database::dbGlobals().DatabaseType == database::kAccessFile;
}

QString ServerToolNote()
{
    return QStringLiteral("Auf dem Datenbank-Server nicht möglich: dafür ist der Server selbst "
                          "zuständig.");
}

void CompactWithQuestion(const std::function<void()> &closeOtherWindows)
{
    if (!DatabaseToolsAvailable())
        return;
    if (MsgBox(LoadResText(1096), vbYesNo | vbDefaultButton2,
            LoadResText(1097) + database::dbGlobals().WorkDatabasePath)
        == vbNo)
        return;
    database::CompactWorkDatabase(closeOtherWindows);
}

bool RecreateWorkDatabase(const RecreateSteps &steps)
{
    if (!DatabaseToolsAvailable())
        return false;
    const QString path = database::dbGlobals().WorkDatabasePath;
    if (MsgBox(QStringLiteral("Die Datenbank \"") + QDir::toNativeSeparators(path)
                + QStringLiteral("\" wird aus der Vorlage neu erstellt. Dabei gehen ALLE Daten "
                                 "dieser Datenbank verloren: Rezepte, Kochbücher, Menüs und "
                                 "Wochenpläne.\n\nWirklich fortfahren ?"),
            vbYesNo | vbExclamation | vbDefaultButton2)
        != vbYes)
        return false;
    if (steps.offerBackup && !steps.offerBackup())
        return false;
    // Asked while the database is open, so its supervisor logged in now is not asked again.
    if (!database::MayReplaceDatabaseFile(path))
        return false;
    // Stays in scope until the function returns, so it spans creation and also putting the old
    // file back.
    const database::ReplaceConfirmed confirmed(path);

    if (steps.closeWindows)
        steps.closeWindows();
    // The file is closed before it is copied and replaced, so a failure path from here on has to
    // decide about reopening it.
    database::CloseWorkDatabase();
    // MakeSafetyCopy() gets only the path, so this suffix must match the one it uses.
    const QString copy = path + QStringLiteral(".BAK");
    QString why;
    if (!database::MakeSafetyCopy(path, &why)) {
        MsgBox(QStringLiteral("Die Sicherheitskopie \"") + QDir::toNativeSeparators(copy)
                + QStringLiteral("\" kann nicht erstellt werden. Die Datenbank bleibt, wie sie "
                                 "ist.\n")
                + why,
            vbCritical);
        database::OpenWorkDatabase();
        return false;
    }

    // opens() runs only if creation reported success; a file that was created but cannot be opened
    // counts as failed too.
    const bool made
        = database::CreateNewDatabase(path, false, QString(), database::ProgramFolder(), false)
        && opens(path);
    if (!made) {
        const bool restored = putBack(path, copy);
        MsgBox(QStringLiteral("Die Datenbank konnte nicht neu erstellt werden.\n")
                + (restored ? QStringLiteral("Die bisherige Datenbank bleibt in Gebrauch.")
                            : QStringLiteral("Die bisherige Datenbank liegt unverändert in \"")
                            + QDir::toNativeSeparators(copy) + u'"'),
            vbCritical);
        WriteErrorLog(ErrorInfo {0, QStringLiteral("Re-creating the database failed"),
            QStringLiteral("RecreateWorkDatabase")});
        // After a failed restore there may be no usable file at path, so nothing is opened and the
        // message names the copy instead.
        if (restored)
            database::OpenWorkDatabase();
        return false;
    }
    if (steps.restartProgram)
        steps.restartProgram();
    else
        database::OpenWorkDatabase();
    return true;
}

} // namespace options
