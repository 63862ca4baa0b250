#pragma once
// The 32 object layers, their names, and masks of them.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

inline constexpr int32_t kLayerCount = 32;

class Layers {
public:
    // The name of a layer; empty for an unnamed or invalid layer.
    static const std::string& name(int32_t layer);
    // Names a layer (0 to 31); other numbers are refused with an error.
    static void setName(int32_t layer, std::string name);
    // The layer of a name, or -1.
    static int32_t nameToLayer(std::string_view name);
    // Back to the built-in names: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI".
    static void resetNames();
};

struct LayerMask {
    uint32_t value = 0;

    static LayerMask everything() { return {0xFFFFFFFFu}; }
    static LayerMask of(std::initializer_list<int32_t> layers);
    // The mask of the named layers; unknown names add nothing.
    static LayerMask fromNames(std::initializer_list<std::string_view> names);
    bool contains(int32_t layer) const { return layer >= 0 && layer < kLayerCount && (value >> layer) & 1u; }
    friend bool operator==(const LayerMask&, const LayerMask&) = default;
};

}  // namespace engine
