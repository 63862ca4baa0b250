// The item tables and the card-pack draw: the item finders, pack captions, tokens, entry
// finders, grade percentages and counts, and the draw with a seeded generator (level gating,
// weights, counts, the guarantee, the re-draw of a card the weights cannot choose, the empty
// cases).
#include "data/ItemBundlePackageTable.h"
#include "data/ItemCarTokenTable.h"
#include "data/ItemCardPackTable.h"
#include "data/ItemRandTable.h"
#include "data/ItemRandTypeTable.h"
#include "data/ItemTable.h"
#include "data/ItemTypeGradeRandTable.h"

#include "engine/core/Random.h"

#include "tests/data/TableRegistryTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <map>
#include <string>
#include <vector>

using KorvaneHelper::IdCount;
using KorvaneHelper::iMinMax;

namespace {

// id, name, main type, sub type, stack, grade, sprite, big sprite, unlock level
const char* const kItems =
    "2001\t1\t2\t1\t1\t3\t11\t0\t1\n"
    "2002\t1\t2\t2\t1\t3\t12\t0\t1\n"
    "2003\t1\t2\t3\t1\t4\t13\t0\t1\n"
    "2004\t1\t2\t4\t1\t5\t14\t0\t10\n"
    "2005\t1\t2\t5\t1\t6\t15\t0\t1\n"
    "3001\t1\t5\t1\t1\t1\t16\t61\t1\n"
    "10001\t1\t10\t1\t0\t3\t17\t0\t1\n";

// id, group, item, min count, max count, shown, active
const char* const kEntries =
    // group 1: two grade-3 cards, a grade-4 card, a grade-5 card from level 10, an inactive
    // grade-6 card
    "1\t1\t2001\t1\t3\t1\t1\n"
    "2\t1\t2002\t1\t3\t1\t1\n"
    "3\t1\t2003\t1\t3\t1\t1\n"
    "4\t1\t2004\t1\t1\t1\t1\n"
    "5\t1\t2005\t0\t50\t1\t0\n"
    // group 2: only the level-10 card
    "6\t2\t2004\t1\t1\t1\t1\n"
    // group 3: cards without grade percentages
    "7\t3\t2001\t1\t1\t1\t1\n"
    "8\t3\t2002\t1\t1\t1\t1\n"
    // group 4: a random item
    "9\t4\t10001\t1\t100\t1\t1\n"
    // group 5: a grade with no count row
    "10\t5\t2005\t1\t1\t1\t1\n"
    // group 6: a material, a missing item and a card
    "11\t6\t3001\t1\t1\t1\t1\n"
    "12\t6\t9999\t1\t1\t1\t1\n"
    "13\t6\t2001\t1\t1\t1\t1\n";

// id, group, main type, grades 1 to 6
const char* const kPercentages =
    "1\t1\t2\t0\t0\t60\t30\t10\t0\n"
    "2\t2\t2\t0\t0\t0\t0\t100\t0\n"
    "3\t4\t10\t0\t0\t100\t0\t0\t0\n"
    "4\t5\t2\t0\t0\t0\t0\t0\t100\n"
    "5\t6\t2\t0\t0\t10\t0\t0\t0\n"
    "6\t6\t5\t10\t0\t0\t0\t0\t0\n";

// id, reward type, item type, grade, count, weight
const char* const kCounts =
    "1\t1\t2\t3\t1\t50\n"
    "2\t1\t2\t3\t2\t30\n"
    "3\t1\t2\t3\t3\t20\n"
    "4\t1\t2\t3\t5\t100\n"
    "5\t1\t2\t4\t1\t1\n"
    "6\t1\t2\t5\t1\t1\n"
    "7\t2\t10\t3\t7\t1\n"
    "8\t1\t10\t3\t99\t1\n"
    "9\t1\t5\t1\t4\t1\n";

// The same text fills all 17 language columns, so the results do not depend on which language is
// set.
std::string stringRow(int32_t id, const std::string& code, const std::string& text) {
    std::string line = std::to_string(id) + "\t" + code;
    for (int language = 0; language < 17; ++language) line += "\t" + text;
    return line + "\n";
}

class ItemTablesTest : public data_tests::TableRegistryTest {
protected:
    // Loads one small registry for all the tests here. The row texts are passed without header
    // lines, and the expected numbers in the tests are worked out from these rows, so a changed
    // row can move several results.
    void SetUp() override {
        TableRegistryTest::SetUp();
        loadRegistry({
            {"ItemTable", kItems},
            {"Item_RandTable", kEntries},
            {"Item_Rand_TypeTable", kPercentages},
            {"Item_Type_Grade_RandTable", kCounts},
            {"StringTable", stringRow(1, "common_grade_common", "Common") + stringRow(2, "common_grade_uncommon", "Uncommon") +
                                stringRow(3, "common_grade_rare", "Rare") + stringRow(4, "common_grade_epic", "Epic") +
                                stringRow(5, "common_grade_legend", "Legend") +
                                stringRow(6, "common_confirmation", "{0} or better") +
                                stringRow(7, "common_car_confirmation", "A {0} car or better")},
            {"Item_CardpackTable", "90001\t4\t0\t1\t5\n90002\t6\t0\t1\t3\n90003\t1\t0\t1\t-1\n90004\t4\t0\t1\t0\n"},
            {"Item_Car_TokenTable", "1\t5\t3\n2\t6\t8\n3\t5\t100\n"},
            {"Item_BundlePackageTable", "1\t7\t2001\t1\n2\t8\t3001\t5\n3\t7\t3001\t2\n"},
        });
        // The tests compare exact error lists, so loading must not have left any error behind.
        EXPECT_TRUE(errors().empty()) << errors().front();
        rand = registry().getTable<ItemRandTable>(eTable::ItemRand);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use `rand`
        // without checking it.
        ASSERT_NE(rand, nullptr);
    }

    // The item ids drawn, counted over `draws` draws of `cards` cards.
    std::map<int32_t, int32_t> itemTally(int32_t userLevel, int32_t group, int32_t draws, int32_t cards = 1) const {
        std::map<int32_t, int32_t> tally;
        for (int32_t d = 0; d < draws; ++d) {
            for (const IdCount& card : rand->draw(userLevel, group, cards, -1)) ++tally[card.id];
        }
        return tally;
    }

    // Points at the registry's table, set in SetUp and not freed by the fixture.
    const ItemRandTable* rand = nullptr;
};

// Returns the entries' own row ids, not their item ids, and keeps the order, so comparisons check
// the order as well.
std::vector<int32_t> idsOf(const std::vector<const ItemRandRow*>& rows) {
    std::vector<int32_t> ids;
    for (const ItemRandRow* row : rows) ids.push_back(row->id());
    return ids;
}

// ---- the catalogue and the small tables ----

TEST_F(ItemTablesTest, ItemFindersAndTheBigSprite) {
    const ItemTable* items = registry().getTable<ItemTable>(eTable::Item);
    // Item 2001 has 0 in the big sprite column and falls back to its sprite 11; item 3001 has 61
    // and keeps it.
    EXPECT_EQ(items->getRow(2001)->bigSpriteId(), 11) << "no big sprite: the icon";
    EXPECT_EQ(items->getRow(3001)->bigSpriteId(), 61);
    EXPECT_EQ(items->getRow(2003)->getType(), (ItemType(eItem::CarCard, 3)));
    EXPECT_EQ(items->findRow(ItemType(eItem::CarCard, 4))->id(), 2004);
    // The second argument is a grade that must match as well: 2004 has sub type 4 and grade 5, so
    // grade 3 below finds nothing.
    EXPECT_EQ(items->findRow(ItemType(eItem::CarCard, 4), 5)->id(), 2004);
    EXPECT_EQ(items->findRow(ItemType(eItem::CarCard, 4), 3), nullptr);
    // With a bare main type the number is the grade, not the sub type. Grade 4 gives 2003, whereas
    // sub type 4 would have given 2004.
    EXPECT_EQ(items->findRow(eItem::CarCard, 4)->id(), 2003) << "any sub type";
    EXPECT_EQ(items->findRow(eItem::Parts, 4), nullptr);
    std::vector<int32_t> unlocked;
    for (const ItemRow* row : items->findItemIdsByUserLevel(eItem::CarCard, 10)) unlocked.push_back(row->id());
    // The level must be equal, not merely reached: the cards unlocked at level 1 are not returned
    // for level 10.
    EXPECT_EQ(unlocked, std::vector<int32_t>{2004});
    EXPECT_TRUE(items->findItemIdsByUserLevel(eItem::CarCard, 11).empty()) << "exactly the level";
}

TEST_F(ItemTablesTest, PackCaptionsTokensAndBundles) {
    const ItemCardPackTable* packs = registry().getTable<ItemCardPackTable>(eTable::ItemCardPack);
    struct Case {
        int32_t pack;
        std::optional<std::string> expected;
    };
    // The pack's second cell chooses the caption and the last one the grade. Pack 90001 has 4 and
    // 5, so "Epic" goes into the car caption; pack 90002 has 6 and 3, so "Rare" goes into the
    // plain one. A grade of -1 gives no caption at all, while 0 still gives one with an empty
    // name, hence the two spaces.
    const Case cases[] = {
        {90001, "A Epic car or better"},  // Premium_8, car grade A
        {90002, "Rare or better"},        // Material_8, parts grade B
        {90003, std::nullopt},            // no guarantee
        {90004, "A  car or better"},      // grade 0 has no name
    };
    for (const Case& c : cases) EXPECT_EQ(packs->getRow(c.pack)->getGradeName(), c.expected) << c.pack;
    EXPECT_EQ(packs->getRowByCardPack(eCardPack::Material_8)->id(), 90002);
    EXPECT_EQ(packs->getRowByCardPack(eCardPack::Ads), nullptr);

    const ItemCarTokenTable* tokens = registry().getTable<ItemCarTokenTable>(eTable::ItemCarToken);
    // Row 1 gives 3 tokens for grade 5, so 4 cards make 12. Row 3 has the same grade with 100 and
    // would have made 400.
    EXPECT_EQ(tokens->calcTokenCount(eCarGrade::A, 4), 12) << "the first row of the grade";
    EXPECT_EQ(tokens->calcTokenCount(eCarGrade::S, 0), 0);
    // No token row has this grade, so the result is 0; the error check at the end shows that it is
    // not logged.
    EXPECT_EQ(tokens->calcTokenCount(eCarGrade::C, 4), 0);

    const ItemBundlePackageTable* bundles = registry().getTable<ItemBundlePackageTable>(eTable::ItemBundlePackage);
    std::vector<int32_t> lines;
    for (const ItemBundlePackageRow* row : bundles->getRowsByBundleId(7)) lines.push_back(row->id());
    // The rows come in table order, and row 2 between them belongs to bundle 8.
    EXPECT_EQ(lines, (std::vector<int32_t>{1, 3}));
    EXPECT_TRUE(bundles->getRowsByBundleId(9).empty());
    EXPECT_TRUE(errors().empty());
}

TEST_F(ItemTablesTest, EntryFindersCountSpansAndGradePercentages) {
    // Only the active flag filters here. Entry 4 is listed although its item needs level 10,
    // because the user level comes into play in the draw.
    EXPECT_EQ(idsOf(rand->findByGroup(1)), (std::vector<int32_t>{1, 2, 3, 4})) << "the inactive entry left out";
    // The span runs from the smallest minimum to the largest maximum of the group's active
    // entries. Entry 5 would have widened it to 0 to 50.
    const iMinMax span = rand->findCounts(1);
    EXPECT_EQ(span.min, 1);
    EXPECT_EQ(span.max, 3) << "the inactive entry's 50 left out";
    const iMinMax none = rand->findCounts(99);
    // With no entry the starting values remain, so the minimum is above the maximum. A caller can
    // tell an empty span by that.
    EXPECT_EQ(none.min, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(none.max, 0);
    EXPECT_EQ(rand->getRow(4)->itemCountMin(), 1);

    // Each entry's item is looked up to learn its type: 3001 is a material and is left out, 9999
    // does not exist and is left out with an error, and entry 13 remains.
    EXPECT_EQ(idsOf(rand->findCarCards(6)), std::vector<int32_t>{13});
    EXPECT_FALSE(errors().empty()) << "the missing item is reported by the item table";
    clearLogs();

    const ItemRandTypeTable* percentages = registry().getTable<ItemRandTypeTable>(eTable::ItemRandType);
    // Group 1 has 60, 30 and 10 for the grades 3, 4 and 5, so grade 4 reads 30.
    EXPECT_EQ(percentages->findProbability(eItem::CarCard, 1, 4).toString(), "30");
    EXPECT_EQ(percentages->findProbability(eItem::Material, 1, 4).toString(), "0") << "no row";
    const ItemRandTypeRow* row = percentages->findRow(eItem::CarCard, 1);
    EXPECT_EQ(row->gradePercentages().size(), 6u);
    // Grades run from 1 to 6; 0 and 7 are the values just outside. Both give 0 and log an error
    // instead of reading past the six percentages.
    for (int32_t grade : {0, 7}) {
        clearLogs();
        EXPECT_EQ(row->getGradePercentage(grade).toString(), "0");
        EXPECT_EQ(errors(), std::vector<std::string>{"Invalid grade " + std::to_string(grade)});
    }
}

TEST_F(ItemTablesTest, CountsComeOnlyFromRowsUpToTheRangesTopInTheirWeights) {
    const ItemTypeGradeRandTable* counts = registry().getTable<ItemTypeGradeRandTable>(eTable::ItemTypeGradeRand);
    // A fixed seed makes the sample repeat from run to run. With 20000 samples the spread of a
    // share is at most about 0.0035, so 0.02 leaves ample room.
    engine::Random::seed(21);
    std::map<int32_t, int32_t> tally;
    const int32_t n = 20000;
    for (int32_t d = 0; d < n; ++d) ++tally[counts->getCount(eItem::CarCard, 3, iMinMax(2, 3))];
    // The count 5 has weight 100. If it took part, the total would be 200 and the count 1 would
    // come up a quarter of the time, not half.
    EXPECT_EQ(tally.count(5), 0u) << "a count above the range's top";
    EXPECT_NEAR(tally[1] / double(n), 0.5, 0.02) << "the range's bottom takes no part";
    EXPECT_NEAR(tally[2] / double(n), 0.3, 0.02);
    EXPECT_NEAR(tally[3] / double(n), 0.2, 0.02);

    // Two rows match a random item of grade 3, with counts 7 and 99, and both lie in the range.
    // Only the one with reward type 2 is used.
    EXPECT_EQ(counts->getCount(eItem::Random, 3, iMinMax(1, 100)), 7) << "random items count among Random rows";
    // A top of 0 shuts out every count row, so the result is 0 and the error names the type and
    // the grade.
    EXPECT_EQ(counts->getCount(eItem::CarCard, 3, iMinMax(1, 0)), 0);
    EXPECT_EQ(errors(), std::vector<std::string>{"Failed find ItemTypeGradeRand Count CarCard, 3"});
}

// ---- the draw ----

TEST_F(ItemTablesTest, EntriesAreWeighedByTheirGradesPercentageAndGatedByLevel) {
    engine::Random::seed(7);
    const int32_t n = 20000;
    // Drawing n / 8 times 8 cards gives n cards in all, so dividing by n yields the share per
    // card.
    std::map<int32_t, int32_t> level9 = itemTally(9, 1, n / 8, 8);
    EXPECT_EQ(level9.count(2004), 0u) << "needs level 10";
    EXPECT_EQ(level9.count(2005), 0u) << "inactive";
    // Each entry carries its grade's full percentage; it is not split between entries of one
    // grade. At level 9 the weights are 60, 60 and 30, so 60 / 150 is 0.4 and 30 / 150 is 0.2.
    EXPECT_NEAR(level9[2001] / double(n), 0.4, 0.02);
    EXPECT_NEAR(level9[2002] / double(n), 0.4, 0.02);
    EXPECT_NEAR(level9[2003] / double(n), 0.2, 0.02);

    std::map<int32_t, int32_t> level10 = itemTally(10, 1, n);
    // At level 10 the grade-5 card joins with weight 10, which raises the total from 150 to 160.
    EXPECT_NEAR(level10[2004] / double(n), 10.0 / 160.0, 0.01);
    EXPECT_NEAR(level10[2001] / double(n), 60.0 / 160.0, 0.02);
    EXPECT_TRUE(errors().empty());
}

TEST_F(ItemTablesTest, DrawnCountsFollowTheCountRows) {
    engine::Random::seed(8);
    std::map<int32_t, int32_t> counts;
    int32_t total = 0;
    for (int32_t d = 0; d < 2000; ++d) {
        for (const IdCount& card : rand->draw(9, 1, 8, -1)) {
            // Item 2003 has grade 4, whose single count row gives 1. It is checked and skipped so
            // that the tally holds grade-3 cards only.
            if (card.id == 2003) {
                EXPECT_EQ(card.count, 1);
                continue;
            }
            ++counts[card.count];
            // About 0.8 of the 16000 cards are of grade 3, so the shares below rest on roughly
            // 12800 samples.
            ++total;
        }
    }
    // The group's largest maximum is 3, which keeps the row with count 5 out of the draw.
    EXPECT_EQ(counts.count(5), 0u);
    EXPECT_NEAR(counts[1] / double(total), 0.5, 0.02);
    EXPECT_NEAR(counts[2] / double(total), 0.3, 0.02);
    EXPECT_NEAR(counts[3] / double(total), 0.2, 0.02);
}

TEST_F(ItemTablesTest, TheGuaranteeReplacesExactlyOneCardOnlyWhenNoCardReachesIt) {
    std::vector<int32_t> positions(10, 0);
    int32_t replaced = 0;
    int32_t unchanged = 0;
    for (uint64_t seed = 1; seed <= 400; ++seed) {
        // Seeding twice with the same number gives both draws the same random sequence, so a
        // difference can come only from the guarantee. This holds as long as the guarantee uses
        // random numbers only after the ten cards are drawn.
        engine::Random::seed(seed);
        const std::vector<IdCount> plain = rand->draw(10, 1, 10, -1);
        engine::Random::seed(seed);
        const std::vector<IdCount> guaranteed = rand->draw(10, 1, 10, 5);
        ASSERT_EQ(plain.size(), 10u);
        ASSERT_EQ(guaranteed.size(), 10u);
        // Item 2004 is the only entry that can reach grade 5 here, since the grade-6 entry is
        // inactive; looking for its id is therefore enough.
        const bool reached = std::any_of(plain.begin(), plain.end(), [](const IdCount& c) { return c.id == 2004; });
        std::vector<size_t> differ;
        for (size_t p = 0; p < 10; ++p) {
            if (!(plain[p] == guaranteed[p])) differ.push_back(p);
        }
        if (reached) {
            EXPECT_TRUE(differ.empty()) << "seed " << seed << ": a card already has the grade";
            ++unchanged;
        } else {
            // Fatal, because differ[0] is read next.
            ASSERT_EQ(differ.size(), 1u) << "seed " << seed;
            // The replacement is a whole new card with its own count, which is 1 for grade 5, not
            // the old card's count under another id.
            EXPECT_EQ(guaranteed[differ[0]], (IdCount(2004, 1))) << "seed " << seed;
            ++positions[differ[0]];
            ++replaced;
        }
    }
    EXPECT_GT(unchanged, 0);
    // Ten cards miss grade 5 with a chance of (150 / 160)^10, about 0.52, so about 210 of the 400
    // seeds need a replacement. A change in how the draw uses random numbers can move this figure.
    EXPECT_GT(replaced, 200);
    for (size_t p = 0; p < 10; ++p) EXPECT_GT(positions[p], 0) << "position " << p << " never replaced";

    // A higher card than the guarantee also leaves the draw as it is, and a grade no eligible
    // entry has (grade 6 is inactive) changes nothing.
    for (int32_t guarantee : {3, 4, 6}) {
        engine::Random::seed(99);
        const std::vector<IdCount> plain = rand->draw(10, 1, 10, -1);
        engine::Random::seed(99);
        EXPECT_EQ(rand->draw(10, 1, 10, guarantee), plain) << "guarantee " << guarantee;
    }
    // Below level 10 the grade-5 card is not eligible: nothing to replace with.
    engine::Random::seed(5);
    const std::vector<IdCount> plain = rand->draw(9, 1, 10, -1);
    engine::Random::seed(5);
    EXPECT_EQ(rand->draw(9, 1, 10, 5), plain);
}

TEST_F(ItemTablesTest, ARandomItemCountsAmongTheRandomRows) {
    engine::Random::seed(3);
    // The count rows 7 and 99 have equal weight. If both took part, twenty draws in a row giving 7
    // would have a chance of about one in a million.
    for (int32_t d = 0; d < 20; ++d) EXPECT_EQ(rand->draw(1, 4, 1, -1), std::vector<IdCount>{IdCount(10001, 7)});
    EXPECT_TRUE(errors().empty());
}

TEST_F(ItemTablesTest, ACardTheWeightsCannotChooseIsDrawnAgainFromTheEligibleEntries) {
    engine::Random::seed(4);
    // Group 3 has no percentage row, so its entries have no weight to be chosen by. The draw then
    // picks evenly among the eligible ones, which gives each of the two cards one half.
    std::map<int32_t, int32_t> tally = itemTally(1, 3, 2000);
    EXPECT_EQ(tally.size(), 2u) << "only the group's items, never nothing";
    EXPECT_NEAR(tally[2001] / 2000.0, 0.5, 0.05);
    EXPECT_NEAR(tally[2002] / 2000.0, 0.5, 0.05);
    EXPECT_TRUE(errors().empty());
}

TEST_F(ItemTablesTest, ACountThatFindsNoRowKeepsItsItemWithCountZero) {
    // Item 2005 is active in this group although its entry in group 1 is not: the flag belongs to
    // the entry, not to the item. No seed is needed, as there is one entry and no count row to
    // choose from. Each card logs its own error.
    EXPECT_EQ(rand->draw(1, 5, 2, -1), (std::vector<IdCount>{{2005, 0}, {2005, 0}}));
    EXPECT_EQ(errors(), (std::vector<std::string>{"Failed find ItemTypeGradeRand Count CarCard, 6",
                                                  "Failed find ItemTypeGradeRand Count CarCard, 6"}));
}

TEST_F(ItemTablesTest, DrawsWithNothingToGiveAreEmpty) {
    // The guarantee cannot bring in a card that the user's level shuts out, so the result is empty
    // and the reason is logged.
    EXPECT_TRUE(rand->draw(9, 2, 5, 5).empty()) << "the only entry needs level 10";
    EXPECT_EQ(errors(), std::vector<std::string>{"Failed draw, no entry of group 2 for user level 9"});
    clearLogs();
    EXPECT_TRUE(rand->draw(10, 99, 1, -1).empty()) << "no such group";
    EXPECT_EQ(errors().size(), 1u);
    clearLogs();
    // Asking for no cards is an ordinary request: nothing is logged, and the guarantee does not
    // add a card. A negative number is treated the same way.
    EXPECT_TRUE(rand->draw(10, 1, 0, 5).empty()) << "0 cards, with a guarantee";
    EXPECT_TRUE(rand->draw(10, 1, -3, -1).empty());
    EXPECT_TRUE(errors().empty());
}

}  // namespace
