// Particles on the OpenGL driver: an additive system brightens what is behind it, an
// alpha-blended one mixes its colour over it, and the soft texture fades to the rim.
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderDriver.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/Resources.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace render_gl_particle_tests {
using namespace engine;

class GlParticleTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Resources::setRootFolder(KART_BUILD_DIR);
        std::string why;
        auto gl = GlRenderDriver::open({.width = 320, .height = 240, .title = "gl particles"}, &why);
        if (!gl) {
            if (std::getenv("CI")) {
                FAIL() << "no OpenGL context under CI: " << why;
            } else {
                GTEST_SKIP() << "no OpenGL context: " << why;
            }
        }
        RenderSystem::instance().setDriver(std::move(gl));
        cam = GameObject::create("Cam")->addComponent<Camera>();
        cam->transform()->setPosition({0, 0, -3});
        cam->backgroundColor = Color(0.25f, 0.25f, 0.5f, 1.0f);
    }
    ParticleSystem* puff(float x, ParticleBlend blend, const Color& color) {
        auto* ps = GameObject::create("Puff")->addComponent<ParticleSystem>();
        ps->transform()->setPosition({x, 0, 0});
        ps->blend = blend;
        ps->startColor = color;
        ps->startSpeed = 0.0f;
        ps->startLifetime = 100.0f;
        ps->startSize = 1.2f;
        ps->emit(1);
        return ps;
    }
    Camera* cam = nullptr;
};

TEST_F(GlParticleTest, AdditiveBrightensAndAlphaBlendsOverTheBackground) {
    puff(-0.8f, ParticleBlend::Additive, Color(1.0f, 0.5f, 0.0f, 1.0f));
    puff(0.8f, ParticleBlend::Alpha, Color(1.0f, 0.5f, 0.0f, 1.0f));
    frame();
    auto t = ScreenCapture::captureScreenshotAsTexture();
    ASSERT_NE(t, nullptr);
    ScreenCapture::captureScreenshot(std::filesystem::path(KART_BUILD_DIR) / "gl-particles.png");
    const Color bg = t->getPixel(5, 5);
    // The quads' centres: the camera at z -3 sees x ±0.8 at 1 unit in front of the origin.
    auto centre = [&](float x) {
        const Vector3 p = cam->worldToScreenPoint({x, 0, 0});
        return t->getPixel(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    const Color add = centre(-0.8f), blend = centre(0.8f);
    EXPECT_GT(add.r, bg.r + 0.5f);
    EXPECT_GE(add.b, bg.b - 0.02f) << "additive keeps what is behind";
    EXPECT_GT(blend.r, bg.r + 0.5f);
    EXPECT_LT(blend.b, bg.b - 0.3f) << "alpha covers what is behind";
    // The rim of the soft quad fades into the background.
    const Vector3 rim = cam->worldToScreenPoint({0.8f + 0.58f, 0, 0});
    const Color edge = t->getPixel(static_cast<int>(rim.x), static_cast<int>(rim.y));
    EXPECT_NEAR(edge.b, bg.b, 0.05f);
}

}  // namespace render_gl_particle_tests
