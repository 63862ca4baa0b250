#pragma once
// Two small records that switch effects with a condition, stepped by the component that owns
// them: ConditionalParticles plays its particle systems while the condition holds and stops
// them when it does not; ConditionalSound fades a looping source in and out and glides its
// pitch between an on and an off value.

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/render/ParticleSystem.h"

#include <functional>
#include <vector>

namespace DrovaneKartPhysics {

using Condition = std::function<bool()>;

struct ConditionalParticles {
    Condition condition = [] { return false; };
    std::vector<engine::Ref<engine::ParticleSystem>> particles;

    ConditionalParticles() = default;
    explicit ConditionalParticles(std::vector<engine::Ref<engine::ParticleSystem>> systems) : particles(std::move(systems)) {}

    // Plays a system that is not emitting while the condition holds; stops an emitting one
    // when it does not.
    void update();
    // Switches every system's object on or off.
    void setActive(bool isActive);
};

struct ConditionalParticle {
    Condition condition = [] { return false; };
    engine::Ref<engine::ParticleSystem> particles;

    ConditionalParticle() = default;
    explicit ConditionalParticle(engine::ParticleSystem* system) : particles(system) {}

    // The same for the one system and the systems of its children.
    void update();
};

struct ConditionalSound {
    Condition condition = [] { return false; };
    engine::Ref<engine::AudioSource> snd;
    float volume = 0.0f;
    float maxVolume = 1.0f;
    float volumePower = 2.0f;
    float onRate = 1.0f;
    float offRate = 1.0f;
    float pitch = 1.0f;
    float onPitch = 1.0f;
    float offPitch = 1.0f;
    float onPitchRate = 1.0f;
    float offPitchRate = 1.0f;
    bool pitchInverted = false;

    ConditionalSound() = default;
    explicit ConditionalSound(engine::AudioSource* source) : snd(source) {}
    ConditionalSound(engine::AudioSource* source, float max) : snd(source), maxVolume(max) {}
    ConditionalSound(engine::AudioSource* source, float on, float off) : snd(source), onRate(on), offRate(off) {}
    ConditionalSound(engine::AudioSource* source, float max, float on, float off) : snd(source), maxVolume(max), onRate(on), offRate(off) {}

    // One frame of `dt` seconds: the volume fades by the rates within 0 and maxVolume (the
    // source gets volume ^ volumePower), the pitch moves toward its target within the two
    // targets, and the source starts when the volume rises above 0 and stops when it is 0.
    void update(float dt);
};

}  // namespace DrovaneKartPhysics
