#pragma once
// An exact decimal number: a sign, an unsigned coefficient below 2^96 and a scale of 0 to 28
// decimal places, value = ±coefficient / 10^scale. It behaves like the 128-bit decimal of the
// .NET runtime, which the game's data and formulas were written against:
//
//   Decimal price = Decimal::fromFloat(1148.85f);        // 1148.85 (the float's 7 digits)
//   price = price - price * 30 / 100;                     // 804.195, exactly
//   int32_t paid = price.toInt32();                       // 804 (truncated toward zero)
//   Decimal::parse("1.50").toString();                    // "1.50" (the scale is kept)
//
// - The scale is part of the value's text but not of its identity: 1.5 == 1.50, and
//   1.50 + 1 is 2.50.
// - Addition and subtraction keep the larger scale, multiplication adds the scales; a result
//   that needs more than 28 places or a coefficient of 2^96 or more is rounded half to even
//   to the places that fit.
// - Division gives the exact quotient with at least the natural scale (dividend scale −
//   divisor scale, at least 0) and no trailing zeros beyond it, when 28 places hold it;
//   otherwise as many places as fit (up to 28), rounded half to even, trailing zeros dropped:
//   1/4 is 0.25, 1.00/2 is 0.50, 1/3 is 0.3333333333333333333333333333.
// - Failures are reported, never thrown: a division by zero, a result too large, a
//   conversion of NaN, an infinity or a too large number log an error and give 0.
// - Zero has no sign: -0.00 is 0.00.

#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace KorvaneHelper {

class Decimal {
public:
    static constexpr int32_t kMaxScale = 28;

    // Zero (scale 0).
    constexpr Decimal() = default;

    // Any integer of up to 64 bits, exactly (scale 0).
    template <class T>
        requires std::integral<T> && (!std::same_as<T, bool>) && (sizeof(T) <= 8)
    constexpr Decimal(T value) {  // NOLINT: implicit, as integers mix freely with decimals
        if constexpr (std::is_signed_v<T>) {
            m_negative = value < 0;
            m_coefficient = m_negative ? static_cast<uint64_t>(0) - static_cast<uint64_t>(value)
                                       : static_cast<uint64_t>(value);
        } else {
            m_coefficient = static_cast<uint64_t>(value);
        }
    }

    // The float's value rounded to 7 significant digits (half to even), trailing zeros
    // dropped: 0.1f gives 0.1 and 1148.85f gives 1148.85. Magnitudes below about 1e-28 give 0;
    // NaN, infinities and magnitudes of 2^96 or more are reported and give 0.
    static Decimal fromFloat(float value);
    // The same with the double's 15 significant digits: 0.1 gives 0.1.
    static Decimal fromDouble(double value);

    // The text read by the rules of decimal table cells (see NumberParse::tryParseDecimal).
    // On failure `out` is 0.
    static bool tryParse(std::string_view text, Decimal& out);
    // As tryParse, 0 for a text that does not read (nothing is logged).
    static Decimal parse(std::string_view text);

    // A building block of parsers: the number whose decimal digits are `digits` (characters
    // '0' to '9' only, leading zeros allowed, any count) with the last `fractionDigits` of
    // them after the point (more places than digits stand for zeros after the point), and
    // the given sign. Places beyond what fits are rounded half to even. False (and `out` 0)
    // when the magnitude does not fit, or when `digits` holds anything but digits or
    // `fractionDigits` is negative.
    static bool fromDigits(std::string_view digits, int32_t fractionDigits, bool negative, Decimal& out);

    // The largest and the smallest value: ±79228162514264337593543950335.
    static Decimal maxValue();
    static Decimal minValue();

    // ---- parts ----
    int32_t scale() const { return m_scale; }
    bool isNegative() const { return m_negative; }
    bool isZero() const { return m_coefficient == 0; }

    // ---- conversions ----

    // The invariant-culture text: an optional "-", the integer digits, and when the scale is
    // above 0 a "." and exactly `scale` places (2.50 stays "2.50"); never an exponent.
    std::string toString() const;
    // coefficient / 10^scale in double precision (the coefficient's high 32 bits times 2^64
    // plus its low 64 bits, divided by the power of ten), negated for a negative value.
    double toDouble() const;
    // toDouble() rounded to single precision.
    float toFloat() const;
    // The integer part (truncated toward zero). Out of range: reported, 0.
    int32_t toInt32() const;
    int64_t toInt64() const;

    // The value cut toward zero to an integer (scale 0).
    static Decimal truncate(const Decimal& value);
    // The value rounded half to even to `decimals` places (0 to 28; a value with fewer places
    // is returned as it is): round(2.5) is 2, round(3.5) is 4, round(1.005, 2) is 1.00.
    static Decimal round(const Decimal& value, int32_t decimals = 0);

    // ---- arithmetic ----
    Decimal operator-() const;
    Decimal operator+() const { return *this; }
    friend Decimal operator+(const Decimal& a, const Decimal& b) { return add(a, b, false); }
    friend Decimal operator-(const Decimal& a, const Decimal& b) { return add(a, b, true); }
    friend Decimal operator*(const Decimal& a, const Decimal& b) { return multiply(a, b); }
    // Division by zero is reported and gives 0.
    friend Decimal operator/(const Decimal& a, const Decimal& b) { return divide(a, b); }
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }
    Decimal& operator*=(const Decimal& other) { return *this = *this * other; }
    Decimal& operator/=(const Decimal& other) { return *this = *this / other; }

    // ---- comparison, by value (the scale does not count) ----
    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) { return compare(a, b) <=> 0; }

private:
    using u128 = unsigned __int128;

    static constexpr u128 kCoefficientLimit = static_cast<u128>(1) << 96;  // coefficients stay below

    static Decimal make(u128 coefficient, int32_t scale, bool negative);
    static Decimal add(const Decimal& a, const Decimal& b, bool subtract);
    static Decimal multiply(const Decimal& a, const Decimal& b);
    static Decimal divide(const Decimal& a, const Decimal& b);
    // -1, 0 or 1.
    static int compare(const Decimal& a, const Decimal& b);

    u128 m_coefficient = 0;
    int32_t m_scale = 0;
    bool m_negative = false;
};

}  // namespace KorvaneHelper
