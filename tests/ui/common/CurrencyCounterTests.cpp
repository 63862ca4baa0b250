// The currency counters and their broadcaster: a table of the counters registered × the
// message (named counter or another; gain, loss or no change; start object or none; animation
// off), with each value over the frames, the flights, the pulses and how often the named
// counter starts counting; then duplicates, unknown removals, messages without a currency
// item, counters gone mid-burst, a newer amount during a flight and a new scene's counter.
#include "tests/ui/common/ItemUITest.h"

#include "ui/common/UIGameGetThrowItemEvent.h"

#include "game/Define.h"
#include "game/GameMsgHelper.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace game_ui_tests {
namespace {

using Id = eCurrencyValueId;
// A power of two is exact in a float, so frame times add up without rounding: 128 frames are
// exactly 4 seconds and 8 frames are 0.25.
constexpr float kDt = 1.0f / 32.0f;

// Shared steps of the tests below: build a counter with a known value, make an object for icons to
// start from, and post the currency message. Counters go under the current scene's main safe area,
// so a scene change takes them away too.
class CurrencyCounterTest : public ItemUITest {
protected:
    // Passing false to setAmount puts the starting value in place without counting, so a later
    // isCounting() can only come from the message under test. The defaults give the gold counter
    // at 1000 that the table's amounts are measured against.
    UICurrencyValue* counter(Id id, eCurrency currency = eCurrency::Gold, int64_t value = 1000) {
        UICurrencyValue* c = buildCurrencyValue(ui->getMainLastSafeArea()->transform(), currency, id, {140.0f, 28.0f});
        c->setAmount(value, false);
        return c;
    }
    // Where a reward was shown, a short flight from the counter's icon.
    engine::GameObject* startNear(UICurrencyValue* target) {
        engine::GameObject* go = engine::GameObject::create("Reward", ui->getMainLastSafeArea()->transform());
        go->addComponent<engine::RectTransform>()->setSizeDelta({40.0f, 40.0f});
        // The offset (3, 4) puts the start 5 units from the icon. It is taken from the icon's
        // position when called, so the counter has to be built first.
        go->transform()->setPosition(target->icon()->transform()->position() + engine::Vector3(3.0f, 4.0f, 0.0f));
        return go;
    }
    static std::shared_ptr<KorvaneHelper::LocalItem> gold(int64_t count) {
        return std::make_shared<KorvaneHelper::LocalItem>(1, Define::goldType, count, KorvaneHelper::ItemLevel(1), KorvaneHelper::ItemDurability(1),
                                                          KorvaneHelper::ItemGrade(0));
    }
    // The delay is 0 and the tests check values straight after this call, with no frame between,
    // so they rely on the message being handled before add() returns.
    static void post(Id id, std::shared_ptr<KorvaneHelper::LocalItem> item, engine::GameObject* start, bool isAnimation = true) {
        GameMsgHelper::getInstance()->add(std::make_unique<SetCurrencyItemMsg>(id, std::move(item), start, true, isAnimation), 0.0f);
    }
};

// One row of the table: the message to send, then what the lobby and shop counters must show right
// after it and over the following frames.
struct CounterCase {
    const char* name;
    Id named;            // the counter the message names
    // The new total the message carries, not a difference: 1500 is a gain of 500, 400 a loss of
    // 600.
    int64_t amount;      // from 1000
    bool withStart;
    bool isAnimation;
    bool movesAtOnce;    // the lobby counter: its number changes or counts right after the message
    // Still 1000 only when the shop itself is named with a gain and a start object, because its
    // number then waits for a landing. In the other rows it already equals the amount.
    int64_t shop;        // the shop counter, right after the message
    bool flies;
    int32_t countStarts;  // how often the lobby counter starts counting; -1: not checked
};

TEST_F(CurrencyCounterTest, RegisteredCountersByMessage) {
    // Example, the shop row: 1500 is sent to ShopWindow with a start object. The shop stays at
    // 1000 while icons fly, the lobby is not named and so jumps to 1500 at once, and therefore
    // movesAtOnce is true while countStarts is 0.
    const std::vector<CounterCase> cases = {
        {"gain with start: icons fly, the number moves at the first landing only", Id::LobbyMain, 1500, true, true, false, 1500, true, 1},
        {"gain without start: counts up at once", Id::LobbyMain, 1500, false, true, true, 1500, false, 1},
        {"no change with start: icons fly", Id::LobbyMain, 1000, true, true, false, 1000, true, -1},
        {"loss: counts down at once, nothing flies", Id::LobbyMain, 400, true, true, true, 400, false, 1},
        {"loss without animation: jumps", Id::LobbyMain, 400, true, false, true, 400, false, 0},
        {"gain for the shop: the lobby jumps", Id::ShopWindow, 1500, true, true, true, 1000, true, 0},
        {"another counter: every registered one jumps", Id::None, 1500, true, true, true, 1500, false, 0},
    };
    for (const CounterCase& c : cases) {
        SCOPED_TRACE(c.name);
        UICurrencyValue* lobby = counter(Id::LobbyMain);
        UICurrencyValue* shop = counter(Id::ShopWindow);
        UICurrencyValue* result = counter(Id::ShopCardPackResultNoticeWindow);
        // Same id as the lobby counter but another currency: the two can be registered together,
        // since a counter is found by currency and id. It must still hold 7 at the end.
        UICurrencyValue* cash = counter(Id::LobbyMain, eCurrency::Cash, 7);
        // The start object sits by the counter the icons should reach. The Id::None row gets one
        // too, beside the lobby counter, to show that a start object alone launches nothing.
        post(c.named, gold(c.amount), c.withStart ? startNear(c.named == Id::ShopWindow ? shop : lobby) : nullptr, c.isAnimation);
        // Both halves are needed: a counter that has just begun to count may still show 1000,
        // while one that jumps has a new value but never counts.
        EXPECT_EQ(lobby->value() != 1000 || lobby->isCounting(), c.movesAtOnce);
        EXPECT_EQ(shop->value(), c.shop);
        EXPECT_EQ(result->value(), c.amount) << "never named: jumps";
        // Counting that began with the message is entered here as the first start, because the
        // loop only adds changes from idle to counting. Without it, "gain without start" would
        // give 0 instead of 1.
        int32_t maxFlying = 0, starts = lobby->isCounting() ? 1 : 0;
        bool pulsed = false, counting = lobby->isCounting();
        // Runs 4 seconds, time enough for flights and counting to finish. Flights and pulses are
        // over by the end, so they are gathered frame by frame.
        for (int i = 0; i < 128; ++i) {
            frame(kDt);
            maxFlying = std::max(maxFlying, flyingIcons());
            pulsed = pulsed || lobby->isPulsing();
            if (lobby->isCounting() && !counting) ++starts;
            counting = lobby->isCounting();
        }
        EXPECT_EQ(lobby->value(), c.amount);
        EXPECT_EQ(shop->value(), c.amount);
        EXPECT_EQ(flyingIcons(), 0) << "every flight has landed";
        EXPECT_EQ(maxFlying > 0, c.flies) << maxFlying;
        // Only the lobby counter's pulse is watched, so the shop row expects false although its
        // icons do fly.
        EXPECT_EQ(pulsed, c.flies && c.named == Id::LobbyMain) << "the named counter pulses at its landings";
        if (c.countStarts >= 0) {
            EXPECT_EQ(starts, c.countStarts);
        }
        EXPECT_EQ(cash->value(), 7) << "another currency is not touched";
        for (UICurrencyValue* v : {lobby, shop, result, cash}) engine::destroy(v->gameObject());
        // Destroying is deferred to the end of the frame; this frame clears the four counters
        // before the next row builds new ones with the same ids.
        frame(kDt);
    }
}

TEST_F(CurrencyCounterTest, DuplicatesAndUnknownRemovalsAreWarningsAndKeepTheLiveCounter) {
    auto* broadcaster = CurrencyValueBroadcaster::instance();
    UICurrencyValue* first = counter(Id::LobbyMain);
    clearLogs();
    UICurrencyValue* second = counter(Id::LobbyMain, eCurrency::Gold, 5);
    // While the first counter is alive, a second with the same currency and id is turned away, and
    // lookups keep returning the first.
    EXPECT_EQ(broadcaster->find(eCurrency::Gold, Id::LobbyMain), first);
    EXPECT_EQ(logsOf(engine::LogType::Warning), std::vector<std::string>{"Already exist currency value id 1"});
    // The rejected duplicate goes away: the live counter stays registered.
    engine::destroy(second->gameObject());
    frame(kDt);
    EXPECT_EQ(broadcaster->find(eCurrency::Gold, Id::LobbyMain), first);
    // Id::None names no counter, so each registered gold counter jumps; reaching 77 shows the
    // first is still served, not merely found.
    post(Id::None, gold(77), nullptr);
    EXPECT_EQ(first->value(), 77);

    clearLogs();
    UICurrencyValue* token = buildCurrencyValue(ui->getMainLastSafeArea()->transform(), eCurrency::Token, Id::ShopWindow, {100.0f, 20.0f});
    // The first removal succeeds silently and the second finds nothing. Comparing the whole
    // warning list proves that only one of the two calls warned.
    broadcaster->unregist(token);
    broadcaster->unregist(token);
    EXPECT_EQ(logsOf(engine::LogType::Warning), std::vector<std::string>{"Not exist currency value id 3"});
    clearLogs();
    // This test builds no cash counter, so the warning is about the currency as a whole and not
    // about an id.
    post(Id::LobbyMain, std::make_shared<KorvaneHelper::LocalItem>(2, Define::cashType, 5, KorvaneHelper::ItemLevel(1),
                                                                   KorvaneHelper::ItemDurability(1), KorvaneHelper::ItemGrade(0)),
         nullptr);
    EXPECT_EQ(logsOf(engine::LogType::Warning), std::vector<std::string>{"Not exist currency type 2"});
}

TEST_F(CurrencyCounterTest, NoItemOrNotACurrencyChangesNothing) {
    UICurrencyValue* lobby = counter(Id::LobbyMain);
    post(Id::LobbyMain, nullptr, nullptr);
    auto card = std::make_shared<KorvaneHelper::LocalItem>(201, ItemType(eItem::CarCard, 1), 3, KorvaneHelper::ItemLevel(1),
                                                           KorvaneHelper::ItemDurability(1), KorvaneHelper::ItemGrade(0));
    post(Id::LobbyMain, card, startNear(lobby));
    // One second of frames, so that a flight wrongly started for the card would have time to land
    // and change the value.
    frames(10, 0.1f);
    EXPECT_EQ(lobby->value(), 1000);
    EXPECT_EQ(logsOf(engine::LogType::Warning).size(), 2u);
    EXPECT_TRUE(logsOf(engine::LogType::Exception).empty());
}

TEST_F(CurrencyCounterTest, LandingsOnACounterGoneMidBurstDoNothing) {
    UICurrencyValue* lobby = counter(Id::LobbyMain);
    post(Id::LobbyMain, gold(2000), startNear(lobby));
    // A quarter of a second leaves the burst under way, so landings are still due when the counter
    // is destroyed.
    frames(8, kDt);
    engine::destroy(lobby->gameObject());
    frames(128, kDt);
    EXPECT_TRUE(logsOf(engine::LogType::Exception).empty());
    // And across a scene change.
    UICurrencyValue* again = counter(Id::LobbyMain);
    post(Id::LobbyMain, gold(3000), startNear(again));
    frames(8, kDt);
    changeScene("ItemLobby");
    frames(128, kDt);
    EXPECT_TRUE(logsOf(engine::LogType::Exception).empty());
    // The broadcaster outlives the scene, so the old scene's counter must have left it; otherwise
    // this lookup would return a destroyed object.
    EXPECT_EQ(CurrencyValueBroadcaster::instance()->find(eCurrency::Gold, Id::LobbyMain), nullptr);
}

TEST_F(CurrencyCounterTest, ANewerAmountDuringAFlightWinsOverTheFirstLanding) {
    UICurrencyValue* lobby = counter(Id::LobbyMain);
    post(Id::LobbyMain, gold(1500), startNear(lobby));  // a reward's icons fly
    frames(2, kDt);
    // Sent two frames after the first message, before a landing has applied 1500. Without
    // animation 900 is set at once, and the landings still to come must not bring 1500 back.
    post(Id::LobbyMain, gold(900), nullptr, false);  // a purchase meanwhile
    EXPECT_EQ(lobby->value(), 900);
    bool pulsed = false;
    for (int i = 0; i < 128; ++i) {
        frame(kDt);
        pulsed = pulsed || lobby->isPulsing();
        // Checked in each frame, since a brief return towards 1500 could be missed by a single
        // check at the end.
        EXPECT_EQ(lobby->value(), 900) << "never back to the older amount, frame " << i;
    }
    EXPECT_TRUE(pulsed) << "late landings still pulse";
}

TEST_F(CurrencyCounterTest, ANewScenesCounterReplacesOneWaitingForItsDestroy) {
    UICurrencyValue* old = counter(Id::LobbyMain);
    engine::destroy(old->gameObject());  // deferred to the end of the frame
    // Built with no frame after the destroy, so the old counter is still registered. Unlike a live
    // duplicate, one waiting for its destroy gives way to the newcomer.
    UICurrencyValue* fresh = counter(Id::LobbyMain, eCurrency::Gold, 10);
    EXPECT_EQ(CurrencyValueBroadcaster::instance()->find(eCurrency::Gold, Id::LobbyMain), fresh);
    frame(kDt);  // the old one's destroy: the fresh one stays
    EXPECT_EQ(CurrencyValueBroadcaster::instance()->find(eCurrency::Gold, Id::LobbyMain), fresh);
    post(Id::None, gold(55), nullptr);
    EXPECT_EQ(fresh->value(), 55);
}

}  // namespace
}  // namespace game_ui_tests
