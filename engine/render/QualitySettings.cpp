/*
 * Holds the current quality level in one process-wide number, clamped on every set.
 */
#include "engine/render/QualitySettings.h"

#include "engine/core/Runtime.h"

#include <algorithm>

namespace engine {
namespace {

int32_t g_level = 0;

void addResetHookOnce() {
    // The static's initialiser runs once, so repeated sets do not pile up hooks. Until the first
    // set the level is still 0 and needs no reset.
    static const bool added = [] {
        Runtime::instance().addResetHook([] { g_level = 0; });
        return true;
    }();
    (void)added;
}

}  // namespace

const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> kNames{"Low", "Medium", "High"};
    return kNames;
}

int32_t QualitySettings::levelCount() { return static_cast<int32_t>(names().size()); }

int32_t QualitySettings::getQualityLevel() { return g_level; }

void QualitySettings::setQualityLevel(int32_t level) {
    addResetHookOnce();
    g_level = clampLevel(level);
}

int32_t QualitySettings::clampLevel(int32_t level) { return std::clamp(level, 0, levelCount() - 1); }

}  // namespace engine
