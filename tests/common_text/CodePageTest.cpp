#include "platform/codepage/CodePage.h"

using namespace codepage;

namespace {
QString bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b += char(v);
    return fromAnsi(b);
}
} // namespace

TEST(CodePage, EveryByteRoundTripsInEachTable)
{
    QByteArray all(256, 0);
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    EXPECT_EQ(toAnsi(fromAnsi(all)), all);
    EXPECT_EQ(toOem(fromOem(all, OemCodePage::Cp850), OemCodePage::Cp850), all);
    EXPECT_EQ(toOem(fromOem(all, OemCodePage::Cp437), OemCodePage::Cp437), all);
}

// Whole files are narrowed in steps of many characters: a character without its own byte gets
// the same best fit wherever it stands, inside a step or in the rest after the last one.
TEST(CodePage, LongTextsNarrowLikeSingleCharacters)
{
    for (const char16_t odd : {char16_t(0x20AC), char16_t(0x0085), char16_t(0x9000),
             char16_t(0x0101), char16_t(0xFFFD)}) {
        for (int at : {0, 7, 8, 15, 16, 31, 33, 39}) {
            QString text = QStringLiteral("Zwiebeln w\u00FCrfeln, in Butter d\u00FCnsten (1).");
            text[at] = QChar(odd);
            QByteArray expected;
            for (const QChar c : text)
                expected += char(toAnsiByteBestFit(c));
            EXPECT_EQ(toAnsi(text), expected) << int(odd) << " at " << at;
        }
    }
}

TEST(CodePage, KnownLetters)
{
    EXPECT_EQ(ansiChar(0x80), QChar(0x20AC));
    EXPECT_EQ(ansiChar(0xE4), QChar(u'ä'));
    EXPECT_EQ(ansiChar(0x81), QChar(0x81));
    EXPECT_EQ(oemChar(0x84, OemCodePage::Cp850), QChar(u'ä'));
    EXPECT_EQ(oemChar(0xE1, OemCodePage::Cp437), QChar(u'ß'));
    // 0x9B differs: ø in CP850, ¢ in CP437.
    EXPECT_EQ(oemChar(0x9B, OemCodePage::Cp850), QChar(u'ø'));
    EXPECT_EQ(oemChar(0x9B, OemCodePage::Cp437), QChar(u'¢'));
    EXPECT_EQ(toAnsiByteBestFit(QChar(0x0101)), 'a'); // ā
    EXPECT_EQ(toAnsiByteBestFit(QChar(0x4E00)), '?');
}

TEST(CodePage, OemViewFollowsTheChosenCodePage)
{
    setOemCodePage(OemCodePage::Cp437);
    EXPECT_EQ(oemViewToText(bytes({'G', 'r', 0x81, 'n', 0x9B})), QStringLiteral("Grün¢"));
    setOemCodePage(OemCodePage::Cp850);
    EXPECT_EQ(oemViewToText(bytes({'G', 'r', 0x81, 'n', 0x9B})), QStringLiteral("Grünø"));
    EXPECT_EQ(textToOemView(QStringLiteral("Käse")), bytes({'K', 0x84, 's', 'e'}));
    // A character CP850 cannot hold is kept rather than dropped.
    EXPECT_EQ(textToOemView(QStringLiteral("5 €")), QStringLiteral("5 €"));
}

TEST(CodePage, Utf8ByteTexts)
{
    EXPECT_EQ(utf8ByteText(QStringLiteral("ä€")), bytes({0xC3, 0xA4, 0xE2, 0x82, 0xAC}));
    EXPECT_EQ(
        decodeUtf8ByteText(bytes({'a', 0xC3, 0xA4, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x8D, 0x85})),
        QStringLiteral("aä€\U0001F345"));
    // Broken or overlong sequences stay as they are.
    const QString broken = bytes({0xC3, 'x', 0xE0, 0x80, 0x80, 0xC3});
    EXPECT_EQ(decodeUtf8ByteText(broken), broken);
}
