/*
 * Prices the early end of an oil charge. The DateTime form only works out the remaining seconds
 * and hands them to the other form.
 */
#include "data/OilTable.h"

#include "foundation/Logx.h"
#include "foundation/TimeHelper.h"

#include <algorithm>
#include <cmath>
#include <limits>

using KorvaneHelper::Logx;

int32_t OilRow::calcTimeReduceCash(int64_t remainSeconds) const {
    if (m_timeReduceAds == 0) {
        Logx::error("Invalid timeReduceAds 0, oil row {0}", m_id);
        return std::max(m_timeCompleteCash, 0);
    }
    // With 90 seconds left, 60 per step and a price of 10: 1.5 × 10 + 1 = 16. At 0 seconds the
    // price is still 1.
    const float cash = static_cast<float>(remainSeconds) / static_cast<float>(m_timeReduceAds) *
                           static_cast<float>(m_timeCompleteCash) + 1.0f;
    const float cut = std::trunc(cash);
    if (!(cut > 0.0f)) return 0;  // also a NaN
    // As a float the int32_t maximum rounds up to 2147483648, so >= stops every value the cast
    // could not hold.
    if (cut >= static_cast<float>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(cut);
}

int32_t OilRow::calcTimeReduceCash(const KorvaneHelper::DateTime& endTime) const {
    return calcTimeReduceCash(KorvaneHelper::TimeHelper::getRemainSecond(endTime));
}
