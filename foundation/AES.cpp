#include "foundation/AES.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <array>
#include <climits>
#include <cstdint>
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

std::string toBase64(const unsigned char* data, size_t size) {
    std::string out((size + 2) / 3 * 4 + 1, '\0');  // + the terminating NUL that EVP writes
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(written < 0 ? 0 : static_cast<size_t>(written));
    return out;
}

const EVP_CIPHER* cipherForKey(size_t keySize) {
    switch (keySize) {
        case 16: return EVP_aes_128_cbc();
        case 24: return EVP_aes_192_cbc();
        case 32: return EVP_aes_256_cbc();
        default: return nullptr;
    }
}

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Runs AES-CBC with PKCS7 padding over `input` in the given direction; nullopt on any failure.
template <class Out>
std::optional<Out> runCipher(const unsigned char* input, size_t size, const Crypto& crypto, bool encrypt) {
    const std::optional<Bytes> iv = fromBase64(crypto.iv);
    const std::optional<Bytes> key = fromBase64(crypto.key);
    if (!iv || !key || iv->size() != kBlockSize) return std::nullopt;
    const EVP_CIPHER* cipher = cipherForKey(key->size());
    if (cipher == nullptr) return std::nullopt;
    // Room for one more block: padding on the way in, and what EVP may hold back on the way out.
    if (size > static_cast<size_t>(INT_MAX) - 2 * kBlockSize) return std::nullopt;

    const CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key->data(), iv->data(), encrypt ? 1 : 0) != 1) {
        return std::nullopt;
    }
    // PKCS7 padding is on by default; it is set here so that the format does not hang on it.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 1);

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
    const std::optional<Bytes> cipher = runCipher<Bytes>(bytes, strCryptoText.size(), crypto, true);
    if (!cipher) {
        ERR_clear_error();
        return {};
    }
    return toBase64(cipher->data(), cipher->size());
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
