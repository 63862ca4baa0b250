#pragma once
// The templates of the level-up, option, device-information, cloud-data and restart windows
// (1040, 1004, 1041, 1077, 1078), registered under the resource table's path of their ids, with
// the placeholder art. The level-up window's Open clip sends onScrollAnimationEvent half way,
// before its open end. An id without a path is logged and skipped.

#include <cstdint>

namespace GameWindowPaths {
inline constexpr const char* LevelUpScrollItem = "UI/Panel/UILevelUpScrollItem";
inline constexpr const char* SystemInfoScrollItem = "UI/Panel/UISystemInfoScrollItem";
}

// The option window's graphic-quality buttons (one per engine quality level, at most this many).
inline constexpr int32_t kOptionQualityButtons = 3;

void registerGameWindowTemplates();
