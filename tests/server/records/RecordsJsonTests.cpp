// The saved form of every player record: each field under its own name in the listed order,
// a text read and written again unchanged, absent keys at the constructor's values, and bad
// texts reported without a crash.
#include "server/framework/LocalItem.h"
#include "server/framework/LocalItems.h"
#include "server/records/LocalAchievementMission.h"
#include "server/records/LocalCampaign.h"
#include "server/records/LocalCar.h"
#include "server/records/LocalCoolTime.h"
#include "server/records/LocalDailyMission.h"
#include "server/records/LocalDailyRace.h"
#include "server/records/LocalMissions.h"
#include "server/records/LocalRaceRecord.h"

#include "tests/server/records/RecordsTest.h"

#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cstring>

namespace records_tests {
namespace {

using KorvaneHelper::JsonHelper;
using KorvaneHelper::LocalItem;

// Both ticks and the count lie above 2^53, the last whole number up to which a double holds every
// integer. 9007199254740993 is 2^53 + 1, so a reader that passed it through a double would write
// back 9007199254740992 and the round trip would fail.
const std::string kItem =
    R"({"m_uuid":"0f8fad5b-d9cb-469f-a165-70867728950e","m_uuid4":"aB3x","m_createTick":638000000000000001,)"
    R"("m_id":5011,"m_type":{"main":5,"sub":2},"m_count":9007199254740993,"m_level":2,"m_grade":3,)"
    R"("m_expireTick":638000000000000099,"m_curDurability":4,"m_maxDurability":6})";

// The keys a car writes after its item keys. The text has no opening brace but does end with the
// closing one, so it reads as JSON only when joined by car(). The 0.1 also checks number writing:
// a float widened to double would come out as 0.10000000149011612.
const std::string kCarOwn =
    R"("m_nameId":70,"m_maxGrade":5,"m_oil":2,"m_maxOil":5,"m_oilCoolTime":638000000000000123,)"
    R"("m_custom":{"m_ownIds":[1,2,7],"m_bodyId":1,"m_wheelId":2,"m_paintId":7},)"
    R"("m_parts":[{"m_type":2,"m_level":3,"m_defaultStat":60.5,"m_additionalStat":0.1,"m_specialParts":)"
    R"([{"m_itemId":4022,"m_grade":2,"m_equipCount":1,"m_maxEquipCount":2}]}],"m_carType":3,"m_isGet":false})";

// Drops the item's final brace and lets kCarOwn bring its own, which gives one flat object with
// the item's keys first. This relies on kItem ending in exactly one brace with nothing after it.
std::string car() { return kItem.substr(0, kItem.size() - 1) + "," + kCarOwn; }

// A fragment without braces, placed between a mission's m_id and m_kind. Whole numbers are spelled
// 3.0 and 1.0 because the comparison is by text, so the writer has to keep the decimal part.
const std::string kValues = R"("m_values":[{"current":2.5,"need":3.0},{"current":1.0,"need":4.0}],"m_type":21)";

// The comparison is character by character, so a text passed here must already be in the writer's
// form: no spaces, keys in saved order, numbers as the writer prints them.
template <class T>
void expectRoundTrip(const std::string& text) {
    const std::optional<T> read = JsonHelper::fromJson<T>(text);
    // A fatal failure leaves only this helper; the calling test goes on with its next record. The
    // streamed text tells which one failed.
    ASSERT_TRUE(read.has_value()) << text;
    EXPECT_EQ(JsonHelper::toJson(*read), text);
}

class RecordsJsonTest : public RecordsTest {};

TEST_F(RecordsJsonTest, EveryRecordReadsAndWritesBackTheSameText) {
    using ItemList = KorvaneHelper::LocalItems<LocalItem>;
    using Garage = KorvaneHelper::LocalItems<LocalCar>;
    expectRoundTrip<std::shared_ptr<LocalItem>>(kItem);
    expectRoundTrip<std::shared_ptr<LocalCar>>(car());
    // The same item twice, with equal ids: the list must keep both entries and not merge them by
    // m_uuid.
    expectRoundTrip<ItemList>(R"({"m_items":[)" + kItem + "," + kItem + "]}");
    expectRoundTrip<Garage>(R"({"m_items":[)" + car() + "]}");
    const std::string daily = R"({"m_id":7,)" + kValues + R"(,"m_kind":0,"m_dailyMissionId":31,"m_isReceivedReward":true})";
    const std::string achievement =
        R"({"m_id":8,)" + kValues + R"(,"m_kind":1,"m_achievementMissionId":12,"m_isReceivedReward":true})";
    const std::string raceMission = R"({"m_id":9,)" + kValues + R"(,"m_kind":2})";
    expectRoundTrip<LocalMissions<LocalDailyMission>>(R"({"m_missions":[)" + daily + "]}");
    expectRoundTrip<LocalMissions<LocalAchievementMission>>(R"({"m_missions":[)" + achievement + "]}");
    // Shared by the daily race and the campaign race, which put their own keys after it.
    // m_missions appears twice because the race holds a mission list object, and that object saves
    // its array under the same key.
    const std::string race = R"("m_isReceivedRegionReward":true,"m_isReceivedMissionReward":true,"m_missions":{"m_missions":[)" +
                             raceMission + "]}";
    expectRoundTrip<LocalDailyRace>(R"({"m_id":50,)" + race + R"(,"m_raceType":3,"m_rewardRefreshCount":2})");
    expectRoundTrip<LocalCampaign>(R"({"m_chapterId":{"m_current":1,"m_last":2},"m_chapters":[{"m_id":1},{"m_id":2}],)"
                                   R"("m_races":[{"m_id":3,)" + race + R"(,"m_chapterId":2}],"m_currentRaceId":3})");
    expectRoundTrip<std::vector<std::shared_ptr<LocalCoolTime>>>(
        R"([{"m_uuid":"0f8fad5b-d9cb-469f-a165-70867728950e","m_coolTime":638000000000000777}])");
    expectRoundTrip<LocalRaceRecord>(
        R"({"startRpmResult":2,"driftLength":1.5,"boostLength":2.5,"powerBoostCount":1,"inTheAirTime":0.25,)"
        R"("collisionCount":2,"normalBotGoldBonus":3,"normalBotCashBonus":4,"normalBotGoldDestroyCount":5,)"
        R"("normalBotCashDestroyCount":6,"normalBotDestroyCount":7,"getNitroCount":8,"useBoostPanCount":9})");
    // Catches a read that returned a value and still logged an error, which the text comparison
    // alone would let through.
    EXPECT_TRUE(errors().empty());
}

TEST_F(RecordsJsonTest, MadeRecordsSurviveARoundTrip) {
    // Starts from a table row instead of a handwritten text, so the saved form is checked with the
    // values that create() fills in.
    const auto made = LocalCar::create(*row<CarRow>(eTable::Car, 101), 70);
    // Equips one special part so that the saved text also carries a changed slot, not just a new
    // car.
    made->findParts(eParts::Tire)->getSpecialParts(1)->equip(1);
    const std::string text = JsonHelper::toJson(made);
    const auto back = JsonHelper::fromJson<std::shared_ptr<LocalCar>>(text);
    ASSERT_TRUE(back.has_value());
    // The records are compared through their texts, which covers each saved field without needing
    // an equality operator.
    EXPECT_EQ(JsonHelper::toJson(*back), text);
    LocalCampaign campaign;
    campaign.openAllMap();
    // 750.25 has an exact binary form, so a difference in the text cannot come from float
    // rounding.
    campaign.findRace(2)->addMissionCurrentValue(eMission::Drift, 750.25f);
    const std::string campaignText = JsonHelper::toJson(campaign);
    EXPECT_EQ(JsonHelper::toJson(*JsonHelper::fromJson<LocalCampaign>(campaignText)), campaignText);
}

TEST_F(RecordsJsonTest, AbsentKeysReadTheConstructorsValues) {
    const auto item = JsonHelper::fromJson<std::shared_ptr<LocalItem>>(R"({"m_id":5})");
    ASSERT_TRUE(item.has_value());
    // The ids are made anew when their keys are absent, so the test can check only their lengths:
    // 36 characters for the hyphenated form and 4 for the short one.
    EXPECT_EQ((*item)->uuid().size(), 36u);
    EXPECT_EQ((*item)->uuid4().size(), 4u);
    // Exact because the fixture's fake clock stands at kStartTicks.
    EXPECT_EQ((*item)->createTick(), kStartTicks);
    EXPECT_EQ((*item)->count(), 0);
    const auto car = JsonHelper::fromJson<std::shared_ptr<LocalCar>>("{}");
    ASSERT_TRUE(car.has_value());
    EXPECT_TRUE((*car)->isGet());
    EXPECT_EQ((*car)->carType(), eLocalCar::Player);
    EXPECT_TRUE((*car)->parts().empty());
    // The custom block is checked through the written text. The match covers its first two keys
    // only, so the wheel and paint are left open.
    EXPECT_NE(JsonHelper::toJson(*car).find(R"("m_custom":{"m_ownIds":[],"m_bodyId":0)"), std::string::npos);
    EXPECT_EQ(JsonHelper::fromJson<LocalDailyRace>("{}")->raceType(), eRaceType::Campaign);
    EXPECT_EQ(JsonHelper::fromJson<LocalCampaign>("{}")->currentRaceId(), 0);
    EXPECT_EQ(JsonHelper::fromJson<KorvaneHelper::LocalItems<LocalItem>>("{}")->count(), 0);
}

TEST_F(RecordsJsonTest, ReadingSavedRecordsDrawsNoIds) {
    std::string list = R"({"m_items":[)";
    for (int i = 0; i < 20; ++i) list += (i ? "," : "") + car();
    list += "]}";
    // The seed gives the generator a known state before it is copied; a single draw during the
    // read would then show in the comparison below.
    engine::Random::seed(5);
    const engine::Random::State before = engine::Random::state();
    const auto garage = JsonHelper::fromJson<KorvaneHelper::LocalItems<LocalCar>>(list);
    ASSERT_TRUE(garage.has_value());
    EXPECT_EQ(garage->count(), 20);
    const engine::Random::State after = engine::Random::state();
    // Compares the whole state byte by byte. Loading 20 cars that carry their ids must not consume
    // random numbers, or the sequence after a load would depend on the size of the garage.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    // The last of the 20 entries, at index 19, still has its saved short id.
    EXPECT_EQ(garage->getEnumerator()[19]->uuid4(), "aB3x");
}

TEST_F(RecordsJsonTest, AMissionSavedWithoutValuesLoadsAndStaysUnclear) {
    // The first mission has no m_values and the second no m_kind. Both must load as entries, since
    // a missing key is not an error.
    const auto list = JsonHelper::fromJson<LocalMissions<LocalDailyMission>>(
        R"({"m_missions":[{"m_id":1,"m_type":3,"m_kind":0},{"m_id":2,"m_values":[{"current":9,"need":1}],"m_type":3}]})");
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->getClearCount(), 0);
    EXPECT_FALSE(list->isAllClear());
    // The optional is const, so the list is copied to get one that can be changed.
    LocalMissions<LocalDailyMission> missions = *list;
    // Drift is m_type 3, the type of the mission at index 0. That mission has no value to add the
    // 100 to, so it must stay unclear and the completion hook must stay silent.
    missions.addCurrentValue(0, eMission::Drift, 100);
    EXPECT_FALSE(missions.get(0)->isClear());
    EXPECT_EQ(missions.getEnumerator().size(), 2u);
    EXPECT_TRUE(m_completed.empty());
}

TEST_F(RecordsJsonTest, WrongTypesAndNullEntriesAreReportedFailures) {
    // In order: text for a number, a null entry, an object where the array belongs, a wrong type
    // one level deeper, and a text cut off before its end. One bad entry fails the whole list.
    const char* texts[] = {
        R"({"m_items":[{"m_count":"many"}]})",
        R"({"m_items":[null]})",
        R"({"m_items":{}})",
        R"({"m_items":[{"m_type":{"main":"x"}}]})",
        R"([1,2)",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // Without this, an error left by the previous text would satisfy the check for this one.
        clearLogs();
        EXPECT_FALSE(JsonHelper::fromJson<KorvaneHelper::LocalItems<LocalItem>>(text).has_value());
        EXPECT_FALSE(errors().empty());
    }
    clearLogs();
    EXPECT_FALSE(JsonHelper::fromJson<LocalCampaign>(R"({"m_races":[null]})").has_value());
    EXPECT_FALSE(JsonHelper::fromJson<LocalMissions<LocalRaceMission>>(R"({"m_missions":[{"m_values":[1]}]})").has_value());
    EXPECT_FALSE(JsonHelper::fromJson<std::shared_ptr<LocalCar>>(R"({"m_parts":[{"m_specialParts":true}]})").has_value());
    // The logs were cleared just before these three reads, so the count asks for exactly one error
    // per failed read.
    EXPECT_EQ(errors().size(), 3u);
}

}  // namespace
}  // namespace records_tests
