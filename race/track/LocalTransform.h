#pragma once
// The stored pose of an object in the track files (start and finish, race objects, traffic):
// name, tag, layer, world position, world rotation and local scale.

#include "foundation/Fields.h"

#include "engine/core/Types.h"

#include <cstdint>
#include <string>

namespace engine {
class GameObject;
}

class LocalTransform {
public:
    // Gives the object the stored name, tag and layer, its world position and rotation, then
    // its local scale. Nothing for no object.
    void apply(engine::GameObject* object) const;
    // The record of an object's name, tag, layer, world position, world rotation and local scale.
    static LocalTransform parse(const engine::GameObject& object);
    // The stored rotation applied to (0, 0, 1).
    engine::Vector3 forward() const { return rotation * engine::Vector3(0.0f, 0.0f, 1.0f); }

    std::string name;
    std::string tag;
    int32_t layer = 0;
    engine::Vector3 position{0.0f};
    engine::Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Vector3 localScale{1.0f};

    KH_FIELDS(LocalTransform, name, tag, layer, position, rotation, localScale)
};
