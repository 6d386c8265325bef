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
#include <string>
#include <string_view>

namespace {

const QLatin1String kEndTag("</cookml>");

// Whether a line of the document holds the root's end tag (any case): looked for where an end
// tag starts, not by a case-blind search of every line.
bool holdsEndTag(QStringView line)
{
    for (qsizetype p = line.indexOf(u'<'); p >= 0; p = line.indexOf(u'<', p + 1))
        if (p + 1 < line.size() && line[p + 1] == u'/'
            && line.sliced(p).startsWith(kEndTag, Qt::CaseInsensitive))
            return true;
    return false;
}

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
// nest and close. Positions count from the document's start; cut is the end of the last
// complete child of the root before the fault (-1 when there is none), at the position where
// the fault stands (line: its line, counted from the document's first line as 0), what tells
// what is wrong.
struct TagFault {
    qsizetype at = -1; // -1: the tags nest and close
    qint32 line = 0;
    QString what;
    qsizetype cut = -1;
};

// The tags of a document read as its text comes in, line by line: the first fault, where
// each child of the root ends, and where the latest child of a root named COOKML starts, so
// the children before it can be read while the rest of the document still comes. The text is
// handed in as a window: the document from dropped characters on.
class TagNesting {
public:
    // Reads on up to the end of the window. A comment, section or tag that the window does not
    // hold whole yet is read again with more text, unless last (the document ends there).
    void read(const QString &window, qsizetype dropped, bool last);
    const TagFault &fault() const { return m_fault; }
    // The start of the latest start tag of a child of the root, the root being the first
    // element opened and named COOKML; -1 when there is none.
    qsizetype childStart() const { return m_childStart; }
    // Where the root's start tag starts and ends (one behind its ">").
    qsizetype rootStart() const { return m_rootStart; }
    qsizetype rootTagEnd() const { return m_rootTagEnd; }

private:
    // Moves the reading place to to, counting the line breaks passed.
    void advance(const QString &window, qsizetype dropped, qsizetype to);

    struct Open {
        size_t name; // where the name stands in m_names
        qsizetype at;
        qint32 line;
    };
    std::vector<Open> m_open;
    std::u16string m_names; // the names of the open elements, one after the other
    TagFault m_fault;
    qsizetype m_i = 0; // where reading goes on
    qint32 m_line = 0; // line breaks before m_i
    bool m_done = false;
    // A comment or section whose end is not there yet, and how far it was searched.
    qsizetype m_pendingSection = -1;
    qsizetype m_sectionScanned = 0;
    // A tag whose ">" is not there yet: how far it was searched and the quote open there.
    qsizetype m_pendingTag = -1;
    qsizetype m_tagScanned = 0;
    char16_t m_quote = 0;
    qsizetype m_childStart = -1;
    qsizetype m_rootStart = -1;
    qsizetype m_rootTagEnd = -1;
    bool m_rootIsCookML = false;
};

void TagNesting::advance(const QString &window, qsizetype dropped, qsizetype to)
{
    if (to > m_i)
        m_line += qint32(QStringView(window).sliced(m_i - dropped, to - m_i).count(u'\n'));
    m_i = to;
}

void TagNesting::read(const QString &window, qsizetype dropped, bool last)
{
    if (m_done)
        return;
    const qsizetype end = dropped + window.size(); // one behind the text there is
    const QStringView w(window);
    const auto at = [&](qsizetype pos) { return w.sliced(pos - dropped); };
    const auto find = [&](qsizetype from, QLatin1String what) -> qsizetype {
        const qsizetype e = window.indexOf(what, from - dropped);
        return e < 0 ? -1 : e + dropped;
    };
    const auto nameAt = [&](size_t from, size_t to) {
        return QString::fromUtf16(m_names.data() + from, qsizetype(to - from)).toLower();
    };
    for (;;) {
        const qsizetype found = window.indexOf(u'<', m_i - dropped);
        if (found < 0) {
            advance(window, dropped, end);
            break;
        }
        const qsizetype i = found + dropped;
        advance(window, dropped, i);
        const QStringView rest = at(i);
        // A comment or section ends at close, searched on where an earlier call stopped.
        const auto skipTo = [&](qsizetype from, QLatin1String close) {
            if (m_pendingSection == i)
                from = std::max(from, m_sectionScanned);
            const qsizetype e = find(from, close);
            if (e >= 0) {
                m_pendingSection = -1;
                advance(window, dropped, e + close.size());
                return true;
            }
            m_pendingSection = i;
            m_sectionScanned = std::max(from, end - close.size() + 1);
            if (last)
                advance(window, dropped, end);
            return last;
        };
        if (rest.startsWith(QLatin1String("<!--"))) {
            if (!skipTo(i + 4, QLatin1String("-->")))
                return;
            continue;
        }
        if (rest.startsWith(QLatin1String("<![CDATA["))) {
            if (!skipTo(i + 9, QLatin1String("]]>")))
                return;
            continue;
        }
        if (rest.startsWith(QLatin1String("<?")) || rest.startsWith(QLatin1String("<!"))) {
            if (!skipTo(i + 2, QLatin1String(">")))
                return;
            continue;
        }
        // The tag's ">" outside quoted values, searched on where an earlier call stopped.
        if (m_pendingTag != i) {
            m_pendingTag = i;
            m_tagScanned = i + 1;
            m_quote = 0;
        }
        qsizetype close = -1;
        for (qsizetype k = m_tagScanned; k < end && close < 0; ++k) {
            const char16_t c = w[k - dropped].unicode();
            if (m_quote != 0) {
                if (c == m_quote)
                    m_quote = 0;
            } else if (c == u'"' || c == u'\'') {
                m_quote = c;
            } else if (c == u'>') {
                close = k;
            }
        }
        if (close < 0) {
            m_tagScanned = end;
            if (!last)
                return;
            m_fault.at = i;
            m_fault.line = m_line;
            m_fault.what = QStringLiteral("eine Markierung endet nicht mit \">\"");
            m_done = true;
            return;
        }
        m_pendingTag = -1;
        const QStringView tag = at(i).sliced(1, close - i - 1);
        qsizetype nameEnd = 0;
        while (nameEnd < tag.size() && !tag[nameEnd].isSpace() && tag[nameEnd] != u'/')
            ++nameEnd;
        const bool endTag = tag.startsWith(u'/');
        const size_t mark = m_names.size();
        XMLParser::AppendUpperName(m_names, endTag ? tag.mid(1).trimmed() : tag.left(nameEnd));
        if (m_open.size() == 1 && !endTag && m_rootIsCookML)
            m_childStart = i;
        if (endTag) {
            if (m_open.empty()
                || std::u16string_view(m_names).substr(
                       m_open.back().name, mark - m_open.back().name)
                    != std::u16string_view(m_names).substr(mark)) {
                m_fault.at = i;
                m_fault.line = m_line;
                m_fault.what = m_open.empty()
                    ? QStringLiteral("Endmarke </%1> ohne Anfang").arg(nameAt(mark, m_names.size()))
                    : QStringLiteral("Endmarke </%1> passt nicht zu <%2>")
                          .arg(nameAt(mark, m_names.size()), nameAt(m_open.back().name, mark));
                m_done = true;
                return;
            }
            m_names.resize(m_open.back().name);
            m_open.pop_back();
            if (m_open.size() == 1)
                m_fault.cut = close + 1;
        } else if (!tag.endsWith(u'/')) {
            if (m_open.empty() && m_rootStart < 0) {
                m_rootStart = i;
                m_rootTagEnd = close + 1;
                m_rootIsCookML = std::u16string_view(m_names).substr(mark) == u"COOKML";
            }
            m_open.push_back({mark, i, m_line});
        } else {
            m_names.resize(mark);
            if (m_open.size() == 1)
                m_fault.cut = close + 1;
        }
        advance(window, dropped, close + 1);
    }
    if (last) {
        m_done = true;
        if (!m_open.empty()) {
            // The innermost element left open is the one that is cut or never closed.
            m_fault.at = m_open.back().at;
            m_fault.line = m_open.back().line;
            m_fault.what = QStringLiteral("<%1> wird nicht geschlossen")
                               .arg(nameAt(m_open.back().name, m_names.size()));
        }
    }
}

// The document is read in pieces of about this many characters: the children of the root
// that a piece holds whole are read before the next piece comes in.
constexpr qsizetype kPieceSize = 1 << 18;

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
    m_rootRead = false;
    s.RawLines = true;
    // The document starts at the line holding the root's start tag (which may be the line of
    // the stylesheet instruction itself).
    QString window = s.RawLine();
    while (!ImportSession::HoldsCookMLRoot(window)) {
        window = s.ReadNextLine();
        if (s.AtEOF) {
            s.RawLines = false;
            s.FindHeader();
            return;
        }
    }
    const qint32 firstLine = s.LineNumber();
    const qsizetype reportAt = s.FileReport().size();
    const qint32 menusBefore = s.MenusStored;
    bool complete = holdsEndTag(window);
    // Without the end tag the user is asked first, as nothing has been read then.
    if (!complete && !s.AutoImport && !s.InputHoldsAhead(kEndTag)) {
        const QString question = QStringLiteral(
            "Warnung: COOKML/XML Endmarke </cookml> nicht gefunden. Die Import-Daten sind "
            "eventuell fehlerhaft.\nTrotzdem fortfahren ?");
        if (interaction::MsgBox(question, interaction::vbYesNo | interaction::vbExclamation)
            != interaction::vbYes) {
            while (!s.AtEOF)
                s.ReadNextLine();
            s.CurLine.clear();
            s.RawLines = false;
            s.InputBroken = true;
            s.FindHeader();
            return;
        }
    }

    // The document is held in a window from which the children of the root read so far are
    // dropped: its memory does not grow with the recipes. dropped counts the characters and
    // line breaks dropped; a bare start tag of the root heads the next piece.
    TagNesting nesting;
    qsizetype dropped = 0;
    qint32 droppedLines = 0;
    QString rootTag;
    const auto lineOf = [&](qsizetype windowPos) {
        return firstLine + droppedLines + qint32(QStringView(window).left(windowPos).count(u'\n'));
    };
    // Reads the window's children up to pieceEnd (the start of the next child) and drops them.
    const auto readPiece = [&](qsizetype pieceEnd) {
        if (m_rootRead) {
            QString piece;
            piece.reserve(rootTag.size() + pieceEnd + kEndTag.size());
            piece += rootTag;
            piece += QStringView(window).left(pieceEnd);
            piece += kEndTag;
            parseDocument(s, piece, lineOf(0) - qint32(rootTag.count(u'\n')), sink);
        } else {
            // The root's attributes are read with the first piece: the later ones are headed
            // by a bare start tag, so a root tag of megabytes is not read again with each.
            rootTag = QStringLiteral("<cookml>");
            parseDocument(s, window.left(pieceEnd) + kEndTag, firstLine, sink);
        }
        droppedLines += qint32(QStringView(window).left(pieceEnd).count(u'\n'));
        dropped += pieceEnd;
        window.remove(0, pieceEnd);
    };
    // Each line goes into the window as a trimmed view of the line read, whose storage is used
    // again for the next one; CurLine gets the last line.
    QString line;
    const bool linesRead = !complete;
    nesting.read(window, dropped, complete);
    while (!complete) {
        s.ReadNextLine(line);
        if (s.AtEOF) {
            line.clear();
            break;
        }
        const QStringView trimmed = BlankTrimmed(line);
        window += QLatin1String("\r\n");
        window += trimmed;
        complete = holdsEndTag(trimmed);
        if (complete || window.size() >= kPieceSize) {
            nesting.read(window, dropped, complete);
            const qsizetype next = nesting.childStart() - dropped;
            if (!complete && nesting.fault().at < 0 && !s.AbortImport && next > 0)
                readPiece(next);
        }
    }
    if (linesRead)
        s.CurLine = VbTrim(line);
    s.RawLines = false;
    nesting.read(window, dropped, true);

    // A document that breaks off or whose tags do not nest is read up to its last complete
    // recipe or menu before the fault; the fault is named with its line, and the input counts
    // as not fully read. Said before what the reading of the recipes said.
    const TagFault &fault = nesting.fault();
    QStringList said;
    QString rest = window;
    if (fault.at >= 0 || !complete) {
        s.InputBroken = true;
        const qint32 at = firstLine + fault.line;
        if (!complete)
            said << s.MessageAt(firstLine,
                QStringLiteral(
                    "CookML-Endmarke </cookml> fehlt; nur vollständige Rezepte gelesen"));
        if (fault.at >= 0 && complete)
            said << s.MessageAt(at,
                QStringLiteral("CookML-Datei fehlerhaft (%1); nur die vollständigen Rezepte und "
                               "Menüs davor wurden gelesen")
                    .arg(fault.what));
        else if (fault.at >= 0)
            said << s.MessageAt(
                at, QStringLiteral("CookML-Datei bricht hier ab (%1)").arg(fault.what));
        if (fault.at >= 0) {
            // Up to the end of the last complete child of the root, or the root alone.
            // Children read in an earlier piece are not read again.
            qsizetype cut = fault.cut - dropped;
            if (fault.cut < 0 && !m_rootRead) {
                const qsizetype root
                    = window.indexOf(QLatin1String("<cookml"), 0, Qt::CaseInsensitive);
                cut = root < 0 ? 0 : window.indexOf(u'>', root) + 1;
            }
            rest = !m_rootRead || cut > 0
                ? window.left(std::max<qsizetype>(cut, 0)) + QLatin1String("\r\n") + kEndTag
                : QString();
        }
    }
    // The XML reader takes bytes that are no UTF-8 as Latin-1; a file that says it is UTF-8
    // gets a word about it, so wrong characters can be looked for.
    if (s.InputHasInvalidUtf8()
        && s.InputXmlEncoding().compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0)
        said << s.MessageAt(firstLine,
            QStringLiteral("Die Datei ist als UTF-8 angegeben, enthält aber Zeichen, die kein "
                           "gültiges UTF-8 sind; sie wurden als Latin-1 (ISO 8859-1) gelesen. "
                           "Bitte Umlaute und Sonderzeichen der Rezepte prüfen."));
    s.InsertFileReport(reportAt, said);
    if (!rest.isEmpty()) {
        if (m_rootRead)
            parseDocument(s, rootTag + rest, lineOf(0) - qint32(rootTag.count(u'\n')), sink);
        else
            parseDocument(s, rest, firstLine, sink);
    }
    for (const QString &e : std::as_const(m_nodeErrors))
        s.ReportFile(s.MessageAt(firstLine, e));
    // Menus count in no recipe counter: what was stored is said, also for a file of menus only.
    if (const qint32 menus = s.MenusStored - menusBefore; menus > 0)
        s.ReportFile(s.MessageAt(firstLine,
            menus == 1 ? QStringLiteral("1 Menü importiert")
                       : QStringLiteral("%1 Menüs importiert").arg(menus)));
    s.FindHeader();
}

void CookMLReader::parseDocument(
    ImportSession &s, const QString &document, qint32 firstLine, const RecipeSink &sink)
{
    m_document = document;
    m_firstLine = firstLine;
    XMLParser root;
    root.SetXMLStream(document, QString());
    if (!m_rootRead) {
        m_rootRead = true;
        const QString version = root.GetElementAttribut(QStringLiteral("version"));
        const QString name = root.GetElementAttribut(QStringLiteral("name"));
        const QString prog = root.GetElementAttribut(QStringLiteral("prog"));
        const QString progVer = root.GetElementAttribut(QStringLiteral("Progver"));
        m_ownWriter = prog == QLatin1String("Tellaron");
        s.CMLInfo = QStringLiteral("CookML Information: Version = %1, Export Program = %2 v.%3\n")
                        .arg(version, prog, progVer);
        if (!name.isEmpty())
            s.CMLInfo += QStringLiteral("Import-Set-Name = ") + name;
    }
    while (!s.AbortImport && !root.NextPart().isEmpty())
        ImportCMLPart(s, root, sink);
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
    const qsizetype partStart = std::max<qsizetype>(0, root.XMLPartStart() - 1);
    m_countedTo = 0;
    m_countedLines = 0;
    for (;;) {
        if (s.AbortImport)
            return;
        const QString childText = root.NextSubPart();
        if (childText.isEmpty())
            return;
        XMLParser child;
        child.SetXMLElement(childText, QString());
        // The line of the recipe or menu in the input, for messages.
        const qsizetype start = std::min(m_document.size(),
            partStart + std::max<qsizetype>(0, root.XMLPartPtr() - 1 - childText.size()));
        if (start > m_countedTo) {
            m_countedLines += qint32(
                QStringView(m_document).sliced(m_countedTo, start - m_countedTo).count(u'\n'));
            m_countedTo = start;
        }
        s.CookMLElementLine = m_firstLine + m_countedLines;
        if (child.XMLName() == QLatin1String("RECIPE")) {
            m_recipeLine = s.CookMLElementLine;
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
    // The names are literals: the reader's key needs no text of its own per attribute asked.
    const auto attr = [&r](const QString &name) { return r.GetElementAttribut(name); };

    if (path == QLatin1String("/RECIPE") || path == QLatin1String("/RECIPE/HEAD/PICTURE")
        || path == QLatin1String("/RECIPE/HEAD/CUSTOM")
        || path == QLatin1String("/RECIPE/HEAD/CONTENT")
        || path == QLatin1String("/RECIPE/HEAD/REMARK")
        || path == QLatin1String("/RECIPE/PREPARATION")
        || path == QLatin1String("/RECIPE/PREPARATION/REMARK")
        || path == QLatin1String("/RECIPE/REMARK") || path == QLatin1String("/RECIPE/CUSTOM")) {
        // Containers: only their children are read.
    } else if (path == QLatin1String("/RECIPE/HEAD")) {
        const QString title = attr(QStringLiteral("TITLE"));
        rec.Title = title;
        rec.MenuCardTitle = title;
        rec.Yield = WholeNumber(LeadingNumber(attr(QStringLiteral("SERVINGQTY"))));
        rec.YieldUnitText = attr(QStringLiteral("SERVINGTYPE"));
        // The serving type names the yield unit, as the Meal-Master yield does.
        if (!VbTrim(rec.YieldUnitText).isEmpty())
            rec.YieldUnit = lookup.FindOrAddYieldUnit(VbTrim(rec.YieldUnitText));
        readRecordId(attr(QStringLiteral("RID")), rec.Fingerprint1, rec.Fingerprint2);
        rec.PrepTime = minutesToTime(attr(QStringLiteral("TIMEPREPQTY")));
        rec.CookTime = minutesToTime(attr(QStringLiteral("TIMECOOKQTY")));
        if (!rec.CookTime.isValid())
            rec.CookTime = minutesToTime(attr(QStringLiteral("TIMEALLQTY")));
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
        picture.Format = attr(QStringLiteral("FORMAT"));
        picture.Data = Base64::decodeBytes(r.XMLElementValue().toLatin1());
        picture.Type = DetectPictureType(picture.Data, true);
        rec.Pictures.append(picture);
    } else if (path == QLatin1String("/RECIPE/HEAD/REMARK/LINE")
        || path == QLatin1String("/RECIPE/REMARK/LINE")) {
        appendLine(rec.Notes, r.XMLElementValue());
    } else if (path == QLatin1String("/RECIPE/PART")) {
        const QString title = attr(QStringLiteral("TITLE"));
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
        readRecordId(attr(QStringLiteral("RID")), fp1, fp2);
        if (const qint32 recipe = lookup.FindRecipeByFingerprint(fp1, fp2)) {
            ing.IsRecipe = true;
            ing.BLSid = QString::number(recipe);
        } else if (fp1 != 0 && fp2 != 0) {
            // A recipe later in the file: linked once the file is read.
            ing.RecipeFP1 = fp1;
            ing.RecipeFP2 = fp2;
        }
        // Fractions ("1/2") are read as such; a quantity that is no amount ("1-2", "ca. 2")
        // stays in the text with its unit, as the cook wrote it.
        const QString qty = attr(QStringLiteral("QTY"));
        const bool wordsAsAmount = !ReadAmountText(decimalPoint(qty), ing.Menge);
        ing.MengeTxt = ing.Menge.toString();
        const QString unit = attr(QStringLiteral("UNIT"));
        const qint32 unitId = unit.isEmpty() || wordsAsAmount ? 0 : lookup.FindUnit(unit);
        ing.Ingredient = attr(QStringLiteral("ITEM"));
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
        ing.Zubereitung = attr(QStringLiteral("PREPARATION"));
        const QString bls = attr(QStringLiteral("BLS"));
        if (!ing.IsRecipe && ing.RecipeFP1 == 0 && !bls.isEmpty()) {
            if (const qint32 food = lookup.FindFood(bls))
                ing.BLSid = QString::number(food);
        }
        // A row with nothing in it is what a heading without text is written as (our writer
        // shows such a stored heading as an empty row): read as one, as Meal-Master reads it.
        if (r.XMLElementComplete() && !ing.IsRecipe && ing.RecipeFP1 == 0 && ing.Menge == Currency()
            && ing.EinheitPtr == 0 && ing.Ingredient.isEmpty() && ing.Zubereitung.isEmpty()
            && ing.BLSid == QLatin1String("0")) {
            ing.IsTrenner = true;
            ing.EinheitPtr = -1;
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
        appendLine(rec.Preparation, r.XMLElementIndentedValue());
    } else if (path == QLatin1String("/RECIPE/PREPARATION/STEP")) {
        // Every step is a line of its own: a step of one character ("1") is not glued to the
        // next, and an empty step stays an empty line.
        if (!rec.Preparation.isEmpty() || m_stepRead)
            rec.Preparation += QLatin1String("\r\n");
        rec.Preparation += r.XMLElementIndentedValue();
        m_stepRead = true;
    } else {
        CMLNodeError(r, QString());
        return;
    }
    WalkXMLChildren(r, [&](XMLParser &child) { ImportCMLRecipePart(s, child); });
}
