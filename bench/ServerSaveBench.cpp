// A save point of a large player on the SQLite store: nine databases marked used (40 cars,
// 300 items, 80 shop goods, 40 achievements, 20 campaign races, in stand-ins of the records'
// shapes), serialised, enciphered and written in one transaction; against a bare SQLite
// transaction writing the same bytes to the same table, with the same pragmas, in the same
// folder.
#include "server/framework/LocalServer.h"

#include "foundation/AES.h"
#include "foundation/JsonHelper.h"

#include "engine/core/GameObject.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SqlitePreferenceStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using KorvaneHelper::LocalDB;

namespace {

namespace fs = std::filesystem;

// The same value goes to the server's initialize and to the direct AES::Encode calls, so both
// paths are given the same keys.
const KorvaneHelper::Crypto kPair{"L40dT0Ijy+dfwEh6Z7U/nA==", "QS0PMP3FgdBVhQkA1OMyGR9xXHlOJcb5Ym7VAILlMCQ="};

// ---- stand-ins of the player records ----

struct ItemType {
    int32_t main = 0;
    int32_t sub = 0;
    KH_FIELDS(ItemType, main, sub)
};
// fillLargePlayer fills this and most of the other records from brace lists by position, so
// changing the order of the members changes which value lands where.
struct Item {
    int32_t m_id = 0;
    ItemType m_type;
    int64_t m_count = 0;
    int64_t m_createTime = 0;
    KH_FIELDS(Item, m_id, m_type, m_count, m_createTime)
};
struct Parts {
    int32_t m_type = 0;
    int32_t m_level = 0;
    int32_t m_grade = 0;
    KH_FIELDS(Parts, m_type, m_level, m_grade)
};
struct Custom {
    int32_t m_paint = 0;
    int32_t m_decal = 0;
    int32_t m_wheel = 0;
    std::vector<int32_t> m_owned;
    KH_FIELDS(Custom, m_paint, m_decal, m_wheel, m_owned)
};
struct Car {
    std::string m_uuid;
    int32_t m_id = 0;
    int32_t m_grade = 0;
    int32_t m_level = 0;
    int64_t m_exp = 0;
    std::vector<Parts> m_parts;
    std::vector<int32_t> m_specialParts;
    Custom m_custom;
    KH_FIELDS(Car, m_uuid, m_id, m_grade, m_level, m_exp, m_parts, m_specialParts, m_custom)
};
struct ShopGood {
    int32_t m_shopId = 0;
    int32_t m_buyCount = 0;
    int32_t m_salePercent = 0;
    int64_t m_coolTime = 0;
    KH_FIELDS(ShopGood, m_shopId, m_buyCount, m_salePercent, m_coolTime)
};
struct Mission {
    int32_t m_id = 0;
    int32_t m_step = 0;
    // Achievements get two values here and daily missions one.
    std::vector<int64_t> m_values;
    bool m_isReceived = false;
    KH_FIELDS(Mission, m_id, m_step, m_values, m_isReceived)
};
struct CampaignRace {
    int32_t m_raceId = 0;
    int32_t m_stars = 0;
    float m_bestTime = 0;
    bool m_isClear = false;
    std::vector<bool> m_missions;
    KH_FIELDS(CampaignRace, m_raceId, m_stars, m_bestTime, m_isClear, m_missions)
};

// Its default values are the benchmark data, as fillLargePlayer does not touch it. The same holds
// for the Race, CoolTime and DailyRace databases.
struct BenchUserDB : LocalDB {
    int32_t m_level = 37;
    int64_t m_exp = 123456;
    int64_t m_lastLoginTime = 638700000000000000;
    std::vector<int32_t> m_showReviewChapterIds{1, 2, 3};
    KH_FIELDS_WITH_BASE(BenchUserDB, LocalDB, m_level, m_exp, m_lastLoginTime, m_showReviewChapterIds)
};
struct BenchCarDB : LocalDB {
    // Holds the m_uuid of an entry in m_cars; fillLargePlayer takes it from the first car.
    std::string m_currentCarUuid;
    std::vector<Car> m_cars;
    KH_FIELDS_WITH_BASE(BenchCarDB, LocalDB, m_currentCarUuid, m_cars)
};
struct BenchCampaignDB : LocalDB {
    std::vector<CampaignRace> m_races;
    KH_FIELDS_WITH_BASE(BenchCampaignDB, LocalDB, m_races)
};
struct BenchItemDB : LocalDB {
    std::vector<Item> m_items;
    KH_FIELDS_WITH_BASE(BenchItemDB, LocalDB, m_items)
};
struct BenchRaceDB : LocalDB {
    int32_t m_campaignPlayCount = 412;
    KH_FIELDS_WITH_BASE(BenchRaceDB, LocalDB, m_campaignPlayCount)
};
struct BenchShopDB : LocalDB {
    std::vector<ShopGood> m_shopItems;
    std::vector<int64_t> m_shopCategories{1, 2, 3, 4, 5};
    KH_FIELDS_WITH_BASE(BenchShopDB, LocalDB, m_shopItems, m_shopCategories)
};
struct BenchCoolTimeDB : LocalDB {
    std::vector<int64_t> m_coolTimes{638700000000000000, 638700000000000001};
    KH_FIELDS_WITH_BASE(BenchCoolTimeDB, LocalDB, m_coolTimes)
};
struct BenchMissionDB : LocalDB {
    int64_t m_dailyMissionCoolTime = 638700000000000000;
    std::vector<Mission> m_daily;
    std::vector<Mission> m_achievement;
    KH_FIELDS_WITH_BASE(BenchMissionDB, LocalDB, m_dailyMissionCoolTime, m_daily, m_achievement)
};
struct BenchDailyRaceDB : LocalDB {
    std::vector<int32_t> m_selectRaceIds{101, 201, 301};
    int64_t m_refreshTime = 638700000000000000;
    KH_FIELDS_WITH_BASE(BenchDailyRaceDB, LocalDB, m_selectRaceIds, m_refreshTime)
};

class BenchServer : public KorvaneHelper::LocalServer {
public:
    void initDBs() override {
        LocalServer::initDBs();
        addDB<BenchUserDB>("User");
        addDB<BenchCarDB>("Car");
        addDB<BenchCampaignDB>("Campaign");
        addDB<BenchItemDB>("Item");
        addDB<BenchRaceDB>("Race");
        addDB<BenchShopDB>("Shop");
        addDB<BenchCoolTimeDB>("CoolTime");
        addDB<BenchMissionDB>("Mission");
        addDB<BenchDailyRaceDB>("DailyRace");
    }

    // Fills the databases as a player far into the game has them.
    void fillLargePlayer() {
        auto cars = getDB<BenchCarDB>("Car");
        for (int i = 0; i < 40; ++i) {
            Car car;
            // A 20-character prefix and a 12-digit number give 32 characters, with a different
            // ending for each car.
            car.m_uuid = "5f2b8c1e9a7d4e36b0c4" + std::to_string(100000000000 + i);
            car.m_id = 1000 + i;
            car.m_grade = 3 + i % 4;
            car.m_level = 1 + i % 10;
            car.m_exp = 1000 * i;
            // Four parts per car, with levels from 1 to 20. For car 39, part 4 gets level 1 + 43 %
            // 20 = 4 and grade 5.
            for (int p = 1; p <= 4; ++p) car.m_parts.push_back({p, 1 + (i + p) % 20, 1 + p % 5});
            car.m_specialParts = {5001 + i % 7, 0, 5003, 0};
            car.m_custom = {2001 + i % 9, 3001, 4001 + i % 3, {2001, 2002, 2003, 3001, 4001}};
            cars->m_cars.push_back(std::move(car));
        }
        // Has to follow the loop, since front() needs at least one car.
        cars->m_currentCarUuid = cars->m_cars.front().m_uuid;
        auto items = getDB<BenchItemDB>("Item");
        // The last item, i = 299, has id 10299, type {3, 5} and count 2094. Varied values keep the
        // rows from being copies of one another.
        for (int i = 0; i < 300; ++i) items->m_items.push_back({10000 + i, {1 + i % 9, i % 6}, 1 + i * 7, 638700000000000000 + i});
        auto shop = getDB<BenchShopDB>("Shop");
        // Good 7, for example, gets id 207, buy count 2, sale percent 30 and a cool time 70 above
        // the base.
        for (int i = 0; i < 80; ++i) shop->m_shopItems.push_back({200 + i, i % 5, (i % 4) * 10, 638700000000000000 + i * 10});
        auto missions = getDB<BenchMissionDB>("Mission");
        // The last one, i = 39, gets id 339, step 4, values {3900, 5000} and is received, because
        // 39 divides by 3.
        for (int i = 0; i < 40; ++i) missions->m_achievement.push_back({300 + i, i % 5, {static_cast<int64_t>(i) * 100, 5000}, i % 3 == 0});
        for (int i = 0; i < 6; ++i) missions->m_daily.push_back({400 + i, 0, {static_cast<int64_t>(i)}, false});
        auto campaign = getDB<BenchCampaignDB>("Campaign");
        // Best times run from 61.25 to 80.25, and the second mission flag is set in every other
        // race.
        for (int i = 0; i < 20; ++i) campaign->m_races.push_back({1 + i, i % 4, 61.25f + static_cast<float>(i), true, {true, i % 2 == 0, false}});
    }
    // Fetching a database through getDB is what marks it used, so the returned values are dropped.
    void markAll() {
        for (const std::string& name : dbNames()) getDB<LocalDB>(name);
    }
};

// Owns a fresh folder for one benchmark. Each benchmark declares it first, so it is destroyed
// last, after the code in the body has closed the files inside it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "kart-server-bench-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why it gets the string's own
        // writable buffer. The path is taken over after it succeeds.
        if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        // The overload with an error code reports a failed removal through ec, so a file system
        // error does not throw out of the destructor.
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// Installs the store before the server exists, so that the server starts on the given file. The
// object is created inactive and switched on once the component is attached. The closing save puts
// the filled databases into the store, where callers read their texts. The caller destroys the
// server's game object and then resets the shared store.
BenchServer* makeServer(const fs::path& file) {
    engine::PreferenceStore::setShared(std::make_unique<engine::SqlitePreferenceStore>(file));
    engine::GameObject* go = engine::GameObject::create("Server", false);
    auto* server = go->addComponent<BenchServer>();
    go->setActive(true);
    server->initialize(kPair);
    server->fillLargePlayer();
    server->saveUsedDBs();
    return server;
}

void BM_SavePointLargePlayer(benchmark::State& state) {
    TempFolder folder;
    BenchServer* server = makeServer(folder.path() / "preferences.db");
    size_t bytes = 0;
    // Adds up the stored texts, so the figure is the size after enciphering and not that of the
    // plain JSON. It is taken once, outside the measured loop.
    for (const std::string& name : server->dbNames()) bytes += engine::PreferenceStore::shared().getString(name).size();
    for (auto _ : state) {
        // Repeated in every pass, because saveUsedDBs saves the databases marked as used; each
        // save point thus covers the same set.
        server->markAll();
        if (!server->saveUsedDBs()) state.SkipWithError("the save point failed");
    }
    state.counters["stored_bytes"] = static_cast<double>(bytes);
    // The server goes before the store is reset, so it does not outlive the store it saves to.
    engine::destroyImmediate(server->gameObject());
    engine::PreferenceStore::resetShared();
}
BENCHMARK(BM_SavePointLargePlayer)->Unit(benchmark::kMicrosecond);

// Where the save point's time beyond the bare write goes: the nine databases to JSON and
// enciphered, without the store.
void BM_SerialiseAndEncipherLargePlayer(benchmark::State& state) {
    TempFolder folder;
    BenchServer* server = makeServer(folder.path() / "preferences.db");
    const std::vector<std::string> names = server->dbNames();
    for (auto _ : state) {
        size_t total = 0;
        // Produces each text afresh and keeps just its length; the sum passed to DoNotOptimize
        // stops the compiler from dropping the work.
        for (const std::string& name : names) total += KorvaneHelper::AES::Encode(server->dbJson(name), kPair, true).size();
        benchmark::DoNotOptimize(total);
    }
    engine::destroyImmediate(server->gameObject());
    engine::PreferenceStore::resetShared();
}
BENCHMARK(BM_SerialiseAndEncipherLargePlayer)->Unit(benchmark::kMicrosecond);

// The same nine stored texts written by hand: one prepared upsert, one transaction.
void BM_BareSqliteTransactionSameBytes(benchmark::State& state) {
    TempFolder folder;
    // Own copies of the names and stored texts, which stay valid after the server and its store
    // are gone at the end of the block below.
    std::vector<std::pair<std::string, std::string>> rows;
    {
        BenchServer* server = makeServer(folder.path() / "source.db");
        for (const std::string& name : server->dbNames()) rows.emplace_back(name, engine::PreferenceStore::shared().getString(name));
        engine::destroyImmediate(server->gameObject());
        engine::PreferenceStore::resetShared();
    }
    sqlite3* db = nullptr;
    sqlite3_open((folder.path() / "bare.db").string().c_str(), &db);
    // With a write-ahead log and synchronous=FULL, each commit waits for the log to be synced to
    // disk, so that cost is part of the measurement. Both settings have to match those of the
    // store for the comparison to hold.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    // The value column has no declared type, so SQLite keeps what is bound without converting it.
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* upsert = nullptr;
    // Prepared once and reused for all rows. The first pass inserts them and later passes replace
    // the same keys, so the number of rows stays constant.
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", -1, &upsert, nullptr);
    for (auto _ : state) {
        // IMMEDIATE takes the write lock at the start and not at the first insert.
        int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const auto& [key, value] : rows) {
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, and the explicit
            // length means the text is not measured by its terminator.
            sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(upsert, 2, 3);
            sqlite3_bind_text(upsert, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
            // A failed row overwrites rc, so the commit below is not tried and the benchmark
            // reports the failure.
            if (sqlite3_step(upsert) != SQLITE_DONE) rc = SQLITE_ERROR;
            // A statement that has been stepped must be reset before new values can be bound for
            // the next row.
            sqlite3_reset(upsert);
        }
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) state.SkipWithError("the bare transaction failed");
    }
    // Comes before the close, because sqlite3_close refuses to close a connection that still has a
    // prepared statement.
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}
BENCHMARK(BM_BareSqliteTransactionSameBytes)->Unit(benchmark::kMicrosecond);

}  // namespace
