#pragma once
// The one place for time: the engine's frame clock, the global time scale with counted pauses,
// tick moments on the device's wall clock (engine::Clock), and second conversions.
//
//   TimeHelper::pause();                      // message box opens: time stops
//   TimeHelper::resume();                     // the last resume lets time run again
//   int64_t end = TimeHelper::getCoolTime(600);          // now + 10 minutes, as ticks
//   if (!TimeHelper::isCoolTime(end)) { ... }            // the cooldown is over
//   int64_t reset = TimeHelper::calcDailyCoolTime(3600); // the next 01:00 local
//
// Moments are local wall-clock ticks (see DateTime): every moment, now included, is a reading
// of the device's local clock, so "local midnight plus N seconds" is the wall-clock time N
// seconds after midnight on the local calendar. On a day whose clocks change the reading jumps
// (a spring-forward day skips an hour, a fall-back day repeats one): a daily reset is still due
// at that wall-clock time on each calendar date (at a skipped time it is passed as soon as the
// clock jumps over it), and seconds between two moments are counted on the wall clock.
// Main thread only.

#include "foundation/DateTime.h"

#include <cstdint>
#include <string_view>

namespace KorvaneHelper {

class TimeHelper {
public:
    TimeHelper() = delete;

    // ---- the frame clock (engine::Time) ----
    static float time();
    static float deltaTime();
    static float smoothDeltaTime();
    static float fixedDeltaTime();
    static float unscaledDeltaTime();
    // The engine's global time scale (1 normal, 0 stopped). The setter writes it directly,
    // bypassing the saved scale of setTimeScale and the pause count.
    static float timeScale();
    static void timeScale(float value);

    // ---- time scale and pauses ----
    // Sets the engine's time scale; the first change since the last restore remembers the
    // scale that was in force.
    static void setTimeScale(float timeScale);
    // Puts the remembered scale back, if any.
    static void restoreTimeScale();
    // Counts a pause; the first one stops time (setTimeScale(0)).
    static void pause();
    // Counts a pause off (never below 0); when none is left the remembered scale comes back.
    static void resume();
    // Forgets the remembered scale and the pauses and sets the scale to 1 (a world scene ended).
    static void Dispose();
    static int32_t pauseReferenceCount() { return m_pauseReferenceCount; }

    // ---- moments ----
    // Ticks of now plus `second` seconds ("Invalid second {0}" when negative; added anyway).
    static int64_t getCoolTime(int32_t second);
    // True while the moment has not passed (a moment equal to now still runs). 0 ticks, ticks
    // outside the calendar and texts that are no date are no moment: false.
    static bool isCoolTime(int64_t ticks);
    static bool isCoolTime(const DateTime& dateTime);
    static bool isCoolTime(std::string_view date);
    // Whole seconds from the moment to now (positive once it has passed), truncated toward 0.
    // The text form asserts "date is null or empty" and gives 0 for a text that is no date;
    // the ticks form asserts "Invalid tick {0}" for ticks of 0 or less and gives 0 for ticks
    // outside the calendar.
    static int64_t getSecondUntilNow(std::string_view date);
    static int64_t getSecondUntilNow(int64_t tick);
    static int64_t getSecondUntilNow(const DateTime& dateTime);
    // Whole seconds from now to the moment (negative once it has passed), truncated toward 0.
    // The text form asserts "date is null or empty" and gives 0 for a text that is no date;
    // ticks outside the calendar give 0.
    static int64_t getRemainSecond(std::string_view date);
    static int64_t getRemainSecond(int64_t tick);
    static int64_t getRemainSecond(const DateTime& dateTime);
    // The next daily reset: today's local midnight plus `dailyResetTime` seconds, or the same
    // on the next calendar day once that has passed (a reset equal to now is today's).
    static int64_t calcDailyCoolTime(int32_t dailyResetTime);

    // ---- conversions (truncating; a negative argument asserts and gives 0) ----
    static int32_t secondToMinute(int32_t second);
    static int32_t minuteToHour(int32_t minute);
    static int32_t secondToHour(int32_t second);
    static int32_t hourToSecond(int32_t hour);
    // Hours are not wrapped at 24; a negative total gives 0 for every part.
    static void secondToTime(int32_t totalSecond, int32_t& h, int32_t& m, int32_t& s);
    static void secondToTime(int32_t totalSecond, int32_t& d, int32_t& h, int32_t& m, int32_t& s);

private:
    static void addResetHookOnce();

    static inline float m_oldTimeScale = -1.0f;  // negative: nothing remembered
    static inline int32_t m_pauseReferenceCount = 0;
};

}  // namespace KorvaneHelper
