#include "engine/audio/AudioSystem.h"

#include "engine/audio/SdlAudioDriver.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// After the input hooks of the frame, before anything of the frame looks at a source.
constexpr int32_t kFrameHookOrder = 1000;
}  // namespace

AudioSystem& AudioSystem::instance() {
    // Never destroyed: sources may outlive the end of main() in static storage.
    static AudioSystem* system = new AudioSystem();
    return *system;
}

AudioSystem::AudioSystem() : m_driver(std::make_unique<NullAudioDriver>()) {
    registerFrameHook();
    // Runtime::reset() clears the phase hooks before it runs the reset hooks.
    Runtime::instance().addResetHook([this] { onReset(); });
}

void AudioSystem::registerFrameHook() {
    Runtime::instance().addPhaseHook(FramePhase::Input, [this] { onFrame(); }, kFrameHookOrder);
}

void AudioSystem::onFrame() {
    m_driver->update(m_sources, Time::unscaledDeltaTime(), m_listener);
    m_driver->lock();
    AudioMixer::removeFinishedOneShots(m_sources);
    m_driver->unlock();
}

void AudioSystem::onReset() {
    setDriver(nullptr);
    m_listener = AudioListenerState{};
    m_assetFolder.clear();
    registerFrameHook();
}

void AudioSystem::setDriver(std::unique_ptr<AudioDriver> driver) {
    m_driver.reset();  // an open device stops calling back here
    m_driver = driver ? std::move(driver) : std::make_unique<NullAudioDriver>();
}

bool AudioSystem::openDeviceDriver() {
    if (Application::isHeadless()) return false;
    auto sdl = SdlAudioDriver::open(*this);
    if (!sdl) return false;
    setDriver(std::move(sdl));
    return true;
}

void AudioSystem::setListenerVolume(float volume) {
    const float v = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    AudioLock lock;
    m_listener.volume = v;
}

void AudioSystem::setListenerPaused(bool paused) {
    AudioLock lock;
    m_listener.paused = paused;
}

void AudioSystem::addSource(detail::SourcePlayback* playback) {
    AudioLock lock;
    m_sources.push_back(playback);
}

void AudioSystem::removeSource(detail::SourcePlayback* playback) {
    AudioLock lock;
    std::erase(m_sources, playback);
}

}  // namespace engine
