// The camera and display components with scripted touches: the orbiting camera, keeping a
// target in view, following, the circle line, particle groups and the render-texture preview.
#include "foundation/Arcball.h"
#include "foundation/LineRendererCircle.h"
#include "foundation/MathHelper.h"
#include "foundation/ObjectTextureRenderer.h"
#include "foundation/ParticleSystemObject.h"
#include "foundation/PutInOnCamera.h"
#include "foundation/TrackingTarget.h"

#include "tests/foundation/ExpectVector.h"
#include "tests/foundation/FoundationTest.h"

#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace foundation_tests {

using engine::LogType;
using engine::Vector3;
using KorvaneHelper::Arcball;

namespace {

// The same rotation (either sign of the quaternion).
void expectSameRotation(const engine::Quaternion& a, const engine::Quaternion& b) {
    // For unit quaternions this is the cosine of half the angle between the two rotations, so 1
    // means no difference. The tolerance of 1e-5 still lets about half a degree through.
    EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.0f, 1e-5f);
}

// ---------------------------------------------------------------- Arcball

class ArcballTest : public FoundationTest {
protected:
    // A pivot at the origin with the camera under it; frames of 1/8 s, so the rotation
    // dampening (10) reaches the goal in one frame.
    void SetUp() override {
        FoundationTest::SetUp();
        engine::Screen::setSize(1280, 720);
        pivot = engine::GameObject::create("Pivot");
        // The camera is a child of the pivot, so turning the pivot swings the camera around it.
        engine::GameObject* cam = engine::GameObject::create("Camera", pivot->transform());
        ball = cam->addComponent<Arcball>();
        // Called by hand, so the ball is set up before a test runs its first frame.
        ball->initialize();
    }
    engine::ScriptedInput& input() { return engine::ScriptedInput::instance(); }
    engine::Quaternion goal() const { return engine::eulerToQuaternion({ball->euler().y, ball->euler().x, 0.0f}); }

    engine::GameObject* pivot = nullptr;
    Arcball* ball = nullptr;
};

// The camera sits behind the pivot on its local Z axis, so a distance of 2 is a local z of -2.
TEST_F(ArcballTest, InitializePlacesTheCameraAtTheDefaultDistance) {
    EXPECT_EQ(ball->cameraDistance(), 2.0f);
    EXPECT_EQ(ball->transform()->localPosition(), Vector3(0, 0, -2));
    expectSameRotation(pivot->transform()->rotation(), engine::Quaternion(1, 0, 0, 0));
}

// In euler(), x is the yaw and y the pitch, while eulerToQuaternion() takes the pitch first. That
// is why a yaw of 20 is compared with {0, 20, 0}.
TEST_F(ArcballTest, OneFingerTurnsTheParentAgainstTheDrag) {
    input().touchDown(0, {100, 100}).nextFrame().touchMove(0, {140, 100});
    // One frame for the press and one for the move; a touch turns nothing until it has moved from
    // where it went down.
    frames(2);
    // dx = (100 - 140) × 1/8 = -5; the parent's yaw goes the other way: +5 × 4.
    EXPECT_FLOAT_EQ(ball->euler().x, 20.0f);
    EXPECT_FLOAT_EQ(ball->euler().y, 0.0f);
    expectSameRotation(pivot->transform()->rotation(), engine::eulerToQuaternion({0, 20, 0}));
    // Lifting the finger ends the drag, so the next one measures from its own starting point.
    input().touchUp(0, {140, 100});
    frame();
    EXPECT_FALSE(ball->isDragging());

    // Turning its own object, the yaw follows the drag's sign.
    ball->m_rotationType = Arcball::eRotation::Self;
    input().touchDown(0, {100, 100}).nextFrame().touchMove(0, {140, 100});
    frames(2);
    // The yaw carries on from the 20 reached above: the same drag now adds -5 × 4 = -20.
    EXPECT_FLOAT_EQ(ball->euler().x, 0.0f);
}

TEST_F(ArcballTest, PitchStaysInsideItsBoundsAndFrozenAxesStay) {
    input().touchDown(0, {100, 100}).nextFrame().touchMove(0, {100, 1100});
    // A drag of 1000 px goes far past the bound, so the pitch stops at -70; dragging up makes it
    // negative. The move to -3000 below does the same at the other end.
    frames(2);
    EXPECT_FLOAT_EQ(ball->euler().y, -70.0f);
    input().touchMove(0, {100, -3000});
    frame();
    EXPECT_FLOAT_EQ(ball->euler().y, 70.0f);
    // Frozen in the middle of a drag, with the finger still down. The next move changes both
    // coordinates by hundreds of pixels, so an axis that was not frozen would show it.
    ball->m_freeze.isVertical = true;
    ball->m_freeze.isHorizonal = true;
    input().touchMove(0, {900, 500});
    frame();
    EXPECT_FLOAT_EQ(ball->euler().y, 70.0f);
    EXPECT_FLOAT_EQ(ball->euler().x, 0.0f);
}

TEST_F(ArcballTest, APinchZoomsOnlyWhenZoomIsOn) {
    for (bool zoom : {false, true}) {
        SCOPED_TRACE(zoom);
        ball->m_isEnableZoom = zoom;
        // Each pass sets the flag, initialises again and ends with both fingers lifted, so no
        // touch carries over into the next pass.
        ball->initialize();
        input().touchDown(0, {100, 100}).touchDown(1, {200, 100});
        input().nextFrame().touchMove(1, {200.25f, 100});  // +0.25 px: distance += 2 × 0.25 × (2 × -0.3)
        frames(2);
        // Spreading the fingers brings the camera nearer: 0.25 × -1.2 = -0.3, and 2 - 0.3 = 1.7.
        // Eased by 0.75 of that, the local z goes from -2 to -1.775.
        EXPECT_FLOAT_EQ(ball->cameraDistance(), zoom ? 1.7f : 2.0f);
        // The camera eases towards it: 1/8 s × 6 = 0.75 of the way.
        EXPECT_NEAR(ball->transform()->localPosition().z, zoom ? -1.775f : -2.0f, 1e-5f);
        // The fingers close by 10.25 px, which would add 12.3 to the distance; it stops at 3.
        input().touchMove(1, {190, 100});  // pinching in far: clamped at the far bound
        frame();
        EXPECT_FLOAT_EQ(ball->cameraDistance(), zoom ? 3.0f : 2.0f);
        input().touchUp(0, {100, 100}).touchUp(1, {190, 100});
        frames(2);
    }
}

// The script takes five frames: finger 0 down, finger 1 down, finger 1 up, then two moves of
// finger 0 alone. If the remaining finger took over as a drag, these moves would turn the pivot,
// and the view would jump at the end of a pinch.
TEST_F(ArcballTest, AfterAPinchTheRemainingFingerDoesNotTurnUntilANewTouch) {
    input().touchDown(0, {100, 100});
    input().nextFrame().touchDown(1, {300, 100});
    input().nextFrame().touchUp(1, {300, 100});
    input().nextFrame().touchMove(0, {200, 100});
    input().nextFrame().touchMove(0, {300, 100});
    frames(5);
    EXPECT_FLOAT_EQ(ball->euler().x, 0.0f);
    input().touchUp(0, {300, 100});
    input().nextFrame().touchDown(0, {300, 100});
    input().nextFrame().touchMove(0, {340, 100});
    frames(3);
    // Exactly the yaw of a 40 px drag, so nothing was saved up from the moves that were ignored.
    EXPECT_FLOAT_EQ(ball->euler().x, 20.0f);
}

TEST_F(ArcballTest, NoInputIsReadOverTheUiOrWhilePaused) {
    engine::GameObject* canvas = engine::GameObject::create("Canvas");
    canvas->addComponent<engine::RectTransform>();
    canvas->addComponent<engine::Canvas>();
    engine::GameObject* panel = engine::GameObject::create("Panel", canvas->transform());
    // Larger than the 1280 × 720 screen, so the touch at {100, 100} falls on the panel.
    panel->addComponent<engine::RectTransform>()->setSizeDelta({2000, 2000});
    panel->addComponent<engine::Image>();
    // One frame with the panel in place before the touch begins.
    frame();
    input().touchDown(0, {100, 100}).nextFrame().touchMove(0, {140, 100});
    frames(2);
    EXPECT_FALSE(ball->isDragging());
    EXPECT_FLOAT_EQ(ball->euler().x, 0.0f);
    input().touchUp(0, {140, 100});
    frame();

    // With the panel out of the way, only the pause can hold the input back.
    panel->setActive(false);
    ball->setIsPause(true);
    input().touchDown(0, {100, 100}).nextFrame().touchMove(0, {140, 100});
    frames(2);
    EXPECT_FLOAT_EQ(ball->euler().x, 0.0f);
    // A touch that began while paused was never taken: a new one turns.
    ball->setIsPause(false);
    // The finger has been down since the pause. Taking it up now would turn the view by movement
    // made while paused, so it stays ignored until it is lifted and put down again.
    input().touchMove(0, {180, 100});
    frame();
    EXPECT_FLOAT_EQ(ball->euler().x, 0.0f);
    input().touchUp(0, {180, 100}).nextFrame().touchDown(0, {100, 100}).nextFrame().touchMove(0, {140, 100});
    frames(3);
    EXPECT_FLOAT_EQ(ball->euler().x, 20.0f);
}

TEST_F(ArcballTest, TheMouseWheelZoomsInUpdateMouse) {
    ball->m_rotationType = Arcball::eRotation::Self;
    input().scroll({0, 1});
    // The frame makes the wheel step current; updateMouse() is then called by hand to read it. The
    // size of the step is not fixed here, only that the camera comes nearer and stops no closer
    // than 1.5.
    frame();
    ball->updateMouse();
    EXPECT_LT(ball->cameraDistance(), 2.0f);
    EXPECT_GE(ball->cameraDistance(), 1.5f);
}

TEST_F(ArcballTest, SetRotationFacesAwayFromTheTargetAndAZeroDirectionKeepsIt) {
    pivot->transform()->setPosition({0, 0, 0});
    // The direction runs from the given point to the pivot: (0, 0, 0) - (-5, 0, 0) = (5, 0, 0).
    ball->setRotation({-5, 0, 0});  // the pivot's forward becomes +x: a yaw of 90
    EXPECT_NEAR(ball->euler().x, 90.0f, 1e-3f);
    expectNear(pivot->transform()->forward(), {1, 0, 0});
    // A zero vector has no direction, and normalising it would divide by zero. The old rotation
    // has to stay, and the loop below looks for a NaN in the stored angles.
    ball->setRotation({0, 0, 0});   // on the pivot: nothing to face
    expectNear(pivot->transform()->forward(), {1, 0, 0});
    EXPECT_NEAR(ball->euler().x, 90.0f, 1e-3f);
    for (float v : {ball->euler().x, ball->euler().y, ball->euler().z}) EXPECT_FALSE(std::isnan(v));

    // toRotation only sets the goal; the turning step eases there.
    ball->toRotation({0, 5, -5});  // from above and behind: looking down 45 degrees
    expectNear(pivot->transform()->forward(), {1, 0, 0});
    EXPECT_NEAR(ball->euler().y, 45.0f, 1e-3f);
    ball->toRotation({0, 0, 0});
    EXPECT_NEAR(ball->euler().y, 45.0f, 1e-3f);
    // A frame of 1/8 s is long enough to arrive: 10 / 8 is more than the whole way.
    frame();
    expectSameRotation(pivot->transform()->rotation(), engine::eulerToQuaternion({45, 0, 0}));
}

// A pitch of -30 can also be written as 330. It has to be wrapped before it is clamped, or 330
// would be cut to 70. The yaw has no bounds and keeps its 200.
TEST_F(ArcballTest, SetEulerWrapsAndClampsThePitch) {
    ball->setEuler(engine::eulerToQuaternion({-30, 200, 0}));
    EXPECT_NEAR(ball->euler().x, 200.0f, 1e-3f);
    EXPECT_NEAR(ball->euler().y, -30.0f, 1e-3f);
    ball->setEuler(engine::eulerToQuaternion({80, 10, 0}));
    EXPECT_NEAR(ball->euler().y, 70.0f, 1e-3f);
}

// ---------------------------------------------------------------- PutInOnCamera

class PutInOnCameraTest : public FoundationTest {
protected:
    // A rig at the origin looking along +Z with a 60° camera; a target 10 away.
    void SetUp() override {
        FoundationTest::SetUp();
        engine::Screen::setSize(1280, 720);
        rig = engine::GameObject::create("Rig");
        // A child of the rig, so turning the rig turns the view.
        camera = engine::GameObject::create("Camera", rig->transform())->addComponent<engine::Camera>();
        camera->fieldOfView = 60.0f;
        target = engine::GameObject::create("Target");
        keep = rig->addComponent<KorvaneHelper::PutInOnCamera>();
        keep->setOnCamera(camera);
        keep->setTarget(target);
        keep->setRotationObject(rig);
    }
    // Puts the target 10 away from the origin, at angles measured from +Z. Up is a negative pitch,
    // hence the sign: placeTarget(25) is 25 degrees above the line of sight of a rig that has not
    // turned.
    void placeTarget(float upDegrees, float rightDegrees = 0.0f) {
        target->transform()->setPosition(engine::eulerToQuaternion({-upDegrees, rightDegrees, 0}) * Vector3(0, 0, 10));
    }
    // Wrapped to a signed angle, so a rig turned 7 degrees up reads -7 and not 353.
    float pitch() const { return KorvaneHelper::MathHelper::wrapAngle(rig->transform()->localEulerAngles().x); }
    float yaw() const { return KorvaneHelper::MathHelper::wrapAngle(rig->transform()->localEulerAngles().y); }

    engine::GameObject* rig = nullptr;
    engine::GameObject* target = nullptr;
    engine::Camera* camera = nullptr;
    KorvaneHelper::PutInOnCamera* keep = nullptr;
};

// The bound is 0.6 of half the view: 60 / 2 × 0.6 = 18 degrees to either side. 17 lies inside it,
// above and below; 18.5 is outside and turns the rig up.
TEST_F(PutInOnCameraTest, ATargetWithin18DegreesOfA60DegreeViewLeavesTheRig) {
    keep->m_type = KorvaneHelper::PutInOnCamera::eType::Height;
    placeTarget(17.0f);
    frame();
    EXPECT_FLOAT_EQ(keep->boundVerticalFov(), 18.0f);
    EXPECT_NEAR(pitch(), 0.0f, 1e-4f);
    placeTarget(-17.0f);
    frame();
    EXPECT_NEAR(pitch(), 0.0f, 1e-4f);
    placeTarget(18.5f);
    frame();
    EXPECT_LT(pitch(), 0.0f);
}

TEST_F(PutInOnCameraTest, TheRigTurnsByTheExcessTimesTheGain) {
    keep->m_type = KorvaneHelper::PutInOnCamera::eType::Height;
    // This frame is as long as the next one, so the smoothed frame time is 1/64 s when the turn is
    // measured.
    frame(1.0f / 64.0f);  // starts; the target straight ahead
    placeTarget(25.0f);
    frame(1.0f / 64.0f);
    // 25 degrees is 7 past the bound, and one frame closes 10/64 of that, about 1.09 degrees.
    EXPECT_NEAR(pitch(), -7.0f * 10.0f / 64.0f, 1e-3f);  // up is a negative pitch
    placeTarget(-25.0f);
    // The target stays put while the rig turns, so the excess shrinks by the same share each frame
    // and the rig creeps up to the bound. 400 frames are plenty to get within 0.01.
    for (int i = 0; i < 400; ++i) frame(1.0f / 64.0f);
    EXPECT_NEAR(pitch(), 7.0f, 1e-2f) << "rests with the target on the bound";
}

// Without the cap the rig would turn 2.5 × 7 = 17.5 degrees and swing past the target. The second
// frame shows that it neither overshoots nor turns back.
TEST_F(PutInOnCameraTest, ASlowFrameTurnsAtMostTheWholeExcess) {
    keep->m_type = KorvaneHelper::PutInOnCamera::eType::All;
    placeTarget(25.0f);
    frame(0.25f);  // 4 frames a second: smoothed time × 10 = 2.5, capped at 1
    EXPECT_NEAR(pitch(), -7.0f, 1e-3f);
    frame(0.25f);
    EXPECT_NEAR(pitch(), -7.0f, 1e-2f) << "the target sits on the bound and the rig rests";
}

TEST_F(PutInOnCameraTest, TheWidthFlagTurnsTowardsATargetOnTheRight) {
    // At 16:9 a vertical view of 60 degrees is 91.4928 wide, since 2 × atan(tan(30°) × 16 / 9)
    // gives that. The bound is then about 27.45, and the rig turns by 40 - 27.45 = 12.55. The
    // default frame of 1/8 s with the gain of 10 is over the cap, so one frame covers the whole
    // excess.
    placeTarget(0.0f, 40.0f);
    frame();
    const float bound = keep->boundHorizontalFov();
    EXPECT_NEAR(bound, 91.4928f * 0.5f * 0.6f, 1e-3f);
    EXPECT_NEAR(yaw(), 40.0f - bound, 1e-3f);
    EXPECT_NEAR(pitch(), 0.0f, 1e-4f) << "the default flag is the width only";
    // To the left the bound is added: the rig ends at -80 + 27.45 = -52.55, again after a single
    // frame.
    placeTarget(0.0f, -80.0f);
    frame();
    EXPECT_NEAR(yaw(), -80.0f + bound, 1e-3f);
}

// Two components run in the same frame: one was given no camera, the other has a camera but loses
// its target. A single error is expected, so a missing target is not reported. Without a camera
// the bound is 0.
TEST_F(PutInOnCameraTest, WithoutACameraItReportsAndWithoutATargetItRests) {
    auto* lost = engine::GameObject::create("Other")->addComponent<KorvaneHelper::PutInOnCamera>();
    keep->setTarget(nullptr);
    frame();
    EXPECT_EQ(logsOf(LogType::Error), (std::vector<std::string>{"camera is null"}));
    EXPECT_EQ(lost->boundVerticalFov(), 0.0f);
    EXPECT_NEAR(pitch(), 0.0f, 1e-6f);
}

// ---------------------------------------------------------------- TrackingTarget

class TrackingTargetTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        target = engine::GameObject::create("Car");
        target->transform()->setPosition({10, 0, 0});
        // The target is given in the builder's callback, so the marker has it by the time build()
        // returns.
        follower = engine::Builder("Marker")
                       .with<KorvaneHelper::TrackingTarget>([this](KorvaneHelper::TrackingTarget& t) { t.m_target = target; })
                       .build();
        // Moved only after build(). The test without a target counts on this: it expects the
        // marker back at the origin, not here.
        follower->transform()->setPosition({0, 1, 0});
        tracking = follower->getComponent<KorvaneHelper::TrackingTarget>();
    }
    engine::GameObject* target = nullptr;
    engine::GameObject* follower = nullptr;
    KorvaneHelper::TrackingTarget* tracking = nullptr;
};

TEST_F(TrackingTargetTest, EachFrameClosesTheSpeedTimesFrameTimeOfTheGap) {
    // The offset is the follower's position minus the target's: (0, 1, 0) - (10, 0, 0) = (-10, 1,
    // 0).
    tracking->setTargetOffset();
    expectNear(tracking->targetOffset(), {-10, 1, 0});
    target->transform()->setPosition({70, 0, 0});  // 60 beyond where the offset puts it
    // The goal is (70, 0, 0) plus the offset, so (60, 1, 0), and the follower stands at x = 0. One
    // frame closes 1/60 of the 60; the next closes 1/60 of the 59 that remain, so the steps get
    // smaller.
    frame(1.0f / 60.0f);
    expectNear(follower->transform()->position(), {1, 1, 0}, 1e-3f);  // 1/60 of 60
    frame(1.0f / 60.0f);
    expectNear(follower->transform()->position(), {1 + 59.0f / 60.0f, 1, 0}, 1e-3f);
}

TEST_F(TrackingTargetTest, StopHoldsAndResumeJumpsToTheOffset) {
    tracking->setTargetOffset();
    // Turned on purpose: resume() has to undo this as well as catch up with the position.
    follower->transform()->setEulerAngles({0, 45, 0});
    tracking->stop();
    target->transform()->setPosition({20, 0, 0});
    frame();
    expectNear(follower->transform()->position(), {0, 1, 0});
    // With false the old offset holds: 20 - 10 = 10, reached at once and not eased over frames.
    tracking->resume(false);
    expectNear(follower->transform()->position(), {10, 1, 0});
    expectSameRotation(follower->transform()->rotation(), engine::Quaternion(1, 0, 0, 0));
    // Taking the offset from where it stands now.
    follower->transform()->setPosition({20, 5, 0});
    // With true the offset is taken anew, (20, 5, 0) - (20, 0, 0) = (0, 5, 0), so the follower
    // stays where it is.
    tracking->resume(true);
    expectNear(tracking->targetOffset(), {0, 5, 0});
    expectNear(follower->transform()->position(), {20, 5, 0});
}

TEST_F(TrackingTargetTest, WithoutATargetItStandsStillAndResumeOnlyClearsTheStop) {
    tracking->setTarget(nullptr);
    expectNear(follower->transform()->position(), {0, 0, 0});  // back at the home position
    tracking->stop();
    // There is no target to measure an offset from, even though true asks for one. The stop flag
    // must still be cleared, or the follower would stay stopped after getting a target.
    tracking->resume(true);
    EXPECT_FALSE(tracking->isStop());
    EXPECT_EQ(logsOf(LogType::Warning).size(), 1u);
    frame();
    expectNear(follower->transform()->position(), {0, 0, 0});
    // A new target sets the offset from where the two stand: (0, 0, 0) - (10, 0, 0).
    tracking->setTarget(target);
    expectNear(tracking->targetOffset(), {-10, 0, 0});
}

// ---------------------------------------------------------------- LineRendererCircle

using CircleTest = FoundationTest;

// Four segments need five points, because the last one repeats the first to close the ring. The
// points are in world space: around (1, 0, 0) with radius 2 they start at +x, and each is a
// quarter turn further on.
TEST_F(CircleTest, FourSegmentsMakeASquareOfFivePoints) {
    engine::GameObject* go = engine::GameObject::create("Ring");
    go->transform()->setPosition({1, 0, 0});
    auto* line = go->addComponent<engine::LineRenderer>();
    auto* circle = go->addComponent<KorvaneHelper::LineRendererCircle>();
    circle->m_arcCount = 4;
    circle->setRadius(2.0f);
    frame();
    ASSERT_EQ(line->positionCount(), 5);
    const std::vector<Vector3> square = {{3, 0, 0}, {1, 0, -2}, {-1, 0, 0}, {1, 0, 2}, {3, 0, 0}};
    for (int i = 0; i < 5; ++i) expectNear(line->getPosition(i), square[static_cast<size_t>(i)]);
    EXPECT_EQ(line->getPosition(4), line->getPosition(0));

    // Tilted: the circle lies across the object's up axis.
    go->transform()->setEulerAngles({30, 0, 0});
    frame();
    // A point lies in the circle's plane when its offset from the centre is at right angles to the
    // up axis, which makes the dot product 0.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(glm::dot(line->getPosition(i) - Vector3(1, 0, 0), go->transform()->up()), 0.0f, 1e-4f);

    circle->m_arcCount = 0;
    // Three frames, to show that the warning does not come back every frame.
    frames(3);
    EXPECT_EQ(line->positionCount(), 5) << "no points set";
    EXPECT_EQ(logsOf(LogType::Warning).size(), 1u) << "one warning for the bad count";
}

// ---------------------------------------------------------------- ParticleSystemObject

using ParticleGroupTest = FoundationTest;

// With nothing to take a maximum of, the duration stays at the lowest float. Any elapsed time is
// above that, so the object would vanish at once if a group without systems counted as finished.
// 80 frames of 1/8 s are 10 seconds.
TEST_F(ParticleGroupTest, WithoutSystemsItNeverDestroysItself) {
    engine::GameObject* go = engine::Builder("Fx")
                                 .with<KorvaneHelper::ParticleSystemObject>(
                                     [](KorvaneHelper::ParticleSystemObject& p) { p.m_isAutoDestroy = true; })
                                 .build();
    engine::Ref<engine::GameObject> ref(go);
    auto* fx = go->getComponent<KorvaneHelper::ParticleSystemObject>();
    EXPECT_EQ(fx->getMaxDuration(), std::numeric_limits<float>::lowest());
    frames(80);
    EXPECT_TRUE(ref);
}

TEST_F(ParticleGroupTest, ItIsDestroyedAfterItsLongestSystem) {
    auto system = [](float duration, float lifetime) {
        // Captured by value, as the callback may run after the outer lambda has returned and its
        // parameters are gone.
        return engine::Builder("System").with<engine::ParticleSystem>([=](engine::ParticleSystem& ps) {
            ps.duration = duration;
            ps.startLifetime = lifetime;
            ps.loop = false;
        });
    };
    engine::GameObject* go = engine::Builder("Fx")
                                 .with<KorvaneHelper::ParticleSystemObject>(
                                     [](KorvaneHelper::ParticleSystemObject& p) { p.m_isAutoDestroy = true; })
                                 .child(system(1.0f, 0.5f))
                                 .child(system(2.0f, 1.0f))
                                 .child(engine::Builder("Hidden").active(false).with<engine::ParticleSystem>(
                                     [](engine::ParticleSystem& ps) { ps.duration = 50.0f; }))
                                 .build();
    engine::Ref<engine::GameObject> ref(go);
    auto* fx = go->getComponent<KorvaneHelper::ParticleSystemObject>();
    EXPECT_EQ(fx->systemCount(), 2u) << "active systems only";
    // A system lasts for its duration plus the lifetime of its particles: 1 + 0.5 = 1.5 and 2 + 1
    // = 3, of which the longest counts. The inactive one would have made it at least 50.
    EXPECT_EQ(fx->getMaxDuration(), 3.0f);
    frames(24);  // 3 s from the first frame, in which it started
    EXPECT_TRUE(ref);
    frames(2);
    EXPECT_FALSE(ref);
}

// The smoke has to outlive its place under the car: stop(true) takes it out of the parent and ends
// the emission, and the object itself goes about 2 seconds later.
TEST_F(ParticleGroupTest, StoppingDetachesItAndDestroysItLater) {
    engine::GameObject* car = engine::GameObject::create("Car");
    engine::GameObject* go = engine::Builder("Smoke")
                                 .with<KorvaneHelper::ParticleSystemObject>()
                                 .child(engine::Builder("System").with<engine::ParticleSystem>())
                                 .build(car->transform());
    engine::Ref<engine::GameObject> ref(go);
    auto* fx = go->getComponent<KorvaneHelper::ParticleSystemObject>();
    auto* ps = go->transform()->getChild(0)->gameObject()->getComponent<engine::ParticleSystem>();
    fx->play();
    EXPECT_TRUE(ps->isPlaying());
    fx->stop(true);
    EXPECT_EQ(go->transform()->parent(), nullptr);
    EXPECT_FALSE(ps->isPlaying());
    frames(15);  // 1.875 s of the 2
    EXPECT_TRUE(ref);
    // Two more frames make 2.125 s, past the delay.
    frames(2);
    EXPECT_FALSE(ref);
}

// ---------------------------------------------------------------- ObjectTextureRenderer

class ObjectTextureRendererTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        engine::GameObject* root = engine::GameObject::create("Preview");
        anchor = engine::GameObject::create("Anchor", root->transform());
        anchor->transform()->setPosition({0, -100, 0});
        camera = engine::GameObject::create("Camera", root->transform())->addComponent<engine::Camera>();
        // Set on the camera and not on the preview; the first test reads this 3 back through the
        // preview.
        camera->orthographicSize = 3.0f;
        preview = root->addComponent<KorvaneHelper::ObjectTextureRenderer>();
        preview->m_camera = camera;
        preview->m_objectPosition = anchor;
        // The two layers differ, so giving them back only works if each object's own layer was
        // remembered.
        car = engine::Builder("Car").layer(1).child(engine::Builder("Wheel").layer(2)).build();
        car->transform()->setPosition({5, 5, 5});
    }
    std::vector<int32_t> carLayers() const { return {car->layer(), car->transform()->getChild(0)->gameObject()->layer()}; }

    engine::GameObject* anchor = nullptr;
    engine::Camera* camera = nullptr;
    KorvaneHelper::ObjectTextureRenderer* preview = nullptr;
    engine::GameObject* car = nullptr;
};

// Without a layer argument the car moves under the anchor, at its position, but keeps its layers.
// There is then nothing to restore, so restoreObjectLayers() does not forget the car, and a null
// object is ignored and does not clear the preview.
TEST_F(ObjectTextureRendererTest, WithoutALayerTheObjectIsPlacedAndKeptRemembered) {
    EXPECT_EQ(preview->orthographicSize(), 3.0f);
    preview->setObject(car);
    EXPECT_EQ(car->transform()->parent(), anchor->transform());
    expectNear(car->transform()->position(), {0, -100, 0});
    EXPECT_EQ(carLayers(), (std::vector<int32_t>{1, 2}));
    preview->restoreObjectLayers();
    EXPECT_EQ(preview->shownObject(), car);
    preview->setObject(nullptr);
    EXPECT_EQ(preview->shownObject(), car);
}

// A layer argument applies to the whole tree, children included. Showing another object gives the
// first its layers back, and restoreObjectLayers() does the same for the last one and then forgets
// it, unlike in the test above.
TEST_F(ObjectTextureRendererTest, ALayerMovesTheTreeAndTheNextObjectGivesItBack) {
    preview->setObject(car, 8);
    EXPECT_EQ(carLayers(), (std::vector<int32_t>{8, 8}));
    engine::GameObject* other = engine::Builder("Other").layer(3).build();
    preview->setObject(other, 8);
    EXPECT_EQ(carLayers(), (std::vector<int32_t>{1, 2})) << "the object shown before has its layers back";
    EXPECT_EQ(other->layer(), 8);
    preview->restoreObjectLayers();
    EXPECT_EQ(other->layer(), 3);
    EXPECT_EQ(preview->shownObject(), nullptr);
}

TEST_F(ObjectTextureRendererTest, ADestroyedObjectIsForgottenAndTheTextureReleasedAtTheEnd) {
    preview->setObject(car, 8);
    // The car is destroyed while the preview still remembers it and its layers; giving them back
    // has to skip it without raising an exception.
    engine::destroyImmediate(car);
    preview->restoreObjectLayers();
    EXPECT_EQ(preview->shownObject(), nullptr);
    preview->setObject(engine::GameObject::create("Next"), 9);  // nothing left to give back
    EXPECT_TRUE(logsOf(LogType::Exception).empty());

    // The test keeps its own shared pointer, so the texture object outlives the preview. What ends
    // is its created state, which the last line reads.
    auto texture = std::make_shared<engine::RenderTexture>(64, 64);
    ASSERT_TRUE(texture->create());
    preview->setRenderTexture(texture);
    EXPECT_EQ(camera->targetTexture(), texture);
    preview->setCullingMask(engine::LayerMask::of({9}));
    EXPECT_EQ(camera->cullingMask.value, 1u << 9);
    preview->setCullingMask(int32_t{6});
    // A plain integer is taken as the mask itself and not as a layer number: 6 is the bits of
    // layers 1 and 2.
    EXPECT_EQ(camera->cullingMask.value, 6u);
    engine::destroyImmediate(preview->gameObject());
    EXPECT_FALSE(texture->isCreated());
}

TEST_F(ObjectTextureRendererTest, DestroyingThePreviewGivesTheLayersBack) {
    engine::GameObject* other = engine::Builder("Other").layer(3).build();
    preview->setObject(other, 8);
    // setObject() placed it under the anchor, inside the preview's own tree. Left there, it would
    // be destroyed along with the preview, and its layer could not be read.
    other->transform()->setParent(nullptr);  // shown elsewhere, outlives the preview
    engine::destroyImmediate(preview->gameObject());
    EXPECT_EQ(other->layer(), 3);
}

}  // namespace
}  // namespace foundation_tests
