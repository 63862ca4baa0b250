// The vibration service: pulses at their interval, one loop per id until stopped, the player's
// option, a count of 0, and Dispose at a world scene's end.
#include "foundation/OptionHelper.h"
#include "foundation/VibrationHelper.h"

#include "tests/support/EngineTest.h"

#include "engine/core/GameObject.h"
#include "engine/platform/services/Haptics.h"
#include "engine/storage/MemoryPreferenceStore.h"
#include "engine/storage/PreferenceStore.h"

#include <vector>

namespace foundation_tests {
namespace {

using KorvaneHelper::eHapticType;
using KorvaneHelper::VibrationHelper;

class VibrationTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Preferences live in memory for each test, so switching the vibration option off in one
        // test cannot reach the next or the stored settings.
        engine::PreferenceStore::setShared(std::make_unique<engine::MemoryPreferenceStore>());
        auto fake = std::make_unique<engine::RecordingHaptics>();
        // The raw pointer is taken before ownership moves to the engine. It is valid only until
        // TearDown resets the haptics.
        haptics = fake.get();
        engine::Haptics::set(std::move(fake));
        vibration = engine::GameObject::create("VibrationHelper")->addComponent<VibrationHelper>();
    }
    void TearDown() override {
        engine::Haptics::reset();
        engine::PreferenceStore::resetShared();
        EngineTest::TearDown();
    }
    size_t plays() const { return haptics->playTimes().size(); }

    engine::RecordingHaptics* haptics = nullptr;
    VibrationHelper* vibration = nullptr;
};

TEST_F(VibrationTest, ThreePulsesComeTheIntervalApart) {
    vibration->vibrate(7, eHapticType::LightImpact, 0.1f, 3);
    // 20 frames of 0.025 are half a second, more than the 0.2 that three pulses need, so a fourth
    // would show up.
    frames(20, 0.025f);
    const std::vector<double> times = haptics->playTimes();
    ASSERT_EQ(times.size(), 3u);
    // A pulse can only fall on a frame, so the gap may be off by one frame of 0.025.
    EXPECT_NEAR(times[1] - times[0], 0.1, 0.026);
    EXPECT_NEAR(times[2] - times[1], 0.1, 0.026);
    for (const auto& call : haptics->calls) EXPECT_EQ(call.hapticType, 4);
    EXPECT_EQ(vibration->loopCount(), 0u) << "a counted vibration is not registered";
}

TEST_F(VibrationTest, ALoopingIdRunsOnceUntilStopped) {
    vibration->vibrate(7, eHapticType::LightImpact, 0.1f, -1);
    // A second loop under a running id is ignored, so callers may repeat the request without
    // doubling the pulses.
    vibration->vibrate(7, eHapticType::LightImpact, 0.1f, -1);
    EXPECT_EQ(vibration->loopCount(), 1u);
    frames(10, 0.1f);
    const size_t running = plays();
    // One second at an interval of 0.1 gives the immediate pulse plus about ten more. Two loops
    // would give about twice that.
    EXPECT_GE(running, 10u);
    EXPECT_LE(running, 12u) << "one loop, not two";
    vibration->stopLoopVibration(7);
    EXPECT_FALSE(vibration->isAlreadyLooping(7));
    frames(10, 0.1f);
    EXPECT_EQ(plays(), running);
    vibration->stopLoopVibration(7);  // not registered: nothing
}

TEST_F(VibrationTest, NothingPlaysWithTheOptionOffOrACountOfZero) {
    vibration->vibrate(1, eHapticType::Success, 0.0f, 0);
    frames(5);
    EXPECT_EQ(plays(), 0u);
    EXPECT_EQ(vibration->loopCount(), 0u);
    KorvaneHelper::OptionHelper::instance()->setVibrationOn(false);
    vibration->vibrate(2, eHapticType::Success, 0.0f, 3);
    vibration->vibrate(3, eHapticType::Success, 0.0f, -1);
    frames(5);
    EXPECT_EQ(plays(), 0u);
    // With the option off the loop is not even registered, so there is nothing left to stop later.
    EXPECT_EQ(vibration->loopCount(), 0u);
}

TEST_F(VibrationTest, AZeroIntervalPulsesOncePerFrame) {
    vibration->vibrate(1, eHapticType::Selection, 0.0f, 3);
    EXPECT_EQ(plays(), 1u) << "the first pulse at once";
    frames(1);
    EXPECT_EQ(plays(), 2u);
    // Five more frames add only one pulse, because the count of 3 ends the run.
    frames(5);
    EXPECT_EQ(plays(), 3u);
}

TEST_F(VibrationTest, DisposeReleasesTheHapticsAndStopsEveryLoop) {
    vibration->vibrate(1, eHapticType::Warning, 0.1f, -1);
    vibration->vibrate(2, eHapticType::Failure, 0.1f, -1);
    EXPECT_EQ(vibration->loopCount(), 2u);
    vibration->Dispose();
    EXPECT_EQ(vibration->loopCount(), 0u);
    ASSERT_FALSE(haptics->calls.empty());
    // The release comes after the last pulse. The frames below then show that no loop is still
    // waiting for its next interval.
    EXPECT_EQ(haptics->calls.back().what, "release");
    const size_t before = plays();
    frames(10, 0.1f);
    EXPECT_EQ(plays(), before);
}

}  // namespace
}  // namespace foundation_tests
