// The campaign race conversation at the large player (40 cars, 300 items, 80 shop goods, 40
// achievements, 20 campaign races) on the repository's tables, through the server with its save points on the
// SQLite store: EnterRace, StartRace, FinishCar for eight cars, FinishRace, GetRaceResult
// twice and ReceiveRaceResultReward. Race 1's extra AI group holds six cars here, so the race
// has the player, its rival and six extras.
#include "bench/LargePlayer.h"

#include "server/protocols/RaceProtocols.h"

#include "engine/storage/SqlitePreferenceStore.h"

#include <benchmark/benchmark.h>

namespace {

namespace fs = std::filesystem;
using large_player::scratch;

// Race 1's extra AI group gets six cars, so the race has eight.
void sixExtras(const std::string& stem, std::string& rows) {
    if (stem != "Extra_AI_GroupTable") return;
    const std::string group1 = "\n1\t1110\t1111\t1112\t0\t0\t0";
    const size_t at = rows.find(group1);
    if (at != std::string::npos) rows.replace(at, group1.size(), "\n1\t1110\t1111\t1112\t1120\t1121\t1122");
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
    GameServer* server = large_player::startServer(std::make_unique<engine::SqlitePreferenceStore>(file), &sixExtras);
    large_player::fillLargePlayer(*server);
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
