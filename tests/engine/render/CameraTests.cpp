// Camera conversions and their round trips, degenerate cameras, Camera::main and the render
// pipeline's features.
#include "engine/render/Camera.h"

#include "tests/support/EngineTest.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace render_tests {

using engine::Camera;
using engine::Vector3;

// Supplies cameras on game objects of their own. Each test sets the public fields it needs and
// then checks the conversions against fixed numbers, against their own inverses, or for finite
// results.
class CameraTest : public testing_support::EngineTest {
protected:
    // With the defaults the camera sits at the origin and looks along +Z. The angles are in
    // degrees. Each call adds another camera to the scene, and earlier ones stay there.
    Camera* makeCamera(const Vector3& position = Vector3(0.0f), const Vector3& euler = Vector3(0.0f)) {
        auto* go = engine::GameObject::create("Cam");
        go->transform()->setPosition(position);
        go->transform()->setEulerAngles(euler);
        return go->addComponent<Camera>();
    }
};

// The tolerance is absolute and applies to each component by itself, so callers choose it to suit
// the unit: small for viewport fractions, larger for pixels.
void expectNear(const Vector3& a, const Vector3& b, float tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST_F(CameraTest, ConversionsPinTheLeftHandedAxesAndTheScreenOrigin) {
    Camera* cam = makeCamera();
    cam->fieldOfView = 90.0f;  // tan(45°) = 1: a point at z has the half-height z
    // At z = 10 the half-height is 10 and the half-width is 10 × 16/9 ≈ 17.8, so y = 10 maps to
    // 0.5 + 0.5 × 10/10 = 1. The viewport's z stays the distance along the view axis and is not
    // scaled to 0..1.
    const struct {
        Vector3 world;
        Vector3 viewport;
    } cases[] = {
        {{0, 0, 10}, {0.5f, 0.5f, 10}},                 // straight ahead along +Z
        {{0, 10, 10}, {0.5f, 1.0f, 10}},                // top edge
        {{10.0f * 16 / 9, 0, 10}, {1.0f, 0.5f, 10}},    // right edge, 16:9 screen
        {{-10.0f * 16 / 9, -10, 10}, {0.0f, 0.0f, 10}}, // bottom left corner
    };
    for (const auto& c : cases) expectNear(cam->worldToViewportPoint(c.world), c.viewport, 1e-4f, "viewport");
    // Screen: pixels from the bottom left of 1280×720.
    expectNear(cam->worldToScreenPoint({0, 10, 10}), {640, 720, 10}, 1e-2f, "top centre in pixels");
    // Behind the camera: z is negative.
    EXPECT_LT(cam->worldToViewportPoint({0, 0, -5}).z, 0.0f);
    // The projection puts a point ahead inside GL's clip volume, one behind outside it.
    const engine::Vector4 ahead = cam->projectionMatrix() * cam->worldToCameraMatrix() * engine::Vector4(0, 0, 10, 1);
    // Clip coordinates are divided by w, so w must be positive for a point ahead. After the
    // division, |z| < 1 means the point lies between the near and far planes.
    EXPECT_GT(ahead.w, 0.0f);
    EXPECT_LT(std::fabs(ahead.z / ahead.w), 1.0f);
}

// Converts there and back, so a mistake in one direction shows unless the inverse makes the same
// one; the fixed numbers in the test above cover that case.
TEST_F(CameraTest, RoundTripsHoldForPerspectiveOrthographicAndATarget) {
    struct Case {
        const char* name;
        bool ortho;
        // A width of 0 means no target texture, so the camera takes its aspect from the screen.
        int targetW, targetH;
        Vector3 position, euler;
    };
    const Case cases[] = {
        {"perspective", false, 0, 0, {1, 2, -3}, {10, 30, 0}},
        {"orthographic", true, 0, 0, {0, 5, 0}, {90, 0, 0}},
        {"square target", false, 256, 256, {0, 0, -10}, {0, 0, 0}},
        {"tall target", true, 100, 400, {3, 0, 0}, {0, -90, 0}},
    };
    for (const Case& c : cases) {
        Camera* cam = makeCamera(c.position, c.euler);
        cam->orthographic = c.ortho;
        if (c.targetW > 0) {
            cam->setTargetTexture(std::make_shared<engine::RenderTexture>(c.targetW, c.targetH));
            // The target's size replaces the screen's: 256 × 256 gives 1, and 100 × 400 gives
            // 0.25.
            EXPECT_FLOAT_EQ(cam->aspect(), float(c.targetW) / float(c.targetH)) << c.name;
        }
        // x and y are viewport fractions and z is the distance from the camera, here from 1 to 50.
        for (const Vector3 v : {Vector3(0.25f, 0.75f, 5.0f), Vector3(0.5f, 0.5f, 1.0f), Vector3(0.9f, 0.1f, 50.0f)}) {
            const Vector3 world = cam->viewportToWorldPoint(v);
            expectNear(cam->worldToViewportPoint(world), v, 1e-3f, c.name);
            const Vector3 screen = cam->viewportToScreenPoint(v);
            // These are pixels, not fractions, so the same float error comes out hundreds of times
            // larger and needs the wider tolerance.
            expectNear(cam->worldToScreenPoint(cam->screenToWorldPoint(screen)), screen, 2e-2f, c.name);
            // A ray through the point passes through the world point.
            const engine::Ray ray = cam->viewportPointToRay(v);
            const Vector3 toPoint = world - ray.origin;
            // For a unit direction, the length of the cross product is the distance of the point
            // from the ray's line. The limit grows with the distance to the point, and the
            // constant part keeps it above zero for a point right at the origin of the ray.
            EXPECT_NEAR(glm::length(glm::cross(toPoint, ray.direction)), 0.0f, 1e-2f * glm::length(toPoint) + 1e-3f) << c.name;
        }
    }
}

// A camera with unusable values must refuse to draw, yet conversions called on it still have to
// return numbers. The values themselves may not be corrected, since game code can animate through
// them.
TEST_F(CameraTest, DegenerateCamerasDrawNothingAndKeepFiniteMatricesAndTheirValues) {
    struct Case {
        const char* name;
        float fov, size, nearPlane, farPlane;
        bool ortho;
        int screenW, screenH;
    };
    // Each row spoils one thing and keeps the rest usable, so a failure points at the check for
    // that one thing.
    const Case cases[] = {
        {"far at near (fade in from 0)", 60, 5, 0.3f, 0.3f, false, 1280, 720},
        {"far before near", 60, 5, 0.3f, 0.0f, false, 1280, 720},
        {"zero field of view", 0, 5, 0.3f, 100, false, 1280, 720},
        {"negative field of view", -10, 5, 0.3f, 100, false, 1280, 720},
        {"zero orthographic size", 60, 0, 0.3f, 100, true, 1280, 720},
        {"zero-size screen", 60, 5, 0.3f, 100, false, 0, 0},
    };
    for (const Case& c : cases) {
        // The screen size is global, so each case sets its own.
        engine::Screen::setSize(c.screenW, c.screenH);
        Camera* cam = makeCamera();
        cam->fieldOfView = c.fov;
        cam->orthographicSize = c.size;
        cam->nearClipPlane = c.nearPlane;
        cam->farClipPlane = c.farPlane;
        cam->orthographic = c.ortho;
        EXPECT_FALSE(cam->canDraw()) << c.name;
        // Equal planes, a zero angle, a zero size and a zero-height screen would each put a zero
        // under a division. One infinite or NaN entry would spread through the product, so all 16
        // entries are checked.
        const engine::Matrix4 m = cam->projectionMatrix() * cam->worldToCameraMatrix();
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(m[i][j])) << c.name;
        const Vector3 v = cam->worldToViewportPoint({1, 2, 3});
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << c.name;
        // Exact comparison: a clamp applied while building the matrix must not be written back. A
        // fade that starts with far equal to near would otherwise continue from a different value.
        EXPECT_EQ(cam->fieldOfView, c.fov) << c.name;
        EXPECT_EQ(cam->farClipPlane, c.farPlane) << c.name;
        EXPECT_EQ(cam->orthographicSize, c.size) << c.name;
    }
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    // Untagged and made first, so picking simply the oldest camera would fail the check below.
    Camera* other = makeCamera();
    Camera* first = makeCamera();
    Camera* second = makeCamera();
    first->gameObject()->setTag("MainCamera");
    second->gameObject()->setTag("MainCamera");
    EXPECT_EQ(Camera::main(), first);
    // The two ways to drop out are tried in turn: switching off the component here, and
    // deactivating its whole object below. The tags stay on both.
    first->setEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    second->gameObject()->setActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    (void)other;
}

TEST_F(CameraTest, TheMotionBlurFeatureIsDataOnTheCamerasRendererAndResets) {
    Camera* cam = makeCamera();
    auto* blur = cam->renderer().feature<engine::MotionBlurFeature>();
    ASSERT_NE(blur, nullptr);
    // Looking up by type and by name has to give the same object, not two copies with settings of
    // their own.
    EXPECT_EQ(cam->renderer().feature("MotionBlur"), blur);
    blur->speedScale = 0.4f;
    blur->depthAware = true;
    // The value set through the camera is visible in renderer 0, so the camera uses the shared
    // renderer and the setting affects other cameras on it as well.
    EXPECT_EQ(engine::RenderPipeline::renderer(0).feature<engine::MotionBlurFeature>()->speedScale, 0.4f);
    engine::Runtime::instance().reset();
    // The feature is fetched again after the reset; neither cam nor blur is used past that point.
    EXPECT_EQ(engine::RenderPipeline::renderer().feature<engine::MotionBlurFeature>()->speedScale, 0.0f);
}

}  // namespace render_tests
