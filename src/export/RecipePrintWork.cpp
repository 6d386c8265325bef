// The working recipe: one sheet per recipe with a frame, the title, the ingredient table
// beside the first picture and the preparation (and notes) in the lower half.
#include "export/RecipePrint.h"

#include "common/Pictures.h"
#include "common/ProgramGlobals.h"
#include "common/TextHelpers.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"

#include <QTextCursor>
#include <algorithm>
#include <cmath>

using namespace recipeprint;

namespace {

void rectangle(printing::PrintCanvas &p, double x1, double y1, double x2, double y2)
{
    p.Line(x1, y1, x2, y1);
    p.Line(x2, y1, x2, y2);
    p.Line(x2, y2, x1, y2);
    p.Line(x1, y2, x1, y1);
}

// Drops characters at the end until the text ends at or before limit. A text that lost its end
// ends in "…", so that the cook sees that the line goes on in the recipe.
QString shortened(printing::PrintCanvas &p, QString text, double limit)
{
    if (p.TextWidth(text) + p.CurrentX() <= limit)
        return text;
    const QString mark = QStringLiteral("…");
    while (!text.isEmpty() && p.TextWidth(text + mark) + p.CurrentX() > limit)
        text.chop(1);
    while (text.endsWith(u' '))
        text.chop(1);
    return text.isEmpty() ? text : text + mark;
}

} // namespace

void clsRecipePrint::printCutText(
    QTextDocument &doc, qint32 left, qint32 top, qint32 right, qint32 bottom)
{
    printing::PrintCanvas &p = printer();
    const qsizetype length = std::max(0, doc.characterCount() - 1);
    const QRectF area(left, top, right - left, bottom - top);
    if (length == 0 || p.FormatRange(&doc, area, 0, false) >= length) {
        p.FormatRange(&doc, area, 0, true);
        return;
    }
    // The last line of the rectangle says that the text goes on beyond this sheet.
    const QFont font = p.Font();
    p.SetFontSize(8);
    p.SetFontBold(false);
    p.SetFontItalic(true);
    const double noteHeight = p.TextHeight(QStringLiteral("A"));
    p.FormatRange(&doc, QRectF(left, top, right - left, bottom - top - noteHeight), 0, true);
    p.SetCurrentX(left);
    p.SetCurrentY(bottom - noteHeight);
    p.Print(QStringLiteral("… Text gekürzt: der Rest passt nicht auf das Arbeitsrezept"), false);
    p.SetFont(font);
}

void clsRecipePrint::PrintWorkRecipe()
{
    printing::PrintCanvas &p = printer();
    const qint32 workBits = programGlobals().Settings.PrintArbeit;

    p.SetOrientation(printing::vbPRORPortrait);
    passOver([&] { loadRecipePicture(false); });

    const double sw = p.ScaleWidth();
    const double sh = p.ScaleHeight();
    rectangle(p, 512, 1500, sw - 250, sh - 800);

    p.SetFontName(QStringLiteral("Arial"));
    p.SetFontSize(14);
    p.SetFontBold(true);
    p.SetFontItalic(false);
    p.SetFontUnderline(false);
    p.SetCurrentY(1550);
    const QString title = recipe_->Title();
    // A long title wraps, each line centred as a short one is. The centre lies left of the
    // frame's middle, so the lines are only as wide as keeps them right of the frame's left edge.
    const qint32 titleCentre = whole(sw - 512 - 250) / 2;
    for (const QString &titleLine : WrapToWidth(p, title, 2 * (titleCentre - 562))) {
        p.SetCurrentX(titleCentre - whole(p.TextWidth(titleLine)) / 2);
        p.Print(titleLine);
    }
    p.SetFontBold(false);
    p.Line(512, p.CurrentY(), sw - 250, p.CurrentY());

    if (recipe_->TitleMenuCard().toUpper() != title.toUpper()) {
        const QString text = QStringLiteral("Titel Menükarte: ") + recipe_->TitleMenuCard();
        p.SetCurrentY(p.CurrentY() + 50);
        p.SetCurrentX(whole(sw - 762) / 2 - whole(p.TextWidth(text)) / 2);
        p.Print(text);
        p.Line(512, p.CurrentY(), sw - 250, p.CurrentY());
    }

    p.SetFontSize(12);
    p.SetFontBold(true);
    const qint32 columnLine = whole(sw - 512 - 250) / 2 + 512;
    const double tableTop = p.CurrentY();
    const qint32 halfLine = whole(tableTop + whole(sh - tableTop - 800) / 2);
    rectangle(p, columnLine, halfLine, 512, tableTop);

    const QString heading
        = QStringLiteral("Zutaten (%1 %2)")
              .arg(NumberText(recipe_->Yield()).replace(u'.', u','), recipe_->YieldUnitText());
    p.SetCurrentY(p.CurrentY() + 50);
    // The heading's centre lies left of the table's middle: a long yield unit gets a smaller
    // font and never starts left of the frame nor runs into the picture column.
    for (double size = 12; size > 8 && p.TextWidth(heading) > columnLine - 650; size -= 0.5)
        p.SetFontSize(size - 0.5);
    p.SetCurrentX(std::max((columnLine - 512) / 2 - whole(p.TextWidth(heading)) / 2, 550));
    p.Print(shortened(p, heading, columnLine - 50), false);
    p.SetFontSize(12);
    p.SetCurrentX(
        columnLine + (columnLine - 512) / 2 - whole(p.TextWidth(QStringLiteral("Bild"))) / 2);
    p.Print(QStringLiteral("Bild"));
    p.Line(512, p.CurrentY(), sw - 250, p.CurrentY());
    const qint32 upperTop = whole(p.CurrentY());

    if (!pictureTag_.isEmpty())
        passOver([&] {
            qint32 w = 0;
            qint32 h = 0;
            ScaleToFit(picture_.width() * 15, picture_.height() * 15,
                whole(sw - columnLine - 250 - 50 - 50), halfLine - upperTop - 50, w, h);
            p.PaintPicture(picture_, columnLine + 50, upperTop + 50, w, h);
        });

    p.SetFontBold(false);
    p.SetFontSize(9);
    interaction::DoEvents();

    const qint32 count = recipe_->IngredCount();
    for (qint32 i = 1; i <= count; ++i) {
        const ClIngredient *line = recipe_->Ingredient(i);
        if (!line)
            continue;
        const qint32 rowTop = whole(p.CurrentY());
        p.SetCurrentY(p.CurrentY() + 50);
        const double rowHeight = p.TextHeight(QStringLiteral("A"));
        if (p.CurrentY() + rowHeight >= halfLine)
            break;
        // When the next row would not fit either, this row says how many are left out.
        if (i < count && p.CurrentY() + 2 * rowHeight + 50 >= halfLine) {
            const qint32 left = count - i + 1;
            p.SetCurrentX(550);
            p.SetFontItalic(true);
            p.Print(shortened(p,
                left == 1 ? QStringLiteral("… 1 weitere Zutatenzeile passt nicht auf das Blatt")
                          : QStringLiteral("… %1 weitere Zutatenzeilen passen nicht auf das Blatt")
                                .arg(left),
                columnLine));
            p.SetFontItalic(false);
            break;
        }
        if (line->IsTrenner()) {
            p.SetCurrentX(550);
            p.SetFontBold(true);
            p.Print(shortened(p, line->Ingredient(), columnLine));
            p.SetFontBold(false);
            p.Line(512, p.CurrentY(), columnLine, p.CurrentY());
            continue;
        }
        const QString amount = line->MengeTxt();
        // A long amount (a converted "1360,777") gets a smaller font rather than reaching over
        // the frame line, which would run through its digits; it stays on the row's baseline.
        const double rowY = p.CurrentY();
        for (double size = 9; size > 5 && 1000 - p.TextWidth(amount) < 550; size -= 0.5)
            p.SetFontSize(size - 0.5);
        p.SetCurrentY(rowY + (rowHeight - p.TextHeight(QStringLiteral("A"))) * 0.8);
        p.SetCurrentX(1000 - p.TextWidth(amount));
        p.Print(amount, false);
        p.SetFontSize(9);
        p.SetCurrentY(rowY);
        // A long unit name stops short of the rule before the ingredient column.
        p.Print(shortened(p, u' ' + line->EinheitTxt(), 2380), false);
        p.SetCurrentX(2400);
        QString text = line->Ingredient();
        if (!line->Verarbeitung().isEmpty())
            text += QStringLiteral("; ") + line->Verarbeitung();
        p.Print(shortened(p, text, columnLine));
        p.Line(512, p.CurrentY(), columnLine, p.CurrentY());
        p.Line(1010, rowTop, 1010, p.CurrentY());
        p.Line(2390, rowTop, 2390, p.CurrentY());
    }

    p.Line(512, halfLine, sw - 250, halfLine);

    preparation_.clear();
    passOver([&] { LoadTextIntoDocument(notes_, recipe_->Notizen()); });
    const bool hasNotes = !notes_.toPlainText().isEmpty();
    const bool split = workBits & kWorkSplit;
    const bool withNotes = workBits & kWorkNotes;

    if (split && withNotes && hasNotes)
        passOver(
            [&] { printCutText(notes_, 562, halfLine + 50, columnLine - 250, whole(sh - 800)); });
    if (split)
        p.Line(columnLine, halfLine, columnLine, sh - 800);

    passOver([&] {
        LoadTextIntoDocument(preparation_, recipe_->Zubereitung());
        if (!split && withNotes && hasNotes) {
            QTextCursor c(&preparation_);
            c.movePosition(QTextCursor::End);
            QTextCharFormat f;
            f.setFontFamilies(QStringList {QStringLiteral("Arial")});
            f.setFontPointSize(10);
            f.setFontWeight(QFont::Bold);
            f.setFontUnderline(true);
            c.insertBlock(QTextBlockFormat(), f);
            c.insertText(QStringLiteral("Notizen:"), f);
            c.insertBlock(QTextBlockFormat(), f);
            AppendDocument(preparation_, notes_);
        }
    });

    p.SetCurrentY(halfLine);
    p.SetCurrentX(512);
    p.SetFontSize(10);
    passOver([&] {
        printCutText(preparation_, split ? columnLine + 50 : 562, halfLine + 50, whole(sw - 300),
            whole(sh - 850));
    });
    preparation_.clear();
}
