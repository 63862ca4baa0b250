#pragma once
// A date and time of the proleptic Gregorian calendar: a signed 64-bit count of 100 ns ticks
// since 0001-01-01 00:00:00, read as local wall-clock time. This is the form every saved
// moment takes; 0 (the zero date) means "no moment" wherever a cool time is tested.
//
//   DateTime d(2024, 3, 5, 14, 7, 9);      // 5 March 2024, 14:07:09
//   d.addDays(1).date()                    // 6 March 2024, 00:00
//   DateTime(engine::Clock::nowTicks())    // now on the device's clock
//
// Calendar arithmetic is exact for every moment of the years 1 to 9999. The value carries no
// time zone: two moments compare and subtract as wall-clock readings.

#include "engine/core/Clock.h"

#include <compare>
#include <cstdint>
#include <string>

namespace KorvaneHelper {

class DateTime {
public:
    static constexpr int64_t kTicksPerSecond = engine::kTicksPerSecond;
    static constexpr int64_t kTicksPerMillisecond = engine::kTicksPerMillisecond;
    static constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
    static constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;
    // The last tick of 9999-12-31.
    static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;

    // 0001-01-01 00:00:00, the zero date.
    constexpr DateTime() = default;
    constexpr explicit DateTime(int64_t ticks) : m_ticks(ticks) {}
    // A calendar date and time. Parts outside their range (month 1-12, day within the month,
    // hour 0-23, minute and second 0-59, millisecond 0-999, year 1-9999) are reported and give
    // the zero date.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);

    // Whether the parts form a date of the years 1 to 9999.
    static bool isValidDate(int year, int month, int day);
    static bool isLeapYear(int year);
    // 28 to 31; 0 for a month outside 1-12.
    static int daysInMonth(int year, int month);
    // Whether the ticks lie in the years 1 to 9999.
    static constexpr bool isValidTicks(int64_t ticks) { return ticks >= 0 && ticks <= kMaxTicks; }

    constexpr int64_t ticks() const { return m_ticks; }
    constexpr bool isValid() const { return isValidTicks(m_ticks); }

    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;
    // The ticks past the last whole second (0 to 9,999,999).
    int fractionTicks() const;
    // 0 Sunday to 6 Saturday.
    int dayOfWeek() const;
    // 1 to 366.
    int dayOfYear() const;
    // Year, month and day in one calendar conversion.
    void getDate(int& year, int& month, int& day) const;

    // Midnight at the start of this calendar day.
    DateTime date() const;
    // Ticks since midnight of this day.
    int64_t timeOfDayTicks() const;

    DateTime addTicks(int64_t ticks) const { return DateTime(m_ticks + ticks); }
    DateTime addSeconds(int64_t seconds) const { return DateTime(m_ticks + seconds * kTicksPerSecond); }
    // Calendar days: the same wall-clock time of day, `days` dates later.
    DateTime addDays(int64_t days) const { return DateTime(m_ticks + days * kTicksPerDay); }

    // "MM/dd/yyyy HH:mm:ss", the invariant general form (see DateTimeHelper).
    std::string toString() const;

    friend constexpr auto operator<=>(const DateTime&, const DateTime&) = default;

    // Days from 0001-01-01 to the given date, and back; exact over the whole calendar.
    static int64_t daysFromCivil(int year, int month, int day);
    static void civilFromDays(int64_t days, int& year, int& month, int& day);

private:
    int64_t m_ticks = 0;
};

}  // namespace KorvaneHelper
