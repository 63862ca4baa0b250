#pragma once
// The kart's particle effects on the kart's object: exhaust, boost flames (on while the kart
// has boost in reserve), the collision burst and the short gear-change flames. The car's
// effect loader fills the systems when the car is initialised; until then every call is
// harmless. The counters of collision bursts asked for are kept for the race's checks.
#include "kart/physics/ConditionalEffects.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Types.h"
#include "engine/render/ParticleSystem.h"

#include <cstdint>
#include <vector>

namespace DrovaneKartPhysics {
class Kart;
}

class KartEffects : public engine::Component {
public:
    // Seconds the gear-change flames burn.
    static constexpr float kChangeGearFlameSeconds = 0.5f;

    engine::Ref<DrovaneKartPhysics::Kart> theKart;
    std::vector<engine::Ref<engine::ParticleSystem>> exhaustParticles;
    DrovaneKartPhysics::ConditionalParticles boostParticles_;
    engine::Ref<engine::ParticleSystem> collisionParticles;

    void setActiveExhaust(bool isActive);
    DrovaneKartPhysics::ConditionalParticles& boostParticles() { return boostParticles_; }
    void setBoostEffectColor(const engine::Vector4& color);
    void PlayBoostStartParticles() {}
    // The burst at the point, thrown along the direction (the contact's relative velocity);
    // none for a zero direction or without a burst system.
    void PlayCollisionParticles(const engine::Vector3& point, const engine::Vector3& direction);
    // Flames for half a second at a gear change, unless the kart boosts (the boost keeps them).
    void playChangeGear();
    bool isChangeGearRunning() const { return m_coChangeGear.isRunning(); }

    int32_t collisionParticleCount() const { return m_collisionParticleCount; }
    const engine::Vector3& lastCollisionParticlePoint() const { return m_lastCollisionParticlePoint; }
    const engine::Vector3& lastCollisionParticleDirection() const { return m_lastCollisionParticleDirection; }

protected:
    void awake() override;
    void update() override;

private:
    bool isBoosting() const;
    engine::Routine coChangeGear();

    engine::RoutineHandle m_coChangeGear;
    int32_t m_collisionParticleCount = 0;
    engine::Vector3 m_lastCollisionParticlePoint{0.0f};
    engine::Vector3 m_lastCollisionParticleDirection{0.0f};
};
