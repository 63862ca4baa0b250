#include "foundation/StringFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace KorvaneHelper {

namespace {

// Significant digits that a custom pattern sees of a floating-point value (the digits beyond
// are rounded away first, so 0.15 formats as "0.2" with "0.0").
constexpr int kDoubleCustomDigits = 15;
constexpr int kFloatCustomDigits = 7;
// The default text of a float or double turns to exponent notation beyond this many digits
// before the point (or beyond the value's own digit count, when that is larger).
constexpr int kDoubleGeneralDigits = 15;
constexpr int kFloatGeneralDigits = 7;
// Limits of an index or an alignment, beyond which the format counts as malformed.
constexpr int kMaxItemNumber = 1'000'000;

// A number as decimal digits: ±0.d1d2d3… × 10^exponent. `digits` has no leading or trailing
// zeros; it is empty for zero.
struct Digits {
    bool negative = false;
    std::string digits;
    int exponent = 0;

    bool isZero() const { return digits.empty(); }
    int size() const { return static_cast<int>(digits.size()); }
};

void trimTrailingZeros(Digits& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.exponent = 0;
}

Digits integerDigits(uint64_t magnitude, bool negative) {
    Digits d;
    d.negative = negative;
    if (magnitude == 0) return d;
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
    d.digits.assign(buf, r.ptr);
    d.exponent = d.size();
    trimTrailingZeros(d);
    return d;
}

// Reads "[-]d.ddde±x" as printed by to_chars in scientific notation.
Digits parseScientific(std::string_view s) {
    Digits d;
    size_t i = 0;
    if (i < s.size() && s[i] == '-') {
        d.negative = true;
        ++i;
    }
    for (; i < s.size() && s[i] != 'e'; ++i) {
        if (s[i] != '.') d.digits += s[i];
    }
    int exp = 0;
    if (i < s.size()) {
        ++i;
        if (i < s.size() && s[i] == '+') ++i;
        std::from_chars(s.data() + i, s.data() + s.size(), exp);
    }
    const size_t first = d.digits.find_first_not_of('0');
    if (first == std::string::npos) {
        d.digits.clear();
        d.exponent = 0;
        return d;
    }
    d.digits.erase(0, first);
    d.exponent = exp + 1 - static_cast<int>(first);
    trimTrailingZeros(d);
    return d;
}

// Every digit of a double's exact binary value (at most 767 significant ones).
Digits exactDigits(double value) {
    char buf[800];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 770);
    return parseScientific(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

// Keeps the first `keep` digits, rounding the rest half away from zero.
void roundKeeping(Digits& d, int keep) {
    if (keep >= d.size()) return;
    if (keep < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[static_cast<size_t>(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    trimTrailingZeros(d);
}

void roundToFraction(Digits& d, int places) { roundKeeping(d, d.exponent + places); }

// The digits before the point, without leading zeros ("" below 1).
std::string integerPart(const Digits& d) {
    if (d.exponent <= 0) return {};
    std::string s = d.digits.substr(0, static_cast<size_t>(std::min(d.exponent, d.size())));
    if (d.exponent > d.size()) s.append(static_cast<size_t>(d.exponent - d.size()), '0');
    return s;
}

// How many digits follow the point.
int fractionLength(const Digits& d) { return std::max(0, d.size() - d.exponent); }

// The j-th digit after the point.
char fractionDigit(const Digits& d, int j) {
    const int index = d.exponent + j;
    return index >= 0 && index < d.size() ? d.digits[static_cast<size_t>(index)] : '0';
}

bool isNumber(FormatArg::Kind kind) {
    using K = FormatArg::Kind;
    return kind == K::Int || kind == K::UInt || kind == K::Float || kind == K::Double || kind == K::Decimal;
}

// The digits of a decimal's invariant text ("-12.340").
Digits decimalDigits(std::string_view text) {
    Digits d;
    size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        d.negative = true;
        ++i;
    }
    int integerCount = 0;
    bool inFraction = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            inFraction = true;
            continue;
        }
        if (d.digits.empty() && c == '0') {
            // A leading zero: before the point it is nothing; after it, it moves the point.
            if (inFraction) --integerCount;
            continue;
        }
        d.digits += c;
        if (!inFraction) ++integerCount;
    }
    d.exponent = integerCount;
    trimTrailingZeros(d);
    if (d.isZero()) d.negative = false;
    return d;
}

bool isInteger(FormatArg::Kind kind) { return kind == FormatArg::Kind::Int || kind == FormatArg::Kind::UInt; }

Digits integerArgDigits(const FormatArg& a) {
    if (a.kind() == FormatArg::Kind::UInt) return integerDigits(a.uintValue(), false);
    const int64_t v = a.intValue();
    const uint64_t magnitude = v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    return integerDigits(magnitude, v < 0);
}

// The exact digits of a numeric argument.
Digits numberDigits(const FormatArg& a) {
    switch (a.kind()) {
        case FormatArg::Kind::Float: return exactDigits(static_cast<double>(a.floatValue()));
        case FormatArg::Kind::Double: return exactDigits(a.doubleValue());
        case FormatArg::Kind::Decimal: return decimalDigits(a.text());
        default: return integerArgDigits(a);
    }
}

bool appendNonFinite(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "NaN";
        return true;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-Infinity" : "Infinity";
        return true;
    }
    return false;
}

// The shortest text that reads back as the same value; fixed notation unless the number has
// more than `generalDigits` (or its own digit count) digits before the point or more than
// three zeros after it.
template <class F>
void appendShortest(std::string& out, F value, int generalDigits) {
    if (appendNonFinite(out, static_cast<double>(value))) return;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const Digits d = parseScientific(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
    if (d.negative) out += '-';
    if (d.isZero()) {
        out += '0';
        return;
    }
    const int maxDigits = std::max(d.size(), generalDigits);
    if (d.exponent > maxDigits || d.exponent < -3) {
        out += d.digits[0];
        if (d.size() > 1) {
            out += '.';
            out.append(d.digits, 1);
        }
        const int exp = d.exponent - 1;
        out += exp < 0 ? "E-" : "E+";
        const int magnitude = exp < 0 ? -exp : exp;
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
        return;
    }
    const std::string whole = integerPart(d);
    out += whole.empty() ? "0" : whole;
    if (const int n = fractionLength(d); n > 0) {
        out += '.';
        for (int j = 0; j < n; ++j) out += fractionDigit(d, j);
    }
}

// "N<n>": group separators every three digits and exactly n decimals.
void appendGrouped(std::string& out, Digits d, int decimals) {
    roundToFraction(d, decimals);
    if (d.negative && !d.isZero()) out += '-';
    std::string whole = integerPart(d);
    if (whole.empty()) whole = "0";
    const size_t n = whole.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += whole[i];
    }
    if (decimals > 0) {
        out += '.';
        for (int j = 0; j < decimals; ++j) out += fractionDigit(d, j);
    }
}

// "D<n>": the integer with at least n digits.
void appendPadded(std::string& out, const Digits& d, int minDigits) {
    if (d.negative && !d.isZero()) out += '-';
    const std::string whole = integerPart(d);
    if (static_cast<int>(whole.size()) < minDigits) out.append(static_cast<size_t>(minDigits) - whole.size(), '0');
    out += whole;
}

bool isPlaceholder(char c) { return c == '0' || c == '#'; }

// A custom pattern: '0' is a digit or a zero, '#' a digit if there is one, the first '.' the
// decimal point; any other character is copied.
void appendCustom(std::string& out, Digits d, std::string_view pattern) {
    const size_t point = pattern.find('.');
    const std::string_view whole = pattern.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : pattern.substr(point + 1);

    int wholeSlots = 0;
    int firstZero = -1;
    for (char c : whole) {
        if (!isPlaceholder(c)) continue;
        if (c == '0' && firstZero < 0) firstZero = wholeSlots;
        ++wholeSlots;
    }
    int fractionSlots = 0;
    int lastZero = -1;
    for (char c : fraction) {
        if (!isPlaceholder(c)) continue;
        if (c == '0') lastZero = fractionSlots;
        ++fractionSlots;
    }

    roundToFraction(d, fractionSlots);
    std::string digits = integerPart(d);
    const int minWhole = firstZero < 0 ? 0 : wholeSlots - firstZero;
    if (static_cast<int>(digits.size()) < minWhole) digits.insert(0, static_cast<size_t>(minWhole) - digits.size(), '0');
    const int count = static_cast<int>(digits.size());

    if (d.negative && !d.isZero()) out += '-';
    int slot = 0;
    for (char c : whole) {
        if (!isPlaceholder(c)) {
            out += c;
            continue;
        }
        if (slot == 0 && count > wholeSlots) out.append(digits, 0, static_cast<size_t>(count - wholeSlots));
        const int fromRight = wholeSlots - 1 - slot;
        if (fromRight < count) out += digits[static_cast<size_t>(count - 1 - fromRight)];
        ++slot;
    }
    // Without a placeholder before the point the digits go just before it; without either,
    // the pattern shows no digits.
    if (wholeSlots == 0 && point != std::string_view::npos) out += digits;

    const int shown = std::max(std::min(fractionLength(d), fractionSlots), lastZero + 1);
    if (shown == 0) return;
    out += '.';
    slot = 0;
    for (char c : fraction) {
        if (c == '.') continue;  // only the first point counts
        if (!isPlaceholder(c)) {
            out += c;
            continue;
        }
        if (slot < shown) out += fractionDigit(d, slot);
        ++slot;
    }
}

// A standard format: one letter and an optional precision of digits.
struct StandardFormat {
    char letter;
    std::optional<int> precision;
};

std::optional<StandardFormat> parseStandard(std::string_view f) {
    if (f.empty() || f.size() > 10) return std::nullopt;
    const char c = f[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return std::nullopt;
    if (!std::all_of(f.begin() + 1, f.end(), [](char x) { return x >= '0' && x <= '9'; })) return std::nullopt;
    StandardFormat s{static_cast<char>(c & ~0x20), std::nullopt};
    if (f.size() > 1) {
        int p = 0;
        std::from_chars(f.data() + 1, f.data() + f.size(), p);
        s.precision = p;
    }
    return s;
}

size_t codePointCount(std::string_view s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Reads a run of decimal digits; nullopt when there is none or it is too large.
std::optional<int> readNumber(std::string_view f, size_t& i) {
    const size_t start = i;
    int value = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
        value = value * 10 + (f[i] - '0');
        if (value >= kMaxItemNumber) return std::nullopt;
        ++i;
    }
    if (i == start) return std::nullopt;
    return value;
}

void skipSpaces(std::string_view f, size_t& i) {
    while (i < f.size() && f[i] == ' ') ++i;
}

}  // namespace

void FormatArg::appendTo(std::string& out) const {
    switch (m_kind) {
        case Kind::Text: out += text(); break;
        case Kind::Int:
        case Kind::UInt: {
            char buf[24];
            const auto r = m_kind == Kind::Int ? std::to_chars(buf, buf + sizeof buf, m_int) : std::to_chars(buf, buf + sizeof buf, m_uint);
            out.append(buf, r.ptr);
            break;
        }
        case Kind::Float: appendShortest(out, m_float, kFloatGeneralDigits); break;
        case Kind::Double: appendShortest(out, m_double, kDoubleGeneralDigits); break;
        case Kind::Bool: out += m_bool ? "True" : "False"; break;
        case Kind::Char: out += m_char; break;
        case Kind::Decimal: out += text(); break;
    }
}

bool FormatArg::appendTo(std::string& out, std::string_view formatString) const {
    if (formatString.empty() || !isNumber(m_kind)) {
        appendTo(out);
        return true;
    }
    if (m_kind == Kind::Float || m_kind == Kind::Double) {
        const double v = m_kind == Kind::Float ? static_cast<double>(m_float) : m_double;
        if (std::isnan(v) || std::isinf(v)) {
            appendNonFinite(out, v);
            return true;
        }
    }
    if (const auto standard = parseStandard(formatString)) {
        switch (standard->letter) {
            case 'N': appendGrouped(out, numberDigits(*this), standard->precision.value_or(2)); return true;
            case 'D':
                if (!isInteger(m_kind)) return false;
                appendPadded(out, integerArgDigits(*this), standard->precision.value_or(0));
                return true;
            default: return false;
        }
    }
    Digits d = numberDigits(*this);
    if (m_kind == Kind::Double) roundKeeping(d, kDoubleCustomDigits);
    if (m_kind == Kind::Float) roundKeeping(d, kFloatCustomDigits);
    appendCustom(out, std::move(d), formatString);
    return true;
}

std::string StringFormat::formatArgs(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16);
    const size_t n = format.size();
    size_t i = 0;
    while (i < n) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            return std::string(format);
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }

        // {index[,alignment][:formatString]}
        ++i;
        const std::optional<int> index = readNumber(format, i);
        if (!index || static_cast<size_t>(*index) >= args.size()) return std::string(format);
        skipSpaces(format, i);
        int width = 0;
        bool leftAlign = false;
        if (i < n && format[i] == ',') {
            ++i;
            skipSpaces(format, i);
            if (i < n && format[i] == '-') {
                leftAlign = true;
                ++i;
            }
            const std::optional<int> w = readNumber(format, i);
            if (!w) return std::string(format);
            width = *w;
            skipSpaces(format, i);
        }
        std::string_view formatString;
        if (i < n && format[i] == ':') {
            const size_t start = ++i;
            while (i < n && format[i] != '}' && format[i] != '{') ++i;
            formatString = format.substr(start, i - start);
        }
        if (i >= n || format[i] != '}') return std::string(format);
        ++i;

        const size_t itemStart = out.size();
        if (!args[static_cast<size_t>(*index)].appendTo(out, formatString)) return std::string(format);
        const size_t length = codePointCount(std::string_view(out).substr(itemStart));
        if (length < static_cast<size_t>(width)) {
            const size_t pad = static_cast<size_t>(width) - length;
            if (leftAlign) out.append(pad, ' ');
            else out.insert(itemStart, pad, ' ');
        }
    }
    return out;
}

}  // namespace KorvaneHelper
