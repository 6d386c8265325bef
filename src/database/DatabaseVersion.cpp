#include "database/DatabaseVersion.h"

#include "common/ResText.h"
#include "database/DatabaseMaintenance.h"
#include "database/ProgramEnd.h"
#include "database/SchemaVersion.h"
#include "database/UpgradeHooks.h"
#include "database/UpgradeSteps.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Transaction.h"
#include "platform/interaction/Interaction.h"

#include "platform/clock/Clock.h"
#include <QDateTime>
#include <QFileInfo>

namespace database {

using namespace interaction;

namespace {

void reportFailedStep(const std::exception &error)
{
    ReportUpgradeError(error);
    MsgBox(
        LoadResText(527) + LoadResText(528) + QLatin1Char('\n') + LoadResText(529), vbInformation);
}

// Runs the step (or only records the version when step is null) together with
// its version row in one transaction. False when it failed; nothing of it is
// then kept.
bool applyStep(
    dao::Database &db, const UpgradeStep *step, const QString &version, const QString &before)
{
    try {
        dao::Transaction transaction(db);
        if (step) {
            UpgradeStepContext ctx {db, before};
            step->body(ctx);
        }
        AppendVersionRow(db, version, QStringLiteral("Migration from ") + before);
        transaction.Commit();
        return true;
    } catch (const std::exception &e) {
        reportFailedStep(e);
        return false;
    }
}

// False when the database could not be opened again for reading only; it is then closed.
bool reopenReadOnly(std::unique_ptr<dao::Database> &db)
{
    if (!db->Updatable() || !IsDatabaseFile(*db))
        return true;
    const QString path = db->Name();
    db->Close();
    try {
        db = dao::OpenDatabase(path, false, true);
    } catch (const dao::Error &) {
        db.reset();
        return false;
    }
    return true;
}

} // namespace

void AppendVersionRow(dao::Database &db, const QString &version, const QString &description)
{
    const VersionParts p = SplitVersionText(version);
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT * FROM T_VERSION"), dao::dbOpenDynaset, dao::dbAppendOnly);
    rs->AddNew();
    rs->Fields(QStringLiteral("Major")).setValue(p.major);
    rs->Fields(QStringLiteral("Minor")).setValue(p.minor);
    rs->Fields(QStringLiteral("Build")).setValue(p.build);
    rs->Fields(QStringLiteral("Date")).setValue(Clock::Now());
    rs->Fields(QStringLiteral("Desc")).setValue(description);
    rs->Update();
}

QString ReadDatabaseVersion(dao::Database &db)
{
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT * FROM T_VERSION ORDER BY Major DESC,Minor DESC,Build DESC"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    QString version = QString::fromLatin1(kUnknownDatabaseVersion);
    if (!rs->EOF()) {
        const QVariant major = rs->Fields(QStringLiteral("Major")).Value();
        const QVariant minor = rs->Fields(QStringLiteral("Minor")).Value();
        const QVariant build = rs->Fields(QStringLiteral("Build")).Value();
        bool ok1 = false, ok2 = false, ok3 = false;
        const int a = major.toInt(&ok1), b = minor.toInt(&ok2), c = build.toInt(&ok3);
        if (ok1 && ok2 && ok3)
            version = FormatVersionText(a, b, c);
    }
    return version;
}

bool CheckDatabaseVersion(std::unique_ptr<dao::Database> &db, bool interactive)
{
    if (!db || !db->IsOpen())
        return false;
    ShowSplashStatus(LoadResText(500));
    const bool isFile = IsDatabaseFile(*db);
    const QString path = db->Name();
    const qint64 sizeBefore = isFile ? QFileInfo(path).size() : 0;
    const QString program = ProgramVersionText();

    QString version;
    try {
        version = ReadDatabaseVersion(*db);
    } catch (const std::exception &) {
        MsgBox(LoadResText(501) + applicationTitle() + LoadResText(502), vbCritical | vbOKOnly);
        return false;
    }

    bool compactAfter = false;
    bool applied = false;
    if (version > program) {
        MsgBox(LoadResText(507) + program + LoadResText(508) + version + LoadResText(509),
            vbCritical | vbOKOnly);
        // An older program must not write into a newer schema.
        return reopenReadOnly(db);
    }

    if (version < program) {
        bool confirmed = !interactive;
        const std::vector<UpgradeStep> &steps = UpgradeSteps();
        for (;;) {
            const QString before = version;
            const UpgradeStep *step = nullptr;
            QString target;
            if (version < QLatin1String(kOldestUpgradableVersion)) {
                if (MsgBox(LoadResText(510) + version + LoadResText(511)
                            + QStringLiteral("Tellaron") + LoadResText(512) + QLatin1Char('\n')
                            + LoadResText(513),
                        vbYesNo)
                    == vbNo) {
                    // Only the work database cannot be used as it is; a database opened for
                    // an import is just left alone.
                    if (interactive)
                        EndProgram();
                    break;
                }
                step = &steps.front();
            } else {
                // A step above the program's own version would stamp the database newer than
                // the program that must go on opening it.
                for (const UpgradeStep &s : steps) {
                    if (QLatin1String(s.version) > version && QLatin1String(s.version) <= program) {
                        step = &s;
                        break;
                    }
                }
            }
            if (step) {
                target = QString::fromLatin1(step->version);
            } else if (version < program && db->Updatable()) {
                // A newer build of the same major and minor version is recorded
                // silently.
                target = program;
            } else {
                break;
            }
            if (step || version.left(7) != program.left(7)) {
                confirmed
                    = PrepareDatabaseUpgrade(db, confirmed, interactive, version, compactAfter);
                if (!confirmed)
                    break;
            }
            if (!applyStep(*db, step, target, before))
                break;
            version = target;
            applied = true;
        }
    }

    if (isFile && db && db->IsOpen()) {
        if (compactAfter)
            CompactDatabase(db);
        if (!compactAfter && applied) {
            // The file's length counts once the write-ahead log is folded back into it.
            const bool updatable = db->Updatable();
            db->Close();
            db = dao::OpenDatabase(path, false, !updatable);
        }
        if (!compactAfter && QFileInfo(path).size() > sizeBefore + 32767) {
            MsgBox(QStringLiteral("Durch die Anpassung der Datenbank ist die Grösse gewachsen. Es "
                                  "wird empfohlen, die Datenbankoptimierung im "
                                  "Einstellungs-Dialog laufen zu lassen"),
                vbInformation);
        }
    }
    return true;
}

} // namespace database
