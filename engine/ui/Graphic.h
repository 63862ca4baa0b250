#pragma once
// What the UI draws: a coloured, optionally grey-scaled element of a canvas that may catch
// pointer hits. Transparent graphics catch hits as well (blockers are transparent images):
// only the raycast-target flag decides.

#include "engine/core/Component.h"
#include "engine/core/Types.h"
#include "engine/ui/UiDirty.h"

#include <cstdint>

namespace engine {

class RectTransform;
class Canvas;

class Graphic : public Component {
public:
    const Color& color() const { return m_color; }
    void setColor(const Color& c) { m_color = c; }
    bool raycastTarget() const { return m_raycastTarget; }
    void setRaycastTarget(bool target) {
        if (target == m_raycastTarget) return;
        m_raycastTarget = target;
        ui::markStructureChanged();
    }
    // The grey-scale material: 0 the picture's own colours, 1 fully grey.
    float grayScale() const { return m_grayScale; }
    void setGrayScale(float amount) { m_grayScale = amount; }
    // A tint multiplied in when drawn (a button's state); never written into the colour.
    const Color& drawTint() const { return m_tint; }
    void setDrawTint(const Color& tint) { m_tint = tint; }

    RectTransform* rectTransform() const;

protected:
    Graphic() = default;
    // A class that overrides these calls them: the hit tests' cache watches them.
    void onEnable() override { ui::markStructureChanged(); }
    void onDisable() override { ui::markStructureChanged(); }

private:
    Color m_color = Color::white();
    Color m_tint = Color::white();
    float m_grayScale = 0.0f;
    bool m_raycastTarget = true;
};

}  // namespace engine
