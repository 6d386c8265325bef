// Which unit system an ingredient line shows, shared by the line and the scaling.
#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

struct UnitRecord;

namespace recipes {

// The display flags (ClIngredient::ConvFlags) with the program-wide unit system filled in when
// they name none, and the UK system in place of the metric one for the English program.
qint32 EffectiveDisplayFlags(qint32 flags);
// Whether a line of this unit shows an amount converted from the stored one under these flags
// (ounces shown as grams, UK cups as US cups).
bool ShowsConverted(const UnitRecord &unit, qint32 unitId, qint32 flags);

// The text a line whose unit is a tin ("1 Ds Tomaten") is matched to its food by: the tin in
// front, as "1 Dose Tomaten" is written, so the tinned food is found and not the fresh one.
// Texts that name the tin already, or that are not matched at all ("-", ";"), stay.
QString TinLineText(const QString &ingredientText);

// How many characters a unit's German name takes at the start of a text that begins with it as
// a word of its own ("Würfel Hefe", "nach Belieben Salz", any case), the blanks after it
// included; 0 when it does not ("Würfelzucker"). Exchange formats without a code for a unit
// carry it so.
qsizetype UnitWordLength(QStringView text, QStringView unitName);

// The two-letter (or one-letter) Meal-Master unit code of an American short unit name; empty
// when the format has none for it.
QString MealMasterUnitCode(const QString &shortName);
// Whether Meal-Master writes a unit of this American short name into the text: it has no code
// and is no word of three letters (those stand in the unit columns).
bool MealMasterUnitInText(const QString &shortName);

} // namespace recipes
