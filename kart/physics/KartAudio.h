#pragma once
// The kart's own sound: the engine loop's pitch and volume by speed, boost reserve, burnout
// and time in the air; the boost and tyre loops; and one-shots (jump, land, boost start and
// fail, collisions by speed, item use and hit). The game's cars carry none (the player's car
// sound is its own); the default kart template has one.

#include "kart/physics/ConditionalEffects.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Types.h"

#include <memory>
#include <vector>

namespace DrovaneKartPhysics {

class Kart;

class KartAudio : public engine::Component {
public:
    using Clip = std::shared_ptr<engine::AudioClip>;

    Kart* theKart = nullptr;
    // No Doppler in this engine: the switch is kept and changes nothing.
    bool zeroDoppler = true;
    engine::Ref<engine::AudioSource> engineSnd;
    float enginePitchChangeRate = 10.0f;
    float engineMinPitch = 0.5f;
    float engineMaxPitch = 1.5f;
    float boostReservePitchIncrease = 0.1f;
    float engineMinVolume = 0.5f;
    float engineMaxVolume = 1.0f;
    float airPitchFactor = 1.0f;
    float minAirPitch = 0.5f;
    float airPitchDecayRate = 0.1f;
    engine::Ref<engine::AudioSource> oneShotSource;
    Clip jumpSnd, landSnd;
    std::vector<Clip> collisionSnds;
    float collisionVelocityVolumeScale = 0.1f;
    ConditionalSound boostSnd;
    Clip boostStartSnd, boostFailSnd;
    Clip defaultTireSnd;
    ConditionalSound tireSnd;
    Clip itemUseSnd, itemHitSnd;

    // The frame step with an explicit frame time (update() passes the engine's).
    void frameUpdate(float dt);

    void PlayJumpSnd() { playOnce(jumpSnd); }
    void PlayLandSnd() { playOnce(landSnd); }
    void PlayBoostStartSnd() { playOnce(boostStartSnd); }
    void PlayBoostFailSnd() { playOnce(boostFailSnd); }
    void PlayItemUseSnd() { playOnce(itemUseSnd); }
    void PlayItemHitSnd() { playOnce(itemHitSnd); }
    void PlayCollisionSnd(const engine::Vector3& position, const engine::Vector3& velocity);
    void PlayCollisionSnd(float volume);
    // The clip and volume of the last collision sound (for checks).
    float lastCollisionVolume() const { return m_lastCollisionVolume; }

protected:
    void awake() override;
    void update() override;

private:
    void playOnce(const Clip& clip);
    float m_lastCollisionVolume = -1.0f;
};

}  // namespace DrovaneKartPhysics
