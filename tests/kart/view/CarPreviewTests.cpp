// The car preview in a window, the car templates' render optimiser and the race motion blur, on
// the build's tables (car 101 is model 30101) with the race camera rig as the main camera.
#include "kart/view/Car3DRenderer.h"
#include "kart/view/GameMotionBlurController.h"
#include "kart/view/RaceCameraRig.h"

#include "kart/car/CarRenderOptimizer.h"
#include "kart/car/RacingCar.h"
#include "kart/car/RacingCarTemplates.h"

#include "game/GameMsgHelper.h"
#include "game/GamePoolHelper.h"
#include "game/GameResourceHelper.h"

#include "data/AESSettings.h"
#include "data/GameTableHelper.h"
#include "data/eLayer.h"

#include "foundation/CoroutineHelper.h"
#include "foundation/Logx.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderPipeline.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Templates.h"

#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

namespace car_preview_tests {
namespace {

using engine::GameObject;

// Drives the car preview, the car's distance hiding and the motion blur controller against a real
// main camera, frame by frame. ViewTest builds the shared world: tables, helper components,
// registered templates and the camera rig. The fixtures below it instantiate what they test by
// resource id and read its members directly. The preview and the blur both write state that
// belongs to the main camera, namely its overlay stack and its renderer's blur feature, so several
// tests destroy the owner and check what it leaves behind.
constexpr int32_t kPreviewLayer = static_cast<int32_t>(eLayer::Car3DTexture);

// Every object of the tree on `layer`.
bool wholeTreeOn(GameObject* root, int32_t layer) {
    // The true argument takes in inactive objects. The pooled car checked later is inactive, and a
    // search that found nothing would make this function return true.
    for (const engine::Transform* t : root->getComponentsInChildren<engine::Transform>(true)) {
        if (t->gameObject()->layer() != layer) return false;
    }
    return true;
}

class ViewTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
        engine::Resources::setRootFolder(KART_BUILD_DIR);
        GameTableHelper::instance()->initialize(AESSettings::instance().table);
        GameObject::create("GameMsgHelper")->addComponent<GameMsgHelper>();
        GameObject::create("GamePoolHelper")->addComponent<GamePoolHelper>();
        GameObject::create("CoroutineHelper")->addComponent<KorvaneHelper::CoroutineHelper>();
        registerRacingCarTemplates();
        registerViewTemplates();
        // The rig is built here so that a main camera exists before a preview's initialize puts
        // its own camera on that camera's stack.
        main = buildRaceCameraRig()->getComponent<engine::Camera>();
    }
    engine::Camera* main = nullptr;
};

class CarPreviewTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        GameObject* go = engine::instantiate(GameResourceHelper::getResourcePath(20008));
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests use
        // preview without checking it again.
        ASSERT_NE(go, nullptr);
        preview = go->getComponent<Car3DRenderer>();
        ASSERT_NE(preview, nullptr);
        preview->initialize();
    }
    RacingCar* shown() const { return preview->m_car.get(); }
    // The fade works by moving the far clip plane, so this one number shows how far a fade has
    // come.
    float far() const { return preview->m_camera->farClipPlane; }
    Car3DRenderer* preview = nullptr;
};

TEST_F(CarPreviewTest, TheCarStandsInTheHolderOnThePreviewLayerWithItsOptimiserOff) {
    EXPECT_TRUE(main->stackContains(preview->m_camera.get()));
    EXPECT_EQ(main->cameraStack().back(), preview->m_camera.get());
    // The two masks split the layers: the main camera leaves the preview layer out and the preview
    // camera takes nothing else, so the car is drawn by one camera and not by both.
    EXPECT_FALSE(main->cullingMask.contains(kPreviewLayer));
    EXPECT_EQ(preview->m_camera->cullingMask, engine::LayerMask::of({kPreviewLayer}));
    preview->loadCar(101, false);
    RacingCar* car = shown();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->transform()->parent(), preview->m_carPosition->transform());
    EXPECT_EQ(car->transform()->localPosition(), engine::Vector3(0.0f));
    EXPECT_TRUE(wholeTreeOn(car->gameObject(), kPreviewLayer));
    EXPECT_FALSE(preview->m_carOldLayers.empty());
    EXPECT_FALSE(car->getComponent<CarRenderOptimizer>()->enabled());
    EXPECT_GT(car->gameObject()->getComponentsInChildren<engine::MeshRenderer>().size(), 8u);
}

TEST_F(CarPreviewTest, ASecondCarGivesTheFirstItsLayersBackBeforeItReturnsToItsPool) {
    preview->loadCar(101, false);
    // A Ref turns false once its object is destroyed, so the assertion after the second load tells
    // a pooled car from a destroyed one.
    engine::Ref<RacingCar> first = shown();
    preview->loadCar(102, false);
    ASSERT_TRUE(first);
    EXPECT_NE(shown(), first.get());
    EXPECT_FALSE(first->gameObject()->activeSelf());  // back in its pool
    EXPECT_FALSE(wholeTreeOn(first->gameObject(), kPreviewLayer));
    EXPECT_EQ(first->kart()->rotator->gameObject()->layer(), kKartBodyLayer);
    // The preview had switched the optimiser off; the pool's next user needs it on again.
    EXPECT_TRUE(first->getComponent<CarRenderOptimizer>()->enabled());
    EXPECT_TRUE(wholeTreeOn(shown()->gameObject(), kPreviewLayer));
}

TEST_F(CarPreviewTest, AFailedLoadLeavesNoCarAndNoRecordedLayers) {
    preview->loadCar(101, false);
    // A failed load still lets go of the car shown before it: car 101 is not kept as a fallback,
    // and its recorded layers go with it.
    preview->loadCar(999999, true);
    EXPECT_EQ(shown(), nullptr);
    EXPECT_TRUE(preview->m_carOldLayers.empty());
    EXPECT_TRUE(logged(engine::LogType::Error, "loadRacingCar: no car row 999999"));
}

TEST_F(CarPreviewTest, FadesMoveTheFarPlaneInAndOutJustBeyondTheNearPlane) {
    preview->loadCar(101, true);
    EXPECT_LT(far(), 1.0f);  // the fade's first step, from 0
    // The fade runs from 0 to 20 and 0.5 s is enough to finish it; the next test relies on it
    // still being under way after 0.2 s.
    frames(5, 0.1f);
    EXPECT_FLOAT_EQ(far(), 20.0f);
    preview->fadeOut();
    frames(3, 0.1f);
    // The fade stops 0.1 short of the near plane because a projection whose near and far planes
    // coincide divides by zero.
    EXPECT_FLOAT_EQ(far(), preview->m_camera->nearClipPlane + 0.1f);
}

TEST_F(CarPreviewTest, AFadeOnAnInactiveRendererStopsTheRunningOneAndStartsNone) {
    preview->loadCar(101, true);
    frames(2, 0.1f);
    const float reached = far();
    ASSERT_GT(reached, 0.0f);
    ASSERT_LT(reached, 20.0f);
    preview->gameObject()->setActive(false);
    // This call comes while the object is inactive. Had its fade started later, or the old one
    // lived on, the ten frames below would have moved the far plane off the value reached.
    preview->setFadeInOut(0.0f, 5.0f, 0.2f);
    preview->gameObject()->setActive(true);
    frames(10, 0.1f);
    EXPECT_FLOAT_EQ(far(), reached);
    // Switched on through the renderer, it fades in again.
    preview->setActive(false);
    // Activating the game object above started no fade; the renderer's own setActive does, and it
    // runs to 20 again.
    preview->setActive(true);
    frames(10, 0.1f);
    EXPECT_FLOAT_EQ(far(), 20.0f);
}

TEST_F(CarPreviewTest, DestroyedWithoutDisposeItLeavesTheStackAndGivesItsCarBack) {
    preview->loadCar(101, false);
    engine::Ref<RacingCar> car = shown();
    // The pointer is taken now because preview cannot be read once its object is destroyed.
    engine::Camera* camera = preview->m_camera.get();
    engine::destroy(preview->gameObject());
    frame();
    EXPECT_FALSE(main->stackContains(camera));
    // The car hangs below the preview's holder, and destroying a parent takes its children along.
    // It survives only if it was moved out to its pool first.
    ASSERT_TRUE(car) << "the car went with the window";
    EXPECT_FALSE(car->gameObject()->activeSelf());
    EXPECT_EQ(car->kart()->rotator->gameObject()->layer(), kKartBodyLayer);
}

TEST_F(CarPreviewTest, DisposeLeavesTheStackGivesTheCarBackAndDestroysTheRenderer) {
    preview->loadCar(101, false);
    engine::Ref<RacingCar> car = shown();
    engine::Ref<Car3DRenderer> self = preview;
    engine::Camera* camera = preview->m_camera.get();
    preview->Dispose();
    // No frame has passed yet, so Dispose must leave the stack within the call; the object itself
    // gets a frame to be destroyed.
    EXPECT_FALSE(main->stackContains(camera));
    frame();
    EXPECT_FALSE(self);
    ASSERT_TRUE(car);
    EXPECT_FALSE(car->gameObject()->activeSelf());
}

TEST_F(CarPreviewTest, TheLeagueWindowsTemplateHasItsOwnViewport) {
    GameObject* go = engine::instantiate(GameResourceHelper::getResourcePath(20011));
    ASSERT_NE(go, nullptr);
    auto* other = go->getComponent<Car3DRenderer>();
    ASSERT_NE(other, nullptr);
    // This renderer is never initialised, so its viewport and overlay type must come from the
    // template.
    EXPECT_NE(other->m_camera->rect.x, preview->m_camera->rect.x);
    EXPECT_EQ(other->m_camera->renderType, engine::CameraRenderType::Overlay);
}

// The car is instantiated directly, without a preview that would switch its optimiser off.
class OptimizerTest : public ViewTest {};

TEST_F(OptimizerTest, FarFromTheMainCameraTheCarsRenderersHideAndComeBack) {
    GameObject* go = engine::instantiate(GameResourceHelper::getResourcePath(30101));
    ASSERT_NE(go, nullptr);
    RacingCar* car = go->getComponent<RacingCar>();
    ASSERT_NE(car, nullptr);
    auto* optimizer = car->getComponent<CarRenderOptimizer>();
    ASSERT_NE(optimizer, nullptr);
    const auto renderers = car->gameObject()->getComponentsInChildren<engine::MeshRenderer>();
    ASSERT_FALSE(renderers.empty());
    // One renderer is off by its own code (a brake light): it stays off throughout.
    renderers.front()->setEnabled(false);
    // The optimiser reacts to distance during a frame, so each change of place is followed by one
    // before the checks.
    car->transform()->setPosition({0.0f, 0.0f, 500.0f});
    frame();
    EXPECT_TRUE(optimizer->isHidden());
    for (auto* r : renderers) EXPECT_FALSE(r->enabled());
    car->transform()->setPosition({0.0f, 0.0f, 20.0f});
    frame();
    EXPECT_FALSE(optimizer->isHidden());
    // Showing the car must restore just what hiding switched off; enabling the whole list would
    // turn this renderer on as well.
    EXPECT_FALSE(renderers.front()->enabled());
    for (size_t i = 1; i < renderers.size(); ++i) EXPECT_TRUE(renderers[i]->enabled());
    // Switched off while far, it shows what it hid.
    car->transform()->setPosition({0.0f, 0.0f, 500.0f});
    frame();
    optimizer->setEnabled(false);
    EXPECT_TRUE(renderers.back()->enabled());
    // The car is still 500 away, so this frame checks that a disabled optimiser does not hide it
    // again.
    frame();
    EXPECT_TRUE(renderers.back()->enabled());
}

class MotionBlurTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        GameObject* go = engine::instantiate(GameResourceHelper::getResourcePath(20006));
        ASSERT_NE(go, nullptr);
        blur = go->getComponent<GameMotionBlurController>();
        ASSERT_NE(blur, nullptr);
        // The feature belongs to the main camera's renderer, so values the controller writes can
        // outlast the controller.
        feature = main->renderer().feature<engine::MotionBlurFeature>();
        ASSERT_NE(feature, nullptr);
    }
    GameMotionBlurController* blur = nullptr;
    engine::MotionBlurFeature* feature = nullptr;
};

TEST_F(MotionBlurTest, InitialiseSetsTheFeatureAndABoostFadesTheSpeedScaleInAndOut) {
    EXPECT_EQ(main->renderData.rendererIndex, 1);
    // A radius of 3 is planted so that the 0.7 below can only come from initialize.
    feature->blurRadius = 3.0f;
    blur->initialize();
    EXPECT_TRUE(feature->speedScaling);
    EXPECT_TRUE(feature->depthAware);
    EXPECT_FLOAT_EQ(feature->blurRadius, 0.7f);
    EXPECT_EQ(feature->iterations, 1);
    EXPECT_FLOAT_EQ(feature->speedScale, 0.0f);
    EXPECT_FLOAT_EQ(feature->depthShift, 1.0f);
    // This frame makes the delta time 0.1 s, which the fade's first step, taken inside setActive,
    // then uses.
    frame(0.1f);
    blur->setActive(true);
    // The call and four frames make five steps of 0.08 each, which is the full 0.4.
    frames(4, 0.1f);
    EXPECT_NEAR(feature->speedScale, 0.4f, 1e-5f);
    blur->setActive(false);
    frames(6, 0.1f);
    EXPECT_FLOAT_EQ(feature->speedScale, 0.0f);
}

TEST_F(MotionBlurTest, QuickOnAndOffStartsEachFadeFromTheValueReached) {
    blur->initialize();
    frame(0.1f);
    blur->setActive(true);  // first step in the call: 0.08
    frame(0.1f);            // 0.16
    const float reached = feature->speedScale;
    EXPECT_NEAR(reached, 0.16f, 1e-5f);
    blur->setActive(false);
    // The way back also takes 0.5 s, so its first 0.1 s step removes a fifth: 0.16 becomes 0.128.
    EXPECT_NEAR(feature->speedScale, reached * 0.8f, 1e-5f);
    blur->setActive(true);
    frames(10, 0.1f);
    EXPECT_NEAR(feature->speedScale, 0.4f, 1e-5f);
}

TEST_F(MotionBlurTest, DestroyedMidFadeItStopsTheFadeAndPutsTheSharedSettingsBack) {
    blur->initialize();
    frame(0.1f);
    blur->setActive(true);
    frame(0.1f);
    const float reached = feature->speedScale;
    engine::destroyImmediate(blur->gameObject());
    EXPECT_FALSE(feature->speedScaling);
    EXPECT_FALSE(feature->depthAware);
    EXPECT_FLOAT_EQ(feature->blurRadius, 0.7f);
    frames(10, 0.1f);
    // The speed scale is not among the settings put back: it stays at about 0.16, where a
    // surviving fade would have carried it to 0.4.
    EXPECT_FLOAT_EQ(feature->speedScale, reached) << "nothing writes the shared feature after the controller";
}

TEST_F(MotionBlurTest, WithoutAMotionBlurFeatureEveryOperationDoesNothing) {
    // The main camera goes before initialize, so the controller finds no feature to bind. The
    // fixture's own pointer is still read below to show that nothing was written.
    engine::destroyImmediate(main->gameObject());
    blur->initialize();
    EXPECT_EQ(blur->feature, nullptr);
    blur->setActive(true);
    frames(10, 0.1f);
    blur->setActive(false);
    EXPECT_FALSE(blur->m_coUpdate.isRunning());
    EXPECT_FLOAT_EQ(feature->speedScale, 0.0f);
    EXPECT_FALSE(feature->speedScaling);
    engine::destroyImmediate(blur->gameObject());
    EXPECT_FLOAT_EQ(feature->blurRadius, 0.7f);
}

}  // namespace
}  // namespace car_preview_tests
