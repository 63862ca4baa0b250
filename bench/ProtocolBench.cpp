// The protocols at a large player (40 cars, 300 items, 80 shop goods, 40 achievements, 20
// campaign races) on the repository's tables: a Login, a Login with its save point on the
// SQLite store, and the two lobby queries that walk every car and the inventory
// (GetPartsItemStatus, IsEnableUpgradeCar).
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

fs::path scratch() { return fs::temp_directory_path() / ("kart-protocol-bench-" + std::to_string(::getpid())); }

// The repository's tables as plain assets of a scratch folder, loaded into the registry.
void loadTables() {
    const fs::path root = scratch();
    fs::create_directories(root / "assets" / "Table");
    for (const auto& entry : fs::directory_iterator(fs::path(KART_SOURCE_DIR) / "assets" / "tables")) {
        if (entry.path().extension() != ".tsv") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::ofstream(root / "assets" / "Table" / (entry.path().stem().string() + ".txt"), std::ios::binary) << text.str();
    }
    engine::Resources::setRootFolder(root);
    GameTableHelper::instance()->initialize(KorvaneHelper::Crypto::empty());
}

GameServer* startServer(std::unique_ptr<engine::PreferenceStore> store) {
    engine::Runtime::instance().reset();
    KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Off);
    engine::PreferenceStore::setShared(std::move(store));
    loadTables();
    engine::GameObject* go = engine::GameObject::create("GameServer", false);
    GameServer* server = go->addComponent<GameServer>();
    go->setActive(true);
    server->initialize({});
    return server;
}

// Fills the databases to the large player's size.
void fillLargePlayer(GameServer& server) {
    auto cars = server.getDB<CarDB>("Car");
    auto items = server.getDB<ItemDB>("Item");
    auto shop = server.getDB<ShopDB>("Shop");
    auto missions = server.getDB<MissionDB>("Mission");
    auto campaign = server.getDB<CampaignDB>("Campaign");
    const auto* carTable = GameTableHelper::instance()->getTable<CarTable>(eTable::Car);
    const auto carRows = carTable->findRowsLinq([](const CarRow&) { return true; });
    for (int i = 0; cars->cars().count() < 40; ++i) {
        const CarRow& row = *carRows[static_cast<size_t>(i) % carRows.size()];
        auto car = LocalCar::create(row, 0);
        cars->cars().add(car, true);
        if (cars->isEmptyCurrentCar()) cars->currentCarUuid(car->uuid());
    }
    const auto* itemTable = GameTableHelper::instance()->getTable<ItemTable>(eTable::Item);
    const auto materials = itemTable->findRowsLinq([](const ItemRow& r) {
        return r.mainType() == eItem::Material || r.mainType() == eItem::SpecialParts;
    });
    bool isNew = false;
    for (int i = 0; items->items().count() < 300; ++i) {
        const ItemRow& row = *materials[static_cast<size_t>(i) % materials.size()];
        items->items().add(row.id(), row.getType(), 1 + i % 7, KorvaneHelper::ItemGrade(row.grade()), false, isNew);
    }
    const auto* shopTable = GameTableHelper::instance()->getTable<ShopTable>(eTable::Shop);
    const auto shopRows = shopTable->findRowsLinq([](const ShopRow&) { return true; });
    for (size_t i = 0; i < shopRows.size() && shop->shopItems().count() < 80; ++i) {
        shop->findOrCreateShopItem(shopRows[i]->m_shopCategory, shopRows[i]->id());
    }
    missions->createAchievementMissions();
    const auto* raceTable = GameTableHelper::instance()->getTable<RaceTable>(eTable::Race);
    for (const RaceRow* row : raceTable->findRowsLinq([](const RaceRow& r) { return r.m_raceType == eRaceType::Campaign; })) {
        if (campaign->campaign().races().size() >= 20) break;
        campaign->campaign().addRace(*row);
    }
    server.saveUsedDBs();
}

void BM_Login(benchmark::State& state) {
    GameServer* server = startServer(std::make_unique<engine::MemoryPreferenceStore>());
    fillLargePlayer(*server);
    ProtocolLogin login;
    auto c2s = std::make_shared<C2S_Login>();
    for (auto _ : state) {
        login.process(c2s, [](std::shared_ptr<KorvaneHelper::S2C> s2c) { benchmark::DoNotOptimize(s2c); });
    }
    engine::PreferenceStore::resetShared();
    engine::Runtime::instance().reset();
}
BENCHMARK(BM_Login)->Unit(benchmark::kMicrosecond);

void BM_LoginWithSavePointOnSqlite(benchmark::State& state) {
    const fs::path file = scratch() / "prefs.sqlite";
    fs::create_directories(file.parent_path());
    fs::remove(file);
    GameServer* server = startServer(std::make_unique<engine::SqlitePreferenceStore>(file));
    fillLargePlayer(*server);
    auto c2s = std::make_shared<C2S_Login>();
    for (auto _ : state) {
        server->request<S2C_Login>(c2s, [](std::shared_ptr<S2C_Login> s2c) { benchmark::DoNotOptimize(s2c); });
    }
    engine::PreferenceStore::resetShared();
    engine::Runtime::instance().reset();
    fs::remove_all(scratch());
}
BENCHMARK(BM_LoginWithSavePointOnSqlite)->Unit(benchmark::kMicrosecond);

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

void BM_IsEnableUpgradeCarForEveryCar(benchmark::State& state) {
    GameServer* server = startServer(std::make_unique<engine::MemoryPreferenceStore>());
    fillLargePlayer(*server);
    ProtocolIsEnableUpgradeCar handler;
    auto cars = server->getDB<CarDB>("Car");
    std::vector<std::shared_ptr<C2S_IsEnableUpgradeCar>> requests;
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
    engine::PreferenceStore::resetShared();
    engine::Runtime::instance().reset();
}
BENCHMARK(BM_IsEnableUpgradeCarForEveryCar)->Unit(benchmark::kMicrosecond);

}  // namespace
