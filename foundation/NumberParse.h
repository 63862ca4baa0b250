#pragma once
// Numbers read from texts in the invariant culture (never the device's locale), by the rules
// of the data-table cells:
//
//   int32_t level = 0;
//   if (!NumberParse::tryParseInt32(cell, level)) { ... }        // "  -12 " reads as -12
//   float speed = 0;
//   NumberParse::tryParseFloat("1,250.5", speed);                 // 1250.5
//   Decimal rate;
//   NumberParse::tryParseDecimal("12.50-", rate);                  // -12.50
//
// White space is the blank and the control characters TAB, LF, VT, FF and CR.
// - Integers: white space, an optional leading sign, one or more digits, white space. No
//   point, no group separators, no exponent. A value out of the type's range fails.
// - Floats (float and double): white space, an optional leading sign, digits with an optional
//   point (".5" and "5." read), an optional exponent ("e" or "E", an optional sign, digits),
//   white space. Commas are group separators and are ignored wherever they follow a digit of
//   the integer part ("1,5" reads as 15); a comma before any digit or after the point fails.
//   The nearest float is taken. A magnitude too large for the type fails; one too small for
//   it gives zero of its sign.
// - Decimals: as floats without exponent, and the sign may come after the digits instead
//   ("12.5-", also after white space); not both. Every written place is kept ("1.50" has two);
//   places beyond 28, or beyond what the coefficient holds, are rounded half to even. A
//   magnitude of 2^96 or more fails.
// Every function gives a Result that tests true on success. On failure the output is 0 and
// the Result says whether the text was no number of that kind or a number out of range.

#include "foundation/Decimal.h"

#include <cstdint>
#include <string_view>

namespace KorvaneHelper {

class NumberParse {
public:
    NumberParse() = delete;

    enum class eError : uint8_t { None = 0, Format = 1, Overflow = 2 };

    struct Result {
        eError error = eError::None;

        constexpr operator bool() const { return error == eError::None; }  // NOLINT: tested like a bool
        // A short text of the failure, for error messages; empty on success.
        const char* description() const;
    };

    static Result tryParseInt32(std::string_view text, int32_t& out);
    static Result tryParseInt64(std::string_view text, int64_t& out);
    static Result tryParseFloat(std::string_view text, float& out);
    static Result tryParseDouble(std::string_view text, double& out);
    static Result tryParseDecimal(std::string_view text, Decimal& out);

    static constexpr bool isWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
};

}  // namespace KorvaneHelper
