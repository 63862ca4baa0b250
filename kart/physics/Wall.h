#pragma once
// Marker and contact components the kart looks for on what it touches.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "kart/physics/Kart.h"

#include <cstdint>

namespace DrovaneKartPhysics {

// An object that has it (or has it on an ancestor) is a wall for the component wall test.
class Wall final : public engine::Component {};

// Touching it spins a kart out.
class Hazard final : public engine::Component {
public:
    Kart::SpinAxis spinAxis = Kart::SpinAxis::Yaw;
    int32_t spinCount = 1;
};

// On a kart's box collider object: the kart the box belongs to (set by the object's template).
// Another kart that hits this box reads its friction (the traffic impact).
class KartBoxCollider final : public engine::Component {
public:
    engine::Ref<Kart> m_kart;

    // The kart's otherCollisionKartFriction; 0 when the box has no (live) kart.
    float otherCollisionKartFriction() const {
        const Kart* kart = m_kart.get();
        return kart ? kart->otherCollisionKartFriction : 0.0f;
    }
};

}  // namespace DrovaneKartPhysics
