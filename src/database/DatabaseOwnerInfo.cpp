#include "database/DatabaseOwnerInfo.h"

#include "common/ResText.h"
#include "database/DatabaseGlobals.h"
#include "database/DatabaseOrigin.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Database.h"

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

} // namespace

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
    info.typeText = dbGlobals().DatabaseTypeText;
    if (work) {
        QString description, owner;
        QDateTime created;
        GetDatabaseStatisticsText(*work, info.statistics, description, owner, created);
    }
    return info;
}

} // namespace database
