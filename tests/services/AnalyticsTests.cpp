// Analytics: the start (its answer from a worker thread, ready also when it failed) and the
// game's event names built from the Race, Shop and Item tables.
#include "services/FirebaseHelper.h"
#include "services/GameFirebaseHelper.h"
#include "services/GameServerAnalytics.h"

#include "tests/server/protocols/ProtocolTest.h"


#include "engine/platform/services/Analytics.h"
#include "engine/platform/services/MainThread.h"

#include "tests/support/FrameWait.h"

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace services_tests {
namespace {

using KorvaneHelper::FirebaseHelper;

// Runs the game's analytics against a recorder in place of the real service. Table rows are copied
// from the repository's own tables with a few cells changed, so the other cells keep realistic
// values.
class AnalyticsTest : public protocol_tests::ProtocolTest {
protected:
    // Installs a recorder with status 0, the successful start. A test that needs another status
    // calls install() again before it initializes the helper.
    void SetUp() override {
        ProtocolTest::SetUp();
        engine::MainThread::install();
        install(0);
    }
    // The recorder goes first, while the base fixture is still standing. The analytics pointer
    // must not be used after this.
    void TearDown() override {
        engine::Analytics::reset();
        ProtocolTest::TearDown();
    }
    // Takes the raw pointer before ownership moves to engine::Analytics. A second call replaces
    // the recorder, so a pointer copied from the member earlier must not be kept.
    void install(int status) {
        auto fake = std::make_unique<engine::RecordingAnalytics>(status);
        analytics = fake.get();
        engine::Analytics::set(std::move(fake));
    }
    // A row of the repository's table `stem` (its row `id`) with cells replaced by position.
    static std::string rowLike(const std::string& stem, const std::string& id, const std::map<size_t, std::string>& cells) {
        std::ifstream in(repositoryAssets() / "tables" / (stem + ".tsv"));
        std::string line;
        while (std::getline(in, line)) {
            // The tab after the id makes the match exact: looking for 1 must not stop at a row
            // that starts with 10001. Asking rfind for position 0 tests only the start of the
            // line.
            if (line.rfind(id + "\t", 0) != 0) continue;
            std::vector<std::string> parts;
            std::stringstream ss(line);
            std::string cell;
            while (std::getline(ss, cell, '\t')) parts.push_back(cell);
            // at() throws when a position lies past the end of the row, so a table that has lost
            // columns fails loudly here.
            for (const auto& [at, value] : cells) parts.at(at) = value;
            std::string out;
            for (size_t i = 0; i < parts.size(); ++i) out += (i ? "\t" : "") + parts[i];
            // The line end is put back because getline removed it, and callers join several rows
            // into one table text.
            return out + "\n";
        }
        // A non-fatal failure: the test is marked as failed but runs on with an empty row.
        ADD_FAILURE() << "no row " << id << " in " << stem;
        return {};
    }
    // Race rows: id, type, chapter, entrance max grades.
    static std::string race(int id, int type, int chapter, const std::string& grades) {
        // Row 1 is the pattern; positions count from 0, so the grades are the tenth cell.
        return rowLike("RaceTable", "1", {{0, std::to_string(id)}, {1, std::to_string(type)}, {2, std::to_string(chapter)}, {9, grades}});
    }
    // The good points to an item by id, and that item's row supplies the sub type and grade that
    // some event names depend on.
    static std::string shopGood(int id, int category, int itemId, int priceType) {
        return rowLike("ShopTable", "10001", {{0, std::to_string(id)}, {1, std::to_string(category)}, {3, std::to_string(itemId)}, {8, std::to_string(priceType)}});
    }
    static std::string item(int id, int subType, int grade) {
        return rowLike("ItemTable", "1", {{0, std::to_string(id)}, {3, std::to_string(subType)}, {5, std::to_string(grade)}});
    }

    engine::RecordingAnalytics* analytics = nullptr;
};

TEST_F(AnalyticsTest, TheStartAnswersOnAWorkerThreadAndCountsAFailureAsReady) {
    // 0 is a start that worked and 2 one that failed; both must end as initialized, or a game
    // waiting for analytics would never go on.
    for (int status : {0, 2}) {
        SCOPED_TRACE(status);
        install(status);
        FirebaseHelper::instance()->initialize();
        // The answer comes from another thread, so frames have to run until the helper has taken
        // it.
        EXPECT_TRUE(testing_support::runFramesUntil([] { return FirebaseHelper::instance()->isInitialized(); }));
        EXPECT_NE(analytics->answerThread(), std::this_thread::get_id());
        // Readiness and success are separate: after status 2 the helper is initialized but has no
        // app.
        EXPECT_EQ(FirebaseHelper::instance()->hasApp(), status == 0);
        frames(1);  // the trace comes through the main thread's queue
        // The text ends in the status number, so the failing pass must log exactly this line and
        // the passing one must not.
        EXPECT_EQ(logged(engine::LogType::Error, "Could not resolve all Firebase dependencies: 2"), status != 0);
        // Resets the runtime so that the next status is not judged by this pass's state, then
        // installs the main thread again as SetUp did.
        engine::Runtime::instance().reset();
        engine::MainThread::install();
    }
}

TEST_F(AnalyticsTest, TheBuildersNameTheirEventsFromTheTables) {
    // Race 105 shows that two digits are a minimum width, not a limit. The daily races carry grade
    // lists such as "4,6", of which the event uses the first, giving grade04. Race 705 has no
    // grades and so must give no event.
    std::string races = race(12, 1, 2, "3,6") + race(105, 1, 2, "3,6") + race(701, 3, 0, "4,6") + race(702, 2, 0, "5") +
                        race(703, 4, 0, "2,3") + race(704, 5, 0, "3,6") + race(705, 3, 0, "");
    // Each good pairs a category, an item and a price type to reach one branch of the purchase
    // naming. Good 70014 points to item 4242, which has no row.
    std::string shops = shopGood(70001, 3, 60001, 2) + shopGood(70002, 3, 60001, 3) + shopGood(70003, 3, 60002, 3) +
                        shopGood(70004, 2, 60003, 6) + shopGood(70005, 2, 60004, 3) + shopGood(70006, 2, 60005, 1) +
                        shopGood(70007, 2, 60006, 1) + shopGood(70008, 2, 60007, 1) + shopGood(70009, 4, 60008, 1) +
                        shopGood(70010, 5, 60008, 1) + shopGood(70011, 1, 60008, 1) + shopGood(70012, 3, 60002, 2) +
                        shopGood(70013, 2, 60009, 1) + shopGood(70014, 2, 4242, 1);
    // Only item 60008 has a grade above 0; it is where the grade04 in the parts and car purchases
    // comes from.
    std::string items = item(60001, 1, 0) + item(60002, 2, 0) + item(60003, 1, 0) + item(60004, 2, 0) + item(60005, 3, 0) +
                        item(60006, 6, 0) + item(60007, 5, 0) + item(60008, 7, 4) + item(60009, 7, 0);
    loadRegistry({{"RaceTable", races}, {"ShopTable", shops}, {"ItemTable", items}});
    GameFirebaseHelper* g = GameFirebaseHelper::instance();
    // An empty events list means the call must log nothing.
    struct Case {
        const char* name;
        std::function<void()> call;
        std::vector<std::string> events;
    };
    // In a gold purchase the number is the index plus one, so index 2 gives Buy_Shop_Gold03, and a
    // count of 2 logs it twice. The ads events carry no number. The enum cases expect the
    // enumerator's name letter for letter, so renaming an enumerator would rename its event.
    const std::vector<Case> cases = {
        {"campaign start", [g] { g->logRaceStartEvent(12); }, {"Chapter02_start_stage12"}},
        {"campaign three digits", [g] { g->logRaceCompleteEvent(105); }, {"Chapter02_complete_stage105"}},
        {"daily material", [g] { g->logRaceStartEvent(701); }, {"Daily_Parts_start_grade04"}},
        {"daily gold", [g] { g->logRaceCompleteEvent(702); }, {"Daily_Gold_complete_grade05"}},
        {"daily car card", [g] { g->logRaceStartEvent(703); }, {"Daily_Cars_start_grade02"}},
        {"league race: none", [g] { g->logRaceStartEvent(704); }, {}},
        {"daily without grades: none", [g] { g->logRaceStartEvent(705); }, {}},
        {"missing race: none", [g] { g->logRaceStartEvent(9999); }, {}},
        {"material refresh", [g] { g->logDailyRaceRefresh(701); }, {"Daily_Parts_renew_grade04"}},
        {"gold refresh", [g] { g->logDailyRaceRefresh(702); }, {"Daily_Gold_renew_grade05"}},
        {"car card refresh", [g] { g->logDailyRaceRefresh(703); }, {"Daily_Cars_renew_grade02"}},
        {"campaign refresh: none", [g] { g->logDailyRaceRefresh(12); }, {}},
        {"player level", [g] { g->logPlayerLevelEvent(7); }, {"Player_Level07"}},
        {"get car", [g] { g->logGetCarEvent(5); }, {"Get_Car_05"}},
        {"car level up", [g] { g->logLevelUpCarEvent(5, 3); }, {"Levelup+3_Car_05"}},
        {"upgrade parts", [g] { g->logBuyUpgradePartsGrade(2); }, {"Buy_Upgrade_Parts_grade02"}},
        {"parts refresh", [g] { g->logShopRefresh(eShopCategory::Parts); }, {"Shop_Parts_renew"}},
        {"car refresh", [g] { g->logShopRefresh(eShopCategory::Car); }, {"Shop_Cars_renew"}},
        {"card pack refresh: none", [g] { g->logShopRefresh(eShopCategory::CardPack); }, {}},
        {"gold for cash at index 2, twice", [g] { g->logBuyShopItem(70001, 2, 2); }, {"Buy_Shop_Gold03", "Buy_Shop_Gold03"}},
        {"gold for ads", [g] { g->logBuyShopItem(70002, 0, 1); }, {"Ads_Shop_Gold"}},
        {"cash for ads", [g] { g->logBuyShopItem(70003, 0, 1); }, {"Ads_Shop_Cash"}},
        {"cash for cash: none", [g] { g->logBuyShopItem(70012, 0, 1); }, {}},
        {"free card", [g] { g->logBuyShopItem(70004, 0, 1); }, {"Shop_Free_Card"}},
        {"ads card", [g] { g->logBuyShopItem(70005, 0, 1); }, {"Ads_Shop_Card"}},
        {"premium card", [g] { g->logBuyShopItem(70006, 0, 1); }, {"Buy_Shop_Cars_Card"}},
        {"material 8 card", [g] { g->logBuyShopItem(70007, 0, 1); }, {"Buy_Shop_Parts_Card"}},
        {"material 1 card", [g] { g->logBuyShopItem(70008, 0, 1); }, {"Buy_Shop_Parts_Card"}},
        {"card sub type 7: none", [g] { g->logBuyShopItem(70013, 0, 1); }, {}},
        {"parts", [g] { g->logBuyShopItem(70009, 0, 1); }, {"Buy_Shop_Parts_grade04"}},
        {"car", [g] { g->logBuyShopItem(70010, 0, 1); }, {"Buy_Shop_Cars_grade04"}},
        {"package: none", [g] { g->logBuyShopItem(70011, 0, 1); }, {}},
        {"missing shop row: none", [g] { g->logBuyShopItem(4243, 0, 1); }, {}},
        {"missing item row: none", [g] { g->logBuyShopItem(70014, 0, 1); }, {}},
        {"mission", [g] { g->logDailyMissionComplete(3); }, {"Daily_Mission_Complete_03"}},
        {"enum value", [g] { g->logEvent(eFirebaseAnalytics::Tutroial_Race_End); }, {"Tutroial_Race_End"}},
        {"ads race reward", [g] { g->logEvent(eFirebaseAnalytics::Ads_Race_Reward); }, {"Ads_Race_Reward"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves only this case's events for the comparison, which checks the full list and so
        // also catches an extra event.
        analytics->clear();
        c.call();
        EXPECT_EQ(analytics->names(), c.events);
    }
}

TEST_F(AnalyticsTest, TheServerHooksReachTheGameEvents) {
    // No rows are loaded: the level-up name is built from its arguments alone, while the purchase
    // needs a shop row and finds none.
    loadRegistry({});
    GameServerAnalytics hooks;
    hooks.logLevelUpCarEvent(5, 3);
    hooks.logBuyShopItem(4243, 0, 1);  // no such good: nothing
    EXPECT_EQ(analytics->names(), std::vector<std::string>{"Levelup+3_Car_05"});
}

}  // namespace
}  // namespace services_tests
