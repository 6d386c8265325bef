#include "editor/ui/FrmEditor.h"
#include "common/AppContext.h"
#include "common/OnlyPdfPrinter.h"
#include "common/PdfText.h"
#include "common/ProgramGlobals.h"
#include "common/ScriptedAnswerer.h"
#include "common/ui/WindowHelpers.h"
#include "editor/EditorHooks.h"
#include "editor/TextPrinting.h"
#include "editor/ui/EditorTextBox.h"
#include "editor/ui/RichTextControl.h"
#include "editor/ui/WordProcessorHandOff.h"
#include "platform/richtext/Rtf.h"

#include "editor/ui/UserInput.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace testing_support;
using namespace interaction;
using editor::ui::kNoRightMargin;

namespace {

const QString kBoldRtf
    = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard{\\b Teig} kneten\\par\n}");

QString pictureRtf(int pictures)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Bild: "));
    for (int i = 0; i < pictures; ++i) {
        QImage image(2 + i, 2, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString name = QStringLiteral("test:%1").arg(i);
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat f;
        f.setName(name);
        c.insertImage(f);
    }
    return richtext::WriteRtf(&doc);
}

class Editor : public ::testing::Test {
protected:
    void SetUp() override
    {
        appContext() = AppContext {};
        programGlobals().Settings.EditWord = false;
        editor::ui::wordProcessorHooks() = {};
    }
    void TearDown() override
    {
        editor::editorHooks() = {};
        editor::ui::wordProcessorHooks() = {};
        programGlobals().Settings.EditWord = false;
    }
    static void trigger(FrmEditor &e, const char *name)
    {
        QAction *a = e.action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
    // The text printed from the editor's menu on the PDF file printer; the PDF's path.
    QString printedText(const QString &text, const QString &name)
    {
        const testing_support::OnlyPdfPrinter noPrintSystem;
        FrmEditor e;
        e.SetText(text);
        e.show();
        QApplication::processEvents();
        const QString pdf = pdfFolder.filePath(name + QStringLiteral(".pdf"));
        ScriptedAnswerer user;
        user.answerText(pdf);
        trigger(e, "Mnu1Print_0");
        return pdf;
    }
    QTemporaryDir pdfFolder;
};

} // namespace

TEST_F(Editor, ObjectItemFollowsThePicturesOfTheText)
{
    FrmEditor e;
    EXPECT_EQ(e.windowTitle(), "Text bearbeiten");
    e.SetText(kBoldRtf);
    EXPECT_FALSE(e.action("Mnu02OleEdit")->isEnabled());
    EXPECT_FALSE(e.Changed());
    e.SetText(pictureRtf(1));
    EXPECT_TRUE(e.action("Mnu02OleEdit")->isEnabled());
    EXPECT_EQ(e.txt()->toPlainText().left(5), "Bild:");
    EXPECT_EQ(e.txt()->document()->defaultFont().family(), "Arial");
}

TEST_F(Editor, SavingCancellingAndClosing)
{
    ScriptedAnswerer user;
    {
        FrmEditor e;
        e.SetText(kBoldRtf);
        trigger(e, "Mnu1SaveExit");
        EXPECT_TRUE(e.SaveMode());
        QTextDocument back;
        richtext::ReadRtf(e.GetText(), &back);
        EXPECT_EQ(back.toPlainText(), "Teig kneten");
        trigger(e, "Mnu1Abort");
        EXPECT_FALSE(e.SaveMode());
    }
    {
        // Unchanged after SetText: the close box closes without a question.
        FrmEditor e;
        e.SetText(kBoldRtf);
        e.show();
        EXPECT_TRUE(e.close());
        EXPECT_FALSE(e.SaveMode());
    }
    {
        // After SetTextControl the copied text counts as changed: the close box asks.
        QLineEdit info(QStringLiteral("Info"));
        FrmEditor e;
        e.SetTextControl(&info);
        e.show();
        user.answer(vbNo);
        EXPECT_FALSE(e.close());
        EXPECT_EQ(
            user.last().text, "Soll wirklich die Bearbeitung des Textes abgebrochen werden ?");
        EXPECT_EQ(user.last().style & kDefaultMask, vbDefaultButton2);
        EXPECT_TRUE(e.isVisible());
        user.answer(vbYes);
        EXPECT_TRUE(e.close());
        EXPECT_FALSE(e.SaveMode());
        EXPECT_EQ(info.text(), "Info");
    }
    {
        // In place: saving writes the plain text back into the caller's control.
        QLineEdit info(QStringLiteral("alt"));
        FrmEditor e;
        e.SetTextControl(&info);
        EXPECT_TRUE(e.InPlace());
        e.txt()->setPlainText(QStringLiteral("neu"));
        trigger(e, "Mnu1SaveExit");
        EXPECT_EQ(info.text(), "neu");
    }
    {
        // A locked text closes without a question, even when changed.
        FrmEditor e;
        e.FillText(QStringLiteral("eins\nzwei"));
        e.txt()->setPlainText(QStringLiteral("anders"));
        e.SetRO(true);
        e.show();
        EXPECT_TRUE(e.close());
    }
}

TEST_F(Editor, ReadOnlyModeGreysOutChangingCommands)
{
    FrmEditor e;
    e.SetText(kBoldRtf);
    e.SetRO(true);
    EXPECT_TRUE(e.txt()->isReadOnly());
    for (const char *off : {"Mnu1Savefile", "Mnu1SaveExit", "Mnu02Umlaute", "Mnu02UmlauteElim",
             "Save", "Underline", "Italic", "Bold", "Strike", "Font"})
        EXPECT_FALSE(e.action(QString::fromLatin1(off))->isEnabled()) << off;
    EXPECT_FALSE(e.findChild<QMenu *>(QStringLiteral("Mnu3"))->menuAction()->isEnabled());
    EXPECT_FALSE(e.findChild<QMenu *>(QStringLiteral("Mnu4"))->menuAction()->isEnabled());
    for (const char *on :
        {"Mnu1Load", "Mnu2Copy", "Mnu02QuotedPrintable", "MnuExtaKillHard", "Color", "NoMargin"})
        EXPECT_TRUE(e.action(QString::fromLatin1(on))->isEnabled()) << on;
    // Saving is not possible from a locked text.
    trigger(e, "Mnu1SaveExit");
    EXPECT_FALSE(e.SaveMode());
}

TEST_F(Editor, RightMarginRule)
{
    FrmEditor e;
    e.resize(700, 500);
    e.show();
    QApplication::processEvents();
    const qint32 width = PixelsToTwips(e.txt()->width());
    e.SetRightMargin(0);
    EXPECT_NEAR(e.CurrentRightMargin(), width - 300, 15);
    e.SetRightMargin(-1);
    EXPECT_EQ(e.CurrentRightMargin(), kNoRightMargin);
    e.SetRightMargin(4500);
    EXPECT_EQ(e.CurrentRightMargin(), 4500);
    trigger(e, "Mnu3RightMargin");
    EXPECT_EQ(e.CurrentRightMargin(), kNoRightMargin);
    EXPECT_TRUE(e.action("NoMargin")->isChecked());
    trigger(e, "Mnu3RightMargin");
    EXPECT_EQ(e.CurrentRightMargin(), 4500);

    // The preview wraps as on paper (A4: 11906 twips less two half-inch margins), and off again
    // brings back the rule.
    trigger(e, "Mnu02Preview");
    EXPECT_NEAR(e.CurrentRightMargin(), 11906 - 1440, 30);
    trigger(e, "Mnu02Preview");
    EXPECT_EQ(e.CurrentRightMargin(), 4500);

    // Hiding the toolbar gives the text its height.
    const int before = e.txt()->height();
    trigger(e, "MnuExtraToolbar");
    QApplication::processEvents();
    EXPECT_FALSE(e.toolbar()->isVisible());
    EXPECT_GT(e.txt()->height(), before);
}

TEST_F(Editor, StylesSnippetsAndSelectionMarks)
{
    appContext().FloskelText[3] = QStringLiteral("Prise Salz");
    FrmEditor e;
    e.SetText(kBoldRtf);
    e.show();
    e.txt()->setFocus();
    QTextCursor c = e.txt()->textCursor();
    c.setPosition(1);
    e.txt()->setTextCursor(c);
    EXPECT_TRUE(e.action("Mnu3Bold")->isChecked());
    EXPECT_TRUE(e.action("Bold")->isChecked());
    c.setPosition(7);
    e.txt()->setTextCursor(c);
    EXPECT_FALSE(e.action("Mnu3Bold")->isChecked());

    // A mixed selection leaves the marks as they were.
    c.setPosition(0);
    c.setPosition(8, QTextCursor::KeepAnchor);
    e.txt()->setTextCursor(c);
    EXPECT_FALSE(e.action("Mnu3Bold")->isChecked());

    c.setPosition(5);
    c.setPosition(11, QTextCursor::KeepAnchor);
    e.txt()->setTextCursor(c);
    trigger(e, "Mnu3Italic");
    trigger(e, "Mnu3StrikeThru");
    EXPECT_TRUE(e.action("Mnu3Italic")->isChecked());
    EXPECT_TRUE(e.action("Strike")->isChecked());
    QTextCursor probe(e.txt()->document());
    probe.setPosition(8);
    EXPECT_TRUE(probe.charFormat().fontItalic());
    EXPECT_TRUE(probe.charFormat().fontStrikeOut());

    trigger(e, "Mnu3Bullet");
    EXPECT_NE(e.txt()->document()->begin().textList(), nullptr);
    trigger(e, "Mnu3Center");
    EXPECT_EQ(e.txt()->document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
        Qt::AlignHCenter);

    // Alt+3 inserts phrase 3 at the caret; with Ctrl too nothing.
    c.setPosition(0);
    e.txt()->setTextCursor(c);
    pressKey(e.txt(), Qt::Key_3, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(e.txt()->toPlainText(), "Teig kneten");
    pressKey(e.txt(), Qt::Key_3, Qt::AltModifier);
    EXPECT_EQ(e.txt()->toPlainText(), "Prise SalzTeig kneten");
    EXPECT_TRUE(e.Changed());
}

TEST_F(Editor, RightClickLooksTheWordUp)
{
    QString looked, held;
    editor::editorHooks().selectLexiconKey = [&](const QString &t, QObject *) { looked = t; };
    // The hook gets the text and the caret and hands back the word it keeps.
    editor::editorHooks().setLexiconWord = [&](const QString &t, qsizetype caret) {
        held = t.left(caret) + u'|';
        return QStringLiteral("ZWIEBELN");
    };
    FrmEditor e;
    e.SetText(QStringLiteral("Zwiebeln schmoren"));
    e.show();
    QTextCursor c = e.txt()->textCursor();
    c.setPosition(3);
    e.txt()->setTextCursor(c);
    clickMouse(e.txt()->viewport(), Qt::RightButton);
    EXPECT_EQ(looked, "ZWIEBELN");
    EXPECT_EQ(held, "Zwi|");
    looked.clear();
    clickMouse(e.txt()->viewport(), Qt::RightButton, Qt::ShiftModifier);
    EXPECT_TRUE(looked.isEmpty());
}

TEST_F(Editor, FilesAreSavedInTheFormatTheirNameSays)
{
    QTemporaryDir dir;
    ScriptedAnswerer user;
    FrmEditor e;
    e.SetText(kBoldRtf);
    const QString txt = dir.filePath(QStringLiteral("rezept.txt"));
    const QString rtf = dir.filePath(QStringLiteral("rezept.rtf"));
    user.answerText(txt);
    trigger(e, "Mnu1Savefile");
    user.answerText(rtf);
    trigger(e, "Mnu1Savefile");
    QFile t(txt), r(rtf);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), "Teig kneten");
    EXPECT_TRUE(r.readAll().startsWith("{\\rtf1"));

    // Loading asks first; No keeps the text.
    e.txt()->setPlainText(QStringLiteral("vorher"));
    user.answerText(rtf).answer(vbNo);
    trigger(e, "Mnu1Load");
    EXPECT_EQ(e.txt()->toPlainText(), "vorher");
    user.answerText(rtf).answer(vbYes);
    trigger(e, "Mnu1Load");
    EXPECT_EQ(user.last().text,
        "Sollen die vorhandenen Daten wirklich durch den ausgewählten Text ersetzt werden ?");
    EXPECT_EQ(e.txt()->toPlainText(), "Teig kneten");

    // Inserting a file puts it at the caret without a question.
    QTextCursor c = e.txt()->textCursor();
    c.movePosition(QTextCursor::End);
    e.txt()->setTextCursor(c);
    user.answerText(txt);
    trigger(e, "Mnu3LoadText");
    EXPECT_EQ(e.txt()->toPlainText(), "Teig knetenTeig kneten");
    user.cancel();
    trigger(e, "Mnu3LoadText"); // a cancelled dialog changes nothing
    EXPECT_EQ(e.txt()->toPlainText(), "Teig knetenTeig kneten");
}

TEST_F(Editor, ConversionsKeepFormattingAndAskForTheWholeText)
{
    ScriptedAnswerer user;
    FrmEditor e;
    e.SetText(QStringLiteral("{\\rtf1\\ansi\\pard{\\b Gruene} Bohnen mit Kaese =E4 =e4\\par\n}"));
    user.answer(vbNo);
    trigger(e, "Mnu02QuotedPrintable");
    EXPECT_EQ(
        user.last().text, "Es ist nichts selektiert. Soll der gesamte Text bearbeitet werden ?");
    EXPECT_EQ(user.last().style & kDefaultMask, vbDefaultButton1);
    EXPECT_EQ(e.txt()->toPlainText(), "Gruene Bohnen mit Kaese =E4 =e4");
    user.answer(vbYes);
    trigger(e, "Mnu02QuotedPrintable");
    EXPECT_EQ(e.txt()->toPlainText(), "Gruene Bohnen mit Kaese ä =e4");

    user.answer(vbYes);
    trigger(e, "Mnu02Umlaute");
    EXPECT_TRUE(e.txt()->toPlainText().startsWith("Grüne Bohnen mit Käse"));
    QTextCursor probe(e.txt()->document());
    probe.setPosition(2);
    EXPECT_EQ(probe.charFormat().fontWeight(), QFont::Bold); // formatting kept

    // A selection is converted without a question.
    QTextCursor c = e.txt()->textCursor();
    c.setPosition(0);
    c.setPosition(5, QTextCursor::KeepAnchor);
    e.txt()->setTextCursor(c);
    trigger(e, "Mnu02UmlauteElim");
    EXPECT_TRUE(e.txt()->toPlainText().startsWith("Gruene Bohnen mit Käse"));

    e.FillText(QStringLiteral("eins\nzwei\n\ndrei"));
    trigger(e, "MnuExtaKillHard");
    EXPECT_EQ(e.txt()->toPlainText(), "eins zwei\n\ndrei");
}

TEST_F(Editor, PastedPictureBecomesAPictureOfTheText)
{
    FrmEditor e;
    e.SetText(QStringLiteral("Teig"));
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    auto *mime = new QMimeData;
    mime->setImageData(image);
    QApplication::clipboard()->setMimeData(mime);
    trigger(e, "Mnu2Paste");
    EXPECT_TRUE(e.action("Mnu02OleEdit")->isEnabled());
    QTextDocument back;
    richtext::ReadRtf(e.GetText(), &back);
    EXPECT_EQ(editor::ui::RichTextControl(e.txt()).Pictures().size(), 1);
    // Text on the clipboard comes in as plain text.
    auto *html = new QMimeData;
    html->setHtml(QStringLiteral("<b>fett</b>"));
    html->setText(QStringLiteral("fett"));
    QApplication::clipboard()->setMimeData(html);
    e.txt()->moveCursor(QTextCursor::End);
    trigger(e, "Mnu2Paste");
    QTextCursor probe(e.txt()->document());
    probe.setPosition(e.txt()->toPlainText().size());
    EXPECT_NE(probe.charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(e.txt()->toPlainText().endsWith("fett"));
}

TEST_F(Editor, WordProcessorHandOff)
{
    ScriptedAnswerer user;
    QStringList started;
    editor::ui::wordProcessorHooks().command = [](const QString &file) {
        return QStringList {QStringLiteral("writer"), file};
    };
    editor::ui::wordProcessorHooks().start = [&](const QStringList &command, QString *) {
        started = command;
        // The user edits and saves the text in the word processor.
        QFile f(command.last());
        f.open(QIODevice::WriteOnly);
        f.write("{\\rtf1\\ansi\\pard{\\i Im Ofen} backen\\par\n}");
        return true;
    };
    {
        FrmEditor e;
        e.FillText(QString()); // an empty text goes out as one empty line
        user.answer(vbYes);
        EXPECT_TRUE(OpenInWordProcessor(e, QStringLiteral(" Apfelkuchen ")));
        EXPECT_TRUE(started.last().endsWith("Apfelkuchen.rtf"));
        EXPECT_FALSE(QFile::exists(started.last()));
        EXPECT_EQ(e.txt()->toPlainText(), "Im Ofen backen");
        EXPECT_TRUE(e.SaveMode());
        EXPECT_TRUE(e.Changed());
        EXPECT_TRUE(e.isEnabled());
    }
    {
        // The user goes back without taking the text: it stays, the window is usable.
        FrmEditor e;
        e.FillText(QStringLiteral("bleibt"));
        user.answer(vbNo);
        EXPECT_FALSE(OpenInWordProcessor(e, QStringLiteral("T")));
        EXPECT_EQ(e.txt()->toPlainText(), "bleibt");
        EXPECT_FALSE(e.SaveMode());
        EXPECT_TRUE(e.isEnabled());
    }
    {
        // No word processor: the editor says so and stays usable.
        editor::ui::wordProcessorHooks().command = [](const QString &) { return QStringList(); };
        editor::ui::wordProcessorHooks().start = {};
        FrmEditor e;
        EXPECT_FALSE(e.action("Mnu1Word")->isEnabled());
        e.FillText(QStringLiteral("bleibt"));
        user.answer(vbOK);
        EXPECT_FALSE(OpenInWordProcessor(e, QStringLiteral("T")));
        EXPECT_TRUE(user.last().text.startsWith(
            "Die Textverarbeitung kann nicht gestartet werden aufgrund des folgenden Fehlers: \n"
            "Es ist kein Textverarbeitungsprogramm installiert."));
        EXPECT_TRUE(user.last().text.endsWith(
            "Der Tellaron Standard Volltext-Editor steht anstelle dessen zur Verfügung"));
        EXPECT_EQ(user.last().icon(), vbCritical);
        EXPECT_EQ(e.txt()->toPlainText(), "bleibt");
        EXPECT_TRUE(e.isEnabled());
    }
}

// On a machine without a print system the print menu names the PDF file printer; printing asks
// for the file and writes the text into it, landscape as chosen.
TEST_F(Editor, PrintsOnThePdfFilePrinter)
{
    const testing_support::OnlyPdfPrinter noPrintSystem;
    FrmEditor e;
    e.SetText(kBoldRtf);
    e.show();
    QApplication::setActiveWindow(&e);
    QApplication::processEvents();
    auto *menu = e.findChild<QMenu *>(QStringLiteral("Mnu1PrintChoice"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->menuAction()->isEnabled());
    EXPECT_EQ(menu->title(), QStringLiteral("&Drucken auf PDF-Datei"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("teig.pdf"));
    ScriptedAnswerer user;
    user.answerText(pdf);
    trigger(e, "Mnu1Print_1");
    EXPECT_EQ(user.last().kind, QuestionKind::SaveFile);
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Teig kneten")));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString pageInfo = QString::fromUtf8(info.readAllStandardOutput());
    // A4 turned: wider than high.
    EXPECT_TRUE(pageInfo.contains(QStringLiteral("842 x 595 pts"))) << pageInfo.toStdString();
}

// A text over several pages prints each of its lines once: the line that starts the next page
// is not drawn at the foot of the page before too, hidden, where a search of the PDF would find
// it a second time.
TEST_F(Editor, ALineAtAPageBreakIsPrintedOnce)
{
    QStringList words;
    for (int i = 1; i <= 3000; ++i)
        words << QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0'));
    QStringList paragraphs;
    for (qsizetype p = 0; p < words.size(); p += 60)
        paragraphs << QStringList(words.mid(p, 60)).join(u' ');
    const QString text = PdfText(printedText(paragraphs.join(u'\n'), QStringLiteral("lang")));
    ASSERT_GE(text.count(u'\f'), 3);
    QHash<QString, int> found;
    for (const QString &w : text.split(QRegularExpression(QStringLiteral("\\s+"))))
        ++found[w];
    for (const QString &w : std::as_const(words))
        EXPECT_EQ(found.value(w), 1) << w.toStdString();
}

// The printout of 70 steps, each a wrapped paragraph ending "Ende Schritt N.", holds every end
// once, in order, none below the printable area where the line that opens the next page was
// drawn hidden as well.
TEST_F(Editor, EachStepOfAWrappedTextIsPrintedOnceInOrder)
{
    constexpr int kSteps = 70; // over two pages of the editor's small print
    QStringList steps;
    for (int i = 1; i <= kSteps; ++i)
        steps << QStringLiteral("Schritt %1: Die Zutaten der Reihe nach in die Schüssel geben, gut "
                                "verrühren und noch und noch und noch und noch und noch und noch "
                                "und noch und noch und noch und noch und noch und noch und noch "
                                "und den Teig ruhen lassen. Ende Schritt %1.")
                     .arg(i);
    const QList<PdfWord> words
        = PdfWords(printedText(steps.join(u'\n'), QStringLiteral("schritte")));
    ASSERT_FALSE(words.isEmpty());
    ASSERT_GE(words.last().page, 1);
    // A4 is 841.9 points high; the printable area ends the editor's margin above.
    const double bottom = 841.89 - editor::kPrintMarginTwips / 20.0;
    for (const PdfWord &w : words)
        EXPECT_LE(w.yMax, bottom + 0.5) << w.text.toStdString() << " on page " << w.page + 1;
    EXPECT_EQ(StepEndsOnceInOrder(words, kSteps, bottom).toStdString(), "");
}

// Paragraph indents, tab stops and the space above a paragraph print as large as they say, on
// a printer of any resolution.
TEST_F(Editor, PrintedParagraphKeepsItsIndentTabsAndSpacing)
{
    const testing_support::OnlyPdfPrinter noPrintSystem;
    struct Case {
        const char *name;
        QString body;
        QString first, second;
        bool across; // measured across the page (left edges), else down it (top edges)
        double least, most; // points from the first word's edge to the second's
    };
    // Each length is two inches (2880 twips, 144 points) or one inch (1440 twips, 72 points).
    const Case cases[] = {
        {"indent", QStringLiteral("Links beginnt.\\par\\pard\\li2880 Eingezogen weiter."),
            QStringLiteral("Links"), QStringLiteral("Eingezogen"), true, 142.0, 146.0},
        {"tab stop", QStringLiteral("Links\\tab Tabulator\\par"), QStringLiteral("Links"),
            QStringLiteral("Tabulator"), true, 142.0, 146.0},
        // One line and the inch above the second paragraph.
        {"space before", QStringLiteral("Oben.\\par\\pard\\sb1440 Unten."), QStringLiteral("Oben."),
            QStringLiteral("Unten."), false, 72.0, 72.0 + 24.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FrmEditor e;
        e.SetText(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\tx2880\\f0 ")
            + c.body + QStringLiteral("\\par}"));
        e.show();
        QApplication::setActiveWindow(&e);
        QApplication::processEvents();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("absatz.pdf"));
        ScriptedAnswerer user;
        user.answerText(pdf);
        trigger(e, "Mnu1Print_0");
        const auto edge = [&](const QString &word) {
            return c.across ? testing_support::PdfWordLeft(pdf, word)
                            : testing_support::PdfWordTop(pdf, word);
        };
        const double first = edge(c.first);
        const double second = edge(c.second);
        ASSERT_GE(first, 0.0) << testing_support::PdfText(pdf).toStdString();
        ASSERT_GE(second, 0.0) << testing_support::PdfText(pdf).toStdString();
        EXPECT_GE(second - first, c.least);
        EXPECT_LE(second - first, c.most);
    }
}
