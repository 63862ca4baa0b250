#pragma once
// The screenshot tests' fixture (the OpenGL driver at 480×270 with the build's assets; skipped
// without a context, failed under CI) and their comparison with a reference picture beside the
// tests: every channel
// within 8, at most 0.5% of the pixels beyond. A failure writes the actual picture and a
// difference picture into the build folder; KART_UPDATE_REFERENCES=1 writes the reference
// instead (refused under CI) and skips.

#include "foundation/Logx.h"

#include "engine/core/Screen.h"
#include "engine/render/GlRenderDriver.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/Resources.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace kit_screenshots {

class GlScreenshotTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Warn);
        engine::Resources::setRootFolder(KART_BUILD_DIR);
        std::string why;
        auto gl = engine::GlRenderDriver::open({.width = 480, .height = 270, .title = "kit screenshot"}, &why);
        for (int attempt = 0; !gl && attempt < 3 && std::getenv("DISPLAY"); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            gl = engine::GlRenderDriver::open({.width = 480, .height = 270, .title = "kit screenshot"}, &why);
        }
        if (!gl) {
            if (std::getenv("CI")) FAIL() << "no OpenGL context under CI: " << why;
            else GTEST_SKIP() << "no OpenGL context: " << why;
        }
        engine::RenderSystem::instance().setDriver(std::move(gl));
        engine::Screen::setSize(480, 270);
    }
    void TearDown() override {
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
        EngineTest::TearDown();
    }
};

// `folder` is the reference's folder under the source tree.
inline void expectMatchesReference(const engine::Texture& shot, const char* file, const char* folder = "tests/ui/kit_gl") {
    const std::filesystem::path reference = std::filesystem::path(KART_SOURCE_DIR) / folder / file;
    const char* update = std::getenv("KART_UPDATE_REFERENCES");
    if (update && std::string(update) == "1") {
        ASSERT_EQ(std::getenv("CI"), nullptr) << "references are never rewritten under CI";
        ASSERT_TRUE(shot.writePng(reference));
        GTEST_SKIP() << "wrote " << reference;
    }
    auto expected = engine::Texture::loadPng(reference);
    ASSERT_TRUE(expected) << "no reference at " << reference << " (KART_UPDATE_REFERENCES=1 writes it)";
    const int w = shot.width(), h = shot.height();
    ASSERT_EQ(expected->width(), w);
    ASSERT_EQ(expected->height(), h);

    engine::Texture diff(w, h, engine::TextureFormat::RGBA32);
    int beyond = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const engine::Color a = shot.getPixel(x, y), b = expected->getPixel(x, y);
            const float d = std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)}) * 255.0f;
            const bool off = d > 8.5f;
            beyond += off ? 1 : 0;
            diff.setPixel(x, y, off ? engine::Color::red() : engine::Color(a.r * 0.3f, a.g * 0.3f, a.b * 0.3f, 1.0f));
        }
    const int allowed = w * h / 200;  // 0.5%
    if (beyond > allowed) {
        const std::filesystem::path out(KART_BUILD_DIR);
        shot.writePng(out / (std::string("actual_") + file));
        diff.writePng(out / (std::string("diff_") + file));
    }
    EXPECT_LE(beyond, allowed) << "pixels beyond the tolerance; see actual_" << file << " and diff_" << file << " in " << KART_BUILD_DIR;
}

}  // namespace kit_screenshots
