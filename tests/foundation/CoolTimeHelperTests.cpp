/*
 * Checks the cooldown registry from the creation of a listener by id, through starting, looping,
 * stopping and counting down, to disposal. The fixture installs a fake wall clock and the
 * coroutine host, and tick() moves clock and game on together in quarter seconds, so the exact
 * frame of an event can be predicted. Callables from hooks() append to m_heard with the current
 * frame number, and comparing that whole list also catches extra or misordered events. Cool times
 * are absolute wall-clock moments in ticks, while the waits behind them run in game seconds;
 * several expected values rest on that split.
 */
#include "foundation/CoolTimeHelper.h"
#include "foundation/CoolTimeListener.h"
#include "foundation/CoroutineHelper.h"
#include "foundation/DateTime.h"
#include "foundation/TimeHelper.h"

#include "tests/foundation/FoundationTest.h"

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace foundation_tests {
namespace {

using engine::LogType;
using KorvaneHelper::CoolTimeHelper;
using KorvaneHelper::CoolTimeListener;
using KorvaneHelper::CoroutineHelper;
using KorvaneHelper::DateTime;
using KorvaneHelper::TimeHelper;

constexpr int64_t kSecond = DateTime::kTicksPerSecond;

// Adds no behaviour: its distinct type is what counts, since the registry names the child object
// after it and refuses to hand out a listener of another kind as one.
class ShopCoolTime : public CoolTimeListener {};

// What the callables heard, with the frame it came in.
struct Heard {
    int frame;
    std::string what;
    int64_t id;
    // The three parts default to 0 so that start and end events can be written with three fields,
    // as in {0, "start", 1}.
    int32_t h = 0;
    int32_t m = 0;
    int32_t s = 0;
    // Compares h, m and s as well, so a start or end event matches only while these stay 0.
    friend bool operator==(const Heard&, const Heard&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Heard& e) {
        os << "{frame " << e.frame << ", " << e.what << " " << e.id;
        if (e.what == "update") os << " " << e.h << ":" << e.m << ":" << e.s;
        return os << "}";
    }
};

class CoolTimeHelperTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        // A fixed starting moment keeps tick values reproducible. The clock then stands still
        // until tick() moves it.
        m_clock = std::make_shared<engine::FakeClock>(DateTime(2024, 3, 5, 10, 0, 0).ticks());
        engine::Clock::setSource(m_clock);
        engine::GameObject::create("CoroutineHelper")->addComponent<CoroutineHelper>();
        m_registry = engine::GameObject::create("CoolTimeHelper")->addComponent<CoolTimeHelper>();
        // This frame gives the first wait a frame time of 0.25 s to read. It bypasses tick(), so
        // m_frame stays 0 and the wall clock does not move.
        frame(0.25f);
    }

    // Frames of 0.25 s in which the wall clock moves on with them.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // Clock and counter move before the frame runs, so a callable fired inside it sees the
            // moment and number of its own frame. Events fired from the test body before the first
            // tick carry frame 0.
            m_clock->advanceSeconds(0.25);
            ++m_frame;
            frame(0.25f);
        }
    }
    int64_t now() const { return m_clock->localNowTicks(); }
    // Gives an absolute moment, not a duration, so the result depends on when it is called: the
    // same argument after tick(4) yields a moment one second later.
    int64_t inSeconds(double s) const { return now() + static_cast<int64_t>(s * static_cast<double>(kSecond)); }

    // Without the update callable a listener's start takes the plain end wait instead of the
    // per-second countdown, which changes the frame of the end as well as the events heard.
    CoolTimeListener::RegistCallback hooks(int64_t id, bool withUpdate = true) {
        CoolTimeListener::RegistCallback r;
        r.id = id;
        r.start = [this](int64_t i) { m_heard.push_back({m_frame, "start", i}); };
        r.end = [this](int64_t i) { m_heard.push_back({m_frame, "end", i}); };
        if (withUpdate) {
            r.update = [this](int64_t i, int32_t h, int32_t m, int32_t s) { m_heard.push_back({m_frame, "update", i, h, m, s}); };
        }
        return r;
    }
    // Counts one kind of event across the ids of all listeners, whatever the frame.
    int count(const std::string& what) const {
        int n = 0;
        for (const Heard& e : m_heard) n += e.what == what ? 1 : 0;
        return n;
    }

    std::shared_ptr<engine::FakeClock> m_clock;
    CoolTimeHelper* m_registry = nullptr;
    // Number of ticks so far; 0 stands for anything that happens before the first one.
    int m_frame = 0;
    std::vector<Heard> m_heard;
};

// ---------------------------------------------------------------- the registry

TEST_F(CoolTimeHelperTest, AddListenerMakesANamedChildOnceAndReturnsItAfterwards) {
    CoolTimeListener* first = m_registry->addListener(42, inSeconds(30), 60, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->name(), "CoolTimeListener42");
    EXPECT_EQ(first->transform()->parent(), m_registry->transform());
    EXPECT_EQ(first->coolTime(), inSeconds(30));
    EXPECT_EQ(first->interval(), 60);
    EXPECT_FALSE(first->isLoop());

    // The id is already taken, so the moment, interval and loop flag passed here are dropped and
    // the first listener keeps its own settings.
    CoolTimeListener* again = m_registry->addListener(42, 0, 5, true);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->coolTime(), inSeconds(30));
    EXPECT_EQ(again->interval(), 60);
    EXPECT_FALSE(again->isLoop());
    // Asked as another kind, the registered listener is not one.
    EXPECT_EQ(m_registry->addListener<ShopCoolTime>(42, 0, 5, true), nullptr);

    ShopCoolTime* shop = m_registry->addListener<ShopCoolTime>(7, 0, 5, true);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->gameObject()->name(), "ShopCoolTime7");
    EXPECT_EQ(m_registry->findListener(7), shop);
    // The mismatched kind above came back as null without an error in the log.
    EXPECT_TRUE(logsOf(LogType::Error).empty());
}

TEST_F(CoolTimeHelperTest, AnIdOfZeroOrLessIsReportedAndStillUsed) {
    CoolTimeListener* listener = m_registry->addListener(0, 0, 10, false);
    EXPECT_TRUE(logged(LogType::Error, "Invalid cooltime listener id 0"));
    ASSERT_NE(listener, nullptr);
    EXPECT_TRUE(m_registry->existListener(0));
    EXPECT_EQ(m_registry->findListener(0), listener);
}

TEST_F(CoolTimeHelperTest, UnknownIdsAreReportedAndDoNothing) {
    EXPECT_EQ(m_registry->getCoolTime(5), 0);
    EXPECT_TRUE(logged(LogType::Error, "failed find cooltime listener id 5"));
    EXPECT_FALSE(m_registry->isCoolTime(5));
    // Cleared so that the five calls below can be counted from zero, one error for each.
    clearLogs();
    m_registry->start(5);
    m_registry->restart(5, inSeconds(10));
    m_registry->stop(5);
    m_registry->regist(hooks(5));
    m_registry->unregist(hooks(5));
    EXPECT_EQ(logsOf(LogType::Error).size(), 5u);
    EXPECT_FALSE(m_registry->existListener(5));
    EXPECT_EQ(logsOf(LogType::Error).size(), 5u);  // existListener logs nothing
    // Deleting an unknown id is silent, unlike starting or stopping one, so the count stays at
    // five.
    m_registry->delListener(5);
    EXPECT_EQ(logsOf(LogType::Error).size(), 5u);
}

TEST_F(CoolTimeHelperTest, DelListenerDisposesItAndClearTakesThemAll) {
    m_registry->addListener(1, inSeconds(2), 10, false);
    m_registry->addListener(2, inSeconds(2), 10, false);
    m_registry->addListener(3, inSeconds(2), 10, false);
    m_registry->regist(hooks(1));
    m_registry->regist(hooks(2));
    m_registry->regist(hooks(3));

    m_registry->delListener(1);
    EXPECT_FALSE(m_registry->existListener(1));
    // The id is free as soon as delListener returns, but the child object is counted only after a
    // frame has run.
    tick();
    EXPECT_EQ(m_registry->transform()->childCount(), 2);

    m_registry->initialize();  // clear
    EXPECT_FALSE(m_registry->existListener(2));
    EXPECT_FALSE(m_registry->existListener(3));
    // Twelve ticks are 3 s, longer than the 2 s waits, so a wait that survived disposal would have
    // reported its end by now.
    tick(12);
    EXPECT_EQ(m_registry->transform()->childCount(), 0);
    EXPECT_TRUE(m_heard.empty());  // none of them ended

    // The id is free again.
    CoolTimeListener* fresh = m_registry->addListener(1, 0, 10, false);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->coolTime(), 0);
}

TEST_F(CoolTimeHelperTest, AListenerDestroyedByOtherMeansCountsAsGone) {
    CoolTimeListener* listener = m_registry->addListener(9, 0, 10, false);
    // Goes round the registry, which must notice the dead object on the next lookup instead of
    // returning it. The interval of 20 below shows that a new listener was made.
    engine::destroyImmediate(listener->gameObject());
    EXPECT_FALSE(m_registry->existListener(9));
    EXPECT_EQ(m_registry->findListener(9), nullptr);
    CoolTimeListener* again = m_registry->addListener(9, 0, 20, false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->interval(), 20);
}

// ---------------------------------------------------------------- starting, ending, stopping

TEST_F(CoolTimeHelperTest, AnIdleListenerStartsAWaitOfItsInterval) {
    m_registry->addListener(1, 0, 2, false);
    EXPECT_FALSE(m_registry->isCoolTime(1));
    m_registry->regist(hooks(1, false));
    m_registry->start(1);
    EXPECT_EQ(m_registry->getCoolTime(1), inSeconds(2));
    EXPECT_TRUE(m_registry->isCoolTime(1));
    // Starting again while it runs changes nothing.
    tick(2);
    // The stored moment is compared, not inSeconds(2): half a second has passed, so a second start
    // that took effect would push the end 0.5 s later.
    const int64_t end = m_registry->getCoolTime(1);
    m_registry->start(1);
    EXPECT_EQ(m_registry->getCoolTime(1), end);
    // Two ticks have gone, so this runs to frame 10. The 2 s wait ends at frame 8, and the two
    // spare frames show that nothing follows.
    tick(8);
    EXPECT_EQ(m_heard, (std::vector<Heard>{{0, "start", 1}, {8, "end", 1}}));
    EXPECT_TRUE(logged(LogType::Info, "CoolTime end, id 1"));
    EXPECT_EQ(m_registry->getCoolTime(1), 0);
    EXPECT_FALSE(m_registry->isCoolTime(1));
    // Once over, start begins a new one.
    m_registry->start(1);
    EXPECT_EQ(m_registry->getCoolTime(1), inSeconds(2));
}

TEST_F(CoolTimeHelperTest, AListenerMadeWithACoolTimeWaitsAtOnceWithoutAnnouncingIt) {
    m_registry->addListener(1, inSeconds(1), 30, false);
    m_registry->regist(hooks(1));  // heard from now on: the end, but not the start already made
    // One second is four frames. No update is heard although hooks(1) has one, because the wait
    // began before it was registered.
    tick(4);
    EXPECT_EQ(m_heard, (std::vector<Heard>{{4, "end", 1}}));
}

TEST_F(CoolTimeHelperTest, StopTellsTheEndAtOnceAndRestartWithZeroDoesNot) {
    m_registry->addListener(1, inSeconds(30), 10, false);
    m_registry->regist(hooks(1, false));
    m_registry->stop(1);
    EXPECT_EQ(m_heard, (std::vector<Heard>{{0, "end", 1}}));
    EXPECT_EQ(m_registry->getCoolTime(1), 0);

    m_registry->restart(1, inSeconds(5));
    EXPECT_EQ(m_registry->getCoolTime(1), inSeconds(5));
    // A moment of 0 cancels the 5 s wait silently, with neither a start nor an end. The 40 ticks
    // that follow are 10 s, enough to expose a wait that was still running.
    m_registry->restart(1, 0);
    EXPECT_EQ(m_registry->getCoolTime(1), 0);
    tick(40);
    EXPECT_EQ(m_heard, (std::vector<Heard>{{0, "end", 1}, {0, "start", 1}}));
}

TEST_F(CoolTimeHelperTest, RestartReplacesTheRunningWait) {
    m_registry->addListener(1, inSeconds(10), 10, false);
    m_registry->regist(hooks(1, false));
    m_registry->restart(1, inSeconds(1));
    // The replaced wait would have ended at frame 40, so running that far shows that only the new
    // one, due at frame 4, reports.
    tick(40);
    EXPECT_EQ(m_heard, (std::vector<Heard>{{0, "start", 1}, {4, "end", 1}}));
}

TEST_F(CoolTimeHelperTest, ALoopingListenerWaitsItsIntervalAgainAfterEachEnd) {
    m_registry->addListener(1, inSeconds(1), 60, true);
    std::vector<int64_t> endsAt;
    CoolTimeListener::RegistCallback r;
    r.id = 1;
    // Records the wall-clock moment instead of the frame, because the next cool time is expected
    // to be counted from exactly that moment.
    r.end = [&](int64_t) { endsAt.push_back(now()); };
    m_registry->regist(r);
    tick(4);
    ASSERT_EQ(endsAt.size(), 1u);
    EXPECT_EQ(m_registry->getCoolTime(1), endsAt[0] + 60 * kSecond);
    EXPECT_TRUE(m_registry->isCoolTime(1));
    // 240 ticks of 0.25 s are the 60 s interval, so the second end falls on the last of them.
    tick(240);
    ASSERT_EQ(endsAt.size(), 2u);
    EXPECT_EQ(endsAt[1], endsAt[0] + 60 * kSecond);
    EXPECT_EQ(m_registry->getCoolTime(1), endsAt[1] + 60 * kSecond);
}

TEST_F(CoolTimeHelperTest, WaitsRunInGameTimeWhileMomentsComeFromTheWallClock) {
    m_registry->addListener(1, inSeconds(1), 10, false);
    m_registry->regist(hooks(1, false));
    TimeHelper::pause();
    // isCoolTime compares the stored moment with the wall clock and turns false during the pause,
    // while the wait itself still owes one game second. It ends at frame 20 + 4 = 24.
    tick(20);  // five wall-clock seconds, no game time
    EXPECT_TRUE(m_heard.empty());
    EXPECT_FALSE(m_registry->isCoolTime(1));  // the moment itself has passed
    TimeHelper::resume();
    tick(4);
    EXPECT_EQ(m_heard, (std::vector<Heard>{{24, "end", 1}}));
}

// ---------------------------------------------------------------- the countdown

TEST_F(CoolTimeHelperTest, UpdateCallablesHearEverySecondThenTheEnd) {
    m_registry->addListener(1, 0, 10, false);
    m_registry->regist(hooks(1));
    // Fractions are cut off: 4.5 s left reads 4, then 3.5 reads 3, down to 0.5 reading 0 at frame
    // 16. The end follows a full second after that 0, at frame 20, which is half a second past the
    // moment itself.
    m_registry->restart(1, inSeconds(4.5));
    tick(28);
    EXPECT_EQ(m_heard, (std::vector<Heard>{{0, "start", 1},
                                           {0, "update", 1, 0, 0, 4},
                                           {4, "update", 1, 0, 0, 3},
                                           {8, "update", 1, 0, 0, 2},
                                           {12, "update", 1, 0, 0, 1},
                                           {16, "update", 1, 0, 0, 0},
                                           {20, "end", 1}}));
    EXPECT_EQ(m_registry->getCoolTime(1), 0);
}

TEST_F(CoolTimeHelperTest, RemainingTimeIsSplitIntoHoursMinutesAndSeconds) {
    struct Case {
        double remain;
        int32_t h, m, s;
    };
    // 3725.5 s is 3600 + 2 × 60 + 5.5, giving 1:2:5. Hours do not wrap into days: 90061 s is 25 ×
    // 3600 + 60 + 1, giving 25:1:1.
    const std::vector<Case> cases = {{3725.5, 1, 2, 5}, {59.9, 0, 0, 59}, {90061, 25, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remain);
        m_heard.clear();
        m_registry->addListener(1, 0, 10, false);
        m_registry->regist(hooks(1));
        m_registry->restart(1, inSeconds(c.remain));
        // The start and the first update both come inside the restart call, so no tick is needed.
        ASSERT_EQ(m_heard.size(), 2u);
        EXPECT_EQ(m_heard[1], (Heard{m_frame, "update", 1, c.h, c.m, c.s}));
        // Without this the next case would find the same listener and add a second set of
        // callables, and two starts and two updates would be heard.
        m_registry->delListener(1);
    }
}

TEST_F(CoolTimeHelperTest, ALoopingCountdownStartsOverAfterItsEnd) {
    m_registry->addListener(1, 0, 2, true);
    m_registry->regist(hooks(1));
    m_registry->start(1);
    // A round takes 12 frames, 3 s for an interval of 2, because the end comes one second after
    // the 0. The loop goes round without a second start event.
    tick(24);
    // 2, 1, 0, end one second later, then 2, 1, 0 again from the end's moment.
    EXPECT_EQ(m_heard, (std::vector<Heard>{{0, "start", 1},
                                           {0, "update", 1, 0, 0, 2},
                                           {4, "update", 1, 0, 0, 1},
                                           {8, "update", 1, 0, 0, 0},
                                           {12, "end", 1},
                                           {12, "update", 1, 0, 0, 2},
                                           {16, "update", 1, 0, 0, 1},
                                           {20, "update", 1, 0, 0, 0},
                                           {24, "end", 1},
                                           {24, "update", 1, 0, 0, 2}}));
}

TEST_F(CoolTimeHelperTest, CallablesRegisteredDuringARunAreHeardFromTheNextStart) {
    m_registry->addListener(1, 0, 2, false);
    m_registry->regist(hooks(1, false));
    m_registry->start(1);  // the end routine: no update callable yet
    CoolTimeListener::RegistCallback late;
    late.id = 1;
    late.update = [this](int64_t i, int32_t, int32_t, int32_t s) { m_heard.push_back({m_frame, "late update", i, 0, 0, s}); };
    m_registry->regist(late);
    tick(8);
    EXPECT_EQ(count("late update"), 0);
    EXPECT_EQ(count("end"), 1);
    // The choice between the end wait and the countdown is made when a wait begins, so this start
    // is the first to see the late update, and reports it at once.
    m_registry->start(1);
    EXPECT_EQ(count("late update"), 1);
}

// ---------------------------------------------------------------- callables

TEST_F(CoolTimeHelperTest, UnregistRemovesTheMostRecentEqualRegistration) {
    m_registry->addListener(1, 0, 1, false);
    std::vector<std::string> calls;
    CoolTimeListener::IdCallback a = [&calls](int64_t) { calls.push_back("a"); };
    CoolTimeListener::IdCallback b = [&calls](int64_t) { calls.push_back("b"); };
    m_registry->regist({1, a, nullptr, nullptr});
    m_registry->regist({1, b, nullptr, nullptr});
    m_registry->regist({1, a, nullptr, nullptr});
    m_registry->start(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a"}));

    calls.clear();
    // Copies of one callable count as equal. The later of the two registrations of a goes, which
    // leaves a, b and not b, a.
    m_registry->unregist({1, a, nullptr, nullptr});
    // One made separately from the same code is not the same callable.
    m_registry->unregist({1, [&calls](int64_t) { calls.push_back("b"); }, nullptr, nullptr});
    // The wait from the start above is still running, so start would do nothing here; restart
    // announces a start regardless.
    m_registry->restart(1, inSeconds(1));
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
}

TEST_F(CoolTimeHelperTest, ACallableMayUnregisterDuringTheWalk) {
    m_registry->addListener(1, 0, 1, false);
    std::vector<std::string> calls;
    CoolTimeListener::IdCallback second = [&calls](int64_t) { calls.push_back("second"); };
    CoolTimeListener::IdCallback first = [&](int64_t) {
        calls.push_back("first");
        // Changes made while the end callables are being called: second must not be called any
        // more, and the one added here must wait for the next walk.
        m_registry->unregist({1, nullptr, second, nullptr});
        m_registry->regist({1, nullptr, [&calls](int64_t) { calls.push_back("added"); }, nullptr});
    };
    m_registry->regist({1, nullptr, first, nullptr});
    m_registry->regist({1, nullptr, second, nullptr});
    // stop tells the end even though this listener is idle, so no wait has to be started first.
    m_registry->stop(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    m_registry->unregist({1, nullptr, first, nullptr});
    m_registry->stop(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"added"}));
}

TEST_F(CoolTimeHelperTest, AnEndCallableThatRestartsLeavesOneWaitRunning) {
    CoolTimeListener* listener = m_registry->addListener(1, inSeconds(1), 60, true);
    int ends = 0;
    CoolTimeListener::RegistCallback r;
    r.id = 1;
    r.end = [&](int64_t id) {
        if (++ends == 1) m_registry->restart(id, inSeconds(2));
    };
    m_registry->regist(r);
    tick(4);
    EXPECT_EQ(ends, 1);
    // The restart's moment stands, not the loop's next one.
    EXPECT_EQ(listener->coolTime(), inSeconds(2));
    tick(8);
    EXPECT_EQ(ends, 2);
    // The second end is at frame 12, and the 60 s interval brings the third to frame 252. A loop
    // wait left over from the first end would have come due at frame 244 and made four.
    tick(240);
    EXPECT_EQ(ends, 3);  // looping on, one wait at a time
}

TEST_F(CoolTimeHelperTest, AnUpdateCallableThatStopsEndsTheCountdown) {
    m_registry->addListener(1, 0, 10, true);
    CoolTimeListener::RegistCallback r = hooks(1);
    int updates = 0;
    r.update = [&](int64_t id, int32_t, int32_t, int32_t) {
        // The second update comes at frame 4, and stop tells the end within it. The listener
        // loops, yet stop does not begin another round in the 60 ticks.
        if (++updates == 2) m_registry->stop(id);
    };
    m_registry->regist(r);
    m_registry->start(1);
    tick(60);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(m_heard, (std::vector<Heard>{{0, "start", 1}, {4, "end", 1}}));
    EXPECT_EQ(m_registry->getCoolTime(1), 0);
}

TEST_F(CoolTimeHelperTest, StartAllStartsEveryIdleListener) {
    m_registry->addListener(3, 0, 1, false);
    m_registry->addListener(1, 0, 2, false);
    m_registry->addListener(2, inSeconds(30), 3, false);
    for (int64_t id : {1, 2, 3}) m_registry->regist(hooks(id, false));
    m_registry->startAll();
    // Starts come in order of id, not of registration, which was 3, 1, 2. Listener 2 is already
    // waiting, so it is passed over and keeps its moment.
    EXPECT_EQ(m_heard, (std::vector<Heard>{{0, "start", 1}, {0, "start", 3}}));
    EXPECT_EQ(m_registry->getCoolTime(1), inSeconds(2));
    EXPECT_EQ(m_registry->getCoolTime(2), inSeconds(30));
    EXPECT_EQ(m_registry->getCoolTime(3), inSeconds(1));
}

}  // namespace
}  // namespace foundation_tests
