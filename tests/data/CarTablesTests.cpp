// The car tables: the rows' special parsing (material pairs, equip counts, the custom record),
// the finders at their edges, the upgrade stat through the registry and the oil cash price.
#include "data/CarExpTable.h"
#include "data/CarTable.h"
#include "data/CustomTable.h"
#include "data/OilTable.h"
#include "data/PartsUpgradeTable.h"
#include "data/SpecialPartsEquipTable.h"

#include "tests/data/TableRegistryTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using KorvaneHelper::IdCount;

namespace {

// Checks how the car tables turn text cells into rows and how their finders answer at the edges,
// using tables written inline. Parsing tests build a single row with parseRow; finder tests load a
// whole table, often with lines out of id order or with competing matches, so that the rule for
// choosing between them shows. The upgrade stat is the exception: it looks up another table, so
// the registry has to be loaded before the car is asked. Errors collect in the fixture during a
// test, which is why some checks confirm an empty list before a lookup that should log.
class CarTablesTest : public data_tests::TableRegistryTest {};

// A parts-upgrade line with the given eight material cells.
std::string partsUpgradeLine(const std::string& materials) {
    // The first seven cells are id, item, highest car grade, part type, needed grade, level and
    // slots. After the materials come the rate, price type, price and next id, all non-zero so
    // that a shifted column is noticed.
    return "1\t5001\t6\t3\t4\t7\t2\t" + materials + "\t0.25\t1\t300\t8";
}

// ---- special parsing ----

TEST_F(CarTablesTest, MaterialPairsKeepOnlyPairsWithBothCellsAboveZero) {
    struct Case {
        const char* materials;
        std::vector<IdCount> expected;
    };
    // Each line is four pairs of item and count. In "1 1, -2 5, 3 4, 9 -1" the second pair fails
    // on its item and the fourth on its count, which leaves {1, 1} and {3, 4} in file order.
    const Case cases[] = {
        {"0\t0\t5\t0\t0\t3\t0\t0", {}},
        {"0\t0\t5\t0\t7\t2\t0\t0", {{7, 2}}},
        {"1\t1\t-2\t5\t3\t4\t9\t-1", {{1, 1}, {3, 4}}},
        {"4\t1\t5\t2\t6\t3\t7\t4", {{4, 1}, {5, 2}, {6, 3}, {7, 4}}},
        {"4\tx\t5\t2\t\t3\t7\t4", {{5, 2}, {7, 4}}},  // unreadable cells read as 0
    };
    for (const Case& c : cases) {
        // Receives the number of cells consumed. Dropped pairs still count, because the parser has
        // to step over them to reach the columns behind.
        int32_t read = 0;
        const auto row = parseRow<PartsUpgradeRow>(partsUpgradeLine(c.materials), &read);
        EXPECT_EQ(row.getMaterialEnumerator(), c.expected) << c.materials;
        EXPECT_EQ(row.isEmptyMaterial(), c.expected.empty()) << c.materials;
        EXPECT_EQ(read, 19) << "18 cells after the id";
        // The columns after the pairs are still in place.
        EXPECT_EQ(row.upgradeStateRate().toString(), "0.25");
        EXPECT_EQ(row.upgradePriceType(), eCurrency::Gold);
        EXPECT_EQ(row.upgradePriceValue(), 300);
        EXPECT_EQ(row.nextId(), 8);
    }
    // Item 7 occurs twice, with counts 2 and 9; the counts are not added up. The closing 0, 0 pair
    // is dropped, so item 0 is not a material of the row.
    const auto row = parseRow<PartsUpgradeRow>(partsUpgradeLine("7\t2\t8\t5\t7\t9\t0\t0"));
    EXPECT_TRUE(row.isMaterial(8));
    EXPECT_FALSE(row.isMaterial(0));
    EXPECT_EQ(row.getMaterialCount(7), 2) << "the first pair of the item";
    EXPECT_EQ(row.getMaterialCount(3), 0);
}

TEST_F(CarTablesTest, EquipCountsGiveOneEntryPerGradeAboveZero) {
    using Grade = SpecialPartsEquipRow::Grade;
    struct Case {
        const char* counts;
        std::vector<Grade> expected;
    };
    // The four cells are the counts for grades C, B, A and S. "0 2 0 1" leaves two entries, B with
    // 2 and S with 1.
    const Case cases[] = {
        {"0\t2\t0\t1", {{ePartsGrade::B, 2}, {ePartsGrade::S, 1}}},
        {"1\t2\t3\t4", {{ePartsGrade::C, 1}, {ePartsGrade::B, 2}, {ePartsGrade::A, 3}, {ePartsGrade::S, 4}}},
        {"-1\t0\t0\t0", {}},
    };
    for (const Case& c : cases) {
        const auto row = parseRow<SpecialPartsEquipRow>(std::string("3\t2\t") + c.counts);
        EXPECT_EQ(row.getEquipCountEnumerator(), c.expected) << c.counts;
        EXPECT_EQ(row.carType(), eCar::Classic);
    }
    const auto row = parseRow<SpecialPartsEquipRow>("3\t2\t0\t2\t0\t1");
    // A slot number indexes the kept entries, not the grades. With C and A dropped, slot 1 is S,
    // while slots 2 and -1 are out of range and give a count of 0.
    EXPECT_EQ(row.getSlotGrade(1), ePartsGrade::S);
    EXPECT_EQ(row.getSlotMaxEquipCount(0), 2);
    EXPECT_EQ(row.getSlotMaxEquipCount(2), 0) << "past the last entry";
    EXPECT_EQ(row.getSlotMaxEquipCount(-1), 0);
    EXPECT_EQ(static_cast<int32_t>(row.getSlotGrade(2)), 0);
}

TEST_F(CarTablesTest, TheCarRowReadsItsColumnsInOrderAndOwnsItsThreeDefaultCustoms) {
    int32_t read = 0;
    // Nearly every cell has its own value, so two swapped columns would fail. Cells 19 to 21,
    // holding 101, 201 and 301, are the default body, wheel and paint; they become both the
    // current ids and the owned list.
    const auto car = parseRow<CarRow>(
        "7\t3\t6\t2007\t40\t5\t12\t3\t1\t9\t1.5\t2.5\t3.5\t4.5\t10\t20\t30\t40\t101\t201\t301\t900\t901\t1", &read);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(read, 24);
    EXPECT_EQ(car.carType(), eCar::Muscle);
    EXPECT_EQ(car.maxGrade(), 6);
    EXPECT_EQ(car.carCardId(), 2007);
    EXPECT_EQ(car.carExpGroupId(), 40);
    EXPECT_EQ(car.maxOilCount(), 5);
    EXPECT_EQ(car.specialPartsEquipId(), 12);
    EXPECT_EQ(car.startRpmId(), 3);
    EXPECT_EQ(car.m_minRank, 1);
    EXPECT_EQ(car.m_maxRank, 9);
    EXPECT_EQ(car.defaultStat(), (CarStats{1.5f, 2.5f, 3.5f, 4.5f}));
    EXPECT_EQ(car.upgradeMaxStat(), (CarStats{10.0f, 20.0f, 30.0f, 40.0f}));
    EXPECT_EQ(car.custom().ownIds(), (std::vector<int32_t>{101, 201, 301}));
    EXPECT_EQ(car.custom().bodyId(), 101);
    EXPECT_EQ(car.custom().wheelId(), 201);
    EXPECT_EQ(car.custom().paintId(), 301);
    EXPECT_EQ(car.modelId(), 900);
    EXPECT_EQ(car.engineSfxId(), 901);
    EXPECT_TRUE(car.isActive());

    // The same id in two places is owned once.
    const auto twice = parseRow<CarRow>("8\t3\t6\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t5\t5\t9\t0\t0\t0");
    EXPECT_EQ(twice.custom().ownIds(), (std::vector<int32_t>{5, 9}));
}

TEST_F(CarTablesTest, TheStatsOfAStatAndOfAPartAndACopyOfItsOwn) {
    const CarStats stats{1.5f, 2.5f, 3.5f, 4.5f};
    struct Case {
        int32_t number;  // a stat and the part of the same number
        float expected;
    };
    // getStat has one overload for eStat and one for eParts, and both must agree on the numbering.
    // The casts also reach 0, 5 and -1, just outside the four stats, which have to read as 0.
    const Case cases[] = {{0, 0.0f}, {1, 1.5f}, {2, 2.5f}, {3, 3.5f}, {4, 4.5f}, {5, 0.0f}, {-1, 0.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(stats.getStat(static_cast<eStat>(c.number)), c.expected) << "stat " << c.number;
        EXPECT_EQ(stats.getStat(static_cast<eParts>(c.number)), c.expected) << "part " << c.number;
    }

    CarStats copy = stats.clone();
    EXPECT_EQ(copy, stats);
    // Changing the copy and then reading the source shows that the clone shares no storage with
    // it.
    copy.nitro = 9.0f;
    EXPECT_EQ(stats.nitro, 4.5f);
}

TEST_F(CarTablesTest, ACustomColourThatIsNoColourIsWhiteAndLogged) {
    const auto red = parseRow<CustomRow>("1\t3\t4\t#FF0000\t0\t2\t50");
    EXPECT_EQ(red.color(), (engine::Color{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(red.buyType(), eCurrency::Cash);
    EXPECT_EQ(red.buyValue(), 50);
    EXPECT_TRUE(errors().empty());
    // A bad colour does not stop the row: it becomes opaque white, an error is logged, and later
    // cells such as the decal id 7 are still read.
    const auto none = parseRow<CustomRow>("2\t3\t4\tnot-a-colour\t7\t1\t10");
    EXPECT_EQ(none.color(), (engine::Color{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(none.decalId(), 7);
    EXPECT_FALSE(errors().empty());
}

TEST_F(CarTablesTest, TheCustomRecordOwnsEachIdOnceAndItsCloneIsItsOwn) {
    LocalCarCustom custom;
    // None has no current slot to store the 4, so getId stays 0 and isCurrent is false, yet the id
    // joins the owned list as a side effect of setId.
    custom.setId(eCustom::None, 4);
    EXPECT_EQ(custom.getId(eCustom::None), 0);
    EXPECT_FALSE(custom.isCurrent(eCustom::None, 4));
    EXPECT_TRUE(custom.isOwn(4)) << "a kind other than body, wheel or paint still owns the id";
    custom.setId(eCustom::Wheel, 6);
    // Adding 4 again must change nothing. The list keeps the order in which ids were first owned,
    // 4 and then 6.
    custom.addOwn(4);
    EXPECT_EQ(custom.ownIds(), (std::vector<int32_t>{4, 6}));
    EXPECT_TRUE(custom.isCurrent(eCustom::Wheel, 6));

    // The clone starts with the wheel 6 and the owned ids. What is added to it later must not
    // appear in the source, whose paint stays 0.
    LocalCarCustom copy = custom.clone();
    copy.addOwn(8);
    copy.setId(eCustom::Paint, 9);
    EXPECT_EQ(custom.ownIds(), (std::vector<int32_t>{4, 6}));
    EXPECT_EQ(custom.paintId(), 0);
    EXPECT_EQ(copy.wheelId(), 6);
}

// ---- finders ----

TEST_F(CarTablesTest, CarRowsByTypeLeaveInactiveCarsOutAndAMissingCardIsAsserted) {
    CarTable cars;
    // Fills the cells between the card id and the active flag, so each line below shows only the
    // values that matter here.
    const std::string tail = "\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t";  // up to the active flag
    loadTable(cars, "1\t2\t6\t501" + tail + "1\n"
                    "2\t2\t6\t502" + tail + "0\n"
                    "3\t3\t6\t503" + tail + "1\n"
                    "4\t2\t5\t501" + tail + "1\n");
    // The message after << is evaluated only if the assertion fails, so front() is not called on
    // an empty list.
    ASSERT_TRUE(errors().empty()) << errors().front();
    std::vector<int32_t> ids;
    // Car 2 is of the right type but inactive, and car 3 is active but of another type, so each
    // condition removes one row.
    for (const CarRow* row : cars.getRows(eCar::Classic)) ids.push_back(row->id());
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 4}));
    EXPECT_TRUE(cars.getRows(eCar::Sports).empty());

    // Cars 1 and 4 both carry card 501, so the lookup has to pick one.
    EXPECT_EQ(cars.getRowByCard(501)->id(), 1) << "the first in file order";
    EXPECT_TRUE(errors().empty());
    // An unknown card returns null and logs exactly one error. The check above that the list is
    // still empty shows that the successful lookup added nothing.
    EXPECT_EQ(cars.getRowByCard(999), nullptr);
    EXPECT_EQ(errors(), std::vector<std::string>{"failed getRowByCard carCardId 999"});
}

TEST_F(CarTablesTest, CardsLeftUntilTheLastGrade) {
    CarExpTable exp;
    // Group 10 steps from 3, 4 and 5 (listed out of order); group 11 is another car's.
    loadTable(exp, "1\t10\t6\t4\t20\t5\t1\t0.5\n"
                   "2\t10\t6\t3\t10\t5\t1\t0.5\n"
                   "3\t11\t6\t3\t99\t5\t1\t0.5\n"
                   "4\t10\t6\t5\t40\t5\t2\t1.25\n");
    struct Case {
        int32_t group;
        int32_t curGrade;
        int32_t expected;
    };
    // Each row costs what it takes to leave its grade: 10 from 3, 20 from 4 and 40 from 5. From 4
    // the sum is 20 + 40 = 60; the current grade's own row is included and lower ones are left
    // out.
    const Case cases[] = {
        {10, 3, 70},  // the lowest grade: every row of the group
        {10, 4, 60},
        {10, 5, 40},
        {10, 6, 0},  // above every row
        {10, 0, 70},
        {12, 3, 0},  // no such group
    };
    for (const Case& c : cases) {
        EXPECT_EQ(exp.findLastExpUntilMaxGrade(c.group, 6, c.curGrade), c.expected) << c.group << " from " << c.curGrade;
        // Every row has 6 as its highest grade, so passing 1 would give 0 if that argument
        // filtered the rows. The sum stays the same.
        EXPECT_EQ(exp.findLastExpUntilMaxGrade(c.group, 1, c.curGrade), c.expected) << "the max grade selects nothing";
    }
    EXPECT_EQ(exp.findRow(10, 5)->upgradeStatsType(), eStat::Acceleration);
    EXPECT_EQ(exp.findRow(10, 5)->upgradeStatsValue().toString(), "1.25");
    EXPECT_EQ(exp.findRow(11, 4), nullptr);
}

TEST_F(CarTablesTest, PartsLevelsAndSlots) {
    PartsUpgradeTable parts;
    const std::string noMaterial = "\t0\t0\t0\t0\t0\t0\t0\t0\t0.5\t1\t100\t0\n";
    // id, item, maxCarGrade, type, needCarGrade, level, slots
    loadTable(parts, "1\t1\t6\t1\t3\t1\t0" + noMaterial +
                     "2\t1\t6\t1\t3\t2\t1" + noMaterial +
                     "3\t1\t6\t1\t4\t3\t1" + noMaterial +
                     "4\t1\t6\t1\t6\t5\t2" + noMaterial +
                     "5\t1\t6\t2\t4\t4\t0" + noMaterial +
                     "6\t1\t5\t1\t3\t9\t3" + noMaterial);
    ASSERT_TRUE(errors().empty()) << errors().front();

    EXPECT_EQ(parts.findRow(eParts::Engine, 6, 3)->id(), 3);
    EXPECT_EQ(parts.findRow(eParts::Engine, 6, 4), nullptr);
    EXPECT_EQ(parts.findMaxPartsLevel(eParts::Engine, 6), 5);
    EXPECT_EQ(parts.findMaxPartsLevel(eParts::Engine, 6, 6), parts.findMaxPartsLevel(eParts::Engine, 6));
    // The third argument matches the needed grade exactly and is no upper limit: grade 3 finds
    // levels 1 and 2, while grade 5 has no row and gives 0 even though lower grades do.
    EXPECT_EQ(parts.findMaxPartsLevel(eParts::Engine, 6, 3), 2);
    EXPECT_EQ(parts.findMaxPartsLevel(eParts::Engine, 6, 5), 0);
    EXPECT_EQ(parts.findMaxPartsLevel(eParts::Nitro, 6), 0);
    // Two rows need grade 4: the engine at level 3 and the other part at level 4. The result is 4,
    // so part types are not kept apart.
    EXPECT_EQ(parts.findEnableUpgradePartsLevel(6, 4), 4) << "any part type";
    EXPECT_EQ(parts.findEnableUpgradePartsLevel(4, 4), 0);
    EXPECT_EQ(parts.findSpecialPartsMaxSlotNum(eParts::Engine, 6), 2);
    EXPECT_EQ(parts.findSpecialPartsMaxSlotNum(eParts::Turbo, 6), 0);
    // Rows 2 and 3 both have one slot, at levels 2 and 3. Three slots exist only in row 6, for
    // another highest grade, so that lookup gives 0.
    EXPECT_EQ(parts.findSpecialPartsUnlockLevel(eParts::Engine, 6, 1), 2) << "the first row in file order";
    EXPECT_EQ(parts.findSpecialPartsUnlockLevel(eParts::Engine, 6, 3), 0);
}

TEST_F(CarTablesTest, TheUpgradeStatIsTheStatsShareAtThatLevel) {
    const std::string tail = "\t0\t0\t0\t0\t0\t0\t0\t0\t";
    loadRegistry({
        {"Parts_UpgradeTable", "1\t1\t6\t3\t3\t2\t0" + tail + "0.25\t1\t100\t0\n"
                               "2\t1\t6\t1\t3\t2\t0" + tail + "0.5\t1\t100\t0\n"},
    });
    ASSERT_TRUE(errors().empty()) << errors().front();
    const auto car = parseRow<CarRow>("7\t3\t6\t0\t0\t0\t0\t0\t0\t0\t1\t1\t1\t1\t10\t20\t30\t40\t0\t0\t0\t0\t0\t1");
    // Tire is the third stat, so its maximum is 30 and 30 × 0.25 = 7.5; the engine gives 10 × 0.5
    // = 5. The default stats, all 1 here, are not added.
    EXPECT_FLOAT_EQ(car.calcUpgradeStat(eParts::Tire, 6, 2), 7.5f);
    EXPECT_FLOAT_EQ(car.calcUpgradeStat(eParts::Engine, 6, 2), 5.0f);
    EXPECT_EQ(car.calcUpgradeStat(eParts::Tire, 6, 3), 0.0f) << "a level the ladder lacks";
    EXPECT_EQ(car.calcUpgradeStat(eParts::Tire, 5, 2), 0.0f);
}

TEST_F(CarTablesTest, CustomFindersByGradeAndType) {
    CustomTable customs;
    // The file order differs from the id order on purpose. Grade 5 is needed by row 5 and later by
    // row 2, so the first line wins and gives Paint. For Body the first line is row 3 with grade
    // 4, not row 1 with grade 3.
    loadTable(customs, "3\t1\t4\twhite\t0\t1\t0\n"
                       "1\t1\t3\twhite\t0\t1\t0\n"
                       "5\t3\t5\twhite\t0\t1\t0\n"
                       "2\t1\t5\twhite\t0\t1\t0\n");
    EXPECT_EQ(customs.findCustomType(5), eCustom::Paint) << "the first row needing the grade";
    EXPECT_EQ(customs.findCustomType(6), eCustom::None);
    EXPECT_EQ(customs.findNeedCarGrade(eCustom::Body), 4);
    EXPECT_EQ(customs.findNeedCarGrade(eCustom::Wheel), 0) << "no row of the type";
    std::vector<int32_t> ids;
    // Unlike the two finders above, findRows returns by ascending id: the file has 3, 1, 2.
    for (const CustomRow* row : customs.findRows(eCustom::Body)) ids.push_back(row->id());
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(CarTablesTest, TheOilCashPriceOfFinishingACharge) {
    struct Case {
        int64_t remain;
        int32_t ads;
        int32_t cash;
        int32_t expected;
        bool logged;
    };
    // The price is remain / ads × cash + 1, cut to a whole number and kept at 0 or more. The
    // division keeps its fraction: 50 / 60 × 5 + 1 is 5.17 and gives 5, where a whole-number
    // division would give 1.
    const Case cases[] = {
        {120, 60, 5, 11, false},  // 120 / 60 × 5 + 1
        {50, 60, 5, 5, false},    // 5.17 truncated
        {0, 60, 5, 1, false},
        {-30, 60, 5, 0, false},   // -1.5 truncates to -1, then kept at 0
        {-600, 60, 5, 0, false},
        {120, 0, 5, 5, true},     // no rate: the whole price
        {120, 0, -3, 0, true},
    };
    for (const Case& c : cases) {
        // Errors carry over from one case to the next, so without this a logged case would make
        // the following ones look logged too.
        clearLogs();
        OilRow row;
        row.m_timeReduceAds = c.ads;
        row.m_timeCompleteCash = c.cash;
        EXPECT_EQ(row.calcTimeReduceCash(c.remain), c.expected) << c.remain << " / " << c.ads << " x " << c.cash;
        EXPECT_EQ(!errors().empty(), c.logged) << c.remain << " / " << c.ads;
    }

    OilTable oils;
    loadTable(oils, "1\t2\t6\t600\t60\t5\n2\t2\t5\t300\t60\t5\n3\t2\t6\t900\t60\t5\n");
    // Rows 1 and 3 share car type and grade, and the first one is returned.
    EXPECT_EQ(oils.findRow(eCar::Classic, eCarGrade::S)->id(), 1);
    EXPECT_EQ(oils.findChargeTime(eCar::Classic, eCarGrade::A), 300);
    // findChargeTime gives 0 for a pair without a row, so a caller can't tell that from a charge
    // time of 0.
    EXPECT_EQ(oils.findChargeTime(eCar::Sports, eCarGrade::A), 0);
}

}  // namespace
