#include "database/NutrientColumns.h"

#include "platform/dao/Dao.h"

#include <QRegularExpression>

namespace database {

bool IsNutrientColumnName(const QString &key)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,15}$"));
    if (!identifier.match(key).hasMatch())
        return false;
    for (const char *fixed : {"SBLS", "SKT", "GP", "GD"})
        if (key.compare(QLatin1String(fixed), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

QStringList AddNutrientColumns(dao::Database &db, const QStringList &keys)
{
    QStringList present;
    dao::TableDefs defs = db.TableDefs();
    dao::TableDef *def = defs.find(QStringLiteral("T_BLS_DAT"));
    if (!def)
        return present;
    for (const QString &key : keys) {
        if (!IsNutrientColumnName(key))
            continue;
        if (!def->Fields().find(key)) {
            dao::Field f = def->CreateField(key, dao::dbDouble);
            f.setAttributes(dao::dbUpdatableField);
            def->Fields().Append(f);
        }
        present << key;
    }
    return present;
}

QStringList NutrientKeys(dao::Database &db)
{
    QStringList keys;
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT DKEY FROM T_BLS_FDESC WHERE DINDEX>6 ORDER BY DINDEX"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
        const QString key = rs->Fields(0).Value().toString().trimmed();
        if (IsNutrientColumnName(key))
            keys << key;
    }
    return keys;
}

} // namespace database
