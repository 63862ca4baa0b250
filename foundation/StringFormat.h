#pragma once
// Composite formatting in the game's ".NET style":
//
//   StringFormat::format("{0:00}:{1:00}", minutes, seconds)   // "03:07"
//   StringFormat::format("{0,6:N0} coins", 12345)              // "12,345 coins"
//
// A format item is {index[,alignment][:formatString]}; "{{" and "}}" are literal braces.
// Format strings of numbers: custom patterns of '0' and '#' placeholders with an optional '.'
// ("00", "0.0", "00.00"), "N<n>" (group separators, n decimals, 2 when omitted) and "D<n>"
// (integers only, at least n digits). Midpoints round away from zero. Other arguments ignore
// their format string.
//
// A malformed format (unclosed or stray brace, index out of range, bad alignment, unknown
// standard format) never throws: the result is the format text as it was given.

#include "foundation/Decimal.h"

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace KorvaneHelper {

// A type that describes itself with a `std::string toString() const` member.
template <class T>
concept HasToString = requires(const T& value) {
    { value.toString() } -> std::convertible_to<std::string>;
};

// One argument of a composite format, converted from the caller's value: a number (a Decimal
// too), a bool ("True"/"False"), a char, a text, or an object with toString() (also through a
// pointer, a null pointer giving the empty text).
class FormatArg {
public:
    enum class Kind : uint8_t { Text, Int, UInt, Float, Double, Bool, Char, Decimal };

    template <class T>
    FormatArg(const T& value) {  // NOLINT: implicit on purpose, see StringFormat::format
        using V = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<V, bool>) {
            m_kind = Kind::Bool;
            m_bool = value;
        } else if constexpr (std::is_same_v<V, char>) {
            m_kind = Kind::Char;
            m_char = value;
        } else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>) {
            m_kind = Kind::Int;
            m_int = static_cast<int64_t>(value);
        } else if constexpr (std::is_integral_v<V>) {
            m_kind = Kind::UInt;
            m_uint = static_cast<uint64_t>(value);
        } else if constexpr (std::is_same_v<V, float>) {
            m_kind = Kind::Float;
            m_float = value;
        } else if constexpr (std::is_floating_point_v<V>) {
            m_kind = Kind::Double;
            m_double = static_cast<double>(value);
        } else if constexpr (std::is_same_v<V, Decimal>) {
            // Kept as its exact text; formatted from its digits, never through a double.
            m_kind = Kind::Decimal;
            m_owned = value.toString();
            m_isOwned = true;
        } else if constexpr (std::is_convertible_v<const V&, const char*>) {
            const char* text = value;
            if (text) m_text = text;
        } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
            m_text = std::string_view(value);
        } else if constexpr (HasToString<V>) {
            m_owned = value.toString();
            m_isOwned = true;
        } else if constexpr (std::is_pointer_v<V> && HasToString<std::remove_cv_t<std::remove_pointer_t<V>>>) {
            if (value) {
                m_owned = value->toString();
                m_isOwned = true;
            }
        } else {
            static_assert(sizeof(V) == 0, "StringFormat has no text for this type; give it a toString() member");
        }
    }

    Kind kind() const { return m_kind; }
    int64_t intValue() const { return m_int; }
    uint64_t uintValue() const { return m_uint; }
    float floatValue() const { return m_float; }
    double doubleValue() const { return m_double; }
    bool boolValue() const { return m_bool; }
    char charValue() const { return m_char; }
    std::string_view text() const { return m_isOwned ? std::string_view(m_owned) : m_text; }

    // Appends the value's default text.
    void appendTo(std::string& out) const;
    // Appends the value formatted by `formatString`; false when that format does not apply to
    // this value (a malformed or unknown standard format), leaving `out` as it was.
    bool appendTo(std::string& out, std::string_view formatString) const;

private:
    Kind m_kind = Kind::Text;
    bool m_isOwned = false;
    union {
        int64_t m_int = 0;
        uint64_t m_uint;
        float m_float;
        double m_double;
        bool m_bool;
        char m_char;
    };
    std::string_view m_text;  // borrowed from the caller's argument
    std::string m_owned;      // the text of a toString() object
};

class StringFormat {
public:
    template <class... Args>
    static std::string format(std::string_view format, const Args&... args) {
        if constexpr (sizeof...(Args) == 0) {
            return formatArgs(format, {});
        } else {
            const FormatArg list[] = {FormatArg(args)...};
            return formatArgs(format, std::span<const FormatArg>(list));
        }
    }

    static std::string formatArgs(std::string_view format, std::span<const FormatArg> args);
};

}  // namespace KorvaneHelper
