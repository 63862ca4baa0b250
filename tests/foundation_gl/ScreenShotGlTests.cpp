// A screenshot taken through GraphicHelper with the OpenGL driver: two line circles drawn by
// LineRendererCircle, captured at the end of the frame to a PNG that decodes to the screen's
// size with the picture the right way up. The PNG stays in the build folder
// (foundation_gl_screenshot.png) to be looked at.
#include "foundation/GraphicHelper.h"
#include "foundation/LineRendererCircle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderDriver.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/Resources.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

namespace foundation_gl_tests {
using namespace engine;
using KorvaneHelper::GraphicHelper;

class Host : public Component {};

class ScreenShotGlTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Resources::setRootFolder(KART_BUILD_DIR);
        std::string why;
        auto gl = GlRenderDriver::open({.width = 320, .height = 180, .title = "screenshot"}, &why);
        for (int attempt = 0; !gl && attempt < 3 && std::getenv("DISPLAY"); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            gl = GlRenderDriver::open({.width = 320, .height = 180, .title = "screenshot"}, &why);
        }
        if (!gl) {
            if (std::getenv("CI")) FAIL() << "no OpenGL context under CI: " << why;
            else GTEST_SKIP() << "no OpenGL context: " << why;
        }
        RenderSystem::instance().setDriver(std::move(gl));
    }

    // A circle facing the camera (its up axis towards -Z), drawn in one colour.
    static void circle(const char* name, const Vector3& centre, float radius, const Color& color) {
        GameObject* go = GameObject::create(name);
        go->transform()->setPosition(centre);
        go->transform()->setEulerAngles({-90, 0, 0});
        auto* line = go->addComponent<LineRenderer>();
        line->startWidth = line->endWidth = 0.15f;
        line->startColor = line->endColor = color;
        auto* c = go->addComponent<KorvaneHelper::LineRendererCircle>();
        c->m_arcCount = 48;
        c->setRadius(radius);
    }

    static bool near(const Color& a, const Color& b) {
        return std::fabs(a.r - b.r) < 0.1f && std::fabs(a.g - b.g) < 0.1f && std::fabs(a.b - b.b) < 0.1f;
    }
};

TEST_F(ScreenShotGlTest, TheCaptureDecodesToTheScreenTheRightWayUp) {
    // An orthographic camera 6 units high over 180 pixels: 30 pixels a unit, the origin at the centre.
    auto* camera = GameObject::create("Main")->addComponent<Camera>();
    camera->gameObject()->setTag("MainCamera");
    camera->orthographic = true;
    camera->orthographicSize = 3.0f;
    const Color background(0.1f, 0.1f, 0.3f, 1.0f);
    camera->backgroundColor = background;
    const Color orange(1.0f, 0.5f, 0.0f, 1.0f), green(0.0f, 1.0f, 0.0f, 1.0f);
    circle("Ring", {0, 0, 5}, 2.0f, orange);
    circle("Marker", {0, 2.2f, 5}, 0.4f, green);  // above the ring: shows which way is up
    auto* host = GameObject::create("Host")->addComponent<Host>();
    frames(2, 1.0f / 60.0f);

    const std::filesystem::path path = std::filesystem::path(KART_BUILD_DIR) / "foundation_gl_screenshot.png";
    std::filesystem::remove(path);
    std::shared_ptr<Texture> taken;
    bool called = false;
    host->startRoutine(GraphicHelper::coCaptureScreenShot(path.string(), [&](std::shared_ptr<Texture> t) {
        taken = std::move(t);
        called = true;
    }));
    frame(1.0f / 60.0f);
    ASSERT_TRUE(called);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->format(), TextureFormat::RGB24);

    auto png = Texture::loadPng(path);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->width(), Screen::width());
    EXPECT_EQ(png->height(), Screen::height());
    ASSERT_EQ(png->width(), 320);
    ASSERT_EQ(png->height(), 180);
    // Pixels from the bottom left: the centre is background, the ring 60 pixels right of it,
    // the green marker 66 pixels above the centre and its right edge 12 pixels further.
    EXPECT_TRUE(near(png->getPixel(160, 90), background));
    EXPECT_TRUE(near(png->getPixel(220, 90), orange));
    EXPECT_TRUE(near(png->getPixel(100, 90), orange));
    EXPECT_TRUE(near(png->getPixel(172, 156), green));
    EXPECT_TRUE(near(png->getPixel(172, 24), background)) << "nothing green below: the picture is not flipped";
}

}  // namespace foundation_gl_tests
