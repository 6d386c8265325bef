/*
 * Prints the recipe list one line at a time onto a started canvas. Before a line is printed the
 * room left is measured, and a page with less than five text lines of space gets its foot and a
 * successor with the same title. A line that throws is skipped.
 */
#include "export/RecipeListPrint.h"

#include "common/PrintHelpers.h"
#include "export/RecipePrint.h"

namespace {

// The page foot carries no kind title.
constexpr qint32 kNoKind = -99;

} // namespace

void PrintRecipeList(printing::PrintCanvas &printer, const QList<RecipeListLine> &lines)
{
    PrintPageHeader(
        printer, QStringLiteral("Liste mit Rezepttiteln"), printing::vbPRORPortrait, QString());
    for (const RecipeListLine &line : lines) {
        recipeprint::passOver([&] {
            printer.SetFontSize(10);
            if (printer.ScaleHeight() - 5 * printer.TextHeight(QStringLiteral("A"))
                < printer.CurrentY()) {
                PrintPageFrame(printer, kNoKind, true);
                // An empty title repeats the kept one.
                PrintPageHeader(printer, QString(), printing::vbPRORPortrait, QString());
                printer.SetFontSize(10);
            }
            const QString id = QString::number(line.id);
            // An id 300 twips wide starts at 724.
            printer.SetCurrentX(recipeprint::whole(1024 - printer.TextWidth(id)));
            printer.Print(id + u' ' + line.title);
        });
    }
    PrintPageFrame(printer, kNoKind, false);
}
