/*
 * Checks the conversion of text to integers, floats and decimals with tables of text, expected
 * error and expected value. Each parse returns a result and writes its number through an out
 * parameter, which starts at a value no row expects, so a failed parse is seen to set it to zero
 * rather than leave it alone. The grammars differ: integers refuse commas, fractions and
 * exponents, floats take all three, and decimals take commas and a trailing minus but no exponent.
 */
#include "foundation/NumberParse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace foundation_tests {
namespace {

using KorvaneHelper::Decimal;
using KorvaneHelper::NumberParse;
using eError = NumberParse::eError;

constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

TEST(NumberParseTest, Integers) {
    struct Case {
        const char* text;
        eError error;
        int64_t value;  // for both widths when it fits in 32 bits
    };
    // White space is allowed around the number but not between sign and digits, and one sign at
    // most. Leading zeros do not count towards overflow: the long row of zeros ending in 12 is
    // simply 12.
    const std::vector<Case> cases = {
        {"0", eError::None, 0},
        {"42", eError::None, 42},
        {"-42", eError::None, -42},
        {"+42", eError::None, 42},
        {"  7\t", eError::None, 7},
        {"\r\n-7 ", eError::None, -7},
        {"-0", eError::None, 0},
        {"0000000000000000000000000000012", eError::None, 12},
        {"2147483647", eError::None, kInt32Max},
        {"-2147483648", eError::None, kInt32Min},
        {"", eError::Format, 0},
        {"  ", eError::Format, 0},
        {"-", eError::Format, 0},
        {"+-1", eError::Format, 0},
        {"- 1", eError::Format, 0},
        {"1-", eError::Format, 0},
        {"1.0", eError::Format, 0},
        {"1.", eError::Format, 0},
        {"1,000", eError::Format, 0},
        {"1e3", eError::Format, 0},
        {"1 2", eError::Format, 0},
        {"0x1F", eError::Format, 0},
        {"true", eError::Format, 0},
        {"12a", eError::Format, 0},
    };
    for (const auto& c : cases) {
        int32_t v32 = 99;
        int64_t v64 = 99;
        const NumberParse::Result r32 = NumberParse::tryParseInt32(c.text, v32);
        const NumberParse::Result r64 = NumberParse::tryParseInt64(c.text, v64);
        EXPECT_EQ(r32.error, c.error) << '"' << c.text << '"';
        EXPECT_EQ(r64.error, c.error) << '"' << c.text << '"';
        // The result converts to bool as success, so callers can test it without looking at the
        // error.
        EXPECT_EQ(static_cast<bool>(r32), c.error == eError::None) << c.text;
        EXPECT_EQ(v32, c.value) << c.text;
        EXPECT_EQ(v64, c.value) << c.text;
    }
}

TEST(NumberParseTest, IntegerRangesOverflowAsFailures) {
    struct Case {
        const char* text;
        eError error32;
        eError error64;
        int64_t value64;
    };
    // The rows sit one step either side of the limits. The negative side reaches one further than
    // the positive, so -9223372036854775808 fits while 9223372036854775808 does not.
    // 18446744073709551616 is 2^64, which would wrap round to 0 in 64 bits, so overflow has to be
    // noticed while the digits are added up and not from the final value.
    const std::vector<Case> cases = {
        {"2147483648", eError::Overflow, eError::None, 2147483648},
        {"-2147483649", eError::Overflow, eError::None, -2147483649},
        {"9223372036854775807", eError::Overflow, eError::None, kInt64Max},
        {"-9223372036854775808", eError::Overflow, eError::None, kInt64Min},
        {"9223372036854775808", eError::Overflow, eError::Overflow, 0},
        {"-9223372036854775809", eError::Overflow, eError::Overflow, 0},
        {"18446744073709551616", eError::Overflow, eError::Overflow, 0},
        {"99999999999999999999999999999", eError::Overflow, eError::Overflow, 0},
    };
    for (const auto& c : cases) {
        int32_t v32 = 99;
        int64_t v64 = 99;
        EXPECT_EQ(NumberParse::tryParseInt32(c.text, v32).error, c.error32) << c.text;
        EXPECT_EQ(NumberParse::tryParseInt64(c.text, v64).error, c.error64) << c.text;
        // No row fits in 32 bits, so the narrow result is zero throughout, even where the wide one
        // succeeds.
        EXPECT_EQ(v32, 0) << c.text;
        EXPECT_EQ(v64, c.value64) << c.text;
    }
    int32_t v = 0;
    EXPECT_STREQ(NumberParse::tryParseInt32("2147483648", v).description(), "number out of range");
    EXPECT_STREQ(NumberParse::tryParseInt32("x", v).description(), "not a number of the expected form");
    EXPECT_STREQ(NumberParse::tryParseInt32("1", v).description(), "");
}

TEST(NumberParseTest, Floats) {
    struct Case {
        const char* text;
        eError error;
        double value;  // the float case compares with static_cast<float>(value)
    };
    // Commas are skipped in the whole part once a digit has come, without checking the size of the
    // groups: "1,5" is 15 and "1,,2" is 12. A comma before the first digit or after the point is a
    // format error. One side of the point may be empty but not both, and an exponent needs at
    // least one digit.
    const std::vector<Case> cases = {
        {"2.5", eError::None, 2.5},
        {"-2.5", eError::None, -2.5},
        {"+0.25", eError::None, 0.25},
        {" 1.999 ", eError::None, 1.999},
        {"1,5", eError::None, 15},
        {"1,234,567.5", eError::None, 1234567.5},
        {"1,,2", eError::None, 12},
        {".5", eError::None, 0.5},
        {"5.", eError::None, 5},
        {"1e3", eError::None, 1000},
        {"1.5E-2", eError::None, 0.015},
        {"2e+2", eError::None, 200},
        {"1,000e1", eError::None, 10000},
        {"0.1", eError::None, 0.1},
        {"0.000000000000000000000000000000000000000000000000001", eError::None, 1e-51},
        {"", eError::Format, 0},
        {".", eError::Format, 0},
        {"-", eError::Format, 0},
        {"e5", eError::Format, 0},
        {"1e", eError::Format, 0},
        {"1e+", eError::Format, 0},
        {"1.5.2", eError::Format, 0},
        {",5", eError::Format, 0},
        {"1.5,0", eError::Format, 0},
        {"1.5-", eError::Format, 0},
        {"- 1", eError::Format, 0},
        {"1 .5", eError::Format, 0},
        {"NaN", eError::Format, 0},
        {"Infinity", eError::Format, 0},
        {"inf", eError::Format, 0},
        {"0x1p3", eError::Format, 0},
        {"1.5f", eError::Format, 0},
    };
    for (const auto& c : cases) {
        double d = 99;
        float f = 99;
        EXPECT_EQ(NumberParse::tryParseDouble(c.text, d).error, c.error) << '"' << c.text << '"';
        EXPECT_EQ(NumberParse::tryParseFloat(c.text, f).error, c.error) << '"' << c.text << '"';
        // Compared exactly, not within a tolerance, so 0.1 must give the very double that the
        // compiler makes of the same literal.
        EXPECT_EQ(d, c.value) << c.text;
        // 1e-51 is below the smallest float, so the narrowed expectation is zero while the error
        // stays None.
        EXPECT_EQ(f, static_cast<float>(c.value)) << c.text;
    }
}

TEST(NumberParseTest, FloatRangesTooLargeFailTooSmallGiveSignedZero) {
    float f = 1;
    EXPECT_EQ(NumberParse::tryParseFloat("3.4028235e38", f).error, eError::None);
    EXPECT_EQ(f, std::numeric_limits<float>::max());
    // Below the midpoint between the largest float and 2^128 it is the largest float.
    EXPECT_EQ(NumberParse::tryParseFloat("340,282,356,000,000,000,000,000,000,000,000,000,000", f).error, eError::None);
    EXPECT_EQ(f, std::numeric_limits<float>::max());
    // The midpoint is about 3.40282357e38. This text lies above it and would round to 2^128, which
    // a float cannot hold.
    EXPECT_EQ(NumberParse::tryParseFloat("3.4028236e38", f).error, eError::Overflow);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(NumberParse::tryParseFloat("3.5e38", f).error, eError::Overflow);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(NumberParse::tryParseFloat("-1e39", f).error, eError::Overflow);
    // The exponent itself is too large for a signed 64-bit integer, so it must be capped or
    // detected while it is read; a wrapped exponent could pass for a small one.
    EXPECT_EQ(NumberParse::tryParseFloat("1e99999999999999999999", f).error, eError::Overflow);
    EXPECT_EQ(NumberParse::tryParseFloat("-1e-50", f).error, eError::None);
    EXPECT_EQ(f, 0.0f);
    // Zero and negative zero compare equal, so only the sign bit shows that the minus was kept.
    EXPECT_TRUE(std::signbit(f));
    EXPECT_EQ(NumberParse::tryParseFloat("1e-45", f).error, eError::None);
    // The smallest float is about 1.4e-45, and 1e-45 is nearer to it than to zero, so it rounds
    // up.
    EXPECT_EQ(f, std::numeric_limits<float>::denorm_min());

    double d = 1;
    EXPECT_EQ(NumberParse::tryParseDouble("1.7976931348623157e308", d).error, eError::None);
    EXPECT_EQ(d, std::numeric_limits<double>::max());
    EXPECT_EQ(NumberParse::tryParseDouble("1e309", d).error, eError::Overflow);
    // The digits and the exponent count together: this is 1e-334, below the smallest double, and
    // gives zero without an error.
    EXPECT_EQ(NumberParse::tryParseDouble("0.0001e-330", d).error, eError::None);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(NumberParse::tryParseDouble("1e400", d).error, eError::Overflow);
    EXPECT_EQ(NumberParse::tryParseDouble("100000e-5", d).error, eError::None);
    EXPECT_EQ(d, 1.0);
}

TEST(NumberParseTest, DecimalsFollowTheDecimalCellRules) {
    struct Case {
        const char* text;
        eError error;
        const char* value;
    };
    // A minus may stand before or after the digits, but not both. The last row is 2^96, the first
    // whole number that needs more than 96 bits.
    const std::vector<Case> cases = {
        {"12.5-", eError::None, "-12.5"},
        {" 1,000.50 ", eError::None, "1000.50"},
        {"-3", eError::None, "-3"},
        {"1e5", eError::Format, "0"},
        {"-1-", eError::Format, "0"},
        {"79228162514264337593543950336", eError::Overflow, "0"},
    };
    for (const auto& c : cases) {
        Decimal d = Decimal(7);
        EXPECT_EQ(NumberParse::tryParseDecimal(c.text, d).error, c.error) << c.text;
        // Compared as text because "1000.50" must keep its final zero, which a comparison by value
        // might not notice.
        EXPECT_EQ(d.toString(), c.value) << c.text;
    }
}

}  // namespace
}  // namespace foundation_tests
