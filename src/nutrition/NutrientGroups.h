// The groups of the food key's components (Energie, Makronährstoffe, Fettlösliche Vitamine, ...),
// from the component list compiled into the program (resources/init/components.csv). The
// nutrient tables show their rows under these groups, in the list's order.
#pragma once

#include <QString>

namespace nutrition {

struct NutrientGroup {
    int rank = 0; // the group's place in the component list
    QString name;
};

// The group of a nutrient key (a column of T_BLS_DAT, as NutrientKeyOfComponent names it); a
// component of two groups belongs to the first. A key the list does not know belongs to the
// list's own "Sonstige Nährstoffe". English names with english.
NutrientGroup NutrientGroupOfKey(const QString &key, bool english = false);

// The food key's own code of a nutrient key, as the list names it ("FIBT" for ZB, "ID" for
// N_ID, "F18:2CN6" for F18_2CN6); a key the list does not know (a component a user added)
// stands for itself.
QString ComponentCodeOfKey(const QString &key);

} // namespace nutrition
