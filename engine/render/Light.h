#pragma once
// A directional light: it shines along its object's +Z. The Lit shader uses the first enabled
// one, with the ambient colour.
//
//   auto* sun = go->addComponent<engine::Light>();
//   go->transform()->setEulerAngles({50, -30, 0});
//   engine::Light::ambientColor = {0.2f, 0.2f, 0.2f, 1};

#include "engine/core/Component.h"
#include "engine/core/Types.h"

#include <vector>

namespace engine {

class Light : public Component {
public:
    Color color = Color::white();
    float intensity = 1.0f;
    bool shadows = false;  // recorded; no shadows are drawn yet

    // The direction the light travels, in world space.
    Vector3 direction() const;

    // The first enabled light, or none.
    static Light* main();
    // The scene's ambient light; Runtime::reset() puts it back.
    static Color ambientColor;

protected:
    void onEnable() override;
    void onDisable() override;

public:
    ~Light() override;
};

}  // namespace engine
