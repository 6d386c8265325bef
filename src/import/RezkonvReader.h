// REZKONV recipes, the German cousin of Meal-Master that our export writes and German archives
// are often kept in: a "=====... REZKONV" head with German keys (Titel, Kategorien, Menge),
// ingredient rows of amount (7 columns), unit (9 columns, right-aligned) and text from column
// 20, headings framed in "=", the keeping times block, the preparation, and "=====" as the end.
#pragma once

#include "import/RecipeReader.h"

class RezkonvReader : public RecipeReader {
public:
    bool StartsHere(const QString &headerLine) const override;
    void Read(ImportSession &session, const RecipeSink &sink) override;
};
