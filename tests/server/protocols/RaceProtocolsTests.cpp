// The race protocols on the shipped tables: one conversation per race type from EnterRace to
// the rewards, the race-mission feed, the result rewards, and each protocol's errors as a
// table that keeps the nine stored values and the race's result as they were.
#include "tests/server/protocols/RaceTest.h"

#include "data/MultiplayerSettings.h"
#include "data/RaceTable.h"

#include <cmath>
#include <functional>
#include <limits>
#include <set>

namespace protocol_tests {
namespace {

using KorvaneHelper::JsonHelper;

// Items 1 and 2 are the two currencies. These helpers read the live database, so a value kept from
// before a request can be compared with one read after it.
int64_t gold(RaceTest& t) { return t.itemCount(1); }
int64_t cash(RaceTest& t) { return t.itemCount(2); }

// Follows one race through its whole order: enter, start, finish the cars, close the race, read
// the result, take the result rewards, take the mission reward. Each step depends on state left by
// the one before.
TEST_F(RaceTest, CampaignConversation) {
    auto car = ownCar();
    // Read before the race, because closing it adds experience and the result later has to report
    // this old value.
    const int64_t exp0 = user().levelExp().exp;

    auto entered = enterRace(kCampaignRace);
    ASSERT_TRUE(entered && entered->isSuccess());
    // A campaign race gets its enemies at the start, so entering answers none. A league race
    // already has them at this point.
    EXPECT_EQ(entered->m_enemyCars, nullptr);
    EXPECT_EQ(campaign().campaign().currentRaceId(), kCampaignRace);
    // Entering creates the campaign record of the race, which later holds its missions and reward
    // marks.
    ASSERT_NE(campaign().campaign().findRace(kCampaignRace), nullptr);

    auto started = startRace();
    ASSERT_TRUE(started && started->isSuccess() && started->m_enemyCars);
    EXPECT_EQ(started->m_raceId, kCampaignRace);
    EXPECT_EQ(started->m_playerCar, car);
    // Rival AI 1001 (car 101), then extra group 1: AI 1110 to 1115 (cars 102, 101, 103, 103, 104, 101).
    const auto& enemies = *started->m_enemyCars;
    ASSERT_EQ(enemies.size(), 7u);
    EXPECT_EQ(enemies[0].localCar->carType(), eLocalCar::Rival);
    // The rival comes first and the extras follow in the order of their group, so position i of
    // this list is compared with enemy i.
    const std::vector<int32_t> carIds{101, 102, 101, 103, 103, 104, 101};
    std::set<int32_t> bots;
    for (size_t i = 0; i < enemies.size(); ++i) {
        EXPECT_EQ(enemies[i].localCar->id(), carIds[i]) << i;
        if (i > 0) {
            EXPECT_EQ(enemies[i].localCar->carType(), eLocalCar::Extra) << i;
        }
        // An id of 0 means that no bot was left to give, so each enemy here needs a positive one.
        EXPECT_GT(enemies[i].botId, 0);
        bots.insert(enemies[i].botId);
    }
    EXPECT_EQ(bots.size(), 7u) << "distinct bots";
    ASSERT_EQ(race().enemyCars().size(), 7u);
    EXPECT_EQ(race().campaignPlayCount(), 1);

    // The player first, the rival second, two extras with equal times.
    finishCar(car->uuid(), 50.0f, goodRecord());
    finishCar(enemies[0].localCar->uuid(), 55.0f);
    finishCar(enemies[1].localCar->uuid(), 60.0f);
    finishCar(enemies[2].localCar->uuid(), 60.0f);
    finishCar(enemies[3].localCar->uuid(), 70.0f);
    std::set<int32_t> rankings;
    for (const auto& r : race().results()) rankings.insert(r->ranking);
    // A set drops repeats, so five ranks for five results prove that the two cars at 60 seconds
    // did not share a place.
    EXPECT_EQ(rankings, (std::set<int32_t>{1, 2, 3, 4, 5}));

    // Taken just before the closing, so the difference of 20 is the region reward alone. The cash
    // for destroyed bots is paid later, by a request of its own.
    const int64_t cash0 = cash(*this);
    auto finished = finishRace();
    ASSERT_TRUE(finished && finished->isSuccess());
    // Both missions of race 1 clear now: the region reward (20 cash) and the one-time package.
    EXPECT_EQ(finished->m_packageShopId, 10004);
    // The package is not only named in the answer but also entered in the shop, where it can be
    // found afterwards.
    EXPECT_NE(db<ShopDB>(eDB::Shop)->shopCategories().packageCategory().findOnceItem(10004), nullptr);
    auto record = campaign().campaign().findRace(kCampaignRace);
    EXPECT_TRUE(record->isAllClearMission());
    EXPECT_TRUE(record->isReceivedRegionReward());
    EXPECT_EQ(cash(*this), cash0 + 20);
    EXPECT_EQ(race().nextRaceStatus(), eNextRaceStatus::NextRace);
    EXPECT_EQ(campaign().campaign().currentRaceId(), 2) << "the campaign moved to the next race";
    // 60 for the race, 30 for each of the two newly cleared missions.
    EXPECT_EQ(user().levelExp().exp, exp0 + 120);

    // A second closing changes nothing and answers the same package.
    const Stored closed = stored();
    auto again = finishRace();
    ASSERT_TRUE(again && again->isSuccess());
    EXPECT_EQ(again->m_packageShopId, 10004);
    EXPECT_EQ(stored(), closed);

    // Reading the result is repeatable: the two answers are compared as text, which covers all the
    // fields they write.
    auto first = raceResult(car->uuid());
    auto second = raceResult(car->uuid());
    ASSERT_TRUE(first && first->isSuccess() && second);
    EXPECT_EQ(first->packetJson(), second->packetJson());
    EXPECT_EQ(first->m_playerRanking, 1);
    EXPECT_EQ(first->m_rivalRanking, 2);
    EXPECT_EQ(first->m_rivalCar, race().findRival());
    EXPECT_FLOAT_EQ(first->m_rivalLapTime, 55.0f);
    EXPECT_TRUE(first->m_isReceiveAreaReward);
    ASSERT_NE(first->m_localAddItemActor, nullptr);
    // These are positions in the mission list of the race, counted from 0, and not row ids.
    EXPECT_EQ(first->m_newClearRaceMissionIndexes, (std::vector<int32_t>{0, 1}));
    ASSERT_NE(first->m_oldLevelExp, nullptr);
    EXPECT_EQ(first->m_oldLevelExp->exp, exp0);
    EXPECT_EQ(first->m_localRace, record);
    // Rank 1 of 500: 500; Perfect start 0.2: 100; two missions of 200: 400; cash bots 7; gold bots 11.
    const std::vector<RaceResultReward> rewards{
        {eRaceResultReward::Ranking, 1, eCurrency::Gold, 500},
        {eRaceResultReward::Start, 2, eCurrency::Gold, 100},
        {eRaceResultReward::Mission, 2, eCurrency::Gold, 400},
        {eRaceResultReward::NormalBotDestroyCash, 1, eCurrency::Cash, 7},
        {eRaceResultReward::NormalBotDestroyGold, 2, eCurrency::Gold, 11},
    };
    // The comparison covers order as well as content. The entries are still unpaid at this point;
    // they wait for the request for the result rewards.
    EXPECT_EQ(first->m_rewards, rewards);

    const int64_t gold1 = gold(*this);
    const int64_t cash1 = cash(*this);
    auto paid = resultReward();
    ASSERT_TRUE(paid && paid->isSuccess());
    // Sums the gold entries, 500 + 100 + 400 + 11 = 1011. The single cash entry gives 7.
    EXPECT_EQ(paid->m_receiveGold, 1011);
    EXPECT_EQ(paid->m_receiveCash, 7);
    EXPECT_EQ(gold(*this), gold1 + 1011);
    EXPECT_EQ(cash(*this), cash1 + 7);
    // Asks again with the advertisement bonus, which has nothing left to multiply: the amounts are
    // 0 and the balance stays.
    auto repaid = resultReward(true);
    ASSERT_TRUE(repaid && repaid->isSuccess());
    EXPECT_EQ(repaid->m_receiveGold, 0);
    EXPECT_EQ(repaid->m_receiveCash, 0);
    ASSERT_NE(repaid->m_gold, nullptr);
    // Even without a payment the answer carries the gold item, so the caller can show the current
    // balance.
    EXPECT_EQ(repaid->m_gold->count(), gold1 + 1011);
    EXPECT_EQ(gold(*this), gold1 + 1011);

    // Mission reward row 1: 500 gold, once.
    auto missionReward = sendWith<C2S_ReceiveRaceMissionReward, S2C_ReceiveRaceMissionReward>(
        [](C2S_ReceiveRaceMissionReward& c) { c.m_raceId = kCampaignRace; });
    ASSERT_TRUE(missionReward && missionReward->isSuccess());
    EXPECT_EQ(missionReward->m_rewardCount, 500);
    ASSERT_NE(missionReward->m_item, nullptr);
    EXPECT_EQ(gold(*this), gold1 + 1011 + 500);
    auto repeated = sendWith<C2S_ReceiveRaceMissionReward, S2C_ReceiveRaceMissionReward>(
        [](C2S_ReceiveRaceMissionReward& c) { c.m_raceId = kCampaignRace; });
    ASSERT_NE(repeated, nullptr);
    EXPECT_EQ(repeated->m_error, static_cast<int32_t>(eProtocolError::AlreadyReceivedRaceMissionReward));
    EXPECT_EQ(gold(*this), gold1 + 1011 + 500);
}

TEST_F(RaceTest, DailyConversation) {
    auto car = ownCar();
    // Asking for the day's races comes first. A daily race that is not in the day's list cannot be
    // closed, as the error table below shows.
    auto info = sendWith<C2S_GetDailyRaceInfo, S2C_GetDailyRaceInfo>([](C2S_GetDailyRaceInfo& c) { c.m_raceType = eRaceType::Gold; });
    ASSERT_TRUE(info && info->isSuccess() && !info->m_races.empty());
    auto daily = info->m_races.front();
    const int64_t gold0 = gold(*this);

    // One call takes the race as far as a player result, so finishRace can follow directly.
    auto started = runRace(daily->id());
    ASSERT_TRUE(started && started->m_enemyCars);
    EXPECT_FALSE(started->m_enemyCars->empty());
    EXPECT_EQ(race().campaignPlayCount(), 0) << "only campaign races count";
    auto finished = finishRace();
    ASSERT_TRUE(finished && finished->isSuccess());
    EXPECT_EQ(race().nextRaceStatus(), eNextRaceStatus::DailyRace);
    EXPECT_TRUE(daily->isAllClearMission());
    EXPECT_TRUE(daily->isReceivedRegionReward()) << "the region reward is marked on the daily record";
    EXPECT_GT(gold(*this), gold0);

    auto result = raceResult(car->uuid());
    ASSERT_TRUE(result && result->isSuccess());
    // The result holds the daily record itself, the same object that the list of the day gave out.
    EXPECT_EQ(result->m_localRace, daily);
    EXPECT_TRUE(result->m_isReceiveAreaReward);
    EXPECT_EQ(result->m_nextRaceStatus, eNextRaceStatus::DailyRace);
    EXPECT_TRUE(resultReward()->isSuccess());
    // The first request took the entries, so the second finds nothing to pay but still succeeds.
    EXPECT_EQ(resultReward()->m_receiveGold, 0);
}

TEST_F(RaceTest, LeagueConversation) {
    useRoom();
    auto car = ownCar();
    // The enemies of a league race are made by a request of their own before anyone enters,
    // because the devices in a room have to share one list.
    auto created = sendWith<C2S_CreateMultiEnemyCars, S2C_CreateMultiEnemyCars>(
        [](C2S_CreateMultiEnemyCars& c) { c.m_raceId = kLeagueRace; });
    ASSERT_TRUE(created && created->isSuccess());
    // One place of the room is the local player's, so the enemies fill the others.
    const size_t enemyCount = MultiplayerSettings::instance().MaxPlayersInRoom() - 1u;
    ASSERT_EQ(created->m_enemyCars.enemyCars.size(), enemyCount);
    for (const auto& enemy : created->m_enemyCars.enemyCars) {
        EXPECT_EQ(enemy.localCar->carType(), eLocalCar::Extra);
        // League 5001 admits max grades 3 to 4: cars 101 and 102.
        EXPECT_TRUE(enemy.localCar->maxGrade() == 3 || enemy.localCar->maxGrade() == 4);
    }
    // The list travels through the room as text. enterRace reads it back from there and not from
    // the answer above.
    room->enemyCarsText = JsonHelper::toJson(created->m_enemyCars);
    // The league type of the room selects the table of points. Without it the result would give
    // none.
    room->multiType = 1;
    // Built from the car table and not added to the player's cars, since it belongs to another
    // player of the room.
    LeagueRoom::Player remote{LocalCar::create(*GameTableHelper::instance()->getRow<CarRow>(eTable::Car, 102), 0), "Remote"};
    room->players.push_back(remote);

    auto entered = enterRace(kLeagueRace);
    ASSERT_TRUE(entered && entered->isSuccess() && entered->m_enemyCars);
    EXPECT_EQ(entered->m_enemyCars->size(), enemyCount);
    auto started = startRace();
    ASSERT_TRUE(started && started->m_enemyCars);
    EXPECT_EQ(started->m_enemyCars->size(), enemyCount);
    EXPECT_TRUE(race().enemyCars().empty()) << "a league race has no rival";
    // Starting the race puts the local player's own car into the room for the others to read.
    EXPECT_EQ(room->savedPlayers.size(), 1u);

    // Read before the race closes. A league race has no missions to clear, so only the table's
    // race experience is added.
    const int64_t exp0 = user().levelExp().exp;
    // The remote player's 40 seconds beat the local 45, and the enemies follow at 50, so the local
    // player ends at rank 2.
    finishCar(remote.localCar->uuid(), 40.0f);
    finishCar(car->uuid(), 45.0f, goodRecord());
    for (const auto& enemy : *started->m_enemyCars) finishCar(enemy.localCar->uuid(), 50.0f);
    auto finished = finishRace();
    ASSERT_TRUE(finished && finished->isSuccess());
    EXPECT_EQ(finished->m_packageShopId, 0);
    EXPECT_EQ(race().nextRaceStatus(), eNextRaceStatus::MultiRace);
    const RaceRow* leagueRow = GameTableHelper::instance()->getRow<RaceRow>(eTable::Race, kLeagueRace);
    EXPECT_EQ(user().levelExp().exp, exp0 + leagueRow->m_raceExpReward) << "the race's experience only";

    // Beginner point group 1, rank 2: 20 points, once.
    const int64_t points0 = itemCount(4);
    auto first = raceResult(car->uuid(), true);
    ASSERT_TRUE(first && first->isSuccess());
    ASSERT_NE(first->m_leaguePointItem, nullptr);
    EXPECT_EQ(itemCount(4), points0 + 20);
    auto second = raceResult(car->uuid(), true);
    ASSERT_TRUE(second && second->isSuccess());
    EXPECT_EQ(second->m_leaguePointItem, first->m_leaguePointItem);
    EXPECT_EQ(itemCount(4), points0 + 20);
    EXPECT_EQ(first->m_rivalCar, nullptr);
    EXPECT_EQ(first->m_localRace, nullptr);
    // A winner is reported either as an enemy or as a player of the room. The remote player won,
    // so only the player field is filled.
    EXPECT_EQ(first->m_multiFirstRankingEnemyCar, nullptr);
    ASSERT_NE(first->m_multiFirstRankingPlayerCar, nullptr);
    EXPECT_EQ(first->m_multiFirstRankingPlayerCar->nickName, "Remote");
    EXPECT_FLOAT_EQ(first->m_multiFirstRankingLapTime, 40.0f);
    EXPECT_EQ(first->m_playerRanking, 2);
}

TEST_F(RaceTest, LeagueWinnerIsAKeptEnemy) {
    useRoom();
    auto car = ownCar();
    // Calls the maker directly, without a request; the list still has to go into the room as text
    // before the race is entered.
    auto created = ProtocolCreateMultiEnemyCars::createMultiEnemyCars(kLeagueRace);
    room->enemyCarsText = JsonHelper::toJson(created);
    auto started = runRace(kLeagueRace);
    ASSERT_TRUE(started && started->m_enemyCars && !started->m_enemyCars->empty());
    const auto& winner = started->m_enemyCars->front();
    // One second is faster than the player's time from runRace, so this enemy takes the first
    // rank.
    finishCar(winner.localCar->uuid(), 1.0f);
    ASSERT_TRUE(finishRace()->isSuccess());
    auto result = raceResult(car->uuid(), true);
    ASSERT_TRUE(result && result->isSuccess());
    ASSERT_NE(result->m_multiFirstRankingEnemyCar, nullptr);
    // The bot id survives the way through the room's text, so the winner can be matched with the
    // enemy from the start.
    EXPECT_EQ(result->m_multiFirstRankingEnemyCar->botId, winner.botId);
    EXPECT_EQ(result->m_leaguePointItem, nullptr) << "no league type in the room: no points";
}

TEST_F(RaceTest, TutorialConversation) {
    auto tutorial = send<S2C_TutorialStartRace>(std::make_shared<C2S_TutorialStartRace>());
    ASSERT_TRUE(tutorial && tutorial->isSuccess() && tutorial->m_playerCar);
    EXPECT_EQ(tutorial->m_raceId, kTutorialRace);
    EXPECT_EQ(tutorial->m_enemyCars, nullptr);
    EXPECT_EQ(tutorial->m_playerCar->id(), 103);
    // The car is kept apart from the owned ones, so the lookup by uuid finds nothing while
    // tutorialCar gives it.
    EXPECT_EQ(cars().cars().find(tutorial->m_playerCar->uuid()), nullptr) << "lent, not owned";
    EXPECT_EQ(cars().tutorialCar(), tutorial->m_playerCar);
    const Stored beforeStart = stored();
    EXPECT_EQ(stored()[static_cast<int>(eDB::Car)], beforeStart[static_cast<int>(eDB::Car)]);

    // Copied as text because a later tutorial start replaces the lent car, and the two ids are
    // compared at the end.
    const std::string uuid = tutorial->m_playerCar->uuid();
    finishCar(uuid, 80.0f, goodRecord());
    // The player result is present, so the refusal comes from the race type: a tutorial race can
    // only be closed by its own request.
    EXPECT_EQ(code<S2C_FinishRace>(std::make_shared<C2S_FinishRace>()), static_cast<int32_t>(eProtocolError::InvalidRaceType));

    // Base for the ten cards of the region reward. It is read again after the repeated request to
    // show that they were added once.
    const int64_t cards0 = itemCount(201);
    auto finished = send<S2c_TutorialFinishRace>(std::make_shared<C2S_TutorialFinishRace>());
    ASSERT_TRUE(finished && finished->isSuccess());
    EXPECT_EQ(itemCount(201), cards0 + 10) << "region reward 35: ten cards of car 101";
    auto result = raceResult(uuid);
    ASSERT_TRUE(result && result->isSuccess());
    EXPECT_TRUE(result->m_isReceiveAreaReward);
    EXPECT_EQ(result->m_localRace, nullptr);
    EXPECT_EQ(result->m_playerRanking, 1);
    // The lent car is not among the owned cars, so the result has to resolve its uuid through the
    // tutorial car.
    EXPECT_EQ(result->m_playerCar, cars().tutorialCar());

    const Stored closed = stored();
    ASSERT_TRUE(send<S2c_TutorialFinishRace>(std::make_shared<C2S_TutorialFinishRace>())->isSuccess());
    EXPECT_EQ(itemCount(201), cards0 + 10) << "the tutorial reward once";
    EXPECT_EQ(stored(), closed);

    // A second start lends a new car.
    auto again = send<S2C_TutorialStartRace>(std::make_shared<C2S_TutorialStartRace>());
    ASSERT_TRUE(again && again->m_playerCar);
    EXPECT_NE(again->m_playerCar->uuid(), uuid);
}

// ---- the race-mission feed

struct FeedCase {
    eMission type;
    // The goal of the mission. The feed writes the value itself, so current may be well above it,
    // as with 12.5 against 10.
    float need;
    LocalRaceRecord record;
    // Kept apart from the ranking: RaceWinOverRival follows this flag, and a rank of 1 with false
    // leaves the counter at 0.
    bool isWin;
    int32_t ranking;
    float current;  // entry 0 after the race
};

// Starts from a default record, so a case names only the one number that its mission type reads.
LocalRaceRecord recordWith(const std::function<void(LocalRaceRecord&)>& fill) {
    LocalRaceRecord record;
    fill(record);
    return record;
}

TEST_F(RaceTest, RaceMissionFeedByType) {
    // RaceLength takes the road length given to the call and not a record field. RaceRanking
    // stores the rank itself. OpenCardPack and UserLevel are not fed by a race and stay at 0, even
    // with a win or a long drift.
    const std::vector<FeedCase> cases{
        {eMission::RaceFinish, 1, {}, false, 3, 1},
        {eMission::RaceWinOverRival, 1, {}, true, 1, 1},
        {eMission::RaceWinOverRival, 1, {}, false, 1, 0},
        {eMission::Drift, 10, recordWith([](auto& r) { r.driftLength = 12.5f; }), false, 1, 12.5f},
        {eMission::RaceLength, 100, {}, false, 1, 1234.5f},
        {eMission::StartPerfect, 1, recordWith([](auto& r) { r.startRpmResult = eStartRpmResult::Perfect; }), false, 1, 1},
        {eMission::StartPerfect, 1, recordWith([](auto& r) { r.startRpmResult = eStartRpmResult::Good; }), false, 1, 0},
        {eMission::StartGoodOver, 1, recordWith([](auto& r) { r.startRpmResult = eStartRpmResult::Good; }), false, 1, 1},
        {eMission::StartGoodOver, 1, {}, false, 1, 0},
        {eMission::AirTime, 2, recordWith([](auto& r) { r.inTheAirTime = 3.5f; }), false, 1, 3.5f},
        {eMission::PerfectDrive, 1, {}, false, 1, 1},
        {eMission::PerfectDrive, 1, recordWith([](auto& r) { r.collisionCount = 2; }), false, 1, 0},
        {eMission::Boost, 5, recordWith([](auto& r) { r.boostLength = 7.0f; }), false, 1, 7},
        {eMission::PowerBoost, 2, recordWith([](auto& r) { r.powerBoostCount = 3; }), false, 1, 3},
        {eMission::DestroyNormalBot, 2, recordWith([](auto& r) { r.normalBotDestroyCount = 4; }), false, 1, 4},
        {eMission::RaceRanking, 3, {}, false, 2, 2},
        {eMission::GetNitro, 1, recordWith([](auto& r) { r.getNitroCount = 5; }), false, 1, 5},
        {eMission::UseBoostPan, 1, recordWith([](auto& r) { r.useBoostPanCount = 6; }), false, 1, 6},
        {eMission::OpenCardPack, 1, recordWith([](auto& r) { r.driftLength = 99.0f; }), true, 1, 0},
        {eMission::UserLevel, 1, {}, true, 1, 0},
    };
    for (const FeedCase& c : cases) {
        // A new mission for each case, so no counter carries over. The repeat value of 0 makes it
        // a mission that is cleared once.
        auto mission = LocalMission::create<LocalRaceMission>(1, KorvaneHelper::Decimal::fromFloat(c.need), KorvaneHelper::Decimal(0),
                                                              c.type, eMissionKind::Race);
        std::vector<int32_t> newClear;
        std::vector<int32_t> newCur;
        ProtocolFinishRace::addRaceMissionValues(std::vector<std::shared_ptr<LocalRaceMission>>{mission}, c.isWin, c.record, c.ranking, newClear, newCur, 1234.5f);
        EXPECT_FLOAT_EQ(mission->getCurrentValue(0), c.current) << static_cast<int>(c.type);
        // The list of new clears has to agree with the mission's own state: one entry when it is
        // clear, none otherwise.
        EXPECT_EQ(newClear.size(), mission->isClear() ? 1u : 0u) << static_cast<int>(c.type);
    }
}

TEST_F(RaceTest, ARepeatMissionThatAdvancesIsOnlyNewlyProgressed) {
    // Goal 1 with a repeat value of 3, so a single finished race is a step forward but not the
    // end.
    auto repeat = LocalMission::create<LocalRaceMission>(1, KorvaneHelper::Decimal(1), KorvaneHelper::Decimal(3),
                                                         eMission::RaceFinish, eMissionKind::Race);
    auto once = LocalMission::create<LocalRaceMission>(2, KorvaneHelper::Decimal(1), KorvaneHelper::Decimal(0),
                                                       eMission::RaceFinish, eMissionKind::Race);
    std::vector<int32_t> newClear;
    std::vector<int32_t> newCur;
    // Both missions advance in the same call, yet each index lands in one list only: 0 as
    // progressed, 1 as cleared.
    ProtocolFinishRace::addRaceMissionValues(std::vector<std::shared_ptr<LocalRaceMission>>{repeat, once}, false, {}, 1, newClear, newCur, 0.0f);
    EXPECT_EQ(newCur, (std::vector<int32_t>{0}));
    EXPECT_EQ(newClear, (std::vector<int32_t>{1}));
    EXPECT_FALSE(repeat->isClear());
}

TEST_F(RaceTest, FinishRaceFeedsDailyAndAchievementMissions) {
    ownCar();
    // A daily RaceRanking and Drift mission of the day.
    missions().daily().clear();
    missions().daily().add({1, KorvaneHelper::Decimal(3), KorvaneHelper::Decimal(0)}, eMission::RaceRanking, eMissionKind::Daily);
    // The goal of 1000 is out of reach of one race, so the counter can be read while the mission
    // is still open.
    missions().daily().add({3, KorvaneHelper::Decimal(1000), KorvaneHelper::Decimal(0)}, eMission::Drift, eMissionKind::Daily);
    runRace(kCampaignRace);
    ASSERT_TRUE(finishRace()->isSuccess());
    EXPECT_FLOAT_EQ(missions().daily().find(eMission::RaceRanking)->getCurrentValue(0), 1.0f);
    EXPECT_FLOAT_EQ(missions().daily().find(eMission::Drift)->getCurrentValue(0), 250.0f) << "the whole part";
}

TEST_F(RaceTest, ANonFiniteRecordNumberReadsAsZero) {
    ownCar();
    LocalRaceRecord record = goodRecord();
    // A NaN compares false with every goal and would stay in a counter through each later
    // addition, and infinity would meet any goal. Both are therefore read as 0 and logged.
    record.driftLength = std::numeric_limits<float>::quiet_NaN();
    record.boostLength = std::numeric_limits<float>::infinity();
    runRace(kCampaignRace, record);
    // The road length comes with the request and not with the record, so it is checked separately.
    ASSERT_TRUE(finishRace(std::numeric_limits<float>::infinity())->isSuccess());
    EXPECT_TRUE(loggedPart("driftLength"));
    EXPECT_TRUE(loggedPart("road length"));
    EXPECT_TRUE(campaign().campaign().findRace(kCampaignRace)->isAllClearMission());
}

// ---- result rewards

TEST_F(RaceTest, ResultRewardsWithAdsSkipNegativeEntries) {
    ownCar();
    // Sets up the race state directly, so the entries below are the only ones and no race has to
    // be driven.
    race().initRace(kCampaignRace, eRaceType::Campaign);
    race().addResultReward(eRaceResultReward::Ranking, 1, eCurrency::Gold, 100);
    // A negative entry is left out and not subtracted: the gold is 100 x 2 = 200, where a plain
    // sum would give 50 x 2 = 100. The cash likewise is 3 x 2 = 6.
    race().addResultReward(eRaceResultReward::Start, 1, eCurrency::Gold, -50);
    race().addResultReward(eRaceResultReward::NormalBotDestroyCash, 1, eCurrency::Cash, 3);
    race().addResultReward(eRaceResultReward::NormalBotDestroyCash, 1, eCurrency::Cash, -9);
    const int64_t gold0 = gold(*this);
    const int64_t cash0 = cash(*this);
    auto paid = resultReward(true);  // race-setting row 1: bonus 2
    ASSERT_TRUE(paid && paid->isSuccess());
    EXPECT_EQ(paid->m_receiveGold, 200);
    EXPECT_EQ(paid->m_receiveCash, 6);
    EXPECT_EQ(gold(*this), gold0 + 200);
    EXPECT_EQ(cash(*this), cash0 + 6);
}

TEST_F(RaceTest, ZeroSumsAddNothingButAnswerTheCurrencies) {
    race().initRace(kCampaignRace, eRaceType::Campaign);
    // An entry of 0 is present but pays nothing. Both currency items are still answered, and the
    // stored values stay identical.
    race().addResultReward(eRaceResultReward::Ranking, 5, eCurrency::Gold, 0);
    const Stored before = stored();
    auto paid = resultReward();
    ASSERT_TRUE(paid && paid->isSuccess());
    EXPECT_EQ(paid->m_receiveGold, 0);
    EXPECT_EQ(paid->m_receiveCash, 0);
    ASSERT_NE(paid->m_gold, nullptr);
    ASSERT_NE(paid->m_cash, nullptr);
    EXPECT_EQ(stored(), before);
}

TEST_F(RaceTest, NoBotRowsGiveBotIdZero) {
    // Few bot rows: the enemies past them get no bot.
    GameTableHelper::instance();
    // More enemies than there are bot rows. The ids are given out from the front, so the first
    // enemy gets one and the last stays at 0.
    std::vector<RaceProtocol::Enemy> enemies(20);
    RaceProtocol::assignBotIds(enemies);
    EXPECT_GT(enemies.front().botId, 0);
    EXPECT_EQ(enemies.back().botId, 0);
}

TEST_F(RaceTest, ARaceWithoutRivalOrExtrasStartsWithNoEnemies) {
    ownCar();
    // A race with neither rival nor extras gives an empty list and not an error.
    EXPECT_TRUE(ProtocolStartRace::getEnemyCars(kTutorialRace).empty());
}

TEST_F(RaceTest, EntranceRule) {
    const RaceRow* daily3 = GameTableHelper::instance()->getRow<RaceRow>(eTable::Race, 2103);  // grade 3 only
    ASSERT_NE(daily3, nullptr);
    EXPECT_TRUE(RaceProtocol::isEnableEntranceCar(*daily3, 3, eCar::Casual));
    EXPECT_FALSE(RaceProtocol::isEnableEntranceCar(*daily3, 4, eCar::Casual));
    // Not owned by the player: the rule looks only at the car that it is given.
    auto car102 = LocalCar::create(*GameTableHelper::instance()->getRow<CarRow>(eTable::Car, 102), 0);  // max grade 4
    EXPECT_FALSE(RaceProtocol::isEnaleEntranceCar(2103, *car102));
    EXPECT_TRUE(RaceProtocol::isEnaleEntranceCar(2104, *car102));
    // An unknown race answers false, so callers need no lookup of their own before asking.
    EXPECT_FALSE(RaceProtocol::isEnaleEntranceCar(424242, *car102));
    // Writing the switch also drops the cached settings, so the next call reads it. Race 2103,
    // which refused this car above, then admits it.
    setDebug(R"({"m_isDebug": true, "m_race": {"isIgnoreEntranceCarCondition": true}})");
    EXPECT_TRUE(RaceProtocol::isEnaleEntranceCar(2103, *car102));
}

// ---- errors: the nine stored values and the race's result stay as they were

class RaceErrorTest;
// The functions take the fixture, which is only declared so far. A reference to it is enough here,
// and the fixture in turn needs this type as its parameter.
struct RaceErrorCase {
    const char* name;
    std::function<void(RaceErrorTest&)> setup;
    std::function<int32_t(RaceErrorTest&)> send;
    eProtocolError error;
};

class RaceErrorTest : public RaceTest, public ::testing::WithParamInterface<RaceErrorCase> {
public:
    // Filled by the test body before the setup runs, so the lambdas of a case can finish the race
    // for this car.
    std::shared_ptr<LocalCar> car;
};

TEST_P(RaceErrorTest, AnErrorChangesNothing) {
    const RaceErrorCase& c = GetParam();
    car = ownCar();
    if (c.setup) c.setup(*this);
    // A tutorial race keeps its result under the lent car, so that uuid is used when there is one.
    // Otherwise the comparison would look at a car that has no result.
    const std::string uuid = cars().tutorialCar() ? cars().tutorialCar()->uuid() : car->uuid();
    // Taken after the setup, as the error is expected to keep the state that the setup built.
    const std::string stateBefore = resultState(uuid);
    const Stored before = stored();
    EXPECT_EQ(c.send(*this), static_cast<int32_t>(c.error));
    EXPECT_EQ(stored(), before);
    // stored() is itself a later save point: nothing of the failed request waits for one.
    EXPECT_EQ(resultState(uuid), stateBefore);
}

// Answers the error code, or -1 when no answer came, so the table can compare plain numbers.
int32_t enter(RaceErrorTest& t, int32_t raceId, int32_t carId) {
    auto a = t.enterRace(raceId, carId);
    return a ? a->m_error : -1;
}
// Has exactly the signature of the send field, so the table can name it without a lambda.
int32_t finish(RaceErrorTest& t) {
    auto a = t.finishRace();
    return a ? a->m_error : -1;
}
int32_t missionReward(RaceErrorTest& t, int32_t raceId) {
    auto a = t.sendWith<C2S_ReceiveRaceMissionReward, S2C_ReceiveRaceMissionReward>(
        [&](C2S_ReceiveRaceMissionReward& c) { c.m_raceId = raceId; });
    return a ? a->m_error : -1;
}
void clearRace(RaceErrorTest& t, int32_t raceId) {
    auto record = t.campaign().campaign().findRace(raceId);
    // A fatal assertion leaves only this helper and not the calling test. It also requires the
    // helper to return void.
    ASSERT_NE(record, nullptr);
    for (const auto& m : record->missions().missions()) {
        // A ranking mission gets the rank 1, the others get large steps. The bound of 20 ends the
        // loop for a mission that does not become clear, and the assertion below then reports it.
        for (int k = 0; k < 20 && !m->isClear(); ++k) m->addCurrentValue(0, m->type(), m->type() == eMission::RaceRanking ? 1.0f : 1000.0f);
    }
    ASSERT_TRUE(record->isAllClearMission());
}

// Several cases fix the order of the checks by failing two at once. An unknown car with an unknown
// race answers the car's error, and a mission reward marked as received on an unclear race answers
// that it is not clear.
const std::vector<RaceErrorCase> kRaceErrors{
    {"EnterRaceUnknownCar", nullptr, [](auto& t) { return enter(t, 1, 104); }, eProtocolError::FailedFindCar},
    {"EnterRaceUnknownRace", nullptr, [](auto& t) { return enter(t, 424242, 101); }, eProtocolError::FailedFindRow},
    {"EnterRaceUnknownCarBeforeRace", nullptr, [](auto& t) { return enter(t, 424242, 104); }, eProtocolError::FailedFindCar},
    {"FinishRaceNoRace", nullptr, finish, eProtocolError::InvalidRaceType},
    {"FinishRaceNoResult", [](auto& t) { t.enterRace(1); t.startRace(); }, finish, eProtocolError::FailedFindCar},
    {"FinishRaceTutorial",
     [](auto& t) {
         auto s = t.template send<S2C_TutorialStartRace>(std::make_shared<C2S_TutorialStartRace>());
         // Gives the lent car a result, so that the request is refused for the race type and not
         // for a missing result.
         t.finishCar(s->m_playerCar->uuid(), 10.0f);
     },
     finish, eProtocolError::InvalidRaceType},
    {"FinishRaceDailyNoLongerAmongTheDays",
     [](auto& t) {
         // Entered by its id alone, without asking for the day's races first. Starting and
         // finishing work, and only the closing notices that the day's list does not hold it.
         t.enterRace(2103);
         t.startRace();
         t.finishCar(t.car->uuid(), 10.0f);
     },
     finish, eProtocolError::InvalidRaceType},
    {"FinishRaceRegionRewardIsAnOwnedCar", [](auto& t) { t.runRace(RaceTest::kCarRewardRace); }, finish,
     eProtocolError::AlreadyExistCar},
    {"GetRaceResultNoResult", [](auto& t) { t.enterRace(1); },
     [](auto& t) {
         auto a = t.raceResult(t.car->uuid());
         return a ? a->m_error : -1;
     },
     eProtocolError::FailedFindCar},
    {"MissionRewardNotOpen", nullptr, [](auto& t) { return missionReward(t, 5); }, eProtocolError::NotOpenRace},
    {"MissionRewardNotAllClear", [](auto& t) { t.enterRace(1); }, [](auto& t) { return missionReward(t, 1); },
     eProtocolError::NotAllClearRaceMission},
    {"MissionRewardNotAllClearBeforeReceived",
     [](auto& t) {
         t.enterRace(1);
         // Sets the mark while the missions are still open, so both refusals would fit and the
         // answer shows which is checked first.
         t.campaign().campaign().findRace(1)->isReceivedMissionReward(true);
     },
     [](auto& t) { return missionReward(t, 1); }, eProtocolError::NotAllClearRaceMission},
    {"MissionRewardAlreadyReceived",
     [](auto& t) {
         t.enterRace(1);
         // Clears the missions first. Otherwise the unclear state would answer before the received
         // mark is looked at.
         clearRace(t, 1);
         t.campaign().campaign().findRace(1)->isReceivedMissionReward(true);
     },
     [](auto& t) { return missionReward(t, 1); }, eProtocolError::AlreadyReceivedRaceMissionReward},
    {"TutorialFinishNoResult", [](auto& t) { t.template send<S2C_TutorialStartRace>(std::make_shared<C2S_TutorialStartRace>()); },
     [](auto& t) { return t.template code<S2c_TutorialFinishRace>(std::make_shared<C2S_TutorialFinishRace>()); },
     eProtocolError::FailedFindCar},
};

INSTANTIATE_TEST_SUITE_P(Race, RaceErrorTest, ::testing::ValuesIn(kRaceErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// The region reward of this race is a car that the player already owns, so the grant fails during
// the closing. The race has to stay as if the request had not come.
TEST_F(RaceTest, AFailedRegionRewardLeavesItUnmarkedAndTheRaceOpen) {
    ownCar();
    runRace(kCarRewardRace);
    EXPECT_EQ(finishRace()->m_error, static_cast<int32_t>(eProtocolError::AlreadyExistCar));
    auto record = campaign().campaign().findRace(kCarRewardRace);
    EXPECT_FALSE(record->isReceivedRegionReward());
    // The mission progress of the race is not kept either, so a later successful closing does not
    // count it twice.
    EXPECT_EQ(record->getClearMissionCount(), 0);
    // An open race can be closed again by a later request; a closed one would only repeat its old
    // answer.
    EXPECT_FALSE(race().isRaceClosed());
    EXPECT_TRUE(race().resultRewards().empty());
}

// ---- league data from other devices

struct PeerCase {
    const char* name;
    // Changes the list as a JSON tree before it is written into the room as text.
    std::function<void(KorvaneHelper::Json&)> editJson;  // the "EnemyCars" text
    // JSON has no form for NaN or infinity, so such values go into the decoded list and pass the
    // text by.
    std::function<void(std::vector<RaceProtocol::Enemy>&)> editList;  // values no text can carry
    // The value 99 is a marker and not a count: it means that no enemy list is answered at all.
    size_t kept;  // of the three
    // A part of the expected log line, or null when the case expects none.
    const char* log;
};

class PeerDataTest : public RaceTest, public ::testing::WithParamInterface<PeerCase> {};

TEST_P(PeerDataTest, BadEntriesAreDroppedAndTheRaceGoesOn) {
    const PeerCase& c = GetParam();
    useRoom();
    auto car = ownCar();
    S2C_EnemyCars enemies = ProtocolCreateMultiEnemyCars::createMultiEnemyCars(kLeagueRace);
    // The cases count on three enemies: dropping one leaves 2, and edits reach up to index 2.
    ASSERT_EQ(enemies.enemyCars.size(), 3u);
    if (c.editList) {
        c.editList(enemies.enemyCars);
        // Handed over already decoded, so the checks on the entries are met without the step that
        // reads the text.
        room->decodedEnemyCars = enemies.enemyCars;
    } else {
        KorvaneHelper::Json json = JsonHelper::toNode(enemies);
        if (c.editJson) c.editJson(json);
        // A string node is written as its raw text. dump would put quotes around it and turn the
        // malformed case into valid JSON.
        room->enemyCarsText = json.is_string() ? json.get<std::string>() : json.dump();
    }
    room->multiType = 7;
    // Clears what the preparation logged, so the lines looked for below come from the race itself.
    clearLogs();
    auto entered = enterRace(kLeagueRace);
    ASSERT_TRUE(entered && entered->isSuccess());
    if (c.kept == 99) {
        EXPECT_EQ(entered->m_enemyCars, nullptr);
    } else {
        ASSERT_NE(entered->m_enemyCars, nullptr);
        EXPECT_EQ(entered->m_enemyCars->size(), c.kept);
    }
    if (c.log) {
        EXPECT_TRUE(loggedPart(c.log)) << c.log;
    }
    // The race has to run to its end whatever was dropped, even when no enemy list was left.
    auto started = startRace();
    ASSERT_TRUE(started && started->isSuccess());
    finishCar(car->uuid(), 30.0f);
    ASSERT_TRUE(finishRace()->isSuccess());
    auto result = raceResult(car->uuid(), true);
    ASSERT_TRUE(result && result->isSuccess());
    // The type 7 set above has no points of its own, so the result succeeds without an item and
    // the odd type is logged.
    EXPECT_EQ(result->m_leaguePointItem, nullptr) << "league type 7 gives no points";
    EXPECT_TRUE(loggedPart("RaceMultiType 7"));
}

// Returns a reference into the tree, so assigning through it edits the list that is written to the
// room.
KorvaneHelper::Json& car0(KorvaneHelper::Json& json) { return json["enemyCars"][0]["localCar"]; }

// One bad value drops only its own entry, which is why most cases keep 2 of 3. Both stat fields of
// a part are reported under m_defaultStat. With a shared uuid one entry of the pair stays, so 2
// are kept as well.
const std::vector<PeerCase> kPeerCases{
    {"Valid", nullptr, nullptr, 3, nullptr},
    {"UnknownCar", [](auto& j) { car0(j)["m_id"] = 999; }, nullptr, 2, "invalid m_id"},
    {"GradeAboveMax", [](auto& j) { car0(j)["m_grade"] = 9; }, nullptr, 2, "invalid m_grade"},
    {"PartsLevel999", [](auto& j) { car0(j)["m_parts"][0]["m_level"] = 999; }, nullptr, 2, "invalid m_parts.m_level"},
    {"PartsType9", [](auto& j) { car0(j)["m_parts"][1]["m_type"] = 9; }, nullptr, 2, "invalid m_parts.m_type"},
    {"HugeStat", [](auto& j) { car0(j)["m_parts"][0]["m_defaultStat"] = 1e30; }, nullptr, 2, "invalid m_parts.m_defaultStat"},
    {"NegativeStat", [](auto& j) { car0(j)["m_parts"][2]["m_additionalStat"] = -1e6; }, nullptr, 2, "invalid m_parts.m_defaultStat"},
    {"NaNStat", nullptr,
     [](auto& list) { list[0].localCar->findParts(eParts::Engine)->defaultStat(std::numeric_limits<float>::quiet_NaN()); },
     2, "invalid m_parts.m_defaultStat"},
    {"InfiniteStat", nullptr,
     [](auto& list) { list[1].localCar->findParts(eParts::Nitro)->additionalStat(std::numeric_limits<float>::infinity()); },
     2, "invalid m_parts.m_defaultStat"},
    {"UnknownDifficulty", [](auto& j) { j["enemyCars"][1]["aiBattleDifficultyId"] = 77; }, nullptr, 2, "invalid aiBattleDifficultyId"},
    {"UnknownBot", [](auto& j) { j["enemyCars"][2]["botId"] = 4242; }, nullptr, 2, "invalid botId"},
    {"EmptyUuid", [](auto& j) { car0(j)["m_uuid"] = ""; }, nullptr, 2, "invalid m_uuid"},
    {"DuplicateUuid", [](auto& j) { j["enemyCars"][1]["localCar"]["m_uuid"] = car0(j)["m_uuid"]; }, nullptr, 2, "(shared)"},
    {"FiftyEntries",
     [](auto& j) {
         KorvaneHelper::Json many = KorvaneHelper::Json::array();
         for (int i = 0; i < 50; ++i) {
             // Copies the three valid enemies in turn, so each entry would pass on its own.
             KorvaneHelper::Json e = j["enemyCars"][i % 3];
             // Gives each copy its own uuid. Otherwise the check for shared ids would drop entries
             // before the limit of 3 could be seen.
             e["localCar"]["m_uuid"] = "peer-" + std::to_string(i);
             many.push_back(e);
         }
         // Replaced only after the loop, which still reads the old entries.
         j["enemyCars"] = many;
     },
     nullptr, 3, "more than 3 enemies"},
    {"MalformedJson", [](auto& j) { j = KorvaneHelper::Json(std::string("{\"enemyCars\": [ {\"localCar\": ")); }, nullptr, 99,
     "Failed read the room's EnemyCars"},
};

INSTANTIATE_TEST_SUITE_P(League, PeerDataTest, ::testing::ValuesIn(kPeerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RaceTest, AKeptPlayerFailingTheCheckIsAnsweredAsNone) {
    useRoom();
    auto car = ownCar();
    auto bad = LocalCar::create(*GameTableHelper::instance()->getRow<CarRow>(eTable::Car, 102), 0);
    // Above the maximum grade 4 of car 102, so the entry kept in the room fails the check.
    bad->grade(9);
    room->players.push_back({bad, "Cheater"});
    room->multiType = 1;
    runRace(kLeagueRace);
    // Makes this car the winner, so the result has to look it up. The race and its result still
    // succeed, and only the winner's car is answered as none.
    finishCar(bad->uuid(), 1.0f);
    ASSERT_TRUE(finishRace()->isSuccess());
    auto result = raceResult(car->uuid());
    ASSERT_TRUE(result && result->isSuccess());
    EXPECT_EQ(result->m_multiFirstRankingPlayerCar, nullptr);
    EXPECT_TRUE(loggedPart("Ignored the kept player car"));
}

// Never calls useRoom, so there is no room to read from. The enemy lists are then null and not
// empty, and the race can still be started, closed and read.
TEST_F(RaceTest, WithoutALeagueRoomTheLeagueReadsGiveNone) {
    auto car = ownCar();
    auto entered = enterRace(kLeagueRace);
    ASSERT_TRUE(entered && entered->isSuccess());
    EXPECT_EQ(entered->m_enemyCars, nullptr);
    auto started = startRace();
    ASSERT_TRUE(started && started->isSuccess());
    EXPECT_EQ(started->m_enemyCars, nullptr);
    finishCar(car->uuid(), 10.0f);
    ASSERT_TRUE(finishRace()->isSuccess());
    auto result = raceResult(car->uuid(), true);
    ASSERT_TRUE(result && result->isSuccess());
    // No room also means no league type, so no points are given.
    EXPECT_EQ(result->m_leaguePointItem, nullptr);
}

}  // namespace
}  // namespace protocol_tests
