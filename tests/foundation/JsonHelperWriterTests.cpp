// The compact text of JsonHelper::toJson is written directly, without a document; it must be
// byte for byte the dump of the document that toNode builds, for every kind of value.
#include "foundation/AES.h"
#include "foundation/AnimationCurve.h"
#include "foundation/Crypto.h"
#include "foundation/Fields.h"
#include "foundation/JsonHelper.h"
#include "foundation/Settings.h"

#include "engine/core/Types.h"

#include "tests/foundation/FoundationTest.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace foundation_tests {
namespace {

using KorvaneHelper::Json;
using KorvaneHelper::JsonHelper;

// The text of a value through its document: what toJson gave before it wrote text directly.
template <class T>
std::string throughDocument(const T& value) {
    // Builds the document with the codecs' document writers and then dumps it, so the text writers
    // under test take no part and the result can serve as the reference.
    return JsonHelper::dump(JsonHelper::toNode(value));
}

// Gold does not fit a signed byte: a writer that went through int8_t would give -56 instead of
// 200.
enum class eTier : uint8_t { Bronze = 1, Gold = 200 };

struct Leaf {
    int32_t m_id = 0;
    float m_rate = 0.0f;
    KH_FIELDS(Leaf, m_id, m_rate)
};

struct EmptyRecord {
    KH_FIELDS(EmptyRecord)
};

struct Base {
    int64_t m_uuid = 0;
    std::string m_label;
    KH_FIELDS(Base, m_uuid, m_label)
};

// Gathers the kinds of value the two paths must agree on. A new member has to go into the field
// list too, because a member left out would be absent from both texts and the comparison would
// still pass.
struct Everything : Base {
    bool m_flag = false;
    int8_t m_small = 0;
    uint64_t m_big = 0;
    eTier m_tier = eTier::Bronze;
    float m_float = 0.0f;
    double m_double = 0.0;
    std::vector<Leaf> m_leaves;
    std::vector<std::vector<int32_t>> m_grid;
    // The elements of std::vector<bool> are proxies, not bool objects, so this list needs its own
    // check that they are written as true and false.
    std::vector<bool> m_bits;
    std::vector<std::string> m_words;
    std::shared_ptr<Leaf> m_shared;
    std::shared_ptr<Leaf> m_none;
    std::vector<std::shared_ptr<Leaf>> m_sharedList;
    EmptyRecord m_empty;
    engine::Vector2 m_v2{0.0f, 0.0f};
    engine::Vector3 m_v3{0.0f, 0.0f, 0.0f};
    engine::Quaternion m_q{1.0f, 0.0f, 0.0f, 0.0f};
    KorvaneHelper::Crypto m_pair;              // a codec with a document writer only
    KorvaneHelper::AnimationCurve m_curve;     // the same, over a list of records
    KH_FIELDS_WITH_BASE(Everything, Base, m_flag, m_small, m_big, m_tier, m_float, m_double, m_leaves, m_grid, m_bits,
                        m_words, m_shared, m_none, m_sharedList, m_empty, m_v2, m_v3, m_q, m_pair, m_curve)
};

// A derived record that saves a field under a name its base already saves.
struct Shadowing : Base {
    // Hides the base's m_label and has another type. The text holds the key once, at the base's
    // place but with this value: "m_label":5 between m_uuid and m_extra.
    int32_t m_label = 5;
    int32_t m_extra = 6;
    KH_FIELDS_WITH_BASE(Shadowing, Base, m_label, m_extra)
};

// A codec that keeps a document of its own (as settings entries kept whole do).
struct Opaque {
    Json m_node;
};

struct OpaqueHolder {
    int32_t m_before = 1;
    Opaque m_opaque;
    int32_t m_after = 2;
    KH_FIELDS(OpaqueHolder, m_before, m_opaque, m_after)
};

// A codec with both writers; the text writer counts its calls.
struct Counted {
    int32_t m_value = 0;
};
// Global because the codec's write is static and sees only a const value; the test that reads it
// sets it to zero first.
int g_countedTextWrites = 0;

struct CountedHolder {
    std::vector<Counted> m_items;
    KH_FIELDS(CountedHolder, m_items)
};

}  // namespace
}  // namespace foundation_tests

// Has to stand before the first use that would instantiate the codec for Opaque. It has only a
// document writer, so the text of an Opaque must come from its document.
template <>
struct KorvaneHelper::JsonCodec<foundation_tests::Opaque> {
    static void write(Json& out, const foundation_tests::Opaque& v) { out = v.m_node; }
    static bool read(const Json& in, foundation_tests::Opaque& v) {
        v.m_node = in;
        return true;
    }
};

// The type of out picks the writer: toJson passes a JsonWriter and raises the counter, toNode
// passes a Json and leaves it alone. Both hand on m_value, so the two texts are the same.
template <>
struct KorvaneHelper::JsonCodec<foundation_tests::Counted> {
    static void write(Json& out, const foundation_tests::Counted& v) { JsonHelper::write(out, v.m_value); }
    static void write(JsonWriter& out, const foundation_tests::Counted& v) {
        ++foundation_tests::g_countedTextWrites;
        JsonHelper::write(out, v.m_value);
    }
    static bool read(const Json& in, foundation_tests::Counted& v) { return JsonHelper::read(in, v.m_value); }
};

namespace foundation_tests {
namespace {

class JsonWriterTest : public FoundationTest {};

Everything filledEverything() {
    Everything e;
    e.m_uuid = std::numeric_limits<int64_t>::min();
    // In order: quotes and a backslash, control bytes, DEL, valid characters of two, three and
    // four bytes, then bytes that are not UTF-8, the last a character cut short by the end of the
    // text.
    e.m_label = "say \"hi\"\\ \x01\x1F\x7F \xC3\xA9\xE8\xBB\x8A\xF0\x9F\x8F\x81 \xFF\xC0\x80 \xE2\x82";
    e.m_flag = true;
    e.m_small = -128;
    e.m_big = std::numeric_limits<uint64_t>::max();
    e.m_tier = eTier::Gold;
    e.m_float = 0.1f;
    e.m_double = std::nan("");
    // A value with an exponent, a negative zero and an infinity: the rates come out as 1e-07, -0.0
    // and null.
    e.m_leaves = {{1, 1e-7f}, {2, -0.0f}, {3, std::numeric_limits<float>::infinity()}};
    e.m_grid = {{}, {1}, {2, 3}};
    e.m_bits = {true, false, true};
    e.m_words = {"", "a", "\n"};
    e.m_shared = std::make_shared<Leaf>(Leaf{9, 3.4e38f});
    e.m_sharedList = {nullptr, std::make_shared<Leaf>(Leaf{10, 2.5f})};
    e.m_v2 = {0.1f, -2.0f};
    e.m_v3 = {1e-5f, 1e16f, 123456.79f};
    e.m_q = engine::Quaternion(0.5f, 0.5f, -0.5f, 0.5f);
    e.m_pair = {"iv\"", "key\x80"};
    e.m_curve = KorvaneHelper::AnimationCurve({{0.0f, 0.0f, 0.0f, 2.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
    return e;
}

TEST_F(JsonWriterTest, RecordsOfEveryKindGiveTheTextOfTheirDocument) {
    Opaque opaque;
    // The keys are out of alphabetical order, so the text also shows that the document keeps them
    // in the order they were added.
    opaque.m_node = Json::parse(R"({"z":1,"a":[1.5,"x",null,true],"m":{}})");
    opaque.m_node["bad"] = std::string("\xED\xA0\x80");
    opaque.m_node["nan"] = std::nan("");

    const std::vector<std::pair<const char*, std::string>> cases = {
        {"everything filled", JsonHelper::toJson(filledEverything())},
        {"everything default", JsonHelper::toJson(Everything{})},
        {"empty record", JsonHelper::toJson(EmptyRecord{})},
        {"shadowing", JsonHelper::toJson(Shadowing{})},
        {"opaque", JsonHelper::toJson(OpaqueHolder{3, opaque, 4})},
        {"empty list", JsonHelper::toJson(std::vector<Leaf>{})},
        {"shared none", JsonHelper::toJson(std::shared_ptr<Leaf>())},
    };
    // Matched to cases by position, so an entry added to one list needs its partner at the same
    // index in the other.
    const std::vector<std::string> expected = {
        throughDocument(filledEverything()),
        throughDocument(Everything{}),
        throughDocument(EmptyRecord{}),
        throughDocument(Shadowing{}),
        throughDocument(OpaqueHolder{3, opaque, 4}),
        throughDocument(std::vector<Leaf>{}),
        throughDocument(std::shared_ptr<Leaf>()),
    };
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].second, expected[i]) << cases[i].first;

    // A few of them spelled out, so that the document path itself is pinned too.
    EXPECT_EQ(JsonHelper::toJson(EmptyRecord{}), "{}");
    EXPECT_EQ(JsonHelper::toJson(Shadowing{}), R"({"m_uuid":0,"m_label":5,"m_extra":6})");
    EXPECT_EQ(JsonHelper::toJson(OpaqueHolder{3, opaque, 4}),
              "{\"m_before\":3,\"m_opaque\":{\"z\":1,\"a\":[1.5,\"x\",null,true],\"m\":{},"
              "\"bad\":\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\",\"nan\":null},\"m_after\":4}");
}

TEST_F(JsonWriterTest, EveryStringIsEscapedAsTheDocumentEscapesIt) {
    const std::string R = "\xEF\xBF\xBD";  // U+FFFD
    struct Case {
        std::string text;
        std::string json;  // between the quotes
    };
    // A sequence that starts well and is cut short becomes one U+FFFD, as E2 82 does, while the
    // bytes of an overlong form or a surrogate are replaced one by one. Some literals are split,
    // as in "\xFF" "b", because the hex escape would otherwise take the b as another digit. The
    // text with a zero byte gives its length, as a C string would end there.
    const Case cases[] = {
        {"", ""},
        {"plain ascii ~", "plain ascii ~"},
        {"\"\\/", "\\\"\\\\/"},
        {"\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
        {std::string("\x00\x01\x1F", 3), "\\u0000\\u0001\\u001f"},
        {"\x7F", "\x7F"},
        {"\xC3\xA9\xE8\xBB\x8A\xF0\x9F\x8F\x81\xF4\x8F\xBF\xBF", "\xC3\xA9\xE8\xBB\x8A\xF0\x9F\x8F\x81\xF4\x8F\xBF\xBF"},
        {"\x80", R},                            // a continuation byte alone
        {"a\xFF" "b", "a" + R + "b"},           // a byte that never occurs in UTF-8
        {"\xC0\x80", R + R},                    // an overlong form: both bytes replaced
        {"\xE0\x80\x80", R + R + R},
        {"\xED\xA0\x80", R + R + R},            // a surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},    // past U+10FFFF
        {"\xE2\x82" "A", R + "A"},              // cut short by an ASCII byte, which is kept
        {"\xE2\x82\xE2\x82\xAC", R + "\xE2\x82\xAC"},
        {"x\xE2\x82", "x" + R},                 // cut short by the end
        {"\xF0\x9F\x8F", R},
    };
    for (const Case& c : cases) {
        const std::string quoted = "\"" + c.json + "\"";
        // Checked against the literal on both paths, because comparing the paths alone would miss
        // a change that affects them alike.
        EXPECT_EQ(JsonHelper::toJson(c.text), quoted) << testing::PrintToString(c.text);
        EXPECT_EQ(throughDocument(c.text), quoted) << testing::PrintToString(c.text);
    }

    // Random strings over the bytes that matter, against the document's own escaping.
    const unsigned char alphabet[] = {0x00, 0x08, 0x1F, 0x20, '"', '\\', 'a', 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0,
                                      0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF3, 0xF4, 0xF5, 0xFF};
    // The fixed seed gives the same strings in each run, so a reported difference can be repeated.
    std::mt19937 random(7u);
    int differences = 0;
    for (int n = 0; n < 20000; ++n) {
        std::string text(random() % 9, '\0');
        // The alphabet holds bytes at the edges of the UTF-8 rules: after ED a 9F is valid and an
        // A0 is not, after F4 an 8F is valid and a 90 is not. sizeof gives the number of entries
        // because they are one byte wide.
        for (char& c : text) c = static_cast<char>(alphabet[random() % sizeof alphabet]);
        if (JsonHelper::toJson(text) != throughDocument(text)) {
            if (++differences <= 5) ADD_FAILURE() << "differs for " << testing::PrintToString(text);
        }
    }
    EXPECT_EQ(differences, 0);
}

TEST_F(JsonWriterTest, NumbersAreWrittenAsTheDocumentWritesThem) {
    struct FloatCase {
        float value;
        const char* json;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Shows where the form changes: 1e14 is written out and 1e15 takes an exponent, 0.0001 is
    // written out and 1e-05 is not. Whole values keep a .0, and NaN and the infinities become
    // null. A float gets the shortest digits of its own width, so 0.1f is 0.1 and not the longer
    // digits of its double.
    const FloatCase floats[] = {
        {0.1f, "0.1"},          {1e-7f, "1e-07"},   {3.4e38f, "3.4e+38"},   {-0.0f, "-0.0"},
        {0.0f, "0.0"},          {1.0f, "1.0"},      {1e14f, "100000000000000.0"}, {1e15f, "1e+15"},
        {1e-4f, "0.0001"},      {1e-5f, "1e-05"},   {std::nanf(""), "null"}, {inf, "null"},
        {-inf, "null"},         {1e-45f, "1e-45"},
    };
    for (const FloatCase& c : floats) {
        EXPECT_EQ(JsonHelper::toJson(c.value), c.json) << c.value;
        EXPECT_EQ(throughDocument(c.value), c.json) << c.value;
    }

    struct DoubleCase {
        double value;
        const char* json;
    };
    const DoubleCase doubles[] = {
        {0.1, "0.1"},
        {1e-7, "1e-07"},
        {-0.0, "-0.0"},
        {1e14, "100000000000000.0"},
        {1e15, "1e+15"},
        {123.456, "123.456"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::nan(""), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const DoubleCase& c : doubles) {
        EXPECT_EQ(JsonHelper::toJson(c.value), c.json) << c.value;
        EXPECT_EQ(throughDocument(c.value), c.json) << c.value;
    }

    EXPECT_EQ(JsonHelper::toJson(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(JsonHelper::toJson(std::numeric_limits<int64_t>::max()), "9223372036854775807");
    EXPECT_EQ(JsonHelper::toJson(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
    // The one-byte integers are character types in C++ and must still come out as numbers.
    EXPECT_EQ(JsonHelper::toJson(int8_t{-1}), "-1");
    EXPECT_EQ(JsonHelper::toJson(uint8_t{255}), "255");
    EXPECT_EQ(JsonHelper::toJson(eTier::Gold), "200");

    // Random bit patterns of both widths.
    std::mt19937_64 random(11u);
    int differences = 0;
    for (int n = 0; n < 20000; ++n) {
        // One draw serves three types: all 64 bits as a double and as a signed integer, the low 32
        // as a float. Random bits can also give subnormals, infinities and NaN; about one float in
        // 256 is one of the last two.
        const uint64_t bits = random();
        const double d = std::bit_cast<double>(bits);
        const float f = std::bit_cast<float>(static_cast<uint32_t>(bits));
        const auto i = static_cast<int64_t>(bits);
        if (JsonHelper::toJson(d) != throughDocument(d) || JsonHelper::toJson(f) != throughDocument(f) ||
            JsonHelper::toJson(i) != throughDocument(i)) {
            if (++differences <= 5) ADD_FAILURE() << "differs for bits " << bits;
        }
    }
    EXPECT_EQ(differences, 0);
}

TEST_F(JsonWriterTest, TextWrittenByHandIsTheDumpOfTheSameDocument) {
    Json inner = Json::object();
    inner["k\n"] = "v";
    Json expected = Json::object();
    expected["a\"b"] = Json::array({1, nullptr, true, inner, -0.5});
    expected["\xC3\xA9\x01"] = Json::object();
    expected["doc"] = Json::parse(R"([{"x":[]},"y"])");
    expected["e"] = Json::array();

    std::string text = "prefix:";  // the writer appends
    {
        KorvaneHelper::JsonWriter writer(text);
        writer.beginObject();
        writer.key("a\"b");
        writer.beginArray();
        writer.integer(1);
        writer.null();
        writer.boolean(true);
        writer.beginObject();
        writer.key("k\n");
        writer.string("v");
        writer.endObject();
        writer.number(-0.5);
        writer.endArray();
        writer.key("\xC3\xA9\x01");
        writer.beginObject();
        writer.endObject();
        writer.key("doc");
        writer.document(Json::parse(R"([{"x":[]},"y"])"));
        // The key needs no escaping, and the text must be what key would have given.
        writer.plainKey("e");
        writer.beginArray();
        writer.endArray();
        writer.endObject();
    }
    EXPECT_EQ(text, "prefix:" + JsonHelper::dump(expected));
}

TEST_F(JsonWriterTest, ACodecsOwnTextWriterIsUsedInsideRecordsAndLists) {
    g_countedTextWrites = 0;
    const CountedHolder holder{{{1}, {-2}, {3}}};
    EXPECT_EQ(JsonHelper::toJson(holder), R"({"m_items":[1,-2,3]})");
    // One call for each item: the list inside the record went straight to the text writer, not
    // through a document.
    EXPECT_EQ(g_countedTextWrites, 3);
    EXPECT_EQ(throughDocument(holder), R"({"m_items":[1,-2,3]})");
    EXPECT_EQ(g_countedTextWrites, 3) << "the document path keeps the document writer";
}

TEST_F(JsonWriterTest, TheEncipheredTextIsThatOfTheDocumentsText) {
    const KorvaneHelper::Crypto pair{"oKGio6SlpqeoqaqrrK2urw==", "AAECAwQFBgcICQoLDA0ODw=="};
    const Everything record = filledEverything();
    const std::string cipher = JsonHelper::toJson(record, pair);
    EXPECT_EQ(cipher, KorvaneHelper::AES::Encode(throughDocument(record), pair, true));
    EXPECT_EQ(KorvaneHelper::AES::Decode(cipher, pair, true), throughDocument(record));
    // An empty pair means no enciphering, so the plain text comes out.
    EXPECT_EQ(JsonHelper::toJson(record, KorvaneHelper::Crypto{}), throughDocument(record));

    // Long texts, whose ciphertext is made and written out in pieces: lengths around the
    // piece size (6144 bytes) and its multiples, for every key size.
    const std::vector<KorvaneHelper::Crypto> pairs = {
        pair,
        {"oKGio6SlpqeoqaqrrK2urw==", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYX"},
        {"oKGio6SlpqeoqaqrrK2urw==", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="},
    };
    // length counts the JSON text with its quotes. Padding takes 6127 to 6128 bytes but 6128 to
    // 6144, one exact piece; in the same way 12272 becomes 12288, two pieces.
    for (const size_t length : {6126u, 6127u, 6128u, 6129u, 12270u, 12271u, 12272u, 12288u, 40000u}) {
        std::string text(length - 2, 'a');
        // Letters need no escaping, so the JSON text is just two quotes longer. The pattern
        // repeats after 26 characters, and 6144 is no multiple of that, so pieces put in the wrong
        // order would change the text.
        for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + (i * 7) % 26);
        const std::string json = JsonHelper::toJson(text);
        ASSERT_EQ(json.size(), length);
        for (const KorvaneHelper::Crypto& key : pairs) {
            const std::string enciphered = JsonHelper::toJson(text, key);
            // The padding adds 1 to 16 bytes, a whole block when the length is already a multiple
            // of 16.
            const size_t cipherBytes = (length / 16 + 1) * 16;
            // Base64 gives four characters for each started group of three bytes: 6128 bytes
            // become 8172 characters, 6144 become 8192.
            EXPECT_EQ(enciphered.size(), (cipherBytes + 2) / 3 * 4) << length;
            // Searching from the start and searching the last two characters must find the same =,
            // or both find none. Padding written at the end of a piece in the middle would fail
            // this.
            EXPECT_EQ(enciphered.find('='), enciphered.find_first_of('=', enciphered.size() - 2)) << length;
            EXPECT_EQ(JsonHelper::fromJson<std::string>(enciphered, key), text) << length;
        }
    }
}

}  // namespace
}  // namespace foundation_tests
