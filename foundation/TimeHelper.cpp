/*
 * Wraps the engine's frame clock, keeps the global time scale with a pause count, and does
 * arithmetic on wall-clock ticks and seconds. Pauses rest on the scale functions: the first pause
 * saves the scale in force through setTimeScale, and the last resume puts it back through
 * restoreTimeScale. The saved scale and the count are static, so they are shared by the whole
 * program. The text and tick forms of the moment functions check their input and end in the
 * DateTime form, which compares with or subtracts from now.
 */
#include "foundation/TimeHelper.h"

#include "foundation/DateTimeHelper.h"
#include "foundation/Logx.h"

#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace KorvaneHelper {

namespace {

// Each call reads the clock anew; code that needs one consistent moment must keep the result, as
// calcDailyCoolTime does.
DateTime now() { return DateTime(engine::Clock::nowTicks()); }

// Whole seconds of a span of ticks, truncated toward zero.
int64_t wholeSeconds(int64_t ticks) { return ticks / DateTime::kTicksPerSecond; }

}  // namespace

// ---------------------------------------------------------------- frame clock

float TimeHelper::time() { return engine::Time::time(); }
float TimeHelper::deltaTime() { return engine::Time::deltaTime(); }
float TimeHelper::smoothDeltaTime() { return engine::Time::smoothDeltaTime(); }
float TimeHelper::fixedDeltaTime() { return engine::Time::fixedDeltaTime(); }
float TimeHelper::unscaledDeltaTime() { return engine::Time::unscaledDeltaTime(); }
float TimeHelper::timeScale() { return engine::Time::timeScale(); }
void TimeHelper::timeScale(float value) { engine::Time::setTimeScale(value); }

// ---------------------------------------------------------------- time scale and pauses

void TimeHelper::addResetHookOnce() {
    // A reset engine (tests) starts again with nothing remembered and no pause.
    static const bool added = [] {
        // Runs inside the initialiser of a static, so repeated calls register a single hook.
        engine::Runtime::instance().addResetHook([] {
            m_oldTimeScale = -1.0f;
            m_pauseReferenceCount = 0;
        });
        return true;
    }();
    (void)added;
}

void TimeHelper::setTimeScale(float timeScale) {
    addResetHookOnce();
    // Just the first change is remembered: from scale 1, setting 0.5 and then 2 still leaves 1
    // saved, so one restore returns to 1.
    if (m_oldTimeScale < 0.0f) m_oldTimeScale = engine::Time::timeScale();
    engine::Time::setTimeScale(timeScale);
}

void TimeHelper::restoreTimeScale() {
    if (m_oldTimeScale < 0.0f) return;
    engine::Time::setTimeScale(m_oldTimeScale);
    // Marks the saved scale as used, so the next setTimeScale saves afresh and a second restore
    // returns early.
    m_oldTimeScale = -1.0f;
}

void TimeHelper::pause() {
    addResetHookOnce();
    // From scale 1, two pauses raise the count to 2 but stop time once; the first resume leaves 1
    // and time stopped, the second brings scale 1 back.
    if (m_pauseReferenceCount++ == 0) setTimeScale(0.0f);
}

void TimeHelper::resume() {
    // A surplus resume keeps the count at 0 instead of -1, which would make the next pause miss
    // its test for the first one.
    m_pauseReferenceCount = std::max(m_pauseReferenceCount - 1, 0);
    if (m_pauseReferenceCount == 0) restoreTimeScale();
}

// Outstanding pauses are dropped rather than resumed. A late resume from one of them finds a count
// of 0 and, unless a scale has been saved since, changes nothing.
void TimeHelper::Dispose() {
    m_oldTimeScale = -1.0f;
    engine::Time::setTimeScale(1.0f);
    m_pauseReferenceCount = 0;
}

// ---------------------------------------------------------------- moments

int64_t TimeHelper::getCoolTime(int32_t second) {
    Logx::assert_(second >= 0, "Invalid second {0}", second);
    return engine::Clock::nowTicks() + static_cast<int64_t>(second) * DateTime::kTicksPerSecond;
}

bool TimeHelper::isCoolTime(int64_t ticks) {
    // 0 is tested apart from the calendar range, so an end time that was never set reads as no
    // cooldown running.
    if (ticks == 0 || !DateTime::isValidTicks(ticks)) return false;
    return isCoolTime(DateTime(ticks));
}

bool TimeHelper::isCoolTime(const DateTime& dateTime) { return now() <= dateTime; }

bool TimeHelper::isCoolTime(std::string_view date) {
    DateTime moment;
    if (date.empty() || !DateTimeHelper::tryParse(date, moment)) return false;
    return isCoolTime(moment);
}

int64_t TimeHelper::getSecondUntilNow(std::string_view date) {
    Logx::assert_(!date.empty(), "date is null or empty");
    DateTime moment;
    if (!DateTimeHelper::tryParse(date, moment)) return 0;
    return getSecondUntilNow(moment);
}

int64_t TimeHelper::getSecondUntilNow(int64_t tick) {
    Logx::assert_(tick > 0, "Invalid tick {0}", tick);
    if (!DateTime::isValidTicks(tick)) return 0;
    return getSecondUntilNow(DateTime(tick));
}

int64_t TimeHelper::getSecondUntilNow(const DateTime& dateTime) {
    // The ticks are subtracted before the division, so the fraction is cut from the difference:
    // 1.9 seconds gives 1, and -1.9 gives -1.
    return wholeSeconds(now().ticks() - dateTime.ticks());
}

int64_t TimeHelper::getRemainSecond(std::string_view date) {
    Logx::assert_(!date.empty(), "date is null or empty");
    DateTime moment;
    if (!DateTimeHelper::tryParse(date, moment)) return 0;
    return getRemainSecond(moment);
}

int64_t TimeHelper::getRemainSecond(int64_t tick) {
    if (!DateTime::isValidTicks(tick)) return 0;
    return getRemainSecond(DateTime(tick));
}

int64_t TimeHelper::getRemainSecond(const DateTime& dateTime) {
    // The operands are the reverse of getSecondUntilNow. Less than a second on either side of the
    // moment reads 0, so isCoolTime is the exact test for whether it has passed.
    return wholeSeconds(dateTime.ticks() - now().ticks());
}

int64_t TimeHelper::calcDailyCoolTime(int32_t dailyResetTime) {
    // Midnight of the local calendar date, not "now minus the time of day" in elapsed hours:
    // the clock reads local wall-clock time, so the date's midnight is its own reading.
    const DateTime current = now();
    const DateTime today = current.date();
    const DateTime candidate = today.addSeconds(dailyResetTime);
    // With 3600, a call at 00:30 gives 01:00 today and a call at 02:00 gives 01:00 tomorrow. The
    // single reading in `current` serves both the date and the comparison, so midnight cannot fall
    // between them.
    if (candidate < current) return today.addDays(1).addSeconds(dailyResetTime).ticks();
    return candidate.ticks();
}

// ---------------------------------------------------------------- conversions

int32_t TimeHelper::secondToMinute(int32_t second) {
    if (second < 0) {
        Logx::assert_(false, "Invalid second {0}", second);
        return 0;
    }
    return second / 60;
}

int32_t TimeHelper::minuteToHour(int32_t minute) {
    if (minute < 0) {
        Logx::assert_(false, "Invalid minute {0}", minute);
        return 0;
    }
    return minute / 60;
}

int32_t TimeHelper::secondToHour(int32_t second) {
    if (second < 0) {
        Logx::assert_(false, "Invalid second {0}", second);
        return 0;
    }
    return second / 3600;
}

int32_t TimeHelper::hourToSecond(int32_t hour) {
    if (hour < 0) {
        Logx::assert_(false, "Invalid hour {0}", hour);
        return 0;
    }
    // The product is formed in 64 bits because signed 32-bit overflow is undefined. 596523 hours
    // is the largest input that fits; 596524 comes out negative.
    return static_cast<int32_t>(static_cast<int64_t>(hour) * 3600);  // wraps like 32-bit arithmetic
}

void TimeHelper::secondToTime(int32_t totalSecond, int32_t& h, int32_t& m, int32_t& s) {
    if (totalSecond < 0) {
        h = m = s = 0;
        return;
    }
    // For 3725 seconds: 62 minutes, so h = 1, m = 62 - 60 = 2 and s = 5.
    const int32_t minutes = totalSecond / 60;
    h = minutes / 60;
    m = minutes - h * 60;
    s = totalSecond % 60;
}

void TimeHelper::secondToTime(int32_t totalSecond, int32_t& d, int32_t& h, int32_t& m, int32_t& s) {
    int32_t hours = 0;
    // Leaves the hours unwrapped for the split below: 90061 seconds gives 25 hours, 1 minute and 1
    // second, hence d = 1 and h = 1.
    secondToTime(totalSecond, hours, m, s);
    d = hours / 24;
    h = hours % 24;
}

}  // namespace KorvaneHelper
