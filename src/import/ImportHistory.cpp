#include "import/ImportHistory.h"

#include "platform/dao/Database.h"
#include "platform/dao/JetSql.h"

namespace {

// The history rows whose name matches path without regard to case (the column's collation);
// the caller picks the exact one.
std::unique_ptr<dao::Recordset> historyRows(dao::Database &db, const QString &path, int type)
{
    return db.OpenRecordset(
        QStringLiteral("SELECT * FROM T_REZ_IMPORT WHERE FName=%1").arg(dao::SqlQuote(path)), type);
}

bool moveToExact(dao::Recordset &rs, const QString &path)
{
    for (; !rs.EOF(); rs.MoveNext())
        if (rs.Fields(QStringLiteral("FName")).Value().toString() == path)
            return true;
    return false;
}

} // namespace

QDateTime LastImportDate(dao::Database &db, const QString &path)
{
    auto rs = historyRows(db, path, dao::dbOpenSnapshot);
    if (!moveToExact(*rs, path))
        return {};
    return rs->Fields(QStringLiteral("Datum")).Value().toDateTime();
}

void AddImportHistoryRow(dao::Database &db, const QString &path, const QDateTime &when)
{
    auto rs = historyRows(db, path, dao::dbOpenDynaset);
    if (moveToExact(*rs, path)) {
        rs->Edit();
    } else {
        rs->AddNew();
        rs->Fields(QStringLiteral("FName")).setValue(path);
    }
    rs->Fields(QStringLiteral("Datum")).setValue(when);
    rs->Update();
}

QString CompleteFilePattern(const QString &pattern)
{
    QString p = pattern;
    const qsizetype dot = p.indexOf(u'.');
    if (dot >= 0) {
        if (p.indexOf(u'*', dot) < 0)
            p += u'*';
    } else {
        if (!p.contains(u'*'))
            p += u'*';
        p += QLatin1String(".*");
    }
    return p;
}

QList<ImportHistoryRow> ImportHistoryRows(dao::Database &db)
{
    QList<ImportHistoryRow> rows;
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT FName,Datum FROM T_REZ_IMPORT ORDER BY DATUM DESC"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext())
        rows.append({rs->Fields(0).Value().toString(), rs->Fields(1).Value().toDateTime()});
    return rows;
}

qint64 RemoveImportHistoryRows(dao::Database &db, const QString &path)
{
    return db.Execute(QStringLiteral("DELETE FROM T_REZ_IMPORT WHERE FName=") + dao::SqlQuote(path),
        dao::dbFailOnError);
}
