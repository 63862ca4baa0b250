// KartInput's feed of the kart, the stock inputs and the InputManager's values.
#include "tests/kart/physics/KartFixture.h"

#include "kart/physics/InputManager.h"
#include "kart/physics/KartInput.h"

#include "engine/input/ScriptedInput.h"

namespace kart_physics_test {
namespace {

// InputManager keeps its values in statics and the scripted keys sit in a singleton, so both
// outlive a test. They are reset before and after each one, or a key held here would reach the
// next test.
class KartInputTest : public KartTest {
protected:
    void SetUp() override {
        KartTest::SetUp();
        InputManager::resetStatics();
    }
    void TearDown() override {
        InputManager::resetStatics();
        engine::ScriptedInput::instance().clear();
        KartTest::TearDown();
    }
};

// Out-of-range targets end at the nearest bound: 2 becomes 1, -1 becomes 0 for the brake and -3
// becomes -1 for the steer.
TEST_F(KartInputTest, FeedsClampedTargetsAndHeldButtonsGiveOneEdge) {
    Kart* k = makeKart();
    auto* input = k->gameObject()->addComponent<KartInput>();
    input->targetAccel = 2.0f;
    input->targetBrake = -1.0f;
    input->targetSteer = -3.0f;
    input->drifting = true;
    input->boosting = true;
    int driftDownFrames = 0;
    int boostDownFrames = 0;
    // Counting the down flags over six frames shows that the edge comes exactly once, whichever
    // frame it falls on, while the held flag must already be true after the first.
    for (int i = 0; i < 6; ++i) {
        steps(1);
        driftDownFrames += k->driftButtonDown ? 1 : 0;
        boostDownFrames += k->boostButtonDown ? 1 : 0;
        EXPECT_TRUE(k->driftButton);
    }
    EXPECT_EQ(k->accelInput(), 1.0f);
    EXPECT_EQ(k->brakeInput(), 0.0f);
    EXPECT_EQ(k->steerInput(), -1.0f);
    EXPECT_EQ(driftDownFrames, 1);
    EXPECT_EQ(boostDownFrames, 1);
    input->drifting = false;
    // The kart has to see one frame with the button up; without this step the hold would be
    // unbroken and no second edge could come.
    steps(1);
    input->drifting = true;
    steps(1);
    EXPECT_TRUE(k->driftButtonDown) << "a new press after a release";
}

TEST_F(KartInputTest, AnInactiveKartGetsNothing) {
    Kart* k = makeKart();
    auto* input = k->gameObject()->addComponent<KartInput>();
    k->active = false;
    input->targetAccel = 1.0f;
    input->targetBrake = 1.0f;
    input->targetSteer = 1.0f;
    input->drifting = true;
    input->boosting = true;
    // Checking after each step catches a down flag that lasts for a single frame and would be gone
    // by the end of the loop.
    for (int i = 0; i < 3; ++i) {
        steps(1);
        EXPECT_EQ(k->accelInput(), 0.0f);
        EXPECT_EQ(k->brakeInput(), 0.0f);
        EXPECT_EQ(k->steerInput(), 0.0f);
        EXPECT_FALSE(k->driftButton || k->driftButtonDown || k->boostButton || k->boostButtonDown);
    }
    EXPECT_FALSE(k->jumped);
}

// Real keys are held, yet no component fills the statics, so KartInputPlayer passes on the zeros
// left by resetStatics.
TEST_F(KartInputTest, WithoutAnInputManagerTheStockInputsReadZeros) {
    Kart* k = makeKart();
    k->gameObject()->addComponent<KartInputPlayer>();
    engine::ScriptedInput::instance().keyDown(engine::KeyCode::W).keyDown(engine::KeyCode::Space);
    steps(10);
    EXPECT_EQ(InputManager::accelInput, 0.0f);
    EXPECT_FALSE(InputManager::driftButton);
    EXPECT_EQ(InputManager::MobileInput.accelInput, 0.0f);
    EXPECT_EQ(k->accelInput(), 0.0f);
    EXPECT_FALSE(k->driftButton);
}

TEST_F(KartInputTest, PlayerInputReadsTheNamedAxesAndButtonsThroughTheManager) {
    GameObject* manager = GameObject::create("InputManager");
    manager->addComponent<InputManager>();
    Kart* k = makeKart();
    k->gameObject()->addComponent<KartInputPlayer>();
    auto& script = engine::ScriptedInput::instance();
    script.keyDown(engine::KeyCode::W).keyDown(engine::KeyCode::D).keyDown(engine::KeyCode::Space);
    steps(30);
    // Accel is only bounded from below after 30 frames, while steer must be exactly 1.
    EXPECT_GT(InputManager::accelInput, 0.5f);
    EXPECT_EQ(InputManager::steerInput, 1.0f) << "raw";
    EXPECT_TRUE(InputManager::driftButton);
    EXPECT_GT(k->accelInput(), 0.5f);
    EXPECT_EQ(k->steerInput(), 1.0f);
    EXPECT_TRUE(k->driftButton);
}

// One row of the accelerator table: target holds the values sent through the mobile setters, the
// four factors go to the manager, and accel is the expected result.
struct MobileCase {
    const char* name;
    InputManager::MobileInputStruct target;
    float autoAccel, steerAccel, driftAccel, boostAccel;
    float accel;
};

// The winning terms by row: target 0.7 over auto 0.3; auto 0.9 - 0.2 brake = 0.7 over target 0.1;
// steer 0.5 * 0.8 = 0.4, using the size of the steer and not its sign; drift 0.6 - 0.1 brake =
// 0.5; boost 0.95. With full brake, auto would give 0.5 - 1 = -0.5, and the result stays at 0.
TEST_F(KartInputTest, MobileAcceleratorIsTheLargestOfItsTerms) {
    const MobileCase cases[] = {
        {"the target", {0.7f, 0, 0, false, false, false}, 0.3f, 0, 0, 0, 0.7f},
        {"auto less brake", {0.1f, 0.2f, 0, false, false, false}, 0.9f, 0, 0, 0, 0.7f},
        {"steer", {0, 0, -0.5f, false, false, false}, 0, 0.8f, 0, 0, 0.4f},
        {"drift", {0, 0.1f, 0, true, false, false}, 0, 0, 0.6f, 0, 0.5f},
        {"boost", {0, 0, 0, false, true, false}, 0.2f, 0, 0.9f, 0.95f, 0.95f},
        {"full brake", {0, 1.0f, 0, false, false, false}, 0.5f, 0, 0, 0, 0.0f},
    };
    for (const MobileCase& c : cases) {
        GameObject* go = GameObject::create("InputManager");
        auto* m = go->addComponent<InputManager>();
        // With standard input off, only the mobile values decide the result.
        m->enableStandardInput = false;
        m->mobileAutoAccel = c.autoAccel;
        m->mobileSteerAccel = c.steerAccel;
        m->mobileDriftAccel = c.driftAccel;
        m->mobileBoostAccel = c.boostAccel;
        m->SetAccelMobile(c.target.accelInput);
        m->SetBrakeMobile(c.target.brakeInput);
        m->SetSteerMobile(c.target.steerInput);
        m->SetDriftMobile(c.target.driftButton);
        m->SetBoostMobile(c.target.boostButton);
        // Called directly, without a frame, so the result depends on nothing but the setters
        // above.
        m->readInput();
        // The tolerance is needed because differences such as 0.9 - 0.2 are not exact in float.
        EXPECT_NEAR(InputManager::MobileInput.accelInput, c.accel, 1e-6f) << c.name;
        // Each row gets a manager of its own, removed at once so that two never exist side by
        // side.
        engine::destroyImmediate(go);
    }
}

TEST_F(KartInputTest, DriftHoldSteerKeepsTurningWhenTheThumbLifts) {
    GameObject* go = GameObject::create("InputManager");
    auto* m = go->addComponent<InputManager>();
    m->enableStandardInput = false;
    m->mobileDriftHoldSteer = 0.6f;
    Kart* k = makeKart();
    k->gameObject()->addComponent<KartInputMobile>();
    m->SetSteerMobile(-0.8f);
    m->SetDriftMobile(true);
    steps(2);
    EXPECT_FLOAT_EQ(InputManager::MobileInput.steerInput, -0.8f) << "a wider steer than the hold is kept";
    m->SetSteerMobile(0.0f);
    steps(2);
    // The hold is a fraction of the earlier steer and keeps its sign: 0.6 * -0.8 = -0.48. It takes
    // over only when the thumb's own steer is smaller, which is why -0.8 passed unchanged before.
    EXPECT_FLOAT_EQ(InputManager::MobileInput.steerInput, 0.6f * -0.8f);
    EXPECT_FLOAT_EQ(k->steerInput(), 0.6f * -0.8f);
    m->SetDriftMobile(false);
    steps(2);
    EXPECT_EQ(InputManager::MobileInput.steerInput, 0.0f) << "released, no hold";
    m->mobileDriftHoldSteer = 0.0f;
    m->SetDriftMobile(true);
    steps(2);
    EXPECT_EQ(InputManager::MobileInput.steerInput, 0.0f) << "0 disables the hold";
}

// No release call exists in this sequence: the press is seen in the first frame after it and the
// manager drops it by itself in the second.
TEST_F(KartInputTest, MobileItemPressLastsOneFrame) {
    GameObject* go = GameObject::create("InputManager");
    auto* m = go->addComponent<InputManager>();
    m->enableStandardInput = false;
    m->PressItemMobile();
    steps(1);
    EXPECT_TRUE(InputManager::MobileInput.itemButtonDown);
    steps(1);
    EXPECT_FALSE(InputManager::MobileInput.itemButtonDown);
}

}  // namespace
}  // namespace kart_physics_test
