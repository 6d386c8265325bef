#include "import/CookMLReader.h"

#include "common/Base64.h"
#include "common/IdLists.h"
#include "common/Pictures.h"
#include "common/ResText.h"
#include "common/TextHelpers.h"
#include "common/XMLParser.h"
#include "import/ImportSession.h"
#include "import/MealMasterReader.h"
#include "platform/interaction/Interaction.h"

#include <algorithm>
#include <exception>

namespace {

const QLatin1String kEndTag("</cookml>");

QDateTime minutesToTime(const QString &text)
{
    const qint32 minutes = WholeNumber(LeadingNumber(text));
    if (minutes == 0)
        return {};
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addSecs(qint64(minutes) * 60);
}

void appendLine(QString &target, const QString &text)
{
    if (!target.isEmpty())
        target += QLatin1String("\r\n");
    target += text;
}

// Our writer's remark holds the notes followed by the free source text, which its sourcelines
// carry as well: that repetition is taken off the end of the notes, so the notes do not grow
// by the source with every exchange.
void dropRepeatedSource(ImportedRecipe &rec)
{
    QStringList lines;
    for (const QString &line : rec.Source.split(QStringLiteral("\r\n")))
        if (!VbTrim(line).isEmpty())
            lines << VbTrim(line);
    if (lines.isEmpty())
        return;
    const QString repeated = lines.join(QStringLiteral("\r\n"));
    if (rec.Notes == repeated)
        rec.Notes.clear();
    else if (rec.Notes.endsWith(QStringLiteral("\r\n") + repeated))
        rec.Notes.chop(repeated.size() + 2);
}

// "fp1,fp2" (a first "." also separates); unreadable parts read as 0.
void readRecordId(const QString &rid, qint32 &fp1, qint32 &fp2)
{
    QString t = rid;
    const qsizetype dot = t.indexOf(u'.');
    if (dot >= 0 && !t.contains(u','))
        t[dot] = u',';
    const qsizetype comma = t.indexOf(u',');
    fp1 = VbTrim(comma < 0 ? t : t.left(comma)).toInt();
    fp2 = comma < 0 ? 0 : VbTrim(t.mid(comma + 1)).toInt();
}

// Some programs write CookML amounts with a decimal comma ("1,5"); read as "1.5", not as 1.
QString decimalPoint(QString qty)
{
    if (!qty.contains(u'.') && qty.count(u',') == 1)
        qty.replace(u',', u'.');
    return qty;
}

// Where a document stops being well-formed, as far as the recipes depend on it: tags that
// nest and close. cut is the end of the last complete child of the root before the fault (-1
// when there is none), at the position where the fault stands, what tells what is wrong.
struct TagFault {
    qsizetype at = -1; // -1: the tags nest and close
    QString what;
    qsizetype cut = -1;
};

TagFault checkTags(const QString &doc)
{
    struct Open {
        QString name;
        qsizetype at;
    };
    std::vector<Open> open;
    TagFault fault;
    qsizetype i = 0;
    const qsizetype n = doc.size();
    const auto skipTo = [&](qsizetype from, QLatin1String close) {
        const qsizetype e = doc.indexOf(close, from);
        return e < 0 ? n : e + close.size();
    };
    while ((i = doc.indexOf(u'<', i)) >= 0) {
        const QStringView rest = QStringView(doc).mid(i);
        if (rest.startsWith(QLatin1String("<!--"))) {
            i = skipTo(i + 4, QLatin1String("-->"));
            continue;
        }
        if (rest.startsWith(QLatin1String("<![CDATA["))) {
            i = skipTo(i + 9, QLatin1String("]]>"));
            continue;
        }
        if (rest.startsWith(QLatin1String("<?")) || rest.startsWith(QLatin1String("<!"))) {
            i = skipTo(i + 2, QLatin1String(">"));
            continue;
        }
        const qsizetype close = XMLParser::TagEnd(doc, i);
        if (close < 0) {
            fault.at = i;
            fault.what = QStringLiteral("eine Markierung endet nicht mit \">\"");
            return fault;
        }
        const QStringView tag = QStringView(doc).mid(i + 1, close - i - 1);
        qsizetype nameEnd = 0;
        while (nameEnd < tag.size() && !tag[nameEnd].isSpace() && tag[nameEnd] != u'/')
            ++nameEnd;
        const bool endTag = tag.startsWith(u'/');
        const QString name
            = (endTag ? tag.mid(1).trimmed() : tag.left(nameEnd)).toString().toUpper();
        if (endTag) {
            if (open.empty() || open.back().name != name) {
                fault.at = i;
                fault.what = open.empty()
                    ? QStringLiteral("Endmarke </%1> ohne Anfang").arg(name.toLower())
                    : QStringLiteral("Endmarke </%1> passt nicht zu <%2>")
                          .arg(name.toLower(), open.back().name.toLower());
                return fault;
            }
            open.pop_back();
            if (open.size() == 1)
                fault.cut = close + 1;
        } else if (!tag.endsWith(u'/')) {
            open.push_back({name, i});
        } else if (open.size() == 1) {
            fault.cut = close + 1;
        }
        i = close + 1;
    }
    if (!open.empty()) {
        // The innermost element left open is the one that is cut or never closed.
        fault.at = open.back().at;
        fault.what = QStringLiteral("<%1> wird nicht geschlossen").arg(open.back().name.toLower());
    }
    return fault;
}

} // namespace

bool CookMLReader::StartsHere(const QString &headerLine) const
{
    return ImportSession::IsCookMLStart(headerLine);
}

void CookMLReader::CMLNodeError(const XMLParser &reader, const QString &expected)
{
    QString text = QStringLiteral("CookML/XML Fehler: Knoten \"%1\" wird nicht unterstützt und "
                                  "daher ignoriert.")
                       .arg(reader.XMLPath());
    if (!expected.isEmpty())
        text += QStringLiteral(" Erwartet: ") + expected;
    if (!m_nodeErrors.contains(text))
        m_nodeErrors.append(text);
}

void CookMLReader::Read(ImportSession &s, const RecipeSink &sink)
{
    m_nodeErrors.clear();
    s.RawLines = true;
    // The document starts at the line holding the root's start tag (which may be the line of
    // the stylesheet instruction itself).
    QString document = s.RawLine();
    while (!ImportSession::HoldsCookMLRoot(document)) {
        document = s.ReadNextLine();
        if (s.AtEOF) {
            s.RawLines = false;
            s.FindHeader();
            return;
        }
    }
    const qint32 firstLine = s.LineNumber();
    bool complete = document.contains(kEndTag, Qt::CaseInsensitive);
    while (!complete) {
        s.CurLine = VbTrim(s.ReadNextLine());
        if (s.AtEOF)
            break;
        document += QLatin1String("\r\n") + s.CurLine;
        complete = s.CurLine.contains(kEndTag, Qt::CaseInsensitive);
    }
    s.RawLines = false;
    if (!complete) {
        const QString question = QStringLiteral(
            "Warnung: COOKML/XML Endmarke </cookml> nicht gefunden. Die Import-Daten sind "
            "eventuell fehlerhaft.\nTrotzdem fortfahren ?");
        if (!s.AutoImport
            && interaction::MsgBox(question, interaction::vbYesNo | interaction::vbExclamation)
                != interaction::vbYes) {
            s.InputBroken = true;
            s.FindHeader();
            return;
        }
    }
    // A document that breaks off or whose tags do not nest is read up to its last complete
    // recipe or menu before the fault; the fault is named with its line, and the input counts
    // as not fully read.
    const TagFault fault = checkTags(document);
    if (fault.at >= 0 || !complete) {
        s.InputBroken = true;
        const qint32 line = firstLine
            + qint32(QStringView(document).left(std::max<qsizetype>(fault.at, 0)).count(u'\n'));
        if (!complete)
            s.ReportFile(s.MessageAt(firstLine,
                QStringLiteral(
                    "CookML-Endmarke </cookml> fehlt; nur vollständige Rezepte gelesen")));
        if (fault.at >= 0 && complete)
            s.ReportFile(s.MessageAt(line,
                QStringLiteral("CookML-Datei fehlerhaft (%1); nur die vollständigen Rezepte und "
                               "Menüs davor wurden gelesen")
                    .arg(fault.what)));
        else if (fault.at >= 0)
            s.ReportFile(s.MessageAt(
                line, QStringLiteral("CookML-Datei bricht hier ab (%1)").arg(fault.what)));
        if (fault.at >= 0) {
            // Up to the end of the last complete child of the root, or the root alone.
            qsizetype cut = fault.cut;
            if (cut < 0) {
                const qsizetype root
                    = document.indexOf(QLatin1String("<cookml"), 0, Qt::CaseInsensitive);
                cut = root < 0 ? 0 : document.indexOf(u'>', root) + 1;
            }
            document = document.left(cut) + QLatin1String("\r\n") + kEndTag;
        }
    }
    m_document = document;
    m_firstLine = firstLine;
    // The XML reader takes bytes that are no UTF-8 as Latin-1; a file that says it is UTF-8
    // gets a word about it, so wrong characters can be looked for.
    if (s.InputHasInvalidUtf8()
        && s.InputXmlEncoding().compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0)
        s.ReportFile(s.MessageAt(firstLine,
            QStringLiteral("Die Datei ist als UTF-8 angegeben, enthält aber Zeichen, die kein "
                           "gültiges UTF-8 sind; sie wurden als Latin-1 (ISO 8859-1) gelesen. "
                           "Bitte Umlaute und Sonderzeichen der Rezepte prüfen.")));

    XMLParser root;
    root.SetXMLStream(document, QString());
    const QString version = root.GetElementAttribut(QStringLiteral("version"));
    const QString name = root.GetElementAttribut(QStringLiteral("name"));
    const QString prog = root.GetElementAttribut(QStringLiteral("prog"));
    const QString progVer = root.GetElementAttribut(QStringLiteral("Progver"));
    m_ownWriter = prog == QLatin1String("Tellaron");
    s.CMLInfo = QStringLiteral("CookML Information: Version = %1, Export Program = %2 v.%3\n")
                    .arg(version, prog, progVer);
    if (!name.isEmpty())
        s.CMLInfo += QStringLiteral("Import-Set-Name = ") + name;
    const qint32 menusBefore = s.MenusStored;
    while (!s.AbortImport && !root.NextPart().isEmpty())
        ImportCMLPart(s, root, sink);
    for (const QString &e : std::as_const(m_nodeErrors))
        s.ReportFile(s.MessageAt(firstLine, e));
    // Menus count in no recipe counter: what was stored is said, also for a file of menus only.
    if (const qint32 menus = s.MenusStored - menusBefore; menus > 0)
        s.ReportFile(s.MessageAt(firstLine,
            menus == 1 ? QStringLiteral("1 Menü importiert")
                       : QStringLiteral("%1 Menüs importiert").arg(menus)));
    s.FindHeader();
}

void CookMLReader::ImportCMLPart(ImportSession &s, XMLParser &root, const RecipeSink &sink)
{
    root.NextPartElement();
    if (root.XMLName() != QLatin1String("COOKML")) {
        CMLNodeError(root, QStringLiteral("COOKML"));
        return;
    }
    if (root.XMLElementComplete())
        return;
    const qsizetype partStart = std::max<qsizetype>(0, m_document.indexOf(root.XMLPart()));
    m_countedTo = 0;
    m_countedLines = 0;
    for (;;) {
        if (s.AbortImport)
            return;
        const QString childText = root.NextSubPart();
        if (childText.isEmpty())
            return;
        XMLParser child;
        child.SetXMLStream(childText, QString());
        if (child.XMLName() == QLatin1String("RECIPE")) {
            // The line of the recipe in the input, for messages.
            const qsizetype start = std::min(m_document.size(),
                partStart + std::max<qsizetype>(0, root.XMLPartPtr() - 1 - childText.size()));
            if (start > m_countedTo) {
                m_countedLines += qint32(
                    QStringView(m_document).sliced(m_countedTo, start - m_countedTo).count(u'\n'));
                m_countedTo = start;
            }
            m_recipeLine = m_firstLine + m_countedLines;
            ImportCMLRecipe(s, child, sink);
        } else if (child.XMLName() == QLatin1String("MENU") && s.CookMLMenuHook) {
            s.CookMLMenuHook(s, child);
        } else {
            CMLNodeError(child, QStringLiteral("RECIPE, MENU"));
        }
    }
}

void CookMLReader::ImportCMLRecipe(ImportSession &s, XMLParser &reader, const RecipeSink &sink)
{
    s.ResetRecipe();
    m_stepRead = false;
    ImportedRecipe &rec = s.Rec;
    rec.SourceLine = m_recipeLine;
    rec.Language = s.Options().Language;
    rec.YieldUnitText.clear();
    const QString lang = reader.GetElementAttribut(QStringLiteral("lang")).toUpper();
    for (qint16 i = 1; i <= 9 && !lang.isEmpty(); ++i) {
        if (GetLanguageDesc(i, -1).mid(1, 2) == lang) {
            rec.Language = i;
            break;
        }
    }
    QString error;
    try {
        ImportCMLRecipePart(s, reader);
    } catch (const std::exception &e) {
        error = s.MessageAt(m_recipeLine,
            QStringLiteral("Rezept \"%1\" übersprungen: %2")
                .arg(rec.Title, QString::fromUtf8(e.what())));
    }
    rec.ImportSource = RecipeSource::CookML;
    if (m_ownWriter)
        dropRepeatedSource(rec);
    if (error.isEmpty() && VbTrim(rec.Title).isEmpty())
        error = s.MessageAt(m_recipeLine, QStringLiteral("CookML-Rezept ohne Titel übersprungen"));
    sink(rec, error);
}

void CookMLReader::ImportCMLRecipePart(ImportSession &s, XMLParser &r)
{
    ImportedRecipe &rec = s.Rec;
    ImportLookup &lookup = s.Lookup();
    const QString path = r.XMLPath();
    auto attr = [&r](const char *name) { return r.GetElementAttribut(QLatin1String(name)); };

    if (path == QLatin1String("/RECIPE") || path == QLatin1String("/RECIPE/HEAD/PICTURE")
        || path == QLatin1String("/RECIPE/HEAD/CUSTOM")
        || path == QLatin1String("/RECIPE/HEAD/CONTENT")
        || path == QLatin1String("/RECIPE/HEAD/REMARK")
        || path == QLatin1String("/RECIPE/PREPARATION")
        || path == QLatin1String("/RECIPE/PREPARATION/REMARK")
        || path == QLatin1String("/RECIPE/REMARK") || path == QLatin1String("/RECIPE/CUSTOM")) {
        // Containers: only their children are read.
    } else if (path == QLatin1String("/RECIPE/HEAD")) {
        const QString title = attr("TITLE");
        rec.Title = title;
        rec.MenuCardTitle = title;
        rec.Yield = WholeNumber(LeadingNumber(attr("SERVINGQTY")));
        rec.YieldUnitText = attr("SERVINGTYPE");
        // The serving type names the yield unit, as the Meal-Master yield does.
        if (!VbTrim(rec.YieldUnitText).isEmpty())
            rec.YieldUnit = lookup.FindOrAddYieldUnit(VbTrim(rec.YieldUnitText));
        readRecordId(attr("RID"), rec.Fingerprint1, rec.Fingerprint2);
        rec.PrepTime = minutesToTime(attr("TIMEPREPQTY"));
        rec.CookTime = minutesToTime(attr("TIMECOOKQTY"));
        if (!rec.CookTime.isValid())
            rec.CookTime = minutesToTime(attr("TIMEALLQTY"));
    } else if (path == QLatin1String("/RECIPE/HEAD/CAT")) {
        const QString name = VbTrim(r.XMLElementValue());
        if (!name.isEmpty())
            s.FindOrAddCategory(name, false);
    } else if (path == QLatin1String("/RECIPE/HEAD/HINT")) {
        QString list = r.XMLElementValue();
        while (!list.isEmpty()) {
            const QString item = VbTrim(GetToken(list, QStringLiteral(","), true).toString());
            if (!item.isEmpty())
                s.FindOrAddCategory(item, false);
        }
    } else if (path == QLatin1String("/RECIPE/HEAD/SOURCELINE")) {
        appendLine(rec.Source, r.XMLElementValue());
    } else if (path == QLatin1String("/RECIPE/HEAD/CARD")) {
        rec.MenuCardTitle = r.XMLElementValue();
    } else if (path == QLatin1String("/RECIPE/HEAD/PICBIN")) {
        ImportPicture picture;
        picture.Format = attr("FORMAT");
        picture.Data = Base64::decodeBytes(r.XMLElementValue().toLatin1());
        picture.Type = DetectPictureType(picture.Data, true);
        rec.Pictures.append(picture);
    } else if (path == QLatin1String("/RECIPE/HEAD/REMARK/LINE")
        || path == QLatin1String("/RECIPE/REMARK/LINE")) {
        appendLine(rec.Notes, r.XMLElementValue());
    } else if (path == QLatin1String("/RECIPE/PART")) {
        const QString title = attr("TITLE");
        if (!title.isEmpty() || !rec.Ingredients.isEmpty()) {
            IngredientRecord heading;
            heading.IsTrenner = true;
            heading.EinheitPtr = -1;
            heading.Ingredient = title;
            s.AddIngredientRecord(heading);
        }
    } else if (path == QLatin1String("/RECIPE/PART/INGREDIENT")) {
        IngredientRecord &ing = s.CmlIngredient;
        ing = IngredientRecord {};
        qint32 fp1 = 0, fp2 = 0;
        readRecordId(attr("RID"), fp1, fp2);
        if (const qint32 recipe = lookup.FindRecipeByFingerprint(fp1, fp2)) {
            ing.IsRecipe = true;
            ing.BLSid = QString::number(recipe);
        }
        // Fractions ("1/2") are read as such; a quantity that is no amount ("1-2", "ca. 2")
        // stays in the text with its unit, as the cook wrote it.
        const QString qty = attr("QTY");
        const bool wordsAsAmount = !ReadAmountText(decimalPoint(qty), ing.Menge);
        ing.MengeTxt = ing.Menge.toString();
        const QString unit = attr("UNIT");
        const qint32 unitId = unit.isEmpty() || wordsAsAmount ? 0 : lookup.FindUnit(unit);
        ing.Ingredient = attr("ITEM");
        if (wordsAsAmount) {
            QString text = VbTrim(qty);
            for (const QString &part : {VbTrim(unit), VbTrim(ing.Ingredient)})
                if (!part.isEmpty())
                    text += u' ' + part;
            ing.Ingredient = text;
        } else if (unitId != 0) {
            ing.EinheitPtr = unitId;
            ing.EinheitTxt = unit;
        } else if (!VbTrim(unit).isEmpty()) {
            // An unknown unit stays part of the text, as a cook would read it.
            ing.Ingredient = VbTrim(VbTrim(unit) + u' ' + ing.Ingredient);
        }
        // Other writers give the line's preparation as an attribute, ours as a child element
        // (read below); either way it stays with the line.
        ing.Zubereitung = attr("PREPARATION");
        const QString bls = attr("BLS");
        if (!ing.IsRecipe && !bls.isEmpty()) {
            if (const qint32 food = lookup.FindFood(bls))
                ing.BLSid = QString::number(food);
        }
        s.AddIngredientRecord(ing);
    } else if (path == QLatin1String("/RECIPE/PART/INGREDIENT/INOTE")) {
        if (!rec.Ingredients.isEmpty()) {
            IngredientRecord &last = rec.Ingredients.last();
            last.Verarbeitung = r.XMLElementValue();
            last.ZutatNote = last.Ingredient + QStringLiteral("; ") + last.Verarbeitung;
        }
    } else if (path == QLatin1String("/RECIPE/PART/INGREDIENT/PREPARATION")) {
        if (!rec.Ingredients.isEmpty())
            rec.Ingredients.last().Zubereitung = r.XMLElementValue();
    } else if (path == QLatin1String("/RECIPE/PREPARATION/TEXT")) {
        appendLine(rec.Preparation, r.XMLElementValue());
    } else if (path == QLatin1String("/RECIPE/PREPARATION/STEP")) {
        // Every step is a line of its own: a step of one character ("1") is not glued to the
        // next, and an empty step stays an empty line.
        if (!rec.Preparation.isEmpty() || m_stepRead)
            rec.Preparation += QLatin1String("\r\n");
        rec.Preparation += r.XMLElementValue();
        m_stepRead = true;
    } else {
        CMLNodeError(r, QString());
        return;
    }
    WalkXMLChildren(r, [&](XMLParser &child) { ImportCMLRecipePart(s, child); });
}
