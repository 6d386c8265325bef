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

} // namespace nutrition
