/*
 * Checks the fixed-point Currency type and the conversion between amounts and the text a user
 * reads or types. A raw value counts ten-thousandths, so 25000 is 2.5. Formatting and parsing
 * depend on the global EditFlags and, for the decimal comma, on the default locale. The fixture
 * therefore sets both, and its helpers set the flags before each call.
 */
#include "common/Quantity.h"
#include "common/AppContext.h"

#include <QLocale>
#include <limits>

namespace {
class Quantity : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        appContext() = AppContext {};
    }
    void TearDown() override
    {
        // The locale and the context are global to the process, so both are put back for the tests
        // that follow.
        QLocale::setDefault(saved);
        appContext() = AppContext {};
    }
    QString format(qint64 r, qint32 flags)
    {
        appContext().EditFlags = flags;
        return FormatQuantity(Currency::fromRaw(r));
    }
    qint64 parse(const QString &text, qint32 flags, bool *ok = nullptr)
    {
        appContext().EditFlags = flags;
        return ParseQuantity(text, ok).raw();
    }
    QLocale saved;
};
constexpr qint32 kFractions = 8;
constexpr qint32 kDecimals = 12;
Currency raw(qint64 r)
{
    return Currency::fromRaw(r);
}
} // namespace

TEST(CurrencyType, RoundingAndText)
{
    EXPECT_EQ(Currency::fromDouble(0.1).raw(), 1000);
    // 0.00005 is half a raw unit; the tie goes to the even neighbour 0, not up to 1.
    EXPECT_EQ(Currency::fromDouble(0.00005).raw(), 0); // tie to even
    EXPECT_EQ((Currency(1) / Currency(3)).raw(), 3333);
    // Multiplying two raw values counts the scale twice, so one factor of 10000 must come out
    // again: 2.5 * 2.5 gives 62500, which is 6.25.
    EXPECT_EQ((raw(25000) * raw(25000)).raw(), 62500);
    EXPECT_EQ(raw(-1250).toString(), QStringLiteral("-0.125"));
    EXPECT_EQ(Currency(250).toString(), QStringLiteral("250"));
    // Four decimals at most, never a trailing zero.
    const std::pair<qint64, const char *> texts[]
        = {{1, "0.0001"}, {50, "0.005"}, {15000, "1.5"}, {123456789, "12345.6789"}, {-10000, "-1"},
            {0, "0"}, {std::numeric_limits<qint64>::min(), "-922337203685477.5808"}};
    for (const auto &[r, text] : texts)
        EXPECT_EQ(raw(r).toString(), QString::fromLatin1(text)) << r;
    Currency c;
    EXPECT_TRUE(Currency::parse(QStringLiteral(" 2,5 "), &c));
    EXPECT_EQ(c.raw(), 25000);
    EXPECT_FALSE(Currency::parse(QStringLiteral("2 Tassen"), &c));
}

TEST_F(Quantity, FormatFractions)
{
    // Fractions match within a tolerance: 1400 prints as 1/7 although a seventh is nearer 1429.
    // When no fraction fits, the rest stays decimal behind the whole number, so 13000 gives "1
    // 0,3".
    struct Case {
        qint64 raw;
        const char *text;
    } cases[] = {{0, ""}, {5000, "1/2"}, {25000, "2 1/2"}, {3333, "1/3"}, {6667, "2/3"},
        {1250, "1/8"}, {1400, "1/7"}, {2800, "2/7"}, {28750, "2 7/8"}, {2500000, "250"},
        {1000, "0,1"}, {3000, "0,3"}, {13000, "1 0,3"}, {19000, "1 0,9"}, {9500, "0,95"},
        {-15000, "-1 1/2"}, {-5000, "-1/2"}};
    for (const Case &c : cases)
        EXPECT_EQ(format(c.raw, kFractions), QString::fromUtf8(c.text)) << c.raw;
    EXPECT_EQ(format(25000, kDecimals), QStringLiteral("2,5"));
    EXPECT_EQ(format(1, kDecimals), QStringLiteral("0,0001"));
    EXPECT_EQ(format(0, kDecimals), QString());
}

TEST_F(Quantity, KitchenRoundingOfScaledAmounts)
{
    // Decimals keep three significant digits: 12.3456 becomes 12,3 and 99.95 carries over to 100.
    // A half rounds away from zero, so -0.625 gives -0,63, while the fraction form still shows
    // -5/8.
    struct Case {
        qint64 raw;
        const char *decimals;
        const char *fractions;
    } cases[] = {{1333333, "133", "133"}, {6667, "0,67", "2/3"}, {123456, "12,3", "12 0,3"},
        {15000, "1,5", "1 1/2"}, {999500, "100", "100"}, {1, "0,0001", "0,0001"},
        {-6250, "-0,63", "-5/8"}, {0, "", ""},
        {std::numeric_limits<qint64>::min(), nullptr, nullptr}};
    for (const Case &c : cases) {
        if (!c.decimals) {
            // Far beyond any kitchen: left alone.
            EXPECT_EQ(KitchenRounded(raw(c.raw)).raw(), c.raw);
            continue;
        }
        appContext().EditFlags = kDecimals;
        EXPECT_EQ(FormatKitchenQuantity(raw(c.raw)), QString::fromUtf8(c.decimals)) << c.raw;
        appContext().EditFlags = kFractions;
        EXPECT_EQ(FormatKitchenQuantity(raw(c.raw)), QString::fromUtf8(c.fractions)) << c.raw;
    }
}

TEST_F(Quantity, Parse)
{
    // Both modes must read the same value from each text, so a typed fraction is understood in
    // decimal mode too.
    struct Case {
        const char *text;
        qint64 fractions, decimals;
    } cases[] = {{"2 1/2", 25000, 25000}, {"1/3", 3333, 3333}, {"3/4", 7500, 7500},
        {"2,5", 25000, 25000}, {"2.5", 25000, 25000}, {"1 1/2", 15000, 15000}, {"", 0, 0},
        {"etwas", 0, 0}, {"-1 1/2", -15000, -15000}, {"1/16", 625, 625}, {"1e2", 1000000, 1000000}};
    for (const Case &c : cases) {
        const QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(parse(t, kFractions), c.fractions) << c.text;
        EXPECT_EQ(parse(t, kDecimals), c.decimals) << c.text;
    }
    bool ok = true;
    EXPECT_EQ(parse(QStringLiteral("1/0"), kFractions, &ok), 0);
    EXPECT_FALSE(ok);
    parse(QStringLiteral("1/2"), kFractions, &ok);
    EXPECT_TRUE(ok);
    // More than any kitchen weighs: the whole and its fraction overflowed when added.
    for (const char *huge : {"100000000000000000000 1/2", "-100000000000000000000 1/2",
             "1 100000000000000000000/2", "100000000000000000000"})
        for (qint32 flags : {kFractions, kDecimals}) {
            // Set to true before each call so that a value left over from the previous failure
            // cannot pass the check.
            ok = true;
            EXPECT_EQ(parse(QString::fromLatin1(huge), flags, &ok), 0) << huge;
            EXPECT_FALSE(ok) << huge;
        }
}

TEST_F(Quantity, RoundTripThroughText)
{
    // Only amounts that their text reproduces exactly fit here: 3333 returns from "1/3", whereas
    // 1400 would be shown as 1/7.
    for (qint64 r : {25000, 7500, 3333, 13000, -15000, 19000, 875})
        for (qint32 flags : {kFractions, kDecimals})
            EXPECT_EQ(parse(format(r, flags), flags), r) << r;
}
