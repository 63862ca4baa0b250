// The resource service's sprites: atlases searched in order before single sprites, the sprite
// cache, misses reported every time, and loadSprite past the caches.
#include "foundation/ResourceHelper.h"

#include "tests/foundation/FoundationTest.h"

#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Templates.h"

#include "tests/support/TempAssets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace foundation_tests {

using engine::LogType;
using engine::RectInt;
using engine::Sprite;
using engine::SpriteAtlas;
using KorvaneHelper::ResourceHelper;
namespace fs = std::filesystem;

namespace {

using testing_support::pngHeader;

// Gives each test its own asset folder, a new service and two empty atlases. The order in
// spriteAtlas() is the search order, first before second, and the fixture keeps both pointers so
// that a test can fill the atlases after the service has them.
class ResourceHelperSpriteTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        root = testing_support::makeTempAssetRoot("resource-sprite");
        service = engine::GameObject::create("ResourceHelper")->addComponent<ResourceHelper>();
        first = std::make_shared<SpriteAtlas>("UI/Atlas/First");
        second = std::make_shared<SpriteAtlas>("UI/Atlas/Second");
        service->spriteAtlas() = {first, second};
    }
    void TearDown() override {
        FoundationTest::TearDown();
        fs::remove_all(root);
    }
    void write(const std::string& relative, const std::string& content) { testing_support::writeAsset(root, relative, content); }
    static std::shared_ptr<Sprite> cut(const std::string& name, const std::string& atlas, int32_t x) {
        return std::make_shared<Sprite>(name, atlas, RectInt{x, 0, 16, 16});
    }
    static std::string notFound(const std::string& path) { return "Failed loadObject(), " + path + " is not found"; }

    fs::path root;
    ResourceHelper* service = nullptr;
    std::shared_ptr<SpriteAtlas> first;
    std::shared_ptr<SpriteAtlas> second;
};

TEST_F(ResourceHelperSpriteTest, ASpriteInTheSecondAtlasIsFoundByItsWholePathAndCached) {
    auto coin = cut("UI/Icon/Coin", "UI/Atlas/Second", 16);
    first->add("Coin", cut("Coin", "UI/Atlas/First", 0));  // the file name alone is another sprite
    second->add("UI/Icon/Coin", coin);
    write("UI/Icon/Coin.png", pngHeader(4, 4));  // the single resource loses to the atlas

    EXPECT_EQ(service->getSprite("UI/Icon/Coin"), coin);
    EXPECT_EQ(service->spritePools().size(), 1u);
    EXPECT_TRUE(service->resourcePools().empty()) << "no single resource was loaded";

    // Later atlas changes do not reach a cached path.
    service->spriteAtlas().clear();
    // With no atlas left, a fresh search would reach Coin.png and return a different sprite, so
    // getting coin again shows that the answer came from the cache.
    EXPECT_EQ(service->getSprite("UI/Icon/Coin"), coin);
    EXPECT_TRUE(logs().empty());
}

// Both atlases hold the same path, but the two sprites are separate objects, so comparing pointers
// tells which atlas answered.
TEST_F(ResourceHelperSpriteTest, TheFirstAtlasWins) {
    auto a = cut("UI/Icon/Star", "UI/Atlas/First", 0);
    first->add("UI/Icon/Star", a);
    second->add("UI/Icon/Star", cut("UI/Icon/Star", "UI/Atlas/Second", 0));
    EXPECT_EQ(service->getSprite("UI/Icon/Star"), a);
}

TEST_F(ResourceHelperSpriteTest, ASpriteInNoAtlasLoadsAsASingleResourceOnce) {
    write("UI/Icon/Gem.png", pngHeader(32, 24));
    auto gem = service->getSprite("UI/Icon/Gem");
    ASSERT_NE(gem, nullptr);
    // A sprite from a single image covers all of it, so the rect starts at 0, 0 and has the 32 by
    // 24 given to pngHeader.
    EXPECT_EQ(gem->rect(), (RectInt{0, 0, 32, 24}));
    fs::remove(root / "assets/UI/Icon/Gem.png");
    EXPECT_EQ(service->getSprite("UI/Icon/Gem"), gem) << "served from the cache, not storage";
    EXPECT_TRUE(logs().empty());
}

// A miss must leave no entry in spritePools. A stored null would silence the second error and hide
// a sprite added to an atlas later.
TEST_F(ResourceHelperSpriteTest, ASpriteFoundNowhereIsReportedEveryTimeAndNotCached) {
    EXPECT_EQ(service->getSprite("UI/Icon/Nowhere"), nullptr);
    EXPECT_EQ(service->getSprite("UI/Icon/Nowhere"), nullptr);
    EXPECT_EQ(logsOf(LogType::Error), (std::vector<std::string>{notFound("UI/Icon/Nowhere"), notFound("UI/Icon/Nowhere")}));
    EXPECT_TRUE(service->spritePools().empty());

    // The next call searches again and finds what has arrived since.
    auto late = cut("UI/Icon/Nowhere", "UI/Atlas/Second", 0);
    second->add("UI/Icon/Nowhere", late);
    EXPECT_EQ(service->getSprite("UI/Icon/Nowhere"), late);
}

TEST_F(ResourceHelperSpriteTest, LoadSpriteGoesPastBothCaches) {
    auto atlasCoin = cut("UI/Icon/Coin", "UI/Atlas/First", 0);
    first->add("UI/Icon/Coin", atlasCoin);
    write("UI/Icon/Coin.png", pngHeader(8, 8));
    // Asked for first, so that the atlas sprite is already cached under the path that loadSprite
    // then reads from storage.
    ASSERT_EQ(service->getSprite("UI/Icon/Coin"), atlasCoin);

    auto loaded = service->loadSprite("UI/Icon/Coin");
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, atlasCoin);
    EXPECT_EQ(loaded->rect(), (RectInt{0, 0, 8, 8}));
    EXPECT_NE(service->loadSprite("UI/Icon/Coin"), loaded) << "a fresh load each time";
    // The direct load has not replaced the cached entry: getSprite still gives the 16 by 16 atlas
    // sprite and not the 8 by 8 one.
    EXPECT_EQ(service->getSprite("UI/Icon/Coin"), atlasCoin);
    EXPECT_TRUE(service->resourcePools().empty());
    EXPECT_EQ(service->loadSprite("UI/Icon/Missing"), nullptr);
}

// The resource cache goes by path alone. Once the template holds the path, a request for a Sprite
// finds an entry of the wrong type and gives none, without going on to the PNG in storage. This is
// why the template has to be loaded first. getSprite, with nothing in either atlas, ends the same
// way and stores nothing in spritePools.
TEST_F(ResourceHelperSpriteTest, APathCachedAsATemplateGivesNoSprite) {
    engine::Templates::add("UI/Prefab/Coin", engine::Builder("Coin"));
    write("UI/Prefab/Coin.png", pngHeader(8, 8));
    ASSERT_NE(service->load<engine::ObjectTemplate>("UI/Prefab/Coin"), nullptr);
    EXPECT_EQ(service->load<Sprite>("UI/Prefab/Coin"), nullptr);
    EXPECT_EQ(service->getSprite("UI/Prefab/Coin"), nullptr);
    EXPECT_TRUE(service->spritePools().empty());
    EXPECT_TRUE(logs().empty()) << "a type mismatch gives none without a message";
}

TEST_F(ResourceHelperSpriteTest, AnEmptyPathIsAsserted) {
    // Both calls return none, and the loop then looks for the message anywhere in the log, since
    // its text may stand inside a longer line.
    EXPECT_EQ(service->getSprite(""), nullptr);
    EXPECT_EQ(service->loadSprite(""), nullptr);
    bool asserted = false;
    for (const auto& l : logs()) asserted = asserted || l.text.find("resPath is null or empty") != std::string::npos;
    EXPECT_TRUE(asserted);
}

}  // namespace
}  // namespace foundation_tests
