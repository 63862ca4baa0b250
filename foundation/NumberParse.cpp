/*
 * Turns text into integers, floating-point numbers and decimals without using the locale. One
 * scanner, scan, checks the whole text against a set of style flags and splits it into sign,
 * digits, point position and exponent. Each parser then builds its own type from those parts:
 * integers through a 64-bit magnitude, floating-point numbers through a rebuilt plain text,
 * decimals through Decimal::fromDigits. The output is reset before scanning, so text of the wrong
 * form leaves the reset value there, and the Result tells bad form from a number out of range.
 */
#include "foundation/NumberParse.h"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

namespace KorvaneHelper {

namespace {

using Result = NumberParse::Result;
using eError = NumberParse::eError;

// Flags joined with |. With none set, only white space, a leading sign and digits are accepted.
enum Style : unsigned {
    kPoint = 1u,
    kThousands = 2u,
    kExponent = 4u,
    kTrailingSign = 8u,
};

// The parts of a number text: its sign, its digits (group separators left out), how many of
// them follow the point, and the exponent.
struct Scanned {
    // The value is digits × 10^(exponent − fractionDigits): "-1,234.50e2" gives negative,
    // "123450", 2 and 2, that is -123450.
    bool negative = false;
    std::string digits;
    int64_t fractionDigits = 0;
    int64_t exponent = 0;
};

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the whole text by the rules of `style`; false when any of it does not fit them.
bool scan(std::string_view text, unsigned style, Scanned& out) {
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && NumberParse::isWhite(text[i])) ++i;
    // Remembered so that a trailing sign cannot follow a leading one: "-5-" fails even where
    // trailing signs are allowed.
    bool hasSign = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        hasSign = true;
        out.negative = text[i] == '-';
        ++i;
    }
    bool sawDigit = false;
    bool sawPoint = false;
    for (; i < n; ++i) {
        const char c = text[i];
        // Group sizes are not checked, so "1,2,3" reads as 123; a comma before the first digit or
        // after the point ends the number.
        if (isDigit(c)) {
            out.digits.push_back(c);
            sawDigit = true;
            if (sawPoint) ++out.fractionDigits;
        } else if (c == ',' && (style & kThousands) && sawDigit && !sawPoint) {
            // a group separator: ignored
        } else if (c == '.' && (style & kPoint) && !sawPoint) {
            sawPoint = true;
        } else {
            break;
        }
    }
    // Rejects empty text, a lone sign and a lone point, while ".5" and "5." pass.
    if (!sawDigit) return false;
    if ((style & kExponent) && i < n && (text[i] == 'e' || text[i] == 'E')) {
        // Looks ahead with j and moves i only once a digit is found, so "1e+" still stops at the
        // "e".
        size_t j = i + 1;
        bool negativeExponent = false;
        if (j < n && (text[j] == '+' || text[j] == '-')) {
            negativeExponent = text[j] == '-';
            ++j;
        }
        if (j < n && isDigit(text[j])) {
            int64_t e = 0;
            for (; j < n && isDigit(text[j]); ++j) {
                // Further digits are consumed but not added, so e stays at or below 999999999 and
                // cannot overflow.
                if (e < 100000000) e = e * 10 + (text[j] - '0');  // far beyond any range already
            }
            out.exponent = negativeExponent ? -e : e;
            i = j;
        }
        // An "e" without digits stays unread, so the text fails below.
    }
    for (; i < n; ++i) {
        const char c = text[i];
        if (NumberParse::isWhite(c)) continue;
        // White space may stand before or after this sign, so "5 -" is also negative.
        if ((style & kTrailingSign) && !hasSign && (c == '+' || c == '-')) {
            hasSign = true;
            out.negative = c == '-';
            continue;
        }
        break;
    }
    // Anything left unread makes the whole text invalid; a valid number at the start is not
    // enough.
    return i == n;
}

template <class T>
Result parseInteger(std::string_view text, T& out) {
    // Stays 0 on every failure below.
    out = 0;
    Scanned s;
    if (!scan(text, 0u, s)) return {eError::Format};
    uint64_t magnitude = 0;
    const char* begin = s.digits.data();
    const char* end = begin + s.digits.size();
    const auto [ptr, ec] = std::from_chars(begin, end, magnitude);
    if (ec == std::errc::result_out_of_range) return {eError::Overflow};
    if (ec != std::errc() || ptr != end) return {eError::Format};
    using U = std::make_unsigned_t<T>;
    // The negative side reaches one further: for int32, 2147483647 without a minus and 2147483648
    // with one.
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<T>::max()) + (s.negative ? 1u : 0u);
    if (magnitude > limit) return {eError::Overflow};
    // Negating in the unsigned type avoids signed overflow for the lowest value, whose magnitude T
    // cannot hold.
    out = s.negative ? static_cast<T>(static_cast<U>(0) - static_cast<U>(magnitude)) : static_cast<T>(magnitude);
    return {};
}

// The decimal exponent of the leading non-zero digit (the digits must not all be zero).
int64_t leadingExponent(const Scanned& s) {
    size_t first = 0;
    while (first < s.digits.size() && s.digits[first] == '0') ++first;
    const int64_t integerDigits = static_cast<int64_t>(s.digits.size()) - s.fractionDigits;
    // "0.00123" has digits "000123", one of them before the point and three leading zeros: 1 − 3 −
    // 1 + 0 = -3.
    return integerDigits - static_cast<int64_t>(first) - 1 + s.exponent;
}

template <class T>
Result parseFloating(std::string_view text, T& out) {
    out = 0;
    Scanned s;
    if (!scan(text, kPoint | kThousands | kExponent, s)) return {eError::Format};

    // The same number in the one form the standard reader takes: [-]digits[.digits]e[-]digits.
    std::string plain;
    plain.reserve(s.digits.size() + 24);
    // The standard reader accepts a leading minus but no leading plus, so a plus is dropped.
    if (s.negative) plain.push_back('-');
    const size_t integerDigits = s.digits.size() - static_cast<size_t>(s.fractionDigits);
    // ".5" becomes "0.5e0", and "5." becomes "5e0".
    if (integerDigits == 0) plain.push_back('0');
    plain.append(s.digits, 0, integerDigits);
    if (s.fractionDigits > 0) {
        plain.push_back('.');
        plain.append(s.digits, integerDigits, std::string::npos);
    }
    plain.push_back('e');
    plain.append(std::to_string(s.exponent));

    const char* begin = plain.data();
    const char* end = begin + plain.size();
    T value{};
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ec == std::errc() && ptr == end) {
        out = value;
        return {};
    }
    if (ec != std::errc::result_out_of_range) return {eError::Format};

    // The range error does not say which way it went; the leading digit does: "1e400" is too
    // large, "1e-400" too small.
    if (leadingExponent(s) >= 0) return {eError::Overflow};
    out = s.negative ? -static_cast<T>(0) : static_cast<T>(0);  // too small: zero of its sign
    return {};
}

}  // namespace

const char* NumberParse::Result::description() const {
    switch (error) {
        case eError::None:
            return "";
        case eError::Format:
            return "not a number of the expected form";
        case eError::Overflow:
            return "number out of range";
    }
    return "";
}

NumberParse::Result NumberParse::tryParseInt32(std::string_view text, int32_t& out) { return parseInteger(text, out); }
NumberParse::Result NumberParse::tryParseInt64(std::string_view text, int64_t& out) { return parseInteger(text, out); }
NumberParse::Result NumberParse::tryParseFloat(std::string_view text, float& out) { return parseFloating(text, out); }
NumberParse::Result NumberParse::tryParseDouble(std::string_view text, double& out) { return parseFloating(text, out); }

NumberParse::Result NumberParse::tryParseDecimal(std::string_view text, Decimal& out) {
    out = Decimal();
    Scanned s;
    // Without kExponent, "1e5" is a format error here.
    if (!scan(text, kPoint | kThousands | kTrailingSign, s)) return {eError::Format};
    // Guards the narrowing of the digit count to int32 in the next call.
    if (s.fractionDigits > std::numeric_limits<int32_t>::max()) return {eError::Format};
    if (!Decimal::fromDigits(s.digits, static_cast<int32_t>(s.fractionDigits), s.negative, out)) {
        return {eError::Overflow};
    }
    return {};
}

}  // namespace KorvaneHelper
