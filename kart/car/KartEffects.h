#pragma once
// The kart's particle effects (exhaust, boost, collision sparks) on the kart's object. The
// effects are drawn by their own work; until then these calls change nothing visible.
#include "engine/core/Component.h"
#include "engine/core/Types.h"

class KartEffects : public engine::Component {
public:
    struct BoostParticles {
        bool active = false;
        void setActive(bool isActive) { active = isActive; }
    };

    void setActiveExhaust(bool isActive) { m_isExhaustActive = isActive; }
    BoostParticles& boostParticles() { return m_boostParticles; }
    void setBoostEffectColor(const engine::Vector4& color) { (void)color; }
    void PlayCollisionParticles(const engine::Vector3& point, const engine::Vector3& normal) {
        (void)point;
        (void)normal;
    }

private:
    bool m_isExhaustActive = false;
    BoostParticles m_boostParticles;
};
