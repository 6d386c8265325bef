/*
 * Turns a count of refusals into a wait: 1 ms doubled for each refusal after the first, capped at
 * 64 ms, then scaled by the jitter.
 */
#include "platform/dao/ConflictBackoff.h"

#include <algorithm>

namespace dao {

std::chrono::microseconds ConflictBackoff(int refusedInARow, double jitter)
{
    if (refusedInARow <= 0)
        return std::chrono::microseconds(0);
    constexpr int kCapDoublings = 6; // 1 ms, 2 ms ... 64 ms
    // Third refusal: 1000 << 2 is 4000 µs, and jitter 0.25 makes it 3000 µs.
    const long long base = 1000LL << std::min(refusedInARow - 1, kCapDoublings);
    const double spread = 0.5 + std::clamp(jitter, 0.0, 1.0);
    return std::chrono::microseconds(static_cast<long long>(double(base) * spread));
}

} // namespace dao
