// The stored form of the nine databases: every saved field, written, read and written again
// gives the same text; the unsaved fields stay out; a stored value lacking fields reads the
// defaults and the repair step completes it.
#include "server/PlayerDatabases.h"

#include "tests/server/PlayerDataTest.h"

#include "foundation/JsonHelper.h"

#include <gtest/gtest.h>

namespace player_data_tests {
namespace {

using KorvaneHelper::Json;
using KorvaneHelper::JsonHelper;

// Fills each database with values that differ from its defaults and passes it through one helper
// that writes, reads and writes again. The helper returns the top-level keys in written order, and
// the test compares them with an exact list, so a field that is dropped, added or moved fails.
// Values other than the defaults matter because a field lost on reading comes back as its default,
// which only then changes the second text. The second test goes the other way and reads sparse
// texts. Both rely on the fixture's tables and fake clock.
class PlayerDatabasesJsonTest : public PlayerDataTest {
protected:
    // The keys of the written object, in order, after checking the text reads back into the
    // same text.
    template <class T>
    std::vector<std::string> roundTrip(const T& db) {
        const std::string text = JsonHelper::toJson(db);
        // The text writer and the document give the same bytes (older saves were written
        // through the document).
        EXPECT_EQ(JsonHelper::dump(JsonHelper::toNode(db)), text);
        // The expectation below does not end the function, so the early return keeps an empty
        // optional from being dereferenced. The caller then gets an empty key list, which fails
        // its comparison too.
        const std::optional<T> back = JsonHelper::fromJson<T>(text);
        EXPECT_TRUE(back.has_value()) << text;
        if (!back) return {};
        // Texts are compared instead of objects, so the databases need no equality operator for
        // this check.
        EXPECT_EQ(JsonHelper::toJson(*back), text);
        std::vector<std::string> keys;
        // The parsed document is a named local because the loop walks a view of it, which must not
        // outlive it. The key order has to be that of the text, since the expected lists are not
        // alphabetical.
        const Json parsed = Json::parse(text);
        for (const auto& [key, value] : parsed.items()) keys.push_back(key);
        return keys;
    }
    // The two base fields are written ahead of a database's own fields. The list is taken by
    // value, so the insertion changes only this copy.
    static std::vector<std::string> withBase(std::vector<std::string> own) {
        own.insert(own.begin(), {"m_isUsed", "m_name"});
        return own;
    }
};

TEST_F(PlayerDatabasesJsonTest, EveryDatabaseWithEverySavedFieldSetReadsBackToTheSameText) {
    UserDB user;
    user.initialize("User");
    // The experience value needs more than 32 bits, so a read that narrowed it would give a
    // different second text.
    user.levelExp() = KorvaneHelper::LevelExp(7, 1234567890123);
    // The login stamps the last login time and moves the tutorial on from None, which gives two
    // more saved fields a value worth checking.
    user.checkLogin();
    user.freeOilChargeCount(2);
    user.isOpenedReview(true);
    user.addShowReviewChapterId(2);
    EXPECT_EQ(roundTrip(user), withBase({"m_levelExp", "m_lastLoginTime", "m_tutorialStatus", "m_freeOilChargeCount",
                                         "m_isOpenedReview", "m_showReviewChapterIds"}));

    CarDB car;
    car.initialize("Car");
    const auto owned = LocalCar::create(*row<CarRow>(eTable::Car, 101), 70);
    car.cars().add(owned, false);
    car.currentCarUuid(owned->uuid());
    car.tutorialCar(LocalCar::create(*row<CarRow>(eTable::Car, 102), 71));
    EXPECT_EQ(roundTrip(car), withBase({"m_currentCarUuid", "m_cars"}));
    // The key list covers only the top level. Searching the whole text for the uuid also rules out
    // that the tutorial car was written inside m_cars.
    EXPECT_EQ(JsonHelper::toJson(car).find(car.tutorialCar()->uuid()), std::string::npos) << "the tutorial car is not saved";

    CampaignDB campaign;
    campaign.initialize("Campaign");
    campaign.campaign().addRace(*row<RaceRow>(eTable::Race, 1));
    campaign.campaign().findRace(1)->addMissionCurrentValue(eMission::RaceFinish, 1);
    EXPECT_EQ(roundTrip(campaign), withBase({"m_campaign"}));

    ItemDB item;
    item.initialize("Item");
    EXPECT_EQ(roundTrip(item), withBase({"m_items"}));

    RaceDB race;
    // All the race state set below except the play count must stay out of the text. It is filled
    // on purpose, so that a field saved by mistake would show up as an extra key.
    race.initialize("Race");
    race.campaignPlayCount(9);
    race.initRace(3, eRaceType::Campaign);
    race.addResult("a", 1.0f, LocalRaceRecord());
    race.addResultReward(eRaceResultReward::Start, 1, eCurrency::Gold, 5);
    race.nextRaceStatus(eNextRaceStatus::MultiRace);
    EXPECT_EQ(roundTrip(race), withBase({"m_campaignPlayCount"}));

    ShopDB shop;
    shop.initialize("Shop");
    shop.checkLogin(1);
    shop.findOrCreateShopItem(eShopCategory::CardPack, 201)->purchaseNumber(1);
    // The two one-time packages take different paths, 115 marked as clicked and 116 removed, so
    // both kinds of package state are in the text.
    shop.shopCategories().packageCategory().setClickedOnceItem(115);
    shop.shopCategories().packageCategory().removeOnceItem(shop.shopItems(), 116);
    EXPECT_EQ(roundTrip(shop), withBase({"m_shopItems", "m_shopCategories"}));
    const Json categories = Json::parse(JsonHelper::toJson(shop))["m_shopCategories"];
    std::vector<std::string> tabs;
    for (const auto& [key, value] : categories.items()) tabs.push_back(key);
    EXPECT_EQ(tabs, (std::vector<std::string>{"m_packageCategory", "m_cardPackCategory", "m_currencyCategory",
                                              "m_partsCategory", "m_carCategory"}));
    // A backward search starting at position 0 can match only at the very beginning, so this is a
    // starts-with test that leaves the randomly drawn ids open.
    EXPECT_EQ(categories["m_partsCategory"].dump().rfind("{\"m_shopCategory\":4,\"m_shopIds\":[", 0), 0u);

    CoolTimeDB coolTime;
    coolTime.initialize("CoolTime");
    coolTime.create("a", 30);
    EXPECT_EQ(roundTrip(coolTime), withBase({"m_coolTimes"}));

    MissionDB mission;
    mission.initialize("Mission");
    // Level 5 with a 04:00 reset draws the daily missions and makes the achievements, so both
    // lists are written with entries in them.
    mission.checkLogin(5, 4 * 3600);
    mission.isReceivedDailyMissionReward(true);
    EXPECT_EQ(roundTrip(mission), withBase({"m_dailyMissionCoolTime", "m_isReceivedDailyMissionReward", "m_daily",
                                            "m_achievement"}));

    DailyRaceDB daily;
    daily.initialize("DailyRace");
    daily.refreshRaces();
    // 321 is the fixture's only Gold race of grade A, so the selected id in the text below does
    // not depend on the draw.
    daily.setSelectRaceId(eRaceType::Gold, 321);
    EXPECT_EQ(roundTrip(daily), withBase({"m_raceTypeDatas", "m_refreshTime"}));
    EXPECT_EQ(Json::parse(JsonHelper::toJson(daily))["m_raceTypeDatas"][0].dump().rfind(
                  "{\"raceType\":2,\"selectRaceId\":321,\"races\":[{", 0),
              0u);
}

TEST_F(PlayerDatabasesJsonTest, AStoredValueLackingFieldsReadsTheDefaultsAndTheRepairCompletesIt) {
    const auto campaign = JsonHelper::fromJson<CampaignDB>("{\"m_isUsed\":false,\"m_name\":\"Campaign\"}");
    ASSERT_TRUE(campaign);
    // Reading does not do the work of a first start, so no chapter exists until checkValid adds
    // the first one. The repair runs on a copy because the value read is const.
    EXPECT_TRUE(campaign->campaign().chapters().empty());
    CampaignDB repaired = *campaign;
    repaired.checkValid();
    ASSERT_EQ(repaired.campaign().chapters().size(), 1u);
    EXPECT_EQ(repaired.campaign().chapterId().last(), 1);

    const auto user = JsonHelper::fromJson<UserDB>("{\"m_isUsed\":false,\"m_name\":\"User\",\"m_freeOilChargeCount\":1}");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->freeOilChargeCount(), 1);
    EXPECT_EQ(user->tutorialStatus(), eTutorialStatus::None);
    EXPECT_EQ(user->levelExp(), KorvaneHelper::LevelExp());

    const auto shop = JsonHelper::fromJson<ShopDB>("{\"m_isUsed\":false,\"m_name\":\"Shop\"}");
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->shopCategories().getCategory(eShopCategory::Car)->shopCategory(), eShopCategory::Car);
    // No login check has run on this shop, so the day is still the default 1 although the fake
    // clock stands on a Wednesday.
    EXPECT_EQ(shop->shopCategories().packageCategory().dayOfWeek(), 1);
    const auto daily = JsonHelper::fromJson<DailyRaceDB>(
        "{\"m_isUsed\":false,\"m_name\":\"DailyRace\",\"m_raceTypeDatas\":[{\"selectRaceId\":5}]}");
    ASSERT_TRUE(daily);
    // The stored entry has only a selected id. Its missing race type reads as Gold, not as an
    // empty value.
    EXPECT_EQ(daily->raceTypeDatas()[0].raceType, eRaceType::Gold);
}

}  // namespace
}  // namespace player_data_tests
