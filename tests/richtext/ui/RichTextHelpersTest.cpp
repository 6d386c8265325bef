/*
 * Drives the rich text helpers on real Qt widgets: loading plain text or RTF into a box, appending
 * to it, toggling styles, choosing font and colour, and inserting snippets. Results are read back
 * from the box's document through the small cursor helpers below, and the "tag" property tells
 * whether the last load was RTF. Dialog answers are queued beforehand, while snippets depend on
 * which widget has the focus, so that test needs a shown and active window.
 */
#include "common/ui/RichTextHelpers.h"
#include "common/AppContext.h"
#include "common/ScriptedAnswerer.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextFragment>
#include <QVBoxLayout>
#include <QWidget>

using testing_support::ScriptedAnswerer;

namespace {

// Family of the character before pos, as for formatAt, or an empty string if its format names no
// family.
QString familyAt(QTextEdit &box, int pos)
{
    QTextCursor c(box.document());
    c.setPosition(pos);
    const QStringList fam = c.charFormat().fontFamilies().toStringList();
    return fam.isEmpty() ? QString() : fam.first();
}

// A Qt cursor reports the format of the character before its position, so pos 1 describes the
// first character of the text. At the start of a block that is not empty, it is the character
// after it.
QTextCharFormat formatAt(QTextEdit &box, int pos)
{
    QTextCursor c(box.document());
    c.setPosition(pos);
    return c.charFormat();
}

// textCursor objects are copies, so the selection takes effect only once it is handed back with
// setTextCursor.
void select(QTextEdit &box, int from, int to)
{
    QTextCursor c(box.document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    box.setTextCursor(c);
}

} // namespace

TEST(RichTextHelpers, LoadPlainAndRtfText)
{
    QTextEdit box;
    // Without a record set the second argument is itself the text. A lone \r and a \r\n pair each
    // end one line, so the three line ends give four blocks.
    LoadTextFromRecordset(nullptr, QStringLiteral("Teig kneten\rruhen lassen\r\n:Code 1\r\nEnde"),
        &box, false, QString());
    EXPECT_EQ(box.property("tag").toString(), QStringLiteral("False"));
    EXPECT_EQ(box.document()->blockCount(), 4);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("Teig kneten\nruhen lassen\n:Code 1\nEnde"));
    // A line starting with a colon is set in Courier New. ":Code 1" has 7 characters, so code + 1
    // and code + 7 are its first and last; code + 9 is the "E" of the next line, back in Arial.
    const int code = box.document()->findBlockByNumber(2).position();
    EXPECT_EQ(familyAt(box, code + 1), QStringLiteral("Courier New"));
    EXPECT_EQ(familyAt(box, code + 7), QStringLiteral("Courier New"));
    EXPECT_EQ(familyAt(box, 1), QStringLiteral("Arial"));
    EXPECT_EQ(familyAt(box, code + 9), QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(formatAt(box, 1).fontPointSize(), 9.75);
    EXPECT_EQ(box.textCursor().position(), 0);

    LoadTextFromRecordset(nullptr, QString(), &box, false, QStringLiteral("{\\RTF1 {\\b fett} x}"));
    EXPECT_EQ(box.property("tag").toString(), QStringLiteral("True"));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("fett x"));
    EXPECT_EQ(formatAt(box, 1).fontWeight(), QFont::Bold);
    // Only four characters of the marker: plain text.
    LoadTextFromRecordset(nullptr, QStringLiteral("{\\rt"), &box, false, QString());
    EXPECT_EQ(box.property("tag").toString(), QStringLiteral("False"));
}

TEST(RichTextHelpers, InsertAppendsPlainAndRtf)
{
    QTextEdit box;
    LoadTextFromRecordset(nullptr, QStringLiteral("Zutaten:"), &box, false, QString());
    // Plain text continues the last paragraph. The indent is in twips, 15 to one unit of Qt's
    // margin: 512 / 15 is about 34.1, and the check allows 1 twip for rounding.
    RTFInsert(&box, QStringLiteral(" Mehl"), 512, true, false);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("Zutaten: Mehl"));
    EXPECT_EQ(formatAt(box, 12).fontWeight(), QFont::Bold);
    EXPECT_FALSE(formatAt(box, 12).fontUnderline());
    EXPECT_NE(formatAt(box, 3).fontWeight(), QFont::Bold);
    EXPECT_NEAR(box.document()->lastBlock().blockFormat().leftMargin() * 15, 512, 1);

    QImage red(3, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
    }
    // RTF starts a paragraph of its own after the existing one, and its closing \par must not add
    // a third block.
    RTFInsert(&box,
        QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\i Zubereitung} {\\pict\\pngblip ")
            + QString::fromLatin1(png.toHex()) + QStringLiteral("}\\par}"),
        -1, false, false);
    EXPECT_EQ(box.document()->blockCount(), 2);
    const QTextBlock last = box.document()->lastBlock();
    EXPECT_TRUE(last.text().startsWith(QStringLiteral("Zubereitung ")));
    EXPECT_TRUE(formatAt(box, last.position() + 1).fontItalic());
    // A picture takes one character in the document, here the last of the block. length() counts
    // the block separator too, so position + length - 1 lies right behind the picture.
    const QTextCharFormat img = formatAt(box, last.position() + last.length() - 1);
    ASSERT_TRUE(img.isImageFormat());
    const QImage shown
        = box.document()
              ->resource(QTextDocument::ImageResource, QUrl(img.toImageFormat().name()))
              .value<QImage>();
    EXPECT_EQ(shown.size(), QSize(3, 2));
}

TEST(RichTextHelpers, ToggleStyleAndDialogs)
{
    QTextEdit box;
    LoadTextFromRecordset(nullptr, QStringLiteral("Salz und Pfeffer"), &box, false, QString());
    select(box, 0, 4);
    // As the checks show, 2 and 6 both act on bold, 11 on italic and 21 on underline, while 3
    // leaves the italic text italic.
    RTFToggleStyle(&box, 2);
    EXPECT_EQ(formatAt(box, 2).fontWeight(), QFont::Bold);
    // Mixed selection: switched on; then all on: switched off.
    select(box, 0, 8);
    RTFToggleStyle(&box, 6);
    EXPECT_EQ(formatAt(box, 7).fontWeight(), QFont::Bold);
    RTFToggleStyle(&box, 6);
    EXPECT_NE(formatAt(box, 2).fontWeight(), QFont::Bold);
    RTFToggleStyle(&box, 11);
    EXPECT_TRUE(formatAt(box, 2).fontItalic());
    RTFToggleStyle(&box, 21);
    EXPECT_TRUE(formatAt(box, 2).fontUnderline());
    RTFToggleStyle(&box, 3);
    EXPECT_TRUE(formatAt(box, 2).fontItalic());

    ScriptedAnswerer user;
    QFont chosen(QStringLiteral("Courier New"), 14);
    chosen.setStrikeOut(true);
    // One answer for each dialog call below: a font, a colour, then a cancel for each of the two.
    user.answerFont(chosen).answerColor(QColor(Qt::blue)).cancel().cancel();
    RTFChooseFont(&box);
    RTFChooseColor(&box);
    const QTextCharFormat f = formatAt(box, 3);
    EXPECT_EQ(f.fontFamilies().toStringList().value(0), QStringLiteral("Courier New"));
    EXPECT_DOUBLE_EQ(f.fontPointSize(), 14);
    EXPECT_TRUE(f.fontStrikeOut());
    // The chosen font replaces the style as a whole: it is not italic, so the italic switched on
    // above is gone.
    EXPECT_FALSE(f.fontItalic());
    EXPECT_EQ(f.foreground().color(), QColor(Qt::blue));
    RTFChooseFont(&box);
    RTFChooseColor(&box);
    // Cancelled dialogs must leave the format untouched.
    EXPECT_EQ(formatAt(box, 3).fontFamilies(), f.fontFamilies());
    EXPECT_EQ(formatAt(box, 3).foreground().color(), QColor(Qt::blue));
}

TEST(RichTextHelpers, SnippetGoesInAtTheCaret)
{
    appContext() = AppContext {};
    appContext().FloskelText[3] = QStringLiteral("{+}^%~ ");
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *line = new QLineEdit(QStringLiteral("Prise Salz"));
    auto *box = new QTextEdit;
    // The layout makes the window the parent of these widgets, which are deleted along with it.
    layout->addWidget(line);
    layout->addWidget(box);
    window.show();
    // InsertFloskel is given no target and goes by the focus widget, so the window must be active
    // before setFocus takes effect.
    QApplication::setActiveWindow(&window);

    line->setFocus();
    // "Prise " is 6 characters long, so this selects "Salz". The snippet has to go in before the
    // selection and leave it standing.
    line->setSelection(6, 4);
    ASSERT_EQ(QApplication::focusWidget(), line);
    InsertFloskel(3);
    // Inserted as text, characters with a keystroke meaning included; nothing replaced.
    EXPECT_EQ(line->text(), QStringLiteral("Prise {+}^%~ Salz"));
    // Numbers that yield no snippet must leave the line unchanged.
    InsertFloskel(10);
    InsertFloskel(-1);
    InsertFloskel(4); // empty snippet
    EXPECT_EQ(line->text(), QStringLiteral("Prise {+}^%~ Salz"));

    box->setPlainText(QStringLiteral("ab"));
    box->setFocus();
    // With "b" selected, the snippet lands between "a" and "b", just as in the line edit.
    select(*box, 1, 2);
    InsertFloskel(3);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("a{+}^%~ b"));
    // The box still has the focus, but being read-only it must not be changed.
    box->setReadOnly(true);
    InsertFloskel(3);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("a{+}^%~ b"));

    // Any other control gets nothing: no keystrokes are simulated.
    auto *button = new QPushButton(QStringLiteral("OK"));
    layout->addWidget(button);
    button->setFocus();
    InsertFloskel(3);
    EXPECT_EQ(line->text(), QStringLiteral("Prise {+}^%~ Salz"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("a{+}^%~ b"));
}
