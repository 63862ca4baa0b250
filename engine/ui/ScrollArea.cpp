/*
 * Moves a content rectangle inside a viewport by writing its anchored position through
 * setContentPosition. Drag events place the content relative to where it stood at the press, wheel
 * events step it, and the late update springs it back or lets it glide once no drag is on. Edges
 * and normalised positions both come from bounds measured in the viewport's own space, and
 * offsetFor turns them into the correction back inside. The late update also samples the drag's
 * velocity, which the glide then starts from. Listeners are told through notifyIfMoved, which
 * compares normalised positions.
 */
#include "engine/ui/ScrollArea.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// A pull beyond the edge, damped the further it goes.
float rubber(float overStretch, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    // Levels off towards viewSize: with a view of 200, a pull of 100 gives (1 - 1 / 1.275) * 200,
    // about 43.
    return (1.0f - 1.0f / (std::fabs(overStretch) * 0.55f / viewSize + 1.0f)) * viewSize * (overStretch < 0.0f ? -1.0f : 1.0f);
}

// A critically damped approach of `target` settling in about `smoothTime`.
float smoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates e^-x and stays between 0 and 1 for a positive step, however long the frame.
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    // The step went past the target, so land on it and stop rather than swing to the other side.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        speed = 0.0f;
    }
    return out;
}

}  // namespace

RectTransform* ScrollArea::content() const { return m_content.get(); }
void ScrollArea::setContent(RectTransform* c) { m_content = c; }
RectTransform* ScrollArea::viewport() const {
    if (RectTransform* v = m_viewport.get()) return v;
    return getComponent<RectTransform>();
}
void ScrollArea::setViewport(RectTransform* v) { m_viewport = v; }

ScrollArea::Bounds ScrollArea::viewBounds() const {
    const RectTransform* v = viewport();
    if (!v) return {};
    const Rect r = v->rect();
    return {{r.x, r.y}, {r.xMax(), r.yMax()}};
}

// The content's world corners are brought into the viewport's local space, so the box can be
// compared with viewBounds even when the content is scaled or rotated. Without a content the box
// is zero.
ScrollArea::Bounds ScrollArea::contentBounds() const {
    const RectTransform* v = viewport();
    const RectTransform* c = content();
    if (!v || !c) return {};
    const Matrix4 toView = v->transform()->worldToLocalMatrix();
    Bounds b{Vector2(INFINITY), Vector2(-INFINITY)};
    for (const Vector3& corner : c->worldCorners()) {
        const Vector2 p(toView * Vector4(corner, 1.0f));
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

// Works per axis and leaves a switched-off axis at 0. With a view from 0 to 200 and a content
// moved to 20..520, the minimum edge has left a gap, so the offset is -20.
Vector2 ScrollArea::offsetFor(const Vector2& delta) const {
    Vector2 offset(0.0f);
    if (movementType == MovementType::Unrestricted) return offset;
    const Bounds view = viewBounds();
    Bounds c = contentBounds();
    c.min += delta;
    c.max += delta;
    for (int a = 0; a < 2; ++a) {
        if (a == 0 ? !horizontal : !vertical) continue;
        const float cs = c.max[a] - c.min[a], vs = view.max[a] - view.min[a];
        if (cs <= vs) {
            // A content that fits is held at the start (left, top).
            offset[a] = a == 0 ? view.min[a] - c.min[a] : view.max[a] - c.max[a];
            continue;
        }
        if (c.min[a] > view.min[a]) offset[a] = view.min[a] - c.min[a];
        else if (c.max[a] < view.max[a]) offset[a] = view.max[a] - c.max[a];
    }
    return offset;
}

// With a view from 0 to 200 and a content from -75 to 425, the range is 300 and the result 75 /
// 300 = 0.25. Values outside 0..1 occur while the content is pulled past an edge.
float ScrollArea::normalized(int axis) const {
    const Bounds view = viewBounds(), c = contentBounds();
    const float range = (c.max[axis] - c.min[axis]) - (view.max[axis] - view.min[axis]);
    if (!(range > 0.0f)) return 0.0f;
    return (view.min[axis] - c.min[axis]) / range;
}

// The inverse of normalized: a value of 0.25 over a range of 300 puts the content's minimum edge
// 75 before the view's. The value is not limited to 0..1.
void ScrollArea::setNormalized(int axis, float value) {
    RectTransform* c = content();
    if (!c || std::isnan(value)) return;
    const Bounds view = viewBounds(), b = contentBounds();
    const float range = (b.max[axis] - b.min[axis]) - (view.max[axis] - view.min[axis]);
    if (!(range > 0.0f)) return;
    const float target = view.min[axis] - value * range;  // the content's min edge
    Vector2 p = c->anchoredPosition();
    p[axis] += target - b.min[axis];
    setContentPosition(p);
    notifyIfMoved();
}

void ScrollArea::setContentPosition(Vector2 position) {
    RectTransform* c = content();
    if (!c) return;
    const Vector2 now = c->anchoredPosition();
    if (!horizontal) position.x = now.x;
    if (!vertical) position.y = now.y;
    if (position != now) c->setAnchoredPosition(position);
}

// The press point and the content's position are kept as a pair that onDrag measures from.
// Clearing the velocity stops a glide still under way.
void ScrollArea::onBeginDrag(PointerEventData& e) {
    RectTransform* v = viewport();
    if (!v || !content() || e.button != 0) return;
    // From where the press began: the threshold's distance is part of the drag.
    const auto p = v->screenPointToLocalPoint(e.pressPosition, e.pressEventCamera);
    if (!p) return;
    m_pointerStart = *p;
    m_contentStart = content()->anchoredPosition();
    m_velocity = Vector2(0.0f);
    m_dragging = true;
}

void ScrollArea::onDrag(PointerEventData& e) {
    RectTransform* v = viewport();
    if (!m_dragging || !v || !content() || e.button != 0) return;
    const auto p = v->screenPointToLocalPoint(e.position, e.pressEventCamera);
    if (!p) return;
    // Counted from the drag's start, not from the last event, so an edge correction made in one
    // event does not build up in the next.
    Vector2 position = m_contentStart + (*p - m_pointerStart);
    // The bounds are read where the content stands now, so offsetFor needs the step from there,
    // not the whole drag.
    const Vector2 offset = offsetFor(position - content()->anchoredPosition());
    position += offset;
    // The offset has put the content exactly on the edge; subtracting the damped pull lets it out
    // again. An offset of -100 in a view of 200 ends about 43 past the edge.
    if (movementType == MovementType::Elastic) {
        const Bounds view = viewBounds();
        for (int a = 0; a < 2; ++a)
            if (offset[a] != 0.0f) position[a] -= rubber(offset[a], view.max[a] - view.min[a]);
    }
    setContentPosition(position);
}

// The velocity is left alone, since the late update takes the glide from it.
void ScrollArea::onEndDrag(PointerEventData& e) {
    if (e.button == 0) m_dragging = false;
}

void ScrollArea::onScroll(PointerEventData& e) {
    RectTransform* c = content();
    if (!c) return;
    Vector2 d = e.scrollDelta;
    d.y = -d.y;  // the wheel towards the top shows what is above
    // A view scrolling along one axis takes whichever wheel direction is stronger, so a sideways
    // wheel still moves a vertical list.
    if (vertical && !horizontal) {
        if (std::fabs(d.x) > std::fabs(d.y)) d.y = d.x;
        d.x = 0.0f;
    }
    if (horizontal && !vertical) {
        if (std::fabs(d.y) > std::fabs(d.x)) d.x = d.y;
        d.y = 0.0f;
    }
    Vector2 position = c->anchoredPosition() + d * scrollSensitivity;
    // An elastic content may pass the edge here; the late update springs it back.
    if (movementType == MovementType::Clamped) position += offsetFor(position - c->anchoredPosition());
    setContentPosition(position);
    notifyIfMoved();
}

void ScrollArea::lateUpdate() {
    RectTransform* c = content();
    if (!c) return;
    const float dt = Time::unscaledDeltaTime();
    // Time standing still would make the velocity below a division by zero.
    if (dt <= 0.0f) return;
    const Vector2 offset = offsetFor(Vector2(0.0f));
    if (!m_dragging && (offset != Vector2(0.0f) || m_velocity != Vector2(0.0f))) {
        Vector2 position = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            if (movementType == MovementType::Elastic && offset[a] != 0.0f) {
                float speed = m_velocity[a];
                // The glide's velocity feeds the spring, so a content flung over the edge slows
                // and returns without a jump.
                position[a] = smoothDamp(position[a], position[a] + offset[a], speed, elasticity, dt);
                m_velocity[a] = std::fabs(speed) < 1.0f ? 0.0f : speed;
            } else if (inertia) {
                // The power makes the slowing independent of the frame rate: at 0.135, a speed of
                // 1000 is 135 after one second, whatever the number of frames.
                m_velocity[a] *= std::pow(decelerationRate, dt);
                if (std::fabs(m_velocity[a]) < 1.0f) m_velocity[a] = 0.0f;
                position[a] += m_velocity[a] * dt;
            } else {
                m_velocity[a] = 0.0f;
            }
        }
        if (movementType == MovementType::Clamped) {
            // Measured again because the glide has just moved the position; an axis that hit the
            // edge loses its speed.
            const Vector2 back = offsetFor(position - c->anchoredPosition());
            position += back;
            for (int a = 0; a < 2; ++a)
                if (back[a] != 0.0f) m_velocity[a] = 0.0f;
        }
        setContentPosition(position);
    }
    if (m_dragging && inertia) {
        // Follows the drag's speed smoothly: a frame of 0.02 s takes in a fifth of the difference,
        // and from 0.1 s on all of it.
        const Vector2 v = (c->anchoredPosition() - m_previousPosition) / dt;
        m_velocity = m_velocity + (v - m_velocity) * std::min(1.0f, dt * 10.0f);
    }
    // Stored on frames without a drag too, so a new drag's first sample covers one frame's
    // movement only.
    m_previousPosition = c->anchoredPosition();
    notifyIfMoved();
}

void ScrollArea::onDisable() {
    m_dragging = false;
    m_velocity = Vector2(0.0f);
}

int32_t ScrollArea::addOnValueChanged(std::function<void(const Vector2&)> listener) {
    m_listeners.push_back({m_nextId, std::move(listener)});
    return m_nextId++;
}

void ScrollArea::removeOnValueChanged(int32_t id) {
    // The entry is emptied, not erased, so indices stay valid when a listener removes one during
    // notifyIfMoved.
    for (auto& l : m_listeners)
        if (l.id == id) l.fn = nullptr;
}

void ScrollArea::notifyIfMoved() {
    const Vector2 n = normalizedPosition();
    if (n == m_lastNotified) return;
    // The starting value of -1, -1 marks that nothing was recorded yet; the first position is
    // stored without a call.
    const bool first = m_lastNotified == Vector2(-1.0f);
    m_lastNotified = n;
    if (first) return;
    // A listener may destroy this object, so the loop checks the reference before touching the
    // list again. The count is taken beforehand, leaving listeners added meanwhile for the next
    // change.
    Ref<ScrollArea> self(this);
    const size_t count = m_listeners.size();
    for (size_t i = 0; i < count && self; ++i)
        if (m_listeners[i].fn) {
            // Called through a copy, since the listener may empty its own entry or make the list
            // reallocate while it runs.
            auto fn = m_listeners[i].fn;
            fn(n);
        }
}

}  // namespace engine
