#include "ui/kit/UINumbers.h"

#include "foundation/Logx.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KorvaneHelper::ui_numbers {

int64_t truncateToInt64(double value, const char* what) {
    if (std::isnan(value)) {
        if (Logx::isActive()) Logx::error("{0}: not a number, shown as 0", what);
        return 0;
    }
    // 2^63 is exact in a double; anything at or above it (or at or below −2^63) saturates.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) return std::numeric_limits<int64_t>::max();
    if (value <= -kLimit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::trunc(value));
}

int64_t interpolate(int64_t start, int64_t target, double fraction) {
    if (!(fraction > 0.0)) return start;
    if (fraction >= 1.0) return target;
    // The distance fits an unsigned 64-bit number whatever the ends; the step is below it.
    const bool up = target >= start;
    const uint64_t distance = up ? static_cast<uint64_t>(target) - static_cast<uint64_t>(start)
                                 : static_cast<uint64_t>(start) - static_cast<uint64_t>(target);
    const long double stepReal = static_cast<long double>(distance) * static_cast<long double>(fraction);
    uint64_t step = stepReal >= static_cast<long double>(distance) ? distance : static_cast<uint64_t>(stepReal);
    step = std::min(step, distance);
    return up ? static_cast<int64_t>(static_cast<uint64_t>(start) + step) : static_cast<int64_t>(static_cast<uint64_t>(start) - step);
}

}  // namespace KorvaneHelper::ui_numbers
