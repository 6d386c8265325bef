#include "database/DatabaseOwnerInfo.h"

#include "common/ResText.h"
#include "database/DatabaseGlobals.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Database.h"

#include <QLocale>

namespace database {

namespace {

qint64 count(dao::Database &db, const QString &sql)
{
    try {
        auto rs = db.OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
        const qint64 n = rs->EOF() ? 0 : rs->Fields(0).Value().toLongLong();
        rs->Close();
        return n;
    } catch (const dao::Error &) {
        return 0;
    }
}

QString dateTimeText(const QVariant &value)
{
    return value.typeId() == QMetaType::QDateTime
        ? QLocale().toString(value.toDateTime(), QLocale::ShortFormat)
        : value.toString();
}

} // namespace

DatabaseStatistics GetDatabaseStatisticsText(dao::Database &db)
{
    const qint64 texts = count(db, QStringLiteral("SELECT COUNT(*) FROM T_LEXIKON"))
        + count(db, QStringLiteral("SELECT COUNT(*) FROM T_GERAET"))
        + count(db, QStringLiteral("SELECT COUNT(*) FROM T_GIFT"));
    const qint64 keywords = count(db, QStringLiteral("SELECT COUNT(*) FROM T_INFO_KEY"));
    const qint64 foods = count(db, QStringLiteral("SELECT COUNT(*) FROM T_BLS_KEY"));
    const qint64 recipes = count(
        db, QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE FlagDeleted=0 AND Template=0"));
    DatabaseStatistics s;
    s.text = LoadResText(1539) + QString::number(texts) + LoadResText(1540)
        + QString::number(keywords) + LoadResText(1541) + QStringLiteral(", ") + LoadResText(1542)
        + QString::number(foods) + QStringLiteral(", Rezepte: ") + QString::number(recipes);
    try {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT * FROM T_LICENSE"), dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF()) {
            s.creator = rs->Fields(QStringLiteral("Exporter")).Value().toString();
            s.description = rs->Fields(QStringLiteral("Description")).Value().toString();
            s.created = rs->Fields(QStringLiteral("Created")).Value().toDateTime();
        }
        rs->Close();
    } catch (const dao::Error &) {
    }
    return s;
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
    info.typeText = dbGlobals().DatabaseTypeText;
    if (work)
        info.statistics = GetDatabaseStatisticsText(*work).text;
    return info;
}

} // namespace database
