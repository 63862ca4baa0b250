/*
 * Builds the game's three loading screens in code and gives them their behaviour.
 * registerLoadingScreenTemplates ties each resource path to a build function, and the loaders'
 * createUILoader asks for its screen by the same path constant. buildScreen assembles an inactive
 * tree, stores its parts in the screen component and then activates it, so that start() finds its
 * references filled. start() holds back the pause message box and destroy() releases it; the race
 * screen also picks a guide, remembering its id in the preferences so that the next pick differs.
 */
#include "game/GameSceneLoaders.h"

#include "game/GameResourceHelper.h"

#include "data/StringHelper.h"

#include "foundation/Debugx.h"
#include "foundation/DontDestroyObject.h"
#include "foundation/PlayerPrefsHelper.h"
#include "foundation/UIHelper.h"

#include "engine/core/Builder.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

#include <functional>

using KorvaneHelper::UISceneLoader;

// ---------------------------------------------------------------- screens

void UIGameSceneLoader::start() {
    // The flag lives on the shared UI service, not on this screen, so it outlasts the screen
    // unless destroy() clears it.
    if (KorvaneHelper::IUIHelper* ui = KorvaneHelper::IUIHelper::current()) ui->isNotShowPauseMsg = true;
    if (engine::GameObject* debug = m_debug.get()) debug->setActive(KorvaneHelper::Debugx::isActive);
}

void UIGameSceneLoader::destroy() {
    // Pairs with start(); a screen removed without passing through here would leave the pause
    // message box suppressed.
    if (KorvaneHelper::IUIHelper* ui = KorvaneHelper::IUIHelper::current()) ui->isNotShowPauseMsg = false;
    UISceneLoader::destroy();
}

void UIRaceSceneLoader::start() {
    UIGameSceneLoader::start();
    setGuide();
}

// The id becomes a position counted from 1: 952 gives 952 - 950 + 1 = 3, hence "tip_guide03". The
// literal "0" in front keeps two digits for as long as the range holds at most nine images.
std::string UIRaceSceneLoader::guideTextKey(int32_t guideImageId) {
    if (guideImageId < kFirstGuideImageId || guideImageId > kLastGuideImageId) return {};
    return "tip_guide0" + std::to_string(guideImageId - kFirstGuideImageId + 1);
}

void UIRaceSceneLoader::setGuide() {
    using KorvaneHelper::PlayerPrefsHelper;
    // Without a stored id the default is the first image, so the very first pick comes from 951 to
    // 953.
    const int32_t last = PlayerPrefsHelper::getInt(kLoadingGuideImageIdKey, kFirstGuideImageId);
    std::vector<int32_t> candidates;
    for (int32_t id = kFirstGuideImageId; id <= kLastGuideImageId; ++id) {
        // A stored id inside the range leaves three candidates; one outside it excludes nothing
        // and leaves all four. The list is therefore never empty when it is indexed below.
        if (id != last) candidates.push_back(id);
    }
    // Indexing relies on range leaving out its upper end: with three candidates the index must be
    // 0, 1 or 2.
    m_guideImageId = candidates[static_cast<size_t>(engine::Random::range(0, static_cast<int32_t>(candidates.size())))];
    // Stored before the widgets are touched, so the choice moves on even when the picture or the
    // text is not wired.
    PlayerPrefsHelper::setInt(kLoadingGuideImageIdKey, m_guideImageId);
    if (engine::Image* image = m_guideImage.get()) {
        // The guide image id is itself a resource id, so it is cast directly; changing the id
        // range means changing which resources are shown.
        if (GameResourceHelper* resources = GameResourceHelper::getInstance()) resources->setSprite(image, static_cast<eResource>(m_guideImageId), false);
    }
    const std::string key = guideTextKey(m_guideImageId);
    if (engine::Text* text = m_guideText.get()) text->setText(key.empty() ? std::string() : StringHelper::get(key));
}

// ---------------------------------------------------------------- loaders

UISceneLoader* StartSceneLoader::createUILoader() { return UISceneLoader::create(LoadingScreenPath::Start); }
UISceneLoader* InGameSceneLoader::createUILoader() { return UISceneLoader::create(LoadingScreenPath::InGame); }
UISceneLoader* RaceSceneLoader::createUILoader() { return UISceneLoader::create(LoadingScreenPath::Race); }

// ---------------------------------------------------------------- templates

namespace {

constexpr int32_t kUiLayer = 5;
constexpr int32_t kLoadingScreenSortingOrder = 1000;

// Anchors at opposite corners with a zero size delta make the rectangle match its parent at any
// resolution. The chained calls work on a temporary, so the result is moved out into the returned
// builder.
engine::Builder stretched(std::string name) {
    return std::move(engine::Builder(std::move(name)).layer(kUiLayer).with<engine::RectTransform>([](engine::RectTransform& r) {
        r.setAnchorMin({0.0f, 0.0f});
        r.setAnchorMax({1.0f, 1.0f});
        r.setSizeDelta({0.0f, 0.0f});
    }));
}

// Gives null both when no child has that path and when the child lacks a T, so a misspelt name
// shows up as an unset reference rather than a failure here.
template <class T>
T* findIn(engine::GameObject* root, std::string_view path) {
    engine::Transform* t = root->transform()->find(path);
    return t ? t->gameObject()->getComponent<T>() : nullptr;
}

// The common tree of the game's screens, built inactive: a full-screen canvas kept across the
// scene change, a black background, the title, the progress bar and the debug mark.
engine::Builder screenTree(std::string name) {
    // The child names given here are the ones buildScreen looks up; rename them in both places.
    // The tree starts inactive so that no screen code runs before the wiring, and with alpha 0 so
    // that it is invisible until something raises the canvas group's alpha.
    engine::Builder root = stretched(std::move(name));
    root.active(false)
        .with<KorvaneHelper::DontDestroyObject>()
        .with<engine::Canvas>([](engine::Canvas& c) { c.setSortingOrder(kLoadingScreenSortingOrder); })
        .with<engine::CanvasGroup>([](engine::CanvasGroup& g) { g.setAlpha(0.0f); })
        .child(std::move(stretched("Background").with<engine::Image>([](engine::Image& i) {
            i.setColor(engine::Color{0.0f, 0.0f, 0.0f, 1.0f});
        })))
        .child(std::move(engine::Builder("Title").layer(kUiLayer).with<engine::RectTransform>().with<engine::Text>(
            [](engine::Text& t) { t.setAlignment(engine::TextAnchor::MiddleCenter); })))
        .child(std::move(engine::Builder("ProgressBar").layer(kUiLayer).with<engine::RectTransform>().with<engine::Image>(
            [](engine::Image& i) {
                i.setFillMethod(engine::Image::FillMethod::Horizontal);
                // The bar starts empty and grows as the fill amount is raised through
                // m_progressBar.
                i.setFillAmount(0.0f);
            })))
        .child(std::move(engine::Builder("Debug").layer(kUiLayer).with<engine::RectTransform>().with<engine::Text>(
            [](engine::Text& t) { t.setText("DEBUG"); })));
    return root;
}

// The screen TScreen on the common tree; `extend` adds to the root's description, `wire` sets
// the screen's own parts. The screen is activated once it is wired.
template <class TScreen>
engine::GameObject* buildScreen(std::string name, engine::Transform* parent, std::function<void(engine::Builder&)> extend,
                                std::function<void(engine::GameObject*, TScreen&)> wire) {
    engine::Builder root = screenTree(std::move(name));
    root.template with<TScreen>();
    // Additions must come before build(), because the builder is just a description until then and
    // later children would not reach the created object.
    if (extend) extend(root);
    engine::GameObject* go = root.build(parent);
    TScreen* screen = go->getComponent<TScreen>();
    screen->m_title = findIn<engine::Text>(go, "Title");
    screen->m_progressBar = findIn<engine::Image>(go, "ProgressBar");
    screen->m_canvasGroup = go->getComponent<engine::CanvasGroup>();
    // m_debug takes the object rather than its Text, since start() switches the whole object on or
    // off.
    if (engine::Transform* debug = go->transform()->find("Debug")) screen->m_debug = debug->gameObject();
    // The screen's own parts are set before activation because UIRaceSceneLoader::start() calls
    // setGuide, which fills the guide picture and text through them.
    if (wire) wire(go, *screen);
    go->setActive(true);
    return go;
}

engine::GameObject* buildGameScreen(std::string name, engine::Transform* parent) {
    return buildScreen<UIGameSceneLoader>(std::move(name), parent, nullptr, nullptr);
}

// Uses both hooks of buildScreen: the first adds the guide objects to the description, the second
// finds them by the same names once they exist.
engine::GameObject* buildRaceScreen(engine::Transform* parent) {
    return buildScreen<UIRaceSceneLoader>(
        "UIRaceSceneLoader", parent,
        [](engine::Builder& root) {
            root.child(std::move(stretched("GuideImage").with<engine::Image>()))
                .child(std::move(engine::Builder("GuideText").layer(kUiLayer).with<engine::RectTransform>().with<engine::Text>()));
        },
        [](engine::GameObject* go, UIRaceSceneLoader& screen) {
            screen.m_guideImage = findIn<engine::Image>(go, "GuideImage");
            screen.m_guideText = findIn<engine::Text>(go, "GuideText");
        });
}

}  // namespace

// Registering stores functions without building anything; each call of one creates a fresh screen
// under the parent it is given.
void registerLoadingScreenTemplates() {
    engine::Templates::add(LoadingScreenPath::Start,
                           [](engine::Transform* parent) { return buildGameScreen("UIStartSceneLoader", parent); });
    engine::Templates::add(LoadingScreenPath::InGame,
                           [](engine::Transform* parent) { return buildGameScreen("UIInGameSceneLoader", parent); });
    engine::Templates::add(LoadingScreenPath::Race, [](engine::Transform* parent) { return buildRaceScreen(parent); });
}
