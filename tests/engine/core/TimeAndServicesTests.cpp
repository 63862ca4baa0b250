// The frame clock, the fixed-step accumulator, the random generator, the wall clock and the log.
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "tests/support/EngineTest.h"

#include <set>

using namespace engine;

namespace {

class TimeTest : public testing_support::EngineTest {};

// Counts fixed steps and keeps the deltaTime seen inside the latest one, which differs from the
// value read outside a step.
struct StepCounter : Component {
    int steps = 0;
    float stepDelta = 0;
    void fixedUpdate() override {
        ++steps;
        stepDelta = Time::deltaTime();
    }
};

// frameDeltas holds real seconds before scaling. stepsPerFrame runs parallel to it and must have
// the same length, one count per frame.
struct AccumulatorCase {
    float timeScale;
    std::vector<float> frameDeltas;
    std::vector<int> stepsPerFrame;
};

TEST_F(TimeTest, FixedStepsAccumulateInScaledTime) {
    // Time short of a 0.02 s step is carried over: a frame of 0.05 runs 2 steps and leaves 0.01,
    // so a further 0.01 completes one more. Scale applies first, so 0.02 at scale 0.5 adds only
    // 0.01. The long frame is cut to 0.333 s, which holds 16 whole steps.
    const AccumulatorCase cases[] = {
        {1.0f, {0.0f, 0.0f}, {0, 0}},
        {1.0f, {0.02f, 0.02f, 0.02f}, {1, 1, 1}},
        {1.0f, {0.01f, 0.01f, 0.01f, 0.01f}, {0, 1, 0, 1}},
        {1.0f, {0.05f, 0.01f}, {2, 1}},
        {1.0f, {0.1f}, {5}},
        {0.0f, {0.1f, 0.1f}, {0, 0}},
        {2.0f, {0.02f, 0.01f}, {2, 1}},
        {0.5f, {0.02f, 0.02f}, {0, 1}},
        {1.0f, {10.0f}, {16}},  // a long frame is cut to the maximum delta (1/3 s)
    };
    for (const auto& c : cases) {
        // Cases must not inherit leftover time from one another. The scale and the counter are set
        // up after the reset, since it starts the runtime afresh.
        Runtime::instance().reset();
        Time::setTimeScale(c.timeScale);
        auto* counter = GameObject::create("c")->addComponent<StepCounter>();
        std::vector<int> got;
        for (float dt : c.frameDeltas) {
            const int before = counter->steps;
            frame(dt);
            got.push_back(counter->steps - before);
        }
        EXPECT_EQ(got, c.stepsPerFrame) << "time scale " << c.timeScale << ", first delta " << c.frameDeltas[0];
    }
}

TEST_F(TimeTest, ClockValuesFollowTheFrames) {
    auto* counter = GameObject::create("c")->addComponent<StepCounter>();
    frame(0.25f);
    Time::setTimeScale(0.5f);
    frame(0.25f);
    EXPECT_EQ(Time::frameCount(), 2);
    // The first frame counts in full and the second at half speed: 0.25 + 0.25 * 0.5 = 0.375,
    // while unscaled time reaches 0.5.
    EXPECT_FLOAT_EQ(Time::time(), 0.375f);
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.5f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.125f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.25f);
    EXPECT_FLOAT_EQ(counter->stepDelta, 0.02f) << "deltaTime inside a step is the step";
    // The smoothed value lags behind the change and lies between the two scaled deltas, 0.25 and
    // 0.125.
    EXPECT_GT(Time::smoothDeltaTime(), 0.125f);
    EXPECT_LT(Time::smoothDeltaTime(), 0.25f);
    // A negative scale is raised to 0, so game time cannot run backwards.
    Time::setTimeScale(-3.0f);
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST(RandomTest, SeededSequencesRepeatAndStayInRange) {
    Random::seed(42);
    std::vector<int32_t> first;
    for (int i = 0; i < 100; ++i) first.push_back(Random::range(0, 1000));
    Random::seed(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Random::range(0, 1000), first[i]);

    std::set<int32_t> seen;
    for (int i = 0; i < 2000; ++i) {
        // The upper bound is left out, so the possible values are -2 to 2, five in all. With 2000
        // draws, missing one of them is practically impossible.
        const int32_t v = Random::range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 5u) << "every value of [a, b) turns up, b never";
    // An empty or reversed range gives back its first argument.
    EXPECT_EQ(Random::range(7, 7), 7);
    EXPECT_EQ(Random::range(7, 3), 7);
    // The width of this range, 2^32 - 1, does not fit in int32_t, so it cannot be worked out in
    // that type.
    EXPECT_GE(Random::range(INT32_MIN, INT32_MAX), INT32_MIN);

    for (int i = 0; i < 2000; ++i) {
        const float f = Random::range(1.5f, 2.5f);
        ASSERT_GE(f, 1.5f);
        // Unlike the integer form, the float form may return its upper bound.
        ASSERT_LE(f, 2.5f);
    }
}

TEST(RandomTest, FloatDrawsReachBothEnds) {
    EXPECT_EQ(Random::unitFromBits(0u), 0.0f);
    EXPECT_EQ(Random::unitFromBits(0xFFFFFFFFu), 1.0f);
    // Bit 8 is cleared here, so the top 24 bits, as many as a float's precision holds, are one
    // below their maximum. That must already give less than 1.
    EXPECT_LT(Random::unitFromBits(0xFFFFFEFFu), 1.0f);
}

TEST(ClockTest, TicksCountFromYearOneAndTheSourceIsInjectable) {
    const int64_t utc = Clock::utcNowTicks();
    EXPECT_GT(utc, kUnixEpochTicks + 50LL * 365 * 24 * 3600 * kTicksPerSecond);  // after 2020
    // Time zones reach 14 hours from UTC; the extra hour also covers the moment that passes
    // between the two readings.
    EXPECT_LE(std::llabs(Clock::nowTicks() - utc), 15LL * 3600 * kTicksPerSecond);  // a time zone away

    // The first value is local time and the second the zone's offset, so UTC reads 9 hours
    // earlier. Time moves only through advanceSeconds, and 1.5 s is 15,000,000 ticks.
    auto fake = std::make_shared<FakeClock>(kUnixEpochTicks, 9 * 3600 * kTicksPerSecond);
    Clock::setSource(fake);
    EXPECT_EQ(Clock::nowTicks(), kUnixEpochTicks);
    EXPECT_EQ(Clock::utcNowTicks(), kUnixEpochTicks - 9 * 3600 * kTicksPerSecond);
    fake->advanceSeconds(1.5);
    EXPECT_EQ(Clock::nowTicks(), kUnixEpochTicks + 15'000'000);
    // Null brings back the system clock; otherwise later tests would keep reading the fake one.
    Clock::setSource(nullptr);
    EXPECT_GT(Clock::utcNowTicks(), kUnixEpochTicks);
}

class LogTest : public testing_support::EngineTest {};

TEST_F(LogTest, EveryMessageRaisesTheEventWithItsSeverity) {
    // The braces have to come through unchanged: without arguments the text is not treated as a
    // format.
    Log::info("a {0} b");
    Log::warning("w");
    Log::error("e");
    Log::exception(std::runtime_error("x"));
    ASSERT_EQ(logs().size(), 4u);
    EXPECT_EQ(logs()[0].text, "a {0} b");
    EXPECT_EQ(logs()[1].type, LogType::Warning);
    EXPECT_EQ(logs()[2].type, LogType::Error);
    EXPECT_EQ(logs()[3].type, LogType::Exception);
    EXPECT_EQ(logs()[3].text, "std::runtime_error: x");
}

TEST_F(LogTest, ErrorsCarryAStackTrace) {
    std::string trace;
    const int id = Log::addListener([&](const LogMessage& m) { trace = std::string(m.stackTrace); });
    Log::error("e");
    // The listener refers to a local variable, so it must be removed before the test returns.
    Log::removeListener(id);
    EXPECT_FALSE(trace.empty());
}

TEST_F(LogTest, ListenersMayUnsubscribeDuringTheWalk) {
    std::vector<std::string> calls;
    int second = 0;
    // second is captured by reference because its id is known only after this listener is
    // registered. Removing it during the walk must skip it in that same message and still reach
    // third. For the next message the id is already gone, and removing it again does nothing.
    const int first = Log::addListener([&](const LogMessage&) {
        calls.push_back("first");
        Log::removeListener(second);
    });
    second = Log::addListener([&](const LogMessage&) { calls.push_back("second"); });
    const int third = Log::addListener([&](const LogMessage&) { calls.push_back("third"); });
    Log::info("m");
    Log::info("m");
    Log::removeListener(first);
    Log::removeListener(third);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "first", "third"}));
}

TEST_F(LogTest, AListenerThatLogsDoesNotLoopForever) {
    // Logging from inside a listener would call it again without end. The bound of 10 only demands
    // that this stops, not after how many messages.
    const int id = Log::addListener([](const LogMessage&) { Log::info("again"); });
    Log::info("start");
    Log::removeListener(id);
    EXPECT_LT(logs().size(), 10u);
}

TEST_F(LogTest, ACaptureHoldsBackWhatIsWrittenWhileItLivesTheInnermostFirst) {
    std::vector<std::string> outer, inner;
    {
        const LogCapture a;
        Log::error("one");
        {
            const LogCapture b;
            Log::warning("two");
            // Entries are copied out before the capture goes out of scope. "two" belongs to b
            // alone and is not passed on to a.
            for (const auto& entry : b.entries()) inner.push_back(entry.text);
        }
        Log::info("three");
        for (const auto& entry : a.entries()) outer.push_back(entry.text);
        EXPECT_EQ(a.entries().front().type, LogType::Error);
    }
    EXPECT_TRUE(logs().empty()) << "the listeners saw none of them";
    EXPECT_EQ(outer, (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(inner, (std::vector<std::string>{"two"}));
    Log::info("after");
    EXPECT_TRUE(logged(LogType::Info, "after"));
}

}  // namespace
