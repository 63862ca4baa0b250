/*
 * Tracks the enabled canvases and safe-area fitters in two lists and works out the rectangles and
 * poses that put them on the screen. Placing a root canvas takes its scale factor first, from a
 * scaler on the same object if there is one, then sizes the rectangle, then poses it either in
 * screen pixels or on its camera's view plane. Mode and camera questions climb to the topmost
 * canvas, so nested canvases are never placed themselves. Fitters turn the screen's safe area into
 * anchors, and that area can be set from a text of insets.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDirty.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace engine {
namespace {
// Holds plain pointers and owns nothing: a canvas is listed from onEnable until onDisable, which
// must run before it is destroyed.
std::vector<Canvas*>& registry() {
    static std::vector<Canvas*> r;
    return r;
}
}  // namespace

const std::vector<Canvas*>& Canvas::all() { return registry(); }

void Canvas::onEnable() {
    UiSystem::instance();
    registry().push_back(this);
    ui::markLayoutDirty(this);
    ui::markStructureChanged();
}
void Canvas::onDisable() {
    std::erase(registry(), this);
    ui::markStructureChanged();
}

// Starts from the parent's object, so a canvas never finds itself.
Canvas* Canvas::parentCanvas() const {
    Transform* p = transform()->parent();
    return p ? p->gameObject()->getComponentInParent<Canvas>() : nullptr;
}

// Climbs past canvases that override sorting, so the result can differ from what isRootCanvas
// suggests.
Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    while (Canvas* p = c->parentCanvas()) c = p;
    return const_cast<Canvas*>(c);
}

Canvas::RenderMode Canvas::effectiveMode() const {
    const Canvas* root = rootCanvas();
    if (root->m_renderMode == RenderMode::ScreenSpaceCamera && !root->worldCamera()) return RenderMode::ScreenSpaceOverlay;
    return root->m_renderMode;
}

Component* Canvas::eventCamera() const {
    return effectiveMode() == RenderMode::ScreenSpaceOverlay ? nullptr : rootCanvas()->worldCamera();
}

RectTransform* Canvas::rectTransform() const { return getComponent<RectTransform>(); }

void Canvas::place() {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    // Must come before the factor is read below. Without a scaler, the factor set earlier stays.
    if (auto* scaler = getComponent<CanvasScaler>()) setScaleFactor(scaler->factorFor({float(Screen::width()), float(Screen::height())}));
    const float f = m_scaleFactor;
    const Vector2 screen(float(Screen::width()), float(Screen::height()));
    rt->setShape({0, 0}, {0, 0}, {0.5f, 0.5f}, screen / f);
    Transform* t = transform();
    if (effectiveMode() == RenderMode::ScreenSpaceCamera) {
        Vector3 centre;
        Quaternion rotation;
        float height = 0.0f;
        const UiCameraBridge* bridge = UiCameraBridge::get();
        // The camera can be dereferenced because this mode is in effect only when the root has
        // one, and only roots are placed. If no view plane is available, the pixel pose below is
        // used.
        if (bridge && bridge->viewPlane(*worldCamera(), m_planeDistance, centre, rotation, height) && screen.y > 0.0f) {
            // The rectangle is screen.y / f units tall, so this scale makes it exactly the view's
            // height: with height 10, screen.y 1000 and f 2, 500 units times 0.02 give 10.
            const float s = height / screen.y * f;
            setPose(*t, centre, rotation, {s, s, s});
            return;
        }
    }
    // The pivot is the rectangle's middle, so the position is the screen's centre. At 1920x1080
    // and factor 2, a 960x540 rectangle scaled by 2 covers every pixel.
    setPose(*t, {screen.x * 0.5f, screen.y * 0.5f, 0.0f}, Quaternion(1, 0, 0, 0), {f, f, f});
}

// Sets only what differs: an unchanged canvas leaves its transform's change stamp alone.
void Canvas::setPose(Transform& t, const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    if (t.position() != position) t.setPosition(position);
    if (t.rotation() != rotation) t.setRotation(rotation);
    if (t.localScale() != scale) t.setLocalScale(scale);
}

void Canvas::followCameras() {
    for (Canvas* c : registry())
        if (c->m_renderMode == RenderMode::ScreenSpaceCamera && c->worldCamera() && c->parentCanvas() == nullptr) c->place();
}

void Canvas::placeRoots() {
    // Placing must not enable or disable a canvas, as that would change the list during the loop.
    for (Canvas* c : registry()) placeRoot(*c);
}

void Canvas::placeRoot(Canvas& c) {
    // World-space roots keep the pose and size they were given.
    if (c.parentCanvas() == nullptr && c.m_renderMode != RenderMode::WorldSpace) c.place();
}

float CanvasScaler::factorFor(const Vector2& screen) const {
    if (m_mode == ScaleMode::ConstantPixelSize) return m_scaleFactor > 0.0f ? m_scaleFactor : 1.0f;
    // Keeps zero and negative sizes away from the division and the logarithms.
    if (m_reference.x <= 0.0f || m_reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) return 1.0f;
    const float m = std::clamp(m_match, 0.0f, 1.0f);
    const float lw = std::log2(screen.x / m_reference.x);
    const float lh = std::log2(screen.y / m_reference.y);
    // With reference 800x600 and screen 1600x600 the logarithms are 1 and 0, so match 0 gives 2,
    // match 1 gives 1, and 0.5 gives about 1.41.
    return std::exp2(lw + (lh - lw) * m);
}

namespace {
std::vector<SafeAreaFitter*>& fitters() {
    static std::vector<SafeAreaFitter*> r;
    return r;
}
}  // namespace

const std::vector<SafeAreaFitter*>& SafeAreaFitter::all() { return fitters(); }
void SafeAreaFitter::onEnable() {
    UiSystem::instance();
    fitters().push_back(this);
    fit();
}
void SafeAreaFitter::onDisable() { std::erase(fitters(), this); }

void SafeAreaFitter::fit() {
    auto* rt = getComponent<RectTransform>();
    if (!rt) return;
    const float w = float(Screen::width()), h = float(Screen::height());
    if (w <= 0.0f || h <= 0.0f) return;
    const Rect a = Screen::safeArea();
    // Anchors are fractions of the screen: a safe area from 50 to 950 on a width of 1000 gives
    // 0.05 and 0.95.
    rt->setShape({a.x / w, a.y / h}, {a.xMax() / w, a.yMax() / h}, rt->pivot(), {0, 0});
    rt->setAnchoredPosition({0, 0});
}

bool SafeAreaFitter::applyInsets(std::string_view text) {
    float v[4] = {};
    const char* p = text.data();
    const char* end = p + text.size();
    for (int i = 0; i < 4; ++i) {
        auto [next, ec] = std::from_chars(p, end, v[i]);
        const bool last = i == 3;
        // The first three numbers need a comma directly after them and the last must end the text.
        // Spaces before a number fail, and the finite check is needed because from_chars accepts
        // "inf" and "nan".
        if (ec != std::errc() || !std::isfinite(v[i]) || v[i] < 0.0f || (last ? next != end : (next == end || *next != ','))) {
            Log::error(std::string("--safe-area: expected four insets l,b,r,t in pixels, got \"").append(text).append("\""));
            return false;
        }
        p = last ? next : next + 1;
    }
    const float w = float(Screen::width()), h = float(Screen::height());
    // Needs the screen size to be known already: at size zero, any positive inset is refused.
    if (v[0] + v[2] > w || v[1] + v[3] > h) {
        Log::error(std::string("--safe-area: the insets \"").append(text).append("\" leave no screen"));
        return false;
    }
    // Insets become origin and size: 10,20,30,40 on 1000x2000 gives origin 10,20 and size
    // 960x1940.
    Screen::setSafeArea({v[0], v[1], w - v[0] - v[2], h - v[1] - v[3]});
    return true;
}

}  // namespace engine
