// The shop tables: the rows' columns and lists (days, price types, grade weights, the four
// lobby backgrounds), the finders at their edges, price priority, the grade selector, the
// drawn sale percent and the package's type through the shop and item tables.
#include "data/ShopMultiTable.h"
#include "data/ShopPackageTable.h"
#include "data/ShopRandTypeTable.h"
#include "data/ShopSaleTable.h"
#include "data/ShopSettingTable.h"
#include "data/ShopTable.h"
#include "data/ShopUpgradeTable.h"

#include "engine/core/Random.h"

#include "tests/data/TableRegistryTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Checks shop data at two depths: single rows that parseRow reads straight from one TAB-separated
// line, and whole tables that loadTable fills by writing the given rows under a header line and
// loading them as an asset. Most tests walk an array of cases and print the case's input when a
// check fails. The draws run on a seeded engine::Random and are judged by counts over many draws,
// not by an exact sequence. Only the package type test fills the registry, because the row it
// parses holds a shop id and has to reach the shop row and the item through the shared tables.
class ShopTablesTest : public data_tests::TableRegistryTest {};

// Keeps the order of the list, so comparing the result with expected ids checks the order of a
// finder's rows as well as which rows it gives.
std::vector<int32_t> idsOf(const auto& rows) {
    std::vector<int32_t> ids;
    for (const auto* row : rows) ids.push_back(row->id());
    return ids;
}

// ---- rows ----

TEST_F(ShopTablesTest, TheShopRowReadsItsColumnsInOrder) {
    int32_t read = 0;
    // Neighbouring cells hold different values, so two columns read in swapped order would fail
    // the checks below.
    const auto row = parseRow<ShopRow>("7\t2\t300\t4001\t2,5\t3\t10\t20\t1\t150\t3600\t4\t1\t77", &read);
    EXPECT_TRUE(errors().empty());
    // The index starts at 0 and moves past each cell read: 14 is the id plus the 13 columns after
    // it, so no cell is left over or read twice.
    EXPECT_EQ(read, 14);
    EXPECT_EQ(row.shopCategory(), eShopCategory::CardPack);
    EXPECT_EQ(row.descId(), 300);
    EXPECT_EQ(row.itemId(), 4001);
    EXPECT_EQ(row.counts().min, 2);
    EXPECT_EQ(row.counts().max, 5);
    EXPECT_EQ(row.limitCount(), 3);
    EXPECT_EQ(row.priceUpPercent(), 10);
    EXPECT_EQ(row.uiSalePercent(), 20);
    EXPECT_EQ(row.priceType(), eCurrency::Gold);
    EXPECT_EQ(row.priceValue(), 150);
    EXPECT_EQ(row.coolTime(), 3600);
    EXPECT_EQ(row.userLevel(), 4);
    EXPECT_TRUE(row.isActive());
    EXPECT_EQ(row.iconSpriteId(), 77);

    const auto single = parseRow<ShopRow>("8\t2\t300\t4001\t6\t3\t10\t20\t1\t150\t3600\t4\t0\t77");
    EXPECT_EQ(single.counts().min, 6) << "one count is both ends";
    EXPECT_EQ(single.counts().max, 6);
    EXPECT_FALSE(single.isActive());
}

TEST_F(ShopTablesTest, PackageDaysDropEntriesBelowOne) {
    struct Case {
        const char* days;
        std::vector<eDay> expected;
        bool logged;
    };
    const Case cases[] = {
        {"0,1,7", {eDay::Monday, eDay::Sunday}, false},
        {"0", {}, false},
        {"3", {eDay::Wednesday}, false},
        {"-2,5", {eDay::Friday}, false},
        {"1,x", {}, true},  // a cell that does not read leaves no days
        {"", {}, true},
    };
    for (const Case& c : cases) {
        // Logs pile up over the cases. Without this, the error of "1,x" would still be there for
        // the last case and hide a missing one.
        clearLogs();
        int32_t read = 0;
        const auto row = parseRow<ShopPackageRow>(std::string("4\t11\t5\t") + c.days + "\t1\t0\t30", &read);
        EXPECT_EQ(row.m_days, c.expected) << c.days;
        // Dropping an entry below one is silent, as with "-2,5", while a cell that does not read
        // logs an error.
        EXPECT_EQ(!errors().empty(), c.logged) << c.days;
        // The days cell counts as one cell whatever it holds: id, shop id, next buy id, days,
        // default, race id and remaining minutes make 7.
        EXPECT_EQ(read, 7) << c.days;
        EXPECT_EQ(row.shopId(), 11);
        EXPECT_EQ(row.nextBuyId(), 5);
        EXPECT_TRUE(row.isDefault());
        EXPECT_EQ(row.remainMinute(), 30) << "the columns after the days are in place";
        // None is in no expected list, so isInDay must refuse it even for the cells that contain a
        // 0.
        for (eDay day : {eDay::None, eDay::Monday, eDay::Wednesday, eDay::Friday, eDay::Sunday}) {
            const bool listed = std::find(c.expected.begin(), c.expected.end(), day) != c.expected.end();
            EXPECT_EQ(row.isInDay(day), listed) << c.days << " day " << static_cast<int32_t>(day);
        }
    }
}

TEST_F(ShopTablesTest, TheSettingRowKeepsFourBackgroundsAndRepeatsThem) {
    int32_t read = 0;
    const auto row = parseRow<ShopSettingRow>("1\t1.15\t3\t7200\t50\t901\t0\t903\t904", &read);
    EXPECT_EQ(read, 9);
    // 1.15 has no exact binary form, so the check allows for float rounding.
    EXPECT_FLOAT_EQ(row.shopPriceUp(), 1.15f);
    EXPECT_EQ(row.shopRefreshCount(), 3);
    EXPECT_EQ(row.shopRefreshCoolTime(), 7200);
    EXPECT_EQ(row.shopRefreshCashPrice(), 50);
    EXPECT_EQ(row.m_lobbyShopFreeBgIds, (std::vector<int32_t>{901, 0, 903, 904})) << "a 0 stays in the list";
    // Past the end the index wraps by the list's size of four: 4 % 4 = 0 gives 901, 5 % 4 = 1
    // gives the listed 0, and 11 % 4 = 3 gives 904.
    const std::pair<int32_t, int32_t> cases[] = {{0, 901}, {1, 0}, {3, 904}, {4, 901}, {5, 0}, {11, 904}};
    for (const auto& [index, expected] : cases) EXPECT_EQ(row.getLobbyShopFreeBgId(index), expected) << index;
    // Has to come before the negative index, which does log. A listed 0 and the 0 of a bad index
    // are the same value, so only the log tells them apart.
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(row.getLobbyShopFreeBgId(-1), 0) << "a negative index reads nothing";
    EXPECT_FALSE(errors().empty());
}

// ---- rand types: price priority and the grade selector ----

TEST_F(ShopTablesTest, PricePriorityFollowsTheListOrder) {
    const auto row = parseRow<ShopRandTypeRow>("1\t4\t3\t2,1\t0\t0\t0\t0\t0\t0");
    EXPECT_EQ(row.shopCategory(), eShopCategory::Parts);
    EXPECT_EQ(row.sellItemCount(), 3);
    struct Case {
        eCurrency first;
        eCurrency second;
        bool expected;
    };
    // The cell "2,1" puts Cash before Gold, so rank is the position in the list and not the size
    // of the number. Equal types give false, which makes this a strict order, as a sort predicate
    // has to be.
    const Case cases[] = {
        {eCurrency::Cash, eCurrency::Gold, true},
        {eCurrency::Gold, eCurrency::Cash, false},
        {eCurrency::Cash, eCurrency::Cash, false},
        {eCurrency::Gold, eCurrency::Token, true},  // a type not allowed comes after all allowed
        {eCurrency::Token, eCurrency::Gold, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(row.isHighPriority(c.first, c.second), c.expected)
            << static_cast<int32_t>(c.first) << " over " << static_cast<int32_t>(c.second);
    }
    EXPECT_TRUE(row.isValidPriceType(eCurrency::Cash));
    EXPECT_TRUE(row.isValidPriceType(eCurrency::Gold));
    EXPECT_FALSE(row.isValidPriceType(eCurrency::Ads));

    // The 2 would read by itself, but one bad entry voids the whole cell, so Cash is not allowed
    // either.
    const auto unread = parseRow<ShopRandTypeRow>("2\t4\t3\t2,cash\t0\t0\t0\t0\t0\t0");
    EXPECT_TRUE(unread.m_sellPriceTypes.empty()) << "a cell that does not read allows no type";
    EXPECT_FALSE(unread.isValidPriceType(eCurrency::Cash));
}

TEST_F(ShopTablesTest, TheGradeSelectorHoldsTheGradesWithWeightAboveZero) {
    using Data = KorvaneHelper::ProbabilityHelper::Selector::Data;
    struct Case {
        const char* weights;
        std::vector<std::pair<int32_t, float>> expected;
    };
    // A grade's id is the position of its weight, counted from 1: in "0 50 50 0 0 0" the second
    // and third weights give grades 2 and 3. Negative weights are left out like zeros, and a row
    // without positive weights gives an empty selector.
    const Case cases[] = {
        {"0\t50\t50\t0\t0\t0", {{2, 50.0f}, {3, 50.0f}}},
        {"1\t2\t3\t4\t5\t6", {{1, 1.0f}, {2, 2.0f}, {3, 3.0f}, {4, 4.0f}, {5, 5.0f}, {6, 6.0f}}},
        {"0\t-5\t0\t0\t0\t0.5", {{6, 0.5f}}},
        {"0\t0\t0\t0\t0\t0", {}},
    };
    for (const Case& c : cases) {
        int32_t read = 0;
        const auto row = parseRow<ShopRandTypeRow>(std::string("1\t2\t3\t1\t") + c.weights, &read);
        EXPECT_EQ(read, 10);
        // The row keeps all six weights, zeros and negatives included; they are filtered only when
        // the selector is built.
        EXPECT_EQ(row.m_gradeProbabilities.size(), 6u);
        std::vector<std::pair<int32_t, float>> got;
        const auto selector = row.getGradeSelector();
        for (const Data& d : selector.getDataEnumerator()) got.emplace_back(d.id, d.probability);
        EXPECT_EQ(got, c.expected) << c.weights;
    }
    engine::Random::seed(5);
    auto selector = parseRow<ShopRandTypeRow>("1\t2\t3\t1\t0\t50\t50\t0\t0\t0").getGradeSelector();
    std::map<int32_t, int32_t> drawn;
    for (int32_t k = 0; k < 200; ++k) ++drawn[selector.selectId()];
    // Checked before drawn[2] and drawn[3] are read, because operator[] of a map adds a missing
    // key and would bring the size to 2 by itself.
    EXPECT_EQ(drawn.size(), 2u);
    EXPECT_GT(drawn[2], 0);
    EXPECT_GT(drawn[3], 0);
}

// ---- finders ----

TEST_F(ShopTablesTest, FindRowsKeepsActiveRowsOfTheCategoryUpToThePlayersLevel) {
    ShopTable table;
    // id, category, desc, item, counts, limit, up, ui sale, price type, price, cool, level, active, icon
    loadTable(table,
              "1\t4\t0\t100\t1\t0\t0\t0\t1\t10\t0\t1\t1\t0\n"
              "2\t4\t0\t101\t1\t0\t0\t0\t1\t10\t0\t5\t1\t0\n"   // level equal to the player's
              "3\t4\t0\t102\t1\t0\t0\t0\t1\t10\t0\t6\t1\t0\n"   // level above
              "4\t4\t0\t103\t1\t0\t0\t0\t1\t10\t0\t1\t0\t0\n"   // inactive
              "5\t5\t0\t100\t1\t0\t0\t0\t2\t10\t0\t1\t1\t0\n"   // another category, same item
              "6\t4\t0\t100\t1\t0\t0\t0\t2\t10\t0\t1\t1\t0\n");
    struct Case {
        eShopCategory category;
        int32_t level;
        std::vector<int32_t> expected;
    };
    // The level bound is inclusive: level 5 takes row 2, which asks for 5, and leaves out row 3,
    // which asks for 6. Level 0 finds nothing, as the lowest level in these rows is 1. Row 4 stays
    // out even at level 99 because it is inactive.
    const Case cases[] = {
        {eShopCategory::Parts, 5, {1, 2, 6}},
        {eShopCategory::Parts, 4, {1, 6}},
        {eShopCategory::Parts, 99, {1, 2, 3, 6}},
        {eShopCategory::Parts, 0, {}},
        {eShopCategory::Car, 1, {5}},
        {eShopCategory::Package, 99, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(idsOf(table.findRows(c.category, c.level)), c.expected)
            << static_cast<int32_t>(c.category) << " level " << c.level;
    }
    // Stops the test on a miss, since the next line dereferences the result. Item 100 is sold by
    // rows 1, 5 and 6, so the category is needed to tell them apart.
    ASSERT_NE(table.findRowByItemId(eShopCategory::Parts, 100), nullptr);
    EXPECT_EQ(table.findRowByItemId(eShopCategory::Parts, 100)->id(), 1) << "the first in the file";
    EXPECT_EQ(table.findRowByItemId(eShopCategory::Car, 100)->id(), 5);
    EXPECT_EQ(table.findRowByItemId(eShopCategory::Parts, 103)->id(), 4) << "inactive rows are found by item";
    EXPECT_EQ(table.findRowByItemId(eShopCategory::Car, 101), nullptr);
}

TEST_F(ShopTablesTest, PackageFindersTakeTheFirstRowInFileOrder) {
    ShopPackageTable table;
    // id, shop id, next buy id, days, default, race id, remain minutes
    loadTable(table,
              "9\t101\t0\t1,2\t1\t0\t0\n"
              "3\t102\t9\t1\t1\t0\t0\n"    // a second default row of Monday, later in the file
              "5\t103\t0\t7\t0\t40\t60\n"  // Sunday but not default
              "6\t104\t0\t0\t1\t40\t0\n"   // default without days
              "7\t105\t0\t3,7\t1\t41\t0\n");
    struct Case {
        eDay day;
        int32_t expected;  // 0 for none
    };
    // Monday is listed by rows 9 and 3, and 9 wins because it comes first in the file, though its
    // id is higher. Sunday passes over row 5, which is not a default, and ends at 7. Row 6 has no
    // days left after its 0 is dropped, so it matches no day, None included.
    const Case cases[] = {
        {eDay::Monday, 9}, {eDay::Tuesday, 9}, {eDay::Wednesday, 7}, {eDay::Sunday, 7},
        {eDay::Thursday, 0}, {eDay::None, 0},
    };
    for (const Case& c : cases) {
        const ShopPackageRow* row = table.findDefaultRow(c.day);
        // A miss is shown as 0, which no row here has as its id.
        EXPECT_EQ(row ? row->id() : 0, c.expected) << static_cast<int32_t>(c.day);
    }
    EXPECT_EQ(table.findRowByShopId(103)->id(), 5);
    EXPECT_EQ(table.findRowByShopId(999), nullptr);
    // Rows 5 and 6 share race id 40; the earlier one is taken, although only row 6 is a default
    // row.
    EXPECT_EQ(table.findRowByRaceId(40)->id(), 5);
    EXPECT_EQ(table.findRowByRaceId(41)->id(), 7);
    EXPECT_EQ(table.findRowByRaceId(42), nullptr);
    // Rows 9 and 3 are the ones with race id 0, and they come in file order, not sorted by id.
    EXPECT_EQ(idsOf(table.findRowsAtEmptyRaceId()), (std::vector<int32_t>{9, 3}));
}

TEST_F(ShopTablesTest, UpgradeAndLeagueShopFindersTakeTheFirstRow) {
    ShopUpgradeTable upgrade;
    // Rows 4 and 2 both have item 700, with the higher id first, so a search in id order would
    // give row 2 and fail.
    loadTable(upgrade, "4\t700\t5\t1\t100\t8\n2\t700\t9\t2\t10\t8\n3\t701\t1\t1\t50\t0\n");
    ASSERT_NE(upgrade.findRowByItemId(700), nullptr);
    EXPECT_EQ(upgrade.findRowByItemId(700)->id(), 4);
    EXPECT_EQ(upgrade.findRowByItemId(700)->count(), 5);
    EXPECT_EQ(upgrade.findRowByItemId(701)->priceType(), eCurrency::Gold);
    EXPECT_EQ(upgrade.findRowByItemId(702), nullptr);

    ShopMultiTable multi;
    // Both rows sell item 800: findRow(6) reaches the second by its id, while findRowByItemId(800)
    // stops at the first.
    loadTable(multi, "5\t800\t2\t8\t300\t61\n6\t800\t1\t8\t150\t62\n");
    ASSERT_NE(multi.findRow(6), nullptr);
    EXPECT_EQ(multi.findRow(6)->itemPriceValue(), 150);
    EXPECT_EQ(multi.findRow(6)->itemSpriteId(), 62);
    EXPECT_EQ(multi.findRow(7), nullptr);
    EXPECT_TRUE(errors().empty()) << "a miss of findRow is not logged";
    EXPECT_EQ(multi.findRowByItemId(800)->id(), 5);
    EXPECT_EQ(multi.findRowByItemId(800)->itemPriceType(), eCurrency::LeaguePoint);
    EXPECT_EQ(multi.findRowByItemId(801), nullptr);
}

// ---- the sale draw ----

TEST_F(ShopTablesTest, TheSalePercentIsDrawnAmongTheCategorysRowsByWeight) {
    ShopSaleTable table;
    // id, category, sale percent, weight
    loadTable(table,
              "1\t4\t10\t1\n"
              "2\t4\t30\t3\n"
              "3\t4\t50\t0\n"   // never drawn
              "4\t5\t20\t1\n"
              "5\t2\t40\t0\n"   // a category whose rows weigh nothing
              "6\t2\t60\t0\n"
              "7\t2\t80\t0\n");
    engine::Random::seed(3);
    std::map<int32_t, int32_t> drawn;
    // With weights 1 and 3, about 100 of the 400 draws should give 10 and about 300 should give
    // 30.
    for (int32_t k = 0; k < 400; ++k) ++drawn[table.getSalePercent(eShopCategory::Parts)];
    EXPECT_EQ(drawn.size(), 2u);
    EXPECT_GT(drawn[30], drawn[10]) << "three times the weight";
    EXPECT_GT(drawn[10], 0);
    // Uses count() because operator[] would add the key it looks for.
    EXPECT_EQ(drawn.count(50), 0u);
    EXPECT_EQ(table.getSalePercent(eShopCategory::Car), 20);
    EXPECT_EQ(table.getSalePercent(eShopCategory::Package), 0) << "no sale rows";

    // Without any weight every row of the category is as likely: not always the first.
    std::map<int32_t, int32_t> unweighted;
    // A zero weight shuts a row out only while another row of its category has weight. Here all
    // three weigh 0, so each should come up about 9000 / 3 = 3000 times; the standard deviation is
    // about 45, which leaves the margin of 250 wide.
    for (int32_t k = 0; k < 9000; ++k) ++unweighted[table.getSalePercent(eShopCategory::CardPack)];
    EXPECT_EQ(unweighted.size(), 3u);
    for (const int32_t percent : {40, 60, 80}) EXPECT_NEAR(unweighted[percent], 3000, 250) << percent;
}

// ---- the package's type ----

TEST_F(ShopTablesTest, ThePackageTypeIsTheSubTypeOfTheItemItsShopRowSells) {
    // Only these two tables are replaced; the others come from the repository's sources. Shop rows
    // 11 to 13 sell items 501 to 503, whose sub types 1, 2 and 3 stand for Time, Always and Day.
    // Row 14 sells item 599, which the item table lacks.
    loadRegistry({
        // id, name, main type, sub type, stack, grade, sprite, big sprite, unlock level
        {"ItemTable", "501\t0\t8\t1\t0\t0\t0\t0\t0\n502\t0\t8\t2\t0\t0\t0\t0\t0\n503\t0\t8\t3\t0\t0\t0\t0\t0\n"},
        {"ShopTable", "11\t1\t0\t501\t1\t0\t0\t0\t2\t10\t0\t1\t1\t0\n"
                      "12\t1\t0\t502\t1\t0\t0\t0\t2\t10\t0\t1\t1\t0\n"
                      "13\t1\t0\t503\t1\t0\t0\t0\t2\t10\t0\t1\t1\t0\n"
                      "14\t1\t0\t599\t1\t0\t0\t0\t2\t10\t0\t1\t1\t0\n"},
    });
    struct Case {
        int32_t shopId;
        eNormalPackage expected;
    };
    const Case cases[] = {
        {11, eNormalPackage::Time},
        {12, eNormalPackage::Always},
        {13, eNormalPackage::Day},
        {14, eNormalPackage::None},  // the item is missing
        {15, eNormalPackage::None},  // the shop row is missing
    };
    for (const Case& c : cases) {
        // The row is parsed on its own and is not in the registry's package table, so its shop id
        // alone leads to the type.
        const auto row = parseRow<ShopPackageRow>("1\t" + std::to_string(c.shopId) + "\t0\t1\t1\t0\t0");
        EXPECT_EQ(row.getPackageType(), c.expected) << c.shopId;
        // For None all three comparisons expect false: a package whose shop row or item is missing
        // has none of the three types.
        EXPECT_EQ(row.isTime(), c.expected == eNormalPackage::Time) << c.shopId;
        EXPECT_EQ(row.isAlways(), c.expected == eNormalPackage::Always) << c.shopId;
        EXPECT_EQ(row.isDay(), c.expected == eNormalPackage::Day) << c.shopId;
    }
}

}  // namespace
