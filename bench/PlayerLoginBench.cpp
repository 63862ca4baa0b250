// The login-time resets of a large player on the shipped tables: 40 cars refilled, 300 items,
// 80 saved shop states with both refresh tabs drawing a new offer, the package tab's checks,
// 40 achievements, 20 campaign races, the daily missions and the daily races drawn anew. The
// clock moves a day and a second per iteration, so every daily rule is due each time.
#include "server/PlayerDatabases.h"
#include "server/databases/DatabaseTables.h"

#include "data/AESSettings.h"
#include "data/CarTable.h"
#include "data/GameTableHelper.h"
#include "data/ItemTable.h"
#include "data/RaceTable.h"

#include "foundation/DateTime.h"
#include "foundation/Logx.h"

#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using KorvaneHelper::DateTime;
using KorvaneHelper::ItemGrade;

// Holds the player's databases on their own, with no server around them, so the loop can call each
// login check directly and time nothing else.
struct LargePlayer {
    UserDB user;
    CarDB car;
    CampaignDB campaign;
    ItemDB item;
    ShopDB shop;
    MissionDB mission;
    DailyRaceDB dailyRace;
};

std::unique_ptr<LargePlayer> makeLargePlayer() {
    auto player = std::make_unique<LargePlayer>();
    player->user.initialize("User");
    player->item.initialize("Item");
    player->campaign.initialize("Campaign");
    const auto* cars = record_tables::table<CarTable>(eTable::Car);
    const auto carRows = cars->toList();
    for (int i = 0; i < 40; ++i) {
        // The modulo starts again at the first row when the table has fewer than 40 cars: with 15
        // rows, car 15 takes row 0 again. It needs at least one row.
        auto car = LocalCar::create(*carRows[static_cast<size_t>(i) % carRows.size()], 0);
        car->oil(0);
        player->car.cars().add(car, true);
    }
    bool isNew = false;
    // Counting starts from what initialize() left in the inventory: with 12 items there already,
    // the loop adds ids 20012 to 20299 and the total is still 300.
    for (int i = player->item.items().count(); i < 300; ++i) {
        player->item.items().add(20000 + i, ItemType(eItem::Material, 1), 5, ItemGrade(1), true, isNew);
    }
    for (int i = 0; i < 80; ++i) player->shop.shopItems().create(90000 + i);
    for (int i = 0; i < 40; ++i) {
        // The ids run from 1 to 20 and each is added twice: i = 0 and i = 20 both give 1.
        player->mission.achievement().add(KorvaneHelper::IdValueD2(1 + i % 20, KorvaneHelper::Decimal(10), KorvaneHelper::Decimal(0)),
                                          eMission::RaceFinish, eMissionKind::Achievement);
    }
    const auto* races = record_tables::table<RaceTable>(eTable::Race);
    int added = 0;
    for (const RaceRow* row : races->toList()) {
        if (row->m_raceType != eRaceType::Campaign) continue;
        player->campaign.campaign().addRace(*row);
        ++added;
    }
    // More stages under ids the table does not use.
    RaceRow extra = *races->findRows(eRaceType::Campaign).front();
    // Carries on from the table's own count: 12 campaign rows would be followed by ids 80012 to
    // 80019, and with 20 or more rows nothing is added. The template row above needs at least one
    // campaign race in the table.
    for (; added < 20; ++added) {
        extra.m_id = 80000 + added;
        player->campaign.campaign().addRace(extra);
    }
    return player;
}

void BM_LoginResetsOfALargePlayer(benchmark::State& state) {
    engine::Runtime::instance().reset();
    KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Off);
    auto clock = std::make_shared<engine::FakeClock>(DateTime(2024, 1, 3, 12).ticks());
    engine::Clock::setSource(clock);
    GameTableHelper::instance()->initialize(AESSettings::instance().table);
    const int32_t dailyResetTime = db_tables::dailyResetTime();
    // Built after the tables are loaded, because it reads the car and race rows, and after the
    // fake clock is in place.
    std::unique_ptr<LargePlayer> player = makeLargePlayer();
    // An untimed login at the start time, so the first timed iteration meets a player who has
    // logged in the day before.
    player->user.checkLogin();
    for (auto _ : state) {
        clock->advanceSeconds(86401);
        const int32_t level = player->user.levelExp().level;
        // Asked before user.checkLogin(), so it sees the state the previous login left, and kept
        // for the car check below.
        const bool isNextDay = player->user.isNextDayLogin(dailyResetTime);
        player->user.checkLogin();
        player->car.checkLogin(isNextDay);
        player->shop.checkLogin(level);
        player->mission.checkLogin(level, dailyResetTime);
        player->campaign.checkNextChapter();
        benchmark::DoNotOptimize(player->dailyRace.findRaces(eRaceType::Gold));
    }
    // Both counters show the state after the last iteration, not a mean over the run.
    state.counters["partsOffer"] = static_cast<double>(player->shop.shopCategories().partsCategory().getShopIdEnumerator().size());
    state.counters["dailyRaces"] = static_cast<double>(player->dailyRace.getRaceIds().size());
    engine::Clock::setSource(nullptr);
}
BENCHMARK(BM_LoginResetsOfALargePlayer)->Unit(benchmark::kMicrosecond);

}  // namespace

// Expands to main(), so only one file linked into a program may hold it; it also runs the
// benchmarks that other linked files register.
BENCHMARK_MAIN();
