#pragma once
// A ground surface's grip and speed factors, shared by tyre marks and sounds.

#include <string>

namespace DrovaneKartPhysics {

struct GroundSurfacePreset {
    float friction = 1.0f;
    bool useColliderFriction = false;
    float speed = 1.0f;
    std::string tireMarkMaterial;  // the tyre-mark mesh's material, by path
    bool alwaysSlide = false;      // every moving wheel on it slides
    std::string tireSnd;           // the rolling sound, by path
};

}  // namespace DrovaneKartPhysics
