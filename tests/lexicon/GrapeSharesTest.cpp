// The grape-share text of wines: written and read back, a full share of 100 %, tenths rounded,
// unknown codes dropped without shifting the items after them, and codes of the wrong length
// refused.
#include "lexicon/GrapeShares.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace lexicon;

namespace {

// Checks the grape-share writer and reader against each other through one packed text: a
// seven-character code followed by the share in tenths of a percent, item after item with no
// separator. percent turns literals into exact Currency values, and one that does not parse fails
// the test using it. The reader asks a predicate which codes are known, so no database is needed.
Currency percent(const char *text)
{
    Currency c;
    EXPECT_TRUE(Currency::parse(QString::fromLatin1(text), &c));
    return c;
}

TEST(GrapeShares, RoundTripTable)
{
    const QSet<QString> known {
        QStringLiteral("W111000"), QStringLiteral("W222000"), QStringLiteral("W333000")};
    const auto isKnown = [&](const QString &code) { return known.contains(code); };
    struct Row {
        const char *what;
        QList<GrapeShare> shares;
        QString text;
        QList<GrapeShare> readBack;
    };
    // A share takes three digits, 7.24 % becoming 072, but 100 % takes four: W111000 and 1000. The
    // second row puts another grape behind it, so a reader that took three digits there would
    // start the next code one character early. The padded code in the 60 and 40 % row must be
    // written trimmed.
    const std::vector<Row> rows {
        {"100 % alone", {{"W111000", percent("100")}}, "W1110001000",
            {{"W111000", percent("100")}}},
        {"100 % before another grape", {{"W111000", percent("100")}, {"W222000", percent("0")}},
            "W1110001000W222000000", {{"W111000", percent("100")}, {"W222000", percent("0")}}},
        {"7.24 % is kept in tenths", {{"W111000", percent("7.24")}}, "W111000072",
            {{"W111000", percent("7.2")}}},
        {"60 and 40 %", {{" W111000 ", percent("60")}, {"W222000", percent("40")}},
            "W111000600W222000400", {{"W111000", percent("60")}, {"W222000", percent("40")}}},
        {"an unknown code drops only its own item",
            {{"W999000", percent("12.5")}, {"W333000", percent("87.5")}}, "W999000125W333000875",
            {{"W333000", percent("87.5")}}},
        {"no grapes", {}, "", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The writer has to replace what the text held; the row without grapes expects it empty.
        QString text = QStringLiteral("unchanged");
        ASSERT_TRUE(WriteGrapeShares(row.shares, &text));
        EXPECT_EQ(text, row.text);
        const QList<GrapeShare> read = ReadGrapeShares(text, isKnown);
        // A fatal check, because the loop below indexes both lists by the same i.
        ASSERT_EQ(read.size(), row.readBack.size());
        for (qsizetype i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].GrapeID, row.readBack[i].GrapeID);
            EXPECT_EQ(read[i].Share, row.readBack[i].Share);
        }
    }
}

TEST(GrapeShares, WriterRefusesBadItemsAndLeavesTheTextAlone)
{
    // One comparison at the end covers the four refusals: codes of six and eight characters, a
    // share above 100 % and one below 0.
    QString text = QStringLiteral("W111000500");
    QString error;
    EXPECT_FALSE(WriteGrapeShares({{"W11100", percent("50")}}, &text, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("W11100")));
    EXPECT_FALSE(WriteGrapeShares({{"W1110000", percent("50")}}, &text));
    EXPECT_FALSE(WriteGrapeShares({{"W111000", percent("100.1")}}, &text));
    EXPECT_FALSE(WriteGrapeShares({{"W111000", percent("-1")}}, &text));
    EXPECT_EQ(text, QStringLiteral("W111000500"));
}

TEST(GrapeShares, ReaderStopsAtABrokenTail)
{
    // With every code known, a count of 1 can only come from the broken second item.
    const auto all = [](const QString &) { return true; };
    // A short tail and letters where the share belongs end the reading.
    EXPECT_EQ(ReadGrapeShares(QStringLiteral("W111000500W2220"), all).size(), 1);
    EXPECT_EQ(ReadGrapeShares(QStringLiteral("W111000500W222000ABC"), all).size(), 1);
}

} // namespace
