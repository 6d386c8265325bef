/*
 * Composes the printout of lexicon entries in one rich-text buffer and prints it page by page.
 * Compose writes an entry's title, texts, details, other names and picture at the end of the
 * buffer, has AppendFoodSheet add the stored record of a food, and formats the body last, when its
 * whole extent is known. The helpers append at the document's end, so the order of the calls is
 * the order on paper. Rtf and Print read whatever the buffer holds; End empties it and closes a
 * series of entries.
 */
#include "lexicon/LexPrint.h"

#include "common/PrintHelpers.h"
#include "common/ResText.h"
#include "common/RichText.h"
#include "lexicon/LexEntryEditing.h"
#include "lexicon/LexNodeKey.h"
#include "lexicon/LexPlainText.h"
#include "nutrition/FoodCode.h"
#include "nutrition/FoodRecord.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/printing/PrintCanvas.h"
#include "platform/richtext/Rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace lexicon {

namespace {

// A twip is 1/1440 inch, so 15 of them make a pixel at 96 dpi; the body indent of 512 twips is
// about 34 pixels.
constexpr double kTwipsPerPixel = 15.0;
constexpr qint32 kBodyIndent = 512; // twips
constexpr qint32 kLeft = 512;
constexpr qint32 kRightMargin = 512;
constexpr qint32 kBottomMargin = 800;

QTextCharFormat plainFormat(bool bold, bool underline)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList {QStringLiteral("Arial")});
    // Holds for the text as it is appended; Compose raises the title and the whole body to 12
    // point.
    f.setFontPointSize(10);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontUnderline(underline);
    return f;
}

// Appends at the end: a plain text in the given style, or an RTF text's content.
void append(QTextDocument &doc, const QString &text, bool bold, bool underline = false)
{
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    // RTF keeps its own formatting while it is inserted; bold and underline apply to plain text
    // only.
    if (IsRTF(text)) {
        QTextDocument added;
        richtext::ReadRtf(text, &added);
        for (QTextBlock b = added.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat()) {
                    // The inserted text names a picture but does not contain it, so the picture is
                    // stored in doc under the same name.
                    const QString name = it.fragment().charFormat().toImageFormat().name();
                    doc.addResource(QTextDocument::ImageResource, QUrl(name),
                        added.resource(QTextDocument::ImageResource, QUrl(name)));
                }
        c.insertFragment(QTextDocumentFragment(&added));
        return;
    }
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The first line continues the current paragraph and each further one starts its own: "a\r\nb"
    // adds one block, an empty text none.
    const QStringList lines = plain.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            c.insertBlock();
        c.insertText(lines[i], plainFormat(bold, underline));
    }
}

// A label on a new line.
void label(QTextDocument &doc, const QString &text)
{
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    c.insertBlock();
    append(doc, text, true);
}

void line(QTextDocument &doc, const QString &labelText, const QString &value)
{
    // label starts the new paragraph and append goes on at its end, so caption and value share a
    // line.
    label(doc, labelText);
    append(doc, value, false);
}

bool holdsText(const QString &text)
{
    // RTF without a single word is still a long string of control words, so the test needs the
    // plain text.
    return !SearchableText(text).trimmed().isEmpty();
}

QLocale interfaceLocale(const QString &letter)
{
    // Serves the month names of the food sheet; "D" and every letter not listed here get German.
    if (letter == u"E")
        return QLocale(QLocale::English, QLocale::UnitedKingdom);
    if (letter == u"F")
        return QLocale(QLocale::French, QLocale::France);
    if (letter == u"I")
        return QLocale(QLocale::Italian, QLocale::Italy);
    return QLocale(QLocale::German, QLocale::Germany);
}

QString textOf(dao::Recordset &rs, const QString &field)
{
    const QVariant v = rs.Fields(field).Value();
    return v.isNull() ? QString() : v.toString();
}

} // namespace

QString LexPrintTitle(qint32 area, const QStringList &path)
{
    const QString root = path.value(0);
    const QString node = path.value(path.size() - 1);
    // An additive also shows the level right above it: the path A, B, C, D gives "A - C - D", in
    // other areas "A - D".
    if (area == areaAdditives && path.size() > 2)
        return root + QStringLiteral(" - ") + path.value(path.size() - 2) + QStringLiteral(" - ")
            + node;
    return root + QStringLiteral(" - ") + node;
}

void AppendFoodSheet(dao::Database &db, QTextDocument &doc, const QString &codeIn,
    const QString &productInfo, const QString &languageLetter)
{
    const QString code = codeIn.trimmed();
    bool isId = false;
    const qint32 id = code.toInt(&isId);
    // A code that reads as a whole number is taken as the record's ID, anything else as its SBLS.
    // When no record matches, doc stays as it was.
    auto food = db.OpenRecordset(isId
            ? QStringLiteral("SELECT * FROM T_BLS_KEY WHERE ID=%1").arg(id)
            : QStringLiteral("SELECT * FROM T_BLS_KEY WHERE SBLS=") + dao::SqlQuote(code),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (food->EOF())
        return;
    // Taken from the record, because codeIn may have been an ID.
    const QString sbls = textOf(*food, QStringLiteral("SBLS"));
    {
        // The group path comes from the first one, two and three characters of the code: for
        // "G480100" the keys "G", "G4" and "G48". Sorting by BLSKEY puts the shorter key first, so
        // the path runs from the general group to the narrow one.
        auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM T_BLS_TREE WHERE BLSKEY IN (")
                + dao::SqlQuote(sbls.left(1)) + u',' + dao::SqlQuote(sbls.left(2)) + u','
                + dao::SqlQuote(sbls.left(3)) + QStringLiteral(") ORDER BY BLSKEY"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF()) {
            label(doc, LoadResText(1782));
            bool first = true;
            for (; !rs->EOF(); rs->MoveNext()) {
                QString name;
                if (languageLetter != u"D")
                    try {
                        name = textOf(*rs, QStringLiteral("BLSDESC") + languageLetter);
                    } catch (const std::exception &) {
                        // No column for that language: the German name.
                    }
                // Also covers a translation that is Null or empty, and the letter "D", for which
                // no other column was read.
                if (name.isEmpty())
                    name = textOf(*rs, QStringLiteral("BLSDESC"));
                append(doc, (first ? QString() : QStringLiteral(" - ")) + name, false);
                first = false;
            }
        }
    }
    line(doc, LoadResText(1783), sbls);
    // append would start a paragraph at each line break of the description, so the breaks become
    // "; " and it stays next to its caption.
    line(doc, LoadResText(1784),
        nutrition::DescribeBLSCode(sbls).replace(QStringLiteral("\r\n"), QStringLiteral("; ")));
    const QVariant season = food->Fields(QStringLiteral("ProduktSaison")).Value();
    const qint32 mask = season.isNull() ? 0 : season.toInt();
    // Null and 0 both mean that no month is marked, and the line is left out. A mask of 5 has bits
    // 0 and 2 set and prints January and March.
    if (mask != 0) {
        // Stored as the food record window stores it: bit m - 1 for month m.
        const std::array<bool, 12> months = nutrition::SeasonBoxes(mask);
        const QLocale locale = interfaceLocale(languageLetter);
        QString names;
        for (int m = 1; m <= 12; ++m)
            if (months[size_t(m - 1)])
                names += locale.standaloneMonthName(m, QLocale::LongFormat) + QStringLiteral("  ");
        line(doc, LoadResText(1785), names);
    }
    line(doc, LoadResText(1786), textOf(*food, QStringLiteral("ST")));
    line(doc, LoadResText(1787), textOf(*food, QStringLiteral("STE")));
    // The line appears only for a flag that is set; Null counts as not set.
    const QVariant main = food->Fields(QStringLiteral("ProduktHauptFlag")).Value();
    if (!main.isNull() && main.toInt() != 0)
        line(doc, LoadResText(1789), LoadResText(1790));
    if (holdsText(productInfo)) {
        label(doc, LoadResText(1791));
        QTextCursor c(&doc);
        c.movePosition(QTextCursor::End);
        // The product text starts in a paragraph below its label instead of running on behind it.
        c.insertBlock();
        append(doc, productInfo, false);
    }
}

LexPrintJob::LexPrintJob()
    : m_buffer(std::make_unique<QTextDocument>())
{
}

// Deleting the buffer needs the complete QTextDocument type, which is included here.
LexPrintJob::~LexPrintJob() = default;

// Adds one entry at the end of the buffer. Each section is appended in turn, and bodyStart marks
// where the part begins that gets its common format at the end; a new section therefore belongs
// before that last step.
void LexPrintJob::Compose(
    dao::Database &db, const LexPrintEntry &e, const QString &languageLetter, bool keepOpen)
{
    QTextDocument &doc = *m_buffer;
    // Only the first call of a series with keepOpen empties the buffer. Later calls add to it
    // until End; a call without keepOpen outside a series does not clear it either.
    if (!m_open && keepOpen) {
        doc.clear();
        m_open = true;
    }
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    // Title line, after one empty line when entries come before it.
    if (!doc.isEmpty()) {
        // The first block is the empty line, the second takes the title.
        c.insertBlock();
        c.insertBlock();
    }
    {
        QTextBlockFormat bf;
        // A new block takes over the format of the one before, which is the indented body of the
        // previous entry, so the title has to reset the margin.
        bf.setLeftMargin(0);
        c.setBlockFormat(bf);
        QTextCharFormat f = plainFormat(true, true);
        f.setFontPointSize(12);
        c.insertText(e.title, f);
    }
    c.movePosition(QTextCursor::End);
    c.insertBlock();
    // Stays valid while the body grows, since everything after it is inserted at the end of the
    // document.
    const int bodyStart = c.position();

    if (e.area == areaWines) {
        append(doc, e.levelPath, false);
        // A value the wine does not have leaves its line out, so the printout shows no empty
        // "Rating:"; alcohol and price count as missing at 0, as the window shows a stored
        // Null.
        const auto given = [](const QString &value) { return !value.trimmed().isEmpty(); };
        if (given(e.rating))
            line(doc, LoadResText(1758), e.rating);
        // The number is parsed only for the test; the line prints the text as typed, so "12,5"
        // keeps its comma and "0,0" prints nothing.
        if (ParseLexNumber(e.alcohol) != 0)
            line(doc, LoadResText(1759), e.alcohol + LoadResText(1760));
        if (ParseLexNumber(e.price) != 0)
            line(doc, LoadResText(1761), e.currency + u' ' + e.price);
        // One filled value is enough for the line, and the others then stay blank in it. The three
        // elements are read by position, so maturity must hold at least three.
        if (std::any_of(e.maturity.begin(), e.maturity.end(), given))
            line(doc, LoadResText(1762),
                e.maturity[0] + u'-' + e.maturity[1] + LoadResText(1763) + e.maturity[2]);
        if (!e.grapes.isEmpty()) {
            QStringList grapes;
            for (const GrapeShare &g : e.grapes)
                // A German printout: decimal comma ("87,5%").
                grapes << g.GrapeName + QStringLiteral(" (")
                        + g.Share.toString().replace(u'.', u',') + QStringLiteral("%)");
            line(doc, LoadResText(1764), grapes.join(QStringLiteral(", ")));
        }
        label(doc, LoadResText(1765));
    }
    // Foods are left out because their text, productInfo, comes with the food sheet further down.
    if (e.area != areaFoods && holdsText(e.explanation)) {
        // Below the wine lines on a line of its own; otherwise the body's first line.
        if (e.area == areaWines) {
            QTextCursor end(&doc);
            end.movePosition(QTextCursor::End);
            end.insertBlock();
        }
        append(doc, e.explanation, false);
    }
    if (e.area == areaAdditives) {
        if (!e.occurrence.isEmpty())
            line(doc, LoadResText(1766), e.occurrence);
        if (!e.colour.isEmpty())
            line(doc, LoadResText(1768), e.colour);
        // The warning is bold and underlined; both survive the final formatting, which changes
        // only font family and size.
        if (e.danger) {
            QTextCursor end(&doc);
            end.movePosition(QTextCursor::End);
            end.insertBlock();
            append(doc, LoadResText(1770), true, true);
        }
    }
    if (e.area == areaWines) {
        if (holdsText(e.tasting)) {
            label(doc, LoadResText(1771));
            QTextCursor end(&doc);
            end.movePosition(QTextCursor::End);
            end.insertBlock();
            append(doc, e.tasting, false);
        }
        const std::pair<QString, QString> addresses[]
            = {{LoadResText(1772), e.producer}, {QStringLiteral("Lieferant: "), e.supplier},
                {QStringLiteral("Kellermeister:"), e.cellarMaster},
                {QStringLiteral("Önologe/Viticulturist: "), e.viticulturist}};
        // An address that is empty takes its caption with it. A filled one starts below the
        // caption, so all its lines begin at the same margin.
        for (const auto &[caption, value] : addresses) {
            if (value.isEmpty())
                continue;
            label(doc, caption);
            QTextCursor end(&doc);
            end.movePosition(QTextCursor::End);
            end.insertBlock();
            append(doc, value, false);
        }
    }
    // Other names: every name of the entry but its own (an additive's node reads
    // "name [E number]").
    {
        // The node text "Name [E330]" is cut to "Name"; otherwise the entry's own name would turn
        // up among its other names.
        QString own = e.nodeText;
        if (e.area == areaAdditives && own.contains(QStringLiteral(" [")))
            own = own.left(own.indexOf(QStringLiteral(" [")));
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT [KEY] FROM T_INFO_KEY WHERE ID=%1 AND KEYTYPE=%2")
                .arg(e.entryId)
                .arg(e.area),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        QStringList names;
        for (; !rs->EOF(); rs->MoveNext()) {
            // The rows can repeat a name, which is then listed once. The comparison is exact, so
            // two spellings that differ in case both appear.
            const QString name = textOf(*rs, QStringLiteral("KEY"));
            // "-" and a level code is the name a level's explanation is stored under.
            if (name != own && name != e.nodeText && !names.contains(name)
                && !name.startsWith(u'-'))
                names << name;
        }
        if (!names.isEmpty())
            line(doc, LoadResText(1779), names.join(u','));
    }
    if (!e.picture.isNull()) {
        static int pictureSerial = 0;
        // Pictures are looked up by name, and a buffer can hold several entries. The static
        // counter gives each picture a name of its own, so a later one does not replace an earlier
        // one.
        const QString name = QStringLiteral("lexprint:%1").arg(++pictureSerial);
        doc.addResource(QTextDocument::ImageResource, QUrl(name), e.picture);
        QTextCursor end(&doc);
        end.movePosition(QTextCursor::End);
        end.insertBlock();
        QTextImageFormat image;
        image.setName(name);
        image.setWidth(e.picture.width());
        image.setHeight(e.picture.height());
        end.insertImage(image);
    }
    // Comes before the formatting below, so the food sheet gets the same font and indent as the
    // rest of the body.
    if (e.area == areaFoods)
        AppendFoodSheet(db, doc, e.foodCode, e.productInfo, languageLetter);

    // The whole body: Arial 12 point, indented.
    QTextCursor body(&doc);
    body.setPosition(bodyStart);
    body.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setFontFamilies(QStringList {QStringLiteral("Arial")});
    f.setFontPointSize(12);
    // Merging overrides only the properties set in f: bold labels and underlines stay, while an
    // RTF text loses its own fonts and sizes.
    body.mergeCharFormat(f);
    QTextBlockFormat bf;
    bf.setLeftMargin(kBodyIndent / kTwipsPerPixel);
    body.mergeBlockFormat(bf);
}

QString LexPrintJob::Rtf() const
{
    return richtext::WriteRtf(m_buffer.get());
}

// Prints the buffer page by page. FormatRange gets the position where a page's text begins and
// returns where the next one begins: for a length of 5000, results of 2300, 4700 and 5000 make
// three pages. Returns false when the printer reports a failure, with its text in error if the
// caller passed one.
bool LexPrintJob::Print(printing::PrintCanvas &printer, QString *error)
{
    QTextDocument &doc = *m_buffer;
    const auto head
        = [&] { PrintPageHeader(printer, LoadResText(1781), printing::vbPRORPortrait, QString()); };
    head();
    const auto whole = [](double twips) { return qint32(std::lround(twips)); };
    // characterCount includes the final paragraph end, which prints nothing.
    const qsizetype length = std::max(0, doc.characterCount() - 1);
    qsizetype from = 0;
    bool freshPage = false;
    while (printer.ok()) {
        // Read after head has run, so the text starts below the page header.
        const qint32 top = whole(printer.CurrentY());
        const qint32 right = whole(printer.ScaleWidth() - kRightMargin);
        // Every page ends above the foot: the printable height less the bottom margin.
        const qint32 bottom = whole(printer.ScaleHeight() - kBottomMargin);
        const QRectF rect(kLeft, top, right - kLeft, bottom - top);
        const qsizetype next = printer.FormatRange(&doc, rect, from, true, freshPage);
        // A fresh page that takes no text ends the loop, which would otherwise turn out empty
        // pages forever. The first page may take nothing once: the same text is then tried on a
        // new page.
        if (next >= length || (freshPage && next <= from))
            break;
        from = next;
        // The frame closes the full page with true when another one follows; the last page gets
        // false after the loop. The header for the next page must come after it.
        PrintPageFrame(printer, kPrintKindLexicon, true);
        head();
        freshPage = true;
    }
    // The layout measured with the printer, which goes away with the job: the buffer drops
    // it.
    doc.documentLayout()->setPaintDevice(nullptr);
    PrintPageFrame(printer, kPrintKindLexicon, false);
    // EndDoc stands first, so it runs even when the loop stopped on a printer failure; ok is asked
    // only after it succeeded.
    const bool ended = printer.EndDoc() && printer.ok();
    if (!ended && error)
        *error = printer.ErrorText();
    return ended;
}

void LexPrintJob::End()
{
    // With the flag down, the next Compose with keepOpen starts a new series. The document object
    // itself is kept and used again.
    m_open = false;
    m_buffer->clear();
}

} // namespace lexicon
