#pragma once
// The engine-sound synthesiser on a scene object: given the engine's rpm it sounds a
// fundamental of rpm ÷ 60 × cylinders ÷ 2 × 2 × pitch multiplier Hz (a multiplier of 0.5
// gives a four-stroke engine's firing frequency) with the voice's harmonics and noise. The
// mixer renders it; the rpm glides to a new value over about 10 ms and the phase runs on
// across changes, so a gear change does not click. The null driver moves the phase on.
//
// The rpm is held within 0 and the rpm limit; non-finite values are refused (the last one
// stays). The car's top speed is kept for whoever drives the rpm; the sound does not use it.
//
//   auto* synth = go->addComponent<engine::EngineSoundSynth>();
//   synth->setVoice(engine::EngineVoice{.cylinders = 4, .harmonics = {1.0f, 0.5f}});
//   synth->setRpm(3000.0f);

#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

#include <array>
#include <cstdint>

namespace engine {

struct EngineVoice {
    int32_t cylinders = 4;
    std::array<float, detail::EngineSynthState::kMaxHarmonics> harmonics{1.0f};
    float noise = 0.0f;
};

class EngineSoundSynth : public Component {
public:
    EngineSoundSynth();
    ~EngineSoundSynth() override;

    // The harmonics and noise are scaled so that they never sum past 1.
    void setVoice(const EngineVoice& voice);
    const EngineVoice& voice() const { return m_voice; }

    float rpm() const { return m_rpm; }
    void setRpm(float rpm);
    float rpmLimit() const { return m_rpmLimit; }
    void setRpmLimit(float limit);
    float topSpeed() const { return m_topSpeed; }
    void setTopSpeed(float speed);
    float pitchMultiplier() const { return m_pitchMultiplier; }
    void setPitchMultiplier(float multiplier);
    float masterVolume() const { return m_masterVolume; }
    void setMasterVolume(float volume);
    void pause();
    void resume();
    bool isPaused() const;

    // The fundamental in Hz at the current rpm.
    float fundamental() const;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    detail::EngineSynthState m_state;
    detail::SourcePlayback m_playback;
    EngineVoice m_voice;
    float m_rpm = 0.0f;
    float m_rpmLimit = 8000.0f;
    float m_topSpeed = 0.0f;
    float m_pitchMultiplier = 0.5f;
    float m_masterVolume = 0.5f;
};

}  // namespace engine
