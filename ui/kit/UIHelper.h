#pragma once
// The UI kit's facade, on an object of the first scene, for the whole run: it owns the window
// stack, the panel registry, the HUD registry and the message bus; it knows the current scene's
// canvas roots ("MainCanvas", "MsgBoxCanvas", by tag) with their numbered safe-area layers and
// the camera that renders the UI; it places new widgets, opens message boxes and offers the
// pause hook and the coordinate utilities.
//
//   auto* w = UIHelper::instance()->openWindow<UIShopWindow>(UIWindowData{...});
//   UIHelper::instance()->openOkCancelMsgBox("common_information", "system_app_update", "UI/MsgBox", ok, cancel);
//   UIHelper::instance()->sendMessage(eUIMessage::RefreshRank, car);

#include "foundation/Args.h"
#include "foundation/MonoSingleton.h"
#include "foundation/UIHelper.h"
#include "ui/kit/UIHelperMsg.h"
#include "ui/kit/UIHud.h"
#include "ui/kit/UIMsgBox.h"
#include "ui/kit/UIWindowHelper.h"

#include "engine/core/Types.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace KorvaneHelper {

class UIHelper : public MonoSingleton<UIHelper>, public IUIHelper, public UIMessageSends<UIHelper> {
public:
    using UIMessageSends<UIHelper>::sendMessage;
    using Callback = UIMessageCallback;

    // A canvas root of the scene: the tagged object's canvas and its safe areas, numbered 0, 1,
    // 2 … in hierarchy order (depth first).
    struct Root {
        engine::Ref<engine::GameObject> object;
        engine::Ref<engine::Canvas> canvas;
        std::map<int32_t, engine::Ref<engine::GameObject>> safeAreas;
        int32_t lastLayer = 0;
    };

    // ---- binding to the scene ----
    void initCanvas() override;
    void initScene() override {}
    void Dispose() override { Dispose(true); }
    Root findRoot(std::string_view tag) const;

    engine::Canvas* mainCanvas() const { return m_main.canvas.get(); }
    engine::Canvas* msgBoxCanvas() const { return m_msgBox.canvas.get(); }
    const Root& mainRoot() const { return m_main; }
    const Root& msgBoxRoot() const { return m_msgBox; }
    engine::Camera* uiCamera() const { return m_uiCamera.get(); }
    UIHudHelper& hudHelper() { return *m_hudHelper; }
    UIWindowHelper& windowHelper() { return *m_windowHelper; }
    UIPanelHelper& panelHelper() { return *m_panelHelper; }
    int32_t windowCount() const { return m_windowHelper->instanceCount(); }

    // ---- layers and parents ----
    engine::GameObject* getMainSafeArea(int32_t layer) const;
    engine::GameObject* getMainLastSafeArea() const { return getMainSafeArea(m_main.lastLayer); }
    engine::GameObject* findParent(bool isMsgBox, int32_t layer) const;
    // The root's safe area of the layer; the first one for a layer it does not have; its canvas
    // object without safe areas; none without a canvas.
    static engine::GameObject* findParent(const Root& root, int32_t layer);
    static void setParent(engine::GameObject* parent, engine::GameObject* child, const SetParentOption& option);
    static void setFullScreen(engine::GameObject* object);

    // ---- windows ----
    template <class T = UIWindow, class D = UIWindowData>
        requires std::is_base_of_v<UIWindowData, D>
    T* openWindow(D data) {
        return dynamic_cast<T*>(openWindowData(std::make_shared<D>(std::move(data))));
    }
    UIWindow* openWindowData(UIWindowDataPtr data);
    template <class T = UIWindow>
    T* getWindow(std::string_view name) const { return m_windowHelper->get<T>(name); }
    template <class T = UIWindow>
    T* getCurrentWindow() const { return m_windowHelper->getCurrent<T>(); }
    bool isCurrentWindow(std::string_view name) const { return m_windowHelper->isCurrent(name); }
    bool isCurrentMsgBox() const { return m_windowHelper->isCurrentMsgBox(); }
    bool isOpenWindow(std::string_view name) const { return m_windowHelper->isOpen(name); }
    bool existWindow(std::string_view name) const { return m_windowHelper->exist(name); }
    void disposeWindow(std::string_view name) { m_windowHelper->dispose(name); }
    void disposeCurrentWindow() { m_windowHelper->disposeCurrent(); }
    void closeWindow(std::string_view name, float delay = 0.0f) { m_windowHelper->close(name, delay); }
    void closeCurrentWindow(float delay = 0.0f) { m_windowHelper->closeCurrent(delay); }
    void closeUntilTargetWindow(std::string_view name) { m_windowHelper->closeUntilTarget(name); }
    void closeAllWindow() { m_windowHelper->closeAll(); }
    bool backWindow() { return m_windowHelper->back(); }

    // ---- panels ----
    template <class T = UIPanel>
    T* openPanel(UIPanelData data) {
        return dynamic_cast<T*>(openPanelData(data));
    }
    UIPanel* openPanelData(UIPanelData& data);
    template <class T = UIPanel>
    T* getPanel(std::string_view name) const { return m_panelHelper->get<T>(name); }
    bool existPanel(std::string_view name) const { return m_panelHelper->exist(name); }
    void closePanel(std::string_view name) { m_panelHelper->close(name); }

    // ---- message boxes ----
    UIMsgBox* openMsgBox(const std::string& title, const std::string& body, UIMsgBox::eType type, const std::string& resPath,
                         std::function<void()> okCallback, std::function<void()> cancelCallback,
                         std::function<void()> centerCallback);
    UIMsgBox* openCenterMsgBox(const std::string& title, const std::string& body, const std::string& resPath,
                               std::function<void()> centerCallback);
    UIMsgBox* openOkCancelMsgBox(const std::string& title, const std::string& body, const std::string& resPath,
                                 std::function<void()> okCallback, std::function<void()> cancelCallback);

    // ---- pause ----
    // Empty in the kit; the game opens its pause box.
    virtual void openPauseMsgBox() {}

    // ---- message bus ----
    UIMessageToken registMessage(int32_t messageId, Callback callback) { return m_msg.regist(messageId, std::move(callback)); }
    void unregistMessage(const UIMessageToken& token) { m_msg.unregist(token); }
    bool isRegisteredMessage(const UIMessageToken& token) const { return m_msg.isRegistered(token); }
    UIHelperMsg& msg() { return m_msg; }
    // Sent with no list: the callbacks receive nullptr.
    void sendMessage(int32_t messageId);
    void sendMessage(int32_t messageId, const Args& datas);

    // ---- coordinates and layout ----
    // A world point on the canvas; behind the camera (or on its plane) the point is pushed far
    // outside (×−5). Non-finite projections give 0.
    static engine::Vector2 worldToCanvasPosition(const engine::Camera* camera, const engine::RectTransform* rtCanvas,
                                                 const engine::Vector3& worldPosition);
    static void worldToCanvasPosition(const engine::Camera* camera, const engine::RectTransform* rtCanvas,
                                      const engine::Vector3& worldPosition, engine::RectTransform* setObject);
    static engine::Vector3 viewportToCanvasPosition(const engine::RectTransform* rtCanvas, const engine::Vector3& viewportPosition);
    // A zero-size screen gives 0.
    static engine::Vector3 screenToCanvasPosition(const engine::RectTransform* rtCanvas, const engine::Vector3& screenPosition);
    static engine::Vector2 getTextPreferredSize(engine::Text* text, const std::string& str, const engine::Vector2& margin);
    static void fitAspectRatioWithScreen(engine::RectTransform* rt);
    static int32_t addEventTrigger(engine::EventTrigger* trigger, int32_t eventID, std::function<void()> listener);
    static void removeEventTrigger(engine::EventTrigger* trigger, int32_t entry);

protected:
    void onSingletonAwake() override;
    void onSingletonDestroy() override;
    void onApplicationPause(bool paused) override;

    virtual void createWindowHelper() { m_windowHelper = std::make_unique<UIWindowHelper>(); }
    virtual void createPanelHelper() { m_panelHelper = std::make_unique<UIPanelHelper>(); }
    virtual void createHudHelper() { m_hudHelper = std::make_unique<UIHudHelper>(); }
    // Empties the bus, the window stack, the panels and the HUDs (the HUDs' objects destroyed).
    virtual void Dispose(bool disposing);

    std::unique_ptr<UIWindowHelper> m_windowHelper = std::make_unique<UIWindowHelper>();
    std::unique_ptr<UIPanelHelper> m_panelHelper = std::make_unique<UIPanelHelper>();
    std::unique_ptr<UIHudHelper> m_hudHelper = std::make_unique<UIHudHelper>();
    Root m_main;
    Root m_msgBox;
    engine::Ref<engine::Camera> m_uiCamera;
    UIHelperMsg m_msg;

private:
    // A box hung under the main root (no message-box canvas) is drawn and hit above it.
    void liftBoxAboveMain(UIWindow* box) const;
};

// On a canvas: matches the reference width (0) up to an aspect of 1.6, the height (1) beyond.
class AutoReferenceResolutionMatch : public engine::Component {
public:
    static float matchFor(int32_t width, int32_t height);

protected:
    void awake() override;
};

}  // namespace KorvaneHelper
