#pragma once
// A particle system, as data: how long it emits and how long its particles live. Drawing
// comes with the renderer; until then it is a headless stand-in that only keeps time: once
// played, a system that does not loop stops playing after `duration` plus `startLifetime`
// seconds of game time (the last particle has died), counted in its updates, so a hidden or
// disabled system does not age.
//
//   auto* ps = go->addComponent<engine::ParticleSystem>();
//   ps->duration = 1.0f; ps->startLifetime = 0.5f; ps->loop = false;
//   ps->play();     // isPlaying() until 1.5 s of game time have passed

#include "engine/core/Component.h"
#include "engine/core/Types.h"

namespace engine {

class ParticleSystem : public Component {
public:
    // Seconds the system emits for.
    float duration = 5.0f;
    // Seconds each particle lives (the constant part).
    float startLifetime = 5.0f;
    // A looping system plays until stopped.
    bool loop = true;
    // The colour each particle starts with.
    Color startColor{1.0f, 1.0f, 1.0f, 1.0f};

    // Starts over from the beginning.
    void play();
    void stop();
    bool isPlaying() const { return m_isPlaying; }
    // Game seconds since play().
    float time() const { return m_time; }

protected:
    void update() override;

private:
    bool m_isPlaying = false;
    float m_time = 0.0f;
};

}  // namespace engine
