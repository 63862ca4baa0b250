/*
 * Guards the point list by index: a bad write logs an error and changes nothing, while a bad read
 * silently gives the origin.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace engine {

// A negative count empties the list; growing from 2 to 4 keeps the first two points.
void LineRenderer::setPositionCount(int32_t count) { m_positions.resize(static_cast<size_t>(std::max(count, 0)), Vector3(0.0f)); }

void LineRenderer::setPosition(int32_t index, const Vector3& position) {
    if (index < 0 || index >= positionCount()) {
        Log::error("LineRenderer: position " + std::to_string(index) + " is outside the " + std::to_string(positionCount()) + " points");
        return;
    }
    m_positions[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::getPosition(int32_t index) const {
    if (index < 0 || index >= positionCount()) return Vector3(0.0f);
    return m_positions[static_cast<size_t>(index)];
}

}  // namespace engine
