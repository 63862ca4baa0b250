#include "foundation/JsonHelper.h"

#include "foundation/Logx.h"

#include <charconv>
#include <cmath>
#include <system_error>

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

std::optional<Json> parseText(std::string_view text, const std::type_info* type) {
    if (text.empty()) return std::nullopt;
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        if (Logx::isActive()) {
            const std::string what = type ? typeName(*type) : std::string("text");
            Logx::error("JsonHelper: cannot read {0}: not valid JSON: {1}", what, e.what());
        }
        return std::nullopt;
    }
}

}  // namespace

std::optional<Json> JsonHelper::parse(std::string_view text) { return parseText(text, nullptr); }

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
