#include "exchange/ExchangeExport.h"

#include "common/AppContext.h"
#include "common/FileErrors.h"
#include "common/IdLists.h"
#include "common/PrivateFolder.h"
#include "database/DataFolder.h"
#include "database/DatabaseTemplate.h"
#include "database/DatabaseVersion.h"
#include "exchange/DatabaseImportSource.h"
#include "exchange/clsZIP.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>

namespace exchange {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString ExchangeArchiveFor(const QString &fileName)
{
    const QFileInfo chosen(fileName);
    const QString base
        = chosen.completeBaseName().isEmpty() ? chosen.fileName() : chosen.completeBaseName();
    const QString wanted = base + QStringLiteral(".zip");
    const QDir folder = chosen.absoluteDir();
    for (const QString &name : folder.entryList(QDir::Files))
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    return folder.filePath(wanted);
}

bool IsAppendableArchive(const QString &archive, QString &why)
{
    clsZIP zip;
    const qint32 count = zip.LoadZIPFile(archive);
    if (count < 0) {
        why = zip.LastResult();
        return false;
    }
    if (zip.ZIPFileTotal() != 1 || !IsDatabaseEntryName(zip.ZIPFilename(1))) {
        why = QStringLiteral("Das Archiv %1 enthält nicht genau eine Datenbank.")
                  .arg(shown(archive));
        return false;
    }
    return true;
}

ExchangeExport::ExchangeExport(const ExchangeExportRequest &request)
    : m_request(request)
{
}

ExchangeExport::~ExchangeExport()
{
    if (m_target && m_target->IsOpen()) {
        try {
            m_target->Close();
        } catch (const std::exception &) {
            // The database lies in the private folder that goes next.
        }
    }
}

bool ExchangeExport::fail(const QString &text)
{
    if (m_error.isEmpty())
        m_error = text;
    return false;
}

bool ExchangeExport::Prepare()
{
    m_archive = ExchangeArchiveFor(m_request.FileName);
    const QFileInfo chosen(m_request.FileName);
    const QString base
        = chosen.completeBaseName().isEmpty() ? chosen.fileName() : chosen.completeBaseName();
    if (base.isEmpty())
        return fail(QStringLiteral("Es wurde keine Exportdatei angegeben."));
    // The target is checked before a single recipe is transferred: the archive is packed in a
    // private folder beside it, which also tells a later run that this one is still going.
    const QString targetFolder = QFileInfo(m_archive).absolutePath();
    if (!QFileInfo(targetFolder).isDir())
        return fail(QStringLiteral("Der Ordner „%1“ existiert nicht. Es wurde nichts exportiert.")
                        .arg(shown(targetFolder)));
    RemoveEndedPrivateFolders(targetFolder, QStringLiteral(".EXPORT-"));
    // libzip's temporary archive of a killed run of an earlier program version.
    RemoveStaleFiles(targetFolder, QFileInfo(m_archive).fileName() + QStringLiteral(".??????"));
    m_packing = std::make_unique<PrivateFolder>(targetFolder, QStringLiteral(".EXPORT-"));
    if (!m_packing->isValid())
        return fail(QStringLiteral("In den Ordner „%1“ kann nicht geschrieben werden: %2 Es "
                                   "wurde nichts exportiert.")
                        .arg(shown(targetFolder), m_packing->errorString()));
    if (m_request.ResultList.isEmpty()) {
        m_recipeIds = SafeIdList(m_request.RecipeIds);
        if (m_recipeIds.isEmpty() && !m_request.RecipeIds.trimmed().isEmpty())
            return fail(QStringLiteral("Ungültige Rezeptnummern: ") + m_request.RecipeIds);
    }
    if (!m_request.MenuIds.trimmed().isEmpty()) {
        m_menuIds = SafeIdList(m_request.MenuIds);
        if (m_menuIds.isEmpty())
            return fail(QStringLiteral("Ungültige Menünummern: ") + m_request.MenuIds);
    }

    const QString tempBase
        = appContext().TempFolder.isEmpty() ? QDir::tempPath() : appContext().TempFolder;
    m_folder
        = std::make_unique<QTemporaryDir>(QDir(tempBase).filePath(QStringLiteral("export-XXXXXX")));
    if (!m_folder->isValid())
        return fail(QStringLiteral("Im temporären Ordner „%1“ kann kein Arbeitsordner angelegt "
                                   "werden: %2")
                        .arg(shown(tempBase), m_folder->errorString()));
    m_dbPath = m_folder->filePath(base + QStringLiteral(".db"));

    const bool appending = m_request.Append && QFileInfo(m_archive).isFile();
    if (appending) {
        // Only an archive that holds the one database can take the new records; anything
        // else would be lost when the archive is written anew.
        QString why;
        if (!IsAppendableArchive(m_archive, why))
            return fail(why
                + QStringLiteral(" Es wurde nichts angehängt, das Archiv bleibt unverändert. "
                                 "Bitte einen anderen Namen wählen oder das Archiv ersetzen."));
        clsZIP zip;
        zip.LoadZIPFile(m_archive);
        zip.ZIPSelect(1, 1);
        if (zip.Expand(m_folder->path(), false) != 0)
            return fail(zip.LastResult());
        const QString unpacked = m_folder->filePath(zip.ZIPFilename(1));
        if (ReadDatabaseFileKind(unpacked) != DatabaseFileKind::Sqlite)
            return fail(QStringLiteral("Die Datenbank im Archiv %1 kann in dieser Version nicht "
                                       "gelesen werden. Das Archiv bleibt unverändert.")
                            .arg(shown(m_archive)));
        if (unpacked != m_dbPath && !QFile::rename(unpacked, m_dbPath))
            return fail(QStringLiteral("Die Datenbank kann nicht umbenannt werden."));
    } else {
        const QString programFolder = m_request.ProgramFolder.isEmpty() ? database::ProgramFolder()
                                                                        : m_request.ProgramFolder;
        const bool made = database::CreateDatabaseFromTemplate(
            m_dbPath, false, QString(), true, m_request.Description, programFolder);
        if (!made)
            return fail(QStringLiteral("Die Austauschdatenbank konnte im temporären Ordner „%1“ "
                                       "nicht angelegt werden.%2")
                            .arg(shown(tempBase),
                                DiskIsFull(tempBase) ? QStringLiteral(" Der Datenträger ist voll.")
                                                     : QString()));
    }
    try {
        m_target = dao::OpenDatabase(m_dbPath, true);
        if (appending && (!database::CheckDatabaseVersion(m_target, false) || !m_target))
            return fail(QStringLiteral("Die Datenbank im Archiv %1 hat keine Versionsangaben. "
                                       "Das Archiv bleibt unverändert.")
                            .arg(shown(m_archive)));
    } catch (const std::exception &e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
    return true;
}

std::unique_ptr<dao::Recordset> ExchangeExport::OpenRecipes(dao::Database &work)
{
    if (!m_request.ResultList.isEmpty())
        return nullptr;
    // The chosen ids go into an id set of the connection: a hundred thousand of them make no
    // statement text, and the engine reads only the ids, forward.
    QList<qint32> ids;
    ParseIdList(m_recipeIds, ids);
    work.FillIdSet(QStringLiteral("ExportRecipes"), ids);
    return work.OpenRecordset(QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE ID IN (SELECT ID "
                                             "FROM ExportRecipes)"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
}

TransferParameters ExchangeExport::Parameters() const
{
    TransferParameters p;
    p.DupeModus = -1; // the call comes from the export
    p.FlagMenuMode = !m_menuIds.isEmpty();
    p.MenuList = m_menuIds;
    p.QuellenFlag = m_request.Source;
    p.WPMode = m_request.WeeklyPlans;
    p.FlagGuestData = m_request.Guests;
    // The packing is this class's: its failure must reach the user, and the transfer's
    // closing message waits until the archive is complete.
    p.ZIPFlag = false;
    p.DeferEndMessage = true;
    return p;
}

bool ExchangeExport::Finish(const TransferResult &transfer)
{
    if (m_target && m_target->IsOpen())
        m_target->Close();
    m_target.reset();
    if (!transfer.Error.isEmpty() || transfer.Cancelled || transfer.NothingToTransfer)
        return false; // the engine has said why; the former archive stays
    if (!m_error.isEmpty() || m_dbPath.isEmpty() || !m_packing)
        return false;
    const QString notWritten
        = QStringLiteral("Das Archiv „%1“ konnte nicht geschrieben werden: ").arg(shown(m_archive));
    const QString kept = QFileInfo::exists(m_archive)
        ? QStringLiteral(" Das bisherige Archiv ist unverändert.")
        : QString();
    // The archive is packed and checked in the private folder; the former one is replaced only
    // by a complete one, in a single rename.
    const QString packed = m_packing->filePath(QFileInfo(m_archive).fileName());
    {
        clsZIP zip;
        // The fastest level: the database of a hundred thousand recipes packs in less than half
        // the time of the strongest level, into an archive a tenth larger.
        zip.SetCompressionLevel(1);
        if (!zip.NewZIPFile(packed) || !zip.AddFile(m_dbPath))
            return fail(notWritten + zip.LastResult() + kept);
        if (zip.Add(false) != 0)
            return fail(notWritten + zip.LastResult().section(QStringLiteral(": "), 1) + kept);
    }
    clsZIP check;
    if (check.LoadZIPFile(packed) != 1 || check.CheckEntry(1) != 0)
        return fail(notWritten + QStringLiteral("Das gepackte Archiv ist fehlerhaft. ")
            + check.LastResult() + kept);
    if (std::rename(QFile::encodeName(packed).constData(), QFile::encodeName(m_archive).constData())
        != 0)
        return fail(notWritten + SystemErrorText(errno) + kept);
    return true;
}

QString ExchangeExport::ClosingMessage(const TransferResult &transfer, bool written) const
{
    if (written)
        return transfer.EndMessage
            + QStringLiteral("\n\nDas Archiv „%1“ ist vollständig geschrieben.")
                  .arg(shown(m_archive));
    // A transfer that failed or was cancelled says so itself; a failed packing is the error.
    if (!transfer.Error.isEmpty() || transfer.Cancelled || transfer.ReviewDeclined)
        return transfer.EndMessage;
    return QString();
}

ExchangeExportResult RunExchangeExport(
    dao::Database &work, const ExchangeExportRequest &request, TransferView *view)
{
    ExchangeExportResult out;
    ExchangeExport job(request);
    if (job.Prepare()) {
        try {
            auto rows = job.OpenRecipes(work);
            TransferRun run(work, job.Target(), view);
            run.OrgSet = rows.get();
            run.OrgList = job.ResultList();
            run.UseOrgList = !run.OrgList.isEmpty();
            out.Transfer = run.Start(job.Parameters());
        } catch (const std::exception &e) {
            out.Error = QString::fromLocal8Bit(e.what());
            return out;
        }
        out.Written = job.Finish(out.Transfer);
        const QString closing = job.ClosingMessage(out.Transfer, out.Written);
        if (!closing.isEmpty())
            interaction::MsgBox(closing,
                out.Transfer.Error.isEmpty() ? interaction::vbInformation
                                             : interaction::vbCritical);
    }
    out.Error = job.Error();
    return out;
}

} // namespace exchange
