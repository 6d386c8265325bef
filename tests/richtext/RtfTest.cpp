#include "platform/richtext/Rtf.h"
#include "common/GoldenFile.h"
#include "common/TestFiles.h"

#include <QFont>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QUrl>

using namespace richtext;

using testing_support::encodedImage;

namespace {

// Everything of a document a recipe text relies on, one line per block and one entry per
// run of formatting, so that two documents compare as texts and a failure shows the difference.
QString describe(const QTextDocument &doc)
{
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        const QTextList *list = b.textList();
        QString line = QStringLiteral("[align=%1 li=%2 ri=%3 fi=%4 sb=%5 sa=%6 list=%7")
                           .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
                           .arg(qRound(bf.leftMargin() * 15))
                           .arg(qRound(bf.rightMargin() * 15))
                           .arg(qRound(bf.textIndent() * 15))
                           .arg(qRound(bf.topMargin() * 15))
                           .arg(qRound(bf.bottomMargin() * 15))
                           .arg(list ? int(list->format().style()) : 0);
        if (list)
            line += QStringLiteral(" level=%1 item=%2")
                        .arg(list->format().intProperty(kListLevelProperty))
                        .arg(list->itemText(b));
        if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            line += QStringLiteral(" pagebreak");
        line += u']';
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            if (f.isImageFormat()) {
                const QTextImageFormat img = f.toImageFormat();
                const QImage image
                    = doc.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>();
                line += QStringLiteral("<img %1x%2 shown %3x%4 pixel0=%5>")
                            .arg(image.width())
                            .arg(image.height())
                            .arg(qRound(img.width()))
                            .arg(qRound(img.height()))
                            .arg(image.isNull() ? 0 : image.pixel(0, 0), 0, 16);
                continue;
            }
            const QStringList fam = f.fontFamilies().toStringList();
            line += QStringLiteral("<%1 %2%3%4%5%6 fg=%7 bg=%8>")
                        .arg(fam.isEmpty() ? doc.defaultFont().family() : fam.first())
                        .arg(f.fontPointSize() > 0 ? f.fontPointSize()
                                                   : doc.defaultFont().pointSizeF())
                        .arg(f.fontWeight() >= QFont::DemiBold ? " b" : "")
                        .arg(f.fontItalic() ? " i" : "")
                        .arg(f.fontUnderline() ? " u" : "")
                        .arg(f.fontStrikeOut() ? " s" : "")
                        .arg(f.foreground().style() != Qt::NoBrush ? f.foreground().color().name()
                                                                   : "-")
                        .arg(f.background().style() != Qt::NoBrush ? f.background().color().name()
                                                                   : "-");
            line += QString(frag.text()).replace(u'\t', QStringLiteral("\\t"));
        }
        lines << line;
    }
    return lines.join(u'\n');
}

} // namespace

// RTF -> document -> RTF -> document keeps text and formatting, and writing is stable.
TEST(Rtf, RoundTripKeepsTextAndFormatting)
{
    const QString png = QString::fromLatin1(encodedImage(Qt::red, 4, 3, "PNG").toHex());
    const QString jpg = QString::fromLatin1(encodedImage(Qt::blue, 8, 8, "JPG").toHex());
    const QString dib = QString::fromLatin1(encodedImage(Qt::green, 2, 2, "BMP").mid(14).toHex());
    const struct {
        const char *name;
        QString rtf;
    } cases[] = {
        {"paragraphs",
            QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                           "\\pard\\qc\\fs28 Kartoffelsuppe\\par\\pard\\li720\\ri360\\fi-360\\sb120"
                           "\\sa60\\qj Die Kartoffeln sch\\'e4len.\\par\\pard\\qr rechts\\par\\par"
                           "\\pard Ende}")},
        {"character styles",
            QStringLiteral(
                "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern "
                "Courier New;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
                "\\f0\\fs20 normal {\\b fett} {\\i kursiv} {\\ul unter}\\ulnone  {\\strike "
                "durch} {\\f1\\fs18 :Courier} {\\cf1 rot} {\\highlight2 markiert}\\b\\i "
                "beides\\b0\\i0 \\par}")},
        {"lists",
            QStringLiteral(
                "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}"
                "\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb"
                "\\'b7}}\\fi-720\\li720 Mehl\\par{\\pntext\\f1\\'b7\\tab}Zucker\\par"
                "\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}"
                " R\\'fchren\\par{\\pntext 2.\\tab}Backen\\par\\pard Guten Appetit\\par}")},
        {"special characters",
            QStringLiteral(
                "{\\rtf1\\ansi\\ansicpg1252\\uc1 a\\tab b\\line c \\'80 \\'96 "
                "\\u8364?\\u-10179?\\u-8704? \\{x\\} \\\\ \\~\\emdash\\ldblquote q\\rdblquote"
                "{\\uc2\\u8482\\'99\\'99}\\'fc\\par}")},
        {"pictures",
            QStringLiteral("{\\rtf1\\ansi Bild {\\pict\\pngblip\\picw4\\pich3\\picwgoal600"
                           "\\pichgoal450 ")
                + png + QStringLiteral("} und {\\*\\shppict{\\pict\\jpegblip ") + jpg
                + QStringLiteral("}}{\\nonshppict{\\pict\\wmetafile8 0102}} {\\pict\\dibitmap0 ")
                + dib + QStringLiteral("}\\par}")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument first;
        ASSERT_TRUE(ReadRtf(c.rtf, &first));
        const QString written = WriteRtf(&first);
        QTextDocument second;
        ASSERT_TRUE(ReadRtf(written, &second));
        EXPECT_EQ(describe(second).toStdString(), describe(first).toStdString());
        EXPECT_EQ(WriteRtf(&second).toStdString(), written.toStdString());
        for (const QChar ch : written)
            ASSERT_LT(ch.unicode(), 0x80) << "RTF output must be 7-bit";
    }
}

TEST(Rtf, ReadsWhatTheTextSays)
{
    const struct {
        const char *rtf;
        const char *text; // UTF-8, blocks separated by U+2029
    } cases[] = {
        {"{\\rtf1 Sch\\'e4len, 5 \\'80, \\'93q\\'94\\par}", "Schälen, 5 €, “q”"},
        {"{\\rtf1\\uc1 \\u8364?x{\\uc2\\u252\\'fc\\'fc}y\\u-10179?\\u-8704?}", "€xüy😀"},
        {"{\\rtf1 a{\\*\\unknown {b}c}d{\\foo e}f\\par}", "adef"},
        {"{\\rtf1{\\info{\\title Titel}}{\\stylesheet{\\s0 Normal;}}Text}", "Text"},
        {"{\\rtf1 Zeile\\line zwei\\tab x\\par\\par}", "Zeile\u2028zwei\tx\u2029"},
        {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt Link}}}", "Link"},
        {"{\\rtf1 a}garbage after the end", "a"},
        {"{\\rtf1 unclosed {\\b group", "unclosed group"},
        {"{\\rtf1 x\\bin3 {}}y}", "xy"},
        {"{\\rtf1 a{\\v versteckt}b\\page c}", "ab\u2029c"},
        {"{\\rtf1 a\\u8233?b\\u-4?\\u-560?\\u-559?c}", "a\u2028bc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rtf);
        QTextDocument doc;
        ASSERT_TRUE(ReadRtf(QString::fromLatin1(c.rtf), &doc));
        EXPECT_EQ(doc.toRawText().toStdString(), c.text);
    }
    QTextDocument doc;
    EXPECT_FALSE(ReadRtf(QStringLiteral("{\\rt"), &doc));
    EXPECT_TRUE(ReadRtf(QStringLiteral("{\\RTF1 x}"), &doc));
    // Bytes from a file: 8-bit characters are in the code page.
    EXPECT_TRUE(ReadRtf(QByteArray("{\\rtf1\\ansi K\xe4se \x80}"), &doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Käse €"));
    EXPECT_TRUE(ReadRtf(QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'c0}"), &doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("А"));
}

TEST(Rtf, HostileInputStaysBounded)
{
    QTextDocument doc;
    // Deep nesting is cut off without recursion; the text around it survives.
    const QString deep = QStringLiteral("{\\rtf1 a") + QString(100000, u'{') + QStringLiteral("x")
        + QString(100000, u'}') + QStringLiteral("b}");
    ASSERT_TRUE(ReadRtf(deep, &doc));
    EXPECT_TRUE(doc.toPlainText().startsWith(u'a'));
    // A picture whose header claims an enormous size is dropped, not allocated.
    QByteArray dib = encodedImage(Qt::red, 1, 1, "BMP").mid(14);
    dib[6] = char(0x7f), dib[10] = char(0x7f); // width and height above 8 million pixels
    ASSERT_TRUE(ReadRtf(QStringLiteral("{\\rtf1 {\\pict\\dibitmap0 ")
            + QString::fromLatin1(dib.toHex()) + QStringLiteral("}}"),
        &doc));
    EXPECT_EQ(doc.toPlainText(), QString());
    // A huge \bin count and parameters are clamped to the input.
    ASSERT_TRUE(ReadRtf(QStringLiteral("{\\rtf1 \\fs99999999999999 \\bin999999999999 x}"), &doc));
}

// Documents LibreOffice wrote (fonts with alternative names, character backgrounds, nested
// bulleted and numbered lists, pictures as characters and in shapes, page breaks, a table)
// read as their checked-in dumps say, and our own RTF of them reads back the same.
TEST(Rtf, ReadsRtfWrittenByLibreOffice)
{
    for (const char *name : {"fonts", "lists", "shapes", "pagebreak", "table"}) {
        SCOPED_TRACE(name);
        const QString base = QStringLiteral("rtf/libreoffice/") + QString::fromLatin1(name);
        QTextDocument doc;
        ASSERT_TRUE(ReadRtf(testing_support::readFixture(base + QStringLiteral(".rtf")), &doc));
        const QString dump = describe(doc);
        EXPECT_TRUE(
            testing_support::matchesGolden(dump.toUtf8() + '\n', base + QStringLiteral(".txt")));

        const QString written = WriteRtf(&doc);
        QTextDocument again;
        ASSERT_TRUE(ReadRtf(written, &again));
        EXPECT_EQ(describe(again).toStdString(), dump.toStdString());
    }
}

// Files cut off in the middle (a list item, a picture's data), as a broken transfer leaves
// them: everything before the cut is kept, the half picture is dropped, nothing more is made up.
TEST(Rtf, CutOffFilesKeepWhatCameBeforeTheCut)
{
    for (const char *name : {"lists-cut", "shapes-cut"}) {
        SCOPED_TRACE(name);
        const QString base = QStringLiteral("rtf/broken/") + QString::fromLatin1(name);
        QTextDocument doc;
        ReadRtf(testing_support::readFixture(base + QStringLiteral(".rtf")), &doc);
        EXPECT_TRUE(testing_support::matchesGolden(
            describe(doc).toUtf8() + '\n', base + QStringLiteral(".txt")));
    }
}

// A page break, as a character (\page) or as a paragraph property (\pagebb), makes the next
// paragraph start a page, adds no empty paragraph, and is written back.
TEST(Rtf, PageBreaksSurviveReadAndWrite)
{
    const struct {
        const char *rtf;
        const char *blocks; // text of each block, "|" between, "^" before one that starts a page
    } cases[] = {
        {"{\\rtf1 a\\page b\\par}", "a|^b"},
        {"{\\rtf1 a\\par\\page b\\par}", "a|^b"},
        {"{\\rtf1 a\\par\\pard\\pagebb b\\par\\pard c\\par}", "a|^b|c"},
        {"{\\rtf1\\page a\\par}", "^a"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rtf);
        QTextDocument doc;
        ASSERT_TRUE(ReadRtf(QString::fromLatin1(c.rtf), &doc));
        QTextDocument again;
        ASSERT_TRUE(ReadRtf(WriteRtf(&doc), &again));
        for (const QTextDocument *d : {&doc, &again}) {
            QStringList blocks;
            for (QTextBlock b = d->begin(); b.isValid(); b = b.next())
                if (b.length() > 1 || b.next().isValid())
                    blocks << ((b.blockFormat().pageBreakPolicy()
                                   & QTextFormat::PageBreak_AlwaysBefore)
                                      ? QStringLiteral("^")
                                      : QString())
                            + b.text();
            EXPECT_EQ(blocks.join(u'|').toStdString(), c.blocks);
        }
    }

    // A break after a paragraph (from HTML, say) is written as a break before the next one.
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("eins"));
    QTextBlockFormat after;
    after.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
    cursor.setBlockFormat(after);
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText(QStringLiteral("zwei"));
    QTextDocument read;
    ASSERT_TRUE(ReadRtf(WriteRtf(&doc), &read));
    EXPECT_TRUE(
        read.lastBlock().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
}

// Superscript and subscript (square metres, H2O, footnote marks) are read and written.
TEST(Rtf, SuperscriptAndSubscriptSurviveReadAndWrite)
{
    const auto runs = [](const QTextDocument &doc) {
        QStringList list;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const auto align = it.fragment().charFormat().verticalAlignment();
                list << it.fragment().text()
                        + (align == QTextCharFormat::AlignSuperScript      ? QStringLiteral("^")
                                : align == QTextCharFormat::AlignSubScript ? QStringLiteral("_")
                                                                           : QString());
            }
        return list;
    };
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(
        QStringLiteral("{\\rtf1 H{\\sub 2}O, 2 m{\\super 2} und x\\super 3\\nosupersub  y\\par}"),
        &doc));
    const QStringList expected {QStringLiteral("H"), QStringLiteral("2_"), QStringLiteral("O, 2 m"),
        QStringLiteral("2^"), QStringLiteral(" und x"), QStringLiteral("3^"), QStringLiteral(" y")};
    EXPECT_EQ(runs(doc), expected);
    const QString written = WriteRtf(&doc);
    EXPECT_TRUE(written.contains(QStringLiteral("\\super")));
    EXPECT_TRUE(written.contains(QStringLiteral("\\sub")));
    QTextDocument again;
    ASSERT_TRUE(ReadRtf(written, &again));
    EXPECT_EQ(runs(again), expected);
}

// An empty text box keeps its typing format through RTF: the recipe window's empty text (Arial
// 9.75 pt) opened in the editor (default Arial 8.25 pt) takes typed text at the box's size, so
// it prints as large as text typed into the box itself. Empty lines keep their size too.
TEST(Rtf, EmptyParagraphsKeepTheirFontAndSize)
{
    QTextDocument box;
    QTextCharFormat typing;
    typing.setFontFamilies(QStringList {QStringLiteral("Arial")});
    typing.setFontPointSize(9.75);
    QTextCursor(&box).setBlockCharFormat(typing);

    QTextDocument editor;
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    editor.setDefaultFont(font);
    ASSERT_TRUE(ReadRtf(WriteRtf(&box), &editor));
    QTextCursor typed(&editor);
    typed.insertText(QStringLiteral("Teig"));
    typed.insertBlock();
    typed.insertBlock();
    typed.insertText(QStringLiteral("kneten"));
    EXPECT_EQ(typed.charFormat().fontPointSize(), 10.0);
    EXPECT_EQ(editor.begin().begin().fragment().charFormat().fontPointSize(), 10.0);

    QTextDocument again;
    ASSERT_TRUE(ReadRtf(WriteRtf(&editor), &again));
    ASSERT_EQ(again.blockCount(), 3);
    const QTextBlock empty = again.begin().next();
    EXPECT_EQ(empty.length(), 1);
    EXPECT_EQ(empty.charFormat().fontPointSize(), 10.0);
    EXPECT_EQ(empty.charFormat().fontFamilies().toStringList(), QStringList {"Arial"});
}

// Text pasted from a web page is sized in pixels or in steps (headings, "large"); written as
// RTF it keeps the size it was shown in.
TEST(Rtf, TextPastedFromAWebPageKeepsItsSizes)
{
    QTextDocument page;
    page.setDefaultFont(QFont(QStringLiteral("Arial"), 9));
    page.setHtml(
        QStringLiteral("<h2>Zubereitung</h2><p style=\"font-size:14px\">Den Backofen vorheizen.</p>"
                       "<p><span style=\"font-size:large\">Wichtig:</span> normal weiter</p>"));
    QTextDocument read;
    ASSERT_TRUE(ReadRtf(WriteRtf(&page), &read));
    const struct {
        const char *word;
        double points;
    } cases[] = {{"Zubereitung", 13.5}, {"Backofen", 10.5}, {"Wichtig", 11.0}, {"normal", 9.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        const QTextCursor found = read.find(QString::fromLatin1(c.word));
        ASSERT_FALSE(found.isNull());
        const QTextCharFormat f = found.charFormat();
        EXPECT_DOUBLE_EQ(
            f.fontPointSize() > 0 ? f.fontPointSize() : read.defaultFont().pointSizeF(), c.points);
    }
}
