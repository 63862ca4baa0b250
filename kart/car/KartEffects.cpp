/*
 * Switches the kart's particle systems on and off. The boost flames have two drivers that must not
 * run together: the per-frame conditional step, which follows the boost reserve, and the
 * gear-change routine, which lights the same systems for a moment. Collision bursts are separate
 * and are fired on request.
 */
#include "kart/car/KartEffects.h"

#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Transform.h"
#include "kart/physics/Kart.h"

#include <cmath>

using DrovaneKartPhysics::Kart;

void KartEffects::awake() {
    theKart = getComponent<Kart>();
    boostParticles_.condition = [this] {
        const Kart* k = theKart.get();
        return k && k->boostReserve > 0.0f;
    };
}

bool KartEffects::isBoosting() const {
    const Kart* k = theKart.get();
    return k && k->boostReserve > 0.0f;
}

void KartEffects::update() {
    if (!theKart.get()) return;
    // While the gear-change flames burn, the boost set's step leaves them alone (it would stop
    // them the next frame: no boost, condition false).
    if (m_coChangeGear.isRunning()) return;
    boostParticles_.update();
}

void KartEffects::setActiveExhaust(bool isActive) {
    for (const auto& ref : exhaustParticles) {
        engine::ParticleSystem* ps = ref.get();
        if (!ps) continue;
        ps->gameObject()->setActive(isActive);
        if (isActive) ps->play();
    }
}

void KartEffects::setBoostEffectColor(const engine::Vector4& color) {
    for (const auto& ref : boostParticles_.particles) {
        if (engine::ParticleSystem* ps = ref.get()) ps->startColor = engine::Color(color.x, color.y, color.z, color.w);
    }
}

void KartEffects::PlayCollisionParticles(const engine::Vector3& point, const engine::Vector3& direction) {
    // Recorded before the early returns, so a burst that cannot be shown still counts.
    ++m_collisionParticleCount;
    m_lastCollisionParticlePoint = point;
    m_lastCollisionParticleDirection = direction;
    engine::ParticleSystem* ps = collisionParticles.get();
    if (!ps) return;
    // This is the squared length: directions shorter than about 0.00001 stop here, as normalizing
    // a zero vector gives no usable facing.
    if (glm::dot(direction, direction) < 9.9999994e-11f) return;
    engine::GameObject* go = ps->gameObject();
    if (!go->activeSelf()) go->setActive(true);
    const engine::Vector3 forward = glm::normalize(direction);
    // A burst straight along world up has no facing about up: face it about world forward.
    engine::Vector3 up(0.0f, 1.0f, 0.0f);
    // 0.9999 is within about 0.8 degrees of vertical, upward or downward.
    if (std::abs(glm::dot(forward, up)) > 0.9999f) up = engine::Vector3(0.0f, 0.0f, 1.0f);
    go->transform()->setPositionAndRotation(point, engine::Facing(forward, up));
    ps->play();
}

void KartEffects::playChangeGear() {
    if (isBoosting()) return;
    // A quick second gear change restarts the wait, so the older routine cannot cut the new flames
    // short.
    if (m_coChangeGear.isRunning()) stopRoutine(m_coChangeGear);
    m_coChangeGear = startRoutine(coChangeGear());
}

engine::Routine KartEffects::coChangeGear() {
    for (const auto& ref : boostParticles_.particles) {
        engine::ParticleSystem* ps = ref.get();
        if (ps && !ps->isEmitting()) {
            ps->setEmissionEnabled(true);
            ps->play();
        }
    }
    co_await engine::wait::seconds(kChangeGearFlameSeconds);
    // Boost may have begun during the wait; the flames then stay lit and update() takes them over
    // again.
    if (!isBoosting()) {
        for (const auto& ref : boostParticles_.particles) {
            engine::ParticleSystem* ps = ref.get();
            if (ps && ps->isEmitting()) ps->stop();
        }
    }
}
