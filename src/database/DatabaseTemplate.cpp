#include "database/DatabaseTemplate.h"
#include "platform/dao/Transaction.h"

#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/FileErrors.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/ZipPacking.h"
#include "database/DatabaseMaintenance.h"
#include "database/DatabaseOrigin.h"
#include "database/DatabaseVersion.h"
#include "database/ReplaceGuard.h"
#include "database/SchemaVersion.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Transaction.h"
#include "platform/interaction/Interaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>
#include <cerrno>
#include <filesystem>

namespace database {

namespace {

OdbcOpener &odbcOpener()
{
    static OdbcOpener opener;
    return opener;
}

QString joinPath(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name);
}

bool isUserTable(dao::TableDef &def)
{
    return (def.Attributes() & dao::dbSystemObject) == 0;
}

const QString kSource = QStringLiteral("CreateDatabaseFromTemplate");

// Failures go to the central error handler, which logs them and tells the user.
void reportError(const QString &what, const QString &detail, int number = 0)
{
    HandleError(ErrorInfo {number, what + QStringLiteral(" ") + detail, kSource}, true);
}

std::function<void()> &beforeReplaceHook()
{
    static std::function<void()> hook;
    return hook;
}

// Opens the template read-only and runs the version check on it; null (reported) when it
// cannot be opened.
std::unique_ptr<dao::Database> openTemplate(const QString &templatePath)
{
    std::unique_ptr<dao::Database> templ;
    QString detail;
    try {
        templ = dao::OpenDatabase(templatePath, false, true);
        CheckDatabaseVersion(templ, false);
    } catch (const dao::Error &e) {
        templ.reset();
        detail = e.description();
    }
    if (!templ || !templ->IsOpen()) {
        interaction::MsgBox(LoadResText(557) + templatePath + LoadResText(558));
        reportError(QStringLiteral("Fehler beim Öffnen der Initialisierungs-Datenbank"), detail);
        return nullptr;
    }
    return templ;
}

bool createFileTarget(
    const QString &templatePath, const QString &target, bool transferDB, const QString &description)
{
    if (!MayReplaceDatabaseFile(target))
        return false;
    // The template itself opens first, so a damaged template is told as such.
    if (auto templ = openTemplate(templatePath))
        templ->Close();
    else
        return false;

    // A database named in the settings may lie in a folder that is gone since; the user asked
    // for the database there, so the folder is made as well.
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder)) {
        reportError(QStringLiteral("Die Datenbank ") + target
                + QStringLiteral(" konnte nicht erstellt werden."),
            QStringLiteral("Der Ordner %1 kann nicht angelegt werden.")
                .arg(QDir::toNativeSeparators(folder)));
        return false;
    }

    // Build the new database beside the target; the target is replaced only when it is done.
    const QString fresh = target + QStringLiteral(".new");
    QFile::remove(fresh);
    dao::RemoveSideFiles(fresh);
    if (!QFile::copy(templatePath, fresh)) {
        const int cause = errno;
        QFile::remove(fresh);
        // A disk too small for the template is named as such: the user can make room.
        const qint64 needed = QFileInfo(templatePath).size();
        const QStorageInfo disk(folder);
        const bool full
            = IsNoRoomError(cause) || (disk.isValid() && disk.bytesAvailable() < needed);
        const QLocale german(QLocale::German);
        reportError(QStringLiteral("Die Datenbank ") + target
                + QStringLiteral(" konnte nicht erstellt werden."),
            !full
                ? QStringLiteral("Die Vorlage kann nicht nach %1 kopiert werden.").arg(fresh)
                : QStringLiteral("Auf dem Datenträger ist nicht genug Platz für die Vorlage (%1).")
                        .arg(german.formattedDataSize(needed))
                    + (disk.isValid() && disk.bytesAvailable() < needed
                            ? QStringLiteral(" Frei sind nur %1.")
                                  .arg(german.formattedDataSize(disk.bytesAvailable()))
                            : QString()),
            full ? dao::errDiskFull : 0);
        return false;
    }
    QFile(fresh).setPermissions(QFile(fresh).permissions() | QFileDevice::WriteOwner);
    try {
        auto db = dao::OpenDatabase(fresh, false, false);
        ShowStatus(100, 99, LoadResText(565));
        WriteDatabaseOrigin(*db, transferDB, description);
        WriteCreationRow(*db);
        db->Close();
    } catch (const dao::Error &e) {
        QFile::remove(fresh);
        dao::RemoveSideFiles(fresh);
        reportError(QStringLiteral("Die Datenbank ") + target
                + QStringLiteral(" konnte nicht erstellt werden."),
            e.description(), e.number());
        return false;
    }
    // The old file must stay whole until the new one replaces it in one step: its log is folded
    // into it first, never simply deleted.
    if (!FoldDatabaseLog(target)) {
        QFile::remove(fresh);
        reportError(QStringLiteral("Die Datenbank ") + target
                + QStringLiteral(" konnte nicht erstellt werden."),
            QStringLiteral("Die vorhandene Datei ist in Benutzung oder schreibgeschützt."));
        return false;
    }
    std::error_code ec;
    dao::RemoveSideFiles(target);
    if (beforeReplaceHook())
        beforeReplaceHook()();
    std::filesystem::rename(fresh.toStdString(), target.toStdString(), ec);
    if (ec) {
        QFile::remove(fresh);
        reportError(QStringLiteral("Die Datenbank ") + target
                + QStringLiteral(" konnte nicht erstellt werden."),
            QString::fromStdString(ec.message()));
        return false;
    }
    return true;
}

// Refused, with who is connected, while other programs use the database: setting it up anew
// would pull the tables from under them.
bool aloneOnServer(dao::Database &db, const QString &dataSource)
{
    QStringList names = db.OtherSessions();
    if (names.isEmpty())
        return true;
    const qsizetype count = names.size();
    names.removeDuplicates();
    names.sort(Qt::CaseInsensitive);
    const QString connections = count == 1 ? QStringLiteral("einer anderen Verbindung")
                                           : QStringLiteral("%1 anderen Verbindungen").arg(count);
    interaction::MsgBox(QStringLiteral("Die Datenbank „%1“ wird gerade von %2 benutzt "
                                       "(Anmeldename: %3). Sie kann erst neu eingerichtet werden, "
                                       "wenn alle anderen Tellaron-Programme auf ihr beendet sind.")
                            .arg(dataSource, connections, names.join(QStringLiteral(", "))),
        interaction::vbExclamation);
    return false;
}

// The rows the template holds (the lexicon levels) belong to a new database on a server as they
// do to a copied file.
void copyTemplateRows(dao::Database &templ, dao::Database &target)
{
    dao::Transaction transaction(target);
    for (dao::TableDef &t : templ.TableDefs()) {
        if (!isUserTable(t) || t.RecordCount() == 0)
            continue;
        auto from = templ.OpenRecordset(t.Name(), dao::dbOpenSnapshot);
        auto to = target.OpenRecordset(t.Name(), dao::dbOpenDynaset, dao::dbAppendOnly);
        for (; !from->EOF(); from->MoveNext()) {
            to->AddNew();
            for (int i = 0; i < from->Fields().Count(); ++i)
                to->Fields(from->Fields(i).Name()).setValue(from->Fields(i).Value());
            to->Update();
        }
    }
    transaction.Commit();
}

// The ODBC road: the template's tables are created anew in the data source.
bool createOdbcTarget(const QString &templatePath, const QString &dataSource,
    const QString &connect, bool transferDB, const QString &description)
{
    std::unique_ptr<dao::Database> templ = openTemplate(templatePath);
    if (!templ)
        return false;
    std::unique_ptr<dao::Database> target;
    try {
        target = OpenOdbcDataSource(dataSource, connect);
    } catch (const dao::Error &e) {
        reportError(QStringLiteral("Die Datenquelle ") + dataSource
                + QStringLiteral(" kann nicht geöffnet werden."),
            e.description(), e.number());
        return false;
    }
    try {
        if (!MayReplaceDatabase(*target, dataSource) || !aloneOnServer(*target, dataSource))
            return false;
        // Tables of the template that the source holds already are replaced only on Yes.
        dao::TableDefs templateTables = templ->TableDefs();
        dao::TableDefs targetTables = target->TableDefs();
        QStringList present;
        for (dao::TableDef &t : templateTables) {
            if (isUserTable(t) && targetTables.find(t.Name()))
                present << t.Name();
        }
        if (!present.isEmpty()) {
            const int answer = interaction::MsgBox(LoadResText(561) + QStringLiteral("Tellaron")
                    + LoadResText(562) + QLatin1Char('\n') + LoadResText(563),
                interaction::vbYesNoCancel | interaction::vbDefaultButton3);
            if (answer == interaction::vbCancel)
                return false;
            if (answer == interaction::vbNo) {
                // The data stay; the schema is still brought up to date.
                CheckDatabaseVersion(target, false);
                return true;
            }
        }
        CopyTemplateTables(*templ, *target);
        copyTemplateRows(*templ, *target);
        ShowStatus(100, 99, LoadResText(565));
        WriteDatabaseOrigin(*target, transferDB, description);
        WriteCreationRow(*target);
        target->Close();
        templ->Close();
    } catch (const dao::Error &e) {
        reportError(QStringLiteral("Die Datenbank ") + dataSource
                + QStringLiteral(" konnte nicht erstellt werden."),
            e.description(), e.number());
        return false;
    }
    return true;
}

} // namespace

void SetBeforeReplaceHook(std::function<void()> hook)
{
    beforeReplaceHook() = std::move(hook);
}

void SetOdbcOpener(OdbcOpener opener)
{
    odbcOpener() = std::move(opener);
}

std::unique_ptr<dao::Database> OpenOdbcDataSource(const QString &dataSource, const QString &connect)
{
    if (!odbcOpener()) {
        throw dao::Error(dao::errOdbcFailed,
            QStringLiteral("ODBC-Datenquellen werden von dieser Programmversion nicht "
                           "unterstützt."));
    }
    return odbcOpener()(dataSource, connect);
}

bool CreateDatabaseFromTemplate(QString &databasePath, bool isODBC, const QString &connect,
    bool transferDB, const QString &description)
{
    return CreateDatabaseFromTemplate(databasePath, isODBC, connect, transferDB, description,
        QCoreApplication::applicationDirPath());
}

bool CreateDatabaseFromTemplate(QString &databasePath, bool isODBC, const QString &connect,
    bool transferDB, const QString &description, const QString &programFolder)
{
    const QString tempFolder = appContext().TempFolder;
    ShowStatus(100, 0, LoadResText(559) + QStringLiteral("Tellaron") + LoadResText(560));
    interaction::DoEvents();
    bool templateOnly = transferDB;
    if (PrepareInitFiles(templateOnly, programFolder)) {
        ShowStatus(-1, -1, QString());
        return false;
    }
    ShowStatus(100, 0, LoadResText(556));
    const QString templatePath = joinPath(tempFolder, QString::fromLatin1(kInitTemplate));
    const bool ok = isODBC
        ? createOdbcTarget(templatePath, databasePath, connect, transferDB, description)
        : createFileTarget(templatePath, databasePath, transferDB, description);
    ShowStatus(-1, -1, QString());
    QFile::remove(templatePath);
    dao::RemoveSideFiles(templatePath);
    if (transferDB)
        QFile::remove(joinPath(tempFolder, QString::fromLatin1(kInitAlx)));
    return ok;
}

void CopyTemplateTables(dao::Database &templ, dao::Database &target)
{
    dao::TableDefs templateTables = templ.TableDefs();
    const int n = templateTables.Count();
    ShowStatus(n, 0, LoadResText(564));
    int i = 0;
    for (dao::TableDef &t : templateTables) {
        ShowStatus(n, i++, QString());
        try {
            dao::TableDefs targetTables = target.TableDefs();
            if (targetTables.find(t.Name()))
                targetTables.Delete(t.Name());
        } catch (const dao::Error &) {
            // A table that cannot be dropped makes the append below fail, which is reported.
        }
        if (!isUserTable(t))
            continue;
        // Yes/No fields that an index uses become 16-bit integers.
        QStringList indexed;
        for (dao::Index &ix : t.Indexes()) {
            for (const dao::Field &f : ix.Fields())
                indexed << f.Name();
        }
        dao::TableDef def = target.CreateTableDef(t.Name().toUpper());
        for (const dao::Field &f : t.Fields()) {
            const bool asInteger
                = f.Type() == dao::dbBoolean && indexed.contains(f.Name(), Qt::CaseInsensitive);
            dao::Field nf = asInteger ? def.CreateField(f.Name(), dao::dbInteger, 2)
                                      : def.CreateField(f.Name(), f.Type(), f.Size());
            nf.setAllowZeroLength(f.AllowZeroLength());
            nf.setAttributes(f.Attributes());
            nf.setDefaultValue(f.DefaultValue());
            nf.setRequired(f.Required());
            def.Fields().Append(nf);
        }
        for (dao::Index &ix : t.Indexes()) {
            dao::Index ni = def.CreateIndex(ix.Name());
            for (const dao::Field &f : ix.Fields())
                ni.Fields().Append(ni.CreateField(f.Name()));
            ni.setPrimary(ix.Primary());
            ni.setUnique(ix.Unique());
            def.Indexes().Append(ni);
        }
        dao::TableDefs targetTables = target.TableDefs();
        targetTables.Append(def);
    }
}

void WriteCreationRow(dao::Database &db)
{
    dao::Transaction transaction(db);
    db.Execute(QStringLiteral("DELETE FROM T_VERSION"), dao::dbFailOnError);
    AppendVersionRow(db, ProgramVersionText(), QStringLiteral("DB Created"));
    transaction.Commit();
}

} // namespace database
