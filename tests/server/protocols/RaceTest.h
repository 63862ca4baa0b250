#pragma once
// Fixture of the race, race-query and mission protocol tests: the shipped tables (the region
// reward of race 2 and the first stage reward of achievement chain 20 made car 101, so that a
// grant can fail; campaign race 3 open to max grade 6 only; a one-time package tied to race
// 1), a league room fake that keeps the room properties as text, and the steps of a race.

#include "server/protocols/MissionProtocols.h"
#include "server/protocols/RaceProtocols.h"
#include "server/protocols/RaceQueryProtocols.h"

#include "tests/server/protocols/ProtocolTest.h"
#include "tests/support/Repository.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace protocol_tests {

// The room as the race flow keeps it: "EnemyCars" as JSON text (or, for values no JSON text
// can carry, as a decoded list), "RaceMultiType" as a number, and the players' cars.
class FakeLeagueRoom : public LeagueRoom {
public:
    std::optional<std::string> enemyCarsText;
    std::optional<std::vector<Enemy>> decodedEnemyCars;
    std::optional<int32_t> multiType;
    std::vector<Player> players;
    std::vector<Enemy> savedEnemies;
    std::vector<Player> savedPlayers;

    bool tryGetEnemyCars(std::vector<Enemy>& enemyCars) override {
        if (decodedEnemyCars) {
            enemyCars = *decodedEnemyCars;
            return true;
        }
        return enemyCarsText && readEnemyCars(*enemyCarsText, enemyCars);
    }
    bool tryGetMultiType(eRaceMultiType& type) override {
        if (!multiType) return false;
        type = static_cast<eRaceMultiType>(*multiType);
        return true;
    }
    void saveCars() override {
        savedEnemies.clear();
        tryGetEnemyCars(savedEnemies);
        savedPlayers = players;
    }
    std::shared_ptr<Enemy> findSavedEnemyCar(const std::string& uuid) override {
        for (const Enemy& e : savedEnemies) {
            if (e.localCar && e.localCar->uuid() == uuid) return std::make_shared<Enemy>(e);
        }
        return nullptr;
    }
    std::shared_ptr<Player> findSavedPlayerCar(const std::string& uuid) override {
        for (const Player& p : savedPlayers) {
            if (p.localCar && p.localCar->uuid() == uuid) return std::make_shared<Player>(p);
        }
        return nullptr;
    }
};

inline std::string shippedRows(const std::string& stem) {
    std::ifstream in(testing_support::repositoryRoot() / "assets" / "tables" / (stem + ".tsv"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    return all.substr(all.find('\n') + 1);
}

inline std::string replaceRow(std::string rows, const std::string& id, const std::string& row);

// The shipped races with campaign race 3 admitting max grade 6 only.
inline std::string raceRows() {
    std::string rows = shippedRows("RaceTable");
    const size_t start = rows.find("\n3\t1\t") + 1;
    const size_t grades = rows.find("\t3,6\t", start);
    rows.replace(grades, 5, "\t6\t");
    return rows;
}

// The shipped rows with one row (by its id cell) replaced.
inline std::string replaceRow(std::string rows, const std::string& id, const std::string& row) {
    const size_t at = rows.find("\n" + id + "\t");
    const size_t start = rows.compare(0, id.size() + 1, id + "\t") == 0 ? 0 : at + 1;
    const size_t end = rows.find('\n', start);
    rows.replace(start, end == std::string::npos ? std::string::npos : end - start, row);
    return rows;
}

class RaceTest : public ProtocolTest {
public:
    static constexpr int32_t kCampaignRace = 1;
    static constexpr int32_t kCarRewardRace = 2;  // its region reward is car 101
    static constexpr int32_t kLeagueRace = 5001;
    static constexpr int32_t kTutorialRace = 900;

    void SetUp() override {
        ProtocolTest::SetUp();
        start({
            {"Item_RewardTable", replaceRow(replaceRow(shippedRows("Item_RewardTable"), "36", "36\t101\t1"), "14", "14\t101\t1")},
            {"RaceTable", raceRows()},
            {"Shop_PackageTable", shippedRows("Shop_PackageTable") + "9\t10004\t0\t0\t0\t1\t0\n"},
        });
        room = std::make_shared<FakeLeagueRoom>();
        // A level whose experience no race here fills, so no level reward mixes in.
        user().levelExp() = KorvaneHelper::LevelExp(10, 0);
    }

    std::shared_ptr<LocalCar> ownCar(int32_t carId = 101) {
        auto car = addCar(carId);
        cars().currentCarUuid(car->uuid());
        return car;
    }
    void useRoom() { server->setLeagueRoom(room); }

    template <class S, class C>
    int32_t code(std::shared_ptr<C> c2s) {
        auto answer = send<S>(std::move(c2s));
        return answer ? answer->m_error : -1;
    }

    std::shared_ptr<S2C_EnterRace> enterRace(int32_t raceId, int32_t carId = 101) {
        return sendWith<C2S_EnterRace, S2C_EnterRace>([&](C2S_EnterRace& c) {
            c.m_raceId = raceId;
            c.m_carId = carId;
        });
    }
    std::shared_ptr<S2C_StartRace> startRace() { return send<S2C_StartRace>(std::make_shared<C2S_StartRace>()); }
    void finishCar(const std::string& uuid, float lapTime, const LocalRaceRecord& record = {}) {
        auto answer = sendWith<C2S_FinishCar, S2C_FinishCar>([&](C2S_FinishCar& c) {
            c.m_carUuid = uuid;
            c.m_lapTime = lapTime;
            c.m_raceRecord = record;
        });
        ASSERT_NE(answer, nullptr);
    }
    std::shared_ptr<S2C_FinishRace> finishRace(float roadLength = 1234.5f) {
        return sendWith<C2S_FinishRace, S2C_FinishRace>([&](C2S_FinishRace& c) { c.m_roadLength = roadLength; });
    }
    std::shared_ptr<S2C_GetRaceResult> raceResult(const std::string& uuid, bool isRewardMulti = false) {
        return sendWith<C2S_GetRaceResult, S2C_GetRaceResult>([&](C2S_GetRaceResult& c) {
            c.m_playerCarUuid = uuid;
            c.m_isRewardMulti = isRewardMulti;
        });
    }
    std::shared_ptr<S2C_ReceiveRaceResultReward> resultReward(bool isShowAds = false) {
        return sendWith<C2S_ReceiveRaceResultReward, S2C_ReceiveRaceResultReward>(
            [&](C2S_ReceiveRaceResultReward& c) { c.m_isShowAds = isShowAds; });
    }
    // The race state as GetRaceResult answers it for the car (its code when it fails).
    std::string resultState(const std::string& uuid) {
        auto answer = raceResult(uuid);
        if (!answer) return "none";
        return answer->isSuccess() ? answer->packetJson() : "error " + std::to_string(answer->m_error);
    }
    // The player's race record that clears every race mission of races 1 and 2 at rank 1.
    static LocalRaceRecord goodRecord() {
        LocalRaceRecord record;
        record.startRpmResult = eStartRpmResult::Perfect;
        record.driftLength = 250.7f;
        record.normalBotDestroyCount = 3;
        record.normalBotCashBonus = 7;
        record.normalBotCashDestroyCount = 1;
        record.normalBotGoldBonus = 11;
        record.normalBotGoldDestroyCount = 2;
        return record;
    }
    // Enter, start and finish every car (the player first) of a race; the start answer.
    std::shared_ptr<S2C_StartRace> runRace(int32_t raceId, const LocalRaceRecord& record = goodRecord()) {
        auto entered = enterRace(raceId);
        EXPECT_TRUE(entered && entered->isSuccess());
        auto started = startRace();
        EXPECT_TRUE(started && started->isSuccess());
        if (!started || !started->m_playerCar) return started;
        finishCar(started->m_playerCar->uuid(), 50.0f, record);
        float lap = 60.0f;
        if (started->m_enemyCars) {
            for (const auto& enemy : *started->m_enemyCars) finishCar(enemy.localCar->uuid(), lap += 1.0f);
        }
        return started;
    }
    bool loggedPart(const std::string& text) const {
        const auto all = errors();
        return std::any_of(all.begin(), all.end(), [&](const std::string& e) { return e.find(text) != std::string::npos; });
    }
    RaceDB& race() { return *db<RaceDB>(eDB::Race); }
    CampaignDB& campaign() { return *db<CampaignDB>(eDB::Campaign); }
    MissionDB& missions() { return *db<MissionDB>(eDB::Mission); }
    DailyRaceDB& dailyRaces() { return *db<DailyRaceDB>(eDB::DailyRace); }

    std::shared_ptr<FakeLeagueRoom> room;
};

}  // namespace protocol_tests
