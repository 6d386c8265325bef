// An edited preparation text written by our RTF writer, compared with its checked-in form, and
// read back after LibreOffice converted it: what Tellaron saves is what other programs read.
#include "common/GoldenFile.h"
#include "platform/richtext/Rtf.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Text and the formatting an edited recipe text relies on, one line per paragraph.
QString summary(const QTextDocument &doc)
{
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        QString line = QStringLiteral("[align=%1 li=%2 fi=%3 tabs=")
                           .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
                           .arg(qRound(bf.leftMargin() * 15))
                           .arg(qRound(bf.textIndent() * 15));
        QStringList tabs;
        for (const QTextOption::Tab &t : bf.tabPositions())
            tabs << QString::number(qRound(t.position * 15));
        line += tabs.join(u',') + (b.textList() ? QStringLiteral(" bullet]") : QStringLiteral("]"));
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat()) {
                const QImage image
                    = doc.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()))
                          .value<QImage>();
                line += QStringLiteral("<picture %1x%2>").arg(image.width()).arg(image.height());
                continue;
            }
            QString marks;
            if (f.fontWeight() >= QFont::DemiBold)
                marks += u'b';
            if (f.fontItalic())
                marks += u'i';
            if (f.fontUnderline())
                marks += u'u';
            line += marks.isEmpty()
                ? it.fragment().text()
                : QStringLiteral("<%1>%2</%1>").arg(marks, it.fragment().text());
        }
        lines << line;
    }
    return lines.join(u'\n') + u'\n';
}

// The edits a user makes in the editor: a bold word, an indented paragraph with a tab stop, a
// centred line, a phrase, a bullet and a picture.
void edit(QTextDocument &doc)
{
    QTextCursor c(&doc);
    c.setPosition(0);
    c.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.mergeCharFormat(bold);

    QTextBlock second = doc.begin().next();
    QTextCursor p(second);
    QTextBlockFormat bf = second.blockFormat();
    bf.setLeftMargin(567 / 15.0);
    bf.setTextIndent(-283 / 15.0);
    bf.setTabPositions({QTextOption::Tab(1134 / 15.0, QTextOption::LeftTab)});
    p.setBlockFormat(bf);

    QTextCursor third(doc.begin().next().next());
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    third.mergeBlockFormat(centred);
    third.movePosition(QTextCursor::EndOfBlock);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    third.insertText(QStringLiteral(" Guten Appetit!"), italic);

    QTextCursor end(&doc);
    end.movePosition(QTextCursor::End);
    end.insertBlock();
    end.insertText(QStringLiteral("Dazu passt Rotkohl."));
    end.createList(QTextListFormat::ListDisc);
    end.insertBlock();
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("editortest:1")), picture);
    QTextImageFormat img;
    img.setName(QStringLiteral("editortest:1"));
    end.insertImage(img);
}

} // namespace

TEST(EditedTextRoundTrip, WriterAndLibreOffice)
{
    QTextDocument doc;
    // The editor's own default font, so the written text does not depend on the system's.
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    doc.setDefaultFont(font);
    ASSERT_TRUE(richtext::ReadRtf(readFixture(QStringLiteral("editor/preparation.rtf")), &doc));
    edit(doc);
    const QString written = richtext::WriteRtf(&doc);
    EXPECT_TRUE(matchesGolden(written.toLatin1(), QStringLiteral("editor/edited.rtf.expected")));

    // Read back by us, the text is the one edited.
    QTextDocument again;
    ASSERT_TRUE(richtext::ReadRtf(written, &again));
    EXPECT_EQ(summary(again).toStdString(), summary(doc).toStdString());
    EXPECT_TRUE(matchesGolden(summary(again).toUtf8(), QStringLiteral("editor/edited.txt")));

    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the conversion part is skipped";
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("edited.rtf"));
    QFile file(in);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(written.toLatin1());
    file.close();
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    QProcess lo;
    lo.setWorkingDirectory(dir.path());
    // A profile of its own, so a running LibreOffice of the user is not asked.
    lo.start(soffice,
        {QStringLiteral("-env:UserInstallation=")
                + QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"),
            QStringLiteral("rtf:Rich Text Format"), QStringLiteral("--outdir"),
            dir.filePath(QStringLiteral("out")), in});
    ASSERT_TRUE(lo.waitForFinished(120000)) << "soffice did not finish";
    QFile converted(dir.filePath(QStringLiteral("out/edited.rtf")));
    ASSERT_TRUE(converted.open(QIODevice::ReadOnly)) << lo.readAllStandardError().toStdString();
    QTextDocument fromLibreOffice;
    ASSERT_TRUE(richtext::ReadRtf(converted.readAll(), &fromLibreOffice));
    EXPECT_TRUE(matchesGolden(
        summary(fromLibreOffice).toUtf8(), QStringLiteral("editor/edited-libreoffice.txt")));
}
