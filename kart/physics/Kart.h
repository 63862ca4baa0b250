#pragma once
// The physics body of every car: one rigid body floating on ray casts, an arcade drive toward a
// target speed along the rotator's forward axis, steering by turning the rotator directly,
// drifts and boosts. The tuning groups are the nine preset records it derives from.
//
// Node layout (see KartTemplate.h): the kart's own node carries the rigid body; its child, the
// rotator, carries the physical orientation and the body collider; the rotator's child, the
// visual holder, carries the visible body. Wheels sit below the rotator.

#include "data/IKart.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsEvents.h"
#include "kart/physics/KartEnums.h"
#include "kart/physics/KartEvents.h"
#include "kart/physics/KartPresets.h"
#include "kart/physics/KartWheel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <functional>
#include <string>
#include <vector>

namespace DrovaneKartPhysics {

class Kart final : public engine::Component,
                   public engine::PhysicsListener,
                   public IKart,
                   public KartDimensionsPreset,
                   public KartSpeedPreset,
                   public KartSteerPreset,
                   public KartSuspensionPreset,
                   public KartWheelsPreset,
                   public KartJumpPreset,
                   public KartDriftPreset,
                   public KartBoostPreset,
                   public KartWallsPreset {
public:
    enum class SpinAxis : int32_t { Yaw = 0, Pitch = 1, Roll = 2 };

    // ---- state and wiring ----
    bool active = true;
    float otherCollisionKartFriction = 0.0f;
    engine::Transform* tr = nullptr;
    engine::RigidBody* rb = nullptr;
    engine::Transform* rotator = nullptr;
    engine::Transform* visualHolder = nullptr;
    engine::GameObject* m_spinOutParent = nullptr;
    engine::Vector3 forwardDir{0, 0, 1};
    engine::Vector3 upDir{0, 1, 0};
    engine::Vector3 rightDir{1, 0, 0};
    int32_t curCornerCast = 0;
    int32_t lastGroundedCorner = 0;
    std::array<engine::Vector3, 4> cornerCastPoints{};
    float aiSpeedPercent = 0.0f;
    engine::Vector3 localVel{0.0f};
    engine::Vector3 localVelPrev{0.0f};
    engine::Vector3 localAccel{0.0f};
    float velMag = 0.0f;
    float targetInput = 0.0f;
    float maxGroundFriction = 1.0f;
    float maxGroundSpeed = 1.0f;
    float targetTurnSpeed = 0.0f;
    float visualSteer = 0.0f;
    float forwardTilt = 0.0f;
    float sideTilt = 0.0f;
    bool spinningOut = false;
    engine::Vector3 spinForward{0, 0, 1};
    engine::Vector3 spinUp{0, 1, 0};
    engine::Vector3 spinOffset{0.0f};
    std::vector<KartWheel*> wheels;
    int32_t curWheelCast = 0;
    int32_t lastGroundedWheel = 0;
    std::vector<engine::Vector3> stableWheelPoints;
    bool grounded = false;
    bool airGrounded = false;
    float compression = 0.0f;
    engine::Vector3 groundNormal{0, 1, 0};
    engine::Vector3 rawGroundNormal{0, 1, 0};
    engine::Vector3 groundVel{0.0f};
    engine::Vector3 groundAngVel{0.0f};
    float jumpTime = 0.0f;
    bool jumped = false;
    bool leftGroundJump = false;
    float airTime = 0.0f;
    bool drifting = false;
    int32_t driftDir = 0;
    bool driftReleased = false;
    float driftSwingTime = 0.0f;
    bool burnout = false;
    engine::Vector3 targetForward{0, 0, 1};
    int32_t boostCount = 0;
    float boostTime = 0.0f;
    bool boostFailed = false;
    // boostAmount: in the boost group.
    float manualEnableMinBoostAmount = 0.0f;
    float boostReserve = 0.0f;
    bool validBoost = true;
    float wallBounceTurn = 0.0f;
    float wallHitTime = 0.0f;
    std::unique_ptr<WallCollision> wallDetector;
    float m_accelInput = 0.0f;
    float m_brakeInput = 0.0f;
    float m_steerInput = 0.0f;
    bool driftButton = false;
    bool driftButtonDown = false;
    bool boostButton = false;
    bool boostButtonDown = false;
    Events::Plain jumpEvent;
    Events::Plain landEvent;
    Events::Plain boostStartEvent;
    Events::Plain boostFailEvent;
    Events::Plain spinOutEvent;
    Events::DoubleVector3 collisionEnterEvent;
    Events::DoubleVector3 collisionStayEvent;
    Events::ContactPoint contactPointCollisionEnterEvent;
    Events::ContactPoint contactPointCollisionStayEvent;
    std::function<void(bool)> driftingCallback;
    std::function<void(bool)> boostingCallback;
    std::function<void(bool)> inTheAirCallback;
    std::vector<engine::RaycastHit> hits;
    bool m_isFreeze = false;
    std::string m_normalBotTagName;
    float airDownForceIgnoreTime = 0.0f;
    bool isKartBoxTrigger = false;
    eWheelSmokeParticle m_wheelSmokeParticle = eWheelSmokeParticle::None;

    // ---- inputs ----
    // Non-finite values count as 0 (AI and remote inputs reach these).
    void SetAccel(float value);
    void SetBrake(float value);
    void SetSteer(float value);
    void SetDrift(bool value);
    void SetBoost(bool value);

    float accelInput() const { return m_accelInput; }
    float brakeInput() const { return m_brakeInput; }
    float steerInput() const { return m_steerInput; }
    float GetVisualSteer() const { return visualSteer; }
    float GetJumpedAirTime() const { return jumped ? airTime : 0.0f; }
    bool isFreeze() const { return m_isFreeze; }

    // ---- game operations ----
    void initialize();
    void setFreeze(bool isFreeze);
    float getSpeed() const override;
    float getMaxSpeed() const override { return maxSpeed; }
    float getRotationAngle() const;
    std::vector<KartWheel*> getDrivenWheels() const;
    bool IsWheelSliding() const;
    const GroundSurfacePreset* GetWheelSurface(bool onlySliding = false) const;
    void beginRacing();
    void endRacing();
    void onStage();

    // ---- boost ----
    void AddBoost(float amount);
    void AddBoost(float amount, float push);
    void EndDriftBoost();
    void CancelDriftBoost(bool failed);
    void EmptyBoostReserve() { boostReserve = 0.0f; }
    void CancelDrift();
    float GetBoostValue() const;
    bool IsBoostReady() const;

    // ---- ground ----
    void GroundCheck();
    bool EvaluateGroundHits(const std::vector<engine::RaycastHit>& buffer, int32_t hitCount, engine::RaycastHit& hit) const;
    void setWheelSmokeParticle(eWheelSmokeParticle type);

    // The physics step (run by the engine at every fixed step).
    void physicsStep();
    // The frame routine (run once a frame): jump, drift start and side, the boost scheme's
    // button rules. Nothing while frozen.
    void frameUpdate();

    // ---- contacts, walls and spin-out ----
    // Ends the drift and its boosts and spins the kart `count` times about the axis (a routine
    // advancing once per physics step); nothing while spinning out already.
    void SpinOut(SpinAxis axis, int32_t count);
    // The game's entry: integer part of min(force / maxSpeed, 1) x the settings' maximum spin
    // count turns about the yaw axis, with the spin-out effect; a non-finite force gives none.
    void spinOut(float force);
    // Shows the spin-out effect through the installed loader (none by default).
    void loadSpinOutEffect(int32_t spinCount);
    using SpinOutEffectLoader = std::function<void(Kart& kart, int32_t spinCount)>;
    static void setSpinOutEffectLoader(SpinOutEffectLoader loader);

    void onContactBegin(const engine::Contact& contact) override;
    void onContactStay(const engine::Contact& contact) override;
    // The trigger watch: the kart box colliders (layer KartBoxCollider) the kart overlaps,
    // kept by instance id; isKartBoxTrigger is "any left". An exit removes its box, also when
    // the box was destroyed or disabled.
    void onTriggerEnter(const engine::ColliderInfo& other) override;
    void onTriggerStay(const engine::ColliderInfo& other) override;
    void onTriggerExit(const engine::ColliderInfo& other) override;
    int32_t kartBoxTriggerCount() const { return static_cast<int32_t>(m_kartBoxTriggers.size()); }
    // Forgets every overlapped kart box (a car set up for a new race overlaps none).
    void clearKartBoxTriggers() {
        m_kartBoxTriggers.clear();
        isKartBoxTrigger = false;
    }

protected:
    void awake() override;
    void start() override;
    void fixedUpdate() override { physicsStep(); }
    void update() override { frameUpdate(); }
    void onEnable() override;

private:
    void driveForce(float q, float T);
    void boostStep(float dt);
    void visualPose(float dt, float driftAngle);
    void castWheelContact(size_t i, eWheelSmokeParticle& smoke);
    void castKartGround(size_t i, int32_t& hitCount);
    void castCorner(int32_t c);
    int32_t cast(const engine::Vector3& origin, const engine::Vector3& direction, float length);
    bool isOwnNode(const engine::Transform* node) const;
    static float finiteOrZero(float v);
    engine::Vector3 rotatorPoint(const engine::Vector3& local) const {
        return engine::Vector3(m_rotatorMatrix * engine::Vector4(local, 1.0f));
    }
    engine::Routine coSpinCycle(SpinAxis axis, int32_t count);
    void endSpinCycle();
    void watchKartBox(const engine::ColliderInfo& other);
    bool wallTest(const engine::ContactPoint& c);

    engine::Matrix4 m_rotatorMatrix{1.0f};
    engine::RoutineHandle m_spinRoutine;
    std::vector<int32_t> m_kartBoxTriggers;
    std::string m_raceObjectTagName;
};

}  // namespace DrovaneKartPhysics
