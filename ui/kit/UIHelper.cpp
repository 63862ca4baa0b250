/*
 * Binds the UI kit to the current scene and puts its widgets in place. initCanvas looks up the
 * canvas roots and the camera by tag, and opening a window, box or panel picks its parent from
 * those roots before handing the data to the helper that creates it. So initCanvas has to run
 * before anything is opened without an explicit parent. Message boxes take the ordinary window
 * path and get an extra sorting step at the end. The coordinate functions are static and work only
 * from their arguments and the screen size.
 */
#include "ui/kit/UIHelper.h"

#include "foundation/AndroidBackButton.h"
#include "foundation/Logx.h"
#include "foundation/Tag.h"

#include "engine/core/Screen.h"

#include <cmath>

namespace KorvaneHelper {

// ---------------------------------------------------------------- binding

void UIHelper::onSingletonAwake() {
    // A second copy of the object stops here, so it neither publishes itself as the current facade
    // nor installs the back hook.
    if (getInstance<UIHelper>() != this) return;
    // The member initializers have already made default helpers, but they cannot reach a subclass.
    // These virtual calls let an override put its own helpers in their place.
    createWindowHelper();
    createPanelHelper();
    createHudHelper();
    setCurrent(this);
    // The hook captures nothing and looks the instance up on each press, so it holds no pointer to
    // this object. Without an instance it answers false.
    AndroidBackButton::setWindowBackHook([] {
        UIHelper* ui = getInstance<UIHelper>();
        return ui && ui->backWindow();
    });
}

// Withdraws the published pointer only if it is this object's, so destroying a duplicate leaves
// the live facade in place.
void UIHelper::onSingletonDestroy() {
    if (IUIHelper::current() == this) setCurrent(nullptr);
}

void UIHelper::initCanvas() {
    // Both roots are replaced whole, so no safe area of an earlier scene stays in the maps. A
    // missing tag leaves an empty Root, which findParent treats as having no parent to offer.
    m_main = findRoot(Tag::MainCanvas);
    m_msgBox = findRoot(Tag::MsgBoxCanvas);
    engine::GameObject* camera = engine::GameObject::findWithTag(Tag::UICamera);
    // A scene without a separate UI camera uses its main one.
    if (!camera) camera = engine::GameObject::findWithTag(Tag::MainCamera);
    if (camera) m_uiCamera = camera->getComponent<engine::Camera>();
}

UIHelper::Root UIHelper::findRoot(std::string_view tag) const {
    Root root;
    engine::GameObject* object = engine::GameObject::findWithTag(tag);
    if (!object) {
        if (Logx::isActive()) Logx::warn("Failed find tag {0} object", tag);
        return root;
    }
    root.object = object;
    root.canvas = object->getComponent<engine::Canvas>();
    int32_t layer = 0;
    for (engine::SafeAreaFitter* area : object->getComponentsInChildren<engine::SafeAreaFitter>(false)) {
        root.safeAreas[layer] = area->gameObject();
        // lastLayer takes the number before the increment, so it names the last key stored: three
        // safe areas give keys 0, 1, 2 and lastLayer 2. With none it stays 0 and the map is empty.
        root.lastLayer = layer++;
    }
    return root;
}

void UIHelper::Dispose(bool disposing) {
    if (!disposing) return;
    // The bus goes first, so a message sent while the widgets are being removed no longer reaches
    // the callbacks registered until now. The helpers themselves stay allocated and the facade can
    // be used again.
    m_msg.Dispose();
    m_windowHelper->Dispose();
    m_panelHelper->Dispose();
    m_hudHelper->Dispose();
}

void UIHelper::onApplicationPause(bool paused) {
    if (!paused || getInstance<UIHelper>() != this) return;
    // The flag works once: it swallows a single pause and clears itself, so the next pause opens
    // the box again. Resuming leaves it untouched.
    if (isNotShowPauseMsg) isNotShowPauseMsg = false;
    else openPauseMsgBox();
}

// ---------------------------------------------------------------- layers and parents

engine::GameObject* UIHelper::getMainSafeArea(int32_t layer) const {
    // An exact lookup, unlike findParent: a layer the root does not have gives null, not the first
    // safe area.
    auto it = m_main.safeAreas.find(layer);
    return it == m_main.safeAreas.end() ? nullptr : it->second.get();
}

// Asks the box root first and falls back to the main root with the same layer number, so a box
// still gets a parent in a scene that has no canvas for boxes.
engine::GameObject* UIHelper::findParent(bool isMsgBox, int32_t layer) const {
    if (isMsgBox) {
        if (engine::GameObject* parent = findParent(m_msgBox, layer)) return parent;
    }
    return findParent(m_main, layer);
}

engine::GameObject* UIHelper::findParent(const Root& root, int32_t layer) {
    if (!root.safeAreas.empty()) {
        auto it = root.safeAreas.find(layer);
        // The reference is tested as well as the key, so an entry that no longer points to an
        // object falls through to layer 0. With areas 0 and 1, asking for layer 5 also ends at
        // area 0.
        if (it != root.safeAreas.end() && it->second) return it->second.get();
        auto first = root.safeAreas.find(0);
        if (first != root.safeAreas.end() && first->second) return first->second.get();
    }
    engine::Canvas* canvas = root.canvas.get();
    return canvas ? canvas->gameObject() : nullptr;
}

void UIHelper::setParent(engine::GameObject* parent, engine::GameObject* child, const SetParentOption& option) {
    if (!child) return;
    // A null parent moves the child to the top level. The resets below must follow this call,
    // because local values are relative to the new parent.
    child->transform()->setParent(parent ? parent->transform() : nullptr, true);
    engine::Transform* t = child->transform();
    if (option.resetLocalPosition) t->setLocalPosition({0.0f, 0.0f, 0.0f});
    if (option.resetLocalScale) t->setLocalScale({1.0f, 1.0f, 1.0f});
    if (option.resetLocalRotation) t->setLocalRotation(engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    // Comes last so that the stretch has the final word on the rectangle.
    if (option.isFullScreen) setFullScreen(child);
}

void UIHelper::setFullScreen(engine::GameObject* object) {
    if (Logx::isActive()) Logx::assert_(object != nullptr, "Invalid UIHelper.setFullScreen parameter, obj is null");
    if (!object) return;
    auto* rt = object->getComponent<engine::RectTransform>();
    if (!rt) return;
    // Anchors in opposite corners tie the edges to the parent's, and offsets are measured from the
    // anchors, so zero offsets make the two rectangles coincide.
    rt->setAnchorMin({0.0f, 0.0f});
    rt->setAnchorMax({1.0f, 1.0f});
    rt->setOffsetMin({0.0f, 0.0f});
    rt->setOffsetMax({0.0f, 0.0f});
}

// ---------------------------------------------------------------- windows, panels, boxes

UIWindow* UIHelper::openWindowData(UIWindowDataPtr data) {
    if (Logx::isActive()) Logx::assert_(data != nullptr, "data is null");
    if (!data) return nullptr;
    // A parent given by the caller wins, and the layer then plays no part in the choice. The
    // chosen parent is written into the shared data, so whoever else holds it sees it too.
    if (!data->parent) data->parent = findParent(data->isMsgBox, data->layer);
    UIWindow* window = m_windowHelper->open(data);
    if (window && data->isMsgBox) liftBoxAboveMain(window);
    return window;
}

// Climbs from the box's parent to the top. If it meets the box root, nothing changes; otherwise
// the box sorts through a canvas of its own, one step over the main one: main order 10 gives 11.
void UIHelper::liftBoxAboveMain(UIWindow* box) const {
    engine::Canvas* main = m_main.canvas.get();
    engine::GameObject* msgBoxRoot = m_msgBox.object.get();
    if (!main) return;
    for (engine::Transform* t = box->transform()->parent(); t; t = t->parent()) {
        if (msgBoxRoot && t->gameObject() == msgBoxRoot) return;  // under its own canvas
    }
    auto* canvas = box->getComponent<engine::Canvas>();
    // A canvas already on the box is reused, and its sorting values are overwritten below.
    if (!canvas) canvas = box->gameObject()->addComponent<engine::Canvas>();
    canvas->setOverrideSorting(true);
    canvas->setSortingOrder(main->sortingOrder() + 1);
}

UIPanel* UIHelper::openPanelData(UIPanelData& data) {
    // Panels always look under the main root. As the data comes by reference, the caller's copy
    // receives the parent.
    if (!data.parent) data.parent = findParent(false, data.layer);
    return m_panelHelper->open(data);
}

UIMsgBox* UIHelper::openMsgBox(const std::string& title, const std::string& body, UIMsgBox::eType type, const std::string& resPath,
                               std::function<void()> okCallback, std::function<void()> cancelCallback,
                               std::function<void()> centerCallback) {
    UIMsgBoxData data;
    data.title = title;
    data.body = body;
    data.okCallback = std::move(okCallback);
    data.cancelCallback = std::move(cancelCallback);
    data.centerCallback = std::move(centerCallback);
    data.type = type;
    data.resPath = resPath;
    data.inactiveCurrent = UIWindowData::eInactiveCurrent::None;
    // All boxes carry this one name whatever their type or resource, so calls that take a window
    // name address a box by it.
    data.name = "UIMsgBox";
    data.isMsgBox = true;
    // Aims at the last safe area of the box root. Without such a root lastLayer is 0, and the box
    // goes to the main root's first area.
    data.layer = m_msgBox.lastLayer;
    // The result is null if the opened window is not a UIMsgBox, because openWindow casts
    // dynamically.
    return openWindow<UIMsgBox>(std::move(data));
}

UIMsgBox* UIHelper::openCenterMsgBox(const std::string& title, const std::string& body, const std::string& resPath,
                                     std::function<void()> centerCallback) {
    return openMsgBox(title, body, UIMsgBox::eType::Center, resPath, nullptr, nullptr, std::move(centerCallback));
}

UIMsgBox* UIHelper::openOkCancelMsgBox(const std::string& title, const std::string& body, const std::string& resPath,
                                       std::function<void()> okCallback, std::function<void()> cancelCallback) {
    return openMsgBox(title, body, UIMsgBox::eType::OkCancel, resPath, std::move(okCallback), std::move(cancelCallback), nullptr);
}

// ---------------------------------------------------------------- bus

void UIHelper::sendMessage(int32_t messageId) {
    if (Logx::isActive()) Logx::trace("UI Send Msg {0}", messageId);
    m_msg.send(messageId, nullptr);
}

void UIHelper::sendMessage(int32_t messageId, const Args& datas) {
    if (Logx::isActive()) Logx::trace("UI Send Msg {0}", messageId);
    // The list is passed by address, which works because send runs the callbacks before it
    // returns. A callback that needs the data later has to copy it.
    m_msg.send(messageId, &datas);
}

// ---------------------------------------------------------------- coordinates

namespace {
// Turns NaN and infinities into 0, so a degenerate projection cannot put them into a layout.
float finite(float v) { return std::isfinite(v) ? v : 0.0f; }
}  // namespace

engine::Vector2 UIHelper::worldToCanvasPosition(const engine::Camera* camera, const engine::RectTransform* rtCanvas,
                                                const engine::Vector3& worldPosition) {
    if (Logx::isActive()) {
        Logx::assert_(camera != nullptr, "camera is null");
        Logx::assert_(rtCanvas != nullptr, "rtCanvas is null");
    }
    if (!camera || !rtCanvas) return {0.0f, 0.0f};
    // The viewport runs from 0 to 1 and the result is measured from the canvas pivot. On a 1920 by
    // 1080 canvas with pivot 0.5, viewport (0.75, 0.5) gives 1440 - 960 = 480 and 540 - 540 = 0.
    const engine::Vector3 v = camera->worldToViewportPoint(worldPosition);
    const engine::Vector2 size = rtCanvas->sizeDelta();
    const engine::Vector2 pivot = rtCanvas->pivot();
    engine::Vector2 p{finite(v.x) * size.x - size.x * pivot.x, finite(v.y) * size.y - size.y * pivot.y};
    // Behind the camera, or on its plane, where the projection has no side.
    if (!(v.z > 0.0f)) p *= -5.0f;
    // Checked again because multiplying finite values can still overflow.
    return {finite(p.x), finite(p.y)};
}

void UIHelper::worldToCanvasPosition(const engine::Camera* camera, const engine::RectTransform* rtCanvas,
                                     const engine::Vector3& worldPosition, engine::RectTransform* setObject) {
    if (Logx::isActive()) Logx::assert_(setObject != nullptr, "setObject is null");
    // With a null camera or canvas this is (0, 0), and the object is still moved there.
    const engine::Vector2 p = worldToCanvasPosition(camera, rtCanvas, worldPosition);
    if (setObject) setObject->setAnchoredPosition(p);
}

engine::Vector3 UIHelper::viewportToCanvasPosition(const engine::RectTransform* rtCanvas, const engine::Vector3& viewportPosition) {
    if (Logx::isActive()) Logx::assert_(rtCanvas != nullptr, "rtCanvas is null");
    if (!rtCanvas) return engine::Vector3(0.0f);
    const engine::Vector2 size = rtCanvas->sizeDelta();
    // Measured from the middle of the canvas, whatever its pivot: viewport x of 1 on a width of
    // 1920 gives 960. Depth is dropped.
    return {finite((viewportPosition.x - 0.5f) * size.x), finite((viewportPosition.y - 0.5f) * size.y), 0.0f};
}

engine::Vector3 UIHelper::screenToCanvasPosition(const engine::RectTransform* rtCanvas, const engine::Vector3& screenPosition) {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    // The fallback of 0.5 is the viewport's middle, which the next step turns into 0. On a 1280 by
    // 720 screen, pixel (320, 360) becomes (0.25, 0.5).
    const engine::Vector3 viewport{w > 0.0f ? screenPosition.x / w : 0.5f, h > 0.0f ? screenPosition.y / h : 0.5f, 0.0f};
    return viewportToCanvasPosition(rtCanvas, viewport);
}

// Measures by putting the string into the live text component and restoring the old one
// afterwards. Each side is capped at the component's own size before the margin is added:
// preferred width 300, own width 200 and margin 10 give 210.
engine::Vector2 UIHelper::getTextPreferredSize(engine::Text* text, const std::string& str, const engine::Vector2& margin) {
    if (!text) return margin;
    const std::string kept = text->text();
    text->setText(str);
    const engine::Vector2 own = text->rectTransform() ? text->rectTransform()->size() : engine::Vector2(0.0f);
    const float width = std::min(text->preferredWidth(), own.x);
    const float height = std::min(text->preferredHeight(), own.y);
    text->setText(kept);
    return {width + margin.x, height + margin.y};
}

void UIHelper::fitAspectRatioWithScreen(engine::RectTransform* rt) {
    if (Logx::isActive()) Logx::assert_(rt != nullptr, "rt is null");
    const float h = static_cast<float>(engine::Screen::height());
    if (!rt || h <= 0.0f) return;
    const engine::Vector2 size = rt->sizeDelta();
    // The height stays and the width follows the screen's aspect: height 900 on a 1280 by 720
    // screen gives width 1600.
    rt->setSizeDelta({size.y * static_cast<float>(engine::Screen::width()) / h, size.y});
}

int32_t UIHelper::addEventTrigger(engine::EventTrigger* trigger, int32_t eventID, std::function<void()> listener) {
    // 0 reports that nothing was added.
    if (!trigger || !listener) return 0;
    // The listener takes no arguments, so the pointer data is dropped in this wrapper.
    return trigger->add(static_cast<engine::EventTriggerType>(eventID), [listener = std::move(listener)](engine::PointerEventData&) { listener(); });
}

void UIHelper::removeEventTrigger(engine::EventTrigger* trigger, int32_t entry) {
    if (trigger) trigger->remove(entry);
}

// ---------------------------------------------------------------- canvas scaling

float AutoReferenceResolutionMatch::matchFor(int32_t width, int32_t height) {
    if (height <= 0) return 0.0f;
    // 2048 by 1536 is about 1.33 and gives 0; 1920 by 1080 is about 1.78 and gives 1.
    return static_cast<float>(width) / static_cast<float>(height) <= 1.6f ? 0.0f : 1.0f;
}

// The match is computed once, from the screen size at this moment. Without a scaler on the object
// nothing happens.
void AutoReferenceResolutionMatch::awake() {
    if (auto* scaler = getComponent<engine::CanvasScaler>()) scaler->setMatchWidthOrHeight(matchFor(engine::Screen::width(), engine::Screen::height()));
}

}  // namespace KorvaneHelper
