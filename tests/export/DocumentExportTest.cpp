// The HTML and RTF writers: golden files, the page read by an HTML parser, the RTF document
// converted to text by LibreOffice, and the texts that must never break the markup.
#include "ExportFixture.h"

#include "common/GoldenFile.h"
#include "platform/richtext/Rtf.h"

#include <QColor>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

using namespace testing_support;

namespace {

// Parses an HTML page with Python's HTML parser and checks that every element is closed in
// order; returns the problems found ("" when none). Skips (returns "skip") without python3.
QString htmlProblems(const QByteArray &page, const QString &encoding)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return QStringLiteral("skip");
    const QString script = QStringLiteral(R"(
import sys
from html.parser import HTMLParser
VOID = {'br','img','meta','link','hr','input'}
# A quote that ends an attribute early leaves words of the value as attributes of their own.
KNOWN = {'class','itemscope','itemtype','itemprop','name','href','title','alt','src','target',
         'download','style','charset','content','rel','id','type','media'}
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.errors, self.h3 = [], [], []
        self.in_h3 = False
    def handle_starttag(self, tag, attrs):
        for k, v in attrs:
            if k not in KNOWN:
                self.errors.append('stray attribute %s in <%s>' % (k, tag))
        if tag not in VOID:
            self.stack.append(tag)
        if tag == 'h3':
            self.in_h3 = True
            self.h3.append('')
    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in VOID:
            self.stack.pop()
    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if not self.stack or self.stack[-1] != tag:
            self.errors.append('</%s> closes <%s>' % (tag, self.stack[-1] if self.stack else '-'))
            return
        self.stack.pop()
        if tag == 'h3':
            self.in_h3 = False
    def handle_data(self, data):
        if self.in_h3:
            self.h3[-1] += data
p = P()
p.feed(sys.stdin.buffer.read().decode(sys.argv[1]))
p.close()
if p.stack:
    p.errors.append('left open: ' + ' '.join(p.stack))
for e in p.errors:
    print('ERROR', e)
for t in p.h3:
    print('TITLE', t)
)");
    QProcess py;
    py.start(python, {QStringLiteral("-c"), script, encoding});
    py.write(page);
    py.closeWriteChannel();
    if (!py.waitForFinished(30000))
        return QStringLiteral("python3 did not finish");
    return QString::fromUtf8(py.readAllStandardOutput())
        + QString::fromUtf8(py.readAllStandardError());
}

QString linesStartingWith(const QString &text, const QString &prefix)
{
    QStringList out;
    for (const QString &l : text.split(u'\n'))
        if (l.startsWith(prefix))
            out << l.mid(prefix.size());
    return out.join(u'\n');
}

class DocumentExport : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        exporting::exportHooks().LoadMenu
            = [this](dao::Database &, qint32 id) -> std::optional<exporting::ExportMenu> {
            if (id != 7 && id != 8)
                return std::nullopt;
            exporting::ExportMenu m;
            m.ID = id;
            m.Title = id == 7 ? QStringLiteral(" Sonntag & \"Gäste\" ") : QStringLiteral("Alltag");
            m.MenuDate = QDate(2026, 5, 10);
            m.Description = QStringLiteral("Ein Menü <für> Gäste");
            m.Courses = {{QStringLiteral("Vorspeise: Grüne Soße"), sosse, 6, QString()},
                {QStringLiteral("----"), 0, 0, QString()},
                {QStringLiteral("Kuchen"), kuchen, 4, QString()}};
            return m;
        };
        settings.ProgramFolder = css.path();
        exporting::exportHooks().SetClipboardRichText
            = [this](const QString &rtf, const QString &plain) {
                  richClipboard = rtf;
                  clipboard = plain;
              };
        exporting::exportHooks().OpenDocument = [this](const QString &path) {
            opened << path;
            return openResult;
        };
        appContext().TempFolder = path(QStringLiteral("tmp")) + u'/';
    }
    // Runs a whole HTML export the way the dialog does.
    QByteArray html(qint32 mode, qint32 options, const QList<qint32> &ids, const QString &name,
        const QString &picturePath = QString())
    {
        clsRecipeExport e;
        e.Settings() = settings;
        const QString file = path(name);
        EXPECT_TRUE(e.CompleteInit(mode, nullptr, file, false, picturePath, options))
            << e.LastError().toStdString();
        bool ok = false;
        if (!menuIds.isEmpty())
            e.ExportMenuListStart(menuIds, ok);
        for (qint32 id : ids)
            e.ExportRecipe(id, yieldOf(id), ok);
        if (!menuIds.isEmpty())
            e.ExportMenuListEnd();
        EXPECT_TRUE(e.MediaClose(menuIds)) << e.LastError().toStdString();
        warnings = e.Warnings();
        return mode == 31 ? readFile(file) : clipboard.toUtf8();
    }
    QList<qint32> all() const { return {kuchen, sosse, streusel}; }

    QTemporaryDir css;
    QString richClipboard;
    QStringList opened;
    bool openResult = true;
};

TEST_F(DocumentExport, HtmlPageMatchesGoldenAndParses)
{
    menuIds = QStringLiteral("7,8");
    // UTF-8, download block, pictures in a folder below the page.
    const QByteArray page = html(
        31, 0 | 16 | 32 | 64, all(), QStringLiteral("Rezepte.html"), QStringLiteral("bilder"));
    EXPECT_TRUE(matchesGolden(page, QStringLiteral("export/html-page.expected")));
    const QString result = htmlProblems(page, QStringLiteral("utf-8"));
    if (result == QStringLiteral("skip"))
        GTEST_SKIP() << "python3 is not installed: the HTML parser check is skipped";
    EXPECT_EQ(linesStartingWith(result, QStringLiteral("ERROR ")).toStdString(), "");
    // What a browser shows as the headings: the titles exactly as typed.
    EXPECT_EQ(linesStartingWith(result, QStringLiteral("TITLE ")).toStdString(),
        "Kuchen\nGrüne Soße nach \"Frankfurter\" Art & Weise\nApfelkuchen mit Streuseln");
    // The picture lies where the page points to it.
    const QStringList pictures = QDir(path(QStringLiteral("bilder"))).entryList(QDir::Files);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_TRUE(page.contains(
        "<img src=\"bilder/" + QUrl::toPercentEncoding(pictures.first(), "[]-_.") + "\""));
}

TEST_F(DocumentExport, HtmlLatin1FragmentAndInlineStyle)
{
    // A fragment has no page frame; characters outside the code page become references.
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET RezTitle='Tee \u2615 & <Gebäck>' WHERE ID=%1")
             .arg(streusel));
    const QByteArray fragment = html(31, 2, {streusel}, QStringLiteral("f.html"));
    EXPECT_TRUE(fragment.startsWith("<div class=\"hrecipe tellaron-recipe\""));
    EXPECT_FALSE(fragment.contains("<html>"));
    EXPECT_FALSE(fragment.contains("<body>"));
    EXPECT_TRUE(fragment.contains("Tee &#9749; &amp; &lt;Geb\xe4"
                                  "ck&gt;"));
    const QString problems = htmlProblems(fragment, QStringLiteral("cp1252"));
    if (problems != QStringLiteral("skip")) {
        EXPECT_EQ(linesStartingWith(problems, QStringLiteral("ERROR ")).toStdString(), "");
    }

    // Inline style: the program folder's TELLARON.CSS is copied into the head.
    writeFile(css.filePath(QStringLiteral("TELLARON.CSS")), "h3 { color: red; }");
    const QByteArray inlined = html(31, 1 | 16, {kuchen}, QStringLiteral("i.html"));
    EXPECT_TRUE(inlined.contains("  <style>\r\nh3 { color: red; }\r\n  </style>\r\n"));
}

// Without a TELLARON.CSS of its own the inline page carries the stylesheet that ships (amount,
// unit and name of a line side by side), never a link or a local path.
TEST_F(DocumentExport, HtmlInlineStyleWithoutOwnStylesheetUsesTheShippedOne)
{
    const QByteArray page = html(31, 1 | 16, {kuchen}, QStringLiteral("m.html"));
    EXPECT_FALSE(page.contains(css.path().toUtf8()));
    EXPECT_FALSE(page.contains("TELLARON.CSS"));
    EXPECT_FALSE(page.contains("href='tellaron.css'"));
    const qsizetype open = page.indexOf("  <style>\r\n");
    const qsizetype close = page.indexOf("\r\n  </style>\r\n");
    ASSERT_GE(open, 0);
    ASSERT_GT(close, open);
    const QByteArray style = page.mid(open, close - open);
    EXPECT_TRUE(style.contains(".tellaron-recipe-ingredients-line { display: flex;"));
    EXPECT_FALSE(style.contains("</"));
    EXPECT_TRUE(warnings.isEmpty());
}

// A page that links its stylesheet gets one beside it when none is there; a stylesheet already
// beside the page is the user's and stays as it is.
TEST_F(DocumentExport, HtmlLinkedStyleFindsAStylesheetBesideThePage)
{
    const QString beside = path(QStringLiteral("tellaron.css"));
    const QByteArray page = html(31, 0 | 16, {kuchen}, QStringLiteral("l.html"));
    EXPECT_TRUE(page.contains("href='tellaron.css'"));
    EXPECT_FALSE(page.contains("<style>"));
    EXPECT_TRUE(readFile(beside).contains(".tellaron-recipe-ingredients-line { display: flex;"));
    EXPECT_TRUE(warnings.isEmpty());

    writeFile(beside, "h3 { color: green; }");
    writeFile(css.filePath(QStringLiteral("TELLARON.CSS")), "h3 { color: red; }");
    html(31, 0, {sosse}, QStringLiteral("l2.html"));
    EXPECT_EQ(readFile(beside), QByteArray("h3 { color: green; }"));

    // In a fresh folder the program folder's own TELLARON.CSS is the one written.
    const QString other = path(QStringLiteral("seiten/tellaron.css"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("seiten"))));
    html(31, 0, {sosse}, QStringLiteral("seiten/l3.html"));
    EXPECT_EQ(readFile(other), QByteArray("h3 { color: red; }"));
}

TEST_F(DocumentExport, HtmlClipboardHasNoPicturesAndPlaceholderDownloads)
{
    menuIds = QStringLiteral("7");
    const QByteArray text = html(30, 2 | 32 | 64, {sosse}, QString(), QStringLiteral("bilder"));
    EXPECT_FALSE(text.contains("<img"));
    EXPECT_FALSE(QDir(path(QStringLiteral("bilder"))).exists());
    EXPECT_EQ(text.count("bilder/###dateiname###.mm"), 2); // menu block and list end
    EXPECT_TRUE(text.contains("href=\"bilder/###dateiname###.zip\""));
}

TEST(HtmlText, ReplaceAndConvert)
{
    struct Case {
        QString templ;
        bool convert;
        QString v1, v2, v3;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("<a name=\"$1\">$1</a>"), true, QStringLiteral("A & \"B\"  <c>"), {}, {},
            QStringLiteral("<a name=\"A &amp; &quot;B&quot;&nbsp;&lt;c&gt;\">A &amp; "
                           "&quot;B&quot;&nbsp;&lt;c&gt;</a>")},
        {QStringLiteral("[$1|$2|$3]"), true, QStringLiteral(" "), QString(), QStringLiteral("x"),
            QStringLiteral("[&nbsp;|&nbsp;|x]")},
        // A value is never scanned again, for its own number or another one.
        {QStringLiteral("$1-$2"), false, QStringLiteral("$2$1"), QStringLiteral("b"), {},
            QStringLiteral("$2$1-b")},
        {QStringLiteral("$1"), true, QStringLiteral("eins\r\nzwei"), {}, {},
            QStringLiteral("eins<br />zwei")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(clsRecipeExport::HTMLReplace(c.templ, c.convert, c.v1, c.v2, c.v3).toStdString(),
            c.expected.toStdString());
}

// Converts an RTF file to plain text with LibreOffice; empty when soffice is missing.
QByteArray libreOfficeText(const QString &rtfFile, QString *error)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return QByteArray();
    QTemporaryDir dir;
    QProcess lo;
    lo.start(soffice,
        {QStringLiteral("-env:UserInstallation=")
                + QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"),
            QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"),
            dir.filePath(QStringLiteral("out")), rtfFile});
    if (!lo.waitForFinished(180000)) {
        *error = QStringLiteral("soffice did not finish");
        return QByteArray();
    }
    const QString name = QFileInfo(rtfFile).completeBaseName() + QStringLiteral(".txt");
    QFile out(dir.filePath(QStringLiteral("out/") + name));
    if (!out.open(QIODevice::ReadOnly)) {
        *error = QString::fromUtf8(lo.readAllStandardError());
        return QByteArray();
    }
    QByteArray text = out.readAll();
    if (text.startsWith("\xef\xbb\xbf"))
        text.remove(0, 3);
    return text;
}

TEST_F(DocumentExport, RtfFileMatchesGoldenAndOpensInLibreOffice)
{
    const QString file = path(QStringLiteral("Rezepte.rtf"));
    QString error;
    ASSERT_TRUE(runExport(41, all(), file, false, &error)) << error.toStdString();
    const QByteArray rtf = readFile(file);
    EXPECT_TRUE(matchesGolden(rtf, QStringLiteral("export/rtf.expected")));

    // Our own reader sees the head lines of a recipe without origin or keeping times.
    QTextDocument doc;
    ASSERT_TRUE(richtext::ReadRtf(rtf, &doc));
    const QString text = doc.toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Grüne Soße nach \"Frankfurter\" Art & Weise")));
    EXPECT_TRUE(text.contains(QStringLiteral("Notizen\nSchmeckt auch kalt.")));
    EXPECT_EQ(text.count(QStringLiteral("Notizen")), 1); // only the recipe that has notes

    const QByteArray converted = libreOfficeText(file, &error);
    if (converted.isEmpty() && error.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the conversion is skipped";
    ASSERT_FALSE(converted.isEmpty()) << error.toStdString();
    EXPECT_TRUE(matchesGolden(converted, QStringLiteral("export/rtf-libreoffice.txt")));
}

// The font and colour of a text in a document read back from RTF.
struct RunFormat {
    QString family;
    QColor color;
};

RunFormat formatOf(const QTextDocument &doc, const QString &text)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(text)) {
                const QTextCharFormat f = it.fragment().charFormat();
                const QStringList families = f.fontFamilies().toStringList();
                return {families.isEmpty() ? QString() : families.first(),
                    f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color()
                                                                : QColor()};
            }
    return {};
}

// The file is written recipe by recipe; fonts and colours that only later recipes' rich texts
// bring still reach the tables in front and name the right texts.
TEST_F(DocumentExport, RtfFileKeepsFontsAndColoursOfEveryRecipesRichText)
{
    exec(QStringLiteral("UPDATE T_REZ_ANWEIS SET AnwText='%1' WHERE ID=%2")
             .arg(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Georgia;}}{\\colortbl ;\\red200"
                                 "\\green0\\blue0;}\\f0 Erst {\\cf1 rotes Wort} dann Ende.\\par}"),
                 QString::number(kuchen)));
    exec(QStringLiteral("UPDATE T_REZ_ANWEIS SET AnwText='%1' WHERE ID=%2")
             .arg(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}{\\f1 Georgia;}}"
                                 "{\\colortbl ;\\red0\\green0\\blue200;}\\f0 {\\cf1 blaues Wort} "
                                 "und {\\f1 wieder Georgia}.\\par}"),
                 QString::number(sosse)));
    const QByteArray rtf = exportToFile(41, all(), QStringLiteral("Farben.rtf"));
    QTextDocument doc;
    ASSERT_TRUE(richtext::ReadRtf(rtf, &doc));
    const struct {
        const char *text;
        const char *family;
        QColor color;
    } cases[] = {
        {"rotes Wort", "Georgia", QColor(200, 0, 0)},
        {"blaues Wort", "Times New Roman", QColor(0, 0, 200)},
        {"wieder Georgia", "Georgia", QColor()},
        {"Streusel", "Arial", QColor()},
        {"200 Gramm", "Courier New", QColor()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const RunFormat f = formatOf(doc, QString::fromUtf8(c.text));
        EXPECT_EQ(f.family.toStdString(), c.family);
        EXPECT_EQ(f.color.isValid() ? f.color.rgb() : 0u, c.color.isValid() ? c.color.rgb() : 0u);
    }
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.endsWith("}\n"));
}

// A picture pasted into a preparation in the editor is no text: the text formats leave it out
// instead of writing the editor's object mark (U+FFFC, "?" in a single-byte file).
TEST_F(DocumentExport, TextFormatsLeaveOutAPictureOfThePreparation)
{
    exec(
        QStringLiteral("UPDATE T_REZ_ANWEIS SET AnwText='%1' WHERE ID=%2")
            .arg(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Teig r\\'fchren."
                                "{\\pict\\pngblip\\picw1\\pich1\\picwgoal300\\pichgoal300 "
                                "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de"
                                "0000000c4944415408d763f8cfc000000301010018dd8db00000000049454e44ae"
                                "426082}\\par Backen.\\par}")
                     .replace(u'\'', QStringLiteral("''")),
                QString::number(kuchen)));
    const QByteArray page = html(31, 16, {kuchen}, QStringLiteral("Bild.html"));
    EXPECT_TRUE(page.contains("Teig r\xc3\xbchren.</li>")) << page.toStdString();
    EXPECT_FALSE(page.contains("\xef\xbf\xbc"));
    const QByteArray cml = exportToFile(61, {kuchen}, QStringLiteral("Bild.cml"));
    EXPECT_TRUE(cml.contains("Teig r\xc3\xbchren.")) << cml.toStdString();
    EXPECT_FALSE(cml.contains("\xef\xbf\xbc"));
    const QByteArray mm = exportToFile(1, {kuchen}, QStringLiteral("Bild.mm"));
    EXPECT_TRUE(mm.contains("Teig r\xfchren.\r\n")) << mm.toStdString();
}

// A long export never holds the whole document: each recipe's RTF is on the disk beside the
// export file before the next recipe is read, and nothing of that is left there at the end.
TEST_F(DocumentExport, RtfFileIsWrittenRecipeByRecipe)
{
    const QString file = path(QStringLiteral("Lang.rtf"));
    const QString folder = QFileInfo(file).absolutePath();
    // What the export has written into files of that folder so far (open, and possibly not
    // named yet, so they are read through the process's open files).
    const auto writtenSoFar = [&] {
        QByteArray bytes;
        for (const QFileInfo &fd :
            QDir(QStringLiteral("/proc/self/fd"))
                .entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
            if (!fd.symLinkTarget().startsWith(folder + u'/'))
                continue;
            QFile open(fd.absoluteFilePath());
            if (open.open(QIODevice::ReadOnly))
                bytes += open.readAll();
        }
        return bytes;
    };
    clsRecipeExport e;
    ASSERT_TRUE(e.CompleteInit(41, nullptr, file, false));
    bool ok = false;
    e.ExportRecipe(kuchen, 4, ok);
    e.ExportRecipe(sosse, 6, ok);
    ASSERT_TRUE(ok);
    // Kuchen's paragraphs are written; the last recipe's may still grow.
    EXPECT_TRUE(writtenSoFar().contains("{\\f1\\fs28\\b\\ul Kuchen}"));
    ASSERT_TRUE(e.MediaClose()) << e.LastError().toStdString();
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("Lang.rtf*")}),
        QStringList {QStringLiteral("Lang.rtf")});
    const QByteArray rtf = readFile(file);
    EXPECT_EQ(rtf.count("{\\rtf1"), 1);
    EXPECT_TRUE(rtf.contains("Kuchen}") && rtf.contains("Gr\\'fcne So\\'dfe"));
}

TEST_F(DocumentExport, RtfToWordProcessorLeavesRichTextOnTheClipboard)
{
    for (const bool programThere : {true, false}) {
        SCOPED_TRACE(programThere);
        openResult = programThere;
        opened.clear();
        QString error;
        ASSERT_TRUE(runExport(40, {kuchen}, QString(), false, &error)) << error.toStdString();
        EXPECT_TRUE(richtext::LooksLikeRtf(richClipboard));
        EXPECT_TRUE(clipboard.contains(QStringLiteral("Kuchen")));
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(readFile(opened.first()), richClipboard.toLatin1());
        EXPECT_EQ(warnings.size(), programThere ? 0 : 1);
    }
}

TEST_F(DocumentExport, RtfWeeklyPlanWritesTheStructureAndNoRecipes)
{
    FixedClock clock(QDateTime(QDate(2026, 5, 11), QTime(9, 30)));
    exporting::exportHooks().LoadMenu
        = [this](dao::Database &, qint32) -> std::optional<exporting::ExportMenu> {
        exporting::ExportMenu m;
        m.ID = 9;
        m.IsWP = true;
        m.MenuDate = QDate(2026, 5, 11);
        m.WPDayCount = 3;
        m.Levels = {{QStringLiteral("M"), QStringLiteral("Mittagessen"), false, 4.5},
            {QString(), QStringLiteral("versteckt"), false, 0},
            {QStringLiteral("D"), QStringLiteral("Nachtisch"), true, 0}};
        m.Courses = {{QStringLiteral("Suppe"), sosse, 4, QString(), 1, 1},
            {QStringLiteral("Brot"), 0, 0, QString(), 1, 1},
            {QStringLiteral("Eintopf"), 0, 0, QString(), 1, 3},
            {QStringLiteral("Nie gezeigt"), 0, 0, QString(), 2, 1},
            {QStringLiteral("Obst"), 0, 0, QString(), 3, 1}};
        return m;
    };
    menuIds = QStringLiteral("9");
    const QString file = path(QStringLiteral("plan.rtf"));
    clsRecipeExport e;
    ASSERT_TRUE(e.CompleteInit(43, nullptr, file, false));
    bool ok = false;
    e.ExportMenuListStart(menuIds, ok);
    e.ExportRecipe(kuchen, 4, ok);
    ASSERT_TRUE(e.MediaClose(menuIds)) << e.LastError().toStdString();
    QTextDocument doc;
    ASSERT_TRUE(richtext::ReadRtf(readFile(file), &doc));
    EXPECT_EQ(doc.toPlainText().toStdString(),
        "Wochenplan vom 11.05.2026 bis 13.05.2026\n"
        "Wochenplan ist noch nicht genehmigt!\n"
        "Ausdruck vom 11.05.2026 um 09:30\n\n"
        "Wochentag: Montag\n"
        "Mittagessen (4,50)\n  Suppe\n  Brot\n\n"
        "Nachtisch\n  Obst\n\n\n"
        "Wochentag: Dienstag\n"
        "Nachtisch\n  Obst\n\n\n"
        "Wochentag: Mittwoch\n"
        "Mittagessen (4,50)\n  Eintopf\n\n"
        "Nachtisch\n  Obst\n\n\n\n");
}

} // namespace
