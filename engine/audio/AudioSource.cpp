/*
 * Controls one source's playback state, which the mixer reads through a pointer registered with
 * AudioSystem. Setters and transport calls change that state under AudioLock, and the mixer picks
 * the changes up when it next runs. The mixer also writes back, moving positions and clearing
 * active flags, so isPlaying() and time() take the lock too.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// NaN needs its own case because std::clamp would let it through, and it would then spread into
// gains and positions.
float clampOrZero(float v, float lo, float hi) { return std::isnan(v) ? 0.0f : std::clamp(v, lo, hi); }

bool anyOneShot(const detail::SourcePlayback& p) {
    return std::any_of(p.oneShots.begin(), p.oneShots.end(), [](const detail::AudioVoice& v) { return v.active; });
}
}  // namespace

// The system keeps this address until the destructor removes it, so m_playback must stay where it
// is.
AudioSource::AudioSource() { AudioSystem::instance().addSource(&m_playback); }

AudioSource::~AudioSource() { AudioSystem::instance().removeSource(&m_playback); }

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
    // Setting the same clip again leaves it playing from where it is.
    if (clip == m_playback.main.clip) return;
    AudioLock lock;
    m_playback.main.clip = std::move(clip);
    m_playback.main.active = false;
    m_playback.main.position = 0.0;
}

void AudioSource::setVolume(float volume) {
    AudioLock lock;
    m_playback.volume = clampOrZero(volume, 0.0f, 1.0f);
}

void AudioSource::setPitch(float pitch) {
    AudioLock lock;
    m_playback.pitch = clampOrZero(pitch, 0.0f, 3.0f);
}

void AudioSource::setLoop(bool loop) {
    AudioLock lock;
    m_playback.loop = loop;
}

bool AudioSource::canPlay() const {
    if (isActiveAndEnabled()) return true;
    Log::warning("Audio: cannot play a disabled audio source");
    return false;
}

void AudioSource::play() {
    if (!canPlay() || !m_playback.main.clip) return;
    AudioLock lock;
    m_playback.main.position = 0.0;
    m_playback.main.active = true;
    // The pause flag covers the whole source, so one-shots held by pause() resume as well.
    m_playback.paused = false;
}

void AudioSource::stop() {
    AudioLock lock;
    m_playback.main.active = false;
    m_playback.main.position = 0.0;
    m_playback.oneShots.clear();
    m_playback.paused = false;
}

void AudioSource::pause() {
    AudioLock lock;
    // With nothing sounding the flag stays clear; otherwise a later one-shot would be held, since
    // playOneShot() does not clear it.
    if (m_playback.main.active || anyOneShot(m_playback)) m_playback.paused = true;
}

void AudioSource::unPause() {
    AudioLock lock;
    m_playback.paused = false;
}

bool AudioSource::isPlaying() const {
    AudioLock lock;
    return !m_playback.paused && (m_playback.main.active || anyOneShot(m_playback));
}

bool AudioSource::isPaused() const {
    AudioLock lock;
    return m_playback.paused;
}

float AudioSource::time() const {
    AudioLock lock;
    const auto& main = m_playback.main;
    if (!main.active || !main.clip) return 0.0f;
    return static_cast<float>(main.position / main.clip->frequency());
}

void AudioSource::setTime(float seconds) {
    AudioLock lock;
    auto& main = m_playback.main;
    if (!main.clip || main.clip->samples() <= 0) return;
    // The largest double below the frame count, because the mixer uses the position as an index
    // and the count itself would be past the end.
    const double last = std::nextafter(static_cast<double>(main.clip->samples()), 0.0);
    const double frames = std::isnan(seconds) ? 0.0 : static_cast<double>(seconds) * main.clip->frequency();
    // Does not start the clip, and play() resets the position to 0, so a seek has to come after
    // play().
    main.position = std::clamp(frames, 0.0, last);
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip || !canPlay()) return;
    AudioLock lock;
    auto& shots = m_playback.oneShots;
    // Finished shots go first so that they don't count towards the limit. New ones are appended,
    // which keeps the oldest at the front: with 32 still active, the next one replaces that.
    std::erase_if(shots, [](const detail::AudioVoice& v) { return !v.active; });
    if (static_cast<int32_t>(shots.size()) >= kMaxOneShots) shots.erase(shots.begin());
    shots.push_back(detail::AudioVoice{std::move(clip), 0.0, std::isnan(volumeScale) ? 0.0f : std::max(volumeScale, 0.0f), true});
}

void AudioSource::onDisable() { stop(); }

}  // namespace engine
