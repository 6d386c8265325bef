#include "import/ImportLookup.h"

#include "common/TextHelpers.h"
#include "platform/dao/Database.h"
#include "platform/dao/JetSql.h"

QString NormalizeCategoryName(const QString &name)
{
    QString s = SqlSafeText(SqlSafeText(name, 1), 2);
    if (s.isEmpty())
        s = QStringLiteral("<>");
    return s.left(20);
}

TableImportLookup::TableImportLookup(dao::Database &db)
    : m_db(db)
{
}

void TableImportLookup::loadUnits()
{
    m_unitsLoaded = true;
    auto rs = m_db.OpenRecordset(QStringLiteral("SELECT * FROM T_UNIT ORDER BY ID"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    static const char *const names[] = {"UnitShortD", "UnitNameD", "UnitShortUK", "UnitNameUK",
        "UnitShortUS", "UnitNameUS"};
    // The first unit (by ID) that carries a name wins, as the unit table is searched in order.
    while (!rs->EOF()) {
        const qint32 id = rs->Fields(QStringLiteral("ID")).Value().toInt();
        for (const char *n : names) {
            const QString v = rs->Fields(QLatin1String(n)).Value().toString().toUpper();
            if (!v.isEmpty() && !m_units.contains(v))
                m_units.insert(v, id);
        }
        rs->MoveNext();
    }
}

qint32 TableImportLookup::FindUnit(const QString &name)
{
    if (!m_unitsLoaded)
        loadUnits();
    if (name.isEmpty())
        return 0;
    return m_units.value(name.toUpper(), 0);
}

qint32 TableImportLookup::FindOrAddYieldUnit(const QString &name)
{
    const QString key = name.toUpper();
    const auto cached = m_yieldUnits.constFind(key);
    if (cached != m_yieldUnits.cend())
        return cached.value();
    const QString pattern = dao::SqlQuote(dao::LikeEscape(name) + QLatin1Char('*'));
    auto rs = m_db.OpenRecordset(
        QStringLiteral("SELECT ID FROM T_REZ_KOPFEINHEIT WHERE NameD LIKE %1 OR NameE LIKE %1 "
                       "ORDER BY ID")
            .arg(pattern),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    qint32 id = 0;
    if (!rs->EOF()) {
        id = rs->Fields(0).Value().toInt();
    } else {
        auto last = m_db.OpenRecordset(QStringLiteral("SELECT MAX(ID) FROM T_REZ_KOPFEINHEIT"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        id = (last->EOF() ? 0 : last->Fields(0).Value().toInt()) + 1;
        auto add = m_db.OpenRecordset(
            QStringLiteral("T_REZ_KOPFEINHEIT"), dao::dbOpenDynaset, dao::dbAppendOnly);
        add->AddNew();
        const int size = add->Fields(QStringLiteral("NameD")).Size();
        const QString stored = size > 0 ? name.left(size).trimmed() : name.trimmed();
        add->Fields(QStringLiteral("ID")).setValue(id);
        add->Fields(QStringLiteral("NameD")).setValue(stored);
        add->Fields(QStringLiteral("NameE")).setValue(stored);
        add->Update();
    }
    m_yieldUnits.insert(key, id);
    return id;
}

qint32 TableImportLookup::FindFood(const QString &code)
{
    const auto cached = m_foods.constFind(code);
    if (cached != m_foods.cend())
        return cached.value();
    auto rs = m_db.OpenRecordset(
        QStringLiteral("SELECT ID FROM T_BLS_KEY WHERE SBLS=%1").arg(dao::SqlQuote(code)),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    const qint32 id = rs->EOF() ? 0 : rs->Fields(0).Value().toInt();
    m_foods.insert(code, id);
    return id;
}

qint32 TableImportLookup::FindRecipeByFingerprint(qint32 fp1, qint32 fp2)
{
    if (fp1 == 0 || fp2 == 0)
        return 0;
    auto rs = m_db.OpenRecordset(
        QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE Fingerprint1=%1 AND Fingerprint2=%2")
            .arg(fp1)
            .arg(fp2),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    return rs->EOF() ? 0 : rs->Fields(0).Value().toInt();
}

std::vector<CatCacheEntry> TableImportLookup::LoadCategories()
{
    std::vector<CatCacheEntry> out;
    for (const bool countries : {false, true}) {
        auto rs = m_db.OpenRecordset(
            QStringLiteral("SELECT ID, CatNameD FROM T_CAT WHERE %1 ORDER BY ID")
                .arg(countries ? QStringLiteral("LaenderCode<>0")
                               : QStringLiteral("(LaenderCode=0 OR LaenderCode IS NULL)")),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        while (!rs->EOF()) {
            out.push_back({rs->Fields(1).Value().toString().toUpper(),
                rs->Fields(0).Value().toInt(), countries});
            rs->MoveNext();
        }
    }
    return out;
}

CatCacheEntry TableImportLookup::AddCategory(const QString &name, bool isCountry)
{
    const QString stored = NormalizeCategoryName(name);
    if (stored == QLatin1String("<>"))
        return {};
    // The lowest free ID, as categories are numbered.
    qint32 id = 1;
    {
        auto rs = m_db.OpenRecordset(QStringLiteral("SELECT ID FROM T_CAT ORDER BY ID"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        while (!rs->EOF() && rs->Fields(0).Value().toInt() <= id) {
            if (rs->Fields(0).Value().toInt() == id)
                ++id;
            rs->MoveNext();
        }
    }
    auto add = m_db.OpenRecordset(QStringLiteral("T_CAT"), dao::dbOpenDynaset, dao::dbAppendOnly);
    add->AddNew();
    add->Fields(QStringLiteral("ID")).setValue(id);
    add->Fields(QStringLiteral("CatNameD")).setValue(stored);
    add->Fields(QStringLiteral("ErfassungsFlag")).setValue(0);
    add->Fields(QStringLiteral("LaenderCode")).setValue(isCountry ? 1 : 0);
    add->Fields(QStringLiteral("CatType")).setValue(2);
    add->Fields(QStringLiteral("CatParent")).setValue(0);
    add->Fields(QStringLiteral("CatWPLevel")).setValue(0);
    add->Fields(QStringLiteral("CatWPRepeat")).setValue(0);
    add->Update();
    return {stored.toUpper(), id, isCountry};
}
