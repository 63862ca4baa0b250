#include "foundation/Mail.h"

#include "foundation/SystemHelper.h"

namespace KorvaneHelper {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool isAsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void appendEscaped(std::string& out, unsigned char c) {
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
}

// The address part: the characters an address is made of ("@" and the unreserved ones) stay
// readable; anything that would end the address or start a header field ("?", "&", "#", "%",
// ",", spaces, line breaks) is escaped.
std::string escapeAddress(std::string_view address) {
    std::string out;
    out.reserve(address.size());
    for (const char ch : address) {
        const auto c = static_cast<unsigned char>(ch);
        if (isAsciiAlnum(c) || c == '@' || c == '.' || c == '-' || c == '_' || c == '~') {
            out += ch;
        } else {
            appendEscaped(out, c);
        }
    }
    return out;
}

}  // namespace

std::string Mail::escapeUrl(std::string_view url) {
    std::string out;
    out.reserve(url.size() * 3);
    for (const char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (isAsciiAlnum(c)) {
            out += ch;
        } else {
            appendEscaped(out, c);
        }
    }
    return out;
}

void Mail::send(const std::string& mailto, const std::string& subject, const std::string& body,
                const std::string& bodyData) {
    std::string link = "mailto:";
    link += escapeAddress(mailto);
    link += "?subject=";
    link += escapeUrl(subject);
    link += "&body=";
    link += escapeUrl(body);
    if (!bodyData.empty()) {
        link += escapeUrl("\n\n");
        link += escapeUrl(bodyData);
    }
    SystemHelper::openUrl(link);
}

}  // namespace KorvaneHelper
