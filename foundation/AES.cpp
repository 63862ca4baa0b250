#include "foundation/AES.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace KorvaneHelper {
namespace {

constexpr size_t kBlockSize = 16;

using Bytes = std::vector<unsigned char>;

// The class of each byte in standard Base64 text.
enum class B64 : unsigned char { Invalid, Alphabet, Space, Pad };

constexpr std::array<B64, 256> makeBase64Classes() {
    std::array<B64, 256> classes{};
    for (int c = 'A'; c <= 'Z'; ++c) classes[static_cast<size_t>(c)] = B64::Alphabet;
    for (int c = 'a'; c <= 'z'; ++c) classes[static_cast<size_t>(c)] = B64::Alphabet;
    for (int c = '0'; c <= '9'; ++c) classes[static_cast<size_t>(c)] = B64::Alphabet;
    classes['+'] = B64::Alphabet;
    classes['/'] = B64::Alphabet;
    classes['='] = B64::Pad;
    for (const char c : {' ', '\t', '\r', '\n'}) classes[static_cast<unsigned char>(c)] = B64::Space;
    return classes;
}

constexpr std::array<B64, 256> kBase64Classes = makeBase64Classes();

B64 classOf(char c) { return kBase64Classes[static_cast<unsigned char>(c)]; }

// Standard Base64 with "=" padding. White space between the characters is skipped (texts
// written with line breaks read as well); anything else outside the alphabet fails.
std::optional<Bytes> fromBase64(std::string_view text) {
    bool hasSpace = false;
    for (const char c : text) {
        const B64 kind = classOf(c);
        if (kind == B64::Invalid) return std::nullopt;
        if (kind == B64::Space) hasSpace = true;
    }
    std::string compact;
    if (hasSpace) {
        compact.reserve(text.size());
        for (const char c : text) {
            if (classOf(c) != B64::Space) compact.push_back(c);
        }
        text = compact;
    }
    if (text.empty() || text.size() % 4 != 0 || text.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
    size_t padding = 0;
    if (text[text.size() - 1] == '=') ++padding;
    if (text[text.size() - 2] == '=') ++padding;
    // "=" only at the end.
    if (text.find('=') < text.size() - padding) return std::nullopt;

    Bytes out(text.size() / 4 * 3);
    const int decoded = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    if (decoded < 0 || static_cast<size_t>(decoded) != out.size()) return std::nullopt;
    // EVP_DecodeBlock counts the bytes that the padding stands for; they are not data.
    out.resize(out.size() - padding);
    return out;
}

// Every pair of Base64 characters, by the 12 bits they stand for.
constexpr std::array<std::array<char, 2>, 4096> makeBase64Pairs() {
    constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::array<std::array<char, 2>, 4096> pairs{};
    for (size_t bits = 0; bits < pairs.size(); ++bits) pairs[bits] = {kAlphabet[bits >> 6], kAlphabet[bits & 63]};
    return pairs;
}

constexpr std::array<std::array<char, 2>, 4096> kBase64Pairs = makeBase64Pairs();

// Standard Base64 with "=" padding of `size` bytes into `out`, which has room for
// (size + 2) / 3 * 4 characters; returns the number written.
size_t encodeBase64(const unsigned char* data, size_t size, char* out) {
    char* next = out;
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t bits = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        std::memcpy(next, kBase64Pairs[bits >> 12].data(), 2);
        std::memcpy(next + 2, kBase64Pairs[bits & 0xFFF].data(), 2);
        next += 4;
    }
    if (i < size) {
        const bool two = i + 1 < size;
        const uint32_t bits = (uint32_t{data[i]} << 16) | (two ? uint32_t{data[i + 1]} << 8 : 0u);
        std::memcpy(next, kBase64Pairs[bits >> 12].data(), 2);
        next[2] = two ? kBase64Pairs[bits & 0xFFF][0] : '=';
        next[3] = '=';
        next += 4;
    }
    return static_cast<size_t>(next - out);
}

// The cipher of a key size, fetched from the provider once: handing EVP its built-in cipher
// objects makes it look the implementation up again at every call.
const EVP_CIPHER* fetchOrBuiltIn(const char* name, const EVP_CIPHER* builtIn) {
    const EVP_CIPHER* fetched = EVP_CIPHER_fetch(nullptr, name, nullptr);
    if (fetched != nullptr) return fetched;
    ERR_clear_error();
    return builtIn;
}

const EVP_CIPHER* cipherForKey(size_t keySize) {
    switch (keySize) {
        case 16: {
            static const EVP_CIPHER* const cipher = fetchOrBuiltIn("AES-128-CBC", EVP_aes_128_cbc());
            return cipher;
        }
        case 24: {
            static const EVP_CIPHER* const cipher = fetchOrBuiltIn("AES-192-CBC", EVP_aes_192_cbc());
            return cipher;
        }
        case 32: {
            static const EVP_CIPHER* const cipher = fetchOrBuiltIn("AES-256-CBC", EVP_aes_256_cbc());
            return cipher;
        }
        default: return nullptr;
    }
}

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// A cipher context set up with the key pair for AES-CBC with PKCS7 padding in the given
// direction, for an input of `size` bytes; none on any failure.
CipherContext startCipher(size_t size, const Crypto& crypto, bool encrypt) {
    const std::optional<Bytes> iv = fromBase64(crypto.iv);
    const std::optional<Bytes> key = fromBase64(crypto.key);
    if (!iv || !key || iv->size() != kBlockSize) return nullptr;
    const EVP_CIPHER* cipher = cipherForKey(key->size());
    if (cipher == nullptr) return nullptr;
    // Room for one more block: padding on the way in, and what EVP may hold back on the way out.
    if (size > static_cast<size_t>(INT_MAX) - 2 * kBlockSize) return nullptr;

    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return nullptr;
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key->data(), iv->data(), encrypt ? 1 : 0) != 1) {
        return nullptr;
    }
    // PKCS7 padding is on by default; it is set here so that the format does not hang on it.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 1);
    return ctx;
}

// The Base64 text of the AES-CBC ciphertext of `input`; none on any failure. The ciphertext is
// made a piece at a time into a small buffer and each piece written out as Base64 at once, so
// the whole ciphertext is never held.
std::optional<std::string> encipherToBase64(const unsigned char* input, size_t size, const Crypto& crypto) {
    const CipherContext ctx = startCipher(size, crypto, true);
    if (!ctx) return std::nullopt;
    const size_t cipherSize = (size / kBlockSize + 1) * kBlockSize;  // PKCS7 always adds 1 to 16 bytes
    std::string out((cipherSize + 2) / 3 * 4, '\0');

    // Whole blocks that are also whole groups of 3 bytes, so that only the last piece's
    // Base64 can end with padding.
    constexpr size_t kPiece = 3 * kBlockSize * 128;
    unsigned char piece[kPiece + kBlockSize];
    size_t read = 0;
    size_t written = 0;
    for (;;) {
        const size_t take = std::min(kPiece, size - read);
        int made = 0;
        if (take > 0 && EVP_CipherUpdate(ctx.get(), piece, &made, input + read, static_cast<int>(take)) != 1) {
            return std::nullopt;
        }
        read += take;
        const bool last = read == size;
        if (!last && static_cast<size_t>(made) != take) return std::nullopt;  // EVP held bytes back
        size_t pieceSize = static_cast<size_t>(made);
        if (last) {
            int tail = 0;
            if (EVP_CipherFinal_ex(ctx.get(), piece + pieceSize, &tail) != 1) return std::nullopt;
            pieceSize += static_cast<size_t>(tail);
        }
        if (written + (pieceSize + 2) / 3 * 4 > out.size()) return std::nullopt;
        written += encodeBase64(piece, pieceSize, out.data() + written);
        if (last) break;
    }
    if (written != out.size()) return std::nullopt;
    return out;
}

// Runs AES-CBC with PKCS7 padding over `input` in the given direction; nullopt on any failure.
template <class Out>
std::optional<Out> runCipher(const unsigned char* input, size_t size, const Crypto& crypto, bool encrypt) {
    const CipherContext ctx = startCipher(size, crypto, encrypt);
    if (!ctx) return std::nullopt;

    Out out(size + kBlockSize, 0);
    auto* data = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), data, &written, input, static_cast<int>(size)) != 1) return std::nullopt;
    int last = 0;
    if (EVP_CipherFinal_ex(ctx.get(), data + written, &last) != 1) return std::nullopt;
    out.resize(static_cast<size_t>(written) + static_cast<size_t>(last));
    return out;
}

}  // namespace

std::string AES::Encode(std::string_view strCryptoText, const Crypto& crypto, bool /*isUseBom*/) {
    if (strCryptoText.empty()) return {};
    // The text is UTF-8 already; its bytes are enciphered as they are, with no byte-order mark.
    const auto* bytes = reinterpret_cast<const unsigned char*>(strCryptoText.data());
    std::optional<std::string> text = encipherToBase64(bytes, strCryptoText.size(), crypto);
    if (!text) {
        ERR_clear_error();
        return {};
    }
    return std::move(*text);
}

std::string AES::Decode(std::string_view strCryptoText, const Crypto& crypto, bool /*isUseBom*/) {
    if (strCryptoText.empty()) return {};
    const std::optional<Bytes> input = fromBase64(strCryptoText);
    if (!input || input->empty() || input->size() % kBlockSize != 0) return {};
    // The plain bytes are the UTF-8 text, a leading byte-order mark included.
    std::optional<std::string> plain = runCipher<std::string>(input->data(), input->size(), crypto, false);
    if (!plain) {
        ERR_clear_error();  // a failed padding check leaves its error on OpenSSL's queue
        return {};
    }
    return std::move(*plain);
}

}  // namespace KorvaneHelper
