// The player's records at a full inventory: lookups in a 300-item inventory (the last record,
// the worst case of the linear scan), clone + sort of that inventory and of a 40-car garage
// (what the garage screens do), and reading both lists from their saved JSON.
#include "server/framework/LocalItem.h"
#include "server/framework/LocalItems.h"
#include "server/records/LocalCar.h"

#include "foundation/JsonHelper.h"
#include "foundation/Logx.h"

#include "engine/core/Runtime.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using KorvaneHelper::ItemDurability;
using KorvaneHelper::ItemGrade;
using KorvaneHelper::ItemLevel;
using KorvaneHelper::JsonHelper;
using KorvaneHelper::LocalItem;
using Inventory = KorvaneHelper::LocalItems<LocalItem>;
using Garage = KorvaneHelper::LocalItems<LocalCar>;

// The builders and the lookup keys are all derived from these two sizes, so a changed size still
// searches for the last record.
constexpr int kItems = 300;
constexpr int kCars = 40;

// Called first in each benchmark: nothing from an earlier one stays in the runtime, and no log
// output is timed.
void quiet() {
    engine::Runtime::instance().reset();
    KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Off);
}

// Ids descending, so a sort has work to do; ten sub types.
Inventory makeInventory() {
    Inventory items;
    bool isNew = false;
    for (int i = 0; i < kItems; ++i) {
        // Ids run from 10000 down to 9701 and sub types repeat 0 to 9. The last record (i = 299)
        // gets sub type 9 + 100 = 109, which no other record has; with a plain 9 a scan by type
        // could stop at the tenth record.
        items.add(10000 - i, LocalItem::Type(eItem::Material, i % 10 + (i == kItems - 1 ? 100 : 0)), i + 1,
                  ItemLevel(1), ItemDurability(1), ItemGrade(i % 5), false, isNew);
    }
    return items;
}

// A saved car: four parts of two special-part slots each, a customisation of three ids.
std::string carText(int i) {
    std::string parts;
    for (int p = 1; p <= 4; ++p) {
        // The comma goes before every part but the first, so the array has no trailing comma,
        // which JSON forbids.
        parts += std::string(p > 1 ? "," : "") + R"({"m_type":)" + std::to_string(p) +
                 R"(,"m_level":3,"m_defaultStat":120.5,"m_additionalStat":4.25,"m_specialParts":[)" +
                 R"({"m_itemId":4012,"m_grade":2,"m_equipCount":1,"m_maxEquipCount":2},)" +
                 R"({"m_itemId":4013,"m_grade":3,"m_equipCount":0,"m_maxEquipCount":1}]})";
    }
    // The four digits 1000 + i complete the uuid's last group of twelve, so each car has its own
    // uuid; more than 9000 cars would make the group too long. Ids fall from 500 to 461 over the
    // 40 cars, which leaves sortById() an order to reverse.
    return R"({"m_uuid":"0f8fad5b-d9cb-469f-a165-70867728)" + std::to_string(1000 + i) +
           R"(","m_uuid4":"aB3x","m_createTick":638000000000000001,"m_id":)" + std::to_string(500 - i) +
           R"(,"m_type":{"main":1,"sub":2},"m_count":1,"m_level":1,"m_grade":3,"m_expireTick":0,"m_curDurability":0,)"
           R"("m_maxDurability":0,"m_nameId":70,"m_maxGrade":5,"m_oil":5,"m_maxOil":5,"m_oilCoolTime":0,)"
           R"("m_custom":{"m_ownIds":[1,2,3],"m_bodyId":1,"m_wheelId":2,"m_paintId":3},"m_parts":[)" +
           parts + R"(],"m_carType":1,"m_isGet":true})";
}

// Wraps the cars in an m_items array, the shape that fromJson<Garage>() is given in the benchmarks
// below.
std::string garageText() {
    std::string text = R"({"m_items":[)";
    for (int i = 0; i < kCars; ++i) text += (i ? "," : "") + carText(i);
    return text + "]}";
}

void BM_InventoryFindById(benchmark::State& state) {
    quiet();
    const Inventory items = makeInventory();
    // The id makeInventory() gives its last record: 10000 - 299 = 9701.
    const int32_t last = 10000 - (kItems - 1);
    for (auto _ : state) benchmark::DoNotOptimize(items.find(last));
}
BENCHMARK(BM_InventoryFindById);

void BM_InventoryFindByType(benchmark::State& state) {
    quiet();
    const Inventory items = makeInventory();
    // Must repeat the sub type expression of makeInventory(): 299 % 10 + 100 = 109. If the two
    // differ, the lookup no longer looks for the last record.
    const LocalItem::Type last(eItem::Material, (kItems - 1) % 10 + 100);
    for (auto _ : state) benchmark::DoNotOptimize(items.find(last));
}
BENCHMARK(BM_InventoryFindByType);

void BM_InventoryFindByUuid(benchmark::State& state) {
    quiet();
    const Inventory items = makeInventory();
    // Taken from the built list, since makeInventory() passes no uuid that could be worked out
    // here as the id can.
    const std::string uuid = items.getEnumerator().back()->uuid();
    for (auto _ : state) benchmark::DoNotOptimize(items.find(uuid));
}
BENCHMARK(BM_InventoryFindByUuid);

void BM_InventoryGetCount(benchmark::State& state) {
    quiet();
    const Inventory items = makeInventory();
    const int32_t last = 10000 - (kItems - 1);
    for (auto _ : state) benchmark::DoNotOptimize(items.getCount(last));
}
BENCHMARK(BM_InventoryGetCount);

void BM_InventoryCloneAndSort(benchmark::State& state) {
    quiet();
    const Inventory items = makeInventory();
    for (auto _ : state) {
        // A fresh copy per iteration keeps the input descending. Sorting one list in place would
        // time an already sorted list from the second iteration on, so the clone is part of the
        // reported time.
        Inventory copy = items.clone();
        copy.sortById();
        benchmark::DoNotOptimize(copy.count());
    }
}
BENCHMARK(BM_InventoryCloneAndSort)->Unit(benchmark::kMicrosecond);

void BM_GarageCloneAndSort(benchmark::State& state) {
    quiet();
    // Parsed once before the loop, so only the clone and the sort are timed. The result is
    // dereferenced at once, so the text from garageText() has to parse.
    const Garage garage = *JsonHelper::fromJson<Garage>(garageText());
    for (auto _ : state) {
        Garage copy = garage.clone();
        copy.sortById();
        benchmark::DoNotOptimize(copy.count());
    }
}
BENCHMARK(BM_GarageCloneAndSort)->Unit(benchmark::kMicrosecond);

void BM_ReadInventoryAndGarage(benchmark::State& state) {
    quiet();
    const std::string inventory = JsonHelper::toJson(makeInventory());
    const std::string garage = garageText();
    for (auto _ : state) {
        // Both lists are also destroyed within the iteration, so freeing the records is timed
        // along with the parsing.
        auto items = JsonHelper::fromJson<Inventory>(inventory);
        auto cars = JsonHelper::fromJson<Garage>(garage);
        benchmark::DoNotOptimize(items->count() + cars->count());
    }
    // The size of both texts together, read once per iteration; it is a plain size, not a rate.
    state.counters["bytes"] = static_cast<double>(inventory.size() + garage.size());
}
BENCHMARK(BM_ReadInventoryAndGarage)->Unit(benchmark::kMicrosecond);

}  // namespace
