// The level set of a weekly plan in its old stored form, rewritten into the current one.
#pragma once

#include <QString>

namespace database {

// Rewrites a weekly-plan level set from the old form ("name",cost,repeat,... ) into the
// current one ("name;cost;repeat",...). A text that holds ";" is already current and comes
// back unchanged; so does a text whose levels are not well formed.
QString RewriteLevelSet(const QString &levelSet);

} // namespace database
