/*
 * Runs five widgets: a two-plate roller, a stick, an item that follows the pointer, a draggable
 * panel and a spinner for a rendered object. Positions pass between screen pixels, canvas
 * coordinates and world space; the stick and the item convert through the main canvas, the panel
 * through its dragging plane. The roller and the spinner move through routines that run across
 * frames. The stick and the panel also clear their pressed or dragging flag when disabled, as the
 * release may not reach them.
 */
#include "ui/kit/UIDragWidgets.h"

#include "ui/kit/UIHelper.h"
#include "ui/kit/UIWidget.h"

#include "foundation/Logx.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace KorvaneHelper {

namespace {
// Drags no longer than this count as no movement, so onDrag never divides by a zero length.
constexpr float kZeroLength = 0.00001f;

engine::RectTransform* mainCanvasRect() {
    UIHelper* ui = UIHelper::instance();
    engine::Canvas* canvas = ui ? ui->mainCanvas() : nullptr;
    return canvas ? canvas->getComponent<engine::RectTransform>() : nullptr;
}

// The primary pointer: the first finger when there is one, else the left mouse button.
bool primaryPointer(engine::Vector2& screen) {
    // The position is written whether or not the pointer is held; UIDragItem::initialize relies on
    // that and ignores the result.
    if (engine::Input::touchCount() > 0) {
        const engine::Touch& t = engine::Input::getTouch(0);
        screen = t.position;
        return t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled;
    }
    screen = engine::Input::mousePosition();
    return engine::Input::getMouseButton(0);
}

// A world point's screen position through `camera` (none: an overlay, world = screen pixels).
engine::Vector2 worldToScreen(const engine::Component* camera, const engine::Vector3& world) {
    const engine::UiCameraBridge* bridge = engine::UiCameraBridge::get();
    if (camera && bridge) return bridge->worldToScreenPoint(*camera, world);
    return {world.x, world.y};
}
}  // namespace

// ---------------------------------------------------------------- UIRollingObject

void UIRollingObject::awake() {
    engine::GameObject* mask = m_mask.get();
    const bool hasMask = mask && mask->getComponent<engine::RectMask>();
    Logx::assert_(hasMask, "Failed UIRollingObject, not find RectMask component");
    m_objects.clear();
    m_positions.clear();
    if (mask)
        for (int32_t i = 0; i < mask->transform()->childCount(); ++i) m_objects.emplace_back(mask->transform()->getChild(i)->gameObject());
    if (engine::GameObject* position = m_position.get())
        for (int32_t i = 0; i < position->transform()->childCount(); ++i)
            m_positions.emplace_back(position->transform()->getChild(i)->gameObject());
    // The rolling methods index two objects and three places without checking bounds, so they
    // start only when this flag is set.
    m_isValid = hasMask && m_objects.size() == 2 && m_positions.size() == 3;
    Logx::assert_(m_objects.size() == 2 && m_positions.size() == 3, "Invalid rolling child count");
}

void UIRollingObject::start() {
    if (m_isValid) immediatelyRolling(0);
}

void UIRollingObject::onEnable() {
    // A roll cut short by hiding lost its slides: finish it now.
    if (m_isRolling) finishRolling();
}

engine::Vector3 UIRollingObject::placeOf(int32_t positionIndex) const {
    engine::GameObject* p = m_positions[positionIndex].get();
    return p ? p->transform()->position() : engine::Vector3(0.0f);
}

void UIRollingObject::immediatelyRolling(int32_t objectIndex) {
    if (m_isValid) show(objectIndex == 0 ? 0 : 1);
}

// Parks the other plate hidden below, at place 2, and puts the shown one at place 1, which is the
// rest position a roll starts from.
void UIRollingObject::show(int32_t shown) {
    const int32_t other = shown == 0 ? 1 : 0;
    if (engine::GameObject* o = m_objects[other].get()) {
        o->setActive(false);
        o->transform()->setPosition(placeOf(2));
    }
    if (engine::GameObject* o = m_objects[shown].get()) {
        o->setActive(true);
        o->transform()->setPosition(placeOf(1));
    }
    m_activeObjectIndex = shown;
}

// The shown plate slides from place 1 up to 0 while the other comes from 2 to 1. A call during a
// roll is ignored, so m_arrived counts just these two slides.
void UIRollingObject::rolling() {
    if (!m_isValid || m_isRolling) return;
    m_isRolling = true;
    m_arrived = 0;
    const int32_t other = m_activeObjectIndex == 0 ? 1 : 0;
    slide(m_activeObjectIndex, 0);
    slide(other, 1);
    if (m_arrived >= 2) finishRolling();
}

void UIRollingObject::slide(int32_t objectIndex, int32_t positionIndex) {
    engine::GameObject* o = m_objects[objectIndex].get();
    if (!o) {
        // A lost plate counts as arrived, otherwise the count would not reach two and the roll
        // would not end.
        ++m_arrived;
        return;
    }
    o->setActive(true);
    const engine::Vector3 target = placeOf(positionIndex);
    if (!(m_rollingTime > 0.0f)) {
        // No time to slide in: the swap happens at once.
        o->transform()->setPosition(target);
        ++m_arrived;
        return;
    }
    startRoutine(coSlide(o, target));
}

engine::Routine UIRollingObject::coSlide(engine::Ref<engine::GameObject> object, engine::Vector3 target) {
    const engine::Vector3 from = object ? object->transform()->position() : target;
    float elapsed = 0.0f;
    for (;;) {
        engine::GameObject* o = object.get();
        if (!o) break;
        elapsed += engine::Time::deltaTime();
        // With m_rollingTime at 0.5 and 0.125 seconds elapsed, f is 0.25 and the plate is a
        // quarter of the way. At 1 the target itself is used, free of rounding.
        const float f = engine::Clamp01(elapsed / m_rollingTime);
        o->transform()->setPosition(f >= 1.0f ? target : from + (target - from) * f);
        if (f >= 1.0f) break;
        co_await engine::wait::nextFrame();
    }
    // Reached by arrival and by the object's loss alike, so either way the roll can finish.
    ++m_arrived;
}

void UIRollingObject::update() {
    if (m_isRolling && m_arrived >= 2) finishRolling();
}

void UIRollingObject::finishRolling() {
    // show changes m_activeObjectIndex, and it also moves the plate that left from place 0 down to
    // place 2, ready to come up again next time.
    show(m_activeObjectIndex == 0 ? 1 : 0);
    m_isRolling = false;
    m_arrived = 0;
}

// ---------------------------------------------------------------- UIStickController

void UIStickController::awake() {
    // Half the ring's width limits the knob's travel: a ring 200 wide gives a radius of 100.
    if (auto* rt = getComponent<engine::RectTransform>()) m_radius = rt->rect().width * 0.5f;
}

void UIStickController::start() {
    // The centre is measured once, here; later handlers compare pointer positions with it, so
    // moving the stick afterwards would need a new measurement.
    m_rtCanvas = mainCanvasRect();
    UIHelper* ui = UIHelper::instance();
    engine::Canvas* canvas = ui ? ui->mainCanvas() : nullptr;
    const engine::Vector3 world = transform()->position();
    if (canvas && canvas->renderMode() == engine::Canvas::RenderMode::ScreenSpaceOverlay) {
        // An overlay canvas is not seen through the UI camera: its world units are pixels.
        m_canvasPosition = toCanvas({world.x, world.y});
    } else {
        const engine::Vector2 c = UIHelper::worldToCanvasPosition(ui ? ui->uiCamera() : nullptr, m_rtCanvas.get(), world);
        m_canvasPosition = {c.x, c.y, 0.0f};
    }
    m_canvasPosition.z = 0.0f;
}

void UIStickController::update() {
    if (!m_isDown) moveStick(engine::Vector3(0.0f), 0.0f);
}

engine::Vector3 UIStickController::toCanvas(const engine::Vector2& screen) const {
    return UIHelper::screenToCanvasPosition(m_rtCanvas.get(), {screen.x, screen.y, 0.0f});
}

void UIStickController::onPointerDown(engine::PointerEventData& e) {
    // Remembers how far from the centre the press landed, so onDrag measures movement from the
    // press point and a press off centre does not count as movement by itself.
    m_downOffset = toCanvas(e.position) - m_canvasPosition;
    m_isDown = true;
}

void UIStickController::onPointerUp(engine::PointerEventData&) { release(); }

void UIStickController::onDisable() {
    // A stick hidden while pressed never hears the finger lift.
    if (m_isDown) {
        release();
        // Sent here because update may not run again while the stick is hidden.
        moveStick(engine::Vector3(0.0f), 0.0f);
    }
}

void UIStickController::release() {
    m_isDown = false;
    if (engine::GameObject* knob = m_stick.get()) knob->transform()->setLocalPosition(engine::Vector3(0.0f));
}

void UIStickController::onDrag(engine::PointerEventData& e) {
    if (!m_isDown) return;
    const engine::Vector3 c = toCanvas(e.position);
    const engine::Vector3 v = c - m_canvasPosition;
    if (engine::GameObject* knob = m_stick.get()) {
        const float len = glm::length(v);
        // The knob follows the pointer from the centre but stops at the rim: with a radius of 50,
        // an offset of (80, 0) places it at (50, 0).
        knob->transform()->setLocalPosition(len <= m_radius ? v : engine::safeNormalize(v) * m_radius);
    }
    // Movement leaves out the press offset: centre (100, 100), press at (110, 100) and drag to
    // (140, 100) give d = (30, 0), passed on as direction (1, 0) and length 30. The length is not
    // limited to m_radius.
    const engine::Vector3 d = c - m_canvasPosition - m_downOffset;
    const float r = glm::length(d);
    moveStick(r > kZeroLength ? d / r : engine::Vector3(0.0f), r);
}

// ---------------------------------------------------------------- UIDragItem

void UIDragItem::initialize() {
    m_rtCanvas = mainCanvasRect();
    UIHelper* ui = UIHelper::instance();
    UIHelper::setParent(ui ? ui->getMainLastSafeArea() : nullptr, gameObject(), SetParentOption::notFullAndReset());
    engine::Vector2 screen;
    primaryPointer(screen);
    followPointer(screen);
}

void UIDragItem::followPointer(const engine::Vector2& screen) {
    engine::RectTransform* canvas = m_rtCanvas.get();
    if (!canvas) return;
    const engine::Vector3 local = UIHelper::screenToCanvasPosition(canvas, {screen.x, screen.y, 0.0f});
    transform()->setPosition(canvas->transform()->transformPoint(local));
}

void UIDragItem::update() {
    engine::Vector2 screen;
    if (primaryPointer(screen)) {
        followPointer(screen);
        return;
    }
    // Also when the item was made with no pointer held: it would otherwise stay for good.
    Dispose();
}

// ---------------------------------------------------------------- UIDragWidget

void UIDragWidget::setDraggingPlane(engine::GameObject* plane) {
    Logx::assert_(plane != nullptr, "draggingPlane is null");
    m_draggingPlane = plane ? plane->getComponent<engine::RectTransform>() : nullptr;
}

void UIDragWidget::setFoldCallback(FoldCallback callback, bool defaultValue) {
    m_isFoldOut = defaultValue;
    m_foldCallback = std::move(callback);
}

// Returns false and leaves world untouched when there is no plane or the screen point has no place
// on it; onDrag then skips the move.
bool UIDragWidget::screenToWorld(const engine::Vector2& screen, const engine::Component* camera, engine::Vector3& world) const {
    engine::RectTransform* plane = m_draggingPlane.get();
    if (!plane) return false;
    const std::optional<engine::Vector2> local = plane->screenPointToLocalPoint(screen, camera);
    if (!local) return false;
    world = plane->transform()->transformPoint({local->x, local->y, 0.0f});
    return true;
}

bool UIDragWidget::bound(engine::Vector3& world, const engine::Component* camera) const {
    const engine::Vector2 s = worldToScreen(camera, world);
    const float width = static_cast<float>(engine::Screen::width());
    const float height = static_cast<float>(engine::Screen::height());
    // A panel wider (or taller) than the screen is centred on that axis.
    auto keep = [](float v, float half, float extent) {
        // On a screen 1000 wide with a half width of 100, 950 becomes 900 and 50 becomes 100; a
        // panel 1200 wide goes to 500.
        return half * 2.0f > extent ? extent * 0.5f : std::min(std::max(v, half), extent - half);
    };
    const engine::Vector2 b{keep(s.x, m_parentHalfSize.x, width), keep(s.y, m_parentHalfSize.y, height)};
    if (b == s) return true;
    return screenToWorld(b, camera, world);
}

void UIDragWidget::onBeginDrag(engine::PointerEventData& e) {
    engine::RectTransform* panel = m_parent.get();
    if (!panel) return;
    m_isDraging = true;
    // Taken from the press position, not the current one, so the grabbed spot stays under the
    // pointer: a panel at x 300 pressed at 320 gives 20, and a pointer at 350 puts it at 330.
    m_diffDragPoint = e.pressPosition - worldToScreen(e.pressEventCamera, panel->transform()->position());
    const engine::Vector2 size = panel->rect().width > 0.0f || panel->rect().height > 0.0f
                                     ? engine::Vector2(panel->rect().width, panel->rect().height)
                                     : engine::Vector2(0.0f);
    m_parentHalfSize = size * 0.5f;
    onDrag(e);
}

void UIDragWidget::onDrag(engine::PointerEventData& e) {
    engine::RectTransform* panel = m_parent.get();
    if (!panel || !m_isDraging) return;
    engine::Vector3 world;
    if (!screenToWorld(e.position - m_diffDragPoint, e.pressEventCamera, world)) return;
    if (bound(world, e.pressEventCamera)) panel->transform()->setPosition(world);
}

void UIDragWidget::onEndDrag(engine::PointerEventData&) { m_isDraging = false; }

void UIDragWidget::onPointerDown(engine::PointerEventData&) {}

void UIDragWidget::onPointerUp(engine::PointerEventData& e) {
    // Only a press without a drag folds or unfolds. e.dragging also covers a drag that onBeginDrag
    // refused for want of a panel.
    if (m_isDraging || e.dragging) return;
    m_isFoldOut = !m_isFoldOut;
    if (m_foldCallback) m_foldCallback(m_isFoldOut);
}

// The end of a drag may not arrive while hidden; a flag left set would block folding on the next
// tap.
void UIDragWidget::onDisable() { m_isDraging = false; }

// ---------------------------------------------------------------- UIRenderTextureDrag

std::shared_ptr<engine::RenderTexture> UIRenderTextureDrag::renderTexture() const {
    ObjectTextureRenderer* r = m_textureRenderer.get();
    return r ? r->renderTexture() : nullptr;
}

float UIRenderTextureDrag::orthographicSize() const {
    ObjectTextureRenderer* r = m_textureRenderer.get();
    return r ? r->orthographicSize() : 0.0f;
}

void UIRenderTextureDrag::initialize(int32_t textureRendererResourceId) {
    m_textureRenderer = loadObjectTextureRenderer(textureRendererResourceId);
}

void UIRenderTextureDrag::setRenderTextureObject(engine::GameObject* object) {
    if (ObjectTextureRenderer* r = m_textureRenderer.get()) r->setObject(object, -1);
}

// Only the angle is stored here; coRotation applies it to the target when it next runs. Moving
// right lowers it, and the vertical part is unused.
void UIRenderTextureDrag::drag(float deltaX, float) { m_rotationY -= deltaX; }

void UIRenderTextureDrag::onBeginDrag(engine::PointerEventData&) { m_isDragging = true; }
void UIRenderTextureDrag::onEndDrag(engine::PointerEventData&) { m_isDragging = false; }
void UIRenderTextureDrag::onDrag(engine::PointerEventData& e) {
    drag(e.delta.x * m_dragSpeed.x, e.delta.y * m_dragSpeed.y);
}

void UIRenderTextureDrag::startRotation(engine::GameObject* target, float speed) {
    // Ends the earlier routine first, so two do not change m_rotationY in the same frame.
    stopRotation();
    m_coRotation = startRoutine(coRotation(target, speed));
}

void UIRenderTextureDrag::stopRotation() {
    if (m_coRotation.isRunning()) stopRoutine(m_coRotation);
    m_coRotation = {};
}

engine::Routine UIRenderTextureDrag::coRotation(engine::Ref<engine::GameObject> target, float speed) {
    for (;;) {
        engine::GameObject* t = target.get();
        if (!t) co_return;
        if (!m_isDragging) m_rotationY -= engine::Time::deltaTime() * speed;
        // With speed 30 and a frame of 0.1 seconds, 2 degrees drops by 3 to -1 and wraps to 359.
        if (m_rotationY <= 0.0f) m_rotationY += 360.0f;
        t->transform()->setLocalEulerAngles({0.0f, m_rotationY, 0.0f});
        co_await engine::wait::nextFrame();
    }
}

void UIRenderTextureDrag::destroyTextureRenderer() {
    if (ObjectTextureRenderer* r = m_textureRenderer.get()) engine::destroy(r->gameObject());
    // After this renderTexture gives null and orthographicSize 0 until initialize loads another.
    m_textureRenderer.reset();
}

void UIRenderTextureDrag::Dispose(bool disposing) {
    if (disposing) {
        stopRotation();
        destroyTextureRenderer();
    }
    Disposable::Dispose(disposing);
}

}  // namespace KorvaneHelper
