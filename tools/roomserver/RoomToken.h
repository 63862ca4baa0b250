#pragma once
// Sign-in tokens of the room server: "USER.EXPIRY.SIGNATURE", where EXPIRY is the Unix time in
// seconds after which the token is refused and SIGNATURE the lowercase hex HMAC-SHA256 of
// "USER.EXPIRY" under the server's secret.

#include <cstdint>
#include <string>

namespace roomserver {

std::string makeToken(const std::string& user, int64_t expiresAt, const std::string& secret);

struct TokenCheck {
    bool ok = false;
    std::string user;
    std::string reason;  // "bad token" or "expired token" when refused
};

TokenCheck checkToken(const std::string& token, const std::string& secret, int64_t now);

}  // namespace roomserver
