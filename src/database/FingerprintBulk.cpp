/*
 * Builds the SQL that selects rows for stamping, computes the fingerprint values a row receives,
 * and keeps the index that tells which records share an identity. StampSql combines the area's
 * table with StampCondition, which takes its creator bounds from CreatorRange. IdentityIndex and
 * FreshIdentity work together: a candidate counts as free only while the index has no entry for
 * it, so the index must follow each written change. Nothing here touches the database.
 */
#include "database/FingerprintBulk.h"

#include "database/ClFingerprint.h"

namespace fingerprints {

QList<int> FingerprintAreas()
{
    return {0, 1, 2, 3, 4, 5, 6, 10, 11};
}

QString FingerprintAreaTable(int area)
{
    // The cases that return T_LEXIKON must list the same areas as IsLexiconArea, otherwise
    // StampCondition leaves out the Type filter and rows of other areas are selected too.
    switch (area) {
    case 1:
        return QStringLiteral("T_GIFT");
    case 2:
        return QStringLiteral("T_GERAET");
    case 3:
        return QStringLiteral("T_BLS_KEY");
    case 4:
        return QStringLiteral("T_REZ_KOPF");
    case 0:
    case 5:
    case 6:
    case 10:
    case 11:
        return QStringLiteral("T_LEXIKON");
    default:
        return QString();
    }
}

bool IsLexiconArea(int area)
{
    return area == 0 || area == 5 || area == 6 || area == 10 || area == 11;
}

std::pair<qint32, qint32> CreatorRange(const QString &userName, bool oldFormat)
{
    ClFingerprint fp;
    if (oldFormat) {
        // Creator 3 gives 196608 to 262143: the id sits above the low 16 bits. The mask keeps the
        // product within qint32.
        const qint32 lower = (fp.GetFingerprintAktCreator(userName, true) & 0x7FFF) * 65536;
        return {lower, lower + 65535};
    }
    const qint32 creator = fp.GetFingerprintAktCreator(userName, false);
    const qint32 base = (creator & 0x7FF) * (1 << 20);
    if (creator <= 2047)
        return {base, base + 1048575};
    // Ids above 2047 map to the negative half, with the bounds swapped so that the smaller comes
    // first. Creator 2049 has base 1048576 and gives -2097151 to -1048576.
    return {-(base + 1048575), -base};
}

QString StampCondition(const StampOptions &options, int area)
{
    QString condition;
    switch (options.range) {
    case StampRange::WithoutFingerprint:
        condition = QStringLiteral(" WHERE Fingerprint1=0 AND Fingerprint2=0");
        break;
    case StampRange::OlderThan:
        condition = QStringLiteral(" WHERE Fingerprint1<")
            + QString::number(ClFingerprint::PackFingerprint1(
                options.rangeDate.date(), options.rangeDate.time()));
        break;
    case StampRange::All:
    case StampRange::NewerThan:
        break;
    }
    // The first condition added opens the WHERE clause and later ones are joined by AND, so each
    // part can be present or absent independently.
    const auto glue = [&condition] {
        condition += condition.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
    };
    if (options.byUser) {
        const auto [lower, upper] = CreatorRange(options.userName, options.convertOld);
        glue();
        condition += QStringLiteral("(Fingerprint2 BETWEEN ") + QString::number(lower)
            + QStringLiteral(" AND ") + QString::number(upper) + QLatin1Char(')');
    }
    if (IsLexiconArea(area)) {
        glue();
        condition += QStringLiteral("Type=") + QString::number(area);
    }
    return condition;
}

QString StampSql(const StampOptions &options, int area)
{
    return QStringLiteral("SELECT Fingerprint1,Fingerprint2,ID FROM ") + FingerprintAreaTable(area)
        + QLatin1Char(' ') + StampCondition(options, area);
}

std::pair<qint32, qint32> StampRow(const StampOptions &options, qint32 windowFP1, qint32 windowFP2,
    qint32 rowFP1, qint32 rowFP2, qint32 serial)
{
    ClFingerprint working;
    working.setFP1(windowFP1);
    working.setFP2(windowFP2);
    if (options.convertOld) {
        working.setFP1(rowFP1);
        working.setFP2(rowFP2);
        if (options.byUser)
            working.setCreatorID(working.GetFingerprintAktCreator(options.userName, false));
    }
    working.Serial(); // a working copy without values creates its fingerprint first
    working.setSerial(serial);
    return {working.FP1(), working.FP2()};
}

void IdentityIndex::add(qint32 id, qint32 fp2)
{
    // Zero stands for a row without an identity; indexing it would make all such rows look like
    // duplicates of each other.
    if (fp2 != 0)
        m_ids[fp2].append(id);
}

bool IdentityIndex::sharedWithOther(qint32 id, qint32 fp2) const
{
    if (fp2 == 0)
        return false;
    const auto it = m_ids.constFind(fp2);
    if (it == m_ids.cend())
        return false;
    // A record with several rows has its id in the list repeatedly: [7, 7] is not shared, [7, 7,
    // 9] is.
    for (qint32 other : *it) {
        if (other != id)
            return true;
    }
    return false;
}

void IdentityIndex::move(qint32 id, qint32 oldFp2, qint32 newFp2)
{
    const auto it = m_ids.find(oldFp2);
    if (it != m_ids.end()) {
        it->removeAll(id);
        // An empty list must go, because contains() looks only at the key and would keep reporting
        // the old value as taken.
        if (it->isEmpty())
            m_ids.erase(it);
    }
    add(id, newFp2);
}

qint32 FreshIdentity(qint32 fp2, const IdentityIndex &index)
{
    const qint32 creator = ClFingerprint::CreatorOf(fp2);
    // The counter has 2^20 values; after a full round every serial of this creator is taken.
    for (int attempt = 0; attempt <= 0xFFFFF; ++attempt) {
        const qint32 candidate
            = ClFingerprint::PackFingerprint2(creator, ClFingerprint::SerialInc());
        if (!index.contains(candidate))
            return candidate;
    }
    // Zero tells the caller that no serial was free.
    return 0;
}

} // namespace fingerprints
