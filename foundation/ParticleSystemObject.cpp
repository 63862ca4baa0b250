/*
 * Drives a group of particle systems as one effect. awake() collects the systems once, and the
 * other methods walk that list, so systems added later are not included. Entries whose system is
 * gone are skipped, and start() schedules the removal when m_isAutoDestroy is set.
 */
#include "foundation/ParticleSystemObject.h"

#include "foundation/GraphicHelper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <limits>

namespace KorvaneHelper {

void ParticleSystemObject::awake() {
    m_ps.clear();
    for (engine::ParticleSystem* ps : getComponentsInChildren<engine::ParticleSystem>(false)) m_ps.emplace_back(ps);
}

void ParticleSystemObject::start() {
    if (m_isAutoDestroy) setAutoDestroy();
}

float ParticleSystemObject::getMaxDuration() const {
    // Starting from the lowest float leaves an empty list below 0, which setAutoDestroy() takes as
    // nothing to time. Systems of 2 + 1.5 and 3 + 0.25 seconds give 3.5.
    float longest = std::numeric_limits<float>::lowest();
    for (const auto& ref : m_ps) {
        if (const engine::ParticleSystem* ps = ref.get()) longest = std::max(longest, ps->duration + ps->startLifetime);
    }
    return longest;
}

void ParticleSystemObject::setAutoDestroy() {
    const float seconds = getMaxDuration();
    if (seconds > 0.0f) engine::destroy(gameObject(), seconds);
}

void ParticleSystemObject::play() {
    for (const auto& ref : m_ps) {
        if (engine::ParticleSystem* ps = ref.get()) ps->play();
    }
}

void ParticleSystemObject::restart() {
    // The engine's systems start over from nothing when played.
    for (const auto& ref : m_ps) {
        if (engine::ParticleSystem* ps = ref.get()) {
            ps->stop();
            ps->play();
        }
    }
}

void ParticleSystemObject::stop(bool isDestroy) {
    GraphicHelper::setParent(nullptr, transform());
    for (const auto& ref : m_ps) {
        if (engine::ParticleSystem* ps = ref.get()) ps->stop();
    }
    // The wait lets particles already emitted fade before the object goes.
    if (isDestroy) invoke("destroy", m_stopAndDestroyWaitTime, [this] { destroy(); });
}

void ParticleSystemObject::destroy() { engine::destroy(gameObject()); }

}  // namespace KorvaneHelper
