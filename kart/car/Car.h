#pragma once
// The scene component on every car object (the player's car, the rivals, the remote league
// cars and the traffic cars): the game's layer around one kart body. It keeps the car's target
// lane position and driving direction on the road graph, owns the car's AI, input, reset
// watchdogs and effect loader, resets the kart for a race, and turns the engine's per-frame and
// per-step calls into overridable operations (carUpdate, carFixedUpdate, updateCarAssemble).
//
// The object template may leave out the effect loader, the meshes and the kart box collider;
// the car tests each before use.
#include "kart/car/CarAI.h"
#include "kart/car/CarEffectLoader.h"
#include "kart/car/CarReset.h"
#include "kart/car/KartEffects.h"
#include "kart/physics/Kart.h"
#include "kart/input/CarInput.h"
#include "kart/entity/Entity.h"
#include "race/track/IRoadStartCar.h"
#include "game/GameSceneHelper.h"
#include "foundation/MinMax.h"
#include "engine/core/Object.h"
#include <memory>

#include "engine/core/GameObject.h"
class CarRoadCornerChecker;

class Car : public Entity, public IRoadStartCar {
public:
    using CarData = ::CarData;

    Car();
    ~Car() override;

    // ---- set on the object template (may be absent) ----
    void setEffectLoader(CarEffectLoader* loader);
    void setMeshes(engine::GameObject* meshes);
    void setKartBoxCollider(engine::GameObject* kartBoxCollider);

    // ---- properties ----
    DrovaneKartPhysics::Kart* kart() const { return m_kart.get(); }
    KartEffects* kartEffects() const { return m_kartEffects.get(); }
    CarInput* input() const { return m_input.get(); }
    CarAI* ai() const { return m_ai.get(); }
    float lanePosition() const { return m_lanePosition; }
    float nitro() const { return m_nitro; }
    float corner() const { return m_corner; }
    eRoadDrivingDirection roadDrivingDirection() const override { return m_roadDrivingDirection; }
    CarEffectLoader* effectLoader() const { return m_effectLoader.get(); }
    engine::GameObject* kartBoxCollider() const { return m_kartBoxCollider.get(); }
    CarReset& reset() { return *m_reset; }
    bool isMultiPlay() const { return m_isMultiPlay; }
    bool isInitialized() const { return m_isInitialized; }
    eScene scene() const { return m_scene; }
    float changeLaneWaitTime() const { return m_changeLaneWaitTime; }

    // The kart's boost amount is strictly above its manual enable minimum.
    bool isEnableBoost() const;
    // The kart's boost amount is at least its limit.
    bool isBoostFull() const;
    bool isBoosting() const;
    // No input: finished; otherwise the input's finished flag.
    bool isFinish() const;

    // ---- virtual operations ----
    using Entity::Dispose;
    void pushRestore() override;
    // The record must be a car record; any other is refused (logged) and changes nothing.
    void initialize(const EntityData& entityData) override;
    virtual CarRoadCornerChecker* cornerChecker() const { return nullptr; }
    virtual bool isPlayer() const { return false; }
    virtual bool isDrifting() const { return false; }
    virtual void initAI(int32_t aiBattleDifficultyId);
    virtual CarInput* initInput(const CarInput::CarData* carData, bool oters);
    // The physics-step operation (the engine's fixed update runs it unless the kart is frozen).
    virtual void carFixedUpdate() {}
    // The per-frame operation: counts the lane-change wait down in scaled time. Subclasses
    // call the base.
    virtual void carUpdate();
    virtual void updateCarAssemble() {}
    virtual void beginRacing();
    virtual void endRacing();

    // ---- operations ----
    void initKart();
    void changeLanePosition(float lanePosition, bool isForce) override;
    void setNodeTransform(const GameRoadPathNode& node, const engine::Vector3& positionOffset) override;
    // A missing node leaves the car where it is (logged).
    void setNodeTransform(const GameRoadPathNode* node, const engine::Vector3& positionOffset);
    engine::Transform* transform() override { return Component::transform(); }
    bool isFreeze() const;
    void setFreeze(bool isFreeze);
    void setActiveMeshes(bool isActive);
    void setActiveBoxKartCollider(bool isActive);
    void destroyInput();
    KorvaneHelper::fRange getWidthRange() const;
    void resetRace();
    void disposeAI();

protected:
    void Dispose(bool disposing) override;
    void awake() override;
    void update() override;
    void fixedUpdate() override;

    float m_nitro = 0.0f;
    float m_corner = 0.0f;

private:
    engine::Ref<CarEffectLoader> m_effectLoader;
    engine::Ref<engine::GameObject> m_meshes;
    engine::Ref<engine::GameObject> m_kartBoxCollider;
    engine::Ref<CarInput> m_input;
    engine::Ref<DrovaneKartPhysics::Kart> m_kart;
    engine::Ref<KartEffects> m_kartEffects;
    float m_lanePosition = 0.0f;
    eRoadDrivingDirection m_roadDrivingDirection = eRoadDrivingDirection::Forward;
    std::unique_ptr<CarAI> m_ai;
    bool m_isInitialized = false;
    float m_changeLaneWaitTime = 0.0f;
    eScene m_scene = eScene::None;
    std::unique_ptr<CarReset> m_reset;
    bool m_isMultiPlay = false;
};
