// BuyShopItem of the eight-card pack (shop id 90004, 220 cash) at the large player, through the
// server with its save point on the SQLite store, and the handler alone.
#include "bench/LargePlayer.h"
#include "server/protocols/ShopProtocols.h"

#include "game/Define.h"

#include "engine/storage/MemoryPreferenceStore.h"
#include "engine/storage/SqlitePreferenceStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;
using large_player::fillLargePlayer;
using large_player::scratch;
using large_player::startServer;

constexpr int32_t kEightCardPack = 90004;

// Enough cash for every purchase of a run.
void fillCash(GameServer& server) {
    // The count is written straight into the record of the player's cash, so this has to run after
    // fillLargePlayer. When no cash record is found, the balance is left as it is. At 220 cash a
    // pack, 2^40 (about 1.1 trillion) pays for nearly five billion purchases; the cast to int64_t
    // is needed because shifting a 32-bit int by 40 is undefined.
    auto items = server.getDB<ItemDB>("Item");
    if (auto cash = items->items().find(Define::cashType)) cash->count(int64_t{1} << 40);
    server.saveUsedDBs();
}

void BM_BuyShopItemEightCardPackWithSavePointOnSqlite(benchmark::State& state) {
    const fs::path file = scratch() / "prefs.sqlite";
    fs::create_directories(file.parent_path());
    // A database left by an earlier run is deleted before the store is created on that path, so
    // every run starts from the same state.
    fs::remove(file);
    GameServer* server = startServer(std::make_unique<engine::SqlitePreferenceStore>(file));
    fillLargePlayer(*server);
    fillCash(*server);
    auto c2s = std::make_shared<C2S_BuyShopItem>(kEightCardPack, 1, false);
    int64_t failures = 0;
    for (auto _ : state) {
        // The callback counts refusals through a reference to a local, and the total is judged
        // only after the loop, which keeps the error report out of the timing.
        server->request<S2C_BuyShopItem>(c2s, [&](std::shared_ptr<S2C_BuyShopItem> s2c) {
            if (!s2c->isSuccess()) ++failures;
            benchmark::DoNotOptimize(s2c);
        });
    }
    // One refused purchase turns the whole result into an error, because an average that mixes
    // sales and refusals would not be the cost of a sale.
    if (failures > 0) state.SkipWithError("a purchase failed");
    // The shared store and the runtime are reset first, and the folder holding the database file
    // is deleted last.
    engine::PreferenceStore::resetShared();
    engine::Runtime::instance().reset();
    fs::remove_all(scratch());
}
BENCHMARK(BM_BuyShopItemEightCardPackWithSavePointOnSqlite)->Unit(benchmark::kMicrosecond);

// Calls the handler's process directly instead of going through the server's request, and keeps
// the preferences in memory. The gap to the SQLite benchmark therefore covers both the server's
// path around the handler and the store.
void BM_BuyShopItemEightCardPackHandler(benchmark::State& state) {
    GameServer* server = startServer(std::make_unique<engine::MemoryPreferenceStore>());
    fillLargePlayer(*server);
    fillCash(*server);
    ProtocolBuyShopItem handler;
    auto c2s = std::make_shared<C2S_BuyShopItem>(kEightCardPack, 1, false);
    for (auto _ : state) {
        handler.process(c2s, [](std::shared_ptr<KorvaneHelper::S2C> s2c) { benchmark::DoNotOptimize(s2c); });
    }
    engine::PreferenceStore::resetShared();
    engine::Runtime::instance().reset();
}
BENCHMARK(BM_BuyShopItemEightCardPackHandler)->Unit(benchmark::kMicrosecond);

}  // namespace
