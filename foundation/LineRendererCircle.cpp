/*
 * Lays m_arcCount + 1 points into the line renderer found at start, afresh on every update, so a
 * changed radius, count or transform shows at the next one. Both steps go through checkArcCount()
 * first, which keeps a count below 1 away from the position count and the division.
 */
#include "foundation/LineRendererCircle.h"

#include "foundation/Logx.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace KorvaneHelper {

bool LineRendererCircle::checkArcCount() {
    if (m_arcCount >= 1) {
        // Forgets an earlier bad count, so the same one warns again if it comes back.
        m_warnedArcCount = 1;
        return true;
    }
    if (m_warnedArcCount != m_arcCount) {
        m_warnedArcCount = m_arcCount;
        Logx::warn("LineRendererCircle draws nothing with {0} segments", m_arcCount);
    }
    return false;
}

void LineRendererCircle::start() {
    m_lineRenderer = getComponent<engine::LineRenderer>();
    if (m_lineRenderer && checkArcCount()) m_lineRenderer->setPositionCount(m_arcCount + 1);
}

void LineRendererCircle::update() {
    engine::LineRenderer* line = m_lineRenderer.get();
    if (!line || !checkArcCount()) return;
    if (line->positionCount() != m_arcCount + 1) line->setPositionCount(m_arcCount + 1);
    const engine::Vector3 centre = transform()->position();
    const engine::Vector3 up = transform()->up();
    const engine::Vector3 spoke(m_radius, 0.0f, 0.0f);
    for (int32_t k = 0; k < m_arcCount; ++k) {
        // Four segments give 0, 90, 180 and 270 degrees; the closing point is copied after the
        // loop.
        const float degrees = static_cast<float>(k) * 360.0f / static_cast<float>(m_arcCount);
        line->setPosition(k, centre + glm::angleAxis(glm::radians(degrees), up) * spoke);
    }
    line->setPosition(m_arcCount, line->getPosition(0));
}

}  // namespace KorvaneHelper
