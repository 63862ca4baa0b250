/*
 * Turns the playing state of the sources into samples, or only into elapsed play time. mix()
 * clears the buffer, adds the synth, main clip and one-shots of each unpaused source, then clamps
 * the sum; advance() walks the same voices without output. Both rely on advanceVoice() and
 * renderSynth(), so wrapping, stopping and the rpm glide follow one set of rules. Ended one-shots
 * are only marked inactive while mixing, and removeFinishedOneShots() drops them in a separate
 * step.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Adds one voice to the buffer, resampling by linear interpolation. `step` is the number of clip
// frames per output frame, so a position of 10.25 blends 75% of frame 10 with 25% of frame 11.
void mixVoice(float* out, int32_t frames, int32_t channels, double step, float gain, detail::AudioVoice& voice, bool loop) {
    const AudioClip& clip = *voice.clip;
    const int64_t n = clip.samples();
    if (n <= 0) {
        voice.active = false;
        voice.position = 0.0;
        return;
    }
    const int32_t cc = clip.channels();
    const std::vector<float>& data = clip.data();
    // A muted voice or one whose samples were dropped still runs through the loop below, so its
    // position keeps time and it ends when it should.
    const bool audible = gain != 0.0f && static_cast<int64_t>(data.size()) >= n * cc;

    for (int32_t f = 0; f < frames; ++f) {
        if (audible) {
            const auto i0 = static_cast<int64_t>(voice.position);
            const auto frac = static_cast<float>(voice.position - static_cast<double>(i0));
            int64_t i1 = i0 + 1;
            // The last frame has no successor: a loop blends into frame 0 to avoid a click at the
            // seam, any other voice holds the last frame.
            if (i1 >= n) i1 = loop ? 0 : n - 1;
            const float* a = &data[static_cast<size_t>(i0 * cc)];
            const float* b = &data[static_cast<size_t>(i1 * cc)];
            float* o = out + static_cast<ptrdiff_t>(f) * channels;
            if (cc == 1) {
                const float s = (a[0] + (b[0] - a[0]) * frac) * gain;
                for (int32_t c = 0; c < channels; ++c) o[c] += s;
            } else {
                const float l = (a[0] + (b[0] - a[0]) * frac) * gain;
                const float r = (a[1] + (b[1] - a[1]) * frac) * gain;
                if (channels == 1) {
                    o[0] += 0.5f * (l + r);
                } else {
                    o[0] += l;
                    o[1] += r;
                }
            }
        }
        AudioMixer::advanceVoice(voice, step, loop);
        // The voice ended on this frame and its position is back at 0; going on would play the
        // start of the clip again.
        if (!voice.active) return;
    }
}

}  // namespace

void AudioMixer::advanceVoice(detail::AudioVoice& voice, double frames, bool loop) {
    if (!voice.active) return;
    const int64_t n = voice.clip ? voice.clip->samples() : 0;
    if (n <= 0) {
        voice.active = false;
        voice.position = 0.0;
        return;
    }
    voice.position += frames;
    const auto length = static_cast<double>(n);
    if (voice.position >= length) {
        if (loop) {
            // Keeps the overshoot, so the loop stays in time: in a 100-frame clip, 99.5 plus 2
            // gives 101.5 and wraps to 1.5. fmod also copes with a step longer than the clip.
            voice.position = std::fmod(voice.position, length);
        } else {
            voice.active = false;
            voice.position = 0.0;
        }
    }
}

void AudioMixer::renderSynth(float* out, int32_t frames, int32_t channels, int32_t frequency, float gain, detail::EngineSynthState& e) {
    if (!e.active || frequency <= 0 || frames <= 0) return;
    constexpr double kTwoPi = 6.283185307179586;
    const float fs = static_cast<float>(frequency);
    // The step is worked out once per target. Doing it on every call would shrink it as the gap
    // closes and stretch the glide. A jump of 1000 rpm at 48000 Hz takes 480 frames of about 2.08
    // rpm.
    if (e.glideFrom != e.targetRpm) {
        // A new target: glide there over 10 ms.
        e.glideStep = std::abs(e.targetRpm - e.rpm) / (0.010f * fs);
        e.glideFrom = e.targetRpm;
    }
    const float g = gain * e.masterVolume;
    // The noise's low-pass: a one-pole at about 1.5 kHz.
    const float lowAlpha = 1.0f - std::exp(-6.2831853f * 1500.0f / fs);
    for (int32_t f = 0; f < frames; ++f) {
        if (e.rpm != e.targetRpm) {
            const float d = e.targetRpm - e.rpm;
            // Lands exactly on the target once it is within one step, so the glide cannot
            // overshoot and swing around it.
            e.rpm = std::abs(d) <= e.glideStep ? e.targetRpm : e.rpm + (d > 0.0f ? e.glideStep : -e.glideStep);
        }
        e.phase += static_cast<double>(e.frequencyAt(e.rpm)) / fs;
        // Only the fraction of a cycle is kept. Harmonics are whole multiples of the fundamental,
        // so dropping whole cycles makes no jump, and the sine argument stays small and precise.
        e.phase -= std::floor(e.phase);
        if (!out) continue;
        float s = 0.0f;
        for (int32_t k = 0; k < detail::EngineSynthState::kMaxHarmonics; ++k) {
            if (e.harmonics[k] != 0.0f) s += e.harmonics[k] * static_cast<float>(std::sin(kTwoPi * (k + 1) * e.phase));
        }
        if (e.noise != 0.0f) {
            // Xorshift noise: a nonzero state never becomes 0, while a zero state would stay
            // there. The 32-bit value is then scaled to -1..1.
            e.noiseState ^= e.noiseState << 13;
            e.noiseState ^= e.noiseState >> 17;
            e.noiseState ^= e.noiseState << 5;
            const float white = static_cast<float>(e.noiseState) / 2147483648.0f - 1.0f;
            e.noiseLow += (white - e.noiseLow) * lowAlpha;
            s += e.noise * e.noiseLow;
        }
        s *= g;
        float* o = out + static_cast<ptrdiff_t>(f) * channels;
        for (int32_t c = 0; c < channels; ++c) o[c] += s;
    }
}

void AudioMixer::mix(float* out, int32_t frames, int32_t channels, int32_t frequency,
                     std::span<detail::SourcePlayback* const> sources, const AudioListenerState& listener) {
    if (frames <= 0 || channels <= 0) return;
    // Comes before the pause check, so a paused listener yields silence instead of whatever the
    // buffer held.
    std::fill(out, out + static_cast<ptrdiff_t>(frames) * channels, 0.0f);
    if (listener.paused || frequency <= 0) return;

    for (detail::SourcePlayback* s : sources) {
        if (!s || s->paused) continue;
        const float gain = listener.volume * s->volume;
        if (s->synth) renderSynth(out, frames, channels, frequency, gain, *s->synth);
        if (s->main.active && s->main.clip) {
            // A 44100 Hz clip at pitch 1 on a 48000 Hz output moves 0.91875 clip frames per output
            // frame.
            const double step = static_cast<double>(s->pitch) * s->main.clip->frequency() / frequency;
            mixVoice(out, frames, channels, step, gain, s->main, s->loop);
        }
        for (detail::AudioVoice& shot : s->oneShots) {
            if (!shot.active || !shot.clip) continue;
            const double step = static_cast<double>(s->pitch) * shot.clip->frequency() / frequency;
            mixVoice(out, frames, channels, step, gain * shot.volumeScale, shot, false);
        }
    }
    // Clamped only after everything is summed, so loud voices can still cancel each other out
    // before the limit applies.
    for (ptrdiff_t i = 0, n = static_cast<ptrdiff_t>(frames) * channels; i < n; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioMixer::advance(std::span<detail::SourcePlayback* const> sources, double seconds, const AudioListenerState& listener) {
    if (listener.paused || seconds <= 0.0) return;
    for (detail::SourcePlayback* s : sources) {
        if (!s || s->paused) continue;
        if (s->synth) {
            // The engine voice moves on as if rendered at 48 kHz.
            const auto frames = static_cast<int32_t>(std::lround(seconds * 48000.0));
            renderSynth(nullptr, frames, 1, 48000, 0.0f, *s->synth);
        }
        if (s->main.active && s->main.clip) {
            // Seconds times the clip's rate gives clip frames: half a second of a 44100 Hz clip at
            // pitch 2 is 44100 frames, taken in one step.
            advanceVoice(s->main, seconds * s->pitch * s->main.clip->frequency(), s->loop);
        }
        for (detail::AudioVoice& shot : s->oneShots) {
            if (shot.active && shot.clip) advanceVoice(shot, seconds * s->pitch * shot.clip->frequency(), false);
        }
    }
}

// Changes the vectors that mix() iterates, so the caller must hold the audio lock.
void AudioMixer::removeFinishedOneShots(std::span<detail::SourcePlayback* const> sources) {
    for (detail::SourcePlayback* s : sources) {
        if (s && !s->oneShots.empty()) std::erase_if(s->oneShots, [](const detail::AudioVoice& v) { return !v.active; });
    }
}

}  // namespace engine
