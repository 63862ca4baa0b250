/*
 * Keeps one process-wide table of layer names, built on first use, and turns layer numbers or
 * names into bit masks. Renames and lookups share that table, so a rename affects later lookups
 * and masks built from names, while masks already built hold only bits and stay as they were.
 */
#include "engine/core/Layers.h"

#include "engine/core/Log.h"

#include <array>

namespace engine {

namespace {
std::array<std::string, kLayerCount>& names() {
    static std::array<std::string, kLayerCount> n = [] {
        std::array<std::string, kLayerCount> a;
        a[0] = "Default";
        a[1] = "TransparentFX";
        a[2] = "Ignore Raycast";
        a[4] = "Water";
        a[5] = "UI";
        return a;
    }();
    return n;
}
}  // namespace

const std::string& Layers::name(int32_t layer) {
    static const std::string none;
    if (layer < 0 || layer >= kLayerCount) return none;
    return names()[static_cast<size_t>(layer)];
}

void Layers::setName(int32_t layer, std::string name) {
    if (layer < 0 || layer >= kLayerCount) {
        Log::error("layer " + std::to_string(layer) + " is out of range 0 to 31");
        return;
    }
    names()[static_cast<size_t>(layer)] = std::move(name);
}

int32_t Layers::nameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so without this test an empty name would match the first
    // of them, layer 3 under the built-in names.
    if (name.empty()) return -1;
    const auto& n = names();
    for (int32_t i = 0; i < kLayerCount; ++i) {
        if (n[static_cast<size_t>(i)] == name) return i;
    }
    return -1;
}

void Layers::resetNames() {
    auto& n = names();
    n = {};
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
}

LayerMask LayerMask::of(std::initializer_list<int32_t> layers) {
    LayerMask m;
    for (int32_t l : layers) {
        // The range test also keeps the shift defined. Layers 0 and 5 give 1 | 32 = 33.
        if (l >= 0 && l < kLayerCount) m.value |= 1u << l;
    }
    return m;
}

LayerMask LayerMask::fromNames(std::initializer_list<std::string_view> list) {
    LayerMask m;
    for (std::string_view n : list) {
        const int32_t l = Layers::nameToLayer(n);
        if (l >= 0) m.value |= 1u << l;
    }
    return m;
}

}  // namespace engine
