#include "kart/physics/KartAudio.h"

#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Time.h"
#include "kart/physics/Kart.h"
#include "kart/physics/PresentationRandom.h"

#include <algorithm>
#include <cmath>

namespace DrovaneKartPhysics {

void KartAudio::awake() {
    theKart = getComponent<Kart>();
    if (engine::AudioSource* engine = engineSnd.get(); engine && engine->clip()) {
        // Several karts do not sound in phase: the loop starts at a random point of its clip
        // (from the presentation generator, so the race does not change).
        engine->play();
        engine->setTime(PresentationRandom::range(0.0f, std::max(0.0f, engine->clip()->length() - 0.01f)));
    }
    boostSnd.condition = [this] { return theKart && theKart->boostReserve > 0.0f; };
    tireSnd.condition = [this] { return theKart && theKart->IsWheelSliding(); };
}

void KartAudio::update() { frameUpdate(engine::Time::deltaTime()); }

void KartAudio::frameUpdate(float dt) {
    const Kart* k = theKart;
    if (!k) return;
    airPitchFactor = k->grounded ? 1.0f : std::max(minAirPitch, airPitchFactor - dt * airPitchDecayRate);
    if (engine::AudioSource* engine = engineSnd.get()) {
        // A top speed of 0 gives no speed share (it would be NaN or infinite).
        const float speedShare = k->maxSpeed > 0.0f ? std::abs(k->localVel.z) / k->maxSpeed : 0.0f;
        const float x = engine::Clamp01(speedShare * airPitchFactor + k->boostReserve * boostReservePitchIncrease + (k->burnout ? 1.0f : 0.0f));
        const float target = engineMinPitch + (engineMaxPitch - engineMinPitch) * x;
        const float pitch = engine->pitch();
        engine->setPitch(pitch + (target - pitch) * engine::Clamp01(enginePitchChangeRate * dt));
        engine->setVolume(engineMinVolume + (engineMaxVolume - engineMinVolume) * x);
    }
    boostSnd.update(dt);
    if (engine::AudioSource* tire = tireSnd.snd.get()) {
        // The surfaces of this game carry no tyre sound of their own: the default clip.
        if (defaultTireSnd && tire->clip() != defaultTireSnd) tire->setClip(defaultTireSnd);
    }
    tireSnd.update(dt);
}

void KartAudio::playOnce(const Clip& clip) {
    engine::AudioSource* source = oneShotSource.get();
    if (source && clip) source->playOneShot(clip, 1.0f);
}

void KartAudio::PlayCollisionSnd(const engine::Vector3&, const engine::Vector3& velocity) { PlayCollisionSnd(glm::length(velocity)); }

void KartAudio::PlayCollisionSnd(float volume) {
    engine::AudioSource* source = oneShotSource.get();
    if (!source || collisionSnds.empty()) return;
    const int32_t i = PresentationRandom::stream().range(0, static_cast<int32_t>(collisionSnds.size()));
    m_lastCollisionVolume = engine::Clamp01(collisionVelocityVolumeScale * volume);
    if (collisionSnds[static_cast<size_t>(i)]) source->playOneShot(collisionSnds[static_cast<size_t>(i)], m_lastCollisionVolume);
}

}  // namespace DrovaneKartPhysics
