#pragma once
// A race world for the race-flow tests: the build's tables and assets, the message and pool
// services, the on-device server on a store in memory (logged in twice, so the tutorial is
// complete and the player holds the default car), the race flow's templates, and the race's two
// roots built as the "Race" scene builds them. The flow log is on.

#include "race/flow/RaceFlowLog.h"
#include "race/flow/RaceHelper.h"
#include "race/flow/RaceScene.h"
#include "race/flow/RaceScenes.h"
#include "race/flow/UIRaceSceneStandIn.h"

#include "race/track/GameRoadPathTool.h"

#include "kart/car/RacingCar.h"
#include "kart/physics/InputManager.h"
#include "kart/view/RaceCameraRig.h"

#include "server/GameServer.h"
#include "server/protocols/CarProtocols.h"
#include "server/protocols/RaceProtocols.h"
#include "server/protocols/UserProtocols.h"

#include "game/GameMsgHelper.h"
#include "game/GamePoolHelper.h"
#include "game/GameResourceHelper.h"
#include "game/StartUpPlatform.h"

#include "data/AESSettings.h"
#include "data/DebugSettings.h"
#include "data/GameSettings.h"
#include "data/GameTableHelper.h"
#include "data/ItemTable.h"
#include "data/RaceTable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/scene/Resources.h"
#include "engine/storage/MemoryPreferenceStore.h"

#include "tests/support/EngineTest.h"

#include <memory>
#include <string>
#include <vector>

namespace race_flow_tests {

constexpr float kStep = 1.0f / 50.0f;

class RaceFlowWorld : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Resources::setRootFolder(KART_BUILD_DIR);
        GameTableHelper::instance()->initialize(AESSettings::instance().table);
        engine::GameObject::create("GameMsgHelper")->addComponent<GameMsgHelper>();
        engine::GameObject::create("GamePoolHelper")->addComponent<GamePoolHelper>();
        engine::PreferenceStore::setShared(std::make_unique<engine::MemoryPreferenceStore>());
        engine::GameObject* serverObject = engine::GameObject::create("GameServer", false);
        server = serverObject->addComponent<GameServer>();
        serverObject->setActive(true);
        server->initialize({});
        registerRaceFlow();
        RaceFlowLog::clear();
        RaceFlowLog::setEnabled(true);
        RaceScene::onBuildFailed = [this](const std::string& line) { buildFailures.push_back(line); };
    }
    void TearDown() override {
        RaceFlowLog::setEnabled(false);
        RaceFlowLog::clear();
        RaceScene::onBuildFailed = nullptr;
        RaceScene::onMissionResultEvent = nullptr;
        UIRaceSceneStandIn::onTable = nullptr;
        StartUpPlatform::instance().setTutorialRunning(false);
        GameSettings::resetInstance();
        DebugSettings::resetInstance();
        engine::PreferenceStore::resetShared();
        EngineTest::TearDown();
    }

    template <class S2C, class C2S>
    std::shared_ptr<S2C> ask(std::shared_ptr<C2S> c2s) {
        std::shared_ptr<S2C> answer;
        server->request<S2C>(c2s, [&answer](std::shared_ptr<S2C> s2c) { answer = std::move(s2c); });
        return answer;
    }
    void login() { ask<S2C_Login>(std::make_shared<C2S_Login>()); }
    // Two logins: the tutorial complete and the default car current.
    std::shared_ptr<LocalCar> loginWithCar() {
        login();
        login();
        auto current = ask<S2C_GetCurrentCar>(std::make_shared<C2S_GetCurrentCar>());
        return current ? current->m_car : nullptr;
    }
    bool enterRace(int32_t raceId) {
        std::shared_ptr<LocalCar> car = loginWithCar();
        if (!car) return false;
        auto c2s = std::make_shared<C2S_EnterRace>();
        c2s->m_raceId = raceId;
        c2s->m_carId = car->id();
        auto answer = ask<S2C_EnterRace>(c2s);
        return answer && answer->isSuccess();
    }
    // The player's car drives by its goals for the run.
    static void autopilot() {
        GameSettings settings = GameSettings::instance();
        settings.m_carAI.active.player.isSteer = true;
        settings.m_carAI.active.player.isChangeLane = true;
        settings.m_carAI.active.player.isBooster = true;
        GameSettings::setInstance(settings);
    }
    // The race's map scene (its road and walls) and the two roots, as the "Race" scene builds
    // them.
    void buildRoots(int32_t raceId) {
        const RaceRow* row = GameTableHelper::instance()->getRow<RaceRow>(eTable::Race, raceId);
        buildMapScene(row ? row->mapId() : 1);
        engine::GameObject* world = engine::GameObject::create("RaceScene", false);
        auto* input = world->addComponent<DrovaneKartPhysics::InputManager>();
        scene = world->addComponent<RaceScene>();
        scene->m_inputManager = engine::Ref<DrovaneKartPhysics::InputManager>(input);
        buildRaceCameraRig();
        world->setActive(true);
        ui = engine::GameObject::create("UIRaceScene")->addComponent<UIRaceSceneStandIn>();
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) engine::Runtime::instance().step(kStep);
    }
    // Steps until the predicate holds; false after `seconds` of frames.
    template <class P>
    bool stepUntil(P&& done, float seconds = 300.0f) {
        const int n = static_cast<int>(seconds / kStep);
        for (int i = 0; i < n; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }
    eRaceState state() const { return scene ? scene->getCurRaceState() : eRaceState::None; }
    std::shared_ptr<LocalCar> makeCar(int32_t id, eLocalCar type) {
        GameTableHelper& tables = *GameTableHelper::instance();
        const CarRow* row = tables.getRow<CarRow>(eTable::Car, id);
        const ItemRow* item = tables.getRow<ItemRow>(eTable::Item, id);
        std::shared_ptr<LocalCar> car = row && item ? LocalCar::create(*row, item->nameId()) : nullptr;
        if (car) car->carType(type);
        return car;
    }

    GameServer* server = nullptr;
    RaceScene* scene = nullptr;
    UIRaceSceneStandIn* ui = nullptr;
    std::vector<std::string> buildFailures;
};

}  // namespace race_flow_tests
