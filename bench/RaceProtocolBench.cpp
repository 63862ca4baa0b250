// The campaign race conversation at a large player (40 cars, 300 items, 40 achievements, 20
// campaign races) on the repository's tables, through the server with its save points on the
// SQLite store: EnterRace, StartRace, FinishCar for eight cars, FinishRace, GetRaceResult
// twice and ReceiveRaceResultReward. Race 1's extra AI group holds six cars here, so the race
// has the player, its rival and six extras.
#include "server/GameServer.h"
#include "server/protocols/RaceProtocols.h"

#include "data/CarTable.h"
#include "data/GameTableHelper.h"
#include "data/ItemTable.h"
#include "data/RaceTable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SqlitePreferenceStore.h"

#include "foundation/Logx.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path scratch() { return fs::temp_directory_path() / ("kart-race-bench-" + std::to_string(::getpid())); }

void loadTables() {
    const fs::path root = scratch();
    fs::create_directories(root / "assets" / "Table");
    for (const auto& entry : fs::directory_iterator(fs::path(KART_SOURCE_DIR) / "assets" / "tables")) {
        if (entry.path().extension() != ".tsv") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string rows = text.str();
        if (entry.path().stem() == "Extra_AI_GroupTable") {
            const std::string group1 = "\n1\t1110\t1111\t1112\t0\t0\t0";
            const size_t at = rows.find(group1);
            if (at != std::string::npos) rows.replace(at, group1.size(), "\n1\t1110\t1111\t1112\t1120\t1121\t1122");
        }
        std::ofstream(root / "assets" / "Table" / (entry.path().stem().string() + ".txt"), std::ios::binary) << rows;
    }
    engine::Resources::setRootFolder(root);
    GameTableHelper::instance()->initialize(KorvaneHelper::Crypto::empty());
}

void fillLargePlayer(GameServer& server) {
    auto cars = server.getDB<CarDB>("Car");
    auto items = server.getDB<ItemDB>("Item");
    auto missions = server.getDB<MissionDB>("Mission");
    auto campaign = server.getDB<CampaignDB>("Campaign");
    const auto* carTable = GameTableHelper::instance()->getTable<CarTable>(eTable::Car);
    const auto carRows = carTable->findRowsLinq([](const CarRow&) { return true; });
    for (int i = 0; cars->cars().count() < 40; ++i) {
        auto car = LocalCar::create(*carRows[static_cast<size_t>(i) % carRows.size()], 0);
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
    missions->createAchievementMissions();
    const auto* raceTable = GameTableHelper::instance()->getTable<RaceTable>(eTable::Race);
    for (const RaceRow* row : raceTable->findRowsLinq([](const RaceRow& r) { return r.m_raceType == eRaceType::Campaign; })) {
        if (campaign->campaign().races().size() >= 20) break;
        campaign->campaign().addRace(*row);
    }
    server.saveUsedDBs();
}

template <class S, class C>
std::shared_ptr<S> ask(GameServer& server, std::shared_ptr<C> c2s) {
    std::shared_ptr<S> answer;
    server.request<S>(std::move(c2s), [&](std::shared_ptr<S> s2c) { answer = std::move(s2c); });
    return answer;
}

void BM_CampaignRaceConversationOnSqlite(benchmark::State& state) {
    const fs::path file = scratch() / "prefs.sqlite";
    fs::create_directories(file.parent_path());
    fs::remove(file);
    engine::Runtime::instance().reset();
    KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Off);
    engine::PreferenceStore::setShared(std::make_unique<engine::SqlitePreferenceStore>(file));
    loadTables();
    engine::GameObject* go = engine::GameObject::create("GameServer", false);
    GameServer* server = go->addComponent<GameServer>();
    go->setActive(true);
    server->initialize({});
    fillLargePlayer(*server);
    const int32_t carId = server->getDB<CarDB>("Car")->getCurrentCar()->id();

    auto enter = std::make_shared<C2S_EnterRace>();
    enter->m_raceId = 1;
    enter->m_carId = carId;
    auto finish = std::make_shared<C2S_FinishRace>();
    finish->m_roadLength = 2400.0f;
    auto result = std::make_shared<C2S_GetRaceResult>();
    auto reward = std::make_shared<C2S_ReceiveRaceResultReward>();
    LocalRaceRecord record;
    record.startRpmResult = eStartRpmResult::Perfect;
    record.driftLength = 320.0f;
    size_t cars = 0;
    for (auto _ : state) {
        ask<S2C_EnterRace>(*server, enter);
        auto started = ask<S2C_StartRace>(*server, std::make_shared<C2S_StartRace>());
        float lap = 50.0f;
        auto finishCar = [&](const std::string& uuid, const LocalRaceRecord& raceRecord) {
            auto c2s = std::make_shared<C2S_FinishCar>();
            c2s->m_carUuid = uuid;
            c2s->m_lapTime = lap += 1.5f;
            c2s->m_raceRecord = raceRecord;
            ask<S2C_FinishCar>(*server, c2s);
        };
        finishCar(started->m_playerCar->uuid(), record);
        for (const auto& enemy : *started->m_enemyCars) finishCar(enemy.localCar->uuid(), LocalRaceRecord{});
        cars = 1 + started->m_enemyCars->size();
        ask<S2C_FinishRace>(*server, finish);
        result->m_playerCarUuid = started->m_playerCar->uuid();
        benchmark::DoNotOptimize(ask<S2C_GetRaceResult>(*server, result));
        benchmark::DoNotOptimize(ask<S2C_GetRaceResult>(*server, result));
        benchmark::DoNotOptimize(ask<S2C_ReceiveRaceResultReward>(*server, reward));
    }
    state.counters["cars"] = static_cast<double>(cars);
    engine::PreferenceStore::resetShared();
    engine::Runtime::instance().reset();
    fs::remove_all(scratch());
}
BENCHMARK(BM_CampaignRaceConversationOnSqlite)->Unit(benchmark::kMillisecond);

}  // namespace
