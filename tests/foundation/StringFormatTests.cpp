/*
 * Checks a formatter with numbered placeholders by comparing its output with expected strings,
 * table by table. Each row is formatted while its table is being built; a shared loop then
 * compares the pairs. The tables move from default text through digit patterns, standard letters
 * and alignment to decimals, and end with malformed formats, which give back their own text.
 */
#include "foundation/StringFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace foundation_tests {
namespace {

using KorvaneHelper::StringFormat;

// The braces in its text also show that inserted text is not scanned again for placeholders.
struct Named {
    std::string toString() const { return "Named{7}"; }
};

struct Case {
    std::string expected;
    std::string actual;
};

template <class... Args>
Case c(std::string expected, std::string_view format, const Args&... args) {
    return {std::move(expected), StringFormat::format(format, args...)};
}

void expectAll(const std::vector<Case>& cases) {
    for (size_t i = 0; i < cases.size(); ++i) {
        // EXPECT rather than ASSERT, so one bad row does not hide the rest; the index tells which
        // row failed.
        EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
    }
}

// The two 64-bit limits catch conversions through a narrower or wrongly signed type. Null text and
// null object pointers both give empty text.
TEST(StringFormatTest, DefaultTextOfEachKindOfArgument) {
    const Named named;
    const Named* none = nullptr;
    const char* nullText = nullptr;
    expectAll({
        c("-42 7", "{0} {1}", -42, 7u),
        c("-9223372036854775808", "{0}", std::numeric_limits<int64_t>::min()),
        c("18446744073709551615", "{0}", std::numeric_limits<uint64_t>::max()),
        c("True False", "{0} {1}", true, false),
        c("x", "{0}", 'x'),
        c("abc def", "{0} {1}", "abc", std::string("def")),
        c("[]", "[{0}]", nullText),
        c("Named{7} Named{7} []", "{0} {1} [{2}]", named, &named, none),
    });
}

// Size alone does not decide when the exponent form starts: 1e7f has one significant digit and
// becomes 1E+07, while the larger 16777216.0f needs eight and is written out.
TEST(StringFormatTest, FloatingPointDefaultsToTheShortestRoundTripText) {
    expectAll({
        c("3", "{0}", 3.0),
        c("1.5", "{0}", 1.5),
        c("0.1", "{0}", 0.1),
        c("0.1", "{0}", 0.1f),  // not the float's exact 0.100000001490116
        c("-2.5", "{0}", -2.5f),
        c("0.3333333333333333", "{0}", 1.0 / 3.0),
        c("100000000000000", "{0}", 1e14),
        c("1E+15", "{0}", 1e15),
        c("1.5E+20", "{0}", 1.5e20),
        c("0.0001", "{0}", 0.0001),
        c("1E-05", "{0}", 0.00001),
        c("1234567", "{0}", 1234567.0f),
        c("1E+07", "{0}", 1e7f),
        c("16777216", "{0}", 16777216.0f),
        c("-0", "{0}", -0.0),
        c("NaN Infinity -Infinity", "{0} {1} {2}", std::numeric_limits<double>::quiet_NaN(),
          std::numeric_limits<double>::infinity(), -std::numeric_limits<float>::infinity()),
    });
}

TEST(StringFormatTest, CustomPatternsPadAndRoundHalfAwayFromZero) {
    expectAll({
        c("07", "{0:00}", 7),
        c("123", "{0:00}", 123),
        c("-07", "{0:00}", -7),
        c("03", "{0:00}", 2.5),
        c("-03", "{0:00}", -2.5),
        c("5.0", "{0:0.0}", 5),
        c("0.3", "{0:0.0}", 0.25),
        c("0.13", "{0:0.00}", 0.125),
        c("1.5", "{0:0.0}", 1.5f),
        c("03:07.25", "{0:00}:{1:00.00}", 3, 7.25),
        // Doubles are seen with 15 significant digits, floats with 7, before the pattern rounds.
        c("0.2", "{0:0.0}", 0.15),
        c("10.00", "{0:00.00}", 9.995),
        c("0.1", "{0:0.0}", 0.05f),
        c("0.0", "{0:0.0}", -0.04),  // rounds to zero: no sign
        c("1.5 2 .5", "{0:#.##} {1:0.##} {2:#.0}", 1.5, 2, 0.5),
        c("12-34", "{0:00-00}", 1234),
        c("1.50 .50 lap", "{0:.00} {1:.00} {2:lap}", 1.5, 0.5, 7),
        c("123456", "{0:00}", 123456.4),
    });
}

// N rounds the exact binary value, so 1.005 gives 1.00 where the 15-digit view would give 1.01.
// Rounding comes before grouping, as 999.5 becomes 1,000. D counts digits without the sign: -5
// under D3 is -005.
TEST(StringFormatTest, GroupedAndPaddedStandardFormats) {
    expectAll({
        c("1,234,567", "{0:N0}", 1234567),
        c("-1,234,567", "{0:N0}", -1234567),
        c("123 0", "{0:N0} {1:N0}", 123, 0),
        c("1,000", "{0:N0}", 999.5),
        c("1,234.50", "{0:N}", 1234.5),
        c("0.3", "{0:N1}", 0.25),
        c("1.00", "{0:N2}", 1.005),  // the double below 1.005: exact digits, not 15 of them
        c("18,446,744,073,709,551,615", "{0:n0}", std::numeric_limits<uint64_t>::max()),
        c("05 123 -005", "{0:D2} {1:D} {2:D3}", 5, 123, -5),
        // Texts, bools and chars ignore a format string.
        c("abc True x", "{0:00} {1:N0} {2:D2}", "abc", true, 'x'),
    });
}

// A positive width pads on the left, a negative one on the right, and longer text is not cut. The
// pattern is applied before padding: 2.5 under 0.0 takes three characters, leaving three spaces of
// six.
TEST(StringFormatTest, AlignmentAndLiteralBraces) {
    expectAll({
        c("[   42]", "[{0,5}]", 42),
        c("[42   ]", "[{0,-5}]", 42),
        c("[   2.5]", "[{0,6:0.0}]", 2.5),
        c("[abcd]", "[{0,2}]", "abcd"),
        c("[  \xC3\xA9]", "[{0,3}]", "\xC3\xA9"),  // one character, two bytes
        c("[ 7]", "[{0 , 2 }]", 7),
        c("{0}", "{{0}}"),
        c("{7}", "{{{0}}}", 7),
        c("b a b", "{1} {0} {1}", "a", "b"),
    });
}

// Values are parsed from text so that no double is involved. The scale survives, keeping the zero
// of 2.50, and halves are true halves: 12345.675 gives .68. D is refused for a decimal.
TEST(StringFormatTest, DecimalsFormatFromTheirExactDigits) {
    using KorvaneHelper::Decimal;
    expectAll({
        c("2.50", "{0}", Decimal::parse("2.50")),
        c("1,234,568", "{0:N0}", Decimal::parse("1234567.5")),
        c("0.1", "{0:0.0}", Decimal::parse("0.05")),
        c("-0.1", "{0:0.0}", Decimal::parse("-0.05")),
        c("00", "{0:00}", Decimal::parse("0.004")),
        // 0.1 + 0.2 is exact in decimal: no binary rounding shows through.
        c("0.30000000000000000", "{0:0.00000000000000000}", Decimal::parse("0.1") + Decimal::parse("0.2")),
        c("12,345.68", "{0:N2}", Decimal::parse("12345.675")),
        c("{0:D2}", "{0:D2}", Decimal::parse("3")),
    });
}

// One bad item spoils the whole text: "a {0} {" comes back with its valid {0} unreplaced. {1}
// fails because only argument 0 is passed, and D2 because 1.5 is not an integer.
TEST(StringFormatTest, MalformedFormatsGiveTheFormatTextUnformatted) {
    const std::vector<std::string> formats = {
        "{0",      "a {0} {",  "{1}",    "{}",      "{x}",     "{ 0}",   "{0,}", "{0,x}",
        "{0,-}",   "}",        "a } b",  "{0:0{}",  "{0:D2}x", "{0:Q}",
    };
    for (const std::string& f : formats) {
        EXPECT_EQ(StringFormat::format(f, 1.5), f) << f;
    }
    EXPECT_EQ(StringFormat::format("{0}"), "{0}");
    // Doubled braces are still reduced when there are no arguments.
    EXPECT_EQ(StringFormat::format("{{ and }}"), "{ and }");
    EXPECT_EQ(StringFormat::format("{0:D2}", 5), "05");  // the same item is fine for an integer
}

}  // namespace
}  // namespace foundation_tests
