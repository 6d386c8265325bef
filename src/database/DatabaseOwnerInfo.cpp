#include "database/DatabaseOwnerInfo.h"

#include "common/ResText.h"
#include "database/DatabaseGlobals.h"
#include "database/DatabaseOrigin.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Dao.h"

#include <QDateTime>
#include <QLocale>

namespace database {

namespace {

QString dateTimeText(const QVariant &value)
{
    return value.typeId() == QMetaType::QDateTime
        ? QLocale().toString(value.toDateTime(), QLocale::ShortFormat)
        : value.toString();
}

QString versionText(const QVariant &major, const QVariant &minor, const QVariant &build)
{
    return major.toString() + u'.' + (QStringLiteral("00") + minor.toString()).right(2)
        + QStringLiteral(" Build ") + build.toString();
}

// The kind of the work database in the user's words; the stored type text ("ACCESS", the
// settings' word for a database file) means nothing on this system.
QString databaseKindText()
{
    switch (dbGlobals().DatabaseType) {
    case kAccessFile:
        return QStringLiteral("Datenbankdatei");
    case 1:
        return QStringLiteral("ODBC-Datenquelle");
    case 2:
        return QStringLiteral("SQL-Server");
    default:
        return dbGlobals().DatabaseTypeText;
    }
}

} // namespace

DatabaseOwnerInfo ReadDatabaseProperties(dao::Database &db)
{
    try {
        return GetDatabaseOwnerInfo(&db);
    } catch (const dao::Error &) {
        DatabaseOwnerInfo info;
        info.description = LoadResText(4357);
        info.path = dbGlobals().WorkDatabasePath;
        info.typeText = databaseKindText();
        return info;
    }
}

int DescriptionMaxLength(dao::Database &db)
{
    try {
        dao::TableDefs tables = db.TableDefs();
        if (dao::TableDef *table = tables.find(QStringLiteral("T_LICENSE")))
            if (dao::Field *field = table->Fields().find(QStringLiteral("Description")))
                if (field->Size() > 0)
                    return field->Size();
    } catch (const dao::Error &) {
    }
    return 255;
}

void SaveDatabaseDescription(dao::Database &db, const QString &description)
{
    auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM T_LICENSE"));
    if (!rs->EOF()) {
        rs->Edit();
        rs->Fields(QStringLiteral("Description")).setValue(description);
        rs->Update();
    }
    rs->Close();
}

QList<VersionHistoryEntry> ReadVersionHistory(dao::Database &db)
{
    QList<VersionHistoryEntry> history;
    try {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM T_VERSION ORDER BY [Date] Desc"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            history.append({dateTimeText(rs->Fields(QStringLiteral("Date")).Value()),
                versionText(rs->Fields(QStringLiteral("Major")).Value(),
                    rs->Fields(QStringLiteral("Minor")).Value(),
                    rs->Fields(QStringLiteral("Build")).Value()),
                rs->Fields(QStringLiteral("Desc")).Value().toString()});
        }
        rs->Close();
    } catch (const dao::Error &) {
        // No version table: an empty history.
    }
    return history;
}

DatabaseOwnerInfo GetDatabaseOwnerInfo(dao::Database *db)
{
    dao::Database *work = WorkDatabase();
    if (!db)
        db = work;
    DatabaseOwnerInfo info;
    if (!db)
        return info;
    auto rs
        = db->OpenRecordset(QStringLiteral("SELECT Created, Exporter, Description FROM T_LICENSE"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (rs->EOF()) {
        info.locked = true;
        info.description = LoadResText(4357);
    } else {
        info.created = dateTimeText(rs->Fields(0).Value());
        info.creator = rs->Fields(1).Value().toString();
        info.description = rs->Fields(2).Value().toString();
        info.locked = !work || !work->Updatable();
    }
    rs->Close();
    info.path = dbGlobals().WorkDatabasePath;
    info.typeText = databaseKindText();
    if (work) {
        QString description, owner;
        QDateTime created;
        GetDatabaseStatisticsText(*work, info.statistics, description, owner, created);
    }
    return info;
}

} // namespace database
