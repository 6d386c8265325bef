// The line rules of the text formats that the golden files do not show on their own: heading
// lines of every length, the source block pieces and the wrapping of long texts.
#include "export/ExportTextWriters.h"
#include "export/clsRecipeExport.h"

#include <gtest/gtest.h>

using namespace exporting;

TEST(MealMasterRules, HeadingLineLengths)
{
    struct Case {
        int length;
        int expected;
    };
    // Up to 55 characters the line is 70 long; longer headings are kept whole between five
    // dashes (never fewer, never a negative count), so every reader takes them as headings.
    for (const Case c : {Case {0, 70}, {4, 70}, {5, 70}, {40, 70}, {55, 70}, {56, 71}, {60, 75},
             {65, 80}, {66, 81}, {67, 82}, {120, 135}}) {
        SCOPED_TRACE(c.length);
        const QString heading(c.length, u'x');
        const QString line = MealMasterHeadingLine(heading);
        EXPECT_EQ(line.size(), c.expected);
        EXPECT_TRUE(line.startsWith(QStringLiteral("MMMMM-----")));
        EXPECT_TRUE(line.contains(QStringLiteral("-----") + heading + QStringLiteral("-----")));
    }
    EXPECT_EQ(MealMasterHeadingLine(QStringLiteral("QUELLE")),
        QStringLiteral("MMMMM") + QString(29, u'-') + QStringLiteral("QUELLE") + QString(30, u'-'));
}

TEST(MealMasterRules, SourcePieces)
{
    EXPECT_EQ(MealMasterSourcePieces(QStringLiteral("Omas Heft")),
        QStringList {QStringLiteral("-Omas Heft")});
    // No break character in the first 26 characters: cut after 26.
    const QString unbroken = QStringLiteral("Donaudampfschifffahrtsgesellschaftskapitän");
    EXPECT_EQ(MealMasterSourcePieces(unbroken),
        (QStringList {
            QStringLiteral("-") + unbroken.left(26), QStringLiteral("-") + unbroken.mid(26)}));
    // Broken after a comma, and at a line break.
    EXPECT_EQ(MealMasterSourcePieces(
                  QStringLiteral("Kochschule, Band 3, Seite 12, Auflage 4\r\nBibliothek")),
        (QStringList {QStringLiteral("-Kochschule, Band 3, Seite"),
            QStringLiteral("-12, Auflage 4"), QStringLiteral("-Bibliothek")}));
}

TEST(RezkonvRules, HeadingLineIsAlways49)
{
    EXPECT_EQ(RezkonvHeadingLine(QStringLiteral("Teig")).size(), 49);
    const QString cut = RezkonvHeadingLine(QString(40, u'x'));
    EXPECT_EQ(cut, QString(18, u'=') + QString(30, u'x') + u'=');
}

TEST(WrapText, BreaksOnlyAtBlanksAndKeepsEveryLineBreak)
{
    // A long line breaks after a blank, which stays at the line's end (our reader joins such a
    // line with the next); a word longer than the line is cut with a no-break space at the end
    // (joined without a blank); every line break of the text stays one, short lines and empty
    // lines included; no break after ".", "/" or "-" inside a word.
    struct Case {
        const char *text;
        qint32 indent, width;
        const char *wrapped;
    } cases[] = {
        {"Einwortohneumbruchmoeglichkeitfuerdiesezeile und mehr", 0, 20,
            "Einwortohneumbruchm\u00A0\r\noeglichkeitfuerdies\u00A0\r\nezeile und mehr"},
        {"Kurz\r\nLang genug, um umbrochen zu werden (in Klammern) und weiter", 2, 24,
            "  Kurz\r\n  Lang genug, um \r\n  umbrochen zu werden \r\n  (in Klammern) und "
            "\r\n  weiter"},
        {"Ende mit Umbruch\r\n\r\n", 0, 70, "Ende mit Umbruch"},
        {"  eingerueckt\r\n\r\n\r\nDrei Umbrueche", 4, 30,
            "    eingerueckt\r\n\r\n\r\n    Drei Umbrueche"},
        {"a b\r\nc", 0, 3, "a b\r\nc"},
        {"Zeile eins\rZeile zwei\nZeile drei", 0, 70, "Zeile eins\r\nZeile zwei\r\nZeile drei"},
        {"Heat over medium-high heat, shake it twice.Pour 1/2-inch v8.05", 0, 20,
            "Heat over \r\nmedium-high heat, \r\nshake it twice.Pour \r\n1/2-inch v8.05"},
        {"Zwei  Blanks bleiben  beide", 0, 12, "Zwei  \r\nBlanks \r\nbleiben  \r\nbeide"},
        {"Ende mit Blanks   \r\nund weiter", 0, 70, "Ende mit Blanks\r\nund weiter"},
    };
    clsRecipeExport e;
    e.SetExportMode(1);
    for (const Case &c : cases) {
        const QString text = clsRecipeExport::PlainText(QString::fromUtf8(c.text));
        EXPECT_EQ(e.WrapText(text, 0, c.indent, c.width).toStdString(), c.wrapped) << c.text;
    }
}

// A line holding markup is marked, and a line break is kept, wherever in the text they stand.
TEST(WrapText, MarksMarkupAndKeepsBreaksWhereverTheyStand)
{
    clsRecipeExport e;
    e.SetExportMode(1);
    const QString mark(QChar(0xA0));
    const auto wrap
        = [&e](const QString &text) { return e.WrapText(text, 0, 0, 70, nullptr, true); };
    for (int k = 0; k <= 17; ++k) {
        const QString lead(k, u'a');
        EXPECT_EQ(wrap(lead + QStringLiteral("<?xml")), mark + lead + QStringLiteral("<?xml")) << k;
        EXPECT_EQ(wrap(lead + QStringLiteral("\r\n<?xml b")),
            lead + QStringLiteral("\r\n") + mark + QStringLiteral("<?xml b"))
            << k;
        EXPECT_EQ(wrap(lead + QStringLiteral("  \r\nb")), lead + QStringLiteral("\r\nb")) << k;
        EXPECT_EQ(wrap(lead + QStringLiteral("<b\r\nc")), lead + QStringLiteral("<b\r\nc")) << k;
    }
}

TEST(WrapText, ShortLinesWidthAndLimit)
{
    clsRecipeExport e;
    e.SetExportMode(1);
    EXPECT_EQ(e.WrapText(QStringLiteral("Erster Absatz.\r\n\r\nZweiter"), 0, 0, 70),
        QStringLiteral("Erster Absatz.\r\n\r\nZweiter"));
    // A short line stays a line of its own.
    EXPECT_EQ(e.WrapText(QStringLiteral("Kurz\r\nund noch mehr Text"), 0, 0, 70),
        QStringLiteral("Kurz\r\nund noch mehr Text"));
    const QString wrapped = e.WrapText(QString(30, u'a') + u' ' + QString(50, u'b'), 0, 2, 40);
    for (const QString &line : wrapped.split(QStringLiteral("\r\n"))) {
        EXPECT_LE(line.size(), 40);
        EXPECT_TRUE(line.startsWith(QStringLiteral("  ")));
    }
    // Meal-Master stops at line 101.
    QString many;
    for (int i = 0; i < 150; ++i)
        many += QStringLiteral("Zeile %1 mit genug Text, damit nichts verbunden wird\r\n").arg(i);
    bool cut = false;
    EXPECT_EQ(e.WrapText(many, 0, 0, 70, &cut).count(QStringLiteral("\r\n")) + 1, 101);
    EXPECT_TRUE(cut);
    e.SetExportMode(51);
    EXPECT_EQ(e.WrapText(many, 0, 0, 70, &cut).count(QStringLiteral("\r\n")) + 1, 150);
    EXPECT_FALSE(cut);
}

TEST(ExchangeAmounts, FractionsOrDecimalPoint)
{
    // Exact halves, thirds, quarters and eighths as other programs write them, anything else
    // with a decimal point whatever the user's locale; nothing cut.
    const std::pair<qint64, const char *> cases[] = {{15000, "1 1/2"}, {2500, "1/4"}, {3330, "1/3"},
        {3333, "1/3"}, {6670, "2/3"}, {1250, "1/8"}, {23750, "2 3/8"}, {7930, "0.793"},
        {10500, "1.05"}, {20000, "2"}, {0, ""}, {123456780000, "12345678"}, {-15000, "-1 1/2"},
        {12, "0.0012"}, {1, "0.0001"}, {123456, "12.3456"}, {-7930, "-0.793"}, {20020, "2.002"}};
    for (const auto &[raw, text] : cases)
        EXPECT_EQ(ExchangeAmountText(Currency::fromRaw(raw)), QString::fromLatin1(text)) << raw;
}

TEST(MealMasterRules, UnitCodesKeepTheirCase)
{
    EXPECT_EQ(MealMasterUnitCode(QStringLiteral("t")), QStringLiteral("t"));
    EXPECT_EQ(MealMasterUnitCode(QStringLiteral("T")), QStringLiteral("T"));
    EXPECT_EQ(MealMasterUnitCode(QStringLiteral("tbsp")), QStringLiteral("tb"));
    EXPECT_EQ(MealMasterUnitCode(QStringLiteral("fl oz")), QStringLiteral("fl"));
    EXPECT_EQ(MealMasterUnitCode(QStringLiteral("gal")), QStringLiteral("ga"));
    EXPECT_EQ(MealMasterUnitCode(QStringLiteral("clv")), QString());
    EXPECT_EQ(MealMasterUnitCode(QStringLiteral("cup")), QString());
}

namespace {

// The text mark's rule written plainly (every comparison for every line): the quick checks in
// front of it must not change a single answer.
bool markedAsFirstWritten(const QString &line)
{
    qsizetype b = 0;
    while (b < line.size() && line[b] == u' ')
        ++b;
    const QStringView t = QStringView(line).mid(b);
    if (t.isEmpty())
        return false;
    const auto startsWith
        = [&t](QLatin1String word) { return t.startsWith(word, Qt::CaseInsensitive); };
    if (startsWith(QLatin1String("MMMMM")) || startsWith(QLatin1String("-----"))
        || startsWith(QLatin1String("EEEEE")) || line.contains(QLatin1String("<?xml")))
        return true;
    for (const char *key :
        {"TITLE:", "YIELD:", "SERVINGS:", "CATEGORIES:", ":FINGERPRINT:", ":NOTIZEN:"})
        if (startsWith(QLatin1String(key)))
            return true;
    if (line.startsWith(QLatin1String("      H    ")))
        return true;
    // A line shorter than 8 characters has a blank column 8 (and 11) for the reader.
    if (line.size() >= 8 && line[7] != u' ')
        return false;
    if (line.size() >= 11 && line[10] != u' '
        && !(line[8].isLetter() && line[9].isLetter() && line[10].isLetter()))
        return false;
    const char16_t first = t.front().unicode();
    if (first == u'.')
        return t.size() > 1 && t[1].isDigit() && t[1].unicode() < 0x80;
    return (first >= u'1' && first <= u'9') || first == u'0' || first == 0xBC || first == 0xBD
        || first == 0xBE;
}

} // namespace

TEST(MealMasterRules, TextMarkAnswersAsWrittenPlainly)
{
    // First characters: Latin-1 and its neighbours, and every character that folds to an
    // ASCII one (the long s reads as "s", the Kelvin sign as "k").
    QList<char16_t> firsts;
    for (char32_t c = 1; c <= 0xFFFF; ++c)
        if (c < 0x300 || (c >= 0x2000 && c < 0x2100) || QChar::toCaseFolded(c) < 0x80)
            firsts << char16_t(c);
    firsts << char16_t(0xD83D) << char16_t(0xFFFE);
    const char *const tails[] = {"MMMM", "MMMM-----", "----", "EEEE", "eeee", "ITLE: x",
        "itle:", "IELD: 4", "ERVINGS: 2", "ATEGORIES:", "FINGERPRINT: 1,2", "NOTIZEN:", "MMM",
        "ITLE", "", " 1/2 c   Mehl", "      1 c  Mehl", "   1 ts Salz", "?xml version", "x <?xml",
        "     H    Buch", "      H    Buch", "  Zwiebeln würfeln", "75F", "80 °C.", "5", " Std.",
        "5 Stunden", "5 l", "5 ltr Milch"};
    for (const char16_t first : std::as_const(firsts)) {
        for (const char *tail : tails) {
            for (const char *blanks : {"", "  ", "      "}) {
                const QString line = QLatin1String(blanks) + QChar(first) + QString::fromUtf8(tail);
                ASSERT_EQ(MealMasterNeedsTextMark(line), markedAsFirstWritten(line))
                    << line.toStdString() << " U+" << std::hex << int(first);
            }
        }
    }
}

TEST(ExportText, ControlCharactersGoAsBefore)
{
    // The rule character by character, as it was first written.
    const auto plain = [](const QString &text) {
        QString s;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if ((u < 0x20 && u != u'\t' && u != u'\r' && u != u'\n') || u == 0xFFFE || u == 0xFFFF)
                continue;
            s += c;
        }
        return s;
    };
    // Every character the rule tells apart, at the edges of the blocks the scan reads.
    QList<char16_t> probes;
    for (char32_t c = 0; c < 0x300; ++c)
        probes << char16_t(c);
    for (char32_t c = 0xD7FF; c <= 0xFFFF; ++c)
        if (c < 0xD802 || c > 0xFFEF)
            probes << char16_t(c);
    const QString base = QStringLiteral("Die Zwiebeln würfeln und in Butter glasig dünsten, "
                                        "dann die Äpfel dazu.");
    for (const qsizetype size : {0, 1, 31, 32, 33, 64, 65, 70}) {
        const QString text = base.left(size);
        EXPECT_EQ(clsRecipeExport::WithoutControlCharacters(text), text);
        for (const char16_t u : std::as_const(probes)) {
            for (const qsizetype at : {0, 1, 30, 31, 32, 33, 63, 64, 69}) {
                if (at > size)
                    continue;
                QString t = text;
                t.insert(at, QChar(u));
                ASSERT_EQ(clsRecipeExport::WithoutControlCharacters(t), plain(t))
                    << size << " " << at << " U+" << std::hex << int(u);
                if (size == 70) {
                    t.insert(0, QChar(0x1A)); // one early, one late in the text
                    ASSERT_EQ(clsRecipeExport::WithoutControlCharacters(t), plain(t)) << at;
                }
            }
        }
    }
}
