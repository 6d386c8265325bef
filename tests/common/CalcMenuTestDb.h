// An empty database of CalcMenu's shape for the foreign import's tests.
#pragma once

class QString;

namespace testing_support {

// Creates the file with CalcMenu's tables (LISTE, DETAILS, CATEGORY, UNIT), empty. DDL goes
// past the Jet layer, which takes none. False when SQLite refused.
bool MakeCalcMenuTables(const QString &file);

} // namespace testing_support
