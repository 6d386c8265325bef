#include "database/DatabaseOrigin.h"

#include "platform/dao/Dao.h"

#include <QDateTime>
#include <QProcessEnvironment>

namespace database {

namespace {
QString &ownerName()
{
    static QString name;
    return name;
}
} // namespace

QString OwnerName()
{
    if (!ownerName().isEmpty())
        return ownerName();
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    return env.value(QStringLiteral("USER"), env.value(QStringLiteral("LOGNAME")));
}

void SetOwnerName(const QString &name)
{
    ownerName() = name;
}

void WriteDatabaseOrigin(dao::Database &db, bool transferDB, const QString &description)
{
    // The delete and the new row belong together: never leave a database without its record.
    db.BeginTrans();
    try {
        db.Execute(QStringLiteral("DELETE FROM T_LICENSE"), dao::dbFailOnError);
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT * FROM T_LICENSE"), dao::dbOpenDynaset, dao::dbAppendOnly);
        rs->AddNew();
        rs->Fields(QStringLiteral("WorkDB")).setValue(transferDB ? 0 : 1);
        rs->Fields(QStringLiteral("Exporter")).setValue(OwnerName());
        rs->Fields(QStringLiteral("Created")).setValue(QDateTime::currentDateTime());
        rs->Fields(QStringLiteral("Description"))
            .setValue(description.isEmpty() ? QStringLiteral("Export") : description);
        rs->Update();
        rs->Close();
        db.CommitTrans();
    } catch (...) {
        db.Rollback();
        throw;
    }
}

} // namespace database
