#pragma once
// The kit's templates, as fluent builders registered by resource path:
//
//   UIWindowTemplate("UI/Shop").colour(c).size({300, 200}).regist<UIShopWindow>();
//   UIWindowTemplate("UI/Fast").animated(false).regist<UIWindow>();
//   UIMsgBoxTemplate("UI/MsgBox").regist<UIMsgBox>();               // animates on unscaled time
//   UIPanelTemplate("UI/Toast").regist<UIPanel>();
//   UISceneTemplate().mainLayers(3).msgBoxLayers(1).root<UILobbyScene>().build();
//
// A window: a full-screen root with a canvas group, a content panel, a transparent blocker on
// top (inactive), and the "motion" animator (Idle is the default state and the open pose; Open,
// Close, FoldOut, FoldIn) whose clips send the three motion events. A box adds a dim behind
// its frame, a title, a body, OK, Cancel and Centre buttons and a speaker image.

#include "ui/kit/UIMsgBox.h"
#include "ui/kit/UIPanel.h"
#include "ui/kit/UIWindow.h"

#include "engine/core/GameObject.h"
#include "engine/core/Types.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Animator.h"

#include <functional>
#include <memory>
#include <string>

namespace KorvaneHelper {

// The "motion" controller: any state goes to the state of the value set.
std::shared_ptr<engine::AnimatorController> makeMotionController(float openSeconds, float closeSeconds);

// The sliced art of the placeholder set (written by the build into assets/UI/Art).
struct UIArt {
    static constexpr const char* Panel = "UI/Art/Panel";
    static constexpr const char* Dim = "UI/Art/Dim";
    static constexpr const char* Button = "UI/Art/Button";
    static constexpr const char* Tab = "UI/Art/Tab";
    static constexpr const char* TabOn = "UI/Art/TabOn";
    static constexpr const char* BarBack = "UI/Art/BarBack";
    static constexpr const char* BarFill = "UI/Art/BarFill";
};

// What the window, panel and box builders share: the style and the frame they build.
class UIWidgetStyle {
public:
    explicit UIWidgetStyle(std::string path) : m_path(std::move(path)) {}

protected:
    // The root and its content panel; the widget is not added yet.
    engine::GameObject* buildFrame(engine::Transform* parent) const;
    // The blocker on top (when asked), the motion animator, the caller's last step.
    void finish(engine::GameObject* root, UIWidget* widget) const;

    std::string m_path;
    bool m_animated = true;
    float m_open = 0.25f;
    float m_close = 0.25f;
    bool m_unscaled = false;
    engine::Color m_colour{0.2f, 0.3f, 0.5f, 1.0f};
    engine::Vector2 m_size{0.0f};
    engine::Vector2 m_offset{0.0f};
    std::string m_sprite = UIArt::Panel;
    bool m_blocker = true;
    std::function<void(engine::GameObject&)> m_then;
};

// The fluent setters, returning the concrete builder.
template <class Self>
class UIWidgetTemplate : public UIWidgetStyle {
public:
    using UIWidgetStyle::UIWidgetStyle;

    Self& animated(bool on = true) { m_animated = on; return self(); }
    Self& openSeconds(float s) { m_open = s; return self(); }
    Self& closeSeconds(float s) { m_close = s; return self(); }
    // Motions on real time, so that they run while the game's time stands still.
    Self& unscaledTime(bool on = true) { m_unscaled = on; return self(); }
    Self& colour(const engine::Color& c) { m_colour = c; return self(); }
    // The content panel's size, centred; zero (the default) stretches it over the window.
    Self& size(const engine::Vector2& s) { m_size = s; return self(); }
    Self& offset(const engine::Vector2& p) { m_offset = p; return self(); }
    Self& sprite(std::string path) { m_sprite = std::move(path); return self(); }
    Self& blocker(bool on) { m_blocker = on; return self(); }
    // More set-up of each instance, after the kit's.
    Self& then(std::function<void(engine::GameObject&)> step) { m_then = std::move(step); return self(); }

    // Registers the template: each instance's root carries a T.
    template <class T>
    void regist() const {
        const Self copy = static_cast<const Self&>(*this);
        engine::Templates::add(m_path, [copy](engine::Transform* parent) { return copy.template make<T>(parent); });
    }

private:
    Self& self() { return static_cast<Self&>(*this); }
};

class UIWindowTemplate : public UIWidgetTemplate<UIWindowTemplate> {
public:
    using UIWidgetTemplate<UIWindowTemplate>::UIWidgetTemplate;

    template <class T = UIWindow>
    engine::GameObject* make(engine::Transform* parent) const {
        engine::GameObject* root = buildFrame(parent);
        finish(root, root->addComponent<T>());
        return root;
    }
};

using UIPanelTemplate = UIWindowTemplate;

class UIMsgBoxTemplate : public UIWidgetTemplate<UIMsgBoxTemplate> {
public:
    explicit UIMsgBoxTemplate(std::string path) : UIWidgetTemplate<UIMsgBoxTemplate>(std::move(path)) {
        m_unscaled = true;
        m_size = {240.0f, 130.0f};
        m_colour = {0.85f, 0.85f, 0.9f, 1.0f};
    }
    UIMsgBoxTemplate& dim(const engine::Color& c) { m_dim = c; return *this; }

    template <class T = UIMsgBox>
    engine::GameObject* make(engine::Transform* parent) const {
        engine::GameObject* root = buildBox(parent);
        auto* box = root->addComponent<T>();
        wire(root, box);
        finish(root, box);
        return root;
    }

private:
    engine::GameObject* buildBox(engine::Transform* parent) const;
    void wire(engine::GameObject* root, UIMsgBox* box) const;

    engine::Color m_dim{0.0f, 0.0f, 0.0f, 0.6f};
};

// The canvases and camera of a UI scene: "MainCanvas" with its safe-area layers, "MsgBoxCanvas"
// sorted above it with its own, and "UICamera". A root that is a UIScene gets "SceneBlock", a
// clear, hidden cover over the main canvas's layers, as its block.
class UISceneTemplate {
public:
    UISceneTemplate& mainLayers(int n) { m_mainLayers = n; return *this; }
    UISceneTemplate& msgBoxLayers(int n) { m_msgBoxLayers = n; return *this; }
    // No "MsgBoxCanvas" at all.
    UISceneTemplate& withoutMsgBoxCanvas() { m_msgBoxCanvas = false; return *this; }
    UISceneTemplate& camera(bool on) { m_camera = on; return *this; }
    // The scene's UI root component, on the main canvas.
    template <class T>
    UISceneTemplate& root() {
        m_root = [](engine::GameObject& go) { go.addComponent<T>(); };
        return *this;
    }
    // Builds the roots into the current scene; returns the main canvas object.
    engine::GameObject* build() const;

private:
    int m_mainLayers = 3;
    int m_msgBoxLayers = 1;
    bool m_msgBoxCanvas = true;
    bool m_camera = true;
    std::function<void(engine::GameObject&)> m_root;
};

}  // namespace KorvaneHelper
