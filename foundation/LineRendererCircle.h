#pragma once
// Draws a circle around its object with the line renderer on the same object: m_arcCount
// segments in the plane across the object's up axis, the last point repeating the first.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/LineRenderer.h"

#include <cstdint>

namespace KorvaneHelper {

class LineRendererCircle : public engine::Component {
public:
    // ---- settings ----
    float m_radius = 1.0f;
    // The number of segments; below 1 nothing is drawn (a warning).
    int32_t m_arcCount = 1;

    float radius() const { return m_radius; }
    void setRadius(float radius) { m_radius = radius; }

protected:
    void start() override;
    void update() override;

private:
    // False (with one warning per bad count) when m_arcCount is below 1.
    bool checkArcCount();

    engine::Ref<engine::LineRenderer> m_lineRenderer;
    int32_t m_warnedArcCount = 1;
};

}  // namespace KorvaneHelper
