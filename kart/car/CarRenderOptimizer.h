#pragma once
// The car templates' render optimiser: once a frame, after the updates, it hides the car's
// renderers while the car is farther than `m_hideDistance` from the main camera and shows them
// again when it comes back. It only ever shows what it hid itself (a brake light switched off
// by its own code stays off). Switched off, it shows everything it hid; the car preview
// switches it off while a car stands in a window.

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {
class Renderer;
}

class CarRenderOptimizer final : public engine::Component {
public:
    float m_hideDistance = 200.0f;

    bool isHidden() const { return m_isHidden; }

protected:
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

private:
    void hide();
    void show();

    std::vector<engine::Ref<engine::Renderer>> m_hidden;
    bool m_isHidden = false;
};
