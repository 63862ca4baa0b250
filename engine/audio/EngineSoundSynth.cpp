/*
 * Keeps an engine sound's settings on the game side and hands them to the mixer. A setter that
 * affects the sound first updates its own member, which the inline getters read without locking,
 * then writes the mixer's copy in m_state under an AudioLock. m_playback ties m_state to the audio
 * system from construction to destruction, while enabling and disabling the component only flips
 * m_state.active.
 */
#include "engine/audio/EngineSoundSynth.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
bool refuse(float v, const char* what) {
    if (std::isfinite(v)) return false;
    Log::warning(std::string("EngineSoundSynth: a non-finite ") + what + " is refused");
    return true;
}
}  // namespace

// Registration comes last, so the source already has its synth and a scaled voice when the audio
// system receives it.
EngineSoundSynth::EngineSoundSynth() {
    m_playback.synth = &m_state;
    setVoice(m_voice);
    AudioSystem::instance().addSource(&m_playback);
}

// The audio system was given a pointer into this object, so it has to be withdrawn before the
// members are destroyed.
EngineSoundSynth::~EngineSoundSynth() { AudioSystem::instance().removeSource(&m_playback); }

void EngineSoundSynth::setVoice(const EngineVoice& voice) {
    m_voice = voice;
    float sum = std::max(0.0f, voice.noise);
    for (float a : voice.harmonics) sum += std::abs(std::isfinite(a) ? a : 0.0f);
    // Only loud voices are scaled. Harmonics 1.0 and 0.5 with noise 0.5 sum to 2, so k is 0.5 and
    // they become 0.5, 0.25 and 0.25; a sum of 0.8 stays as it is.
    const float k = sum > 1.0f ? 1.0f / sum : 1.0f;
    AudioLock lock;
    m_state.cylinders = std::max(1, voice.cylinders);
    for (size_t i = 0; i < voice.harmonics.size(); ++i) m_state.harmonics[i] = (std::isfinite(voice.harmonics[i]) ? voice.harmonics[i] : 0.0f) * k;
    m_state.noise = std::max(0.0f, std::isfinite(voice.noise) ? voice.noise : 0.0f) * k;
}

void EngineSoundSynth::setRpm(float rpm) {
    if (refuse(rpm, "rpm")) return;
    m_rpm = std::clamp(rpm, 0.0f, m_rpmLimit);
    AudioLock lock;
    m_state.targetRpm = m_rpm;
}

void EngineSoundSynth::setRpmLimit(float limit) {
    if (refuse(limit, "rpm limit")) return;
    m_rpmLimit = std::max(0.0f, limit);
    // Clamps the current rpm again: 7000 under a new limit of 6000 drops to 6000, and raising the
    // limit later does not bring 7000 back.
    setRpm(m_rpm);
}

void EngineSoundSynth::setTopSpeed(float speed) {
    if (refuse(speed, "top speed")) return;
    m_topSpeed = std::max(0.0f, speed);
}

void EngineSoundSynth::setPitchMultiplier(float multiplier) {
    if (refuse(multiplier, "pitch multiplier")) return;
    m_pitchMultiplier = std::max(0.0f, multiplier);
    AudioLock lock;
    m_state.pitchMultiplier = m_pitchMultiplier;
}

void EngineSoundSynth::setMasterVolume(float volume) {
    if (refuse(volume, "master volume")) return;
    m_masterVolume = std::clamp(volume, 0.0f, 1.0f);
    AudioLock lock;
    m_state.masterVolume = m_masterVolume;
}

void EngineSoundSynth::pause() {
    AudioLock lock;
    m_playback.paused = true;
}

void EngineSoundSynth::resume() {
    AudioLock lock;
    m_playback.paused = false;
}

bool EngineSoundSynth::isPaused() const {
    AudioLock lock;
    return m_playback.paused;
}

float EngineSoundSynth::fundamental() const { return m_state.frequencyAt(m_rpm); }

void EngineSoundSynth::onEnable() {
    AudioLock lock;
    m_state.active = true;
}

void EngineSoundSynth::onDisable() {
    AudioLock lock;
    m_state.active = false;
}

}  // namespace engine
