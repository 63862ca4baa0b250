#pragma once
// The game's scenes and the scene service's game side: the scene enumeration and the names its
// scenes load under, the load records the game's scenes read their start from, the loads the
// game makes, and the common base of the game's world scenes with its quality rules.
//
//   GameSceneHelper::getInstance()->load<StartSceneLoader>(eScene::Start, true, 0, {true});
//   GameSceneHelper::getInstance()->loadRaceScene(raceId);   // the map's scene plus "Race"

#include "foundation/Args.h"
#include "foundation/LevelExp.h"
#include "foundation/SceneHelper.h"
#include "foundation/SceneLoadData.h"
#include "foundation/WorldScene.h"

#include <cstdint>
#include <memory>
#include <string>

enum class eScene : int32_t { None = 0, Logo = 1, Start = 2, Lobby = 3, CarAssemble = 4, Race = 5, Restart = 6 };

namespace GameSceneName {
// The additive logic scene of every race.
inline constexpr const char* Race = "Race";
// The prefix of the built scenes' names; left out when the debug run loads the work scenes.
inline constexpr const char* Build = "Build";

// The enumeration name ("Start", "Lobby", ...); empty for None.
std::string toString(eScene scene);
// Whether the work scenes are loaded: only in a debug run with the switch on.
bool isLoadWorkScene();
// The name the scene loads under: the enumeration name, except CarAssemble, which is
// "BuildCarAssemble" (the work scene "CarAssemble" with the debug switch).
std::string mainSceneName(eScene scene);
// A race's main scene: "Build" followed by the map scene's file name (the file name alone with
// the debug switch).
std::string raceSceneName(const std::string& mapSceneFileName);
}  // namespace GameSceneName

// A game scene's load record: the state its machine starts in (0: the scene's default) and the
// arguments of that state, or the scene's own arguments when the state is 0.
class GameSceneLoadData : public KorvaneHelper::SceneLoadData {
public:
    using SceneLoadData::SceneLoadData;

    int32_t defaultState = 0;
    KorvaneHelper::Args defaultArgs;
};

// The car-assemble scene's load record.
class CarAssembleSceneLoadData : public KorvaneHelper::SceneLoadData {
public:
    using SceneLoadData::SceneLoadData;

    std::string carUuid;
    KorvaneHelper::LevelExp oldUserLevelExp;
    int32_t getUserExp = 0;
    bool isLevelUp = false;
};

class GameSceneHelper : public KorvaneHelper::SceneHelper {
public:
    using SceneHelper::asyncLoad;
    using SceneHelper::load;

    // The scene service when it is the game's; nullptr otherwise.
    static GameSceneHelper* getInstance() { return dynamic_cast<GameSceneHelper*>(SceneHelper::instance()); }

    static std::shared_ptr<GameSceneLoadData> makeLoadData(std::string sceneName, std::string additiveSceneName,
                                                           int32_t defaultState, KorvaneHelper::Args defaultArgs);

    template <class TLoader>
    void asyncLoad(eScene scene, bool isImmediately, int32_t defaultState, KorvaneHelper::Args defaultArgs) {
        asyncLoad<TLoader>(GameSceneName::mainSceneName(scene), std::string(), isImmediately, defaultState, std::move(defaultArgs));
    }
    template <class TLoader>
    void asyncLoad(eScene scene, std::string additiveSceneName, bool isImmediately, int32_t defaultState,
                   KorvaneHelper::Args defaultArgs) {
        asyncLoad<TLoader>(GameSceneName::mainSceneName(scene), std::move(additiveSceneName), isImmediately, defaultState,
                           std::move(defaultArgs));
    }
    template <class TLoader>
    void asyncLoad(std::string sceneName, std::string additiveSceneName, bool isImmediately, int32_t defaultState,
                   KorvaneHelper::Args defaultArgs) {
        SceneHelper::asyncLoad<TLoader>(
            makeLoadData(std::move(sceneName), std::move(additiveSceneName), defaultState, std::move(defaultArgs)), isImmediately);
    }
    template <class TLoader>
    void load(eScene scene, bool isImmediately, int32_t defaultState, KorvaneHelper::Args defaultArgs) {
        load<TLoader>(scene, std::string(), isImmediately, defaultState, std::move(defaultArgs));
    }
    template <class TLoader>
    void load(eScene scene, std::string additiveSceneName, bool isImmediately, int32_t defaultState, KorvaneHelper::Args defaultArgs) {
        SceneHelper::load<TLoader>(makeLoadData(GameSceneName::mainSceneName(scene), std::move(additiveSceneName), defaultState,
                                                std::move(defaultArgs)),
                                   isImmediately);
    }

    // The car-assemble scene with its record, under the in-game loading screen.
    void loadCarAssembleScene(std::string carUuid, KorvaneHelper::LevelExp oldUserLevelExp, int32_t getUserExp, bool isLevelUp);
    // The race's map scene and the additive "Race" under the race loading screen. The race, map
    // and map-scene resource rows are all looked up first: a missing one is logged and nothing
    // is torn down or loaded (false).
    bool loadRaceScene(int32_t raceId);
    // The main scene name of a race; empty (logged) when a row is missing.
    static std::string findRaceSceneName(int32_t raceId);
};

// The base of the game's world scenes.
class GameScene : public KorvaneHelper::WorldScene {
public:
    // The quality rules: the low-quality device check, then at graphic quality level 0 no
    // shadows, no post-processing and no anti-aliasing on the main camera.
    virtual void setQualitySettings();
    // The motion-blur renderer (renderer 1 of the pipeline) when asked and the quality level
    // is above 0, else renderer 0; nothing without a main camera.
    void setActiveMotionBlurRenderer(bool isActive);

protected:
    // The base initialize, then setQualitySettings.
    void initialize() override;
};
