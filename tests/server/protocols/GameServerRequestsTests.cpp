// The request shortcuts of the game server against recording fakes of the UI above it: the
// purchase presentation's branches in the order of their calls, error answers that call
// nothing back, the race tip during the tutorial, the assembly check's three results, the
// review prompt and the empty cool-time uuid.
#include "server/GameServer.h"
#include "server/protocols/CarProtocols.h"
#include "server/protocols/ShopProtocols.h"
#include "server/protocols/UserProtocols.h"

#include "tests/server/protocols/ProtocolTest.h"

#include "data/RaceTable.h"
#include "data/StringHelper.h"
#include "engine/core/GameObject.h"

#include <gtest/gtest.h>

#include <any>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace protocol_tests {
namespace {

using KorvaneHelper::LocalItem;

// Turns an argument into text for the call list. The pointer form of any_cast gives null on a type
// mismatch instead of throwing, so the types are tried in turn. The stored type must match
// exactly. An empty any is "-", while a null item pointer inside an any is "no item", so the two
// stay distinguishable.
std::string itemText(const std::any& value) {
    if (!value.has_value()) return "-";
    if (const auto* item = std::any_cast<std::shared_ptr<LocalItem>>(&value)) {
        return *item ? "item " + std::to_string((*item)->id()) + " x" + std::to_string((*item)->count()) : "no item";
    }
    if (const auto* car = std::any_cast<std::shared_ptr<LocalCar>>(&value)) {
        return *car ? "car " + std::to_string((*car)->id()) : "no car";
    }
    if (const auto* id = std::any_cast<int32_t>(&value)) return "id " + std::to_string(*id);
    if (std::any_cast<std::shared_ptr<LocalShopItem>>(&value)) return "shop item";
    if (std::any_cast<std::shared_ptr<ItemDB::Items>>(&value)) return "items";
    return "?";
}

// Keeps every call with its arguments, in order.
class RecordingShortcutUi : public ShortcutUi {
public:
    explicit RecordingShortcutUi(std::vector<std::string>* out) : calls(out) {}
    // Belongs to the fixture, not to the fake. The three fakes write to the same list, which is
    // what lets a test check the order of calls across different interfaces.
    std::vector<std::string>* calls;
    // Set by a test to act as a running tutorial; isTutorialInactive() answers the opposite.
    bool tutorialShowing = false;

    void postSetCurrencyItem(std::string_view valueId, std::shared_ptr<LocalItem> item, engine::GameObject* from, bool sfx,
                             bool animation) override {
        // Optional parts appear just when set, so a missing " from icon" or " sfx" in an expected
        // line asserts a null object or a false flag.
        calls->push_back("currency " + std::string(valueId) + " " + itemText(item) + (from ? " from icon" : "") +
                         (sfx ? " sfx" : "") + (animation ? " animation" : ""));
    }
    void loadRaceScene(int32_t raceId) override { calls->push_back("race scene " + std::to_string(raceId)); }
    void sendMessage(eUIMessage message, std::any a, std::any b, std::any c) override {
        calls->push_back("message " + std::to_string(static_cast<int32_t>(message)) + " " + itemText(a) + ", " + itemText(b) +
                         ", " + itemText(c));
    }
    void openItemSingleNotice(int32_t itemId, int64_t count, float showTime) override {
        // The float is cut to whole seconds, so 2.9 would also read as 2.
        calls->push_back("single " + std::to_string(itemId) + " x" + std::to_string(count) + " for " +
                         std::to_string(static_cast<int>(showTime)));
    }
    void openItemMultiNotice(int32_t shopId, std::shared_ptr<LocalAddItemActor> actor, std::shared_ptr<ItemDB::Items> items) override {
        // Records whether the actor and the items were passed, not what they hold.
        calls->push_back("multi " + std::to_string(shopId) + (actor ? " actor" : "") + (items ? " items" : ""));
    }
    void addCanBeAssembledCarBuffer(std::shared_ptr<LocalItem> item, std::shared_ptr<LocalCar> car,
                                    std::shared_ptr<ItemDB::Items>) override {
        // The item list is left out of the text, so tests cannot tell what was passed there.
        calls->push_back("assembly " + itemText(item) + ", " + itemText(car));
    }
    void loadRaceTip(engine::GameObject*, int32_t resourceId) override { calls->push_back("tip " + std::to_string(resourceId)); }
    void refreshNotification(eNotification n) override { calls->push_back("badges " + std::to_string(static_cast<int32_t>(n))); }
    bool isTutorialInactive() const override { return !tutorialShowing; }
    void playSfx(eSfx sfx, bool isForce) override {
        calls->push_back("sound " + std::to_string(static_cast<int32_t>(sfx)) + (isForce ? " forced" : ""));
    }
    void openMarket() override { calls->push_back("store page"); }
};

// Writes into the same list as the UI fakes, so an event's place between the notice and the
// callback can be checked.
class RecordingAnalytics : public ServerAnalytics {
public:
    explicit RecordingAnalytics(std::vector<std::string>* out) : calls(out) {}
    std::vector<std::string>* calls;
    void logBuyShopItem(int32_t shopId, int32_t index, int32_t count) override {
        calls->push_back("analytics buy " + std::to_string(shopId) + " " + std::to_string(index) + " " + std::to_string(count));
    }
    void logLevelUpCarEvent(int32_t carId, int32_t grade) override {
        calls->push_back("analytics level up " + std::to_string(carId) + " " + std::to_string(grade));
    }
};

// Stands in for the message boxes. It keeps the two callbacks of an OK/cancel box instead of
// running them, so a test decides when the player answers.
class RecordingBoxes : public ServerUi {
public:
    explicit RecordingBoxes(std::vector<std::string>* out) : calls(out) {}
    std::vector<std::string>* calls;
    // Empty until an OK/cancel box has been opened, and replaced by the next one. Calling it while
    // empty would throw.
    std::function<void()> ok;
    std::function<void()> cancel;
    void openOkCancelMsgBox(const std::string& title, const std::string& body, std::function<void()> okCallback,
                            std::function<void()> cancelCallback) override {
        calls->push_back("box " + title + " | " + body);
        ok = std::move(okCallback);
        cancel = std::move(cancelCallback);
    }
    void openCenterMsgBox(const std::string& title, const std::string& body, std::function<void()>) override {
        // The leading "error box " is what the error tests match on. The callback is dropped, so
        // nothing that waits for the box to close will run.
        calls->push_back("error box " + title + " | " + body);
    }
    // Fixed answers from here on: no window is open and no race is running. The window and lobby
    // calls leave no trace in the list.
    bool isOpenWindow(std::string_view) const override { return false; }
    bool isCurrentWindow(std::string_view) const override { return false; }
    void closeUntilTargetWindow(std::string_view) override {}
    void closeAllWindow() override {}
    void selectShopTab(eShopCategory, bool) override {}
    bool isRaceScene() const override { return false; }
    void loadLobby(eLobbyState, KorvaneHelper::Args) override {}
    void setLobbyState(eLobbyState, KorvaneHelper::Args) override {}
};

// Reads a table from the repository and drops its header line. If the file cannot be opened the
// text is empty: find() gives npos, npos + 1 wraps to 0, and the result is an empty string rather
// than an exception. Callers append rows directly, so the file has to end with a newline.
std::string shippedRows(const std::string& stem) {
    std::ifstream in(testing_support::repositoryRoot() / "assets" / "tables" / (stem + ".tsv"));
    std::stringstream text;
    text << in.rdbuf();
    const std::string rows = text.str();
    return rows.substr(rows.find('\n') + 1);
}

// 30902 car 101 for 1 cash; 30907 three cards of car 101 for 1 cash.
const std::map<std::string, std::string> kRows{
    {"ShopTable", shippedRows("ShopTable") + "30902\t3\t0\t101\t1,1\t0\t0\t0\t2\t1\t0\t1\t1\t0\n"
                                             "30907\t3\t0\t201\t3,3\t0\t0\t0\t2\t1\t0\t1\t1\t0\n"},
};

// Runs real requests against the local server with recording fakes around it. Tests then compare
// the full list of calls, so an extra call fails as surely as a missing one.
class GameServerRequestsTest : public ProtocolTest {
public:
    void SetUp() override {
        ProtocolTest::SetUp();
        // The server must exist before its databases can be filled and the fakes attached.
        start(kRows);
        db<ShopDB>(eDB::Shop)->checkLogin(1);
        // The starting balances behind the numbers in the tests: 5000 of item 1 and 500 of item 2,
        // the cash. A price of 10 cash therefore shows as 490.
        setItem(1, 5000);
        setItem(2, 500);
        // Attached after the start and the balances, so nothing those steps trigger ends up in the
        // list.
        auto ui = std::make_unique<RecordingShortcutUi>(&calls);
        // The raw pointer is taken before the move, since the unique_ptr is null afterwards and
        // the server owns the fake.
        shortcuts = ui.get();
        server->setShortcutUi(std::move(ui));
        server->setAnalytics(std::make_unique<RecordingAnalytics>(&calls));
        auto boxes = std::make_unique<RecordingBoxes>(&calls);
        // The local variable hides the member of the same name, hence this->.
        this->boxes = boxes.get();
        server->setUi(std::move(boxes));
        icon = engine::GameObject::create("CurrencyIcon");
    }

    // Buys through the shortcut; the answer its callback received (none when not called).
    std::shared_ptr<S2C_BuyShopItem> buy(int32_t shopId, bool isCardPack, int32_t shopItemIndex = 0) {
        // Stays null when the callback does not run, which is how tests recognise an error answer.
        std::shared_ptr<S2C_BuyShopItem> answer;
        // The lambda holds references to locals of this function, so it works only because the
        // answer arrives before the request returns. An answer delivered later would write to dead
        // variables.
        server->requestBuyShopItem(shopId, 1, false, isCardPack, icon, shopItemIndex, [&](std::shared_ptr<S2C_BuyShopItem> a) {
            calls.push_back("callback");
            answer = a;
        });
        return answer;
    }
    // The calls that end every presentation: the flags and badges, then per grant the assembly
    // buffer and the shop price, the analytics event and the callback.
    std::vector<std::string> tail(const S2C_BuyShopItem& answer, int32_t shopId, int32_t index) {
        // Two fixed lines open the tail; the message carries no arguments.
        std::vector<std::string> lines{"message 22 -, -, -", "badges 0"};
        // Built from the answer and not from constants, so it fits one grant as well as a package
        // or a random draw. Each grant adds its two lines together, before the next grant's.
        for (const auto& grant : answer.m_localAddItemActor->getCollectItemEnumerator()) {
            lines.push_back("assembly " + itemText(grant->localItem) + ", " + itemText(grant->localCar));
            lines.push_back("message 29 id " + std::to_string(answer.m_shopId) + ", shop item, items");
        }
        // The count is 1 because buy() always orders one. The callback comes last, so the caller
        // hears of the purchase after the presentation calls were made.
        lines.push_back("analytics buy " + std::to_string(shopId) + " " + std::to_string(index) + " 1");
        lines.push_back("callback");
        return lines;
    }
    // Takes the head by value, so it can be extended and returned without touching the caller's
    // list.
    static std::vector<std::string> join(std::vector<std::string> head, const std::vector<std::string>& rest) {
        head.insert(head.end(), rest.begin(), rest.end());
        return head;
    }

    // Filled by the three fakes and by buy() itself. Tests that go through two phases clear it in
    // between.
    std::vector<std::string> calls;
    // Observers only: the server owns both fakes, and these pointers are valid as long as it keeps
    // them.
    RecordingShortcutUi* shortcuts = nullptr;
    RecordingBoxes* boxes = nullptr;
    engine::GameObject* icon = nullptr;
};

// The pack costs 30 cash, so 500 becomes 470. The card pack flag replaces the sound, the flight
// and the notice with one refresh message per card. Shop item index 2 has to come through to the
// analytics line.
TEST_F(GameServerRequestsTest, ACardPackShowsTheSpentCurrencyAndRefreshesEveryDrawnCard) {
    auto answer = buy(90003, true, 2);
    ASSERT_NE(answer, nullptr);
    std::vector<std::string> expected{"currency LobbyMain item 2 x470 sfx animation", "message 4 item 2 x470, -, -"};
    // The drawn cards come from the answer, so the expected lines follow whatever was drawn.
    for (const auto& grant : answer->m_localAddItemActor->getCollectItemEnumerator()) {
        expected.push_back("message 4 " + itemText(grant->localItem) + ", " + itemText(grant->localCar) + ", -");
    }
    // Without a grant the loop above would add nothing and the comparison would prove little.
    EXPECT_GE(answer->m_localAddItemActor->collectAddItemCount(), 1);
    EXPECT_EQ(calls, join(expected, tail(*answer, 90003, 2)));
}

// Two currency lines with different roles: the price leaves 500 - 10 = 490 cash, and the grant
// lifts item 1 from 5000 to 6000. The first has no source object, while the second flies from the
// icon. The notice shows the amount gained, 1000, not the new total.
TEST_F(GameServerRequestsTest, OneCurrencyGrantPlaysTheSoundAndFliesFromTheIconIntoTheSingleNotice) {
    auto answer = buy(30001, false, 0);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(calls, join({"currency LobbyMain item 2 x490 sfx animation", "message 4 item 2 x490, -, -", "sound 106",
                           "currency LobbyMain item 1 x6000 from icon sfx animation", "single 1 x1000 for 2"},
                          tail(*answer, 30001, 0)));
}

// The three cards of 30907 cannot be used, so the grant carries a token item and count. The flight
// shows the token item with its held total and the notice shows the tokens gained; item 201
// appears in neither.
TEST_F(GameServerRequestsTest, CardsThatBecameTokensShowTheTokenItemAndCount) {
    setItem(201, 100000);  // more cards than the car can ever use
    auto answer = buy(30907, false, 1);
    ASSERT_NE(answer, nullptr);
    const auto grant = answer->m_localAddItemActor->getFirstAddItem();
    // These three checks protect the dereferences below and make sure the conversion took place.
    ASSERT_NE(grant, nullptr);
    ASSERT_GE(grant->changedTokenCount, 1);
    ASSERT_NE(grant->changedTokenItem, nullptr);
    EXPECT_EQ(calls, join({"currency LobbyMain item 2 x499 sfx animation", "message 4 item 2 x499, -, -", "sound 106",
                           "currency LobbyMain " + itemText(grant->changedTokenItem) + " from icon sfx animation",
                           "single " + std::to_string(grant->changedTokenItem->id()) + " x" + std::to_string(grant->changedTokenCount) +
                               " for 2"},
                          tail(*answer, 30907, 1)));
}

// With two or more grants a single multi notice replaces the sound, the flight and the single
// notice, and it comes first, as there is no spent currency to show.
TEST_F(GameServerRequestsTest, SeveralGrantsOpenTheMultiNotice) {
    auto answer = buy(10001, false, 0);  // the day package: cash and gold
    ASSERT_NE(answer, nullptr);
    ASSERT_GE(answer->m_localAddItemActor->collectAddItemCount(), 2);
    EXPECT_EQ(calls, join({"multi 10001 actor items"}, tail(*answer, 10001, 0))) << "a package has no currency item";
}

// A car grant has no item, so the refresh message reads "no item" beside car 101. Unlike the
// currency grant it plays no sound and starts no flight, but it still gets the single notice.
TEST_F(GameServerRequestsTest, ACarGrantShowsItsCar) {
    auto answer = buy(30902, false, 0);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(calls, join({"currency LobbyMain item 2 x499 sfx animation", "message 4 item 2 x499, -, -",
                           "message 4 no item, car 101, -", "single 101 x1 for 2"},
                          tail(*answer, 30902, 0)));
}

// Shop id 12345 leads to an error. One entry in the list means the box was opened without
// presentation, analytics or callback.
TEST_F(GameServerRequestsTest, AnErrorAnswerShowsTheBoxAndCallsNothingBack) {
    EXPECT_EQ(buy(12345, false), nullptr);
    ASSERT_EQ(calls.size(), 1u);
    // rfind() with position 0 can match only at the start, so this is a prefix test that leaves
    // the wording of the box open.
    EXPECT_EQ(calls[0].rfind("error box ", 0), 0u) << calls[0];

    calls.clear();
    bool called = false;
    server->requestLevelUpCar("no-such-car", [&](std::shared_ptr<S2C_LevelUpCar>) { called = true; });
    EXPECT_FALSE(called);
    ASSERT_EQ(calls.size(), 1u) << "the box and no analytics";
}

// The null check has to come before the shortcut for an empty uuid. Otherwise that shortcut would
// call an empty std::function, which throws std::bad_function_call.
TEST_F(GameServerRequestsTest, AMissingRequiredCallbackIsReportedAndNotCalled) {
    server->requestGetItemCount(1, nullptr);
    EXPECT_TRUE(logged(engine::LogType::Error, "requestGetItemCount: callback is null"));
    server->requestGetCoolTime("", nullptr);
    EXPECT_TRUE(logged(engine::LogType::Error, "requestGetCoolTime: callback is null"));
}

// The caller still gets an answer, false, so code waiting for it can go on. loadRaceTip() follows
// the same rule and leaves the list empty.
TEST_F(GameServerRequestsTest, TheRaceTipIsNotAskedForDuringTheTutorial) {
    shortcuts->tutorialShowing = true;
    std::vector<bool> answers;
    server->isShowRaceTip([&](bool isShow) { answers.push_back(isShow); });
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(logged(engine::LogType::Error, "GetRacePlayCount")) << "nothing was sent";
    server->loadRaceTip(icon, 77);
    EXPECT_TRUE(calls.empty());
}

// The limit is inclusive: the tip still shows at 10 campaign races and stops at 11. loadRaceTip()
// asks the same question, so tip 77 is loaded at the start and tip 78 is not after the count has
// passed.
TEST_F(GameServerRequestsTest, TheRaceTipShowsUntilTheCampaignRacesPassTheSettingsCount) {
    std::vector<bool> answers;
    server->isShowRaceTip([&](bool isShow) { answers.push_back(isShow); });
    server->loadRaceTip(icon, 77);
    db<RaceDB>(eDB::Race)->campaignPlayCount(10);  // the shipped setting's count
    server->isShowRaceTip([&](bool isShow) { answers.push_back(isShow); });
    db<RaceDB>(eDB::Race)->campaignPlayCount(11);
    server->isShowRaceTip([&](bool isShow) { answers.push_back(isShow); });
    server->loadRaceTip(icon, 78);
    EXPECT_EQ(answers, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(calls, std::vector<std::string>{"tip 77"});
}

// The single entry is the error box, so no "race scene" line was recorded before or after it.
TEST_F(GameServerRequestsTest, ARaceThatCannotBeEnteredLoadsNoScene) {
    server->requestEnterRace(999999, 101);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind("error box ", 0), 0u) << calls[0];
}

// Item 201 is the card of car 101. The same question is asked three times while the state grows:
// no card gives None, 100000 cards without the car give Assemble, and owning the car as well gives
// LevelUp. Only the last has a uuid to hand over, because before that there is no car.
TEST_F(GameServerRequestsTest, TheAssemblyCheckAnswersAssembleLevelUpOrNone) {
    using eType = UICarAssembleLevelUpWindowData::eType;
    std::vector<std::pair<eType, std::string>> results;
    auto check = [&] {
        server->requestCanBeAssembledCarBufferInfo(201, [&](eType type, std::string uuid) { results.emplace_back(type, uuid); });
    };
    check();  // no card held: counts 0
    setItem(201, 100000);
    // Has to run before the car is added, since with the car present the answer turns to LevelUp.
    check();
    auto car = addCar(101);
    check();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0], std::make_pair(eType::None, std::string()));
    EXPECT_EQ(results[1], std::make_pair(eType::Assemble, std::string()));
    EXPECT_EQ(results[2], std::make_pair(eType::LevelUp, car->uuid()));
}

TEST_F(GameServerRequestsTest, TheReviewPromptsOkRecordsItAndOpensTheStorePage) {
    const RaceRow* row = GameTableHelper::instance()->getRow<RaceRow>(eTable::Race, 3);
    ASSERT_NE(row, nullptr);
    // The prompt depends on the race just played, so race 3 is made the current one and, below,
    // its missions are cleared.
    db<RaceDB>(eDB::Race)->initRace(3, eRaceType::Campaign);
    auto campaign = db<CampaignDB>(eDB::Campaign);
    campaign->campaign().addRace(*row);
    auto race = campaign->campaign().findRace(3);
    for (int32_t type = 1; type <= 23; ++type) race->addMissionCurrentValue(static_cast<eMission>(type), 1e9f);

    server->checkReviewPopup();
    ASSERT_EQ(calls, std::vector<std::string>{"box " + StringHelper::get("system_review_title") + " | " +
                                              StringHelper::get("system_review_body")});
    // Checked before the call further down, because invoking an empty std::function throws.
    ASSERT_TRUE(boxes->ok);
    // Showing the box records nothing; the flag changes when OK is pressed.
    EXPECT_FALSE(user().isOpenedReview());
    boxes->ok();
    EXPECT_TRUE(user().isOpenedReview()) << "SetOpenedReviewPopup was sent";
    EXPECT_EQ(calls.back(), "store page");

    // Cleared so that the empty list below speaks for the second check alone.
    calls.clear();
    server->checkReviewPopup();
    EXPECT_TRUE(calls.empty()) << "not shown once opened";
}

// The zero is passed on without a cool-time record existing. With a uuid the value comes from the
// record, so the test compares against the record itself instead of the 60 it was created with.
TEST_F(GameServerRequestsTest, AnEmptyCoolTimeUuidCallsBackZeroAtOnce) {
    std::vector<int64_t> answers;
    server->requestGetCoolTime("", [&](int64_t coolTime) { answers.push_back(coolTime); });
    EXPECT_EQ(answers, std::vector<int64_t>{0});
    auto coolTime = db<CoolTimeDB>(eDB::CoolTime)->create("oil", 60);
    server->requestGetCoolTime("oil", [&](int64_t value) { answers.push_back(value); });
    EXPECT_EQ(answers, (std::vector<int64_t>{0, coolTime->coolTime()}));
}

// The cards and the large amount of item 1 are there to pay for the level-up. This callback writes
// nothing to the list, so the analytics line stands alone.
TEST_F(GameServerRequestsTest, ALevelUpIsLoggedWithTheCarsIdAndGrade) {
    auto car = addCar(101);
    setItem(201, 100000);
    setItem(1, 1000000);
    std::shared_ptr<S2C_LevelUpCar> answer;
    server->requestLevelUpCar(car->uuid(), [&](std::shared_ptr<S2C_LevelUpCar> a) { answer = a; });
    ASSERT_NE(answer, nullptr);
    // The grade is read after the request, so the event has to carry the grade the car has once
    // the level-up is done.
    EXPECT_EQ(calls, std::vector<std::string>{"analytics level up 101 " + std::to_string(car->grade())});
}

}  // namespace
}  // namespace protocol_tests
