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

TEST(WrapText, HyphensBlanksAndBreaksStayAsTheyWere)
{
    // Long words, a short first line, trailing and repeated breaks, a narrow width and every
    // kind of line end, each with the layout earlier exports had.
    struct Case {
        const char *text;
        qint32 indent, width;
        const char *wrapped;
    } cases[] = {
        {"Einwortohneumbruchmoeglichkeitfuerdiesezeile und mehr", 0, 20,
            "Einwortohneumbruchm-\r\noeglichkeitfuerdies-\r\nezeile und mehr"},
        {"Kurz\r\nLang genug, um umbrochen zu werden (in Klammern) und weiter", 2, 24,
            "  Kurz\r\n  Lang genug, um \r\n  umbrochen zu werden \r\n  (in Klammern) und "
            "\r\n  weiter"},
        {"Ende mit Umbruch\r\n\r\n", 0, 70, "Ende mit Umbruch"},
        {"  eingerueckt\r\n\r\n\r\nDrei Umbrueche", 4, 30,
            "      eingerueckt\r\n\r\n     Drei Umbrueche"},
        {"a b\r\nc", 0, 3, "a \r\nb\r\nc"},
        {"Zeile eins\rZeile zwei\nZeile drei", 0, 70, "Zeile eins Zeile zwei\r\nZeile drei"},
    };
    clsRecipeExport e;
    e.SetExportMode(1);
    for (const Case &c : cases) {
        const QString text = clsRecipeExport::PlainText(QString::fromUtf8(c.text));
        EXPECT_EQ(e.WrapText(text, 0, c.indent, c.width), QString::fromUtf8(c.wrapped)) << c.text;
    }
}

TEST(WrapText, ParagraphsShortLinesAndLimit)
{
    clsRecipeExport e;
    e.SetExportMode(1);
    // A paragraph that fits keeps its empty line; a short line is joined with the next text.
    EXPECT_EQ(e.WrapText(QStringLiteral("Erster Absatz.\r\n\r\nZweiter"), 0, 0, 70),
        QStringLiteral("Erster Absatz.\r\n\r\nZweiter"));
    EXPECT_EQ(e.WrapText(QStringLiteral("Kurz\r\nund noch mehr Text"), 0, 0, 70),
        QStringLiteral("Kurz und noch mehr Text"));
    // A line starting with ":" is never joined to a short line before it.
    EXPECT_EQ(
        e.WrapText(QStringLiteral("Kurz\r\n:Tipp"), 0, 0, 70), QStringLiteral("Kurz\r\n:Tipp"));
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
    const std::pair<qint64, const char *> cases[]
        = {{15000, "1 1/2"}, {2500, "1/4"}, {3330, "1/3"}, {3333, "1/3"}, {6670, "2/3"},
            {1250, "1/8"}, {23750, "2 3/8"}, {7930, "0.793"}, {10500, "1.05"}, {20000, "2"},
            {0, ""}, {123456780000, "12345678"}, {-15000, "-1 1/2"}, {12, "0.0012"}};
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
