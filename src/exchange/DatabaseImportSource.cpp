#include "exchange/DatabaseImportSource.h"

#include "categories/clBook.h"
#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/ResText.h"
#include "database/DatabaseVersion.h"
#include "database/SchemaVersion.h"
#include "exchange/clsZIP.h"
#include "platform/dao/AccessFile.h"
#include "platform/dao/Dao.h"
#include "recipes/RecordValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

namespace exchange {

namespace {

// A step of the analysis whose failure only leaves its value open: logged, and on.
template<typename F> void loggingErrors(const char *what, F &&step)
{
    try {
        step();
    } catch (const dao::Error &e) {
        WriteErrorLog({e.number(), e.description(), QStringLiteral("FrmDBImport.") + what});
    } catch (const std::exception &e) {
        WriteErrorLog({0, QString::fromLocal8Bit(e.what()), QStringLiteral("FrmDBImport.") + what});
    }
}

qint32 countOf(dao::Database &db, const QString &sql)
{
    auto rs = db.OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
    return rs->EOF() ? 0 : recipes::IntOf(rs->Fields(0).Value());
}

QString dateTimeText(const QVariant &value)
{
    const QDateTime when = value.toDateTime();
    return when.isValid() ? QLocale().toString(when, QLocale::ShortFormat) : value.toString();
}

} // namespace

DatabaseFileKind ReadDatabaseFileKind(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DatabaseFileKind::Other;
    const QByteArray head = file.read(32);
    if (head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return DatabaseFileKind::Sqlite;
    // Jet 3/4 and ACE files name their engine at byte 4.
    const QByteArray engine = head.mid(4, 15);
    if (engine == QByteArrayLiteral("Standard Jet DB")
        || engine == QByteArrayLiteral("Standard ACE DB"))
        return DatabaseFileKind::Access;
    return DatabaseFileKind::Other;
}

bool IsDatabaseEntryName(const QString &name)
{
    return name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive);
}

QString ImportFailureText(const QString &reason)
{
    return LoadResText(3434) + QStringLiteral("Tellaron") + LoadResText(3435)
        + QStringLiteral("\n\n") + reason;
}

ImportSource::ImportSource() = default;

ImportSource::~ImportSource()
{
    Discard();
}

QString ImportSource::FolderPath() const
{
    return m_folder ? m_folder->path() : QString();
}

void ImportSource::Discard()
{
    if (m_db) {
        try {
            if (m_db->IsOpen())
                m_db->Close();
        } catch (const std::exception &) {
            // Closing a copy that is removed next cannot lose anything.
        }
        m_db.reset();
    }
    m_folder.reset(); // removes the copy with its folder
    m_copy.clear();
    m_fromArchive = false;
    m_foreign = false;
}

ImportSource::Outcome ImportSource::fail(const QString &reason)
{
    m_reason = reason;
    Discard();
    return Outcome::NotOpened;
}

ImportSource::Outcome ImportSource::Open(const QString &chosenFile, bool foreign)
{
    Discard();
    m_reason.clear();
    const QString base
        = appContext().TempFolder.isEmpty() ? QDir::tempPath() : appContext().TempFolder;
    m_folder
        = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("import-XXXXXX")));
    if (!m_folder->isValid())
        return fail(QStringLiteral("Der temporäre Ordner kann nicht angelegt werden: ")
            + m_folder->errorString());

    QString copy;
    if (chosenFile.right(4).toUpper() == QLatin1String(".ZIP")) {
        clsZIP archive;
        const qint32 count = archive.LoadZIPFile(chosenFile);
        if (count < 0)
            return fail(archive.LastResult());
        qint32 found = 0;
        for (qint32 i = 1; i <= count && found == 0; ++i)
            if (IsDatabaseEntryName(archive.ZIPFilename(i)))
                found = i;
        if (found == 0) {
            Discard();
            return Outcome::NoDatabaseInArchive;
        }
        for (qint32 i = 1; i <= count; ++i)
            archive.ZIPSelect(i, i == found ? 1 : 0);
        if (archive.Expand(m_folder->path(), false) != 0)
            return fail(archive.LastResult());
        copy = QDir(m_folder->path()).filePath(archive.ZIPFilename(found));
        m_fromArchive = true;
    } else {
        copy = QDir(m_folder->path()).filePath(QFileInfo(chosenFile).fileName());
        QFile from(chosenFile);
        if (!from.copy(copy))
            return fail(from.errorString());
        // A database still open elsewhere, or left after a crash, keeps its latest changes in
        // the write-ahead log beside it: without it the copy would lack them unnoticed.
        const QString wal = chosenFile + QStringLiteral("-wal");
        if (QFileInfo(wal).size() > 0) {
            QFile log(wal);
            if (!log.copy(copy + QStringLiteral("-wal")))
                return fail(log.errorString());
            QFile::setPermissions(
                copy + QStringLiteral("-wal"), QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    // The copy is ours to change, whatever rights the chosen file had.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    m_copy = copy;

    switch (ReadDatabaseFileKind(copy)) {
    case DatabaseFileKind::Sqlite:
        break;
    case DatabaseFileKind::Access: {
        // Without a Jet engine the tables are read into a SQLite database beside the copy.
        const QString converted = copy + QStringLiteral(".sqlite");
        const QString reason = dao::CopyAccessTables(copy, converted,
            foreign ? QStringList {QStringLiteral("LISTE"), QStringLiteral("DETAILS"),
                QStringLiteral("CATEGORY"), QStringLiteral("UNIT")}
                    : QStringList());
        if (!reason.isEmpty())
            return fail(reason);
        QFile::remove(copy);
        copy = converted;
        m_copy = copy;
        break;
    }
    case DatabaseFileKind::Other:
        return fail(QStringLiteral("Die Datei ist keine Datenbank."));
    }
    try {
        m_db = dao::OpenDatabase(copy, true);
    } catch (const dao::Error &e) {
        return fail(e.description());
    }
    m_foreign = foreign;
    if (foreign) {
        // A CalcMenu database has its recipes in LISTE.
        try {
            countOf(*m_db, QStringLiteral("SELECT COUNT(*) FROM LISTE WHERE TYPE=2300"));
            countOf(*m_db, QStringLiteral("SELECT COUNT(*) FROM DETAILS"));
        } catch (const dao::Error &) {
            return fail(QStringLiteral("Die Datei ist keine CalcMenu-Datenbank."));
        }
        return Outcome::Ready;
    }

    // An exchange database names its origin; a work database at least has its version rows.
    bool known = false;
    try {
        auto rs = m_db->OpenRecordset(
            QStringLiteral("SELECT * FROM T_LICENSE"), dao::dbOpenForwardOnly, dao::dbReadOnly);
        known = !rs->EOF();
    } catch (const dao::Error &) {
    }
    if (!known) {
        try {
            auto rs = m_db->OpenRecordset(
                QStringLiteral("SELECT * FROM T_VERSION"), dao::dbOpenForwardOnly, dao::dbReadOnly);
            known = !rs->EOF();
        } catch (const dao::Error &) {
        }
    }
    if (!known)
        return fail(LoadResText(3430));
    return Outcome::Ready;
}

ImportSourceInfo ImportSource::Analyse()
{
    ImportSourceInfo info;
    if (!m_db)
        return info;
    dao::Database &db = *m_db;
    if (m_foreign) {
        info.BookCount = 0;
        loggingErrors("RecipeCount", [&] {
            info.RecipeCount
                = countOf(db, QStringLiteral("SELECT COUNT(*) FROM LISTE WHERE TYPE=2300"));
        });
        return info;
    }
    loggingErrors("Origin", [&] {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT Exporter, Created, Description FROM T_LICENSE"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (rs->EOF())
            return;
        info.HasOrigin = true;
        info.Creator = rs->Fields(0).Value().toString();
        info.Created = dateTimeText(rs->Fields(1).Value());
        info.Comment = rs->Fields(2).Value().toString();
    });
    loggingErrors("BookCount", [&] {
        clBook books;
        books.SetDB(db);
        info.BookCount = books.Count();
    });
    loggingErrors("RecipeCount",
        [&] { info.RecipeCount = countOf(db, QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")); });
    loggingErrors("MenuCount",
        [&] { info.MenuCount = countOf(db, QStringLiteral("SELECT COUNT(*) FROM T_MENU_KOPF")); });
    if (info.MenuCount > 0) {
        // A weekly-plan import only when every menu is a plan: a mixed source imports menus.
        loggingErrors("WeeklyPlan", [&] {
            if (countOf(db,
                    QStringLiteral("SELECT COUNT(*) FROM T_MENU_KOPF WHERE MenuTree <> -3 "
                                   "OR MenuTree IS NULL"))
                != 0)
                return;
            auto rs = db.OpenRecordset(
                QStringLiteral("SELECT MenuDatum FROM T_MENU_KOPF ORDER BY MenuDatum, MenuID"),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            if (rs->EOF())
                return;
            info.WeeklyPlan = true;
            info.PlanDate = rs->Fields(0).Value().toDateTime().date();
        });
    }
    return info;
}

bool ImportSource::Upgrade()
{
    if (!m_db)
        return false;
    if (m_foreign) // read as it is, never brought to the program's schema
        return true;
    try {
        if (!database::CheckDatabaseVersion(m_db, false) || !m_db) {
            m_reason = QStringLiteral("Die Versionsangaben der Datenbank fehlen.");
            return false;
        }
        const QString version = database::ReadDatabaseVersion(*m_db);
        if (version < database::ProgramVersionText()) {
            m_reason = QStringLiteral("Die Datenbank (Version %1) konnte nicht auf den Stand "
                                      "dieses Programms (Version %2) gebracht werden.")
                           .arg(database::ViewVersion(version),
                               database::ViewVersion(database::ProgramVersionText()));
            return false;
        }
    } catch (const std::exception &e) {
        m_reason = QString::fromLocal8Bit(e.what());
        return false;
    }
    return true;
}

} // namespace exchange
