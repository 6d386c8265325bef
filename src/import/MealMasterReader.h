// Meal-Master recipes ("MMMMM" and "-----" header families): the header lines, the
// ingredient section in one or two columns with headings and continuation lines, the yield,
// the preparation with its keyword lines, and the extension block that may follow a recipe.
#pragma once

#include "import/RecipeReader.h"

#include <QString>

class MealMasterReader : public RecipeReader {
public:
    bool StartsHere(const QString &headerLine) const override;
    void Read(ImportSession &session, const RecipeSink &sink) override;

    // The sections, each working on session.CurLine and session.Rec.
    static void ReadHeaderLines(ImportSession &session);
    // True when a heading or ingredient line was taken.
    static bool ImportZutaten(ImportSession &session);
    static void ImportYield(ImportSession &session);
    static void ImportZubereitung(ImportSession &session);
    // The extension block starting after the line in CurLine, into session.Rec.
    static void ImportMMX(ImportSession &session);
};

// The leading number of a text: blanks ignored, digits with at most one ".", the first other
// character ends it; 0 without one.
double LeadingNumber(QStringView text);
// A whole number from it, halves to the even neighbour; out-of-range values give 0.
qint32 WholeNumber(double value);
