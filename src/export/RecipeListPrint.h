// The recipe list printout: one line per recipe with its id and title under the program's page
// head, the ids right-aligned at 1024 twips.
#pragma once

#include "platform/printing/PrintCanvas.h"

#include <QList>
#include <QString>

struct RecipeListLine {
    qint32 id = 0;
    QString title;
};

// Draws the list on the printer, which the print job has started; the foot of the last page
// is printed, the document is not ended.
void PrintRecipeList(printing::PrintCanvas &printer, const QList<RecipeListLine> &lines);
