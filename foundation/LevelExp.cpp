/*
 * Adds experience and turns it into levels, asking the caller's two functions for the cap and the
 * successor of each level reached.
 */
#include "foundation/LevelExp.h"

#include "foundation/Logx.h"

#include <limits>

namespace KorvaneHelper {

void LevelExp::addExp(int64_t addExp, const std::function<int32_t(int32_t)>& getMaxExp,
                      const std::function<int32_t(int32_t)>& getNextLevel) {
    if (__builtin_add_overflow(exp, addExp, &exp)) {
        // The builtin has already stored the wrapped sum in exp, so the limit on the side of
        // addExp's sign replaces it.
        exp = addExp > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    if (!getMaxExp || !getNextLevel) {
        Logx::assert_(false, "LevelExp.addExp: getMaxExp or getNextLevel is null");
        return;
    }
    int64_t maxExp = getMaxExp(level);
    // With caps of 100, 150 and 200 for levels 1 to 3, 290 at level 1 becomes 190 at level 2, then
    // 40 at level 3.
    while (exp >= maxExp) {
        const int32_t next = getNextLevel(level);
        if (next == 0) {
            exp = maxExp;  // the last level: never above its cap
            return;
        }
        if (maxExp <= 0) {
            // Nothing fills such a level; going on would never end.
            if (Logx::isActive()) Logx::error("LevelExp.addExp: max exp {0} of level {1} is not above 0", maxExp, level);
            return;
        }
        level = next;
        exp -= maxExp;
        maxExp = getMaxExp(next);
    }
}

}  // namespace KorvaneHelper
