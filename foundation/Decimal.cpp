/*
 * Decimal arithmetic on a coefficient below 2^96, a scale of 0 to 28 decimal places and a sign, so
 * that 1.50 is 150 at scale 2. Sums, products and quotients are worked out on magnitudes in a
 * 384-bit integer, where nothing is lost, and are then rounded half to even back to a coefficient,
 * giving up decimal places when the digits do not fit. Signs are handled apart from the magnitudes
 * and joined to them at the end. A result too large even without places is reported and becomes
 * zero, whereas reading digits signals it by returning false. Conversions from binary floating
 * point keep only the digits the type can hold reliably.
 */
#include "foundation/Decimal.h"

#include "foundation/Logx.h"
#include "foundation/NumberParse.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace KorvaneHelper {

namespace {

using u128 = unsigned __int128;

// A 384-bit unsigned integer, wide enough for every intermediate value: a product of two
// coefficients (192 bits), a coefficient scaled by 10^56 (283 bits), a parsed digit run.
struct Wide {
    static constexpr int kLimbs = 6;
    std::array<uint64_t, kLimbs> limb{};  // least significant first

    static Wide of(u128 value) {
        Wide w;
        w.limb[0] = static_cast<uint64_t>(value);
        w.limb[1] = static_cast<uint64_t>(value >> 64);
        return w;
    }

    bool isZero() const {
        for (uint64_t l : limb) {
            if (l != 0) return false;
        }
        return true;
    }
    bool isOdd() const { return (limb[0] & 1) != 0; }
    // Whether the value is below 2^96 (a coefficient).
    bool fitsCoefficient() const {
        for (int i = 2; i < kLimbs; ++i) {
            if (limb[i] != 0) return false;
        }
        return (limb[1] >> 32) == 0;
    }
    // Drops the four upper limbs, so it is only for values known to fit: a coefficient that passed
    // fitsCoefficient, or a power of ten up to 10^28.
    u128 low128() const { return (static_cast<u128>(limb[1]) << 64) | limb[0]; }

    // The position of the highest set bit, counted from 1. Zero gives 0, which makes the loop in
    // divMod run no step at all.
    int bitLength() const {
        for (int i = kLimbs - 1; i >= 0; --i) {
            if (limb[i] != 0) return i * 64 + (64 - std::countl_zero(limb[i]));
        }
        return 0;
    }

    // this = this × m + add. The callers keep the result inside 384 bits.
    void mulAdd(uint64_t m, uint64_t add = 0) {
        u128 carry = add;
        for (auto& l : limb) {
            // Cannot overflow: (2^64 - 1)^2 plus a carry of at most 2^64 - 1 is below 2^128.
            const u128 t = static_cast<u128>(l) * m + carry;
            l = static_cast<uint64_t>(t);
            carry = t >> 64;
        }
    }
    // this /= d; returns the remainder.
    uint64_t divSmall(uint64_t d) {
        u128 rem = 0;
        for (int i = kLimbs - 1; i >= 0; --i) {
            // The remainder is below d, so the quotient of this step always fits one limb.
            const u128 cur = (rem << 64) | limb[i];
            limb[i] = static_cast<uint64_t>(cur / d);
            rem = cur % d;
        }
        return static_cast<uint64_t>(rem);
    }

    void add(const Wide& o) {
        uint64_t carry = 0;
        for (int i = 0; i < kLimbs; ++i) {
            const u128 t = static_cast<u128>(limb[i]) + o.limb[i] + carry;
            limb[i] = static_cast<uint64_t>(t);
            carry = static_cast<uint64_t>(t >> 64);
        }
    }
    // this -= o, with this >= o.
    void sub(const Wide& o) {
        uint64_t borrow = 0;
        for (int i = 0; i < kLimbs; ++i) {
            const uint64_t a = limb[i];
            const uint64_t b = o.limb[i];
            const uint64_t d = a - b - borrow;
            // With equal limbs and a borrow pending, the difference wraps to 2^64 - 1, so the
            // borrow has to travel on to the next limb.
            borrow = (a < b || (a == b && borrow)) ? 1 : 0;
            limb[i] = d;
        }
    }
    void shiftLeft1() {
        // Goes from the top down, so that each limb takes the high bit of its lower neighbour
        // before that neighbour is shifted.
        for (int i = kLimbs - 1; i > 0; --i) limb[i] = (limb[i] << 1) | (limb[i - 1] >> 63);
        limb[0] <<= 1;
    }

    friend int cmp(const Wide& a, const Wide& b) {
        for (int i = kLimbs - 1; i >= 0; --i) {
            if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
        }
        return 0;
    }

    // The product of two values below 2^192.
    static Wide mul(const Wide& a, const Wide& b) {
        Wide r;
        for (int i = 0; i < 3; ++i) {
            u128 carry = 0;
            for (int j = 0; j < 3; ++j) {
                // The product, the limb already there and the carry add up to at most 2^128 - 1,
                // exactly the range of u128.
                const u128 t = static_cast<u128>(a.limb[i]) * b.limb[j] + r.limb[i + j] + carry;
                r.limb[i + j] = static_cast<uint64_t>(t);
                carry = t >> 64;
            }
            // Plain assignment is enough, since row i is the first to reach limb i + 3.
            r.limb[i + 3] = static_cast<uint64_t>(carry);
        }
        return r;
    }

    // q = n / d, r = n % d (d not 0), by shifting and subtracting.
    static void divMod(const Wide& n, const Wide& d, Wide& q, Wide& r) {
        // Both outputs are cleared before n and d are read, so neither may be the same object as
        // an input.
        q = Wide();
        r = Wide();
        for (int bit = n.bitLength() - 1; bit >= 0; --bit) {
            r.shiftLeft1();
            r.limb[0] |= (n.limb[bit / 64] >> (bit % 64)) & 1;
            // The remainder was below d before the shift and one bit was brought down, so it is
            // now below 2d and a single subtraction restores r < d.
            if (cmp(r, d) >= 0) {
                r.sub(d);
                q.limb[bit / 64] |= static_cast<uint64_t>(1) << (bit % 64);
            }
        }
    }
};

// 10^19 is the largest power of ten that fits 64 bits, which is why larger factors are applied in
// steps of 19 digits.
constexpr uint64_t kPow10U64[20] = {1ull,
                                    10ull,
                                    100ull,
                                    1000ull,
                                    10000ull,
                                    100000ull,
                                    1000000ull,
                                    10000000ull,
                                    100000000ull,
                                    1000000000ull,
                                    10000000000ull,
                                    100000000000ull,
                                    1000000000000ull,
                                    10000000000000ull,
                                    100000000000000ull,
                                    1000000000000000ull,
                                    10000000000000000ull,
                                    100000000000000000ull,
                                    1000000000000000000ull,
                                    10000000000000000000ull};

// The powers of ten as doubles, the way the conversions scale by them.
constexpr double kPow10Double[29] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                     1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19,
                                     1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28};

Wide pow10Wide(int k) {
    Wide w = Wide::of(1);
    while (k >= 19) {
        w.mulAdd(kPow10U64[19]);
        k -= 19;
    }
    if (k > 0) w.mulAdd(kPow10U64[k]);
    return w;
}

// value × 10^k.
Wide scaleUp(Wide value, int k) {
    while (k >= 19) {
        value.mulAdd(kPow10U64[19]);
        k -= 19;
    }
    if (k > 0) value.mulAdd(kPow10U64[k]);
    return value;
}

// Number of decimal digits of value (0 for zero).
int digitCount(Wide value) {
    int digits = 0;
    while (!value.isZero()) {
        if (value.bitLength() <= 64) {
            uint64_t v = value.limb[0];
            while (v != 0) {
                v /= 10;
                ++digits;
            }
            return digits;
        }
        // Above 64 bits the value is larger than 10^19, so the quotient is not zero and the 19
        // digits cut off all count. For 10^20 this leaves 10: 19 + 2 = 21 digits.
        value.divSmall(kPow10U64[19]);
        digits += 19;
    }
    return digits;
}

// The outcome of fit. The coefficient and scale mean something only when ok is set.
struct Fitted {
    u128 coefficient = 0;
    int32_t scale = 0;
    bool ok = false;
};

// Rounds value × 10^-scale to a coefficient below 2^96 with a scale of at most 28, dropping
// at least `minDrop` places, half to even. `sticky` says that the true value lies a little
// above `value` (non-zero places were already dropped below its last digit), which turns an
// exact half into more than half. Not ok when even scale 0 does not fit.
Fitted fit(const Wide& value, int32_t scale, bool sticky, int32_t minDrop = 0) {
    const int digits = digitCount(value);
    // Each attempt starts again from the unrounded value, so rounding happens once. Rounding 1.46
    // in two steps would give 1.5 and then 2, while one step gives 1.
    for (int32_t drop = std::max({minDrop, scale - Decimal::kMaxScale, 0});; ++drop) {
        // More places than the scale has would mean dropping integer digits, which changes the
        // size of the number: this is the overflow case.
        if (drop > scale) return {};
        Wide q;
        bool roundUp = false;
        if (drop == 0) {
            q = value;
        } else if (drop > digits) {
            // value < 10^(drop-1): less than half a unit of the kept place.
            q = Wide();
        } else {
            Wide r;
            Wide::divMod(value, pow10Wide(drop), q, r);
            Wide half = pow10Wide(drop - 1);
            half.mulAdd(5);
            const int c = cmp(r, half);
            // Dropping one digit from 25 leaves 2 (a tie, even), from 35 gives 4 (a tie, odd), and
            // from 25 with sticky set gives 3.
            roundUp = c > 0 || (c == 0 && (sticky || q.isOdd()));
        }
        if (roundUp) q.add(Wide::of(1));
        // Tested after rounding up, because adding 1 to 2^96 - 1 no longer fits; the next turn
        // then drops one more place.
        if (q.fitsCoefficient()) return {q.low128(), scale - drop, true};
    }
}

// Only logs. The caller then returns zero itself, so from the value alone an overflow looks like a
// true zero.
void reportOverflow(const char* operation) {
    if (Logx::isActive()) Logx::error("Decimal overflow in {0}", operation);
}

// Expects `to` to be at least `from`; the callers pass the larger of two scales, so the factor is
// at most 10^28 and no digit is lost.
Wide alignedCoefficient(u128 coefficient, int32_t from, int32_t to) { return scaleUp(Wide::of(coefficient), to - from); }

std::string digitsOf(u128 value) {
    if (value == 0) return "0";
    // A 128-bit number has at most 39 digits; they are written from the end backwards.
    char buf[40];
    int pos = 40;
    while (value != 0) {
        buf[--pos] = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    }
    return std::string(buf + pos, buf + 40);
}

// The limit also ends the loop for a value of 0, which stays divisible by ten for ever.
int trailingZeros(uint64_t value, int limit) {
    int n = 0;
    while (n < limit && value % 10 == 0) {
        value /= 10;
        ++n;
    }
    return n;
}

// Rounds a non-negative double below 2^63 to an integer, half to even.
uint64_t roundHalfEven(double value) {
    uint64_t mant = static_cast<uint64_t>(static_cast<int64_t>(value));
    const double frac = value - static_cast<double>(static_cast<int64_t>(mant));
    if (frac > 0.5 || (frac == 0.5 && (mant & 1) != 0)) ++mant;
    return mant;
}

}  // namespace

// Checks nothing: callers must pass a coefficient below 2^96 and a scale of 0 to 28. Zero never
// gets a minus sign here, so operations that end in zero need no case of their own.
Decimal Decimal::make(u128 coefficient, int32_t scale, bool negative) {
    Decimal d;
    d.m_coefficient = coefficient;
    d.m_scale = scale;
    d.m_negative = negative && coefficient != 0;
    return d;
}

Decimal Decimal::maxValue() { return make(kCoefficientLimit - 1, 0, false); }
Decimal Decimal::minValue() { return make(kCoefficientLimit - 1, 0, true); }

// Both conversions follow the same steps: scale the magnitude by a power of ten so that its
// integer part has the type's significant digits, round that to an integer, then either
// multiply the missing powers of ten back in or drop trailing zeros from the places.
Decimal Decimal::fromFloat(float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    // The exponent for which the magnitude lies from 2^(exp-1) up to 2^exp. Infinity and NaN have
    // all exponent bits set, giving 129, so the range check below turns them away as overflow.
    const int exp = static_cast<int>((bits >> 23) & 0xFF) - 126;
    if (exp < -94) return Decimal();  // below half of 10^-28, or zero
    if (exp > 96) {
        reportOverflow("fromFloat");
        return Decimal();
    }
    const bool negative = std::signbit(value);
    double dbl = std::fabs(static_cast<double>(value));
    // Estimates the power of ten that leaves seven integer digits. For 0.1f, exp is -3 and power
    // 7: the scaled value is about 1000000.015, rounds to 1000000, and losing six zeros gives 1 at
    // scale 1, without the binary tail.
    int power = 6 - ((exp * 19728) >> 16);  // 19728 / 2^16 ≈ log10(2)
    if (power >= 0) {
        power = std::min(power, kMaxScale);
        dbl *= kPow10Double[power];
    } else if (power != -1 || dbl >= 1e7) {
        dbl /= kPow10Double[-power];
    } else {
        power = 0;
    }
    // The estimate sees only the exponent and can be one digit short: 0.9f is scaled by 10^6 to
    // about 900000 and needs one more factor of ten to reach seven digits.
    if (dbl < 1e6 && power < kMaxScale) {
        dbl *= 10;
        ++power;
    }
    const uint64_t mant = roundHalfEven(dbl);
    if (mant == 0) return Decimal();
    if (power < 0) return make(static_cast<u128>(mant) * kPow10U64[-power], 0, negative);
    // Limited by power so that removing zeros cannot push the scale below 0.
    const int zeros = trailingZeros(mant, std::min(power, 6));
    return make(mant / kPow10U64[zeros], power - zeros, negative);
}

Decimal Decimal::fromDouble(double value) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    const int exp = static_cast<int>((bits >> 52) & 0x7FF) - 1022;
    if (exp < -94) return Decimal();
    if (exp > 96) {
        reportOverflow("fromDouble");
        return Decimal();
    }
    const bool negative = std::signbit(value);
    double dbl = std::fabs(value);
    // As in fromFloat, but for 15 digits. The double 0.30000000000000004 is scaled by 10^15,
    // rounds to 300000000000000 and comes out as 0.3.
    int power = 14 - ((exp * 19728) >> 16);
    if (power >= 0) {
        power = std::min(power, kMaxScale);
        dbl *= kPow10Double[power];
    } else if (power != -1 || dbl >= 1e15) {
        dbl /= kPow10Double[-power];
    } else {
        power = 0;
    }
    if (dbl < 1e14 && power < kMaxScale) {
        dbl *= 10;
        ++power;
    }
    const uint64_t mant = roundHalfEven(dbl);
    if (mant == 0) return Decimal();
    // exp is at most 96 here, so power is at least -14. Even at the top of the range the product
    // fits: 2^96 cut to 15 digits is 792281625142643 × 10^14, just below 2^96.
    if (power < 0) return make(static_cast<u128>(mant) * kPow10U64[-power], 0, negative);
    const int zeros = trailingZeros(mant, std::min(power, 14));
    return make(mant / kPow10U64[zeros], power - zeros, negative);
}

bool Decimal::tryParse(std::string_view text, Decimal& out) { return NumberParse::tryParseDecimal(text, out); }

// Ignores the success flag; a caller that must tell bad text from a number needs tryParse.
Decimal Decimal::parse(std::string_view text) {
    Decimal d;
    tryParse(text, d);
    return d;
}

// Takes the digits without their point: "12345" with 2 fraction digits is 123.45. Empty or
// all-zero digits are accepted as zero. The output is reset first, so no failure leaves an old
// value in it.
bool Decimal::fromDigits(std::string_view digits, int32_t fractionDigits, bool negative, Decimal& out) {
    out = Decimal();
    if (fractionDigits < 0) return false;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
    }
    size_t first = 0;
    while (first < digits.size() && digits[first] == '0') ++first;
    const std::string_view significant = digits.substr(first);
    // Negative for small numbers: "5" with 3 fraction digits (0.005) gives -2. With exactly 29
    // integer digits the number may or may not fit, as 2^96 is about 7.9 × 10^28; fit decides
    // that.
    const int64_t integerDigits = static_cast<int64_t>(significant.size()) - fractionDigits;
    if (integerDigits > 29) return false;  // 10^29 and above never fit

    // Keep 40 significant digits: more than any coefficient holds, so a place dropped here is
    // always far below the rounding place, and only tells that the value is above a tie.
    constexpr size_t kKept = 40;
    const size_t kept = std::min(significant.size(), kKept);
    Wide value;
    for (size_t i = 0; i < kept; ++i) value.mulAdd(10, static_cast<uint64_t>(significant[i] - '0'));
    bool sticky = false;
    for (size_t i = kept; i < significant.size(); ++i) {
        if (significant[i] != '0') {
            sticky = true;
            break;
        }
    }
    // Places of `value`: the fraction digits that were kept.
    const int64_t keptPlaces = fractionDigits - static_cast<int64_t>(significant.size() - kept);
    if (keptPlaces < 0) {
        // Dropped digits of the integer part (only possible with more than 40 integer
        // digits, excluded above).
        return false;
    }
    if (keptPlaces > static_cast<int64_t>(kept) + kMaxScale + 1) {
        // Far below 10^-28: rounds to zero at 28 places.
        out = make(0, kMaxScale, false);
        return true;
    }
    // At most 69 places are left after the check above, so the narrowing cast is exact.
    const Fitted f = fit(value, static_cast<int32_t>(keptPlaces), sticky);
    if (!f.ok) return false;
    out = make(f.coefficient, f.scale, negative);
    return true;
}

std::string Decimal::toString() const {
    std::string digits = digitsOf(m_coefficient);
    if (m_scale > 0) {
        // Pads so that a digit stands before the point: 5 at scale 3 becomes "0005" and then
        // "0.005". Places held by the scale are printed even when zero, as in "1.50".
        if (digits.size() <= static_cast<size_t>(m_scale)) {
            digits.insert(0, static_cast<size_t>(m_scale) + 1 - digits.size(), '0');
        }
        digits.insert(digits.size() - static_cast<size_t>(m_scale), 1, '.');
    }
    if (m_negative) digits.insert(0, 1, '-');
    return digits;
}

double Decimal::toDouble() const {
    const uint64_t low = static_cast<uint64_t>(m_coefficient);
    const uint64_t high = static_cast<uint64_t>(m_coefficient >> 64);
    // The factor is 2^64, the weight of the upper half. The steps round separately, so the last
    // bit can differ from the closest double.
    double d = (static_cast<double>(low) + static_cast<double>(high) * 1.8446744073709552e19) / kPow10Double[m_scale];
    return m_negative ? -d : d;
}

float Decimal::toFloat() const { return static_cast<float>(toDouble()); }

int64_t Decimal::toInt64() const {
    // Integer division drops the places, so the result is cut towards zero: 2.9 gives 2 and -2.9
    // gives -2.
    const u128 integer = m_coefficient / pow10Wide(m_scale).low128();
    // The negative side reaches one further, to a magnitude of 2^63.
    const u128 limit = m_negative ? (static_cast<u128>(1) << 63) : (static_cast<u128>(1) << 63) - 1;
    if (integer > limit) {
        reportOverflow("toInt64");
        return 0;
    }
    // Negated as unsigned, because 2^63 has no positive int64_t counterpart to negate.
    return m_negative ? static_cast<int64_t>(static_cast<uint64_t>(0) - static_cast<uint64_t>(integer))
                      : static_cast<int64_t>(integer);
}

int32_t Decimal::toInt32() const {
    const u128 integer = m_coefficient / pow10Wide(m_scale).low128();
    // Tested on the cut value, so -2147483648.5 still converts, to -2147483648.
    const u128 limit = m_negative ? (static_cast<u128>(1) << 31) : (static_cast<u128>(1) << 31) - 1;
    if (integer > limit) {
        reportOverflow("toInt32");
        return 0;
    }
    return m_negative ? static_cast<int32_t>(static_cast<uint32_t>(0) - static_cast<uint32_t>(integer))
                      : static_cast<int32_t>(integer);
}

Decimal Decimal::truncate(const Decimal& value) {
    return make(value.m_coefficient / pow10Wide(value.m_scale).low128(), 0, value.m_negative);
}

Decimal Decimal::round(const Decimal& value, int32_t decimals) {
    decimals = std::clamp(decimals, 0, kMaxScale);
    // A value with few enough places is returned unchanged, without added zeros: 1.5 rounded to 3
    // places stays 1.5.
    if (value.m_scale <= decimals) return value;
    // Cannot fail: at least one digit is dropped from a coefficient that already fits, so ok needs
    // no check. To two places, 2.345 gives 2.34 and 2.355 gives 2.36.
    const Fitted f = fit(Wide::of(value.m_coefficient), value.m_scale, false, value.m_scale - decimals);
    return make(f.coefficient, f.scale, value.m_negative);
}

Decimal Decimal::operator-() const { return make(m_coefficient, m_scale, !m_negative); }

Decimal Decimal::add(const Decimal& a, const Decimal& b, bool subtract) {
    // A subtraction is an addition with the sign of b turned round; from here on only the signs
    // matter.
    const bool bNegative = subtract ? !b.m_negative : b.m_negative;
    const int32_t scale = std::max(a.m_scale, b.m_scale);
    Wide x = alignedCoefficient(a.m_coefficient, a.m_scale, scale);
    Wide y = alignedCoefficient(b.m_coefficient, b.m_scale, scale);
    bool negative = a.m_negative;
    if (a.m_negative == bNegative) {
        x.add(y);
    } else if (cmp(x, y) >= 0) {
        x.sub(y);
    } else {
        // Wide::sub needs the larger value on the left, so the operands swap and the result takes
        // the sign of b. For 1.5 - 2.25, 150 and 225 at scale 2 give 75 and a minus: -0.75.
        y.sub(x);
        x = y;
        negative = bNegative;
    }
    // Two values that fit can have a sum that does not. The largest value plus 0.4 rounds back to
    // itself, but plus 0.5 is a tie on an odd coefficient, rounds up to 2^96 and overflows.
    const Fitted f = fit(x, scale, false);
    if (!f.ok) {
        reportOverflow(subtract ? "subtraction" : "addition");
        return Decimal();
    }
    return make(f.coefficient, f.scale, negative);
}

Decimal Decimal::multiply(const Decimal& a, const Decimal& b) {
    const Wide product = Wide::mul(Wide::of(a.m_coefficient), Wide::of(b.m_coefficient));
    // The scales add up, to 56 at most, and fit brings them back to 28. 1.5 × 1.5 is 225 at scale
    // 2, while 10^-20 squared rounds to zero.
    const Fitted f = fit(product, a.m_scale + b.m_scale, false);
    if (!f.ok) {
        reportOverflow("multiplication");
        return Decimal();
    }
    return make(f.coefficient, f.scale, a.m_negative != b.m_negative);
}

Decimal Decimal::divide(const Decimal& a, const Decimal& b) {
    if (b.isZero()) {
        if (Logx::isActive()) Logx::error("Decimal division by zero: {0} / {1}", a.toString(), b.toString());
        return Decimal();
    }
    const bool negative = a.m_negative != b.m_negative;
    const int32_t natural = a.m_scale - b.m_scale;
    const int32_t minScale = std::max(natural, 0);

    // The quotient at 28 places, truncated, and whether anything was left over.
    Wide q;
    Wide r;
    // The extra power of ten, between 10^0 and 10^56, makes the integer quotient count units of
    // 10^-28. For 1 / 8 it is 10^28 / 8 = 125 × 10^25, which the loop at the end shortens to 125
    // at scale 3.
    Wide::divMod(scaleUp(Wide::of(a.m_coefficient), kMaxScale - natural), Wide::of(b.m_coefficient), q, r);
    Fitted f;
    // Twice the remainder is compared with the divisor, because half of an odd divisor would not
    // be an integer.
    Wide twice = r;
    twice.shiftLeft1();
    const int c = cmp(twice, Wide::of(b.m_coefficient));
    Wide rounded = q;
    if (c > 0 || (c == 0 && q.isOdd())) rounded.add(Wide::of(1));
    if (rounded.fitsCoefficient()) {
        f = {rounded.low128(), kMaxScale, true};
    } else {
        // Starts from the truncated quotient, not the rounded one, to avoid rounding twice; the
        // remainder goes in as sticky. At least one place must go, since 28 places have just
        // failed to fit.
        f = fit(q, kMaxScale, !r.isZero(), 1);
    }
    if (!f.ok) {
        reportOverflow("division");
        return Decimal();
    }
    // An exact quotient keeps the natural scale; an inexact one has no trailing zeros (they
    // can only come from rounding).
    const int32_t keptScale = r.isZero() ? minScale : 0;
    while (f.scale > keptScale && f.coefficient % 10 == 0) {
        f.coefficient /= 10;
        --f.scale;
    }
    return make(f.coefficient, f.scale, negative);
}

int Decimal::compare(const Decimal& a, const Decimal& b) {
    // Compares by value, not by form: zeros of different scales are equal, and so are 1.5 and 1.50
    // once aligned below.
    if (a.isZero() && b.isZero()) return 0;
    if (a.m_negative != b.m_negative) return a.m_negative ? -1 : 1;
    const int32_t scale = std::max(a.m_scale, b.m_scale);
    const int magnitude = cmp(alignedCoefficient(a.m_coefficient, a.m_scale, scale),
                              alignedCoefficient(b.m_coefficient, b.m_scale, scale));
    // Between two negatives the larger magnitude is the smaller number: for -2 and -1 the
    // magnitudes give 1, so the result is -1.
    return a.m_negative ? -magnitude : magnitude;
}

}  // namespace KorvaneHelper
