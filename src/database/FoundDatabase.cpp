/*
 * Finds work databases on disk and describes them for the user. A file counts only when it opens
 * read-only, its recipe count can be queried and it has an origin record; ReadFoundDatabase makes
 * these tests and the others build on it. FindInitSystemCandidates applies it to the standard
 * file, to two folders and to the recent list, so every candidate it looks at is opened once for
 * the test. DatabaseInfoText opens a file on its own and passes on the reason when that fails.
 */
#include "database/FoundDatabase.h"

#include "common/TextHelpers.h"
#include "database/DataFolder.h"
#include "database/DatabaseOrigin.h"
#include "database/RecentDatabases.h"
#include "platform/dao/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace database {

namespace {

// One value of the first row, or nothing when the query fails.
std::optional<QVariant> firstValue(dao::Database &db, const QString &sql)
{
    try {
        auto rs = db.OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
        std::optional<QVariant> value;
        if (!rs->EOF())
            value = rs->Fields(0).Value();
        rs->Close();
        return value;
    } catch (const dao::Error &) {
        // A file without the queried table ends here: the failed query is an answer, not an error,
        // and ReadFoundDatabase then drops the file.
        return std::nullopt;
    }
}

bool readOrigin(dao::Database &db, FoundDatabase &row)
{
    const auto origin = ReadDatabaseOrigin(db);
    if (!origin)
        return false;
    row.workDatabase = origin->workDatabase;
    row.description = origin->description;
    row.exporter = origin->exporter;
    row.created = origin->created.toDateTime();
    return true;
}

bool isWorkDatabase(const QString &path)
{
    const auto found = ReadFoundDatabase(path);
    return found && found->workDatabase;
}

QStringList workDatabasesIn(const QString &folder, const QString &prefix, bool skipStandard)
{
    QStringList out;
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.") + QString::fromUtf16(kDatabaseSuffix)});
    for (const QString &name : dir.entryList(QDir::Files | QDir::NoSymLinks, QDir::Name)) {
        // The standard file is reported by standardExists, so the caller can keep it out of the
        // list of its folder.
        if (skipStandard
            && name.compare(QString::fromUtf16(kStandardDatabaseFile), Qt::CaseInsensitive) == 0)
            continue;
        if (isWorkDatabase(dir.filePath(name)))
            out << prefix + name;
    }
    return out;
}

} // namespace

std::optional<FoundDatabase> ReadFoundDatabase(const QString &folder, const QString &fileName)
{
    FoundDatabase row;
    row.folder = AddBackslash(folder);
    row.fileName = fileName;
    if (!QFileInfo(row.path()).isFile())
        return std::nullopt;
    std::unique_ptr<dao::Database> db;
    try {
        db = dao::OpenDatabase(row.path(), false, true);
    } catch (const dao::Error &) {
        return std::nullopt;
    }
    const auto count = firstValue(
        *db, QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE Template=0 AND FlagDeleted=0"));
    // The origin is read only when the count succeeded. The database is closed below on both
    // outcomes, before row is returned or dropped.
    const bool ok = count && readOrigin(*db, row);
    if (count)
        row.recipes = count->toLongLong();
    db->Close();
    if (!ok)
        return std::nullopt;
    return row;
}

std::optional<FoundDatabase> ReadFoundDatabase(const QString &path)
{
    QString fileName, folder;
    SplitPath(path, fileName, folder);
    return ReadFoundDatabase(folder, fileName);
}

QString DatabaseInfoText(const QString &path, QString &error)
{
    error.clear();
    std::unique_ptr<dao::Database> db;
    try {
        db = dao::OpenDatabase(path, false, true);
    } catch (const dao::Error &e) {
        error = e.description();
        return {};
    }
    QString statistics, description, creator;
    QDateTime created;
    GetDatabaseStatisticsText(*db, statistics, description, creator, created);
    db->Close();
    QString text = description + u'\n';
    // The zero date stands for a database without origin record.
    if (created.date() != QDate(1899, 12, 30))
        text += QLocale().toString(created, QLocale::ShortFormat);
    if (!creator.isEmpty())
        text += QStringLiteral(", ") + creator;
    text += u'\n' + statistics;
    return text;
}

InitSystemCandidates FindInitSystemCandidates()
{
    InitSystemCandidates c;
    const QString dataFolder = DataFolderOrProgramFolder();
    c.standardExists = isWorkDatabase(DefaultDatabaseFile());
    c.files = workDatabasesIn(DatabaseFolder(), QStringLiteral("DB") + QDir::separator(), true);
    c.files += workDatabasesIn(dataFolder, QString(), false);
    // A recent entry that is already listed is not offered twice.
    QStringList listed {QDir::cleanPath(DefaultDatabaseFile())};
    // The entries are relative and already carry "DB/" where needed, so data folder plus entry is
    // the full path. Both sides go through cleanPath because contains() compares plain text.
    for (const QString &file : c.files)
        listed << QDir::cleanPath(dataFolder + file);
    // The comparison with the list comes first, since isWorkDatabase has to open the file. Recent
    // files that are gone or hold no work database drop out here.
    for (const QString &path : RecentDatabases(4))
        if (!listed.contains(QDir::cleanPath(path)) && isWorkDatabase(path))
            c.recent << path;
    return c;
}

} // namespace database
