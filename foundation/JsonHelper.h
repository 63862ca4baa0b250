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

#include <array>
#include <concepts>
#include <cstring>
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
// `write` fills `out` (a null value on entry). A codec may also have
// `static void write(JsonWriter& out, const T& v)`, which writes the same value as text directly
// (the compact text JsonHelper::toJson gives); without it the value's document is written.
// `read` fills `value` from `in` and returns false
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

// Writes compact JSON text straight into a string, token by token, with the same bytes as the
// compact dump of the equivalent document (JsonHelper::dump): strings escaped the same way
// (invalid UTF-8 becomes U+FFFD), numbers in the same form, non-finite numbers as null. The
// writer places the commas; the caller keeps the structure well-formed (a key before each
// value of an object). The text is appended to `out`, which holds exactly the text once the
// writer is finished (finish(), or its end); until then `out` has room beyond it.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : m_out(out), m_next(out.data() + out.size()), m_end(m_next) {}
    ~JsonWriter() { finish(); }
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    // Cuts `out` to the text written. Writing may go on after it.
    void finish() {
        m_out.resize(static_cast<size_t>(m_next - m_out.data()));
        m_next = m_out.data() + m_out.size();
        m_end = m_next;
    }

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    // The key of the next member of the open object.
    void key(std::string_view name) {
        separate();
        quoted(name);
        put(':');
        m_needsComma = false;
    }
    // The same for a key that needs no escape (see isPlainKey), copied as it is.
    void plainKey(std::string_view name) {
        char* next = room(name.size() + 4);
        if (m_needsComma) *next++ = ',';
        *next++ = '"';
        std::memcpy(next, name.data(), name.size());
        next += name.size();
        *next++ = '"';
        *next++ = ':';
        m_next = next;
        m_needsComma = false;
    }

    void null() { token(",null"); }
    void boolean(bool value) { token(value ? std::string_view(",true") : std::string_view(",false")); }
    void integer(int64_t value);
    void unsignedInteger(uint64_t value);
    // A double as the document writes it: a short text that reads back to it, "1.0" rather
    // than "1", with an exponent from 1e15 up and below 1e-4; null when it is not finite.
    void number(double value);
    void string(std::string_view value) {
        separate();
        quoted(value);
        m_needsComma = true;
    }
    // A whole document, as its compact dump.
    void document(const Json& node);

    // Whether `name` is written between quotes as it is: printable ASCII only, with neither
    // the quote nor the backslash (so every field name of a record).
    static constexpr bool isPlainKey(std::string_view name) {
        for (const char c : name) {
            if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
        }
        return true;
    }

private:
    // Room for `size` more bytes at m_next.
    char* room(size_t size) {
        if (static_cast<size_t>(m_end - m_next) < size) grow(size);
        return m_next;
    }
    void grow(size_t size);
    void put(char c) {
        *room(1) = c;
        ++m_next;
    }
    void put(const char* text, size_t size) {
        if (size == 0) return;  // `text` may be null then
        std::memcpy(room(size), text, size);
        m_next += size;
    }
    void separate() {
        if (m_needsComma) put(',');
    }
    void open(char bracket) {
        char* next = room(2);
        if (m_needsComma) *next++ = ',';
        *next++ = bracket;
        m_next = next;
        m_needsComma = false;
    }
    void close(char bracket) {
        put(bracket);
        m_needsComma = true;
    }
    // `text` starts with the comma, written only after a value.
    void token(std::string_view text) {
        if (!m_needsComma) text.remove_prefix(1);
        put(text.data(), text.size());
        m_needsComma = true;
    }
    // `text` as a JSON string, quotes included.
    void quoted(std::string_view text);

    std::string& m_out;
    char* m_next;  // where the next byte goes, inside m_out
    char* m_end;   // the end of m_out
    bool m_needsComma = false;  // a value was just completed at the current level
};

// A type whose codec also writes text directly: `static void write(JsonWriter&, const T&)`.
// A codec without it is written through its document.
template <class T>
concept JsonStreamed = requires(JsonWriter& out, const T& value) { JsonCodec<T>::write(out, value); };

class JsonHelper {
public:
    JsonHelper() = delete;

    // ---- text ----

    // The JSON of `obj`: without pretty printing no white space between tokens, with it
    // indented by four spaces.
    template <class T>
    static std::string toJson(const T& obj, bool prettyPrint = false) {
        if (prettyPrint) return dump(toNode(obj), true);
        std::string text;
        {
            JsonWriter writer(text);  // finishes the text at its end
            write(writer, obj);
        }
        return text;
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

    // Writes `value` as text: through its codec's text writer where it has one, else through
    // its document.
    template <class T>
    static void write(JsonWriter& out, const T& value) {
        using Plain = std::remove_cv_t<T>;
        static_assert(JsonMapped<Plain>, "no JSON mapping for this type: give it a field list (Fields.h) or a JsonCodec");
        if constexpr (JsonStreamed<Plain>) {
            JsonCodec<Plain>::write(out, value);
        } else {
            out.document(toNode(value));
        }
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
    static void write(JsonWriter& out, bool value) { out.boolean(value); }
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
    static void write(JsonWriter& out, T value) {
        if constexpr (std::is_signed_v<T>) {
            out.integer(static_cast<int64_t>(value));
        } else {
            out.unsignedInteger(static_cast<uint64_t>(value));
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
    static void write(JsonWriter& out, T value) {
        if constexpr (std::is_same_v<T, float>) {
            out.number(JsonHelper::floatToNumber(value));
        } else {
            out.number(static_cast<double>(value));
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
    static void write(JsonWriter& out, const std::string& value) { out.string(value); }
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
    static void write(JsonWriter& out, T value) { JsonCodec<Underlying>::write(out, static_cast<Underlying>(value)); }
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
    static void write(JsonWriter& out, const std::vector<T, Allocator>& list) {
        out.beginArray();
        for (const auto& item : list) JsonHelper::write(out, static_cast<const T&>(item));
        out.endArray();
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

// Appends the names of the saved fields of T, its base records' first, at names[next...].
template <class T>
constexpr void collectFieldNames(std::string_view* names, size_t& next) {
    if constexpr (!std::is_void_v<typename T::FieldsBase>) collectFieldNames<typename T::FieldsBase>(names, next);
    std::apply([&](const auto&... field) { ((names[next++] = std::string_view(field.name)), ...); }, T::fieldList());
}

// Whether no two saved fields of T (its base records' included) have the same name.
template <class T>
constexpr bool hasDistinctFieldNames() {
    constexpr size_t count = countFields<T>();
    if constexpr (count < 2) {
        return true;
    } else {
        std::array<std::string_view, count> names{};
        size_t next = 0;
        collectFieldNames<T>(names.data(), next);
        for (size_t i = 0; i < count; ++i) {
            for (size_t j = i + 1; j < count; ++j) {
                if (names[i] == names[j]) return false;
            }
        }
        return true;
    }
}

// Whether every saved field name of T needs no escape in JSON.
template <class T>
constexpr bool hasPlainFieldNames() {
    constexpr size_t count = countFields<T>();
    if constexpr (count == 0) {
        return true;
    } else {
        std::array<std::string_view, count> names{};
        size_t next = 0;
        collectFieldNames<T>(names.data(), next);
        for (const std::string_view name : names) {
            if (!JsonWriter::isPlainKey(name)) return false;
        }
        return true;
    }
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
    static void write(JsonWriter& out, const T& record) {
        if constexpr (!hasDistinctFieldNames<T>()) {
            // A derived record that saves a field under a name its base already uses: in the
            // document the later value takes the earlier key's place, once; the text keeps that.
            out.document(JsonHelper::toNode(record));
        } else {
            out.beginObject();
            forEachField(record, [&](const char* name, const auto& member) {
                if constexpr (hasPlainFieldNames<T>()) {
                    out.plainKey(name);
                } else {
                    out.key(name);
                }
                JsonHelper::write(out, member);
            });
            out.endObject();
        }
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
    static void write(JsonWriter& out, const Vec& v) {
        out.beginObject();
        out.key("x");
        JsonHelper::write(out, v.x);
        out.key("y");
        JsonHelper::write(out, v.y);
        if constexpr (L == 3) {
            out.key("z");
            JsonHelper::write(out, v.z);
        }
        out.endObject();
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
    static void write(JsonWriter& out, const Quat& q) {
        out.beginObject();
        out.key("x");
        JsonHelper::write(out, q.x);
        out.key("y");
        JsonHelper::write(out, q.y);
        out.key("z");
        JsonHelper::write(out, q.z);
        out.key("w");
        JsonHelper::write(out, q.w);
        out.endObject();
    }
    static bool read(const Json& in, Quat& q) {
        if (!in.is_object()) return JsonHelper::mismatch(in, "an object");
        return JsonHelper::readKey(in, "x", q.x) && JsonHelper::readKey(in, "y", q.y) &&
               JsonHelper::readKey(in, "z", q.z) && JsonHelper::readKey(in, "w", q.w);
    }
};

// The written form of a shared record: the record itself, or null for none. Codecs of shared
// records that read in their own way derive their writes from it.
template <class T>
struct SharedPointerWrites {
    static void write(Json& out, const std::shared_ptr<T>& value) {
        if (!value) {
            out = nullptr;
            return;
        }
        JsonHelper::write(out, *value);
    }
    static void write(JsonWriter& out, const std::shared_ptr<T>& value) {
        if (!value) {
            out.null();
            return;
        }
        JsonHelper::write(out, *value);
    }
};

// A shared record as the record itself, or null for none; reading makes a new shared object.
template <class T>
struct JsonCodec<std::shared_ptr<T>> : SharedPointerWrites<T> {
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

// An optional value as the value itself, or null for none (a string that may be null, say);
// reading null gives none.
template <class T>
struct JsonCodec<std::optional<T>> {
    static void write(Json& out, const std::optional<T>& value) {
        if (!value) {
            out = nullptr;
            return;
        }
        JsonHelper::write(out, *value);
    }
    static void write(JsonWriter& out, const std::optional<T>& value) {
        if (!value) {
            out.null();
            return;
        }
        JsonHelper::write(out, *value);
    }
    static bool read(const Json& in, std::optional<T>& value) {
        if (in.is_null()) {
            value.reset();
            return true;
        }
        T made{};
        if (!JsonHelper::read(in, made)) return false;
        value = std::move(made);
        return true;
    }
};

}  // namespace KorvaneHelper
