#include "database/NutrientColumns.h"

#include "common/CsvRecords.h"
#include "platform/dao/Dao.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <vector>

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

std::optional<double> FoodValue(const QString &cell, bool *ok)
{
    if (ok)
        *ok = true;
    const QString t = cell.trimmed();
    if (t.isEmpty() || t == QLatin1String("-"))
        return std::nullopt;
    for (const char *zero : {"TR", "<LOD", "<LOQ", "<LOD or <LOQ"})
        if (t == QLatin1String(zero))
            return 0.0;
    bool number = false;
    const double v = QLocale::c().toDouble(t, &number);
    if (!number) {
        if (ok)
            *ok = false;
        return std::nullopt;
    }
    return v;
}

QString NutrientKeyOfComponent(const QString &code)
{
    static const QHash<QString, QString> shortKeys {
        {QStringLiteral("WATER"), QStringLiteral("ZW")},
        {QStringLiteral("PROT625"), QStringLiteral("ZE")},
        {QStringLiteral("FAT"), QStringLiteral("ZF")},
        {QStringLiteral("CHO"), QStringLiteral("ZK")},
        {QStringLiteral("FIBT"), QStringLiteral("ZB")},
        {QStringLiteral("ASH"), QStringLiteral("ZM")},
        {QStringLiteral("OA"), QStringLiteral("ZO")},
        {QStringLiteral("ALC"), QStringLiteral("ZA")},
        {QStringLiteral("ID"), QStringLiteral("N_ID")},
    };
    const QString c = code.trimmed();
    if (const auto it = shortKeys.constFind(c); it != shortKeys.constEnd())
        return *it;
    QString key = c;
    key.replace(u':', u'_');
    return key;
}

qint64 FillMissingFoodValues(dao::Database &db, const QByteArray &foodTable)
{
    // The foods of the shipped table the user did not make.
    QSet<QString> shipped;
    {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT SBLS FROM T_BLS_KEY WHERE Userflag=0 OR Userflag Is Null"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext())
            shipped.insert(rs->Fields(0).Value().toString().trimmed());
    }
    const QString text = QString::fromUtf8(foodTable);
    qsizetype pos = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    const QStringList header = ReadCsvRecord(text, pos);
    if (header.size() < 3 || header[0] != QLatin1String("SBLS"))
        throw dao::Error(dao::errInvalidArgument, QStringLiteral("Keine Lebensmitteltabelle."));
    // The table's values of the foods the database holds, by code, for the nutrients it names.
    const QStringList known = NutrientKeys(db);
    QList<int> positions;
    QStringList keys;
    for (int i = 3; i < header.size(); ++i) {
        const QString key = NutrientKeyOfComponent(header[i]);
        if (known.contains(key, Qt::CaseInsensitive)) {
            positions << i;
            keys << key;
        }
    }
    QHash<QString, std::vector<std::optional<double>>> values;
    while (pos < text.size()) {
        const QStringList f = ReadCsvRecord(text, pos);
        if (f.size() != header.size() || !shipped.contains(f[0].trimmed()))
            continue;
        std::vector<std::optional<double>> row;
        row.reserve(size_t(positions.size()));
        for (int p : positions)
            row.push_back(FoodValue(f[p]));
        values.insert(f[0].trimmed(), std::move(row));
    }
    if (values.isEmpty() || keys.isEmpty())
        return 0;

    AddNutrientColumns(db, keys);
    qint64 written = 0;
    auto rs = db.OpenRecordset(QStringLiteral("T_BLS_DAT"), dao::dbOpenDynaset);
    const int code = rs->Fields().indexOf(QStringLiteral("SBLS"));
    QList<int> fieldAt;
    for (const QString &key : std::as_const(keys))
        fieldAt << rs->Fields().indexOf(key);
    for (; !rs->EOF(); rs->MoveNext()) {
        const auto found = values.constFind(rs->Fields(code).Value().toString());
        if (found == values.constEnd())
            continue;
        bool editing = false;
        for (int k = 0; k < keys.size(); ++k) {
            const std::optional<double> &v = (*found)[size_t(k)];
            if (!v || !rs->Fields(fieldAt[k]).IsNull())
                continue;
            if (!editing) {
                rs->Edit();
                editing = true;
            }
            rs->Fields(fieldAt[k]).setValue(*v);
            ++written;
        }
        if (editing)
            rs->Update();
    }
    rs->Close();
    return written;
}

} // namespace database
