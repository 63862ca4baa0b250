#include "foundation/JsonHelper.h"

#include "foundation/Logx.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>
#include <vector>

namespace KorvaneHelper {
namespace {

// Why the read in progress failed, and where: filled from the failing value outwards.
struct ReadFailure {
    std::string problem;
    std::string place;  // "m_cars[2].m_id"
};

thread_local ReadFailure t_failure;

// A short text of a value for a log line: scalars as written, containers by their kind.
std::string describe(const Json& value) {
    if (value.is_object() || value.is_array()) return std::string(value.type_name());
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    constexpr size_t kMax = 40;
    if (text.size() > kMax) text = text.substr(0, kMax) + "...";
    return text;
}

// Why a text gave no document.
enum class eParseFailure { None, Empty, NotJson, TooDeep };

// Builds the document of a text from the parser's events, as the library's own builder does,
// and stops the parse before it opens an array or object nested deeper than
// JsonHelper::kMaxDepth: nothing deeper is ever built, so no document read from a text can
// take a recursive copy, write or comparison past that depth.
class BoundedBuilder {
public:
    explicit BoundedBuilder(Json& root) : m_root(root) {}

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t& /*text*/) { return put(Json(value)); }
    bool string(Json::string_t& value) { return put(Json(std::move(value))); }
    bool binary(Json::binary_t& /*value*/) { return false; }  // not part of JSON text
    bool start_object(std::size_t /*size*/) { return open(Json::value_t::object); }
    bool start_array(std::size_t /*size*/) { return open(Json::value_t::array); }
    bool key(Json::string_t& name) {
        // A repeated key takes the later value, as with the library's own builder.
        m_slot = &(*m_open.back())[std::move(name)];
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const Json::exception& e) {
        m_failure = eParseFailure::NotJson;
        m_detail = e.what();
        return false;
    }

    eParseFailure failure() const { return m_failure; }
    const std::string& detail() const { return m_detail; }

private:
    // Where the next value goes: the root, the end of the open array, or the slot of the key
    // just read in the open object. Only the innermost open container ever grows, so the
    // pointers to the open ones stay valid.
    Json& place() {
        if (m_open.empty()) return m_root;
        Json& container = *m_open.back();
        if (container.is_array()) {
            auto& array = container.get_ref<Json::array_t&>();
            array.emplace_back();
            return array.back();
        }
        return *m_slot;
    }
    bool put(Json&& value) {
        place() = std::move(value);
        return true;
    }
    bool open(Json::value_t type) {
        if (m_open.size() >= static_cast<size_t>(JsonHelper::kMaxDepth)) {
            m_failure = eParseFailure::TooDeep;
            return false;
        }
        Json& container = place();
        container = Json(type);
        m_open.push_back(&container);
        return true;
    }
    bool close() {
        m_open.pop_back();
        return true;
    }

    Json& m_root;
    std::vector<Json*> m_open;  // the open arrays and objects, outermost first
    Json* m_slot = nullptr;
    eParseFailure m_failure = eParseFailure::None;
    std::string m_detail;
};

// The document of a text nested at most JsonHelper::kMaxDepth levels deep.
std::optional<Json> parseBounded(std::string_view text, eParseFailure& failure, std::string& detail) {
    failure = eParseFailure::None;
    if (text.empty()) {
        failure = eParseFailure::Empty;
        return std::nullopt;
    }
    Json root;
    BoundedBuilder builder(root);
    bool ok = false;
    try {
        ok = Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& e) {
        failure = eParseFailure::NotJson;
        detail = e.what();
        return std::nullopt;
    }
    if (ok) return std::optional<Json>(std::move(root));
    failure = builder.failure() == eParseFailure::None ? eParseFailure::NotJson : builder.failure();
    detail = builder.detail();
    return std::nullopt;
}

std::optional<Json> parseText(std::string_view text, const std::type_info* type) {
    eParseFailure failure = eParseFailure::None;
    std::string detail;
    std::optional<Json> node = parseBounded(text, failure, detail);
    if (node || failure == eParseFailure::Empty || !Logx::isActive()) return node;
    const std::string what = type ? typeName(*type) : std::string("text");
    if (failure == eParseFailure::TooDeep) {
        Logx::error("JsonHelper: cannot read {0}: nested deeper than {1} levels", what, JsonHelper::kMaxDepth);
    } else {
        Logx::error("JsonHelper: cannot read {0}: not valid JSON: {1}", what, detail);
    }
    return node;
}

}  // namespace

std::optional<Json> JsonHelper::parse(std::string_view text) { return parseText(text, nullptr); }

std::optional<Json> JsonHelper::tryParse(std::string_view text) {
    eParseFailure failure = eParseFailure::None;
    std::string detail;
    return parseBounded(text, failure, detail);
}

std::optional<Json> JsonHelper::parseFor(std::string_view text, const std::type_info& type) {
    return parseText(text, &type);
}

std::string JsonHelper::dump(const Json& node, bool prettyPrint) {
    return node.dump(prettyPrint ? 4 : -1, ' ', false, Json::error_handler_t::replace);
}

bool JsonHelper::mismatch(const Json& found, std::string_view expected) {
    if (Logx::isActive()) {
        t_failure.problem = "expected ";
        t_failure.problem.append(expected);
        t_failure.problem += ", found ";
        t_failure.problem += describe(found);
    }
    return false;
}

double JsonHelper::floatToNumber(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double number = 0.0;
    const auto parsed = std::from_chars(text, written.ptr, number);
    // The double of the shortest text is the float again in all but pathological cases of
    // double rounding; then the float's exact value is written instead.
    if (written.ec != std::errc() || parsed.ec != std::errc() || static_cast<float>(number) != value) {
        return static_cast<double>(value);
    }
    return number;
}

void JsonHelper::beginRead() {
    t_failure.problem.clear();
    t_failure.place.clear();
}

void JsonHelper::notePlace(std::string_view segment, bool isIndex) {
    if (!Logx::isActive()) return;
    std::string place;
    if (isIndex) {
        place = "[";
        place.append(segment);
        place += "]";
    } else {
        place.assign(segment);
    }
    if (!t_failure.place.empty() && t_failure.place.front() != '[') place += '.';
    t_failure.place.insert(0, place);
}

void JsonHelper::reportReadFailure(const std::string& typeName) {
    if (!Logx::isActive()) return;
    const std::string& problem = t_failure.problem.empty() ? std::string("a value of the wrong type") : t_failure.problem;
    if (t_failure.place.empty()) {
        Logx::error("JsonHelper: cannot read {0}: {1}", typeName, problem);
    } else {
        Logx::error("JsonHelper: cannot read {0}: {1}: {2}", typeName, t_failure.place, problem);
    }
}

}  // namespace KorvaneHelper
