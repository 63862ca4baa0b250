#pragma once
// Where the sources' sound goes. The null driver (tests, headless runs) plays nothing and moves
// the play positions on with the real time of each frame; the SDL driver mixes the sources on
// the audio device's thread.

#include "engine/audio/AudioMixer.h"

#include <span>

namespace engine {

class AudioDriver {
public:
    AudioDriver() = default;
    AudioDriver(const AudioDriver&) = delete;
    AudioDriver& operator=(const AudioDriver&) = delete;
    virtual ~AudioDriver() = default;

    virtual const char* name() const = 0;
    // Once a frame on the main thread, with the frame's real (unscaled) duration.
    virtual void update(std::span<detail::SourcePlayback* const> sources, double unscaledSeconds,
                        const AudioListenerState& listener) = 0;
    // Keeps the mixing thread out while the main thread changes what it reads.
    virtual void lock() {}
    virtual void unlock() {}
};

class NullAudioDriver final : public AudioDriver {
public:
    const char* name() const override { return "null"; }
    void update(std::span<detail::SourcePlayback* const> sources, double unscaledSeconds,
                const AudioListenerState& listener) override {
        AudioMixer::advance(sources, unscaledSeconds, listener);
    }
};

}  // namespace engine
