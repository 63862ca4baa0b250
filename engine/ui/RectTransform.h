#pragma once
// The layout rectangle of a UI element: where it hangs in its parent's rectangle (anchors,
// 0..1 of the parent), its own pivot (0..1 of itself), its position relative to the anchors and
// its size beyond the anchors' span. It sits beside the object's Transform, whose local
// position is the one stored value: the anchored position is the local position seen from the
// anchors, so setting either reads right in the other at once.
//
//   rt->setAnchorMin({0, 0}); rt->setAnchorMax({1, 1});   // stretched over the parent
//   rt->setOffsetMin({10, 10}); rt->setOffsetMax({-10, -10});
//   const engine::Rect r = rt->rect();                    // in its own space, around the pivot
//
// When a rectangle changes shape its children keep their anchored positions (their local
// positions follow), down through the stretched ones. Any change marks the layout dirty.

#include "engine/core/Component.h"
#include "engine/core/Screen.h"
#include "engine/core/Types.h"

#include <array>
#include <functional>
#include <optional>

namespace engine {

// A ray in world space (origin, unit direction), as a camera casts it through a screen point.
struct UiRay {
    Vector3 origin{0.0f};
    Vector3 direction{0.0f, 0.0f, 1.0f};
};

// The UI's view of a camera (the renderer supplies it): a screen point's ray, a world point's
// screen position.
class UiCameraBridge {
public:
    virtual ~UiCameraBridge() = default;
    virtual UiRay screenPointToRay(const Component& camera, const Vector2& screen) const = 0;
    virtual Vector2 worldToScreenPoint(const Component& camera, const Vector3& world) const = 0;
    // The plane `distance` in front of the camera that its view fills: the centre, the
    // camera's rotation and the view's height there in world units; false when the camera
    // cannot draw.
    virtual bool viewPlane(const Component& camera, float distance, Vector3& centre, Quaternion& rotation, float& height) const = 0;
    static const UiCameraBridge* get();
    static void set(const UiCameraBridge* bridge);
};

class RectTransform;
class Transform;

// What a tree walk carries down to a child: the parent's world matrix, and the parent's
// rectangle transform and size (none: the child sizes itself by its root size).
struct RectWalkParent {
    Matrix4 world{1.0f};
    const RectTransform* rect = nullptr;
    Vector2 size{0.0f};
    // The walk's start above `t`: its parent's world matrix and rectangle.
    static RectWalkParent above(const Component& t);
    // The world matrix's inverse, when the walk keeps it (hit tests do).
    Matrix4 inverse{1.0f};
    // A child transform's world matrix: this world matrix times the child's local one.
    Matrix4 childWorld(const Transform& child) const;
    // The same with its inverse: a child that is only moved (no rotation, unit scale) moves the
    // inverse back, any other inverts its world matrix.
    void childWorldAndInverse(const Transform& child, Matrix4& world, Matrix4& inverse) const;
};

class RectTransform : public Component {
public:
    const Vector2& anchorMin() const { return m_anchorMin; }
    void setAnchorMin(const Vector2& v);
    const Vector2& anchorMax() const { return m_anchorMax; }
    void setAnchorMax(const Vector2& v);
    const Vector2& pivot() const { return m_pivot; }
    void setPivot(const Vector2& v);
    Vector2 anchoredPosition() const;
    void setAnchoredPosition(const Vector2& v);
    const Vector2& sizeDelta() const { return m_sizeDelta; }
    void setSizeDelta(const Vector2& v);
    // The lower left and upper right corners' offsets from their anchors.
    Vector2 offsetMin() const;
    void setOffsetMin(const Vector2& v);
    Vector2 offsetMax() const;
    void setOffsetMax(const Vector2& v);
    // Sets the size along one axis (0 x, 1 y) keeping the anchors.
    void setSizeWithCurrentAnchors(int axis, float size);

    // The rectangle in its own space: the pivot at (0, 0).
    Rect rect() const;
    Vector2 size() const;
    // The same as a child of the walk's `parent` (parent.rect must be this one's parent rectangle).
    Vector2 sizeUnder(const RectWalkParent& parent) const {
        return (parent.rect ? parent.size : m_rootSize) * (m_anchorMax - m_anchorMin) + m_sizeDelta;
    }
    Rect rectOfSize(const Vector2& s) const { return {-m_pivot.x * s.x, -m_pivot.y * s.y, s.x, s.y}; }
    // The four corners in world space: bottom left, top left, top right, bottom right.
    std::array<Vector3, 4> worldCorners() const;
    // The rectangle's corners in screen pixels, bounding box (overlay canvases: world = screen).
    Rect screenRect(const Component* camera = nullptr) const;
    // The same with the world matrix and the rectangle already at hand (tree walks).
    static Rect screenRect(const Component* camera, const Matrix4& localToWorld, const Rect& r);

    // A screen point as a point of this rectangle's space (the pivot at 0), seen through
    // `camera` (none: the overlay, where world units are screen pixels); none when the ray runs
    // along the rectangle's plane.
    std::optional<Vector2> screenPointToLocalPoint(const Vector2& screen, const Component* camera = nullptr) const;
    bool containsScreenPoint(const Vector2& screen, const Component* camera = nullptr) const;
    // The same with this rectangle's world-to-local matrix already at hand (tree walks).
    std::optional<Vector2> screenPointToLocalPoint(const Vector2& screen, const Component* camera, const Matrix4& worldToLocal) const;

    // The ray an overlay canvas is hit along at a screen point.
    static UiRay overlayRay(const Vector2& screen);
    // Where a ray meets the plane of the rectangle whose world-to-local matrix is `worldToLocal`,
    // in its space; none when it runs along the plane, or (`fromCamera`) meets it behind.
    static std::optional<Vector2> rayToLocalPoint(const UiRay& ray, bool fromCamera, const Matrix4& worldToLocal);

    // The parent's rectangle transform; none at a root.
    RectTransform* parentRect() const;
    // The size the rectangle has when it has no parent rectangle (a canvas sets it).
    void setRootSize(const Vector2& size);

    // Changes every shape setting at once (the layout and the scaler use it).
    void setShape(const Vector2& anchorMin, const Vector2& anchorMax, const Vector2& pivot, const Vector2& sizeDelta);

    // Counts every shape change in the process (dirty checks compare it).
    static uint64_t shapeVersion();

protected:
    void onEnable() override;
    void onDisable() override;

private:
    Vector2 anchorReference() const;
    template <class F> void changeShape(F&& mutate);
    void saveChildren();
    void restoreChildren();

    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    Vector2 m_pivot{0.5f, 0.5f};
    Vector2 m_sizeDelta{100.0f, 100.0f};
    Vector2 m_rootSize{0.0f, 0.0f};
    Vector2 m_saved{0.0f, 0.0f};  // the anchored position kept across a parent's change
};

}  // namespace engine
