#include "common/Umlauts.h"
#include "platform/codepage/CodePage.h"

namespace {
QString bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b += char(v);
    return codepage::fromAnsi(b);
}
} // namespace

TEST(Umlauts, DigraphsToUmlauts)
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
    for (const Case &c : cases)
        EXPECT_EQ(DigraphsToUmlauts(QString::fromUtf16(c.in), c.convert, c.keepSS,
                      QString::fromUtf16(c.exclusions)),
            QString::fromUtf16(c.out))
            << QString::fromUtf16(c.in).toStdString();
}

TEST(Umlauts, UmlautsToDigraphs)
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
        EXPECT_EQ(UmlautsToDigraphs(QString::fromUtf16(c.in), 1, c.baseOnly, 0),
            QString::fromUtf16(c.out));
    EXPECT_EQ(UmlautsToDigraphs(QStringLiteral("Müller"), 0, false, 0), QStringLiteral("Müller"));
    // The export flag converts to the OEM code page even without digraphs.
    EXPECT_EQ(UmlautsToDigraphs(QStringLiteral("Käse"), 0, false, 1), bytes({'K', 0x84, 's', 'e'}));
    EXPECT_EQ(UmlautsToDigraphs(QStringLiteral("Käse é"), 1, false, 1),
        bytes({'K', 'a', 'e', 's', 'e', ' ', 0x82}));
}

TEST(Umlauts, DecodeCharEscapes)
{
    EXPECT_EQ(DecodeCharEscapes(QStringLiteral("K=E4se"), 0, 0), QStringLiteral("Käse"));
    EXPECT_EQ(DecodeCharEscapes(QStringLiteral("=3D3D"), 0, 0), QStringLiteral("="));
    EXPECT_EQ(DecodeCharEscapes(QStringLiteral("=e4 =A4"), 0, 0), QStringLiteral("=e4 =A4"));
    EXPECT_EQ(DecodeCharEscapes(QStringLiteral("K=E4se"), 1, 0), QStringLiteral("Kaese"));
}

TEST(Umlauts, OemDetectionRepairsDosTextButLeavesAnsiTypography)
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
        EXPECT_EQ(DecodeCharEscapes(c.in, 0, 0), c.out) << c.in.toStdString();
}

TEST(Umlauts, ToUTF8KeepsEveryCharacter)
{
    EXPECT_EQ(ToUTF8(QStringLiteral("Crème brûlée")),
        bytes({0x43, 0x72, 0xC3, 0xA8, 0x6D, 0x65, 0x20, 0x62, 0x72, 0xC3, 0xBB, 0x6C, 0xC3, 0xA9,
            0x65}));
    EXPECT_EQ(ToUTF8(QStringLiteral("5 € «x»")),
        bytes({'5', ' ', 0xE2, 0x82, 0xAC, ' ', 0xC2, 0xAB, 'x', 0xC2, 0xBB}));
    EXPECT_EQ(ToUTF8(QStringLiteral("\u00B7\tMehl")), QStringLiteral("Mehl"));
}

TEST(Umlauts, AccentPatterns)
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
