// The reformatting run over the marked recipes: preparation texts, titles and ingredient texts
// through the chosen conversions, in one transaction.
#pragma once

#include "editor/TextTools.h"

#include <QString>

namespace dao {
class Database;
}

namespace editor {

struct ReformatResult {
    enum class Status { Done, NoRight, ReadOnly, Failed };
    Status status = Status::Done;
    QString error; // the database's message when Failed
    int changedRecipes = 0;
    int changedRows = 0;
};

// Whether the logged-in user may change recipes (nobody logged in, administrator, or right 64).
bool MayChangeRecipes();

// Runs the passes over the recipes of the comma id list (tokens that are not whole numbers are
// skipped). Only rows whose text changes are written; every changed recipe gets a new
// fingerprint stamp. Everything is written in one transaction: on a failure nothing is kept.
// The time of the last data change is stamped at the end when anything changed.
ReformatResult RunTextReformat(
    dao::Database &db, const QString &idList, const ReformatOptions &options);

} // namespace editor
