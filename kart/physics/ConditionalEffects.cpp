/*
 * Steps effects from a condition once per frame. Particle systems are switched only when their
 * state differs from the condition, while a sound moves its volume and pitch gradually and plays
 * only while its volume is above 0.
 */
#include "kart/physics/ConditionalEffects.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace DrovaneKartPhysics {

namespace {
void switchSystem(engine::ParticleSystem& ps, bool on) {
    // Testing isEmitting first keeps a system that already runs from being started again every
    // frame.
    if (on && !ps.isEmitting()) {
        ps.setEmissionEnabled(true);
        ps.play();
    } else if (!on && ps.isEmitting()) {
        ps.stop();
    }
}
}  // namespace

void ConditionalParticles::update() {
    for (const auto& ref : particles) {
        engine::ParticleSystem* ps = ref.get();
        if (!ps) continue;
        // An empty condition counts as false; calling an empty std::function would throw.
        switchSystem(*ps, condition && condition());
    }
}

void ConditionalParticles::setActive(bool isActive) {
    for (const auto& ref : particles) {
        if (engine::ParticleSystem* ps = ref.get()) ps->gameObject()->setActive(isActive);
    }
}

void ConditionalParticle::update() {
    engine::ParticleSystem* ps = particles.get();
    if (!ps) return;
    const bool on = condition && condition();
    for (engine::ParticleSystem* each : ps->getComponentsInChildren<engine::ParticleSystem>(true)) switchSystem(*each, on);
}

void ConditionalSound::update(float dt) {
    pitchInverted = onPitch < offPitch;
    engine::AudioSource* source = snd.get();
    if (!source) return;
    const bool on = condition && condition();
    // With onRate 1 and dt 0.1, a volume of 0.95 stops at a maxVolume of 1.
    volume = std::clamp(volume + (on ? onRate : -offRate) * dt, 0.0f, maxVolume);
    // The fade itself stays linear; at power 2 a volume of 0.5 is sent as 0.25.
    source->setVolume(std::pow(volume, volumePower));
    const float target = on ? onPitch : offPitch;
    const float rate = on ? onPitchRate : offPitchRate;
    const float step = rate * dt;
    // min and max stop the step at the target, so a large dt cannot overshoot it.
    pitch = pitch < target ? std::min(pitch + step, target) : std::max(pitch - step, target);
    // Brings in a pitch that started outside the two targets, in whichever order they stand.
    pitch = std::clamp(pitch, std::min(onPitch, offPitch), std::max(onPitch, offPitch));
    source->setPitch(pitch);
    if (volume > 0.0f && !source->isPlaying()) {
        source->play();
    } else if (volume <= 0.0f && source->isPlaying()) {
        source->stop();
    }
}

}  // namespace DrovaneKartPhysics
