#include "database/DatabaseOrigin.h"

#include "common/AppContext.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Transaction.h"

#include "platform/clock/Clock.h"
#include <QDateTime>
#include <QProcessEnvironment>

namespace database {

namespace {
QString &ownerName()
{
    static QString name;
    return name;
}
qint64 countOf(dao::Database &db, const QString &sql)
{
    try {
        auto rs = db.OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
        return rs->EOF() ? 0 : rs->Fields(0).Value().toLongLong();
    } catch (const dao::Error &) {
        return 0;
    }
}

} // namespace

QString OwnerName()
{
    if (!ownerName().isEmpty())
        return ownerName();
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString user = env.value(QStringLiteral("USER"), env.value(QStringLiteral("LOGNAME")));
    // A session without these variables (a service, su) still has the account the shell found.
    return user.isEmpty() ? appContext().WindowsUserName : user;
}

void SetOwnerName(const QString &name)
{
    ownerName() = name;
}

void WriteDatabaseOrigin(dao::Database &db, bool transferDB, const QString &description)
{
    // The delete and the new row belong together: never leave a database without its record.
    dao::Transaction transaction(db);
    db.Execute(QStringLiteral("DELETE FROM T_LICENSE"), dao::dbFailOnError);
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT * FROM T_LICENSE"), dao::dbOpenDynaset, dao::dbAppendOnly);
    rs->AddNew();
    rs->Fields(QStringLiteral("WorkDB")).setValue(transferDB ? 0 : 1);
    rs->Fields(QStringLiteral("Exporter")).setValue(OwnerName());
    rs->Fields(QStringLiteral("Created")).setValue(Clock::Now());
    rs->Fields(QStringLiteral("Description"))
        .setValue(description.isEmpty() ? QStringLiteral("Export") : description);
    rs->Update();
    rs->Close();
    transaction.Commit();
}

std::optional<DatabaseOriginRecord> ReadDatabaseOrigin(dao::Database &db)
{
    try {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT * FROM T_LICENSE"), dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (rs->EOF())
            return std::nullopt;
        DatabaseOriginRecord origin;
        origin.workDatabase = rs->Fields(QStringLiteral("WorkDB")).Value().toInt() != 0;
        origin.description = rs->Fields(QStringLiteral("Description")).Value().toString();
        origin.exporter = rs->Fields(QStringLiteral("Exporter")).Value().toString();
        origin.created = rs->Fields(QStringLiteral("Created")).Value();
        rs->Close();
        return origin;
    } catch (const dao::Error &) {
        return std::nullopt;
    }
}

void GetDatabaseStatisticsText(dao::Database &db, QString &statistics, QString &description,
    QString &owner, QDateTime &created)
{
    const qint64 texts = countOf(db, QStringLiteral("SELECT COUNT(*) FROM T_LEXIKON"))
        + countOf(db, QStringLiteral("SELECT COUNT(*) FROM T_GERAET"))
        + countOf(db, QStringLiteral("SELECT COUNT(*) FROM T_GIFT"));
    const qint64 keywords = countOf(db, QStringLiteral("SELECT COUNT(*) FROM T_INFO_KEY"));
    const qint64 foods = countOf(db, QStringLiteral("SELECT COUNT(*) FROM T_BLS_KEY"));
    // The recipes that are neither in the recycle bin nor templates.
    const qint64 recipes = countOf(
        db, QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE FlagDeleted=0 AND Template=0"));
    statistics = QStringLiteral("Lexikon: ") + QString::number(texts) + QStringLiteral(" Texte, ")
        + QString::number(keywords) + QStringLiteral(" Suchbegriffe") + QStringLiteral(", ")
        + QStringLiteral("Nahrungsmittel: ") + QString::number(foods)
        + QStringLiteral(", Rezepte: ") + QString::number(recipes);

    description.clear();
    owner.clear();
    created = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    if (const auto origin = ReadDatabaseOrigin(db)) {
        owner = origin->exporter;
        description = origin->description;
        if (!origin->created.isNull())
            created = origin->created.toDateTime();
    }
}

} // namespace database
