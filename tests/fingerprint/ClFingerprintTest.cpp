/*
 * Pins down the two signed 32-bit numbers that form a fingerprint: the first holds the minute of
 * the last change, the second the creator id and a serial. The packing tests call static functions
 * on plain values and need no fixture. The tests that create or stamp fingerprints share the user
 * name and the serial counter in appContext(), so their expected serials depend on the order of
 * calls within a test: the first new fingerprint gets 101, the next 102. The last test follows the
 * counter into the settings and back, which is what keeps serials from repeating across runs.
 */
#include "database/ClFingerprint.h"
#include "common/Settings.h"
#include "fingerprint/FingerprintTestEnv.h"
#include "platform/clock/Clock.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <stdexcept>

namespace {

// Adds a way to change the current user, from whose name the creator id of a new fingerprint is
// computed.
class FingerprintTest : public FingerprintEnv {
protected:
    static void useUser(const char *name)
    {
        appContext().WindowsUserName = QString::fromUtf8(name);
    }
};

TEST(FingerprintPacking, SecondValuePacksCreatorAndSerial)
{
    struct Case {
        qint32 creator;
        qint32 serial;
        qint32 fp2;
    };
    // The value is creator * 2^20 + serial, for example 398 * 1048576 + 5 = 417333253. A creator
    // from 2048 up does not fit beside the sign, so 2048 is taken off and the whole value negated:
    // 3000 gives -(952 * 1048576 + 5) = -998244357. Both limits of the serial and of the 12-bit
    // creator are covered.
    const Case cases[] = {
        {398, 5, 417333253},
        {3000, 5, -998244357},
        {2047, 1048575, 2147483647},
        {0, 1, 1},
        {2048, 1, -1},
        {4095, 1048575, -2147483647},
        {1, 0, 1048576},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.creator << "/" << c.serial);
        EXPECT_EQ(ClFingerprint::PackFingerprint2(c.creator, c.serial), c.fp2);
        EXPECT_EQ(ClFingerprint::CreatorOf(c.fp2), c.creator);
        EXPECT_EQ(ClFingerprint::SerialOf(c.fp2), c.serial);
    }
    // The serial keeps only its 20 bits.
    EXPECT_EQ(ClFingerprint::PackFingerprint2(398, 1048576 + 5), 417333253);
}

TEST(FingerprintPacking, FirstValuePacksTheMinuteOfTheChange)
{
    // The fields are added up as (year - 1980) * 2^20 + month * 65536 + day * 2048 + hour * 64 +
    // minute. Here that is 26214400 + 196608 + 24576 + 896 + 33 = 26436513. The 40 seconds are
    // dropped, so unpacking gives 14:33 exactly.
    EXPECT_EQ(ClFingerprint::PackFingerprint1(QDate(2005, 3, 12), QTime(14, 33, 40)), 26436513);
    EXPECT_EQ(
        ClFingerprint::UnpackFingerprint1(26436513), QDateTime(QDate(2005, 3, 12), QTime(14, 33)));

    // Edge cases of the fields: a late minute, the first day of 1980, the last minute that can be
    // packed, a leap day, and a date before 1980, whose value is negative.
    const QDateTime samples[] = {
        QDateTime(QDate(2005, 3, 12), QTime(14, 59)),
        QDateTime(QDate(1980, 1, 1), QTime(0, 0)),
        QDateTime(QDate(4027, 12, 31), QTime(23, 59)),
        QDateTime(QDate(2024, 2, 29), QTime(23, 32)),
        QDateTime(QDate(1979, 6, 1), QTime(0, 0)),
    };
    for (const QDateTime &dt : samples) {
        SCOPED_TRACE(dt.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(ClFingerprint::UnpackFingerprint1(
                      ClFingerprint::PackFingerprint1(dt.date(), dt.time())),
            dt);
    }
    EXPECT_LT(ClFingerprint::PackFingerprint1(QDate(1979, 6, 1), QTime(0, 0)), 0);
    // Year 4028 would need 2048 * 2^20 = 2^31, one more than a qint32 can hold, so packing throws
    // instead of wrapping to a negative value.
    EXPECT_THROW(
        ClFingerprint::PackFingerprint1(QDate(4028, 1, 1), QTime(0, 0)), std::overflow_error);
}

// Unpacking is the exact inverse of packing for every date the packing holds, negative
// values (before 1980) included: every minute of a day either side of 1980, and every day
// of the date range (years 100 to 4027) at a time with non-zero hour and minute fields.
TEST(FingerprintPacking, UnpackInvertsPackOverTheWholeRange)
{
    const auto roundTrips = [](const QDate &d, const QTime &t) {
        return ClFingerprint::UnpackFingerprint1(ClFingerprint::PackFingerprint1(d, t))
            == QDateTime(d, t);
    };
    for (const QDate &day : {QDate(1979, 12, 31), QDate(1980, 1, 1), QDate(1899, 12, 30)})
        for (int minute = 0; minute < 24 * 60; ++minute) {
            // Splits the running minute of the day, so 873 becomes 14:33.
            const QTime t(minute / 60, minute % 60);
            ASSERT_TRUE(roundTrips(day, t))
                << day.toString(Qt::ISODate).toStdString() << ' ' << t.toString().toStdString();
        }
    // Walks through some 1.4 million days. ASSERT stops at the first bad one, where EXPECT could
    // flood the output. 23:59 fills the hour and minute fields, so a borrow from a negative year
    // part would show up in them.
    for (QDate d(100, 1, 1); d <= QDate(4027, 12, 31); d = d.addDays(1))
        ASSERT_TRUE(roundTrips(d, QTime(23, 59))) << d.toString(Qt::ISODate).toStdString();
}

TEST(FingerprintPacking, OutOfRangeFieldsUnpackWithCarry)
{
    // 0: month 0 and day 0 of 1980 run back to 30 November 1979.
    EXPECT_EQ(ClFingerprint::UnpackFingerprint1(0), QDateTime(QDate(1979, 11, 30), QTime(0, 0)));
    // Month 13 of 2000 is January 2001; hour 31 and minute 63 carry into the next day.
    const qint32 fp1 = 20 * (1 << 20) + 13 * 65536 + 1 * 2048 + 31 * 64 + 63;
    EXPECT_EQ(ClFingerprint::UnpackFingerprint1(fp1), QDateTime(QDate(2001, 1, 2), QTime(8, 3)));
}

TEST(FingerprintPacking, CreatorIdIsPositionWeightedAnsiSum)
{
    struct Case {
        const char16_t *name;
        bool noMask;
        qint32 id;
    };
    // Each upper-cased character's ANSI code is multiplied by its position, counted from 1: "abc"
    // gives 65 * 1 + 66 * 2 + 67 * 3 = 398, the same as "ABC". Twelve times Z gives 90 * 78 =
    // 7020, which the 12-bit mask cuts to 2924 unless noMask is set.
    const Case cases[] = {
        {u"abc", false, 398},
        {u"ABC", false, 398},
        {u"ä", false, 196}, // upper-cased to Ä, ANSI 196
        {u"€", false, 128}, // ANSI code, not the Unicode one
        {u"ā", false, 65}, // outside the code page: best fit, Ā -> A
        {u"ß", false, 223}, // has no single upper-case letter and stays
        {u"ZZZZZZZZZZZZ", false, 7020 & 0xFFF},
        {u"ZZZZZZZZZZZZ", true, 7020},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(ClFingerprint::CreatorIdOfName(name, c.noMask), c.id);
    }
}

TEST(FingerprintCompare, ResultsFollowDateAndIdentity)
{
    struct Case {
        qint32 own1, own2, other1, other2, result;
    };
    // The sign tells which side is newer, plus for the own one. The size is 1 when the second
    // values match and 2 when they differ. Equal dates give 0 even for different identities, and a
    // date of 0 counts as newer than the real dates it is compared with.
    const Case cases[] = {
        {100, 7, 100, 7, 0},
        {100, 7, 50, 7, 1},
        {100, 7, 150, 7, -1},
        {100, 7, 50, 8, 2},
        {100, 7, 150, 8, -2},
        {100, 7, 100, 8, 0},
        {100, 7, 0, 7, -1},
        {0, 7, 50, 7, 1},
        {0, 7, 50, 8, 2},
        {0, 7, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.own1 << "," << c.own2 << " vs " << c.other1 << "," << c.other2);
        ClFingerprint fp;
        fp.SetFPBin(c.own1, c.own2);
        EXPECT_EQ(fp.CompareFingerprint(c.other1, c.other2), c.result);
    }
}

TEST_F(FingerprintTest, SetFlagDecidesWhenAFingerprintIsCreated)
{
    ClFingerprint fp;
    // Loading a first value of 0 leaves the fingerprint unset even though the second value is
    // good. The next read therefore replaces both, and serial 5 becomes 101.
    fp.SetFPBin(0, 417333253);
    EXPECT_FALSE(fp.isSet());
    EXPECT_EQ(fp.Serial(), 101) << "reading creates a fresh fingerprint";

    ClFingerprint held;
    // Set one by one, a second value other than 0 is enough to count as set. The 0 in the first
    // value is then kept as a date and no serial is used up, which is why the next new fingerprint
    // below gets 102.
    held.setFP2(417333253);
    held.setFP1(0);
    EXPECT_TRUE(held.isSet());
    EXPECT_EQ(held.FP1(), 0);
    EXPECT_EQ(held.Datum(), QDateTime(QDate(1979, 11, 30), QTime(0, 0)));
    EXPECT_EQ(held.CreatorID(), 398);
    EXPECT_EQ(held.Serial(), 5);

    ClFingerprint zeroed;
    zeroed.setFP1(0);
    zeroed.setFP2(0);
    // One minute of slack, because the packed date has no seconds and may lie up to a minute
    // before the present.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-60);
    EXPECT_NE(zeroed.FP1(), 0);
    EXPECT_GE(zeroed.Datum(), before);
    EXPECT_EQ(zeroed.Serial(), 102);
    EXPECT_EQ(zeroed.CreatorID(), ClFingerprint::CreatorIdOfName(QStringLiteral("TESTER"), false));
}

TEST_F(FingerprintTest, NewFingerprintsOfAHighCreatorDropTheTwelfthBit)
{
    useUser("zzzzzzzzz"); // creator id 4050
    ClFingerprint fp;
    EXPECT_EQ(fp.GetWinuserid(), QStringLiteral("ZZZZZZZZZ"));
    // Nine times Z gives 90 * 45 = 4050. A newly created fingerprint stores 4050 - 2048 = 2002,
    // which keeps the second value positive. The stored id then differs from the user's full one,
    // and the text below names another creator.
    EXPECT_EQ(fp.CreatorID(), 4050 - 2048);
    EXPECT_GT(fp.FP2(), 0);
    EXPECT_TRUE(fp.FingerprintInfoText().endsWith(
        QStringLiteral("Der Ersteller ist nicht der aktuelle Anwender.")));
}

TEST_F(FingerprintTest, SerialCounterWrapsToANewRandomStart)
{
    // 1048575 is the largest serial that fits into 20 bits, so the next call has to start over. It
    // must not hand out 0, which stands for "no serial".
    appContext().LastFPCounter = 1048575;
    const qint32 next = ClFingerprint::SerialInc();
    EXPECT_GT(next, 0);
    EXPECT_LE(next, 1048575);
    EXPECT_EQ(appContext().LastFPCounter, next);

    appContext().LastFPCounter = 0;
    ClFingerprint::SerialInit();
    EXPECT_GE(appContext().LastFPCounter, 0);
    EXPECT_LE(appContext().LastFPCounter, 1048575);

    // The random start is seeded from the program's clock, so a test can repeat it.
    {
        FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
        appContext().LastFPCounter = 0;
        ClFingerprint::SerialInit();
        const qint32 first = appContext().LastFPCounter;
        // Three hours later on the same day the start differs, while the same time of day in
        // another year repeats it below: the seed follows the time of day, not the date.
        clock.Advance(3 * 3600);
        appContext().LastFPCounter = 0;
        ClFingerprint::SerialInit();
        EXPECT_NE(appContext().LastFPCounter, first);
        clock.Set(QDateTime(QDate(2030, 1, 1), QTime(14, 30)));
        appContext().LastFPCounter = 0;
        ClFingerprint::SerialInit();
        EXPECT_EQ(appContext().LastFPCounter, first);
    }

    // A serial of 0 takes the counter without advancing it.
    appContext().LastFPCounter = 77;
    ClFingerprint fp;
    // 1048576 is 2^20, so its lower 20 bits are 0 and it counts as a serial of 0.
    fp.setSerial(1048576);
    EXPECT_EQ(fp.Serial(), 77);
    EXPECT_EQ(appContext().LastFPCounter, 77);
}

TEST_F(FingerprintTest, StampingKeepsTheIdentity)
{
    ClFingerprint fp;
    fp.SetFPBin(26436513, 417333253);
    // Only the date moves to the present. Creator 398 and serial 5 stay, and the counter is not
    // touched, so the orphan below still gets 101.
    fp.Update();
    EXPECT_EQ(fp.FP2(), 417333253);
    EXPECT_GT(fp.FP1(), 26436513);

    // Without creator the stamp makes a whole new fingerprint.
    ClFingerprint orphan;
    // A second value of 5 is serial 5 with creator 0.
    orphan.SetFPBin(26436513, 5);
    orphan.Update();
    EXPECT_EQ(orphan.Serial(), 101);
    EXPECT_NE(orphan.CreatorID(), 0);

    ClFingerprint named;
    named.SetFPBin(26436513, 417333253);
    named.UpdateFingerprint(QStringLiteral("ZZZZZZZZZ"), QDateTime(QDate(2010, 1, 2), QTime(3, 4)));
    // A name passed in keeps its full id of 4050, unlike a newly created fingerprint, so the
    // second value turns negative: -(2002 * 1048576 + 5). The serial is carried over.
    EXPECT_EQ(named.CreatorID(), 4050);
    EXPECT_EQ(named.Serial(), 5);
    EXPECT_LT(named.FP2(), 0);
    EXPECT_EQ(named.Datum(), QDateTime(QDate(2010, 1, 2), QTime(3, 4)));
}

TEST_F(FingerprintTest, InformationTexts)
{
    ClFingerprint fp;
    fp.setDatum(QDateTime(QDate(2005, 3, 12), QTime(14, 33)));
    fp.setCreatorID(fp.GetFingerprintAktCreator(QString(), false));
    fp.setSerial(5);
    EXPECT_EQ(fp.FingerprintInfoText(),
        QStringLiteral("Fingerprint: 12.03.2005 14:33:00 (Serial 000.005). "
                       "Der Ersteller ist der aktuelle Anwender."));
    EXPECT_EQ(fp.FingerprintInfoTextCRLF(),
        QStringLiteral("Fingerprint-Information:\r\nLetzte Bearbeitung am: 12.03.2005 14:33:00 "
                       "(Serial 000.005).\r\nDer Ersteller ist der aktuelle Anwender."));

    // A time of midnight is left out of the text, and the serial is padded to six digits but may
    // grow beyond them.
    fp.setSerial(1048575);
    fp.setCreatorID(398);
    fp.setDatum(QDateTime(QDate(2005, 3, 12), QTime(0, 0)));
    EXPECT_EQ(fp.FingerprintInfoText(),
        QStringLiteral("Fingerprint: 12.03.2005 (Serial 1.048.575). "
                       "Der Ersteller ist nicht der aktuelle Anwender."));

    ClFingerprint none;
    // A date alone does not make a fingerprint: without a second value the text says there is
    // none.
    none.setFP1(26436513);
    EXPECT_EQ(none.FingerprintInfoText(),
        QStringLiteral("Diese Daten verfügen über keinen Fingerprint."));
}

TEST_F(FingerprintTest, OriginSentences)
{
    const QDateTime imported(QDate(2006, 7, 1), QTime(10, 0));
    ClFingerprint none;
    // Without a fingerprint only the sentence on the origin appears, still with its leading line
    // break. Sources 0 and 1 ignore the import date, and 9 has no name, so two spaces remain after
    // "via".
    EXPECT_EQ(
        none.InfotextAndSource(0, imported), QStringLiteral("\r\nDas Rezept gehört zum Lieferset"));
    EXPECT_EQ(none.InfotextAndSource(1, imported),
        QStringLiteral("\r\nDas Rezept wurde mit Tellaron manuell erfasst"));
    EXPECT_EQ(none.InfotextAndSource(6, imported),
        QStringLiteral("\r\nDas Rezept wurde am 01.07.2006 10:00:00 via CookML importiert"));
    EXPECT_EQ(none.InfotextAndSource(9, imported),
        QStringLiteral("\r\nDas Rezept wurde am 01.07.2006 10:00:00 via  importiert"));

    ClFingerprint fp;
    fp.SetFPBin(26436513, 417333253);
    EXPECT_EQ(fp.InfotextAndSource(8, QDateTime(QDate(2006, 7, 1), QTime(0, 0))),
        fp.FingerprintInfoText()
            + QStringLiteral("\r\nDas Rezept wurde am 01.07.2006 via Tellaron Kochbuchimport "
                             "importiert"));
}

TEST_F(FingerprintTest, RecordIdText)
{
    ClFingerprint fp;
    fp.SetFPBin(26436513, 417333253);
    EXPECT_EQ(fp.GetRID(), QStringLiteral("26436513,417333253"));
    fp.SetFPBin(26436513, -998244357);
    EXPECT_EQ(fp.GetRID(), QStringLiteral("26436513,-998244357"));

    struct Case {
        const char *text;
        qint32 fp1, fp2;
    };
    // Both "." and "," separate the two numbers. Digits are read up to the first other character,
    // so "12x" gives 12, while text without digits or a number too large for 32 bits gives 0.
    const Case cases[] = {
        {"123.456", 123, 456},
        {"26436513,-998244357", 26436513, -998244357},
        {"abc", 0, 0},
        {"12x,7.6", 12, 7}, // the first "." separates: "12x,7,6"
        {"99999999999,5", 0, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ClFingerprint read;
        // Starts from other values, so that a part which cannot be read must really be overwritten
        // with 0. The result counts as set even for "abc", and reading 0 back creates no new
        // fingerprint.
        read.SetFPBin(26436513, 417333253);
        read.RIDZerlegen(QString::fromUtf8(c.text));
        EXPECT_TRUE(read.isSet());
        EXPECT_EQ(read.FP1(), c.fp1);
        EXPECT_EQ(read.FP2(), c.fp2);
        EXPECT_EQ(read.GetRID(), QString::number(c.fp1) + "," + QString::number(c.fp2));
    }
}

TEST_F(FingerprintTest, CounterIsStoredAheadOfEveryServedSerial)
{
    const auto stored = [] { return GetSetting(QString(), "EditLastFPCounter", "0", false); };
    ClFingerprint fresh;
    EXPECT_EQ(fresh.Serial(), 101);
    // Serving 101 stores 100 + 1024 = 1124, a limit that covers the serials up to 1124. Serving
    // 102 therefore writes nothing, which saves a write for each serial.
    EXPECT_EQ(stored(), "1124");
    EXPECT_EQ(ClFingerprint::SerialInc(), 102);
    EXPECT_EQ(stored(), "1124");

    // After a crash the next run starts above every serial handed out.
    appContext().LastFPCounter = 0;
    LoadLastFPCounter();
    EXPECT_EQ(appContext().LastFPCounter, 1124);
    // The first serial above the stored limit reserves the next block: 1124 + 1024 = 2148. A crash
    // thus leaves a gap in the serials but never repeats one.
    EXPECT_EQ(ClFingerprint::SerialInc(), 1125);
    EXPECT_EQ(stored(), "2148");

    // Shut-down stores the exact value.
    SaveLastFPCounter();
    EXPECT_EQ(stored(), "1125");

    // Text that is not a number loads as 0 instead of failing.
    SaveSetting(QString(), "EditLastFPCounter", "kein Wert", false);
    LoadLastFPCounter();
    EXPECT_EQ(appContext().LastFPCounter, 0);
}

} // namespace
