#pragma once
// Mails through the device's mail app: a "mailto:" link opened with SystemHelper::openUrl.
//
//   Mail::send("help@example.com", "Kart(1.2.3) exception", report, {});
//   // mailto:help@example.com?subject=Kart%281%2E2%2E3%29%20exception&body=...
//
// Every part of the link is escaped, the address, the body and the extra data included, so
// that no text can add headers or end the link early ("&cc=", "#", "%").

#include <string>
#include <string_view>

namespace KorvaneHelper {

class Mail {
public:
    Mail() = delete;

    // Opens "mailto:<address>?subject=<subject>&body=<body>", each part escaped; when
    // `bodyData` is not empty, the body is followed by an empty line and then `bodyData`.
    static void send(const std::string& mailto, const std::string& subject, const std::string& body,
                     const std::string& bodyData);

    // Percent-encodes the UTF-8 bytes of `url`: ASCII letters and digits stay as they are,
    // every other byte becomes "%" and two upper-case hex digits (a space "%20", never "+";
    // a "+" of the text "%2B").
    static std::string escapeUrl(std::string_view url);
};

}  // namespace KorvaneHelper
