#pragma once
// The layout rectangle of a UI element, as data: where it hangs in its parent's rectangle
// (anchors, 0..1 of the parent), its own pivot (0..1 of itself), its position relative to
// the anchors and its size beyond the anchors' span. Sits beside the object's Transform;
// layout and drawing come later.

#include "engine/core/Component.h"
#include "engine/core/Types.h"

namespace engine {

class RectTransform : public Component {
public:
    const Vector2& anchorMin() const { return m_anchorMin; }
    void setAnchorMin(const Vector2& v) { m_anchorMin = v; }
    const Vector2& anchorMax() const { return m_anchorMax; }
    void setAnchorMax(const Vector2& v) { m_anchorMax = v; }
    const Vector2& pivot() const { return m_pivot; }
    void setPivot(const Vector2& v) { m_pivot = v; }
    const Vector2& anchoredPosition() const { return m_anchoredPosition; }
    void setAnchoredPosition(const Vector2& v) { m_anchoredPosition = v; }
    const Vector2& sizeDelta() const { return m_sizeDelta; }
    void setSizeDelta(const Vector2& v) { m_sizeDelta = v; }

private:
    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    Vector2 m_pivot{0.5f, 0.5f};
    Vector2 m_anchoredPosition{0.0f, 0.0f};
    Vector2 m_sizeDelta{100.0f, 100.0f};
};

}  // namespace engine
