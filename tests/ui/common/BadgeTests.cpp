// The game's badges with the real server on the repository's tables: a table of each badge in
// each player state (the icon or arrow shown, and the requests sent), and the registry's
// behaviour: hidden badges, two types, another car type's arguments, a failed answer, a badge
// destroyed during a refresh by type, and the server's Mission refresh reaching the badges.
#include "tests/ui/common/GameWindowsTest.h"
#include "tests/support/Repository.h"

#include "server/databases/CampaignDB.h"
#include "server/databases/MissionDB.h"
#include "server/databases/ShopDB.h"
#include "server/protocols/MissionProtocols.h"
#include "server/records/LocalCar.h"
#include "server/records/LocalCarParts.h"

#include "foundation/TimeHelper.h"

#include <map>

namespace game_ui_tests {
namespace {

using KorvaneHelper::Args;

// Puts the player into a known state on the real server databases, then creates badges and reads
// either their active state or the number of requests they sent. The order matters: a badge asks
// the server on its first frame, so items, cars and missions are set before that frame runs. Later
// changes on the server do not reach a badge by themselves; a test has to refresh it directly, by
// type through the shared registry, from the server's side, or by showing it again. One half runs
// a table of states against ten badges at once, the other takes one registry rule at a time.
class BadgeTest : public GameWindowsTest {
public:
    // A fresh player holds card packs and materials: none here, so that each case sets its own.
    void SetUp() override {
        GameWindowsTest::SetUp();
        // Has to follow the base set-up, or the fresh player's items would come back after being
        // zeroed. A case that needs one of these ids, such as 7001 or 5011, sets it again itself.
        for (int32_t id : {7001, 7002, 7003, 7004, 7005, 7006, 5011, 5012, 5013, 5014, 5015, 4012, 4013, 4014}) setItem(id, 0);
    }
    // A badge of T on a new object under the main layer, with an icon shown or not; it
    // registers and refreshes on its first frame.
    template <class T>
    T* badge(std::vector<eNotification> types, std::function<void(T&)> configure = nullptr, bool iconShown = false) {
        // The object starts switched off and is switched on only at the end, so that the types,
        // the icon and the caller's settings are in place before the badge first wakes.
        engine::GameObject* go = engine::GameObject::create("Badge", ui->getMainLastSafeArea()->transform(), false);
        engine::GameObject* icon = engine::GameObject::create("Icon", go->transform());
        icon->setActive(iconShown);
        T* b = go->addComponent<T>();
        b->m_types = std::move(types);
        b->m_icon = icon;
        // Runs after the common fields, so it may override them, and before activation, so that a
        // car type, a chapter or a race list is already there for the first refresh.
        if (configure) configure(*b);
        go->setActive(true);
        return b;
    }
    // Runs the frame on which new badges start, counting the requests of the type.
    int32_t startFrame(const std::string& requestType) {
        // Each badge created since the last frame starts on this one and is counted too, so call
        // it straight after creating the badge to measure. Badges that have already started do not
        // ask again.
        return requestsOf(requestType, [&] { frame(0.02f); });
    }

    // The car becomes current by its uuid, so it has to be added first. The returned car is the
    // player's own record: ACarThatEquips changes a part level through it and the badge sees the
    // change.
    std::shared_ptr<LocalCar> currentCar(int32_t carId) {
        std::shared_ptr<LocalCar> car = addCar(carId);
        cars().currentCarUuid(car->uuid());
        return car;
    }
    // Clears the first daily mission (made by a GetDailyMissions request first).
    void clearDailyMission() {
        send<S2C_GetDailyMissions>(std::make_shared<C2S_GetDailyMissions>());
        auto& daily = db<MissionDB>(eDB::Mission)->daily();
        ASSERT_GT(daily.count(), 0);
        for (const auto& mission : daily.missions()) {
            // Reverse missions are passed over, because reaching the needed value is what clears
            // only the ordinary kind; clearCampaignRace shows the value used for the others.
            if (mission->isReverseClearCheck()) continue;
            mission->setCurrentValue(0, mission->type(), mission->getNeedValue(0));
            ASSERT_TRUE(mission->isClear());
            return;
        }
        // Reached when the list holds nothing but reverse missions. Like the ASSERTs above, FAIL
        // leaves only this helper: the calling test is marked as failed but runs on.
        FAIL() << "no daily mission to clear";
    }
    void clearCampaignRace(int32_t raceId) {
        LocalCampaign& campaign = db<CampaignDB>(eDB::Campaign)->campaign();
        // raceId has to be a row of the race table, since the row is dereferenced here to add the
        // race to the campaign.
        campaign.addRace(*GameTableHelper::instance()->getRow<RaceRow>(eTable::Race, raceId));
        LocalCampaign::Race race = campaign.findRace(raceId);
        ASSERT_NE(race, nullptr) << raceId;
        for (int32_t i = 0; i < race->missionCount(); ++i) {
            auto mission = race->getMission(i);
            // A reverse mission is given 1 and an ordinary one its needed value. The assertion
            // after the loop checks that this clears the whole race, whichever kinds it holds.
            mission->setCurrentValue(0, mission->type(), mission->isReverseClearCheck() ? 1.0f : mission->getNeedValue(0));
        }
        ASSERT_TRUE(race->isAllClearMission());
    }
};

// ---------------------------------------------------------------- the table

struct BadgeCase {
    // Becomes the last part of the test's name through the lambda at the end of the instantiation,
    // so it must be unique and hold only letters, digits or underscores.
    const char* name;
    // Prepares the player before any badge exists; an empty lambda leaves the state from SetUp.
    // These lambdas live outside the fixture, so the helpers they call have to be public.
    std::function<void(BadgeTest&)> state;
    // Which badges show their icon (or, for the upgrade badge, the arrow's status).
    bool daily, achievementOnly /* the achievements badge */, all, shop, carInfo, carLevelUp, garage, casualType, classicType;
    // Compared with shownStatus() of the upgrade badge, which shows a kind of arrow rather than a
    // plain icon; None when there is nothing to show.
    eItemStatus arrow;
};

}  // namespace

// The parameter interface is mixed in beside BadgeTest, which is already a test fixture, so the
// same helpers serve both the TEST_P table and the TEST_F cases below.
class BadgeTableTest : public BadgeTest, public ::testing::WithParamInterface<BadgeCase> {};

// The state is applied before the badges start, then a single frame starts them all. Checking
// every badge in every case also proves that a state lights no badge it should leave alone.
TEST_P(BadgeTableTest, EachBadgeShowsWhatThePlayerCanDo) {
    const BadgeCase& c = GetParam();
    c.state(*this);
    auto* daily = badge<UIDailyMissionNotification>({eNotification::Mission});
    auto* achievement = badge<UIAchievementMissionNotification>({eNotification::Mission});
    auto* all = badge<UIAllMissionNotification>({eNotification::Mission});
    auto* shop = badge<UIShopNotification>({eNotification::Shop});
    auto* carInfo = badge<UICarInfoNotification>({eNotification::CarInfo});
    auto* levelUp = badge<UICarLevelUpNotification>({eNotification::CarLevelUp});
    auto* upgrade = badge<UICarUpgradeNotification>({eNotification::CarUpgrade});
    auto* garage = badge<UIGarageNotification>({eNotification::Garage});
    // Two badges of the same class and type, told apart only by m_carType, which has to be set
    // before their first frame.
    auto* casual = badge<UIGarageCarTypeNotification>({eNotification::GarageCarType}, [](auto& b) { b.m_carType = eCar::Casual; });
    auto* classic = badge<UIGarageCarTypeNotification>({eNotification::GarageCarType}, [](auto& b) { b.m_carType = eCar::Classic; });
    frame(0.02f);
    EXPECT_EQ(daily->isActive(), c.daily);
    EXPECT_EQ(achievement->isActive(), c.achievementOnly);
    EXPECT_EQ(all->isActive(), c.all);
    EXPECT_EQ(shop->isActive(), c.shop);
    EXPECT_EQ(carInfo->isActive(), c.carInfo);
    EXPECT_EQ(levelUp->isActive(), c.carLevelUp);
    EXPECT_EQ(upgrade->shownStatus(), c.arrow);
    EXPECT_EQ(garage->isActive(), c.garage);
    EXPECT_EQ(casual->isActive(), c.casualType);
    EXPECT_EQ(classic->isActive(), c.classicType);
}

// The flags are positional, in the order of the fields of BadgeCase. In ACarThatAssembles, for
// example, the seventh (garage) and the ninth (classicType) are true and the eighth (casualType)
// is false. A new field needs a value in every row.
INSTANTIATE_TEST_SUITE_P(
    States, BadgeTableTest,
    ::testing::Values(
        BadgeCase{"NothingToCollect", [](BadgeTest&) {}, false, false, false, false, false, false, false, false, false, eItemStatus::None},
        BadgeCase{"AClearedMission", [](BadgeTest& t) { t.clearDailyMission(); }, true, false, true, false, false, false, false, false, false,
                  eItemStatus::None},
        BadgeCase{"AnOwnedCardPackAtTheLevel", [](BadgeTest& t) { t.setItem(7001, 1); }, false, false, false, true, false, false, false,
                  false, false, eItemStatus::None},
        BadgeCase{"ACardPackPaidWithAds", [](BadgeTest& t) { t.setItem(7002, 1); }, false, false, false, false, false, false, false, false,
                  false, eItemStatus::None},
        BadgeCase{"ACardPackCoolingDown",
                  [](BadgeTest& t) {
                      // The same single pack lights the shop badge in AnOwnedCardPackAtTheLevel;
                      // here the cool time on shop item 90001 is the only difference, and it keeps
                      // the icon off.
                      t.setItem(7001, 1);
                      t.db<ShopDB>(eDB::Shop)->shopItems().findOrCreate(90001)->setCoolTimeTick(KorvaneHelper::TimeHelper::getCoolTime(600));
                  },
                  false, false, false, false, false, false, false, false, false, eItemStatus::None},
        BadgeCase{"ACardPackAboveTheLevel", [](BadgeTest& t) { t.setItem(7006, 1); }, false, false, false, false, false, false, false, false,
                  false, eItemStatus::None},
        BadgeCase{"ACarThatLevelsUp",
                  [](BadgeTest& t) {
                      // With car 101 current, 15 cards light the car info and level-up badges as
                      // well as the garage and Casual ones. NoCurrentCarWithCards holds the same
                      // 15 cards without a car and lights only the last two.
                      t.currentCar(101);
                      t.setItem(201, 15);
                  },
                  false, false, false, false, true, true, true, true, false, eItemStatus::None},
        BadgeCase{"ACarThatAssembles", [](BadgeTest& t) { t.setItem(202, 100); }, false, false, false, false, false, false, true, false, true,
                  eItemStatus::None},
        BadgeCase{"ACarThatUpgrades",
                  [](BadgeTest& t) {
                      // A single 5011 is enough for the upgrade arrow and the car info badge,
                      // while the garage badges stay off: they do not react to upgrades.
                      t.currentCar(101);
                      t.setItem(5011, 1);
                  },
                  false, false, false, false, true, false, false, false, false, eItemStatus::EnableUpgrade},
        BadgeCase{"ACarThatEquips",
                  [](BadgeTest& t) {
                      // Three things are set up together here: the engine part at level 2, one
                      // item 4012 and 400 of item 1. Item 5011 stays at 0 from SetUp, so the
                      // upgrade arrow of the case above does not come up instead.
                      t.currentCar(101)->findParts(eParts::Engine)->level(2);
                      t.setItem(4012, 1);
                      t.setItem(1, 400);
                  },
                  false, false, false, false, true, false, false, false, false, eItemStatus::EnableEquipSpecialParts},
        BadgeCase{"NoCurrentCarWithCards", [](BadgeTest& t) { t.setItem(201, 15); }, false, false, false, false, false, false, true, true,
                  false, eItemStatus::None}),
    [](const ::testing::TestParamInfo<BadgeCase>& info) { return std::string(info.param.name); });

// The requests each badge sends.
TEST_F(BadgeTest, EachBadgeSendsItsRequests) {
    badge<UIDailyMissionNotification>({eNotification::Mission});
    EXPECT_EQ(startFrame("C2S_GetDailyMissions"), 1);
    badge<UIAllMissionNotification>({eNotification::Mission});
    // This badge sends two kinds of request on one frame, and a second startFrame would find it
    // already started. So the frame's log is read instead: the level is raised for the request
    // lines to appear, and earlier lines are cleared.
    KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
    clearLogs();
    frame(0.02f);
    int32_t daily = 0, achievements = 0;
    for (const std::string& line : logsOf(engine::LogType::Info)) {
        // Adds 1 or 0 for each line. The " :" after the name keeps out a request whose longer name
        // merely begins the same way.
        daily += line.find("C2S_GetDailyMissions :") != std::string::npos;
        achievements += line.find("C2S_GetAchievementMissions :") != std::string::npos;
    }
    KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Warn);
    EXPECT_EQ(daily, 1);
    EXPECT_EQ(achievements, 1);  // nothing collectable: both asked
    badge<UIShopNotification>({eNotification::Shop});
    EXPECT_EQ(startFrame("C2S_GetShopItems"), 1);
    badge<UICarInfoNotification>({eNotification::CarInfo});
    EXPECT_EQ(startFrame("C2S_GetAllItems"), 1);
    // Without a current car the level-up badge stops after GetCurrentCar.
    badge<UICarLevelUpNotification>({eNotification::CarLevelUp});
    EXPECT_EQ(startFrame("C2S_GetItemCount"), 0);
    // The level-up badge above started without a car and does not ask again, so the one request
    // counted next belongs to the new badge.
    currentCar(101);
    badge<UICarLevelUpNotification>({eNotification::CarLevelUp});
    EXPECT_EQ(startFrame("C2S_GetItemCount"), 1);
}

// The counterpart of EachBadgeSendsItsRequests, where nothing is collectable and the same badge
// asks for both lists. The mission must be cleared before the first frame, because the daily
// answer decides whether achievements are asked for.
TEST_F(BadgeTest, TheAllMissionsBadgeSkipsAchievementsOnceTheDailyOneLit) {
    clearDailyMission();
    auto* all = badge<UIAllMissionNotification>({eNotification::Mission});
    EXPECT_EQ(startFrame("C2S_GetAchievementMissions"), 0);
    EXPECT_TRUE(all->isActive());
}

TEST_F(BadgeTest, DailyRaceAndCampaign) {
    // Without a car no daily race can be entered.
    auto* noCar = badge<UIDailyRaceNotification>({eNotification::DailyRace}, [](auto& b) { b.setRaceTypes({eRaceType::Gold}); }, true);
    EXPECT_EQ(startFrame("C2S_GetDailyRaceInfo"), 1);
    // The icon was created shown, so this proves that the refresh hid it, not merely that nothing
    // lit it.
    EXPECT_FALSE(noCar->isActive());
    // With every car each type has an entrance; the badge stops at the first that lit it.
    for (int32_t carId : {101, 102, 103, 104}) addCar(carId);
    auto* dailyRace = badge<UIDailyRaceNotification>({eNotification::DailyRace}, [](auto& b) {
        b.setRaceTypes({eRaceType::Gold, eRaceType::Material, eRaceType::CarCard});
    });
    const int32_t asked = startFrame("C2S_GetDailyRaceInfo");
    EXPECT_TRUE(dailyRace->isActive());
    // Three types but one request: Gold stands first and already lights the badge, so Material and
    // CarCard are not asked for.
    EXPECT_EQ(asked, 1);
    // No types: hidden, nothing asked.
    auto* none = badge<UIDailyRaceNotification>({eNotification::DailyRace}, nullptr, true);
    EXPECT_EQ(startFrame("C2S_GetDailyRaceInfo"), 0);
    EXPECT_FALSE(none->isActive());

    auto* campaign = badge<UICampaignNotification>({eNotification::Campaign}, [](auto& b) { b.chapterId(1); });
    EXPECT_EQ(startFrame("C2S_GetCampaign"), 1);
    EXPECT_FALSE(campaign->isActive());
    clearCampaignRace(1);
    // Clearing the race changes only the server's record; the badge stays off until it is
    // refreshed, here directly and not through the registry.
    campaign->refresh({});
    EXPECT_TRUE(campaign->isActive());
    // A chapter the player has not opened shows nothing.
    auto* later = badge<UICampaignNotification>({eNotification::Campaign}, [](auto& b) { b.chapterId(2); }, true);
    frame(0.02f);
    EXPECT_FALSE(later->isActive());
}

// ---------------------------------------------------------------- behaviour

TEST_F(BadgeTest, AHiddenBadgeKeepsItsIconThenRefreshesWithItsLastArgumentsWhenShown) {
    auto* shown = badge<UIShopNotification>({eNotification::Shop});
    auto* hidden = badge<UIShopNotification>({eNotification::Shop});
    frame(0.02f);
    EXPECT_FALSE(hidden->isActive());
    hidden->gameObject()->setActive(false);
    setItem(7001, 1);
    // The 7 marks this refresh, so that the checks at the end can tell which of the two badges
    // received it.
    const int32_t sent = requestsOf("C2S_GetShopItems", [&] { badges->refresh(eNotification::Shop, Args{std::any(7)}); });
    EXPECT_EQ(sent, 1);  // the visible one only
    EXPECT_TRUE(shown->isActive());
    EXPECT_FALSE(hidden->isActive());
    // No frame runs inside the callback: switching the object on is itself what sends the request
    // and updates the icon.
    const int32_t onShow = requestsOf("C2S_GetShopItems", [&] { hidden->gameObject()->setActive(true); });
    EXPECT_EQ(onShow, 1);
    EXPECT_TRUE(hidden->isActive());
    ASSERT_EQ(hidden->args().size(), 0u);  // the last arguments it was refreshed with: its start's
    ASSERT_EQ(shown->args().size(), 1u);
    EXPECT_EQ(std::any_cast<int>(shown->args()[0]), 7);
}

TEST_F(BadgeTest, ABadgeOfTwoTypesRefreshesOncePerCall) {
    badge<UIShopNotification>({eNotification::Shop, eNotification::Garage});
    frame(0.02f);
    EXPECT_EQ(requestsOf("C2S_GetShopItems", [&] { badges->refresh(eNotification::Shop, {}); }), 1);
    EXPECT_EQ(requestsOf("C2S_GetShopItems", [&] { badges->refresh(eNotification::Garage, {}); }), 1);
    // The badge is not registered under Mission, so that refresh must not reach it and no shop
    // request may go out.
    EXPECT_EQ(requestsOf("C2S_GetShopItems", [&] { badges->refresh(eNotification::Mission, {}); }), 0);
    EXPECT_EQ(badges->getEnumerator(eNotification::Shop).size(), 1u);
    EXPECT_TRUE(badges->getEnumerator(eNotification::CarInfo).empty());
}

TEST_F(BadgeTest, ACarTypeBadgeIgnoresAnotherTypesArguments) {
    setItem(201, 15);  // a Casual car to assemble
    auto* casual = badge<UIGarageCarTypeNotification>({eNotification::GarageCarType}, [](auto& b) { b.m_carType = eCar::Casual; });
    frame(0.02f);
    ASSERT_TRUE(casual->isActive());
    // Leaves the lit icon out of date on purpose. If the Classic refresh below were obeyed, the
    // icon would go off, so its staying on shows that the call was ignored.
    setItem(201, 0);
    EXPECT_EQ(requestsOf("C2S_GetAllItems", [&] { badges->refresh(eNotification::GarageCarType, Args{std::any(eCar::Classic)}); }), 0);
    EXPECT_TRUE(casual->isActive());
    EXPECT_EQ(requestsOf("C2S_GetAllItems", [&] { badges->refresh(eNotification::GarageCarType, Args{std::any(eCar::Casual)}); }), 1);
    EXPECT_FALSE(casual->isActive());
}

TEST_F(BadgeTest, AFailedAnswerLeavesTheIconAsTheRefreshLeftIt) {
    // The daily-race badge hides first; an answer refused (a race type that is not a daily
    // race) leaves it hidden, and the next type is still asked.
    for (int32_t carId : {101, 102, 103, 104}) addCar(carId);
    auto* dailyRace = badge<UIDailyRaceNotification>({eNotification::DailyRace}, [](auto& b) {
        b.setRaceTypes({eRaceType::Campaign, eRaceType::Gold});
    }, true);
    // Campaign is refused and Gold is still asked, hence two requests; the second answer lights
    // the badge.
    EXPECT_EQ(startFrame("C2S_GetDailyRaceInfo"), 2);
    EXPECT_TRUE(dailyRace->isActive());
    dailyRace->setRaceTypes({eRaceType::Campaign});
    // Lit by hand so that the hiding can be seen. With Campaign as the only type, no answer can
    // light it again.
    dailyRace->setActive(true);
    dailyRace->refresh({});
    EXPECT_FALSE(dailyRace->isActive());
}

TEST_F(BadgeTest, ABadgeDestroyedByAnotherRefreshIsSkipped) {
    // The first badge's refresh destroys the second before its turn.
    struct Destroyer : UIGameNotification {
        // Stays null until both badges have started, so the first frame destroys nothing.
        engine::GameObject* victim = nullptr;
        int32_t refreshes = 0;
        void refresh(const Args& args) override {
            UIGameNotification::refresh(args);
            ++refreshes;
            // Destroys the other badge at once, while the registry is still walking its badges,
            // which is the situation under test. The first refresh, on the start frame, is let
            // through.
            if (victim && refreshes > 1) engine::destroyImmediate(victim);
        }
    };
    auto* first = badge<Destroyer>({eNotification::Mission});
    auto* second = badge<UIDailyMissionNotification>({eNotification::Mission});
    frame(0.02f);
    first->victim = second->gameObject();
    // The order of the map is by instance id: make sure the destroyer walks first.
    ASSERT_LT(first->instanceId(), second->instanceId());
    // The second badge would have sent one request had its turn still come.
    EXPECT_EQ(requestsOf("C2S_GetDailyMissions", [&] { badges->refresh(eNotification::Mission, {}); }), 0);
    EXPECT_EQ(first->refreshes, 2);
    // The destroyed badge has also left the registry; only the destroyer remains under Mission.
    EXPECT_TRUE(badges->getEnumerator(eNotification::Mission).size() == 1u);
}

TEST_F(BadgeTest, TheServersMissionRefreshReachesTheBadges) {
    auto* daily = badge<UIDailyMissionNotification>({eNotification::Mission});
    frame(0.02f);
    ASSERT_FALSE(daily->isActive());
    clearDailyMission();
    // Enters from the server's side. No frame follows, so request, answer and icon are all done
    // when the call returns.
    server->shortcutUi().refreshNotification(eNotification::Mission);
    EXPECT_TRUE(daily->isActive());
}

TEST_F(BadgeTest, WithoutTheRegistryABadgeKeepsItsTemplateState) {
    // The registry has to go before the badge is created. The pack set below would otherwise light
    // the shop badge, as in AnOwnedCardPackAtTheLevel.
    badges->gameObject()->setActive(false);
    engine::destroyImmediate(badges->gameObject());
    setItem(7001, 1);
    auto* shop = badge<UIShopNotification>({eNotification::Shop});
    EXPECT_EQ(startFrame("C2S_GetShopItems"), 0);
    EXPECT_FALSE(shop->isActive());
}

}  // namespace game_ui_tests
