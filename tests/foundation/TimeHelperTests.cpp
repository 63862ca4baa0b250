/*
 * Checks pausing and time scale, cool-time moments, daily resets, second conversions and the
 * periodic UpdateTimer, on a clock that moves only when a test moves it. Moments are local
 * wall-clock ticks, so the tests compare exact values, down to a single tick on either side of a
 * limit. The pause tests follow the scale that is remembered on the first change and given back
 * later, which lives in shared state behind TimeHelper. The daylight-saving tests replace the
 * fixture's clock with ones that carry a UTC offset, and from then on work with that clock alone.
 */
#include "foundation/DateTime.h"
#include "foundation/DateTimeHelper.h"
#include "foundation/TimeHelper.h"
#include "foundation/UpdateTimer.h"

#include "tests/foundation/FoundationTest.h"

#include "engine/core/Clock.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace foundation_tests {
namespace {

using engine::LogType;
using KorvaneHelper::DateTime;
using KorvaneHelper::DateTimeHelper;
using KorvaneHelper::TimeHelper;
using KorvaneHelper::UpdateTimer;

// Moments are plain tick counts, so a number of seconds has to be multiplied by this before it is
// added to one.
constexpr int64_t kSecond = DateTime::kTicksPerSecond;

// Installs a fake clock set to 5 March 2024, 10:00:00 local time, the moment that the literal
// dates and differences below are worked out from.
class TimeHelperTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        m_clock = std::make_shared<engine::FakeClock>(DateTime(2024, 3, 5, 10, 0, 0).ticks());
        engine::Clock::setSource(m_clock);
    }

    // Acts on m_clock, as now() does. After a test has installed another source these two no
    // longer match what TimeHelper reads, so such tests must use their own clock.
    void setNow(const DateTime& local) { m_clock->setLocalTicks(local.ticks()); }
    DateTime now() const { return DateTime(m_clock->localNowTicks()); }

    // Shared with engine::Clock, so moving the time here is seen at once by the code under test.
    std::shared_ptr<engine::FakeClock> m_clock;
};

// ---------------------------------------------------------------- time scale and pauses

TEST_F(TimeHelperTest, NestedPausesStopTimeUntilTheLastResume) {
    TimeHelper::pause();
    TimeHelper::pause();
    EXPECT_EQ(TimeHelper::timeScale(), 0.0f);
    // Two pauses are open, so one resume lowers the count to 1 and time stays stopped.
    TimeHelper::resume();
    EXPECT_EQ(TimeHelper::timeScale(), 0.0f);
    EXPECT_EQ(TimeHelper::pauseReferenceCount(), 1);
    TimeHelper::resume();
    EXPECT_EQ(TimeHelper::timeScale(), 1.0f);
    // A surplus resume changes nothing.
    TimeHelper::resume();
    EXPECT_EQ(TimeHelper::timeScale(), 1.0f);
    // The count stops at 0. If it went to -1, the next pause would only bring it back to 0 and
    // time would keep running.
    EXPECT_EQ(TimeHelper::pauseReferenceCount(), 0);
    // And does not leave a debt: the next pause stops time again.
    TimeHelper::pause();
    EXPECT_EQ(TimeHelper::timeScale(), 0.0f);
    TimeHelper::resume();
    EXPECT_EQ(TimeHelper::timeScale(), 1.0f);
}

// The frame lengths are exact binary fractions, which makes comparing floats for equality sound.
// The paused frame adds nothing to time(), so after the second frame the total is 0.25 and not
// 0.375.
TEST_F(TimeHelperTest, PausedFramesRunOnUnscaledTimeOnly) {
    TimeHelper::pause();
    frame(0.125f);
    EXPECT_EQ(TimeHelper::deltaTime(), 0.0f);
    EXPECT_EQ(TimeHelper::unscaledDeltaTime(), 0.125f);
    EXPECT_EQ(TimeHelper::time(), 0.0f);
    TimeHelper::resume();
    frame(0.25f);
    EXPECT_EQ(TimeHelper::deltaTime(), 0.25f);
    EXPECT_EQ(TimeHelper::time(), 0.25f);
    EXPECT_EQ(TimeHelper::fixedDeltaTime(), engine::Time::fixedDeltaTime());
    EXPECT_EQ(TimeHelper::smoothDeltaTime(), engine::Time::smoothDeltaTime());
}

TEST_F(TimeHelperTest, ThePauseRestoresTheScaleInForceBeforeIt) {
    // One call on TimeHelper together with the engine scale it must leave behind. Checking after
    // each step shows where a sequence first goes wrong.
    struct Step {
        // SetScale calls setTimeScale, which remembers the earlier scale for a later restore.
        // WriteScale calls timeScale with a value, which changes the scale without remembering
        // anything.
        enum Op { Pause, Resume, SetScale, WriteScale, Restore, Dispose } op;
        float value;     // for SetScale and WriteScale
        float expected;  // engine time scale after the step
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a slow motion in force is restored",
         {{Step::WriteScale, 0.3f, 0.3f}, {Step::Pause, 0, 0.0f}, {Step::Resume, 0, 0.3f}}},
        {"a resume without a pause restores a setTimeScale",
         {{Step::SetScale, 0.5f, 0.5f}, {Step::Resume, 0, 1.0f}, {Step::Resume, 0, 1.0f}}},
        {"only the first change since a restore is remembered",
         {{Step::SetScale, 0.5f, 0.5f}, {Step::SetScale, 2.0f, 2.0f}, {Step::Restore, 0, 1.0f}}},
        {"a pause after setTimeScale keeps the scale from before both",
         {{Step::SetScale, 0.5f, 0.5f}, {Step::Pause, 0, 0.0f}, {Step::Resume, 0, 1.0f}}},
        {"writing the scale while paused is undone by the last resume",
         {{Step::Pause, 0, 0.0f}, {Step::WriteScale, 0.7f, 0.7f}, {Step::Resume, 0, 1.0f}}},
        {"restore with nothing remembered does nothing",
         {{Step::WriteScale, 0.4f, 0.4f}, {Step::Restore, 0, 0.4f}}},
        {"dispose runs time at 1 and forgets everything",
         {{Step::WriteScale, 0.3f, 0.3f}, {Step::Pause, 0, 0.0f}, {Step::Pause, 0, 0.0f}, {Step::Dispose, 0, 1.0f},
          {Step::WriteScale, 0.6f, 0.6f}, {Step::Restore, 0, 0.6f}, {Step::Resume, 0, 0.6f},
          {Step::Pause, 0, 0.0f}, {Step::Resume, 0, 0.6f}}},
    };
    for (const auto& c : cases) {
        // The remembered scale and the pause count outlive a case, so each one starts from a
        // disposed state with time running at 1.
        TimeHelper::Dispose();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            switch (s.op) {
                case Step::Pause: TimeHelper::pause(); break;
                case Step::Resume: TimeHelper::resume(); break;
                case Step::SetScale: TimeHelper::setTimeScale(s.value); break;
                case Step::WriteScale: TimeHelper::timeScale(s.value); break;
                case Step::Restore: TimeHelper::restoreTimeScale(); break;
                case Step::Dispose: TimeHelper::Dispose(); break;
            }
            // Reads the engine's own scale, so the helper is checked by its effect and not by what
            // it reports. Exact comparison works because scales are stored and put back without
            // arithmetic. In the case with two setTimeScale calls, 0.5 makes it remember 1, 2.0
            // does not replace that, and the restore gives 1.
            EXPECT_EQ(engine::Time::timeScale(), s.expected) << c.name << ", step " << i;
        }
    }
}

TEST_F(TimeHelperTest, AnEngineResetForgetsThePauses) {
    TimeHelper::pause();
    // The pause state has to vanish with the engine, without a call to Dispose. A count or scale
    // left over would make the resume below overwrite 0.5.
    engine::Runtime::instance().reset();
    EXPECT_EQ(TimeHelper::pauseReferenceCount(), 0);
    EXPECT_EQ(TimeHelper::timeScale(), 1.0f);
    TimeHelper::timeScale(0.5f);
    TimeHelper::resume();  // nothing remembered from before the reset
    EXPECT_EQ(TimeHelper::timeScale(), 0.5f);
}

// ---------------------------------------------------------------- moments

TEST_F(TimeHelperTest, CoolTimeRunsUntilItsMomentIncluded) {
    // The end moment still counts as cooling down: t is active at t, and t - 1 is over.
    const int64_t t = now().ticks();
    EXPECT_FALSE(TimeHelper::isCoolTime(int64_t{0}));
    EXPECT_TRUE(TimeHelper::isCoolTime(t));
    EXPECT_FALSE(TimeHelper::isCoolTime(t - 1));
    EXPECT_TRUE(TimeHelper::isCoolTime(t + 1));
    EXPECT_FALSE(TimeHelper::isCoolTime(int64_t{-5}));
    // One tick beyond the calendar lies after now, yet it is not accepted as a running cool time.
    EXPECT_FALSE(TimeHelper::isCoolTime(DateTime::kMaxTicks + 1));
    EXPECT_TRUE(TimeHelper::isCoolTime(DateTime(t)));
    EXPECT_FALSE(TimeHelper::isCoolTime(DateTime(t - 1)));

    // Texts are read month first, so 03/05/2024 is 5 March, the date on the fixture's clock.
    EXPECT_TRUE(TimeHelper::isCoolTime("03/05/2024 10:00:00"));
    EXPECT_FALSE(TimeHelper::isCoolTime("03/05/2024 09:59:59"));
    EXPECT_FALSE(TimeHelper::isCoolTime(""));
    // Text that is no date means no cool time is running, and it is not logged.
    EXPECT_FALSE(TimeHelper::isCoolTime("soon"));
    EXPECT_TRUE(logs().empty());

    // The result is an absolute end moment, now plus the seconds, and not a duration. It can be
    // stored and tested later with isCoolTime.
    const int64_t end = TimeHelper::getCoolTime(600);
    EXPECT_EQ(end, t + 600 * kSecond);
    m_clock->advanceSeconds(600);
    EXPECT_TRUE(TimeHelper::isCoolTime(end));
    m_clock->setLocalTicks(end + 1);
    EXPECT_FALSE(TimeHelper::isCoolTime(end));
}

// The error does not stop the calculation: -5 gives a moment five seconds in the past, which
// isCoolTime treats as over.
TEST_F(TimeHelperTest, NegativeCoolTimeIsReportedAndStillAdded) {
    EXPECT_EQ(TimeHelper::getCoolTime(-5), now().ticks() - 5 * kSecond);
    EXPECT_EQ(logsOf(LogType::Error), (std::vector<std::string>{"Invalid second -5"}));
}

// The two functions measure the same distance with opposite signs. Fractions are cut toward zero,
// so 1.9 seconds gives 1 and -1.9 gives -1, not the -2 that rounding down would give. Anything
// less than a full second away therefore counts as 0 on both sides.
TEST_F(TimeHelperTest, SecondsToAndSinceAMomentTruncateTowardZero) {
    const int64_t t = now().ticks();
    const int64_t ahead = t + 19 * kSecond / 10;  // 1.9 s ahead
    const int64_t past = t - 19 * kSecond / 10;   // 1.9 s past
    EXPECT_EQ(TimeHelper::getRemainSecond(ahead), 1);
    EXPECT_EQ(TimeHelper::getRemainSecond(past), -1);
    EXPECT_EQ(TimeHelper::getSecondUntilNow(past), 1);
    EXPECT_EQ(TimeHelper::getSecondUntilNow(ahead), -1);
    EXPECT_EQ(TimeHelper::getRemainSecond(DateTime(ahead)), 1);
    EXPECT_EQ(TimeHelper::getSecondUntilNow(DateTime(past)), 1);
    EXPECT_EQ(TimeHelper::getRemainSecond(t + 3600 * kSecond), 3600);
    EXPECT_EQ(TimeHelper::getRemainSecond("03/05/2024 11:00:00"), 3600);
    EXPECT_EQ(TimeHelper::getSecondUntilNow("03/04/2024 10:00:00"), 86400);
    EXPECT_TRUE(logs().empty());

    // Texts that are no date count 0; a missing one is also reported.
    EXPECT_EQ(TimeHelper::getRemainSecond("later"), 0);
    EXPECT_EQ(TimeHelper::getSecondUntilNow("earlier"), 0);
    EXPECT_TRUE(logs().empty());
    // An empty text is treated as a missing argument and logged, unlike an unreadable one,
    // although both return 0.
    EXPECT_EQ(TimeHelper::getRemainSecond(""), 0);
    EXPECT_EQ(TimeHelper::getSecondUntilNow(""), 0);
    EXPECT_EQ(logsOf(LogType::Error), (std::vector<std::string>{"date is null or empty", "date is null or empty"}));
    clearLogs();

    // Ticks of 0 or less are reported by getSecondUntilNow; 0 is still measured from year 1.
    EXPECT_EQ(TimeHelper::getSecondUntilNow(int64_t{0}), t / kSecond);
    // A negative tick gives 0, while tick 0 gives the full count since year 1. That is over 63
    // billion seconds, more than 32 bits can hold, so the result needs a 64-bit type.
    EXPECT_EQ(TimeHelper::getSecondUntilNow(int64_t{-1}), 0);
    EXPECT_EQ(logsOf(LogType::Error), (std::vector<std::string>{"Invalid tick 0", "Invalid tick -1"}));
    // Ticks outside the calendar are no moment.
    EXPECT_EQ(TimeHelper::getRemainSecond(INT64_MIN), 0);
    // The range has to be checked before subtracting: the distance from now to INT64_MIN does not
    // fit in 64 bits.
    EXPECT_EQ(TimeHelper::getRemainSecond(INT64_MAX), 0);
    EXPECT_EQ(TimeHelper::getSecondUntilNow(INT64_MAX), 0);
}

struct DailyCase {
    const char* name;
    DateTime now;
    // Seconds after local midnight at which the day resets, so 36000 means 10:00.
    int32_t resetSeconds;
    DateTime expected;
};

// Today's reset is returned while it is not before now, otherwise the same time on the next
// calendar day. At exactly 10:00:00 a reset at 36000 is still today's, and one tick later it is
// tomorrow's. The remaining cases cross month, leap-day and year ends, where adding to the day
// number alone would fail.
TEST_F(TimeHelperTest, DailyResetIsTodayOrTheNextCalendarDay) {
    const DailyCase cases[] = {
        {"midnight reset at 10:00", DateTime(2024, 3, 5, 10, 0, 0), 0, DateTime(2024, 3, 6)},
        {"reset equal to now is today's", DateTime(2024, 3, 5, 10, 0, 0), 36000, DateTime(2024, 3, 5, 10, 0, 0)},
        {"reset just passed", DateTime(2024, 3, 5, 10, 0, 0).addTicks(1), 36000, DateTime(2024, 3, 6, 10, 0, 0)},
        {"reset still ahead", DateTime(2024, 3, 5, 3, 59, 59), 4 * 3600, DateTime(2024, 3, 5, 4, 0, 0)},
        {"at midnight", DateTime(2024, 3, 5), 0, DateTime(2024, 3, 5)},
        {"end of a leap February", DateTime(2024, 2, 28, 23, 0, 0), 3600, DateTime(2024, 2, 29, 1, 0, 0)},
        {"end of the year", DateTime(2024, 12, 31, 23, 30, 0), 0, DateTime(2025, 1, 1)},
        {"end of a month", DateTime(2023, 4, 30, 12, 0, 0), 3600, DateTime(2023, 5, 1, 1, 0, 0)},
    };
    for (const auto& c : cases) {
        setNow(c.now);
        EXPECT_EQ(DateTime(TimeHelper::calcDailyCoolTime(c.resetSeconds)), c.expected)
            << c.name << ": " << DateTime(TimeHelper::calcDailyCoolTime(c.resetSeconds)).toString();
    }
}

// The device's clock reads local wall-clock time. On 31 March 2024 (Central Europe) it runs
// from 01:59:59 straight to 03:00:00: the local day lasts 23 hours.
TEST_F(TimeHelperTest, DailyResetOnASpringForwardDay) {
    const int64_t cet = 3600 * kSecond;
    const int64_t cest = 7200 * kSecond;
    // The second argument is the clock's offset from UTC, one hour in winter and two in summer.
    auto clock = std::make_shared<engine::FakeClock>(DateTime(2024, 3, 31, 1, 30, 0).ticks(), cet);
    engine::Clock::setSource(clock);

    // Midnight comes from the calendar date: the next reset is 1 April 00:00 local, though
    // only 22.5 hours of real time lie between.
    EXPECT_EQ(DateTime(TimeHelper::calcDailyCoolTime(0)), DateTime(2024, 4, 1));
    // 05:00 today, not 06:00 (a reset counted in elapsed seconds from midnight would move).
    EXPECT_EQ(DateTime(TimeHelper::calcDailyCoolTime(5 * 3600)), DateTime(2024, 3, 31, 5, 0, 0));

    // A reset at 02:30 falls in the skipped hour: due today, and passed once the clock jumps.
    const int64_t reset = TimeHelper::calcDailyCoolTime(9000);
    // 9000 seconds after midnight is 02:30, a time the clock never shows on this day. It is still
    // an ordinary moment for comparisons.
    EXPECT_EQ(DateTime(reset), DateTime(2024, 3, 31, 2, 30, 0));
    EXPECT_TRUE(TimeHelper::isCoolTime(reset));
    clock = std::make_shared<engine::FakeClock>(DateTime(2024, 3, 31, 1, 59, 59).ticks(), cet);
    engine::Clock::setSource(clock);
    EXPECT_TRUE(TimeHelper::isCoolTime(reset));
    // From 01:59:59 to 02:30:00 the wall clock counts 1801 seconds, although the reset will have
    // passed after one real second.
    EXPECT_EQ(TimeHelper::getRemainSecond(reset), 1801);
    // One real second later the clock reads 03:00:00 in summer time.
    clock = std::make_shared<engine::FakeClock>(DateTime(2024, 3, 31, 3, 0, 0).ticks(), cest);
    // The source is replaced, not moved, because the jump also changes the offset.
    engine::Clock::setSource(clock);
    EXPECT_FALSE(TimeHelper::isCoolTime(reset));
    EXPECT_EQ(TimeHelper::getSecondUntilNow(reset), 1800);  // counted on the wall clock
    EXPECT_EQ(DateTime(TimeHelper::calcDailyCoolTime(9000)), DateTime(2024, 4, 1, 2, 30, 0));
    EXPECT_EQ(DateTime(TimeHelper::calcDailyCoolTime(0)), DateTime(2024, 4, 1));
    // From 03:00 to midnight is 21 hours, the same on the wall clock and in real time, since the
    // jump is already over.
    EXPECT_EQ(TimeHelper::getRemainSecond(TimeHelper::calcDailyCoolTime(0)), 21 * 3600);
}

// On 27 October 2024 the clock runs from 02:59:59 back to 02:00:00: the local day lasts 25
// hours and the hour from 02:00 is read twice.
TEST_F(TimeHelperTest, DailyResetOnAFallBackDay) {
    const int64_t cest = 7200 * kSecond;
    const int64_t cet = 3600 * kSecond;
    // Starts at 01:00 in summer time, before the repeated hour.
    auto clock = std::make_shared<engine::FakeClock>(DateTime(2024, 10, 27, 1, 0, 0).ticks(), cest);
    engine::Clock::setSource(clock);
    EXPECT_EQ(DateTime(TimeHelper::calcDailyCoolTime(0)), DateTime(2024, 10, 28));
    // A daily reset at 02:30, first met in summer time.
    int64_t refresh = TimeHelper::calcDailyCoolTime(9000);
    EXPECT_EQ(DateTime(refresh), DateTime(2024, 10, 27, 2, 30, 0));
    // Moves past 02:30 within summer time, so the saved reset is now over and the next one has to
    // be calculated.
    clock->setLocalTicks(DateTime(2024, 10, 27, 2, 45, 0).ticks());
    EXPECT_FALSE(TimeHelper::isCoolTime(refresh));
    refresh = TimeHelper::calcDailyCoolTime(9000);  // the reset happened: the next is tomorrow
    EXPECT_EQ(DateTime(refresh), DateTime(2024, 10, 28, 2, 30, 0));

    // The clock falls back and reads 02:10 again: the saved next reset still lies tomorrow, so
    // the repeated hour does not reset the day a second time.
    clock = std::make_shared<engine::FakeClock>(DateTime(2024, 10, 27, 2, 10, 0).ticks(), cet);
    engine::Clock::setSource(clock);
    // The protection lies in keeping the saved moment. Calculating again at 02:10 would return
    // 02:30 today, because that reset is once more ahead of the clock, and the day would reset
    // twice.
    EXPECT_TRUE(TimeHelper::isCoolTime(refresh));
    EXPECT_EQ(DateTime(TimeHelper::calcDailyCoolTime(0)), DateTime(2024, 10, 28));
    clock->setLocalTicks(DateTime(2024, 10, 27, 23, 59, 59).ticks());
    EXPECT_EQ(DateTime(TimeHelper::calcDailyCoolTime(0)), DateTime(2024, 10, 28));
}

// ---------------------------------------------------------------- conversions

TEST_F(TimeHelperTest, SecondConversionsTruncate) {
    // Incomplete units are dropped: 119 seconds is one minute, 125 minutes is two hours, and 7199
    // seconds is one hour.
    EXPECT_EQ(TimeHelper::secondToMinute(119), 1);
    EXPECT_EQ(TimeHelper::minuteToHour(125), 2);
    EXPECT_EQ(TimeHelper::secondToHour(7199), 1);
    EXPECT_EQ(TimeHelper::hourToSecond(3), 10800);
    EXPECT_TRUE(logs().empty());

    // Negative input gives 0 along with an error, unlike getCoolTime, which logs the error and
    // still uses the value.
    EXPECT_EQ(TimeHelper::secondToMinute(-1), 0);
    EXPECT_EQ(TimeHelper::minuteToHour(-2), 0);
    EXPECT_EQ(TimeHelper::secondToHour(-3), 0);
    EXPECT_EQ(TimeHelper::hourToSecond(-1), 0);
    EXPECT_EQ(logsOf(LogType::Error),
              (std::vector<std::string>{"Invalid second -1", "Invalid minute -2", "Invalid second -3", "Invalid hour -1"}));
}

TEST_F(TimeHelperTest, SecondsSplitIntoTimeParts) {
    struct Case {
        int32_t total;
        int32_t h, m, s;      // four-part form (hours not wrapped)
        // The two forms differ in what happens to hours past 24. 90061 is 86400 + 3600 + 60 + 1,
        // so one form gives 25:01:01 and the other one day and 01:01:01. Minutes and seconds are
        // the same in both.
        int32_t dd, dh;       // five-part form: days and wrapped hours
    };
    const Case cases[] = {
        {90061, 25, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0},       {59, 0, 0, 59, 0, 0},
        {3600, 1, 0, 0, 0, 1},   {86399, 23, 59, 59, 0, 23}, {86400, 24, 0, 0, 1, 0},
        {-1, 0, 0, 0, 0, 0},     {-90061, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Starts from 9, a value no case expects, so an output that is left unwritten shows up,
        // also for negative totals, where each part must be set to 0.
        int32_t h = 9, m = 9, s = 9;
        TimeHelper::secondToTime(c.total, h, m, s);
        EXPECT_EQ(h, c.h) << c.total;
        EXPECT_EQ(m, c.m) << c.total;
        EXPECT_EQ(s, c.s) << c.total;
        int32_t d5 = 9, h5 = 9, m5 = 9, s5 = 9;
        // The number of output arguments selects the form with days.
        TimeHelper::secondToTime(c.total, d5, h5, m5, s5);
        EXPECT_EQ(d5, c.dd) << c.total;
        EXPECT_EQ(h5, c.dh) << c.total;
        EXPECT_EQ(m5, c.m) << c.total;
        EXPECT_EQ(s5, c.s) << c.total;
    }
}

// ---------------------------------------------------------------- UpdateTimer

TEST_F(TimeHelperTest, UpdateTimerFiresOncePerPeriodAndDropsTheExcess) {
    UpdateTimer timer;
    // With false as second argument the first period has to run in full. With true, as further
    // down, the very first update fires even when no time has passed.
    timer.initialize(1.0f, false);
    EXPECT_FALSE(timer.update(0.625f));
    // 0.625 + 0.625 is 1.25, which passes the period. The timer fires once and starts again from
    // 0, so a long frame cannot cause several firings and the 0.25 left over is lost.
    EXPECT_TRUE(timer.update(0.625f));
    EXPECT_EQ(timer.m_elapsedTime, 0.0f);
    // 0.25 was dropped: 0.625 + 0.25 stays below the period.
    EXPECT_FALSE(timer.update(0.625f));
    EXPECT_FALSE(timer.update(0.25f));
    // 0.625 + 0.25 + 0.125 is exactly 1.0, so reaching the period is enough to fire.
    EXPECT_TRUE(timer.update(0.125f));

    timer.initialize(1.0f, true);
    EXPECT_TRUE(timer.update(0.0f));
    EXPECT_FALSE(timer.update(0.5f));
    // Discards the 0.5 collected so far. Without it the next 0.75 would bring the total to 1.25
    // and fire too early.
    timer.clearElapsedTime();
    EXPECT_FALSE(timer.update(0.75f));
    EXPECT_TRUE(timer.update(0.25f));
}

}  // namespace
}  // namespace foundation_tests
