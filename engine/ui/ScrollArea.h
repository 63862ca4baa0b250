#pragma once
// A scrolling view: its content rectangle moves inside the viewport when dragged or scrolled
// with the wheel, clamped to the edges or elastic beyond them, gliding on after a release
// (inertia) and slowing down. Normalised positions run 0..1 per axis (horizontal 0 the left
// edge, vertical 1 the top); a content no larger than its viewport along an axis reads 0 there
// and ignores a set. Moves are applied in the late update (unscaled time).

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Types.h"
#include "engine/ui/EventSystem.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class RectTransform;

class ScrollArea : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler, public IScrollHandler {
public:
    enum class MovementType : int32_t { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    RectTransform* content() const;
    void setContent(RectTransform* content);
    // The viewport (none: this object's rectangle).
    RectTransform* viewport() const;
    void setViewport(RectTransform* viewport);
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds to settle back
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept per second
    float scrollSensitivity = 1.0f;   // content pixels per wheel step

    const Vector2& velocity() const { return m_velocity; }
    void setVelocity(const Vector2& v) { m_velocity = v; }
    void stopMovement() { m_velocity = Vector2(0.0f); }

    float horizontalNormalizedPosition() const { return normalized(0); }
    void setHorizontalNormalizedPosition(float v) { setNormalized(0, v); }
    float verticalNormalizedPosition() const { return normalized(1); }
    void setVerticalNormalizedPosition(float v) { setNormalized(1, v); }
    Vector2 normalizedPosition() const { return {normalized(0), normalized(1)}; }
    void setNormalizedPosition(const Vector2& v) {
        setNormalized(0, v.x);
        setNormalized(1, v.y);
    }

    // Called with the normalised position whenever the content moved; returns an id.
    int32_t addOnValueChanged(std::function<void(const Vector2&)> listener);
    void removeOnValueChanged(int32_t id);

    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onEndDrag(PointerEventData& e) override;
    void onScroll(PointerEventData& e) override;

    bool dragging() const { return m_dragging; }

protected:
    void lateUpdate() override;
    void onDisable() override;

private:
    struct Bounds {
        Vector2 min{0.0f}, max{0.0f};
    };
    Bounds contentBounds() const;
    Bounds viewBounds() const;
    // How far the content must move back to be inside the bounds, after moving by `delta`.
    Vector2 offsetFor(const Vector2& delta) const;
    float normalized(int axis) const;
    void setNormalized(int axis, float value);
    void setContentPosition(Vector2 position);
    void notifyIfMoved();

    Ref<RectTransform> m_content, m_viewport;
    Vector2 m_velocity{0.0f};
    bool m_dragging = false;
    Vector2 m_pointerStart{0.0f}, m_contentStart{0.0f}, m_previousPosition{0.0f};
    Vector2 m_lastNotified{-1.0f};
    Vector2 m_settleSpeed{0.0f};
    struct Listener {
        int32_t id;
        std::function<void(const Vector2&)> fn;
    };
    std::vector<Listener> m_listeners;
    int32_t m_nextId = 1;
};

}  // namespace engine
