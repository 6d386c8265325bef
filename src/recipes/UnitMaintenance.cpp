/*
 * Reads and saves a unit's names in further languages, counts the recipes that use a yield unit
 * and merges yield units of the same name. The first three work directly on the tables through a
 * record set of their own, the merge through the clsRecipeUnit list it is given.
 */
#include "recipes/UnitMaintenance.h"

#include "platform/dao/Dao.h"
#include "recipes/RecordValues.h"
#include "recipes/clsRecipeUnit.h"

namespace recipes {

namespace {

QString text(dao::Recordset &rs, const char *name)
{
    return TextOf(rs.Fields(QString::fromLatin1(name)).Value());
}

} // namespace

UnitLanguageNames ReadUnitLanguageNames(dao::Database &db, qint32 unitId)
{
    // Without a row of that ID the names are returned as constructed, so a caller cannot tell a
    // missing unit from one without names.
    UnitLanguageNames names;
    auto rs = db.OpenRecordset(QStringLiteral("SELECT UnitShortF, UnitNameF, UnitShortI, "
                                              "UnitNameI, UnitshortS, UnitNameS FROM T_UNIT "
                                              "WHERE ID=%1")
                                   .arg(unitId),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (!rs->EOF()) {
        names.shortF = text(*rs, "UnitShortF");
        names.longF = text(*rs, "UnitNameF");
        names.shortI = text(*rs, "UnitShortI");
        names.longI = text(*rs, "UnitNameI");
        names.shortS = text(*rs, "UnitshortS");
        names.longS = text(*rs, "UnitNameS");
    }
    rs->Close();
    return names;
}

bool SaveUnitLanguageNames(dao::Database &db, qint32 unitId, const UnitLanguageNames &names)
{
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT * FROM T_UNIT WHERE ID=%1").arg(unitId), dao::dbOpenDynaset);
    if (rs->EOF())
        return false;
    // Edit has to come before the values are set and Update after them, or the changes would not
    // reach the row.
    rs->Edit();
    const std::pair<const char *, const QString *> fields[] = {{"UnitShortF", &names.shortF},
        {"UnitNameF", &names.longF}, {"UnitShortI", &names.shortI}, {"UnitNameI", &names.longI},
        {"UnitshortS", &names.shortS}, {"UnitNameS", &names.longS}};
    for (const auto &[name, value] : fields)
        rs->Fields(QString::fromLatin1(name)).setValue(*value);
    rs->Update();
    rs->Close();
    return true;
}

qint32 YieldUnitUseCountAll(dao::Database &db, qint32 yieldUnitId)
{
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT COUNT(*) AS X FROM T_REZ_KOPF WHERE RezYieldEinh=%1")
            .arg(yieldUnitId),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    // Nothing filters on FlagDeleted, so recipes in the recycle bin count as uses too.
    const qint32 count = rs->EOF() ? 0 : rs->Fields(QStringLiteral("X")).Value().toInt();
    rs->Close();
    return count;
}

qint32 RemoveDuplicateYieldUnits(
    clsRecipeUnit &units, const std::function<void(qint32, qint32)> &progress)
{
    qint32 total = 0;
    // Passes repeat until one removes nothing. With Glas, Port., GLAS, glas the first pass removes
    // entries 4 and 3 in favour of 1, the second finds none, and 2 is returned.
    for (;;) {
        qint32 removed = 0;
        for (qint32 i = 1; i < units.Count(); ++i) {
            if (progress)
                progress(units.Count(), i);
            // Upper case makes the comparison ignore case; the entry with the lowest index is the
            // one kept.
            const QString key = units.UnitNameD(i).toUpper();
            // From the highest index down, so removing one keeps the others' places.
            for (qint32 j = units.Count(); j > i; --j) {
                if (units.UnitNameD(j).toUpper() != key)
                    continue;
                const qint32 before = units.Count();
                units.Deleteentry(j, units.id(i));
                // Only a count that really fell is a removal. An entry that Deleteentry leaves in
                // place is not counted, so it cannot keep the outer loop running for ever.
                if (units.Count() < before)
                    ++removed;
            }
        }
        total += removed;
        if (removed == 0)
            return total;
    }
}

} // namespace recipes
