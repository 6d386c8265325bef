// The weights the shipped food extras give beyond what a food's record holds (two unit sizes
// and a grams per piece): the grams of every kitchen unit and pack of a food ("1 Bund
// Petersilie", "1 Kopf Brokkoli", "1 Tüte Mandeln"), of its small and large pieces, and of one
// piece of the foods a word names that share their food with a bigger kin ("Kirschtomaten").
// Read from the files compiled into the program on first use.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace nutrition {

struct MeasureWeight {
    // German short name of a unit ("EL", "BD", "KL"), "TUE" for a bag, "EL GEHÄUFT" for a
    // heaped spoon
    QString measure;
    double grams = 0; // of one
};

// Every shipped weight of the food with this code, in file order (unit-weights.csv, then
// measure-weights.csv).
const QList<MeasureWeight> &ShippedWeightsOf(QStringView code);
// Grams of one measure of the food (measures compared without regard to case): its own, else
// that of the narrowest class of foods it belongs to (class-weights.csv); 0 when none.
double ShippedMeasureGrams(QStringView code, QStringView measure);

// Grams of one piece named by a word of the text ("10 Kirschtomaten", "Riesengarnelen"): the
// first word of the text that is a listed word or one with a plural ending; 0 when none is.
double PieceWordGrams(QStringView text);

} // namespace nutrition
