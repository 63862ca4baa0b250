/*
 * Defines the loading screens and what they do while shown. registerLoadingScreenTemplates() ties
 * each LoadingScreenPath to a function that builds its screen, and the scene loaders name the same
 * paths in createUILoader(). buildScreen() makes an inactive tree, sets the screen component's
 * pointers and only then activates it; start() uses those pointers to show or hide the debug mark
 * and, on the race screen, to pick a guide.
 */
#include "app/GameSceneLoaders.h"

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
    // The pause message is held back from here until destroy(). Both places skip the flag when
    // there is no UIHelper.
    if (!KorvaneHelper::UIHelper::isNullInstance()) KorvaneHelper::UIHelper::instance()->isNotShowPauseMsg = true;
    if (engine::GameObject* debug = m_debug.get()) debug->setActive(KorvaneHelper::Debugx::isActive);
}

void UIGameSceneLoader::destroy() {
    // Cleared before the base class takes the screen down; it becomes false whatever it was before
    // start().
    if (!KorvaneHelper::UIHelper::isNullInstance()) KorvaneHelper::UIHelper::instance()->isNotShowPauseMsg = false;
    UISceneLoader::destroy();
}

void UIRaceSceneLoader::start() {
    // The base start() has to be called by hand, or the pause flag and the debug mark would be
    // left out on the race screen.
    UIGameSceneLoader::start();
    showGuide();
}

// Picks a random guide other than the one shown last time, whose id is kept in the player's
// preferences. Ids start at 1, so the stored default 0 rules out none. With five guides and 3
// stored, the candidates are 1, 2, 4 and 5; a draw of 2 gives id 4, which is index 3 in both
// lists.
void UIRaceSceneLoader::showGuide() {
    using KorvaneHelper::PlayerPrefsHelper;
    // The shorter list sets the count, so each id has both a picture and a text. With either list
    // empty, picture, text and stored id stay untouched.
    const int32_t count = static_cast<int32_t>(std::min(m_guideSprites.size(), m_guideTexts.size()));
    if (count <= 0) return;
    const int32_t last = PlayerPrefsHelper::getInt(kLoadingGuideImageIdKey, 0);
    std::vector<int32_t> candidates;
    for (int32_t id = 1; id <= count; ++id) {
        if (id != last) candidates.push_back(id);
    }
    if (candidates.empty()) candidates.push_back(1);  // one guide only: it is shown again
    // Relies on range() leaving out its upper bound, as an index equal to the size would lie past
    // the end.
    m_guideImageId = candidates[static_cast<size_t>(engine::Random::range(0, static_cast<int32_t>(candidates.size())))];
    PlayerPrefsHelper::setInt(kLoadingGuideImageIdKey, m_guideImageId);
    const size_t index = static_cast<size_t>(m_guideImageId - 1);
    if (engine::Image* image = m_guideImage.get()) image->setSprite(m_guideSprites[index]);
    if (engine::Text* text = m_guideText.get()) text->setText(m_guideTexts[index]);
}

// ---------------------------------------------------------------- loaders

UISceneLoader* StartSceneLoader::createUILoader() { return UISceneLoader::create(LoadingScreenPath::Start); }
UISceneLoader* InGameSceneLoader::createUILoader() { return UISceneLoader::create(LoadingScreenPath::InGame); }
UISceneLoader* RaceSceneLoader::createUILoader() { return UISceneLoader::create(LoadingScreenPath::Race); }

// ---------------------------------------------------------------- templates

namespace {

constexpr int32_t kUiLayer = 5;
constexpr int32_t kLoadingScreenSortingOrder = 1000;

engine::Builder stretched(std::string name) {
    // Anchors on opposite corners with no extra size make the rectangle as large as its parent at
    // any resolution.
    return std::move(engine::Builder(std::move(name)).layer(kUiLayer).with<engine::RectTransform>([](engine::RectTransform& r) {
        r.setAnchorMin({0.0f, 0.0f});
        r.setAnchorMax({1.0f, 1.0f});
        r.setSizeDelta({0.0f, 0.0f});
    }));
}

template <class T>
T* findIn(engine::GameObject* root, std::string_view path) {
    // The path is relative to `root`. A missing child gives null instead of failing, so a misspelt
    // name shows up only as a part that is never updated.
    engine::Transform* t = root->transform()->find(path);
    return t ? t->gameObject()->getComponent<T>() : nullptr;
}

// The common tree of the game's screens, built inactive: a full-screen canvas kept across the
// scene change, a black background, the title, the progress bar and the debug mark.
engine::Builder screenTree(std::string name) {
    engine::Builder root = stretched(std::move(name));
    // The canvas group starts at alpha 0, so the screen stays invisible, even when active, until
    // its alpha is raised.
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
                // The bar starts empty; the fill amount is the share of its width that is drawn.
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
    // `extend` has to run before build() and `wire` after it, because findIn() can only find
    // children that were built. Either function may be null.
    if (extend) extend(root);
    engine::GameObject* go = root.build(parent);
    TScreen* screen = go->getComponent<TScreen>();
    // These names must match the ones given in screenTree(); a child renamed there alone leaves
    // its pointer null.
    screen->m_title = findIn<engine::Text>(go, "Title");
    screen->m_progressBar = findIn<engine::Image>(go, "ProgressBar");
    screen->m_canvasGroup = go->getComponent<engine::CanvasGroup>();
    // The object itself is kept, not its text, because start() switches the whole mark on or off.
    if (engine::Transform* debug = go->transform()->find("Debug")) screen->m_debug = debug->gameObject();
    if (wire) wire(go, *screen);
    // Last, because activation lets the screen's start() run, and that needs m_debug and the guide
    // lists filled.
    go->setActive(true);
    return go;
}

engine::GameObject* buildGameScreen(std::string name, engine::Transform* parent) {
    return buildScreen<UIGameSceneLoader>(std::move(name), parent, nullptr, nullptr);
}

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
            // Both lists grow in step, so one index serves for both. Guide 4 lands at index 3, as
            // showGuide() expects, with "UI/Loading/LoadingGuide04" and "loading_guide_04". A
            // sixth guide needs this bound raised.
            for (int i = 1; i <= 5; ++i) {
                screen.m_guideSprites.push_back("UI/Loading/LoadingGuide0" + std::to_string(i));
                screen.m_guideTexts.push_back("loading_guide_0" + std::to_string(i));
            }
        });
}

}  // namespace

// The start and in-game screens share one tree and differ only in the name of their root; the race
// screen adds the guide picture and text. Nothing is built here: each function runs when its
// template is asked for and gets the parent then.
void registerLoadingScreenTemplates() {
    engine::Templates::add(LoadingScreenPath::Start,
                           [](engine::Transform* parent) { return buildGameScreen("UIStartSceneLoader", parent); });
    engine::Templates::add(LoadingScreenPath::InGame,
                           [](engine::Transform* parent) { return buildGameScreen("UIInGameSceneLoader", parent); });
    engine::Templates::add(LoadingScreenPath::Race, [](engine::Transform* parent) { return buildRaceScreen(parent); });
}
