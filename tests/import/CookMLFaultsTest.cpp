// CookML documents that break after complete recipes: the complete recipes are read, the
// fault is named with its line, and the input counts as not fully read (so /IMPORT fails).
#include "import/ImportTestSupport.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

const QByteArray kCookMLStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                "<?xml-stylesheet href=\"cookml.xsl\" type=\"text/xsl\"?>\r\n"
                                "<cookml version=\"1.1.3\" prog=\"Test\">\r\n";

QByteArray recipeLine(const QByteArray &title)
{
    return "<recipe lang=\"de\"><head title=\"" + title
        + "\" servingqty=\"2\"/><part><ingredient qty=\"1\" unit=\"\" item=\"Ei\"/></part>"
          "<preparation><step>Kochen.</step></preparation></recipe>";
}

struct DocumentRead {
    QStringList titles;
    QList<qint32> lines; // where each recipe starts
    QStringList report;
    bool broken = false;
};

DocumentRead readDocument(const QByteArray &bytes)
{
    MemoryImportLookup lookup;
    ImportSession session(lookup);
    session.AutoImport = true;
    // A menu says so, with its line, in the file's report while the document is read.
    session.CookMLMenuHook = [](ImportSession &s, XMLParser &) {
        s.ReportFile(s.MessageAt(s.CookMLElementLine, QStringLiteral("Menü")));
    };
    session.BeginRun();
    DocumentRead out;
    session.ReadStream(
        bytes, QStringLiteral("fehler.cml"), [&](ImportedRecipe &rec, const QString &error) {
            if (error.isEmpty()) {
                out.titles << rec.Title;
                out.lines << rec.SourceLine;
            }
        });
    out.report = session.FileReport();
    out.broken = session.InputBroken;
    return out;
}

TEST(CookMLFaults, CompleteRecipesBeforeAFaultAreReadAndTheFaultIsNamed)
{
    const QByteArray one = recipeLine("Eins") + "\r\n";
    struct Case {
        const char *what;
        QByteArray rest; // after the first recipe (line 4)
        int line; // where the fault is named
        const char *says;
    } cases[] = {
        {"mismatched tag",
            "<recipe lang=\"de\"><head title=\"Zwei\"/><part><ingredient qty=\"1\" "
            "item=\"Ei\"/></recipe>\r\n</cookml>\r\n",
            5, "Endmarke </recipe> passt nicht zu <part>"},
        {"menu not closed",
            "<menu title=\"M\" amount=\"2\">\r\n<mrecipe title=\"Eins\" "
            "amount=\"2\"/>\r\n</cookml>\r\n",
            7, "Endmarke </cookml> passt nicht zu <menu>"},
        {"course not closed",
            "<menu title=\"M\" amount=\"2\">\r\n<mrecipe title=\"Eins\" "
            "amount=\"2\">\r\n</menu>\r\n"
            "</cookml>\r\n",
            7, "Endmarke </menu> passt nicht zu <mrecipe>"},
        {"description not closed",
            "<menu title=\"M\" amount=\"2\">\r\n<mrecipe title=\"Eins\" "
            "amount=\"2\"><desc>Vorspeise</mrecipe>\r\n</menu>\r\n</cookml>\r\n",
            6, "Endmarke </mrecipe> passt nicht zu <desc>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const DocumentRead r = readDocument(kCookMLStart + one + c.rest);
        EXPECT_EQ(r.titles, QStringList {QStringLiteral("Eins")});
        EXPECT_TRUE(r.broken);
        const QString report = r.report.join(u'\n');
        EXPECT_TRUE(
            report.contains(QStringLiteral("fehler.cml, Zeile %1: CookML-Datei fehlerhaft (%2)")
                                .arg(c.line)
                                .arg(QString::fromUtf8(c.says))))
            << report.toStdString();
    }
    // The same document whole reads both recipes and counts as read.
    const DocumentRead whole
        = readDocument(kCookMLStart + one + recipeLine("Zwei") + "\r\n</cookml>");
    EXPECT_EQ(whole.titles, (QStringList {QStringLiteral("Eins"), QStringLiteral("Zwei")}));
    EXPECT_FALSE(whole.broken);
    EXPECT_TRUE(whole.report.isEmpty()) << whole.report.join(u'\n').toStdString();
}

// Recipes one per line, the file cut anywhere in the second: the first is read, the cut is
// named, and the input counts as not fully read.
TEST(CookMLFaults, ARecipeOnOneLineCutAnywhere)
{
    const QByteArray two = recipeLine("Zwei");
    for (qsizetype cut = 0; cut < two.size(); ++cut) {
        SCOPED_TRACE(cut);
        const DocumentRead r
            = readDocument(kCookMLStart + recipeLine("Eins") + "\r\n" + two.left(cut));
        EXPECT_EQ(r.titles, QStringList {QStringLiteral("Eins")});
        EXPECT_TRUE(r.broken);
        EXPECT_TRUE(r.report.join(u'\n').contains(QStringLiteral("</cookml> fehlt")))
            << r.report.join(u'\n').toStdString();
    }
}

// A document far longer than the piece the reader holds at a time (its recipes are read while
// the rest still comes in): every recipe is read with its line, and a fault near its end or a
// missing end tag is named as in a short document, before what the reading said.
TEST(CookMLFaults, ALongDocumentReadsAsAShortOne)
{
    QByteArray body = "<menu title=\"M\"/>\r\n";
    QStringList titles;
    QList<qint32> lines;
    for (int i = 0; i < 1500; ++i) {
        titles << QStringLiteral("Rezept %1").arg(i);
        lines << 5 + i;
        body += recipeLine(titles.last().toUtf8()) + "\r\n";
    }
    const qint32 after = 5 + 1500; // the line after the recipes
    const struct {
        const char *what;
        QByteArray end;
        QStringList says; // the file's report, each line ending so
    } cases[] = {
        {"whole", "</cookml>\r\n", {QStringLiteral("Zeile 4: Menü")}},
        {"fault after the recipes",
            "<recipe lang=\"de\"><head title=\"X\"/><part></recipe>\r\n</cookml>\r\n",
            {QStringLiteral("Zeile %1: CookML-Datei fehlerhaft (Endmarke </recipe> passt nicht zu "
                            "<part>); nur die vollständigen Rezepte und Menüs davor wurden gelesen")
                    .arg(after),
                QStringLiteral("Zeile 4: Menü")}},
        {"no end tag", "",
            {QStringLiteral("Zeile 3: CookML-Endmarke </cookml> fehlt; nur vollständige Rezepte "
                            "gelesen"),
                QStringLiteral("Zeile 3: CookML-Datei bricht hier ab (<cookml> wird nicht "
                               "geschlossen)"),
                QStringLiteral("Zeile 4: Menü")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const DocumentRead r = readDocument(kCookMLStart + body + c.end);
        EXPECT_EQ(r.titles, titles);
        EXPECT_EQ(r.lines, lines);
        EXPECT_EQ(r.broken, c.says.size() > 1);
        ASSERT_EQ(r.report.size(), c.says.size()) << r.report.join(u'\n').toStdString();
        for (qsizetype k = 0; k < c.says.size(); ++k)
            EXPECT_TRUE(r.report[k].endsWith(c.says[k])) << r.report[k].toStdString();
    }
}

} // namespace
