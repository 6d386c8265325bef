/*
 * Checks the parts of the bulk fingerprint run on plain numbers, with no database open: the SQL
 * that picks the rows, the value range of one creator, the pair a row receives, and the index that
 * finds shared identities. The expected literals pin down the packed layout: for creator 398,
 * Fingerprint2 is 398 * 1048576 plus the serial, so serial 5 gives 417333253. FreshIdentity also
 * depends on the serial counter in appContext().
 */
#include "database/FingerprintBulk.h"
#include "database/ClFingerprint.h"
#include "fingerprint/FingerprintTestEnv.h"

#include <gtest/gtest.h>

using namespace fingerprints;

namespace {

TEST_F(FingerprintEnv, StampQueriesPerAreaAndOption)
{
    StampOptions all;
    all.range = StampRange::All;
    EXPECT_EQ(StampSql(all, 6),
        QStringLiteral("SELECT Fingerprint1,Fingerprint2,ID FROM T_LEXIKON  WHERE Type=6"));
    EXPECT_EQ(
        StampSql(all, 3), QStringLiteral("SELECT Fingerprint1,Fingerprint2,ID FROM T_BLS_KEY "));

    StampOptions mine;
    mine.byUser = true;
    mine.userName = QStringLiteral("abc");
    // The bounds are serial 0 and the highest serial of creator 398: 398 * 1048576 = 417333248,
    // and 1048575 more is 418381823.
    EXPECT_EQ(StampSql(mine, 4),
        QStringLiteral(
            "SELECT Fingerprint1,Fingerprint2,ID FROM T_REZ_KOPF  WHERE Fingerprint1=0 AND "
            "Fingerprint2=0 AND (Fingerprint2 BETWEEN 417333248 AND 418381823)"));

    StampOptions older;
    older.range = StampRange::OlderThan;
    older.rangeDate = QDateTime(QDate(2005, 3, 12), QTime(0, 0));
    // 26436513 is 14:33 on that day; taking off 14 * 64 + 33 = 929 leaves midnight, 26435584.
    EXPECT_EQ(StampCondition(older, 10),
        QStringLiteral(" WHERE Fingerprint1<") + QString::number(26436513 - 14 * 64 - 33)
            + QStringLiteral(" AND Type=10"));
}

TEST_F(FingerprintEnv, CreatorRangesCoverExactlyOneCreator)
{
    // "ZZZZZZZZZ" has the creator id 4050.
    const auto [lower, upper] = CreatorRange(QStringLiteral("ZZZZZZZZZ"), false);
    EXPECT_EQ(ClFingerprint::CreatorOf(lower), 4050);
    EXPECT_EQ(ClFingerprint::CreatorOf(upper), 4050);
    EXPECT_EQ(upper - lower, 1048575);
    EXPECT_LT(upper, 0);
    // Negative values run backwards: the number just below the range belongs to the next higher
    // creator, the one just above it to the next lower.
    EXPECT_EQ(ClFingerprint::CreatorOf(lower - 1), 4051);
    EXPECT_EQ(ClFingerprint::CreatorOf(upper + 1), 4049);

    // Old format: the unmasked id fills bits 30..16.
    EXPECT_EQ(CreatorRange(QStringLiteral("abc"), true), std::make_pair(26083328, 26148863));
}

TEST_F(FingerprintEnv, StampedRowsTakeTheWindowsDateAndCreator)
{
    StampOptions options;
    const qint32 window1 = 26436513;
    const qint32 window2 = ClFingerprint::PackFingerprint2(398, 5);
    const auto stamped = StampRow(options, window1, window2, 0, 0, 42);
    EXPECT_EQ(stamped.first, window1);
    EXPECT_EQ(stamped.second, ClFingerprint::PackFingerprint2(398, 42));

    // Converting the old format keeps the row's date and, for one user, sets that creator.
    options.convertOld = true;
    options.byUser = true;
    options.userName = QStringLiteral("ZZZZZZZZZ");
    // The window date is one higher than the row's, so the result shows which of the two was used.
    // 26083333 is 398 * 65536 + 5, creator 398 in the old format.
    const auto converted = StampRow(options, window1 + 1, window2, window1, 26083333, 44);
    EXPECT_EQ(converted.first, window1);
    EXPECT_EQ(ClFingerprint::CreatorOf(converted.second), 4050);
    EXPECT_EQ(ClFingerprint::SerialOf(converted.second), 44);
}

TEST_F(FingerprintEnv, IdentityIndexSeesMovesOfEarlierRows)
{
    IdentityIndex index;
    index.add(1, 417333253);
    index.add(2, 417333253);
    index.add(3, 417333253 + 1);
    index.add(4, 0);
    index.add(4, 0);
    index.add(5, 7);
    index.add(5, 7);

    EXPECT_TRUE(index.sharedWithOther(1, 417333253));
    EXPECT_FALSE(index.sharedWithOther(3, 417333254));
    EXPECT_FALSE(index.sharedWithOther(4, 0)) << "rows without fingerprint have no identity";
    EXPECT_FALSE(index.sharedWithOther(5, 7)) << "the same id is the same row";

    // Once row 1 has left the shared value, row 2 is its sole holder and no longer counts as a
    // duplicate.
    index.move(1, 417333253, 417333299);
    EXPECT_FALSE(index.sharedWithOther(2, 417333253));
    EXPECT_TRUE(index.contains(417333299));
}

TEST_F(FingerprintEnv, FreshIdentityKeepsTheCreatorAndAvoidsTakenSerials)
{
    appContext().LastFPCounter = 9;
    IdentityIndex index;
    index.add(1, ClFingerprint::PackFingerprint2(3000, 10));
    // The counter stands at 9, so serial 10 comes first; creator 3000 already holds it, which
    // leads to 11.
    const qint32 fresh = FreshIdentity(ClFingerprint::PackFingerprint2(3000, 5), index);
    EXPECT_EQ(ClFingerprint::CreatorOf(fresh), 3000);
    EXPECT_EQ(ClFingerprint::SerialOf(fresh), 11);
    EXPECT_LT(fresh, 0);
}

} // namespace
