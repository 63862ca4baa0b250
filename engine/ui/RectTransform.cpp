/*
 * Works out UI rectangles from anchors, pivot and size delta, and converts them between local,
 * world and screen space. A size is not stored but computed by climbing the parent rectangles up
 * to a root size. Shape setters go through one routine that notes the anchored positions, changes
 * the fields and then rewrites the local positions to match. Real changes raise a process-wide
 * counter and mark the layout dirty. Tree walks can carry the parent's matrix and size down
 * instead of climbing again for each child.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/UiDirty.h"
#include "engine/ui/UiKind.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace {
// Held but not owned: the bridge must stay alive until another one or null is set. While it is
// null, world x and y are taken as screen pixels.
const UiCameraBridge* g_bridge = nullptr;
uint64_t g_shapeVersion = 0;
}  // namespace

const UiCameraBridge* UiCameraBridge::get() { return g_bridge; }
void UiCameraBridge::set(const UiCameraBridge* bridge) { g_bridge = bridge; }

uint64_t RectTransform::shapeVersion() { return g_shapeVersion; }

// A parent without a rectangle transform counts as none, so this rectangle then acts as a root and
// sizes itself by its root size.
RectTransform* RectTransform::parentRect() const {
    Transform* t = transform();
    Transform* p = t ? t->parent() : nullptr;
    return p ? ui::rectOf(*p->gameObject()) : nullptr;
}

Vector2 RectTransform::size() const {
    const RectTransform* p = parentRect();
    const Vector2 parentSize = p ? p->size() : m_rootSize;
    return parentSize * (m_anchorMax - m_anchorMin) + m_sizeDelta;
}

Rect RectTransform::rect() const {
    const Vector2 s = size();
    return {-m_pivot.x * s.x, -m_pivot.y * s.y, s.x, s.y};
}

// Where the anchors put the pivot in the parent's space, before the anchored position.
Vector2 RectTransform::anchorReference() const {
    const RectTransform* p = parentRect();
    if (!p) return Vector2(0.0f);
    const Rect pr = p->rect();
    const Vector2 ps{pr.width, pr.height};
    // The own pivot picks a point between the anchors: a parent 800 wide with its pivot at 0.5
    // starts at -400, so anchors 0 and 1 with an own pivot of 0.25 give -400 + 200 = -200.
    return Vector2(pr.x, pr.y) + ps * (m_anchorMin + (m_anchorMax - m_anchorMin) * m_pivot);
}

Vector2 RectTransform::anchoredPosition() const {
    if (!parentRect()) return Vector2(transform()->localPosition());
    return Vector2(transform()->localPosition()) - anchorReference();
}

void RectTransform::setAnchoredPosition(const Vector2& v) {
    const Vector3 lp = transform()->localPosition();
    const Vector2 p = parentRect() ? anchorReference() + v : v;
    if (lp.x == p.x && lp.y == p.y) return;
    transform()->setLocalPosition({p.x, p.y, lp.z});
    ++g_shapeVersion;
    ui::markLayoutDirty(this);
}

// Must run before the shape changes, because anchored positions are derived from the parent's old
// rectangle. It goes deeper only below stretched children: one whose anchors coincide keeps its
// size, so nothing beneath it shifts.
void RectTransform::saveChildren() {
    for (Transform* c : transform()->children())
        if (auto* rt = ui::rectOf(*c->gameObject())) {
            rt->m_saved = rt->anchoredPosition();
            if (rt->m_anchorMin != rt->m_anchorMax) rt->saveChildren();
        }
}

void RectTransform::restoreChildren() {
    for (Transform* c : transform()->children())
        if (auto* rt = ui::rectOf(*c->gameObject())) {
            const Vector3 lp = c->localPosition();
            const Vector2 p = rt->anchorReference() + rt->m_saved;
            // Writes to the transform directly, so that one shape change raises the counter and
            // marks the layout once, however many children follow.
            c->setLocalPosition({p.x, p.y, lp.z});
            if (rt->m_anchorMin != rt->m_anchorMax) rt->restoreChildren();
        }
}

template <class F>
void RectTransform::changeShape(F&& mutate) {
    // Read first, since the anchor reference it is measured from depends on the fields about to
    // change. A root needs no rewrite afterwards, as its local position is its anchored position.
    const Vector2 own = anchoredPosition();
    saveChildren();
    mutate();
    if (parentRect()) {
        const Vector2 p = anchorReference() + own;
        const Vector3 lp = transform()->localPosition();
        transform()->setLocalPosition({p.x, p.y, lp.z});
    }
    restoreChildren();
    ++g_shapeVersion;
    ui::markLayoutDirty(this);
}

void RectTransform::setAnchorMin(const Vector2& v) {
    if (v != m_anchorMin) changeShape([&] { m_anchorMin = v; });
}
void RectTransform::setAnchorMax(const Vector2& v) {
    if (v != m_anchorMax) changeShape([&] { m_anchorMax = v; });
}
// The anchored position is kept, so the rectangle shifts around it: at width 100, going from pivot
// 0.5 to 0 moves the left edge from -50 to 0 relative to the pivot.
void RectTransform::setPivot(const Vector2& v) {
    if (v != m_pivot) changeShape([&] { m_pivot = v; });
}
void RectTransform::setSizeDelta(const Vector2& v) {
    if (v != m_sizeDelta) changeShape([&] { m_sizeDelta = v; });
}
void RectTransform::setRootSize(const Vector2& v) {
    if (v != m_rootSize) changeShape([&] { m_rootSize = v; });
}
void RectTransform::setShape(const Vector2& aMin, const Vector2& aMax, const Vector2& pivot, const Vector2& sizeDelta) {
    if (aMin == m_anchorMin && aMax == m_anchorMax && pivot == m_pivot && sizeDelta == m_sizeDelta) return;
    changeShape([&] {
        m_anchorMin = aMin;
        m_anchorMax = aMax;
        m_pivot = pivot;
        m_sizeDelta = sizeDelta;
    });
}

void RectTransform::setSizeWithCurrentAnchors(int axis, float size) {
    const RectTransform* p = parentRect();
    const Vector2 ps = p ? p->size() : m_rootSize;
    Vector2 d = m_sizeDelta;
    const int a = axis ? 1 : 0;
    // Takes off what the anchors already span: 300 wanted under a parent 800 wide with anchors 0
    // and 0.5 gives 300 - 400 = -100.
    d[a] = size - ps[a] * (m_anchorMax[a] - m_anchorMin[a]);
    setSizeDelta(d);
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - m_sizeDelta * m_pivot; }
Vector2 RectTransform::offsetMax() const { return anchoredPosition() + m_sizeDelta * (Vector2(1.0f) - m_pivot); }

// Keeps the opposite corner still. At anchored position 30, size delta 100 and pivot 0.5 the
// offsets are -20 and 80; setting the minimum to 0 shifts by 20, giving size delta 80, position 40
// and a maximum still at 80.
void RectTransform::setOffsetMin(const Vector2& v) {
    const Vector2 shift = v - offsetMin();
    const Vector2 ap = anchoredPosition() + shift * (Vector2(1.0f) - m_pivot);
    setSizeDelta(m_sizeDelta - shift);
    setAnchoredPosition(ap);
}

void RectTransform::setOffsetMax(const Vector2& v) {
    const Vector2 shift = v - offsetMax();
    const Vector2 ap = anchoredPosition() + shift * m_pivot;
    setSizeDelta(m_sizeDelta + shift);
    setAnchoredPosition(ap);
}

RectWalkParent RectWalkParent::above(const Component& t) {
    RectWalkParent p;
    const Transform* parent = t.transform()->parent();
    if (!parent) return p;
    p.world = parent->localToWorldMatrix();
    p.inverse = glm::inverse(p.world);
    p.rect = ui::rectOf(*parent->gameObject());
    if (p.rect) p.size = p.rect->size();
    return p;
}

namespace {
bool onlyMoved(const Transform& t) { return t.localRotation() == Quaternion(1, 0, 0, 0) && t.localScale() == Vector3(1.0f); }
}  // namespace

void RectWalkParent::childWorldAndInverse(const Transform& child, Matrix4& w, Matrix4& inv) const {
    if (!onlyMoved(child)) {
        w = childWorld(child);
        inv = glm::inverse(w);
        return;
    }
    const Vector3 p = child.localPosition();
    w = world;
    w[3] = world * Vector4(p, 1.0f);
    // inverse(world * T(p)) = T(-p) * inverse(world)
    inv = inverse;
    // For an affine matrix w is 0 in the first three columns and 1 in the last, so only the
    // translation changes: -100 with a child at 20 becomes -120.
    for (int j = 0; j < 4; ++j) inv[j] -= Vector4(p * inverse[j].w, 0.0f);
}

Matrix4 RectWalkParent::childWorld(const Transform& child) const {
    if (onlyMoved(child)) {
        Matrix4 w = world;
        w[3] = world * Vector4(child.localPosition(), 1.0f);
        return w;
    }
    Matrix4 local = glm::translate(Matrix4(1.0f), child.localPosition()) * glm::mat4_cast(child.localRotation());
    local = glm::scale(local, child.localScale());
    return world * local;
}

namespace {
std::array<Vector3, 4> cornersOf(const Matrix4& m, const Rect& r) {
    auto at = [&](float x, float y) { return Vector3(m * Vector4(x, y, 0.0f, 1.0f)); };
    return {at(r.x, r.y), at(r.x, r.yMax()), at(r.xMax(), r.yMax()), at(r.xMax(), r.y)};
}
}  // namespace

std::array<Vector3, 4> RectTransform::worldCorners() const { return cornersOf(transform()->localToWorldMatrix(), rect()); }

Rect RectTransform::screenRect(const Component* camera) const { return screenRect(camera, transform()->localToWorldMatrix(), rect()); }

Rect RectTransform::screenRect(const Component* camera, const Matrix4& localToWorld, const Rect& r) {
    const auto corners = cornersOf(localToWorld, r);
    Vector2 lo(INFINITY), hi(-INFINITY);
    for (const Vector3& c : corners) {
        Vector2 s(c);
        if (camera && g_bridge) s = g_bridge->worldToScreenPoint(*camera, c);
        lo = glm::min(lo, s);
        hi = glm::max(hi, s);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

std::optional<Vector2> RectTransform::screenPointToLocalPoint(const Vector2& screen, const Component* camera) const {
    return screenPointToLocalPoint(screen, camera, transform()->worldToLocalMatrix());
}

std::optional<Vector2> RectTransform::screenPointToLocalPoint(const Vector2& screen, const Component* camera,
                                                              const Matrix4& inv) const {
    const UiRay ray = camera && g_bridge ? g_bridge->screenPointToRay(*camera, screen) : overlayRay(screen);
    return rayToLocalPoint(ray, camera != nullptr, inv);
}

UiRay RectTransform::overlayRay(const Vector2& screen) {
    UiRay ray;
    ray.origin = Vector3(screen, -1.0e6f);
    ray.direction = Vector3(0.0f, 0.0f, 1.0f);
    return ray;
}

std::optional<Vector2> RectTransform::rayToLocalPoint(const UiRay& ray, bool fromCamera, const Matrix4& inv) {
    const Vector3 o(inv * Vector4(ray.origin, 1.0f));
    const Vector3 d(inv * Vector4(ray.direction, 0.0f));
    if (std::fabs(d.z) < 1e-9f) return std::nullopt;
    // The local plane is z = 0, so a local origin z of -10 and direction z of 2 meet it at t = 5.
    // Overlay rays may also meet it at a negative t.
    const float t = -o.z / d.z;
    if (t < 0.0f && fromCamera) return std::nullopt;  // behind the camera
    return Vector2(o + d * t);
}

void RectTransform::onEnable() { ui::markStructureChanged(); }
void RectTransform::onDisable() { ui::markStructureChanged(); }

bool RectTransform::containsScreenPoint(const Vector2& screen, const Component* camera) const {
    const auto p = screenPointToLocalPoint(screen, camera);
    if (!p) return false;
    const Rect r = rect();
    // All four edges count as inside, so two rectangles that touch both contain a point on their
    // shared edge.
    return p->x >= r.x && p->x <= r.xMax() && p->y >= r.y && p->y <= r.yMax();
}

}  // namespace engine
