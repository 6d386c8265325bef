/*
 * Checks the text conversions of the editor on their own, without a database or a window. Plain
 * strings go through the line joining and the umlaut options, while documents and RTF texts are
 * also probed with a cursor to see that the formatting stayed on the right letters.
 * QTextCursor::charFormat() gives the format of the character before the cursor, so position 2
 * asks about the second letter.
 */
#include "editor/TextTools.h"
#include "common/AppContext.h"
#include "platform/richtext/Rtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace editor;

TEST(DissolveHardLineBreaks, JoinsLinesAndKeepsParagraphBreaks)
{
    // A single break in any of the three line-end styles becomes one space, also at the very end
    // of the text; two or more in a row stay exactly as they are.
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"eins\r\nzwei\r\n\r\ndrei", "eins zwei\r\n\r\ndrei"},
        {"a\nb\n\nc\nd", "a b\n\nc d"},
        {"a\rb\r\rc", "a b\r\rc"},
        {"x\r\n\r\n\r\ny", "x\r\n\r\n\r\ny"}, // empty lines stay
        {"a\r\nb\r\nc", "a b c"}, // a one-letter line is joined too
        {"", ""},
        {"ohne Umbruch", "ohne Umbruch"},
        {"Ende\r\n", "Ende "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DissolveHardLineBreaks(QString::fromUtf8(c.in)), QString::fromUtf8(c.out))
            << c.in;
}

TEST(ReformatText, OptionsInOrder)
{
    appContext() = AppContext {};
    ReformatOptions joinOnly;
    EXPECT_EQ(ReformatText(QStringLiteral("Mueller\r\nkocht"), joinOnly, true), "Mueller kocht");
    // Titles and ingredients are never joined.
    EXPECT_EQ(ReformatText(QStringLiteral("a\r\nb"), joinOnly, false), "a\r\nb");

    ReformatOptions regenerate;
    regenerate.umlauts = true;
    EXPECT_EQ(ReformatText(QStringLiteral("Gruene Moehren"), regenerate, false), "Grüne Möhren");
    // With this option "ß" becomes "ss" even while umlauts are being put in: "Soße" turns into
    // "Sosse".
    regenerate.sharpS = true;
    EXPECT_EQ(ReformatText(QStringLiteral("Gruene Kloesse mit Soße"), regenerate, false),
        "Grüne Klösse mit Sosse");

    ReformatOptions remove;
    remove.umlauts = true;
    remove.mode = UmlautMode::Remove;
    appContext().ExportCodePageFlag = 1; // the stored text stays ANSI anyway
    // The replacement follows the case around it: "Ü" before a capital gives "UE", "Ä" before a
    // small letter gives "Ae", and "ß" between capitals gives "SS".
    EXPECT_EQ(ReformatText(QStringLiteral("Grüne SOßE ÜBER Äpfel"), remove, false),
        "Gruene SOSSE UEBER Aepfel");
    // The conversion must not leave the program-wide flag altered for later exports.
    EXPECT_EQ(appContext().ExportCodePageFlag, 1);
    appContext() = AppContext {};
}

TEST(ConvertDocumentText, KeepsFormattingAndSaysWhenItCannot)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // One paragraph with two formatted pieces: "Gruene " is bold, "Kloesse" is not. Both
    // replacements below fit inside a single piece, so nothing has to be flattened.
    c.insertText(QStringLiteral("Gruene "), bold);
    c.insertText(QStringLiteral("Kloesse"), QTextCharFormat());
    c.insertBlock();
    c.insertText(QStringLiteral("Sauce"));

    DocumentConversion done = ConvertDocumentText(&doc, 0, -1, [](const QString &t) {
        return QString(t)
            .replace(QLatin1String("ue"), QStringLiteral("ü"))
            .replace(QLatin1String("oe"), QStringLiteral("ö"));
    });
    EXPECT_TRUE(done.changed);
    EXPECT_EQ(done.flattenedRuns, 0);
    EXPECT_EQ(doc.toPlainText(), "Grüne Klösse\nSauce");
    QTextCursor probe(&doc);
    probe.setPosition(2);
    EXPECT_EQ(probe.charFormat().fontWeight(), QFont::Bold);
    probe.setPosition(9);
    EXPECT_NE(probe.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(doc.blockCount(), 2);

    // A routine that works across the pieces (here: joins words) flattens the run and says so.
    done = ConvertDocumentText(&doc, 0, -1, [](const QString &t) {
        // "e K" spans the end of the bold piece and the start of the plain one, so no piece alone
        // contains it.
        return QString(t).replace(QStringLiteral("e K"), QStringLiteral("eK"));
    });
    EXPECT_EQ(done.flattenedRuns, 1);
    EXPECT_EQ(doc.toPlainText(), "GrüneKlösse\nSauce");
}

TEST(DissolveHardParagraphBreaks, JoinsSingleBreaksKeepsEmptyParagraphs)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("eins\nzwei\n\ndrei\nvier"));
    QTextCursor c(&doc);
    c.setPosition(1);
    c.setPosition(3, QTextCursor::KeepAnchor);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    c.mergeCharFormat(italic);
    // Two breaks are dissolved, eins/zwei and drei/vier; the two around the empty paragraph do not
    // count.
    EXPECT_EQ(DissolveHardParagraphBreaks(&doc, 0, -1), 2);
    EXPECT_EQ(doc.toPlainText(), "eins zwei\n\ndrei vier");
    QTextCursor probe(&doc);
    probe.setPosition(2);
    EXPECT_TRUE(probe.charFormat().fontItalic());
}

TEST(ReformatRtfText, ConvertsPiecesAndStaysValidRtf)
{
    ReformatOptions o;
    o.umlauts = true;
    const QString rtf
        = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard{\\b Gruene }Moehren\\par\n}");
    const QString out = ReformatRtfText(rtf, o);
    QTextDocument doc;
    ASSERT_TRUE(richtext::ReadRtf(out, &doc));
    EXPECT_EQ(doc.toPlainText(), "Grüne Möhren");
    QTextCursor probe(&doc);
    probe.setPosition(2);
    EXPECT_EQ(probe.charFormat().fontWeight(), QFont::Bold);
    // Nothing to change: the stored text is handed back untouched.
    const QString plain = QStringLiteral("{\\rtf1\\ansi\\pard Salz\\par\n}");
    // Compares the raw RTF, since reading and writing it again could give other codes for the same
    // text.
    EXPECT_EQ(ReformatRtfText(plain, o), plain);
}
