// The app's folders and the process-wide preference store.
#include "engine/storage/AppFolders.h"
#include "engine/storage/MemoryPreferenceStore.h"
#include "engine/storage/SqlitePreferenceStore.h"
#include "tests/engine/storage/StorageTestSupport.h"
#include "tests/support/EngineTest.h"

#include <cstdlib>
#include <optional>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // The old value is copied before the change, because setenv() may invalidate the pointer
    // getenv() gave. A null value removes the variable, which is not the same as setting it to an
    // empty string.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) setenv(name, value, 1); else unsetenv(name);
    }
    ~ScopedEnv() {
        // A variable that did not exist before is removed again rather than left empty; the
        // optional keeps those two cases apart.
        if (m_old) setenv(m_name, m_old->c_str(), 1); else unsetenv(m_name);
    }

private:
    // Only the pointer is kept, and the destructor uses it, so the name must outlive this object.
    // The string literals passed here do.
    const char* m_name;
    std::optional<std::string> m_old;
};

class AppFoldersTest : public testing_support::EngineTest {
protected:
    storage_test::TempFolder m_folder;
};

struct FolderCase {
    const char* name;
    const char* xdg;       // relative to the temp folder when it starts with '/', else as is
    const char* expected;  // relative to the temp folder
};

// GoogleTest finds this by its name and prints the case name in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class PersistentFolderTest : public AppFoldersTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(PersistentFolderTest, FollowsTheBaseDirectoryRules) {
    const FolderCase& c = GetParam();
    const fs::path root = m_folder.path();
    // HOME points into the temp folder too, so the cases that fall back to .local/share do not
    // touch the user's real folder.
    ScopedEnv home("HOME", root.c_str());
    std::string xdgValue;
    // "/xdg" becomes the temp folder's path followed by "/xdg", while "relative/data" is passed as
    // it is. An empty string has the terminator as its first character, so it is passed on empty.
    if (c.xdg) xdgValue = c.xdg[0] == '/' ? (root.string() + c.xdg) : std::string(c.xdg);
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg ? xdgValue.c_str() : nullptr);

    const fs::path folder = AppFolders::persistentDataFolder();
    EXPECT_EQ(folder, root / c.expected);
    EXPECT_TRUE(fs::is_directory(folder));  // made on demand
    EXPECT_EQ(AppFolders::preferencesFile(), root / c.expected / "preferences.db");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PersistentFolderTest,
    ::testing::Values(FolderCase{"XdgDataHome", "/xdg", "xdg/kart"}, FolderCase{"NoXdg", nullptr, ".local/share/kart"},
                      FolderCase{"EmptyXdg", "", ".local/share/kart"},
                      FolderCase{"RelativeXdgIsIgnored", "relative/data", ".local/share/kart"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST_F(AppFoldersTest, OverridesHoldUntilTheRuntimeIsReset) {
    // The test makes neither "data" nor "nested", so the getter has to create the missing parent
    // as well.
    AppFolders::setPersistentDataFolder(m_folder.path() / "data" / "nested");
    AppFolders::setAssetFolder(m_folder.path() / "assets");
    EXPECT_EQ(AppFolders::persistentDataFolder(), m_folder.path() / "data" / "nested");
    EXPECT_TRUE(fs::is_directory(m_folder.path() / "data" / "nested"));
    EXPECT_EQ(AppFolders::assetFolder(), m_folder.path() / "assets");

    Runtime::instance().reset();
    // With the override gone the environment decides again, so it is pointed into the temp folder
    // before the default is asked for.
    ScopedEnv xdg("XDG_DATA_HOME", (m_folder.path() / "xdg").c_str());
    EXPECT_EQ(AppFolders::persistentDataFolder(), m_folder.path() / "xdg" / "kart");
    EXPECT_NE(AppFolders::assetFolder(), m_folder.path() / "assets");
}

TEST_F(AppFoldersTest, AFolderThatCannotBeMadeIsReported) {
    // Nothing can be created below a plain file, whatever the user's permissions are, so the
    // failure is certain.
    storage_test::writeBytes(m_folder.path() / "file", "x");
    AppFolders::setPersistentDataFolder(m_folder.path() / "file" / "kart");
    EXPECT_EQ(AppFolders::persistentDataFolder(), m_folder.path() / "file" / "kart");
    ASSERT_EQ(logsOf(LogType::Error).size(), 1u);
    EXPECT_NE(logsOf(LogType::Error)[0].find("AppFolders: cannot create the data folder"), std::string::npos);
}

TEST_F(AppFoldersTest, TheSharedStoreCanBeInjectedAndIsDroppedByAReset) {
    auto memory = std::make_unique<MemoryPreferenceStore>();
    // Taken before the move, since the shared store owns the object afterwards. The pointer must
    // not be used once the reset below has dropped the store.
    MemoryPreferenceStore* raw = memory.get();
    EXPECT_EQ(&PreferenceStore::setShared(std::move(memory)), raw);
    PreferenceStore::shared().setInt("a", 1);
    EXPECT_EQ(raw->getInt("a", 0), 1);

    Runtime::instance().reset();
    // After the reset the default opens, in the data folder the test points to.
    AppFolders::setPersistentDataFolder(m_folder.path());
    PreferenceStore& fresh = PreferenceStore::shared();
    EXPECT_FALSE(fresh.hasKey("a"));
    auto* sqlite = dynamic_cast<SqlitePreferenceStore*>(&fresh);
    ASSERT_NE(sqlite, nullptr);
    EXPECT_EQ(sqlite->file(), m_folder.path() / "preferences.db");
    fresh.setInt("b", 2);
    EXPECT_TRUE(fresh.save());
    // Dropping the store makes the next shared() open the file again, so the 2 is read from disk
    // and not from memory.
    PreferenceStore::resetShared();
    EXPECT_EQ(PreferenceStore::shared().getInt("b", 0), 2);
    // The last store has its file in m_folder, so it is dropped before the fixture destroys that
    // folder.
    PreferenceStore::resetShared();
}

}  // namespace
