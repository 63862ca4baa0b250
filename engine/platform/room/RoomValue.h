#pragma once
// The values carried by the room service: tagged scalars, texts, lists and ordered maps, nested at
// most kMaxRoomValueDepth containers deep, and the ordered property lists of rooms and players.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Containers (lists and maps) may nest this many levels; a fifth level is refused on the wire.
inline constexpr int kMaxRoomValueDepth = 4;

class RoomValue {
public:
    enum class Kind : uint8_t { Null = 0, Bool, Int, Float, String, List, Map };
    using List = std::vector<RoomValue>;
    using Map = std::vector<std::pair<std::string, RoomValue>>;

    RoomValue() = default;
    RoomValue(bool b) : m_kind(Kind::Bool), m_int(b ? 1 : 0) {}
    RoomValue(int32_t i) : m_kind(Kind::Int), m_int(i) {}
    RoomValue(int64_t i) : m_kind(Kind::Int), m_int(i) {}
    RoomValue(double f) : m_kind(Kind::Float), m_float(f) {}
    RoomValue(float f) : m_kind(Kind::Float), m_float(f) {}
    RoomValue(std::string s) : m_kind(Kind::String), m_string(std::move(s)) {}
    RoomValue(const char* s) : m_kind(Kind::String), m_string(s) {}
    RoomValue(std::string_view s) : m_kind(Kind::String), m_string(s) {}
    static RoomValue list(List items = {});
    static RoomValue map(Map entries = {});

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isBool() const { return m_kind == Kind::Bool; }
    bool isInt() const { return m_kind == Kind::Int; }
    bool isFloat() const { return m_kind == Kind::Float; }
    bool isString() const { return m_kind == Kind::String; }
    bool isList() const { return m_kind == Kind::List; }
    bool isMap() const { return m_kind == Kind::Map; }

    // The value, or the fallback when it is of another kind (an int reads as a float too).
    bool asBool(bool fallback = false) const { return isBool() ? m_int != 0 : fallback; }
    int64_t asInt(int64_t fallback = 0) const { return isInt() ? m_int : fallback; }
    double asFloat(double fallback = 0.0) const;
    const std::string& asString() const;  // empty unless a text
    const List& asList() const;            // empty unless a list
    const Map& asMap() const;              // empty unless a map
    List& mutableList();                   // makes the value a list when it is not one
    Map& mutableMap();                     // makes the value a map when it is not one

    // A map entry by key, or nullptr.
    const RoomValue* find(std::string_view key) const;

    // Containers in the deepest branch: 0 for a scalar, 1 for a flat list, ...
    int depth() const;

    bool operator==(const RoomValue& other) const;

private:
    Kind m_kind = Kind::Null;
    int64_t m_int = 0;
    double m_float = 0.0;
    std::string m_string;
    List m_list;
    Map m_map;
};

// Properties in the order they were first set. Setting a known key replaces its value in place;
// setting a key to null removes it (the service's way of deleting a property). A list written out
// ({{"a", 1}, {"b", RoomValue()}}) keeps its null entries: as a change list, they remove.
class RoomProperties {
public:
    using Entry = std::pair<std::string, RoomValue>;

    RoomProperties() = default;
    RoomProperties(std::initializer_list<Entry> entries);

    void set(std::string_view key, RoomValue value);
    bool erase(std::string_view key);
    const RoomValue* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // Every entry of `changes` set in order (null values remove).
    void merge(const RoomProperties& changes);

    const std::vector<Entry>& entries() const { return m_entries; }
    std::vector<Entry>& mutableEntries() { return m_entries; }
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void clear() { m_entries.clear(); }

    bool operator==(const RoomProperties& other) const { return m_entries == other.m_entries; }

private:
    std::vector<Entry> m_entries;
};

}  // namespace engine
