#pragma once
// The placeholder body of a kart, built in code (there is no art): a chassis, a nose, a rear
// wing and a driver's helmet in the kart's visual holder (in its "Meshes" child when it has
// one), and a tyre model on each wheel that becomes the wheel's `visualWheel`, so that spin
// and steering show; a light hub block on each tyre makes the spin visible. Under 1,000
// triangles in all; no colliders, so the kart drives as before.
//
//   KartBody::build(kartObject, KartBody::colorOfModel(30101));

#include "engine/core/Types.h"

#include <cstdint>

namespace engine {
class GameObject;
}

namespace DrovaneKartPhysics {

class KartBody {
public:
    KartBody() = delete;

    // The body colour of a car model (30101 to 30104, one per car type); grey for others.
    static engine::Color colorOfModel(int32_t modelId);
    // The body colours of the default karts on a grid, by kart index (wrapping).
    static engine::Color colorOfKart(int32_t index);
    // Builds the body under the kart of `kartObject` (nothing without a kart); gives the
    // body's root ("KartBody").
    static engine::GameObject* build(engine::GameObject* kartObject, const engine::Color& color);
    // Triangles of the whole body: four tyres and the parts above.
    static int32_t triangleCount(const engine::GameObject* kartObject);
};

}  // namespace DrovaneKartPhysics
