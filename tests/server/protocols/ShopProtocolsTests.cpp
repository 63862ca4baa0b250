// The shop protocols on the shipped shop tables with a few goods of their own: each buying
// protocol's checks in order as a table of failing cases (the nine stored values
// byte-identical across the request and a save point), then the purchases the rules single
// out, the charge against the shop price rule, refresh and reset on every tab.
#include "server/protocols/ShopProtocols.h"

#include "server/protocols/UserProtocols.h"

#include "tests/server/protocols/ProtocolTest.h"

#include "data/ShopPackageTable.h"
#include "game/Define.h"
#include "game/GameHelper.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace protocol_tests {
namespace {

// The shipped rows of a table, without its header line.
std::string shippedRows(const std::string& stem) {
    // Opened in text mode, so on a platform that ends lines with two characters the rows still
    // arrive with plain '\n', the ending that the rows appended below also use.
    std::ifstream in(testing_support::repositoryRoot() / "assets" / "tables" / (stem + ".tsv"));
    std::stringstream text;
    text << in.rdbuf();
    std::string rows = text.str();
    // When the text holds no newline, as with a table that failed to open, find answers npos, and
    // npos + 1 wraps to 0. The result is then the whole text, empty for a missing table, and no
    // exception is thrown.
    return rows.substr(rows.find('\n') + 1);
}

// Shipped goods used here:
//   90001 free pack 7001 (Free, limit 1, cool 4 h), 90002 ad pack 7002 (Ads, limit 3, cool 1 h),
//   90003 pack 7003 for 30 cash, 90004 eight-card pack 7004 for 220 cash, 90005 pack 7005 for
//   1000 gold; 30004 2000 gold for 20 tokens; 10001 -> 10002 the day packages, 10003 a
//   two-hour offer, 10004 an offer from login; upgrade row 1: 5011 for 2 cash; league row 1:
//   5 x 203 for 100 league points.
// Goods of the tests:
//   30901 100 gold for 10 cash, +50 % a purchase; 30902 car 101 for 1 cash; 30903 5 cash,
//   priced Free; 30904 gold for 1 cash, 2 in stock; 30905 100 gold for 10 league points;
//   30906 100 gold for 10 gold, cool time 60 s; 90901 pack 7003 for 5 cash, limit 2, cool
//   time 120 s.
const std::string kOwnGoods =
    "30901\t3\t0\t1\t100,100\t0\t50\t0\t2\t10\t0\t1\t1\t0\n"
    "30902\t3\t0\t101\t1,1\t0\t0\t0\t2\t1\t0\t1\t1\t0\n"
    "30903\t3\t0\t2\t5,5\t0\t0\t0\t6\t0\t0\t1\t1\t0\n"
    "30904\t3\t0\t1\t1,1\t2\t0\t0\t2\t1\t0\t1\t1\t0\n"
    "30905\t3\t0\t1\t100,100\t0\t0\t0\t8\t10\t0\t1\t1\t0\n"
    "30906\t3\t0\t1\t100,100\t0\t0\t0\t1\t10\t60\t1\t1\t0\n"
    "90901\t2\t0\t7003\t1,1\t2\t0\t0\t2\t5\t120\t1\t1\t0\n";

// The extra rows are joined directly to the shipped text, so each shipped table has to end with a
// newline or its last row would merge with the first added one. Upgrade row 99 and league row 9
// both hand out car 101 for a price of 1, so a player who can pay but already owns the car reaches
// a grant that fails.
std::map<std::string, std::string> shopRows() {
    return {
        {"ShopTable", shippedRows("ShopTable") + kOwnGoods},
        {"Shop_UpgradeTable", shippedRows("Shop_UpgradeTable") + "99\t101\t1\t2\t1\t0\n"},
        {"Shop_MultiTable", shippedRows("Shop_MultiTable") + "9\t101\t1\t8\t1\t0\n"},
    };
}

// Item ids of the currencies, for setItem and itemCount. They are not the price kinds of the shop
// rows: good 30905 has price kind 8 and is paid with league points, which are item 4 here.
// Define::getCurrencyType converts from kind to item.
constexpr int32_t kGold = 1;
constexpr int32_t kCash = 2;
constexpr int32_t kToken = 3;
constexpr int32_t kPoint = 4;

// Fixture for both the error tables and the single purchases. The requests go through the
// protocols, while shop(), packages() and state() reach into the live databases, so a test can
// arrange a situation beforehand and compare the result afterwards.
class ShopProtocolsTest : public ProtocolTest {
public:
    // The login comes first because it puts the offers in place, among them the one-time offer
    // 10004. The balances of 5000 gold and 500 cash are the figures that the expected amounts
    // below count from, such as 495 cash after a purchase for 5.
    void SetUp() override {
        ProtocolTest::SetUp();
        start(shopRows());
        shop().checkLogin(1);
        setItem(kGold, 5000);
        setItem(kCash, 500);
        stored();
    }
    ShopDB& shop() { return *db<ShopDB>(eDB::Shop); }
    LocalShopPackageCategory& packages() { return shop().shopCategories().packageCategory(); }
    std::shared_ptr<S2C_BuyShopItem> buy(int32_t shopId, int32_t buyCount = 1, bool isFree = false) {
        return send<S2C_BuyShopItem>(std::make_shared<C2S_BuyShopItem>(shopId, buyCount, isFree));
    }
    // A missing answer gives -1, which can be mistaken neither for success, which is 0, nor for
    // the errors expected here. EXPECT_NE does not stop the test, so the null check after it is
    // still needed.
    int32_t buyCode(int32_t shopId, int32_t buyCount = 1, bool isFree = false) {
        auto answer = buy(shopId, buyCount, isFree);
        EXPECT_NE(answer, nullptr);
        return answer ? answer->m_error : -1;
    }
    // The request type comes first and the answer type second. Both have to be named by the
    // caller, since neither can be deduced from the fill callback when it is passed as a lambda.
    template <class C, class S>
    int32_t code(const std::function<void(C&)>& fill) {
        auto answer = sendWith<C, S>(fill);
        EXPECT_NE(answer, nullptr);
        return answer ? answer->m_error : -1;
    }
    // A shop id of the tab that is not on offer now.
    int32_t notOffered(eShopCategory tab) {
        // The id is searched for at run time because the offer of a refreshing tab is drawn and
        // cannot be written down as a constant. The first row of the tab that is absent from the
        // current offer is taken; if there is none, the test is marked as failed and 0 is
        // returned.
        const LocalShopCategory* category = shop().shopCategories().getCategory(tab);
        const std::vector<int32_t> offered = category->getShopIdEnumerator();
        for (const ShopRow* row : GameProtocol::getTable<ShopTable>(eTable::Shop)->findRows(tab, 99)) {
            if (std::find(offered.begin(), offered.end(), row->id()) == offered.end()) return row->id();
        }
        ADD_FAILURE() << "every good of the tab is on offer";
        return 0;
    }
    // Takes the first good on offer. An empty tab fails the test and gives 0, so front() is not
    // called on an empty list.
    int32_t offered(eShopCategory tab) {
        const std::vector<int32_t> ids = shop().shopCategories().getCategory(tab)->getShopIdEnumerator();
        EXPECT_FALSE(ids.empty());
        return ids.empty() ? 0 : ids.front();
    }
    // Takes the id of the package row, not the shop id: row 3 is the offer sold as 10003. A failed
    // ASSERT_NE leaves only this helper, and the calling test goes on without the offer.
    void offerOnce(int32_t packageRowId) {
        const auto* row = GameProtocol::getRow<ShopPackageRow>(eTable::ShopPackage, packageRowId);
        ASSERT_NE(row, nullptr);
        packages().addOnceItem(shop().shopItems(), *row);
    }
    // Gives null for a good without a saved state, which several tests rely on to show that
    // nothing was kept.
    LocalShopItems::Item state(int32_t shopId) { return shop().shopItems().find(shopId); }
    // Saved cool times are absolute clock ticks, so a span in seconds has to be converted before
    // it is added to Clock::nowTicks().
    int64_t seconds(int64_t s) { return s * DateTime::kTicksPerSecond; }
};

// ---- the error tables

struct ErrorCase {
    // Becomes the last part of the test's name, so it has to be unique within its suite and
    // consist of characters that GoogleTest accepts there.
    const char* name;
    // May be null when the state left by SetUp already provokes the error.
    std::function<void(ShopProtocolsTest&)> setup;
    // Sends the request and returns the error code of its answer.
    std::function<int32_t(ShopProtocolsTest&)> send;
    eProtocolError error;
};

// ShopProtocolsTest already derives from the GoogleTest base class through its own base, so only
// the parameter interface is added; TestWithParam would bring in a second Test base.
class ShopErrorTest : public ShopProtocolsTest, public ::testing::WithParamInterface<ErrorCase> {};

// The snapshot is taken after the setup, so the changes the setup makes belong to the expected
// state and only those of the request can break the comparison. The error code alone would not
// reveal a price that was taken before a later check failed.
TEST_P(ShopErrorTest, AnErrorAnswerChangesNoStoredDatabase) {
    const ErrorCase& c = GetParam();
    if (c.setup) c.setup(*this);
    const Stored before = stored();
    EXPECT_EQ(c.send(*this), static_cast<int32_t>(c.error));
    EXPECT_EQ(stored(), before);
}

using T = ShopProtocolsTest;
// Builds the send step of a case. The arguments are captured by value because the returned lambda
// runs long after this function has ended, when the test itself is executed.
auto buying(int32_t shopId, int32_t buyCount = 1, bool isFree = false) {
    return [=](T& t) { return t.buyCode(shopId, buyCount, isFree); };
}
// The inner lambda may capture by reference, because it is used up within the code() call while
// the outer lambda's copy of id is still alive.
auto upgrading(int32_t id) {
    return [=](T& t) {
        return t.code<C2S_BuyShopUpgradeItem, S2C_BuyShopUpgradeItem>([&](C2S_BuyShopUpgradeItem& c) { c.m_shopUpgradeId = id; });
    };
}
auto league(int32_t id) {
    return [=](T& t) { return t.code<C2S_BuyLeagueItem, S2C_BuyLeagueItem>([&](C2S_BuyLeagueItem& c) { c.m_shopMultiId = id; }); };
}
auto refreshing(eShopCategory tab) {
    return [=](T& t) {
        return t.code<C2S_RefreshShopCategory, S2C_RefreshShopCategory>([&](C2S_RefreshShopCategory& c) { c.m_shopCategory = tab; });
    };
}
// Takes a plain number rather than the enum, so the table can send values that name no tab, such
// as 6 and -1.
auto resetting(int32_t tab) {
    return [=](T& t) {
        return t.code<C2S_ResetShopItem, S2C_ResetShopItem>(
            [&](C2S_ResetShopItem& c) { c.m_shopCategory = static_cast<eShopCategory>(tab); });
    };
}

// The shortage cases sit one unit below the price, 999 for 1000 gold, 29 for 30 cash and 19 for 20
// tokens, so they would also catch a comparison that is off by one. Cases that break two rules at
// once fix which check answers first. 90002 with a count of 4 fails because only 3 packs are held.
// The owned car fails at the grant, after the checks have passed, and so shows that the price is
// not kept.
INSTANTIATE_TEST_SUITE_P(
    BuyShopItem, ShopErrorTest,
    ::testing::Values(
        ErrorCase{"UnknownShopId", nullptr, buying(12345), eProtocolError::FailedFindRow},
        ErrorCase{"BuyCountZero", nullptr, buying(90003, 0), eProtocolError::NotEnoughBuyCount},
        ErrorCase{"BuyCountNegative", nullptr, buying(90002, -3, true), eProtocolError::NotEnoughBuyCount},
        ErrorCase{"PartsGoodNotOnOffer", nullptr, [](T& t) { return t.buyCode(t.notOffered(eShopCategory::Parts)); },
                  eProtocolError::FailedFindShopItem},
        ErrorCase{"CarGoodNotOnOffer", nullptr, [](T& t) { return t.buyCode(t.notOffered(eShopCategory::Car)); },
                  eProtocolError::FailedFindShopItem},
        ErrorCase{"CoolTimeRunning",
                  [](T& t) { t.shop().shopItems().findOrCreate(90001)->setCoolTime(600); },
                  buying(90001, 1, true), eProtocolError::IsCoolTime},
        ErrorCase{"CoolTimeBeforeStock",
                  [](T& t) {
                      // Both the cool time and the empty stock would refuse this purchase.
                      // Expecting IsCoolTime pins the order of the two checks.
                      auto s = t.shop().shopItems().findOrCreate(90001);
                      s->setCoolTime(600);
                      s->stock(0);
                  },
                  buying(90001, 1, true), eProtocolError::IsCoolTime},
        ErrorCase{"NoStock", [](T& t) { t.shop().shopItems().findOrCreate(30904)->stock(0); }, buying(30904),
                  eProtocolError::NotEnoughStock},
        ErrorCase{"StockBeforePrice",
                  [](T& t) {
                      // With neither stock nor cash, the answer has to name the stock, so the
                      // price is not looked at first.
                      t.shop().shopItems().findOrCreate(30904)->stock(0);
                      t.setItem(kCash, 0);
                  },
                  buying(30904), eProtocolError::NotEnoughStock},
        ErrorCase{"NotEnoughGold", [](T& t) { t.setItem(kGold, 999); }, buying(90005), eProtocolError::NotEnoughGold},
        ErrorCase{"NotEnoughCash", [](T& t) { t.setItem(kCash, 29); }, buying(90003), eProtocolError::NotEnoughCash},
        ErrorCase{"NotEnoughToken", [](T& t) { t.setItem(kToken, 19); }, buying(30004), eProtocolError::NotEnoughToken},
        ErrorCase{"NotEnoughPoint", nullptr, buying(30905), eProtocolError::NotEnoughPoint},
        ErrorCase{"FreeFlagOutsideCardPacksStillPriced", [](T& t) { t.setItem(kCash, 9); }, buying(30901, 1, true),
                  eProtocolError::NotEnoughCash},
        ErrorCase{"PriceWithItsRiseShort",
                  [](T& t) {
                      t.shop().shopItems().findOrCreate(30901)->purchaseNumber(2);  // 10 + 2 x 50 % = 20
                      // 19 cash would cover the base price of 10 but is one short of 20, so the
                      // error appears only if the saved purchase number goes into the price.
                      t.setItem(kCash, 19);
                  },
                  buying(30901), eProtocolError::NotEnoughCash},
        ErrorCase{"FreePacksShort", nullptr, buying(90002, 4, true), eProtocolError::NotEnoughBuyCount},
        ErrorCase{"AdPackWithoutTheFlagPaidWithPacks", [](T& t) { t.setItem(7002, 0); }, buying(90002, 1, false),
                  eProtocolError::NotEnoughBuyCount},
        ErrorCase{"FreeFlagOnAPricedPackPaysWithPacks", nullptr, buying(90003, 1, true), eProtocolError::NotEnoughBuyCount},
        ErrorCase{"OnceOfferNotOffered", nullptr, buying(10002), eProtocolError::FailedFindShopItem},
        ErrorCase{"DayPackageWithoutState", [](T& t) { t.shop().shopItems().remove(10001); }, buying(10001),
                  eProtocolError::FailedFindShopItem},
        ErrorCase{"DayPackageWaiting", [](T& t) { t.state(10001)->setCoolTime(3600); }, buying(10001),
                  eProtocolError::IsCoolTime},
        ErrorCase{"DayPackageOnAnotherWeekday", [](T& t) { t.setNow(DateTime(2024, 1, 4, 9, 0, 0)); }, buying(10001),
                  eProtocolError::NotMatchPackageDayOfWeek},
        ErrorCase{"TimeOfferWithoutState",
                  [](T& t) {
                      // The offer stays listed among the one-time items while its saved state is
                      // taken away, which differs from OnceOfferNotOffered although both end in
                      // the same error.
                      t.offerOnce(3);
                      t.shop().shopItems().remove(10003);
                  },
                  buying(10003), eProtocolError::FailedFindShopItem},
        ErrorCase{"TimeOfferExpired",
                  [](T& t) {
                      t.offerOnce(3);
                      // One minute after the two hours have run out.
                      // ATimeOfferSellsWhileItsPeriodRuns covers the other side of the limit, at
                      // 13:59.
                      t.setNow(DateTime(2024, 1, 3, 14, 1, 0));
                  },
                  buying(10003), eProtocolError::ExpiredPeriod},
        ErrorCase{"GrantOfAnOwnedCar", [](T& t) { t.addCar(101); }, buying(30902), eProtocolError::AlreadyExistCar}),
    [](const auto& info) { return std::string(info.param.name); });

// Row 1 costs 2 cash, so 1 is just too little. Row 99 costs 1 and the player holds 500, so that
// case can fail only at the grant of the car, and the stored cash must still be whole afterwards.
INSTANTIATE_TEST_SUITE_P(
    BuyShopUpgradeItem, ShopErrorTest,
    ::testing::Values(ErrorCase{"UnknownId", nullptr, upgrading(12345), eProtocolError::FailedFindRow},
                      ErrorCase{"NotEnoughCash", [](T& t) { t.setItem(kCash, 1); }, upgrading(1), eProtocolError::NotEnoughCash},
                      ErrorCase{"GrantOfAnOwnedCar", [](T& t) { t.addCar(101); }, upgrading(99),
                                eProtocolError::AlreadyExistCar}),
    [](const auto& info) { return std::string(info.param.name); });

// Row 1 costs 100 league points, so 99 is the largest balance that is still refused.
INSTANTIATE_TEST_SUITE_P(
    BuyLeagueItem, ShopErrorTest,
    ::testing::Values(ErrorCase{"UnknownId", nullptr, league(12345), eProtocolError::FailedFindRow},
                      ErrorCase{"NotEnoughPoint", [](T& t) { t.setItem(kPoint, 99); }, league(1), eProtocolError::NotEnoughPoint},
                      ErrorCase{"GrantOfAnOwnedCar",
                                [](T& t) {
                                    t.addCar(101);
                                    // The price of row 9 is 1 point, so 10 points get the request
                                    // past the price check and on to the grant that fails.
                                    t.setItem(kPoint, 10);
                                },
                                league(9), eProtocolError::AlreadyExistCar}),
    [](const auto& info) { return std::string(info.param.name); });

// A refresh costs 20 cash, so 19 is one short. The tabs that cannot be refreshed are tried with
// the full 500 cash, so their refusal cannot come from the price.
INSTANTIATE_TEST_SUITE_P(
    RefreshShopCategory, ShopErrorTest,
    ::testing::Values(ErrorCase{"NotEnoughCash", [](T& t) { t.setItem(kCash, 19); }, refreshing(eShopCategory::Parts),
                                eProtocolError::NotEnoughCash},
                      ErrorCase{"PackageTab", nullptr, refreshing(eShopCategory::Package), eProtocolError::FailedRefreshShopItemRefresh},
                      ErrorCase{"CardPackTab", nullptr, refreshing(eShopCategory::CardPack), eProtocolError::FailedRefreshShopItemRefresh},
                      ErrorCase{"CurrencyTab", nullptr, refreshing(eShopCategory::Currency), eProtocolError::FailedRefreshShopItemRefresh},
                      ErrorCase{"NoTab", nullptr, refreshing(eShopCategory::None), eProtocolError::FailedRefreshShopItemRefresh},
                      ErrorCase{"NoRefreshLeft",
                                [](T& t) {
                                    // Uses up the three refreshes directly on the database, so the
                                    // request that follows is the fourth. A failed ASSERT_TRUE
                                    // ends only this lambda, but the test is still marked as
                                    // failed.
                                    for (int n = 0; n < 3; ++n) ASSERT_TRUE(t.shop().refreshCategory(eShopCategory::Car, 1));
                                },
                                refreshing(eShopCategory::Car), eProtocolError::FailedRefreshShopItemRefresh}),
    [](const auto& info) { return std::string(info.param.name); });

// The values next to the valid range of 1 to 5 on both sides, and a negative one.
// ResetRestoresTheRefreshingTabsAndLeavesTheOthers covers the range itself.
INSTANTIATE_TEST_SUITE_P(
    ResetShopItem, ShopErrorTest,
    ::testing::Values(ErrorCase{"None", nullptr, resetting(0), eProtocolError::FailedResetShopItemRefresh},
                      ErrorCase{"AboveCar", nullptr, resetting(6), eProtocolError::FailedResetShopItemRefresh},
                      ErrorCase{"Negative", nullptr, resetting(-1), eProtocolError::FailedResetShopItemRefresh}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- BuyShopItem successes

TEST_F(ShopProtocolsTest, ThreeFreePacksRefillToTheLimitAndWaitForTheCoolTime) {
    // The rest of the test counts from these three packs: 3 - 3 leaves 0, which triggers the
    // refill to the limit of 3. The single purchase at the end leaves 3 - 1 = 2, and because that
    // is not 0 nothing is refilled.
    ASSERT_EQ(itemCount(7002), 3);
    auto answer = buy(90002, 3, true);
    ASSERT_NE(answer, nullptr);
    ASSERT_EQ(answer->m_error, 0);
    EXPECT_EQ(answer->m_currency, nullptr) << "an ad pack has no currency item";
    EXPECT_EQ(itemCount(7002), 3) << "emptied, then refilled to the limit";
    EXPECT_EQ(answer->m_localItemCount, 3);
    ASSERT_NE(answer->m_localShopItem, nullptr);
    EXPECT_EQ(answer->m_localShopItem, state(90002)) << "the saved state, created by the purchase";
    // An exact comparison works because the test clock moves only when a test moves it. The hour
    // is 3600 seconds.
    EXPECT_EQ(state(90002)->coolTime(), engine::Clock::nowTicks() + seconds(3600));
    // The number counts purchases, not packs: three packs in one request raise it by 1.
    EXPECT_EQ(state(90002)->purchaseNumber(), 1);
    const std::vector<int32_t> listed = shop().shopCategories().cardPackCategory().getShopIdEnumerator();
    // The state that the purchase creates must not add the good to the tab a second time.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), 90002), 1);
    EXPECT_EQ(answer->m_localAddItemActor->getAddItemEnumerator().size(), 3u) << "each pack opened";
    EXPECT_EQ(items().items().getCount(kCash), 500) << "nothing else paid";

    EXPECT_EQ(buyCode(90002, 1, true), static_cast<int32_t>(eProtocolError::IsCoolTime));
    // One second more than the cool time of 3600 seconds.
    m_clock->advanceSeconds(3601);
    EXPECT_EQ(buyCode(90002, 1, true), 0);
    EXPECT_EQ(itemCount(7002), 2) << "one taken, no refill while packs remain";
}

TEST_F(ShopProtocolsTest, APackPaidWithCurrencyRefillsAPackRecordItDidNotHold) {
    // Without this precondition the test would not show that the refill can create a record. The
    // purchase costs 5 of the 500 cash, and as no pack was held the count goes from 0 to the limit
    // of 2.
    ASSERT_EQ(items().items().find(7003), nullptr);
    auto answer = buy(90901);
    ASSERT_NE(answer, nullptr);
    ASSERT_EQ(answer->m_error, 0);
    EXPECT_EQ(itemCount(kCash), 495);
    ASSERT_NE(items().items().find(7003), nullptr) << "the refill creates the record";
    EXPECT_EQ(itemCount(7003), 2);
    EXPECT_EQ(state(90901)->coolTime(), engine::Clock::nowTicks() + seconds(120));
}

TEST_F(ShopProtocolsTest, AFreePricedPackIsPaidWithHeldPacksWhateverTheFlagSays) {
    // The limit of 7001 is 1, so one purchase takes the only pack, reaches 0 and refills to 1. The
    // unchanged count therefore does not mean that nothing was paid; the cool time that has
    // started shows that the purchase took place.
    ASSERT_EQ(itemCount(7001), 1);
    ASSERT_EQ(buyCode(90001, 1, false), 0);
    EXPECT_EQ(itemCount(7001), 1) << "taken and refilled";
    EXPECT_EQ(buyCode(90001, 1, false), static_cast<int32_t>(eProtocolError::IsCoolTime)) << "and its cool time started";
    // With the held pack gone there is nothing to pay with. The cool time of four hours is 14400
    // seconds, so after 14401 it no longer hides the error for the missing pack.
    items().items().remove(ItemType(eItem::CardPack, 1));
    m_clock->advanceSeconds(14401);
    EXPECT_EQ(buyCode(90001, 1, false), static_cast<int32_t>(eProtocolError::NotEnoughBuyCount));
}

TEST_F(ShopProtocolsTest, AFreeFlagOutsideCardPacksIsIgnoredAndThePriceTaken) {
    // 30901 gives 100 gold for 10 cash, so 500 becomes 490 and 5000 becomes 5100. The free flag
    // changes neither amount, and the answer carries the reduced cash item.
    auto answer = buy(30901, 1, true);
    ASSERT_NE(answer, nullptr);
    ASSERT_EQ(answer->m_error, 0);
    EXPECT_EQ(items().items().getCount(kCash), 490);
    EXPECT_EQ(items().items().getCount(kGold), 5100);
    ASSERT_NE(answer->m_currency, nullptr);
    EXPECT_EQ(answer->m_currency->count(), 490);
}

TEST_F(ShopProtocolsTest, AdsAndFreePriceKindsCostNothingAndAnswerNoCurrencyItem) {
    // 30003 is the good paid by watching an ad, 30903 the one with the price kind Free. Both give
    // cash, which is why gold is the balance checked inside the loop.
    for (int32_t shopId : {30003, 30903}) {
        auto answer = buy(shopId);
        ASSERT_NE(answer, nullptr) << shopId;
        EXPECT_EQ(answer->m_error, 0) << shopId;
        EXPECT_EQ(answer->m_currency, nullptr) << shopId;
        EXPECT_EQ(items().items().getCount(kGold), 5000) << shopId;
    }
    // Each of the two goods adds 5 cash: 500 + 5 + 5 = 510.
    EXPECT_EQ(items().items().getCount(kCash), 510);
    EXPECT_EQ(buyCode(30003), static_cast<int32_t>(eProtocolError::IsCoolTime)) << "the ad good waits its cool time";
}

TEST_F(ShopProtocolsTest, TheChargeIsTheShopPriceOfTheSavedGoodAsPurchasesRise) {
    int64_t cash = 500;
    for (int32_t n = 0; n < 4; ++n) {
        // The price is worked out from the number of purchases made before this one: n = 0 gives
        // 10, n = 1 gives 15, n = 2 gives 20 and n = 3 gives 25.
        const int32_t price = GameHelper::calcShopPrice(10, 0, n, 50);
        ASSERT_EQ(buyCode(30901), 0) << n;
        cash -= price;
        EXPECT_EQ(items().items().getCount(kCash), cash) << n;
        EXPECT_EQ(state(30901)->purchaseNumber(), n + 1);
    }
    // The loop compares the charge with calcShopPrice itself and would accept an error in that
    // function. The written-out sum of 70 checks the prices independently of it.
    EXPECT_EQ(500 - cash, 10 + 15 + 20 + 25) << "each purchase dearer by the price-up step";
}

TEST_F(ShopProtocolsTest, TheChargeOfAnOfferOnSaleIsTheShopPriceWithTheSale) {
    // The offer is drawn, so the good and its price are read from the table instead of being fixed
    // here. Sale, purchase number and stock are then set by hand, so that both price factors take
    // part in the charge.
    const int32_t shopId = offered(eShopCategory::Parts);
    const ShopRow* row = GameProtocol::getRow<ShopRow>(eTable::Shop, shopId);
    ASSERT_NE(row, nullptr);
    state(shopId)->salePercent(20);
    state(shopId)->purchaseNumber(3);
    state(shopId)->stock(5);
    const eCurrency type = row->m_priceType;
    // Read only after the state has been prepared and just before the purchase, so the difference
    // below is the charge alone. The row's price kind is converted to the item that holds the
    // balance.
    const int64_t before = items().items().getCount(Define::getCurrencyType(type));
    auto answer = buy(shopId);
    ASSERT_NE(answer, nullptr);
    ASSERT_EQ(answer->m_error, 0);
    EXPECT_EQ(before - items().items().getCount(Define::getCurrencyType(type)),
              GameHelper::calcShopPrice(row->m_priceValue, 20, 3, row->m_priceUpPercent));
    EXPECT_EQ(state(shopId)->stock(), 4);
    EXPECT_EQ(state(shopId)->purchaseNumber(), 4);
    // The row gives a range of counts rather than a fixed number, and some of the item may have
    // been held before, so only the lower end can be expected.
    EXPECT_GE(itemCount(row->m_itemId), row->m_counts.min);
}

TEST_F(ShopProtocolsTest, AWaitSetFurtherAheadThanTheCoolTimeCountsAsPassed) {
    // The good has a cool time of 60 seconds, so no purchase can set a wait further ahead than
    // that. 60 seconds is the longest wait that still counts; 61 can only come from a clock that
    // was moved back, and the purchase goes through instead of blocking the player.
    auto s = shop().shopItems().findOrCreate(30906);
    s->setCoolTimeTick(engine::Clock::nowTicks() + seconds(60));
    EXPECT_EQ(buyCode(30906), static_cast<int32_t>(eProtocolError::IsCoolTime)) << "a wait of one cool time runs";
    s->setCoolTimeTick(engine::Clock::nowTicks() + seconds(61));
    ASSERT_EQ(buyCode(30906), 0) << "the clock was set back";
    EXPECT_EQ(state(30906)->coolTime(), engine::Clock::nowTicks() + seconds(60)) << "a fresh wait from now";
}

TEST_F(ShopProtocolsTest, TheStockOfAnOfferRunsOut) {
    const int32_t shopId = offered(eShopCategory::Car);
    const ShopRow* row = GameProtocol::getRow<ShopRow>(eTable::Shop, shopId);
    // Enough tokens that the purchases below are not stopped by that currency. The purchase has to
    // get as far as the stock.
    setItem(kToken, 1000);
    ASSERT_EQ(state(shopId)->stock(), row->m_limitCount);
    ASSERT_EQ(buyCode(shopId), 0);
    EXPECT_EQ(state(shopId)->stock(), row->m_limitCount - 1);
    // The row is drawn, so its limit is not known in advance. The refusal can be checked after a
    // single purchase only when the limit is 1; with a higher limit the test ends with the
    // decreased stock.
    if (row->m_limitCount == 1) {
        EXPECT_EQ(buyCode(shopId), static_cast<int32_t>(eProtocolError::NotEnoughStock));
    }
}

TEST_F(ShopProtocolsTest, TheDayPackageFollowsItsChainAndThenWaitsForTomorrowsDefault) {
    // The chain runs from 10001 to 10002 on the same day and back to 10001 for the next day. The
    // first step has no wait, the second waits until midnight, and in between the id that is not
    // the current day package is refused.
    ASSERT_EQ(packages().dayShopId(), 10001);
    auto first = buy(10001);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->m_error, 0);
    EXPECT_EQ(first->m_nextPackageShopId, 10002);
    EXPECT_EQ(first->m_nextPackageCoolTime, 0);
    EXPECT_EQ(first->m_localShopItem, nullptr) << "the package tab keeps no state for the purchase";
    EXPECT_EQ(itemCount(8001), 0) << "a package is opened into its contents";
    EXPECT_EQ(packages().dayShopId(), 10002);

    auto second = buy(10002);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->m_error, 0);
    const int64_t midnight = DateTime(2024, 1, 4, 0, 0, 0).ticks();
    EXPECT_EQ(second->m_nextPackageShopId, 10001);
    EXPECT_EQ(second->m_nextPackageCoolTime, midnight);
    // January 4, 2024 is a Thursday, day 4 when Sunday is 0. The category already carries
    // tomorrow's weekday, so the purchase on that day passes the weekday check that
    // DayPackageOnAnotherWeekday fails.
    EXPECT_EQ(packages().dayOfWeek(), 4);
    EXPECT_EQ(buyCode(10001), static_cast<int32_t>(eProtocolError::IsCoolTime));
    EXPECT_EQ(buyCode(10002), static_cast<int32_t>(eProtocolError::FailedFindShopItem)) << "no longer the day's";

    setNow(DateTime(2024, 1, 4, 8, 0, 0));
    ASSERT_NE(send<S2C_GetShopItems>(std::make_shared<C2S_GetShopItems>()), nullptr);
    EXPECT_EQ(packages().dayShopId(), 10001);
    EXPECT_EQ(buyCode(10001), 0) << "tomorrow's default, on its day";
}

TEST_F(ShopProtocolsTest, AOneTimeOfferIsBoughtOnceAndThenGoneForGood) {
    ASSERT_NE(packages().findOnceItem(10004), nullptr) << "offered from login";
    auto answer = buy(10004);
    ASSERT_NE(answer, nullptr);
    ASSERT_EQ(answer->m_error, 0);
    EXPECT_EQ(answer->m_nextPackageShopId, 10004);
    EXPECT_EQ(packages().findOnceItem(10004), nullptr);
    EXPECT_EQ(state(10004), nullptr);
    // The id is remembered in the removed list once the offer and its state are gone. The second
    // login below shows that the offer does not return, although the first one had brought it.
    ASSERT_EQ(packages().removedOnceShopIds(), std::vector<int32_t>{10004});

    EXPECT_EQ(buyCode(10004), static_cast<int32_t>(eProtocolError::FailedFindShopItem));
    shop().checkLogin(1);
    EXPECT_EQ(packages().findOnceItem(10004), nullptr) << "a later login does not offer it again";
}

TEST_F(ShopProtocolsTest, ATimeOfferSellsWhileItsPeriodRuns) {
    offerOnce(3);
    // One minute before the two-hour offer ends. Buying it also takes it off the list of one-time
    // items.
    setNow(DateTime(2024, 1, 3, 13, 59, 0));
    ASSERT_EQ(buyCode(10003), 0);
    EXPECT_EQ(packages().findOnceItem(10003), nullptr);
}

// ---- the upgrade window and the league shop

TEST_F(ShopProtocolsTest, AnUpgradeMaterialIsBoughtForItsPrice) {
    // Row 1 costs 2 cash, so 500 becomes 498, both in the stored items and in the currency item of
    // the answer.
    auto answer = sendWith<C2S_BuyShopUpgradeItem, S2C_BuyShopUpgradeItem>([](C2S_BuyShopUpgradeItem& c) { c.m_shopUpgradeId = 1; });
    ASSERT_NE(answer, nullptr);
    ASSERT_EQ(answer->m_error, 0);
    EXPECT_EQ(items().items().getCount(kCash), 498);
    ASSERT_NE(answer->m_currencyItem, nullptr);
    EXPECT_EQ(answer->m_currencyItem->count(), 498);
    ASSERT_NE(answer->m_buyItem, nullptr);
    EXPECT_EQ(answer->m_buyItem->id(), 5011);
    EXPECT_EQ(answer->m_itemStatus, eItemStatus::None) << "no car needs it";
}

TEST_F(ShopProtocolsTest, ALeagueGoodIsBoughtWithLeaguePoints) {
    // The points have to be handed out first, since SetUp gives none. The price of 100 leaves 50.
    setItem(kPoint, 150);
    auto answer = sendWith<C2S_BuyLeagueItem, S2C_BuyLeagueItem>([](C2S_BuyLeagueItem& c) { c.m_shopMultiId = 1; });
    ASSERT_NE(answer, nullptr);
    ASSERT_EQ(answer->m_error, 0);
    EXPECT_EQ(answer->m_shopId, 1);
    EXPECT_EQ(itemCount(kPoint), 50);
    ASSERT_NE(answer->m_currencyItem, nullptr);
    EXPECT_EQ(answer->m_currencyItem->count(), 50);
    ASSERT_NE(answer->m_buyItem, nullptr);
    EXPECT_EQ(answer->m_buyItem->id(), 203);
    EXPECT_EQ(itemCount(203), 5);
}

// ---- refresh, reset, reading, one-time offers

TEST_F(ShopProtocolsTest, RefreshDrawsANewOfferOnTheRefreshingTabsForCash) {
    for (eShopCategory tab : {eShopCategory::Parts, eShopCategory::Car}) {
        // The pointer is taken before the request and points to the live category. The refresh
        // count is read through it afterwards, and the answer must carry this same object rather
        // than a copy. The cast holds because only the two refreshing tabs are visited.
        const auto* category = static_cast<const LocalShopRefreshCategory*>(shop().shopCategories().getCategory(tab));
        const int32_t count = category->refreshCount();
        const int64_t cash = itemCount(kCash);
        auto answer = sendWith<C2S_RefreshShopCategory, S2C_RefreshShopCategory>([&](C2S_RefreshShopCategory& c) { c.m_shopCategory = tab; });
        ASSERT_NE(answer, nullptr);
        ASSERT_EQ(answer->m_error, 0);
        EXPECT_EQ(category->refreshCount(), count - 1);
        EXPECT_EQ(itemCount(kCash), cash - 20);
        ASSERT_NE(answer->m_cash, nullptr);
        EXPECT_EQ(answer->m_cash->count(), cash - 20);
        EXPECT_EQ(answer->m_localShopCategory.get(), category);
        // Every good of the new offer needs its saved state, since stock and sale are read from
        // there.
        for (int32_t id : category->getShopIdEnumerator()) EXPECT_NE(state(id), nullptr) << id;
    }
}

TEST_F(ShopProtocolsTest, ResetRestoresTheRefreshingTabsAndLeavesTheOthers) {
    // One refresh is spent on each tab first, so the count of 3 after the reset is a real change.
    // Moving the clock by 60 seconds does the same for the cool time, which has to be counted anew
    // from the later moment.
    for (eShopCategory tab : {eShopCategory::Parts, eShopCategory::Car}) ASSERT_TRUE(shop().refreshCategory(tab, 1));
    m_clock->advanceSeconds(60);
    for (int32_t value = 1; value <= 5; ++value) {
        const auto tab = static_cast<eShopCategory>(value);
        const bool refreshes = tab == eShopCategory::Parts || tab == eShopCategory::Car;
        // Taken anew for each tab, because resetting a refreshing tab changes the stored values
        // and the next tab has to be compared with the state after that.
        const Stored before = stored();
        auto answer = sendWith<C2S_ResetShopItem, S2C_ResetShopItem>([&](C2S_ResetShopItem& c) { c.m_shopCategory = tab; });
        ASSERT_NE(answer, nullptr) << value;
        EXPECT_EQ(answer->m_error, 0) << value;
        ASSERT_NE(answer->m_localShopCategory, nullptr) << value;
        EXPECT_EQ(answer->m_localShopCategory->shopCategory(), tab);
        if (refreshes) {
            EXPECT_EQ(answer->m_localShopCategory->refreshCount(), 3) << value;
            // 21600 seconds are six hours, counted from the reset and not from the earlier
            // refresh.
            EXPECT_EQ(answer->m_localShopCategory->coolTime(), engine::Clock::nowTicks() + seconds(21600)) << value;
        } else {
            EXPECT_EQ(stored(), before) << value << ": nothing changes";
        }
    }
}

TEST_F(ShopProtocolsTest, GetShopItemAnswersTheGoodsStateAndTheCarOfACarCard) {
    auto car = addCar(101);
    const int32_t cardGood = 50001;  // car card 201 of car 101
    auto answer = sendWith<C2S_GetShopItem, S2C_GetShopItem>([&](C2S_GetShopItem& c) { c.m_shopId = cardGood; });
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->m_error, 0);
    // Compares the pointers, so the answer has to hold the very car that the player owns. For the
    // gold good there is no car, and the item count is the gold held, 5000.
    EXPECT_EQ(answer->m_localCar, car);
    EXPECT_EQ(answer->m_userLevel, user().levelExp().level);
    auto gold = sendWith<C2S_GetShopItem, S2C_GetShopItem>([](C2S_GetShopItem& c) { c.m_shopId = 30001; });
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->m_localCar, nullptr);
    EXPECT_EQ(gold->m_localShopItem, nullptr) << "never bought";
    EXPECT_EQ(gold->m_localItemCount, 5000);
    auto unknown = sendWith<C2S_GetShopItem, S2C_GetShopItem>([](C2S_GetShopItem& c) { c.m_shopId = 4242; });
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->m_error, static_cast<int32_t>(eProtocolError::FailedFindRow));
}

TEST_F(ShopProtocolsTest, GetShopCategoryAnswersNoneForAValueThatNamesNoTab) {
    // 2 is a real tab, 0 and 6 lie outside the range. Unlike ResetShopItem, this request does not
    // refuse such a value: the error stays 0, the category is null, and the shop items are still
    // answered.
    for (int32_t value : {0, 2, 6}) {
        auto answer = sendWith<C2S_GetShopCategory, S2C_GetShopCategory>(
            [&](C2S_GetShopCategory& c) { c.m_shopCategory = static_cast<eShopCategory>(value); });
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->m_error, 0);
        EXPECT_EQ(answer->m_localShopCategory != nullptr, value == 2) << value;
        EXPECT_NE(answer->m_localShopItems, nullptr);
    }
}

TEST_F(ShopProtocolsTest, ClickingAOneTimeOfferMarksItAndAnUnknownIdChangesNothing) {
    // 777 is no one-time offer, yet the answer is a success, so only the comparison of the stored
    // values shows that the click had no effect.
    const Stored before = stored();
    auto unknown = send<S2C_ClickPackageOnceItem>(std::make_shared<C2S_ClickPackageOnceItem>(777));
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->m_error, 0);
    EXPECT_EQ(stored(), before);
    ASSERT_NE(send<S2C_ClickPackageOnceItem>(std::make_shared<C2S_ClickPackageOnceItem>(10004)), nullptr);
    ASSERT_NE(packages().findOnceItem(10004), nullptr);
    EXPECT_TRUE(packages().findOnceItem(10004)->isClicked);
}

}  // namespace
}  // namespace protocol_tests
