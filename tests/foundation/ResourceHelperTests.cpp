// The resource service: the cache by path, background loads, type checks, refused paths,
// instances of templates, and the temporary instance register.
#include "foundation/ResourceHelper.h"
#include "foundation/TempInstanceBuffer.h"

#include "tests/foundation/FoundationTest.h"

#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Templates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace foundation_tests {

using engine::LogType;
using KorvaneHelper::ResourceHelper;
namespace fs = std::filesystem;

namespace {

// An asset kind of the tests' own, from a loader that counts what reaches it.
struct Blob : engine::Asset {
    explicit Blob(std::string path) : Asset(std::move(path)) {}
};

// Two empty components: the template registered in SetUp carries Marker and not Other, so asking
// an instance for Other is the mismatch case.
struct Marker : engine::Component {};
struct Other : engine::Component {};

// Builds a separate asset folder, a Blob loader, a registered template and a new service for each
// test. The record in loaderCalls lets a test tell a cache hit, which adds nothing, from a load,
// and shows whether a refused path got as far as the loader.
class ResourceHelperTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        // The process id and the test name keep parallel runs from sharing a folder; remove_all
        // then clears what an earlier run with the same name left.
        root = fs::temp_directory_path() / ("kart-resource-helper-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "assets");
        engine::Resources::setRootFolder(root);
        loaderId = engine::Resources::addLoader<Blob>([this](const std::string& path) -> std::shared_ptr<Blob> {
            // Recorded before the filter, so a path that yields none is counted too. The rfind
            // from position 0 tests whether the path begins with Blob/, and Blob/Missing passes
            // that test but still yields none.
            loaderCalls.push_back(path);
            if (path.rfind("Blob/", 0) != 0 || path == "Blob/Missing") return nullptr;
            return std::make_shared<Blob>(path);
        });
        engine::Templates::add("UI/Prefab/Marked", engine::Builder("Marked").with<Marker>());
        service = engine::GameObject::create("ResourceHelper")->addComponent<ResourceHelper>();
    }
    void TearDown() override {
        // The loader's lambda holds a pointer to this fixture, so it has to be removed before the
        // fixture is destroyed.
        engine::Resources::removeLoader(loaderId);
        FoundationTest::TearDown();
        fs::remove_all(root);
    }
    void write(const std::string& relative, const std::string& content) {
        const fs::path file = root / "assets" / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }
    static std::string notFound(const std::string& path) { return "Failed loadObject(), " + path + " is not found"; }

    fs::path root;
    int32_t loaderId = 0;
    std::vector<std::string> loaderCalls;
    ResourceHelper* service = nullptr;
};

TEST_F(ResourceHelperTest, APathIsReadFromStorageOnceAndThenServedFromTheCache) {
    write("Table/CarTable.txt", "first");
    auto first = service->load<engine::TextAsset>("Table/CarTable");
    ASSERT_NE(first, nullptr);
    write("Table/CarTable.txt", "changed on disk");
    auto second = service->load<engine::TextAsset>("Table/CarTable");
    // The same pointer, not just equal text: the cached asset is shared between callers, and the
    // changed file is not read.
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->text(), "first");

    service->load<Blob>("Blob/A");
    service->load<Blob>("Blob/A");
    EXPECT_EQ(loaderCalls, std::vector<std::string>{"Blob/A"});
    EXPECT_EQ(service->resourcePools().size(), 2u);
    EXPECT_TRUE(logsOf(LogType::Error).empty());
}

TEST_F(ResourceHelperTest, ACachedPathAskedAsAnotherTypeGivesNoneWithoutAMessage) {
    ASSERT_NE(service->load<engine::ObjectTemplate>("UI/Prefab/Marked"), nullptr);
    EXPECT_EQ(service->load<Blob>("UI/Prefab/Marked"), nullptr);
    EXPECT_EQ(service->load<engine::TextAsset>("UI/Prefab/Marked"), nullptr);
    // Asking by the base type succeeds, so the type check accepts a base class of the cached
    // object and does not need an exact match.
    EXPECT_NE(service->load<engine::Asset>("UI/Prefab/Marked"), nullptr);
    EXPECT_TRUE(loaderCalls.empty()) << "a cached path is not loaded again under another type";
    EXPECT_TRUE(logs().empty());

    // Starts as a real asset, so that the null found later must have come from the callback.
    std::shared_ptr<engine::TextAsset> async = std::make_shared<engine::TextAsset>("x", "sentinel");
    bool called = false;
    service->asyncLoad<engine::TextAsset>("UI/Prefab/Marked", [&](std::shared_ptr<engine::TextAsset> a) {
        called = true;
        async = a;
    });
    // No frame has run: a cached path calls back inside asyncLoad, even when the type does not
    // match and the result is none.
    EXPECT_TRUE(called);
    EXPECT_EQ(async, nullptr);
}

TEST_F(ResourceHelperTest, AMissingPathIsReportedEveryTimeAndNeverCached) {
    EXPECT_EQ(service->load<Blob>("Blob/Missing"), nullptr);
    EXPECT_EQ(service->load<Blob>("Blob/Missing"), nullptr);
    EXPECT_EQ(loaderCalls.size(), 2u);
    EXPECT_EQ(logsOf(LogType::Error), (std::vector<std::string>{notFound("Blob/Missing"), notFound("Blob/Missing")}));
    EXPECT_TRUE(service->resourcePools().empty());
}

TEST_F(ResourceHelperTest, PathsOutsideTheAssetFolderAreRefusedBeforeAnyLoaderSeesThem) {
    // This also creates the Blob folder, without which the file system could not follow
    // Blob/../../outside to the file that does exist beside assets.
    write("Blob/Inside.txt", "inside");
    const fs::path outside = root / "outside.txt";
    std::ofstream(outside) << "secret";
    // Covers parent steps alone and after a valid folder, absolute paths, a drive letter and
    // backslashes. Blob/../../outside begins with Blob/, so the test loader would accept it; the
    // empty loaderCalls at the end shows that it was stopped earlier.
    for (const std::string& path : std::vector<std::string>{"../outside", "Blob/../../outside", "..", "/etc/passwd", outside.string(), "C:/Windows/win",
                                   "Blob\\..\\..\\outside"}) {
        SCOPED_TRACE(path);
        clearLogs();
        EXPECT_EQ(service->load<Blob>(path), nullptr);
        EXPECT_EQ(service->load<engine::TextAsset>(path), nullptr);
        EXPECT_TRUE(logged(LogType::Error, notFound(path)));

        bool called = false;
        std::shared_ptr<engine::TextAsset> got = std::make_shared<engine::TextAsset>("x", "sentinel");
        service->asyncLoad<engine::TextAsset>(path, [&](std::shared_ptr<engine::TextAsset> a) {
            called = true;
            got = a;
        });
        frames(2);
        EXPECT_TRUE(called);
        EXPECT_EQ(got, nullptr);
    }
    EXPECT_TRUE(loaderCalls.empty());
    EXPECT_TRUE(service->resourcePools().empty());
}

// The second call is made before the first has finished, so neither finds a cache entry and the
// loader runs twice. Both callbacks get an asset, but the cache keeps the one from the first load
// and does not overwrite it.
TEST_F(ResourceHelperTest, TwoBackgroundLoadsOfOnePathInOneFrameBothCallBackAndCacheOneEntry) {
    std::vector<std::shared_ptr<Blob>> got;
    auto keep = [&](std::shared_ptr<Blob> b) { got.push_back(b); };
    service->asyncLoad<Blob>("Blob/Car", keep);
    service->asyncLoad<Blob>("Blob/Car", keep);
    EXPECT_TRUE(got.empty()) << "an uncached path never calls back inside the call";
    frame();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0], nullptr);
    EXPECT_NE(got[1], nullptr);
    EXPECT_EQ(loaderCalls.size(), 2u) << "each call started a background load";
    ASSERT_EQ(service->resourcePools().size(), 1u);
    EXPECT_EQ(service->resourcePools().at("Blob/Car"), got[0]) << "the first load to finish keeps the entry";

    // Now cached: called back before returning, with the cached asset.
    std::shared_ptr<Blob> cached;
    service->asyncLoad<Blob>("Blob/Car", [&](std::shared_ptr<Blob> b) { cached = b; });
    EXPECT_EQ(cached, got[0]);
    EXPECT_EQ(loaderCalls.size(), 2u);
}

TEST_F(ResourceHelperTest, ABackgroundLoadOfAMissingPathIsReportedAndCallsBackWithNone) {
    bool called = false;
    service->asyncLoad<Blob>("Blob/Missing", [&](std::shared_ptr<Blob> b) {
        called = true;
        EXPECT_EQ(b, nullptr);
    });
    frame();
    EXPECT_TRUE(called);
    EXPECT_EQ(logsOf(LogType::Error), std::vector<std::string>{notFound("Blob/Missing")});
    EXPECT_TRUE(service->resourcePools().empty());
}

TEST_F(ResourceHelperTest, InstantiateMakesAFreshInstanceEachCallAndGivesNoneOnAMismatch) {
    Marker* a = service->instantiate<Marker>("UI/Prefab/Marked");
    Marker* b = service->instantiate<Marker>("UI/Prefab/Marked");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->gameObject(), b->gameObject());
    EXPECT_EQ(service->resourcePools().size(), 1u) << "the template is cached, its instances are not";

    // The template loads but its instance has no Other, so the service must not leave that
    // instance in the scene. The frame below lets a pending destroy finish, and the two Markers
    // then counted are a and b.
    EXPECT_EQ(service->instantiate<Other>("UI/Prefab/Marked"), nullptr);
    EXPECT_TRUE(logs().empty());
    frame();
    EXPECT_EQ(engine::GameObject::findObjectsOfType<Marker>().size(), 2u) << "the unwanted instance is not left behind";

    EXPECT_EQ(service->instantiate<Marker>("UI/Prefab/Missing"), nullptr);
    EXPECT_TRUE(logged(LogType::Error, notFound("UI/Prefab/Missing")));
    clearLogs();
    EXPECT_EQ(service->instantiate<Marker>(""), nullptr);
    EXPECT_TRUE(logged(LogType::Error, "resPath is null or empty"));
}

TEST_F(ResourceHelperTest, InstantiateAsyncCallsBackWithTheInstanceOrWithNone) {
    std::vector<Marker*> got;
    service->instantiateAsync<Marker>("UI/Prefab/Marked", [&](Marker* m) { got.push_back(m); });
    service->instantiateAsync<Marker>("UI/Prefab/Missing", [&](Marker* m) { got.push_back(m); });
    EXPECT_TRUE(got.empty());
    frame();
    ASSERT_EQ(got.size(), 2u);
    ASSERT_NE(got[0], nullptr);
    EXPECT_TRUE(got[0]->gameObject()->activeInHierarchy());
    EXPECT_EQ(got[1], nullptr);
    EXPECT_EQ(logsOf(LogType::Error), std::vector<std::string>{notFound("UI/Prefab/Missing")});

    clearLogs();
    service->instantiateAsync<Marker>("UI/Prefab/Marked", nullptr);
    EXPECT_TRUE(logged(LogType::Error, "callback is null"));
    frame();  // nothing to call
}

class TempInstanceBufferTest : public FoundationTest {};

TEST_F(TempInstanceBufferTest, RegistersObjectsByKeyAndKeepsTheFirstOfAKey) {
    KorvaneHelper::TempInstanceBuffer buffer;
    engine::GameObject* car = engine::Builder("Car").with<Marker>().build();
    engine::GameObject* other = engine::GameObject::create("Other");
    buffer.add("Car", car);
    buffer.add("Car", other);
    EXPECT_TRUE(logged(LogType::Warning, "Failed add temp instance buffer, obj is exist, key Car"));
    EXPECT_EQ(buffer.find("Car"), car);
    EXPECT_NE(buffer.get<Marker>("Car"), nullptr);
    EXPECT_EQ(buffer.get<Other>("Car"), nullptr);

    buffer.active("Car", false);
    EXPECT_FALSE(car->activeSelf());

    // Removes the duplicate-key warning so that the list below can be exact. Of the three lookups
    // of an unknown key, get logs one warning while find and exist stay silent.
    clearLogs();
    EXPECT_EQ(buffer.get<Marker>("Nope"), nullptr);
    EXPECT_EQ(buffer.find("Nope"), nullptr);
    EXPECT_FALSE(buffer.exist("Nope"));
    EXPECT_EQ(logsOf(LogType::Warning), std::vector<std::string>{"Failed get temp instance buffer, failed find object, key Nope"});

    // Refused for its key although car is a live object; the next call is refused for its object
    // although the key is good.
    buffer.add("", car);
    buffer.add("Empty", nullptr);
    EXPECT_TRUE(logged(LogType::Error, "Failed add temp instance buffer, key is null or empty"));
    EXPECT_TRUE(logged(LogType::Error, "Failed add temp instance buffer, obj is null, key Empty"));
    EXPECT_FALSE(buffer.exist("Empty"));
}

TEST_F(TempInstanceBufferTest, DestroyUnregistersALiveObjectAndWarnsForAGoneOne) {
    KorvaneHelper::TempInstanceBuffer buffer;
    engine::GameObject* car = engine::GameObject::create("Car");
    engine::GameObject* gone = engine::GameObject::create("Gone");
    buffer.add("Car", car);
    buffer.add("Gone", gone);
    // The Ref turns false once its object is destroyed, whereas the raw pointer car would dangle
    // and could not be tested.
    engine::Ref<engine::GameObject> carRef(car);

    buffer.destroy("Car");
    EXPECT_FALSE(buffer.exist("Car"));
    // The key is gone as soon as destroy returns, while the object itself is checked after a
    // frame.
    frame();
    EXPECT_FALSE(carRef);

    // Destroyed without telling the buffer, so the key keeps an entry whose object is gone. From
    // here exist goes by the entry and gives true, while find gives null, so a caller has to use
    // find to learn whether there is still an object to work on.
    engine::destroyImmediate(gone);
    buffer.destroy("Gone");
    EXPECT_TRUE(logged(LogType::Warning, "Failed destroy temp instance buffer, failed find object, key Gone"));
    EXPECT_TRUE(buffer.exist("Gone")) << "an entry whose object was destroyed elsewhere stays registered";
    EXPECT_EQ(buffer.find("Gone"), nullptr);
    buffer.active("Gone", true);  // nothing to show, nothing thrown
}

}  // namespace
}  // namespace foundation_tests
