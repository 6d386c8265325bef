#include "database/DatabaseMaintenance.h"

#include "common/AppContext.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "database/ProgramEnd.h"
#include "database/SchemaVersion.h"
#include "database/UpgradeHooks.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <filesystem>

namespace database {

using namespace interaction;

bool IsDatabaseFile(const dao::Database &db)
{
    return !db.IsServer() && !db.Name().isEmpty() && QFileInfo(db.Name()).isFile();
}

namespace {
bool hasLog(const QString &path)
{
    return QFileInfo::exists(path + QStringLiteral("-wal"))
        || QFileInfo::exists(path + QStringLiteral("-journal"));
}
} // namespace

bool FoldDatabaseLog(const QString &path)
{
    if (!hasLog(path))
        return true;
    try {
        dao::OpenDatabase(path, false, false)->Close();
    } catch (const dao::Error &e) {
        return e.number() == dao::errNotADatabase;
    }
    return !hasLog(path);
}

bool MakeSafetyCopy(const QString &path, QString *error)
{
    const QString target = path + QStringLiteral(".BAK");
    const QString partial = target + QStringLiteral(".part");
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        QFile::remove(partial);
        return false;
    };
    QFile::remove(partial);
    if (!FoldDatabaseLog(path))
        return fail(QStringLiteral("Die Datenbank ist in Benutzung."));
    QFile source(path);
    if (!source.copy(partial))
        return fail(source.errorString());
    // The older copy stays until the new one is complete; then only the newest is kept, so
    // interrupted upgrades do not pile up full-size copies.
    std::error_code renameError;
    std::filesystem::rename(partial.toStdString(), target.toStdString(), renameError);
    if (renameError)
        return fail(QString::fromLocal8Bit(renameError.message()));
    const QFileInfo info(target);
    const QStringList dated = info.dir().entryList(
        {info.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::NoSymLinks);
    for (const QString &name : dated)
        QFile::remove(info.dir().filePath(name));
    return true;
}

bool PrepareDatabaseUpgrade(std::unique_ptr<dao::Database> &db, bool alreadyPrepared,
    bool interactive, const QString &databaseVersion, bool &compactAfter)
{
    // A write-protected database cannot take the step: say so instead of failing in it.
    auto writable = [&] {
        if (db && db->Updatable())
            return true;
        MsgBox(LoadResText(524) + QStringLiteral("Tellaron") + LoadResText(525) + QLatin1Char('\n')
                + (db ? db->Name() : QString()),
            vbOKOnly);
        // A database opened for reading only (an import source) is left alone; the work
        // database cannot be used un-upgraded, so the program ends.
        if (interactive)
            EndProgram();
        return false;
    };
    if (alreadyPrepared)
        return writable();

    UpgradeQuestion question;
    question.databaseVersion = databaseVersion;
    question.programVersion = ProgramVersionText();
    question.optimiseFlag = compactAfter;
    question.isDatabaseFile = db && IsDatabaseFile(*db);
    const UpgradeHooks &hooks = upgradeHooks();
    const UpgradeAnswer answer
        = hooks.updateQuestion ? hooks.updateQuestion(question) : DefaultUpgradeAnswer(question);
    if (answer.answer == UpgradeAnswer::Cancel) {
        EndProgram();
    }
    if (answer.answer == UpgradeAnswer::Ignore)
        return false;

    if (answer.backup && question.isDatabaseFile) {
        ShowSplashStatus(QStringLiteral("Sicherheitskopie der Datenbankdatei wird erstellt..."));
        const QString path = db->Name();
        db->Close();
        QString error;
        if (MakeSafetyCopy(path, &error)) {
            compactAfter = answer.optimise;
        } else if (MsgBox(QStringLiteral("Es ist ein Fehler beim Erstellen der Sicherheitskopie "
                                         "aufgetreten. Soll der Upgrade abgebrochen werden bis "
                                         "der Fehler behoben ist?")
                           + QLatin1Char('\n') + error,
                       vbYesNo | vbCritical)
            == vbYes) {
            db = dao::OpenDatabase(path);
            EndProgram();
        }
        ShowSplashStatus(QStringLiteral("Datenbank für den Upgrade vorbereiten..."));
        db = dao::OpenDatabase(path);
    }
    ShowSplashStatus(LoadResText(526));
    return writable();
}

void DBAlterTextColumn(dao::Database &db, const QString &table, const QString &column, qint32 size)
{
    db.Execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER COLUMN [") + column
        + QStringLiteral("] TEXT(") + QString::number(size) + QStringLiteral(");"));
}

void CompactDatabase(
    std::unique_ptr<dao::Database> &db, const std::function<void()> &closeOtherWindows)
{
    if (db && db->IsServer()) {
        MsgBox(QStringLiteral("Das Optimieren ist nur für Datenbank-Dateien möglich; den "
                              "Datenbank-Server pflegt sein Verwalter."),
            vbInformation);
        return;
    }
    if (!db || !IsDatabaseFile(*db))
        return;
    const QString path = db->Name();
    if (!appContext().SplashLoaded)
        ShowStatus(100, 50, QStringLiteral("Prüfen auf Fehler in der Datenbank"));
    if (closeOtherWindows)
        closeOtherWindows();
    const bool updatable = db->Updatable();
    db->Close();
    const qint64 before = QFileInfo(path).size();
    ShowStatus(100, 50, QStringLiteral("Optimieren der Datenbank"));
    QString failure;
    try {
        // The compacted copy replaces the file only once it is complete.
        dao::CompactDatabase(path);
    } catch (const dao::Error &e) {
        failure = e.description();
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    db = dao::OpenDatabase(path, false, !updatable);
    ShowStatus(-1, -1, QString());
    if (!failure.isEmpty()) {
        MsgBox(QStringLiteral("Beim Verarbeiten der Datenbank ist der folgende Fehler "
                              "aufgetreten:")
                + QLatin1Char('\n') + failure,
            vbCritical);
        return;
    }
    const qint64 after = QFileInfo(path).size();
    if (qAbs(after - before) > 32000) {
        const QLocale german(QLocale::German, QLocale::Germany);
        if (after < before) {
            MsgBox(QStringLiteral("Die Datenbank ist nun um ") + german.toString(before - after)
                    + QStringLiteral(" Bytes kleiner !"),
                vbInformation);
        } else {
            MsgBox(QStringLiteral("Die Datenbank ist leider um ") + german.toString(after - before)
                    + QStringLiteral(" Bytes gewachsen !"),
                vbInformation);
        }
    }
}

} // namespace database
