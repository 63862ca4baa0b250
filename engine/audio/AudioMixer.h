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

// An engine-sound voice: a fundamental from the rpm with its harmonics and a little noise.
// The main thread sets the first block under the audio lock; the mixer owns the rest.
struct EngineSynthState {
    static constexpr int32_t kMaxHarmonics = 8;
    float targetRpm = 0.0f;
    float rpmLimit = 8000.0f;
    float pitchMultiplier = 0.5f;
    float masterVolume = 0.5f;
    int32_t cylinders = 4;
    float harmonics[kMaxHarmonics] = {1.0f};  // amplitude of harmonic k + 1
    float noise = 0.0f;                       // amplitude of the low-passed noise
    bool active = false;
    // The mixer's: the glided rpm, the phase in cycles of the fundamental, the glide step.
    float rpm = 0.0f;
    float glideFrom = -1.0f;  // the target the current glide heads for (-1: none yet)
    float glideStep = 0.0f;   // rpm per output frame
    double phase = 0.0;
    uint32_t noiseState = 0x1234567u;
    float noiseLow = 0.0f;

    // The fundamental in Hz for an rpm.
    float frequencyAt(float r) const { return r / 60.0f * static_cast<float>(cylinders) / 2.0f * 2.0f * pitchMultiplier; }
};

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
    EngineSynthState* synth = nullptr;  // an engine-sound source: rendered instead of a clip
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
    // Renders (adds) `frames` frames of an engine-sound voice at `gain`, moving its rpm glide
    // and phase on; with `out` null only moves them on.
    static void renderSynth(float* out, int32_t frames, int32_t channels, int32_t frequency, float gain, detail::EngineSynthState& synth);

    static void removeFinishedOneShots(std::span<detail::SourcePlayback* const> sources);
};

}  // namespace engine
