#include "OldVersionDatabase.h"

#include "database/DatabaseVersion.h"
#include "database/SchemaBuilder.h"
#include "database/SchemaVersion.h"
#include "database/UpgradeSteps.h"
#include "database/WorkSchema.h"
#include "platform/dao/Dao.h"

#include <QDateTime>
#include <algorithm>

using namespace database;

namespace testing_support {

namespace {

class OldSchema {
public:
    OldSchema()
        : m_tables(WorkSchema())
    {
    }

    TableSchema *table(const QString &name)
    {
        for (TableSchema &t : m_tables) {
            if (t.name.compare(name, Qt::CaseInsensitive) == 0)
                return &t;
        }
        return nullptr;
    }
    void dropTable(const QString &name)
    {
        std::erase_if(m_tables,
            [&](const TableSchema &t) { return t.name.compare(name, Qt::CaseInsensitive) == 0; });
    }
    void dropColumn(const QString &tableName, const QString &column)
    {
        TableSchema *t = table(tableName);
        if (!t)
            return;
        std::erase_if(t->columns,
            [&](const ColumnDef &c) { return c.name.compare(column, Qt::CaseInsensitive) == 0; });
        std::erase_if(t->indexes,
            [&](const IndexDef &i) { return i.fields.contains(column, Qt::CaseInsensitive); });
    }
    void addColumn(const QString &tableName, const ColumnDef &column)
    {
        if (TableSchema *t = table(tableName))
            t->columns.push_back(column);
    }
    ColumnDef *column(const QString &tableName, const QString &name)
    {
        TableSchema *t = table(tableName);
        if (!t)
            return nullptr;
        for (ColumnDef &c : t->columns) {
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                return &c;
        }
        return nullptr;
    }
    void addTable(const TableSchema &t) { m_tables.push_back(t); }
    const std::vector<TableSchema> &tables() const { return m_tables; }

private:
    std::vector<TableSchema> m_tables;
};

ColumnDef col(const char *name, int type, int size = 0, bool required = false)
{
    ColumnDef c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.size = size;
    c.required = required;
    c.allowZeroLength = true;
    return c;
}

// Takes back, newest first, what every step after the version added, removed or renamed.
void undoStepsAfter(OldSchema &s, const QString &version, const OldDatabaseOptions &options)
{
    auto after = [&](const char *step) { return version < QLatin1String(step); };
    const QString kopf = QStringLiteral("T_REZ_KOPF");
    const QString lit = QStringLiteral("T_LITERATUR");
    if (after("002.00.126"))
        s.dropColumn(QStringLiteral("T_UNIT"), QStringLiteral("NoFractionOnScale"));
    if (after("001.19.112")) {
        // Older templates had the parent as a 16-bit number, without an index.
        s.dropColumn(QStringLiteral("T_CAT"), QStringLiteral("CatParent"));
        s.addColumn(QStringLiteral("T_CAT"), col("CatParent", jetInteger, 2));
    }
    if (after("001.19.111")) {
        s.dropTable(QStringLiteral("T_LITERATUR_Cat_Ndx"));
        s.dropColumn(lit, QStringLiteral("Borrowed"));
        s.dropColumn(lit, QStringLiteral("Rating"));
    }
    if (after("001.19.110"))
        s.dropColumn(lit, QStringLiteral("Lagerort"));
    if (after("001.19.109")) {
        s.addColumn(kopf, col("RezBild", jetLongBinary));
        s.dropColumn(QStringLiteral("T_BLOB"), QStringLiteral("Description"));
    }
    if (after("001.19.108"))
        s.dropTable(QStringLiteral("T_WPLevel"));
    if (after("001.19.107"))
        s.dropTable(QStringLiteral("T_BLOB"));
    if (after("001.19.104")) {
        s.dropColumn(QStringLiteral("T_MENU_GANG"), QStringLiteral("WPLevel"));
        s.dropColumn(QStringLiteral("T_MENU_GANG"), QStringLiteral("WPDay"));
    }
    if (after("001.19.103")) {
        for (const char *c : {"CatParent", "CatWPLevel", "CatWPRepeat"})
            s.dropColumn(QStringLiteral("T_CAT"), QString::fromLatin1(c));
        s.dropColumn(kopf, QStringLiteral("WPExclude"));
        s.dropColumn(kopf, QStringLiteral("RezParent"));
    }
    if (after("001.10.099")) {
        for (const QString &t : {lit, QStringLiteral("T_ADRESSE")}) {
            s.dropColumn(t, QStringLiteral("Fingerprint1"));
            s.dropColumn(t, QStringLiteral("Fingerprint2"));
        }
    }
    if (after("001.10.095")) {
        s.column(kopf, QStringLiteral("RezMenuCard"))->size = 64;
        if (options.wineTipMisspelt && !after("001.10.090"))
            s.column(kopf, QStringLiteral("RezWeinTipp"))->name = QStringLiteral("RezWeinTip");
    }
    if (after("001.10.094"))
        s.addColumn(lit, col("ISBN", jetText, 10));
    if (after("001.10.093"))
        s.dropColumn(QStringLiteral("T_ADRESSE"), QStringLiteral("AliasID"));
    if (after("001.10.092"))
        s.dropColumn(QStringLiteral("T_MENU_GANG"), QStringLiteral("WeinID"));
    if (after("001.10.091"))
        s.dropColumn(QStringLiteral("T_MENU_KOPF"), QStringLiteral("MenuDatum"));
    if (after("001.10.090")) {
        s.dropTable(QStringLiteral("T_MENU_GAST"));
        s.dropColumn(kopf, QStringLiteral("RezWeinTipp"));
        s.addColumn(kopf, col("RezWeinLexID", jetLong, 4));
        const bool partA = version < QLatin1String("001.10.089");
        if (!partA || options.oldGuestTable) {
            TableSchema guests;
            guests.name = QStringLiteral("T_REZ_GAST");
            guests.columns = {col("RezID", jetLong, 4, true), col("No", jetLong, 4, true),
                col("AdressID", jetLong, 4, true), col("Notiz", jetMemo),
                col("Anlass", jetText, 64), col("Datum", jetDate)};
            guests.indexes = {{QStringLiteral("PrimaryKey"),
                {QStringLiteral("RezID"), QStringLiteral("No")}, true, true, false}};
            s.addTable(guests);
        }
        if (partA) {
            s.dropColumn(QStringLiteral("T_ADRESSE"), QStringLiteral("ParentID"));
            s.dropColumn(QStringLiteral("T_ADRESSE"), QStringLiteral("Picture"));
            s.dropTable(lit);
            for (const char *c : {"ProduzentID", "KellermeisterID", "ViticulturistID"})
                s.dropColumn(QStringLiteral("T_WEIN"), QString::fromLatin1(c));
            s.dropColumn(kopf, QStringLiteral("RezQuelleID"));
            s.dropColumn(kopf, QStringLiteral("RezQuellePage"));
        }
    }
    if (after("000.50.073")) {
        s.dropColumn(QStringLiteral("T_REZ_ZUTAT"), QStringLiteral("ZutVerarbeitung"));
        s.dropColumn(QStringLiteral("T_REZ_ZUTAT"), QStringLiteral("ZutZubereitung"));
    }
}

// Values as a database of that version holds them: data that a step converts is in its old
// form only below that step.
QVariant sampleValue(
    const QString &version, const QString &table, const dao::Field &f, int row, int column)
{
    auto before = [&](const char *step) { return version < QLatin1String(step); };
    const QString name = f.Name();
    const QString t = table.toUpper();
    // Values the steps look at.
    if (t == QLatin1String("T_MENU_KOPF") && name == QLatin1String("MenuTree"))
        return row == 1 ? -3 : (row == 2 ? 4 : -3);
    if (t == QLatin1String("T_MENU_KOPF") && name == QLatin1String("MenuQuelle")) {
        if (row == 3) // a plan without its own levels
            return before("001.19.108") ? QVariant() : QVariant(QStringLiteral(""));
        if (before("001.19.108") || row == 2) // an ordinary menu keeps any text
            return QStringLiteral("\"Frühstück\",5,0,\"Mittag, warm\",10,1");
        return QStringLiteral("\"Frühstück;5;0\",\"Mittag, warm;10;1\"");
    }
    if (t == QLatin1String("T_UNIT") && name == QLatin1String("UnitShortD"))
        return QStringList {QStringLiteral("ML"), QStringLiteral("EL"), QStringLiteral("SP")}.at(
            (row - 1) % 3);
    if (name == QLatin1String("RezBild") || name == QLatin1String("DeckblattBild")) {
        const bool moved
            = name == QLatin1String("RezBild") ? !before("001.19.107") : !before("001.99.114");
        if (row == 2 || moved)
            return QVariant();
        return QByteArray("\xff\xd8\xff\xe0picture ") + QByteArray::number(row)
            + QByteArray(1, '\0') + QByteArray("end");
    }
    if (name == QLatin1String("RezWeinTipp") || name == QLatin1String("RezWeinTip"))
        return row == 1 ? QVariant(QStringLiteral(""))
                        : QVariant(QStringLiteral("Riesling %1").arg(row));
    switch (f.Type()) {
    case dao::dbBoolean:
        return (row + column) % 2 == 0;
    case dao::dbByte:
    case dao::dbInteger:
    case dao::dbLong:
        return row * 1 + (f.Required() ? 0 : column * 100);
    case dao::dbCurrency:
    case dao::dbSingle:
    case dao::dbDouble:
        return row + 0.25 * column;
    case dao::dbDate:
        return QDateTime(QDate(2001, 2, row), QTime(12, column % 60, 0));
    case dao::dbLongBinary:
    case dao::dbBinary:
        return QByteArray("bin") + QByteArray::number(row * 1000 + column);
    case dao::dbMemo:
        return QStringLiteral("Langer Text %1/%2 mit Umlauten äöü").arg(row).arg(column);
    default: {
        const int size = f.Size() > 0 ? f.Size() : 255;
        return QStringLiteral("T%1c%2").arg(row).arg(column).left(size);
    }
    }
}

QString canonicalValue(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("<null>");
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex());
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.toString();
}

} // namespace

QStringList DescribeSchema(dao::Database &db)
{
    QStringList out;
    dao::TableDefs defs = db.TableDefs();
    for (dao::TableDef &def : defs) {
        if (def.Attributes() != 0)
            continue;
        const QString table = def.Name().toUpper();
        for (const dao::Field &f : def.Fields()) {
            out << QStringLiteral("%1.%2 type=%3 size=%4 required=%5 zerolength=%6 default=%7")
                       .arg(table, f.Name())
                       .arg(f.Type())
                       .arg(f.Size())
                       .arg(f.Required())
                       .arg(f.AllowZeroLength())
                       .arg(f.DefaultValue().isNull() ? QStringLiteral("<none>")
                                                      : f.DefaultValue());
        }
        for (dao::Index &ix : def.Indexes()) {
            QStringList fields;
            for (const dao::Field &f : ix.Fields())
                fields << f.Name();
            out << QStringLiteral("%1 index %2 (%3) primary=%4 unique=%5 ignorenulls=%6")
                       .arg(table, ix.Name(), fields.join(QLatin1Char(',')))
                       .arg(ix.Primary())
                       .arg(ix.Unique())
                       .arg(ix.IgnoreNulls());
        }
    }
    out.sort();
    return out;
}

QStringList StepVersions()
{
    QStringList out;
    for (const UpgradeStep &s : UpgradeSteps())
        out << QString::fromLatin1(s.version);
    return out;
}

QStringList BuildableVersions()
{
    // Before the first step, at the split of the first guest step, and at every step.
    QStringList out {QStringLiteral("000.50.036"), QStringLiteral("001.10.089")};
    out << StepVersions();
    std::sort(out.begin(), out.end());
    return out;
}

std::unique_ptr<dao::Database> CreateDatabaseAtVersion(
    const QString &path, const QString &version, const OldDatabaseOptions &options)
{
    OldSchema schema;
    undoStepsAfter(schema, version, options);
    auto db = dao::CreateDatabase(path);
    dao::TableDefs defs = db->TableDefs();
    for (const TableSchema &t : schema.tables())
        defs.Append(BuildTableDef(*db, t));
    if (version != QLatin1String(kUnknownDatabaseVersion)) {
        const VersionParts p = SplitVersionText(version);
        auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM T_VERSION"));
        rs->AddNew();
        rs->Fields(QStringLiteral("Major")).setValue(p.major);
        rs->Fields(QStringLiteral("Minor")).setValue(p.minor);
        rs->Fields(QStringLiteral("Build")).setValue(p.build);
        rs->Fields(QStringLiteral("Date")).setValue(QDateTime(QDate(2004, 5, 6), QTime(7, 8, 9)));
        rs->Fields(QStringLiteral("Desc")).setValue(QStringLiteral("Erstellt"));
        rs->Update();
    }
    return db;
}

void FillSampleRows(dao::Database &db)
{
    const QString version = ReadDatabaseVersion(db);
    dao::TableDefs defs = db.TableDefs();
    for (dao::TableDef &def : defs) {
        if (def.Attributes() != 0
            || def.Name().compare(QLatin1String("T_VERSION"), Qt::CaseInsensitive) == 0)
            continue;
        auto rs = db.OpenRecordset(def.Name());
        for (int row = 1; row <= 3; ++row) {
            rs->AddNew();
            int column = 0;
            for (dao::Field &f : def.Fields())
                rs->Fields(f.Name()).setValue(sampleValue(version, def.Name(), f, row, ++column));
            rs->Update();
        }
    }
}

Snapshot TakeSnapshot(dao::Database &db)
{
    Snapshot snap;
    dao::TableDefs defs = db.TableDefs();
    for (dao::TableDef &def : defs) {
        if (def.Attributes() != 0
            || def.Name().compare(QLatin1String("T_VERSION"), Qt::CaseInsensitive) == 0)
            continue;
        TableRows rows;
        auto rs = db.OpenRecordset(def.Name(), dao::dbOpenSnapshot);
        while (!rs->EOF()) {
            Row r;
            for (dao::Field &f : rs->Fields())
                r.insert(f.Name().toUpper(), f.Value());
            rows.push_back(r);
            rs->MoveNext();
        }
        snap.insert(def.Name().toUpper(), rows);
    }
    return snap;
}

QStringList Canonical(const TableRows &rows, const QStringList &columns)
{
    QStringList out;
    for (const Row &r : rows) {
        QStringList parts;
        for (auto it = r.begin(); it != r.end(); ++it) {
            if (columns.isEmpty() || columns.contains(it.key(), Qt::CaseInsensitive))
                parts << it.key() + QLatin1Char('=') + canonicalValue(it.value());
        }
        out << parts.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

} // namespace testing_support
