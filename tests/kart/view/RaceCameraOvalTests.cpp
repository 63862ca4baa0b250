// The race camera on karts racing the generated oval under the road follower: a whole lap
// (the yaw goes through ±180°) without the camera swinging round, and the same race with or
// without a camera.
#include "kart/view/GameKartCamera.h"
#include "kart/view/PresentationRandom.h"
#include "kart/view/RaceCameraRig.h"

#include "race/sim/KartRace.h"

#include "kart/physics/InputManager.h"
#include "kart/physics/Kart.h"

#include "data/GameSettings.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/scene/Resources.h"

#include "tests/support/EngineTest.h"

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

namespace race_camera_oval_tests {
namespace {

using DrovaneKartPhysics::Kart;
using engine::Vector3;

// Runs whole races on the generated oval with the camera rig attached or left out. One helper
// builds the race, feeds the camera its boosts and shakes, steps the simulation and returns the
// race's report. One test samples the camera after each step through a callback, and the other
// compares the reports of two runs.
class RaceCameraOvalTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Resources::setRootFolder(KART_SOURCE_DIR);
        GameSettings::resetInstance();
        DrovaneKartPhysics::InputManager::resetStatics();
    }
    void TearDown() override {
        EngineTest::TearDown();
        GameSettings::resetInstance();
    }

    // A race of `karts` on the oval with the rig on kart 1, driven as kartsim drives it.
    std::string race(int32_t karts, int64_t steps, bool camera, const std::function<void(GameKartCamera&, Kart&)>& check = {}) {
        // The engine is reset before and after a race, so two runs in one test start from the same
        // state.
        engine::Runtime::instance().reset();
        KartRace r;
        std::string error;
        // An ASSERT macro needs a function that returns void, so a failed build is recorded here
        // without ending the race.
        EXPECT_TRUE(r.build({.track = "oval", .karts = karts, .seed = 7}, error)) << error;
        GameKartCamera* cam = nullptr;
        Kart* first = r.karts().front();
        if (camera) {
            PresentationRandom::seed(7);
            cam = buildRaceCameraRig()->getComponent<GameKartCamera>();
            cam->Initialize(first);
            cam->setCountDownData();
            cam->beginRacing();
        }
        bool boosting = false;
        for (int64_t i = 0; i < steps; ++i) {
            // The camera is told only when the reserve crosses zero, not at each step, since a
            // repeated call would restart the effect.
            if (cam && (first->boostReserve > 0.0f) != boosting) {
                boosting = !boosting;
                cam->setBoosterEffect(boosting, nullptr);
            }
            // Impacts come at steps 75, 225, 375 and so on.
            if (cam && i % 150 == 75) cam->momentShake(1.0f);
            r.step();
            if (cam && check) check(*cam, *first);
        }
        std::string report = r.report();
        engine::Runtime::instance().reset();
        return report;
    }
};

TEST_F(RaceCameraOvalTest, ALapOfTheOvalNeverSwingsTheCameraRound) {
    float minDot = 1.0f;
    float yawMin = 1e9f, yawMax = -1e9f;
    float maxGap = 0.0f;
    race(1, 50 * 45, true, [&](GameKartCamera& cam, Kart& kart) {
        const Vector3 kf = kart.rotator->forward();
        const Vector3 cf = cam.transform()->forward();
        // Both directions are flattened onto the ground, so the camera's downward pitch does not
        // lower the result.
        const float dot = glm::dot(glm::normalize(Vector3(kf.x, 0, kf.z)), glm::normalize(Vector3(cf.x, 0, cf.z)));
        minDot = std::min(minDot, dot);
        const float yaw = glm::degrees(std::atan2(kf.x, kf.z));
        yawMin = std::min(yawMin, yaw);
        yawMax = std::max(yawMax, yaw);
        const Vector3 gap = kart.rotator->position() - cam.transform()->position();
        maxGap = std::max(maxGap, glm::length(Vector3(gap.x, 0, gap.z)));
    });
    // Reaching both ends of the range shows that the kart's yaw came close to the wrap at 180
    // degrees, where a careless blend of angles would turn the long way.
    EXPECT_LT(yawMin, -170.0f);
    EXPECT_GT(yawMax, 170.0f);
    // A dot product of 0.8 is an angle of about 37 degrees.
    EXPECT_GT(minDot, 0.8f) << "the camera looks the kart's way all round the lap";
    EXPECT_LT(maxGap, 6.0f);
}

TEST_F(RaceCameraOvalTest, EightKartsRaceTheSameWithOrWithoutTheCamera) {
    const std::string without = race(8, 50 * 30, false);
    const std::string with = race(8, 50 * 30, true);
    EXPECT_EQ(without, with);
}

}  // namespace
}  // namespace race_camera_oval_tests
