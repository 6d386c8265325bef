// The standard recipe printout and its header block.
#include "export/RecipePrint.h"

#include "common/Pictures.h"
#include "common/PrintHelpers.h"
#include "common/TextHelpers.h"
#include "database/WorkDatabase.h"
#include "database/clBlob.h"
#include "platform/dao/Dao.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "recipes/ClUnit.h"
#include "recipes/RecordValues.h"

#include <QFile>
#include <QScopeGuard>
#include <QTextCursor>
#include <QTextList>
#include <cmath>

using namespace recipeprint;

namespace {

QTextCharFormat headingFormat()
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList {QStringLiteral("Arial")});
    f.setFontPointSize(12);
    f.setFontWeight(QFont::Bold);
    f.setFontItalic(false);
    f.setFontUnderline(false);
    f.setForeground(Qt::black);
    return f;
}

// Appends a section to a rich text: empty lines, the heading in bold, an empty line.
void appendHeading(QTextDocument &doc, const QString &heading)
{
    // The heading lands in the third new block, which leaves two empty lines above it. Of the two
    // blocks after it one stays empty and the other is left open for the text that follows.
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    const QTextCharFormat f = headingFormat();
    c.insertBlock(QTextBlockFormat(), f);
    c.insertBlock(QTextBlockFormat(), f);
    c.insertBlock(QTextBlockFormat(), f);
    c.insertText(heading, f);
    c.insertBlock(QTextBlockFormat(), f);
    c.insertBlock(QTextBlockFormat(), f);
}

// Appends the guest lines, 11 point with bullets.
void appendGuestLines(QTextDocument &doc, const QString &guests, bool startNewBlock)
{
    // With startNewBlock false the first guest uses the block the cursor is in: the one
    // appendHeading left open, or the single block of an empty document.
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    QTextCharFormat f;
    f.setFontFamilies(QStringList {QStringLiteral("Arial")});
    f.setFontPointSize(11);
    f.setFontWeight(QFont::Normal);
    f.setForeground(Qt::black);
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    QStringList lines = guests.split(QStringLiteral("\r\n"));
    // guestText ends each guest with CR LF, so splitting "A" and "B" gives a third, empty entry
    // that would print as a bare bullet.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QTextList *list = nullptr;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0 || startNewBlock)
            c.insertBlock(QTextBlockFormat(), f);
        else
            c.setBlockCharFormat(f);
        // The first line creates the list and the others join it, so all guests belong to one
        // list.
        if (list)
            list->add(c.block());
        else
            list = c.createList(bullets);
        c.insertText(lines[i], f);
    }
}

} // namespace

// Asks for room for five lines in the current font, so the size must be set before the call. At a
// height of 16000 and a line height of 240 a break is due once the cursor is below 14800.
bool clsRecipePrint::pageBreakDue()
{
    return printer().ScaleHeight()
        < printer().CurrentY() + 5 * printer().TextHeight(QStringLiteral("A"));
}

// The foot opens the new page and the header is drawn on it. The header changes font size, weight
// and cursor, so callers set their own again afterwards.
void clsRecipePrint::pageBreak()
{
    RecipeFooter(false);
    passOver([&] { RecipeHeader(false); });
}

// Releases the narrow column beside the small picture once the cursor is below it. Without a
// picture pictureBottom_ is 0, so the first call already gives the full width less 250.
void clsRecipePrint::widenColumn()
{
    if (printer().CurrentY() > pictureBottom_)
        rightEdge_ = whole(printer().ScaleWidth() - 250);
}

// Takes the recipe's first picture, else, when allowed, the cover of its source book, held either
// as data or as the path of a file. Both members are emptied first, so a recipe without a picture
// does not show the one before it.
void clsRecipePrint::loadRecipePicture(bool withSourcebookCover)
{
    picture_ = QImage();
    pictureTag_.clear();
    QByteArray data = recipe_->Picture(1);
    if (data.isEmpty() && withSourcebookCover) {
        const qint32 book = recipe_->SourcebookID();
        if (book > 0) {
            clBlob cover;
            if (cover.Loadr(clBlob::LiteratureCover, book, 1)) {
                data = cover.BlobData();
                if (data.isEmpty() && cover.isPath()) {
                    QFile file(cover.Path());
                    if (file.open(QIODevice::ReadOnly))
                        data = file.readAll();
                }
            }
        }
    }
    if (data.isEmpty())
        return;
    const QString type = DetectPictureType(data.left(16), true);
    // The tag is not empty as soon as there is picture data, even of an unknown type; the header
    // and the large picture page test the tag to decide whether to draw.
    pictureTag_ = type.isEmpty() ? QStringLiteral("!") : type;
    picture_ = DecodePicture(data);
}

QString clsRecipePrint::sourceText()
{
    const qint32 book = recipe_->SourcebookID();
    dao::Database *db = database::WorkDatabase();
    // Without a book, a database or a matching record the recipe's own source text stands alone.
    if (book <= 0 || !db)
        return recipe_->SourceText();
    // The left join keeps a book that has no matching address record.
    auto rs = db->OpenRecordset(
        QStringLiteral("SELECT T_LITERATUR.Title, T_LITERATUR.VerlagID, T_LITERATUR.Jahrgang, "
                       "T_ADRESSE.Name FROM T_LITERATUR LEFT JOIN T_ADRESSE ON "
                       "T_LITERATUR.VerlagID = T_ADRESSE.ID WHERE T_LITERATUR.QuelleID=%1")
            .arg(book),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (rs->EOF())
        return recipe_->SourceText();
    // A title with a publisher, the year 1998 and page 12 gives "Title, Publisher, 1998, Seite
    // 12"; the recipe's own source text follows on a new line. A publisher id, year or page of 0
    // drops its part together with the comma.
    QString text = recipes::TextOf(rs->Fields(0).Value());
    if (rs->Fields(1).Value().toInt() != 0)
        text += QStringLiteral(", ") + recipes::TextOf(rs->Fields(3).Value());
    if (const qint32 year = rs->Fields(2).Value().toInt(); year != 0)
        text += QStringLiteral(", %1").arg(year);
    if (recipe_->SourcePage() != 0)
        text += QStringLiteral(", Seite %1").arg(recipe_->SourcePage());
    if (!recipe_->SourceText().isEmpty())
        text += QStringLiteral("\r\n") + recipe_->SourceText();
    return text;
}

// Builds one line per guest from name, date, event and remark. An empty part keeps its comma, and
// the closing CR LF is what appendGuestLines splits at.
QString clsRecipePrint::guestText()
{
    dao::Database *db = database::WorkDatabase();
    QString text;
    const qint32 count = recipe_->GetGuestCount();
    for (qint32 i = 1; i <= count; ++i) {
        QString name;
        if (const qint32 address = recipe_->GetGuestadr(i); address != 0 && db) {
            auto rs = db->OpenRecordset(
                QStringLiteral("SELECT Name FROM T_ADRESSE WHERE ID=%1").arg(address),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            if (!rs->EOF())
                name = recipes::TextOf(rs->Fields(0).Value());
        }
        const QDateTime date = recipe_->GetGuestDate(i);
        QString dateText = date.isValid() ? ShortDateText(date.date()) : QString();
        // Midnight counts as a date without a time and is left out.
        if (date.isValid() && date.time() != QTime(0, 0))
            dateText += u' ' + date.time().toString(QStringLiteral("HH:mm:ss"));
        text += name + QStringLiteral(", ") + dateText + QStringLiteral(", ")
            + recipe_->GetGuestEvent(i) + QStringLiteral(", ") + recipe_->GetGuestRemark(i)
            + QStringLiteral("\r\n");
    }
    return text;
}

// Prints the label at 512 and its value in a column from 2900, wrapped up to right. PrintRichText
// leaves the cursor below the value, so a value of several lines moves the next label down. The
// content of value_ is overwritten.
void clsRecipePrint::PrintLabelValue(
    const QString &label, const QString &value, qint32 right, qint32 bottom)
{
    // Below the picture the narrow edge no longer applies, even if the caller has not widened the
    // column yet.
    if (right == 0 || printer().CurrentY() > bottom)
        right = whole(printer().ScaleWidth() - 512);
    printer().SetCurrentX(512);
    // The line is not ended, so CurrentX afterwards is the end of the label. A label ending at
    // 3000 with a blank 60 wide puts its value at 3060.
    printer().Print(label + u':', false);
    // A label wider than its column (a wider substitute font) pushes its value to the right
    // instead of printing over it.
    const qint32 left
        = std::max(2900, whole(printer().CurrentX() + printer().TextWidth(QStringLiteral(" "))));
    LoadTextIntoDocument(value_, value);
    SetFont(value_, 12, false);
    PrintRichText(value_, left, right);
}

// Draws the small picture, the title with the page number, the chosen label lines and a closing
// rule. It also resets rightEdge_ and pictureBottom_, on which the text below depends.
// PrintStandard calls it for the first page; pageBreak, PrintRTF and the large picture step call
// it for later ones.
void clsRecipePrint::RecipeHeader(bool firstPage)
{
    inHeader_ = true;
    // The guard resets the flag even when a step throws, which callers pass over. A flag left set
    // would cut the recipe's text off at the end of its page.
    const auto done = qScopeGuard([&] { inHeader_ = false; });
    printing::PrintCanvas &p = printer();
    p.SetCurrentY(0);
    rightEdge_ = whole(p.ScaleWidth() - 512);
    pictureBottom_ = 0;

    if (firstPage && !pictureTag_.isEmpty() && (options_ & kSmallPicture)) {
        qint32 w = 0;
        qint32 h = 0;
        // Pixels become twips at 15 each, which is 1440 twips per inch at 96 pixels per inch; 400
        // pixels count as 6000. The result has to fit a square of 3000.
        ScaleToFit(picture_.width() * 15, picture_.height() * 15, 3000, 3000, w, h);
        // At a page width of 11000 and a picture 3000 wide the picture starts at 7488, and the
        // text edge, 250 further left, is 7238.
        rightEdge_ = whole(p.ScaleWidth() - 512 - w);
        // The picture starts at 250, so this bottom lies 150 below its lower edge.
        pictureBottom_ = h + 400;
        p.PaintPicture(picture_, rightEdge_, 250, w, h);
        rightEdge_ -= 250;
    }

    p.SetFontName(QStringLiteral("Arial"));
    p.SetFontSize(12);
    p.SetFontItalic(false);
    p.SetFontUnderline(false);
    p.SetCurrentY(p.TextHeight(QStringLiteral("A")) + 150);
    p.SetCurrentX(512);
    p.SetFontBold(true);
    // A recipe that began on page 4 of the job shows "Seite 2" on page 5; its first page shows no
    // number.
    const int pageNumber = p.Page() - firstPage_ + 1;
    const QString pageText
        = pageNumber >= 2 ? QStringLiteral("Seite %1").arg(pageNumber) : QString();
    // A long title wraps within the space left of the page number.
    const double room = rightEdge_ - 512 - (pageText.isEmpty() ? 0 : p.TextWidth(pageText) + 200);
    const QStringList titleLines = WrapToWidth(
        p, (options_ & kMenuCardTitle) ? recipe_->TitleMenuCard() : recipe_->Title(), room);
    // The line stays open so the page number can be set at its right end.
    p.Print(titleLines.first(), false);
    if (!pageText.isEmpty()) {
        p.SetCurrentX(rightEdge_ - p.TextWidth(pageText));
        p.Print(pageText, false);
    }
    for (qsizetype i = 1; i < titleLines.size(); ++i) {
        // Ends the line before; the last title line stays open, and the rule is measured from it.
        p.Print(QString());
        p.SetCurrentX(512);
        p.Print(titleLines[i], false);
    }
    const qint32 ruleY = whole(p.TextHeight(QStringLiteral("A")) + p.CurrentY() + 10);
    p.Line(512, ruleY, rightEdge_, ruleY);
    p.SetFontBold(false);
    p.Print(QString());

    if (recipe_->Yield() != 0)
        PrintLabelValue(QStringLiteral("Mengenangaben"),
            QStringLiteral("für %1 %2").arg(recipe_->Yield()).arg(recipe_->YieldUnitText()),
            rightEdge_, pictureBottom_);

    QString primary;
    QString categories;
    QString origin;
    // Fills all three texts at once; the origin is used right below, the categories further down.
    recipe_->GetRecipeCategories(1, primary, categories, origin, 99, false);
    if ((options_ & kOrigin) && !origin.isEmpty())
        PrintLabelValue(QStringLiteral("Herkunft"), origin, rightEdge_, pictureBottom_);
    widenColumn();

    if (options_ & kSource) {
        const QString source = sourceText();
        if (!source.isEmpty())
            PrintLabelValue(QStringLiteral("Quelle"), source, rightEdge_, pictureBottom_);
    }
    widenColumn();

    if ((options_ & kWine) && !recipe_->WineDegustation().isEmpty())
        PrintLabelValue(QStringLiteral("Weinempfehlung"), recipe_->WineDegustation(), rightEdge_,
            pictureBottom_);
    widenColumn();

    // From here on the header is completed even when a step fails.
    if (options_ & kKeepingTimes) {
        passOver([&] {
            if (recipe_->StorageTime(1) + recipe_->StorageTime(2) + recipe_->StorageTime(3) == 0)
                return;
            // Storage times of 3, 0 and 1 give "3 Tage gelagert, 1 Monat tiefgekühlt".
            QStringList parts;
            if (const qint32 n = recipe_->StorageTime(1); n != 0)
                parts << CountPhrase(
                    n, QStringLiteral("Tag"), QStringLiteral("gelagert"), QStringLiteral("Tage"));
            if (const qint32 n = recipe_->StorageTime(2); n != 0)
                parts << CountPhrase(
                    n, QStringLiteral("Tag"), QStringLiteral("gekühlt"), QStringLiteral("Tage"));
            if (const qint32 n = recipe_->StorageTime(3); n != 0)
                parts << CountPhrase(n, QStringLiteral("Monat"), QStringLiteral("tiefgekühlt"),
                    QStringLiteral("Monate"));
            PrintLabelValue(QStringLiteral("Haltbarkeitsangaben"), parts.join(QStringLiteral(", ")),
                rightEdge_, pictureBottom_);
        });
        widenColumn();
    }

    passOver([&] {
        if ((options_ & kCategories) && !categories.isEmpty())
            PrintLabelValue(QStringLiteral("Kategorien"), categories, rightEdge_, pictureBottom_);
    });
    widenColumn();

    if (options_ & kUtensils) {
        passOver([&] {
            QStringList tools;
            for (qint32 i = 1; i <= recipe_->ToolCount(); ++i)
                if (const QString name = recipe_->ToolName(i); !name.isEmpty())
                    tools << name; // a utensil no longer in the lexicon leaves no gap
            const QString joined = tools.join(QStringLiteral(", "));
            if (!joined.isEmpty())
                PrintLabelValue(QStringLiteral("Utensilien"), joined, rightEdge_, pictureBottom_);
        });
        widenColumn();
    }

    if (options_ & kTimes) {
        passOver([&] {
            const QString preparation = DurationText(recipe_->PreparationTime());
            const QString cooking = DurationText(recipe_->CookingTime());
            if (preparation.isEmpty() && cooking.isEmpty())
                return;
            if (!preparation.isEmpty())
                PrintLabelValue(
                    QStringLiteral("Vorbereitungszeit"), preparation, rightEdge_, pictureBottom_);
            if (!cooking.isEmpty())
                PrintLabelValue(
                    QStringLiteral("Zubereitungszeit"), cooking, rightEdge_, pictureBottom_);
            PrinterHalfLine(p);
        });
    }
    widenColumn();

    p.Line(512, p.CurrentY(), rightEdge_, p.CurrentY());
    p.Print(QString());
}

// Prints in a fixed order: picture data and layout choice first, because the header and the
// ingredient heading depend on them, then header, ingredients, preparation, notes, guests and
// large picture. The parts run in separate passOver steps, so one that fails does not stop those
// after it. The closing foot is left to PrintRecipe.
void clsRecipePrint::PrintStandard()
{
    printing::PrintCanvas &p = printer();
    passOver([&] {
        if (options_ & (kLargePicture | kSmallPicture))
            loadRecipePicture(true);
    });

    passOver([&] {
        // One ingredient with its own preparation text switches the whole recipe to the layout
        // with preparation beside the ingredients. A simple printout leaves this off.
        preparedLines_ = false;
        if (!structured_)
            return;
        const qint32 count = recipe_->IngredCount();
        for (qint32 i = 1; i <= count && !preparedLines_; ++i)
            if (const ClIngredient *line = recipe_->Ingredient(i))
                preparedLines_ = !line->Zubereitung().isEmpty();
    });

    passOver([&] { RecipeHeader(true); });

    passOver([&] {
        p.SetFontSize(12);
        p.Print(QString());
        p.SetFontBold(true);
        p.SetCurrentX(512);
        p.Print(preparedLines_ ? QStringLiteral("Zutaten und Zubereitung:")
                               : QStringLiteral("Zutaten:"));
        p.SetFontBold(false);
        p.SetFontSize(10);
    });

    ClUnit *units = GlobalUnits();
    const qint32 count = recipe_->IngredCount();
    for (qint32 i = 1; i <= count; ++i) {
        // Each ingredient is a step of its own, so a faulty one costs its own line and not the
        // rest of the list.
        passOver([&] {
            const ClIngredient *line = recipe_->Ingredient(i);
            if (!line)
                return;
            if (pageBreakDue()) {
                pageBreak();
                p.SetFontBold(false);
                p.SetFontSize(10);
            }
            widenColumn();
            if (line->IsTrenner()) {
                // A heading is plain text, even when it starts like rich text.
                LoadTextIntoDocument(value_, line->Ingredient(), true);
                SetFont(value_, 10, true);
                PrintRichText(value_, 700, rightEdge_);
                return;
            }
            const QString amount = line->MengeTxt();
            // Right-aligns the amount at 1300: a text 400 wide starts at 900. The unit follows on
            // the same line and the ingredient starts at 2900.
            p.SetCurrentX(1300 - p.TextWidth(amount));
            const QString unit = units ? units->UnitLongD(line->EinheitPtr()) : line->EinheitTxt();
            p.Print(amount + u' ' + unit, false);
            p.SetCurrentX(2900);
            if (!preparedLines_) {
                LoadTextIntoDocument(value_, line->ZutatVerarbeitung());
                SetFont(value_, 10, false);
                PrintRichText(value_, whole(p.CurrentX()), rightEdge_);
                return;
            }
            p.SetFontBold(true);
            QString text = line->Ingredient();
            // PrinterPrintWrapped shortens the text by what it has printed, so the loop runs until
            // nothing is left.
            while (!text.isEmpty())
                PrinterPrintWrapped(p, text, 2900, 6000);
            p.SetFontBold(false);
            if (!line->Verarbeitung().isEmpty()) {
                text = QStringLiteral(", ") + line->Verarbeitung();
                while (!text.isEmpty())
                    PrinterPrintWrapped(p, text, 2900, 6000);
            }
            if (!line->Zubereitung().isEmpty()) {
                p.SetCurrentX(6200);
                text = line->Zubereitung();
                while (!text.isEmpty()) {
                    // Checked before each piece, since a long preparation can cross a page. The
                    // header has moved the cursor and changed the font, so column, weight and size
                    // are set again.
                    if (pageBreakDue()) {
                        pageBreak();
                        p.SetCurrentX(6200);
                        p.SetFontBold(false);
                        p.SetFontSize(10);
                    }
                    // Pieces below the small picture run to the wider edge although the text began
                    // beside it.
                    widenColumn();
                    PrinterPrintWrapped(p, text, 6200, rightEdge_);
                }
                PrinterHalfLine(p);
            }
            p.Print(QString());
        });
        widenColumn();
    }

    QString guests;
    passOver([&] {
        p.Print(QString());
        if (options_ & kGuests)
            guests = guestText();
    });

    // The work areas still hold the previous recipe's text and are emptied even if a later step
    // fails.
    preparation_.clear();
    notes_.clear();
    passOver([&] {
        if (options_ & kNotes)
            LoadTextIntoDocument(notes_, recipe_->Notizen());
    });
    // Rich text can consist of formatting alone, so the visible text decides whether there is a
    // section.
    const bool hasNotes = (options_ & kNotes) && !notes_.toPlainText().isEmpty();
    const bool hasGuests = (options_ & kGuests) && !guests.isEmpty();

    // Rich text that starts beside the small picture keeps to the narrow column.
    auto textRight = [&] { return p.CurrentY() <= pictureBottom_ ? rightEdge_ : 0; };
    auto sectionHeading = [&](const QString &heading) {
        p.SetCurrentX(512);
        p.SetFontBold(true);
        p.Print(heading);
        p.SetFontBold(false);
        // The half-line gap is measured before the size drops to 10, so it follows the size of the
        // heading.
        p.SetCurrentY(p.CurrentY() + whole(p.TextHeight(QStringLiteral("A"))) / 2);
        p.SetFontSize(10);
    };

    if (!preparedLines_) {
        passOver([&] {
            LoadTextIntoDocument(preparation_, recipe_->Zubereitung());
            // Notes and guests are joined to the preparation in one document, so PrintRTF carries
            // all three across pages without separate break checks.
            if (hasNotes) {
                appendHeading(preparation_, QStringLiteral("Notizen:"));
                AppendDocument(preparation_, notes_);
            }
            if (hasGuests) {
                appendHeading(preparation_, QStringLiteral("Gästeliste:"));
                appendGuestLines(preparation_, guests, false);
            }
        });
        // Kept apart from the assembly above, so whatever was put together before a failure is
        // still printed.
        passOver([&] {
            p.SetFontSize(12);
            sectionHeading(QStringLiteral("Zubereitung:"));
            PrintRichText(preparation_, 512, textRight());
        });
    } else {
        // The preparation already stands beside the ingredients here, so notes and guests are
        // printed as sections of their own.
        if (hasNotes)
            passOver([&] {
                // Set before the check because pageBreakDue measures lines in the current size,
                // and again after it because a page break can change the size.
                p.SetFontSize(12);
                if (pageBreakDue())
                    pageBreak();
                p.SetFontSize(12);
                sectionHeading(QStringLiteral("Notizen:"));
                PrintRichText(notes_, 512, textRight());
            });
        if (hasGuests)
            passOver([&] {
                p.SetFontSize(12);
                if (pageBreakDue())
                    pageBreak();
                else
                    p.SetCurrentY(p.CurrentY() + 1.5 * p.TextHeight(QStringLiteral("A")));
                p.SetFontSize(12);
                sectionHeading(QStringLiteral("Gästeliste:"));
                // By now the notes are printed, so their work area can hold the guest list.
                notes_.clear();
                appendGuestLines(notes_, guests, false);
                PrintRichText(notes_, 512, textRight());
            });
    }
    preparation_.clear();

    if (!pictureTag_.isEmpty() && (options_ & kLargePicture))
        passOver([&] {
            // The large picture gets a page of its own, with the header repeated above it.
            RecipeFooter(false);
            passOver([&] { RecipeHeader(false); });
            qint32 w = 0;
            qint32 h = 0;
            // The room is measured after the header, from the cursor down less 300, and across
            // from the margin at 512 to 250 before the right side.
            ScaleToFit(picture_.width() * 15, picture_.height() * 15,
                whole(p.ScaleWidth() - 512 - 250), whole(p.ScaleHeight() - p.CurrentY() - 300), w,
                h);
            p.PaintPicture(picture_, 512, p.CurrentY(), w, h);
        });
}
