/*
 * Runs a print job over recipes and holds the text helpers the layouts share. PrintInit keeps the
 * canvas and the options and starts the document, PrintRecipe chooses the layout and closes it
 * with the page foot, and PrintFinalize ends or discards the document. PrintRecipes drives these
 * calls in that order over a list of ids. Long texts go through PrintRTF, which prints foot and
 * header itself whenever a page is full, so the layouts need not split them.
 */
#include "export/RecipePrint.h"

#include "common/PrintHelpers.h"
#include "common/RichText.h"
#include "common/TextHelpers.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "platform/richtext/Rtf.h"
#include "recipes/ClRecipe.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QUrl>
#include <cmath>
#include <memory>

using printing::PrintCanvas;
using recipeprint::whole;

namespace {

QTextCharFormat boxDefaultFormat()
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList {QStringLiteral("Arial")});
    f.setFontPointSize(9.75);
    f.setForeground(Qt::black);
    return f;
}

} // namespace

namespace recipeprint {

// Fills each line greedily and measures with the font set on the canvas at the time of the call,
// so the font must be chosen before. With room for seven equally wide characters, "ab cd
// efghijklmn" gives "ab cd", "efghijk" and "lmn"; the rest "lmn" stays open for the words that
// follow.
QStringList WrapToWidth(printing::PrintCanvas &p, const QString &text, double width)
{
    QStringList lines;
    QString line;
    const auto fits = [&](const QString &t) { return p.TextWidth(t) <= width; };
    for (const QString &word : text.split(u' ')) {
        const QString joined = line.isEmpty() ? word : line + u' ' + word;
        if (fits(joined)) {
            line = joined;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        line = word;
        // A word wider than the line is broken where it must.
        while (!line.isEmpty() && !fits(line)) {
            qsizetype n = line.size() - 1;
            while (n > 1 && !fits(line.left(n)))
                --n;
            lines << line.left(n);
            line = line.mid(n);
        }
    }
    // An empty text still gives one empty line, so RecipeHeader can take the first line unchecked.
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

void LoadTextIntoDocument(QTextDocument &doc, const QString &text, bool plainOnly)
{
    doc.clear();
    // plainOnly keeps a text that merely looks like RTF from being interpreted.
    if (!plainOnly && IsRTF(text)) {
        richtext::ReadRtf(text, &doc);
        return;
    }
    QString plain = text;
    // CR LF must go first; replacing the single CR before it would turn each CR LF into two line
    // breaks.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(u'\r', u'\n');
    QTextCursor c(&doc);
    c.setCharFormat(boxDefaultFormat());
    c.setBlockCharFormat(boxDefaultFormat());
    c.insertText(plain, boxDefaultFormat());
    // Lines beginning with ":" are set in a fixed-width font, as the rich-text boxes show them.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (!b.text().startsWith(u':'))
            continue;
        QTextCursor line(b);
        line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setFontFamilies(QStringList {QStringLiteral("Courier New")});
        // Merging changes the font family alone; size and colour stay as inserted.
        line.mergeCharFormat(f);
    }
}

void AppendDocument(QTextDocument &to, const QTextDocument &from)
{
    // Pictures travel as document resources; their names are unique in the program.
    for (QTextBlock b = from.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                // The text holds a picture by name and the document looks the name up in its
                // resources, so the data is registered in the target under the same name.
                const QString name = it.fragment().charFormat().toImageFormat().name();
                to.addResource(QTextDocument::ImageResource, QUrl(name),
                    from.resource(QTextDocument::ImageResource, QUrl(name)));
            }
    QTextCursor c(&to);
    c.movePosition(QTextCursor::End);
    c.insertFragment(QTextDocumentFragment(&from));
}

QString CountPhrase(
    qint32 n, const QString &singular, const QString &trailer, const QString &plural)
{
    QString word = singular;
    if (n > 1)
        word = plural.isEmpty() ? singular + u'e' : plural;
    // Word and trailer are filled in by one call, so a percent sign in one of them is not taken
    // for a place marker. Trimming removes the blank of an empty trailer: 2 and "Monat" with both
    // other texts empty give "2 Monate".
    return QStringLiteral("%1 %2 %3").arg(n).arg(word, trailer).trimmed();
}

QString DurationText(const QDateTime &value)
{
    if (!value.isValid())
        return QString();
    // Day zero is 30 December 1899, with the time as the fraction of a day. 12:00 on that date is
    // 0.5 and prints as "12:00"; midnight on 1 January 1900 is 2 and prints as "2Tage". Zero and
    // earlier dates give an empty text.
    const double days = QDate(1899, 12, 30).daysTo(value.date())
        + value.time().msecsSinceStartOfDay() / 86400000.0;
    if (days > 0 && days < 1)
        return value.time().toString(QStringLiteral("HH:mm"));
    if (days >= 1) {
        QString number = NumberText(days);
        number.replace(u'.', u',');
        return number + QStringLiteral("Tag") + (days > 1 ? QStringLiteral("e") : QString());
    }
    return QString();
}

qint32 whole(double v)
{
    return qint32(std::lround(v));
}

// Stops exceptions derived from std::exception; others pass through. Nothing is undone, so font,
// cursor and output stay as the failed step left them.
void passOver(const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::exception &) {
    }
}

} // namespace recipeprint

clsRecipePrint::clsRecipePrint() = default;
clsRecipePrint::~clsRecipePrint() = default;

QString clsRecipePrint::ModeTypeName(qint32 mode)
{
    switch (mode) {
    case qint32(RecipePrintMode::Standard):
        return QStringLiteral("Standardausdruck");
    case qint32(RecipePrintMode::WorkRecipe):
        return QStringLiteral("Arbeitsrezept");
    case qint32(RecipePrintMode::RecipeList):
        return QStringLiteral("Rezeptliste");
    default:
        return QString();
    }
}

void clsRecipePrint::setError(qint32 number, const QString &description)
{
    errNumber_ = number;
    errDescription_ = description;
}

void clsRecipePrint::clearError()
{
    errNumber_ = 0;
    errDescription_.clear();
}

void clsRecipePrint::PrintInit(PrintCanvas &printer, qint32 mode, qint32 options, bool simple,
    qint16 copies, const std::function<bool(qint16)> &applyCopies)
{
    printer_ = &printer;
    options_ = options;
    mode_ = mode;
    structured_ = !simple;
    clearError();
    printer.SetOrientation(printing::vbPRORPortrait);
    for (;;) {
        // Cleared in each round, so a start that succeeds after a failed attempt leaves ErrNumber
        // at 0.
        clearError();
        // Without a callback a request for one copy counts as met, while a request for three
        // brings up the message.
        const bool copiesSet = applyCopies ? applyCopies(copies) : copies <= 1;
        if (!copiesSet) {
            if (applyCopies)
                applyCopies(1);
            interaction::MsgBox(QStringLiteral("Der Druckertreiber unterstützt offenbar keine "
                                               "Angabe einer Kopie. Die Anzahl wurde auf 1 "
                                               "gesetzt"),
                interaction::vbInformation);
        }
        if (printer.StartDoc())
            return;
        setError(recipeprint::kPrinterNotReady, printer.ErrorText());
        const auto answer = interaction::MsgBox(
            QStringLiteral("Der Drucker scheint nicht bereit zu sein !\n") + errDescription_
                + QStringLiteral("\n\nSoll der Ausdruck erneut versucht werden ?"),
            interaction::vbYesNo | interaction::vbCritical);
        // The error stays set here; PrintRecipes reads it to tell a refused start from a running
        // job.
        if (answer != interaction::vbYes)
            return;
    }
}

bool clsRecipePrint::PrintFinalize(bool cancelled, QString &errorText)
{
    errorText.clear();
    if (!printer_)
        return true;
    bool ok = true;
    if (cancelled) {
        ok = printer().KillDoc();
        if (!ok)
            errorText = QStringLiteral("Der Druckauftrag konnte nicht verworfen werden.");
    } else {
        // A page the printer refused during the job is reported here, not passed over.
        const bool failedBefore = !printer().ok();
        // The earlier failure is read before EndDoc and EndDoc is called in either case, so a job
        // with a refused page is still ended but reported as failed.
        ok = printer().EndDoc() && !failedBefore;
        if (!ok)
            errorText = printer().ErrorText().isEmpty()
                ? QStringLiteral("Der Drucker hat den Druckauftrag nicht angenommen.")
                : printer().ErrorText();
    }
    clearError();
    return ok;
}

void clsRecipePrint::PrintRecipe(ClRecipe &recipe, bool isLast)
{
    if (!printer_)
        return;
    // A bare pointer is kept for the layout and the page foot, so the recipe must live until this
    // call returns.
    recipe_ = &recipe;
    // Page numbers count from here, so each recipe starts again at its own first page.
    firstPage_ = printer().Page();
    if (mode_ == qint32(RecipePrintMode::Standard))
        PrintStandard();
    else if (mode_ == qint32(RecipePrintMode::WorkRecipe))
        PrintWorkRecipe();
    RecipeFooter(isLast);
}

void clsRecipePrint::RecipeFooter(bool isLast)
{
    PrintPageFrame(printer(), recipe_ ? recipe_->id() : 0, !isLast);
}

// Overrides family, size and weight of the whole text; italics, underlining and colours of rich
// text survive the merge.
void clsRecipePrint::SetFont(QTextDocument &doc, qint16 size, bool bold)
{
    QTextCursor c(&doc);
    c.select(QTextCursor::Document);
    QTextCharFormat f;
    f.setFontPointSize(size);
    f.setFontFamilies(QStringList {QStringLiteral("Arial")});
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    c.mergeCharFormat(f);
}

qsizetype clsRecipePrint::PrintRTF(QTextDocument &doc, qint32 left, qint32 &top,
    qint32 rightDistance, qint32 bottomMargin, qsizetype firstChar, bool onePageOnly,
    double *height)
{
    const qint32 right = whole(printer().ScaleWidth() - rightDistance);
    // The count includes the closing paragraph mark: "abc" counts 4, so 3 is the end of the text.
    const qsizetype length = std::max(0, doc.characterCount() - 1);
    qsizetype from = firstChar;
    bool freshPage = false;
    for (;;) {
        // Every page uses the printable height; the page foot lies below the bottom margin.
        const qint32 bottom = whole(printer().ScaleHeight() - bottomMargin);
        const QRectF rect(left, top, right - left, bottom - top);
        // A fresh page takes at least one line, so an oversized line cannot end the text.
        const qsizetype next = printer().FormatRange(&doc, rect, from, true, freshPage, height);
        if (next >= length || onePageOnly || !printer().ok())
            return next;
        // A fresh page that took nothing would be followed by the same page without end.
        if (freshPage && next <= from)
            return next;
        from = next;
        RecipeFooter(false);
        RecipeHeader(false);
        // The header may end at another height than the text began, so the top is read again; the
        // caller gets it back to place its cursor on the last page.
        top = whole(printer().CurrentY());
        freshPage = true;
    }
}

void clsRecipePrint::PrintRichText(QTextDocument &doc, qint32 left, qint32 right)
{
    // A left edge of 0 means the standard margin, and a right edge not beyond the left one means
    // the full width less 250. Callers use 0 on the right for exactly that.
    if (left == 0)
        left = 512;
    if (right <= left)
        right = whole(printer().ScaleWidth() - 250);
    qint32 top = whole(printer().CurrentY());
    double height = 0;
    // PrintRTF expects a distance from the right side: at a width of 11000 an edge of 10750 is
    // passed as 250. With inHeader_ set the text stops at the end of this page.
    PrintRTF(doc, left, top, whole(printer().ScaleWidth() - right), 800, 0, inHeader_, &height);
    if (doc.isEmpty()) {
        // An empty text still takes one line, so the next label does not land on the same height.
        printer().SetCurrentY(top);
        printer().Print(QString());
        return;
    }
    // Below the text as it was really laid out.
    printer().SetCurrentY(top + height);
    printer().SetCurrentX(0);
}

bool PrintRecipes(printing::PrintCanvas &printer, const QList<qint32> &ids,
    const RecipePrintJob &job, QString &errorText)
{
    errorText.clear();
    clsRecipePrint engine;
    engine.PrintInit(printer, job.mode, job.options, job.simple, job.copies, job.applyCopies);
    if (engine.ErrNumber() != 0) {
        errorText = engine.ErrDescription();
        printer.KillDoc();
        return false;
    }
    QStringList missing;
    bool cancelled = false;
    // A job in another mode loads no recipe and goes straight to PrintFinalize.
    const bool printsRecipes = job.mode == qint32(RecipePrintMode::Standard)
        || job.mode == qint32(RecipePrintMode::WorkRecipe);
    // One recipe is loaded ahead, so the last printed one is known even when later ids fail
    // to load (no empty page after it).
    qsizetype at = 0;
    // Moves on past ids that cannot be loaded and notes them, whether LoadByID returns false or
    // throws a database error. Null means the list is used up.
    auto loadNext = [&]() -> std::unique_ptr<ClRecipe> {
        while (printsRecipes && at < ids.size()) {
            const qint32 id = ids[at++];
            auto recipe = std::make_unique<ClRecipe>();
            try {
                if (recipe->LoadByID(id, 1, true))
                    return recipe;
            } catch (const dao::Error &) {
            }
            missing << QString::number(id);
        }
        return nullptr;
    };
    std::unique_ptr<ClRecipe> current = loadNext();
    while (current && !cancelled) {
        std::unique_ptr<ClRecipe> next = loadNext();
        if (job.beforeRecipe)
            job.beforeRecipe(*current);
        interaction::DoEvents();
        // With nothing left to load this is the last recipe, and its foot opens no further page.
        engine.PrintRecipe(*current, next == nullptr);
        if (job.cancelled && job.cancelled())
            cancelled = true;
        current = std::move(next);
    }
    QString finalizeText;
    const bool ok = engine.PrintFinalize(cancelled, finalizeText);
    // A printer failure takes precedence over the list of recipes that could not be loaded.
    if (!ok)
        errorText = finalizeText;
    else if (!missing.isEmpty())
        errorText = QStringLiteral("Diese Rezepte konnten nicht geladen werden: ")
            + missing.join(QStringLiteral(", "));
    return ok && !cancelled && missing.isEmpty();
}
