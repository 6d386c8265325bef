// Meal-Master recipes ("MMMMM" and "-----" header families): the header lines, the
// ingredient section in one or two columns with headings and continuation lines, the yield,
// the preparation with its keyword lines, and the extension block that may follow a recipe.
#pragma once

#include "common/Currency.h"
#include "import/RecipeReader.h"

#include <QString>
#include <QStringList>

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

// An amount as cooks and programs write it ("2", "0,5", "2.5", "1/2", "1 1/2", "1½"; empty is
// 0). False for a text that is not wholly an amount ("1-2", "ca. 2") or has a number of more
// than kMaxAmountDigits digits, with amount 0.
constexpr qsizetype kMaxAmountDigits = 9;
bool ReadAmountText(QStringView text, Currency &amount);

// The leading number of a text: blanks ignored, digits with at most one ".", the first other
// character ends it; 0 without one.
double LeadingNumber(QStringView text);
// A whole number from it, halves to the even neighbour; out-of-range values give 0.
qint32 WholeNumber(double value);

// A heading that names the recipe's source: its upper case holds one of the words, which are
// given in upper case.
bool IsSourceHeading(QStringView heading, const QStringList &words);
