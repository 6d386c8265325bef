// The keyword search over the lexicon: the names and synonyms of every entry, the explanation
// texts (by their plain text, not their RTF) and the food names, with umlaut and accent
// tolerance. Without hits the term is shortened by one character per round (at most four
// rounds); then, after asking, it is searched anywhere in the texts. The hits stand in a tree,
// one folder per area ("T" + area digit), each hit keyed by LexNodeKey.
#pragma once

#include <QString>
#include <functional>

namespace dao {
class Database;
}
namespace fill {
class TreeSink;
}

namespace lexicon {

// The LIKE pattern of one round: trimmed, apostrophes as double quotes, "|", "%", "[", "]",
// "?" and every "*" but a leading one removed, accented variants as classes, "*" appended.
// With apostrophes the apostrophes stay as they are.
QString LexSearchPattern(const QString &work, bool apostrophes = false);
// The same pattern with "ae", "oe", "ue" and "ss" read as umlauts and "ß" (the exclusion list
// spares words such as "Feuer").
QString LexSearchUmlautPattern(const QString &work, bool apostrophes = false);
// The same pattern with umlauts and "ß" of the term written "ae", "oe", "ue" and "ss".
QString LexSearchDigraphPattern(const QString &work, bool apostrophes = false);

struct LexSearchHooks {
    // Checked while the search runs (after pending events): true stops it where it is.
    std::function<bool()> cancelled;
    // Told the pattern of every round that runs (for tests and diagnostics).
    std::function<void(const QString &pattern)> roundStarted;
};

// Fills the tree with the hits of term in the areas of areaFilter (kAllAreas, or one area).
// Returns false when the search was cancelled. Database errors reach the caller.
bool LexSearch(dao::Database &db, fill::TreeSink &tree, const QString &term, qint32 areaFilter,
    const LexSearchHooks &hooks = {});

} // namespace lexicon
