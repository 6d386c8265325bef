// How long a writer on the server waits after its change of a row was refused because another
// program changed the row first (3197). Without a wait, the refused writer reads the row again
// and tries at once, and a writer that keeps winning can refuse it many times in a row; a
// growing wait with a little randomness lets both make progress.
#pragma once

#include <chrono>

namespace dao {

// The wait after the given number of refusals in a row (0: none). It doubles with every
// refusal up to a cap; jitter in [0, 1) spreads it between half and one and a half times.
std::chrono::microseconds ConflictBackoff(int refusedInARow, double jitter);

} // namespace dao
