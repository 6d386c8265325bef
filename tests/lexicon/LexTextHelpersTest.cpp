// The word at the caret, the look-up caption, the unused-phrase text and the product
// information with its fall-back to more general food codes (over both backends).
#include "lexicon/LexTextHelpers.h"
#include "LexiconTestDb.h"

using namespace lexicon;
using testing_support::LexiconDbFixture;

namespace {

TEST(WordAtCaret, Table)
{
    struct Row {
        QString text;
        qsizetype caret;
        QString word;
    };
    const std::vector<Row> rows {
        {"apfelmus mit zimt", 0, "APFELMUS"},
        {"apfelmus mit zimt", 12, "MIT"}, // right after "mit"
        {"apfelmus mit zimt", 13, "ZIMT"}, // right after the blank
        {"apfelmus mit zimt", 3, "APFELMUS"}, // inside a word: the whole word
        {"Käsespätzle", 4, "KÄSESPÄTZLE"},
        {"crème", 2, "CRÈME"},
        {"Süßspeise", 0, "SÜßSPEISE"}, // ß stays, Qt would make it SS
        {"Vitamin-B12", 10, "B12"},
        {"CRÈME", 2, "CR"}, // capital È is no word character
        {"   ", 1, ""},
        {"", 0, ""},
        {"Ende.", 99, ""},
        {"Ende", 99, "ENDE"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(GetWordAtCaret(row.text, row.caret), row.word)
            << row.text.toStdString() << " @" << row.caret;
}

TEST(WordAtCaret, CaptionReplacesOnlyTheWord)
{
    const QString start = QStringLiteral("Lexikon-Info \"\"");
    const QString first = LexiconWordCaption(start, QStringLiteral("ZIMT"));
    EXPECT_EQ(first, QStringLiteral("Lexikon-Info \"ZIMT\""));
    EXPECT_EQ(
        LexiconWordCaption(first, QStringLiteral("MIT")), QStringLiteral("Lexikon-Info \"MIT\""));
    EXPECT_EQ(LexiconWordCaption(first, QString()), start);
}

TEST(UnusedPhrase, EmptyAndUnusedTurnIntoEachOther)
{
    EXPECT_EQ(UnusedIfEmpty(QString()), QStringLiteral("<unbenutzt>"));
    EXPECT_EQ(UnusedIfEmpty(QStringLiteral(" ")), QStringLiteral(" "));
    EXPECT_EQ(EmptyIfUnused(QStringLiteral("<UNBENUTZT>")), QString());
    EXPECT_EQ(EmptyIfUnused(QStringLiteral("<unbenutzt> ")), QStringLiteral("<unbenutzt> "));
}

class ProductInfo : public LexiconDbFixture { };

TEST_P(ProductInfo, FallsBackToMoreGeneralCodes)
{
    food(1, "B123456", QStringLiteral("Brötchen"));
    food(2, "B123450", QStringLiteral("Brötchen allgemein"));
    food(3, "B120000", QStringLiteral("Brot allgemein"));
    food(4, "C111111", QStringLiteral("Getreide"));
    food(5, "C100000", QStringLiteral("Getreide allgemein"));
    productInfo(QStringLiteral("B123456"), QString());
    productInfo(QStringLiteral("B123450"), QStringLiteral("Weizenbrötchen"));
    productInfo(QStringLiteral("C100000"), QStringLiteral("zu allgemein"));
    // The own text is Null, the code with character 7 set to "0" has one.
    EXPECT_EQ(GetBLSProductInfo(*db, QStringLiteral("B123456")), QStringLiteral("Weizenbrötchen"));
    // Only the code with characters 3-7 set to "0" has one: never asked.
    EXPECT_EQ(GetBLSProductInfo(*db, QStringLiteral("C111111")), QString());
    // The code is a value, never part of the query.
    EXPECT_EQ(GetBLSProductInfo(*db, QStringLiteral("B1' OR '")), QString());
    // The caller's text is not changed.
    const QString code = QStringLiteral("C111111");
    GetBLSProductInfo(*db, code);
    EXPECT_EQ(code, QStringLiteral("C111111"));
}

INSTANTIATE_TEST_SUITE_P(Backends, ProductInfo, ::testing::Values("File", "Server"));

} // namespace
