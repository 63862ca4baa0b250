#include "race/sim/harness/RaceHarness.h"
#include "race/sim/harness/RaceHarnessObstacles.h"
#include "race/sim/harness/RaceHarnessOvertakes.h"
#include "race/sim/harness/RaceHarnessTraffic.h"

#include "race/sim/KartRace.h"
#include "race/sim/RoadFollower.h"
#include "race/track/GameRoadPathTool.h"
#include "race/track/GameRoadStartFinish.h"
#include "race/track/TrackGenerator.h"
#include "race/track/TrackGeometry.h"

#include "kart/ai/CarAIFactory.h"
#include "kart/ai/CarAIStartRpmGoal.h"
#include "kart/ICarSound.h"
#include "kart/IRaceCamera.h"
#include "kart/IWindTrail.h"
#include "kart/car/RacingCar.h"
#include "kart/car/RacingCarTemplates.h"
#include "kart/input/EnemyCarInput.h"
#include "kart/input/PlayerCarInput.h"
#include "kart/physics/InputManager.h"
#include "kart/physics/Kart.h"
#include "kart/view/GameKartCamera.h"
#include "kart/view/PresentationRandom.h"
#include "kart/view/RaceCameraRig.h"

#include "server/GameServer.h"
#include "server/PlayerDatabases.h"
#include "server/protocols/RaceQueryProtocols.h"

#include "game/FormulaHelper.h"
#include "game/GameMsgHelper.h"
#include "game/GamePoolHelper.h"
#include "game/GameResourceHelper.h"
#include "game/GameSceneTargets.h"
#include "game/GameStates.h"

#include "data/AESSettings.h"
#include "data/AIBattleDifficultyTable.h"
#include "data/AIBattleRankTable.h"
#include "data/AIBattleTable.h"
#include "data/ExtraAIGroupTable.h"
#include "data/GameSettings.h"
#include "data/GameTableHelper.h"
#include "data/ItemTable.h"
#include "data/RaceTable.h"

#include "foundation/JsonHelper.h"
#include "foundation/StateMachine.h"
#include "foundation/WorldScene.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Resources.h"
#include "engine/storage/MemoryPreferenceStore.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cmath>
#include <cstdio>

using DrovaneKartPhysics::InputManager;
using DrovaneKartPhysics::Kart;
using engine::GameObject;
using engine::Vector3;

namespace {

// The harness that engine-made objects report to, since they are created without a reference to
// it. It is set near the end of build and cleared by the destructor.
RaceHarness* s_harness = nullptr;

// The race scene's machine: Finish and ResultEvent reach the harness.
class HarnessCase : public KorvaneHelper::StateMachineCase {
public:
    explicit HarnessCase(eRaceState state = eRaceState::None) : m_state(state) {}
    void begin(const KorvaneHelper::Args& args) override {
        (void)args;
        // The state machine is created in build before s_harness is assigned, so a case that
        // begins that early has nobody to tell.
        if (!s_harness) return;
        if (m_state == eRaceState::Finish) s_harness->beginFinish();
        if (m_state == eRaceState::ResultEvent) s_harness->beginResultEvent();
    }

private:
    eRaceState m_state;
};
// addCase takes a type and an id but no state, so each state gets a small subclass whose default
// constructor fills it in.
class RacingCase : public HarnessCase {
public:
    RacingCase() : HarnessCase(eRaceState::Racing) {}
};
class FinishCase : public HarnessCase {
public:
    FinishCase() : HarnessCase(eRaceState::Finish) {}
};
class ResultEventCase : public HarnessCase {
public:
    ResultEventCase() : HarnessCase(eRaceState::ResultEvent) {}
};
class HarnessMachine : public KorvaneHelper::StateMachine {
public:
    // Each case is registered under the numeric value of its race state, and build starts the
    // machine with that same cast of Racing. The id here and the state in the subclass constructor
    // must agree.
    void initialize() override {
        addCase<RacingCase>(static_cast<int32_t>(eRaceState::Racing));
        addCase<FinishCase>(static_cast<int32_t>(eRaceState::Finish));
        addCase<ResultEventCase>(static_cast<int32_t>(eRaceState::ResultEvent));
    }
};

const char* roleName(eLocalCar role) {
    switch (role) {
        case eLocalCar::Player: return "Player";
        case eLocalCar::Rival: return "Rival";
        case eLocalCar::Extra: return "Extra";
        default: return "None";
    }
}

// A car without parts for the stat counts as 0, so a set-up line can still be printed for it.
float statOf(LocalCar& car, eStat stat) {
    const LocalCarParts* parts = car.findParts(stat);
    return parts ? parts->stat() : 0.0f;
}

// A version-4 shaped id from the seeded generator: the same seed gives the same ids.
std::string seededUuid() {
    // Sixteen bytes are drawn, and dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12
    // grouping. Each id uses sixteen draws of the shared generator, so the number of cars also
    // shifts what later draws return, such as the player's grid slot.
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        auto b = static_cast<uint32_t>(engine::Random::range(0, 256));
        // Byte 6 carries the version in its high half: 0xAB becomes 0x4B.
        if (i == 6) b = (b & 0x0Fu) | 0x40u;
        // Byte 8 carries the variant in its top two bits: 0xE7 becomes 0x27 and then 0xA7.
        if (i == 8) b = (b & 0x3Fu) | 0x80u;
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[b >> 4];
        out += kHex[b & 0x0Fu];
    }
    return out;
}

// The saved car under a seeded id (the server draws its ids from the system).
std::shared_ptr<LocalCar> withSeededUuid(const LocalCar& car) {
    // The id is replaced by writing the car to JSON, changing one key and reading it back, so the
    // key must match the name the serializer uses. A copy that does not read back gives null,
    // which build reports as a car that could not be made.
    KorvaneHelper::Json json = KorvaneHelper::Json::parse(KorvaneHelper::JsonHelper::toJson(car));
    json["m_uuid"] = seededUuid();
    std::optional<LocalCar> copy = KorvaneHelper::JsonHelper::fromJson<LocalCar>(json.dump());
    return copy ? std::make_shared<LocalCar>(std::move(*copy)) : nullptr;
}

// The attribute lets the compiler check the arguments against the format, which is why the float
// values passed in are cast to double by hand.
std::string fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* format, ...) {
    // vsnprintf stops at 1023 characters plus the terminator, so a longer line loses its end. Keep
    // this in mind when adding fields to the finish line, the longest one here.
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    return line;
}

}  // namespace

// Counts a racing car's physics steps off the road while its input races: no node found (the
// search the input makes) or farther from the node's centre line than its half width.
class RaceHarnessOffroad final : public engine::Component {
public:
    int32_t steps = 0;

protected:
    void fixedUpdate() override {
        RacingCar* car = getComponent<RacingCar>();
        const RacingCarInput* input = car ? car->racingInput() : nullptr;
        GameRoadPathTool* road = GameRoadPathTool::instance();
        // Steps in which the input is not of the Racing type are left out of the count.
        if (!input || !road || input->racingType() != CarInput::eRacingType::Racing) return;
        const CarAI* ai = car->ai();
        // Cars other than the player's search with the branch check on. The player's car does so
        // only when its AI has a Steer goal, as in an autopilot run.
        const bool isBranchCheck = !car->isPlayer() || (ai && ai->isGoal(eCarAIGoal::Steer));
        const Vector3 at = transform()->position();
        const GameRoadPathNode* node = road->findNode(at, car->suid(), isBranchCheck);
        if (!node) {
            ++steps;
            return;
        }
        // Both the right vector and the offset are flattened, so height above the road, as in a
        // jump, does not count as distance from the centre.
        Vector3 right = node->getRightDir(car->roadDrivingDirection());
        right.y = 0.0f;
        const float length = glm::length(right);
        // A right vector with no horizontal part cannot be normalised, so the step is left
        // uncounted instead of dividing by zero.
        if (length <= 0.00001f) return;
        Vector3 offset = at - node->position();
        offset.y = 0.0f;
        // The dot product with the unit right vector is the sideways distance. With a half width
        // of 8, an offset of 8.5 to either side counts and exactly 8 does not.
        if (std::fabs(glm::dot(offset, right / length)) > node->halfWidth()) ++steps;
    }
};

// The race scene's world root: its machine switches on the race-state message.
class RaceHarnessScene : public KorvaneHelper::WorldScene, public IRaceScene {
public:
    void setActiveMotionBlur(bool isActive) override {
        m_isMotionBlur = isActive;
        if (s_harness) s_harness->addEvent("motionBlur", isActive ? "on" : "off");
    }
    bool m_isMotionBlur = false;
};

// The player's race camera, car sound and wind trail: each call becomes an event line; with the
// camera rig the shakes also reach the real race camera.
class HarnessPresentation final : public IRaceCamera, public ICarSound, public IWindTrail {
public:
    // The recorder keeps a reference to the harness that owns it through m_presentation, so it
    // must not be handed to anything that outlives that harness.
    explicit HarnessPresentation(RaceHarness& harness) : m_harness(harness) {}
    void momentShake(float mag) override {
        // addEvent tests the switch as well, but asking first avoids formatting a string that
        // would be thrown away.
        if (m_harness.recordsEvents()) m_harness.addEvent("shake", fmt("%.3f", static_cast<double>(mag)));
        // Outside the event test on purpose of the flow: a run with a camera and no event
        // recording still shakes the camera.
        if (camera) camera->momentShake(mag);
    }
    void playCollisionEnter(RacingCar& car, const engine::Collider* other) override {
        if (m_harness.recordsEvents()) m_harness.addEvent("crash", tagOf(other) + fmt(" speed %.3f", static_cast<double>(car.kart()->getSpeed())));
    }
    void playCollisionStay(RacingCar& car, const engine::Collider* other) override {
        (void)car;
        if (m_harness.recordsEvents()) m_harness.addEvent("scrape", tagOf(other));
    }
    void playLand() override { if (m_harness.recordsEvents()) m_harness.addEvent("land", "-"); }
    void playBoost() override { if (m_harness.recordsEvents()) m_harness.addEvent("boostSound", "on"); }
    void stopBoost() override { if (m_harness.recordsEvents()) m_harness.addEvent("boostSound", "off"); }
    void pause() override { if (m_harness.recordsEvents()) m_harness.addEvent("engineSound", "pause"); }
    void resume() override { if (m_harness.recordsEvents()) m_harness.addEvent("engineSound", "resume"); }
    void setActiveWindTrail(bool isActive) override { if (m_harness.recordsEvents()) m_harness.addEvent("windTrail", isActive ? "on" : "off"); }

    std::vector<std::string> lines;
    // The race camera rig's camera when the run has one: the shakes go on to it.
    IRaceCamera* camera = nullptr;

private:
    // Names the object hit by its tag, or by its object name when the tag is empty. A call without
    // a collider gives "none", so the event line keeps its column.
    static std::string tagOf(const engine::Collider* other) {
        if (!other) return "none";
        const std::string& tag = other->gameObject()->tag();
        return tag.empty() ? other->gameObject()->name() : tag;
    }
    RaceHarness& m_harness;
};

// Traffic exists from construction on, so the other methods use m_traffic without a null test. The
// presentation and the overtake counter are made in build and are tested where they may be asked
// for earlier.
RaceHarness::RaceHarness() : m_traffic(std::make_unique<RaceHarnessTraffic>()) {}

void RaceHarness::removeNormalBot(int32_t suid) { m_traffic->removeNormalBot(suid); }

const std::vector<std::string>& RaceHarness::eventLines() const {
    // The method returns a reference, so a static empty list stands in until build has made the
    // recorder.
    static const std::vector<std::string> none;
    return m_presentation ? m_presentation->lines : none;
}

// Events are dropped until the recorder exists and whenever recording is off. A shake of 0.5 at
// lap time 12.345 becomes "event 12.345 shake 0.500".
void RaceHarness::addEvent(const std::string& kind, const std::string& detail) {
    if (!m_presentation || !m_events) return;
    m_presentation->lines.push_back(fmt("event %.3f %s %s\n", static_cast<double>(m_lapTime), kind.c_str(), detail.c_str()));
}

RaceHarness::~RaceHarness() {
    // The roster and the harness pointer are cleared only while they still point here, so
    // destroying an old harness does not unhook one that was built after it.
    if (IRaceRoster::current() == this) IRaceRoster::setCurrent(nullptr);
    if (s_harness == this) s_harness = nullptr;
    GameRoadStartFinish::setRaceFinishLoader(nullptr);
}

// Returns false at the first step that fails, with the reason in error. The order carries meaning:
// the seed comes before any draw, the settings before the start positions are read, and the road
// before the cars, which take their lane from it.
bool RaceHarness::build(const RaceHarnessOptions& options, std::string& error) {
    m_events = options.events;
    std::vector<int32_t> cars = options.cars;
    // The default field is eight cars made of four ids used twice. Repeated ids are allowed
    // because each saved car gets its own uuid below.
    if (cars.empty()) cars = {101, 102, 103, 104, 101, 102, 103, 104};
    engine::Random::seed(options.seed);
    if (!options.rootFolder.empty()) engine::Resources::setRootFolder(options.rootFolder);
    CarAIFactory::install();
    // Patches go in before the start positions are read, so a patch can change the grid layout
    // too.
    if (!applySettings(options, error)) return false;
    m_allFinish = options.allFinish;
    m_isFinishHeld = false;
    GameTableHelper& tables = *GameTableHelper::instance();
    tables.initialize(AESSettings::instance().table);
    const RaceRow* race = tables.getTable<RaceTable>(eTable::Race) && options.raceId > 0
                              ? tables.getRow<RaceRow>(eTable::Race, options.raceId)
                              : nullptr;
    if (!race) {
        error = "race " + std::to_string(options.raceId) + " has no race row";
        return false;
    }
    const auto& startPositions = GameSettings::instance().race().startPositions;
    // Entry n - 1 holds the layout for n cars: eight cars need index 7 with at least eight lanes.
    // The size test comes first to keep the index in range, and the default list above ensures
    // that cars is not empty here.
    if (cars.size() > startPositions.size() || startPositions[cars.size() - 1].LanePositions.size() < cars.size()) {
        error = "the settings have no start positions for " + std::to_string(cars.size()) + " cars";
        return false;
    }
    for (const int32_t id : cars) {
        if (!tables.getRow<CarRow>(eTable::Car, id)) {
            error = "car " + std::to_string(id) + " has no car row";
            return false;
        }
    }

    // The scene's services: messages, pools, the server on a store in memory, the race root.
    GameObject::create("GameMsgHelper")->addComponent<GameMsgHelper>();
    GameObject::create("GamePoolHelper")->addComponent<GamePoolHelper>();
    engine::PreferenceStore::setShared(std::make_unique<engine::MemoryPreferenceStore>());
    // The object starts inactive and is switched on once its GameServer component is attached;
    // initialize follows after that.
    GameObject* serverObject = GameObject::create("GameServer", false);
    m_server = serverObject->addComponent<GameServer>();
    serverObject->setActive(true);
    m_server->initialize({});
    m_scene = GameObject::create("RaceScene")->addComponent<RaceHarnessScene>();
    // The machine starts in Racing although m_phase starts at Intro. Intro and countdown are run
    // by step alone, and the machine matters for the later change to Finish and ResultEvent.
    m_scene->initStateMachine<HarnessMachine>(static_cast<int32_t>(eRaceState::Racing));
    registerRacingCarTemplates();

    // The track, with the finish line as a trigger box on its pose.
    m_dir = race->roadDrivingDirection();
    // Map 2 gets the figure eight and any other map id the oval.
    const TrackGenerator::Track track = race->mapId() == 2 ? TrackGenerator::figureEight() : TrackGenerator::oval();
    GameRoadStartFinish::setRaceFinishLoader([](const LocalTransform& pose, eRoadDrivingDirection) {
        GameObject* finish = GameObject::create("RaceFinish");
        finish->setTag(RacingCar::kRaceFinishTag);
        finish->transform()->setPositionAndRotation(pose.position, pose.rotation);
        auto* box = finish->addComponent<engine::BoxCollider>();
        box->setSize({kFinishWidth, kFinishHeight, kFinishDepth});
        // Raising the centre by half the height puts the bottom of the box level with the finish
        // pose: a height of 10 spans 0 to 10 above it.
        box->setCenter({0.0f, kFinishHeight * 0.5f, 0.0f});
        box->setTrigger(true);
    });
    if (!options.roadText.empty() || !options.startFinishText.empty()) {
        // Either text may be given alone, and the other half then comes from the generated track.
        // A start-finish text that does not parse is an error and does not fall back to the
        // generated one.
        std::optional<GameRoadStartFinish> startFinish = track.startFinish;
        if (!options.startFinishText.empty()) startFinish = KorvaneHelper::JsonHelper::fromJson<GameRoadStartFinish>(options.startFinishText);
        if (!startFinish) {
            error = "the start-finish file is not a start and finish record";
            return false;
        }
        m_road = GameRoadPathTool::load(options.roadText.empty() ? KorvaneHelper::JsonHelper::toJson(track.road) : options.roadText,
                                        m_dir, *startFinish);
    } else {
        m_road = GameRoadPathTool::load(KorvaneHelper::JsonHelper::toJson(track.road), m_dir, track.startFinish);
    }
    if (!m_road) {
        error = options.roadText.empty() && options.startFinishText.empty()
                    ? "the generated track of map " + std::to_string(race->mapId()) + " does not load"
                    : "the given track files do not load";
        return false;
    }
    const GameRoadPathNode* startNode = m_road->getStartNode(m_dir);
    const GameRoadPathNode* finishNode = m_road->getFinishNode(m_dir);
    // -1 takes the place of a start or finish node that the road does not have.
    const int32_t bandIds[] = {startNode ? startNode->id() : -1, finishNode ? finishNode->id() : -1};
    TrackGeometry::create(m_road->roadPaths(), nullptr, bandIds);
    m_obstacles = std::make_unique<RaceHarnessObstacles>();
    m_obstacles->place(*m_road, m_dir, options.obstacles);

    // The saved cars, made by the server's record code (outside the player's garage, which
    // holds one car of each id).
    std::vector<std::shared_ptr<LocalCar>> saved;
    for (size_t i = 0; i < cars.size(); ++i) {
        const CarRow* carRow = tables.getRow<CarRow>(eTable::Car, cars[i]);
        const ItemRow* itemRow = tables.getTable<ItemTable>(eTable::Item) ? tables.getRow<ItemRow>(eTable::Item, cars[i]) : nullptr;
        std::shared_ptr<LocalCar> made = carRow && itemRow ? LocalCar::create(*carRow, itemRow->nameId()) : nullptr;
        std::shared_ptr<LocalCar> car = made ? withSeededUuid(*made) : nullptr;
        if (!car) {
            error = "car " + std::to_string(cars[i]) + " could not be made";
            return false;
        }
        // The position in the list decides the role: the first car is the player's, the second the
        // rival's and the rest are extras. It is set on the reseeded copy, which is the one that
        // races.
        car->carType(i == 0 ? eLocalCar::Player : (i == 1 ? eLocalCar::Rival : eLocalCar::Extra));
        saved.push_back(car);
    }

    // The grid as the race set-up builds it.
    const auto* difficulties = tables.getTable<AIBattleDifficultyTable>(eTable::AIBattleDifficulty);
    const int32_t playerDifficulty = difficulties ? difficulties->getFirstRowId() : 0;
    const auto* ranks = tables.getTable<AIBattleRankTable>(eTable::AIBattleRank);
    const int32_t playerRank = FormulaHelper::calcRank(saved[0].get());
    // The correction is looked up by how far the race's best rank score lies above the player's
    // rank: 500 against 450 looks up 50. The other cars share the result, while the player's own
    // car gets 0.
    const float correction = ranks ? ranks->getCorrectionSpeedPercent(race->bestRankScore() - playerRank) : 0.0f;
    // Enemy 0 is the rival and has its own battle id. The extras take turns through the group's
    // ids: with three ids, enemies 1, 2, 3 and 4 use entries 0, 1, 2 and 0. Where no battle row is
    // found, the enemy gets the player's difficulty.
    const auto enemyDifficulty = [&](size_t enemyIndex) {
        int32_t aiBattleId = 0;
        if (enemyIndex == 0) {
            aiBattleId = race->rivalAIBattleId();
        } else if (const auto* group = race->extraAIGroupId() > 0 ? tables.getRow<ExtraAIGroupRow>(eTable::ExtraAIGroup, race->extraAIGroupId()) : nullptr) {
            if (group->aiBattleIdCount() > 0) aiBattleId = group->getAIBattleId(static_cast<int32_t>((enemyIndex - 1) % group->aiBattleIdCount()));
        }
        const AIBattleRow* row = aiBattleId > 0 ? tables.getRow<AIBattleRow>(eTable::AIBattle, aiBattleId) : nullptr;
        return row ? row->m_aiDifficultyId : playerDifficulty;
    };
    // n is the number of enemies and also the last slot index, so the player's slot is drawn from
    // 0 to n inclusive.
    const int32_t n = static_cast<int32_t>(cars.size()) - 1;
    const int32_t playerSlot = engine::Random::range(0, n + 1);
    const GameRoadPathNode* start = m_road->getStartNode(m_dir);
    const float halfWidth = start ? start->halfWidth() : TrackGenerator::kHalfWidth;
    const auto& lanes = startPositions[static_cast<size_t>(n)].LanePositions;
    size_t nextEnemy = 1;
    m_entries.clear();
    m_carDatas.clear();
    for (int32_t k = 0; k <= n; ++k) {
        // The player takes the drawn slot and the others fill the rest in list order. With four
        // cars and player slot 2, slots 0 to 3 hold cars 1, 2, 0 and 3.
        const size_t which = k == playerSlot ? 0 : nextEnemy++;
        RacingCarData data;
        data.id = cars[which];
        data.entityType = eEntity::RacingCar;
        data.uuid = saved[which]->uuid();
        data.uuid4 = saved[which]->uuid4();
        // Racing cars take suids from 1 up to the number of cars; the traffic placed later is
        // numbered from the next one.
        data.suid = k + 1;
        data.scene = static_cast<int32_t>(eScene::Race);
        data.roadDrivingDirection = m_dir;
        // The settings store lanes as a share of the half width: a ratio of -0.5 on a half width
        // of 8 gives lane position -4.
        data.lanePosition = halfWidth * lanes[static_cast<size_t>(k)].laneRatioX;
        data.startPositionOffsetY = lanes[static_cast<size_t>(k)].offsetY;
        data.aiBattleDifficultyId = which == 0 ? playerDifficulty : enemyDifficulty(which - 1);
        data.correctionSpeedPercent = which == 0 ? 0.0f : correction;
        data.localCar = saved[which];
        RacingCar* car = GameResourceHelper::loadRacingCar<RacingCar>(nullptr, data);
        if (!car) {
            error = "car " + std::to_string(data.id) + " has no template to load";
            return false;
        }
        // The stand-in driver of a hand-driven player's car; every other car drives by its goals.
        RoadFollower* driver = nullptr;
        if (which == 0 && !options.autopilot) {
            driver = car->gameObject()->addComponent<RoadFollower>();
            // The driver stays disabled because drive calls steer itself and passes the result
            // through InputManager. Its own update would steer a second time and feed the kart
            // directly.
            driver->setEnabled(false);
            driver->drift = true;
            driver->setRoad(m_road, m_dir, data.lanePosition);
        }
        auto* offroad = car->gameObject()->addComponent<RaceHarnessOffroad>();
        // Entries are added in slot order, so an entry's index equals its slot. The slot lookups
        // further down rely on this.
        m_entries.push_back({car, driver, k, data.id, data.correctionSpeedPercent, data.aiBattleDifficultyId, false, offroad});
        m_carDatas.push_back({saved[which], engine::Ref<Car>(car)});
        if (which == 0) m_player = car;
    }
    // The player's camera, sound and wind trail, as the race scene gives them.
    m_presentation = std::make_unique<HarnessPresentation>(*this);
    // m_player is set by now, because the drawn slot lies within the loop's range.
    m_player->kartCamera(m_presentation.get());
    m_player->sfx(m_presentation.get());
    m_player->windTrail(m_presentation.get());
    IRaceRoster::setCurrent(this);
    s_harness = this;
    m_overtakes = std::make_unique<RaceHarnessOvertakes>();
    std::vector<RacingCar*> gridCars;
    for (const Entry& e : m_entries) {
        gridCars.push_back(e.car);
        m_obstacles->watch(e.car->kart()->rb);
    }
    m_overtakes->initialize(std::move(gridCars));

    // The set-up as printed: the player first, then the --cars order.
    m_carLines.clear();
    for (size_t which = 0; which < cars.size(); ++which) {
        // Turns a list position back into its slot, the reverse of the grid loop. With player slot
        // 2, positions 0 to 3 map to slots 2, 0, 1 and 3: cars before the player's slot move down
        // by one and later ones keep their number.
        const int32_t slot = static_cast<int32_t>(which) == 0 ? playerSlot
                                                              : (static_cast<int32_t>(which) <= playerSlot ? static_cast<int32_t>(which) - 1
                                                                                                           : static_cast<int32_t>(which));
        m_carLines.push_back(carLine(m_entries[static_cast<size_t>(slot)]));
    }

    // Traffic, resets and the stalled car (RaceHarnessTraffic.h), the cars by their place.
    std::vector<Car*> byPlace;
    // Uses the same mapping as the set-up lines, so the two must change together. Position 0 is
    // the player's car.
    for (size_t which = 0; which < cars.size(); ++which) {
        const int32_t slot = static_cast<int32_t>(which) == 0 ? playerSlot
                                                              : (static_cast<int32_t>(which) <= playerSlot ? static_cast<int32_t>(which) - 1
                                                                                                           : static_cast<int32_t>(which));
        byPlace.push_back(m_entries[static_cast<size_t>(slot)].car);
    }
    m_traffic->setRacingCars(byPlace);
    // Traffic gets the address of the lap clock, not its value, so it can read the current time
    // while the race runs. The harness must therefore stay at one address after build.
    m_traffic->setClock(&m_lapTime);
    m_traffic->setRecordsLines(true);
    if (!m_traffic->place(*m_road, options.traffic, static_cast<int32_t>(cars.size()) + 1, m_scene->transform(), error)) return false;
    // The stalled car is counted from 1 in list order, so 1 means the player's car, and 0 or less
    // stalls none.
    if (options.stall > 0) {
        if (options.stall > static_cast<int32_t>(byPlace.size())) {
            error = "there is no car " + std::to_string(options.stall) + " to stall";
            return false;
        }
        m_traffic->stall(static_cast<RacingCar*>(byPlace[static_cast<size_t>(options.stall - 1)]));
    }

    for (const Entry& e : m_entries) e.car->beginIntro();
    if (options.camera) {
        // The intro holds the camera on the countdown set; racing releases it.
        PresentationRandom::seed(options.seed);
        m_camera = buildRaceCameraRig()->getComponent<GameKartCamera>();
        m_camera->Initialize(m_player->kart());
        // From here on the recorder passes shakes on to this camera; without a rig the pointer
        // stays null and they are only recorded.
        m_presentation->camera = m_camera;
        m_camera->isPause(true);
        m_camera->setCountDownData();
    }
    m_phase = ePhase::Intro;
    m_phaseTime = 0.0f;
    return true;
}

std::string RaceHarness::carLine(const Entry& e) const {
    const RacingCar& car = *e.car;
    LocalCar& local = *car.localCar();
    const Kart& kart = *car.kart();
    // accelerationSimulator has no const form, hence the cast; the ramp is only read here.
    const auto& ramp = const_cast<RacingCar&>(car).accelerationSimulator();
    return fmt("car slot %d id %d role %s uuid %s speed %g acceleration %g cornering %g nitro %g correction %g top %g "
               "reverse %g drift %g %g boost %g driftBoost %g ui %g ramp %g accelMax %g\n",
               e.slot, e.carId, roleName(car.carType()), car.uuid().value_or("").c_str(),
               static_cast<double>(statOf(local, eStat::Speed)), static_cast<double>(statOf(local, eStat::Acceleration)),
               static_cast<double>(statOf(local, eStat::Cornering)), static_cast<double>(statOf(local, eStat::Nitro)),
               static_cast<double>(e.correction), static_cast<double>(kart.maxSpeed),
               static_cast<double>(kart.maxReverseSpeed), static_cast<double>(kart.minDriftAngle),
               static_cast<double>(kart.maxDriftAngle), static_cast<double>(kart.boostSpeedAdd),
               static_cast<double>(kart.driftBoostAdd), static_cast<double>(car.maxUISpeed()),
               static_cast<double>(ramp.timeToMaxAcceleration()), static_cast<double>(ramp.maxAcceleration()));
}

Car* RaceHarness::playerCar() const { return m_player; }

// Estimates a finish time for a car still on the road by adding the time it needs to cover its
// distance to the leader at its present speed. At lap time 90, a gap of 60 and a speed of 30 give
// 92. Without a car, a server or a leader in the roster, the answer is the current lap time.
void RaceHarness::calcNotFinishedLapTime(Car* car, std::function<void(float)> callback) {
    if (!callback) return;
    if (!car || !m_server) {
        callback(m_lapTime);
        return;
    }
    auto c2s = std::make_shared<C2S_GetRaceRanking>();
    c2s->m_ranking = 1;
    // The reply looks the car up again through this handle and tests it, so the callback does not
    // rely on a raw pointer captured at the time of the request.
    const engine::Ref<Car> ref(car);
    m_server->request<S2C_GetRaceRanking>(c2s, [this, ref, callback](std::shared_ptr<S2C_GetRaceRanking> s2c) {
        if (!s2c->isSuccess()) return;
        const Car* self = ref.get();
        const Car* leader = nullptr;
        for (const Entry& e : m_entries) {
            if (e.car && !s2c->m_carUuid.empty() && e.car->uuid() == s2c->m_carUuid) leader = e.car;
        }
        if (!self || !leader || !self->kart()) {
            callback(m_lapTime);
            return;
        }
        const float distance = glm::length(leader->kart()->tr->position() - self->kart()->tr->position());
        // The gap is the straight line between the two karts, not the way along the road. The
        // speed is held at 1 or more, so a standing car gets a finite time: a gap of 60 adds 60
        // seconds.
        callback(m_lapTime + distance / std::max(self->kart()->getSpeed(), 1.0f));
    });
}

bool RaceHarness::applySettings(const RaceHarnessOptions& options, std::string& error) {
    // With neither a patch nor autopilot the settings are left untouched and skip the round trip
    // through JSON.
    if (!options.autopilot && options.settingsPatch.empty()) return true;
    std::optional<KorvaneHelper::Json> json = KorvaneHelper::JsonHelper::parse(KorvaneHelper::JsonHelper::toJson(GameSettings::instance()));
    if (!json) {
        error = "the shipped settings do not read back";
        return false;
    }
    if (!options.settingsPatch.empty()) {
        std::optional<KorvaneHelper::Json> patch = KorvaneHelper::JsonHelper::parse(options.settingsPatch);
        if (!patch || !patch->is_object()) {
            error = "the settings patch is not a JSON object";
            return false;
        }
        // A merge patch joins objects key by key but replaces arrays whole, so changing one start
        // position means giving the full list.
        json->merge_patch(*patch);
    }
    std::optional<GameSettings> settings = KorvaneHelper::JsonHelper::fromJson<GameSettings>(json->dump());
    if (!settings) {
        error = "the patched settings are not valid settings";
        return false;
    }
    // The autopilot switches are set after the patch and so win over it. They let the player's car
    // steer, change lanes and boost by its AI goals, and build then adds no RoadFollower.
    if (options.autopilot) {
        auto& player = settings->m_carAI.active.player;
        player.isSteer = true;
        player.isChangeLane = true;
        player.isBooster = true;
    }
    GameSettings::setInstance(*settings);
    return true;
}

bool RaceHarness::isEveryCarOverTheLine() const {
    // A lap time above 0 marks a car that has crossed the line. An entry without a car counts as
    // finished, so it cannot hold up the race.
    return std::all_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.car || e.car->lapTime() > 0.0f; });
}

int32_t RaceHarness::overtakes() const { return m_overtakes ? m_overtakes->count() : 0; }

int32_t RaceHarness::offroadSteps(const Entry& entry) const { return entry.offroad ? entry.offroad->steps : 0; }

void RaceHarness::beginFinish() {
    // Both the state machine and drive can call this, so a repeat must not begin the finish twice.
    if (m_phase == ePhase::Finish) return;
    // Held in Racing until every car is over the line.
    if (m_allFinish && !isEveryCarOverTheLine()) {
        // The request to finish arrives once and would be lost here, so it is remembered and drive
        // tries again on each step.
        m_isFinishHeld = true;
        return;
    }
    m_isFinishHeld = false;
    m_phase = ePhase::Finish;
    for (Entry& e : m_entries) {
        if (e.car) e.car->beginFinish();
    }
    m_traffic->stopNormalBots();
    if (m_camera) {
        m_camera->endRacing(nullptr);
        // followBoost does nothing outside Racing, so the remembered boost view is cleared here by
        // hand.
        m_cameraBoost = false;
        m_camera->beginFinish();
    }
}

void RaceHarness::drive() {
    if (m_isFinishHeld && isEveryCarOverTheLine()) beginFinish();
    for (Entry& e : m_entries) {
        RacingCar* car = e.car;
        RacingCarInput* input = car ? car->racingInput() : nullptr;
        // Cars without a driver are steered by their own AI goals. The driver also waits for the
        // input to reach Racing, so no steering is written during intro and countdown.
        if (!e.driver || !input || input->racingType() != CarInput::eRacingType::Racing) continue;
        e.driver->steer();
        // These inputs are shared statics, not per car. That works because build gives a driver to
        // the player's car alone; a second one would overwrite the first.
        InputManager::steerInput = e.driver->targetSteer;
        InputManager::driftButton = e.driver->drifting;
        // Boost is held whenever the car allows it, except during a drift, when the button is let
        // go.
        InputManager::boostButton = car->isEnableBoost() && !e.driver->drifting;
    }
}

// A frame time of 0 or less means one fixed step. The phase changes first, then input is written,
// then the engine runs, so the engine step sees the phase and input of this same call.
void RaceHarness::step(float frameTime) {
    const float dt = frameTime > 0.0f ? frameTime : engine::Time::fixedDeltaTime();
    switch (m_phase) {
        case ePhase::Intro:
            // The intro lasts a single call, whose time does not count toward the countdown. With
            // a countdown of 3 seconds and steps of 0.5, racing begins on the seventh call.
            for (Entry& e : m_entries) e.car->beginCountDown();
            m_phase = ePhase::CountDown;
            m_phaseTime = 0.0f;
            break;
        case ePhase::CountDown:
            m_phaseTime += dt;
            if (m_phaseTime >= kCountDownSeconds) {
                for (Entry& e : m_entries) e.car->endCountDown();
                // The clock restarts here and the same call adds its frame below, so the first
                // racing step ends with a lap time of one frame.
                m_lapTime = 0.0f;
                m_phase = ePhase::Racing;
                if (m_camera) {
                    m_camera->isPause(false);
                    m_camera->beginRacing();
                }
                // The rivals' start results from their StartRpm goals, Good without one.
                for (Entry& e : m_entries) {
                    if (e.car == m_player) {
                        e.car->beginRacing(eStartRpmResult::Good);
                        continue;
                    }
                    const CarAI* ai = e.car->ai();
                    const auto* goal = ai ? ai->getGoal<CarAIStartRpmGoal>(eCarAIGoal::StartRpm) : nullptr;
                    e.car->beginRacing(goal ? goal->getResult() : eStartRpmResult::Good);
                }
                m_traffic->beginRacing();
            }
            break;
        default:
            break;
    }
    drive();
    followBoost();
    engine::Runtime::instance().step(dt);
    ++m_frames;
    // The phase is read after the engine step, which may itself have begun the finish. The clock
    // runs on in Finish, as late cars are still driving.
    if (m_phase == ePhase::Racing || m_phase == ePhase::Finish) {
        m_lapTime += engine::Time::deltaTime();
        if (m_overtakes && m_road) m_overtakes->update(engine::Time::deltaTime(), *m_road, m_dir);
    }
    collectReports();
}

// The race scene turns the boost's view on and off with the player's boost.
void RaceHarness::followBoost() {
    if (!m_camera || m_phase != ePhase::Racing || !m_player) return;
    const bool boosting = m_player->isBoosting();
    // The camera is told only when the boost changes, so the effect is not restarted each frame.
    if (boosting == m_cameraBoost) return;
    m_cameraBoost = boosting;
    m_camera->setBoosterEffect(boosting, nullptr);
}

void RaceHarness::collectReports() {
    auto raceDB = m_server ? m_server->getDB<RaceDB>(dbName(eDB::Race)) : nullptr;
    if (!raceDB) return;
    // Sent this frame: line finishes (during the physics step) before the estimates of the
    // Finish phase; each kind in roster order.
    for (const bool byLine : {true, false}) {
        for (Entry& e : m_entries) {
            // The reported flag gives each car one finish line, however long its result stays in
            // the database. A car without a uuid cannot be looked up and is passed over.
            if (e.reported || !e.car || !e.car->uuid()) continue;
            if (!raceDB->getResult(*e.car->uuid())) continue;
            if ((e.car->lapTime() > 0.0f) != byLine) continue;
            e.reported = true;
            addFinishLine(e);
        }
    }
}

// Expects the car to have a uuid and a stored result; collectReports tests both before calling.
void RaceHarness::addFinishLine(const Entry& e) {
    auto raceDB = m_server->getDB<RaceDB>(dbName(eDB::Race));
    RaceDB::ResultPtr result = raceDB->getResult(*e.car->uuid());
    const LocalRaceRecord& r = result->raceRecord;
    const double lap = static_cast<double>(result->lapTime);
    // The lap time is printed twice: in hexadecimal, which keeps each bit and so lets the report's
    // hash catch the smallest difference, and with three decimals for reading.
    m_finishLines.push_back(fmt("finish n %d uuid %s lap %a %.3f by %s accel %g startRpm %d drift %.3f boost %.3f "
                                "powerBoosts %d air %.3f collisions %d offroad %d obstacles %d resetWrongWay %d "
                                "resetStuck %d resetOffRoad %d smashed %d normalBotGoldBonus %d normalBotCashBonus %d "
                                "normalBotGoldDestroyCount %d normalBotCashDestroyCount %d normalBotDestroyCount %d\n",
                                ++m_reports, e.car->uuid()->c_str(), lap, lap, e.car->lapTime() > 0.0f ? "line" : "estimate",
                                static_cast<double>(e.car->kart()->acceleration), static_cast<int>(r.startRpmResult),
                                static_cast<double>(r.driftLength), static_cast<double>(r.boostLength), r.powerBoostCount,
                                static_cast<double>(r.inTheAirTime), r.collisionCount, offroadSteps(e),
                                m_obstacles ? m_obstacles->hits(e.car->kart()->rb) : 0,
                                e.car->reset().resetCount(CarReset::eWatchdog::WrongWay),
                                e.car->reset().resetCount(CarReset::eWatchdog::Stuck),
                                e.car->reset().resetCount(CarReset::eWatchdog::OffRoad), m_traffic->smashedBy(e.car),
                                r.normalBotGoldBonus, r.normalBotCashBonus, r.normalBotGoldDestroyCount,
                                r.normalBotCashDestroyCount, r.normalBotDestroyCount));
}

bool RaceHarness::isDone() const {
    // The result event alone is not enough: each car must also have its finish line, or the report
    // would leave some out.
    return m_resultEvent && std::all_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.reported; });
}

bool RaceHarness::run(float seconds) {
    // Rounding to the nearest step keeps a division that lands just under a whole number from
    // losing a step: 10 seconds at 0.02 give 500.
    const auto n = static_cast<int64_t>(std::llround(static_cast<double>(seconds) / engine::Time::fixedDeltaTime()));
    for (int64_t i = 0; i < n; ++i) {
        // Tested before each step, so a race that is already over is not advanced, and once more
        // after the loop for one that ends on the last step.
        if (isDone()) return true;
        step();
    }
    return isDone();
}

std::string RaceHarness::report() const {
    std::string text;
    for (const std::string& line : m_carLines) text += line;
    for (const std::string& line : m_finishLines) text += line;
    for (const std::string& line : m_traffic->resetLines()) text += line;
    // The ranking is asked for only once the race is done, so the report of an unfinished run has
    // no ranking or overtake line.
    if (isDone() && m_server) {
        std::string ranking = "ranking";
        for (size_t rank = 1; rank <= m_entries.size(); ++rank) {
            auto c2s = std::make_shared<C2S_GetRaceRanking>();
            c2s->m_ranking = static_cast<int32_t>(rank);
            std::string uuid = "-";
            // The reply writes to the local uuid by reference, so it has to arrive before request
            // returns. A failed or empty answer leaves "-" in that rank's place.
            m_server->request<S2C_GetRaceRanking>(c2s, [&](std::shared_ptr<S2C_GetRaceRanking> s2c) {
                if (s2c->isSuccess() && !s2c->m_carUuid.empty()) uuid = s2c->m_carUuid;
            });
            ranking += " " + std::to_string(rank) + " " + uuid;
        }
        text += ranking + "\n";
        text += fmt("overtakes %d\n", overtakes());
    }
    std::string events;
    if (m_events) {
        for (const std::string& line : eventLines()) events += line;
    }
    // The hash covers the text without the events, so switching event recording on or off does not
    // by itself change it. It is padded to sixteen hexadecimal digits.
    return text + events + fmt("hash %016" PRIx64 "\n", KartRace::hash(text));
}
