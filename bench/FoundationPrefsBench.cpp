// 1,000 preference writes on the SQLite store in a temporary folder: committed in one batch
// against saved one by one (every PlayerPrefsHelper set saves at once).
#include "foundation/PlayerPrefsHelper.h"

#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SqlitePreferenceStore.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using KorvaneHelper::PlayerPrefsHelper;

namespace {

namespace fs = std::filesystem;

// Times 1,000 integer writes through PlayerPrefsHelper, once grouped in a batch and once saved
// singly. Each benchmark holds a TempStore, which installs a new SQLite database as the shared
// store that the helper writes to and takes it down at the end. Keys are made before the loop, so
// building them is not timed. Both benchmarks check the outcome and report an error if saving
// failed.
constexpr int kWrites = 1000;

// The app's store on a fresh database file in a folder of its own, removed afterwards.
class TempStore {
public:
    TempStore() {
        // mkdtemp replaces the six X in place and creates the folder, so the pattern must be a
        // writable string, and afterwards it holds the real path.
        std::string pattern = (fs::temp_directory_path() / "kart-prefs-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) m_folder = pattern;
        engine::PreferenceStore::setShared(std::make_unique<engine::SqlitePreferenceStore>(m_folder / "preferences.db"));
    }
    ~TempStore() {
        // The shared store goes first, so that the database is no longer in use when its folder is
        // deleted. The error_code form keeps a failed removal from throwing out of the destructor.
        engine::PreferenceStore::resetShared();
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
    // A copy would reset the shared store and delete the folder a second time.
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;

private:
    fs::path m_folder;
};

std::vector<std::string> makeKeys() {
    std::vector<std::string> keys;
    keys.reserve(kWrites);
    for (int i = 0; i < kWrites; ++i) keys.push_back("bench_key_" + std::to_string(i));
    return keys;
}

void BM_PrefsWrites1000_OneBatch(benchmark::State& state) {
    TempStore store;
    const std::vector<std::string> keys = makeKeys();
    int32_t round = 0;
    for (auto _ : state) {
        // Changes every value from one iteration to the next: key 5 gets 6, then 7. No write
        // repeats the value already stored.
        ++round;
        PlayerPrefsHelper::Batch batch;
        for (int i = 0; i < kWrites; ++i) PlayerPrefsHelper::setInt(keys[static_cast<size_t>(i)], round + i);
        if (!batch.commit()) state.SkipWithError("the batch did not save");
    }
    state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_PrefsWrites1000_OneBatch)->Unit(benchmark::kMillisecond);

void BM_PrefsWrites1000_SavedOneByOne(benchmark::State& state) {
    TempStore store;
    const std::vector<std::string> keys = makeKeys();
    int32_t round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < kWrites; ++i) PlayerPrefsHelper::setInt(keys[static_cast<size_t>(i)], round + i);
    }
    // Looked at once, after the timed loop: changes still unsaved here mean that a save did not go
    // through.
    if (engine::PreferenceStore::shared().hasUnsavedChanges()) state.SkipWithError("a save failed");
    state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_PrefsWrites1000_SavedOneByOne)->Unit(benchmark::kMillisecond);

}  // namespace
