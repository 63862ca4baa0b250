#pragma once
// Small utilities of the kart physics: components found up a node's chain of parents, layer
// masks and the pick of the largest magnitude.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"

#include <cmath>
#include <cstdint>
#include <span>

namespace DrovaneKartPhysics {

class Kart;
class Wall;

class F {
public:
    F() = delete;

    // The T of the node itself or of its highest ancestor that has one; null when no node of
    // the chain has a T.
    template <class T>
    static T* GetTopmostParentComponent(const engine::Transform* node) {
        T* found = nullptr;
        for (const engine::Transform* t = node; t; t = t->parent()) {
            if (T* c = t->gameObject()->getComponent<T>()) found = c;
        }
        return found;
    }

    template <class T>
    static bool Is(const engine::Component* component) {
        return component && GetTopmostParentComponent<T>(component->transform()) != nullptr;
    }

    static bool IsKart(const engine::Component* component);
    static bool IsWall(const engine::Component* component);
    // The stock item projectile; the game spawns none, so nothing is one.
    static bool IsSpawnedProjectileItem(const engine::Component* component) {
        (void)component;
        return false;
    }

    static bool Contains(engine::LayerMask mask, int32_t layer) {
        if (layer < 0 || layer >= engine::kLayerCount) return false;
        return (mask.value | (1u << layer)) == mask.value;
    }

    // The element of the largest magnitude (the first of equals); 0 for none.
    static float MaxAbs(std::span<const float> values) {
        float pick = 0.0f;
        for (float v : values) {
            if (std::fabs(v) > std::fabs(pick)) pick = v;
        }
        return pick;
    }
};

}  // namespace DrovaneKartPhysics
