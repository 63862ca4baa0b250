#pragma once
// Records to JSON text and back, optionally enciphered with a key pair (see AES).
//
//   struct LocalCar : LocalRecord {
//       int64_t m_uuid = 0;
//       std::vector<LocalParts> m_parts;
//       KH_FIELDS_WITH_BASE(LocalCar, LocalRecord, m_uuid, m_parts)
//   };
//
//   const std::string text = JsonHelper::toJson(car);                 // {"m_id":3,"m_uuid":7,"m_parts":[]}
//   std::optional<LocalCar> back = JsonHelper::fromJson<LocalCar>(text);
//   const std::string saved = JsonHelper::toJson(car, dbCrypto);     // Base64 ciphertext
//
// Mapping:
// - A record (a type with a public field list, see Fields.h; the fields it names may be
//   private) is one object: its fields under their
//   declared names, the base record's first, in declared order. Reading fills a new record:
//   keys it has take their values, other keys are ignored, and a field whose key is absent
//   keeps the value its constructor gives it.
// - bool as true/false; integers of every width and floating-point numbers as numbers (64-bit
//   integers exactly; a float is written with the shortest text that reads back to the same
//   float); std::string as a string; an enumeration as its integer; std::vector as an array;
//   glm::vec2 / vec3 as {"x","y"(,"z")} and glm::quat as {"x","y","z","w"}.
// - Other types join in with a specialisation of JsonCodec<T> (see below).
//
// Reading never throws. The empty text gives no record (std::nullopt) silently; a text that is
// not JSON, one nested deeper than kMaxDepth, or a value of the wrong JSON type or out of range
// for its field, gives no record and logs an error naming the record type (and the field). A
// text that cannot be deciphered becomes the empty text, so it gives no record, silently.

#include "foundation/AES.h"
#include "foundation/Crypto.h"
#include "foundation/Fields.h"
#include "foundation/TypeName.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace KorvaneHelper {

// The JSON document of the helper: objects keep their keys in insertion order.
using Json = nlohmann::ordered_json;

// How a type maps to JSON. Specialise it for a type of your own:
//
//   template <>
//   struct KorvaneHelper::JsonCodec<LapTime> {
//       static void write(Json& out, const LapTime& v) { JsonHelper::write(out, v.m_milliseconds); }
//       static bool read(const Json& in, LapTime& v) { return JsonHelper::read(in, v.m_milliseconds); }
//   };
//
// `write` fills `out` (a null value on entry). `read` fills `value` from `in` and returns false
// when `in` does not fit; JsonHelper::mismatch says why, and JsonHelper::readKey / readElement
// name the place of a failure inside a nested value. The specialisation must be seen before
// first use.
template <class T>
struct JsonCodec;

// A type that JsonHelper can write and read.
template <class T>
concept JsonMapped = requires(Json& out, const Json& in, const T& value, T& target) {
    JsonCodec<T>::write(out, value);
    { JsonCodec<T>::read(in, target) } -> std::same_as<bool>;
};

class JsonHelper {
public:
    JsonHelper() = delete;

    // ---- text ----

    // The JSON of `obj`: without pretty printing no white space between tokens, with it
    // indented by four spaces.
    template <class T>
    static std::string toJson(const T& obj, bool prettyPrint = false) {
        return dump(toNode(obj), prettyPrint);
    }

    // The JSON of `obj`, enciphered with AES::Encode when `crypto` is not empty.
    template <class T>
    static std::string toJson(const T& obj, const Crypto& crypto, bool prettyPrint = false) {
        std::string json = toJson(obj, prettyPrint);
        if (crypto.isEmpty()) return json;
        return AES::Encode(json, crypto, true);
    }

    // The value read from the text; none for the empty text or a failure (logged).
    template <class T>
    static std::optional<T> fromJson(std::string_view json) {
        const std::optional<Json> node = parseFor(json, typeid(T));
        if (!node) return std::nullopt;
        return fromNode<T>(*node);
    }

    // As fromJson(json), deciphering the text with AES::Decode first when `crypto` is not empty.
    template <class T>
    static std::optional<T> fromJson(std::string_view json, const Crypto& crypto) {
        if (crypto.isEmpty()) return fromJson<T>(json);
        return fromJson<T>(AES::Decode(json, crypto, true));
    }

    // ---- documents (for code that builds JSON by hand) ----

    template <class T>
    static Json toNode(const T& value) {
        Json out;
        write(out, value);
        return out;
    }

    // A new T (default-constructed, then filled from `node`); none when the node does not fit,
    // which is logged as an error.
    template <class T>
    static std::optional<T> fromNode(const Json& node) {
        static_assert(std::is_default_constructible_v<T>, "JsonHelper reads into a default-constructed value");
        beginRead();
        T value{};
        if (!read(node, value)) {
            reportReadFailure(typeName<T>());
            return std::nullopt;
        }
        return value;
    }

    // The deepest nesting of arrays and objects a text may have: "[]" is one level, "[[]]" two.
    // A deeper text is refused while it is parsed, before any of its deeper part is built, so
    // that no hostile text reaches the recursive copy and write of a document.
    static constexpr int kMaxDepth = 256;

    // The document of a text: none for the empty text (silently) and for a text that is not
    // JSON or nests deeper than kMaxDepth (logged as an error).
    static std::optional<Json> parse(std::string_view text);
    // The same, logging nothing (for texts whose content must stay out of the log).
    static std::optional<Json> tryParse(std::string_view text);
    // The text of a document. Text that is not valid UTF-8 is written with U+FFFD in its place.
    static std::string dump(const Json& node, bool prettyPrint = false);

    // ---- building blocks of codecs ----

    template <class T>
    static void write(Json& out, const T& value) {
        static_assert(JsonMapped<std::remove_cv_t<T>>,
                      "no JSON mapping for this type: give it a field list (Fields.h) or a JsonCodec");
        JsonCodec<std::remove_cv_t<T>>::write(out, value);
    }

    template <class T>
    static bool read(const Json& in, T& value) {
        static_assert(JsonMapped<std::remove_cv_t<T>>,
                      "no JSON mapping for this type: give it a field list (Fields.h) or a JsonCodec");
        return JsonCodec<std::remove_cv_t<T>>::read(in, value);
    }

    // Reads the member `key` of the object `in` into `value`; an absent key leaves `value` as it
    // is. A failure names the key in the logged place.
    template <class T>
    static bool readKey(const Json& in, std::string_view key, T& value) {
        const auto it = in.find(key);
        if (it == in.end()) return true;
        if (read(*it, value)) return true;
        notePlace(key, false);
        return false;
    }

    // Reads the element `index` of the array `in`; a failure names the index.
    template <class T>
    static bool readElement(const Json& in, size_t index, T& value) {
        if (read(in[index], value)) return true;
        notePlace(std::to_string(index), true);
        return false;
    }

    // Notes that `found` is not `expected` (for instance "an integer") and returns false.
    static bool mismatch(const Json& found, std::string_view expected);

    // The number written for a float: the double nearest to the float's shortest round-trip
    // text (0.1f is written as 0.1), which reads back to the same float.
    static double floatToNumber(float value);

private:
    static std::optional<Json> parseFor(std::string_view text, const std::type_info& type);
    static void beginRead();
    static void notePlace(std::string_view segment, bool isIndex);
    static void reportReadFailure(const std::string& typeName);
};

// ---- the mappings of the language's and glm's types ----

template <>
struct JsonCodec<bool> {
    static void write(Json& out, bool value) { out = value; }
    static bool read(const Json& in, bool& value) {
        if (!in.is_boolean()) return JsonHelper::mismatch(in, "true or false");
        value = in.get<bool>();
        return true;
    }
};

template <class T>
    requires std::integral<T> && (!std::same_as<T, bool>)
struct JsonCodec<T> {
    static void write(Json& out, T value) {
        if constexpr (std::is_signed_v<T>) {
            out = static_cast<int64_t>(value);
        } else {
            out = static_cast<uint64_t>(value);
        }
    }
    static bool read(const Json& in, T& value) {
        if (in.is_number_unsigned()) {
            const auto number = in.get<uint64_t>();
            if (!std::in_range<T>(number)) return JsonHelper::mismatch(in, "an integer in range");
            value = static_cast<T>(number);
            return true;
        }
        if (in.is_number_integer()) {
            const auto number = in.get<int64_t>();
            if (!std::in_range<T>(number)) return JsonHelper::mismatch(in, "an integer in range");
            value = static_cast<T>(number);
            return true;
        }
        return JsonHelper::mismatch(in, "an integer");
    }
};

template <class T>
    requires std::floating_point<T>
struct JsonCodec<T> {
    static void write(Json& out, T value) {
        if constexpr (std::is_same_v<T, float>) {
            out = JsonHelper::floatToNumber(value);
        } else {
            out = static_cast<double>(value);
        }
    }
    static bool read(const Json& in, T& value) {
        if (!in.is_number()) return JsonHelper::mismatch(in, "a number");
        value = static_cast<T>(in.get<double>());
        return true;
    }
};

template <>
struct JsonCodec<std::string> {
    static void write(Json& out, const std::string& value) { out = value; }
    static bool read(const Json& in, std::string& value) {
        if (!in.is_string()) return JsonHelper::mismatch(in, "a string");
        value = in.get_ref<const std::string&>();
        return true;
    }
};

// Enumerations as their integer value.
template <class T>
    requires std::is_enum_v<T>
struct JsonCodec<T> {
    using Underlying = std::underlying_type_t<T>;
    static void write(Json& out, T value) { JsonCodec<Underlying>::write(out, static_cast<Underlying>(value)); }
    static bool read(const Json& in, T& value) {
        Underlying number{};
        if (!JsonCodec<Underlying>::read(in, number)) return false;
        value = static_cast<T>(number);
        return true;
    }
};

template <class T, class Allocator>
struct JsonCodec<std::vector<T, Allocator>> {
    static void write(Json& out, const std::vector<T, Allocator>& list) {
        out = Json::array();
        auto& array = out.get_ref<Json::array_t&>();
        array.reserve(list.size());
        for (const auto& item : list) {
            array.emplace_back();
            JsonHelper::write(array.back(), static_cast<const T&>(item));
        }
    }
    static bool read(const Json& in, std::vector<T, Allocator>& list) {
        if (!in.is_array()) return JsonHelper::mismatch(in, "an array");
        std::vector<T, Allocator> result;
        result.reserve(in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            T item{};
            if (!JsonHelper::readElement(in, i, item)) return false;
            result.push_back(std::move(item));
        }
        list = std::move(result);
        return true;
    }
};

// The number of saved fields of a record, its base records' included.
template <class T>
constexpr size_t countFields() {
    size_t count = std::tuple_size_v<decltype(T::fieldList())>;
    if constexpr (!std::is_void_v<typename T::FieldsBase>) count += countFields<typename T::FieldsBase>();
    return count;
}

// Records: one object of their fields, the base record's first.
template <class T>
    requires HasFields<T>
struct JsonCodec<T> {
    static_assert(std::is_same_v<typename T::FieldsSelf, T>,
                  "a record derived from a record needs its own KH_FIELDS_WITH_BASE, or its fields are lost");

    static constexpr size_t fieldCount() { return countFields<T>(); }

    static void write(Json& out, const T& record) {
        out = Json::object();
        out.get_ref<Json::object_t&>().reserve(fieldCount());
        forEachField(record, [&](const char* name, const auto& member) { JsonHelper::write(out[name], member); });
    }
    static bool read(const Json& in, T& record) {
        if (!in.is_object()) return JsonHelper::mismatch(in, "an object");
        bool ok = true;
        forEachField(record, [&](const char* name, auto& member) {
            if (ok) ok = JsonHelper::readKey(in, name, member);
        });
        return ok;
    }
};

template <glm::length_t L, glm::qualifier Q>
    requires(L == 2 || L == 3)
struct JsonCodec<glm::vec<L, float, Q>> {
    using Vec = glm::vec<L, float, Q>;
    static void write(Json& out, const Vec& v) {
        out = Json::object();
        JsonHelper::write(out["x"], v.x);
        JsonHelper::write(out["y"], v.y);
        if constexpr (L == 3) JsonHelper::write(out["z"], v.z);
    }
    static bool read(const Json& in, Vec& v) {
        if (!in.is_object()) return JsonHelper::mismatch(in, "an object");
        bool ok = JsonHelper::readKey(in, "x", v.x) && JsonHelper::readKey(in, "y", v.y);
        if constexpr (L == 3) ok = ok && JsonHelper::readKey(in, "z", v.z);
        return ok;
    }
};

template <glm::qualifier Q>
struct JsonCodec<glm::qua<float, Q>> {
    using Quat = glm::qua<float, Q>;
    static void write(Json& out, const Quat& q) {
        out = Json::object();
        JsonHelper::write(out["x"], q.x);
        JsonHelper::write(out["y"], q.y);
        JsonHelper::write(out["z"], q.z);
        JsonHelper::write(out["w"], q.w);
    }
    static bool read(const Json& in, Quat& q) {
        if (!in.is_object()) return JsonHelper::mismatch(in, "an object");
        return JsonHelper::readKey(in, "x", q.x) && JsonHelper::readKey(in, "y", q.y) &&
               JsonHelper::readKey(in, "z", q.z) && JsonHelper::readKey(in, "w", q.w);
    }
};

// A shared record as the record itself, or null for none; reading makes a new shared object.
template <class T>
struct JsonCodec<std::shared_ptr<T>> {
    static void write(Json& out, const std::shared_ptr<T>& value) {
        if (!value) {
            out = nullptr;
            return;
        }
        JsonHelper::write(out, *value);
    }
    static bool read(const Json& in, std::shared_ptr<T>& value) {
        if (in.is_null()) {
            value.reset();
            return true;
        }
        auto made = std::make_shared<std::remove_const_t<T>>();
        if (!JsonHelper::read(in, *made)) return false;
        value = std::move(made);
        return true;
    }
};

}  // namespace KorvaneHelper
