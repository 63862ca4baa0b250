/*
 * Turns each frame's touches or mouse state into pointer events on UI objects. A phase hook runs
 * process(), which ends the pointers that went, finds the top object under each remaining one
 * through raycastAll(), then passes it to hover, press, move and release in that order. Hit tests
 * read a flat cache of targets and masks that is rebuilt when version counters or transform stamps
 * show a change. Handlers may hide, destroy or remove things while they run, so state is held in
 * Ref and read again after calls. EventTrigger forwards the events to callbacks, and the gesture
 * helpers queue scripted touches that come back through the same path.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiKind.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace {

constexpr int32_t kDispatchHookOrder = 0;  // after the input sample
constexpr int32_t kMousePointer = -1;  // the left button; right -2, middle -3
constexpr int32_t kMouseButtons = 3;

// With three buttons the range is -4 < id < 0, so -1, -2 and -3 pass, while finger ids from 0 up
// do not.
bool isMousePointer(int32_t id) { return id < 0 && id > kMousePointer - kMouseButtons; }

// Accepts null, and counts an object waiting for destruction as gone although its memory is still
// there.
bool alive(GameObject* go) { return go && go->activeInHierarchy() && !go->isDestroyPending(); }

// The first object from `go` up that has a handler of `I`.
template <class I>
GameObject* handlerUp(GameObject* go) {
    for (; go; go = go->transform()->parent() ? go->transform()->parent()->gameObject() : nullptr) {
        // A dead object on the way up ends the search with no handler; it is not skipped in favour
        // of its parents.
        if (!alive(go)) return nullptr;
        for (int i = 0; i < go->componentCount(); ++i) {
            Component* c = go->componentAt(i);
            // A disabled handler does not count, so the event can pass to an enabled one further
            // up.
            if (c->isActiveAndEnabled() && dynamic_cast<I*>(c)) return go;
        }
    }
    return nullptr;
}

// Calls `fn` on every enabled handler of `I` on `go`; stops when the object goes.
template <class I, class F>
bool sendTo(GameObject* go, F&& fn) {
    if (!alive(go)) return false;
    Ref<GameObject> ref(go);
    bool sent = false;
    // The Ref and the component count are checked again each round because the handler just called
    // may have destroyed the object, hidden it or changed its components.
    for (int i = 0; ref && alive(go) && i < go->componentCount(); ++i) {
        Component* c = go->componentAt(i);
        if (!c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<I*>(c)) {
            sent = true;
            detail::guarded([&] { fn(*h); });
        }
    }
    // True when at least one enabled handler was called, whatever that handler did.
    return sent;
}

}  // namespace

// Built on the first call, which also registers the hooks. Those hooks capture `this`, so the
// object has to outlive them, as a function-local static does.
EventSystem& EventSystem::instance() {
    static EventSystem system;
    return system;
}

EventSystem::EventSystem() {
    m_pointers.reserve(16);
    m_hits.reserve(64);
    registerHooks();
    // A runtime reset brings the settings back to their defaults, drops pointers without sending
    // them events, and registers the phase hook again.
    Runtime::instance().addResetHook([this] {
        m_pointers.clear();
        m_dragThreshold = 10.0f;
        m_enabled = true;
        registerHooks();
    });
}

void EventSystem::registerHooks() {
    // The count is not used; the call makes sure Input has been reached before the dispatch hook
    // is added.
    Input::touchCount();
    Runtime::instance().addPhaseHook(FramePhase::Input, [this] { process(); }, kDispatchHookOrder);
}

// Walks depth first and adds an object before its children, so m_targets ends up in drawing order.
// `blocked` and `maskIndex` are passed by value: a change made here reaches this object and those
// below it, but not its siblings.
void EventSystem::cacheTree(GameObject* go, bool blocked, int32_t maskIndex, const RectWalkParent& parent) {
    if (!go->activeInHierarchy()) return;
    Transform* t = go->transform();
    // Noted before the early returns below, so hitCacheValid() also watches nodes that gave no
    // target.
    m_cachedNodes.push_back(t);
    // One look over the components: the rectangle, a mask, the groups and a hit target.
    RectTransform* rt = nullptr;
    const RectMask* mask = nullptr;
    bool target = false;
    for (int i = 0; i < go->componentCount(); ++i) {
        Component* c = go->componentAt(i);
        if (!c) continue;
        const uint32_t kinds = ui::kindOf(*c);
        // Taken before the enabled check, so the rectangle counts whatever its component's enabled
        // state.
        if (!rt && (kinds & ui::KindRectTransform)) rt = static_cast<RectTransform*>(c);
        if (!c->enabled()) continue;
        // A nested canvas that sorts itself is hit as a root of its own, in its order.
        if ((kinds & ui::KindCanvas) && go != m_walkRoot && static_cast<const Canvas*>(c)->overrideSorting()) return;
        if (kinds & ui::KindCanvasGroup) {
            const auto* g = static_cast<const CanvasGroup*>(c);
            // The order of these two tests matters: a group that ignores its parents and also lets
            // rays through first clears the inherited state, then blocks again for itself and
            // below.
            if (g->ignoreParentGroups()) blocked = false;
            if (!g->blocksRaycasts()) blocked = true;
        } else if (kinds & ui::KindGraphic) {
            target = target || static_cast<const Graphic*>(c)->raycastTarget();
        } else if (kinds & ui::KindRectMask) {
            mask = static_cast<const RectMask*>(c);
        }
    }
    const bool tested = mask || (!blocked && target);
    // Leaving here saves the matrix work. A node that is not tested but has children must go on,
    // as they need its world matrix and size.
    if (!tested && t->children().empty()) return;  // nothing here or below to hit
    // The world matrix and its inverse carried down the walk.
    RectWalkParent here;
    parent.childWorldAndInverse(*t, here.world, here.inverse);
    // The rectangle from the parent's size carried down: no walk up per node.
    here.rect = rt;
    here.size = rt ? rt->sizeUnder(parent) : Vector2(0.0f);
    if (rt) {
        const Rect r = rt->rectOfSize(here.size);
        if (mask) {
            const Vector4& pad = mask->padding();
            // Paddings shrink the rectangle from each side: 0 to 100 across with x padding 10 and
            // z padding 5 leaves 10 to 95. The mask is added before the target below, so a graphic
            // on the same object is clipped by it too.
            m_masks.push_back({here.inverse, r.x + pad.x, r.y + pad.y, r.xMax() - pad.z, r.yMax() - pad.w, maskIndex});
            maskIndex = static_cast<int32_t>(m_masks.size()) - 1;
        }
        if (!blocked && target) {
            const Rect box = RectTransform::screenRect(nullptr, here.world, r);
            // The slack grows with the coordinates, so rounding in the quick test does not reject
            // a point the exact test would accept. A box at (100, 200) sized 300 by 400 gives 0.5
            // + 0.0001 * 1000 = 0.6 on each side.
            const float slack = 0.5f + 1e-4f * (std::fabs(box.x) + std::fabs(box.y) + box.width + box.height);
            m_targets.push_back({box.x - slack, box.y - slack, box.xMax() + slack, box.yMax() + slack, r, go, maskIndex, here.inverse});
        }
    }
    for (Transform* c : t->children()) cacheTree(c->gameObject(), blocked, maskIndex, here);
}

void EventSystem::rebuildHitCache() {
    m_targets.clear();
    m_masks.clear();
    m_canvasHits.clear();
    m_cachedNodes.clear();
    for (Canvas* c : Canvas::all()) {
        if (!c->isRootCanvas() || !c->isActiveAndEnabled()) continue;
        // Each canvas owns the half-open range from `first` to the target count after its walk; a
        // canvas without targets keeps an empty range.
        const auto first = static_cast<uint32_t>(m_targets.size());
        m_walkRoot = c->gameObject();
        cacheTree(c->gameObject(), false, -1, RectWalkParent::above(*c));
        m_canvasHits.push_back({c, first, static_cast<uint32_t>(m_targets.size())});
    }
    // One state per mask, sharing its index; raycastAll() resets the values before each query.
    m_maskState.resize(m_masks.size());
    m_cacheBuilt = true;
    m_cacheStamp = Transform::changeCount();
    m_cacheHierarchy = Transform::hierarchyVersion();
    m_cacheShape = RectTransform::shapeVersion();
    m_cacheStructure = ui::structureVersion();
}

// Compares the cheap counters first and reads the stored node pointers only when those match. The
// scan over the nodes runs only if some transform changed somewhere.
bool EventSystem::hitCacheValid() {
    if (!m_cacheBuilt || m_cacheHierarchy != Transform::hierarchyVersion() || m_cacheShape != RectTransform::shapeVersion() ||
        m_cacheStructure != ui::structureVersion())
        return false;
    if (m_cacheStamp == Transform::changeCount()) return true;
    // Something moved: nothing under a canvas, nor a canvas's ancestors, may have.
    for (const Transform* t : m_cachedNodes)
        if (t->changeStamp() > m_cacheStamp) return false;
    for (const CanvasHits& c : m_canvasHits)
        if (c.canvas->transform()->changedSince(m_cacheStamp)) return false;
    // The change was outside the cached trees, so the stamp moves forward and later queries skip
    // the scan. With a stamp of 40 and a count of 45, nodes all at 40 or below make it 45.
    m_cacheStamp = Transform::changeCount();
    return true;
}

// Goes from the innermost mask outwards and fails at the first one that misses; -1 passes at once.
// Results are kept in m_maskState, so targets under one mask share a single ray test. This works
// because a mask belongs to one root canvas and so meets one ray per query.
bool EventSystem::insideMask(int32_t mask, const UiRay& ray, bool throughCamera) {
    for (int32_t m = mask; m >= 0; m = m_masks[static_cast<size_t>(m)].parent) {
        int8_t& state = m_maskState[static_cast<size_t>(m)];
        if (state == 0) {
            const HitMask& k = m_masks[static_cast<size_t>(m)];
            const auto p = RectTransform::rayToLocalPoint(ray, throughCamera, k.inverse);
            // Points on the edge are inside; a ray that gives no local point counts as outside.
            state = p && p->x >= k.x0 && p->x <= k.x1 && p->y >= k.y0 && p->y <= k.y1 ? 1 : -1;
        }
        if (state < 0) return false;
    }
    return true;
}

// m_hits and m_hitCameras are filled in step, one camera per hit. The returned list is overwritten
// by the next query, including one made from a handler, so callers copy what they need to keep.
const std::vector<GameObject*>& EventSystem::raycastAll(const Vector2& screen) {
    m_hits.clear();
    m_hitCameras.clear();
    if (!hitCacheValid()) rebuildHitCache();
    m_canvases.clear();
    for (const CanvasHits& c : m_canvasHits) m_canvases.push_back(c.canvas);
    // Topmost first: overlays above the rest, then higher sorting orders.
    auto above = [](const Canvas* a, const Canvas* b) {
        const bool oa = a->effectiveMode() == Canvas::RenderMode::ScreenSpaceOverlay;
        const bool ob = b->effectiveMode() == Canvas::RenderMode::ScreenSpaceOverlay;
        if (oa != ob) return oa;
        // Equal orders compare as not above, which keeps those canvases in the order the cache
        // holds them.
        return a->sortingOrder() > b->sortingOrder();
    };
    // Insertion sort: stable and without a buffer.
    for (size_t i = 1; i < m_canvases.size(); ++i)
        for (size_t j = i; j > 0 && above(m_canvases[j], m_canvases[j - 1]); --j) std::swap(m_canvases[j], m_canvases[j - 1]);
    std::fill(m_maskState.begin(), m_maskState.end(), int8_t{0});
    for (Canvas* c : m_canvases) {
        const CanvasHits* hits = nullptr;
        for (const CanvasHits& h : m_canvasHits)
            if (h.canvas == c) hits = &h;
        Component* camera = c->eventCamera();
        const UiCameraBridge* bridge = UiCameraBridge::get();
        const bool throughCamera = camera != nullptr;
        // One ray per canvas; the last drawn is the topmost.
        const UiRay ray = camera && bridge ? bridge->screenPointToRay(*camera, screen) : RectTransform::overlayRay(screen);
        const bool overlay = c->effectiveMode() == Canvas::RenderMode::ScreenSpaceOverlay;
        // Counts down without going below zero: the comparison uses the value before the
        // decrement, so a range of 3 to 6 visits 5, 4, 3, and an empty range visits nothing.
        for (uint32_t i = hits->endTarget; i-- > hits->firstTarget;) {
            const HitTarget& h = m_targets[i];
            // Only valid for overlays, where world units are screen pixels. Other canvases go
            // straight to the ray test.
            if (overlay && !(screen.x >= h.x0 && screen.x <= h.x1 && screen.y >= h.y0 && screen.y <= h.y1)) continue;
            const auto p = RectTransform::rayToLocalPoint(ray, throughCamera, h.inverse);
            if (!p || !(p->x >= h.rect.x && p->x <= h.rect.xMax() && p->y >= h.rect.y && p->y <= h.rect.yMax())) continue;
            if (h.mask >= 0 && !insideMask(h.mask, ray, throughCamera)) continue;
            m_hits.push_back(h.object);
            m_hitCameras.push_back(camera);
        }
    }
    return m_hits;
}

EventSystem::Hit EventSystem::topHit(const Vector2& screen) {
    raycastAll(screen);
    if (m_hits.empty()) return {nullptr, nullptr};
    return {m_hits.front(), m_hitCameras.front()};
}

// Answers from the state the last process() left and makes no hit test of its own. An unknown
// pointer id gives false.
bool EventSystem::isPointerOverGameObject(int32_t pointerId) const {
    if (!m_enabled) return false;
    for (const Pointer& p : m_pointers)
        if (p.live && p.data.pointerId == pointerId) return p.over;
    return false;
}

// Finds the pointer or adds one with default data. The reference may dangle once a later addition
// outgrows the reserved capacity, so it should not be kept.
EventSystem::Pointer& EventSystem::pointer(int32_t id) {
    for (Pointer& p : m_pointers)
        if (p.data.pointerId == id) return p;
    m_pointers.emplace_back();
    m_pointers.back().data.pointerId = id;
    return m_pointers.back();
}

void EventSystem::hover(Pointer& p, GameObject* hit, Component* camera) {
    p.over = hit != nullptr;
    GameObject* now = hit ? handlerUp<IPointerEnterHandler>(hit) : nullptr;
    // With no enter handler above, the hit object itself is remembered, so pointerEnter still
    // names what the pointer is over.
    if (!now && hit) now = hit;
    GameObject* before = p.data.pointerEnter.get();
    // Moving between two children of one enter handler resolves to the same object, so it gets
    // neither exit nor enter.
    if (before == now) return;
    // Sent before pointerEnter is replaced, so the exit handler still sees the object being left.
    if (before && alive(before)) sendTo<IPointerExitHandler>(before, [&](IPointerExitHandler& h) { h.onPointerExit(p.data); });
    p.data.pointerEnter = now;
    p.data.enterEventCamera = camera;
    if (now) sendTo<IPointerEnterHandler>(now, [&](IPointerEnterHandler& h) { h.onPointerEnter(p.data); });
}

void EventSystem::press(Pointer& p, GameObject* hit, Component* camera) {
    p.pressed = true;
    p.eligibleForClick = true;
    p.data.pressPosition = p.data.position;
    p.data.pressEventCamera = camera;
    p.data.dragging = false;
    p.data.rawPointerPress = hit;
    // All targets are looked up before the down event goes out, so a handler that changes the
    // hierarchy does not alter who gets the click or drag. Down and click may resolve to different
    // objects, hence the separate clickTarget.
    GameObject* down = hit ? handlerUp<IPointerDownHandler>(hit) : nullptr;
    GameObject* click = hit ? handlerUp<IPointerClickHandler>(hit) : nullptr;
    p.clickTarget = click;
    p.data.pointerPress = down ? down : click;
    p.data.pointerDrag = hit ? handlerUp<IDragHandler>(hit) : nullptr;
    p.data.clickCount = 1;
    if (down) sendTo<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.onPointerDown(p.data); });
}

void EventSystem::move(Pointer& p) {
    GameObject* drag = p.data.pointerDrag.get();
    if (!p.pressed || !drag || !alive(drag)) return;
    if (!p.data.dragging) {
        // Measured from the press point, not from the last frame. With a threshold of 10, a press
        // at (100, 100) starts dragging at (106, 108), which is exactly 10 away.
        if (glm::length(p.data.position - p.data.pressPosition) < m_dragThreshold) return;
        p.data.dragging = true;
        GameObject* pressed = p.data.pointerPress.get();
        // When one object handles both press and drag, it keeps its press and can still be clicked
        // after the drag.
        if (pressed && pressed != drag) {
            // The drag takes the press away: the pressed object is released, no click.
            sendTo<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.onPointerUp(p.data); });
            p.data.pointerPress = nullptr;
            p.eligibleForClick = false;
        }
        if (!sendTo<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.onBeginDrag(p.data); })) {}
    }
    // Read again because the handlers above may have destroyed the object or changed the event
    // data. The frame that begins a drag also sends its first drag event.
    if (GameObject* d = p.data.pointerDrag.get(); d && alive(d)) sendTo<IDragHandler>(d, [&](IDragHandler& h) { h.onDrag(p.data); });
}

// Sends up, then click, then end of drag, and clears the targets last so the handlers can still
// read them. A canceled release still sends up and end of drag, but no click.
void EventSystem::release(Pointer& p, GameObject* hit, bool canceled) {
    if (!p.pressed) return;
    p.pressed = false;
    if (GameObject* pressed = p.data.pointerPress.get(); pressed && alive(pressed))
        sendTo<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.onPointerUp(p.data); });
    GameObject* clickNow = hit ? handlerUp<IPointerClickHandler>(hit) : nullptr;
    GameObject* clickTarget = p.clickTarget.get();
    // The handler found under the pointer now must be the one found at the press: pressing one
    // button and letting go over another clicks neither.
    if (!canceled && p.eligibleForClick && clickTarget && clickTarget == clickNow && alive(clickTarget))
        sendTo<IPointerClickHandler>(clickTarget, [&](IPointerClickHandler& h) { h.onPointerClick(p.data); });
    if (p.data.dragging)
        if (GameObject* d = p.data.pointerDrag.get(); d && alive(d)) sendTo<IEndDragHandler>(d, [&](IEndDragHandler& h) { h.onEndDrag(p.data); });
    p.data.dragging = false;
    p.data.pointerPress = nullptr;
    p.data.pointerDrag = nullptr;
    p.clickTarget = nullptr;
}

void EventSystem::process() {
    if (!m_enabled) {
        // Pointers are dropped without up or exit events, so enabling again starts from fresh
        // ones.
        m_pointers.clear();
        return;
    }
    const auto& touches = Input::touches();
    // Pointers that went (the mouse when touches came, lifted fingers) end first.
    for (Pointer& p : m_pointers) {
        if (touches.empty()) p.live = isMousePointer(p.data.pointerId) && Input::mousePresent();
        else p.live = std::any_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == p.data.pointerId; });
        if (!p.live) {
            release(p, nullptr, true);
            hover(p, nullptr, nullptr);
            p.over = false;
        }
    }
    // Erased after the loop, since removing inside it would disturb the iteration.
    std::erase_if(m_pointers, [](const Pointer& p) { return !p.live; });
    if (!touches.empty()) {
        for (size_t i = 0; i < touches.size(); ++i) {
            // A copy, so the values stay the same while handlers run.
            const Touch t = touches[i];
            Pointer& p = pointer(t.fingerId);
            p.live = true;
            p.data.button = 0;
            // A new pointer's stored position is still (0, 0), so a touch starting at (300, 200)
            // would otherwise report a jump of that size.
            p.data.delta = t.phase == TouchPhase::Began ? Vector2(0.0f) : t.position - p.data.position;
            p.data.position = t.position;
            const Hit hit = topHit(t.position);
            hover(p, hit.object, hit.camera);
            if (t.phase == TouchPhase::Began) press(p, hit.object, hit.camera);
            else if (p.data.delta != Vector2(0.0f)) move(p);
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
                release(p, hit.object, t.phase == TouchPhase::Canceled);
                hover(p, nullptr, nullptr);  // a lifted finger hovers nothing
                // hover() has just cleared the flag; it is set again so that code asking later in
                // this frame still learns the finger was lifted over the UI. The next process()
                // removes the pointer once its touch is gone.
                p.over = hit.object != nullptr;
            }
        }
    } else if (Input::mousePresent()) {
        // One pointer per mouse button (left -1, right -2, middle -3), one hit test for all;
        // the left one hovers and scrolls.
        const Vector2 position = Input::mousePosition();
        const Hit hit = topHit(position);
        const Ref<GameObject> hitRef(hit.object);
        for (int32_t button = 0; button < kMouseButtons; ++button) {
            Pointer& p = pointer(kMousePointer - button);
            GameObject* target = hitRef.get();  // a handler may have destroyed it
            p.live = true;
            p.data.button = button;
            p.data.delta = position - p.data.position;
            p.data.position = position;
            if (button == 0) hover(p, target, hit.camera);
            // Press comes before release in the same pass, so a button that went down and up
            // within one frame still gives a full click.
            if (Input::getMouseButtonDown(button)) press(p, target, hit.camera);
            else if (p.data.delta != Vector2(0.0f)) move(p);
            // Read from the Ref again, because the press or drag handlers may have destroyed the
            // target.
            if (Input::getMouseButtonUp(button)) release(p, hitRef.get(), false);
        }
        const Vector2 wheel = Input::mouseScrollDelta();
        if (wheel != Vector2(0.0f) && hitRef.get()) {
            Pointer& p = pointer(kMousePointer);
            p.data.scrollDelta = wheel;
            if (GameObject* s = handlerUp<IScrollHandler>(hitRef.get())) sendTo<IScrollHandler>(s, [&](IScrollHandler& h) { h.onScroll(p.data); });
            // Cleared after the event so later events of this pointer do not carry an old scroll
            // amount.
            p.data.scrollDelta = Vector2(0.0f);
        }
    }
}

// ---- EventTrigger ----

int32_t EventTrigger::add(EventTriggerType type, Callback callback) {
    const int32_t id = m_nextId++;
    m_entries.push_back({id, type, std::move(callback)});
    return id;
}

// An unknown id changes nothing. During a dispatch the entry stays in place, since erasing it
// would shift the indices send() is walking.
void EventTrigger::remove(int32_t id) {
    for (auto& e : m_entries)
        if (e.id == id) e.fn = nullptr;  // cleared now, erased once no dispatch walks the list
    if (m_sending == 0) std::erase_if(m_entries, [](const Entry& e) { return !e.fn; });
}

void EventTrigger::removeAll(EventTriggerType type) {
    for (auto& e : m_entries)
        if (e.type == type) e.fn = nullptr;
    if (m_sending == 0) std::erase_if(m_entries, [](const Entry& e) { return !e.fn; });
}

int32_t EventTrigger::count(EventTriggerType type) const {
    // Entries already cleared but not yet erased are left out.
    return static_cast<int32_t>(std::count_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.type == type && e.fn; }));
}

// m_sending counts nested sends: if a callback triggers another event, the inner call leaves the
// counter at 1 and only the outer one erases. The list cannot shrink meanwhile, so the first `n`
// indices stay valid.
void EventTrigger::send(EventTriggerType type, PointerEventData& data) {
    Ref<EventTrigger> self(this);
    ++m_sending;
    const size_t n = m_entries.size();  // entries added by a handler wait for the next event
    for (size_t i = 0; i < n && self && isActiveAndEnabled(); ++i) {
        if (m_entries[i].type != type || !m_entries[i].fn) continue;
        // The copy also covers a callback that adds entries, which can move the whole list in
        // memory.
        Callback fn = m_entries[i].fn;  // the entry may be removed while it runs
        detail::guarded([&] { fn(data); });
    }
    // A callback destroyed this component, so no member may be touched any more, not even the
    // counter.
    if (!self) return;
    if (--m_sending == 0) std::erase_if(m_entries, [](const Entry& e) { return !e.fn; });
}

// ---- gestures ----

namespace ui_gestures {

// On failure `centre` is left as it was. A rectangle at (100, 50) sized 80 by 20 gives (140, 60).
bool screenCentre(std::string_view path, Vector2& centre) {
    GameObject* go = GameObject::find(path);
    auto* rt = go ? go->getComponent<RectTransform>() : nullptr;
    if (!rt || !go->activeInHierarchy()) return false;
    Canvas* canvas = go->getComponentInParent<Canvas>();
    const Rect r = rt->screenRect(canvas ? canvas->eventCamera() : nullptr);
    centre = {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    return true;
}

// True means the gesture was queued, not that the object received it; something drawn above can
// still catch the touch. Down and up sit in separate frames so each is dispatched on its own.
bool tap(std::string_view path, int32_t finger) {
    Vector2 c;
    if (!screenCentre(path, c)) {
        Log::error(std::string("tap: no UI object at \"").append(path).append("\""));
        return false;
    }
    ScriptedInput::instance().touchDown(finger, c).nextFrame().touchUp(finger, c).nextFrame();
    return true;
}

bool drag(std::string_view path, const Vector2& delta, int32_t steps, int32_t finger) {
    Vector2 c;
    if (!screenCentre(path, c)) {
        Log::error(std::string("drag: no UI object at \"").append(path).append("\""));
        return false;
    }
    auto& s = ScriptedInput::instance();
    s.touchDown(finger, c).nextFrame();
    // At least one step, which avoids dividing by zero and a drag without any movement.
    steps = std::max(1, steps);
    // Positions are taken from the start, so rounding does not add up: a delta of (100, 0) in 5
    // steps gives offsets 20, 40, 60, 80 and 100. A total below the drag threshold, such as 8
    // against 10, never begins a drag.
    for (int32_t i = 1; i <= steps; ++i) s.touchMove(finger, c + delta * (float(i) / float(steps))).nextFrame();
    s.touchUp(finger, c + delta).nextFrame();
    return true;
}

}  // namespace ui_gestures

}  // namespace engine
