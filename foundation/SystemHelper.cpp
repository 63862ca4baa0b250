/*
 * Splits texts into owned pieces, makes random ids, and passes links and mails on to device
 * handlers. The splitters taking one delimiter search directly, while both list overloads end in
 * one shared scanner. The device operations read their handlers from a single process-wide object
 * at the moment of each call, so a handler installed later serves the next call. Without a
 * handler, links and mails end in a warning and reachability answers true.
 */
#include "foundation/SystemHelper.h"

#include "foundation/UUID.h"

#include "foundation/StringFormat.h"

#include <cctype>
#include <cstring>
#include <random>

namespace KorvaneHelper {

namespace {

// The operating system's random source, for ids that must differ across runs and devices.
std::random_device& osRandom() {
    static std::random_device device;
    return device;
}

// Expects a non-empty list, which both callers check. With "\r\n", "\r", "\n" and the text
// "a\r\nb", the match at 1 has size 2, so the cursor moves to 3 and the pieces are "a" and "b".
// With "\r" listed first, "\n" would match separately and add an empty piece between them.
std::vector<std::string> splitAtAny(std::string_view src, std::span<const std::string_view> delims) {
    // Only bytes that begin some delimiter are tested further, so the text is read once.
    bool starts[256] = {};
    for (std::string_view d : delims) {
        if (!d.empty()) starts[static_cast<unsigned char>(d[0])] = true;
    }
    std::vector<std::string> pieces;
    const char* const data = src.data();
    const size_t n = src.size();
    size_t cursor = 0;
    size_t i = 0;
    while (i < n) {
        if (!starts[static_cast<unsigned char>(data[i])]) {
            ++i;
            continue;
        }
        size_t matched = 0;
        for (std::string_view d : delims) {
            // The size test keeps memcmp inside the text near its end; n - i cannot wrap because i
            // < n here.
            if (!d.empty() && d.size() <= n - i && std::memcmp(data + i, d.data(), d.size()) == 0) {
                matched = d.size();
                break;
            }
        }
        // Zero can stand for "no match" because empty delimiters are skipped above.
        if (matched == 0) {
            ++i;
            continue;
        }
        pieces.emplace_back(data + cursor, i - cursor);
        i += matched;
        cursor = i;
    }
    // Runs even when the text ends in a delimiter, which yields the final empty piece.
    pieces.emplace_back(data + cursor, n - cursor);
    return pieces;
}

void warnNoHandler(const char* what) {
    Logx::warn("SystemHelper: no handler is set to {0}", what);
}

}  // namespace

SystemHelper::Platform& SystemHelper::platform() {
    static Platform p;
    return p;
}

std::vector<std::string> SystemHelper::fsplit(std::string_view src, char delim) {
    Logx::assert_(!src.empty(), "src is null");
    std::vector<std::string> pieces;
    size_t cursor = 0;
    for (size_t at = src.find(delim); at != std::string_view::npos; at = src.find(delim, cursor)) {
        pieces.emplace_back(src.substr(cursor, at - cursor));
        cursor = at + 1;
    }
    // After a trailing delimiter the cursor equals src.size(), where substr still gives an empty
    // text instead of throwing.
    pieces.emplace_back(src.substr(cursor));
    return pieces;
}

std::vector<std::string> SystemHelper::fsplit(std::string_view src, std::string_view delim) {
    Logx::assert_(!src.empty(), "src is null");
    // Must return before the loop: an empty text is found at the cursor itself, so the search
    // would never advance.
    if (delim.empty()) {
        Logx::assert_(false, "delim is null");
        return {std::string(src)};
    }
    std::vector<std::string> pieces;
    size_t cursor = 0;
    for (size_t at = src.find(delim); at != std::string_view::npos; at = src.find(delim, cursor)) {
        pieces.emplace_back(src.substr(cursor, at - cursor));
        cursor = at + delim.size();
    }
    pieces.emplace_back(src.substr(cursor));
    return pieces;
}

std::vector<std::string> SystemHelper::fsplit(std::string_view src, std::span<const std::string_view> delims) {
    Logx::assert_(!src.empty(), "src is null");
    if (delims.empty()) {
        Logx::assert_(false, "delims is null");
        return {std::string(src)};
    }
    return splitAtAny(src, delims);
}

std::vector<std::string> SystemHelper::fsplit(std::string_view src, std::span<const std::string> delims) {
    Logx::assert_(!src.empty(), "src is null");
    if (delims.empty()) {
        Logx::assert_(false, "delims is null");
        return {std::string(src)};
    }
    // The views borrow the caller's strings, which outlive this call; the returned pieces are
    // copies.
    std::vector<std::string_view> views(delims.begin(), delims.end());
    return splitAtAny(src, views);
}

std::string SystemHelper::listToString(const std::vector<int32_t>& list) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ", ";
        out += std::to_string(list[i]);
    }
    return out;
}

std::string SystemHelper::getNewUuid() {
    uint8_t bytes[16];
    for (int i = 0; i < 16; i += 4) {
        const uint32_t r = osRandom()();
        std::memcpy(bytes + i, &r, 4);
    }
    // Keeps the low four bits and forces the high digit: 0xFF becomes 0x4F here, and 0xBF in byte
    // 8.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // the standard variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 plus 32 digits make the 36 characters reserved.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0x0F];
    }
    return out;
}

std::string SystemHelper::getNewUuid2(int32_t length, bool isUpper) {
    std::string chars = UUID::generateString();
    // Clamping comes before the cast, so a negative length becomes 4 and not a huge size; 20
    // becomes 12.
    chars.resize(static_cast<size_t>(std::clamp(length, 4, 12)));
    if (isUpper) {
        for (char& c : chars) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return chars;
}

bool SystemHelper::isInternetReachable() {
    const auto& reachable = platform().isInternetReachable;
    return reachable ? reachable() : true;
}

void SystemHelper::openUrl(const std::string& url) {
    const auto& open = platform().openUrl;
    if (!open) {
        warnNoHandler("open links");
        return;
    }
    open(url);
}

void SystemHelper::openMarket(const std::string& packageName) { openUrl(marketUrl(packageName)); }

std::string SystemHelper::marketUrl(std::string_view packageName) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "market://details?id=";
    for (const char ch : packageName) {
        // Unsigned, so bytes above 127 index kHex correctly. A space (0x20) becomes "%20", and a
        // multi-byte UTF-8 character is escaped byte by byte.
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                           c == '_' || c == '~';
        if (plain) {
            url += ch;
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

void SystemHelper::sendExceptionMail(const std::string& body, const std::string& mailAddress, const std::string& data) {
    const Platform& p = platform();
    if (!p.sendMail) {
        warnNoHandler("send mails");
        return;
    }
    // The handler takes the address first, whereas this method takes the body first; all are
    // strings, so a mix-up would still compile.
    p.sendMail(mailAddress, StringFormat::format("{0}({1}) exception", p.productName, p.version), body, data);
}

void SystemHelper::sendHelpMail(const std::string& mailAddress) {
    const Platform& p = platform();
    if (!p.sendMail) {
        warnNoHandler("send mails");
        return;
    }
    // The product line goes in the body, followed by a blank line; subject and data stay empty.
    p.sendMail(mailAddress, std::string(), StringFormat::format("{0}({1})\n\n", p.productName, p.version), std::string());
}

}  // namespace KorvaneHelper
