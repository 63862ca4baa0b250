#pragma once
// The game's scene loaders and loading screens. Each loader brings up its own loading-screen
// template; the screens keep themselves across the scene change so that their closing fade
// runs in the new scene.
//
//   GameSceneHelper::getInstance()->asyncLoad<StartSceneLoader>(eScene::Lobby, false, 0, {});

#include "foundation/SceneLoader.h"
#include "foundation/UISceneLoader.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <string>
#include <vector>

// The resource paths of the loading-screen templates.
namespace LoadingScreenPath {
inline constexpr const char* Start = "UI/Prefab/UIStartSceneLoader";
inline constexpr const char* InGame = "UI/Prefab/UIInGameSceneLoader";
inline constexpr const char* Race = "UI/Prefab/UIRaceSceneLoader";
}  // namespace LoadingScreenPath

// The game's loading screen. While it is up the UI service shows no pause message box; its
// debug object is shown only while debugging is on.
class UIGameSceneLoader : public KorvaneHelper::UISceneLoader {
public:
    engine::Ref<engine::GameObject> m_debug;

    // Lets the UI service show its pause message box again, then destroys the screen.
    void destroy() override;

protected:
    void start() override;
};

// The race's loading screen: also a guide picture and its tip, chosen at random among the guide
// images 950 to 953 other than the one shown last. The last one is kept in the preference
// "LoadingGuideImageId" (950 before any was shown), which travels with the cloud save.
class UIRaceSceneLoader : public UIGameSceneLoader {
public:
    static constexpr const char* kLoadingGuideImageIdKey = "LoadingGuideImageId";
    static constexpr int32_t kFirstGuideImageId = 950;  // LoaderBg01
    static constexpr int32_t kLastGuideImageId = 953;   // LoaderBg04

    engine::Ref<engine::Image> m_guideImage;
    engine::Ref<engine::Text> m_guideText;

    // The text key of a guide image's tip: "tip_guide01" to "tip_guide04"; empty for any
    // other id.
    static std::string guideTextKey(int32_t guideImageId);
    // Picks and shows the guide and stores its id.
    void setGuide();
    // The guide shown; 0 before setGuide.
    int32_t guideImageId() const { return m_guideImageId; }

protected:
    void start() override;

private:
    int32_t m_guideImageId = 0;
};

class StartSceneLoader : public KorvaneHelper::SceneLoader {
public:
    KorvaneHelper::UISceneLoader* createUILoader() override;
};

class InGameSceneLoader : public KorvaneHelper::SceneLoader {
public:
    KorvaneHelper::UISceneLoader* createUILoader() override;
};

class RaceSceneLoader : public KorvaneHelper::SceneLoader {
public:
    KorvaneHelper::UISceneLoader* createUILoader() override;
};

// Registers the three loading-screen templates under their resource paths.
void registerLoadingScreenTemplates();
