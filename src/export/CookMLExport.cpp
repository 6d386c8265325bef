// CookML 1.1.3 documents. The import reads them back with its XML reader, so elements,
// attributes and their order are the exchange format.
#include "common/Base64.h"
#include "common/IdLists.h"
#include "common/Pictures.h"
#include "common/RichText.h"
#include "common/TextHelpers.h"
#include "export/ExportModes.h"
#include "export/ExportTextWriters.h"
#include "export/clsRecipeExport.h"
#include "platform/dao/Dao.h"
#include "platform/richtext/Rtf.h"
#include "recipes/ClRecipe.h"

#include <QTextDocument>

namespace exporting {

namespace {

// Writes recipes and menus as one XML text, handing most pieces to the export engine with AddLine
// and indenting them by hand. The calls have to follow the nesting of the elements: Prolog opens
// the root, then for each recipe WriteHead opens an element that WriteIngredients and
// WritePreparation fill and WriteFooter closes, and WriteClosing adds the menus and ends the root.
// Leaving out or swapping a step gives a document that is not well-formed. Between calls the
// writer keeps just the unit names it read from the database. The last function registers this
// writer and three plain text formats.
const QString kCrLf = QStringLiteral("\r\n");

// Both built in one buffer: a document has a few of them for every ingredient line.
QString attr(const QString &name, const QString &value)
{
    const QString escaped = clsRecipeExport::XMLEscape(value, false);
    QString s;
    // The 4 counts the leading space, the equals sign with its opening quote, and the closing
    // quote. The leading space lets calls be chained straight after a tag name.
    s.reserve(name.size() + escaped.size() + 4);
    s += u' ';
    s += name;
    s += QLatin1String("=\"");
    s += escaped;
    s += u'"';
    return s;
}

QString element(int indent, const QString &name, const QString &escapedText)
{
    // The text goes in as it is, so the caller must have escaped it. The 5 in the reserve counts
    // the brackets and the slash of both tags; the name is counted twice because it stands in
    // each.
    QString s;
    s.reserve(indent + 2 * name.size() + escapedText.size() + 5);
    s.fill(u' ', indent);
    s += u'<';
    s += name;
    s += u'>';
    s += escapedText;
    s += QLatin1String("</");
    s += name;
    s += u'>';
    return s;
}

// The lines of a text split at CR LF, as the token reader takes them: no line after a
// closing CR LF.
QStringList linesOf(const QString &text)
{
    QStringList lines;
    // "a", CR LF, CR LF, "b", CR LF gives the three lines "a", "" and "b": blank lines inside the
    // text are kept, and the loop ends once start reaches the size. An empty text gives no lines,
    // and a lone LF does not split.
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype p = text.indexOf(kCrLf, start);
        if (p < 0) {
            lines << text.mid(start);
            break;
        }
        lines << text.mid(start, p - start);
        start = p + 2;
    }
    return lines;
}

// The amount as a plain number with a decimal point whatever the user's locale: a decimal
// comma would make the same file mean other amounts on other machines. The stored amount with
// its four decimals: British units show it unconverted, and the three decimals of the shown
// amount would turn 0.6667 into 0.667.
QString amountText(Currency amount)
{
    return amount.toString();
}

// Ids outside 4 to 9, zero and negative ones included, come out as DE, so the lang attribute has a
// value for any id.
QString languageCode(qint32 language)
{
    switch (language) {
    case 4:
    case 5:
        return QStringLiteral("EN");
    case 6:
    case 7:
        return QStringLiteral("FR");
    case 8:
    case 9:
        return QStringLiteral("IT");
    default:
        return QStringLiteral("DE");
    }
}

// The recipe head and the courses of a menu both write this text as their rid, which is what ties
// a course to its recipe. Changing the form in one place only would break that link.
QString fingerprintPair(ClRecipe &r)
{
    ClFingerprint &fp = r.Fingerprint();
    return QStringLiteral("%1,%2").arg(fp.FP1()).arg(fp.FP2());
}

// The RTF form of a long text (plain texts are turned into RTF as a rich-text box would).
QString rtfForm(const QString &richOrPlain)
{
    if (IsRTF(richOrPlain))
        return richOrPlain;
    QTextDocument doc;
    // CR LF is reduced to one LF, which the document takes as the end of one paragraph.
    doc.setPlainText(clsRecipeExport::PlainText(richOrPlain).replace(kCrLf, QStringLiteral("\n")));
    return richtext::WriteRtf(&doc);
}

} // namespace

QString CookMLWriter::Prolog(clsRecipeExport &)
{
    // The XML declaration has to be the very first text of the document, and it promises UTF-8, so
    // the result must be stored in that encoding. The root element stays open until WriteClosing.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>") + kCrLf
        + QStringLiteral("<?xml-stylesheet href=\"cookml.xsl\" type=\"text/xsl\" ?>") + kCrLf
        + QStringLiteral("<!DOCTYPE cookml SYSTEM \"cookml.dtd\">") + kCrLf
        + QStringLiteral("<cookml version=\"1.1.3\" prog=\"Tellaron\" progver=\"")
        + clsRecipeExport::VersionNumberText() + QStringLiteral("\">") + kCrLf;
}

void CookMLWriter::WriteHead(clsRecipeExport &e, qint32 yield)
{
    ClRecipe &r = e.Recipe();
    e.AddLine(
        QStringLiteral("  <recipe lang=\"") + languageCode(r.LanguageID()) + QStringLiteral("\">"),
        false, false, true);
    // The serving quantity is the yield handed in by the caller, not one read from the recipe
    // here.
    e.AddLine(QStringLiteral("    <head") + attr(QStringLiteral("title"), r.Title())
        + attr(QStringLiteral("servingqty"), QString::number(yield))
        + attr(QStringLiteral("servingtype"), r.YieldUnitText())
        + attr(QStringLiteral("rid"), fingerprintPair(r)) + u'>');
    QString primary, list, origin;
    r.GetRecipeCategories(3, primary, list, origin, 99, false);
    // GetToken takes each name off the front of list, and that is what ends the loop. Names are
    // trimmed because blanks may surround the commas.
    while (!list.isEmpty()) {
        const QString name = VbTrim(GetToken(list, QStringLiteral(","), true).toString());
        e.AddLine(element(6, QStringLiteral("cat"), clsRecipeExport::XMLEscape(name, true)));
    }
    // The citation is escaped as a whole before it is split, so the single lines must not be
    // escaped again; that would garble the entities.
    const QString source = clsRecipeExport::XMLEscape(e.SourceCitation(), true);
    for (const QString &line : linesOf(source))
        e.AddLine(element(6, QStringLiteral("sourceline"), VbTrim(line)));
    // Only the first picture is exported, and an empty one leaves no element behind.
    if (!e.Settings().NoPictures && r.PictureCount() > 0) {
        const QByteArray picture = r.Picture(1);
        if (!picture.isEmpty()) {
            const QString type = DetectPictureType(picture.left(255), true);
            // An unknown type does not stop the export: after the warning the picture is still
            // written, with an empty format attribute.
            if (type.isEmpty())
                e.AddWarning(QStringLiteral("Das Bild des Rezepts \"%1\" hat ein nicht "
                                            "unterstütztes Format und wird ohne Typangabe "
                                            "exportiert.")
                                 .arg(r.Title()));
            e.AddLine(QStringLiteral("      <picbin format=\"") + type + QStringLiteral("\">")
                    + QString::fromLatin1(Base64::encodeBytes(picture))
                    + QStringLiteral("</picbin>"),
                false, false, true);
        }
    }
    e.AddLine(QStringLiteral("    </head>"));
}

QString CookMLWriter::unitName(clsRecipeExport &e, const ClIngredient &line)
{
    // Lines that stand for a recipe, and lines without a unit id, have no row to look up in the
    // unit table and keep their shown text.
    if (line.IsRecipe() || line.EinheitID() <= 0)
        return line.EinheitTxt();
    // The table is read at the first line that needs it and then kept for the life of this writer.
    // The flag is set apart from the map so that an empty table is not queried again for every
    // line.
    if (!m_unitsRead) {
        m_unitsRead = true;
        auto rs = e.DB().OpenRecordset(QStringLiteral("SELECT ID, UnitShortUK FROM T_UNIT"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext())
            m_units.insert(rs->Fields(0).Value().toInt(), rs->Fields(1).Value().toString());
    }
    // An id missing from the table gives an empty name, which leaves the shown text in place. With
    // "Tbsp" stored, a shown "tbsp" becomes "Tbsp"; with "oz" stored, a shown "g" stays "g".
    const QString stored = m_units.value(line.EinheitID());
    // The same name in the table's own spelling; a name shown otherwise stays as shown.
    return stored.compare(line.EinheitTxt(), Qt::CaseInsensitive) == 0 ? stored : line.EinheitTxt();
}

void CookMLWriter::WriteIngredients(clsRecipeExport &e)
{
    ClRecipe &r = e.Recipe();
    const qint32 count = r.IngredCount();
    if (count < 1)
        return;
    // Ingredients must stand inside a part. When the list starts with a separator line, the loop
    // opens the part with its title instead, so none is opened here.
    ClIngredient *first = r.Ingredient(1);
    if (first && !first->IsTrenner())
        e.AddLine(QStringLiteral("    <part>"));
    for (qint32 i = 1; i <= count; ++i) {
        ClIngredient *line = r.Ingredient(i);
        if (!line)
            continue;
        if (line->IsTrenner()) {
            if (i > 1)
                e.AddLine(QStringLiteral("    </part>"));
            e.AddLine(QStringLiteral("    <part")
                + attr(QStringLiteral("title"), line->Trennzeile()) + u'>');
            continue;
        }
        QString s = QStringLiteral("      <ingredient")
            + attr(QStringLiteral("qty"), amountText(line->OrgMeasurement()))
            + attr(QStringLiteral("unit"), unitName(e, *line))
            + attr(QStringLiteral("item"), line->Ingredient());
        // A linked recipe's fingerprint takes precedence over the BLS code, so a line carries one
        // or the other, never both. A recipe line without a fingerprint falls back to the code.
        const QString linked = line->IsRecipe() ? e.FingerprintOf(line->IsRecipeID()) : QString();
        if (!linked.isEmpty()) {
            s += QStringLiteral(" rid = \"") + linked + u'"';
        } else {
            const QString code = line->BLSCode();
            if (!code.isEmpty())
                s += attr(QStringLiteral("bls"), code);
        }
        const QString processing = line->Verarbeitung();
        const QString preparation = line->Zubereitung();
        // The start tag is still open here. With a note of either kind it is closed and child
        // elements follow; otherwise the ingredient ends as an empty element.
        if (!processing.isEmpty() || !preparation.isEmpty()) {
            s += u'>' + kCrLf;
            if (!processing.isEmpty())
                s += element(
                         8, QStringLiteral("inote"), clsRecipeExport::XMLEscape(processing, true))
                    + kCrLf;
            if (!preparation.isEmpty())
                s += element(8, QStringLiteral("preparation"),
                         clsRecipeExport::XMLEscape(preparation, true))
                    + kCrLf;
            s += QStringLiteral("      </ingredient>");
        } else {
            s += QStringLiteral("       />");
        }
        e.AddLine(s);
    }
    e.AddLine(QStringLiteral("    </part>"));
}

void CookMLWriter::WritePreparation(clsRecipeExport &e)
{
    e.AddLine(QStringLiteral("    <preparation>"));
    const QString text = clsRecipeExport::PlainText(e.Recipe().Zubereitung());
    // Splitting comes before escaping here, and blank lines are kept as steps without text, unlike
    // in the remark.
    for (const QString &line : linesOf(text))
        e.AddLine(element(6, QStringLiteral("step"), clsRecipeExport::XMLEscape(line, true)));
    e.AddLine(QStringLiteral("    </preparation>"));
}

void CookMLWriter::WriteFooter(clsRecipeExport &e)
{
    ClRecipe &r = e.Recipe();
    QString remark = clsRecipeExport::PlainText(r.Notizen());
    const QString source = r.SourceText();
    // Notes and source text share one remark with a blank line between them; if just one is
    // present it stands alone, and if both are empty no remark is written.
    if (!remark.isEmpty() && !source.isEmpty())
        remark += kCrLf + kCrLf + source;
    else if (remark.isEmpty())
        remark = source;
    if (!remark.isEmpty()) {
        remark = clsRecipeExport::XMLEscape(remark, true);
        e.AddLine(QStringLiteral("    <remark>"));
        // Empty lines are skipped, so the blank line joining notes and source does not reach the
        // output.
        for (const QString &line : linesOf(remark))
            if (!line.isEmpty())
                e.AddLine(element(6, QStringLiteral("line"), line));
        e.AddLine(QStringLiteral("    </remark>"));
    }
    e.AddLine(QStringLiteral("  </recipe>"));
}

void CookMLWriter::WriteClosing(clsRecipeExport &e, const QString &menuIds)
{
    // A working copy, because GetToken shortens the list it reads. Without a LoadMenu hook the
    // loop is skipped and the root element is still closed.
    QString list = menuIds;
    while (!list.isEmpty() && exportHooks().LoadMenu) {
        // Text that is no number converts to 0 and is skipped, so "12,x,7" exports menus 12 and 7.
        // The token is already taken off, so continuing cannot loop forever.
        const qint32 id = GetToken(list, QStringLiteral(",")).toInt();
        if (id < 1)
            continue;
        const std::optional<ExportMenu> menu = exportHooks().LoadMenu(e.DB(), id);
        if (!menu)
            continue;
        QString start = QStringLiteral("  <menu") + attr(QStringLiteral("title"), menu->Title)
            + attr(QStringLiteral("amount"), QString::number(menu->Yield));
        // Days up to 31 December 1899 count as no date; among them is day zero of OLE dates, 30
        // December 1899.
        if (menu->MenuDate.isValid() && menu->MenuDate > QDate(1899, 12, 31))
            start += attr(
                QStringLiteral("date"), menu->MenuDate.toString(QStringLiteral("yyyy-MM-dd")));
        e.AddLine(start + u'>');
        const QString front = clsRecipeExport::PlainText(menu->Description);
        // Trimming serves only this test; the text is written untrimmed, once plain and once as
        // RTF.
        if (!VbTrim(front).isEmpty()) {
            e.AddLine(QStringLiteral("    <frontpage datatype=\"text\" value=\"\">")
                + clsRecipeExport::XMLEscape(front, true) + kCrLf
                + QStringLiteral("    </frontpage>"));
            e.AddLine(QStringLiteral("    <frontpage datatype=\"rtf\" value=\"\">")
                + clsRecipeExport::XMLEscape(rtfForm(menu->Description), true) + kCrLf
                + QStringLiteral("    </frontpage>"));
        }
        const QString back = clsRecipeExport::PlainText(menu->Notices);
        if (!VbTrim(back).isEmpty()) {
            e.AddLine(QStringLiteral("    <backpage datatype=\"text\">")
                + clsRecipeExport::XMLEscape(back, true) + QStringLiteral("    </backpage>"));
            e.AddLine(QStringLiteral("    <backpage datatype=\"rtf\">")
                + clsRecipeExport::XMLEscape(rtfForm(menu->Notices), true)
                + QStringLiteral("    </backpage>"));
        }
        // One recipe object is loaded anew for each course, and it needs its database before the
        // first LoadByID.
        ClRecipe course;
        course.SetDB(e.DB());
        for (const ExportMenuCourse &c : menu->Courses) {
            // A separator line of the menu names no recipe; there is nothing to refer to.
            if (c.RecipeID < 1 || !course.LoadByID(c.RecipeID, 0, true))
                continue;
            QString tag = QStringLiteral("    <mrecipe")
                + attr(QStringLiteral("amount"), QString::number(course.Yield()))
                + attr(QStringLiteral("rid"), fingerprintPair(course))
                + attr(QStringLiteral("title"), course.Title());
            // A description is written only if it adds something: " Goulash " for a recipe titled
            // "Goulash" is trimmed, found equal and dropped.
            const QString d = VbTrim(clsRecipeExport::PlainText(c.Description));
            if (!d.isEmpty() && d != course.Title())
                e.AddLine(tag + u'>' + kCrLf
                    + element(6, QStringLiteral("desc"), clsRecipeExport::XMLEscape(d, true))
                    + kCrLf + QStringLiteral("    </mrecipe>"));
            else
                e.AddLine(tag + QStringLiteral(" />"));
        }
        e.AddLine(QStringLiteral("  </menu>"));
    }
    e.AddLine(QStringLiteral("</cookml>"));
}

void RegisterBuiltInWriters()
{
    // Each factory builds a new writer on every call, so state such as the CookML unit names is
    // not shared between writers. The number passed in is ignored.
    RegisterExportWriter(qint32(ExportFormat::MealMaster),
        [](qint32) { return std::make_unique<MealMasterWriter>(); });
    RegisterExportWriter(qint32(ExportFormat::MealMasterPro),
        [](qint32) { return std::make_unique<MealMasterProWriter>(); });
    RegisterExportWriter(
        qint32(ExportFormat::Rezkonv), [](qint32) { return std::make_unique<RezkonvWriter>(); });
    RegisterExportWriter(
        qint32(ExportFormat::CookML), [](qint32) { return std::make_unique<CookMLWriter>(); });
}

} // namespace exporting
