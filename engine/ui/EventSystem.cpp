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
#include <optional>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace {

constexpr int32_t kDispatchHookOrder = 0;  // after the input sample
constexpr int32_t kMousePointer = -1;

bool alive(GameObject* go) { return go && go->activeInHierarchy() && !go->isDestroyPending(); }

// The first object from `go` up that has a handler of `I`.
template <class I>
GameObject* handlerUp(GameObject* go) {
    for (; go; go = go->transform()->parent() ? go->transform()->parent()->gameObject() : nullptr) {
        if (!alive(go)) return nullptr;
        for (int i = 0; i < go->componentCount(); ++i) {
            Component* c = go->componentAt(i);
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
    for (int i = 0; ref && alive(go) && i < go->componentCount(); ++i) {
        Component* c = go->componentAt(i);
        if (!c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<I*>(c)) {
            sent = true;
            detail::guarded([&] { fn(*h); });
        }
    }
    return sent;
}

}  // namespace

EventSystem& EventSystem::instance() {
    static EventSystem system;
    return system;
}

EventSystem::EventSystem() {
    m_pointers.reserve(11);
    m_hits.reserve(64);
    registerHooks();
    Runtime::instance().addResetHook([this] {
        m_pointers.clear();
        m_dragThreshold = 10.0f;
        m_enabled = true;
        registerHooks();
    });
}

void EventSystem::registerHooks() {
    Input::touchCount();
    Runtime::instance().addPhaseHook(FramePhase::Input, [this] { process(); }, kDispatchHookOrder);
}

void EventSystem::collect(GameObject* go, const Vector2& screen, Component* camera, bool blocked, const RectWalkParent& parent) {
    if (!go->activeInHierarchy()) return;
    const Transform* t = go->transform();
    // One look over the components: the rectangle, a mask, the groups and a hit target.
    RectTransform* rt = nullptr;
    const RectMask* mask = nullptr;
    bool target = false;
    for (int i = 0; i < go->componentCount(); ++i) {
        Component* c = go->componentAt(i);
        if (!c) continue;
        const uint32_t kinds = ui::kindOf(*c);
        if (!rt && (kinds & ui::KindRectTransform)) rt = static_cast<RectTransform*>(c);
        if (!c->enabled()) continue;
        if (kinds & ui::KindCanvasGroup) {
            const auto* g = static_cast<const CanvasGroup*>(c);
            if (g->ignoreParentGroups()) blocked = false;
            if (!g->blocksRaycasts()) blocked = true;
        } else if (kinds & ui::KindGraphic) {
            target = target || static_cast<const Graphic*>(c)->raycastTarget();
        } else if (kinds & ui::KindRectMask) {
            mask = static_cast<const RectMask*>(c);
        }
    }
    const bool tested = mask || (!blocked && target);
    if (!tested && t->children().empty()) return;  // nothing here or below to hit
    // The world matrix and its inverse carried down the walk.
    RectWalkParent here;
    parent.childWorldAndInverse(*t, here.world, here.inverse);
    // The rectangle from the parent's size carried down: no walk up per node.
    here.rect = rt;
    here.size = rt ? rt->sizeUnder(parent) : Vector2(0.0f);
    std::optional<Vector2> p;
    if (tested && rt) p = rt->screenPointToLocalPoint(screen, camera, here.inverse);
    const Rect r = rt ? rt->rectOfSize(here.size) : Rect{};
    if (mask && rt) {
        if (!p) return;
        const Vector4& pad = mask->padding();
        if (!(p->x >= r.x + pad.x && p->x <= r.xMax() - pad.z && p->y >= r.y + pad.y && p->y <= r.yMax() - pad.w)) return;
    }
    if (!blocked && target && p && p->x >= r.x && p->x <= r.xMax() && p->y >= r.y && p->y <= r.yMax()) {
        m_hits.push_back(go);
        m_hitCameras.push_back(camera);
    }
    for (Transform* c : t->children()) collect(c->gameObject(), screen, camera, blocked, here);
}

const std::vector<GameObject*>& EventSystem::raycastAll(const Vector2& screen) {
    m_hits.clear();
    m_hitCameras.clear();
    m_canvases.clear();
    for (Canvas* c : Canvas::all())
        if (!c->parentCanvas() && c->isActiveAndEnabled()) m_canvases.push_back(c);
    // Topmost first: overlays above the rest, then higher sorting orders.
    auto above = [](const Canvas* a, const Canvas* b) {
        const bool oa = a->effectiveMode() == Canvas::RenderMode::ScreenSpaceOverlay;
        const bool ob = b->effectiveMode() == Canvas::RenderMode::ScreenSpaceOverlay;
        if (oa != ob) return oa;
        return a->sortingOrder() > b->sortingOrder();
    };
    // Insertion sort: stable and without a buffer.
    for (size_t i = 1; i < m_canvases.size(); ++i)
        for (size_t j = i; j > 0 && above(m_canvases[j], m_canvases[j - 1]); --j) std::swap(m_canvases[j], m_canvases[j - 1]);
    for (Canvas* c : m_canvases) {
        const size_t first = m_hits.size();
        collect(c->gameObject(), screen, c->eventCamera(), false, RectWalkParent::above(*c));
        std::reverse(m_hits.begin() + static_cast<std::ptrdiff_t>(first), m_hits.end());
        std::reverse(m_hitCameras.begin() + static_cast<std::ptrdiff_t>(first), m_hitCameras.end());
    }
    return m_hits;
}

EventSystem::Hit EventSystem::topHit(const Vector2& screen) {
    raycastAll(screen);
    if (m_hits.empty()) return {nullptr, nullptr};
    return {m_hits.front(), m_hitCameras.front()};
}

bool EventSystem::isPointerOverGameObject(int32_t pointerId) const {
    if (!m_enabled) return false;
    for (const Pointer& p : m_pointers)
        if (p.live && p.data.pointerId == pointerId) return p.over;
    return false;
}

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
    if (!now && hit) now = hit;
    GameObject* before = p.data.pointerEnter.get();
    if (before == now) return;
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
        if (glm::length(p.data.position - p.data.pressPosition) < m_dragThreshold) return;
        p.data.dragging = true;
        GameObject* pressed = p.data.pointerPress.get();
        if (pressed && pressed != drag) {
            // The drag takes the press away: the pressed object is released, no click.
            sendTo<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.onPointerUp(p.data); });
            p.data.pointerPress = nullptr;
            p.eligibleForClick = false;
        }
        if (!sendTo<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.onBeginDrag(p.data); })) {}
    }
    if (GameObject* d = p.data.pointerDrag.get(); d && alive(d)) sendTo<IDragHandler>(d, [&](IDragHandler& h) { h.onDrag(p.data); });
}

void EventSystem::release(Pointer& p, GameObject* hit, bool canceled) {
    if (!p.pressed) return;
    p.pressed = false;
    if (GameObject* pressed = p.data.pointerPress.get(); pressed && alive(pressed))
        sendTo<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.onPointerUp(p.data); });
    GameObject* clickNow = hit ? handlerUp<IPointerClickHandler>(hit) : nullptr;
    GameObject* clickTarget = p.clickTarget.get();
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
        m_pointers.clear();
        return;
    }
    const auto& touches = Input::touches();
    // Pointers that went (the mouse when touches came, lifted fingers) end first.
    for (Pointer& p : m_pointers) {
        if (touches.empty()) p.live = p.data.pointerId == kMousePointer && Input::mousePresent();
        else p.live = std::any_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == p.data.pointerId; });
        if (!p.live) {
            release(p, nullptr, true);
            hover(p, nullptr, nullptr);
            p.over = false;
        }
    }
    std::erase_if(m_pointers, [](const Pointer& p) { return !p.live; });
    if (!touches.empty()) {
        for (size_t i = 0; i < touches.size(); ++i) {
            const Touch t = touches[i];
            Pointer& p = pointer(t.fingerId);
            p.live = true;
            p.data.button = 0;
            p.data.delta = t.phase == TouchPhase::Began ? Vector2(0.0f) : t.position - p.data.position;
            p.data.position = t.position;
            const Hit hit = topHit(t.position);
            hover(p, hit.object, hit.camera);
            if (t.phase == TouchPhase::Began) press(p, hit.object, hit.camera);
            else if (p.data.delta != Vector2(0.0f)) move(p);
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
                release(p, hit.object, t.phase == TouchPhase::Canceled);
                hover(p, nullptr, nullptr);  // a lifted finger hovers nothing
                p.over = hit.object != nullptr;
            }
        }
    } else if (Input::mousePresent()) {
        Pointer& p = pointer(kMousePointer);
        p.live = true;
        p.data.button = 0;
        p.data.delta = Input::mousePosition() - p.data.position;
        p.data.position = Input::mousePosition();
        const Hit hit = topHit(p.data.position);
        hover(p, hit.object, hit.camera);
        if (Input::getMouseButtonDown(0)) press(p, hit.object, hit.camera);
        else if (p.data.delta != Vector2(0.0f)) move(p);
        if (Input::getMouseButtonUp(0)) release(p, hit.object, false);
        const Vector2 wheel = Input::mouseScrollDelta();
        if (wheel != Vector2(0.0f) && hit.object) {
            p.data.scrollDelta = wheel;
            if (GameObject* s = handlerUp<IScrollHandler>(hit.object)) sendTo<IScrollHandler>(s, [&](IScrollHandler& h) { h.onScroll(p.data); });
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
    return static_cast<int32_t>(std::count_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.type == type && e.fn; }));
}

void EventTrigger::send(EventTriggerType type, PointerEventData& data) {
    Ref<EventTrigger> self(this);
    ++m_sending;
    const size_t n = m_entries.size();  // entries added by a handler wait for the next event
    for (size_t i = 0; i < n && self && isActiveAndEnabled(); ++i) {
        if (m_entries[i].type != type || !m_entries[i].fn) continue;
        Callback fn = m_entries[i].fn;  // the entry may be removed while it runs
        detail::guarded([&] { fn(data); });
    }
    if (!self) return;
    if (--m_sending == 0) std::erase_if(m_entries, [](const Entry& e) { return !e.fn; });
}

// ---- gestures ----

namespace ui_gestures {

bool screenCentre(std::string_view path, Vector2& centre) {
    GameObject* go = GameObject::find(path);
    auto* rt = go ? go->getComponent<RectTransform>() : nullptr;
    if (!rt || !go->activeInHierarchy()) return false;
    Canvas* canvas = go->getComponentInParent<Canvas>();
    const Rect r = rt->screenRect(canvas ? canvas->eventCamera() : nullptr);
    centre = {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    return true;
}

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
    steps = std::max(1, steps);
    for (int32_t i = 1; i <= steps; ++i) s.touchMove(finger, c + delta * (float(i) / float(steps))).nextFrame();
    s.touchUp(finger, c + delta).nextFrame();
    return true;
}

}  // namespace ui_gestures

}  // namespace engine
