/*
 * Runs stamping and duplicate removal against a real work database and reads the rows back. Each
 * test fills area tables through the fixture's helpers, calls StampFingerprints or
 * RemoveDuplicateSerials with a list of area numbers, then compares both the stored columns and
 * the returned BulkResult. Area 4 is T_REZ_KOPF, area 2 is T_GERAET, and areas 0 and 6 share
 * T_LEXIKON, told apart by Type.
 */
#include "database/ClFingerprint.h"
#include "database/FingerprintBulk.h"
#include "fingerprint/FingerprintTestDb.h"

using namespace fingerprints;

namespace {

constexpr qint32 kOld = 20000000; // 1999
constexpr qint32 kNew = 26436513; // 12 March 2005
// Lies between kOld and kNew, so in the clean-up tests kNew rows may be changed while kOld rows
// must stay as they are.
const qint32 kCut = ClFingerprint::PackFingerprint1(QDate(2005, 1, 1), QTime(0, 0));

qint32 fp2(qint32 creator, qint32 serial)
{
    return ClFingerprint::PackFingerprint2(creator, serial);
}

TEST_F(FingerprintDb, StampingGivesEveryRecordItsOwnIdentity)
{
    addRecipe(1, 0, 0);
    addRecipe(2, 0, 0);
    addRecipe(3, kOld, fp2(7, 7));
    addLexicon(1, 6, 1, 0, 0); // two languages of one wine entry
    addLexicon(1, 6, 4, 0, 0);
    addLexicon(2, 6, 1, 0, 0);
    addLexicon(1, 0, 1, 0, 0); // another area

    QList<int> started;
    const BulkResult result = StampFingerprints(*db, {4, 6}, StampOptions {}, kNew, fp2(398, 5),
        [&started](int area) { started.append(area); });

    EXPECT_EQ(started, QList<int>({4, 6}));
    // Counts rows, not records: two recipes and three wine rows, although two of those rows belong
    // to one entry. Recipe 3 already has a fingerprint and is left out.
    EXPECT_EQ(result.changed, 5);
    EXPECT_EQ(result.failedRows, 0);
    EXPECT_TRUE(result.failedAreas.isEmpty());
    EXPECT_EQ(rows("T_REZ_KOPF", " WHERE ID=3").first(), std::make_pair(kOld, fp2(7, 7)));

    const auto wines = rows("T_LEXIKON", " WHERE Type=6");
    const QList<qint32> stamped
        = {fp2Of(1), fp2Of(2), wines[0].second, wines[1].second, wines[2].second};
    for (qint32 value : stamped)
        EXPECT_EQ(ClFingerprint::CreatorOf(value), 398);
    EXPECT_EQ(wines[0].second, wines[1].second) << "languages of one entry stay one record";
    // stamped[3] is left out because it equals stamped[2]; the other four must differ, even across
    // the two areas.
    const QSet<qint32> distinct = {stamped[0], stamped[1], stamped[2], stamped[4]};
    EXPECT_EQ(distinct.size(), 4);
    EXPECT_EQ(rows("T_LEXIKON", " WHERE Type=0").first(), std::make_pair(0, 0));
}

TEST_F(FingerprintDb, AnAreaWithoutTableIsSkippedAndReported)
{
    db->TableDefs().Delete(QStringLiteral("T_GERAET"));
    addRecipe(1, 0, 0);
    // The failing area comes first in the list, which proves that the run goes on to area 4
    // afterwards.
    const BulkResult result = StampFingerprints(*db, {2, 4}, StampOptions {}, kNew, fp2(398, 5));
    EXPECT_EQ(result.failedAreas, QList<int> {2});
    EXPECT_EQ(result.changed, 1);
    EXPECT_NE(fp2Of(1), 0);
}

TEST_F(FingerprintDb, RowsThatCannotBeWrittenAreNotCounted)
{
    // A 16-bit Fingerprint2 column cannot hold a stamped value.
    db->TableDefs().Delete(QStringLiteral("T_GERAET"));
    dao::TableDef td = db->CreateTableDef(QStringLiteral("T_GERAET"));
    td.Fields().Append(td.CreateField(QStringLiteral("ID"), dao::dbLong));
    td.Fields().Append(td.CreateField(QStringLiteral("Fingerprint1"), dao::dbLong));
    td.Fields().Append(td.CreateField(QStringLiteral("Fingerprint2"), dao::dbInteger));
    db->TableDefs().Append(td);
    db->Execute(
        QStringLiteral("INSERT INTO T_GERAET (ID,Fingerprint1,Fingerprint2) VALUES (1,0,0)"));
    addRecipe(1, 0, 0);

    const BulkResult result = StampFingerprints(*db, {2, 4}, StampOptions {}, kNew, fp2(398, 5));
    EXPECT_EQ(result.changed, 1);
    EXPECT_EQ(result.failedRows, 1);
    // Fingerprint1 would have fitted its column, yet it stays 0 too: a row gets both values or
    // neither.
    EXPECT_EQ(rows("T_GERAET").first(), std::make_pair(0, 0));
    EXPECT_NE(fp2Of(1), 0);
}

TEST_F(FingerprintDb, CleanUpGivesNewerDuplicatesFreshSerials)
{
    appContext().LastFPCounter = 500;
    addRecipe(1, kOld, fp2(398, 5));
    addRecipe(2, kNew, fp2(398, 5)); // duplicate of an older record
    addRecipe(3, kNew, fp2(500, 7)); // two newer records share one identity
    addRecipe(4, kNew, fp2(500, 7));
    addRecipe(5, kNew, fp2(398, 6)); // unique
    addRecipe(6, kNew, fp2(3000, 9)); // same serial, other creator: another identity
    addRecipe(7, kOld, fp2(1, 9));
    addRecipe(8, kNew, fp2(3000, 5));
    addRecipe(9, kOld, fp2(3000, 5));
    addRecipe(10, kNew, 0); // no identity at all
    addRecipe(11, kNew, 0);

    // Recipes 2, 3 and 8 are changed in that order and take serials 501, 502 and 503 from the
    // counter set to 500. Recipe 4 keeps its value because recipe 3 has already moved away from
    // it, so the pair is split by a single change.
    const BulkResult result = RemoveDuplicateSerials(*db, {4}, kCut);

    EXPECT_EQ(fp2Of(1), fp2(398, 5));
    EXPECT_EQ(fp2Of(2), fp2(398, 501));
    EXPECT_EQ(fp2Of(3), fp2(500, 502));
    EXPECT_EQ(fp2Of(4), fp2(500, 7));
    EXPECT_EQ(fp2Of(5), fp2(398, 6));
    EXPECT_EQ(fp2Of(6), fp2(3000, 9));
    EXPECT_EQ(fp2Of(8), fp2(3000, 503));
    EXPECT_LT(fp2Of(8), 0);
    EXPECT_EQ(fp2Of(9), fp2(3000, 5));
    EXPECT_EQ(fp2Of(10), 0);
    // Only the serial is replaced; the record keeps its date.
    EXPECT_EQ(rows("T_REZ_KOPF", " WHERE ID=2").first().first, kNew);

    EXPECT_EQ(result.changed, 3);
    ASSERT_EQ(result.changes.size(), 3);
    EXPECT_EQ(result.changes[0].table, "T_REZ_KOPF");
    EXPECT_EQ(result.changes[0].id, 2);
    EXPECT_EQ(result.changes[0].oldFP2, fp2(398, 5));
    EXPECT_EQ(result.changes[0].newFP2, fp2(398, 501));
}

TEST_F(FingerprintDb, CleanUpMovesAllLanguagesOfALexiconEntryTogether)
{
    addLexicon(1, 6, 1, kNew, fp2(398, 5));
    addLexicon(1, 6, 4, kNew, fp2(398, 5));
    addLexicon(2, 6, 1, kOld, fp2(398, 5));
    addLexicon(3, 0, 1, kNew, fp2(398, 5)); // other area: not compared

    // Both areas are cleaned in one call and live in the same table, so only Type keeps entry 3
    // from clashing with the wines.
    const BulkResult result = RemoveDuplicateSerials(*db, {6, 0}, kCut);

    const auto wines = rows("T_LEXIKON", " WHERE Type=6");
    EXPECT_EQ(wines[0].second, wines[1].second);
    EXPECT_NE(wines[0].second, fp2(398, 5));
    EXPECT_EQ(wines[2].second, fp2(398, 5));
    EXPECT_EQ(rows("T_LEXIKON", " WHERE Type=0").first().second, fp2(398, 5));
    // Two language rows were written, but they form one record and so give a single entry in
    // changes.
    EXPECT_EQ(result.changed, 2);
    EXPECT_EQ(result.changes.size(), 1);
}

} // namespace
