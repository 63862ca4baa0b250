// The engine's quality levels: named lowest first, the current level clamped into them.
#include "engine/render/QualitySettings.h"

#include "tests/support/EngineTest.h"

#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

namespace render_tests {

using engine::QualitySettings;

// Checks that a requested level outside the named ones is pulled to the nearest end, and that
// resetting the runtime brings the level back to 0.
class QualitySettingsTest : public testing_support::EngineTest {};

TEST_F(QualitySettingsTest, TheCurrentLevelStaysWithinTheLevelsAndResetsToLow) {
    const int32_t count = QualitySettings::levelCount();
    ASSERT_GE(count, 2);
    EXPECT_EQ(static_cast<int32_t>(QualitySettings::names().size()), count);
    EXPECT_EQ(QualitySettings::getQualityLevel(), 0);

    // With three levels the rows ask for 1, 2, 3, 1000, -1 and 0, and expect 1, 2, 2, 2, 0 and 0.
    const struct {
        int32_t set;
        int32_t current;
    } cases[] = {{1, 1}, {count - 1, count - 1}, {count, count - 1}, {1000, count - 1}, {-1, 0}, {0, 0}};
    for (const auto& c : cases) {
        QualitySettings::setQualityLevel(c.set);
        EXPECT_EQ(QualitySettings::getQualityLevel(), c.current) << c.set;
    }
    // Level 1 differs from the reset value, so the check below cannot pass by chance.
    QualitySettings::setQualityLevel(1);
    engine::Runtime::instance().reset();
    EXPECT_EQ(QualitySettings::getQualityLevel(), 0);
}

}  // namespace render_tests
