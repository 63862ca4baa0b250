/*
 * Exercises the date value type and its text helper through calendar arithmetic, formatting and
 * parsing. The calendar tests come first because later tests build their expected values from the
 * same constructor and tick scale. Formatting and parsing are then checked against fixed tables,
 * and the last test joins them by reading formatted text back. Results are checked together with
 * the log the fixture exposes: bad input yields a zero date or empty text, and the log shows
 * whether that was also reported as an error.
 */
#include "foundation/DateTime.h"
#include "foundation/DateTimeHelper.h"

#include "tests/foundation/FoundationTest.h"

#include "engine/core/Clock.h"

#include <gtest/gtest.h>

#include <string>

namespace foundation_tests {
namespace {

using engine::LogType;
using KorvaneHelper::DateTime;
using KorvaneHelper::DateTimeHelper;

class DateTimeTest : public FoundationTest {};

// One tick is 100 nanoseconds: the 250 ms used below reads back as 2500000 ticks. Fractions of a
// second therefore have at most seven digits.
constexpr int64_t kSecond = DateTime::kTicksPerSecond;

// ---------------------------------------------------------------- calendar

TEST_F(DateTimeTest, EveryDayOfTheCalendarConvertsBothWays) {
    // Walks 0001-01-01 to 9999-12-31 by month lengths, independently of the conversion.
    int64_t days = 0;
    int weekday = 1;  // 0001-01-01 was a Monday
    int failures = 0;
    for (int y = 1; y <= 9999; ++y) {
        // Century years are leap years only when divisible by 400, so 1900 has 365 days and 2000
        // has 366.
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        const int lengths[12] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        for (int m = 1; m <= 12; ++m) {
            // days and weekday advance in the loop header and are never reset, so they run on
            // across months and years. The modulo wraps Saturday, 6, to Sunday, 0.
            for (int d = 1; d <= lengths[m - 1]; ++d, ++days, weekday = (weekday + 1) % 7) {
                int yy, mm, dd;
                DateTime::civilFromDays(days, yy, mm, dd);
                if (DateTime::daysFromCivil(y, m, d) != days || yy != y || mm != m || dd != d) {
                    // Both checks share this counter, so at most four messages are printed in
                    // total while every mismatch is still counted for the final expectation.
                    if (++failures < 5) ADD_FAILURE() << y << "-" << m << "-" << d << " day " << days;
                }
                // Days 1 and 28 exist in every month, so each month gets two checks. The added 13
                // hours show that a time of day does not disturb the date parts.
                if (d == 1 || d == 28) {  // spot checks through the value type
                    const DateTime dt(days * DateTime::kTicksPerDay + 13 * DateTime::kTicksPerHour);
                    if (dt.year() != y || dt.month() != m || dt.day() != d || dt.dayOfWeek() != weekday ||
                        dt.hour() != 13) {
                        if (++failures < 5) ADD_FAILURE() << "value type at " << y << "-" << m << "-" << d;
                    }
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
    // The loop leaves days at the length of the whole calendar, 3652059. That many days, less one
    // tick, must be the largest tick value.
    EXPECT_EQ(days * DateTime::kTicksPerDay - 1, DateTime::kMaxTicks);
}

TEST_F(DateTimeTest, AnchorsOfTheTickScale) {
    EXPECT_EQ(DateTime(1, 1, 1).ticks(), 0);
    EXPECT_EQ(DateTime(1970, 1, 1).ticks(), engine::kUnixEpochTicks);
    // The last whole second starts kSecond - 1 ticks before the maximum, so adding that span must
    // land exactly on it.
    EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59).ticks() + kSecond - 1, DateTime::kMaxTicks);
    // A moment of the kind the game saves, and its parts.
    const DateTime d(2024, 3, 5, 14, 7, 9, 250);
    EXPECT_EQ(d.ticks(), 638452444292500000);
    EXPECT_EQ(d.year(), 2024);
    EXPECT_EQ(d.month(), 3);
    EXPECT_EQ(d.day(), 5);
    EXPECT_EQ(d.hour(), 14);
    EXPECT_EQ(d.minute(), 7);
    EXPECT_EQ(d.second(), 9);
    EXPECT_EQ(d.millisecond(), 250);
    EXPECT_EQ(d.fractionTicks(), 2500000);
    EXPECT_EQ(d.dayOfWeek(), 2);  // Tuesday
    EXPECT_EQ(d.dayOfYear(), 31 + 29 + 5);
    EXPECT_EQ(d.date(), DateTime(2024, 3, 5));
    EXPECT_EQ(DateTime(2024, 12, 31).dayOfYear(), 366);
    EXPECT_EQ(DateTime(2024, 2, 28, 12).addDays(1), DateTime(2024, 2, 29, 12));
    EXPECT_EQ(DateTime(2023, 12, 31, 23, 59, 59).addSeconds(1), DateTime(2024, 1, 1));
}

TEST_F(DateTimeTest, ImpossibleDatesAreReportedAndGiveTheZeroDate) {
    struct Case {
        int y, mo, d, h, mi, s;
    };
    const Case cases[] = {{2023, 2, 29, 0, 0, 0}, {1900, 2, 29, 0, 0, 0}, {2024, 13, 1, 0, 0, 0},
                          {2024, 4, 31, 0, 0, 0}, {0, 1, 1, 0, 0, 0},     {10000, 1, 1, 0, 0, 0},
                          {2024, 1, 1, 24, 0, 0}, {2024, 1, 1, 0, 60, 0}, {2024, 1, 1, 0, 0, -1}};
    // Zero ticks is also the valid date 0001-01-01, so the result alone can't reveal a rejected
    // date. The error count after the loop supplies that proof, one entry per case.
    for (const auto& c : cases) {
        EXPECT_EQ(DateTime(c.y, c.mo, c.d, c.h, c.mi, c.s).ticks(), 0) << c.y << "-" << c.mo << "-" << c.d;
    }
    EXPECT_EQ(logsOf(LogType::Error).size(), std::size(cases));
    // Built after the errors are counted; 2000 is the century year that does have a 29 February.
    EXPECT_EQ(DateTime(2000, 2, 29).day(), 29);
}

// ---------------------------------------------------------------- formatting

TEST_F(DateTimeTest, GeneralFormIsMonthFirstWith24HourTime) {
    EXPECT_EQ(DateTimeHelper::toString(DateTime(2024, 3, 5, 14, 7, 9)), "03/05/2024 14:07:09");
    EXPECT_EQ(DateTimeHelper::toString(DateTime()), "01/01/0001 00:00:00");
    EXPECT_EQ(DateTime(2024, 11, 25, 0, 0, 1).toString(), "11/25/2024 00:00:01");
}

TEST_F(DateTimeTest, FormatsInTheInvariantCulture) {
    const DateTime d = DateTime(2024, 3, 5, 14, 7, 9).addTicks(1234500);  // .12345
    const DateTime morning(2024, 12, 1, 0, 5, 0);
    struct Case {
        DateTime dt;
        const char* format;
        const char* text;
    };
    // A lone letter selects a whole standard pattern, while a percent sign makes it a custom
    // field: "d" gives 03/05/2024 but "%d" gives 5. Fractions are cut, not rounded, and F drops
    // trailing zeros: 1234500 ticks print as 1234500 with seven f but as 12345 with seven F. For
    // midnight, FFF leaves nothing and the point before it goes too. Hour 0 prints as 12 with hh.
    const Case cases[] = {
        {d, "MMM dd, yyyy(H:mm:ss)", "Mar 05, 2024(14:07:09)"},
        {morning, "MMM dd, yyyy(H:mm:ss)", "Dec 01, 2024(0:05:00)"},
        {d, "", "03/05/2024 14:07:09"},
        {d, "G", "03/05/2024 14:07:09"},
        {d, "d", "03/05/2024"},
        {d, "D", "Tuesday, 05 March 2024"},
        {d, "f", "Tuesday, 05 March 2024 14:07"},
        {d, "F", "Tuesday, 05 March 2024 14:07:09"},
        {d, "g", "03/05/2024 14:07"},
        {d, "M", "March 05"},
        {d, "s", "2024-03-05T14:07:09"},
        {d, "t", "14:07"},
        {d, "T", "14:07:09"},
        {d, "u", "2024-03-05 14:07:09Z"},
        {d, "Y", "2024 March"},
        {d, "d/M/yy", "5/3/24"},
        {d, "ddd dddd MMM MMMM", "Tue Tuesday Mar March"},
        {d, "h:mm tt", "2:07 PM"},
        {morning, "hh:mm t", "12:05 A"},
        {d, "HH:mm:ss.fff", "14:07:09.123"},
        {d, "fffffff", "1234500"},
        {d, "HH:mm:ss.FFFFFFF", "14:07:09.12345"},
        {morning, "HH:mm:ss.FFF", "00:05:00"},
        {DateTime(5, 1, 2), "yyyy y yy yyyyy", "0005 5 05 00005"},
        {d, "'Day' d, \"month\" M", "Day 5, month 3"},
        {d, "%d", "5"},
        {d, "%H", "14"},
        {d, "\\d\\a\\y d", "day 5"},
        {d, "g", "03/05/2024 14:07"},
        {d, "gg yyyy", "A.D. 2024"},
        {d, "yyyy-MM-ddTHH", "2024-03-05T14"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateTimeHelper::toString(c.dt, c.format), c.text) << c.format;
    }
    EXPECT_TRUE(logs().empty());
}

TEST_F(DateTimeTest, MalformedOrZoneFormatsAreReportedAndGiveTheEmptyText) {
    const DateTime d(2024, 3, 5, 14, 7, 9);
    // An unclosed quote, a lone backslash and a bare percent sign all lack what must follow them.
    // Eight f ask for more digits than a tick can supply. Letter case matters, since "u" is
    // accepted in the table above and "U" is refused here.
    const char* formats[] = {"'open", "\\", "%", "%%", "ffffffff", "Q", "O", "R", "U", "HH:mm zzz", "K"};
    for (const char* f : formats) {
        EXPECT_EQ(DateTimeHelper::toString(d, f), "") << f;
    }
    EXPECT_EQ(logsOf(LogType::Error).size(), std::size(formats));
}

// ---------------------------------------------------------------- parsing

struct ParseCase {
    const char* text;
    DateTime expected;
};

TEST_F(DateTimeTest, ParsesTheGameAndInvariantForms) {
    // A leading four-digit number is read as the year; otherwise an all-numeric date is month
    // first. Two-digit years split between 49 and 50, giving 2049 and 1950. A missing day becomes
    // 1, and 12:30 am becomes 0:30 while 12:30 PM stays 12:30.
    const ParseCase cases[] = {
        {"03/05/2024 14:07:09", DateTime(2024, 3, 5, 14, 7, 9)},
        {"3/5/2024", DateTime(2024, 3, 5)},
        {"3-5-2024 7:05", DateTime(2024, 3, 5, 7, 5)},
        {"03.05.2024", DateTime(2024, 3, 5)},
        {"2024-03-05", DateTime(2024, 3, 5)},
        {"2024/3/5 23:59:59", DateTime(2024, 3, 5, 23, 59, 59)},
        {"2024-03-05T14:07:09", DateTime(2024, 3, 5, 14, 7, 9)},
        {"2024-03-05T14:07:09.1234567", DateTime(2024, 3, 5, 14, 7, 9).addTicks(1234567)},
        {"2024-03-05 14:07:09.5", DateTime(2024, 3, 5, 14, 7, 9, 500)},
        {"  03/05/2024   14:07:09 ", DateTime(2024, 3, 5, 14, 7, 9)},
        {"3/5/2024 2:07:09 PM", DateTime(2024, 3, 5, 14, 7, 9)},
        {"3/5/2024 12:30 am", DateTime(2024, 3, 5, 0, 30)},
        {"3/5/2024 12:30PM", DateTime(2024, 3, 5, 12, 30)},
        {"Mar 5, 2024", DateTime(2024, 3, 5)},
        {"march 05 2024 14:07", DateTime(2024, 3, 5, 14, 7)},
        {"5 March 2024", DateTime(2024, 3, 5)},
        {"05-Mar-2024", DateTime(2024, 3, 5)},
        {"Tuesday, 05 March 2024 14:07:09", DateTime(2024, 3, 5, 14, 7, 9)},
        {"Tue, 05 Mar 2024", DateTime(2024, 3, 5)},
        {"March 2024", DateTime(2024, 3, 1)},
        {"2024 March", DateTime(2024, 3, 1)},
        {"2024-03", DateTime(2024, 3, 1)},
        {"3/5/24", DateTime(2024, 3, 5)},
        {"3/5/49", DateTime(2049, 3, 5)},
        {"3/5/50", DateTime(1950, 3, 5)},
        {"2/29/2024", DateTime(2024, 2, 29)},
        {"01/01/0001 00:00:00", DateTime()},
        {"12/31/9999 23:59:59", DateTime(9999, 12, 31, 23, 59, 59)},
    };
    for (const auto& c : cases) {
        // Starts one tick away from the zero date, so the 01/01/0001 case can't pass with the
        // output left untouched.
        DateTime parsed(1);
        EXPECT_TRUE(DateTimeHelper::tryParse(c.text, parsed)) << c.text;
        EXPECT_EQ(parsed, c.expected) << c.text << " gave " << parsed.toString();
    }
    EXPECT_TRUE(logs().empty());
}

TEST_F(DateTimeTest, TextsThatAreNoDateGiveFalseAndTheZeroDate) {
    // With month first, 13/01/2024 has no valid month. A weekday name must agree with its date, so
    // Wednesday fails for 5 March 2024. Zone suffixes, an eighth fraction digit and an hour
    // without minutes are refused, and "Marching" doesn't count as March.
    const char* texts[] = {
        "",           "   ",           "hello",           "2/29/2023",         "13/01/2024",
        "3/5",        "14:07:09",      "3/5/2024 25:00",  "3/5/2024 10:60",    "3/5/2024 13:00 PM",
        "Wednesday, 05 March 2024",           "2024-03-05T14:07:09Z",
        "2024-03-05 14:07:09 +09:00",   "3/5/2024 14:07 extra",               "3/5/2024 14:07:09.12345678",
        "Mar Apr 2024", "1/1/10000",    "20240305",        "2024-03-05(14:07:09)", "3/5/2024 14",
        "Marching 5 2024",
    };
    for (const char* t : texts) {
        // The nonzero start proves that a failed parse overwrites the output with the zero date.
        DateTime parsed(12345);
        EXPECT_FALSE(DateTimeHelper::tryParse(t, parsed)) << t;
        EXPECT_EQ(parsed, DateTime()) << t;
    }
    // tryParse stays silent even on failure; parse, tested next, logs an error for bad text.
    EXPECT_TRUE(logs().empty());
}

TEST_F(DateTimeTest, ParseReportsBadTextsAndToDateTimeTakesEmptyAsNone) {
    EXPECT_EQ(DateTimeHelper::parse("03/05/2024 14:07:09"), DateTime(2024, 3, 5, 14, 7, 9));
    EXPECT_TRUE(logs().empty());
    EXPECT_EQ(DateTimeHelper::parse("not a date"), DateTime());
    EXPECT_EQ(logsOf(LogType::Error).size(), 1u);
    // Without this the error from the bad text above would break the empty-log check and the count
    // of one below.
    clearLogs();

    EXPECT_EQ(DateTimeHelper::toDateTime(""), DateTime());
    EXPECT_TRUE(logs().empty());
    EXPECT_EQ(DateTimeHelper::toDateTime("2024-03-05"), DateTime(2024, 3, 5));
    // Only empty text is accepted quietly; 32 can't be a month, so this logs one error.
    EXPECT_EQ(DateTimeHelper::toDateTime("32/01/2024"), DateTime());
    EXPECT_EQ(logsOf(LogType::Error).size(), 1u);
}

TEST_F(DateTimeTest, FormattedDatesParseBackToTheSameMoment) {
    const DateTime moments[] = {
        DateTime(2024, 3, 5, 14, 7, 9),  DateTime(1, 1, 1),           DateTime(9999, 12, 31, 23, 59, 59),
        DateTime(2000, 2, 29, 0, 0, 1),  DateTime(1999, 12, 31, 12, 0, 0), DateTime(2024, 10, 27, 2, 30, 0),
        DateTime(1987, 7, 4, 23, 0, 59),
    };
    struct Form {
        const char* format;
        int64_t precision;  // ticks the format keeps
    };
    const Form forms[] = {
        {"", kSecond},
        {"G", kSecond},
        {"F", kSecond},
        {"s", kSecond},
        {"g", 60 * kSecond},
        {"f", 60 * kSecond},
        {"d", DateTime::kTicksPerDay},
        {"D", DateTime::kTicksPerDay},
        {"yyyy-MM-ddTHH:mm:ss.fffffff", 1},
        {"M/d/yyyy h:mm:ss tt", kSecond},
        {"MMM dd, yyyy H:mm:ss", kSecond},
        {"dddd, MMMM d, yyyy HH:mm", 60 * kSecond},
    };
    for (const DateTime& base : moments) {
        // The extra 1234567 ticks give the coarser forms something to lose. The year 9999 moment
        // is kMaxTicks - kSecond + 1, so it fails the comparison and stays a whole second.
        const DateTime m = base.addTicks(base.ticks() < DateTime::kMaxTicks - kSecond ? 1234567 : 0);
        for (const Form& f : forms) {
            const std::string text = DateTimeHelper::toString(m, f.format);
            DateTime back;
            // A failed parse ends the test here, as comparing its result would add nothing.
            ASSERT_TRUE(DateTimeHelper::tryParse(text, back)) << f.format << ": " << text;
            // Ticks count from a midnight, so the remainder is exactly what the form omits. For
            // 14:07:09.1234567, "g" must come back as 14:07:00 and "d" as midnight.
            EXPECT_EQ(back.ticks(), m.ticks() - m.ticks() % f.precision) << f.format << ": " << text;
        }
    }
}

}  // namespace
}  // namespace foundation_tests
