/*
 * Builds the object trees of five windows and two list items in code, and registers the builders
 * under the paths by which they are created. Helpers make the nodes, texts, pictures, buttons,
 * toggle rows and lists. A builder with controls takes the window component and the "Content"
 * child from its root, adds the controls below the content, stores those the window uses in its
 * fields and connects clicks to its handlers. The click handlers go through an engine::Ref, so a
 * click does nothing once its target is gone. registerGameWindowTemplates has to run before these
 * windows or items are created.
 */
#include "ui/common/windows/GameWindowTemplates.h"

#include "ui/common/GameUIHelper.h"
#include "ui/common/GameUITemplateRegistry.h"
#include "ui/common/windows/UILevelUpWindow.h"
#include "ui/common/windows/UIOptionWindows.h"

#include "ui/kit/UITemplates.h"
#include "ui/kit/UIWidgetTemplates.h"

#include "foundation/Logx.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollArea.h"
#include "engine/ui/Text.h"

#include <string>

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using KorvaneHelper::Logx;

constexpr Color kInk{0.1f, 0.1f, 0.15f, 1.0f};
constexpr Color kLight{0.95f, 0.95f, 1.0f, 1.0f};
constexpr Color kButton{0.35f, 0.5f, 0.8f, 1.0f};

// Adds the rect when the object has none, so node and at can use the result without a check.
engine::RectTransform* rectOf(GameObject* go) {
    auto* rt = go->getComponent<engine::RectTransform>();
    return rt ? rt : go->addComponent<engine::RectTransform>();
}

// The anchors are left as they are; a caller that wants a control tied to an edge sets them
// afterwards, as title does.
GameObject* node(const std::string& name, engine::Transform* parent, const Vector2& size, const Vector2& position = {0.0f, 0.0f}) {
    GameObject* go = GameObject::create(name, parent);
    engine::RectTransform* rt = rectOf(go);
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(position);
    return go;
}

// Places objects that the kit's builders have made, and returns the same object so that a
// getComponent can follow in one expression.
GameObject* at(GameObject* go, const Vector2& position) {
    rectOf(go)->setAnchoredPosition(position);
    return go;
}

engine::Text* words(const std::string& name, engine::Transform* parent, const Vector2& size, const Vector2& position, int fontSize,
                    const std::string& text, const Color& colour = kLight,
                    engine::TextAnchor anchor = engine::TextAnchor::MiddleCenter) {
    GameObject* go = node(name, parent, size, position);
    auto* t = go->addComponent<engine::Text>();
    t->setFontSize(fontSize);
    t->setAlignment(anchor);
    t->setColor(colour);
    // A label lies on top of its button. If it took raycasts, it would catch the pointer in place
    // of the background.
    t->setRaycastTarget(false);
    t->setText(text);
    return t;
}

engine::Image* picture(const std::string& name, engine::Transform* parent, const Vector2& size, const Vector2& position, const Color& colour,
                       const char* sprite = KorvaneHelper::UIArt::Button) {
    GameObject* go = node(name, parent, size, position);
    auto* img = go->addComponent<engine::Image>();
    img->setColor(colour);
    img->setRaycastTarget(false);
    // A null sprite leaves the image without one, for pictures whose sprite is set later, such as
    // the reward icon.
    if (sprite) img->setSprite(sprite);
    return img;
}

// A labelled button that runs `onClick`.
engine::Button* button(const std::string& name, engine::Transform* parent, const Vector2& size, const Vector2& position,
                       const std::string& label, std::function<void()> onClick) {
    engine::Image* bg = picture(name, parent, size, position, kButton);
    // picture switches raycasts off, but this background is the button's hit area and needs them.
    bg->setRaycastTarget(true);
    words("Label", bg->transform(), size, {0.0f, 0.0f}, 12, label, Color::white());
    auto* b = bg->gameObject()->addComponent<engine::Button>();
    b->setTargetGraphic(bg);
    // An empty std::function is not added, since calling it on a click would throw.
    if (onClick) b->addOnClick(std::move(onClick));
    return b;
}

// A row of buttons that act as one toggle group; each click reports its index.
KorvaneHelper::UIToggleButtonGroup* toggleGroup(const std::string& name, engine::Transform* parent, const Vector2& position,
                                                const std::vector<std::string>& labels) {
    const float width = 64.0f;
    const float spacing = 6.0f;
    const auto count = static_cast<float>(labels.size());
    // The root is as wide as its buttons and the gaps between them: three labels take 3 * 64 + 2 *
    // 6 = 204, two take 134.
    GameObject* root = node(name, parent, {count * width + (count - 1.0f) * spacing, 26.0f}, position);
    auto* group = root->addComponent<KorvaneHelper::UIToggleButtonGroup>();
    group->m_onColor = {{0.95f, 0.75f, 0.2f, 1.0f}, kInk};
    group->m_offColor = {{0.45f, 0.5f, 0.6f, 1.0f}, kLight};
    const engine::Ref<KorvaneHelper::UIToggleButtonGroup> ref(group);
    for (size_t i = 0; i < labels.size(); ++i) {
        // Centres the row on the root. The step is 64 + 6 = 70, so three buttons sit at -70, 0 and
        // 70, and two at -35 and 35.
        const float x = (static_cast<float>(i) - (count - 1.0f) * 0.5f) * (width + spacing);
        engine::Image* bg = picture("Toggle" + std::to_string(i), root->transform(), {width, 26.0f}, {x, 0.0f}, Color::white());
        bg->setRaycastTarget(true);
        engine::Text* text = words("Label", bg->transform(), {width, 26.0f}, {0.0f, 0.0f}, 11, labels[i]);
        auto* b = bg->gameObject()->addComponent<engine::Button>();
        b->setTargetGraphic(bg);
        const auto index = static_cast<int32_t>(i);
        // The index is copied into each handler; a reference to the loop variable would be dead by
        // the time of the click.
        b->addOnClick([ref, index] {
            if (KorvaneHelper::UIToggleButtonGroup* g = ref.get()) g->onClick(index);
        });
        // Pushed in loop order, so that entry i of the group belongs to the button that reports
        // index i.
        group->m_toggleButtons.push_back({bg, text});
    }
    return group;
}

// The parent of a window's controls. The builders stop when it is null.
engine::Transform* contentOf(GameObject& root) { return root.transform()->find("Content"); }

void title(engine::Transform* content, const std::string& text) {
    engine::Text* t = words("Title", content, {300.0f, 24.0f}, {0.0f, 0.0f}, 16, text);
    engine::RectTransform* rt = rectOf(t->gameObject());
    // Moves the anchor from the centre to the middle of the top edge, so the offset of -18 is
    // measured from the top and holds for any window height.
    rt->setAnchorMin({0.5f, 1.0f});
    rt->setAnchorMax({0.5f, 1.0f});
    rt->setAnchoredPosition({0.0f, -18.0f});
}

// Works for any component type that has an onClose() callable without arguments.
template <class TWindow>
void closeButton(engine::Transform* content, TWindow* window, const Vector2& position) {
    const engine::Ref<TWindow> ref(window);
    button("Close", content, {70.0f, 24.0f}, position, "Close", [ref] {
        if (TWindow* w = ref.get()) w->onClose();
    });
}

// A list under the content: `layout` of the kit's scroll view, the items of `itemPath`, the
// view a T.
template <class T>
T* scrollView(engine::Transform* content, KorvaneHelper::UIScrollViewShape::eLayout layout, const Vector2& size, const Vector2& position,
              const char* itemPath) {
    KorvaneHelper::UIScrollViewShape shape;
    shape.layout = layout;
    shape.size = size;
    shape.spacing = 6.0f;
    // The path has to be registered as a template, since the list creates its items from it.
    shape.items = {itemPath};
    GameObject* list = KorvaneHelper::buildScrollView(content, shape);
    at(list, position);
    // The kit's builder carries a plain view: the window's own kind takes its place.
    auto* plain = list->getComponent<KorvaneHelper::UIScrollView>();
    // The new view is added while the plain one still exists, because the content and the item
    // prefabs have to be copied over before the plain one is destroyed.
    T* view = list->addComponent<T>();
    if (plain) {
        view->m_content = plain->m_content;
        view->m_itemPrefabs = plain->m_itemPrefabs;
        // Destroyed at once and not at some later point, so that a search for a UIScrollView on
        // this object cannot find the plain view beside the new one.
        engine::destroyImmediate(plain);
    }
    return view;
}

// ---------------------------------------------------------------- level-up

void buildLevelUpWindow(GameObject& root) {
    auto* window = root.getComponent<UILevelUpWindow>();
    engine::Transform* content = contentOf(root);
    // If either is missing nothing is built and the window's fields stay empty; UILevelUpWindow
    // checks them before each use.
    if (!window || !content) return;
    title(content, "Level Up!");
    window->m_levelExp = at(KorvaneHelper::buildLevelBar(content, {260.0f, 18.0f}), {0.0f, 70.0f})->getComponent<KorvaneHelper::UILevelExp>();
    // The reward has a node of its own because UILevelUpReward hides its whole object when the
    // level brings nothing. Icon, name and count start blank and are filled by its initialize.
    GameObject* rewardGo = node("Reward", content, {260.0f, 40.0f}, {0.0f, 36.0f});
    auto* reward = rewardGo->addComponent<UILevelUpReward>();
    reward->m_icon = picture("Icon", rewardGo->transform(), {36.0f, 36.0f}, {-100.0f, 0.0f}, Color::white(), nullptr);
    reward->m_name = words("Name", rewardGo->transform(), {140.0f, 20.0f}, {0.0f, 0.0f}, 13, "");
    reward->m_count = words("Count", rewardGo->transform(), {60.0f, 20.0f}, {100.0f, 0.0f}, 13, "");
    auto* view = scrollView<UILevelUpScrollView>(content, KorvaneHelper::UIScrollViewShape::eLayout::Horizontal, {380.0f, 120.0f},
                                                 {0.0f, -40.0f}, GameWindowPaths::LevelUpScrollItem);
    // One canvas group over all cards lets the strip be hidden and shown through a single alpha:
    // the view's initialize sets it to 0 and the scroll routine to 1.
    if (GameObject* items = view->m_content.get()) view->m_contentCanvasGroup = items->addComponent<engine::CanvasGroup>();
    // The strip starts beyond its right end.
    if (auto* area = view->gameObject()->getComponent<engine::ScrollArea>()) area->movementType = engine::ScrollArea::MovementType::Unrestricted;
    window->m_scrollView = view;
    window->m_reward = reward;
    closeButton(content, window, {0.0f, -112.0f});
    // The open clip sends the scroll event half way through.
    if (auto* animator = root.getComponent<engine::Animator>(); animator && animator->controller()) {
        for (engine::AnimatorState& state : animator->controller()->states()) {
            if (state.name != "Open" || !state.clip) continue;
            // The clip is held by a shared pointer, so the event goes into a copy. Adding it to
            // the original would give it to every other user of that clip, and once more for each
            // window built.
            auto clip = std::make_shared<engine::AnimationClip>(*state.clip);
            // A clip of 0.6 s sends the event at 0.3 s. The name must equal the string that
            // UILevelUpWindow::onAnimationEvent compares with.
            clip->events.push_back({clip->length * 0.5f, "onScrollAnimationEvent", {}});
            state.clip = clip;
        }
    }
}

GameObject* buildLevelUpScrollItem(engine::Transform* parent) {
    // Created inactive and switched on at the end, so that the item becomes active only when its
    // size and components are in place.
    GameObject* root = GameObject::create("UILevelUpScrollItem", parent, false);
    rectOf(root)->setSizeDelta({96.0f, 120.0f});
    // The rect size alone is not enough in a layout group, which asks for the preferred size, so
    // both are set to the same numbers.
    auto* layout = root->addComponent<engine::LayoutElement>();
    layout->preferredWidth = 96.0f;
    layout->preferredHeight = 120.0f;
    // The car card that UILevelUpScrollItem puts in here is drawn at 80 percent: 96 by 120 appears
    // as 76.8 by 96.
    root->transform()->setLocalScale({0.8f, 0.8f, 1.0f});
    root->addComponent<UILevelUpScrollItem>();
    root->setActive(true);
    return root;
}

// ---------------------------------------------------------------- options

void buildOptionWindow(GameObject& root) {
    auto* window = root.getComponent<UIOptionWindow>();
    engine::Transform* content = contentOf(root);
    if (!window || !content) return;
    title(content, "Options");
    const engine::Ref<UIOptionWindow> ref(window);
    const Color rowInk{0.85f, 0.88f, 0.95f, 1.0f};
    // The rows are 30 apart, at y 70, 40, 10 and -20, with the label centred at -120 and its
    // control to the right.
    const float labelX = -120.0f;
    const float controlX = 50.0f;
    words("QualityLabel", content, {110.0f, 22.0f}, {labelX, 70.0f}, 12, "Graphics", rowInk, engine::TextAnchor::MiddleLeft);
    // The order of the labels is the index that onGraphicQuality receives. Their number has to
    // agree with kOptionQualityButtons, which is 3.
    auto* quality = toggleGroup("GraphicQuality", content, {controlX, 70.0f}, {"Low", "Medium", "High"});
    quality->m_onClick1.addListener([ref](int32_t index) {
        if (UIOptionWindow* w = ref.get()) w->onGraphicQuality(index);
    });
    window->m_graphicQualityGroup = quality;
    words("BgmLabel", content, {110.0f, 22.0f}, {labelX, 40.0f}, 12, "Music", rowInk, engine::TextAnchor::MiddleLeft);
    // The kit's toggle builder is given only a parent and a size, so position and name are set
    // afterwards.
    GameObject* bgmGo = at(KorvaneHelper::buildToggle(content, {70.0f, 24.0f}), {controlX - 35.0f, 40.0f});
    bgmGo->setName("Bgm");
    auto* bgm = bgmGo->getComponent<KorvaneHelper::UIToggleButton>();
    bgm->m_onClick1.addListener([ref](bool on) {
        if (UIOptionWindow* w = ref.get()) w->onBgm(on);
    });
    window->m_bgm = bgm;
    words("SfxLabel", content, {110.0f, 22.0f}, {labelX, 10.0f}, 12, "Sound", rowInk, engine::TextAnchor::MiddleLeft);
    GameObject* sfxGo = at(KorvaneHelper::buildToggle(content, {70.0f, 24.0f}), {controlX - 35.0f, 10.0f});
    sfxGo->setName("Sfx");
    auto* sfx = sfxGo->getComponent<KorvaneHelper::UIToggleButton>();
    sfx->m_onClick1.addListener([ref](bool on) {
        if (UIOptionWindow* w = ref.get()) w->onSfx(on);
    });
    window->m_sfx = sfx;
    words("SpeedLabel", content, {110.0f, 22.0f}, {labelX, -20.0f}, 12, "Speed unit", rowInk, engine::TextAnchor::MiddleLeft);
    // Two buttons are 134 wide and three are 204, so moving this row 35 to the left lines up the
    // left edges: 15 - 67 and 50 - 102 are both -52. Index 0 is km/h, 1 is mph.
    auto* speed = toggleGroup("SpeedUnit", content, {controlX - 35.0f, -20.0f}, {"km/h", "mph"});
    speed->m_onClick1.addListener([ref](int32_t index) {
        if (UIOptionWindow* w = ref.get()) w->onSpeedUnit(index);
    });
    window->m_speedUnit = speed;
    // The row of links.
    auto call = [ref](void (UIOptionWindow::*handler)()) {
        return [ref, handler] {
            if (UIOptionWindow* w = ref.get()) (w->*handler)();
        };
    };
    // Made with the kit's builder because the window stores a UIInteractableButton, a component
    // that the local button helper does not add.
    GameObject* social = KorvaneHelper::buildButton(content, {76.0f, 24.0f}, "Sign in");
    social->setName("Social");
    at(social, {-126.0f, -56.0f});
    social->getComponent<engine::Button>()->addOnClick(call(&UIOptionWindow::onSocial));
    window->m_social = social->getComponent<KorvaneHelper::UIInteractableButton>();
    // The centres in the link rows are 84 apart, which leaves a gap of 8 between buttons 76 wide.
    // The second row, at y -86, ends with the Close button.
    button("GameData", content, {76.0f, 24.0f}, {-42.0f, -56.0f}, "Cloud", call(&UIOptionWindow::onGameData));
    button("SystemInfo", content, {76.0f, 24.0f}, {42.0f, -56.0f}, "Device", call(&UIOptionWindow::onSystemInfo));
    button("Help", content, {76.0f, 24.0f}, {126.0f, -56.0f}, "Help", call(&UIOptionWindow::onHelp));
    button("TutorialYoutube", content, {76.0f, 24.0f}, {-84.0f, -86.0f}, "Tutorial", call(&UIOptionWindow::onTutorialYoutube));
    window->m_moreGames = button("MoreGames", content, {76.0f, 24.0f}, {0.0f, -86.0f}, "More games", call(&UIOptionWindow::onMoreGames));
    closeButton(content, window, {84.0f, -86.0f});
    engine::Text* version = words("Version", content, {120.0f, 16.0f}, {0.0f, 0.0f}, 10, "", rowInk, engine::TextAnchor::LowerRight);
    engine::RectTransform* versionRect = rectOf(version->gameObject());
    // Anchored to the lower right corner. The text is 120 by 16, so a centre at -66 and 12 keeps
    // it 6 from the right edge and 4 from the bottom.
    versionRect->setAnchorMin({1.0f, 0.0f});
    versionRect->setAnchorMax({1.0f, 0.0f});
    versionRect->setAnchoredPosition({-66.0f, 12.0f});
    window->m_version = version;
}

// ---------------------------------------------------------------- device information

void buildSystemInfoWindow(GameObject& root) {
    auto* window = root.getComponent<UISystemInfoWindow>();
    engine::Transform* content = contentOf(root);
    if (!window || !content) return;
    title(content, "Device");
    // The list is 180 high around y -4, so it reaches from 86 down to -94 and ends just above the
    // Close button, whose top is at -96.
    window->m_scrollView = scrollView<UISystemInfoScrollView>(content, KorvaneHelper::UIScrollViewShape::eLayout::Vertical, {380.0f, 180.0f},
                                                              {0.0f, -4.0f}, GameWindowPaths::SystemInfoScrollItem);
    closeButton(content, window, {0.0f, -108.0f});
}

GameObject* buildSystemInfoScrollItem(engine::Transform* parent) {
    GameObject* root = GameObject::create("UISystemInfoScrollItem", parent, false);
    rectOf(root)->setSizeDelta({370.0f, 18.0f});
    auto* layout = root->addComponent<engine::LayoutElement>();
    layout->preferredWidth = 370.0f;
    layout->preferredHeight = 18.0f;
    auto* item = root->addComponent<UISystemInfoScrollItem>();
    // The two columns share the 370 of the row: the title runs from -180 to -30, the value from
    // -25 to 185, which is the right edge.
    item->m_title = words("Title", root->transform(), {150.0f, 18.0f}, {-105.0f, 0.0f}, 11, "", Color::white(), engine::TextAnchor::MiddleLeft);
    item->m_value = words("Value", root->transform(), {210.0f, 18.0f}, {80.0f, 0.0f}, 11, "", Color::white(), engine::TextAnchor::MiddleLeft);
    root->setActive(true);
    return root;
}

// ---------------------------------------------------------------- cloud data and restart

void buildGameDataWindow(GameObject& root) {
    auto* window = root.getComponent<UIGameDataWindow>();
    engine::Transform* content = contentOf(root);
    if (!window || !content) return;
    title(content, "Game data");
    window->m_savedDate = words("SavedDate", content, {320.0f, 22.0f}, {0.0f, 30.0f}, 13, "");
    // Both buttons only pass the click on; saving and loading are left to the window's handlers.
    const engine::Ref<UIGameDataWindow> ref(window);
    button("Save", content, {90.0f, 28.0f}, {-60.0f, -20.0f}, "Save", [ref] {
        if (UIGameDataWindow* w = ref.get()) w->onSave();
    });
    button("Load", content, {90.0f, 28.0f}, {60.0f, -20.0f}, "Load", [ref] {
        if (UIGameDataWindow* w = ref.get()) w->onLoad();
    });
    closeButton(content, window, {0.0f, -70.0f});
}

void buildRestartWindow(GameObject& root) {
    engine::Transform* content = contentOf(root);
    // This window gets no button at all, so its builder has no need to look up the window
    // component.
    if (content) words("Restarting", content, {300.0f, 24.0f}, {0.0f, 0.0f}, 14, "Restarting...");
}

// T must be the component that `build` looks for on the root. The template runs `build` on the
// root it has created, with T already there.
template <class T>
void registWindow(eResource resource, const Vector2& size, std::function<void(GameObject&)> build) {
    // The path is read when this runs, so the resource paths must be available before
    // registration.
    const std::string path = GameUIHelper::getResourcePath(static_cast<int32_t>(resource));
    if (path.empty()) {
        if (Logx::isActive()) Logx::error("Failed regist template, no path for resource {0}", static_cast<int32_t>(resource));
        return;
    }
    KorvaneHelper::UIWindowTemplate(path).colour({0.15f, 0.18f, 0.3f, 0.97f}).size(size).then(std::move(build)).regist<T>();
}

}  // namespace

void registerGameWindowTemplates() {
    // The list items use fixed paths, the same constants that the window builders hand to
    // scrollView, so both sides change together.
    engine::Templates::add(GameWindowPaths::LevelUpScrollItem, buildLevelUpScrollItem);
    engine::Templates::add(GameWindowPaths::SystemInfoScrollItem, buildSystemInfoScrollItem);
    // Type, id and builder have to belong together: a builder that does not find its own window
    // type on the root returns early and leaves the window without controls.
    registWindow<UILevelUpWindow>(eResource::UILevelUpWindow, {400.0f, 250.0f}, buildLevelUpWindow);
    registWindow<UIOptionWindow>(eResource::UIOptionWindow, {400.0f, 230.0f}, buildOptionWindow);
    registWindow<UISystemInfoWindow>(eResource::UISystemInfoWindow, {400.0f, 250.0f}, buildSystemInfoWindow);
    registWindow<UIGameDataWindow>(eResource::UIGameDataWindow, {360.0f, 180.0f}, buildGameDataWindow);
    registWindow<UIRestartWindow>(eResource::UIRestartWindow, {320.0f, 120.0f}, buildRestartWindow);
}
