/*
 * Checks the decimal number type from text to arithmetic, comparison, conversion and rounding,
 * mostly through tables of cases run by one loop. Operands are made from text by dec(), and
 * results are compared as text wherever the scale matters, because operator== takes 1.5 and 1.50
 * as equal. The number is a coefficient below 2^96 with 0 to 28 decimal places; many rows sit on
 * that border or on an exact half. Failed arithmetic and conversions log an error and give zero,
 * while failed parsing gives zero without logging. Tests therefore end by counting the errors
 * logged since the log was last cleared. The last test chains these operations into a price
 * formula.
 */
#include "foundation/Decimal.h"

#include "tests/foundation/FoundationTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace foundation_tests {
namespace {

using KorvaneHelper::Decimal;

// A text that does not parse marks the test as failed but does not stop it. The caller goes on
// with zero, so one bad operand can bring a second, misleading failure in the comparison that uses
// it.
Decimal dec(std::string_view text) {
    Decimal d;
    EXPECT_TRUE(Decimal::tryParse(text, d)) << "does not parse: " << text;
    return d;
}

class DecimalTest : public FoundationTest {
protected:
    // Counts from the start of the test or the last clearLogs(), so a test that provokes errors on
    // the way has to clear the log before it counts the ones it means.
    size_t errorCount() const { return logsOf(engine::LogType::Error).size(); }
};

// ---- parsing: the text that comes back shows the value and the scale ----

TEST_F(DecimalTest, ParsesTableCellsKeepingEveryWrittenPlace) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // A sign may stand before or after the number, commas before the point are dropped wherever
    // they stand, and a zero loses its sign but keeps its places. For
    // 99999999999999999999.99999999999, 29 nines would exceed 2^96, about 7.9 * 10^28, so only 8
    // places fit. Rounding there carries through all the digits to 1 followed by 20 zeros, still
    // with 8 places.
    const std::vector<Case> cases = {
        {"0", "0"},
        {"1.50", "1.50"},
        {"  -12.5 ", "-12.5"},
        {"12.5-", "-12.5"},
        {"12.5 - ", "-12.5"},
        {"7+", "7"},
        {"+7", "7"},
        {"1,234.5", "1234.5"},
        {"1,,2,3", "123"},
        {"1,", "1"},
        {".5", "0.5"},
        {"-.5", "-0.5"},
        {"5.", "5"},
        {"007.000", "7.000"},
        {"-0.00", "0.00"},
        {"\t3\r\n", "3"},
        {"79228162514264337593543950335", "79228162514264337593543950335"},
        {"-79228162514264337593543950335", "-79228162514264337593543950335"},
        {"79228162514264337593543950335.4", "79228162514264337593543950335"},
        {"0.1234567890123456789012345678", "0.1234567890123456789012345678"},
        // 29th place: exact halves go to the even neighbour, anything above a half goes up.
        {"0.12345678901234567890123456785", "0.1234567890123456789012345678"},
        {"0.12345678901234567890123456775", "0.1234567890123456789012345678"},
        {"0.123456789012345678901234567850000000000000000000001", "0.1234567890123456789012345679"},
        {"1.00000000000000000000000000005", "1.0000000000000000000000000000"},
        {"1.00000000000000000000000000015", "1.0000000000000000000000000002"},
        // The coefficient holds at most 29 digits below 2^96: the rest are rounded away.
        {"12345678901234567890.123456789012345", "12345678901234567890.123456789"},
        {"99999999999999999999.99999999999", "100000000000000000000.00000000"},
        {"0.00000000000000000000000000001", "0.0000000000000000000000000000"},
        {"0.00000000000000000000000000006", "0.0000000000000000000000000001"},
        {"0.000000000000000000000000000000000000000000000000000000000000000000000000000001",
         "0.0000000000000000000000000000"},
    };
    for (const auto& c : cases) {
        Decimal d;
        // Stops the test at the first refused text, since there would be no parsed value to
        // compare.
        ASSERT_TRUE(Decimal::tryParse(c.text, d)) << c.text;
        EXPECT_EQ(d.toString(), c.expected) << c.text;
    }
}

TEST_F(DecimalTest, RefusesTextsOutsideTheCellRulesAndGivesZero) {
    // The near misses mark the borders of the rules: a space may come before a trailing sign but
    // not after a leading one, and a comma needs a digit before it and may not follow the point.
    // 79228162514264337593543950335.5 is refused because of rounding: the tie goes from the odd
    // ...335 to the even ...336, which is 2^96 and no longer fits.
    const std::vector<const char*> texts = {
        "",     "   ",  "-",      "+",     ".",     "abc",    "1.2.3", "1e5",  "--1",      "-1-",  "+1-",
        "- 1",  ",5",   "1.5,0",  "1 2",   "0x10",  "1_000",  "NaN",   "(5)",  "$5",       "5%",   "1.5e",
        "\xd9\xa1" /* a non-ASCII digit */,
        // too large for the coefficient
        "79228162514264337593543950336", "-79228162514264337593543950336",
        "79228162514264337593543950335.5", "100000000000000000000000000000",
    };
    for (const char* text : texts) {
        // Starts from 5 so that a zero afterwards proves the refused parse wrote to its output and
        // did not just leave it alone.
        Decimal d = Decimal(5);
        EXPECT_FALSE(Decimal::tryParse(text, d)) << text;
        EXPECT_TRUE(d.isZero()) << text;
        // isZero() also holds for 0.00, so the scale is checked separately to pin down a plain 0.
        EXPECT_EQ(d.scale(), 0) << text;
    }
    EXPECT_TRUE(logs().empty()) << "parsing failures are the caller's to report";
}

// ---- arithmetic ----

TEST_F(DecimalTest, AdditionAndSubtractionKeepTheLargerScale) {
    struct Case {
        const char* a;
        const char* b;
        const char* sum;
        const char* difference;
    };
    // Scales are aligned to the larger one, so 5 + -5.00 gives 0.00. When the aligned result is
    // too long, places go: 7922816251426433759354395033.5 + 0.01 is ...33.51, whose digits exceed
    // 2^96, so it is rounded back to one place as ...33.5. The largest value plus -0.5 is
    // ...334.5, a tie that goes to the even ...334.
    const std::vector<Case> cases = {
        {"1.50", "1", "2.50", "0.50"},
        {"1.5", "1.50", "3.00", "0.00"},
        {"0.1", "0.2", "0.3", "-0.1"},
        {"-1.5", "1.5", "0.0", "-3.0"},
        {"5", "-5.00", "0.00", "10.00"},
        {"1", "0.0000000000000000000000000001", "1.0000000000000000000000000001", "0.9999999999999999999999999999"},
        // Results beyond the coefficient lose places, rounded half to even.
        {"79228162514264337593543950335", "0.4", "79228162514264337593543950335", "79228162514264337593543950335"},
        {"79228162514264337593543950335", "-0.5", "79228162514264337593543950334", nullptr},
        {"7922816251426433759354395033.5", "0.01", "7922816251426433759354395033.5", "7922816251426433759354395033.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((dec(c.a) + dec(c.b)).toString(), c.sum) << c.a << " + " << c.b;
        // A null difference marks a subtraction that leaves the range: taking -0.5 from the
        // largest value rounds up to 2^96. It would log an error and upset the count of zero
        // below.
        if (c.difference != nullptr) {
            EXPECT_EQ((dec(c.a) - dec(c.b)).toString(), c.difference) << c.a << " - " << c.b;
        }
    }
    EXPECT_EQ(errorCount(), 0u);
}

TEST_F(DecimalTest, MultiplicationAddsTheScalesAndRoundsBeyond28Places) {
    struct Case {
        const char* a;
        const char* b;
        const char* product;
    };
    // The product's scale is the sum of both scales, even for zero: 0 * -1.5 gives 0.0, without a
    // sign. Places are given up only when the result needs it. 1234567890.123456789 squared would
    // have 18 places, but its whole part already takes 19 digits, so 10 places remain of the 29
    // digits. The largest value times 1.0 drops its single place and comes back unchanged.
    const std::vector<Case> cases = {
        {"1.50", "2", "3.00"},
        {"1.5", "1.5", "2.25"},
        {"1.0", "1.00", "1.000"},
        {"-0.5", "4", "-2.0"},
        {"-0.5", "-4", "2.0"},
        {"0", "-1.5", "0.0"},
        {"0.0000000000000001", "0.0000000000000001", "0.0000000000000000000000000000"},
        {"0.00000000000005", "0.000000000000001", "0.0000000000000000000000000000"},  // 5e-29: to even
        {"0.00000000000015", "0.000000000000001", "0.0000000000000000000000000002"},  // 1.5e-28: to even
        {"0.00000000000025", "0.000000000000001", "0.0000000000000000000000000002"},  // 2.5e-28: to even
        {"79228162514264337593543950335", "1.0", "79228162514264337593543950335"},
        {"3.5", "2.25", "7.875"},
        {"2.5", "0.0000000000000000000000000001", "0.0000000000000000000000000002"},
        {"7922816251426433759354395033.5", "10", "79228162514264337593543950335"},
        {"1234567890.123456789", "1234567890.123456789", "1524157875323883675.0190519988"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((dec(c.a) * dec(c.b)).toString(), c.product) << c.a << " * " << c.b;
    }
    EXPECT_EQ(errorCount(), 0u);
}

TEST_F(DecimalTest, DivisionIsExactAtTheNaturalScaleOrFillsThePlacesThatFit) {
    struct Case {
        const char* a;
        const char* b;
        const char* quotient;
    };
    // The natural scale is the dividend's scale less the divisor's, but not below 0: 1.00 / 2
    // keeps two places as 0.50, and 3 / 1.5 has none. If the quotient is not exact there, places
    // are added until it is, as in 0.10 / 4 = 0.025. An endless quotient fills what fits: 28
    // places for 1 / 3, but 27 for 100 / 3, whose whole part takes two of the 29 digits.
    const std::vector<Case> cases = {
        {"10", "4", "2.5"},
        {"1", "4", "0.25"},
        {"1", "8", "0.125"},
        {"1.00", "2", "0.50"},
        {"0.10", "4", "0.025"},
        {"3", "1.5", "2"},
        {"10", "0.5", "20"},
        {"-7", "2", "-3.5"},
        {"7.5", "-2.5", "-3"},
        {"0", "5", "0"},
        {"0.00", "5", "0.00"},
        {"1", "3", "0.3333333333333333333333333333"},
        {"2", "3", "0.6666666666666666666666666667"},
        {"100", "3", "33.333333333333333333333333333"},
        {"-2", "3", "-0.6666666666666666666666666667"},
        {"79228162514264337593543950335", "1", "79228162514264337593543950335"},
        {"79228162514264337593543950335", "3", "26409387504754779197847983445"},
        // Ties at the 28th place go to the even neighbour; a quotient that rounds to
        // nothing is 0.
        {"1", "79228162514264337593543950335", "0"},
        {"0.0000000000000000000000000001", "2", "0"},
        {"0.0000000000000000000000000003", "2", "0.0000000000000000000000000002"},
        {"0.0000000000000000000000000005", "2", "0.0000000000000000000000000002"},
        {"0.0000000000000000000000000007", "2", "0.0000000000000000000000000004"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((dec(c.a) / dec(c.b)).toString(), c.quotient) << c.a << " / " << c.b;
    }
    EXPECT_EQ(errorCount(), 0u);
}

TEST_F(DecimalTest, DivisionByZeroAndOverflowAreReportedAndGiveZero) {
    const Decimal max = Decimal::maxValue();
    struct Case {
        Decimal result;
        const char* what;
    };
    // The operations run while this list is built, so all their errors are in the log before the
    // loop starts. In max + 0.5 the exact sum is a tie between the odd ...335 and 2^96; the even
    // one wins and is out of range.
    const std::vector<Case> cases = {
        {Decimal(1) / Decimal(0), "1 / 0"},
        {Decimal(0) / dec("0.00"), "0 / 0.00"},
        {max + Decimal(1), "max + 1"},
        {max + dec("0.5"), "max + 0.5 (rounds up to 2^96)"},
        {Decimal::minValue() - Decimal(1), "min - 1"},
        {max * Decimal(2), "max * 2"},
        {max / dec("0.1"), "max / 0.1"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.result.isZero()) << c.what;
        EXPECT_EQ(c.result.scale(), 0) << c.what;
    }
    // Each row is one failing operation, so the total asks for one error per row. A new row must
    // fail in exactly one operation, or this count no longer holds.
    EXPECT_EQ(errorCount(), cases.size());
    EXPECT_TRUE(logged(engine::LogType::Error, "Decimal division by zero: 1 / 0"));
}

TEST_F(DecimalTest, ComparesByValueWhateverTheScale) {
    // These go through the comparison operators and not through text, so the scale has to play no
    // part in the result.
    EXPECT_EQ(dec("1.5"), dec("1.50"));
    EXPECT_EQ(dec("-0.0"), Decimal(0));
    EXPECT_LT(Decimal(-2), Decimal(-1));
    EXPECT_LT(Decimal(-1), Decimal(0));
    EXPECT_LT(dec("0.1"), dec("0.10000000001"));
    // Both numbers have the same 29 digits and differ only in scale. Bringing them to a common
    // scale multiplies the first by 10, which goes past 96 bits, so the comparison needs more room
    // than the coefficient has.
    EXPECT_GT(dec("79228162514264337593543950335"), dec("7922816251426433759354395033.5"));
    EXPECT_LT(dec("-79228162514264337593543950335"), dec("-0.0000000000000000000000000001"));
    EXPECT_EQ(dec("0.1") + dec("0.2"), dec("0.3"));
    EXPECT_EQ(dec("2.5"), Decimal(5) / Decimal(2));
    // The magnitude of the smallest int64_t is 2^63, one more than the type can hold as a positive
    // number, so a plain negation in 64 bits would overflow.
    EXPECT_EQ(Decimal(std::numeric_limits<int64_t>::min()).toString(), "-9223372036854775808");
    // This value does not fit int64_t; passed through the signed type it would come out as -1.
    EXPECT_EQ(Decimal(std::numeric_limits<uint64_t>::max()).toString(), "18446744073709551615");
}

// ---- conversions ----

TEST_F(DecimalTest, FloatsConvertThroughTheirSevenSignificantDigits) {
    struct Case {
        float value;
        const char* expected;
    };
    // Rounding to seven digits comes first, then trailing zeros go: 198609.95 becomes 198610.0 and
    // prints as 198610. It applies to whole numbers too, so 16777216 turns into 16777220. 1e-28 is
    // the last decimal place there is; 1e-30 lies below half of it and becomes a plain 0 without
    // an error.
    const std::vector<Case> cases = {
        {0.0f, "0"},
        {1.0f, "1"},
        {0.5f, "0.5"},
        {0.1f, "0.1"},
        {0.3f, "0.3"},
        {-2.5f, "-2.5"},
        {1148.85f, "1148.85"},
        {198609.95f, "198610"},
        {16777216.0f, "16777220"},
        {123456789.0f, "123456800"},
        {1e-10f, "0.0000000001"},
        {1e-28f, "0.0000000000000000000000000001"},
        {1e-30f, "0"},
        {1.17549435e-38f, "0"},
        {1e20f, "100000000000000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decimal::fromFloat(c.value).toString(), c.expected) << c.value;
    }
    EXPECT_EQ(errorCount(), 0u);
}

TEST_F(DecimalTest, DoublesConvertThroughTheirFifteenSignificantDigits) {
    struct Case {
        double value;
        const char* expected;
    };
    // Fifteen digits are enough to show what a float loses on the way through double: 0.1f widened
    // prints as 0.100000001490116, where fromFloat gives 0.1. Code that holds a float should call
    // fromFloat to get the short value.
    const std::vector<Case> cases = {
        {0.1, "0.1"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {123456789.123456789, "123456789.123457"},
        {-1.5, "-1.5"},
        {1e20, "100000000000000000000"},
        {1e-28, "0.0000000000000000000000000001"},
        {static_cast<double>(0.1f), "0.100000001490116"},
        {std::numeric_limits<double>::denorm_min(), "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decimal::fromDouble(c.value).toString(), c.expected) << c.value;
    }
    EXPECT_EQ(errorCount(), 0u);
}

TEST_F(DecimalTest, NonFiniteAndHugeFloatsAreReportedAndGiveZero) {
    // 3.4e38 and 1e29 are finite but above the largest decimal, about 7.9e28, and are treated like
    // infinity and NaN. As in the arithmetic, each conversion logs one error.
    const std::vector<Decimal> results = {
        Decimal::fromFloat(std::numeric_limits<float>::quiet_NaN()),
        Decimal::fromFloat(std::numeric_limits<float>::infinity()),
        Decimal::fromFloat(3.4e38f),
        Decimal::fromDouble(-std::numeric_limits<double>::infinity()),
        Decimal::fromDouble(1e29),
    };
    for (const auto& d : results) EXPECT_TRUE(d.isZero());
    EXPECT_EQ(errorCount(), results.size());
}

TEST_F(DecimalTest, ToFloatingPointAndIntegers) {
    // Compared exactly and without a tolerance: the conversion has to land on the same
    // floating-point value as the literal.
    EXPECT_EQ(dec("0.1").toDouble(), 0.1);
    EXPECT_EQ(dec("2.50").toDouble(), 2.5);
    EXPECT_EQ(dec("-1.5").toFloat(), -1.5f);
    EXPECT_EQ(dec("0.1").toFloat(), 0.1f);
    EXPECT_EQ(dec("1148.85").toFloat(), 1148.85f);
    EXPECT_EQ(Decimal::maxValue().toDouble(), 7.922816251426434e28);

    struct Case {
        const char* text;
        int32_t int32;
        int64_t int64;
    };
    // The fraction is cut off before the range is checked, so -2147483648.9 still fits int32_t.
    // The last two rows fit only int64_t; their int32_t result is 0 and is logged as an error.
    const std::vector<Case> cases = {
        {"2.99", 2, 2},
        {"-2.99", -2, -2},
        {"0.0001", 0, 0},
        {"2147483647.9", 2147483647, 2147483647},
        {"-2147483648.9", std::numeric_limits<int32_t>::min(), -2147483648},
        {"9223372036854775807.5", 0, std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808.5", 0, std::numeric_limits<int64_t>::min()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dec(c.text).toInt32(), c.int32) << c.text;
        EXPECT_EQ(dec(c.text).toInt64(), c.int64) << c.text;
    }
    // Out of range: reported, 0.
    clearLogs();
    EXPECT_EQ(dec("2147483648").toInt32(), 0);
    EXPECT_EQ(dec("-9223372036854775809").toInt64(), 0);
    // Counts just the two calls above. The loop logged errors of its own for the rows too large
    // for int32_t, which is why the log was cleared in between.
    EXPECT_EQ(errorCount(), 2u);
}

TEST_F(DecimalTest, TruncateAndRoundHalfToEven) {
    // Truncation goes towards zero and gives up the scale as well: 12.000 becomes 12, and -0.5
    // becomes 0 without a sign.
    EXPECT_EQ(Decimal::truncate(dec("-2.7")).toString(), "-2");
    EXPECT_EQ(Decimal::truncate(dec("-0.5")).toString(), "0");
    EXPECT_EQ(Decimal::truncate(dec("12.000")).toString(), "12");

    struct Case {
        const char* text;
        int32_t decimals;
        const char* expected;
    };
    // 1.005 to two places is a tie and goes to the even 1.00, 1.015 goes to the even 1.02, and
    // 1.0051 is past the half and goes up. Asking for more places than there are adds no zeros:
    // 1.25 to five places stays 1.25.
    const std::vector<Case> cases = {
        {"2.5", 0, "2"},      {"3.5", 0, "4"},       {"-2.5", 0, "-2"},    {"2.51", 0, "3"},
        {"1.005", 2, "1.00"}, {"1.015", 2, "1.02"},  {"1.0051", 2, "1.01"}, {"1.25", 5, "1.25"},
        {"-0.4", 0, "0"},     {"9.5", 0, "10"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decimal::round(dec(c.text), c.decimals).toString(), c.expected) << c.text << " to " << c.decimals;
    }
}

// The shop's price of a good after repeated purchases and a sale: the raised price in single
// precision, taken as a decimal, the sale taken off in decimal, truncated. The product of the
// three factors is exact (128 bits hold any three 32-bit factors) before it becomes a float.
int32_t shopPrice(int32_t currencyValue, int32_t salePercent, int32_t purchaseNumber, int32_t priceUpPercent) {
    // The cast on the first factor widens the whole chain, because the multiplication runs from
    // left to right. Casting the finished product instead would come after an overflow in 32 bits.
    const __int128 product = static_cast<__int128>(currencyValue) * purchaseNumber * priceUpPercent;
    // The factor turns percent into a fraction: 51587 * 19 * 15 = 14702295 becomes a raise of
    // about 147022.95.
    const float raise = static_cast<float>(product) * 0.01f;
    const float raised = static_cast<float>(currencyValue) + raise;
    Decimal price = Decimal::fromFloat(raised);
    // Multiplying before dividing by 100 keeps the sale exact: 1148.85 * 30 = 34465.50, then
    // 344.655.
    if (salePercent != 0) price = price - price * salePercent / 100;
    // Drops the fraction and does not round: 1148.85 - 344.655 = 804.195 is sold for 804.
    return price.toInt32();
}

TEST_F(DecimalTest, ShopPriceFormula) {
    struct Case {
        int32_t currencyValue, salePercent, purchaseNumber, priceUpPercent, expected;
    };
    // The rows without a sale show the raised price alone, so a failure there points to the float
    // step and not to the decimal one.
    const std::vector<Case> cases = {
        {1000, 0, 0, 10, 1000},
        {1000, 0, 3, 10, 1300},
        {999, 30, 1, 15, 804},  // 1148.85 - 344.655
        {100, 50, 0, 0, 50},
        {101, 50, 0, 0, 50},  // 50.5 truncated
        // 198609.95 as a float has 7 significant digits 1986100: the price is 198610, and
        // 30 % off gives 139027 exactly, where the float's binary value would give 139026.
        {51587, 0, 19, 15, 198610},
        {51587, 30, 19, 15, 139027},
        {25666, 33, 17, 33, 113666},
        // A product of 10^10, past 32 bits: raised by 10^8.
        {100000, 0, 1000, 100, 100100000},
        {100000, 30, 1000, 100, 70070000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shopPrice(c.currencyValue, c.salePercent, c.purchaseNumber, c.priceUpPercent), c.expected)
            << c.currencyValue << " " << c.salePercent << " " << c.purchaseNumber << " " << c.priceUpPercent;
    }
}

}  // namespace
}  // namespace foundation_tests
