// Recipes copied as text (from a web page or a mail) are recognised as Meal-Master or CookML,
// given the user's umlaut options and handed to the recipe import as a temporary file.
#pragma once

#include <QString>

class QTextDocument;

namespace shell {

enum class RecipeTextFormat { Unknown, MealMaster, CookML };

// Meal-Master: "-----" and "MEAL-MASTER" in any case, anywhere, or a REZKONV head (a line that
// starts with "=====" and names REZKONV). CookML: its stylesheet line, in any case. Meal-Master
// wins when a text holds both.
RecipeTextFormat RecognizeRecipeText(const QString &text);

// The user's umlaut options on Meal-Master text: first umlauts to digraphs (noUmlaute), then
// digraphs back to umlauts (umlaute; above 15 "ss" stays). CookML text is returned unchanged.
QString PrepareRecipeText(
    const QString &text, RecipeTextFormat format, quint8 noUmlaute, quint8 umlaute);

// The text the user corrected, read as plain text does, except that a no-break space our own
// Meal-Master writer uses as a mark stays: alone at the start of a line (a text line that looks
// like Meal-Master structure) and at the end of a line (a word cut there).
QString CorrectedRecipeText(const QTextDocument &document);

// Writes text as UTF-8 without a line end added; false with the reason in error when the file
// cannot be written completely (a full disk, a missing folder).
bool WriteRecipeTextFile(const QString &path, const QString &text, QString *error);

} // namespace shell
