#pragma once
// A level and the experience gathered towards the next one, with the level-up rule. Part of
// the saved user record ("level" and "exp").
//
//   LevelExp levelExp(1, 90);
//   levelExp.addExp(30, maxExpOfLevel, nextLevelOf);   // (2, 20) when level 1 takes 100

#include "foundation/Fields.h"

#include <cstdint>
#include <functional>

namespace KorvaneHelper {

struct LevelExp {
    int32_t level = 0;
    int64_t exp = 0;

    LevelExp() = default;
    LevelExp(int32_t levelValue, int64_t expValue) : level(levelValue), exp(expValue) {}

    // Adds `addExp` to exp, then levels up while exp reaches the experience that fills the
    // level (`getMaxExp(level)`): the excess carries into the next level
    // (`getNextLevel(level)`), so one call can gain several levels. At the last level (next
    // level 0) exp is held at that level's maximum. A level whose maximum is 0 or less cannot
    // be filled: levelling stops there, with exp as it is, and the error is logged.
    void addExp(int64_t addExp, const std::function<int32_t(int32_t)>& getMaxExp,
                const std::function<int32_t(int32_t)>& getNextLevel);

    // A copy, kept by callers that show the value from before a change.
    LevelExp clone() const { return *this; }

    bool operator==(const LevelExp&) const = default;

    KH_FIELDS(LevelExp, level, exp)
};

}  // namespace KorvaneHelper
