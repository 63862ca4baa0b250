/*
 * Checks how records become JSON text and come back, from single values to nested lists, and the
 * enciphered form of that text. A record names its saved fields in a field list, and a codec
 * specialisation maps a type that has none. A value is typically sent through toJson and fromJson
 * and compared with the original or with the exact text. Input that cannot be used yields an empty
 * optional, and the fixture looks for the reason in the captured log. The last tests build very
 * deep documents to pin down the nesting limit.
 */
#include "foundation/AES.h"
#include "foundation/Crypto.h"
#include "foundation/Fields.h"
#include "foundation/JsonHelper.h"

#include "engine/core/Types.h"

#include "tests/foundation/FoundationTest.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace foundation_tests {
namespace {

using engine::LogType;
using KorvaneHelper::Crypto;
using KorvaneHelper::Json;
using KorvaneHelper::JsonHelper;

// The values are not the positions: C is second in the list but has the value 3. The JSON carries
// the value, so renumbering an enumerator would change the meaning of texts already saved.
enum class eGrade : int32_t { None = 0, C = 3, B = 4, A = 5, S = 6 };

struct PartRecord {
    int32_t m_id = 0;
    eGrade m_grade = eGrade::None;
    // The default is not zero, so a test can tell a field that kept its default from one that was
    // cleared.
    float m_rate = 1.5f;
    // The list decides which fields are saved and in what order; the member names serve as the
    // keys.
    KH_FIELDS(PartRecord, m_id, m_grade, m_rate)
    friend bool operator==(const PartRecord&, const PartRecord&) = default;
};

struct BaseRecord {
    int32_t m_id = 0;
    // Needs all 64 bits: the tick moments stored here are beyond what a double holds exactly.
    int64_t m_created = 0;
    KH_FIELDS(BaseRecord, m_id, m_created)
    friend bool operator==(const BaseRecord&, const BaseRecord&) = default;
};

// Fields deliberately declared in another order than the field list's, which decides.
struct CarRecord : BaseRecord {
    std::vector<PartRecord> m_parts;
    std::string m_name = "kart";
    // True by default for the same purpose as the other non-zero defaults: an absent key must not
    // read as false.
    bool m_isLocked = true;
    double m_odometer = 0.0;
    std::vector<int32_t> m_decals;
    engine::Vector3 m_position{0.0f, 0.0f, 0.0f};
    engine::Quaternion m_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // Left out of the field list but still part of the defaulted comparison. A round trip
    // therefore matches only if the expected car has 0 here.
    int32_t m_cachedPower = 0;  // not saved
    // Naming the base puts its fields, m_id and m_created, ahead of the ones listed here.
    KH_FIELDS_WITH_BASE(CarRecord, BaseRecord, m_name, m_isLocked, m_odometer, m_parts, m_decals, m_position,
                        m_rotation)
    friend bool operator==(const CarRecord&, const CarRecord&) = default;
};

// A list of records that hold lists of records themselves, so the conversion has to nest.
struct GarageRecord {
    std::vector<CarRecord> m_cars;
    KH_FIELDS(GarageRecord, m_cars)
    friend bool operator==(const GarageRecord&, const GarageRecord&) = default;
};

// A saved private field: the field list is public, the field is not.
class Wallet {
public:
    // Reading starts from a default-constructed record, so a saved type needs this constructor,
    // and its 100 coins are what remains when the key is absent.
    Wallet() = default;
    explicit Wallet(int64_t coins) : m_coins(coins) {}
    int64_t coins() const { return m_coins; }
    // The list stands inside the class, which gives the generated code access to the private
    // m_coins.
    KH_FIELDS(Wallet, m_coins)

private:
    int64_t m_coins = 100;
};

struct Widths {
    // The 8-bit types are character types in C++, yet they have to be saved as numbers: 1 is
    // expected in the text, not a one-character string.
    int8_t m_i8 = 0;
    uint8_t m_u8 = 0;
    int16_t m_i16 = 0;
    uint16_t m_u16 = 0;
    int32_t m_i32 = 0;
    uint32_t m_u32 = 0;
    int64_t m_i64 = 0;
    uint64_t m_u64 = 0;
    KH_FIELDS(Widths, m_i8, m_u8, m_i16, m_u16, m_i32, m_u32, m_i64, m_u64)
    friend bool operator==(const Widths&, const Widths&) = default;
};

// A type of "later code" with a mapping of its own: a lap time saved as milliseconds.
struct LapTime {
    double seconds = 0.0;
    friend bool operator==(const LapTime&, const LapTime&) = default;
};

// Uses LapTime both directly and as a list element, so the codec has to be found in both places.
struct LapRecord {
    LapTime m_best;
    std::vector<LapTime> m_laps;
    KH_FIELDS(LapRecord, m_best, m_laps)
    friend bool operator==(const LapRecord&, const LapRecord&) = default;
};

}  // namespace
}  // namespace foundation_tests

// A specialisation must be declared in a namespace that encloses the template, which is why the
// test namespaces are closed above and reopened below. It also has to come before the first
// conversion of a LapTime.
template <>
struct KorvaneHelper::JsonCodec<foundation_tests::LapTime> {
    static void write(Json& out, const foundation_tests::LapTime& v) {
        // The cast drops the fraction, so adding 0.5 first rounds to the nearest millisecond:
        // 61.25 s becomes 61250.5 and then 61250. This works for times of zero or more.
        JsonHelper::write(out, static_cast<int64_t>(v.seconds * 1000.0 + 0.5));
    }
    static bool read(const Json& in, foundation_tests::LapTime& v) {
        int64_t ms = 0;
        // A failure leaves `v` as it was and is passed up, which makes the whole read fail instead
        // of storing a lap of 0.
        if (!JsonHelper::read(in, ms)) return false;
        v.seconds = static_cast<double>(ms) / 1000.0;
        return true;
    }
};

namespace foundation_tests {
namespace {

const Crypto kPair{"oKGio6SlpqeoqaqrrK2urw==", "AAECAwQFBgcICQoLDA0ODw=="};
// Shares its first string with kPair and differs only in the second, so the wrong-pair test
// depends on that part alone.
const Crypto kOtherPair{"oKGio6SlpqeoqaqrrK2urw==", "Dw4NDAsKCQgHBgUEAwIBAA=="};

CarRecord sampleCar() {
    CarRecord car;
    car.m_id = 3;
    car.m_created = 638'500'000'000'000'123;  // a tick moment of the 2020s
    car.m_name = "Blue \"Comet\" \xE8\xBB\x8A";
    car.m_isLocked = false;
    car.m_odometer = 1234.5;
    // 0.1f has no exact binary form. Widened to double and written in full it would read
    // 0.10000000149011612, so the expected 0.1 shows that floats are written as floats.
    car.m_parts = {{1, eGrade::S, 0.1f}, {2, eGrade::C, 2.0f}};
    car.m_decals = {7, -8};
    car.m_position = {1.0f, -2.5f, 0.1f};
    car.m_rotation = engine::Quaternion(0.5f, 0.5f, -0.5f, 0.5f);  // w, x, y, z
    // Not 0, so a test would notice if this unsaved field slipped into the text.
    car.m_cachedPower = 99;
    return car;
}

class JsonHelperTest : public FoundationTest {
protected:
    size_t errorCount() const { return logsOf(LogType::Error).size(); }
    // Looks for a part of the message, since a logged error holds more than the piece a test cares
    // about.
    bool loggedErrorContaining(const std::string& part) const {
        for (const std::string& text : logsOf(LogType::Error)) {
            if (text.find(part) != std::string::npos) return true;
        }
        return false;
    }
};

TEST_F(JsonHelperTest, WritesFieldsByNameBaseFirstInListOrderWithoutWhiteSpace) {
    // m_parts is declared first but written after m_odometer, as the field list says. Whole floats
    // keep a decimal (2.0), and the rotation is written x, y, z, w although its constructor takes
    // w first. The name's bytes stand in an ordinary literal because raw strings do not process \x
    // escapes.
    EXPECT_EQ(JsonHelper::toJson(sampleCar()),
              R"({"m_id":3,"m_created":638500000000000123,"m_name":"Blue \"Comet\" )"
              "\xE8\xBB\x8A"
              R"(","m_isLocked":false,"m_odometer":1234.5,)"
              R"("m_parts":[{"m_id":1,"m_grade":6,"m_rate":0.1},{"m_id":2,"m_grade":3,"m_rate":2.0}],)"
              R"("m_decals":[7,-8],"m_position":{"x":1.0,"y":-2.5,"z":0.1},)"
              R"("m_rotation":{"x":0.5,"y":-0.5,"z":0.5,"w":0.5}})");
}

TEST_F(JsonHelperTest, ReadsBackEveryField) {
    const CarRecord car = sampleCar();
    std::optional<CarRecord> back = JsonHelper::fromJson<CarRecord>(JsonHelper::toJson(car));
    ASSERT_TRUE(back.has_value());
    CarRecord expected = car;
    expected.m_cachedPower = 0;  // not saved: the constructor's value
    EXPECT_EQ(*back, expected);

    // Indented text reads the same.
    const std::string pretty = JsonHelper::toJson(car, true);
    // A top-level key sits on its own line, indented by four spaces, with one space after the
    // colon.
    EXPECT_NE(pretty.find("\n    \"m_id\": 3,"), std::string::npos) << pretty;
    // Comparing an optional with a plain value is false when it is empty, so this also checks that
    // the read succeeded.
    EXPECT_EQ(JsonHelper::fromJson<CarRecord>(pretty), expected);
    EXPECT_EQ(errorCount(), 0u);
}

TEST_F(JsonHelperTest, NestedListsOfRecordsRoundTrip) {
    GarageRecord garage;
    for (int i = 0; i < 3; ++i) {
        CarRecord car = sampleCar();
        car.m_id = i;
        car.m_cachedPower = 0;
        // The sample has two parts, so the cars end up with 0, 1 and 2 of them: an empty list, a
        // shortened one and the full one.
        car.m_parts.resize(static_cast<size_t>(i));
        garage.m_cars.push_back(car);
    }
    EXPECT_EQ(JsonHelper::fromJson<GarageRecord>(JsonHelper::toJson(garage)), garage);
    // An empty list is written as [] and its key is not dropped.
    EXPECT_EQ(JsonHelper::toJson(GarageRecord{}), R"({"m_cars":[]})");
}

TEST_F(JsonHelperTest, AbsentKeysKeepTheConstructorsValueAndUnknownKeysAreIgnored) {
    // An older text without m_name and m_rate; keys of removed fields are ignored.
    const std::optional<CarRecord> car = JsonHelper::fromJson<CarRecord>(
        R"({"m_removed":{"a":[1,2,{"b":null}]},"m_id":9,"m_parts":[{"m_id":4,"m_gone":"x"}],"m_cachedPower":5,)"
        R"("m_position":{"y":2}})");
    ASSERT_TRUE(car.has_value());
    EXPECT_EQ(car->m_id, 9);
    EXPECT_EQ(car->m_name, "kart");
    EXPECT_TRUE(car->m_isLocked);
    ASSERT_EQ(car->m_parts.size(), 1u);
    EXPECT_EQ(car->m_parts[0].m_id, 4);
    // An element of a list starts from its own type's defaults too, so the absent rate is 1.5 and
    // not 0.
    EXPECT_EQ(car->m_parts[0].m_rate, 1.5f);
    EXPECT_EQ(car->m_cachedPower, 0);  // a key of a field that is not saved is not read either
    // Absent keys keep their values inside a vector as well: only y was given, so x and z stay 0.
    EXPECT_EQ(car->m_position, engine::Vector3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(car->m_rotation, engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));

    const std::optional<CarRecord> empty = JsonHelper::fromJson<CarRecord>("{}");
    ASSERT_TRUE(empty.has_value());
    // An empty object is a valid record with every field at its default, unlike an empty text,
    // which gives no record.
    EXPECT_EQ(*empty, CarRecord{});
    EXPECT_EQ(errorCount(), 0u);
}

TEST_F(JsonHelperTest, SavedPrivateFieldsAreWrittenAndRead) {
    EXPECT_EQ(JsonHelper::toJson(Wallet(42)), R"({"m_coins":42})");
    EXPECT_EQ(JsonHelper::fromJson<Wallet>(R"({"m_coins":7})")->coins(), 7);
    EXPECT_EQ(JsonHelper::fromJson<Wallet>("{}")->coins(), 100);
}

TEST_F(JsonHelperTest, EnumerationsAreTheirIntegers) {
    const std::optional<PartRecord> part = JsonHelper::fromJson<PartRecord>(R"({"m_grade":4})");
    ASSERT_TRUE(part.has_value());
    EXPECT_EQ(part->m_grade, eGrade::B);
    // A lone value is a complete document; it needs no object around it.
    EXPECT_EQ(JsonHelper::toJson(eGrade::A), "5");
    // A number that no enumerator names is kept as it is.
    EXPECT_EQ(static_cast<int32_t>(JsonHelper::fromJson<eGrade>("42").value()), 42);
    // Enumerator names are not accepted, only their integers.
    EXPECT_FALSE(JsonHelper::fromJson<PartRecord>(R"({"m_grade":"B"})").has_value());
}

TEST_F(JsonHelperTest, IntegersOfEveryWidthRoundTripExactly) {
    // The smallest value of each type; for the unsigned ones that is 0.
    const Widths lowest{std::numeric_limits<int8_t>::min(),  0, std::numeric_limits<int16_t>::min(), 0,
                        std::numeric_limits<int32_t>::min(), 0, std::numeric_limits<int64_t>::min(), 0};
    const Widths highest{std::numeric_limits<int8_t>::max(),   std::numeric_limits<uint8_t>::max(),
                         std::numeric_limits<int16_t>::max(),  std::numeric_limits<uint16_t>::max(),
                         std::numeric_limits<int32_t>::max(),  std::numeric_limits<uint32_t>::max(),
                         std::numeric_limits<int64_t>::max(),  std::numeric_limits<uint64_t>::max()};
    // Beyond a double's 53 bits: tick moments, and their neighbours that a double cannot tell apart.
    const Widths ticks{1, 2, 3, 4, 5, 6, 637'999'999'999'999'999, (uint64_t{1} << 53) + 1};
    for (const Widths& w : {lowest, highest, ticks}) {
        const std::string text = JsonHelper::toJson(w);
        EXPECT_EQ(JsonHelper::fromJson<Widths>(text), w) << text;
    }
    EXPECT_EQ(JsonHelper::toJson(ticks),
              R"({"m_i8":1,"m_u8":2,"m_i16":3,"m_u16":4,"m_i32":5,"m_u32":6,)"
              R"("m_i64":637999999999999999,"m_u64":9007199254740993})");
    EXPECT_EQ(JsonHelper::fromJson<int64_t>("637999999999999999"), 637'999'999'999'999'999);
    EXPECT_EQ(JsonHelper::fromJson<int64_t>("-637999999999999999"), -637'999'999'999'999'999);
}

TEST_F(JsonHelperTest, FloatsAreWrittenShortAndReadBackToTheSameFloat) {
    struct Case {
        float value;
        const char* text;
    };
    // Each text has just enough digits to lead back to the same float, so one third needs
    // 0.33333334. The rows include 2^24, the smallest denormal, the largest float and the smallest
    // normal one. A whole number keeps its ".0".
    const Case cases[] = {
        {0.1f, "0.1"},
        {1.0f / 3.0f, "0.33333334"},
        {-2.5f, "-2.5"},
        {16777216.0f, "16777216.0"},
        {1e-45f, "1e-45"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::min(), "1.1754944e-38"},
        {123456.79f, "123456.79"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonHelper::toJson(c.value), c.text);
        EXPECT_EQ(JsonHelper::fromJson<float>(c.text), c.value) << c.text;
    }
    // -0.0f equals 0.0f in a comparison, so only the bits can show that the sign survived.
    EXPECT_EQ(std::bit_cast<uint32_t>(JsonHelper::fromJson<float>(JsonHelper::toJson(-0.0f)).value()),
              std::bit_cast<uint32_t>(-0.0f));

    // Any finite float, through its text and back, bit for bit.
    std::mt19937 random(20240611u);
    int mismatches = 0;
    for (int i = 0; i < 200000; ++i) {
        const float value = std::bit_cast<float>(static_cast<uint32_t>(random()));
        // JSON has no number for NaN or infinity, so those patterns are skipped.
        if (!std::isfinite(value)) continue;
        const std::optional<float> back = JsonHelper::fromJson<float>(JsonHelper::toJson(value));
        // Mismatches are counted rather than reported one by one, which keeps the output short if
        // the conversion breaks for many values.
        if (!back || std::bit_cast<uint32_t>(*back) != std::bit_cast<uint32_t>(value)) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);

    // Ends with the smallest denormal double, negated, where a loss of precision would turn the
    // value into zero.
    for (const double value : {0.1, 1.0 / 3.0, 1e300, -5e-324}) {
        EXPECT_EQ(JsonHelper::fromJson<double>(JsonHelper::toJson(value)), value);
    }
    EXPECT_EQ(JsonHelper::fromJson<float>("3"), 3.0f);  // an integer is a number too
}

TEST_F(JsonHelperTest, PlainValuesAndVectors) {
    EXPECT_EQ(JsonHelper::toJson(engine::Vector3(1.0f, 2.5f, -3.0f)), R"({"x":1.0,"y":2.5,"z":-3.0})");
    EXPECT_EQ(JsonHelper::fromJson<engine::Vector3>(R"({"x":1,"y":2.5,"z":-3})"), engine::Vector3(1.0f, 2.5f, -3.0f));
    EXPECT_EQ(JsonHelper::toJson(engine::Vector2(0.1f, 4.0f)), R"({"x":0.1,"y":4.0})");
    // Keys may come in any order, as they are matched by name.
    EXPECT_EQ(JsonHelper::fromJson<engine::Vector2>(R"({"y":4,"x":0.1})"), engine::Vector2(0.1f, 4.0f));
    const engine::Quaternion q(0.25f, -0.5f, 0.75f, 1.0f);  // w, x, y, z
    EXPECT_EQ(JsonHelper::toJson(q), R"({"x":-0.5,"y":0.75,"z":1.0,"w":0.25})");
    EXPECT_EQ(JsonHelper::fromJson<engine::Quaternion>(JsonHelper::toJson(q)), q);

    EXPECT_EQ(JsonHelper::fromJson<int32_t>("42"), 42);
    EXPECT_EQ(JsonHelper::fromJson<bool>("true"), true);
    EXPECT_EQ(JsonHelper::fromJson<std::string>(R"("a\"b\n\u00e9")"), "a\"b\n\xC3\xA9");
    EXPECT_EQ(JsonHelper::toJson(std::string("tab\there")), R"("tab\there")");
    EXPECT_EQ(JsonHelper::toJson(std::vector<int32_t>{1, 2, 3}), "[1,2,3]");
}

TEST_F(JsonHelperTest, TheEmptyTextGivesNoRecordSilently) {
    EXPECT_FALSE(JsonHelper::fromJson<CarRecord>("").has_value());
    // The empty text is no error with a key pair either. The check looks at every kind of log
    // entry, not only errors.
    EXPECT_FALSE(JsonHelper::fromJson<CarRecord>("", kPair).has_value());
    EXPECT_TRUE(logs().empty());
}

TEST_F(JsonHelperTest, MalformedTextGivesNoRecordAndIsLogged) {
    // Covers an open object, a missing value, a brace too many, a trailing comma and an open
    // string. Text of blanks alone counts as malformed, unlike the empty text.
    const char* texts[] = {
        "{", "not json", R"({"m_id":})", R"({"m_id":1}})", R"({"m_id":1,})", "   ", R"({"m_name":"unterminated})",
        "{\"m_name\":\"\xFF\"}",  // not UTF-8
    };
    for (const char* text : texts) {
        clearLogs();
        EXPECT_FALSE(JsonHelper::fromJson<CarRecord>(text).has_value()) << text;
        EXPECT_TRUE(loggedErrorContaining("not valid JSON")) << text;
    }
}

TEST_F(JsonHelperTest, AValueOfTheWrongTypeGivesNoRecordAndNamesItsPlace) {
    struct Case {
        const char* text;
        const char* place;
    };
    // The place is a path built from keys and list positions counted from 0, so m_parts[1].m_rate
    // is the rate of the second part. A fault at the outermost level has no key and is reported
    // under the type's name. Nothing is converted silently: 1.5 is not cut to 1, 1 is not taken as
    // true, and 3000000000 is refused because an int32_t ends at 2147483647.
    const Case cases[] = {
        {R"({"m_id":"7"})", "m_id: expected an integer, found \"7\""},
        {R"({"m_id":1.5})", "m_id: expected an integer, found 1.5"},
        {R"({"m_id":3000000000})", "m_id: expected an integer in range, found 3000000000"},
        {R"({"m_id":null})", "m_id: expected an integer, found null"},
        {R"({"m_name":5})", "m_name: expected a string"},
        {R"({"m_isLocked":1})", "m_isLocked: expected true or false"},
        {R"({"m_odometer":"far"})", "m_odometer: expected a number"},
        {R"({"m_parts":{}})", "m_parts: expected an array, found object"},
        {R"({"m_parts":[{"m_id":1},{"m_rate":true}]})", "m_parts[1].m_rate: expected a number, found true"},
        {R"({"m_decals":[1,"a"]})", "m_decals[1]: expected an integer"},
        {R"({"m_position":[1,2,3]})", "m_position: expected an object, found array"},
        {R"({"m_rotation":{"w":"1"}})", "m_rotation.w: expected a number"},
        {"[]", "CarRecord: expected an object, found array"},
        {"null", "CarRecord: expected an object, found null"},
    };
    for (const Case& c : cases) {
        clearLogs();
        EXPECT_FALSE(JsonHelper::fromJson<CarRecord>(c.text).has_value()) << c.text;
        EXPECT_TRUE(loggedErrorContaining(c.place)) << c.text << " logged: "
                                                    << (logs().empty() ? std::string("nothing") : logs().back().text);
    }
    clearLogs();
    // 256 is one past the uint8_t range and would become 0 if simply narrowed. The other two are a
    // negative number for an unsigned field and one more than the largest int64_t.
    EXPECT_FALSE(JsonHelper::fromJson<Widths>(R"({"m_u8":256})").has_value());
    EXPECT_FALSE(JsonHelper::fromJson<Widths>(R"({"m_u32":-1})").has_value());
    EXPECT_FALSE(JsonHelper::fromJson<Widths>(R"({"m_i64":9223372036854775808})").has_value());
    // The log is not cleared between the three reads, so this means one error for each.
    EXPECT_EQ(errorCount(), 3u);
}

TEST_F(JsonHelperTest, NothingIsLoggedWhileLoggingIsOff) {
    // The level affects only what is logged; both reads below must still give no record.
    KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Off);
    EXPECT_FALSE(JsonHelper::fromJson<CarRecord>("{").has_value());
    EXPECT_FALSE(JsonHelper::fromJson<CarRecord>(R"({"m_id":"7"})").has_value());
    EXPECT_TRUE(logs().empty());
}

TEST_F(JsonHelperTest, EncipheredRoundTrip) {
    CarRecord car = sampleCar();
    car.m_cachedPower = 0;
    const std::string plain = JsonHelper::toJson(car);

    // The empty pair means no enciphering: the text equals the plain form and is read back as
    // such.
    EXPECT_EQ(JsonHelper::toJson(car, Crypto::empty(), false), plain);
    EXPECT_EQ(JsonHelper::fromJson<CarRecord>(plain, Crypto::empty()), car);

    const std::string cipher = JsonHelper::toJson(car, kPair, false);
    EXPECT_NE(cipher, plain);
    // Deciphering the text directly yields exactly the plain JSON, so toJson adds nothing of its
    // own around it.
    EXPECT_EQ(KorvaneHelper::AES::Decode(cipher, kPair, true), plain);
    EXPECT_EQ(JsonHelper::fromJson<CarRecord>(cipher, kPair), car);
    EXPECT_TRUE(logs().empty());
}

TEST_F(JsonHelperTest, AWrongKeyPairGivesNoRecord) {
    const std::string cipher = JsonHelper::toJson(sampleCar(), kPair, false);
    // Only the missing record is checked, not the step at which the read gives up.
    EXPECT_FALSE(JsonHelper::fromJson<CarRecord>(cipher, kOtherPair).has_value());
    // Plain text handed to a reader that expects ciphertext is not Base64: no record either.
    EXPECT_FALSE(JsonHelper::fromJson<CarRecord>(JsonHelper::toJson(sampleCar()), kPair).has_value());
}

TEST_F(JsonHelperTest, ACodecOfItsOwnMapsAType) {
    const LapRecord laps{{61.25}, {{62.5}, {61.25}}};
    const std::string text = JsonHelper::toJson(laps);
    EXPECT_EQ(text, R"({"m_best":61250,"m_laps":[62500,61250]})");
    EXPECT_EQ(JsonHelper::fromJson<LapRecord>(text), laps);
    // The bad element fails inside the codec, which names no place itself. The list around it
    // supplies m_laps[1], and the integer read the codec delegates to supplies the rest of the
    // message.
    EXPECT_FALSE(JsonHelper::fromJson<LapRecord>(R"({"m_laps":[1,"x"]})").has_value());
    EXPECT_TRUE(loggedErrorContaining("m_laps[1]: expected an integer"));
}

TEST_F(JsonHelperTest, DocumentsBuiltByHand) {
    // A blob of several records under keys of its own, as a saved-data container builds it.
    Json blob = Json::object();
    blob["version"] = 2;
    // toNode gives a node that can be placed in a larger document, without a detour through text.
    blob["car"] = JsonHelper::toNode(sampleCar());
    blob["wallet"] = JsonHelper::toNode(Wallet(5));
    const std::string text = JsonHelper::dump(blob);
    // rfind with position 0 can match only at the very start, so this tests a prefix. It also
    // shows that keys keep the order in which they were added.
    EXPECT_EQ(text.rfind(R"({"version":2,"car":{"m_id":3,)", 0), 0u) << text;

    const std::optional<Json> back = JsonHelper::parse(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(JsonHelper::fromNode<Wallet>((*back)["wallet"])->coins(), 5);
    EXPECT_EQ(JsonHelper::fromNode<CarRecord>((*back)["car"])->m_created, 638'500'000'000'000'123);
    // The version is a plain number, so it cannot become a record; the failure is an empty
    // optional here as well.
    EXPECT_FALSE(JsonHelper::fromNode<Wallet>((*back)["version"]).has_value());
    EXPECT_FALSE(JsonHelper::parse("{").has_value());
    EXPECT_FALSE(JsonHelper::parse("").has_value());
}


// ---- hostile nesting ----

// `depth` containers, one inside the other: arrays ("[[[]]]") or objects under the key "k"
// ({"k":{"k":{}}}), or both taking turns; closed or left open.
enum class eNest { Arrays, Objects, Mixed };

// Builds openers and closers side by side, one of each per level. Mixed with depth 2 gives
// [{"k":0}].
std::string nested(size_t depth, eNest kind, bool closed = true) {
    std::string text;
    std::string closing;
    // Five characters is the length of the longer opener, {"k":, so the text does not have to grow
    // again and again at great depths.
    text.reserve(depth * 5);
    closing.reserve(depth);
    for (size_t level = 0; level < depth; ++level) {
        // In the mixed form the even levels are arrays, so the outermost container is one.
        const bool array = kind == eNest::Arrays || (kind == eNest::Mixed && level % 2 == 0);
        text += array ? "[" : R"({"k":)";
        closing += array ? ']' : '}';
    }
    // The innermost object needs a value under its key.
    if (!closing.empty() && closing.back() == '}') text += "0";
    // The closers were collected from the outside in, so they are appended in reverse to close the
    // innermost container first.
    if (closed) text.append(closing.rbegin(), closing.rend());
    return text;
}

TEST_F(JsonHelperTest, NestingUpToTheLimitIsRead) {
    for (const eNest kind : {eNest::Arrays, eNest::Objects, eNest::Mixed}) {
        // One level less, because the record's own braces around it use up the first level of the
        // limit.
        const std::string inner = nested(JsonHelper::kMaxDepth - 1, kind);
        const std::optional<Json> top = JsonHelper::parse(nested(JsonHelper::kMaxDepth, kind));
        ASSERT_TRUE(top.has_value());
        // Under an unknown key of a record: the record's own level is the outermost one.
        const std::optional<CarRecord> car = JsonHelper::fromJson<CarRecord>(R"({"m_id":4,"extra":)" + inner + "}");
        ASSERT_TRUE(car.has_value());
        EXPECT_EQ(car->m_id, 4);
    }
    EXPECT_EQ(errorCount(), 0u);
}

TEST_F(JsonHelperTest, NestingPastTheLimitIsRefusedWithoutACrash) {
    struct Case {
        const char* what;
        std::string text;
        const char* expectedLog;
    };
    // Far beyond the limit: a reader that called itself once per level would risk running out of
    // stack here.
    constexpr size_t kHostile = 100'000;
    // Together with the test above this fixes the boundary: kMaxDepth levels are read, one more is
    // refused.
    const size_t pastLimit = JsonHelper::kMaxDepth + 1;
    // The deep part stands at the top, under known keys and under unknown ones, since a value that
    // is going to be ignored still has to be parsed. The last row is shallow and unclosed, so it
    // must be reported as malformed and not as too deep.
    const Case cases[] = {
        {"arrays at the top level", nested(kHostile, eNest::Arrays), "nested deeper than"},
        {"objects at the top level", nested(kHostile, eNest::Objects), "nested deeper than"},
        {"arrays and objects in turn", nested(kHostile, eNest::Mixed), "nested deeper than"},
        {"one level past the limit", nested(pastLimit, eNest::Arrays), "nested deeper than"},
        {"arrays under a known key", R"({"m_id":)" + nested(kHostile, eNest::Arrays) + "}", "nested deeper than"},
        {"objects under a known key", R"({"m_position":)" + nested(kHostile, eNest::Objects) + "}", "nested deeper than"},
        {"arrays under an unknown key", R"({"m_id":1,"extra":)" + nested(kHostile, eNest::Arrays) + "}",
         "nested deeper than"},
        {"objects under an unknown key", R"({"extra":)" + nested(kHostile, eNest::Objects) + R"(,"m_id":1})",
         "nested deeper than"},
        // Left open: the depth is met before the end of the text.
        {"unclosed arrays", nested(kHostile, eNest::Arrays, false), "nested deeper than"},
        {"unclosed objects under a key", R"({"m_id":)" + nested(kHostile, eNest::Objects, false), "nested deeper than"},
        {"unclosed within the limit", nested(10, eNest::Arrays, false), "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearLogs();
        EXPECT_FALSE(JsonHelper::fromJson<CarRecord>(c.text).has_value());
        // One refusal gives one error, not one for each level that is left behind.
        EXPECT_EQ(errorCount(), 1u);
        EXPECT_TRUE(loggedErrorContaining(c.expectedLog));
        EXPECT_TRUE(loggedErrorContaining("CarRecord"));
        clearLogs();
        // parse() involves no record type, so it has to enforce the limit itself and not rely on
        // fromJson.
        EXPECT_FALSE(JsonHelper::parse(c.text).has_value());
        EXPECT_EQ(errorCount(), 1u);
        // The quiet form refuses it too, and says nothing.
        clearLogs();
        EXPECT_FALSE(JsonHelper::tryParse(c.text).has_value());
        EXPECT_TRUE(logs().empty());
    }
}

// Writing and copying recurse into a document; what a reader can produce stays within the
// limit, so both have bounded work on anything read from a text.
TEST_F(JsonHelperTest, ADocumentReadAtTheLimitCopiesAndWritesBack) {
    // The mixed form takes the copy and the writer through arrays and objects in the same
    // document.
    const std::string text = nested(JsonHelper::kMaxDepth, eNest::Mixed);
    const std::optional<Json> node = JsonHelper::parse(text);
    ASSERT_TRUE(node.has_value());
    const Json copy = *node;  // NOLINT(performance-unnecessary-copy-initialization): the copy is the point
    // nested() produces no white space, so the written text must match it byte for byte.
    EXPECT_EQ(JsonHelper::dump(copy), text);
}

}  // namespace
}  // namespace foundation_tests
