// What the words of an ingredient text say about its weight, besides the food: a weight or
// volume written into it ("Dose Mais (285 g)", "Hähnchenbrustfilets à 150 g"), the size of
// its pieces ("kleine", "gr.", "mittelgroß", "Größe M"), how full its spoons are ("gehäufter
// EL") and where a unit word stands after such adjectives ("kleine Dose Mais").
#pragma once

#include <QStringView>

namespace nutrition {

enum class PieceSize { Unsaid, Small, Medium, Large, ExtraLarge };
enum class SpoonFill { Unsaid, Level, Heaped };

// A weight or volume the text writes, the first one.
struct WrittenWeight {
    double amount = 0; // grams, or millilitres for a volume; 0 when the text writes none
    bool volume = false;
    // "à 150 g", "je 120 g", "(zu 300 g)", "von je", "pro Stück": the weight of each one
    // counted, not of all of them.
    bool perPiece = false;
};

struct IngredientWords {
    PieceSize size = PieceSize::Unsaid;
    // Only from an adjective before the unit word: "geh." after it is "gehackt".
    SpoonFill fill = SpoonFill::Unsaid;
    WrittenWeight weight;
    // Where the word that may name a unit starts: the first word after the size and spoon
    // adjectives the text starts with (0 when it starts with none); -1 when none follows them.
    qsizetype unitWordAt = 0;
    // The text starts with the size abbreviation "gr.", which also abbreviates the gram.
    bool startsWithGr = false;
    bool bag = false; // the unit word is "Tüte", which the unit table has no unit for
};

IngredientWords ReadIngredientWords(QStringView text);

} // namespace nutrition
