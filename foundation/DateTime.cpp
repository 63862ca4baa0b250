/*
 * Turns calendar dates into tick counts and back by way of a day number. The civil functions count
 * days from 1970-01-01, and daysFromCivil and civilFromDays shift that count to start at
 * 0001-01-01. The getters split the ticks into a day number and the ticks within that day, using
 * divisions that round down, so a count below zero still lands in the right day. Nothing is
 * cached: year(), month() and day() each run the whole conversion, and getDate gets all three for
 * the price of one.
 */
#include "foundation/DateTime.h"

#include "foundation/DateTimeHelper.h"
#include "foundation/Logx.h"

namespace KorvaneHelper {

namespace {

// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kDaysToUnixEpoch = engine::kUnixEpochTicks / DateTime::kTicksPerDay;
static_assert(kDaysToUnixEpoch * DateTime::kTicksPerDay == engine::kUnixEpochTicks);

// Rounds down, where C++ division truncates toward zero: floorDiv(-1, 7) is -1, not 0, which makes
// floorMod(-1, 7) equal to 6. `b` must not be 0.
constexpr int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
constexpr int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

// The civil calendar over days since 1970-01-01 (H. Hinnant's days_from_civil and
// civil_from_days): exact for every proleptic Gregorian date, negative years included.
constexpr int64_t unixDaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, so the leap day comes last and one formula gives the start of
    // each month; January and February belong to the year before. 5 March 2024 has era 5, yoe 24,
    // doy 4 and doe 8770, giving 5 * 146097 + 8770 - 719468 = 19787.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;                                 // [0, 399]
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;  // [0, 365]
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;         // [0, 146096]
    return era * 146097 + doe - 719468;
}

constexpr void civilFromUnixDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
    z += 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;                                       // [0, 146096]
    // Takes out the leap days before dividing by 365, so the last day of a leap year does not
    // spill into the next one. Day 19787 gives doe 8770, yoe 8764 / 365 = 24, doy 4 and mp 0: 5
    // March 2024.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // [0, 365]
    const int64_t mp = (5 * doy + 2) / 153;                                     // [0, 11]
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

static_assert(unixDaysFromCivil(1970, 1, 1) == 0);
// Stops the build if the calendar formula and the engine's epoch constant disagree.
static_assert(unixDaysFromCivil(1, 1, 1) == -kDaysToUnixEpoch);

}  // namespace

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    const bool ok = isValidDate(year, month, day) && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 &&
                    second >= 0 && second < 60 && millisecond >= 0 && millisecond < 1000;
    // Returning here leaves m_ticks at its initial 0, the zero date.
    if (!ok) {
        Logx::error("Invalid date {0}-{1}-{2} {3}:{4}:{5}.{6}", year, month, day, hour, minute, second, millisecond);
        return;
    }
    m_ticks = daysFromCivil(year, month, day) * kTicksPerDay + hour * kTicksPerHour + minute * kTicksPerMinute +
              second * kTicksPerSecond + millisecond * kTicksPerMillisecond;
}

bool DateTime::isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DateTime::daysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Must come before the table lookup, which a month outside 1-12 would index out of bounds.
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool DateTime::isValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

int64_t DateTime::daysFromCivil(int year, int month, int day) {
    return unixDaysFromCivil(year, month, day) + kDaysToUnixEpoch;
}

void DateTime::civilFromDays(int64_t days, int& year, int& month, int& day) {
    int64_t y = 0, m = 0, d = 0;
    civilFromUnixDays(days - kDaysToUnixEpoch, y, m, d);
    year = static_cast<int>(y);
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

void DateTime::getDate(int& year, int& month, int& day) const {
    civilFromDays(floorDiv(m_ticks, kTicksPerDay), year, month, day);
}

int DateTime::year() const {
    int y, m, d;
    getDate(y, m, d);
    return y;
}

int DateTime::month() const {
    int y, m, d;
    getDate(y, m, d);
    return m;
}

int DateTime::day() const {
    int y, m, d;
    getDate(y, m, d);
    return d;
}

// Never negative, even for ticks below zero, so the clock getters built on it stay within their
// ranges.
int64_t DateTime::timeOfDayTicks() const { return floorMod(m_ticks, kTicksPerDay); }
int DateTime::hour() const { return static_cast<int>(timeOfDayTicks() / kTicksPerHour); }
int DateTime::minute() const { return static_cast<int>(timeOfDayTicks() / kTicksPerMinute % 60); }
int DateTime::second() const { return static_cast<int>(timeOfDayTicks() / kTicksPerSecond % 60); }
int DateTime::millisecond() const { return static_cast<int>(timeOfDayTicks() / kTicksPerMillisecond % 1000); }
int DateTime::fractionTicks() const { return static_cast<int>(timeOfDayTicks() % kTicksPerSecond); }

int DateTime::dayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<int>(floorMod(floorDiv(m_ticks, kTicksPerDay) + 1, 7));
}

int DateTime::dayOfYear() const {
    const int64_t days = floorDiv(m_ticks, kTicksPerDay);
    int y, m, d;
    civilFromDays(days, y, m, d);
    // 5 March 2024 is 64 days after 1 January, so it is day 65.
    return static_cast<int>(days - daysFromCivil(y, 1, 1)) + 1;
}

DateTime DateTime::date() const { return DateTime(m_ticks - timeOfDayTicks()); }

std::string DateTime::toString() const { return DateTimeHelper::toString(*this); }

}  // namespace KorvaneHelper
