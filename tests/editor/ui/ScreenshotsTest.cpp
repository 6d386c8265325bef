// Pictures of the editor's windows for a look by eye: skipped unless TELLARON_SCREENSHOTS names
// a folder. Run under a real display with "-platform xcb" (and QT_SCALE_FACTOR=2 for 200 %).
#include "common/AppContext.h"
#include "editor/ui/FrmEditor.h"
#include "editor/ui/FrmEditorAbsatz.h"
#include "editor/ui/FrmEditorObjects.h"
#include "editor/ui/FrmFloskelInfo.h"
#include "editor/ui/FrmTxtReformat.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Shows the widget, runs the event loop for 20 rounds of 20 ms, about 400 ms in all, so layout and
// painting can settle, then writes the grabbed picture as name.png. The widget stays shown
// afterwards.
void snap(QWidget &w, const QString &name)
{
    w.show();
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    const QString dir = qEnvironmentVariable("TELLARON_SCREENSHOTS");
    w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

TEST(Screenshots, EditorWindows)
{
    // Comes first because the skip leaves the test at once, before the shared context is changed
    // or a window opens.
    if (qEnvironmentVariableIsEmpty("TELLARON_SCREENSHOTS"))
        GTEST_SKIP() << "set TELLARON_SCREENSHOTS to a folder to take the pictures";
    appContext().FloskelText[1] = QStringLiteral("Zimt und Zucker");
    FrmEditor e;
    e.resize(760, 480);
    e.setWindowTitle(QStringLiteral("Tellaron Textbearbeitung Apfelkuchen"));
    // Indents are in twips: li567 is about 1 cm, and fi-283 starts the first line half of that
    // further left. fs20 counts half points, so 10 pt.
    e.SetText(QStringLiteral(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\fs20{\\b Teig:} Mehl, Butter und Zucker "
        "verkneten.\\par\\pard\\li567\\fi-283 \\'c4pfel sch\\'e4len, in Spalten schneiden und "
        "auf dem Teig verteilen.\\par\\pard\\qc{\\i Guten Appetit!}\\par\n}"));
    QImage picture(48, 32, QImage::Format_RGB32);
    picture.fill(QColor(200, 120, 40));
    // The image format below finds the picture by this same name, so no image file is needed.
    e.txt()->document()->addResource(
        QTextDocument::ImageResource, QUrl(QStringLiteral("shot:1")), picture);
    QTextCursor c(e.txt()->document());
    c.movePosition(QTextCursor::End);
    QTextImageFormat img;
    img.setName(QStringLiteral("shot:1"));
    c.insertImage(img);
    e.UpdateObjectItem();
    snap(e, QStringLiteral("FrmEditor"));

    FrmEditorAbsatz paragraph;
    // The dialogs hold the editor's text control; declared after the editor, they are destroyed
    // before it.
    paragraph.setRTFControl(e.txt());
    snap(paragraph, QStringLiteral("FrmEditorAbsatz"));
    FrmEditorObjects objects;
    objects.SetTextControl(e.txt());
    snap(objects, QStringLiteral("FrmEditorObjects"));
    FrmFloskelInfo phrases;
    snap(phrases, QStringLiteral("FrmFloskelInfo"));
    FrmTxtReformat reformat;
    snap(reformat, QStringLiteral("FrmTxtReformat"));
    e.SetRO(true);
    snap(e, QStringLiteral("FrmEditor-readonly"));
    // Resets the shared context, so the phrase set above does not reach later tests.
    appContext() = AppContext {};
}
