/*
 * Holds the cars of one race and fans each phase out to them. Racing cars sit in a list, traffic
 * cars in a map by suid, and the player's and rival's entries are kept a second time for quick
 * access. initialize has to come before any car is loaded, because it empties all of these and
 * restarts the clock and the suid counter. Cars are held through engine::Ref and fetched again at
 * each use, so a car that has gone is passed over instead of being called.
 */
#include "race/flow/RaceHelper.h"

#include "race/flow/RaceFlowLog.h"

#include "kart/ai/CarAIStartRpmGoal.h"
#include "kart/car/CarAI.h"
#include "kart/car/RacingCar.h"
#include "kart/physics/Kart.h"

#include "server/GameServer.h"
#include "server/protocols/RaceQueryProtocols.h"
#include "server/records/LocalCar.h"

#include "game/GameResourceHelper.h"
#include "game/GameSceneHelper.h"

#include "data/GameTableHelper.h"
#include "data/RaceTable.h"

#include "foundation/Logx.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <glm/geometric.hpp>

#include <algorithm>

using KorvaneHelper::Logx;

namespace {

// Null both for a car that is gone and for one that is not a RacingCar, so callers need a single
// test.
RacingCar* racingCarOf(const IRaceRoster::CarData& entry) { return dynamic_cast<RacingCar*>(entry.car.get()); }

}  // namespace

template <class F>
void RaceHelper::forEachCar(F&& f) {
    // Index walk: a phase may make a car leave or the list grow (a late league car).
    for (size_t i = 0; i < m_carDatas.size(); ++i) {
        if (RacingCar* car = racingCarOf(m_carDatas[i])) f(*car);
    }
}

RaceHelper::~RaceHelper() {
    // Each role is given up only while this object still holds it; another roster installed in the
    // meantime stays current.
    if (IRaceRoster::current() == this) IRaceRoster::setCurrent(nullptr);
    if (IRaceCarSfxSwitch::current() == this) IRaceCarSfxSwitch::regist(nullptr);
}

Car* RaceHelper::playerCar() const { return m_playerCarData ? m_playerCarData->car.get() : nullptr; }

float RaceHelper::estimateLapTime(float clock, float distance, float speed) {
    // With a clock of 90, a distance of 50 and a speed of 10 this gives 95; at speed 0 the divisor
    // becomes 1 and the result is 140.
    return clock + distance / std::max(speed, kMinEstimateSpeed);
}

void RaceHelper::calcNotFinishedLapTime(Car* car, std::function<void(float)> callback) {
    if (!callback) return;
    if (!car) {
        callback(m_lapTime);
        return;
    }
    GameServer* server = GameServer::getInstance();
    // Without a server the callback is not called, just as after a failed answer.
    if (!server) return;
    auto c2s = std::make_shared<C2S_GetRaceRanking>();
    c2s->m_ranking = 1;
    // The car may be gone when the answer arrives, so the callback holds a Ref and checks it
    // again; a lost car gets the plain clock.
    const engine::Ref<Car> ref(car);
    server->request<S2C_GetRaceRanking>(c2s, [this, ref, callback](std::shared_ptr<S2C_GetRaceRanking> s2c) {
        if (!s2c || !s2c->isSuccess()) return;
        Car* self = ref.get();
        RacingCar* leader = s2c->m_carUuid.empty() ? nullptr : findCar(s2c->m_carUuid);
        if (!self || !leader) {
            callback(m_lapTime);
            return;
        }
        // The straight line between the two cars, not the way along the road, divided by the
        // waiting car's own speed. The clock is read when the answer arrives, not when the request
        // was sent.
        const float distance = glm::length(leader->transform()->position() - self->transform()->position());
        const float speed = self->kart() ? self->kart()->getSpeed() : 0.0f;
        callback(estimateLapTime(m_lapTime, distance, speed));
    });
}

void RaceHelper::initialize(int32_t raceId) {
    RACE_FLOW_LOG("roster", "initialize " + std::to_string(raceId));
    m_raceId = raceId;
    m_lapTime = 0.0f;
    m_instanceSuid = 0;
    m_playerCarData.reset();
    m_rivalCarData.reset();
    // Drops the entries without disposing their cars; Dispose does that, so it belongs before the
    // next initialize.
    m_carDatas.clear();
    m_normalBots.clear();
    IRaceRoster::setCurrent(this);
    IRaceCarSfxSwitch::regist(this);
}

bool RaceHelper::isMultiPlay() const {
    const GameTableHelper* tables = GameTableHelper::instance();
    // Works from the race id set by initialize. Without that id, the tables or the row, the race
    // counts as single play.
    const RaceRow* row = tables && m_raceId > 0 ? tables->getRow<RaceRow>(eTable::Race, m_raceId) : nullptr;
    return row && row->isMulti();
}

RacingCar* RaceHelper::loadRacingCar(engine::Transform* parent, const std::shared_ptr<LocalCar>& localCar, int32_t raceId,
                                     float lanePosition, float offsetY, int32_t aiBattleDifficultyId,
                                     float correctionSpeedPercent, int32_t botId) {
    (void)botId;  // names only a league extra car
    if (!localCar) return nullptr;
    const GameTableHelper* tables = GameTableHelper::instance();
    const RaceRow* race = tables && raceId > 0 ? tables->getRow<RaceRow>(eTable::Race, raceId) : nullptr;
    RacingCarData data;
    data.id = localCar->id();
    data.uuid = localCar->uuid();
    data.uuid4 = localCar->uuid4();
    // Drawn before the car is made, so a car that fails to load still uses up its number: if the
    // second of three fails, the others carry 1 and 3.
    data.suid = getInstanceSuid();
    data.localCar = localCar;
    data.entityType = eEntity::RacingCar;
    data.scene = static_cast<int32_t>(eScene::Race);
    data.lanePosition = lanePosition;
    data.startPositionOffsetY = offsetY;
    data.aiBattleDifficultyId = aiBattleDifficultyId;
    data.roadDrivingDirection = race ? race->roadDrivingDirection() : eRoadDrivingDirection::Forward;
    data.correctionSpeedPercent = correctionSpeedPercent;
    // Comes from the roster's own race, while the driving direction above comes from the raceId
    // argument; the two agree only if initialize was given the same id.
    data.isMultiPlay = isMultiPlay();
    RacingCar* car = GameResourceHelper::loadRacingCar<RacingCar>(parent, data);
    if (RaceFlowLog::isEnabled()) {
        RaceFlowLog::add("roster", "loadRacingCar id " + std::to_string(data.id) + " suid " + std::to_string(data.suid) +
                                       (car ? "" : " none"));
    }
    if (!car) return nullptr;
    CarData entry{localCar, engine::Ref<Car>(car)};
    m_carDatas.push_back(entry);
    // The player and rival entries are copies that share the saved car with the list. A later car
    // of the same type replaces the earlier copy, but both stay in the list.
    if (localCar->carType() == eLocalCar::Rival) m_rivalCarData = entry;
    if (localCar->carType() == eLocalCar::Player) m_playerCarData = entry;
    return car;
}

void RaceHelper::addNormalBot(int32_t suid, Car* car) {
    // A second car under the same suid replaces the first, while a null car leaves the present
    // entry as it is.
    if (car) m_normalBots[suid] = engine::Ref<Car>(car);
}

Car* RaceHelper::findNormalBot(int32_t suid) const {
    const auto it = m_normalBots.find(suid);
    return it == m_normalBots.end() ? nullptr : it->second.get();
}

void RaceHelper::removeNormalBot(int32_t suid) { m_normalBots.erase(suid); }

void RaceHelper::createRivalIndicator() {
    RacingCar* player = m_playerCarData ? racingCarOf(*m_playerCarData) : nullptr;
    RacingCar* rival = m_rivalCarData ? racingCarOf(*m_rivalCarData) : nullptr;
    // Needs both cars in the roster, so it has to run after loading; a race without a rival simply
    // gets no indicator.
    if (!player || !rival) return;
    RACE_FLOW_LOG("roster", "createRivalIndicator");
    player->createRivalIndicator(*rival);
}

void RaceHelper::createHuds() {
    RACE_FLOW_LOG("roster", "createHuds");
    forEachCar([this](RacingCar& car) { car.createHud(m_raceId); });
}

void RaceHelper::beginIntro() {
    RACE_FLOW_LOG("roster", "beginIntro");
    forEachCar([](RacingCar& car) { car.beginIntro(); });
}

void RaceHelper::beginCountDown() {
    RACE_FLOW_LOG("roster", "beginCountDown");
    forEachCar([](RacingCar& car) { car.beginCountDown(); });
}

void RaceHelper::endCountDown() {
    RACE_FLOW_LOG("roster", "endCountDown");
    forEachCar([](RacingCar& car) { car.endCountDown(); });
}

eStartRpmResult RaceHelper::getEnemyStartRpmResult(const Car* car) {
    if (!car) return eStartRpmResult::Good;
    const CarAI* ai = car->ai();
    const auto* goal = ai ? ai->getGoal<CarAIStartRpmGoal>(eCarAIGoal::StartRpm) : nullptr;
    return goal ? goal->getResult() : eStartRpmResult::Good;
}

void RaceHelper::beginRacing(eStartRpmResult playerStartRpmResult) {
    // The clock starts again from zero here, so time spent in the intro and countdown does not
    // count.
    m_lapTime = 0.0f;
    Car* player = playerCar();
    forEachCar([&](RacingCar& car) {
        // Only the player's result is handed in; the others' are read from their AI. Without a
        // player car the comparison matches nothing and every car takes the AI path.
        const eStartRpmResult result = &car == player ? playerStartRpmResult : getEnemyStartRpmResult(&car);
        if (RaceFlowLog::isEnabled()) {
            RaceFlowLog::add("roster", "beginRacing suid " + std::to_string(car.suid()) + " " +
                                           std::to_string(static_cast<int32_t>(result)));
        }
        car.beginRacing(result);
    });
    for (auto& [suid, bot] : m_normalBots) {
        // Traffic has no start result, so it gets the plain call without an argument.
        if (Car* car = bot.get()) car->beginRacing();
    }
}

void RaceHelper::endRacing() {
    RACE_FLOW_LOG("roster", "endRacing");
    forEachCar([](RacingCar& car) { car.endRacing(); });
    for (auto& [suid, bot] : m_normalBots) {
        if (Car* car = bot.get()) car->endRacing();
    }
}

void RaceHelper::beginFinish() {
    RACE_FLOW_LOG("roster", "beginFinish");
    forEachCar([](RacingCar& car) { car.beginFinish(); });
    // Traffic is stopped after the racing cars have entered the phase.
    stopNormalBots();
}

void RaceHelper::endFinish() {
    RACE_FLOW_LOG("roster", "endFinish");
    forEachCar([](RacingCar& car) { car.endFinish(); });
}

void RaceHelper::beginFinishEvent() {
    RACE_FLOW_LOG("roster", "beginFinishEvent");
    forEachCar([](RacingCar& car) { car.beginFinishEvent(); });
}

void RaceHelper::beginResult() {
    RACE_FLOW_LOG("roster", "beginResult");
    forEachCar([](RacingCar& car) { car.beginResult(); });
}

// The clock moves only through this call, so it stands still in any phase that does not make it.
void RaceHelper::updateRacing() { m_lapTime += engine::Time::deltaTime(); }

void RaceHelper::stopNormalBots() {
    // The cars stay in the map, so findNormalBot still finds them until they are removed or the
    // roster is disposed.
    for (auto& [suid, bot] : m_normalBots) {
        if (Car* car = bot.get()) {
            car->disposeAI();
            car->setFreeze(true);
        }
    }
}

void RaceHelper::setCarSfxOn(bool isOn) {
    forEachCar([isOn](RacingCar& car) { car.setSfxOn(isOn); });
}

RacingCar* RaceHelper::findCar(const std::string& uuid) const {
    for (const CarData& entry : m_carDatas) {
        RacingCar* car = racingCarOf(entry);
        // Cars without a uuid are skipped, and the first match in load order wins.
        if (car && car->uuid() && *car->uuid() == uuid) return car;
    }
    return nullptr;
}

std::vector<RacingCar*> RaceHelper::findEnemyCars() const {
    std::vector<RacingCar*> out;
    const Car* player = playerCar();
    for (const CarData& entry : m_carDatas) {
        RacingCar* car = racingCarOf(entry);
        // Compares live cars, so an entry whose car is gone is left out here, while
        // findEnemyCarDatas keeps it.
        if (car && car != player) out.push_back(car);
    }
    return out;
}

std::vector<IRaceRoster::CarData> RaceHelper::findEnemyCarDatas() const {
    // By the saved car, so a player's entry whose car is gone still counts as the player's.
    std::vector<CarData> out;
    const LocalCar* player = m_playerCarData ? m_playerCarData->localCar.get() : nullptr;
    for (const CarData& entry : m_carDatas) {
        // Without a player entry every entry counts as an enemy.
        if (!player || entry.localCar.get() != player) out.push_back(entry);
    }
    return out;
}

void RaceHelper::Dispose() {
    RACE_FLOW_LOG("roster", "Dispose");
    std::vector<CarData> entries;
    // The list is emptied before the first car is disposed. A lookup or phase call made from
    // within a car's Dispose then finds no entries, and this loop walks a vector that no such call
    // can change.
    entries.swap(m_carDatas);
    for (CarData& entry : entries) {
        // Through the car base: the racing car hides the plain Dispose behind its own.
        if (Car* car = entry.car.get()) car->Dispose();
    }
    m_normalBots.clear();
    m_playerCarData.reset();
    m_rivalCarData.reset();
    if (IRaceRoster::current() == this) IRaceRoster::setCurrent(nullptr);
    if (IRaceCarSfxSwitch::current() == this) IRaceCarSfxSwitch::regist(nullptr);
}
