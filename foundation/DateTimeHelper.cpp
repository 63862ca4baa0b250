/*
 * Writes moments as text from a format pattern and reads them back from loosely written English
 * dates. Formatting expands a one-letter format to a full pattern, then formatCustom walks the
 * pattern and appends to one output string. Parsing cuts the text into tokens, finds the time by
 * its colon, and works out year, month and day from the tokens before it, mainly by how many
 * digits each number has. The inner functions only return false on bad input; the public ones
 * decide whether to log it and what to return instead. Names are fixed English tables, so no
 * locale setting changes them.
 */
#include "foundation/DateTimeHelper.h"

#include "foundation/Logx.h"

#include <array>
#include <cctype>
#include <optional>
#include <vector>

namespace KorvaneHelper {

namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {"January", "February", "March",     "April",
                                                          "May",     "June",     "July",      "August",
                                                          "September", "October", "November", "December"};
constexpr std::array<std::string_view, 12> kMonthAbbreviations = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Sunday comes first because DateTime::dayOfWeek() indexes this table with 0 for Sunday. Parsing
// uses it too, matching either the full name or its first three letters.
constexpr std::array<std::string_view, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 7> kDayAbbreviations = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// ---------------------------------------------------------------- formatting

void appendDigits(std::string& out, int64_t value, int minDigits) {
    char buf[24];
    int n = 0;
    // Adding 1 before negating avoids overflow for the lowest int64_t, whose positive counterpart
    // does not fit in the type.
    uint64_t v = value < 0 ? static_cast<uint64_t>(-(value + 1)) + 1 : static_cast<uint64_t>(value);
    do {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    // The digits sit in `buf` in reverse order. The sign goes first and is not counted in the
    // padding: -5 with two digits becomes "-05".
    if (value < 0) out += '-';
    for (int i = n; i < minDigits; ++i) out += '0';
    while (n > 0) out += buf[--n];
}

// The length of the run of equal characters that starts at `pos`, which must lie inside `format`.
// The run length selects the form of a field, as in "d", "dd", "ddd".
int repeatCount(std::string_view format, size_t pos) {
    size_t end = pos + 1;
    while (end < format.size() && format[end] == format[pos]) ++end;
    return static_cast<int>(end - pos);
}

// The custom format of a standard one-letter format; empty when there is none.
std::string_view standardPattern(char c) {
    // Letters are case-sensitive: 'd' is the short date and 'D' the long one. Quoted parts of a
    // pattern are copied literally by formatCustom, which is how the 'T' and 'Z' come out as plain
    // letters.
    switch (c) {
        case 'd': return "MM/dd/yyyy";
        case 'D': return "dddd, dd MMMM yyyy";
        case 'f': return "dddd, dd MMMM yyyy HH:mm";
        case 'F': return "dddd, dd MMMM yyyy HH:mm:ss";
        case 'g': return "MM/dd/yyyy HH:mm";
        case 'G': return "MM/dd/yyyy HH:mm:ss";
        case 'M':
        case 'm': return "MMMM dd";
        case 's': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
        case 't': return "HH:mm";
        case 'T': return "HH:mm:ss";
        case 'u': return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
        case 'Y':
        case 'y': return "yyyy MMMM";
        default: return {};
    }
}

// Appends `dt` to `out` field by field. On false, `out` may already hold part of the text, so the
// caller has to discard it.
bool formatCustom(const DateTime& dt, std::string_view format, std::string& out) {
    int year, month, day;
    dt.getDate(year, month, day);
    const int hour = dt.hour();
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        // How many format characters this step uses up. It is at least 1, so the loop always moves
        // on.
        int len = 1;
        switch (c) {
            case 'g':
                len = repeatCount(format, i);
                out += "A.D.";
                break;
            case 'h':
                len = repeatCount(format, i);
                // The 12-hour clock has no 0: hours 0 and 12 both show as 12, and 13 shows as 1.
                appendDigits(out, hour % 12 == 0 ? 12 : hour % 12, len >= 2 ? 2 : 1);
                break;
            case 'H':
                len = repeatCount(format, i);
                appendDigits(out, hour, len >= 2 ? 2 : 1);
                break;
            case 'm':
                len = repeatCount(format, i);
                appendDigits(out, dt.minute(), len >= 2 ? 2 : 1);
                break;
            case 's':
                len = repeatCount(format, i);
                appendDigits(out, dt.second(), len >= 2 ? 2 : 1);
                break;
            case 'f':
            case 'F': {
                len = repeatCount(format, i);
                // A tick is a ten-millionth of a second, so there are no more than seven decimals
                // to show.
                if (len > 7) return false;
                int64_t fraction = dt.fractionTicks();
                // Cuts the fraction to `len` decimals without rounding: 1234567 with "fff" becomes
                // 123. 'F' then also drops trailing zeros, so 1200000 with "FFF" goes from 120 to
                // 12 and is written with two digits.
                for (int k = len; k < 7; ++k) fraction /= 10;
                int digits = len;
                if (c == 'F') {
                    while (digits > 0 && fraction % 10 == 0) {
                        fraction /= 10;
                        --digits;
                    }
                }
                if (digits > 0) {
                    appendDigits(out, fraction, digits);
                } else if (!out.empty() && out.back() == '.') {
                    out.pop_back();  // no fraction: no decimal point either
                }
                break;
            }
            case 't':
                len = repeatCount(format, i);
                if (len == 1) {
                    out += hour < 12 ? 'A' : 'P';
                } else {
                    out += hour < 12 ? "AM" : "PM";
                }
                break;
            case 'd':
                len = repeatCount(format, i);
                // One or two letters give the number, three the short name, four or more the full
                // name. Months below follow the same rule.
                if (len <= 2) {
                    appendDigits(out, day, len);
                } else {
                    out += (len == 3 ? kDayAbbreviations : kDayNames)[static_cast<size_t>(dt.dayOfWeek())];
                }
                break;
            case 'M':
                len = repeatCount(format, i);
                if (len <= 2) {
                    appendDigits(out, month, len);
                } else {
                    out += (len == 3 ? kMonthAbbreviations : kMonthNames)[static_cast<size_t>(month - 1)];
                }
                break;
            case 'y':
                len = repeatCount(format, i);
                // "y" and "yy" show the last two digits of the year, so 2005 gives "5" and "05".
                // Longer runs show the whole year padded to the run length, so year 5 with "yyyy"
                // gives "0005".
                appendDigits(out, len <= 2 ? year % 100 : year, len);
                break;
            case 'z':
            case 'K':
                return false;  // the value carries no time zone
            case ':':
            case '/':
                out += c;
                break;
            case '\'':
            case '"': {
                // Copies up to the matching quote. The other kind of quote is plain text inside,
                // and a backslash lets the next character through, even the closing quote itself.
                // The length covers both quotes: 'T' uses three characters.
                size_t k = i + 1;
                for (;; ++k) {
                    if (k >= format.size()) return false;  // unclosed quote
                    if (format[k] == c) break;
                    if (format[k] == '\\') {
                        if (++k >= format.size()) return false;
                    }
                    out += format[k];
                }
                len = static_cast<int>(k - i + 1);
                break;
            }
            case '%':
                // '%' marks a single letter as a custom field, because a format of one letter
                // alone is taken as a standard one: "%d" gives the day number, "d" the short date.
                // Refusing a second '%' keeps the recursion to one level.
                if (i + 1 >= format.size() || format[i + 1] == '%') return false;
                if (!formatCustom(dt, format.substr(i + 1, 1), out)) return false;
                len = 2;
                break;
            case '\\':
                if (i + 1 >= format.size()) return false;
                out += format[i + 1];
                len = 2;
                break;
            default:
                out += c;
                break;
        }
        i += static_cast<size_t>(len);
    }
    return true;
}

// ---------------------------------------------------------------- parsing

struct Token {
    enum class Kind { Number, Word, Space, Separator };
    explicit Token(Kind k) : kind(k) {}
    Kind kind;
    int64_t value = 0;     // Number
    // Kept beside the value because leading zeros carry meaning: parsing tells a year from a day
    // or month by its digit count, and `value` alone cannot tell "0024" from "24".
    int digits = 0;        // Number
    std::string text;      // Word, lower case
    char separator = 0;    // Separator
};

// Splits the text into runs of digits, runs of letters, blanks and single separators. Any other
// character fails the whole parse. Letters may follow digits directly, so "07pm" becomes a number
// and a word.
bool tokenize(std::string_view s, std::vector<Token>& tokens) {
    size_t i = 0;
    while (i < s.size()) {
        // The ctype functions need a value in the unsigned char range; a plain char may be
        // negative.
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isdigit(c)) {
            Token t(Token::Kind::Number);
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
                // Nine digits at most, so the value also fits the int it is later cast to.
                if (++t.digits > 9) return false;
                t.value = t.value * 10 + (s[i] - '0');
                ++i;
            }
            tokens.push_back(std::move(t));
        } else if (std::isalpha(c)) {
            Token t(Token::Kind::Word);
            while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) {
                t.text += static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
                ++i;
            }
            tokens.push_back(std::move(t));
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
            // A whole run of blanks becomes one token, so later steps need to skip only one.
            tokens.emplace_back(Token::Kind::Space);
        } else if (c == '/' || c == '-' || c == '.' || c == ':' || c == ',') {
            Token t(Token::Kind::Separator);
            t.separator = static_cast<char>(c);
            tokens.push_back(std::move(t));
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

bool isSeparator(const Token& t, char c) { return t.kind == Token::Kind::Separator && t.separator == c; }

// The index of a full English name, or of its first three letters; -1 when none matches.
template <size_t N>
int lookUpName(std::string_view word, const std::array<std::string_view, N>& names) {
    // `word` must already be lower case, as tokenize makes it. Only the full name or exactly three
    // letters match: "sep" and "september" do, "sept" does not.
    for (size_t k = 0; k < N; ++k) {
        std::string lower(names[k]);
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (word == lower || word == std::string_view(lower).substr(0, 3)) return static_cast<int>(k);
    }
    return -1;
}

struct ParsedTime {
    int hour = 0, minute = 0, second = 0;
    int64_t fractionTicks = 0;
};

// Reads "H:mm[:ss[.fffffff]][ AM|PM]" from tokens[i]; `end` is one past its last token.
bool parseTime(const std::vector<Token>& tokens, size_t i, size_t& end, ParsedTime& time) {
    auto number = [&](size_t k, int maxDigits) {
        return k < tokens.size() && tokens[k].kind == Token::Kind::Number && tokens[k].digits <= maxDigits;
    };
    // The hour may have one or two digits but the minute needs two: "9:05" is read, "9:5" is not.
    // The size test comes before the separator test, so tokens[i + 1] exists when it is read.
    if (!number(i, 2) || i + 2 >= tokens.size() || !isSeparator(tokens[i + 1], ':') || !number(i + 2, 2) ||
        tokens[i + 2].digits != 2) {
        return false;
    }
    int64_t hour = tokens[i].value;
    time.minute = static_cast<int>(tokens[i + 2].value);
    size_t k = i + 3;
    // Seconds and fraction are optional. A ':' or '.' that does not fit here is left unread, and
    // parseDate then rejects the text because something follows the time.
    if (k + 1 < tokens.size() && isSeparator(tokens[k], ':') && number(k + 1, 2) && tokens[k + 1].digits == 2) {
        time.second = static_cast<int>(tokens[k + 1].value);
        k += 2;
        if (k + 1 < tokens.size() && isSeparator(tokens[k], '.') && number(k + 1, 7)) {
            int64_t fraction = tokens[k + 1].value;
            // Scales the decimals to ticks: ".5" becomes 5000000 and ".25" becomes 2500000.
            for (int d = tokens[k + 1].digits; d < 7; ++d) fraction *= 10;
            time.fractionTicks = fraction;
            k += 2;
        }
    }
    // An AM or PM designator, after blanks or directly.
    size_t m = k;
    if (m < tokens.size() && tokens[m].kind == Token::Kind::Space) ++m;
    if (m < tokens.size() && tokens[m].kind == Token::Kind::Word && (tokens[m].text == "am" || tokens[m].text == "pm")) {
        if (hour > 12) return false;
        // Maps 12 to 0 before "pm" adds 12: 12 AM is hour 0, 12 PM is hour 12 and 2 PM is hour 14.
        hour %= 12;
        if (tokens[m].text == "pm") hour += 12;
        k = m + 1;
    }
    if (hour > 23 || time.minute > 59 || time.second > 59) return false;
    time.hour = static_cast<int>(hour);
    // `k` passes the blank only when a designator follows it, so otherwise `end` still points at
    // the blank.
    end = k;
    return true;
}

// Up to two digits pick a century: 49 means 2049 and 50 means 1950. Longer numbers are taken as
// written. The -1 for a year above 9999 is turned down later by isValidDate.
int fullYear(const Token& t) {
    if (t.digits <= 2) return static_cast<int>(t.value <= 49 ? 2000 + t.value : 1900 + t.value);
    return t.value > 9999 ? -1 : static_cast<int>(t.value);
}

// Reads a date with an optional time after it; without a time the result is midnight. `result` is
// written only on success.
bool parseDate(std::string_view s, DateTime& result) {
    std::vector<Token> tokens;
    if (!tokenize(s, tokens)) return false;

    // Find the time: the first "number : number".
    size_t timeStart = tokens.size();
    for (size_t k = 0; k + 2 < tokens.size(); ++k) {
        if (tokens[k].kind == Token::Kind::Number && isSeparator(tokens[k + 1], ':') &&
            tokens[k + 2].kind == Token::Kind::Number) {
            timeStart = k;
            break;
        }
    }
    ParsedTime time;
    size_t dateEnd = tokens.size();
    if (timeStart < tokens.size()) {
        size_t timeEnd = 0;
        if (!parseTime(tokens, timeStart, timeEnd, time)) return false;
        for (size_t k = timeEnd; k < tokens.size(); ++k) {
            if (tokens[k].kind != Token::Kind::Space) return false;  // nothing may follow the time
        }
        dateEnd = timeStart;
        // The date and the time are apart by blanks, or by "T" right after a number.
        if (dateEnd > 0 && tokens[dateEnd - 1].kind == Token::Kind::Word && tokens[dateEnd - 1].text == "t") {
            // In "2024-03-05T14:07:09" the "t" is dropped from the date part here, since the name
            // lookup below would reject it.
            if (dateEnd < 2 || tokens[dateEnd - 2].kind != Token::Kind::Number) return false;
            --dateEnd;
        } else if (dateEnd > 0 && tokens[dateEnd - 1].kind != Token::Kind::Space) {
            return false;
        }
    }

    // Points into `tokens`, which must not change from here on.
    std::vector<const Token*> numbers;
    int monthByName = -1;
    int dayOfWeek = -1;
    for (size_t k = 0; k < dateEnd; ++k) {
        const Token& t = tokens[k];
        switch (t.kind) {
            case Token::Kind::Number:
                numbers.push_back(&t);
                break;
            case Token::Kind::Word: {
                // Each kind of name is accepted once; a second month or weekday name, or any
                // unknown word, fails the parse.
                if (const int m = lookUpName(t.text, kMonthNames); m >= 0 && monthByName < 0) {
                    monthByName = m + 1;
                } else if (const int d = lookUpName(t.text, kDayNames); d >= 0 && dayOfWeek < 0) {
                    dayOfWeek = d;
                } else {
                    return false;
                }
                break;
            }
            case Token::Kind::Space:
                break;
            case Token::Kind::Separator:
                // The other separators only divide the parts and are not compared with each other,
                // so "3/5/2024" and "3-5-2024" read the same.
                if (t.separator == ':') return false;
                break;
        }
    }

    // The day starts at 1, so a text with only a month and a year means the first of that month.
    // Year and month have no such default, and -1 is never valid.
    int year = -1, month = -1, day = 1;
    if (monthByName > 0) {
        month = monthByName;
        if (numbers.size() == 2) {
            // With a named month, a first number of three or more digits is the year, as in "2024
            // March 5". Otherwise the day comes first, as in "5 March 24", which means 2024.
            const bool yearFirst = numbers[0]->digits >= 3;
            year = fullYear(*numbers[yearFirst ? 0 : 1]);
            day = static_cast<int>(numbers[yearFirst ? 1 : 0]->value);
            if (numbers[yearFirst ? 1 : 0]->digits > 2) return false;
        } else if (numbers.size() == 1 && numbers[0]->digits >= 3) {
            year = fullYear(*numbers[0]);
        } else {
            return false;
        }
    } else if (numbers.size() == 3) {
        // The digit count of the first number settles the order: "2024-03-05" and "03/05/2024" are
        // both 5 March 2024. The month comes before the day in either case.
        if (numbers[0]->digits >= 3) {  // year, month, day
            year = fullYear(*numbers[0]);
            month = static_cast<int>(numbers[1]->value);
            day = static_cast<int>(numbers[2]->value);
            if (numbers[1]->digits > 2 || numbers[2]->digits > 2) return false;
        } else {  // month, day, year
            month = static_cast<int>(numbers[0]->value);
            day = static_cast<int>(numbers[1]->value);
            year = fullYear(*numbers[2]);
            if (numbers[1]->digits > 2) return false;
        }
    } else if (numbers.size() == 2) {
        // Exactly one of the two numbers must look like a year. "3/2024" is read, while "3/24" is
        // refused because it could also be a month and a day.
        if (numbers[0]->digits >= 3 && numbers[1]->digits <= 2) {  // year, month
            year = fullYear(*numbers[0]);
            month = static_cast<int>(numbers[1]->value);
        } else if (numbers[0]->digits <= 2 && numbers[1]->digits >= 3) {  // month, year
            month = static_cast<int>(numbers[0]->value);
            year = fullYear(*numbers[1]);
        } else {
            return false;
        }
    } else {
        return false;  // no date (a time alone would need today's date)
    }

    // Catches what the digit counts let through, such as month 13, 31 April or the -1 from
    // fullYear, before the day count is computed.
    if (!DateTime::isValidDate(year, month, day)) return false;
    const int64_t ticks = DateTime::daysFromCivil(year, month, day) * DateTime::kTicksPerDay +
                          time.hour * DateTime::kTicksPerHour + time.minute * DateTime::kTicksPerMinute +
                          time.second * DateTime::kTicksPerSecond + time.fractionTicks;
    const DateTime parsed(ticks);
    // A weekday in the text must agree with the date: 5 March 2024 is a Tuesday, so "Mon, 5 March
    // 2024" fails.
    if (dayOfWeek >= 0 && parsed.dayOfWeek() != dayOfWeek) return false;
    result = parsed;
    return true;
}

}  // namespace

bool DateTimeHelper::tryParse(std::string_view s, DateTime& result) {
    // Clears the caller's value first, so a failed parse leaves the zero date rather than an old
    // one.
    result = DateTime();
    DateTime parsed;
    if (!parseDate(s, parsed)) return false;
    result = parsed;
    return true;
}

DateTime DateTimeHelper::parse(std::string_view s) {
    DateTime result;
    // On failure the caller gets the zero date, which a text for 1 January of year 1 also gives;
    // tryParse tells the two apart.
    if (!tryParse(s, result)) Logx::error("The text is not a valid date: {0}", s);
    return result;
}

DateTime DateTimeHelper::toDateTime(std::string_view value) {
    // Empty text counts as "no moment" and gives the zero date without the error that parse would
    // log.
    if (value.empty()) return DateTime();
    return parse(value);
}

std::string DateTimeHelper::toString(const DateTime& dt) {
    std::string out;
    // 19 is the length of the text for a four-digit year. The fixed pattern below has no field
    // that can fail, so the result is not checked.
    out.reserve(19);
    formatCustom(dt, "MM/dd/yyyy HH:mm:ss", out);
    return out;
}

std::string DateTimeHelper::toString(const DateTime& dt, std::string_view format) {
    std::string out;
    bool ok = true;
    // An empty format means the general form, a single character names a standard pattern, and
    // anything longer is a custom pattern.
    if (format.empty()) {
        ok = formatCustom(dt, "MM/dd/yyyy HH:mm:ss", out);
    } else if (format.size() == 1) {
        const std::string_view pattern = standardPattern(format[0]);
        ok = !pattern.empty() && formatCustom(dt, pattern, out);
    } else {
        ok = formatCustom(dt, format, out);
    }
    // Whatever was written before the failure is dropped, so the caller gets an empty string and
    // never half a date.
    if (!ok) {
        Logx::error("Invalid date format: {0}", format);
        return {};
    }
    return out;
}

}  // namespace KorvaneHelper
