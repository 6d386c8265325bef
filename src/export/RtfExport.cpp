// RTF documents: recipes (modes 40, 41) or weekly-plan structures (42, 43) built as a rich-text
// document, written as an RTF file or handed to the word processor. Every addition goes to the
// end of the document in the character format set last. The document is written as it grows:
// at each recipe its finished paragraphs go to the engine as RTF, so a long export never holds
// more than one recipe's document.
#include "common/RichText.h"
#include "common/TextHelpers.h"
#include "export/DocumentExport.h"
#include "export/ExportModes.h"
#include "export/clsRecipeExport.h"
#include "platform/clock/Clock.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/RtfStream.h"
#include "recipes/ClRecipe.h"

#include <QLocale>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace exporting {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// A tab stop given in twips is divided by this: 2800 twips become about 186.7 pixels.
constexpr double kTwipsPerPixel = 15.0; // the rich-text layer's document pixel

// Pads on the left and never cuts: "250" at width 7 gets four leading spaces, while a text of
// seven or more characters comes back unchanged. The result lines up as a column only in a
// fixed-pitch font, which is why WriteIngredients sets Courier New first.
QString rightAligned(const QString &text, qsizetype width)
{
    return text.size() >= width ? text : QString(width - text.size(), u' ') + text;
}

} // namespace

RtfWriter::RtfWriter(qint32 mode)
    : m_mode(mode)
    , m_out(std::make_unique<QTextDocument>())
    , m_rtf(std::make_unique<richtext::RtfStreamWriter>())
{
    m_out->setUndoRedoEnabled(false);
    // The writer's own fonts have fixed numbers; fonts of recipes' rich texts follow them.
    m_rtf->AddFont(m_out->defaultFont().family());
    m_rtf->AddFont(QStringLiteral("Arial"));
    m_rtf->AddFont(QStringLiteral("Courier New"));
}

RtfWriter::~RtfWriter() = default;

// Any mode other than 42 and 43 counts as a recipe mode. The recipe methods return at once when
// this is false, and WriteMenuList does so in the opposite case.
bool RtfWriter::WritesRecipes() const
{
    return m_mode != 42 && m_mode != 43;
}

// Keeps a plain pointer to the engine, which passOnFinishedParagraphs uses at later recipes, so
// the engine must still exist then. The returned prolog is empty because the document head is
// handed over in WriteClosing.
QString RtfWriter::Prolog(clsRecipeExport &e)
{
    m_engine = &e;
    ResetRTFFont();
    return QString();
}

// Affects the text still to come and the open last paragraph. The tab stops reach later paragraphs
// because insert copies the block format of the paragraph it ends.
void RtfWriter::ResetRTFFont()
{
    m_format = QTextCharFormat();
    m_format.setFontFamilies({QStringLiteral("Arial")});
    m_format.setFontPointSize(10);
    QTextCursor c(m_out.get());
    c.movePosition(QTextCursor::End);
    QTextBlockFormat block = c.blockFormat();
    QList<QTextOption::Tab> tabs;
    for (int twips : {2800, 3500, 5000})
        tabs << QTextOption::Tab(twips / kTwipsPerPixel, QTextOption::LeftTab);
    block.setTabPositions(tabs);
    c.setBlockFormat(block);
}

void RtfWriter::setFont(const QString &family, qreal size, bool bold, bool underline)
{
    m_format.setFontFamilies({family});
    m_format.setFontPointSize(size);
    m_format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    m_format.setFontUnderline(underline);
    m_format.setFontStrikeOut(false);
    m_format.setFontItalic(false);
}

// The first part continues the open paragraph and each further part starts a new one. "\r\nQuelle"
// splits into an empty part and "Quelle", so the label lands in a fresh paragraph; a trailing CR
// LF leaves an empty paragraph open for the next call.
void RtfWriter::insert(const QString &text)
{
    QTextCursor c(m_out.get());
    c.movePosition(QTextCursor::End);
    // CR LF is one paragraph end; a lone CR or LF too.
    QString t = text;
    // CR LF must be replaced before the lone CR, or each pair would turn into two paragraph ends.
    t.replace(kCrLf, QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    const QStringList parts = t.split(u'\n');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            c.insertBlock(c.blockFormat(), m_format);
        if (!parts[i].isEmpty())
            c.insertText(parts[i], m_format);
    }
}

// RTF keeps its own fonts and paragraph formats, and m_format is not applied to it; other text
// takes the current format through insert. Callers end the paragraph and call ResetRTFFont
// afterwards to get the writer's tab stops back.
void RtfWriter::insertRich(const QString &richOrPlain)
{
    if (!IsRTF(richOrPlain)) {
        insert(clsRecipeExport::PlainText(richOrPlain));
        return;
    }
    QTextDocument work;
    richtext::ReadRtf(richOrPlain, &work);
    QTextCursor c(m_out.get());
    c.movePosition(QTextCursor::End);
    c.insertFragment(QTextDocumentFragment(&work));
}

bool RtfWriter::InsertPlainText(const QString &text)
{
    insert(text);
    return true;
}

// The label starts with a paragraph end and the value finishes with one, so two headers in a row
// have an empty paragraph between them. An empty value gets no tab. Arial 10 regular stays set for
// what follows.
void RtfWriter::RecAddRTFHeader(const QString &label, const QString &value)
{
    setFont(QStringLiteral("Arial"), 10, true, true);
    insert(kCrLf + label);
    setFont(QStringLiteral("Arial"), 10, false, false);
    insert((value.isEmpty() ? QString() : QStringLiteral("\t")) + value + kCrLf);
}

// With newLine false the paragraph stays open, and the next call continues it in its own font, as
// the cost after a plan level does.
void RtfWriter::RecAddRTFProperties(
    const QString &text, bool bold, bool underline, qreal size, bool newLine)
{
    setFont(QStringLiteral("Arial"), size, bold, underline);
    insert(newLine ? text + kCrLf : text);
}

// Hands over everything but the last paragraph and moves that one into a fresh document, because
// later inserts still continue it. Positions taken in the old document mean nothing afterwards.
void RtfWriter::passOnFinishedParagraphs()
{
    if (m_out->blockCount() < 2)
        return;
    if (m_engine)
        m_engine->AddDocumentBody(m_rtf->Paragraphs(m_out.get(), false));
    const QTextBlock last = m_out->lastBlock();
    // A block's position is the number of characters before it, paragraph ends included. For "ab"
    // and "cd" the last block starts at 3, so "ab" and its line end are kept here and "cd" is
    // collected later.
    if (!IsFileBasedMode(m_mode))
        m_plain += m_out->toPlainText().left(last.position());
    // The paragraph still being written starts the next document, with its format; it belongs
    // to no list of the new document.
    QTextBlockFormat block = last.blockFormat();
    block.clearProperty(QTextFormat::ObjectIndex);
    auto next = std::make_unique<QTextDocument>();
    next->setUndoRedoEnabled(false);
    QTextCursor c(next.get());
    // The length includes the paragraph separator, so 1 means an empty paragraph with no text to
    // carry over.
    if (last.length() > 1) {
        QTextCursor from(m_out.get());
        from.setPosition(last.position());
        from.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        c.insertFragment(from.selection());
    }
    // Set after the fragment, so that the format read from the old paragraph has the last word
    // over what the fragment brought along.
    c.setBlockFormat(block);
    c.setBlockCharFormat(last.charFormat());
    // This destroys the old document, so all that is needed from its last block has to be read
    // before.
    m_out = std::move(next);
}

// The start is taken after the hand-over because it must be a position in the new document.
// characterCount includes the final separator, so an empty document gives 0.
void RtfWriter::BeginRecipe()
{
    passOnFinishedParagraphs();
    m_recipeStart = m_out->characterCount() - 1;
}

// Removes all text added since BeginRecipe. That works only while the recipe is still in the
// document, so before the next BeginRecipe or WriteClosing hands it on. The -1 turns a second call
// into a no-op.
void RtfWriter::DiscardRecipe()
{
    if (m_recipeStart < 0)
        return;
    QTextCursor c(m_out.get());
    c.setPosition(m_recipeStart);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    m_recipeStart = -1;
}

void RtfWriter::WriteHead(clsRecipeExport &e, qint32 yield)
{
    if (!WritesRecipes())
        return;
    ClRecipe &r = e.Recipe();
    // Opens a new paragraph first, so that ResetRTFFont sets the tab stops there and not on the
    // end of the previous text.
    insert(kCrLf);
    ResetRTFFont();
    RecAddRTFProperties(r.Title(), true, true, 14, true);
    RecAddRTFProperties(QString(), false, false, 10, true);
    QString primary, list, origin;
    r.GetRecipeCategories(3, primary, list, origin, 99, false);
    RecAddRTFHeader(QStringLiteral("Kategorien:"), VbTrim(list));
    if (!VbTrim(origin).isEmpty())
        RecAddRTFHeader(QStringLiteral("Herkunft:"), VbTrim(origin));
    const QString source = e.SourceCitation();
    if (!source.isEmpty())
        RecAddRTFHeader(QStringLiteral("Quelle"), source);
    const QString keeping = e.KopfHaltbarkeit();
    if (!keeping.isEmpty())
        RecAddRTFHeader(QStringLiteral("Haltbarkeitsangaben:"), keeping);
    // The amount is the yield passed in by the caller; only the unit comes from the recipe.
    RecAddRTFHeader(
        QStringLiteral("Mengenabgaben für:"), QString::number(yield) + u' ' + r.YieldUnitText());
    insert(kCrLf);
}

void RtfWriter::WriteIngredients(clsRecipeExport &e)
{
    if (!WritesRecipes())
        return;
    ClRecipe &r = e.Recipe();
    const qint32 count = r.IngredCount();
    if (count < 1)
        return;
    RecAddRTFHeader(QStringLiteral("Zutaten"), QString());
    for (qint32 i = 1; i <= count; ++i) {
        ClIngredient *line = r.Ingredient(i);
        if (!line)
            continue;
        if (line->IsTrenner()) {
            RecAddRTFHeader(line->Trennzeile(), QString());
            continue;
        }
        setFont(QStringLiteral("Courier New"), 10, false, false);
        // An amount of "250" with the unit "g" gives four spaces, "250 g" and a tab, which leads
        // to the ingredient name.
        insert(rightAligned(line->MengeTxt(), 7) + u' ' + line->EinheitTxt() + u'\t');
        m_format.setFontFamilies({QStringLiteral("Arial")});
        insert(line->ZutatVerarbeitung() + kCrLf);
    }
}

void RtfWriter::WritePreparation(clsRecipeExport &e)
{
    if (!WritesRecipes())
        return;
    ClRecipe &r = e.Recipe();
    RecAddRTFHeader(QStringLiteral("Zubereitungsanweisungen"), QString());
    insertRich(r.Zubereitung());
    insert(kCrLf);
    ResetRTFFont();
    const QString notes = r.Notizen();
    // Tests the plain text, since notes stored as RTF can hold markup and yet no visible words;
    // these get no heading.
    if (!VbTrim(clsRecipeExport::PlainText(notes)).isEmpty()) {
        RecAddRTFHeader(QStringLiteral("Notizen"), QString());
        insertRich(notes);
        insert(kCrLf);
        ResetRTFFont();
    }
}

// Goes through days, then levels, then all courses of the menu, so courses appear in list order
// within their level.
void RtfWriter::writeWeeklyPlan(const ExportMenu &menu)
{
    ResetRTFFont();
    const QDate start = menu.MenuDate;
    const qint32 days = qMax(menu.WPDayCount, 0);
    RecAddRTFProperties(QStringLiteral("Wochenplan vom ") + ShortDateText(start)
            + QStringLiteral(" bis ") + ShortDateText(start.addDays(days - 1)),
        true, false, 16, true);
    // 30 December 1899 is day zero of OLE dates, so a stored zero counts as not approved.
    if (menu.WPApproveDate.isValid() && menu.WPApproveDate > QDate(1899, 12, 30))
        RecAddRTFProperties(QStringLiteral("Genehmigt am ") + ShortDateText(menu.WPApproveDate),
            false, false, 10, true);
    else
        RecAddRTFProperties(
            QStringLiteral("Wochenplan ist noch nicht genehmigt!"), false, false, 10, true);
    const QDateTime now = Clock::Now();
    RecAddRTFProperties(QStringLiteral("Ausdruck vom ") + ShortDateText(now.date())
            + QStringLiteral(" um ") + now.time().toString(QStringLiteral("hh:mm")),
        false, false, 10, true);
    insert(kCrLf);
    const QLocale locale;
    for (qint32 d = 1; d <= days; ++d) {
        RecAddRTFProperties(QStringLiteral("Wochentag: ")
                + locale.toString(start.addDays(d - 1), QStringLiteral("dddd")),
            true, true, 14, true);
        for (qsizetype l = 1; l <= menu.Levels.size(); ++l) {
            const ExportPlanLevel &level = menu.Levels.at(l - 1);
            if (level.Name.isEmpty())
                continue;
            // The level's heading is written only when its first matching course turns up, so a
            // level with no course on this day leaves no trace. The same flag makes that first
            // course bold.
            bool first = true;
            for (const ExportMenuCourse &c : menu.Courses) {
                // Course levels count from 1, like l. A repeating level shows its courses on every
                // day, whatever day they carry.
                if (c.Level != l || (c.Day != d && !level.Repeat))
                    continue;
                if (first) {
                    RecAddRTFProperties(level.Text, true, false, 12, false);
                    if (level.Cost > 0)
                        RecAddRTFProperties(
                            QStringLiteral(" (") + QLocale().toString(level.Cost, 'f', 2) + u')',
                            false, false, 10, false);
                    insert(kCrLf);
                }
                RecAddRTFProperties(QStringLiteral("  ") + c.Title, first, false, 12, true);
                first = false;
            }
            if (!first)
                insert(kCrLf);
        }
        insert(kCrLf);
    }
    insert(kCrLf);
}

void RtfWriter::WriteMenuList(clsRecipeExport &, const ExportMenu &menu)
{
    if (m_mode != 42 && m_mode != 43)
        return;
    if (menu.IsWP) {
        writeWeeklyPlan(menu);
        return;
    }
    ResetRTFFont();
    for (const ExportMenuCourse &c : menu.Courses)
        insert(QStringLiteral("  ") + c.Title + kCrLf);
    insert(kCrLf);
}

// Sends the rest, including the paragraph left open until now. The head is requested after the
// last paragraphs are converted, as their rich text can still add fonts. For file-based modes no
// plain text is collected.
void RtfWriter::WriteClosing(clsRecipeExport &e, const QString &)
{
    e.AddDocumentBody(m_rtf->Paragraphs(m_out.get()));
    if (!IsFileBasedMode(m_mode))
        m_plain += m_out->toPlainText();
    e.SetDocumentFrame(m_rtf->Head(), richtext::RtfStreamWriter::Tail(), m_plain);
}

void RegisterDocumentWriters()
{
    RegisterExportWriter(
        qint32(ExportFormat::Html), [](qint32) { return std::make_unique<HtmlWriter>(); });
    RegisterExportWriter(
        qint32(ExportFormat::Rtf), [](qint32 mode) { return std::make_unique<RtfWriter>(mode); });
}

} // namespace exporting
