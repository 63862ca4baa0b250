#pragma once
// Pointer events for the UI, dispatched once a frame in the input phase (after the input
// sample) on the last frame's layout.
//
// Pointers come from the touches when there are any, else from the mouse: one press, one
// pointer. Each mouse button is a pointer of its own (left -1, right -2, middle -3, the button
// in the event data); the left one sends enter, exit and scroll. Buttons and scroll areas
// answer the left button only. Hits are tested canvas by canvas, topmost first (overlays by
// sorting order, then camera and world canvases), and in each canvas the graphic drawn last
// first. Transparent
// graphics catch hits (blockers are transparent images); inactive objects, canvas groups that
// do not block raycasts and points outside an enclosing mask (paddings included) are never hit.
//
// Each event goes to the first object up the hierarchy from the hit that has a handler for it
// (every handler on that object is called). A press beyond the drag threshold begins a drag on
// the first drag handler; a drag begun by another object takes the press away, so no click
// follows. A click is a press and release on one handler. Events never reach inactive or
// destroyed objects; a handler that hides or destroys its object is safe and a press whose
// object went is dropped.
//
// The hit tests keep, per root canvas, its targets and masks with their matrices, walked again
// only once something under it moved, changed shape, was reordered or changed state.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Screen.h"
#include "engine/core/Types.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace engine {

class Canvas;
class GameObject;
class Transform;
struct RectWalkParent;
struct UiRay;

struct PointerEventData {
    int32_t pointerId = -1;  // the finger id, or the mouse's button: -1 left, -2 right, -3 middle
    int32_t button = 0;      // 0 left, 1 right, 2 middle
    Vector2 position{0.0f};
    Vector2 delta{0.0f};
    Vector2 pressPosition{0.0f};
    Vector2 scrollDelta{0.0f};
    int32_t clickCount = 0;
    bool dragging = false;
    Component* pressEventCamera = nullptr;  // the camera of the canvas pressed (none: overlay)
    Component* enterEventCamera = nullptr;
    Ref<GameObject> pointerEnter, pointerPress, pointerDrag, rawPointerPress;
};

struct IPointerEnterHandler { virtual ~IPointerEnterHandler() = default; virtual void onPointerEnter(PointerEventData& e) = 0; };
struct IPointerExitHandler { virtual ~IPointerExitHandler() = default; virtual void onPointerExit(PointerEventData& e) = 0; };
struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void onPointerDown(PointerEventData& e) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void onPointerUp(PointerEventData& e) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void onPointerClick(PointerEventData& e) = 0; };
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void onBeginDrag(PointerEventData& e) = 0; };
struct IDragHandler { virtual ~IDragHandler() = default; virtual void onDrag(PointerEventData& e) = 0; };
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void onEndDrag(PointerEventData& e) = 0; };
struct IScrollHandler { virtual ~IScrollHandler() = default; virtual void onScroll(PointerEventData& e) = 0; };

class EventSystem {
public:
    static EventSystem& instance();

    float dragThreshold() const { return m_dragThreshold; }
    void setDragThreshold(float pixels) { m_dragThreshold = pixels; }
    // Off: no events are sent (pointer-over-UI reads false).
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }

    // Objects hit at a screen point, topmost first (into a reused list).
    const std::vector<GameObject*>& raycastAll(const Vector2& screen);
    // Whether a pointer (-1 the mouse, else a finger id) is over a UI object that catches hits.
    bool isPointerOverGameObject(int32_t pointerId = -1) const;

    // One frame's dispatch (the input phase calls it).
    void process();

private:
    struct Pointer {
        PointerEventData data;
        bool pressed = false;
        bool eligibleForClick = false;
        bool live = false;
        bool over = false;
        Ref<GameObject> clickTarget;
    };
    struct Hit {
        GameObject* object;
        Component* camera;
    };

    EventSystem();
    void registerHooks();
    Pointer& pointer(int32_t id);
    void hover(Pointer& p, GameObject* hit, Component* camera);
    void press(Pointer& p, GameObject* hit, Component* camera);
    void move(Pointer& p);
    void release(Pointer& p, GameObject* hit, bool canceled);
    Hit topHit(const Vector2& screen);

    // What the hit tests walk, kept from one change to the next: per root canvas, its hit
    // targets in drawing order with their world-to-local matrices and rectangles, and the
    // masks above them. Kept while no transform under a root canvas moved, no rectangle
    // changed shape, the hierarchy kept its order and no UI component changed state.
    struct HitTarget {
        // The world-space corners' x and y extent, a little wider: where an overlay canvas's
        // hit can be at all (its world is the screen), so most targets cost a compare.
        float x0, y0, x1, y1;
        Rect rect;
        GameObject* object;
        int32_t mask;  // the innermost enclosing mask, -1 none
        Matrix4 inverse;
    };
    struct HitMask {
        Matrix4 inverse;
        float x0, y0, x1, y1;  // the rectangle shrunk by the paddings
        int32_t parent;        // the mask enclosing this one, -1 none
    };
    struct CanvasHits {
        Canvas* canvas;
        uint32_t firstTarget, endTarget;
    };
    bool hitCacheValid();
    void rebuildHitCache();
    void cacheTree(GameObject* go, bool blocked, int32_t mask, const RectWalkParent& parent);
    GameObject* m_walkRoot = nullptr;  // the canvas object the cache walk started from
    bool insideMask(int32_t mask, const UiRay& ray, bool throughCamera);

    std::vector<HitTarget> m_targets;
    std::vector<HitMask> m_masks;
    std::vector<int8_t> m_maskState;  // per query: 0 not yet tested, 1 inside, -1 outside
    std::vector<CanvasHits> m_canvasHits;
    std::vector<Transform*> m_cachedNodes;  // every node walked, for the change check
    bool m_cacheBuilt = false;
    uint64_t m_cacheStamp = 0, m_cacheHierarchy = 0, m_cacheShape = 0, m_cacheStructure = 0;

    float m_dragThreshold = 10.0f;
    bool m_enabled = true;
    std::vector<Pointer> m_pointers;
    std::vector<GameObject*> m_hits;
    std::vector<Component*> m_hitCameras;
    std::vector<class Canvas*> m_canvases;
};

// Handlers by event id, added and removed at run time (also from inside a handler). The ids:
//   0 PointerEnter, 1 PointerExit, 2 PointerDown, 3 PointerUp, 4 PointerClick, 5 Drag, 6 Drop,
//   7 Scroll, 8 UpdateSelected, 9 Select, 10 Deselect, 11 Move, 12 InitializePotentialDrag,
//   13 BeginDrag, 14 EndDrag, 15 Submit, 16 Cancel.
// The event system sends 0 to 5, 7, 13 and 14.
enum class EventTriggerType : int32_t {
    PointerEnter = 0, PointerExit = 1, PointerDown = 2, PointerUp = 3, PointerClick = 4, Drag = 5, Drop = 6, Scroll = 7,
    UpdateSelected = 8, Select = 9, Deselect = 10, Move = 11, InitializePotentialDrag = 12, BeginDrag = 13, EndDrag = 14,
    Submit = 15, Cancel = 16,
};

class EventTrigger : public Component,
                     public IPointerEnterHandler, public IPointerExitHandler, public IPointerDownHandler, public IPointerUpHandler,
                     public IPointerClickHandler, public IBeginDragHandler, public IDragHandler, public IEndDragHandler,
                     public IScrollHandler {
public:
    using Callback = std::function<void(PointerEventData&)>;
    // Returns an id for remove().
    int32_t add(EventTriggerType type, Callback callback);
    void remove(int32_t id);
    // Every entry of one event id.
    void removeAll(EventTriggerType type);
    int32_t count(EventTriggerType type) const;

    void onPointerEnter(PointerEventData& e) override { send(EventTriggerType::PointerEnter, e); }
    void onPointerExit(PointerEventData& e) override { send(EventTriggerType::PointerExit, e); }
    void onPointerDown(PointerEventData& e) override { send(EventTriggerType::PointerDown, e); }
    void onPointerUp(PointerEventData& e) override { send(EventTriggerType::PointerUp, e); }
    void onPointerClick(PointerEventData& e) override { send(EventTriggerType::PointerClick, e); }
    void onBeginDrag(PointerEventData& e) override { send(EventTriggerType::BeginDrag, e); }
    void onDrag(PointerEventData& e) override { send(EventTriggerType::Drag, e); }
    void onEndDrag(PointerEventData& e) override { send(EventTriggerType::EndDrag, e); }
    void onScroll(PointerEventData& e) override { send(EventTriggerType::Scroll, e); }

private:
    struct Entry {
        int32_t id;
        EventTriggerType type;
        Callback fn;
    };
    void send(EventTriggerType type, PointerEventData& e);
    std::vector<Entry> m_entries;
    int32_t m_nextId = 1;
    int32_t m_sending = 0;
};

// Gestures on UI objects by path ("Canvas/Panel/Button") through the scripted input: a finger
// pressed at the object's centre and released (tap), or moved by `delta` over `steps` frames
// (drag). False, with an error, when the object is not found or not on screen.
namespace ui_gestures {
bool tap(std::string_view path, int32_t finger = 0);
bool drag(std::string_view path, const Vector2& delta, int32_t steps = 5, int32_t finger = 0);
// The screen centre of a UI object, if it has a rectangle.
bool screenCentre(std::string_view path, Vector2& centre);
}  // namespace ui_gestures

}  // namespace engine
