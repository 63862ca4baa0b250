#pragma once
// The string cipher: a text becomes the Base64 form of its AES-CBC ciphertext (PKCS7 padding)
// and back, with the key pair of a Crypto record (Base64 IV of 16 bytes, Base64 key of 16, 24
// or 32 bytes, which chooses AES-128, -192 or -256).
//
//   const std::string cipher = AES::Encode(json, crypto, true);
//   const std::string plain = AES::Decode(cipher, crypto, true);   // "" when it cannot be read
//
// Both give the empty text for an empty input and on any failure (a key pair that is empty or
// not Base64, a key or IV of the wrong length, an input that is not Base64, a padding that does
// not check out because the pair does not match). Nothing is logged and nothing is thrown.
//
// No byte-order mark is ever put in front of the plain bytes; one that the plain text had is
// kept by Decode as the character U+FEFF. `isUseBom` is kept for the callers, which all pass
// true; it changes nothing.

#include "foundation/Crypto.h"

#include <string>
#include <string_view>

namespace KorvaneHelper {

class AES {
public:
    AES() = delete;

    static std::string Encode(std::string_view strCryptoText, const Crypto& crypto, bool isUseBom);
    static std::string Decode(std::string_view strCryptoText, const Crypto& crypto, bool isUseBom);
};

}  // namespace KorvaneHelper
