/*
 * Turns the server's start answer into a running race and holds the camera and effect parts that
 * the phases switch. initialize sends the request; the answer goes through onStartRace to
 * initRace, which builds the track, the cars, the cameras and the UI in that order and starts the
 * state machine last. The order carries data: lane positions need the road's start node, and the
 * cameras need the player's car. A build that cannot go on ends in failBuild, while missing track
 * objects or traffic cost only a warning.
 */
#include "race/flow/RaceScene.h"

#include "race/flow/RaceFlowLog.h"
#include "race/flow/RaceHelper.h"
#include "race/flow/RaceStateMachine.h"

#include "race/track/GameRoadPathTool.h"

#include "kart/car/RacingCar.h"
#include "kart/physics/InputManager.h"
#include "kart/physics/Kart.h"
#include "kart/view/GameKartCamera.h"
#include "kart/view/GameMotionBlurController.h"

#include "server/GameServer.h"

#include "game/FormulaHelper.h"
#include "game/GameMsgHelper.h"
#include "game/GameMsgs.h"
#include "game/GameOptionHelper.h"
#include "game/GameResourceHelper.h"
#include "game/GameSceneLoaders.h"
#include "game/StartUpPlatform.h"

#include "data/AIBattleDifficultyTable.h"
#include "data/AIBattleRankTable.h"
#include "data/DebugSettings.h"
#include "data/GameTableHelper.h"
#include "data/MapTable.h"
#include "data/RaceTable.h"
#include "data/eResource.h"

#include "foundation/Logx.h"
#include "foundation/UIScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/scene/Resources.h"

#include <algorithm>

using KorvaneHelper::Logx;

namespace {

std::string resourcePathOf(int32_t resourceId) {
    // An empty string covers missing tables and an id of zero or less, so callers test only for
    // empty.
    const GameTableHelper* tables = GameTableHelper::instance();
    return tables && resourceId > 0 ? tables->getResourcePath(resourceId) : std::string();
}

const RaceRow* raceRowOf(int32_t raceId) {
    const GameTableHelper* tables = GameTableHelper::instance();
    return tables && raceId > 0 ? tables->getRow<RaceRow>(eTable::Race, raceId) : nullptr;
}

// Whether a text resource reads (the file is there).
bool isTextThere(const std::string& path) {
    return !path.empty() && engine::Resources::load<engine::TextAsset>(path) != nullptr;
}

void postRaceState(eRaceState state) {
    // The state is asked for by message, not by a direct call to the scene's state machine;
    // without the message helper the request is dropped.
    if (GameMsgHelper* msgs = GameMsgHelper::getInstance()) msgs->add(std::make_unique<SetRaceStateMsg>(state), 0.0f);
}

}  // namespace

// ---------------------------------------------------------------- intro camera stand-in

void RaceIntroCamera::initialize(engine::GameObject* playerCar, int32_t raceId) {
    (void)playerCar;
    const RaceRow* row = raceRowOf(raceId);
    // A story is played only for a row with a race event id above 0; a missing row counts as no
    // story.
    startRoutine(coIntro(row && row->raceEventId() > 0));
}

engine::Routine RaceIntroCamera::coIntro(bool hasStory) {
    // The build's frame is over before the flight "ends".
    co_await engine::wait::nextFrame();
    if (hasStory) postRaceState(eRaceState::Event);
    // The wait is the same with or without a story: with a countDownWaitTime of 3, CountDown is
    // posted about three seconds after the first frame, even if Event was posted before it.
    co_await engine::wait::seconds(GameSettings::instance().race().intro.countDownWaitTime);
    // Read after the wait, so the switch can still be set during the intro; the routine then ends
    // without posting CountDown.
    if (DebugSettings::instance().race().isPauseCountDown) co_return;
    postRaceState(eRaceState::CountDown);
}

// ---------------------------------------------------------------- scene

RaceScene* RaceScene::current() { return KorvaneHelper::WorldScene::instance<RaceScene>(); }

void RaceScene::awake() {
    GameScene::awake();
    if (auto* input = m_inputManager.get()) input->enableStandardInput = false;
}

void RaceScene::initialize() {
    GameScene::initialize();
    setActiveMotionBlurRenderer(true);
    const int32_t quality = GameOptionHelper::instance()->graphicQualityLevel();
    engine::Camera* mainCamera = engine::Camera::main();
    if (mainCamera) {
        // Replaces the far plane the camera was built with by the one that belongs to the player's
        // graphics quality.
        mainCamera->farClipPlane = static_cast<float>(GameSettings::instance().graphic().getAutoQuality(quality).raceFarClipPlane);
        // Looked for on the main camera's own object. If there is none the Ref stays empty, and
        // the later camera steps skip themselves.
        m_kartCamera = engine::Ref<GameKartCamera>(mainCamera->gameObject()->getComponent<GameKartCamera>());
    }
    // Both requests end in onStartRace, so from the answer onward a tutorial race is built like
    // any other.
    if (StartUpPlatform::instance().isTutorialInactive()) {
        requestStartRace();
    } else {
        requestTutorialStartRace();
    }
}

void RaceScene::requestStartRace() {
    GameServer* server = GameServer::getInstance();
    if (!server) return;
    RACE_FLOW_LOG("server", "StartRace");
    // The answer may come after the scene is gone. The callback therefore holds a Ref, not this,
    // and drops the answer when the Ref is empty.
    const engine::Ref<RaceScene> self(this);
    server->request<S2C_StartRace>(std::make_shared<C2S_StartRace>(), [self](std::shared_ptr<S2C_StartRace> s2c) {
        if (RaceScene* scene = self.get()) scene->onStartRace(std::move(s2c));
    });
}

void RaceScene::requestTutorialStartRace() {
    GameServer* server = GameServer::getInstance();
    if (!server) return;
    RACE_FLOW_LOG("server", "TutorialStartRace");
    const engine::Ref<RaceScene> self(this);
    server->request<S2C_TutorialStartRace>(std::make_shared<C2S_TutorialStartRace>(),
                                           [self](std::shared_ptr<S2C_TutorialStartRace> s2c) {
                                               // Works because the tutorial answer converts to
                                               // S2C_StartRace; its type has to stay derived from
                                               // that one.
                                               if (RaceScene* scene = self.get()) scene->onStartRace(std::move(s2c));
                                           });
}

void RaceScene::onStartRace(std::shared_ptr<S2C_StartRace> s2c) {
    if (!s2c || !s2c->isSuccess()) {
        // The server has shown its box; the race is not built.
        RACE_FLOW_LOG("server", "StartRace failed");
        return;
    }
    m_startRace = s2c;
    initRace(*s2c);
}

void RaceScene::failBuild(const std::string& line) {
    m_buildError = line;
    engine::Log::error(line);
    RACE_FLOW_LOG("scene", "not built");
    // A handler, when set, takes the place of the return to the lobby. The text also stays in
    // m_buildError until the next initRace clears it.
    if (onBuildFailed) {
        onBuildFailed(line);
        return;
    }
    if (GameSceneHelper* scenes = GameSceneHelper::getInstance()) {
        scenes->asyncLoad<InGameSceneLoader>(eScene::Lobby, false, 0, {});
    }
}

// True means the state machine is running. Each false follows a failBuild, so the caller has
// nothing left to report.
bool RaceScene::initRace(const S2C_StartRace& s2c) {
    m_raceId = s2c.m_raceId;
    m_buildError.clear();
    const RaceRow* row = raceRowOf(s2c.m_raceId);
    if (!row) {
        failBuild("race " + std::to_string(s2c.m_raceId) + " is not built: it has no race row");
        return false;
    }
    if (row->isMulti()) {
        failBuild("race " + std::to_string(s2c.m_raceId) + " is a league race; league races cannot be played yet");
        return false;
    }
    // Comes after the row checks, so a refused race leaves the roster untouched, and before any
    // car is loaded, because it would wipe the entries.
    RaceHelper::instance()->initialize(s2c.m_raceId);
    // The track comes before the cars, since loadRacingCars takes the lane width from the road's
    // start node.
    if (!loadRoadPathTool(s2c.m_raceId)) return false;
    loadRaceObjectTool(s2c.m_raceId);
    loadRaceNormalBotTool(s2c.m_raceId);
    loadRacingCars(s2c);
    // The player's car is the one car a race cannot do without; an enemy that could not be made is
    // simply missing from the list.
    if (!RaceHelper::instance()->playerCar()) {
        failBuild("race " + std::to_string(s2c.m_raceId) + " is not built: the player's car could not be made");
        return false;
    }
    initKartCamera();
    loadRaceIntroCamera();
    loadMotionBlurController();
    if (IUIRaceScene* ui = KorvaneHelper::UIScene::instance<IUIRaceScene>()) ui->initializeRacing(s2c.m_raceId);
    RACE_FLOW_LOG("scene", "built");
    // Started last, so the first state finds the cars, the cameras and the UI already set up.
    initStateMachine<RaceStateMachine>(static_cast<int32_t>(eRaceState::Intro), {});
    return true;
}

bool RaceScene::loadRoadPathTool(int32_t raceId) {
    const RaceRow* row = raceRowOf(raceId);
    if (!row) return false;
    const GameTableHelper* tables = GameTableHelper::instance();
    const MapRow* map = tables ? tables->getRow<MapRow>(eTable::Map, row->mapId()) : nullptr;
    // The road file depends on the map and on the driving direction, so the same map can use a
    // different file for each way round.
    const std::string roadPath = map ? resourcePathOf(map->getRoadPathId(row->roadDrivingDirection())) : std::string();
    if (Logx::isActive()) Logx::trace("loadRoadPathTool {0}", roadPath);
    RACE_FLOW_LOG("scene", "loadRoadPathTool " + roadPath);
    // This call does the whole loading. The rest of the method runs only after it has failed and
    // serves to find the file name for the message.
    if (GameRoadPathTool::loadRace(*row)) return true;
    // Name the file that failed: the road file when it is missing or unreadable, else the
    // start and finish file.
    std::string file = roadPath.empty() ? "(map " + std::to_string(row->mapId()) + " has no road file)" : roadPath;
    if (isTextThere(roadPath)) {
        std::vector<std::string> problems;
        const std::shared_ptr<engine::TextAsset> text = engine::Resources::load<engine::TextAsset>(roadPath);
        // A road file that parses here is ruled out, and the name moves on to the start and finish
        // file. One that is there but does not parse keeps its own name in the message.
        if (text && GameRoadPathTool::read(text->text(), problems)) {
            const std::string startFinish = resourcePathOf(row->roadStartFinishId());
            file = startFinish.empty() ? "(start and finish resource " + std::to_string(row->roadStartFinishId()) + ")" : startFinish;
        }
    }
    failBuild("race " + std::to_string(raceId) + " is not built: its track file " + file + " does not load");
    return false;
}

void RaceScene::loadRaceObjectTool(int32_t raceId) {
    const DebugSettings& debug = DebugSettings::instance();
    // The load switch counts only in debug mode; otherwise the step runs whatever the switch says.
    if (debug.m_isDebug && !debug.race().isLoadObjects) return;
    const RaceRow* row = raceRowOf(raceId);
    const std::string path = row ? resourcePathOf(row->raceObjectResourceId()) : std::string();
    if (Logx::isActive()) Logx::trace("loadRaceObjectTool {0}", path);
    RACE_FLOW_LOG("scene", "loadRaceObjectTool " + path);
    // Unlike the road, a missing object file does not stop the build.
    if (!isTextThere(path)) {
        engine::Log::warning("race " + std::to_string(raceId) + " runs without track objects: " +
                             (path.empty() ? std::string("no object file") : path + " is missing"));
    }
    // The track-object tool reads the file once it exists; until then the race has none.
    m_hasRaceObjectTool = false;
}

void RaceScene::loadRaceNormalBotTool(int32_t raceId) {
    const DebugSettings& debug = DebugSettings::instance();
    if (debug.m_isDebug && !debug.race().isLoadNormalBot) return;
    const RaceRow* row = raceRowOf(raceId);
    const std::string path = row ? resourcePathOf(row->raceNormalBotResourceId()) : std::string();
    if (Logx::isActive()) Logx::trace("loadRaceNormalBotTool {0}", path);
    RACE_FLOW_LOG("scene", "loadRaceNormalBotTool " + path);
    // As with track objects, the race goes on after the warning.
    if (!isTextThere(path)) {
        engine::Log::warning("race " + std::to_string(raceId) + " runs without traffic: " +
                             (path.empty() ? std::string("no traffic file") : path + " is missing"));
    }
    m_hasNormalBotTool = false;
}

std::optional<RaceScene::LanePosition> RaceScene::getStartLanePosition(int32_t totalCount, int32_t positionOrder) {
    const auto& grid = GameSettings::instance().race().startPositions;
    // The grid has one row per number of cars, starting at one car, and each row lists its places.
    // The third place among four cars is grid[3].LanePositions[2]. A count or place outside the
    // table gives nullopt, and the caller decides what to do.
    if (totalCount < 1 || static_cast<size_t>(totalCount) > grid.size()) return std::nullopt;
    const auto& lanes = grid[static_cast<size_t>(totalCount - 1)].LanePositions;
    if (positionOrder < 0 || static_cast<size_t>(positionOrder) >= lanes.size()) return std::nullopt;
    return lanes[static_cast<size_t>(positionOrder)];
}

float RaceScene::getAICorrectionSpeedPercent(int32_t raceId, const LocalCar* playerCar) {
    const RaceRow* row = raceRowOf(raceId);
    const GameTableHelper* tables = GameTableHelper::instance();
    const auto* ranks = tables ? tables->getTable<AIBattleRankTable>(eTable::AIBattleRank) : nullptr;
    const int32_t rank = playerCar ? FormulaHelper::calcRank(playerCar) : 0;
    const int32_t best = row ? row->bestRankScore() : 0;
    if (Logx::isActive()) Logx::trace("AICorrectionSpeed bestRank {0}, playerRank {1}", best, rank);
    // The table is asked for the gap between the race's best rank and the player's: a best of 500
    // and a player at 420 look up 80, a player at 530 looks up -30. A missing row or player counts
    // as 0 in the gap, and a missing table means no correction.
    return ranks ? ranks->getCorrectionSpeedPercent(best - rank) : 0.0f;
}

RacingCar* RaceScene::loadRacingCar(const std::shared_ptr<LocalCar>& localCar, int32_t raceId, float lanePosition, float offsetY,
                                    int32_t aiBattleDifficultyId, float correctionSpeedPercent, int32_t botId) {
    // Passes the scene's own transform as the parent for the car.
    return RaceHelper::instance()->loadRacingCar(transform(), localCar, raceId, lanePosition, offsetY, aiBattleDifficultyId,
                                                 correctionSpeedPercent, botId);
}

void RaceScene::loadRacingCars(const S2C_StartRace& s2c) {
    RaceHelper& roster = *RaceHelper::instance();
    const GameTableHelper* tables = GameTableHelper::instance();
    const auto* difficulties = tables ? tables->getTable<AIBattleDifficultyTable>(eTable::AIBattleDifficulty) : nullptr;
    // The player's car takes the table's first difficulty, while each enemy brings its own id in
    // the server's answer.
    const int32_t playerDifficulty = difficulties ? difficulties->getFirstRowId() : 0;
    const RaceRow* row = raceRowOf(s2c.m_raceId);
    const eRoadDrivingDirection dir = row ? row->roadDrivingDirection() : eRoadDrivingDirection::Forward;
    const GameRoadPathTool* road = GameRoadPathTool::instance();
    const GameRoadPathNode* start = road ? road->getStartNode(dir) : nullptr;
    // Turns a lane ratio into a distance: with a half width of 8, a ratio of -0.5 gives a lane
    // position of -4. Without a start node the width is 0, so every lane position becomes 0.
    const float halfWidth = start ? start->halfWidth() : 0.0f;
    // Has to be set before loading, because the roster picks its player entry by this type;
    // without that entry initRace fails the build.
    if (s2c.m_playerCar) s2c.m_playerCar->carType(eLocalCar::Player);

    if (!s2c.m_enemyCars || s2c.m_enemyCars->empty()) {
        // A player alone needs no grid place and starts at lane position 0 with no offset. There
        // is no rival either, so the indicator step is left out.
        loadRacingCar(s2c.m_playerCar, s2c.m_raceId, 0.0f, 0.0f, playerDifficulty, 0.0f, 0);
        roster.createHuds();
        return;
    }
    const EnemyList& enemies = *s2c.m_enemyCars;
    const auto n = static_cast<int32_t>(enemies.size());
    const float correction = getAICorrectionSpeedPercent(s2c.m_raceId, s2c.m_playerCar.get());
    int32_t playerSlot = engine::Random::range(0, n + 1);
    const int32_t total = n + 1;
    // Tested before the loop, so that the player's slot is settled before any enemy is given a
    // place around it.
    if (!getStartLanePosition(total, playerSlot)) {
        Logx::error("The start grid has no slot {0} for {1} cars; the player's car takes slot 0", playerSlot, total);
        engine::Log::error("race " + std::to_string(s2c.m_raceId) + ": the start grid has no place " + std::to_string(playerSlot) +
                           " for " + std::to_string(total) + " cars; the player's car takes place 0");
        playerSlot = 0;
    }
    if (RaceFlowLog::isEnabled()) RaceFlowLog::add("scene", "grid cars " + std::to_string(total) + " player " + std::to_string(playerSlot));
    size_t nextEnemy = 0;
    for (int32_t k = 0; k <= n; ++k) {
        const bool isPlayer = k == playerSlot;
        // Enemies fill the places around the player in list order: with three enemies and the
        // player in slot 1, places 0, 2 and 3 go to enemies 0, 1 and 2. The index moves on at each
        // place but the player's, so it stays inside the list as long as playerSlot lies between 0
        // and n.
        const S2C_EnemyCars::Enemy* enemy = isPlayer ? nullptr : &enemies[nextEnemy++];
        std::optional<LanePosition> lane = getStartLanePosition(total, k);
        if (!lane && isPlayer) {
            // Only when the grid has no entry for this count at all.
            lane = LanePosition{};
        }
        // nextEnemy has already moved on, so an enemy without a place is dropped, not shifted to a
        // later one.
        if (!lane) {
            engine::Log::error("race " + std::to_string(s2c.m_raceId) + ": the start grid has no place " + std::to_string(k) +
                               " for " + std::to_string(total) + " cars; that car is left out");
            continue;
        }
        if (isPlayer) {
            loadRacingCar(s2c.m_playerCar, s2c.m_raceId, halfWidth * lane->laneRatioX, lane->offsetY, playerDifficulty, 0.0f, 0);
        } else {
            loadRacingCar(enemy->localCar, s2c.m_raceId, halfWidth * lane->laneRatioX, lane->offsetY, enemy->aiBattleDifficultyId,
                          correction, 0);
        }
    }
    // Only after the loop are the player and a rival both sure to have been loaded, whatever their
    // order on the grid.
    roster.createRivalIndicator();
    roster.createHuds();
}

void RaceScene::initKartCamera() {
    RaceHelper& roster = *RaceHelper::instance();
    auto* player = dynamic_cast<RacingCar*>(roster.playerCar());
    RacingCar* target = player;
    const DebugSettings& debug = DebugSettings::instance();
    // Counts enemies from 1 in load order, and 0 means the player's car. A value of 2 picks
    // enemies[1]; a number beyond the list, or an entry whose car is gone, leaves the camera on
    // the player.
    const int32_t k = debug.m_isDebug ? debug.race().enemyCarNumberToAttachCamera : 0;
    if (k > 0) {
        const std::vector<IRaceRoster::CarData> enemies = roster.findEnemyCarDatas();
        if (static_cast<int32_t>(enemies.size()) >= k) {
            if (auto* enemy = dynamic_cast<RacingCar*>(enemies[static_cast<size_t>(k - 1)].car.get())) target = enemy;
        }
    }
    GameKartCamera* camera = m_kartCamera.get();
    if (!camera || !target) return;
    RACE_FLOW_LOG("camera", "Initialize suid " + std::to_string(target->suid()));
    camera->Initialize(target->kart());
    // The intro holds the camera on the countdown set; racing releases it.
    camera->isPause(true);
    camera->setCountDownData();
    // The player's car is given the camera even when the debug setting makes it follow an enemy.
    if (player) player->kartCamera(camera);
}

void RaceScene::loadRaceIntroCamera() {
    RaceHelper& roster = *RaceHelper::instance();
    engine::GameObject* object = engine::GameObject::create("RaceIntroCamera", transform());
    m_raceIntroCamera = engine::Ref<RaceIntroCamera>(object->addComponent<RaceIntroCamera>());
    Car* player = roster.playerCar();
    // Starts the intro routine while the build is still running. Its first wait is one frame long,
    // so initStateMachine has run before any state is asked for.
    m_raceIntroCamera->initialize(player ? player->gameObject() : nullptr, m_raceId);
}

void RaceScene::loadMotionBlurController() {
    GameResourceHelper* resources = GameResourceHelper::getInstance();
    GameMotionBlurController* blur = resources ? resources->instantiate<GameMotionBlurController>(eResource::GameMotionBlurController, transform())
                                               : nullptr;
    // Without the resource service or its template the controller is built in code, and both ways
    // go through the same set-up below.
    if (!blur) blur = buildGameMotionBlurController(transform())->getComponent<GameMotionBlurController>();
    m_motionBlurController = engine::Ref<GameMotionBlurController>(blur);
    if (!blur) return;
    blur->initialize();
    engine::Transform* t = blur->transform();
    // The controller is put under the scene and its local pose cleared, so it sits exactly on the
    // scene's transform whichever way it was made.
    t->setParent(transform(), false);
    t->setLocalPosition({0.0f, 0.0f, 0.0f});
    // The quaternion takes w first, so this is no rotation.
    t->setLocalRotation({1.0f, 0.0f, 0.0f, 0.0f});
    t->setLocalScale({1.0f, 1.0f, 1.0f});
}

void RaceScene::setActiveMotionBlur(bool isActive) {
    // The blur and the camera's booster effect are switched together, and either one is skipped
    // when it is missing.
    if (GameMotionBlurController* blur = m_motionBlurController.get()) blur->setActive(isActive);
    if (GameKartCamera* camera = m_kartCamera.get()) camera->setBoosterEffect(isActive, nullptr);
}

void RaceScene::beginIntro() { RACE_FLOW_LOG("scene", "beginIntro"); }

void RaceScene::beginRacing() {
    RACE_FLOW_LOG("scene", "beginRacing");
    // Lifts the pause set in initKartCamera, which has held the camera on its countdown set until
    // now.
    if (GameKartCamera* camera = m_kartCamera.get()) camera->isPause(false);
}

void RaceScene::endRacing() { RACE_FLOW_LOG("scene", "endRacing"); }

void RaceScene::beginResult() { RACE_FLOW_LOG("scene", "beginResult"); }

void RaceScene::beginMissionResultEvent(bool isSuccess) {
    RACE_FLOW_LOG("scene", std::string("missionResultEvent ") + (isSuccess ? "success" : "fail"));
    // The handler is optional; without one the result is only logged.
    if (onMissionResultEvent) onMissionResultEvent(isSuccess);
}

void RaceScene::startStopRoutine() {
    RACE_FLOW_LOG("scene", "stopRoutine");
    startRoutine(coStop());
}

// Brings the player's kart to rest in stages: half a second straight ahead at full accelerator,
// about a tenth of a second easing into a full turn with the drift on, a wait until the drift is
// over, then brake and freeze. It runs across many frames and drives the kart through its inputs.
engine::Routine RaceScene::coStop() {
    Car* player = RaceHelper::instance()->playerCar();
    const engine::Ref<Car> ref(player);
    DrovaneKartPhysics::Kart* k = player ? player->kart() : nullptr;
    if (!k) co_return;
    k->SetAccel(1.0f);
    k->SetSteer(0.0f);
    k->SetBrake(0.0f);
    k->maxReverseSpeed = 0.0f;
    k->brakeForce = 1.5f;
    k->maxDriftAngle = 0.7f;
    k->SetDrift(false);
    // Starts from the current frame's delta, so this frame already counts: at a steady 0.125
    // seconds a frame the sum goes 0.125, 0.25, 0.375, 0.5, which is three waits.
    float elapsed = engine::Time::deltaTime();
    while (elapsed < 0.5f) {
        co_await engine::wait::nextFrame();
        // The car can go away during any wait, and k comes from that car, so this test has to
        // stand between each wait and the next use of k.
        if (!ref.get()) co_return;
        elapsed += engine::Time::deltaTime();
    }
    float p = 0.0f;
    while (p < 0.1f) {
        // The share of the tenth of a second that has passed. The first round has t at 0, so it
        // changes no steering and only switches the drift on.
        const float t = std::clamp(p / 0.1f, 0.0f, 1.0f);
        // Each round covers the share t of what is still missing, not of the whole way. From a
        // steer of 0, rounds with t at 0, 0.25 and 0.5 give 0, 0.25 and 0.625, provided steerInput
        // returns the value last set. The brake moves towards 0 and the brake force towards 3 in
        // the same way.
        k->SetSteer(k->steerInput() + t * (1.0f - k->steerInput()));
        k->SetBrake(k->brakeInput() + t * (0.0f - k->brakeInput()));
        k->brakeForce += t * (3.0f - k->brakeForce);
        k->SetDrift(true);
        co_await engine::wait::nextFrame();
        if (!ref.get()) co_return;
        p += engine::Time::deltaTime();
    }
    k->SetAccel(0.0f);
    // Lasts as many frames as the kart reports a drift, so the full brake and the freeze do not
    // cut it short.
    while (k->drifting) {
        co_await engine::wait::nextFrame();
        if (!ref.get()) co_return;
    }
    k->SetBrake(1.0f);
    player->setFreeze(true);
    RACE_FLOW_LOG("scene", "stopRoutine done");
    // Reached only by a full run. A kart missing at the start or a car lost during a wait ends the
    // routine earlier, without asking for ResultEvent.
    if (m_stateMachine) m_stateMachine->setCase(static_cast<int32_t>(eRaceState::ResultEvent));
}

void RaceScene::Dispose(bool disposing) {
    if (disposing) {
        // The cars are disposed while the road still exists, and the base class comes last. With
        // disposing false only the base class is called.
        RaceHelper::instance()->Dispose();
        GameRoadPathTool::clearInstance();
    }
    GameScene::Dispose(disposing);
}
