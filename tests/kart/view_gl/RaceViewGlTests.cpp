// The race as drawn by the OpenGL driver under a virtual display: kart 1's body around the point
// of the view where the camera says it is, and the car preview drawn over the main view by its
// own camera only.
#include "tests/ui/kit_gl/ScreenshotCompare.h"

#include "kart/view/Car3DRenderer.h"
#include "kart/view/GameKartCamera.h"
#include "kart/view/PresentationRandom.h"
#include "kart/view/RaceCameraRig.h"

#include "race/sim/KartRace.h"

#include "kart/car/RacingCar.h"
#include "kart/car/RacingCarTemplates.h"
#include "kart/physics/Kart.h"
#include "kart/physics/KartBody.h"

#include "game/GameMsgHelper.h"
#include "game/GamePoolHelper.h"
#include "game/GameResourceHelper.h"

#include "data/AESSettings.h"
#include "data/GameSettings.h"
#include "data/GameTableHelper.h"

#include "foundation/CoroutineHelper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/Templates.h"

namespace race_view_gl_tests {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

// Compares what the driver has drawn with what the cameras claim to show, by counting pixels of a
// known colour in screenshots. The first test projects a point of kart 1 through the race camera
// and looks for its purple there, then turns the camera away and expects it gone. The second puts
// the main camera where the preview camera stands, so that only layers and the camera stack decide
// whether the yellow car appears. Each scene needs a step after a change and before its next
// capture.
class RaceViewGlTest : public kit_screenshots::GlScreenshotTest {
protected:
    void SetUp() override {
        GlScreenshotTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so this
        // one has to check for it and stop by itself.
        if (IsSkipped() || HasFatalFailure()) return;
        GameSettings::resetInstance();
    }
    void TearDown() override {
        GlScreenshotTest::TearDown();
        GameSettings::resetInstance();
    }

    // Pixels of the shot within `radius` of a viewport point that pass `test`.
    static int countNear(const engine::Texture& shot, float vx, float vy, int radius, bool (*test)(const Color&)) {
        // Viewport coordinates run from 0 to 1 across the image: 0.5 on a shot 800 wide gives
        // column 400.
        const int cx = static_cast<int>(vx * static_cast<float>(shot.width()));
        const int cy = static_cast<int>(vy * static_cast<float>(shot.height()));
        int n = 0;
        for (int y = cy - radius; y <= cy + radius; ++y) {
            for (int x = cx - radius; x <= cx + radius; ++x) {
                // The square may reach past the edge of the shot, so the bounds are tested before
                // the pixel is read; pixels outside simply do not count.
                if (x >= 0 && y >= 0 && x < shot.width() && y < shot.height() && test(shot.getPixel(x, y))) ++n;
            }
        }
        return n;
    }
    static int countAll(const engine::Texture& shot, bool (*test)(const Color&)) {
        int n = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) n += test(shot.getPixel(x, y)) ? 1 : 0;
        }
        return n;
    }
};

// Kart 1's purple, lit or in shade.
bool purple(const Color& c) { return c.r > c.g + 0.12f && c.b > c.g + 0.2f; }
// The preview car's yellow (car 101, model 30101).
bool yellow(const Color& c) { return c.r > 0.4f && c.g > 0.3f && c.b < 0.5f * c.g && c.r > c.b + 0.3f; }

TEST_F(RaceViewGlTest, KartOnesBodyIsWhereTheCameraSaysItIs) {
    KartRace race;
    std::string error;
    ASSERT_TRUE(race.build({.track = "oval", .karts = 4, .seed = 7}, error)) << error;
    // The body is built for each kart with a colour chosen by index, so index 0 carries the purple
    // that the test looks for.
    for (size_t k = 0; k < race.karts().size(); ++k) {
        DrovaneKartPhysics::KartBody::build(race.karts()[k]->gameObject(),
                                            DrovaneKartPhysics::KartBody::colorOfKart(static_cast<int32_t>(k)));
    }
    DrovaneKartPhysics::Kart* first = race.karts().front();
    PresentationRandom::seed(7);
    auto* camera = buildRaceCameraRig()->getComponent<GameKartCamera>();
    camera->Initialize(first);
    camera->setCountDownData();
    camera->beginRacing();
    // At 50 steps a second this is 3 s, well past the one-second blend from the countdown set to
    // the racing set.
    for (int i = 0; i < 150; ++i) race.step();
    // The point is half a unit above the rotator's origin in the kart's own space, so it follows
    // the kart's turning and tilt.
    const Vector3 body = first->rotator->transformPoint(Vector3(0.0f, 0.5f, 0.0f));
    const Vector3 at = camera->cam->worldToViewportPoint(body);
    // A point behind the camera can still project to x and y values that look valid; a positive
    // depth rules that out.
    ASSERT_GT(at.z, 0.0f);
    auto shot = engine::ScreenCapture::captureScreenshotAsTexture();
    ASSERT_NE(shot, nullptr);
    // The square is 25 pixels on a side, 625 in all, and more than 40 of them must be purple.
    EXPECT_GT(countNear(*shot, at.x, at.y, 12, purple), 40) << "kart 1's colour around its viewport point";
    // Turned round, the camera sees no kart 1.
    camera->isPause(true);
    // The pause above keeps the follow step from undoing this half turn during the next race step.
    camera->transform()->setRotation(camera->transform()->rotation() * engine::eulerToQuaternion({0.0f, 180.0f, 0.0f}));
    race.step();
    shot = engine::ScreenCapture::captureScreenshotAsTexture();
    ASSERT_NE(shot, nullptr);
    // A few stray pixels are tolerated, since other parts of the picture may pass the loose colour
    // test.
    EXPECT_LT(countAll(*shot, purple), 5);
}

TEST_F(RaceViewGlTest, ThePreviewCarIsDrawnOverTheMainViewByItsOwnCameraOnly) {
    GameTableHelper::instance()->initialize(AESSettings::instance().table);
    GameObject::create("GameMsgHelper")->addComponent<GameMsgHelper>();
    GameObject::create("GamePoolHelper")->addComponent<GamePoolHelper>();
    GameObject::create("CoroutineHelper")->addComponent<KorvaneHelper::CoroutineHelper>();
    registerRacingCarTemplates();
    // Both template sets must be registered before the preview and its car are instantiated by
    // resource id.
    registerViewTemplates();
    engine::Camera* main = buildRaceCameraRig()->getComponent<engine::Camera>();
    GameObject* sun = GameObject::create("Sun");
    sun->transform()->setEulerAngles({40.0f, 20.0f, 0.0f});
    // The yellow test asks for a red value above 0.4, so the car has to be lit well enough to
    // reach it.
    sun->addComponent<engine::Light>();
    auto* preview = engine::instantiate(GameResourceHelper::getResourcePath(20008))->getComponent<Car3DRenderer>();
    ASSERT_NE(preview, nullptr);
    preview->initialize();
    preview->loadCar(101, false);
    ASSERT_NE(preview->m_car.get(), nullptr);
    // The main camera stands where the preview camera stands: it would see the car, but for
    // the car's layer.
    main->transform()->setPositionAndRotation(preview->m_camera->transform()->position(), preview->m_camera->transform()->rotation());
    engine::Runtime::instance().step(engine::Time::fixedDeltaTime());
    auto shot = engine::ScreenCapture::captureScreenshotAsTexture();
    ASSERT_NE(shot, nullptr);
    const engine::Rect r = preview->m_camera->rect;
    // The preview camera's rect is given in viewport fractions, so this is the centre of its
    // window. The square there holds 41 by 41 pixels, 1681 in all.
    EXPECT_GT(countNear(*shot, r.x + 0.5f * r.width, r.y + 0.5f * r.height, 20, yellow), 100);
    // Out of the stack, nothing draws the car.
    main->removeOverlay(preview->m_camera.get());
    engine::Runtime::instance().step(engine::Time::fixedDeltaTime());
    shot = engine::ScreenCapture::captureScreenshotAsTexture();
    ASSERT_NE(shot, nullptr);
    // The main camera still stands where the car would fill its view, so a count of exactly zero
    // shows that its mask keeps the car out.
    EXPECT_EQ(countAll(*shot, yellow), 0);
}

}  // namespace
}  // namespace race_view_gl_tests
