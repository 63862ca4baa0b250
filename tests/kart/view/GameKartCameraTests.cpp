// The race camera: camera sets and blends, pause, shakes and the boost's field of view.
#include "tests/kart/view/RaceCameraFixture.h"

#include "tests/support/TempAssets.h"

#include "foundation/CoroutineHelper.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/scene/Resources.h"

#include <cmath>
#include <cstring>
#include <filesystem>

namespace race_camera_tests {
namespace {

// Checks the race camera against a kart that is held still, so a change in the camera's place
// comes from the camera's own work unless a test moves the kart. Each test puts the camera into a
// known setting set, starts a blend, shake or boost, advances by a counted number of steps and
// compares the result with the set's numbers. Blends and field-of-view changes take their first
// step inside the call that starts them, so progress is one step ahead of the steps counted. A new
// blend or shake replaces the one running.
constexpr float kEps = 1e-4f;

TEST_F(RaceCameraTest, TheRigIsTheTaggedMainCameraWithTheRaceView) {
    EXPECT_EQ(engine::Camera::main(), cam);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 60.0f);
    EXPECT_FLOAT_EQ(cam->nearClipPlane, 0.3f);
    EXPECT_FLOAT_EQ(cam->farClipPlane, 800.0f);
    EXPECT_NE(rig->getComponent<engine::AudioListener>(), nullptr);
    EXPECT_TRUE(camera->castMask.contains(0));
    // With this layer left out of the mask, a kart's box cannot be what the camera's casts hit.
    EXPECT_FALSE(camera->castMask.contains(static_cast<int32_t>(eLayer::KartBoxCollider)));
    EXPECT_FLOAT_EQ(camera->m_oriFov, 60.0f);
}

TEST_F(RaceCameraTest, CountDownSetSnapsTheCameraAtOnce) {
    // The expected numbers below are written out, so a change to the shipped data fails here
    // first, where the cause is plain.
    ASSERT_FLOAT_EQ(sets().countDownData.initialDist, 4.5f);  // the shipped set
    camera->setCountDownData();
    // The place is 2 above and 4.5 behind the kart, and no step runs before the check, so
    // smoothing cannot be what brings the camera there.
    const Vector3 expected = kart->rotator->position() + Vector3(0.0f, 2.0f, -4.5f);
    EXPECT_NEAR(glm::length(camPos() - expected), 0.0f, kEps);
    EXPECT_FLOAT_EQ(camera->RotationX, 12.0f);
}

TEST_F(RaceCameraTest, BlendToTheRacingSetPassesItsMidpointAndEndsExactlyOnIt) {
    camera->setCountDownData();
    // The frame sets the delta time that the blend's first step will read.
    frame(dt());
    // The blend's first step runs in the call, one frame time along.
    camera->beginRacing();
    steps(24);  // 0.5 s
    // The step in the call and these 24 make 25, half of a one-second blend: the distance is
    // midway from 4.5 to 3.5 and the pitch midway from 12 to 15.
    EXPECT_NEAR(camera->initialDist, 4.0f, 1e-3f);
    EXPECT_NEAR(camera->initialHeight, 1.9f, 1e-3f);
    EXPECT_NEAR(camera->RotationX, 13.5f, 1e-3f);
    EXPECT_TRUE(camera->isBlending());
    steps(27);
    EXPECT_FALSE(camera->isBlending());
    const auto& racing = sets().racingData;
    // These comparisons are exact, so the blend must end on the set's own values and not on an
    // interpolated result that rounding leaves slightly off.
    EXPECT_EQ(camera->initialDist, racing.initialDist);
    EXPECT_EQ(camera->initialHeight, racing.initialHeight);
    EXPECT_EQ(camera->RotationX, racing.rotationX);
    EXPECT_EQ(camera->smoothRate, racing.smoothRate);
    EXPECT_EQ(camera->maxVelDist, racing.maxVelDist);
    // The finish set turns the frame by its offset, component by component.
    camera->beginFinish();
    steps(24);
    EXPECT_NEAR(camera->smoothOffsetEuler.y, 10.0f, 1e-2f);
    steps(30);
    EXPECT_EQ(camera->smoothOffsetEuler, sets().finishData.smoothOffsetEuler);
}

TEST_F(RaceCameraTest, ANewBlendOrTheCountDownSetReplacesARunningOne) {
    camera->setCountDownData();
    frame(dt());
    camera->beginRacing();
    steps(24);
    const float reached = camera->initialDist;
    camera->beginFinish();  // from the values reached, toward the finish set
    steps(24);
    // From about 4.0 toward 6.0, the midpoint is about 5.0. Starting again from the countdown's
    // 4.5 would give 5.25 instead.
    EXPECT_NEAR(camera->initialDist, reached + (6.0f - reached) * 0.5f, 2e-3f);
    camera->setCountDownData();
    EXPECT_FALSE(camera->isBlending());
    // Sixty steps outlast a whole blend, so one that was still running would have moved the
    // distance off 4.5.
    steps(60);
    EXPECT_EQ(camera->initialDist, 4.5f);
}

TEST_F(RaceCameraTest, ABlendTimeOfZeroOrLessAppliesTheSetAtOnce) {
    for (const float time : {0.0f, -1.0f}) {
        // Going back to the countdown set in each round makes the distance 4.5 again, so the 3.5
        // below cannot be left over from the round before.
        camera->setCountDownData();
        camera->blendTo(sets().racingData, time);
        EXPECT_FALSE(camera->isBlending());
        EXPECT_EQ(camera->initialDist, 3.5f) << time;
        EXPECT_EQ(camera->RotationX, 15.0f) << time;
    }
}

// This test stands outside the fixture because its settings must come from a temporary folder
// before the rig is built. The file gives just the blend time and one distance.
TEST(RaceCameraSettings, AShippedBlendTimeOfZeroAppliesTheRacingSetAtOnce) {
    engine::Runtime::instance().reset();
    const auto root = testing_support::makeTempAssetRoot("race-camera");
    testing_support::writeAsset(root, "Settings/GameSettings.json", R"({"m_race": {"kartCamera": {"dataTranslateTime": 0,
        "racingData": {"initialDist": 5.5}}}})");
    engine::Resources::setRootFolder(root);
    // Dropping the settings instance after the root has changed makes the next access read the
    // temporary file.
    GameSettings::resetInstance();
    GameKartCamera* camera = buildRaceCameraRig()->getComponent<GameKartCamera>();
    camera->beginRacing();
    EXPECT_FALSE(camera->isBlending());
    EXPECT_EQ(camera->initialDist, 5.5f);
    engine::Runtime::instance().reset();
    // The settings are dropped again so that the 5.5 written here does not reach later tests in
    // the same process.
    GameSettings::resetInstance();
    std::filesystem::remove_all(root);
}

// The shake offset of this step: the camera's place less the follow step's pose.
Vector3 shakeOffset(const GameKartCamera* camera) { return camera->transform()->position() - camera->targetPos; }

TEST_F(RaceCameraTest, AnImpactShakeMovesTheCameraForHalfASecondWithinItsBoundsThenStops) {
    camera->setSettingData(sets().racingData);
    camera->setImmediatelyTransform();
    const float mag = 0.8f;
    camera->momentShake(mag);
    int moved = 0;
    for (int i = 0; i < 25; ++i) {
        steps(1);
        const Vector3 offset = shakeOffset(camera);
        // The bound is the weighted magnitude times the part of the camera's axis that lies along
        // the world axis. For a camera pitched by 15 degrees up.y is about 0.966, so at full
        // weight a magnitude of 0.8 allows about 0.77 in y. The small addend absorbs float
        // rounding.
        const float bx = camera->m_shakeWeight * mag * std::fabs(rig->transform()->right().x) + 1e-5f;
        const float by = camera->m_shakeWeight * mag * std::fabs(rig->transform()->up().y) + 1e-5f;
        ASSERT_LE(std::fabs(offset.x), bx) << i;
        ASSERT_LE(std::fabs(offset.y), by) << i;
        // The shake moves the camera in world x and y alone, although a pitched camera's up axis
        // also leans along z.
        ASSERT_FLOAT_EQ(offset.z, 0.0f);
        if (glm::length(offset) > 1e-6f) ++moved;
    }
    // The offsets are random and may come out near zero, so a few unmoved steps out of 25 are
    // accepted.
    EXPECT_GT(moved, 20);
    EXPECT_FALSE(camera->m_coShake.isRunning());
    for (int i = 0; i < 10; ++i) {
        steps(1);
        ASSERT_NEAR(glm::length(shakeOffset(camera)), 0.0f, 1e-6f) << i;
    }
}

TEST_F(RaceCameraTest, AnImpactDuringABoostReplacesTheBoostShakeForGood) {
    camera->setSettingData(sets().racingData);
    camera->setBoosterEffect(true, nullptr);
    // Thirty steps outlast the 25 of an impact shake, so a boost shake is shown to go on for
    // longer.
    steps(30);
    EXPECT_TRUE(camera->m_coShake.isRunning());
    EXPECT_GT(glm::length(shakeOffset(camera)), 0.0f);
    camera->momentShake(1.0f);
    steps(25);
    // Both kinds of shake share this one coroutine handle. The boost is still on here, yet its
    // shake does not resume when the impact ends.
    EXPECT_FALSE(camera->m_coShake.isRunning());
    steps(5);
    EXPECT_NEAR(glm::length(shakeOffset(camera)), 0.0f, 1e-6f);
}

TEST_F(RaceCameraTest, WhilePausedTheCameraStopsFollowingButShakesStillMoveIt) {
    camera->setCountDownData();
    camera->isPause(true);
    const Vector3 held = camPos();
    kart->tr->setPosition(kart->tr->position() + Vector3(0.0f, 0.0f, 20.0f));
    steps(5);
    EXPECT_EQ(camPos(), held);
    camera->momentShake(1.0f);
    steps(3);
    EXPECT_GT(glm::length(camPos() - held), 0.0f);
    // The kart is 20 ahead, so following it would move the camera much further than this; below
    // 0.2 the shake alone explains the movement.
    EXPECT_LT(glm::length(camPos() - held), 0.2f);
    camera->isPause(false);
    steps(60);
    EXPECT_NEAR(camPos().z, kart->rotator->position().z - 4.5f, 0.05f);
}

TEST_F(RaceCameraTest, ShakeDrawsComeFromThePresentationGenerator) {
    const engine::Random::State before = engine::Random::state();
    camera->startShake(1.0f);
    steps(10);
    const engine::Random::State after = engine::Random::state();
    // Shakes must leave the engine's shared generator untouched, or having a camera would change
    // the random numbers that other code draws.
    EXPECT_EQ(std::memcmp(before.s, after.s, sizeof(before.s)), 0);
}

class BoostFovTest : public RaceCameraTest {
protected:
    void SetUp() override {
        RaceCameraTest::SetUp();
        hud = GameObject::create("HUD Camera")->addComponent<engine::Camera>();
        hud->fieldOfView = 60.0f;
        // The frame sets the delta time to 0.05 s for the first step taken inside
        // setBoosterEffect.
        frame(kFrame);
    }
    static constexpr float kFrame = 0.05f;
    engine::Camera* hud = nullptr;
};

TEST_F(BoostFovTest, BoostOnWidensToTheTargetAndTheHudCameraFollowsAtEveryStep) {
    camera->setBoosterEffect(true, hud);  // first report in the call: one frame along
    // Ten degrees over 0.5 s is one degree for each 0.05 s frame, hence 61 after the call and 65
    // after four more frames.
    EXPECT_NEAR(cam->fieldOfView, 61.0f, 1e-3f);
    for (int i = 0; i < 4; ++i) {
        frame(kFrame);
        ASSERT_EQ(hud->fieldOfView, cam->fieldOfView);
    }
    EXPECT_NEAR(cam->fieldOfView, 65.0f, 1e-3f);  // 0.25 s
    for (int i = 0; i < 6; ++i) {
        frame(kFrame);
        ASSERT_EQ(hud->fieldOfView, cam->fieldOfView);
    }
    EXPECT_FLOAT_EQ(cam->fieldOfView, 70.0f);  // 0.5 s and after
    EXPECT_TRUE(camera->m_coShake.isRunning());
}

TEST_F(BoostFovTest, BoostOffDuringTheWideningNarrowsFromTheReachedValueOverTheStopTime) {
    camera->setBoosterEffect(true, hud);
    frames(4, kFrame);
    ASSERT_NEAR(cam->fieldOfView, 65.0f, 1e-3f);
    camera->setBoosterEffect(false, hud);
    // The way back from 65 to 60 takes a full second, so one frame removes a twentieth of the 5
    // degrees, 0.25.
    EXPECT_NEAR(cam->fieldOfView, 64.75f, 1e-3f);
    EXPECT_FALSE(camera->m_coShake.isRunning());
    frames(9, kFrame);  // 0.5 s
    EXPECT_NEAR(cam->fieldOfView, 62.5f, 1e-3f);
    EXPECT_EQ(hud->fieldOfView, cam->fieldOfView);
    frames(11, kFrame);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 60.0f);
    EXPECT_FLOAT_EQ(hud->fieldOfView, 60.0f);
}

TEST_F(BoostFovTest, AMissingOrDestroyedHudCameraIsSkipped) {
    camera->setBoosterEffect(true, nullptr);
    frames(12, kFrame);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 70.0f);
    EXPECT_FLOAT_EQ(hud->fieldOfView, 60.0f);
    camera->setBoosterEffect(false, hud);
    frames(2, kFrame);
    // The HUD camera is destroyed while the narrowing runs; the main camera must still get to 60.
    engine::destroyImmediate(hud->gameObject());
    frames(30, kFrame);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 60.0f);
    camera->endRacing(nullptr);
    frames(30, kFrame);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 60.0f);
}

TEST_F(BoostFovTest, EndRacingStopsTheShakeAndTurnsBackToTheOriginalView) {
    camera->setBoosterEffect(true, hud);
    frames(12, kFrame);
    camera->endRacing(hud);
    EXPECT_FALSE(camera->m_coShake.isRunning());
    // With the step in the call this is 1.3 s, longer than the one-second stop time.
    frames(25, kFrame);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 60.0f);
    EXPECT_FLOAT_EQ(hud->fieldOfView, 60.0f);
}

TEST_F(RaceCameraTest, TheOriginalViewIsTakenAtTheFirstBindingToAKart) {
    GameObject* other = buildRaceCameraRig();
    auto* second = other->getComponent<GameKartCamera>();
    auto* view = other->getComponent<engine::Camera>();
    view->fieldOfView = 50.0f;
    // A null kart is not a binding, so the 50 set above is not recorded.
    second->Initialize(nullptr);
    view->fieldOfView = 55.0f;
    second->Initialize(kart);
    EXPECT_FLOAT_EQ(second->m_oriFov, 55.0f);
    view->fieldOfView = 70.0f;
    // A full boost leaves the view at 70, so taking the value anew at a later binding could make a
    // widened view the original.
    second->Initialize(kart);
    EXPECT_FLOAT_EQ(second->m_oriFov, 55.0f);
}

}  // namespace
}  // namespace race_camera_tests
