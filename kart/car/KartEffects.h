#pragma once
// The kart's particle effects (exhaust, boost, collision sparks) on the kart's object. The
// effects are drawn by their own work; until then these calls change nothing visible, and the
// collision sparks only keep their count and the last point and direction asked for.
#include "engine/core/Component.h"
#include "engine/core/Types.h"
#include <cstdint>

class KartEffects : public engine::Component {
public:
    struct BoostParticles {
        bool active = false;
        void setActive(bool isActive) { active = isActive; }
    };

    void setActiveExhaust(bool isActive) { m_isExhaustActive = isActive; }
    BoostParticles& boostParticles() { return m_boostParticles; }
    void setBoostEffectColor(const engine::Vector4& color) { (void)color; }
    // Sparks at the point, thrown along the direction (the contact's relative velocity).
    void PlayCollisionParticles(const engine::Vector3& point, const engine::Vector3& direction) {
        ++m_collisionParticleCount;
        m_lastCollisionParticlePoint = point;
        m_lastCollisionParticleDirection = direction;
    }
    int32_t collisionParticleCount() const { return m_collisionParticleCount; }
    const engine::Vector3& lastCollisionParticlePoint() const { return m_lastCollisionParticlePoint; }
    const engine::Vector3& lastCollisionParticleDirection() const { return m_lastCollisionParticleDirection; }

private:
    bool m_isExhaustActive = false;
    BoostParticles m_boostParticles;
    int32_t m_collisionParticleCount = 0;
    engine::Vector3 m_lastCollisionParticlePoint{0.0f};
    engine::Vector3 m_lastCollisionParticleDirection{0.0f};
};
