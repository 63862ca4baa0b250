#pragma once
// The desktop driver: SDL2's default output device, 32-bit float stereo, mixed in SDL's audio
// callback by AudioMixer::mix while SDL holds the device's lock. Opened only where an audio
// device exists (see AudioSystem::openDeviceDriver); tests never open it.

#include "engine/audio/AudioDriver.h"

#include <cstdint>
#include <memory>

namespace engine {

class AudioSystem;

class SdlAudioDriver final : public AudioDriver {
public:
    // Opens the device; nullptr, with a warning in the log, when there is none.
    static std::unique_ptr<SdlAudioDriver> open(AudioSystem& system);
    ~SdlAudioDriver() override;

    const char* name() const override { return "sdl2"; }
    // The mixer moves the positions on by itself, on the device's thread.
    void update(std::span<detail::SourcePlayback* const>, double, const AudioListenerState&) override {}
    void lock() override;
    void unlock() override;

    int32_t frequency() const { return m_frequency; }
    int32_t channels() const { return m_channels; }

private:
    SdlAudioDriver(AudioSystem& system) : m_system(system) {}
    static void fill(void* self, uint8_t* stream, int bytes);

    AudioSystem& m_system;
    uint32_t m_device = 0;
    int32_t m_frequency = 0;
    int32_t m_channels = 0;
};

}  // namespace engine
