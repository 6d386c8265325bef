#include "import/ImportLookup.h"

#include "import/LockWait.h"

#include "categories/ClCategory.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Database.h"
#include "platform/dao/JetSql.h"
#include "platform/dao/Transaction.h"
#include "recipes/ClUnit.h"
#include "recipes/UnitDisplay.h"
#include "recipes/clsRecipeUnit.h"

#include <QSet>
#include <algorithm>

DatabaseImportLookup::DatabaseImportLookup(dao::Database &db)
    : m_db(db)
{
}

DatabaseImportLookup::~DatabaseImportLookup() = default;

qint32 DatabaseImportLookup::FindUnit(const QString &name)
{
    if (name.isEmpty())
        return 0;
    const auto cached = m_unitIds.constFind(name);
    if (cached != m_unitIds.cend())
        return cached.value();
    if (!m_units) {
        m_units = std::make_unique<ClUnit>();
        m_units->SetDB(m_db);
        // The unit class holds its short names in upper case; Meal-Master tells "t"
        // (teaspoon) from "T" (tablespoon), so the English short names are read as written.
        auto rs = m_db.OpenRecordset(QStringLiteral("SELECT ID, UnitShortUK, UnitShortUS, "
                                                    "ConvMetrischUS, UnitShortD FROM T_UNIT "
                                                    "ORDER BY ID"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        QList<std::pair<QString, qint32>> longCodes;
        for (; !rs->EOF(); rs->MoveNext()) {
            const qint32 id = rs->Fields(0).Value().toInt();
            const Currency us = Currency::fromDouble(rs->Fields(3).Value().toDouble());
            if (us != Currency(1) && us > Currency())
                m_usFactors.insert(id, us);
            const QString german = rs->Fields(4).Value().toString().toUpper();
            if (!german.isEmpty() && !m_germanCodes.contains(german))
                m_germanCodes.insert(german, id);
            for (int column = 1; column <= 2; ++column) {
                const QString code = rs->Fields(column).Value().toString();
                if (!code.isEmpty() && !m_exactCodes.contains(code))
                    m_exactCodes.insert(code, id);
                if (code.size() > 3)
                    longCodes.append({code.left(3), id});
            }
        }
        // Meal-Master writers (ours too) cut a longer short name to the three letters of the
        // unit field: "tbsp" is written "tbs". A full code of another unit wins.
        for (const auto &[cut, id] : std::as_const(longCodes))
            if (!m_exactCodes.contains(cut))
                m_exactCodes.insert(cut, id);
    }
    qint32 id = m_exactCodes.value(name, 0);
    // German files write German short names in any case: "Ds" is a tin (Dose), not the
    // dash that Meal-Master writes "ds", which the search below would find first.
    if (id == 0)
        id = m_germanCodes.value(name.toUpper(), 0);
    if (id == 0) {
        const qint32 index = m_units->SearchforName(name);
        id = index >= 1 && index <= m_units->Count() ? m_units->id(index) : 0;
    }
    m_unitIds.insert(name, id);
    return id;
}

qint32 DatabaseImportLookup::FindUnitWord(QStringView text, qsizetype &length, bool ownFile)
{
    length = 0;
    if (!m_unitWordsRead) {
        m_unitWordsRead = true;
        auto rs = m_db.OpenRecordset(
            QStringLiteral("SELECT ID, UnitNameD, UnitShortUS, UnitNameUS FROM T_UNIT ORDER BY ID"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        QSet<QString> seen, seenOwn;
        const auto add = [](auto &list, QSet<QString> &names, const QString &name, qint32 id) {
            if (!name.isEmpty() && !names.contains(name.toLower())) {
                names.insert(name.toLower());
                list.emplace_back(name, id);
            }
        };
        for (; !rs->EOF(); rs->MoveNext()) {
            const qint32 id = rs->Fields(0).Value().toInt();
            add(m_unitWords, seen, rs->Fields(1).Value().toString().trimmed(), id);
            const QString shortName = rs->Fields(2).Value().toString();
            if (recipes::MealMasterUnitInText(shortName)) {
                const QString american = rs->Fields(3).Value().toString().trimmed();
                add(m_ownUnitWords, seenOwn, american.isEmpty() ? shortName.trimmed() : american,
                    id);
            }
        }
        // "mittelgroß" is looked for before a name it might start with.
        for (auto *list : {&m_unitWords, &m_ownUnitWords})
            std::stable_sort(list->begin(), list->end(),
                [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
    }
    for (const auto *list : {&m_unitWords, &m_ownUnitWords}) {
        if (list == &m_ownUnitWords && !ownFile)
            break;
        for (const auto &[name, id] : *list) {
            if (const qsizetype n = recipes::UnitWordLength(text, name)) {
                length = n;
                return id;
            }
        }
    }
    return 0;
}

Currency DatabaseImportLookup::UnitUSFactor(qint32 unitId)
{
    return m_usFactors.value(unitId, Currency(1));
}

qint32 DatabaseImportLookup::FindOrAddYieldUnit(const QString &name)
{
    // The spelling as given first: most files repeat one spelling, which then needs no upper
    // case.
    const auto asWritten = m_yieldSpellings.constFind(name);
    if (asWritten != m_yieldSpellings.cend())
        return asWritten.value();
    const QString key = name.toUpper();
    const auto cached = m_yieldIds.constFind(key);
    if (cached != m_yieldIds.cend()) {
        m_yieldSpellings.insert(name, cached.value());
        return cached.value();
    }
    if (!m_yieldUnits) {
        m_yieldUnits = std::make_unique<clsRecipeUnit>();
        m_yieldUnits->Init(m_db, false);
        m_yieldUnits->setReadOnly(false);
    }
    // The lowest ID whose German or English name begins with the text. The names are compared
    // in memory, so no character of the text acts as a wildcard.
    qint32 id = 0;
    for (qint32 i = 1; i <= m_yieldUnits->Count(); ++i) {
        const qint32 candidate = m_yieldUnits->id(i);
        if ((m_yieldUnits->UnitNameD(i).startsWith(name, Qt::CaseInsensitive)
                || m_yieldUnits->UnitNameE(i).startsWith(name, Qt::CaseInsensitive))
            && candidate >= 1 && (id == 0 || candidate < id))
            id = candidate;
    }
    if (id == 0) {
        const auto shape = m_db.OpenRecordset(
            QStringLiteral("T_REZ_KOPFEINHEIT"), dao::dbOpenDynaset, dao::dbAppendOnly);
        const int nameSize = shape->Fields(QStringLiteral("NameD")).Size();
        const QString stored = (nameSize > 0 ? name.left(nameSize) : name).trimmed();
        const qint32 index = m_yieldUnits->NewEntry(stored, stored, QString());
        if (index > 0) {
            try {
                importing::WhileLocked([&] { m_yieldUnits->RefreshDB(); });
            } catch (const std::exception &) {
                // Not stored (a lost server): the list is read afresh when next needed, and
                // does not try again when it goes.
                m_yieldUnits->setReadOnly(true);
                m_yieldUnits.reset();
                throw;
            }
            id = m_yieldUnits->id(index);
            // The look-up started from a copy of the program-wide list: that list learns the
            // new unit, or the next run (and every window) would not know it.
            clsRecipeUnit *global = GlobalRecipeUnits();
            const dao::Database *work = database::WorkDatabase();
            if (global && global != m_yieldUnits.get() && work && work->Name() == m_db.Name())
                global->LoadDefault(*m_yieldUnits, false);
        }
    }
    m_yieldIds.insert(key, id);
    m_yieldSpellings.insert(name, id);
    return id;
}

qint32 DatabaseImportLookup::FindFood(const QString &code)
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

qint32 DatabaseImportLookup::FindRecipeByFingerprint(qint32 fp1, qint32 fp2)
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

std::vector<CatCacheEntry> DatabaseImportLookup::LoadCategories()
{
    std::vector<CatCacheEntry> out;
    ClCategory cat;
    cat.SetDB(m_db);
    cat.setReadOnly(true);
    // Ordinary categories first, then the countries.
    for (const qint16 country : {qint16(0), qint16(-1)}) {
        for (bool found = cat.FindFirst(QString(), country, -1, false, false, false, 0, false, 1);
             found; found = cat.FindNext())
            out.push_back({cat.Description().toUpper(), cat.id(), cat.IsCountry()});
    }
    return out;
}

CatCacheEntry DatabaseImportLookup::AddCategory(const QString &name, bool isCountry)
{
    ClCategory cat;
    cat.SetDB(m_db);
    if (!m_categoryIds)
        m_categoryIds = std::make_unique<CategoryIdsInUse>();
    cat.setIdsInUse(m_categoryIds.get());
    cat.setDescription(name);
    if (cat.Description().isEmpty() || cat.Description() == QLatin1String("<>")) {
        cat.CancelChange();
        return {};
    }
    // Another program may be importing too: the name is looked up again and the new ID taken
    // under the write lock (waited for as long as the other holds it), so neither adds the
    // category twice nor takes the other's ID.
    return importing::WhileLocked([&]() -> CatCacheEntry {
        dao::Transaction transaction(m_db);
        ClCategory stored;
        stored.SetDB(m_db);
        stored.setReadOnly(true);
        if (stored.LoadbyName(cat.Description())) {
            cat.CancelChange();
            return {stored.Description().toUpper(), stored.id(), stored.IsCountry()};
        }
        cat.setIsCountry(isCountry);
        cat.setTypeID(2);
        cat.Save();
        transaction.Commit();
        return {cat.Description().toUpper(), cat.id(), isCountry};
    });
}
