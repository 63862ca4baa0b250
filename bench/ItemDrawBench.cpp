// The card-pack draw: 8 cards with a guarantee over a 500-entry group, items of grades 3 to 6
// (with a guarantee grade that most draws miss), counts from a count table of four rows per
// grade, the tables in the game's registry.
#include "data/GameTableHelper.h"

#include "foundation/Crypto.h"
#include "foundation/Logx.h"

#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/scene/Resources.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using KorvaneHelper::Crypto;

// Also the row count the benchmark checks after loading, so generated files and check cannot drift
// apart.
constexpr int kEntries = 500;

// Writes a small set of generated tables to a temporary folder, loads them into the registry on
// use(), and deletes the folder when destroyed.
class Assets {
public:
    // The process id keeps benchmarks running side by side apart; leftovers from an earlier
    // process with the same id are removed first.
    Assets() : m_root(fs::temp_directory_path() / ("kart-draw-bench-" + std::to_string(::getpid()))) {
        fs::remove_all(m_root);
        fs::create_directories(m_root / "assets" / "Table");
        std::string items = "header\n";
        std::string entries = "header\n";
        for (int r = 1; r <= kEntries; ++r) {
            // Spreads the grades evenly: r = 1, 2, 3, 4 gives 4, 5, 6, 3, so each of the four
            // grades gets 125 of the 500 items.
            const int grade = 3 + r % 4;
            items += std::to_string(2000 + r) + "\t1\t2\t" + std::to_string(r) + "\t1\t" + std::to_string(grade) + "\t1\t0\t" +
                     std::to_string(r % 20) + "\n";
            // Entry r points to item 2000 + r, the id written in the item row above; the two must
            // keep the same offset.
            entries += std::to_string(r) + "\t1\t" + std::to_string(2000 + r) + "\t1\t3\t1\t1\n";
        }
        write("ItemTable", items);
        write("Item_RandTable", entries);
        write("Item_Rand_TypeTable", "header\n1\t1\t2\t0\t0\t60\t30\t9\t1\n");
        std::string counts = "header\n";
        int id = 1;
        for (int grade = 3; grade <= 6; ++grade) {
            for (int count = 1; count <= 4; ++count) {
                // Integer division makes the last column fall with the count: 50, 25, 16, 12 for
                // counts 1 to 4. The ids run from 1 to 16.
                counts += std::to_string(id++) + "\t1\t2\t" + std::to_string(grade) + "\t" + std::to_string(count) + "\t" +
                          std::to_string(50 / count) + "\n";
            }
        }
        write("Item_Type_Grade_RandTable", counts);
    }
    ~Assets() { fs::remove_all(m_root); }

    // The root folder must be set before the loads, which use paths relative to it, and clearing
    // the registry first drops tables another benchmark left there.
    void use() const {
        engine::Runtime::instance().reset();
        engine::Resources::setRootFolder(m_root);
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Off);
        GameTableHelper& registry = *GameTableHelper::instance();
        registry.clear();
        registry.load<ItemTable>(eTable::Item, "Table/ItemTable", Crypto::empty());
        registry.load<ItemRandTable>(eTable::ItemRand, "Table/Item_RandTable", Crypto::empty());
        registry.load<ItemRandTypeTable>(eTable::ItemRandType, "Table/Item_Rand_TypeTable", Crypto::empty());
        registry.load<ItemTypeGradeRandTable>(eTable::ItemTypeGradeRand, "Table/Item_Type_Grade_RandTable", Crypto::empty());
    }

private:
    void write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a table is loaded from it.
        std::ofstream(m_root / "assets" / "Table" / (name + ".txt"), std::ios::binary) << text;
    }

    fs::path m_root;
};

void BM_DrawEightCardsFrom500Entries(benchmark::State& state) {
    // Static because the library may call this function several times while it settles on an
    // iteration count; the files are written once and removed at program exit.
    static const Assets assets;
    assets.use();
    // Reseeding on each call makes repeated runs draw the same sequence of cards.
    engine::Random::seed(17);
    const ItemRandTable* rand = GameTableHelper::instance()->getTable<ItemRandTable>(eTable::ItemRand);
    // Without this check a failed load would end in a null pointer or in the timing of draws from
    // a short table.
    if (!rand || rand->rowCount() != kEntries) {
        state.SkipWithError("the draw tables did not load");
        return;
    }
    for (auto _ : state) {
        const auto cards = rand->draw(30, 1, 8, 6);
        benchmark::DoNotOptimize(cards.data());
    }
    GameTableHelper::instance()->clear();
}
BENCHMARK(BM_DrawEightCardsFrom500Entries)->Unit(benchmark::kMicrosecond);

}  // namespace
