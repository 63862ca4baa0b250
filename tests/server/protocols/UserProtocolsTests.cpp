// Login as a sequence of starts on one store, the review prompt, and the read protocols.
#include "server/protocols/UserProtocols.h"

#include "tests/server/protocols/ProtocolTest.h"

#include "data/RaceTable.h"

#include "foundation/JsonHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace protocol_tests {
namespace {

// Sends user requests through the protocols and checks both the answer and the database records
// behind it. Each test calls start() before it sends anything, and later requests build on the
// state that earlier ones left. Login is repeated on one store while setNow moves the clock, and
// the review prompt is asked again as the current race and the campaign change. The read requests
// are compared with the live records that items(), cars(), user() and db() return.
class UserProtocolsTest : public ProtocolTest {
protected:
    std::shared_ptr<S2C_Login> login() { return send<S2C_Login>(std::make_shared<C2S_Login>()); }
    // Serialises the whole record, so one string comparison covers its serialised fields. A
    // missing item gives an empty string instead of a failure.
    std::string itemJson(int32_t itemId) {
        auto item = items().items().find(itemId);
        return item ? KorvaneHelper::JsonHelper::toJson(*item) : std::string();
    }
};

TEST_F(UserProtocolsTest, LoginAcrossStartsAndDays) {
    start();
    // First start: the creation stored a login of this moment.
    auto first = login();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->m_isNextDayLogin);
    EXPECT_EQ(first->m_tutorialStatus, eTutorialStatus::Progress);
    EXPECT_EQ(cars().cars().count(), 0);

    // The tutorial's region reward (ten cards of car 101) was granted; the app was left before
    // a car was chosen.
    setItem(201, 10);
    // Taken after the cards were put in, so the count includes the record of item 201 and the
    // later "records - 1" means that just this one went.
    const std::string gold = itemJson(1);
    const std::string cash = itemJson(2);
    const int32_t records = items().items().count();
    // This login finishes the tutorial by itself: it finds the cards of item 201, turns them into
    // car 101 as the current car and answers Complete.
    auto second = login();
    EXPECT_EQ(second->m_tutorialStatus, eTutorialStatus::Complete);
    ASSERT_EQ(cars().cars().count(), 1);
    EXPECT_EQ(cars().getCurrentCar()->id(), 101);
    EXPECT_EQ(items().items().find(201), nullptr) << "the reward record goes, all ten cards";
    EXPECT_EQ(items().items().count(), records - 1);
    EXPECT_EQ(itemJson(1), gold);
    EXPECT_EQ(itemJson(2), cash);

    // With the cards gone and a car in the garage, one more login must find nothing left to
    // convert.
    auto third = login();
    EXPECT_EQ(third->m_tutorialStatus, eTutorialStatus::Complete);
    EXPECT_EQ(cars().cars().count(), 1) << "no second car";
    EXPECT_FALSE(third->m_isNextDayLogin);

    // The next day after the reset moment (4:00): oil is refilled.
    cars().getCurrentCar()->oil(0);
    setNow(DateTime(2024, 1, 4, 5, 0, 0));
    auto nextDay = login();
    EXPECT_TRUE(nextDay->m_isNextDayLogin);
    // The oil was set to zero just before, so a full tank here can only come from this login.
    EXPECT_EQ(cars().getCurrentCar()->oil(), cars().getCurrentCar()->maxOil());
    // 9:00 is still before the next 4:00 reset, so the 5:00 login has already used up this day's
    // flag.
    setNow(DateTime(2024, 1, 4, 9, 0, 0));
    EXPECT_FALSE(login()->m_isNextDayLogin);
}

TEST_F(UserProtocolsTest, LoginIsSavedAtOnce) {
    start();
    const Stored before = stored();
    // Counted after start(), so that saves made while starting do not pass for the login's own.
    const int32_t saves = m_store->committedSaves();
    login();
    EXPECT_GT(m_store->committedSaves(), saves);
    // Relies on stored() giving the "User" text as its first element.
    EXPECT_NE(m_store->getString("User"), before[0]);
}

TEST_F(UserProtocolsTest, TheDebugSkipSwitchCompletesTheTutorialAtTheFirstLogin) {
    // Set before start(), so the switch is already on when the user is created and logs in for the
    // first time.
    setDebug(R"({"m_isDebug": true, "m_isSkipTutorial": true})");
    start();
    auto answer = login();
    EXPECT_EQ(answer->m_tutorialStatus, eTutorialStatus::Complete);
    EXPECT_EQ(cars().cars().count(), 1);
    // Outside a debug run the switch does nothing.
    setDebug(R"({"m_isDebug": false, "m_isSkipTutorial": true})");
    // Login has completed the tutorial above, so the status is put back to Progress; otherwise the
    // last check could not show that the call left it alone.
    user().tutorialStatus(eTutorialStatus::Progress);
    ProtocolLogin::isSkipTutorial(user());
    EXPECT_EQ(user().tutorialStatus(), eTutorialStatus::Progress);
}

TEST_F(UserProtocolsTest, TheReviewPromptShowsOncePerChapterAndNeverAfterItWasOpened) {
    start();
    const RaceRow* row = GameTableHelper::instance()->getRow<RaceRow>(eTable::Race, 3);
    // The rest of the test needs race 3 to be stage 3, so it stops here if the table says
    // otherwise.
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->m_stageId, 3);
    auto ask = [&] { return send<S2C_IsShowReviewPopup>(std::make_shared<C2S_IsShowReviewPopup>())->m_isShow; };
    auto campaign = db<CampaignDB>(eDB::Campaign);

    // No current race, then a race whose missions are not clear.
    EXPECT_FALSE(ask());
    // Makes race 3 current without giving the campaign a record for it. The prompt must answer
    // false and must not create that record while looking.
    db<RaceDB>(eDB::Race)->initRace(3, eRaceType::Campaign);
    EXPECT_FALSE(ask());
    EXPECT_EQ(campaign->campaign().findRace(3), nullptr) << "no campaign record is created";
    campaign->campaign().addRace(*row);
    auto race = campaign->campaign().findRace(3);
    // Adds a huge value for the types 1 to 23, so the race's missions pass their targets without
    // the test knowing which ones the row lists.
    for (int32_t type = 1; type <= 23; ++type) race->addMissionCurrentValue(static_cast<eMission>(type), 1e9f);
    ASSERT_TRUE(race->isAllClearMission());

    // The first request answers true and notes chapter 1; the second finds the same race and
    // missions but answers false, and the chapter stays listed once.
    EXPECT_TRUE(ask());
    EXPECT_FALSE(ask()) << "once per chapter";
    EXPECT_EQ(user().showReviewChapterIds(), (std::vector<int32_t>{1}));

    // Another stage is not the review stage.
    db<RaceDB>(eDB::Race)->initRace(2, eRaceType::Campaign);
    EXPECT_FALSE(ask());

    send<S2C_SetOpenedReviewPopup>(std::make_shared<C2S_SetOpenedReviewPopup>());
    EXPECT_TRUE(user().isOpenedReview());
    db<RaceDB>(eDB::Race)->initRace(3, eRaceType::Campaign);
    // A copy, so the comparison after the request would notice a change to the user's own list.
    std::vector<int32_t> shown = user().showReviewChapterIds();
    EXPECT_FALSE(ask());
    EXPECT_EQ(user().showReviewChapterIds(), shown);
}

TEST_F(UserProtocolsTest, TheReadProtocolsAnswerTheRecordsAndZeroForWhatIsMissing) {
    start();
    // The record is kept so that the answer can be compared with its coolTime() value and not with
    // the 60 passed in.
    auto coolTime = db<CoolTimeDB>(eDB::CoolTime)->create("oil", 60);

    auto currency = send<S2C_GetCurrency>(std::make_shared<C2S_GetCurrency>());
    EXPECT_EQ(currency->m_gold, 3000);
    EXPECT_EQ(currency->m_cash, 50);
    EXPECT_EQ(currency->m_token, 0);
    EXPECT_EQ(currency->m_point, 0);

    struct CountCase {
        int32_t itemId;
        int64_t count;
    };
    // Ids 201, 424242 and 0 have no count to give and answer 0 with error 0, so a caller cannot
    // tell a missing item from an empty one.
    for (const CountCase& c : {CountCase{1, 3000}, CountCase{5011, 10}, CountCase{201, 0}, CountCase{424242, 0}, CountCase{0, 0}}) {
        auto answer = send<S2C_GetItemCount>(std::make_shared<C2S_GetItemCount>(c.itemId));
        EXPECT_EQ(answer->m_error, 0);
        EXPECT_EQ(answer->m_itemCount, c.count) << c.itemId;
    }
    EXPECT_EQ(send<S2C_GetCoolTime>(std::make_shared<C2S_GetCoolTime>("oil"))->m_coolTime, coolTime->coolTime());
    EXPECT_EQ(send<S2C_GetCoolTime>(std::make_shared<C2S_GetCoolTime>("none"))->m_coolTime, 0);
    EXPECT_EQ(send<S2C_GetCoolTime>(std::make_shared<C2S_GetCoolTime>(""))->m_coolTime, 0);

    // The answers hold the databases' own records.
    auto info = send<S2C_GetUserInfo>(std::make_shared<C2S_GetUserInfo>());
    // Comparing addresses shows that the answer shares the database's record: a later change to
    // the user is visible through an answer already received.
    EXPECT_EQ(info->m_levelExp.get(), &user().levelExp());
    auto itemList = send<S2C_GetItems>(std::make_shared<C2S_GetItems>());
    EXPECT_EQ(itemList->m_items.get(), &items().items());
    // A car is needed before the JSON check below, because the searched text ends in "[{", which
    // an empty list would not contain.
    addCar(101);
    auto all = send<S2C_GetAllItems>(std::make_shared<C2S_GetAllItems>());
    EXPECT_EQ(all->m_items.get(), &items().items());
    EXPECT_EQ(all->m_cars.get(), &cars().cars());
    EXPECT_NE(all->packetJson().find("\"m_cars\":{\"m_items\":[{"), std::string::npos) << all->packetJson();
}

}  // namespace
}  // namespace protocol_tests
