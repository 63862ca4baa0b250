#include "engine/render/ParticleSystem.h"

#include "engine/core/Time.h"

namespace engine {

void ParticleSystem::play() {
    m_isPlaying = true;
    m_time = 0.0f;
}

void ParticleSystem::stop() { m_isPlaying = false; }

void ParticleSystem::update() {
    if (!m_isPlaying) return;
    m_time += Time::deltaTime();
    if (!loop && m_time >= duration + startLifetime) m_isPlaying = false;
}

}  // namespace engine
