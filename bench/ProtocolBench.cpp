// The protocols at a large player (40 cars, 300 items, 80 shop goods, 40 achievements, 20
// campaign races) on the repository's tables: a Login, a Login with its save point on the
// SQLite store, and the two lobby queries that walk every car and the inventory
// (GetPartsItemStatus, IsEnableUpgradeCar).
#include "bench/LargePlayer.h"
#include "server/GameProtocol.h"
#include "server/GameServer.h"
#include "server/protocols/CarProtocols.h"
#include "server/protocols/UserProtocols.h"

#include "data/CarTable.h"
#include "data/GameTableHelper.h"
#include "data/RaceTable.h"
#include "data/ShopTable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/storage/MemoryPreferenceStore.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SqlitePreferenceStore.h"

#include "foundation/Logx.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using large_player::fillLargePlayer;
using large_player::scratch;
using large_player::startServer;

// Calls the handler's process() directly instead of server->request(), so the difference from the
// SQLite variant below covers the request path and its save point.
void BM_Login(benchmark::State& state) {
    GameServer* server = startServer(std::make_unique<engine::MemoryPreferenceStore>());
    fillLargePlayer(*server);
    ProtocolLogin login;
    // One request object serves all iterations, so building it is not timed.
    auto c2s = std::make_shared<C2S_Login>();
    for (auto _ : state) {
        login.process(c2s, [](std::shared_ptr<KorvaneHelper::S2C> s2c) { benchmark::DoNotOptimize(s2c); });
    }
    // Drops the store and the runtime's objects, so the next benchmark fills its own player from
    // an empty store.
    engine::PreferenceStore::resetShared();
    engine::Runtime::instance().reset();
}
BENCHMARK(BM_Login)->Unit(benchmark::kMicrosecond);

void BM_LoginWithSavePointOnSqlite(benchmark::State& state) {
    const fs::path file = scratch() / "prefs.sqlite";
    fs::create_directories(file.parent_path());
    // Deletes a database left by an earlier run, so the player is always filled into a new file. A
    // file that does not exist is no error for fs::remove().
    fs::remove(file);
    GameServer* server = startServer(std::make_unique<engine::SqlitePreferenceStore>(file));
    fillLargePlayer(*server);
    auto c2s = std::make_shared<C2S_Login>();
    for (auto _ : state) {
        // Goes through the server as a game request does; this is the path that includes the save
        // point.
        server->request<S2C_Login>(c2s, [](std::shared_ptr<S2C_Login> s2c) { benchmark::DoNotOptimize(s2c); });
    }
    // The shared store is dropped before the folder is removed further down, because some
    // platforms refuse to delete a database file that is still open.
    engine::PreferenceStore::resetShared();
    engine::Runtime::instance().reset();
    fs::remove_all(scratch());
}
BENCHMARK(BM_LoginWithSavePointOnSqlite)->Unit(benchmark::kMicrosecond);

// Calls the handler directly, as BM_Login does, with one fixed item id.
void BM_GetPartsItemStatus(benchmark::State& state) {
    GameServer* server = startServer(std::make_unique<engine::MemoryPreferenceStore>());
    fillLargePlayer(*server);
    ProtocolGetPartsItemStatus handler;
    auto c2s = std::make_shared<C2S_GetPartsItemStatus>();
    c2s->m_itemId = 5045;  // a material no car needs now: every car is walked
    for (auto _ : state) {
        handler.process(c2s, [](std::shared_ptr<KorvaneHelper::S2C> s2c) { benchmark::DoNotOptimize(s2c); });
    }
    engine::PreferenceStore::resetShared();
    engine::Runtime::instance().reset();
}
BENCHMARK(BM_GetPartsItemStatus)->Unit(benchmark::kMicrosecond);

// One iteration asks about every car in the garage, so the reported time is for the whole set:
// with 40 cars, 400 µs would mean 10 µs a query.
void BM_IsEnableUpgradeCarForEveryCar(benchmark::State& state) {
    GameServer* server = startServer(std::make_unique<engine::MemoryPreferenceStore>());
    fillLargePlayer(*server);
    ProtocolIsEnableUpgradeCar handler;
    auto cars = server->getDB<CarDB>("Car");
    std::vector<std::shared_ptr<C2S_IsEnableUpgradeCar>> requests;
    // The requests are made before the loop, so copying the uuids and allocating the messages stay
    // out of the timing.
    for (const auto& car : cars->cars()) {
        auto c2s = std::make_shared<C2S_IsEnableUpgradeCar>();
        c2s->m_carUuid = car->uuid();
        c2s->m_isCheckPrice = true;
        requests.push_back(c2s);
    }
    for (auto _ : state) {
        for (const auto& c2s : requests) {
            handler.process(c2s, [](std::shared_ptr<KorvaneHelper::S2C> s2c) { benchmark::DoNotOptimize(s2c); });
        }
    }
    // The local requests hold copies of the uuids, so nothing here reads the car records after the
    // reset.
    engine::PreferenceStore::resetShared();
    engine::Runtime::instance().reset();
}
BENCHMARK(BM_IsEnableUpgradeCarForEveryCar)->Unit(benchmark::kMicrosecond);

}  // namespace
