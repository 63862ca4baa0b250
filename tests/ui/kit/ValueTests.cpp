// The counter and the countdown on a fake wall clock: a count over its time ending exact, the
// grouped number, a restart mid-count, the 64-bit ends, the icon pulse back to its scale; the
// countdown's format, its end, a passed moment (also restarted from its own end callback), an
// inactive start, and disabling and enabling it mid-count.
#include "tests/ui/kit/WidgetTest.h"

#include "foundation/StringFormat.h"
#include "foundation/TimeHelper.h"

#include <limits>

namespace kit_tests {

// Steps the counter and the countdown through frames by hand and checks the text shown, the values
// reported and how often the callbacks run. The counter tests depend on frame time alone. The
// countdown tests also install a fake wall clock, and their helper moves it together with the
// frames, because a countdown is held as an end moment on that clock. Some tests move the clock
// alone, with the object disabled, to show that the remaining time comes from the moment and not
// from the frames seen.
class ValueTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        value = buildValue(parent(), {150.0f, 22.0f})->getComponent<UIValue>();
    }
    std::string shown() const { return value->m_valueText->text(); }
    UIValue* value = nullptr;
};

TEST_F(ValueTest, ACountRisesOverItsTimeAndEndsExactly) {
    value->setValue(1000, true);
    std::vector<int64_t> seen;
    value->setValue(1300, true, true, [&](int64_t v) { seen.push_back(v); });
    float t = 0.0f;
    // The limit on t ends the loop if a count never finishes, so the checks below fail instead of
    // the test hanging.
    while (value->isCounting() && t < 2.0f) {
        frame(0.02f);
        t += 0.02f;
    }
    // t grows in steps of 0.02, so the tolerance accepts 15, 16 or 17 frames (0.30, 0.32 or 0.34
    // s).
    EXPECT_NEAR(t, 0.32f, 0.021f);
    // Must stop the test here: back() below on an empty vector would be undefined behaviour.
    ASSERT_GE(seen.size(), 14u);
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_GE(seen[i], 1000);
        EXPECT_LE(seen[i], 1300);
        if (i) {
            // Equal neighbours are allowed; only a step back fails.
            EXPECT_GE(seen[i], seen[i - 1]);
        }
    }
    EXPECT_EQ(seen.back(), 1300);
    EXPECT_EQ(value->value(), 1300);
    EXPECT_EQ(shown(), "1,300");
}

TEST_F(ValueTest, WithoutAnimationTheGroupedNumberAtOnceAndNoCallback) {
    int calls = 0;
    value->setValue(1234567, true, false, [&](int64_t) { ++calls; });
    EXPECT_EQ(shown(), "1,234,567");
    value->setValue(1234567, false);
    EXPECT_EQ(shown(), "1234567");
    // Three frames of 0.1 s are about the length of a whole count, so a report that came late
    // would be caught too.
    frames(3, 0.1f);
    EXPECT_EQ(calls, 0);
}

TEST_F(ValueTest, ARestartGoesOnFromTheNumberShown) {
    value->setValue(0, false);
    int firstCalls = 0;
    value->setValue(1000, false, true, [&](int64_t) { ++firstCalls; });
    // 0.1 s, about a third of the count, which leaves the number strictly between the ends.
    frames(5, 0.02f);
    const int64_t mid = value->value();
    // With mid at 0 or 1000 the checks on the second count would prove nothing, so the test stops
    // here.
    ASSERT_GT(mid, 0);
    ASSERT_LT(mid, 1000);
    const int before = firstCalls;
    std::vector<int64_t> seen;
    value->setValue(0, false, true, [&](int64_t v) { seen.push_back(v); });
    frames(30, 0.02f);
    EXPECT_EQ(firstCalls, before) << "the first count stopped";
    ASSERT_FALSE(seen.empty());
    // A restart from the old target would begin near 1000, above mid, and fail here.
    EXPECT_LE(seen.front(), mid);
    for (int64_t v : seen) EXPECT_LE(v, mid) << "down from where it was";
    EXPECT_EQ(value->value(), 0);
}

TEST_F(ValueTest, The64BitEndsAreReachedWithoutOverflow) {
    struct Case {
        int64_t from, to;
    };
    const int64_t lo = std::numeric_limits<int64_t>::min(), hi = std::numeric_limits<int64_t>::max();
    // From lo to hi the distance is 2^64 - 1, which a signed 64-bit difference can't hold. Near hi
    // a double moves in steps of 1024, so a count over the last 5 could round past the end. The
    // last case needs more than 32 bits.
    for (const Case c : {Case{lo, hi}, Case{hi, lo}, Case{hi - 5, hi}, Case{0, 1000000000007LL}}) {
        value->setValue(c.from, false);
        std::vector<int64_t> seen;
        value->setValue(c.to, false, true, [&](int64_t v) { seen.push_back(v); });
        // 0.5 s, longer than a count takes.
        frames(25, 0.02f);
        ASSERT_FALSE(seen.empty());
        for (int64_t v : seen) {
            EXPECT_GE(v, std::min(c.from, c.to));
            EXPECT_LE(v, std::max(c.from, c.to));
        }
        EXPECT_EQ(seen.back(), c.to);
        EXPECT_EQ(value->value(), c.to);
    }
    EXPECT_EQ(shown(), "1000000000007");
    // No distance: one report, at once.
    int calls = 0;
    value->setValue(1000000000007LL, false, true, [&](int64_t v) {
        ++calls;
        EXPECT_EQ(v, 1000000000007LL);
    });
    // No frame has run since the call, so the report came from inside setValue.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(value->isCounting());
}

TEST_F(ValueTest, AnInactiveCounterShowsTheNumberAtOnce) {
    value->gameObject()->setActive(false);
    std::vector<int64_t> seen;
    // No frame follows: the number and its single report must both be there when the call returns.
    value->setValue(77, false, true, [&](int64_t v) { seen.push_back(v); });
    EXPECT_EQ(value->value(), 77);
    EXPECT_EQ(seen, (std::vector<int64_t>{77}));
}

TEST_F(ValueTest, ThePulseGrowsAndComesBackToTheExactScale) {
    // The scale is recorded when the object wakes: an icon scaled before that.
    engine::GameObject* root = engine::GameObject::create("Scaled", parent(), false);
    root->addComponent<engine::RectTransform>();
    engine::GameObject* iconGo = engine::GameObject::create("Icon", root->transform());
    iconGo->addComponent<engine::RectTransform>();
    iconGo->transform()->setLocalScale({0.7f, 0.7f, 1.0f});
    value = root->addComponent<UIValue>();
    value->m_icon = iconGo->addComponent<engine::Image>();
    // The object was created inactive, so it wakes only here, after the icon has been scaled and
    // assigned. Waking it earlier would record a different scale.
    root->setActive(true);
    const engine::Vector3 ori = value->oriIconLocalScale();
    ASSERT_EQ(ori, engine::Vector3(0.7f, 0.7f, 1.0f));
    frame(0.005f);
    value->setIconScaleEffect();
    float biggest = 0.0f;
    int n = 0;
    while (value->isPulsing() && n < 100) {
        frame(0.005f);
        ++n;

        // Taken relative to the recorded scale, so the peak reads 1.1 whatever the icon started
        // at; here x goes from 0.7 to 0.77.
        biggest = std::max(biggest, iconGo->transform()->localScale().x / ori.x);
    }
    EXPECT_NEAR(biggest, 1.1f, 1e-4f);
    // 0.2 of travel at 10 a second is 0.02 s, or 4 frames of 0.005 s; the limit leaves room for
    // extra frames at the ends.
    EXPECT_LT(n, 12) << "0.1 there and back at 10 a second";
    EXPECT_EQ(iconGo->transform()->localScale(), ori);
    // A second pulse while one runs replaces it, and still ends on the exact scale.
    value->setIconScaleEffect();
    // One frame in, the icon is already enlarged. A second pulse that took this as its base would
    // end too big.
    frame(0.005f);
    value->setIconScaleEffect();
    frames(20, 0.005f);
    EXPECT_FALSE(value->isPulsing());
    EXPECT_EQ(iconGo->transform()->localScale(), ori);
}

class CoolTimeTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // Installed before the timer is built, so the timer never sees the real clock. The base
        // fixture's TearDown removes it again.
        clock = fakeClock();
        timer = buildCoolTime(parent(), {150.0f, 22.0f})->getComponent<UICoolTime>();
    }
    // Counts from the fake clock's present at the time of the call, so the same argument gives a
    // later moment once the clock has moved. A negative s gives a passed moment.
    int64_t inSeconds(int64_t s) const { return clock->localNowTicks() + s * engine::kTicksPerSecond; }
    std::string shown() const { return timer->m_coolTimeText->text(); }
    // Whole seconds in frames of a quarter (a frame of game time is at most a third of a second).
    void seconds(int n) { run(n * 4, 0.25f, clock.get()); }
    std::shared_ptr<engine::FakeClock> clock;
    UICoolTime* timer = nullptr;
};

TEST_F(CoolTimeTest, TheBaseFormatLeavesOutTheDays) {
    // 90061 = 86400 + 3600 + 60 + 1: one day, one hour, one minute and one second. The base format
    // drops the day and doesn't fold it into 25 hours.
    timer->start(inSeconds(90061), nullptr, nullptr);
    EXPECT_EQ(shown(), "01:01:01");
    seconds(3);
    EXPECT_EQ(shown(), "01:00:58");
    // Starts over a running countdown; the new format shows at once, without a frame.
    timer->start(inSeconds(90061), nullptr, [](int32_t d, int32_t h, int32_t m, int32_t s) {
        return StringFormat::format("{0}d {1}h {2}m {3}s", d, h, m, s);
    });
    EXPECT_EQ(shown(), "1d 1h 1m 1s");
}

TEST_F(CoolTimeTest, TheEndShowsZeroBeforeTheCallback) {
    std::vector<std::string> atEnd;
    // Records the text as it stands inside the callback, which proves the zero was written first.
    timer->start(inSeconds(2), [&] { atEnd.push_back(shown()); }, nullptr);
    EXPECT_TRUE(timer->isCoolTime());
    seconds(2);
    EXPECT_EQ(shown(), "00:00:00");
    EXPECT_TRUE(atEnd.empty()) << "the end comes a second after the zero";
    seconds(1);
    EXPECT_EQ(atEnd, (std::vector<std::string>{"00:00:00"}));
    EXPECT_FALSE(timer->hasEndCallback());
    // Enabling looks at the stored moment again, and that has passed; only a cleared callback
    // keeps it from running twice.
    timer->gameObject()->setActive(false);
    timer->gameObject()->setActive(true);
    seconds(3);
    EXPECT_EQ(atEnd.size(), 1u) << "forgotten: an enable does not call it again";
}

TEST_F(CoolTimeTest, APassedMomentCallsBackAtOnceWithTheDefaultText) {
    timer->setDefaultText("Free");
    int calls = 0;
    timer->start(inSeconds(-5), [&] { ++calls; }, nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(shown(), "Free");
    timer->start(0, [&] { ++calls; }, nullptr);
    EXPECT_EQ(calls, 2) << "no moment at all";
}

TEST_F(CoolTimeTest, ARestartFromTheEndCallbackWithAPassedMomentStepsOnceAFrame) {
    int calls = 0;
    std::function<void()> again;
    again = [&] {
        ++calls;
        // The limit of 50 bounds the recursion if start were to call back directly from inside the
        // callback; calls would then be 50 at the first check, not 1.
        if (calls < 50) timer->start(inSeconds(-1), again, nullptr);
    };
    timer->start(inSeconds(-1), again, nullptr);
    EXPECT_EQ(calls, 1) << "the direct call still calls back at once";
    for (int f = 0; f < 5; ++f) {
        // The wall clock stands still here: the frame alone brings the next step.
        frame(0.02f);
        EXPECT_EQ(calls, 2 + f) << "one step per frame";
    }
    // A countdown that ends and is restarted with a passed moment from its callback.
    int ends = 0;
    std::function<void()> restart = [&] {
        ++ends;
        if (ends < 3) timer->start(inSeconds(-1), restart, nullptr);
    };
    timer->start(inSeconds(1), restart, nullptr);
    // Zero is reached after one second and the callback comes a second later, on the last of these
    // frames.
    seconds(2);
    EXPECT_EQ(ends, 1);
    // Two frames, one restart each: ends goes from 1 to 2 to 3, and the third call starts nothing.
    run(2, 0.02f, clock.get());
    EXPECT_EQ(ends, 3);
    run(5, 0.02f, clock.get());
    EXPECT_EQ(ends, 3);
}

TEST_F(CoolTimeTest, ARestartFromTheEndCallbackWithAFutureMomentCountsAgain) {
    int ends = 0;
    std::function<void()> restart = [&] {
        ++ends;
        if (ends < 2) timer->start(inSeconds(3), restart, nullptr);
    };
    timer->start(inSeconds(1), restart, nullptr);
    seconds(2);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(shown(), "00:00:03");
    // The second countdown needs 3 s to zero and 1 s more to its callback, so 5 s is enough.
    seconds(5);
    EXPECT_EQ(ends, 2);
}

TEST_F(CoolTimeTest, AnInactiveStartWaitsForTheEnable) {
    timer->gameObject()->setActive(false);
    timer->setDefaultText("-");
    int calls = 0;
    timer->start(inSeconds(100), [&] { ++calls; }, nullptr);
    const std::string before = shown();
    EXPECT_EQ(before, "") << "nothing new until the enable";
    // Only the clock moves, no frame runs: 100 - 40 leaves the 60 s shown after the enable.
    clock->advanceSeconds(40);
    timer->gameObject()->setActive(true);
    EXPECT_EQ(shown(), "00:01:00");
    EXPECT_EQ(calls, 0);
}

TEST_F(CoolTimeTest, DisableAndEnableMidCount) {
    int calls = 0;
    timer->start(inSeconds(10), [&] { ++calls; }, nullptr);
    seconds(3);
    EXPECT_EQ(shown(), "00:00:07");
    timer->gameObject()->setActive(false);
    // 10 - 3 - 4 leaves 3 s, though the timer ran for only 3 of the 7 s that have gone by.
    clock->advanceSeconds(4);
    timer->gameObject()->setActive(true);
    EXPECT_EQ(shown(), "00:00:03") << "right at once from the stored moment";
    timer->gameObject()->setActive(false);
    // Moves 7 s past the end moment while disabled, so the end is noticed only by the enable.
    clock->advanceSeconds(10);
    timer->gameObject()->setActive(true);
    EXPECT_EQ(calls, 1) << "passed meanwhile: the stored callback at the enable";
    EXPECT_EQ(shown(), "");
    timer->stop();
}

}  // namespace kit_tests
