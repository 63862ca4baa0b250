// The shared game rules: the shop price, the small enumeration maps, the maximum stat of a car
// with special-part slots, the level-up and item-status rules and the card-count text, on a
// small table fixture.
#include "game/Currency.h"
#include "game/Define.h"
#include "game/GameHelper.h"

#include "tests/game/GameTableTest.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace game_tests {
namespace {

// Checks the static rules of GameHelper and Define by running tables of inputs against expected
// results worked out by hand. The first tests need no data and call the rules directly. The later
// ones run on a fixture that loads a few small tables, so their expected numbers come from those
// rows and change with them. Rules that meet a missing row or a null pointer must still return a
// fallback and log an error. The fixture tests therefore read the collected log too, and the point
// at which they read or clear it matters.
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

// The expected price is the base plus base × rise% × purchases, less the sale, with the fraction
// dropped at the very end. For 150 with a 5% rise, one purchase and 20% off, that is 157.5 less
// 31.5 = 126; cutting to 157 first would end at 125.
TEST(ShopPriceTest, PricesRiseInSinglePrecisionAndSellInDecimals) {
    struct Case {
        // The fields stand in the argument order of calcShopPrice, and the rows are filled by
        // position, so swapping two of them would compile and quietly test something else.
        int32_t currencyValue, salePercent, purchaseNumber, priceUpPercent;
        int32_t price;
    };
    // The 51587 row pins the rounding: exact arithmetic gives 139026.965, which would be cut to
    // 139026. With the raised price 198609.95 first rounded to 7 digits, 198610 less 59583 gives
    // the expected 139027. The limits apply to the final result, so a 99% sale on a huge price
    // still yields the maximum, while 100% yields 0.
    const Case cases[] = {
        {100, 25, 2, 10, 90},   // 120 less 30
        {99, 15, 0, 0, 84},     // 84.15
        {150, 0, 1, 5, 157},    // 157.5, no sale
        {150, 20, 1, 5, 126},   // 157.5 less 31.5: the fraction stays until the end
        {100, 10, 2, 10, 108},  // 120 less 12
        {100, 0, 0, 0, 100},
        {100, 100, 3, 10, 0},   // everything off
        {51587, 30, 19, 15, 139027},
        {16777217, 0, 0, 0, 16777220},  // a float, then 7 significant digits
        // 50,000 × 500 × 100 is beyond 32 bits: the rise is 25,000,000, not a wrapped negative.
        {50000, 0, 500, 100, 25050000},
        {50000, 50, 500, 100, 12525000},
        // Held to 0 .. 2,147,483,647: never 0 for a price beyond 32 bits, never a payout.
        {kIntMax, 0, 1, 100, kIntMax},
        {kIntMax, 0, kIntMax, kIntMax, kIntMax},
        {kIntMax, 99, kIntMax, kIntMax, kIntMax},
        {kIntMax, 100, kIntMax, kIntMax, 0},
        {100, 150, 0, 0, 0},
        {100, kIntMax, 0, 0, 0},
        {-5, 0, 0, 0, 0},
        {kIntMin, 0, kIntMax, kIntMax, 0},
        {100, -50, 0, 0, 150},  // a negative sale raises the price
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameHelper::calcShopPrice(c.currencyValue, c.salePercent, c.purchaseNumber, c.priceUpPercent), c.price)
            << c.currencyValue << " sale " << c.salePercent << " bought " << c.purchaseNumber << " up " << c.priceUpPercent;
    }
}

// The two maps are not inverses. Values 2, 3 and 4 pair up, but 0, 1 and 5 all fall back to Engine
// in one direction and Speed in the other, including values outside the paired range.
TEST(GameRulesTest, StatsAndPartsPairByNumberAndTheRestIsEngineOrSpeed) {
    const struct {
        // One number is cast to both enumerations, so each row checks both directions: 2 as a stat
        // gives Turbo, and 2 as a part gives Acceleration.
        int32_t value;
        eParts parts;
        eStat stat;
    } cases[] = {
        {0, eParts::Engine, eStat::Speed},         {1, eParts::Engine, eStat::Speed},
        {2, eParts::Turbo, eStat::Acceleration},   {3, eParts::Tire, eStat::Cornering},
        {4, eParts::Nitro, eStat::Nitro},          {5, eParts::Engine, eStat::Speed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameHelper::statToPartsType(static_cast<eStat>(c.value)), c.parts) << c.value;
        EXPECT_EQ(GameHelper::partsToStatType(static_cast<eParts>(c.value)), c.stat) << c.value;
    }
}

TEST(GameRulesTest, DailyRacesTabsAndDays) {
    const struct {
        eRaceType type;
        bool daily;
    } races[] = {{eRaceType::None, false},          {eRaceType::Campaign, false},     {eRaceType::Gold, true},
                 {eRaceType::Material, true},       {eRaceType::CarCard, true},       {eRaceType::MultiBeginner, false},
                 {eRaceType::MultiPro, false},      {eRaceType::Tutorial, false}};
    for (const auto& r : races) EXPECT_EQ(GameHelper::isDailyRace(r.type), r.daily) << static_cast<int32_t>(r.type);

    // The list starts at tab -1, hence the index tab + 1. Tabs 1, 3 and 4 have a type of their
    // own; tab 2 and the out-of-range tabs -1, 5 and 6 give Classic.
    const std::vector<eCar> tabs = {eCar::Classic, eCar::Classic, eCar::Casual, eCar::Classic,
                                    eCar::Muscle,  eCar::Sports,  eCar::Classic, eCar::Classic};
    for (int32_t tab = -1; tab <= 6; ++tab) EXPECT_EQ(GameHelper::carTabToCarType(tab), tabs[static_cast<size_t>(tab + 1)]) << tab;

    // Shifted by one like the tabs: day 0 is Sunday and day 6 Saturday, while -1 and 7 lie just
    // outside the week and give None.
    const std::vector<eDay> days = {eDay::None,     eDay::Sunday, eDay::Monday, eDay::Tuesday, eDay::Wednesday,
                                    eDay::Thursday, eDay::Friday, eDay::Saturday, eDay::None};
    for (int32_t day = -1; day <= 7; ++day) EXPECT_EQ(GameHelper::toDay(day), days[static_cast<size_t>(day + 1)]) << day;
}

TEST(GameRulesTest, CurrenciesAsItemsAndAmounts) {
    // Only four currencies exist as items. The others, and the undefined value 99, must give a
    // default ItemType instead of failing.
    const struct {
        eCurrency currency;
        ItemType type;
    } cases[] = {{eCurrency::None, {}},        {eCurrency::Gold, {6, 1}}, {eCurrency::Cash, {6, 2}},
                 {eCurrency::Ads, {}},         {eCurrency::Package, {}},  {eCurrency::Free, {}},
                 {eCurrency::Token, {6, 7}},   {eCurrency::LeaguePoint, {6, 8}}, {static_cast<eCurrency>(99), {}}};
    for (const auto& c : cases) EXPECT_EQ(Define::getCurrencyType(c.currency), c.type) << static_cast<int32_t>(c.currency);
    EXPECT_EQ(Define::goldType, ItemType(6, 1));
    EXPECT_EQ(Define::pointType, ItemType(6, 8));
    EXPECT_EQ(Define::MAX_GRADE, 6);
    EXPECT_EQ(Define::MAX_LANE, 4);

    Currency currency;
    currency.add(eCurrency::Gold, 50);
    currency.add(eCurrency::Cash, 7);
    currency.add(eCurrency::Gold, -20);
    // Currency holds gold and cash only, so adding another kind must leave both amounts alone.
    // Gold ends at 50 - 20 = 30, and none of the 1000s may show up in the total.
    for (eCurrency other : {eCurrency::Token, eCurrency::LeaguePoint, eCurrency::Free, eCurrency::None}) currency.add(other, 1000);
    EXPECT_EQ(currency, (Currency{30, 7}));
}

// The result stays squared: 3² + 4² = 25, where a true distance would be 5. Limits compared with
// it must be squared too. The height difference of 305 has no influence.
TEST(GameRulesTest, GroundDistanceIsSquaredAndIgnoresHeight) {
    EXPECT_FLOAT_EQ(GameHelper::sqrtDistanceNoHeight(glm::vec3(1, 5, 2), glm::vec3(4, -300, 6)), 25.0f);
}

// Car 101: max grade 5, card 201, exp group 1, special-part slots 2 × C and 1 × B.
// Car 102: max grade 6, an exp group and an equip row that do not exist.
class CarRulesTest : public GameTableTest {
protected:
    // The base set-up comes before the tables are loaded. Rows are tab-separated and read by
    // position. In CarTable, 120 60 70 50 are the base stats of car 101 and 30 20 20 20 their
    // upgrade maximums. In Car_ExpTable, group 1 has rows for grades 0, 3 and 4 only, needing 10,
    // 20 and 30 cards; the grade 4 row also has 4 as its limit. The gaps are deliberate inputs for
    // the missing-row cases.
    void SetUp() override {
        GameTableTest::SetUp();
        loadTables({
            {"ItemTable", "1\t81\t6\t1\t1\t0\t1\t0\t1\n"
                          "201\t90\t2\t1\t1\t5\t0\t0\t1\n"
                          "3001\t91\t3\t1\t1\t1\t0\t0\t1\n"},
            {"CarTable", "101\t1\t5\t201\t1\t5\t1\t1\t1\t3\t120\t60\t70\t50\t30\t20\t20\t20\t1\t2\t3\t30101\t30301\t1\n"
                         "102\t2\t6\t202\t9\t5\t99\t1\t1\t3\t100\t100\t100\t100\t10\t10\t10\t10\t1\t2\t3\t30102\t30302\t1\n"},
            {"Car_ExpTable", "100\t1\t5\t0\t10\t20\t1\t0\n"
                             "103\t1\t5\t3\t20\t35\t1\t3\n"
                             "104\t1\t4\t4\t30\t50\t1\t3\n"},
            {"Special_Parts_EquipTable", "1\t1\t2\t1\t0\t0\n"},
            // Engine C 4, B 6; Turbo C 1.5, B 2.5; Tire C only; no Nitro rows.
            {"Special_PartsTable", "4012\t1\t2\t4\t1\t400\n"
                                   "4013\t1\t3\t6\t1\t600\n"
                                   "4022\t2\t2\t1.5\t1\t400\n"
                                   "4023\t2\t3\t2.5\t1\t600\n"
                                   "4032\t3\t2\t1\t1\t400\n"},
            {"StringTable", stringRow(1, "common_max", "MAX") + stringRow(2, "car_card_cur_max", "{0}/{1}")},
        });
    }

    static const CarRow* car(int32_t id) { return GameTableHelper::instance()->getRow<CarRow>(eTable::Car, id); }
};

TEST_F(CarRulesTest, CurrencyItemsAreThoseOfMainTypeCurrency) {
    EXPECT_TRUE(GameHelper::isCurrencyItem(1));
    EXPECT_FALSE(GameHelper::isCurrencyItem(201));
    EXPECT_FALSE(GameHelper::isCurrencyItem(3001));
    // Checked before item 999 is looked up, because the log accumulates and that lookup adds an
    // error.
    EXPECT_TRUE(errors().empty());
    EXPECT_FALSE(GameHelper::isCurrencyItem(999));
    EXPECT_FALSE(errors().empty()) << "a missing item row is logged";
}

// Speed sums to 120 + 30 + 2 × 4 + 6 = 164 and Acceleration to 60 + 20 + 3 + 2.5 = 85.5. A slot
// whose part row is missing adds 0 and logs an error, but the rest of the sum still counts. The
// clean-log check must therefore stay ahead of Cornering and Nitro.
TEST_F(CarRulesTest, TheMaxStatAddsTheUpgradeMaximumAndEverySpecialPartSlot) {
    EXPECT_FLOAT_EQ(GameHelper::getMaxStat(101, eStat::Speed), 120 + 30 + 2 * 4 + 6);
    EXPECT_FLOAT_EQ(GameHelper::getMaxStat(101, eStat::Acceleration), 60 + 20 + 2 * 1.5f + 2.5f);
    EXPECT_TRUE(errors().empty());
    EXPECT_FLOAT_EQ(GameHelper::getMaxStat(101, eStat::Cornering), 70 + 20 + 2 * 1) << "the B slot has no Tire row";
    EXPECT_FLOAT_EQ(GameHelper::getMaxStat(101, eStat::Nitro), 50 + 20);
    EXPECT_FALSE(errors().empty()) << "missing special-part rows are logged";
    EXPECT_FLOAT_EQ(GameHelper::getMaxStat(102, eStat::Speed), 110) << "no equip row: no slots";
    // Without this, the errors left by the earlier stats would satisfy the last check even if the
    // unknown car logged nothing.
    clearLogs();
    EXPECT_FLOAT_EQ(GameHelper::getMaxStat(555, eStat::Speed), 0);
    EXPECT_FALSE(errors().empty());
}

TEST_F(CarRulesTest, ItemStatusOfACarCard) {
    const CarRow* row = car(101);
    // Stops the test here, since most cases below would otherwise run with a null row and fail
    // misleadingly.
    ASSERT_NE(row, nullptr);
    using S = eItemStatus;
    struct Case {
        const char* name;
        int64_t cards;
        int32_t grade;
        const CarRow* row;
        // These are the results of the car's own checks, passed in by the caller. They reach the
        // status from grade 1 up, even at max grade or with no car row, but at grade 0 they are
        // ignored and only EnableAssemble can appear.
        bool upgrade, equip;
        bool levelUp;
        eItemStatus status;
        bool logged;
    };
    // The card count is inclusive: 20 cards at grade 3 are enough and 19 are not. Max grade is a
    // normal end and logs nothing, whereas a missing row or group also gives no level-up but must
    // log.
    const Case cases[] = {
        {"grade 0 with the cards assembles", 10, 0, row, true, true, true, S::EnableAssemble, false},
        {"grade 0 short of cards", 9, 0, row, true, true, false, S::None, false},
        {"a car with the cards levels up", 20, 3, row, true, false, true, S::EnableLevelUp | S::EnableUpgrade, false},
        {"a car short of cards", 19, 3, row, false, true, false, S::EnableEquipSpecialParts, false},
        {"a car with every flag", 21, 3, row, true, true, true,
         S::EnableLevelUp | S::EnableUpgrade | S::EnableEquipSpecialParts, false},
        {"max grade, whatever the cards", 1000000, 5, row, false, false, false, S::None, false},
        {"max grade keeps the car's own checks", 1000000, 5, row, true, true, false,
         S::EnableUpgrade | S::EnableEquipSpecialParts, false},
        {"grade at the step's limit", 1000, 4, row, false, false, false, S::None, false},
        {"no experience row", 1000, 2, row, false, false, false, S::None, true},
        {"no experience group", 1000, 3, car(102), false, false, false, S::None, true},
        {"no car row", 1000, 3, nullptr, true, false, false, S::EnableUpgrade, true},
    };
    for (const Case& c : cases) {
        // Each case needs an empty log, as its logged flag covers just the two calls that follow.
        clearLogs();
        EXPECT_EQ(GameHelper::isEnableLevelUp(c.cards, c.grade, c.row), c.levelUp) << c.name;
        EXPECT_EQ(GameHelper::getItemStatus(c.cards, c.grade, c.row, c.upgrade, c.equip), c.status) << c.name;
        EXPECT_EQ(!errors().empty(), c.logged) << c.name;
    }
}

TEST_F(CarRulesTest, TheCardCounterText) {
    const CarRow* row = car(101);
    struct Case {
        int64_t cards;
        int32_t grade;
        const CarRow* row;
        std::string text;
        bool isEnable;
    };
    // The flag is not simply cards >= needed: at grade 4 the text is 100/30, yet the limit of that
    // step keeps it false. A missing experience or car row gives an empty text.
    const Case cases[] = {
        {3, 5, row, "MAX", false},  {1000, 5, row, "MAX", false}, {15, 3, row, "15/20", false},
        {20, 3, row, "20/20", true}, {9, 0, row, "9/10", false},  {100, 4, row, "100/30", false},
        {100, 2, row, "", false},    {100, 3, nullptr, "", false},
    };
    for (const Case& c : cases) {
        int calls = 0;
        std::string text = "unset";
        // Starts as the opposite of the expected value, and the text as "unset", so a callback
        // that never runs cannot pass by chance, not even where an empty text is expected.
        bool isEnable = !c.isEnable;
        GameHelper::getCarCardCurMaxNumString(c.cards, c.grade, c.row, [&](const std::string& t, bool e) {
            ++calls;
            text = t;
            isEnable = e;
        });
        EXPECT_EQ(calls, 1) << c.cards << "/" << c.grade;
        EXPECT_EQ(text, c.text) << c.cards << "/" << c.grade;
        EXPECT_EQ(isEnable, c.isEnable) << c.cards << "/" << c.grade;
    }
}

TEST_F(CarRulesTest, GroundDistanceBetweenObjects) {
    engine::GameObject* a = engine::GameObject::create("A");
    engine::GameObject* b = engine::GameObject::create("B");
    a->transform()->setPosition({1, 5, 2});
    b->transform()->setPosition({4, -3, 6});
    EXPECT_FLOAT_EQ(GameHelper::sqrtDistanceNoHeight(a, b), 25.0f);
    // A null object gives 0, the same value as two objects at one spot, so only the logged error
    // tells the two apart.
    EXPECT_FLOAT_EQ(GameHelper::sqrtDistanceNoHeight(a, nullptr), 0.0f);
    EXPECT_FALSE(errors().empty());
}

}  // namespace
}  // namespace game_tests
