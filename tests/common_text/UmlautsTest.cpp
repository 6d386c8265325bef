#include "common/Umlauts.h"
#include "common/AppContext.h"
#include "platform/codepage/CodePage.h"
#include "platform/dao/JetFunctions.h"

namespace {
QString bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b += char(v);
    return codepage::fromAnsi(b);
}

class Umlauts : public ::testing::Test {
protected:
    void SetUp() override { appContext() = AppContext {}; }
    void TearDown() override { appContext() = AppContext {}; }
};
} // namespace

TEST_F(Umlauts, DigraphsToUmlauts)
{
    struct Case {
        const char16_t *in;
        qint16 convert, keepSS;
        const char16_t *exclusions, *out;
    } cases[] = {
        {u"Mueller", 1, 0, u"", u"Müller"},
        {u"Fuesse", 1, 0, u"", u"Füße"},
        {u"Fuesse", 1, 1, u"", u"Füsse"},
        {u"Menue", 1, 0, u"", u"Menue"}, // a digraph ending the text stays
        {u"Menue.", 1, 0, u"", u"Menü."},
        {u"MUELLER AERGER", 1, 0, u"", u"MÜLLER ÄRGER"},
        {u"Feuer und neue Mueller", 1, 0, u"EUE", u"Feuer und neue Müller"},
        {u"Oel und Aal", 1, 0, u"XAAL,OEL", u"Oel und Aal"},
        {u"Mueller", 1, 0, u"A,,B", u"Müller"}, // empty entries spare nothing
        {u"Mueller K=E4se", 0, 0, u"", u"Mueller Käse"},
    };
    for (const Case &c : cases) {
        appContext().UmlautExclusionList = QString::fromUtf16(c.exclusions);
        EXPECT_EQ(DigraphsToUmlauts(QString::fromUtf16(c.in), c.convert, c.keepSS),
            QString::fromUtf16(c.out))
            << QString::fromUtf16(c.in).toStdString();
    }
}

TEST_F(Umlauts, UmlautsToDigraphs)
{
    struct Case {
        const char16_t *in;
        bool baseOnly;
        const char16_t *out;
    } cases[] = {
        {u"Müller", false, u"Mueller"},
        {u"GRÜN", false, u"GRUEN"},
        {u"Übel", false, u"Uebel"},
        {u"Straße", false, u"Strasse"},
        {u"STRAßE", false, u"STRASSE"},
        {u"Müller", true, u"Muller"},
        {u"GRÜN", true, u"GRUN"},
        {u"Ä", false, u"Ae"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            UmlautsToDigraphs(QString::fromUtf16(c.in), 1, c.baseOnly), QString::fromUtf16(c.out));
    EXPECT_EQ(UmlautsToDigraphs(QStringLiteral("Müller"), 0, false), QStringLiteral("Müller"));
    // The export flag converts to the OEM code page even without digraphs.
    appContext().ExportCodePageFlag = 1;
    EXPECT_EQ(UmlautsToDigraphs(QStringLiteral("Käse"), 0, false), bytes({'K', 0x84, 's', 'e'}));
    EXPECT_EQ(UmlautsToDigraphs(QStringLiteral("Käse é"), 1, false),
        bytes({'K', 'a', 'e', 's', 'e', ' ', 0x82}));
}

TEST_F(Umlauts, DecodeCharEscapes)
{
    EXPECT_EQ(DecodeCharEscapes(QStringLiteral("K=E4se"), 0), QStringLiteral("Käse"));
    EXPECT_EQ(DecodeCharEscapes(QStringLiteral("=3D3D"), 0), QStringLiteral("="));
    EXPECT_EQ(DecodeCharEscapes(QStringLiteral("=e4 =A4"), 0), QStringLiteral("=e4 =A4"));
    EXPECT_EQ(DecodeCharEscapes(QStringLiteral("K=E4se"), 1), QStringLiteral("Kaese"));
}

TEST_F(Umlauts, OemDetectionRepairsDosTextButLeavesAnsiTypography)
{
    struct Case {
        QString in, out;
    } cases[] = {
        // DOS text read byte for byte: "Grüne Äpfel, Käse, Straße, Öl"
        {bytes({'G', 'r', 0x81, 'n', 'e', ' ', 0x8E, 'p', 'f', 'e', 'l', ',', ' ', 'K', 0x84, 's',
             'e', ',', ' ', 'S', 't', 'r', 'a', 0xE1, 'e', ',', ' ', 0x99, 'l'}),
            QStringLiteral("Grüne Äpfel, Käse, Straße, Öl")},
        {bytes({'M', 'e', 'n', 0x81}), QStringLiteral("Menü")},
        // Ordinary ANSI text with quotes, dashes, ellipsis, bullet and trade mark stays.
        {QStringLiteral("Er sagte „Hallo“ – dann…"), QStringLiteral("Er sagte „Hallo“ – dann…")},
        {QStringLiteral("• Mehl\n• Zucker"), QStringLiteral("• Mehl\n• Zucker")},
        {QStringLiteral("Nutella™ dazu"), QStringLiteral("Nutella™ dazu")},
        {QStringLiteral("„Kaese“ und Gruen"), QStringLiteral("„Kaese“ und Gruen")},
        {QStringLiteral("Crème à la más"), QStringLiteral("Crème à la más")},
        // A real umlaut beside an OEM view keeps the text as it is.
        {bytes({'K', 0x84, 's', 'e', ' ', 0xE4}), bytes({'K', 0x84, 's', 'e', ' ', 0xE4})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecodeCharEscapes(c.in, 0), c.out) << c.in.toStdString();
}

TEST_F(Umlauts, ToUTF8KeepsEveryCharacter)
{
    EXPECT_EQ(ToUTF8(QStringLiteral("Crème brûlée")),
        bytes({0x43, 0x72, 0xC3, 0xA8, 0x6D, 0x65, 0x20, 0x62, 0x72, 0xC3, 0xBB, 0x6C, 0xC3, 0xA9,
            0x65}));
    EXPECT_EQ(ToUTF8(QStringLiteral("5 € «x»")),
        bytes({'5', ' ', 0xE2, 0x82, 0xAC, ' ', 0xC2, 0xAB, 'x', 0xC2, 0xBB}));
    EXPECT_EQ(ToUTF8(QStringLiteral("\u00B7\tMehl")), QStringLiteral("Mehl"));
}

TEST_F(Umlauts, AccentPatterns)
{
    InitAccentClasses();
    const QStringList &classes = AccentClasses();
    EXPECT_EQ(classes[0], QStringLiteral("aàáâãäå"));
    EXPECT_EQ(classes['o' - 'a'], QStringLiteral("oòóôõöø"));
    EXPECT_EQ(classes['y' - 'a'], QStringLiteral("yýÿ"));
    EXPECT_EQ(classes['s' - 'a'], QStringLiteral("s"));
    EXPECT_EQ(MakeAccentPattern(QStringLiteral("creme")), QStringLiteral("[cç]r[eèéêë]m[eèéêë]"));
    EXPECT_EQ(MakeAccentPattern(QStringLiteral("Brot")), QStringLiteral("Br[oòóôõöø][tþ]"));
    EXPECT_EQ(MakeAccentPattern(QStringLiteral("BROT")), QStringLiteral("BROT"));
    EXPECT_EQ(MakeAccentPattern(QStringLiteral("kg")), QStringLiteral("kg"));
}

TEST_F(Umlauts, AccentPatternsFindAccentedWordsThroughJetLike)
{
    const QString creme = MakeAccentPattern(QStringLiteral("creme"));
    for (const char16_t *word : {u"Crème fraîche", u"CRÈME", u"creme", u"Crême"})
        EXPECT_TRUE(dao::JetLike(QString::fromUtf16(word), creme + QLatin1Char('*')))
            << QString::fromUtf16(word).toStdString();
    EXPECT_FALSE(dao::JetLike(QStringLiteral("Creme"), MakeAccentPattern(QStringLiteral("crama"))));
    EXPECT_TRUE(
        dao::JetLike(QStringLiteral("Brötchen"), MakeAccentPattern(QStringLiteral("brot*"))));
}
