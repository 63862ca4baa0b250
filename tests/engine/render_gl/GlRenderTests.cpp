// The OpenGL driver on a real context (under xvfb-run on Mesa's software rasteriser), read
// back through the capture. Without a context the tests fail when CI is set, else skip.
#include "engine/render/Camera.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/GlRenderDriver.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

#include "tests/support/EngineTest.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/scene/Resources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <cstdlib>
#include <numbers>

namespace render_gl_tests {

using namespace engine;

// Each test builds a small scene from game objects, runs a frame through the OpenGL driver and
// compares pixels, read back in memory or from a PNG, with colours worked out beforehand. SetUp
// opens a hidden dependency for them all, a 320×240 window, and hands its driver to the
// RenderSystem before a scene is built. The helpers camera and meshObject place the usual objects,
// and shot draws a frame and returns its picture. Scene set-up has to come before shot or frame,
// because the picture shows the state at that moment. Pixel rows count upward from the bottom, as
// the world and canvas coordinates do.
class GlRenderTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Resources::setRootFolder(KART_BUILD_DIR);
        std::string why;
        // The pointer is null when no context could be made, and the reason is then left in why
        // for the messages below.
        auto gl = GlRenderDriver::open({.width = 320, .height = 240, .title = "gl test"}, &why);
        // A virtual display that has only just started may not take connections yet.
        for (int attempt = 0; !gl && attempt < 3 && std::getenv("DISPLAY"); ++attempt) {
            // Up to three further tries half a second apart, so a missing display costs at most
            // 1.5 seconds of sleep. Without DISPLAY set the loop is not entered.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            gl = GlRenderDriver::open({.width = 320, .height = 240, .title = "gl test"}, &why);
        }
        // Both macros return from SetUp, so a null driver does not reach setDriver, and the test
        // body is not run.
        if (!gl) {
            if (std::getenv("CI")) {
                FAIL() << "no OpenGL context under CI: " << why;
            } else {
                GTEST_SKIP() << "no OpenGL context: " << why;
            }
        }
        // The raw pointer has to be taken before the move, which leaves gl empty. From then on the
        // RenderSystem owns the driver and this is a plain observer, used by the tests that resize
        // the window.
        driver = gl.get();
        RenderSystem::instance().setDriver(std::move(gl));
    }
    // The camera stands at z -3 and looks along +z, so an object at the origin is 3 units away and
    // a larger z is farther off. A second camera made here shares that viewpoint.
    Camera* camera(const Color& background, float depth = 0) {
        auto* go = GameObject::create("Cam");
        go->transform()->setPosition({0, 0, -3});
        auto* c = go->addComponent<Camera>();
        c->backgroundColor = background;
        c->depth = depth;
        return c;
    }
    MeshRenderer* meshObject(std::shared_ptr<Mesh> mesh, const char* shader, const Color& color, int32_t layer = 0) {
        auto* go = GameObject::create("Mesh");
        go->setLayer(layer);
        auto* r = go->addComponent<MeshRenderer>();
        r->mesh = std::move(mesh);
        // Each object gets a material of its own, so setting one colour does not tint the others.
        auto mat = std::make_shared<Material>(Shader::find(shader));
        mat->setColor("_BaseColor", color);
        r->setSharedMaterial(mat);
        return r;
    }
    std::shared_ptr<Texture> shot() {
        frame();
        auto t = ScreenCapture::captureScreenshotAsTexture();
        // An ASSERT cannot be used in a function that returns a value, so a null picture is
        // reported here and still returned. Callers assert on it themselves before reading pixels.
        EXPECT_NE(t, nullptr);
        return t;
    }
    static bool bytesEqual(const Color& c, int r, int g, int b) {
        // Rounding to the nearest byte absorbs float error: 0.6f × 255 may land a hair beside 153,
        // and truncation could then give 152. Alpha is not compared.
        return std::lround(c.r * 255) == r && std::lround(c.g * 255) == g && std::lround(c.b * 255) == b;
    }
    GlRenderDriver* driver = nullptr;
};

TEST_F(GlRenderTest, AnUnlitColourIsDrawnExactlyOverTheClearColour) {
    camera(Color(0, 0, 1, 1));
    MeshRenderer* quad = meshObject(Mesh::quad(), "Unlit", Color(0.2f, 0.4f, 0.6f, 1));
    quad->transform()->setLocalScale({1, 1, 1});
    auto t = shot();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 320);
    // The centre of the 320×240 picture. The colour (0.2, 0.4, 0.6) times 255 is (51, 102, 153),
    // and an exact match shows that no lighting or colour conversion has altered it.
    EXPECT_TRUE(bytesEqual(t->getPixel(160, 120), 51, 102, 153));
    EXPECT_TRUE(bytesEqual(t->getPixel(2, 2), 0, 0, 255)) << "the clear colour around it";
}

TEST_F(GlRenderTest, ALitFaceTowardTheLightIsBrighterThanASideFace) {
    Camera* cam = camera(Color::black());
    MeshRenderer* cube = meshObject(Mesh::cube(), "Lit", Color::white());
    // The turn brings the +x side into view next to the front face, so both can be sampled in one
    // picture.
    cube->transform()->setEulerAngles({0, 30, 0});
    auto* sun = GameObject::create("Sun")->addComponent<Light>();
    // The light travels against the front face's normal.
    const Vector3 frontNormal = cube->transform()->transformDirection({0, 0, -1});
    // The look rotation points the light's forward axis along -frontNormal, so the front face is
    // lit head-on. The side's normal is at right angles to that, so its direct light is zero and
    // the ambient part remains.
    sun->transform()->setRotation(glm::quatLookAtLH(-frontNormal, Vector3(0, 1, 0)));
    auto t = shot();
    ASSERT_NE(t, nullptr);
    // Face centres lie half a unit from the cube's middle. They go through the cube's transform
    // and then the camera, so the sampled pixels follow if the angle or the window size changes.
    const Vector3 front = cam->worldToScreenPoint(cube->transform()->transformPoint({0, 0, -0.5f}));
    const Vector3 side = cam->worldToScreenPoint(cube->transform()->transformPoint({0.5f, 0, 0}));
    const Color f = t->getPixel(int(front.x), int(front.y));
    const Color s = t->getPixel(int(side.x), int(side.y));
    EXPECT_GT(f.r, 0.9f);
    EXPECT_NEAR(s.r, 0.2f, 0.02f) << "ambient only";
}

TEST_F(GlRenderTest, AnOverlayDrawsOverItsBaseWithoutClearingItsColour) {
    Camera* base = camera(Color(0, 0, 1, 1));
    // Layer 16 is taken out of the base's mask and is the one layer in the overlay's, so each quad
    // is drawn by one camera.
    base->cullingMask.value &= ~(1u << 16);
    // White is a colour found nowhere else in the scene: if the overlay cleared to it, the blue
    // corner and the red surround checked below would be lost.
    Camera* hud = camera(Color(1, 1, 1, 1));
    hud->renderType = CameraRenderType::Overlay;
    hud->cullingMask = LayerMask::of({16});
    base->addOverlayLast(hud);
    MeshRenderer* back = meshObject(Mesh::quad(), "Unlit", Color(1, 0, 0, 1));
    back->transform()->setPosition({0, 0, 2});
    back->transform()->setLocalScale({3, 3, 1});
    MeshRenderer* front = meshObject(Mesh::quad(), "Unlit", Color(0, 1, 0, 1), 16);
    front->transform()->setPosition({0, 0, 5});  // behind the base's quad, drawn over it all the same
    // Half size over distance is 0.25 / 8, about 0.03, against 1.5 / 5 = 0.3 for the red quad. The
    // green square is therefore about a tenth as wide on screen, which leaves red showing at (160,
    // 60).
    front->transform()->setLocalScale({0.5f, 0.5f, 1});
    auto t = shot();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(bytesEqual(t->getPixel(160, 120), 0, 255, 0));
    EXPECT_TRUE(bytesEqual(t->getPixel(160, 60), 255, 0, 0)) << "the base's picture stays around it";
    EXPECT_TRUE(bytesEqual(t->getPixel(2, 2), 0, 0, 255));
}

TEST_F(GlRenderTest, ARenderTextureRoundTripsAndDrawsTransparentOnceReleased) {
    camera(Color(0, 0, 1, 1));
    Camera* offscreen = camera(Color(0, 1, 0, 1), -1);
    auto target = std::make_shared<RenderTexture>(64, 64);
    offscreen->setTargetTexture(target);
    // A white tint leaves the texture's own colours unchanged, so the quad should show the green
    // that the offscreen camera cleared its target to. Pixel (125, 125) is the middle of the
    // square from 100 to 150.
    Canvas2D::instance().addQuad({100, 100, 50, 50}, Color::white(), target.get());
    auto t = shot();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(bytesEqual(t->getPixel(125, 125), 0, 255, 0));
    // The camera is switched off before the release, since it would otherwise draw into the target
    // again in the next frame and fill it with green.
    offscreen->setEnabled(false);
    target->release();
    // The quad is queued again for the second frame. It now has nothing to show, so the main
    // camera's blue comes through.
    Canvas2D::instance().addQuad({100, 100, 50, 50}, Color::white(), target.get());
    t = shot();
    EXPECT_TRUE(bytesEqual(t->getPixel(125, 125), 0, 0, 255)) << "released: transparent";
}

TEST_F(GlRenderTest, ACaptureKeepsAMarkerDrawnTopLeftAtTheTopLeftOfThePng) {
    camera(Color::black());
    const float h = float(Screen::height());
    // Canvas y runs upward, so at a height of 240 the marker covers y 230 to 240, the top ten
    // rows.
    Canvas2D::instance().addQuad({0, h - 10, 10, 10}, Color(1, 0, 0, 1));
    frame();
    const auto file = std::filesystem::path(KART_BUILD_DIR) / "gl-capture-test.png";
    ASSERT_TRUE(ScreenCapture::captureScreenshot(file));
    // Reading the file back checks the row order of writing and loading together. A picture turned
    // upside down would put red at (2, 2) and black at the top.
    auto png = Texture::loadPng(file);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->width(), Screen::width());
    EXPECT_TRUE(bytesEqual(png->getPixel(2, png->height() - 3), 255, 0, 0)) << "top left";
    EXPECT_TRUE(bytesEqual(png->getPixel(2, 2), 0, 0, 0)) << "bottom left stays clear";
    std::filesystem::remove(file);
}

TEST_F(GlRenderTest, TextPixelsStayInsideTheTextsBox) {
    camera(Color::black());
    text::TextSettings s;
    s.pixelSize = 32;
    text::TextLayout layout;
    ASSERT_TRUE(layout.layOut("Hello, kart", s));
    // The text hangs down from this point: its box runs from y 200 down to 200 minus the layout's
    // height, and right from x 40.
    const Vector2 topLeft(40, 200);
    Canvas2D::instance().addText(layout, topLeft, Color::white());
    auto t = shot();
    ASSERT_NE(t, nullptr);
    int inside = 0, outside = 0;
    for (int y = 0; y < t->height(); ++y) {
        for (int x = 0; x < t->width(); ++x) {
            // Very faint pixels count as background. The box is widened by one pixel on each side
            // for smoothed glyph edges.
            if (t->getPixel(x, y).r < 0.1f) continue;
            const bool in = x >= topLeft.x - 1 && x <= topLeft.x + layout.width() + 1 && y <= topLeft.y + 1 &&
                            y >= topLeft.y - layout.height() - 1;
            (in ? inside : outside)++;
        }
    }
    // This guards the next check, which an empty picture would pass as well.
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

TEST_F(GlRenderTest, ACameraCanvasIsDrawnInItsCamerasPassBehindNearerObjects) {
    Camera* cam = camera(Color::black());
    auto* go = GameObject::create("Canvas");
    go->addComponent<RectTransform>();
    auto* canvas = go->addComponent<Canvas>();
    canvas->setRenderMode(Canvas::RenderMode::ScreenSpaceCamera);
    canvas->setWorldCamera(cam);
    // With the camera at z -3 the canvas plane lies at z 2, behind the quad at z 0.
    canvas->setPlaneDistance(5);
    auto* back = GameObject::create("Back", go->transform());
    auto* rt = back->addComponent<RectTransform>();
    // Anchors on opposite corners with a zero size delta stretch the image over its whole parent,
    // here the canvas.
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({1, 1});
    rt->setSizeDelta({0, 0});
    back->addComponent<Image>()->setColor(Color::red());
    // A quad 3 in front of the camera: nearer than the canvas's plane, so it hides it there.
    meshObject(Mesh::quad(), "Unlit", Color(0, 1, 0, 1))->transform()->setPosition({0, 0, 0});
    auto t = shot();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(bytesEqual(t->getPixel(160, 120), 0, 255, 0)) << "the nearer quad over the canvas";
    EXPECT_TRUE(bytesEqual(t->getPixel(4, 4), 255, 0, 0)) << "the canvas fills the view around it";
    // Together with (4, 4) this samples opposite corners, so a canvas that is too small or shifted
    // is caught.
    EXPECT_TRUE(bytesEqual(t->getPixel(315, 235), 255, 0, 0));
}

TEST_F(GlRenderTest, AResizedWindowUpdatesTheScreenAndTheCamerasAspect) {
    Camera* cam = camera(Color::black());
    EXPECT_EQ(Screen::width(), 320);
    driver->setWindowSize(400, 200);
    // The new size is checked after a frame has run. The aspect then follows as 400 / 200 = 2.
    frame();
    EXPECT_EQ(Screen::width(), 400);
    EXPECT_EQ(Screen::height(), 200);
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    auto t = shot();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 400);
}

TEST_F(GlRenderTest, TheDemonstrationSceneRendersToAPng) {
    Camera* main = camera(Color(0.15f, 0.2f, 0.3f, 1));
    main->cullingMask.value &= ~(1u << 16);
    main->gameObject()->setTag("MainCamera");
    driver->setWindowSize(640, 360);
    auto* sun = GameObject::create("Sun")->addComponent<Light>();
    sun->transform()->setEulerAngles({40, 30, 0});
    MeshRenderer* cube = meshObject(Mesh::cube(), "Lit", Color(0.9f, 0.4f, 0.1f, 1));
    cube->transform()->setPosition({-0.6f, 0, 1});
    cube->transform()->setEulerAngles({20, 35, 0});
    // A circle of line points.
    auto* line = GameObject::create("Circle")->addComponent<LineRenderer>();
    line->loop = true;
    line->startWidth = line->endWidth = 0.05f;
    line->startColor = Color(1, 1, 0, 1);
    line->endColor = Color(0, 1, 1, 1);
    for (int i = 0; i < 48; ++i) {
        const float a = 2 * std::numbers::pi_v<float> * float(i) / 48;
        // The count grows first so that index i exists when it is set. Points are 7.5 degrees
        // apart, and the last, at 352.5 degrees, is joined to the first by loop.
        line->setPositionCount(i + 1);
        line->setPosition(i, {1.3f + 0.6f * std::cos(a), 0.6f * std::sin(a), 1});
    }
    // A sprite from a checker texture.
    auto tex = std::make_shared<Texture>(8, 8);
    tex->filterMode = FilterMode::Point;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) tex->setPixel(x, y, (x + y) % 2 ? Color(1, 1, 1, 1) : Color(0.8f, 0.1f, 0.5f, 1));
    auto sprite = std::make_shared<Sprite>("Checker", "", RectInt{0, 0, 8, 8});
    sprite->setTexture(tex);
    // Eight texels at 16 per unit make a sprite half a unit wide, which fits inside the circle of
    // radius 0.6 around the same centre.
    sprite->pixelsPerUnit = 16;
    auto* sr = GameObject::create("Sprite")->addComponent<SpriteRenderer>();
    sr->sprite = sprite;
    sr->transform()->setPosition({1.3f, 0, 1});
    // 3D text above.
    auto* label = GameObject::create("Label")->addComponent<TextMesh>();
    label->setText("KART 3D");
    label->fontSize = 48;
    label->characterSize = 0.12f;
    label->color = Color(1, 1, 1, 1);
    label->transform()->setPosition({0, 1.0f, 1});
    // The overlay: a green quad on the HUD layer, top right.
    Camera* hud = camera(Color::clear());
    hud->renderType = CameraRenderType::Overlay;
    hud->cullingMask = LayerMask::of({16});
    main->addOverlayLast(hud);
    MeshRenderer* tag = meshObject(Mesh::quad(), "Unlit", Color(0.1f, 0.9f, 0.3f, 1), 16);
    tag->transform()->setPosition({2.4f, 1.1f, 1});
    tag->transform()->setLocalScale({0.4f, 0.4f, 1});
    // The picture is left in the build folder to be looked at; the checks below cover its size and
    // the cube alone.
    const auto file = std::filesystem::path(KART_BUILD_DIR) / "render-demo.png";
    frame();
    ASSERT_TRUE(ScreenCapture::captureScreenshot(file));
    auto png = Texture::loadPng(file);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->width(), 640);
    EXPECT_EQ(png->height(), 360);
    const Vector3 c = main->worldToScreenPoint(cube->transform()->position());
    // The background's red is 0.15. The cube's red under ambient light of 0.2 alone would be 0.9 ×
    // 0.2 = 0.18, too close to pass, so the sampled face has to catch the sun as well.
    EXPECT_GT(std::fabs(png->getPixel(int(c.x), int(c.y)).r - 0.15f), 0.05f) << "the cube is there, not the background";
}

}  // namespace render_gl_tests
