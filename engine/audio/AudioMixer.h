#pragma once
// The playing state of the sources and the two ways it moves on: mix() renders it into a
// buffer (the SDL driver's callback), advance() only moves the play positions on by a stretch
// of real time (the null driver). Both follow the same rules: a voice plays at its clip's rate
// times the source's pitch; a looping main voice wraps at the clip's end, any other voice stops
// there (its position back to 0). Nothing moves while the source or the listener is paused.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

class AudioClip;

namespace detail {

struct AudioVoice {
    std::shared_ptr<AudioClip> clip;
    double position = 0.0;  // in frames of the clip
    float volumeScale = 1.0f;
    bool active = false;
};

// What the mixer reads of one source. The main thread changes it only under the audio lock.
struct SourcePlayback {
    AudioVoice main;                  // the source's clip, started by play()
    std::vector<AudioVoice> oneShots; // overlapping one-shots; finished ones are removed once a frame
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool paused = false;
};

}  // namespace detail

struct AudioListenerState {
    float volume = 1.0f;
    bool paused = false;
};

class AudioMixer {
public:
    // Writes `frames` frames of `channels` interleaved samples at `frequency` Hz into `out`
    // (overwriting it): the sum of every active voice, each at listener volume × source volume
    // × its one-shot scale, clamped to [-1, 1]. Mono clips go to every channel; stereo clips
    // give left and right (their average on a mono output).
    static void mix(float* out, int32_t frames, int32_t channels, int32_t frequency,
                    std::span<detail::SourcePlayback* const> sources, const AudioListenerState& listener);

    // Moves every active voice on by `seconds` of real time, producing no sound.
    static void advance(std::span<detail::SourcePlayback* const> sources, double seconds, const AudioListenerState& listener);

    // Moves one voice on by `frames` of its clip; a looping voice wraps, another stops.
    static void advanceVoice(detail::AudioVoice& voice, double frames, bool loop);

    // Drops the one-shots that have ended (on the main thread, under the audio lock, so that a
    // clip's last reference is never let go on the mixing thread).
    static void removeFinishedOneShots(std::span<detail::SourcePlayback* const> sources);
};

}  // namespace engine
