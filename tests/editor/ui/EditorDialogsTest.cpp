/*
 * Drives the editor's paragraph, objects and phrase dialogs through their controls and checks the
 * effect on the text box they work on. A dialog first gets its text box, fills its own fields from
 * it, and writes back when a field is left or a button is clicked. Lengths appear in centimetres
 * but are kept in twips, 567 to the centimetre. The phrases come from the program-wide context, so
 * the test that fills them also clears them at its end.
 */
#include "common/AppContext.h"
#include "common/ScriptedAnswerer.h"
#include "common/ui/WindowHelpers.h"
#include "editor/ui/FrmEditorAbsatz.h"
#include "editor/ui/FrmEditorObjects.h"
#include "editor/ui/FrmFloskelInfo.h"
#include "editor/ui/RichTextControl.h"
#include "ui_FrmEditorAbsatz.h"
#include "ui_FrmEditorObjects.h"

#include "editor/ui/UserInput.h"
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace testing_support;
using namespace interaction;
using editor::ui::RichTextControl;

namespace {

// Acts like a user who types a value and moves on. The focus event is delivered at once, so the
// dialog has already taken the value over, or put the old one back, when this returns.
void leave(QLineEdit *box, const QString &text)
{
    box->setText(text);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(box, &out);
}

// Appends a space and a picture for each count. The widths run 5, 6 and so on, which lets a test
// tell from the size which picture is left.
void addPictures(QTextEdit &box, int count)
{
    QTextCursor c(box.document());
    c.movePosition(QTextCursor::End);
    for (int i = 0; i < count; ++i) {
        QImage image(5 + i, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QUrl name(QStringLiteral("dlgtest:%1").arg(i));
        // The text stores only the picture's name; the document must hold the image under the same
        // name for it to be found.
        box.document()->addResource(QTextDocument::ImageResource, name, image);
        QTextImageFormat f;
        f.setName(name.toString());
        c.insertText(QStringLiteral(" "));
        c.insertImage(f);
    }
}

} // namespace

TEST(ParagraphDialog, ShowsAndWritesCentimetresWithTheDecimalComma)
{
    QTextEdit box;
    box.setPlainText(QStringLiteral("erste Zeile\nzweite Zeile"));
    RichTextControl rtb(&box);
    rtb.setSelIndent(567);
    rtb.setRightMargin(editor::ui::kNoRightMargin);

    FrmEditorAbsatz dlg;
    dlg.setRTFControl(&box);
    auto &ui = dlg.controls();
    EXPECT_EQ(dlg.windowTitle(), "Absatz-/Auswahl-/Text-Einstellungen");
    EXPECT_EQ(ui.tbIndent->text(), "1,00 cm");
    EXPECT_EQ(ui.tbHaengingIndent->text(), "0,00 cm");
    EXPECT_EQ(ui.tbRightMargin->text(), "1746,03 cm");
    EXPECT_FALSE(ui.cmdFont->isEnabled()); // nothing selected

    // "1,00 cm" has to read back as exactly 567, or a value would drift just by passing through
    // the field.
    leave(ui.tbIndent, ui.tbIndent->text()); // unchanged: 567 again
    EXPECT_EQ(rtb.SelIndent(), 567);
    // The unit, the space before it and the decimal sign are free: each spelling means 2 * 567 =
    // 1134 twips.
    for (const char *typed : {"2", "2 cm", "2,0", "2.0cm"}) {
        leave(ui.tbIndent, QString::fromLatin1(typed));
        EXPECT_EQ(rtb.SelIndent(), 1134) << typed;
        EXPECT_EQ(ui.tbIndent->text(), "2,00 cm");
    }
    leave(ui.tbHaengingIndent, QStringLiteral("0,5"));
    // 0.5 * 567 = 283.5 is rounded up to 284; 1.5 cm and 5.5 cm below also end on a half, giving
    // 851 and 3119.
    EXPECT_EQ(rtb.SelHangingIndent(), 284);
    EXPECT_EQ(rtb.SelIndent(), 1134); // the first line stays where it was
    leave(ui.tbRightIndent, QStringLiteral("1,5 cm"));
    EXPECT_EQ(rtb.SelRightIndent(), 851);
    leave(ui.tbRightIndent, QStringLiteral("-3")); // refused, the box shows the text's value
    EXPECT_EQ(ui.tbRightIndent->text(), "1,50 cm");
    leave(ui.tbRightMargin, QStringLiteral("10"));
    EXPECT_EQ(rtb.RightMargin(), 5670);

    // Tab stops: letters are not typed into the count; three stops list 00, 01, 02.
    ui.tbTabCount->clear();
    typeText(ui.tbTabCount, QStringLiteral("a3x"));
    EXPECT_EQ(ui.tbTabCount->text(), "3");
    leave(ui.tbTabCount, QStringLiteral("3"));
    ASSERT_EQ(ui.lbTabs->count(), 3);
    // New stops are spaced half an inch apart, so the third stands at 3 * 1.27 = 3.81 cm.
    EXPECT_EQ(ui.lbTabs->item(0)->text(), "00\t1,27 cm");
    EXPECT_EQ(ui.lbTabs->item(2)->text(), "02\t3,81 cm");
    // With no entry clicked a position goes to tab stop 0.
    leave(ui.tbTabValue, QStringLiteral("4"));
    EXPECT_EQ(rtb.SelTabs(0), 2268);
    EXPECT_EQ(ui.lbTabs->item(0)->text(), "00\t4,00 cm");
    ui.lbTabs->setCurrentRow(2);
    // Selecting a row by code is not a click, so the handler is called directly; it moves the
    // number and the value of stop 2 into the fields.
    dlg.lbTabs_Click();
    EXPECT_EQ(ui.lblTabNum->text(), "2");
    EXPECT_EQ(ui.tbTabValue->text(), "3,81");
    leave(ui.tbTabValue, QStringLiteral("5,5"));
    EXPECT_EQ(rtb.SelTabs(2), 3119);
    leave(ui.tbTabCount, QStringLiteral("99")); // more than a paragraph takes
    // Too large a count is cut to the maximum instead of being refused.
    EXPECT_EQ(rtb.SelTabCount(), editor::ui::kMaxTabStops);
}

TEST(ParagraphDialog, BulletsAndFont)
{
    QTextEdit box;
    box.setPlainText(QStringLiteral("eins\nzwei"));
    QTextCursor c(box.document());
    // The cursor is still at the start of the text, so the second paragraph stays without a bullet
    // and the selection made below is mixed.
    c.createList(QTextListFormat::ListDisc); // only the first paragraph
    c.setPosition(0);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    box.setTextCursor(c);

    FrmEditorAbsatz dlg;
    dlg.setRTFControl(&box);
    auto &ui = dlg.controls();
    EXPECT_FALSE(ui.chkBulleted->isChecked());
    EXPECT_FALSE(ui.tbBulletIndent->isEnabled()); // mixed selection
    EXPECT_TRUE(ui.cmdFont->isEnabled());

    // setChecked() does not send the clicked signal, so the handler has to be called by hand.
    ui.chkBulleted->setChecked(true);
    dlg.chkBulleted_Click();
    EXPECT_EQ(RichTextControl(&box).SelBullet(), editor::ui::BulletState::On);
    EXPECT_TRUE(ui.tbBulletIndent->isEnabled());
    ui.chkBulleted->setChecked(false);
    dlg.chkBulleted_Click();
    EXPECT_EQ(RichTextControl(&box).SelBullet(), editor::ui::BulletState::Off);
    leave(ui.tbBulletIndent, QStringLiteral("1"));
    EXPECT_EQ(RichTextControl(&box).BulletIndent(), 567);

    ScriptedAnswerer user;
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(14);
    // The answer must be waiting before the click, which opens the font dialog.
    user.answerFont(font);
    ui.cmdFont->click();
    QTextCursor probe(box.document());
    probe.setPosition(2);
    EXPECT_EQ(probe.charFormat().fontPointSize(), 14);
}

TEST(ObjectsDialog, ListsPicturesDeletesAndRebuildsTheList)
{
    appContext() = AppContext {}; // the temporary folder of the system
    QTextEdit box;
    box.setPlainText(QStringLiteral("Kuchen"));
    addPictures(box, 2);
    FrmEditorObjects dlg;
    dlg.SetTextControl(&box);
    auto &ui = dlg.controls();
    EXPECT_EQ(dlg.windowTitle(), "OLE/ActiveX-Objekte im Text");
    ASSERT_EQ(ui.lbOLEListe->count(), 2);
    EXPECT_EQ(ui.lbOLEListe->item(0)->text(), "Bild (5 x 4)");
    // "Kuchen" takes positions 0 to 5, then come space, picture, space, picture at 6 to 9. The
    // entry carries the position of its picture, here 9.
    EXPECT_EQ(ui.lbOLEListe->item(1)->data(Qt::UserRole).toInt(), 9);
    EXPECT_FALSE(ui.cmdDel->isEnabled());
    EXPECT_FALSE(ui.FrameActions->isEnabled());

    ui.lbOLEListe->setCurrentRow(0);
    EXPECT_TRUE(ui.cmdDel->isEnabled());
    EXPECT_TRUE(ui.FrameActions->isEnabled());
    ASSERT_EQ(ui.lbAction->count(), 1);
    EXPECT_FALSE(ui.cmdAction->isEnabled());
    ui.lbAction->setCurrentRow(0);
    EXPECT_TRUE(ui.cmdAction->isEnabled());
    QString opened;
    // The opener is shared by all dialogs of this kind. It is kept and put back after the click,
    // because the replacement writes to a local variable of this test.
    const auto keep = FrmEditorObjects::openPicture();
    FrmEditorObjects::openPicture() = [&](const QString &file) {
        opened = file;
        return true;
    };
    ui.cmdAction->click();
    FrmEditorObjects::openPicture() = keep;
    // The action hands the opener a picture file that can still be read after the click: it is the
    // first picture, 5 by 4.
    EXPECT_EQ(QImage(opened).size(), QSize(5, 4));

    ScriptedAnswerer user;
    user.answer(vbNo);
    ui.cmdDel->click();
    EXPECT_EQ(user.last().text, "Soll das Objekt wirklich aus dem Text gelöscht werden ?");
    EXPECT_EQ(RichTextControl(&box).Pictures().size(), 2);
    EXPECT_EQ(ui.lbOLEListe->count(), 2);

    user.answer(vbYes);
    ui.cmdDel->click();
    ASSERT_EQ(RichTextControl(&box).Pictures().size(), 1);
    ASSERT_EQ(ui.lbOLEListe->count(), 1);
    // The remaining entry names the picture that is left, at its new position.
    EXPECT_EQ(ui.lbOLEListe->item(0)->text(), "Bild (6 x 4)");
    // With the first picture gone the other one moves from position 9 to 8. An entry with its old
    // position would point to the wrong place.
    EXPECT_EQ(ui.lbOLEListe->item(0)->data(Qt::UserRole).toInt(),
        RichTextControl(&box).Pictures().first().position);
    // The rebuilt list has no current entry, so deleting needs a new choice first.
    EXPECT_FALSE(ui.cmdDel->isEnabled());
    EXPECT_FALSE(ui.FrameActions->isEnabled());
    ui.lbOLEListe->setCurrentRow(0);
    user.answer(vbYes);
    ui.cmdDel->click();
    // Deleting removes just the picture characters; the two spaces that addPictures() put before
    // them stay.
    EXPECT_EQ(box.toPlainText(), "Kuchen  ");
}

TEST(PhraseWindow, ListsPhrasesAndInsertsIntoTheLastTextField)
{
    appContext() = AppContext {};
    {
        // The inner block destroys this window before any phrase is set, so the later window is
        // the only one listening for the focus.
        FrmFloskelInfo window;
        EXPECT_EQ(window.windowTitle(), "Kurztexte zeigen");
        for (int n = 0; n < 10; ++n) {
            EXPECT_EQ(window.label(n)->text(), QStringLiteral("ALT-%1 - <unbenutzt>").arg(n));
            // A label has its own mouse cursor only when it holds a phrase to click on; label 2
            // gets one below.
            EXPECT_FALSE(window.label(n)->testAttribute(Qt::WA_SetCursor));
        }
        EXPECT_EQ(window.width(), TwipsToPixels(2640));
    }
    appContext().FloskelText[2] = QStringLiteral("eine Prise Salz");
    // Wider than the limit in any font.
    appContext().FloskelText[5] = QStringLiteral(
        "Den Backofen auf 200 Grad vorheizen, das Blech einfetten und mit Backpapier auslegen");

    QWidget work;
    auto *field = new QTextEdit(&work);
    auto *other = new QLineEdit(&work);
    field->setPlainText(QStringLiteral("Mit  würzen."));
    work.show();
    QApplication::setActiveWindow(&work);
    field->setFocus();
    QTextCursor c = field->textCursor();
    // Between the two spaces after "Mit", so the inserted phrase has a space on either side.
    c.setPosition(4);
    field->setTextCursor(c);

    // Created after the field got the focus, so the window must also pick up a field that was
    // already in use.
    FrmFloskelInfo window;
    // Set the limit before FloskelUpdate(), which works out the width from the phrases.
    window.setWidthLimit(400);
    window.FloskelUpdate();
    EXPECT_EQ(window.width(), 400); // the long phrase is cut at the limit
    EXPECT_TRUE(window.label(2)->testAttribute(Qt::WA_SetCursor));
    window.show();
    QApplication::setActiveWindow(&window);
    // Activating the phrase window must not make it forget the field, or the click below would
    // have no target.
    ASSERT_EQ(window.lastTextField(), field);
    clickMouse(window.label(2), Qt::LeftButton);
    EXPECT_EQ(field->toPlainText(), "Mit eine Prise Salz würzen.");
    // An empty phrase inserts nothing.
    clickMouse(window.label(0), Qt::LeftButton);
    EXPECT_EQ(field->toPlainText(), "Mit eine Prise Salz würzen.");
    Q_UNUSED(other);
    appContext() = AppContext {};
}
