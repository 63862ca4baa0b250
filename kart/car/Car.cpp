/*
 * Ties one kart body to the race. The engine's update and fixedUpdate pass a freeze check before
 * they reach the overridable carUpdate and carFixedUpdate. The lane position, set by initialize or
 * changeLanePosition, feeds setNodeTransform and getWidthRange. awake has to run before
 * initialize: without the kart it looks up, neither the kart's own initialisation nor the effect
 * load happens. pushRestore and Dispose end the car's use by releasing what it gathered during the
 * race.
 */
#include "kart/car/Car.h"
#include "kart/car/CarEffectLoader.h"
#include "kart/car/KartEffects.h"
#include "kart/input/CarInput.h"
#include "kart/physics/Kart.h"
#include "race/track/GameRoadPathNode.h"
#include "data/GameSettings.h"
#include "data/eLayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "foundation/Logx.h"

using DrovaneKartPhysics::Kart;
using KorvaneHelper::Logx;

// The watchdogs exist from construction on, so the race calls below use m_reset without a null
// test.
Car::Car() : m_reset(std::make_unique<CarReset>()) {}
Car::~Car() = default;

void Car::setEffectLoader(CarEffectLoader* loader) { m_effectLoader = loader; }
void Car::setMeshes(engine::GameObject* meshes) { m_meshes = meshes; }
void Car::setKartBoxCollider(engine::GameObject* kartBoxCollider) { m_kartBoxCollider = kartBoxCollider; }

void Car::awake() {
    m_kart = getComponent<Kart>();
    m_kartEffects = getComponent<KartEffects>();
}

bool Car::isEnableBoost() const {
    const Kart* k = m_kart.get();
    return k && k->boostAmount > k->manualEnableMinBoostAmount;
}

bool Car::isBoostFull() const {
    const Kart* k = m_kart.get();
    return k && k->boostAmount >= k->boostAmountLimit;
}

bool Car::isBoosting() const {
    const Kart* k = m_kart.get();
    // Reads the reserve, not the amount: a full boostAmount with an empty reserve is not boosting.
    return k && k->boostReserve > 0.0f;
}

bool Car::isFinish() const {
    const CarInput* in = m_input.get();
    return !in || in->isFinish();
}

void Car::initialize(const EntityData& entityData) {
    // The cast gives null for another record type. It is tested before Entity::initialize, so a
    // refused record leaves no half-set car.
    const auto* carData = dynamic_cast<const CarData*>(&entityData);
    if (!carData) {
        Logx::error("Car.initialize: the record is not a car record (entity {0})", entityData.id);
        return;
    }
    Entity::initialize(entityData);
    m_roadDrivingDirection = carData->roadDrivingDirection;
    m_lanePosition = carData->lanePosition;
    m_scene = static_cast<eScene>(carData->scene);
    m_isMultiPlay = carData->isMultiPlay;
    m_isInitialized = true;
    Kart* k = m_kart.get();
    if (k) k->initialize();
    if ((m_scene == eScene::CarAssemble || m_scene == eScene::Race) && k) {
        if (CarEffectLoader* loader = m_effectLoader.get()) loader->load(*k, m_kartEffects.get(), m_isMultiPlay);
    }
}

// Brings the kart to a standing start: motion, pose, controls and boost are cleared, then the race
// settings are written over its friction and wheel-cast values. Without a kart it does nothing.
void Car::initKart() {
    Kart* k = m_kart.get();
    if (!k) return;
    // The rigid body holds its own velocities, so clearing only the controls would leave the car
    // moving.
    if (k->rb) {
        k->rb->setVelocity(engine::Vector3(0.0f));
        k->rb->setAngularVelocity(engine::Vector3(0.0f));
    }
    const engine::Quaternion identity(1.0f, 0.0f, 0.0f, 0.0f);
    if (k->rotator) k->rotator->setLocalRotation(identity);
    if (k->visualHolder) {
        k->visualHolder->setLocalRotation(identity);
        k->visualHolder->setLocalPosition(engine::Vector3(0.0f));
    }
    k->SetAccel(0.0f);
    k->SetBrake(0.0f);
    k->SetSteer(0.0f);
    k->SetDrift(false);
    k->SetBoost(false);
    k->boostAmount = 0.0f;
    k->boostReserve = 0.0f;
    k->maxBoosts = 1;
    k->clearKartBoxTriggers();
    const auto& kartSettings = GameSettings::instance().race().racingCar.kart;
    k->wallFriction = kartSettings.wallFriction;
    k->slopeFriction = kartSettings.slopeFriction;
    k->wallBounceTurnAmount = kartSettings.wallBounceTurnAmount;
    k->oneWheelCastPerFrame = kartSettings.oneWheelCastPerFrame;
    k->aiSpeedPercent = 0.0f;
    // The layers are or-ed in, so those already in the mask stay and a repeated call changes
    // nothing.
    k->wheelCastMask.value |= engine::LayerMask::of({static_cast<int32_t>(eLayer::RaceObject),
                                                     static_cast<int32_t>(eLayer::Terrain)}).value;
}

// Replacing an earlier AI destroys it, and its destructor disposes its goals.
void Car::initAI(int32_t aiBattleDifficultyId) { m_ai = CarAI::create(*this, aiBattleDifficultyId); }

CarInput* Car::initInput(const CarInput::CarData* carData, bool oters) {
    m_input = CarInput::create(*this, carData, oters);
    return m_input.get();
}

// An unforced change during the wait is dropped, not queued. A forced one ignores the wait but
// starts it anew. With a wait of 2, a change now blocks unforced ones until carUpdate has counted
// off 2 seconds.
void Car::changeLanePosition(float lanePosition, bool isForce) {
    if (!isForce && m_changeLaneWaitTime > 0.0f) return;
    m_lanePosition = lanePosition;
    m_changeLaneWaitTime = GameSettings::instance().race().changeLaneWaitTime;
}

void Car::setNodeTransform(const GameRoadPathNode& node, const engine::Vector3& positionOffset) {
    engine::Vector3 position;
    engine::Vector3 forward;
    // Fills position and forward from the lane and the driving direction, so both must be set
    // before the car is placed.
    node.getTransform(m_lanePosition, m_roadDrivingDirection, position, forward);
    engine::Transform* tr = transform();
    tr->setPositionAndRotation(position + positionOffset,
                               engine::Facing(forward, engine::Vector3(0.0f, 1.0f, 0.0f), tr->rotation()));
}

void Car::setNodeTransform(const GameRoadPathNode* node, const engine::Vector3& positionOffset) {
    if (!node) {
        Logx::warn("Car.setNodeTransform: no node; the car stays where it is");
        return;
    }
    setNodeTransform(*node, positionOffset);
}

// A car without a kart counts as not frozen, so its updates still run.
bool Car::isFreeze() const {
    const Kart* k = m_kart.get();
    return k && k->isFreeze();
}

void Car::setFreeze(bool isFreeze) {
    if (Kart* k = m_kart.get()) k->setFreeze(isFreeze);
}

void Car::update() {
    if (!m_isInitialized) return;
    // Tested before the freeze, so the assembly scene keeps updating with a frozen kart.
    if (m_scene == eScene::CarAssemble) {
        updateCarAssemble();
        return;
    }
    if (isFreeze()) return;
    carUpdate();
}

void Car::fixedUpdate() {
    if (isFreeze()) return;
    carFixedUpdate();
}

void Car::carUpdate() {
    // The last step may end below zero, as 0.01 - 0.016 = -0.006; the tests ask for above 0, so
    // that counts as expired. Frozen time is not counted, since update returns earlier.
    if (m_changeLaneWaitTime > 0.0f) m_changeLaneWaitTime -= engine::Time::deltaTime();
}

void Car::setActiveMeshes(bool isActive) {
    if (engine::GameObject* meshes = m_meshes.get()) meshes->setActive(isActive);
}

void Car::setActiveBoxKartCollider(bool isActive) {
    engine::GameObject* box = m_kartBoxCollider.get();
    if (!box) return;
    // The flag is inverted: an active box is solid, an inactive one becomes a trigger, which still
    // detects overlaps but blocks nothing.
    if (auto* collider = box->getComponent<engine::BoxCollider>()) collider->setTrigger(!isActive);
}

void Car::destroyInput() {
    if (CarInput* in = m_input.get()) engine::destroy(in);
    // Cleared at once, so input() gives null and isFinish() reads true from here on.
    m_input.reset();
}

void Car::pushRestore() {
    Entity::pushRestore();
    // The effects go back to their pools with the car, or each race would add a set.
    if (CarEffectLoader* loader = m_effectLoader.get()) loader->releaseEffects();
    destroyInput();
    // Watchdog routines left running would go on acting on a car that has left the race.
    m_reset->stopAllCoroutines(*this);
}

KorvaneHelper::fRange Car::getWidthRange() const {
    const float halfWidth = GameSettings::instance().race().racingCar.halfWidth;
    // Lane 0.5 with half width 0.25 gives 0.25 to 0.75. The ends are not clamped, so near an edge
    // they may pass the lane limits.
    return KorvaneHelper::fRange(m_lanePosition - halfWidth, m_lanePosition + halfWidth);
}

void Car::beginRacing() { m_reset->beginRacing(*this); }

void Car::endRacing() { m_reset->endRacing(*this); }

void Car::resetRace() { m_reset->reset(*this); }

void Car::disposeAI() {
    if (!m_ai) return;
    // The goals go first, while ai() still returns this AI; reset() clears the pointer before it
    // deletes the object.
    m_ai->removeAllGoals();
    m_ai.reset();
}

void Car::Dispose(bool disposing) {
    Entity::Dispose(disposing);
    if (!disposing) return;
    if (m_ai) m_ai->removeAllGoals();
    m_ai.reset();
    m_reset->stopAllCoroutines(*this);
}
