#pragma once
// A picture on the UI, as data: colour (tint), the sprite by resource path, how much of it is
// filled (0..1, for bars and radial timers) and whether it catches pointer hits.

#include "engine/core/Component.h"
#include "engine/core/Types.h"

#include <cstdint>
#include <string>

namespace engine {

class Image : public Component {
public:
    enum class FillMethod : int32_t { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

    const Color& color() const { return m_color; }
    void setColor(const Color& c) { m_color = c; }

    // The sprite's resource path; empty for a plain coloured rectangle.
    const std::string& sprite() const { return m_sprite; }
    void setSprite(std::string path) { m_sprite = std::move(path); }

    float fillAmount() const { return m_fillAmount; }
    // Clamped to 0..1; NaN is taken as 0.
    void setFillAmount(float amount);
    FillMethod fillMethod() const { return m_fillMethod; }
    void setFillMethod(FillMethod method) { m_fillMethod = method; }

    bool raycastTarget() const { return m_raycastTarget; }
    void setRaycastTarget(bool target) { m_raycastTarget = target; }

private:
    Color m_color = Color::white();
    std::string m_sprite;
    float m_fillAmount = 1.0f;
    FillMethod m_fillMethod = FillMethod::Radial360;
    bool m_raycastTarget = true;
};

}  // namespace engine
