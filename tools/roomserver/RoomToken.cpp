/*
 * Builds and verifies sign-in tokens with one keyed hash. Both directions sign the same
 * "USER.EXPIRY" text through the same helper, so a token verifies only under the secret that made
 * it. The check trusts no field until the signature matches, and reports expiry only for a
 * correctly signed token.
 */
#include "tools/roomserver/RoomToken.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace roomserver {
namespace {

std::string signature(const std::string& text, const std::string& secret) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), mac, &length);
    static const char* kHex = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[mac[i] >> 4];
        hex += kHex[mac[i] & 15];
    }
    return hex;
}

}  // namespace

std::string makeToken(const std::string& user, int64_t expiresAt, const std::string& secret) {
    const std::string body = user + "." + std::to_string(expiresAt);
    return body + "." + signature(body, secret);
}

TokenCheck checkToken(const std::string& token, const std::string& secret, int64_t now) {
    TokenCheck result;
    result.reason = "bad token";
    const size_t last = token.rfind('.');
    if (last == std::string::npos || last == 0) return result;
    // Starting at last - 1 steps over the dot just found. Splitting from the right leaves dots
    // inside the user intact: "a.b.100.SIG" gives user "a.b" and expiry "100".
    const size_t middle = token.rfind('.', last - 1);
    if (middle == std::string::npos || middle == 0) return result;
    const std::string body = token.substr(0, last);
    const std::string expected = signature(body, secret);
    const std::string given = token.substr(last + 1);
    // The sizes must match first, since the compare reads given.size() bytes from both buffers;
    // its time does not depend on where they differ.
    if (given.size() != expected.size() || CRYPTO_memcmp(given.data(), expected.data(), given.size()) != 0) return result;
    const std::string expiry = token.substr(middle + 1, last - middle - 1);
    // At most 18 digits always fit in 64 bits, so stoll below cannot throw.
    if (expiry.empty() || expiry.size() > 18 || expiry.find_first_not_of("0123456789") != std::string::npos) return result;
    if (std::stoll(expiry) < now) {
        result.reason = "expired token";
        return result;
    }
    result.ok = true;
    result.reason.clear();
    result.user = token.substr(0, middle);
    return result;
}

}  // namespace roomserver
