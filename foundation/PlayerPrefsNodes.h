#pragma once
// A list of preference entries (key and value texts) carried as one JSON record, as the cloud
// save packs the saved databases:
//
//   PlayerPrefsNodes nodes;
//   nodes.add("User", userDb);                       // the value is the record's plain JSON
//   const std::string json = JsonHelper::toJson(nodes);
//   // {"nodes":[{"key":"User","value":"{\"m_isUsed\":false,…}"}]}

#include "foundation/Fields.h"
#include "foundation/JsonHelper.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace KorvaneHelper {

struct PlayerPrefsNode {
    std::string key;
    std::string value;

    bool operator==(const PlayerPrefsNode&) const = default;

    KH_FIELDS(PlayerPrefsNode, key, value)
};

struct PlayerPrefsNodes {
    std::vector<PlayerPrefsNode> nodes;

    // Appends a node with the two texts.
    void add(std::string key, std::string value) { nodes.push_back({std::move(key), std::move(value)}); }

    // Appends a node whose value is the record's JSON: plain (never enciphered), not indented.
    template <class T>
        requires JsonMapped<T> && (!std::is_convertible_v<const T&, std::string_view>)
    void add(std::string key, const T& obj) {
        nodes.push_back({std::move(key), JsonHelper::toJson(obj, false)});
    }

    KH_FIELDS(PlayerPrefsNodes, nodes)
};

}  // namespace KorvaneHelper
