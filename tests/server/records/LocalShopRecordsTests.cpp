// Shop records: the goods' saved states, the normal tabs, the refresh tabs' draw and its caps,
// the package tab's one-time offers and package of the day on the fake clock.
#include "server/records/LocalShopCategory.h"
#include "server/records/LocalShopItem.h"

#include "tests/server/PlayerDataTest.h"

#include "data/ShopPackageTable.h"

#include "foundation/TimeHelper.h"

#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace player_data_tests {
namespace {

// Gives the shop tests one shared list of item states. The tabs keep shop ids, while stock,
// purchases and cool times live in m_items, so most tests pass it to a tab and then check both
// sides.
class LocalShopTest : public PlayerDataTest {
protected:
    // The row is dereferenced without a check, so the id must exist in the tables loaded at that
    // moment.
    const ShopPackageRow& package(int32_t id) { return *row<ShopPackageRow>(eTable::ShopPackage, id); }
    // Reads the fake clock at the time of the call, so the same argument gives another moment once
    // the clock has moved.
    int64_t ticksAfter(int64_t seconds) const { return engine::Clock::nowTicks() + seconds * DateTime::kTicksPerSecond; }

    LocalShopItems m_items;
};

TEST_F(LocalShopTest, ShopItemsAreCreatedFoundAndRemovedByFirstMatch) {
    const auto a = m_items.create(5);
    EXPECT_EQ(a->stock(), -1);
    EXPECT_EQ(a->coolTime(), 0);
    // create makes a second state for the same id without looking for the first. find and
    // findOrCreate then answer the earlier one.
    const auto b = m_items.create(5);
    EXPECT_EQ(m_items.find(5), a);
    EXPECT_EQ(m_items.findOrCreate(5), a);
    EXPECT_EQ(m_items.find(6), nullptr);
    const auto c = m_items.findOrCreate(6);
    // Takes out the first state of id 5 only, so the second becomes the one that find returns.
    m_items.remove(5);
    EXPECT_EQ(m_items.find(5), b);
    // Id 7 has no state, and the list form has to pass over it.
    m_items.remove(std::vector<int32_t>{5, 6, 7});
    EXPECT_EQ(m_items.count(), 0);
    // The removed state is still held by the test and stays usable. The argument is a length in
    // seconds, while the stored cool time is the tick at which it ends.
    a->setCoolTime(60);
    EXPECT_EQ(a->coolTime(), ticksAfter(60));
}

TEST_F(LocalShopTest, CategoriesAreFoundByValueAndNoneForOthers) {
    LocalShopCategories categories;
    EXPECT_EQ(categories.getCategory(eShopCategory::None), nullptr);
    // The categories run from 1 to 5, so None and 6 lie just outside on either side and give null.
    EXPECT_EQ(categories.getCategory(static_cast<eShopCategory>(6)), nullptr);
    // The pointer leads to the member itself and not to a copy, so changes made through it reach
    // the saved tab.
    EXPECT_EQ(categories.getCategory(eShopCategory::Car), &categories.carCategory());
    for (int value = 1; value <= 5; ++value) {
        EXPECT_EQ(static_cast<int>(categories.getCategory(static_cast<eShopCategory>(value))->shopCategory()), value);
    }
}

// Asking again must add neither a second id to the tab nor a second state to the shared list.
TEST_F(LocalShopTest, ANormalTabListsAGoodOnceHoweverOftenItIsAskedFor) {
    LocalShopNormalCategory tab(eShopCategory::CardPack);
    const auto first = tab.findOrCreateShopItem(201, m_items);
    EXPECT_EQ(tab.findOrCreateShopItem(201, m_items), first);
    tab.findOrCreateShopItem(202, m_items);
    EXPECT_EQ(tab.getShopIdEnumerator(), (std::vector<int32_t>{201, 202}));
    EXPECT_EQ(m_items.count(), 2);
    // A stored list holding a repeat reads as it is.
    const auto stored =
        KorvaneHelper::JsonHelper::fromJson<LocalShopNormalCategory>("{\"m_shopCategory\":2,\"m_shopIds\":[201,201]}");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->getShopIdEnumerator(), (std::vector<int32_t>{201, 201}));
}

TEST_F(LocalShopTest, TheFirstResetDrawsAnOfferWithStockSaleAndTheSettingsRefreshes) {
    LocalShopRefreshCategory tab(eShopCategory::Parts);
    // A new tab has no renewal moment ahead, so the first login already draws an offer. The first
    // argument is the player's level, which decides the goods that may appear.
    tab.checkLogin(1, m_items);
    EXPECT_EQ(tab.refreshCount(), 2);
    // The span is 21600 seconds, six hours from the draw.
    EXPECT_EQ(tab.coolTime(), ticksAfter(21600));
    const std::vector<int32_t> offer = tab.getShopIdEnumerator();
    ASSERT_EQ(offer.size(), 2u);
    std::set<int32_t> itemIds;
    for (int32_t shopId : offer) {
        EXPECT_NE(shopId, 405) << "above the level";
        const auto state = m_items.find(shopId);
        ASSERT_NE(state, nullptr);
        // A fresh state starts with the full limit of its shop row as stock, unlike the -1 of a
        // state that was just created.
        EXPECT_EQ(state->stock(), row<ShopRow>(eTable::Shop, shopId)->m_limitCount);
        EXPECT_EQ(state->salePercent(), 10);
        EXPECT_EQ(state->purchaseNumber(), 0);
        itemIds.insert(row<ShopRow>(eTable::Shop, shopId)->m_itemId);
    }
    // Two shop rows may sell the same item for different prices. Collecting item ids in a set
    // would leave one entry if both had been offered.
    EXPECT_EQ(itemIds.size(), 2u) << "one good per item";
    // A second login before the renewal moment keeps the offer.
    m_clock->advanceSeconds(3600);
    // One hour of the six has passed, so this login must not draw again.
    tab.checkLogin(1, m_items);
    EXPECT_EQ(tab.getShopIdEnumerator(), offer);
}

TEST_F(LocalShopTest, TheCarTabDrawsNothingWhenNoGoodHasADrawnGradeAndStopsAfterElevenDraws) {
    LocalShopRefreshCategory tab(eShopCategory::Car);
    tab.reset(1, m_items);
    EXPECT_TRUE(tab.getShopIdEnumerator().empty());
    // The warning shows that the draws ran up to their cap. An empty offer alone could also mean
    // that no draw took place.
    EXPECT_TRUE(warned("LocalShopRefreshCategory over check count"));
}

// randTypeRows is the text of the table that steers the draw, offered the number of goods expected
// in the tab, and warns whether the draw runs into its cap.
struct DrawCase {
    const char* name;
    const char* randTypeRows;
    size_t offered;
    bool warns;
};

class DrawCapTest : public LocalShopTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(DrawCapTest, TheDrawStopsAtItsCapAndAcceptsAShortOffer) {
    loadShopTables(GetParam().randTypeRows);
    LocalShopRefreshCategory tab(eShopCategory::Parts);
    // Twenty fixed seeds show that size and warning do not hang on one lucky draw, and a failure
    // can be repeated from the seed it prints.
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        engine::Random::seed(seed);
        // Cleared for each seed, or a warning from an earlier draw would still be found by the
        // check below.
        clearLogs();
        // The same tab is reset again and again, so the size also shows that a new offer replaces
        // the old one and does not grow it.
        tab.reset(1, m_items);
        EXPECT_EQ(tab.getShopIdEnumerator().size(), GetParam().offered) << seed;
        EXPECT_EQ(warned("LocalShopRefreshCategory over check count"), GetParam().warns) << seed;
    }
}

// The third column is the number of goods asked and the last six are the weights of the grades.
// NoneAsked wants 0 and ends without a warning. EveryWeightZero wants 2 but can draw no grade, so
// it runs into the cap with nothing. TwoRowsAddUp asks one good in each of two rows and gets 1 + 1
// = 2.
INSTANTIATE_TEST_SUITE_P(
    Caps, DrawCapTest,
    ::testing::Values(
        // Grade 2 holds one item at level 1 (6021, for gold or cash): asking 4 ends after 11
        // draws with 1.
        DrawCase{"MoreThanExist", "1\t4\t4\t1,2\t0\t1\t0\t0\t0\t0\n", 1, true},
        DrawCase{"NoneAsked", "1\t4\t0\t1,2\t1\t1\t0\t0\t0\t0\n", 0, false},
        DrawCase{"EveryWeightZero", "1\t4\t2\t1,2\t0\t0\t0\t0\t0\t0\n", 0, true},
        DrawCase{"TwoRowsAddUp", "1\t4\t1\t1\t0\t1\t0\t0\t0\t0\n2\t4\t1\t1\t1\t0\t0\t0\t0\t0\n", 2, false}),
    [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

TEST_F(LocalShopTest, APreferredPriceTypeReplacesAPickedGoodAndNeverTheReverse) {
    // Grade 2 only: item 6021, sold for gold (404) and cash (406); the row asks 2 goods, so
    // every one of the 11 draws lands on 6021.
    for (const char* order : {"1,2", "2,1"}) {
        loadShopTables(std::string("1\t4\t2\t") + order + "\t0\t1\t0\t0\t0\t0\n");
        // The price type named first in the row is the preferred one, so "1,2" must end with the
        // gold good 404 and "2,1" with the cash good 406.
        const int32_t preferred = order[0] == '1' ? 404 : 406;
        for (uint64_t seed = 1; seed <= 30; ++seed) {
            engine::Random::seed(seed);
            // A new tab for each seed, so no earlier pick can influence which good stays.
            LocalShopRefreshCategory tab(eShopCategory::Parts);
            tab.reset(1, m_items);
            // 11 draws between two goods: the preferred one is drawn at least once but for a
            // chance of 2^-11 per seed, and once picked it stays.
            EXPECT_EQ(tab.getShopIdEnumerator(), std::vector<int32_t>{preferred}) << order << " seed " << seed;
        }
    }
}

TEST_F(LocalShopTest, RefreshUsesACountReplacesTheOfferAndRemovesTheOldStates) {
    LocalShopRefreshCategory tab(eShopCategory::Parts);
    tab.reset(1, m_items);
    ASSERT_EQ(tab.refreshCount(), 2);
    // Marks the old state as bought and sold out. If the same good is drawn again, values left
    // over would show up in the loop below.
    m_items.find(tab.getShopIdEnumerator()[0])->purchaseNumber(4);
    m_items.find(tab.getShopIdEnumerator()[0])->stock(0);
    // The refresh must clear the states of its own old offer and leave others in the shared list
    // alone, which the + 1 in the count below relies on.
    m_items.create(999);  // a state of another tab
    ASSERT_TRUE(tab.refresh(1, m_items));
    EXPECT_EQ(tab.refreshCount(), 1);
    EXPECT_NE(m_items.find(999), nullptr);
    EXPECT_EQ(m_items.count(), static_cast<int32_t>(tab.getShopIdEnumerator().size()) + 1) << "old states removed";
    for (int32_t shopId : tab.getShopIdEnumerator()) {
        EXPECT_EQ(m_items.find(shopId)->purchaseNumber(), 0);
        EXPECT_EQ(m_items.find(shopId)->stock(), row<ShopRow>(eTable::Shop, shopId)->m_limitCount);
    }
    // Spends the last of the two refreshes, going from 1 to 0.
    ASSERT_TRUE(tab.refresh(1, m_items));
    const std::vector<int32_t> offer = tab.getShopIdEnumerator();
    const int32_t states = m_items.count();
    // With none left the call answers false before touching anything: offer, states and count stay
    // as they were, and the count does not go below 0.
    EXPECT_FALSE(tab.refresh(1, m_items));
    EXPECT_EQ(tab.refreshCount(), 0);
    EXPECT_EQ(tab.getShopIdEnumerator(), offer);
    EXPECT_EQ(m_items.count(), states);
}

TEST_F(LocalShopTest, TheTabRenewsAtLoginOnceItsMomentPassedOrWhenItLiesBeyondOneSpan) {
    LocalShopRefreshCategory tab(eShopCategory::Parts);
    tab.checkLogin(1, m_items);
    // Brings the count from 2 to 1, so that a renewal can be recognised by the count going back to
    // 2.
    ASSERT_TRUE(tab.refresh(1, m_items));
    ASSERT_EQ(tab.refreshCount(), 1);
    // Stands exactly on the renewal moment, which does not count as passed yet. One second later
    // it does.
    m_clock->advanceSeconds(21600);
    tab.checkLogin(1, m_items);
    EXPECT_EQ(tab.refreshCount(), 1) << "exactly at the moment it still runs";
    m_clock->advanceSeconds(1);
    tab.checkLogin(1, m_items);
    EXPECT_EQ(tab.refreshCount(), 2);
    EXPECT_EQ(tab.coolTime(), ticksAfter(21600));
    // The clock set back two days: the stored moment is far beyond one span and counts as passed.
    ASSERT_TRUE(tab.refresh(1, m_items));
    // The stored moment now lies 172800 + 21600 = 194400 seconds ahead, far more than the 21600 a
    // tab can wait. Without this check the player would be stuck with the old offer for more than
    // two days.
    m_clock->advanceSeconds(-2 * 86400.0);
    tab.checkLogin(1, m_items);
    EXPECT_EQ(tab.refreshCount(), 2);
    EXPECT_EQ(tab.coolTime(), ticksAfter(21600));
}

TEST_F(LocalShopTest, WithoutShopSettingRowOneTheResetIsSkippedAndLogged) {
    // Replaces the setting table with an empty one, so the row that holds the refresh count and
    // span cannot be found.
    loadTables({{"ShopSettingTable", ""}});
    LocalShopRefreshCategory tab(eShopCategory::Parts);
    // Without the row no offer is drawn, and the error in the log is the sign of it.
    tab.checkLogin(1, m_items);
    EXPECT_TRUE(tab.getShopIdEnumerator().empty());
    EXPECT_TRUE(logged(engine::LogType::Error, "Failed find shop setting row 1"));
}

// ---- package tab

TEST_F(LocalShopTest, OneTimeOffersAreAddedAtLoginExpireAndComeBackUnlessBought) {
    LocalShopPackageCategory tab(eShopCategory::Package);
    tab.checkLogin(1, m_items);
    // Login offers the packages that are tied to nothing else. 117 belongs to a race and has to
    // come in through addOnceItem.
    ASSERT_EQ(tab.onceItemCount(), 2);
    EXPECT_EQ(tab.getOnceItemEnumerator()[0].shopId, 115);
    EXPECT_EQ(tab.getOnceItemEnumerator()[1].shopId, 116);
    EXPECT_EQ(tab.findOnceItem(117), nullptr) << "tied to a race";
    // 1800 seconds is the thirty minutes that offer 115 runs. Offer 116 has no limit and keeps a
    // cool time of 0.
    const int64_t end = ticksAfter(1800);
    EXPECT_EQ(m_items.find(115)->coolTime(), end);
    EXPECT_EQ(m_items.find(116)->coolTime(), 0);

    m_clock->advanceSeconds(1800);
    // Login also checks for expired offers. At the exact end the offer still counts as running,
    // and it goes one second later.
    tab.checkLogin(1, m_items);
    EXPECT_NE(tab.findOnceItem(115), nullptr) << "still running at its end";
    m_clock->advanceSeconds(1);
    // Expiry takes the offer out of the tab but leaves its state and does not note the id as
    // removed, which is why the next login may offer it again with a new end.
    tab.checkExpiredOnceItems(m_items);
    EXPECT_EQ(tab.findOnceItem(115), nullptr);
    EXPECT_NE(m_items.find(115), nullptr) << "the saved state stays";
    EXPECT_NE(tab.findOnceItem(116), nullptr) << "no time limit";
    tab.checkLogin(1, m_items);
    ASSERT_NE(tab.findOnceItem(115), nullptr) << "offered again";
    EXPECT_EQ(m_items.find(115)->coolTime(), ticksAfter(1800));

    tab.setClickedOnceItem(115);
    EXPECT_TRUE(tab.findOnceItem(115)->isClicked);
    // This is the path for a bought offer. It deletes the state and notes the id in
    // removedOnceShopIds, and that note keeps later logins from adding it again.
    tab.removeOnceItem(m_items, 115);
    EXPECT_EQ(m_items.find(115), nullptr);
    EXPECT_EQ(tab.removedOnceShopIds(), std::vector<int32_t>{115});
    m_clock->advanceSeconds(86400);
    tab.checkLogin(1, m_items);
    EXPECT_EQ(tab.findOnceItem(115), nullptr) << "never again once bought";

    clearLogs();
    // Package 6 is the one of shop id 116, which is still on offer. The second add is refused with
    // a warning, so the count stays at 1.
    tab.addOnceItem(m_items, package(6));
    EXPECT_TRUE(warned("Failed add, always exist shop id 116"));
    EXPECT_EQ(tab.onceItemCount(), 1);
    tab.addOnceItem(m_items, package(7));
    EXPECT_NE(tab.findOnceItem(117), nullptr) << "the finish-race way in";
}

TEST_F(LocalShopTest, AnOfferLongerThanThirtyTwoBitsOfSecondsEndsWhereItShould) {
    // The last column is the length in minutes: 40000000 * 60 = 2400000000 seconds, more than the
    // 2147483647 that fit into 32 bits.
    loadTables({{"Shop_PackageTable", "5\t115\t0\t0\t0\t0\t40000000\n"}});
    LocalShopPackageCategory tab(eShopCategory::Package);
    tab.addOnceItem(m_items, package(5));
    // The braces make the first factor 64 bits wide, so the test's own product does not overflow
    // either.
    EXPECT_EQ(m_items.find(115)->coolTime(), engine::Clock::nowTicks() + int64_t{40000000} * 60 * DateTime::kTicksPerSecond);
}

struct WeekdayCase {
    int day;  // of January 2024: the 1st is a Monday
    int32_t shopId;
};

class WeekdayTest : public LocalShopTest, public ::testing::WithParamInterface<WeekdayCase> {};

// Sets the clock to nine in the morning of the given day, so that one hour later is surely still
// the same day.
TEST_P(WeekdayTest, TheFirstLoginOfADaySetsItsDefaultPackageAndASecondChangesNothing) {
    setNow(DateTime(2024, 1, GetParam().day, 9, 0, 0));
    LocalShopPackageCategory tab(eShopCategory::Package);
    tab.checkDay(m_items);
    EXPECT_EQ(tab.dayShopId(), GetParam().shopId);
    EXPECT_EQ(tab.dayOfWeek(), now().dayOfWeek());
    // No purchases and no cool time together mean that the package can be bought at once.
    EXPECT_EQ(m_items.find(GetParam().shopId)->purchaseNumber(), 0);
    EXPECT_EQ(m_items.find(GetParam().shopId)->coolTime(), 0);
    // Leaves a purchase in the state. Were the second check to set the package up anew, this would
    // be back at 0.
    m_items.find(GetParam().shopId)->purchaseNumber(1);
    m_clock->advanceSeconds(3600);
    tab.checkDay(m_items);
    EXPECT_EQ(m_items.find(GetParam().shopId)->purchaseNumber(), 1) << "the same day";
}

// Covers one full week from Monday the 1st to Sunday the 7th. Wednesday has 111, Thursday 113 and
// Sunday 114, and the other four days share 118.
INSTANTIATE_TEST_SUITE_P(Week, WeekdayTest,
                         ::testing::Values(WeekdayCase{1, 118}, WeekdayCase{2, 118}, WeekdayCase{3, 111},
                                           WeekdayCase{4, 113}, WeekdayCase{5, 118}, WeekdayCase{6, 118},
                                           WeekdayCase{7, 114}));

TEST_F(LocalShopTest, TheChainLeadsOnAndItsEndMakesTomorrowsPackageWaitForMidnight) {
    LocalShopPackageCategory tab(eShopCategory::Package);
    // Relies on the fixture's clock standing on Wednesday the 3rd of January 2024, which the
    // midnight below is counted from.
    tab.checkDay(m_items);  // Wednesday: 111, followed by 112
    ASSERT_EQ(tab.dayShopId(), 111);
    // Leaves old purchases in the state of the next link. Moving on has to reset them, or 112
    // would appear as already bought.
    m_items.findOrCreate(112)->purchaseNumber(3);
    tab.setNextShopItem(m_items);
    EXPECT_EQ(tab.dayShopId(), 112);
    // 112 is still Wednesday's package, so the stored weekday stays at 3.
    EXPECT_EQ(tab.dayOfWeek(), 3);
    EXPECT_EQ(m_items.find(112)->purchaseNumber(), 0);

    // No link follows 112, so tomorrow's package is set up in advance with weekday 4 and a cool
    // time that ends at midnight.
    tab.setNextShopItem(m_items);  // the chain's end: Thursday's 113 waits for midnight
    const int64_t midnight = DateTime(2024, 1, 4).ticks();
    EXPECT_EQ(tab.dayShopId(), 113);
    EXPECT_EQ(tab.dayOfWeek(), 4);
    EXPECT_EQ(m_items.find(113)->coolTime(), midnight);
    // Reopening the shop or logging in again that evening leaves it waiting.
    tab.checkDay(m_items);
    // One second before midnight the stored weekday 4 still differs from today's 3. The login must
    // see this as a package that waits and not as a new day, or it would bring 111 back.
    setNow(DateTime(2024, 1, 3, 23, 59, 59));
    tab.checkLogin(1, m_items);
    EXPECT_EQ(tab.dayShopId(), 113);
    EXPECT_EQ(m_items.find(113)->coolTime(), midnight);
    // Thursday: it is the day's package and can be bought.
    setNow(DateTime(2024, 1, 4, 0, 0, 1));
    tab.checkDay(m_items);
    EXPECT_EQ(tab.dayShopId(), 113);
    // The moment is left in the state after it has passed. What opens the package is that
    // isCoolTime now answers false for it.
    EXPECT_EQ(m_items.find(113)->coolTime(), midnight);
    EXPECT_FALSE(KorvaneHelper::TimeHelper::isCoolTime(m_items.find(113)->coolTime()));
    // Friday brings Friday's.
    setNow(DateTime(2024, 1, 5, 8, 0, 0));
    tab.checkDay(m_items);
    // The chain never moved on during Thursday, and the new weekday alone replaces 113 with the
    // default for Friday.
    EXPECT_EQ(tab.dayShopId(), 118);
}

TEST_F(LocalShopTest, AWaitLeftFarAheadByTheClockGoingBackEndsAtTheNextCheck) {
    LocalShopPackageCategory tab(eShopCategory::Package);
    tab.checkDay(m_items);
    tab.setNextShopItem(m_items);
    tab.setNextShopItem(m_items);  // 113 waits for Thursday's midnight
    // From Monday at ten to Thursday's midnight is 62 hours, while a real wait for the next
    // midnight lasts at most one day. That is how a wait left over from a changed clock can be
    // told apart.
    setNow(DateTime(2024, 1, 1, 10, 0, 0));  // back to Monday
    tab.checkDay(m_items);
    EXPECT_EQ(tab.dayShopId(), 118) << "Monday's package";
    // The wait of 113 is cleared as well, so the package is not still locked when its own day
    // comes.
    EXPECT_EQ(m_items.find(113)->coolTime(), 0);
    EXPECT_EQ(m_items.find(118)->coolTime(), 0);
}

TEST_F(LocalShopTest, OddStoredPackageStatesCrashNothing) {
    // The text names the shop ids 777 and 778, which have no package row, and a weekday of 9,
    // beyond any real one.
    auto read = KorvaneHelper::JsonHelper::fromJson<LocalShopPackageCategory>(
        "{\"m_shopCategory\":1,\"m_onceItems\":[{\"shopId\":777,\"isClicked\":false}],\"m_removedOnceShopIds\":[],"
        "\"m_dayItem\":{\"shopId\":778,\"dayOfWeek\":9}}");
    ASSERT_TRUE(read);
    LocalShopPackageCategory& tab = *read;
    // Without a row there is no next link to follow, so the package of the day stays as it was.
    tab.setNextShopItem(m_items);  // 778 names no package row
    EXPECT_EQ(tab.dayShopId(), 778);
    // Weekday 9 does not match today, so the login sets Wednesday's default 111 and the state
    // heals itself.
    tab.checkLogin(1, m_items);
    EXPECT_EQ(tab.dayShopId(), 111) << "an unknown weekday is not today";
    EXPECT_NE(tab.findOnceItem(777), nullptr) << "an offer naming no row is kept";
    EXPECT_TRUE(logged(engine::LogType::Error, "Failed find shop package of shop id 777"));
}

}  // namespace
}  // namespace player_data_tests
