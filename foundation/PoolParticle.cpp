/*
 * Plays a set of particle systems as one pooled effect. The systems are hidden on awake, shown by
 * play, and hidden again by a timed routine or by Dispose. Both routines wait for the time
 * getPlayTime gives when they start.
 */
#include "foundation/PoolParticle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace KorvaneHelper {

void PoolParticle::awake() { setActiveParticle(false); }

void PoolParticle::play(const engine::Vector3& position, ePlay playType) {
    // Moved before the systems are shown, so the effect starts at its new place.
    transform()->setPosition(position);
    play(playType);
}

void PoolParticle::play(ePlay playType) {
    setActiveParticle(true);
    for (auto& ps : m_particleSystems) {
        if (ps) ps->play();
    }
    switch (playType) {
        case ePlay::AutoStop:
            startRoutine(coAutoStop());
            break;
        case ePlay::AutoDestroy:
            startRoutine(coAutoDestroy());
            break;
        case ePlay::None:
            break;
    }
}

float PoolParticle::getPlayTime() const {
    float playTime = 0.0f;
    for (const auto& ps : m_particleSystems) {
        // Each system's own sum counts: 2 + 1 and 1 + 4 seconds give 5, not 2 + 4.
        if (ps) playTime = std::max(playTime, ps->duration + ps->startLifetime);
    }
    return playTime;
}

void PoolParticle::setActiveParticle(bool isActive) {
    for (auto& ps : m_particleSystems) {
        if (ps) ps->gameObject()->setActive(isActive);
    }
}

void PoolParticle::Dispose(bool disposing) {
    // Hidden before the base call hands the object to its pool.
    if (disposing) setActiveParticle(false);
    PoolObject::Dispose(disposing);
}

engine::Routine PoolParticle::coAutoStop() {
    const float playTime = getPlayTime();
    co_await engine::wait::seconds(playTime);
    setActiveParticle(false);
}

engine::Routine PoolParticle::coAutoDestroy() {
    const float playTime = getPlayTime();
    co_await engine::wait::seconds(playTime);
    // Runs the virtual Dispose(true), so the systems are hidden before the push.
    Dispose();
}

}  // namespace KorvaneHelper
