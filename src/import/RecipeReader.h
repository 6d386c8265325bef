// One small interface for every recipe exchange format the import reads. The session finds the
// next recipe header in the input and hands it to the reader that claims it; the reader reads
// its recipe(s) into import records and passes each on, with an error text when the recipe
// could not be read (the record then holds what was read before the failure).
#pragma once

#include <QString>
#include <functional>

class ImportSession;
struct ImportedRecipe;

// error is empty for a recipe that was read.
using RecipeSink = std::function<void(ImportedRecipe &recipe, const QString &error)>;

class RecipeReader {
public:
    virtual ~RecipeReader() = default;
    // Whether the header line the session stopped at starts this reader's format.
    virtual bool StartsHere(const QString &headerLine) const = 0;
    // Reads from the header in session.CurLine; on return CurLine holds the next header found
    // (or the input is at its end).
    virtual void Read(ImportSession &session, const RecipeSink &sink) = 0;
};
