// Assets by resource path: text assets from the asset folder, typed loads, refused paths and
// asynchronous loads.
#include "engine/core/Builder.h"
#include "engine/core/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Templates.h"
#include "tests/support/EngineTest.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Runs Resources against a folder of its own for each test, filled through write, and checks which
// paths, types and loaders give an asset and which give null. Text files, templates and assets
// from added loaders are reached through the same load calls. Asynchronous requests stay
// unfinished until a frame has run, so those tests look at the request both before and after
// frame().
class ResourcesTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id and the test name keep tests running in parallel out of each other's
        // folders. Clearing the folder first removes what an interrupted run with the same id may
        // have left.
        root = fs::temp_directory_path() / ("kart-resources-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "assets" / "Data");
        Resources::setRootFolder(root);
    }
    void TearDown() override {
        // The engine is torn down first, so the folder still exists while anything there may use
        // it.
        EngineTest::TearDown();
        fs::remove_all(root);
    }
    // The path is relative to the assets folder, and missing parent folders are made. Binary mode
    // keeps the bytes as given. The stream is a temporary that closes at the end of its statement,
    // so a load straight after the call sees the whole content.
    void write(const std::string& relative, const std::string& content) {
        const fs::path file = root / "assets" / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }

    fs::path root;
};

// An asset type with no loader until a test adds one.
struct Clip : Asset {
    explicit Clip(std::string path) : Asset(std::move(path)) {}
};

TEST_F(ResourcesTest, ATextAssetIsFoundByItsPathWithoutExtension) {
    write("Data/CarTable.txt", "from txt");
    write("Data/CarTable.json", "{\"a\":1}");
    write("Data/Plain", "no extension");
    // The explicit length of 3 is needed because the content starts with a zero byte, at which a
    // plain C string would end.
    write("Data/Blob.bytes", std::string("\x00\x01\xff", 3));
    // A directory whose name matches a tried extension, to show that existing under the right name
    // isn't enough.
    fs::create_directories(root / "assets" / "Data" / "Folder.json");

    auto json = Resources::load<TextAsset>("Data/CarTable");
    ASSERT_NE(json, nullptr);
    EXPECT_EQ(json->text(), "{\"a\":1}") << ".json is tried before .txt";
    EXPECT_EQ(json->path(), "Data/CarTable");
    EXPECT_EQ(json->name(), "CarTable");
    EXPECT_EQ(Resources::load<TextAsset>("Data/Plain")->text(), "no extension");
    EXPECT_EQ(Resources::load<TextAsset>("Data/Blob")->bytes(), std::string_view("\x00\x01\xff", 3));
    EXPECT_EQ(Resources::load<TextAsset>("Data/Folder"), nullptr) << "a folder is not an asset";
    EXPECT_EQ(Resources::load<TextAsset>("Data/Missing"), nullptr);
    EXPECT_TRUE(logs().empty()) << "a missing asset is a plain miss";
}

TEST_F(ResourcesTest, PathsLeavingTheAssetFolderAreRefused) {
    write("x.txt", "inside");
    write("a/b.txt", "inside");
    // The list has parent steps, absolute paths, drive letters and backslashes. "a/.." would end
    // up inside the folder and is refused all the same, as any ".." part is.
    for (const char* path : {"../x", "/etc/passwd", "a/../../b", "C:\\x", "C:/x", "..", "a/..", "a\\b", "\\x"}) {
        SCOPED_TRACE(path);
        clearLogs();
        EXPECT_FALSE(Resources::isValidPath(path));
        EXPECT_EQ(Resources::load(path), nullptr);
        EXPECT_EQ(Resources::load<TextAsset>(path), nullptr);
        // One error for each of the two loads; isValidPath reports nothing. The count also tells a
        // refusal from a missing file, which logs no error.
        EXPECT_EQ(logsOf(LogType::Error).size(), 2u);
    }
    // ".." is refused as a part, not as letters.
    write("a..b/c..txt", "dots");
    EXPECT_TRUE(Resources::isValidPath("a..b/c."));
    EXPECT_EQ(Resources::load<TextAsset>("a..b/c.")->text(), "dots");
    EXPECT_EQ(Resources::load<TextAsset>("a/b")->text(), "inside");
}

TEST_F(ResourcesTest, ATypedLoadGivesNoneOnATypeMismatch) {
    write("Data/Table.txt", "rows");
    Templates::add("UI/Prefab/Panel", Builder("Panel"));

    // Something exists at each of these paths, but not of the type asked for, and the result is
    // null instead of a pointer of the wrong type.
    EXPECT_EQ(Resources::load<ObjectTemplate>("Data/Table"), nullptr);
    EXPECT_EQ(Resources::load<TextAsset>("UI/Prefab/Panel"), nullptr);
    EXPECT_EQ(Resources::load<Clip>("Data/Table"), nullptr) << "no loader for the type";
    EXPECT_NE(Resources::load<ObjectTemplate>("UI/Prefab/Panel"), nullptr);
    // An untyped load takes whatever is there.
    EXPECT_NE(std::dynamic_pointer_cast<TextAsset>(Resources::load("Data/Table")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ObjectTemplate>(Resources::load("UI/Prefab/Panel")), nullptr);
}

TEST_F(ResourcesTest, OtherModulesAddLoadersForTheirTypes) {
    std::vector<std::string> asked;
    // The loader holds a reference to asked, so it has to be removed before this test returns.
    const int32_t id = Resources::addLoader<Clip>([&](const std::string& path) -> std::shared_ptr<Clip> {
        asked.push_back(path);
        return path == "Sound/Horn" ? std::make_shared<Clip>(path) : nullptr;
    });
    EXPECT_NE(Resources::load<Clip>("Sound/Horn"), nullptr);
    EXPECT_EQ(Resources::load<Clip>("Sound/None"), nullptr);
    EXPECT_EQ(Resources::load<Clip>("../Sound/Horn"), nullptr);
    EXPECT_EQ(asked, (std::vector<std::string>{"Sound/Horn", "Sound/None"})) << "a refused path reaches no loader";
    Resources::removeLoader(id);
    // Null again although the same path loaded before: without its loader, the earlier result
    // isn't handed out.
    EXPECT_EQ(Resources::load<Clip>("Sound/Horn"), nullptr);
}

TEST_F(ResourcesTest, AnAsyncLoadFinishesOnALaterFrame) {
    write("Data/Table.tsv", "a\tb");
    auto request = Resources::loadAsync<TextAsset>("Data/Table");
    // A wrong type and a missing asset still give a request. Both finish on the same frame as the
    // good one and show the failure only through a null asset.
    auto mismatch = Resources::loadAsync<ObjectTemplate>("Data/Table");
    auto missing = Resources::loadAsync("Data/Missing");
    std::shared_ptr<Asset> got;
    int calls = 0;
    request->setCompleted([&](ResourceRequest& r) {
        ++calls;
        got = r.asset();
    });
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(request->asset(), nullptr);
    EXPECT_EQ(calls, 0);

    frame();
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->progress(), 1.0f);
    EXPECT_EQ(calls, 1);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(request->assetAs<TextAsset>()->text(), "a\tb");
    EXPECT_TRUE(mismatch->isDone());
    EXPECT_EQ(mismatch->asset(), nullptr);
    EXPECT_TRUE(missing->isDone());
    EXPECT_EQ(missing->asset(), nullptr);
}

TEST_F(ResourcesTest, AnAsyncLoadStartedByACallbackWaitsForTheNextFrame) {
    write("Data/A.txt", "a");
    std::shared_ptr<ResourceRequest> inner;
    auto outer = Resources::loadAsync("Data/A");
    // If the inner load finished within the same frame, a callback that keeps starting loads could
    // hold that frame forever.
    outer->setCompleted([&](ResourceRequest&) { inner = Resources::loadAsync("Data/A"); });
    frame();
    ASSERT_NE(inner, nullptr);
    EXPECT_FALSE(inner->isDone());
    frame();
    EXPECT_TRUE(inner->isDone());
}

TEST_F(ResourcesTest, ARefusedAsyncLoadIsReportedAtOnceAndEndsWithNone) {
    auto request = Resources::loadAsync("../../secret");
    // The error is logged by the call itself, and the count is still 1 after the frame, so
    // finishing the request doesn't report it a second time. The caller gets a normal request that
    // ends with null.
    EXPECT_EQ(logsOf(LogType::Error).size(), 1u);
    EXPECT_FALSE(request->isDone());
    frame();
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->asset(), nullptr);
    EXPECT_EQ(logsOf(LogType::Error).size(), 1u);
}

TEST_F(ResourcesTest, ReleasingUnusedAssetsFinishesOnALaterFrame) {
    auto op = Resources::unloadUnusedAssets();
    EXPECT_FALSE(op->isDone());
    frame();
    EXPECT_TRUE(op->isDone());
}

}  // namespace
