// The browse trees of the lexicon areas: the levels of one area (with the food groups and the
// recipe categories with their letters), and the entries under a level, loaded when the level
// is clicked. Keys follow LexNodeKey.h. Names, codes and ids reach SQL bound.
#pragma once

#include <QString>

namespace dao {
class Database;
}
namespace fill {
class TreeSink;
}

namespace lexicon {

// The level tree of one area. underRoot: the top levels go under the area root (which the
// caller added), else they are roots. A node whose parent is missing is left out.
void LexFillAreaTree(dao::Database &db, fill::TreeSink &tree, qint32 area, bool underRoot);

// Loads the entries under the node with this key (a level, a food group or a recipe letter
// node) and expands it. Entry nodes and unknown keys load nothing.
void LexExpandNode(dao::Database &db, fill::TreeSink &tree, const QString &key);

} // namespace lexicon
