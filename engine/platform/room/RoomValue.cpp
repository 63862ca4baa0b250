/*
 * Implements a tagged value that can nest, and an ordered list of keyed properties built on it.
 * The kind tag decides which field counts: readers check it first and hand back a fallback, an
 * empty container or null on a mismatch. Both keyed lookups are linear scans, so order is kept and
 * the first match wins.
 */
#include "engine/platform/room/RoomValue.h"

#include <algorithm>

namespace engine {

RoomValue RoomValue::list(List items) {
    RoomValue v;
    v.m_kind = Kind::List;
    v.m_list = std::move(items);
    return v;
}

// Entries are taken as given, so duplicate keys stay, and find() then sees only the first.
RoomValue RoomValue::map(Map entries) {
    RoomValue v;
    v.m_kind = Kind::Map;
    v.m_map = std::move(entries);
    return v;
}

// Integers beyond 2^53 may be rounded here. A bool isn't converted and gives the fallback.
double RoomValue::asFloat(double fallback) const {
    if (isFloat()) return m_float;
    if (isInt()) return static_cast<double>(m_int);
    return fallback;
}

// The static gives the returned reference something that outlives the call.
const std::string& RoomValue::asString() const {
    static const std::string empty;
    return isString() ? m_string : empty;
}

const RoomValue::List& RoomValue::asList() const {
    static const List empty;
    return isList() ? m_list : empty;
}

const RoomValue::Map& RoomValue::asMap() const {
    static const Map empty;
    return isMap() ? m_map : empty;
}

// A value of another kind loses its old content here.
RoomValue::List& RoomValue::mutableList() {
    if (!isList()) *this = list();
    return m_list;
}

RoomValue::Map& RoomValue::mutableMap() {
    if (!isMap()) *this = map();
    return m_map;
}

const RoomValue* RoomValue::find(std::string_view key) const {
    if (!isMap()) return nullptr;
    for (const auto& [k, v] : m_map)
        if (k == key) return &v;
    return nullptr;
}

// An empty container still counts as one level: [[], 5] gives 2.
int RoomValue::depth() const {
    int inner = 0;
    if (isList()) {
        for (const auto& v : m_list) inner = std::max(inner, v.depth());
        return inner + 1;
    }
    if (isMap()) {
        for (const auto& [k, v] : m_map) inner = std::max(inner, v.depth());
        return inner + 1;
    }
    return 0;
}

bool RoomValue::operator==(const RoomValue& other) const {
    // Bool and Int share m_int, so this check keeps true from equalling 1.
    if (m_kind != other.m_kind) return false;
    switch (m_kind) {
    case Kind::Null: return true;
    case Kind::Bool:
    case Kind::Int: return m_int == other.m_int;
    case Kind::Float:
        // NaN equals NaN here, so that a value that crossed the wire equals what was sent.
        return m_float == other.m_float || (m_float != m_float && other.m_float != other.m_float);
    case Kind::String: return m_string == other.m_string;
    case Kind::List: return m_list == other.m_list;
    // Order matters: the same entries in another order compare unequal.
    case Kind::Map: return m_map == other.m_map;
    }
    return false;
}

// Bypasses set() so that nulls survive. A repeated key keeps its first place with the last value:
// a=1, b=2, a=3 gives a=3, b=2.
RoomProperties::RoomProperties(std::initializer_list<Entry> entries) {
    for (const auto& [key, value] : entries) {
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.first == key; });
        if (it != m_entries.end())
            it->second = value;
        else
            m_entries.emplace_back(key, value);
    }
}

void RoomProperties::set(std::string_view key, RoomValue value) {
    if (value.isNull()) {
        erase(key);
        return;
    }
    for (auto& [k, v] : m_entries) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    m_entries.emplace_back(std::string(key), std::move(value));
}

// Later entries move down, so pointers obtained from find() may no longer be valid.
bool RoomProperties::erase(std::string_view key) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.first == key; });
    if (it == m_entries.end()) return false;
    m_entries.erase(it);
    return true;
}

const RoomValue* RoomProperties::find(std::string_view key) const {
    for (const auto& [k, v] : m_entries)
        if (k == key) return &v;
    return nullptr;
}

void RoomProperties::merge(const RoomProperties& changes) {
    for (const auto& [k, v] : changes.entries()) set(k, v);
}

}  // namespace engine
