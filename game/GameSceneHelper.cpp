/*
 * Chooses scene names, starts the scene loads and fits the main camera to the graphic quality
 * level. A race id is followed through the race, map and resource tables to a scene file name, and
 * the work scene setting decides whether the Build prefix goes in front. Once a scene is
 * initialised, GameScene adjusts the render data of the main camera.
 */
#include "game/GameSceneHelper.h"

#include "game/GameOptionHelper.h"
#include "game/GameSceneLoaders.h"

#include "data/DebugSettings.h"
#include "data/GameTableHelper.h"
#include "data/MapTable.h"
#include "data/RaceTable.h"
#include "data/ResourceTables.h"

#include "foundation/GraphicHelper.h"
#include "foundation/Logx.h"

#include "engine/render/Camera.h"

namespace GameSceneName {

std::string toString(eScene scene) {
    switch (scene) {
        case eScene::None: return {};
        case eScene::Logo: return "Logo";
        case eScene::Start: return "Start";
        case eScene::Lobby: return "Lobby";
        case eScene::CarAssemble: return "CarAssemble";
        case eScene::Race: return "Race";
        case eScene::Restart: return "Restart";
    }
    // Reached only by a number that matches no enumerator; it gives the same empty text as None.
    return {};
}

bool isLoadWorkScene() { return DebugSettings::instance().isLoadWorkScene(); }

std::string mainSceneName(eScene scene) {
    // CarAssemble is the one main scene with a prefixed variant; Lobby, for example, is \"Lobby\"
    // under either setting.
    if (scene == eScene::CarAssemble && !isLoadWorkScene()) return std::string(Build) + toString(scene);
    return toString(scene);
}

std::string raceSceneName(const std::string& mapSceneFileName) {
    return isLoadWorkScene() ? mapSceneFileName : std::string(Build) + mapSceneFileName;
}

}  // namespace GameSceneName

std::shared_ptr<GameSceneLoadData> GameSceneHelper::makeLoadData(std::string sceneName, std::string additiveSceneName,
                                                                 int32_t defaultState, KorvaneHelper::Args defaultArgs) {
    auto data = std::make_shared<GameSceneLoadData>(std::move(sceneName), std::move(additiveSceneName));
    data->defaultState = defaultState;
    data->defaultArgs = std::move(defaultArgs);
    return data;
}

void GameSceneHelper::loadCarAssembleScene(std::string carUuid, KorvaneHelper::LevelExp oldUserLevelExp, int32_t getUserExp,
                                           bool isLevelUp) {
    auto data = std::make_shared<CarAssembleSceneLoadData>(GameSceneName::mainSceneName(eScene::CarAssemble));
    data->carUuid = std::move(carUuid);
    data->oldUserLevelExp = oldUserLevelExp;
    data->getUserExp = getUserExp;
    data->isLevelUp = isLevelUp;
    // The record must be complete before this call, because `data` is null after the move.
    SceneHelper::asyncLoad<InGameSceneLoader>(std::move(data), false);
}

// Each lookup needs the id from the row before it, race to map to resource. A missing row at any
// step gives the empty text, which loadRaceScene takes as a failure.
std::string GameSceneHelper::findRaceSceneName(int32_t raceId) {
    GameTableHelper* tables = GameTableHelper::instance();
    const auto* race = tables->getRow<RaceRow>(eTable::Race, raceId);
    if (!race) return {};
    const auto* map = tables->getRow<MapRow>(eTable::Map, race->mapId());
    if (!map) return {};
    const auto* resource = tables->getRow<ResourceRow>(eTable::Resource, map->sceneId());
    if (!resource) return {};
    return GameSceneName::raceSceneName(resource->filename());
}

bool GameSceneHelper::loadRaceScene(int32_t raceId) {
    const std::string sceneName = findRaceSceneName(raceId);
    // Tested before any load is started, so a false result leaves the current scene alone.
    if (sceneName.empty()) {
        KorvaneHelper::Logx::error("Failed loadRaceScene, race " + std::to_string(raceId) + " has no scene to load");
        return false;
    }
    // True says that the load was requested; nothing here waits for the scene.
    asyncLoad<RaceSceneLoader>(sceneName, GameSceneName::Race, false, 0, {});
    return true;
}

// ---------------------------------------------------------------- GameScene

void GameScene::initialize() {
    // The base goes first, so the quality settings are applied after its own set-up.
    WorldScene::initialize();
    setQualitySettings();
}

void GameScene::setQualitySettings() {
    KorvaneHelper::GraphicHelper::checkLowQuality();
    // Only level 0 changes the camera. Other levels return here and leave its shadows,
    // post-processing and antialiasing as they are, so nothing in this method turns them back on.
    if (GameOptionHelper::instance()->graphicQualityLevel() != 0) return;
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    camera->renderData.renderShadows = false;
    camera->renderData.renderPostProcessing = false;
    camera->renderData.antialiasing = engine::AntialiasingMode::None;
}

void GameScene::setActiveMotionBlurRenderer(bool isActive) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    // Level 0 overrides the request: with isActive true at level 0, the index below is still 0.
    const bool blur = isActive && GameOptionHelper::instance()->graphicQualityLevel() != 0;
    // The index picks from the camera's renderers, so the one with motion blur must stay at 1 and
    // the plain one at 0.
    camera->renderData.rendererIndex = blur ? 1 : 0;
}
