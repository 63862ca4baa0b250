/*
 * Takes a competitor's car from its entity record through the race phases to the finish report.
 * Set-up checks the record, prepares the race parts when the scene is a race, then gives the kart
 * its stats and connects the events adapter. During the race the kart's reports come back through
 * that adapter and feed the race record, the boost look, the sounds and the acceleration ramp.
 * m_isRacing gates the per-frame boost charge and the AI's physics step; the start sequence sets
 * it and endRacing clears it. Crossing the finish line and the roster's estimated time both end in
 * sendFinishCar.
 */
#include "kart/car/RacingCar.h"
#include "kart/IRaceRoster.h"
#include "kart/car/CarMeshCollider.h"
#include "kart/car/KartEffects.h"
#include "kart/physics/Kart.h"
#include "race/track/GameRoadHelper.h"
#include "race/track/GameRoadPathTool.h"
#include "server/GameServer.h"
#include "server/protocols/RaceProtocols.h"
#include "data/CarTable.h"
#include "data/GameSettings.h"
#include "data/GameTableHelper.h"
#include "data/eTag.h"
#include "game/FormulaHelper.h"
#include "game/GameMsgHelper.h"
#include "game/GameMsgs.h"
#include "game/GameStates.h"
#include "engine/core/GameObject.h"
#include "foundation/Logx.h"
#include "foundation/SystemHelper.h"
#include <cmath>

using DrovaneKartPhysics::Kart;
using KorvaneHelper::Logx;

namespace {

// A saved car without the part counts as stat 0, so the formulas still get a number.
float statOf(LocalCar& car, eStat stat) {
    const LocalCarParts* parts = car.findParts(stat);
    return parts ? parts->stat() : 0.0f;
}

// Posted at once; nothing without the message service (a scene that shows the car only).
void postMsg(std::unique_ptr<KorvaneHelper::Msg> msg) {
    if (GameMsgHelper::isNullInstance()) return;
    GameMsgHelper::getInstance()->add(std::move(msg), 0.0f);
}

}  // namespace

void RacingCar::setMeshCollider(CarMeshCollider* meshCollider) { m_meshCollider = meshCollider; }

// The out parameter is null after a refusal, so both callers return before they read it. The type
// test comes before any change, which leaves the car as it was when the record is refused.
bool RacingCar::initializeCommon(const EntityData& entityData, const RacingCarData*& data) {
    data = dynamic_cast<const RacingCarData*>(&entityData);
    if (!data) {
        Logx::error("RacingCar.initialize: the record is not a racing-car record (entity {0})", entityData.id);
        return false;
    }
    Car::initialize(entityData);
    m_localCar = data->localCar;
    gameObject()->setTag(std::string(KorvaneHelper::SystemHelper::getEnumName(eTag::RacingCar)));
    m_isRacing = false;
    m_isBrakeLighting = false;
    m_shaderGraph.initialize(*this, m_boostShaderGraphRenderers);
    // A pooled car starts every use with a boost meter of its own.
    m_boost.stopReadyToBoostPowerMode(*this);
    // The old meter has to be stopped first: this assignment overwrites the state that the stop
    // works on.
    m_boost = CarBoost();
    return true;
}

void RacingCar::initialize(const EntityData& entityData) {
    const RacingCarData* data = nullptr;
    if (!initializeCommon(entityData, data)) return;
    switch (scene()) {
        case eScene::Race:
            m_rank = 0;
            m_lapTime = 0.0f;
            m_isDrifting = false;
            initInput(&m_inputData, false);
            initializeRace(*data);
            break;
        default:
            break;
    }
    // Runs in every scene, and only after initializeCommon has set m_localCar, from which setStats
    // reads the stats.
    initKart(data->correctionSpeedPercent);
}

void RacingCar::initializeMulti(const EntityData& entityData) {
    const RacingCarData* data = nullptr;
    if (!initializeCommon(entityData, data)) return;
    // A record without a name gives an empty one, so a pooled car does not keep the name of its
    // previous use.
    m_userName = data->userName.value_or(std::string());
    if (scene() == eScene::Race) {
        m_rank = 0;
        m_lapTime = 0.0f;
        m_isDrifting = false;
        // This writes into the saved car, which is shared, so every holder of that record sees the
        // new type.
        carType(eLocalCar::Extra);
        initInput(&m_inputData, true);
        initializeRace(*data);
    }
    initKart(data->correctionSpeedPercent);
}

void RacingCar::initializeRace(const RacingCarData& data) {
    initAI(data.aiBattleDifficultyId);
    // A missing mesh collider is logged but does not stop the set-up; the remaining race parts are
    // still prepared.
    if (CarMeshCollider* meshCollider = m_meshCollider.get()) {
        meshCollider->initialize(this);
    } else {
        Logx::error("MeshCollider is null");
    }
    m_boost.initialize(*this);
    setUpCarSound();
    initAccelerationSimulator();
    m_raceRecord.initialize();
    GameRoadHelper::setStartNodeTransform(*this, lanePosition(), data.startPositionOffsetY);
}

void RacingCar::setUpCarSound() {
    // The old sound goes before the player test, so a pooled car that was the player's and now is
    // not loses its sound object too.
    if (CarSfx* old = m_carSfx.get()) engine::destroy(old->gameObject());
    m_carSfx = nullptr;
    if (!isPlayer()) return;
    engine::GameObject* go = engine::GameObject::create("CarSfx", transform());
    auto* sound = go->addComponent<CarSfx>();
    const auto& settings = GameSettings::instance().race().racingCar;
    sound->rpmSimulator().m_rpmCurve = CarSfxRpmSimulator::defaultCurve(settings.idleRpm, settings.maxRpm);
    // The car table row's type and engine voice; a car without a row sounds as a casual car.
    int32_t carType = 1, engineSfxId = 30301;
    GameTableHelper* tables = GameTableHelper::instance();
    const CarTable* cars = tables && tables->hasTable(eTable::Car) ? tables->getTable<CarTable>(eTable::Car) : nullptr;
    // The tables, the car table and the row may each be absent, and the defaults above then stand.
    // m_localCar needs no test, because isPlayer() is true only with a saved car.
    if (const CarRow* row = cars && cars->existRow(m_localCar->id()) ? cars->getRow<CarRow>(m_localCar->id()) : nullptr) {
        carType = static_cast<int32_t>(row->carType());
        engineSfxId = row->engineSfxId();
    }
    sound->initialize(*this, carType, engineSfxId);
    // One sound is kept in two forms: m_carSfx as the concrete type for the race phases and the
    // frame update, m_sfx as the interface for boost, landing and collision sounds.
    m_carSfx = sound;
    m_sfx = sound;
}

void RacingCar::initAccelerationSimulator() {
    if (!m_localCar) return;
    m_accelerationSimulator.initialize(m_localCar->maxGrade(), statOf(*m_localCar, eStat::Acceleration));
}

void RacingCar::initKart(float correctionSpeedPercent) {
    Car::initKart();
    setStats(correctionSpeedPercent);
    // The assignment destroys the adapter of an earlier use before the new one is connected.
    m_eventsAdapter = std::make_unique<RacingCarEventsAdapter>();
    m_eventsAdapter->initialize(*this);
}

void RacingCar::setStats(float correctionSpeedPercent) {
    Kart* kart = this->kart();
    if (!kart) return;
    if (m_localCar) {
        m_nitro = statOf(*m_localCar, eStat::Nitro);
        m_corner = statOf(*m_localCar, eStat::Cornering);
        float correction = correctionSpeedPercent;
        // Tested before the range, because a NaN compares false with everything and would pass the
        // check against -1.
        if (!std::isfinite(correction)) {
            Logx::error("RacingCar.setStats: speed correction {0} is not a number; 0 is used", correction);
            correction = 0.0f;
        } else if (correction < -1.0f) {
            // A top speed below 0 would drive the car backwards.
            Logx::error("RacingCar.setStats: speed correction {0} is below -1; -1 is used", correction);
            correction = -1.0f;
        }
        const float maxSpeed = FormulaHelper::calcMaxSpeed(statOf(*m_localCar, eStat::Speed));
        // The car starts without drive; the acceleration simulator raises this value once the
        // start sequence has started it.
        kart->acceleration = 0.0f;
        // The correction is a fraction, not a number of percent: with a top speed of 50, 0.1 gives
        // 55, -0.2 gives 40 and -1 gives 0.
        kart->maxSpeed = maxSpeed + maxSpeed * correction;
        kart->maxDriftAngle = FormulaHelper::calcMaxDriftAngle(m_corner);
        m_maxUISpeed = FormulaHelper::calcUISpeed(kart->maxSpeed);
    }
    const auto& boost = GameSettings::instance().race().boost;
    kart->boostReserveLimit = boost.boostReserveLimit;
    kart->boostAmountLimit = boost.maxBoostAmount;
    kart->manualEnableMinBoostAmount = boost.enableMinAmount;
    // The reverse speed and the smallest drift angle are derived from values already on the kart,
    // so they must follow the block above. Without a saved car they come from whatever the kart
    // held before.
    kart->maxReverseSpeed = FormulaHelper::calcMaxReverseSpeed(kart->maxSpeed);
    kart->minDriftAngle = FormulaHelper::calcMinDriftAngle(kart->maxDriftAngle);
    m_boost.setNormalBoostSpeed(*this);
}

CarInput* RacingCar::initInput(const CarInput::CarData* carData, bool others) {
    CarInput* input = Car::initInput(carData, others);
    // Null when the input is of another kind, so code that uses m_racingInput has to test it.
    m_racingInput = dynamic_cast<RacingCarInput*>(input);
    return input;
}

// ---- race phases

void RacingCar::onStage() {
    if (KartEffects* effects = kartEffects()) {
        effects->setActiveExhaust(false);
        effects->boostParticles().setActive(false);
    }
    if (Kart* k = kart()) k->onStage();
    // The car is held from here until coStartSequence releases it.
    setFreeze(true);
}

void RacingCar::beginIntro() { setFreeze(true); }

void RacingCar::beginCountDown() {
    if (CarAI* carAI = ai()) carAI->beginCountDown(*this);
}

void RacingCar::endCountDown() {
    if (CarAI* carAI = ai()) carAI->endCountDown();
}

void RacingCar::beginRacing(eStartRpmResult startRpmResult) {
    Car::beginRacing();
    // Running routines are stopped first so that a second call restarts the start. Otherwise an
    // older collision window could switch the box on before the new one has ended.
    if (m_coStartSequence.isRunning()) stopRoutine(m_coStartSequence);
    if (m_coStartCollision.isRunning()) stopRoutine(m_coStartCollision);
    m_coStartSequence = startRoutine(coStartSequence(startRpmResult));
    m_coStartCollision = startRoutine(coStartCollision());
}

// One step is done per frame, which spreads the start over ten waits. The car is released at once,
// m_isRacing turns true after the fourth wait and the acceleration ramp starts after the tenth.
// Components are fetched again after a wait, because they may have gone in the meantime.
engine::Routine RacingCar::coStartSequence(eStartRpmResult startRpmResult) {
    setFreeze(false);
    co_await engine::wait::nextFrame();
    if (CarAI* carAI = ai()) carAI->beginRacing(*this);
    co_await engine::wait::nextFrame();
    m_raceRecord.beginRacing(startRpmResult);
    co_await engine::wait::nextFrame();
    if (RacingCarInput* input = m_racingInput.get()) input->beginRacing();
    co_await engine::wait::nextFrame();
    m_isRacing = true;
    // Cleared so that a boost already active in the first report of this race counts as a switch
    // on.
    m_isOldBoost = false;
    m_boost.beginRacing(*this, startRpmResult);
    co_await engine::wait::nextFrame();
    if (KartEffects* effects = kartEffects()) {
        effects->setActiveExhaust(false);
        effects->boostParticles().setActive(true);
    }
    co_await engine::wait::nextFrame();
    if (Kart* k = kart()) k->beginRacing();
    co_await engine::wait::nextFrame();
    m_cornerChecker.beginRacing(*this);
    co_await engine::wait::nextFrame();
    if (CarHudImplementor* hud = hudImplementor()) hud->beginRacing();
    co_await engine::wait::nextFrame();
    if (CarSfx* sound = m_carSfx.get()) sound->beginRacing();
    co_await engine::wait::nextFrame();
    if (m_localCar) m_accelerationSimulator.beginRacing(*this);
    if (IRacingCarRivalIndicator* indicator = rivalIndicator()) indicator->beginRacing();
}

engine::Routine RacingCar::coStartCollision() {
    setActiveBoxKartCollider(false);
    co_await engine::wait::seconds(GameSettings::instance().race().notKartCollisionTimeAfterStart);
    // The set time is only the minimum. After it the box stays off until the kart's
    // isKartBoxTrigger is clear, tested once per frame; a missing kart ends the wait as well.
    for (;;) {
        const Kart* k = kart();
        if (!k || !k->isKartBoxTrigger) break;
        co_await engine::wait::nextFrame();
    }
    setActiveBoxKartCollider(true);
}

void RacingCar::endRacing() {
    Car::endRacing();
    m_isRacing = false;
    if (Kart* k = kart()) k->endRacing();
    if (CarAI* carAI = ai()) carAI->endRacing();
    m_cornerChecker.stopUpdate(*this);
    if (CarHudImplementor* hud = hudImplementor()) hud->endRacing();
    if (CarSfx* sound = m_carSfx.get()) sound->endRacing();
    m_accelerationSimulator.stopUpdate(*this);
    if (IRacingCarRivalIndicator* indicator = rivalIndicator()) indicator->endRacing();
    // Without a camera contactPointCollisionEnterEvent returns at once, so forgetting it here also
    // keeps a later contact from restarting the ramp stopped above.
    m_kartCamera = nullptr;
}

void RacingCar::beginFinish() {
    if (isFinish()) return;
    IRaceRoster* roster = IRaceRoster::current();
    if (!roster) {
        Logx::warn("RacingCar.beginFinish: no race roster; no estimated time is sent");
        return;
    }
    // The callback holds a checked reference instead of a bare pointer, in case the roster answers
    // after the car has gone. It also tests isFinish() again, since the car may cross the line
    // before the answer, and its real time must not be followed by an estimate.
    const engine::Ref<RacingCar> self(this);
    roster->calcNotFinishedLapTime(this, [self](float lapTime) {
        RacingCar* car = self.get();
        if (!car || car->isFinish()) return;
        car->sendFinishCar(lapTime);
        if (RacingCarInput* input = car->racingInput()) input->beginFinish();
    });
}

void RacingCar::endFinish() {
    if (RacingCarInput* input = m_racingInput.get()) input->endFinish();
}

void RacingCar::beginFinishEvent() {
    if (RacingCarInput* input = m_racingInput.get()) input->beginFinishEvent();
}

void RacingCar::beginResult() {
    destroyInput();
    m_racingInput = nullptr;
    setFreeze(true);
}

// ---- per frame and per step

void RacingCar::carUpdate() {
    Car::carUpdate();
    if (m_isRacing) {
        m_boost.autoChargeBoost(*this);
        if (CarSfx* sound = m_carSfx.get()) sound->update(true, true);
    }
    // Outside the racing test, so the light can still change after endRacing.
    updateBrakeLight();
}

void RacingCar::carFixedUpdate() {
    Car::carFixedUpdate();
    if (!m_isRacing) return;
    if (CarAI* carAI = ai()) carAI->fixedUpdate();
}

void RacingCar::updateCarAssemble() { Car::updateCarAssemble(); }

// ---- finish

void RacingCar::onTriggerEnter(const engine::ColliderInfo& other) {
    if (!GameRoadPathTool::instance()) return;
    if (other.tag == kAutoBrakeColliderTag) return;
    // The isFinish() test keeps a car that has already finished from reporting again when it
    // enters the trigger once more.
    if (other.tag != kRaceFinishTag || isFinish()) return;
    setFinish();
    // Only the player's finish moves the race to its finish state; other cars just report their
    // time.
    if (isPlayer()) postMsg(std::make_unique<SetRaceStateMsg>(eRaceState::Finish));
}

void RacingCar::setFinish() {
    const IRaceRoster* roster = IRaceRoster::current();
    // Read once, so the time sent to the server and the one kept in m_lapTime are the same.
    // Without a roster it is 0.
    const float raceTime = roster ? roster->lapTime() : 0.0f;
    sendFinishCar(raceTime);
    if (RacingCarInput* input = m_racingInput.get()) input->beginFinish();
    m_boost.setFinish(*this);
    stopPlayerBoostEffect();
    m_lapTime = raceTime;
}

void RacingCar::sendFinishCar(float lapTime) {
    GameServer* server = GameServer::getInstance();
    if (!server) {
        Logx::error("RacingCar.sendFinishCar: no game server; the finish of {0} is not sent", uuid().value_or(""));
        return;
    }
    auto c2s = std::make_shared<C2S_FinishCar>();
    c2s->m_carUuid = uuid().value_or(std::string());
    c2s->m_lapTime = lapTime;
    c2s->m_raceRecord = m_raceRecord.record();
    server->request<S2C_FinishCar>(std::move(c2s), nullptr);
}

// ---- kart reports

void RacingCar::driftingCallback(bool isDrifting) {
    m_isDrifting = isDrifting;
    const Kart* k = kart();
    // The end of a drift is passed on too, with speed 0, and a missing kart also counts as speed
    // 0.
    m_raceRecord.addDriftLength(isDrifting && k ? k->getSpeed() : 0.0f, isDrifting);
}

void RacingCar::boostingCallback(bool isBoosting) {
    const Kart* k = kart();
    m_raceRecord.addBoostingLength(isBoosting && k ? k->getSpeed() : 0.0f, static_cast<int32_t>(m_boost.boostMode()),
                                   isBoosting);
    // Only a change switches the looks and effects: the reports off, on, on, off give one start
    // and one stop. The record above takes every report, changed or not.
    if (isBoosting != m_isOldBoost) m_shaderGraph.setActiveBoost(isBoosting);
    if (isBoosting != m_isOldBoost && isPlayer()) {
        if (isBoosting) {
            startPlayerBoostEffect();
            // Counted on the switch to boosting, so a long power boost adds one, and only for the
            // player's car.
            if (m_boost.boostMode() == eBoostMode::Power) m_raceRecord.incPowerBoostCount();
        } else {
            stopPlayerBoostEffect();
        }
    }
    // Written last, because both tests above compare with the previous report.
    m_isOldBoost = isBoosting;
}

void RacingCar::inTheAirCallback(bool isGround) { m_raceRecord.addInTheAirTime(isGround); }

void RacingCar::contactPointCollisionEnterEvent(const engine::ContactPoint& contactPoint, const engine::Vector3& velocity) {
    (void)velocity;
    // A car without a race camera gets no shake, no collision sound and no restart of its
    // acceleration ramp from a contact.
    if (!hasRaceCamera()) return;
    const auto* other = contactPoint.otherCollider.get();
    // The shake grows with how directly the car hits: for unit vectors a head-on hit gives 1, a 60
    // degree angle to the normal 0.5 and a pure side scrape 0. The absolute value makes the
    // direction of the normal irrelevant.
    if (const Kart* k = kart()) m_kartCamera->momentShake(std::fabs(glm::dot(k->forwardDir, contactPoint.normal)));
    if (m_sfx) m_sfx->playCollisionEnter(*this, other);
    const bool isNormalBot = other && other->gameObject()->tag() == KorvaneHelper::SystemHelper::getEnumName(eTag::NormalBot);
    // Hitting a traffic car leaves the ramp running. A contact without a collider is treated like
    // any other obstacle and restarts it.
    if (!isNormalBot) m_accelerationSimulator.collisionEvent(*this);
}

void RacingCar::contactPointCollisionStayEvent(const engine::ContactPoint& contactPoint, const engine::Vector3& velocity) {
    (void)velocity;
    if (m_sfx) m_sfx->playCollisionStay(*this, contactPoint.otherCollider.get());
}

void RacingCar::collisionEnterEvent(const engine::Vector3& point, const engine::Vector3& velocity) {
    (void)point;
    (void)velocity;
    m_raceRecord.incCollisionCount();
}

void RacingCar::landEvent() {
    const Kart* k = kart();
    if (m_sfx && k && k->getSpeed() > kLandSoundMinSpeed) m_sfx->playLand();
}

void RacingCar::startPlayerBoostEffect() {
    if (m_sfx) m_sfx->playBoost();
    if (IWindTrail* trail = windTrail()) trail->setActiveWindTrail(true);
    postMsg(std::make_unique<SetActiveRaceMotionBlurMsg>(true));
}

void RacingCar::stopPlayerBoostEffect() {
    if (m_sfx) m_sfx->stopBoost();
    if (IWindTrail* trail = windTrail()) trail->setActiveWindTrail(false);
    postMsg(std::make_unique<SetActiveRaceMotionBlurMsg>(false));
}

// ---- dispose

void RacingCar::Dispose(bool disposing) {
    Car::Dispose(disposing);
    if (!disposing) return;
    // This also ends the start sequence and the collision window, which would otherwise go on
    // acting on a disposed car.
    stopAllRoutines();
    m_cornerChecker.stopUpdate(*this);
    m_accelerationSimulator.stopUpdate(*this);
    disposePresentation();
}
