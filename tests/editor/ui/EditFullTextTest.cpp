// The whole path a user takes: a recipe's preparation text from the database in a text box,
// edited in the full-text editor (a paragraph formatted, a phrase and a picture inserted),
// saved, stored and shown again.
#include "recipes/RecipeDbFixture.h"

#include "common/ModalWindow.h"
#include "common/ProgramGlobals.h"
#include "common/ui/RichTextHelpers.h"
#include "editor/ui/EditFullText.h"
#include "editor/ui/FrmEditor.h"
#include "editor/ui/FrmEditorAbsatz.h"
#include "editor/ui/FrmTxtReformat.h"
#include "editor/ui/RichTextControl.h"
#include "platform/richtext/Rtf.h"
#include "ui_FrmEditorAbsatz.h"
#include "ui_FrmTxtReformat.h"

#include "editor/ui/UserInput.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

using namespace testing_support;
using namespace interaction;

namespace {

class FullText : public RecipeDbFixture {
protected:
    void SetUp() override
    {
        RecipeDbFixture::SetUp();
        openWork(work);
        ASSERT_NE(database::WorkDatabase(), nullptr);
        // This setting changes the editor's caption, so the tests start from a known value.
        programGlobals().Settings.EditWord = false;
        programGlobals().User = CurrentUser {};
        exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID, RezTitle) VALUES (1, 'Apfelkuchen')"));
        exec(QStringLiteral("INSERT INTO T_REZ_ANWEIS (ID, [No], AnwText) VALUES "
                            "(1, 1, 'Teig kneten.\r\nAepfel schaelen.')"));
    }
    void TearDown() override
    {
        // The phrases are program-wide and would otherwise still answer Alt+digit in later tests.
        appContext().FloskelText = {};
        RecipeDbFixture::TearDown();
    }
    // The preparation text in a box, as the recipe window shows it.
    void show(QTextEdit &box)
    {
        auto rs = db().OpenRecordset(
            QStringLiteral("SELECT AnwText FROM T_REZ_ANWEIS WHERE ID = 1"), dao::dbOpenSnapshot);
        LoadTextFromRecordset(rs.get(), QStringLiteral("AnwText"), &box, true, QString());
    }
    // Runs the step on the editor once it is shown modally.
    static void whenEditorOpens(std::function<void(FrmEditor &)> step)
    {
        // Register the step before calling EditFullText: that call returns only after the editor
        // has closed, so nothing placed after it could still work on the window.
        testing_support::WhenShownModally<FrmEditor>(std::move(step));
    }
};

} // namespace

TEST_F(FullText, EditedTextIsSavedAndShownWithItsFormatting)
{
    // The index is the digit of the shortcut: Alt+1 inserts this phrase below.
    appContext().FloskelText[1] = QStringLiteral("Zimt und Zucker");
    QTextEdit box;
    show(box);
    ASSERT_EQ(box.toPlainText(), "Teig kneten.\nAepfel schaelen.");

    QString caption;
    whenEditorOpens([&](FrmEditor &e) {
        // Copied out here because the editor can be inspected only while the step runs.
        caption = e.windowTitle();
        QTextEdit *txt = e.txt();
        // Second paragraph: indented 1 cm through the paragraph dialog, first word bold.
        QTextCursor c(txt->document()->begin().next());
        txt->setTextCursor(c);
        FrmEditorAbsatz dlg(&e);
        dlg.setRTFControl(txt);
        dlg.controls().tbIndent->setText(QStringLiteral("1"));
        // The dialog takes a typed length over when its box loses the focus. The dialog is not
        // shown here, so the event is sent by hand.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(dlg.controls().tbIndent, &out);
        // The cursor stands at the start of the second paragraph, so this selects "Aepfel" and
        // nothing else becomes bold.
        c.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        txt->setTextCursor(c);
        e.action(QStringLiteral("Mnu3Bold"))->trigger();
        // A phrase at the end, then a picture from the clipboard.
        c.movePosition(QTextCursor::End);
        txt->setTextCursor(c);
        txt->setFocus();
        // The typed space separates the phrase from "schaelen.", which ends the text.
        pressKey(txt, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        pressKey(txt, Qt::Key_1, Qt::AltModifier);
        QImage picture(6, 4, QImage::Format_RGB32);
        picture.fill(Qt::darkYellow);
        // The clipboard takes ownership of the mime data, so it is not deleted here.
        auto *mime = new QMimeData;
        mime->setImageData(picture);
        QApplication::clipboard()->setMimeData(mime);
        e.action(QStringLiteral("Mnu2Paste"))->trigger();
        // Saving ends the modal editor; only then does EditFullText go on, and it returns true
        // because the text was saved.
        e.action(QStringLiteral("Mnu1SaveExit"))->trigger();
    });
    ASSERT_TRUE(EditFullText(&box, QStringLiteral("Apfelkuchen"), true, 0));
    EXPECT_EQ(caption, "Tellaron Textbearbeitung Apfelkuchen");

    // The recipe stores the box's text, and a fresh box shows it again.
    const QString stored = richtext::WriteRtf(box.document());
    // A dynaset can be written to, unlike the snapshot that show() reads from. Edit() has to come
    // before the new value, and Update() stores it.
    auto rs = db().OpenRecordset(
        QStringLiteral("SELECT AnwText FROM T_REZ_ANWEIS WHERE ID = 1"), dao::dbOpenDynaset);
    rs->Edit();
    rs->Fields(0).setValue(stored);
    rs->Update();
    QTextEdit again;
    show(again);
    // A picture takes up one character in the plain text, the object replacement character at the
    // end.
    EXPECT_EQ(again.toPlainText(),
        QStringLiteral("Teig kneten.\nAepfel schaelen. Zimt und Zucker")
            + QChar(QChar::ObjectReplacementCharacter));
    const QTextBlock second = again.document()->begin().next();
    // The margin is held in pixels. At 15 twips per pixel, 1 cm = 567 twips is 37.8 pixels, and
    // the factor brings it back to 567.
    EXPECT_EQ(qRound(second.blockFormat().leftMargin() * 15), 567);
    QTextCursor probe(second);
    // Two letters in lies within the bold "Aepfel"; ten letters in lies within "schaelen", which
    // must not be bold.
    probe.setPosition(second.position() + 2);
    EXPECT_EQ(probe.charFormat().fontWeight(), QFont::Bold);
    probe.setPosition(second.position() + 10);
    EXPECT_NE(probe.charFormat().fontWeight(), QFont::Bold);
    ASSERT_EQ(editor::ui::RichTextControl(&again).Pictures().size(), 1);
    // The size in pixels has to survive being written to RTF, stored and read again.
    EXPECT_EQ(editor::ui::RichTextControl(&again).Pictures().first().image.size(), QSize(6, 4));
}

TEST_F(FullText, ReadOnlyOrCancelledLeavesTheBox)
{
    QTextEdit box;
    show(box);
    // RTF is compared instead of plain text, so a change of formatting alone would be noticed too.
    const QString before = richtext::WriteRtf(box.document());
    bool locked = false;
    whenEditorOpens([&](FrmEditor &e) {
        locked = e.txt()->isReadOnly();
        e.close();
    });
    // The third argument false locks the text, and closing without saving makes the call return
    // false.
    EXPECT_FALSE(EditFullText(&box, QStringLiteral("Apfelkuchen"), false, 0));
    EXPECT_TRUE(locked);
    EXPECT_EQ(richtext::WriteRtf(box.document()), before);

    // With long texts edited in the word processor the caption leaves out "Textbearbeitung".
    programGlobals().Settings.EditWord = true;
    QString caption;
    whenEditorOpens([&](FrmEditor &e) {
        caption = e.windowTitle();
        // A read-only text box still accepts text set by code, so the editor's copy really differs
        // when the user aborts. The box must not see any of it.
        e.txt()->setPlainText(QStringLiteral("verworfen"));
        e.action(QStringLiteral("Mnu1Abort"))->trigger();
    });
    EXPECT_FALSE(EditFullText(&box, QStringLiteral("Apfelkuchen"), false, 0));
    EXPECT_EQ(caption, "Tellaron Apfelkuchen");
    EXPECT_EQ(richtext::WriteRtf(box.document()), before);
}

TEST_F(FullText, ReformatToolOptionsAndRun)
{
    FrmTxtReformat dlg;
    auto &ui = dlg.controls();
    EXPECT_EQ(dlg.windowTitle(), "Texte in Rezepten reformatieren");
    EXPECT_TRUE(ui.chkReformat->isChecked());
    EXPECT_FALSE(ui.FrameUmlaute->isEnabled());
    EXPECT_EQ(ui.chkEleminiereSZ->text(), "\"ß\" in \"ss\" umwandeln");
    // Joining is ticked at the start, so this click clears it and leaves neither kind of work
    // chosen.
    ui.chkReformat->click();
    EXPECT_FALSE(ui.cmdOK->isEnabled()); // neither option
    ui.chkUmlaute->click();
    EXPECT_TRUE(ui.cmdOK->isEnabled());
    EXPECT_TRUE(ui.FrameUmlaute->isEnabled());
    EXPECT_FALSE(ui.chkBLS->isEnabled());
    // The food lookup depends on converting the ingredients: its box can be used only while this
    // one is ticked.
    ui.chkUmlauteZutaten->click();
    EXPECT_TRUE(ui.chkBLS->isEnabled());
    ui.chkBLS->click();
    ui.chkUmlauteZutaten->click();
    EXPECT_FALSE(ui.chkBLS->isEnabled());
    EXPECT_TRUE(ui.chkBLS->isChecked()); // kept while disabled
    // Ticks joining again, so the run below both joins lines and converts umlauts.
    ui.chkReformat->click();

    // The recipes to work on must be set before OK is clicked, because the click runs the whole
    // job and the result is there as soon as it returns.
    dlg.IDList = QStringLiteral("1");
    ui.cmdOK->click();
    EXPECT_EQ(dlg.Result().status, editor::ReformatResult::Status::Done);
    // "Teig kneten.\r\nAepfel schaelen." shows both steps: the break became a space and "Ae" and
    // "ae" became umlauts.
    EXPECT_EQ(value(QStringLiteral("SELECT AnwText FROM T_REZ_ANWEIS WHERE ID = 1")).toString(),
        "Teig kneten. Äpfel schälen.");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}
