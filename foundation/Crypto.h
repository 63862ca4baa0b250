#pragma once
// A key pair of the string cipher: the Base64 texts of an IV and of a key. An empty pair
// (either text empty) means plain text, not enciphered.

#include <string>

namespace KorvaneHelper {

struct Crypto {
    std::string iv;
    std::string key;

    Crypto() = default;
    Crypto(std::string ivText, std::string keyText) : iv(std::move(ivText)), key(std::move(keyText)) {}

    bool isEmpty() const { return iv.empty() || key.empty(); }
    void set(const Crypto& crypto) {
        iv = crypto.iv;
        key = crypto.key;
    }
    static Crypto empty() { return {}; }
};

}  // namespace KorvaneHelper
