// The handlers' shared rules: experience with level rewards, the shortfall codes, car
// creation, the race lookups, the campaign step after a race and the result rewards.
#include "server/GameProtocol.h"

#include "tests/server/protocols/ProtocolTest.h"

#include "data/RaceTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace protocol_tests {
namespace {

using KorvaneHelper::LevelExp;

// Levels 1 to 5, 100 experience each; levels 2, 3 and 4 give 5021 x1, 5022 x2, 5023 x3; level
// 5 is the top. The UserLevel mission is an achievement.
const std::map<std::string, std::string> kLevelRows{
    {"PlayerTable", "1\t1\t100\t0\t2\n2\t2\t100\t1\t3\n3\t3\t100\t2\t4\n4\t4\t100\t3\t5\n5\t5\t100\t4\t0\n"},
    {"Item_RewardTable", "1\t5021\t1\n2\t5022\t2\n3\t5023\t3\n4\t5024\t4\n"},
    {"MissionTable", "19\t19\t100\n"},
    {"AchievementsTable", "1\t19\t100\t0\t8\t0\n"},
};

// Tests call begin() themselves instead of relying on SetUp, so each can swap in its own table
// rows before the server starts.
class GameProtocolTest : public ProtocolTest {
protected:
    // A replaced stem swaps the whole table text and is not merged: passing one Item_RewardTable
    // row leaves that table with just this row. Stems not named keep the rows of kLevelRows.
    void begin(const std::map<std::string, std::string>& replaced = {}) {
        std::map<std::string, std::string> rows = kLevelRows;
        for (const auto& [stem, text] : replaced) rows[stem] = text;
        start(rows);
        // Comes after start(), which loads the rows the achievement missions are built from. The
        // UserLevel lookup in the level test relies on it.
        db<MissionDB>(eDB::Mission)->createAchievementMissions();
    }
    // Ids in the container's own order, without counts, so a comparison shows what was added and
    // in which sequence; amounts need itemCount().
    std::vector<int32_t> itemIds() {
        std::vector<int32_t> out;
        for (const auto& item : items().items()) out.push_back(item->id());
        return out;
    }
};

// From level 1 with no experience, 330 pays for three levels of 100 and leaves 30, hence level 4
// with 30. Levels 2, 3 and 4 point at reward rows 1, 2 and 3, so 5024 of row 4, which belongs to
// level 5, must not appear.
TEST_F(GameProtocolTest, ThreeLevelsAtOnceGrantTheirRewardsInAscendingOrder) {
    begin();
    const std::vector<int32_t> before = itemIds();
    bool isLevelUp = false;
    const LevelExp& result = GameProtocol::addUserExp(330, isLevelUp);
    EXPECT_EQ(result, LevelExp(4, 30));
    // Compares addresses: the returned reference has to be the stored record itself, since an
    // equal copy would pass the check above.
    EXPECT_EQ(&result, &user().levelExp()) << "the user's own record";
    EXPECT_TRUE(isLevelUp);
    std::vector<int32_t> expected = before;
    // New items are expected behind those already held, so this order is also the order in which
    // the rewards were granted.
    expected.insert(expected.end(), {5021, 5022, 5023});
    EXPECT_EQ(itemIds(), expected);
    EXPECT_EQ(itemCount(5022), 2);
    // The mission holds the level reached, 4, and not the number of levels gained, 3.
    EXPECT_FLOAT_EQ(db<MissionDB>(eDB::Mission)->achievement().find(eMission::UserLevel)->getCurrentValue(0), 4.0f);
}

// 50 + 500 would be 550, but level 5 has no next level, so the value stops at its 100 and no level
// is gained.
TEST_F(GameProtocolTest, AtTheTopLevelExperienceIsHeldAtTheMaximumWithoutReward) {
    begin();
    user().levelExp() = LevelExp(5, 50);
    const std::vector<int32_t> before = itemIds();
    // Starts as true so that the check below proves the call writes false, rather than leaving the
    // flag untouched.
    bool isLevelUp = true;
    EXPECT_EQ(GameProtocol::addUserExp(500, isLevelUp), LevelExp(5, 100));
    EXPECT_FALSE(isLevelUp);
    EXPECT_EQ(itemIds(), before);
}

TEST_F(GameProtocolTest, AMissingRewardRowIsLoggedAndOnlyThatRewardSkipped) {
    // Level 2 needs reward row 1, which is absent here, while level 3 needs row 2, which is
    // present. 200 experience passes both levels in a single call.
    begin({{"Item_RewardTable", "2\t5022\t2\n"}});
    bool isLevelUp = false;
    GameProtocol::addUserExp(200, isLevelUp);
    // The level still rises to 3: a failed grant neither stops the climb nor takes the level back.
    EXPECT_EQ(user().levelExp().level, 3);
    EXPECT_EQ(itemCount(5022), 2);
    EXPECT_TRUE(logged(engine::LogType::Error, "Failed grant the reward of level 2: no level, reward or item row"));
}

// Needs no fixture, because the mapping reads no tables or user data. None, Ads, Package and Free
// have no code of their own and share NotEnoughCurrency.
TEST(GameProtocolRules, EveryCurrencyHasItsShortfallCode) {
    const std::vector<std::pair<eCurrency, eProtocolError>> cases{
        {eCurrency::None, eProtocolError::NotEnoughCurrency},  {eCurrency::Gold, eProtocolError::NotEnoughGold},
        {eCurrency::Cash, eProtocolError::NotEnoughCash},      {eCurrency::Ads, eProtocolError::NotEnoughCurrency},
        {eCurrency::Package, eProtocolError::NotEnoughCurrency}, {eCurrency::Free, eProtocolError::NotEnoughCurrency},
        {eCurrency::Token, eProtocolError::NotEnoughToken},    {eCurrency::LeaguePoint, eProtocolError::NotEnoughPoint},
    };
    for (const auto& [currency, code] : cases) {
        EXPECT_EQ(GameProtocol::getNotEnoughCurrencyError(currency), code) << static_cast<int32_t>(currency);
    }
}

// The first car fills the empty current slot and the second leaves it alone. A failed creation
// returns null and adds nothing, so the count stays at 2.
TEST_F(GameProtocolTest, ANewCarBecomesCurrentOnlyWhenNoneIs) {
    begin();
    auto first = addCar(101);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cars().currentCarUuid(), first->uuid());
    EXPECT_EQ(first->nameId(), 100002) << "named after item row 101";
    auto second = addCar(102);
    EXPECT_EQ(cars().currentCarUuid(), first->uuid());
    EXPECT_EQ(cars().cars().count(), 2);
    EXPECT_EQ(GameProtocol::createLocalCar(cars(), 999), nullptr);
    EXPECT_EQ(cars().cars().count(), 2);
}

TEST_F(GameProtocolTest, TheRaceRecordIsFoundByTheRaceType) {
    begin();
    // The campaign holds just the races added to it, so race 1 has to be put there before a lookup
    // can find it.
    db<CampaignDB>(eDB::Campaign)->campaign().addRace(*GameTableHelper::instance()->getRow<RaceRow>(eTable::Race, 1));
    db<DailyRaceDB>(eDB::DailyRace)->refreshRaces();
    // The ids are read back after the refresh instead of being written down, so the test does not
    // depend on which daily races were picked.
    const auto dailyIds = db<DailyRaceDB>(eDB::DailyRace)->getRaceIds();
    ASSERT_FALSE(dailyIds.empty());
    EXPECT_NE(GameProtocol::findLocalRace(1, eRaceType::Campaign), nullptr);
    // Without a type the lookup covers both the campaign and the daily races; the next line shows
    // the daily half.
    EXPECT_EQ(GameProtocol::findLocalRace(1), GameProtocol::findLocalRace(1, eRaceType::Campaign));
    EXPECT_EQ(GameProtocol::findLocalRace(dailyIds.front()), db<DailyRaceDB>(eDB::DailyRace)->findRace(dailyIds.front()));
    // A given type narrows the search: an id that exists elsewhere is still null under
    // MultiBeginner or Tutorial.
    EXPECT_EQ(GameProtocol::findLocalRace(dailyIds.front(), eRaceType::MultiBeginner), nullptr);
    EXPECT_EQ(GameProtocol::findLocalRace(1, eRaceType::Tutorial), nullptr);
    EXPECT_EQ(GameProtocol::findLocalRace(987654), nullptr);
}

// The repository's campaign races: chapter 1 is the chain 1 -> 2 -> 3.
struct NextRaceCase {
    const char* name;
    std::vector<int32_t> clearedRaces;  // every mission clear, in this order
    // The race just finished, as handed to setNextRace(); currentRaceId below is what the campaign
    // must point at afterwards.
    int32_t raceId;
    eNextRaceStatus status;
    int32_t currentRaceId;
};

class NextRaceTest : public GameProtocolTest, public ::testing::WithParamInterface<NextRaceCase> {};

TEST_P(NextRaceTest, TheCampaignMovesOnByTheClearedMissions) {
    const NextRaceCase& c = GetParam();
    begin();
    LocalCampaign& campaign = db<CampaignDB>(eDB::Campaign)->campaign();
    for (int32_t raceId : c.clearedRaces) {
        campaign.addRace(*GameTableHelper::instance()->getRow<RaceRow>(eTable::Race, raceId));
        auto race = campaign.findRace(raceId);
        // Feeds a huge value to mission types 1 to 23, so whichever missions the race row carries
        // reach their targets without the test knowing them.
        for (int32_t type = 1; type <= 23; ++type) race->addMissionCurrentValue(static_cast<eMission>(type), 1e9f);
        // Guards the setup: with a mission still open, the case would quietly test the "missions
        // left" branch instead.
        ASSERT_TRUE(race->isAllClearMission()) << raceId;
    }
    // Preset to a status no case expects, so a setNextRace() that wrote nothing would fail.
    db<RaceDB>(eDB::Race)->nextRaceStatus(eNextRaceStatus::DailyRace);
    GameProtocol::setNextRace(c.raceId);
    EXPECT_EQ(db<RaceDB>(eDB::Race)->nextRaceStatus(), c.status);
    EXPECT_EQ(campaign.currentRaceId(), c.currentRaceId);
}

// With race 1 uncleared the campaign stays on 1; once it is cleared it moves to 2. Both report
// NextRace, so the current race id is what tells them apart. The names become part of the test
// names and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, NextRaceTest,
    ::testing::Values(NextRaceCase{"MissionsLeft", {}, 1, eNextRaceStatus::NextRace, 1},
                      NextRaceCase{"NextOfTheChain", {1}, 1, eNextRaceStatus::NextRace, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The row is for rank 2, with 1.5 for the ranking and 0.25 for a Good start. For a finish reward
// of 1001 gold that gives 1501 and 250, since the fractions are cut off.
TEST_F(GameProtocolTest, TheFiveResultRewardsComeFromTheRateRowOfTheRank) {
    begin({{"Race_Gold_Reward_RateTable", "1\t2\t1.5\t0.5\t0.25\t0.1\n"}});
    const RaceRow* raceRow = GameTableHelper::instance()->getRow<RaceRow>(eTable::Race, 1);
    ASSERT_NE(raceRow, nullptr);
    const int32_t gold = raceRow->m_raceFinishGoldReward;
    LocalRaceRecord record;
    record.startRpmResult = eStartRpmResult::Good;
    // The bot bonuses are sums already: two kills with a bonus of 7 pay 7 cash, not 14. The count
    // is reported just as the reward value.
    record.normalBotCashDestroyCount = 2;
    record.normalBotCashBonus = 7;
    record.normalBotGoldDestroyCount = 3;
    record.normalBotGoldBonus = 11;
    auto raceDB = db<RaceDB>(eDB::Race);
    GameProtocol::addResultReward(*raceDB, *raceRow, record, 2, 3);
    const auto& rewards = raceDB->resultRewards();
    // Stops here on a wrong size, because the loop below indexes both lists by position.
    ASSERT_EQ(rewards.size(), 5u);
    const std::vector<RaceResultReward> expected{
        {eRaceResultReward::Ranking, 2, eCurrency::Gold, static_cast<int32_t>(1.5f * gold)},
        {eRaceResultReward::Start, static_cast<int32_t>(eStartRpmResult::Good), eCurrency::Gold, static_cast<int32_t>(0.25f * gold)},
        {eRaceResultReward::Mission, 3, eCurrency::Gold, 3 * raceRow->m_raceMissionGoldReward},
        {eRaceResultReward::NormalBotDestroyCash, 2, eCurrency::Cash, 7},
        {eRaceResultReward::NormalBotDestroyGold, 3, eCurrency::Gold, 11},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rewards[i].rewardType, expected[i].rewardType) << i;
        EXPECT_EQ(rewards[i].rewardValue, expected[i].rewardValue) << i;
        EXPECT_EQ(rewards[i].currencyType, expected[i].currencyType) << i;
        EXPECT_EQ(rewards[i].currencyValue, expected[i].currencyValue) << i;
    }
}

}  // namespace
}  // namespace protocol_tests
