// The race query protocols as one table of questions and answers on the shipped tables.
#include "tests/server/protocols/RaceTest.h"

#include <functional>

namespace protocol_tests {
namespace {

// Each helper sends one request and reduces the reply to a plain value, so a test can compare it
// in a single expression. State comes from the base fixture and from whatever races the test has
// run so far.
class RaceQueryTest : public RaceTest {
public:
    // The base setup runs first because the car is added on top of it. Every test therefore owns
    // car 101, while car104 stays null until a test adds it.
    void SetUp() override {
        RaceTest::SetUp();
        car101 = ownCar(101);  // max grade 3
    }
    std::vector<int32_t> entranceCars(int32_t raceId) {
        auto a = sendWith<C2S_GetEntranceCars, S2C_GetEntranceCars>([&](C2S_GetEntranceCars& c) { c.m_raceId = raceId; });
        std::vector<int32_t> ids;
        // Ids keep the order of the reply, so a comparison with {101, 104} checks order as well as
        // content.
        if (a) for (const auto& car : a->m_localCars) ids.push_back(car->id());
        return ids;
    }
    bool isHave(const std::vector<int32_t>& raceIds) {
        auto a = sendWith<C2S_IsHaveCanEntranceCar, S2C_IsHaveCanEntranceCar>(
            [&](C2S_IsHaveCanEntranceCar& c) { c.m_raceIds = raceIds; });
        return a && a->m_isHave;
    }
    // Hands back the pointer itself, so the campaign and daily rows check for the very same
    // object, not an equal copy.
    std::shared_ptr<LocalRace> localRace(int32_t raceId) {
        auto a = sendWith<C2S_GetLocalRace, S2C_GetLocalRace>([&](C2S_GetLocalRace& c) { c.m_raceId = raceId; });
        return a ? a->m_localRace : nullptr;
    }
    int32_t playCount(eRaceType type) {
        auto a = sendWith<C2S_GetRacePlayCount, S2C_GetRacePlayCount>([&](C2S_GetRacePlayCount& c) { c.m_raceType = type; });
        // -1 marks a missing reply and cannot be confused with 0, a valid count that the table
        // expects for Gold.
        return a ? a->m_count : -1;
    }
    std::string ranking(int32_t place) {
        auto a = sendWith<C2S_GetRaceRanking, S2C_GetRaceRanking>([&](C2S_GetRaceRanking& c) { c.m_ranking = place; });
        // An empty uuid is a real answer for a place no car holds, so a missing reply needs a
        // different text.
        return a ? a->m_carUuid : "none";
    }
    bool isAllClear(int32_t raceId) {
        auto a = sendWith<C2S_IsAllClearRaceMission, S2C_IsAllClearRaceMission>(
            [&](C2S_IsAllClearRaceMission& c) { c.m_raceId = raceId; });
        return a && a->m_isClear;
    }
    int32_t playRaceId() {
        auto a = send<S2C_GetPlayRaceId>(std::make_shared<C2S_GetPlayRaceId>());
        return a ? a->m_raceId : -1;
    }
    std::shared_ptr<LocalCar> car101;
    std::shared_ptr<LocalCar> car104;
};

TEST_F(RaceQueryTest, AnswersAndChangesNothing) {
    // Added before the snapshot and the entrance rows. Race 2103 then admits 101 but not 104, and
    // 2104 admits neither.
    car104 = addCar(104);  // max grade 6
    // Before any race.
    EXPECT_EQ(playRaceId(), 0);
    EXPECT_EQ(ranking(1), "");
    // The race is started but not finished: the play count is already 1, yet race 1 is not all
    // clear.
    auto started = runRace(kCampaignRace);
    ASSERT_TRUE(started && started->m_enemyCars);
    // Asked before the snapshot, so anything this request stores is already part of the expected
    // state.
    auto daily = sendWith<C2S_GetDailyRaceInfo, S2C_GetDailyRaceInfo>([](C2S_GetDailyRaceInfo& c) { c.m_raceType = eRaceType::Gold; });
    ASSERT_TRUE(daily && !daily->m_races.empty());
    const Stored before = stored();

    struct Row {
        const char* question;
        // Takes the fixture as an argument, so rows that need no local variables can do without
        // captures.
        std::function<bool(RaceQueryTest&)> holds;
    };
    // Some rows capture started and daily by reference, so the table must run while both are in
    // scope.
    const std::vector<Row> rows{
        {"GetCampaign gives the database's record",
         [](auto& t) { return t.template send<S2C_GetCampaign>(std::make_shared<C2S_GetCampaign>())->m_campaign.get() == &t.campaign().campaign(); }},
        {"GetRaceRanking 1 is the player", [&](auto& t) { return t.ranking(1) == t.car101->uuid(); }},
        {"GetRaceRanking 2 is the rival", [&](auto& t) { return t.ranking(2) == started->m_enemyCars->front().localCar->uuid(); }},
        {"GetRaceRanking no car holds is empty", [](auto& t) { return t.ranking(9).empty() && t.ranking(0).empty(); }},
        {"GetLocalRace campaign", [](auto& t) { return t.localRace(1) == t.campaign().campaign().findRace(1); }},
        {"GetLocalRace campaign race never entered", [](auto& t) { return t.localRace(5) == nullptr; }},
        {"GetLocalRace daily", [&](auto& t) { return t.localRace(daily->m_races.front()->id()) == daily->m_races.front(); }},
        {"GetLocalRace league", [](auto& t) { return t.localRace(kLeagueRace) == nullptr; }},
        {"GetLocalRace tutorial", [](auto& t) { return t.localRace(kTutorialRace) == nullptr; }},
        {"GetLocalRace unknown", [](auto& t) { return t.localRace(424242) == nullptr; }},
        {"GetEntranceCars campaign lists every car", [](auto& t) { return t.entranceCars(3) == std::vector<int32_t>{101, 104}; }},
        {"GetEntranceCars daily grade 3", [](auto& t) { return t.entranceCars(2103) == std::vector<int32_t>{101}; }},
        {"GetEntranceCars daily grade 4 none", [](auto& t) { return t.entranceCars(2104).empty(); }},
        {"GetEntranceCars unknown", [](auto& t) { return t.entranceCars(424242).empty(); }},
        {"IsHaveCanEntranceCar empty list", [](auto& t) { return !t.isHave({}); }},
        {"IsHaveCanEntranceCar none passes", [](auto& t) { return !t.isHave({2104, 2105}); }},
        {"IsHaveCanEntranceCar campaign's own rule", [](auto& t) { return t.isHave({3}); }},
        {"IsHaveCanEntranceCar one passes", [](auto& t) { return t.isHave({2104, 2103}); }},
        {"IsAllClearRaceMission cleared", [](auto& t) { return !t.isAllClear(1); }},
        {"IsAllClearRaceMission no record", [](auto& t) { return !t.isAllClear(5); }},
        {"GetRacePlayCount campaign", [](auto& t) { return t.playCount(eRaceType::Campaign) == 1; }},
        {"GetRacePlayCount other types 0",
         [](auto& t) { return t.playCount(eRaceType::Gold) == 0 && t.playCount(eRaceType::MultiBeginner) == 0; }},
        {"GetPlayRaceId", [](auto& t) { return t.playRaceId() == kCampaignRace; }},
    };
    // EXPECT lets the remaining rows run after a failure, and the question text names the row that
    // failed.
    for (const Row& row : rows) EXPECT_TRUE(row.holds(*this)) << row.question;
    // One comparison covers the whole table, so a difference here does not tell which query wrote
    // something.
    EXPECT_EQ(stored(), before);
}

TEST_F(RaceQueryTest, CampaignRaceWithoutTheGradeAndTheDebugOverride) {
    // Only car 104 (max grade 6) passes race 3's own rule.
    EXPECT_EQ(entranceCars(3), std::vector<int32_t>{101});
    // The same car is listed for race 3 just above: the list does not apply the race's own rule,
    // but this query does.
    EXPECT_FALSE(isHave({3}));
    setDebug(R"({"m_isDebug": true, "m_race": {"isIgnoreEntranceCarCondition": true}})");
    EXPECT_TRUE(isHave({3}));
    // Without the override this race lists no car, as the table test shows even with both cars
    // owned.
    EXPECT_EQ(entranceCars(2104), std::vector<int32_t>{101});
}

TEST_F(RaceQueryTest, AllClearAfterTheRace) {
    runRace(kCampaignRace);
    // Finishing is what turns the answer for race 1 from false, as in the table, to true.
    ASSERT_TRUE(finishRace()->isSuccess());
    EXPECT_TRUE(isAllClear(1));
}

}  // namespace
}  // namespace protocol_tests
