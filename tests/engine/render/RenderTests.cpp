// Sprites read from PNG headers through Resources, atlases by name, and the headless particle
// system's timing.
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"

#include "tests/support/EngineTest.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/scene/Resources.h"

#include "tests/support/TempAssets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace render_tests {

using engine::LogType;
using engine::RectInt;
using engine::Sprite;
namespace fs = std::filesystem;

using testing_support::pngHeader;

// Loads sprites from files written into a temporary folder, looks sprites up in an atlas, and
// steps a particle system through frames to see when it stops. The sprite tests write small PNG
// headers and load them by path without the extension, so they check how the size is read and not
// the pixels. The particle tests run on game time, so their results follow from the number of
// frames and the time scale.
class SpriteTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        root = testing_support::makeTempAssetRoot("render");
    }
    // The engine is taken down before its folder is deleted, so the files are still there while it
    // shuts down.
    void TearDown() override {
        EngineTest::TearDown();
        fs::remove_all(root);
    }
    void write(const std::string& relative, const std::string& content) { testing_support::writeAsset(root, relative, content); }
    fs::path root;
};

TEST_F(SpriteTest, APngLoadsAsASpriteOfItsWholeImage) {
    write("UI/Icon/Coin.png", pngHeader(48, 20));
    auto sprite = engine::Resources::load<Sprite>("UI/Icon/Coin");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->name(), "Coin");
    EXPECT_EQ(sprite->path(), "UI/Icon/Coin");
    EXPECT_EQ(sprite->texturePath(), "UI/Icon/Coin");
    // Width and height differ, so reading them in the wrong order would show.
    EXPECT_EQ(sprite->rect(), (RectInt{0, 0, 48, 20}));
    EXPECT_NE(engine::Resources::load("UI/Icon/Coin"), nullptr) << "an untyped load finds sprites too";
    EXPECT_TRUE(logs().empty());
}

TEST_F(SpriteTest, MissingOrMalformedFilesGiveNone) {
    EXPECT_EQ(engine::Resources::load<Sprite>("UI/Icon/Missing"), nullptr);
    EXPECT_TRUE(logs().empty()) << "a missing sprite is the caller's to report";

    struct Case {
        const char* name;
        std::string bytes;
    };
    // A PNG starts with 8 signature bytes and a 4 byte length, so the first chunk's type is at
    // bytes 12 to 15. Writing IDAT there leaves a file whose first chunk is not the header.
    std::string badChunk = pngHeader(4, 4);
    badChunk.replace(12, 4, "IDAT");
    std::string zeroWidth = pngHeader(0, 4);
    // One more than the largest width PNG allows, and negative if read as a signed 32 bit number.
    std::string huge = pngHeader(0x80000000u, 4);
    const std::vector<Case> cases = {
        {"Short", pngHeader(4, 4).substr(0, 20)},
        {"NoSignature", "GIF89a" + pngHeader(4, 4).substr(6)},
        {"NotIhdr", badChunk},
        {"ZeroWidth", zeroWidth},
        {"TooWide", huge},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count of one error belongs to this file alone.
        clearLogs();
        write(std::string("Bad/") + c.name + ".png", c.bytes);
        EXPECT_EQ(engine::Resources::load<Sprite>(std::string("Bad/") + c.name), nullptr) << c.name;
        EXPECT_EQ(logsOf(LogType::Error).size(), 1u) << c.name;
    }
}

TEST(SpriteAtlasTest, FindsSpritesByNameAndKeepsTheFirstOfAName) {
    engine::SpriteAtlas atlas("UI/Atlas/Common");
    auto a = std::make_shared<Sprite>("UI/Icon/Coin", "UI/Atlas/Common", RectInt{0, 0, 8, 8});
    auto b = std::make_shared<Sprite>("UI/Icon/Coin", "UI/Atlas/Common", RectInt{8, 0, 8, 8});
    EXPECT_TRUE(atlas.add("UI/Icon/Coin", a));
    // A name already taken is refused and the first sprite stays, as the lookup below confirms.
    EXPECT_FALSE(atlas.add("UI/Icon/Coin", b));
    EXPECT_FALSE(atlas.add("UI/Icon/Null", nullptr));
    EXPECT_EQ(atlas.getSprite("UI/Icon/Coin"), a);
    // The whole name has to match; its last part alone finds nothing.
    EXPECT_EQ(atlas.getSprite("Coin"), nullptr);
    EXPECT_EQ(atlas.spriteCount(), 1u);
}

class ParticleSystemTest : public testing_support::EngineTest {};

TEST_F(ParticleSystemTest, ANonLoopingSystemStopsAfterDurationPlusLifetimeOfGameTime) {
    auto* ps = engine::GameObject::create("Fx")->addComponent<engine::ParticleSystem>();
    ps->duration = 0.5f;
    ps->startLifetime = 0.25f;
    ps->loop = false;
    EXPECT_FALSE(ps->isPlaying());
    ps->play();
    EXPECT_TRUE(ps->isPlaying());
    // The system runs for 0.5 + 0.25 = 0.75 s, and each frame adds 0.125 s. Five frames fall
    // short, and the sixth reaches the limit exactly, which already counts as finished.
    frames(5);  // 0.625 s
    EXPECT_TRUE(ps->isPlaying());
    frame();  // 0.75 s
    EXPECT_FALSE(ps->isPlaying());

    ps->play();
    EXPECT_TRUE(ps->isPlaying()) << "play starts over";
    EXPECT_EQ(ps->time(), 0.0f);
    ps->stop();
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, ALoopingSystemPlaysUntilStoppedAndTimeScaleZeroFreezesIt) {
    auto* looping = engine::GameObject::create("Loop")->addComponent<engine::ParticleSystem>();
    looping->duration = 0.25f;
    looping->startLifetime = 0.25f;
    looping->play();
    auto* once = engine::GameObject::create("Once")->addComponent<engine::ParticleSystem>();
    once->duration = 0.25f;
    once->startLifetime = 0.25f;
    once->loop = false;
    once->play();
    engine::Time::setTimeScale(0.0f);
    frames(10);
    EXPECT_TRUE(once->isPlaying()) << "game time is frozen";
    engine::Time::setTimeScale(1.0f);
    // Ten frames are 1.25 s, well past the 0.5 s that once needs. looping has the same times and
    // keeps playing, so only its loop setting makes the difference.
    frames(10);
    EXPECT_TRUE(looping->isPlaying());
    EXPECT_FALSE(once->isPlaying());
}

}  // namespace render_tests
