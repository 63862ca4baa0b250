/*
 * Checks AES in CBC mode, with Base64 text for the key, the IV and the ciphertext, against results
 * of the openssl command line. One table of fixed vectors serves both directions: encoding must
 * give its ciphertext and decoding its plain text. Round trips then cover the lengths around the
 * block size, which the table only samples. The last tests fix the contract for empty and bad
 * input, where the result is an empty string and nothing is logged.
 */
#include "foundation/AES.h"
#include "foundation/Crypto.h"

#include "tests/foundation/FoundationTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace foundation_tests {
namespace {

using KorvaneHelper::AES;
using KorvaneHelper::Crypto;

// The pairs of the fixed vectors below. IV a0a1...af, keys 000102... of 16, 24 and 32 bytes.
const std::string kIv = "oKGio6SlpqeoqaqrrK2urw==";
// Objects at namespace scope in one file are built from top to bottom, so kIv has to stay above
// the pairs that copy it.
const Crypto kPair128{kIv, "AAECAwQFBgcICQoLDA0ODw=="};
const Crypto kPair192{kIv, "AAECAwQFBgcICQoLDA0ODxAREhMUFRYX"};
const Crypto kPair256{kIv, "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="};
// The 128-bit key reversed (0f0e...00).
const Crypto kOtherPair{kIv, "Dw4NDAsKCQgHBgUEAwIBAA=="};

class AESTest : public FoundationTest {};

// One case for both directions: the plain text and the Base64 ciphertext it has under this pair.
// The name only shows up in failure messages.
struct Vector {
    const char* name;
    Crypto crypto;
    std::string plain;
    std::string cipher;
};

// Made with: printf '%s' TEXT | openssl enc -aes-<bits>-cbc -K <key hex> -iv <iv hex> -base64 -A
// The asset tools make the enciphered tables this way, so the game must read these.
const std::vector<Vector>& fixedVectors() {
    // Built at the first call, when the pairs above exist, and then shared by the two tests that
    // walk it.
    static const std::vector<Vector> vectors = {
        {"one byte: one block", kPair128, "a", "QzRhr3+ANKQiYvsO53PEaw=="},
        {"one full block: a whole block of padding", kPair128, "0123456789abcdef",
         "w49ms/LDSuLZ/mhaJULdi9AvBRZyxYk7ipEWB4F1YAY="},
        {"128-bit key", kPair128, R"({"m_id":7,"m_name":"Kart"})", "j3j3A15j0WdIdTGRTFW4ubfGL1VrGzEiTjynvsguiZU="},
        {"192-bit key", kPair192, R"({"m_id":7,"m_name":"Kart"})", "DKtJoHShlRxs6Vx1z20rbt7BObLLemubsWyUdhD+cn8="},
        {"256-bit key", kPair256, R"({"m_id":7,"m_name":"Kart"})", "kPlLEUmp8PTQN+MYT7liE+Ndhr7ZNekoyrwBxD2hCCU="},
        {"text outside ASCII as UTF-8", kPair128, "Gr\xC3\xBC\xC3\x9F" "e, \xE8\xBB\x8A", "uxBwMFFQxWYoJdHMBIZOyQ=="},
    };
    return vectors;
}

// Exact equality is possible because CBC with a given key and IV, and PKCS7 padding, has just one
// ciphertext for a text.
TEST_F(AESTest, EncodeGivesTheCiphertextOfTheCommandLineTool) {
    for (const Vector& v : fixedVectors()) {
        EXPECT_EQ(AES::Encode(v.plain, v.crypto, true), v.cipher) << v.name;
    }
}

TEST_F(AESTest, DecodeReadsTheCiphertextOfTheCommandLineTool) {
    for (const Vector& v : fixedVectors()) {
        EXPECT_EQ(AES::Decode(v.cipher, v.crypto, true), v.plain) << v.name;
    }
}

// The text has 66 bytes, padded to 80, which makes 108 Base64 characters: enough for a break after
// 64 and a second line of 44.
TEST_F(AESTest, DecodeReadsBase64WrittenWithLineBreaks) {
    // openssl enc ... -base64, without -A: a line break after 64 characters and at the end.
    const std::string cipher =
        "Zsee65Rlhj7eQ8IWl4E13kXeWmpMADw6Ks8NxHsHsNpIIv7ZnKdy68E7X0phqqF5\n"
        "tW91RPCwrX+VFAd6NiPfJbougM6I/s7/36Yi9oNor9E=\n";
    EXPECT_EQ(AES::Decode(cipher, kPair128, true), "The quick brown fox jumps over the lazy dog, twice over, for sure.");
}

TEST_F(AESTest, NoByteOrderMarkIsAddedAndOneInThePlainTextIsKept) {
    // The literal is split because a hex escape takes in every hex digit that follows: joined, the
    // B of BOM would become part of \xBF.
    const std::string bomPlain = "\xEF\xBB\xBF" "BOM";
    // "BOM" alone, and "BOM" after a byte-order mark, as the command line enciphers them.
    const std::string plainCipher = "JPaTWomiqA53rkEzGLki1Q==";
    const std::string bomCipher = "ZFqeQ6iKVKggHjKSgbJjvg==";

    // Both values of the last argument must give the same result, in either direction.
    EXPECT_EQ(AES::Encode("BOM", kPair128, true), plainCipher);
    EXPECT_EQ(AES::Encode("BOM", kPair128, false), plainCipher);
    EXPECT_EQ(AES::Decode(bomCipher, kPair128, true), bomPlain);
    EXPECT_EQ(AES::Decode(bomCipher, kPair128, false), bomPlain);
    EXPECT_EQ(AES::Encode(bomPlain, kPair128, true), bomCipher);
}

// Lengths 1 to 50 pass the block borders at 16, 32 and 48. Length 0 is left to the next test, as
// it does not follow the size formula.
TEST_F(AESTest, RoundTripOfEveryLengthAroundTheBlockSizeAndEveryKeySize) {
    for (const Crypto* crypto : {&kPair128, &kPair192, &kPair256}) {
        for (size_t length = 1; length <= 50; ++length) {
            std::string plain;
            // Stays within printable ASCII, from '!' (33) to at most 33 + 89 = 122, 'z'. As 7 and
            // 90 share no factor, no character repeats within 50.
            for (size_t i = 0; i < length; ++i) plain.push_back(static_cast<char>('!' + (i * 7) % 90));
            const std::string cipher = AES::Encode(plain, *crypto, true);
            // PKCS7 always pads: the next multiple of 16 bytes above the text, in Base64.
            const size_t cipherBytes = (length / 16 + 1) * 16;
            // 15 bytes pad to 16, which is 24 characters; 16 bytes pad to 32, which is 44.
            EXPECT_EQ(cipher.size(), (cipherBytes + 2) / 3 * 4) << "length " << length;
            EXPECT_EQ(AES::Decode(cipher, *crypto, true), plain) << "length " << length;
        }
    }
}

// PKCS7 would turn an empty text into a whole block of padding, but here it stays empty, even with
// an empty pair.
TEST_F(AESTest, EmptyInputGivesTheEmptyText) {
    EXPECT_EQ(AES::Encode("", kPair128, true), "");
    EXPECT_EQ(AES::Decode("", kPair128, true), "");
    EXPECT_EQ(AES::Encode("", Crypto::empty(), true), "");
}

// A failed Decode returns the same value as decoding an empty input, so a caller cannot tell the
// two apart by the result.
TEST_F(AESTest, EveryFailureGivesTheEmptyTextSilently) {
    // The ciphertext of the 128-bit vector: 44 characters for 32 bytes, or two blocks. Most rows
    // below keep it and spoil one thing.
    const std::string good = "j3j3A15j0WdIdTGRTFW4ubfGL1VrGzEiTjynvsguiZU=";
    struct Failure {
        const char* name;
        std::string input;
        Crypto crypto;
    };
    // A wrong key shows only in the padding, and padding can come out valid by chance; with fixed
    // inputs the outcome is the same in every run. The first 32 characters of the good text are
    // valid Base64 for 24 bytes, a block and a half, so that row gets past the Base64 check and
    // fails on the length.
    const Failure failures[] = {
        {"another key: the padding does not check out", good, kOtherPair},
        {"another key size", good, kPair256},
        {"empty pair", good, Crypto::empty()},
        {"IV of 8 bytes", good, Crypto{"AAECAwQFBgc=", kPair128.key}},
        {"key of 20 bytes", good, Crypto{kIv, "AAECAwQFBgcICQoLDA0ODxAREhM="}},
        {"key not Base64", good, Crypto{kIv, "not a key!"}},
        {"IV not Base64", good, Crypto{"*oKGio6SlpqeoqaqrrK2urw", kPair128.key}},
        {"input not Base64", "this is not Base64 at all!", kPair128},
        {"input of a length that is not a multiple of 4", good.substr(0, good.size() - 1), kPair128},
        {"padding in the middle", "j3j3A15j0WdI=TGRTFW4ubfGL1VrGzEiTjynvsguiZU=", kPair128},
        {"only padding", "====", kPair128},
        {"ciphertext shorter than a block", "AAECAwQFBgc=", kPair128},
        {"ciphertext not a whole number of blocks", good.substr(0, 32), kPair128},
    };
    for (const Failure& f : failures) {
        EXPECT_EQ(AES::Decode(f.input, f.crypto, true), "") << f.name;
    }
    EXPECT_EQ(AES::Encode("text", Crypto::empty(), true), "");
    EXPECT_EQ(AES::Encode("text", Crypto{"AAECAwQFBgc=", kPair128.key}, true), "");
    EXPECT_EQ(AES::Encode("text", Crypto{kIv, "AAECAwQFBgcICQoLDA0ODxAREhM="}, true), "");
    // Covers the Decode rows and the three Encode calls alike.
    EXPECT_TRUE(logs().empty());
}

}  // namespace
}  // namespace foundation_tests
