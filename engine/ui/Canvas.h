#pragma once
// The root of a UI tree: how it is put on screen and in which order among the other canvases
// (higher sorting orders are drawn on top).

#include "engine/core/Component.h"

#include <cstdint>

namespace engine {

class Canvas : public Component {
public:
    enum class RenderMode : int32_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

    int32_t sortingOrder() const { return m_sortingOrder; }
    void setSortingOrder(int32_t order) { m_sortingOrder = order; }
    RenderMode renderMode() const { return m_renderMode; }
    void setRenderMode(RenderMode mode) { m_renderMode = mode; }

private:
    int32_t m_sortingOrder = 0;
    RenderMode m_renderMode = RenderMode::ScreenSpaceOverlay;
};

}  // namespace engine
