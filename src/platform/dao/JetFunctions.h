// Temporary stand-in until the Jet functions land; the real file replaces it.
#pragma once

#include <QString>

struct sqlite3;

namespace dao {

void RegisterJetFunctions(sqlite3 *db);
int JetCompareText(const QString &a, const QString &b);
bool JetLike(const QString &text, const QString &pattern);

} // namespace dao
