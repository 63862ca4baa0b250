#pragma once
// The car entity of every competitor (the player's car, the rival and the other computer cars,
// the remote cars of a league race), also the car the lobby, car-assemble and custom scenes
// show. Around the car entity it keeps the saved car with its stats, the boost meter, the race
// record, the acceleration ramp and the road-corner checker; it runs the race phases the race
// roster calls, the start sequence, the start-collision window and the finish.
//
// The race camera, the car sound, the wind trail, the HUD tags and the rival indicator are
// reached through small interfaces; every use of them is "when present". The car also drives the
// boost look of its materials, its brake light and the effects of pick-ups and boost pads.
#include "kart/car/Car.h"
#include "kart/car/CarBoost.h"
#include "kart/car/CarRaceRecord.h"
#include "kart/car/CarRoadCornerChecker.h"
#include "kart/car/RacingCarAccelerationSimulator.h"
#include "kart/car/RacingCarEventsAdapter.h"
#include "kart/car/CarHudImplementor.h"
#include "kart/car/RacingCarItemEffectApplyer.h"
#include "kart/car/RacingCarShaderGraph.h"
#include "kart/ICarSound.h"
#include "kart/car/CarSfx.h"
#include "kart/IRaceCamera.h"
#include "kart/IRacingCar3DHud.h"
#include "kart/IWindTrail.h"
#include "kart/input/RacingCarInput.h"
#include "server/records/LocalCar.h"
#include "engine/physics/PhysicsEvents.h"
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CarMeshCollider;

class RacingCar : public Car, public engine::PhysicsListener {
public:
    using RacingCarData = ::RacingCarData;

    static constexpr const char* kRaceFinishTag = "RaceFinish";
    static constexpr const char* kAutoBrakeColliderTag = "AutoBrakeCollider";
    // A landing is heard above this kart speed.
    static constexpr float kLandSoundMinSpeed = 20.0f;

    // ---- set on the object template ----
    void setMeshCollider(CarMeshCollider* meshCollider);
    RacingCarInput::RacingData& inputData() { return m_inputData; }
    void setBoostShaderGraphRenderers(const std::vector<engine::MeshRenderer*>& renderers);
    // The light gets its own material, with its keyword named (off), now: its switches in a race
    // allocate nothing.
    void setBrakeLight(engine::MeshRenderer* brakeLight);
    void setRivalIndicatorParent(engine::GameObject* parent) { m_rivalIndicatorParent = parent; }
    engine::MeshRenderer* brakeLight() const { return m_brakeLight.get(); }

    // ---- properties ----
    CarRaceRecord& raceRecord() { return m_raceRecord; }
    const CarRaceRecord& raceRecord() const { return m_raceRecord; }
    CarRoadCornerChecker* cornerChecker() const override { return &m_cornerChecker; }
    CarBoost& boost() { return m_boost; }
    RacingCarAccelerationSimulator& accelerationSimulator() { return m_accelerationSimulator; }
    float maxUISpeed() const { return m_maxUISpeed; }
    int32_t nameId() const { return m_localCar ? m_localCar->nameId() : 0; }
    bool isPlayer() const override { return m_localCar && m_localCar->isPlayer(); }
    eLocalCar carType() const { return m_localCar ? m_localCar->carType() : eLocalCar::None; }
    void carType(eLocalCar value) {
        if (m_localCar) m_localCar->carType(value);
    }
    int32_t rank() const { return m_rank; }
    // Also forwarded to the HUD holder, when the car has one.
    void rank(int32_t value);
    float lapTime() const { return m_lapTime; }
    bool isDrifting() const override { return m_isDrifting; }
    bool isRacing() const { return m_isRacing; }
    const std::string& userName() const { return m_userName; }
    void userName(const std::string& value) { m_userName = value; }
    const std::shared_ptr<LocalCar>& localCar() const { return m_localCar; }
    RacingCarInput* racingInput() const { return m_racingInput.get(); }
    bool isStartSequenceRunning() const { return m_coStartSequence.isRunning(); }
    bool isStartCollisionWindowRunning() const { return m_coStartCollision.isRunning(); }
    // The race camera: only on the player's car in a race, null otherwise. Not owned.
    IRaceCamera* kartCamera() const { return m_kartCamera; }
    void kartCamera(IRaceCamera* camera) { m_kartCamera = camera; }
    // The car sound: only on the player's car, null otherwise. Not owned; the sound lives under
    // the car and is forgotten at dispose.
    ICarSound* sfx() const { return m_sfx; }
    // The player's own car sound in a race (none on other cars).
    CarSfx* carSfx() const { return m_carSfx.get(); }
    void sfx(ICarSound* sound) { m_sfx = sound; }
    // The boost wind trail: the one given, else the effect loader's (null without either).
    IWindTrail* windTrail() const;
    void windTrail(IWindTrail* windTrail) { m_windTrail = windTrail; }
    RacingCarShaderGraph& shaderGraph() { return m_shaderGraph; }
    const RacingCarItemEffectApplyer& itemEffectApplyer() const { return m_itemEffectApplyer; }
    bool isBrakeLighting() const { return m_isBrakeLighting; }
    CarHudImplementor* hudImplementor() const { return m_hudImplementor.get(); }
    IRacingCarRivalIndicator* rivalIndicator() const { return m_rivalIndicatorObject.get() ? m_rivalIndicator : nullptr; }

    // ---- set-up ----
    // The record must be a racing-car record; any other is refused (logged).
    void initialize(const EntityData& entityData) override;
    // A remote car of a league race, from its "initPlayer" record.
    void initializeMulti(const EntityData& entityData);
    void initKart(float correctionSpeedPercent);
    void setStats(float correctionSpeedPercent);
    CarInput* initInput(const CarInput::CarData* carData, bool others) override;
    // The HUD tags by the saved car's role (the race id goes to the rank tags): a rival gets the
    // 2D and 3D rank tags, the player's car the info tag, a league extra car the name tag.
    void createHud(int32_t raceId);
    // On the player's car: the rival indicator (resource 20009) under its anchor.
    void createRivalIndicator(RacingCar& rival);
    // The pick-up's or boost pad's effect; true (counted in the race record) for a nitro charge
    // or a booster, false for any other kind and for an unknown id (logged).
    bool applyItemEffect(int32_t raceObjectId);
    // The car sound's engine sound on (resumed) or off (paused).
    void setSfxOn(bool isOn);
    void setActiveItemBoostShaderGraph(bool isActive);

    // ---- race phases ----
    void onStage();
    void beginIntro();
    void beginCountDown();
    void endCountDown();
    void beginRacing(eStartRpmResult startRpmResult);
    void endRacing() override;
    // The not-finished check: a car still racing asks the roster for an estimated time and
    // reports it.
    void beginFinish();
    void endFinish();
    void beginFinishEvent();
    void beginResult();

    // ---- finish ----
    void setFinish();
    void sendFinishCar(float lapTime);

    // ---- kart reports (wired by the events adapter) ----
    void driftingCallback(bool isDrifting);
    void boostingCallback(bool isBoosting);
    void inTheAirCallback(bool isGround);
    void contactPointCollisionEnterEvent(const engine::ContactPoint& contactPoint, const engine::Vector3& velocity);
    void contactPointCollisionStayEvent(const engine::ContactPoint& contactPoint, const engine::Vector3& velocity);
    void collisionEnterEvent(const engine::Vector3& point, const engine::Vector3& velocity);
    void landEvent();
    void startPlayerBoostEffect();
    void stopPlayerBoostEffect();

    void onTriggerEnter(const engine::ColliderInfo& other) override;
    void updateCarAssemble() override;
    // Racing: the boost meter's charge each frame, the AI's goals each physics step.
    void carUpdate() override;
    void carFixedUpdate() override;

protected:
    void Dispose(bool disposing) override;

private:
    // The part shared by both set-ups: the car, the saved car, the tag and the flags.
    bool initializeCommon(const EntityData& entityData, const RacingCarData*& data);
    // Scene 5: the race set-up after the input.
    void initializeRace(const RacingCarData& data);
    void initAccelerationSimulator();
    bool hasRaceCamera() const { return m_kartCamera != nullptr; }
    // Lit while drifting, braking or boosting; the material's keyword changes only with it.
    void updateBrakeLight();
    void disposePresentation();
    engine::Routine coStartSequence(eStartRpmResult startRpmResult);
    engine::Routine coStartCollision();

    RacingCarInput::RacingData m_inputData;
    IRaceCamera* m_kartCamera = nullptr;
    ICarSound* m_sfx = nullptr;
    engine::Ref<CarSfx> m_carSfx;
    void setUpCarSound();
    IWindTrail* m_windTrail = nullptr;
    std::vector<engine::Ref<engine::MeshRenderer>> m_boostShaderGraphRenderers;
    engine::Ref<engine::MeshRenderer> m_brakeLight;
    engine::Ref<engine::GameObject> m_rivalIndicatorParent;
    engine::Ref<CarHudImplementor> m_hudImplementor;
    engine::Ref<engine::Component> m_rivalIndicatorObject;
    IRacingCarRivalIndicator* m_rivalIndicator = nullptr;
    RacingCarItemEffectApplyer m_itemEffectApplyer;
    bool m_isBrakeLighting = false;
    RacingCarShaderGraph m_shaderGraph;
    engine::Ref<CarMeshCollider> m_meshCollider;
    std::shared_ptr<LocalCar> m_localCar;
    CarBoost m_boost;
    CarRaceRecord m_raceRecord;
    mutable CarRoadCornerChecker m_cornerChecker;
    bool m_isRacing = false;
    engine::Ref<RacingCarInput> m_racingInput;
    float m_maxUISpeed = 0.0f;
    int32_t m_rank = 0;
    float m_lapTime = 0.0f;
    RacingCarAccelerationSimulator m_accelerationSimulator;
    bool m_isOldBoost = false;
    bool m_isDrifting = false;
    std::string m_userName;
    std::unique_ptr<RacingCarEventsAdapter> m_eventsAdapter;
    engine::RoutineHandle m_coStartSequence;
    engine::RoutineHandle m_coStartCollision;
};
