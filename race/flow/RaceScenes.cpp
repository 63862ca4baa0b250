/*
 * Registers the scene builders of a race: one for the shared "Race" scene and one for each map
 * that has a scene resource. The race builder puts together the world root, camera rig and UI
 * root, while a map builder reads the map's forward road file and turns its paths into geometry.
 * Both kinds of road graph depend on one static finish loader, which registerRaceFlow installs and
 * a map build takes away for a moment and puts back. The tables must be loaded before
 * registration, since the map scenes are found by walking them.
 */
#include "race/flow/RaceScenes.h"

#include "race/flow/RaceFinish.h"
#include "race/flow/RaceScene.h"
#include "race/flow/UIRaceSceneStandIn.h"

#include "race/track/GameRoadPathTool.h"
#include "race/track/GameRoadStartFinish.h"
#include "race/track/TrackGeometry.h"

#include "kart/ai/CarAIFactory.h"
#include "kart/car/RacingCarTemplates.h"
#include "kart/physics/InputManager.h"
#include "kart/view/Car3DRenderer.h"
#include "kart/view/RaceCameraRig.h"

#include "ui/kit/UITemplates.h"

#include "game/GameSceneHelper.h"

#include "data/GameTableHelper.h"
#include "data/MapTable.h"
#include "data/ResourceTables.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

void buildRaceScene() {
    // Built inactive so the root has its input manager when it wakes.
    engine::GameObject* world = engine::GameObject::create("RaceScene", false);
    auto* input = world->addComponent<DrovaneKartPhysics::InputManager>();
    auto* scene = world->addComponent<RaceScene>();
    scene->m_inputManager = engine::Ref<DrovaneKartPhysics::InputManager>(input);
    // The rig is made while the root is still inactive, so whatever the root does on waking finds
    // the cameras in place.
    buildRaceCameraRig();
    world->setActive(true);
    KorvaneHelper::UISceneTemplate().root<UIRaceSceneStandIn>().build();
    // The UI is drawn over the race: its camera sees no world layer, clears the depth only and
    // draws after the race camera.
    if (engine::GameObject* uiCamera = engine::GameObject::findWithTag("UICamera")) {
        if (auto* camera = uiCamera->getComponent<engine::Camera>()) {
            camera->clearFlags = engine::CameraClearFlags::Depth;
            camera->cullingMask = engine::LayerMask{0u};
            camera->depth = 1.0f;
        }
    }
}

}  // namespace

bool buildMapScene(int32_t mapId) {
    const GameTableHelper* tables = GameTableHelper::instance();
    // Each lookup passes a null or empty value on to the next, so a missing table, map row, path
    // or file all end in the one error branch below.
    const MapRow* map = tables ? tables->getRow<MapRow>(eTable::Map, mapId) : nullptr;
    const std::string path = map ? tables->getResourcePath(map->getRoadPathId(eRoadDrivingDirection::Forward)) : std::string();
    const std::shared_ptr<engine::TextAsset> text = path.empty() ? nullptr : engine::Resources::load<engine::TextAsset>(path);
    std::vector<std::string> problems;
    std::unique_ptr<GameRoadPathTool> road = text ? GameRoadPathTool::read(text->text(), problems) : nullptr;
    if (!road) {
        engine::Log::error("map " + std::to_string(mapId) + " has no road to draw: " + (path.empty() ? std::string("no road file") : path) +
                           (problems.empty() ? std::string(" is missing") : " does not read (" + problems.front() + ")"));
        return false;
    }
    // The map's own copy of the graph, for its look only: no finish line, not the race's graph.
    GameRoadStartFinish::setRaceFinishLoader(nullptr);
    road->initialize(eRoadDrivingDirection::Forward, GameRoadStartFinish{});
    // The loader is static, so it has to come back straight after this graph is initialized;
    // otherwise the next race graph would be set up without its finish line.
    installRaceFinishLoader();
    TrackGeometry::create(road->roadPaths());
    return true;
}

void registerRaceFlow() {
    CarAIFactory::install();
    registerRacingCarTemplates();
    registerViewTemplates();
    registerRaceFinishTemplate();
    installRaceFinishLoader();
    engine::SceneManager::registerScene(GameSceneName::Race, [](engine::SceneContext&) { buildRaceScene(); });
    GameTableHelper* tables = GameTableHelper::instance();
    const auto* maps = tables->getTable<MapTable>(eTable::Map);
    if (!maps) return;
    for (const MapRow* map : maps->toList()) {
        const auto* resource = tables->getRow<ResourceRow>(eTable::Resource, map->sceneId());
        // A map without a resource row gets no scene, and the loop goes on with the other maps.
        if (!resource) continue;
        // The id is copied into the callback, which therefore does not depend on the table row
        // when the scene is built later.
        const int32_t mapId = map->id();
        engine::SceneManager::registerScene(GameSceneName::raceSceneName(resource->filename()),
                                            [mapId](engine::SceneContext&) { buildMapScene(mapId); });
    }
}
