#pragma once
// The engine's graphic quality levels: a fixed list of named levels, lowest first (level 0 is
// the low setting), and the current one.
//
//   engine::QualitySettings::setQualityLevel(1);
//   const int32_t level = engine::QualitySettings::getQualityLevel();
//
// A level outside 0 .. levelCount() - 1 is clamped into that range. Runtime::reset() puts the
// current level back to 0.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class QualitySettings {
public:
    QualitySettings() = delete;

    // The names of the levels, lowest first.
    static const std::vector<std::string>& names();
    static int32_t levelCount();

    static int32_t getQualityLevel();
    // Sets the current level, clamped into the levels that exist.
    static void setQualityLevel(int32_t level);
    // The level clamped into 0 .. levelCount() - 1.
    static int32_t clampLevel(int32_t level);
};

}  // namespace engine

namespace engine {
// The render quality levels are the quality settings' levels.
using RenderQuality = QualitySettings;
}  // namespace engine
